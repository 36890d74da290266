#include "voltaria/shell/localmsg.h"

#include <QCoreApplication>
#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace voltaria::shell {

std::filesystem::path RuntimeFolder() {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime && *runtime == '/') {
        return runtime;
    }
    const char* tmp = std::getenv("TMPDIR");
    std::filesystem::path base = (tmp && *tmp) ? tmp : "/tmp";
    std::filesystem::path folder = base / ("voltaria-" + std::to_string(getuid()));
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    ::chmod(folder.c_str(), 0700);
    return folder;
}

CNamedMutex::~CNamedMutex() {
    Release();
}

bool CNamedMutex::Create(std::string_view name) {
    Release();
    alreadyExists_ = false;
    const std::filesystem::path file = RuntimeFolder() / (std::string(name) + ".lock");
    const int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) {
        return false;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        alreadyExists_ = (errno == EWOULDBLOCK);
        ::close(fd);
        return false;
    }
    fd_ = fd;
    return true;
}

void CNamedMutex::Release() {
    if (fd_ >= 0) {
        ::flock(fd_, LOCK_UN);
        ::close(fd_);
        fd_ = -1;
    }
}

std::filesystem::path EndpointFolder() {
    std::filesystem::path folder = RuntimeFolder() / "voltaria-endpoints";
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    return folder;
}

CMessageEndpoint::CMessageEndpoint(QObject* parent) : QObject(parent) {}

CMessageEndpoint::~CMessageEndpoint() {
    if (server_) {
        server_->close();
    }
}

QString CMessageEndpoint::SocketPath() const {
    return server_ ? server_->fullServerName() : QString();
}

bool CMessageEndpoint::Listen() {
    if (server_) {
        return server_->isListening();
    }
    server_ = new QLocalServer(this);
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    // One endpoint per server object: the process id names the first, a
    // counter the others (tests run several programs in one process).
    static int serial = 0;
    QString name = QString::number(QCoreApplication::applicationPid());
    if (serial++ > 0) {
        name += QLatin1Char('-') + QString::number(serial);
    }
    const QString path = QString::fromStdString((EndpointFolder() / name.toStdString()).string());
    QLocalServer::removeServer(path);
    if (!server_->listen(path)) {
        return false;
    }
    connect(server_, &QLocalServer::newConnection, this, &CMessageEndpoint::Accept);
    return true;
}

void CMessageEndpoint::Accept() {
    while (QLocalSocket* socket = server_->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
            while (socket->canReadLine()) {
                const QString name = QString::fromUtf8(socket->readLine()).trimmed();
                if (!name.isEmpty()) {
                    emit MessageReceived(name);
                }
            }
        });
    }
}

int BroadcastMessage(std::string_view name, const QString& except) {
    const QString folder = QString::fromStdString(EndpointFolder().string());
    const QStringList entries = QDir(folder).entryList(QDir::System | QDir::NoDotAndDotDot);
    const QByteArray line = QByteArray(name.data(), static_cast<qsizetype>(name.size())) + '\n';
    int reached = 0;
    for (const QString& entry : entries) {
        const QString path = folder + QLatin1Char('/') + entry;
        if (path == except) {
            continue;
        }
        QLocalSocket socket;
        socket.connectToServer(path);
        if (!socket.waitForConnected(500)) {
            // Nobody listens there any more: a program that ended badly.
            if (socket.error() == QLocalSocket::ConnectionRefusedError ||
                socket.error() == QLocalSocket::ServerNotFoundError) {
                QFile::remove(path);
            }
            continue;
        }
        socket.write(line);
        socket.waitForBytesWritten(500);
        socket.disconnectFromServer();
        ++reached;
    }
    return reached;
}

} // namespace voltaria::shell
