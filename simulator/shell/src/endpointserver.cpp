#include "voltaria/shell/endpointserver.h"

#include <QFile>
#include <QLocalSocket>
#include <QSocketNotifier>
#include <QTimer>
#include <QVariant>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace voltaria::shell {

namespace {

// What a connection still owes its peer, kept on the socket itself so that
// whoever answers can settle it without knowing the server.
constexpr const char* kOwedProperty = "voltariaOwed";

int Owed(const QLocalSocket* socket) {
    return socket ? socket->property(kOwedProperty).toInt() : 0;
}

} // namespace

CEndpointServer::CEndpointServer(QObject* parent) : QObject(parent) {
    sweep_ = new QTimer(this);
    connect(sweep_, &QTimer::timeout, this, [this] { CloseIdle(true); });
    retry_ = new QTimer(this);
    retry_->setSingleShot(true);
    connect(retry_, &QTimer::timeout, this, [this] {
        if (notifier_) {
            notifier_->setEnabled(true);
            AcceptAll();
        }
    });
}

CEndpointServer::~CEndpointServer() {
    Close();
}

void CEndpointServer::Owe(QLocalSocket* socket, int delta) {
    if (socket) {
        socket->setProperty(kOwedProperty, std::max(0, Owed(socket) + delta));
    }
}

bool CEndpointServer::Listen(const QString& path) {
    Close();
    const QByteArray name = QFile::encodeName(path);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (name.isEmpty() || static_cast<std::size_t>(name.size()) >= sizeof(address.sun_path)) {
        return false;
    }
    std::memcpy(address.sun_path, name.constData(), static_cast<std::size_t>(name.size()));
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) {
        return false;
    }
    // A socket left behind by a program of ours that ended badly.
    ::unlink(name.constData());
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0 ||
        ::chmod(name.constData(), 0600) != 0 || ::listen(fd, SOMAXCONN) != 0) {
        ::close(fd);
        return false;
    }
    fd_ = fd;
    path_ = path;
    notifier_ = new QSocketNotifier(static_cast<qintptr>(fd), QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &CEndpointServer::AcceptAll);
    sweep_->start(std::max(100, limits_.idleMs / 5));
    return true;
}

void CEndpointServer::Close() {
    sweep_->stop();
    retry_->stop();
    delete notifier_;
    notifier_ = nullptr;
    for (Connection& connection : connections_) {
        if (connection.socket) {
            connection.socket->abort();
            connection.socket->deleteLater();
        }
    }
    connections_.clear();
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
        QFile::remove(path_);
    }
    path_.clear();
}

int CEndpointServer::ConnectionCap() const {
    // Connections never take more than a quarter of the process's
    // descriptors: the rest stay free for the lesson files and the block
    // the link itself must open while a crowd of idle peers is connected.
    rlimit descriptors{};
    if (::getrlimit(RLIMIT_NOFILE, &descriptors) == 0 && descriptors.rlim_cur != RLIM_INFINITY) {
        const rlim_t quarter = descriptors.rlim_cur / 4;
        if (quarter < static_cast<rlim_t>(limits_.maxConnections)) {
            return std::max(1, static_cast<int>(quarter));
        }
    }
    return limits_.maxConnections;
}

int CEndpointServer::OpenConnections() const {
    return static_cast<int>(std::count_if(connections_.begin(), connections_.end(),
                                          [](const Connection& c) { return !c.socket.isNull(); }));
}

void CEndpointServer::AcceptAll() {
    while (fd_ >= 0) {
        const int fd = ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (fd >= 0) {
            TakeConnection(fd);
            continue;
        }
        if (errno == EINTR || errno == ECONNABORTED) {
            continue;
        }
        if (errno == EAGAIN || errno == EWOULDBLOCK) {
            return;
        }
        // Out of descriptors (or memory): the idle connections make room,
        // and whatever still fails is tried again a moment later. The
        // socket keeps listening in any case.
        if ((errno == EMFILE || errno == ENFILE) && CloseIdle(false) > 0) {
            continue;
        }
        notifier_->setEnabled(false);
        retry_->start(limits_.retryMs);
        return;
    }
}

bool CEndpointServer::TakeConnection(int fd) {
    // Only this user's programs are listened to, whatever the folder's
    // rights say.
    struct ucred peer {};
    socklen_t size = sizeof(peer);
    if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) != 0 || peer.uid != ::geteuid()) {
        ::close(fd);
        return false;
    }
    std::erase_if(connections_, [](const Connection& c) { return c.socket.isNull(); });
    if (static_cast<int>(connections_.size()) >= ConnectionCap() && !MakeRoom()) {
        ::close(fd);
        return false;
    }
    auto* socket = new QLocalSocket(this);
    if (!socket->setSocketDescriptor(static_cast<qintptr>(fd), QLocalSocket::ConnectedState,
                                     QIODevice::ReadWrite)) {
        ::close(fd);
        delete socket;
        return false;
    }
    Connection connection{socket, {}};
    connection.quiet.start();
    connections_.push_back(connection);
    auto heard = [this, socket] {
        for (Connection& c : connections_) {
            if (c.socket == socket) {
                c.quiet.restart();
            }
        }
    };
    connect(socket, &QLocalSocket::readyRead, this, heard);
    connect(socket, &QLocalSocket::bytesWritten, this, heard);
    connect(socket, &QLocalSocket::disconnected, this, [this, socket] {
        Forget(socket);
        socket->deleteLater();
    });
    emit NewConnection(socket);
    return true;
}

int CEndpointServer::CloseIdle(bool onlyExpired) {
    int closed = 0;
    // Closing a socket may run handlers that change the list: the sockets
    // are picked first.
    std::vector<QLocalSocket*> idle;
    for (const Connection& c : connections_) {
        if (c.socket && Owed(c.socket) == 0 &&
            (!onlyExpired || c.quiet.hasExpired(limits_.idleMs))) {
            idle.push_back(c.socket);
        }
    }
    for (QLocalSocket* socket : idle) {
        Forget(socket);
        socket->abort();
        socket->deleteLater();
        ++closed;
    }
    return closed;
}

bool CEndpointServer::MakeRoom() {
    // The oldest connection that is owed nothing gives way to the new one.
    for (const Connection& c : connections_) {
        if (c.socket && Owed(c.socket) == 0) {
            QLocalSocket* socket = c.socket;
            Forget(socket);
            socket->abort();
            socket->deleteLater();
            return true;
        }
    }
    return false;
}

void CEndpointServer::Forget(QLocalSocket* socket) {
    std::erase_if(connections_, [socket](const Connection& c) { return c.socket == socket; });
}

} // namespace voltaria::shell
