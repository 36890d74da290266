/*
 * Lets running copies of the program find each other and exchange one-line text messages through
 * local sockets in a private per-user folder. RuntimeFolder picks and checks that folder;
 * CNamedMutex puts its lock files there, and each CMessageEndpoint puts a socket in a subfolder,
 * named by its number. A sender connects, writes one line and leaves (post and broadcast), or puts
 * SEND before the line and waits for a REPLY line. On the receiving side Accept turns each line
 * into MessageReceived, with a CMessageReply that answers 0 by itself when its last copy goes
 * unanswered.
 */
#include "voltaria/shell/localmsg.h"

#include "voltaria/shell/endpointserver.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QLocalSocket>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace voltaria::shell {

namespace {

std::string Errno(const char* what) {
    // Reads errno, so it has to run before another system call can overwrite the reason of the
    // failed one.
    return std::string(what) + ": " + std::strerror(errno);
}

// A folder only this user can enter: a real folder (not a link to one),
// owned by the user, with no access for anybody else. `follow` looks through
// a link to the folder (a session's runtime folder may be one).
bool IsPrivateFolder(const std::filesystem::path& folder, bool follow, std::string* why) {
    struct stat st {};
    // lstat reports a link itself while stat reports its target, so the link test below can only
    // succeed when follow is false.
    const int rc = follow ? ::stat(folder.c_str(), &st) : ::lstat(folder.c_str(), &st);
    if (rc != 0) {
        *why = Errno("non può essere esaminata");
        return false;
    }
    if (S_ISLNK(st.st_mode)) {
        *why = "è un collegamento simbolico";
        return false;
    }
    if (!S_ISDIR(st.st_mode)) {
        *why = "non è una cartella";
        return false;
    }
    if (st.st_uid != ::geteuid()) {
        *why = "appartiene a un altro utente";
        return false;
    }
    // 0750 fails the first test because the group has bits, 0600 fails the second because the
    // owner could not enter; special bits such as sticky are not looked at.
    if ((st.st_mode & 0077) != 0 || (st.st_mode & 0700) != 0700) {
        *why = "i suoi permessi non sono 0700";
        return false;
    }
    return true;
}

// Makes (or finds) a private folder, refusing one that is not.
std::optional<std::filesystem::path> PrivateFolder(const std::filesystem::path& folder,
                                                   std::string* error) {
    // An existing entry is no failure here. It may be anything, made by anybody, so the check
    // below runs for a found folder as well as for a new one.
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
        *error = "la cartella " + folder.string() + " " + Errno("non può essere creata");
        return std::nullopt;
    }
    std::string why;
    if (!IsPrivateFolder(folder, false, &why)) {
        *error = "la cartella " + folder.string() + " non è sicura (" + why + ")";
        return std::nullopt;
    }
    return folder;
}

} // namespace

namespace {

// The user's home folder: $HOME when it is a full path, else the account's.
std::optional<std::filesystem::path> HomeFolder() {
    if (const char* home = std::getenv("HOME"); home && *home == '/') {
        return std::filesystem::path(home);
    }
    if (const passwd* account = ::getpwuid(::geteuid());
        account && account->pw_dir && *account->pw_dir == '/') {
        // The path copies the text, as the record getpwuid returns lives in storage that a later
        // call may overwrite.
        return std::filesystem::path(account->pw_dir);
    }
    return std::nullopt;
}

// This machine's name, fit for a file name.
std::string MachineName() {
    // The buffer starts as zeros and gethostname is given one byte less, so the name ends in a
    // null even when it is cut short.
    char name[256] = {};
    if (::gethostname(name, sizeof name - 1) != 0 || !*name) {
        return "localhost";
    }
    std::string out(name);
    std::replace(out.begin(), out.end(), '/', '_');
    return out;
}

} // namespace

std::optional<std::filesystem::path> RuntimeFolder(std::string* error) {
    std::string ignored;
    // The caller may pass no error string; the text then goes to a local one, and the code below
    // can write it without testing the pointer.
    std::string& why = error ? *error : ignored;
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    std::string unused;
    // The reason for turning this folder down goes to a throwaway string: falling back to the
    // cache folder is not an error, and the caller's text must stay empty.
    if (runtime && *runtime == '/' && IsPrivateFolder(runtime, true, &unused)) {
        return std::filesystem::path(runtime);
    }
    // The session gave no usable runtime folder: one in the user's own cache
    // folder, where no other user can make it first (a shared temporary
    // folder would let anybody take the name and keep the program from
    // starting). One per machine: a home shared over the network must not
    // join the programs of two machines.
    const auto home = HomeFolder();
    if (!home) {
        why = "la cartella personale dell'utente non è nota";
        return std::nullopt;
    }
    const char* cache = std::getenv("XDG_CACHE_HOME");
    const std::filesystem::path base =
        (cache && *cache == '/') ? std::filesystem::path(cache) : *home / ".cache";
    std::error_code ec;
    // A failure is not tested here. When the base is missing, the mkdir inside PrivateFolder fails
    // next and reports the reason.
    std::filesystem::create_directories(base, ec);
    // The two levels are made one at a time, since mkdir makes a single folder, and each must pass
    // the private check.
    const auto own = PrivateFolder(base / "voltaria", &why);
    if (!own) {
        return std::nullopt;
    }
    return PrivateFolder(*own / ("runtime-" + MachineName()), &why);
}

CNamedMutex::~CNamedMutex() {
    Release();
}

bool CNamedMutex::Create(std::string_view name) {
    // A lock already held is given up first, even when taking the new one then fails, so one
    // object holds at most one lock.
    Release();
    alreadyExists_ = false;
    error_.clear();
    const auto folder = RuntimeFolder(&error_);
    if (!folder) {
        return false;
    }
    const std::filesystem::path file = *folder / (std::string(name) + ".lock");
    // Never through a link, and never anything but a plain file of our own.
    const int fd =
        ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0600);
    if (fd < 0) {
        error_ = "il blocco " + file.string() + " " + Errno("non può essere aperto");
        return false;
    }
    struct stat st {};
    // The open descriptor is examined rather than the path, so the answer is about the very file
    // that gets locked, even if the name is replaced meanwhile.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid()) {
        error_ = "il blocco " + file.string() + " non è un file normale di questo utente";
        ::close(fd);
        return false;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        // errno is read before close can change it. Only a lock held elsewhere sets
        // alreadyExists_, and it leaves error_ empty; callers can so tell "already running" from a
        // real failure.
        alreadyExists_ = (errno == EWOULDBLOCK);
        if (!alreadyExists_) {
            error_ = "il blocco " + file.string() + " " + Errno("non può essere preso");
        }
        ::close(fd);
        return false;
    }
    fd_ = fd;
    return true;
}

void CNamedMutex::Release() {
    // The lock file itself stays on disk: the lock counts, not the file. Removing it would let one
    // program lock the old file and another a new one of the same name.
    if (fd_ >= 0) {
        ::flock(fd_, LOCK_UN);
        ::close(fd_);
        fd_ = -1;
    }
}

std::optional<std::filesystem::path> RuntimeSubfolder(std::string_view name, std::string* error) {
    std::string ignored;
    std::string& why = error ? *error : ignored;
    const auto runtime = RuntimeFolder(&why);
    if (!runtime) {
        return std::nullopt;
    }
    return PrivateFolder(*runtime / std::string(name), &why);
}

std::optional<std::filesystem::path> EndpointFolder(std::string* error) {
    return RuntimeSubfolder("voltaria-endpoints", error);
}

// Shared by the copies of one CMessageReply, so whichever copy answers first settles it for all,
// and the destructor runs only when the last copy is gone.
struct CMessageReply::State {
    QPointer<QLocalSocket> socket;
    bool answered = false;

    void Write(int value) {
        answered = true;
        if (QLocalSocket* s = socket.data(); s && s->state() == QLocalSocket::ConnectedState) {
            s->write("REPLY " + QByteArray::number(value) + '\n');
            s->flush();
        }
        // Balances the Owe(socket, 1) made when the reply was created. It runs even when the
        // socket is closed or gone, or the count would stay too high.
        CEndpointServer::Owe(socket.data(), -1);
    }
    // A send that nobody answered (it was dropped, or could not be served)
    // is answered 0, so that its sender never waits for nothing.
    ~State() {
        if (!answered) {
            Write(0);
        }
    }
};

CMessageReply::CMessageReply(QLocalSocket* socket) : state_(std::make_shared<State>()) {
    state_->socket = socket;
    CEndpointServer::Owe(socket, 1);
}

void CMessageReply::Answer(int value) const {
    // A reply made without a socket has no state, as for a posted message, and answering it does
    // nothing; a second answer is ignored as well.
    if (state_ && !state_->answered) {
        state_->Write(value);
    }
}

bool CMessageReply::SenderGone() const {
    // Once answered this is false whatever the socket does. A deleted socket counts as gone
    // because the QPointer has become null.
    return state_ && !state_->answered &&
           (!state_->socket || state_->socket->state() != QLocalSocket::ConnectedState);
}

CMessageEndpoint::CMessageEndpoint(QObject* parent) : QObject(parent) {
    qRegisterMetaType<CMessageReply>();
}

CMessageEndpoint::~CMessageEndpoint() {
    // The server is a child object and would be deleted only in the QObject base destructor, after
    // this class's members are gone.
    if (server_) {
        server_->Close();
    }
}

QString CMessageEndpoint::SocketPath() const {
    return server_ ? server_->Path() : QString();
}

bool CMessageEndpoint::Listen() {
    if (server_) {
        // A second call does not try again: after a failed first attempt it reports the state of
        // that same server.
        return server_->IsListening();
    }
    server_ = new CEndpointServer(this);
    // One endpoint per server object: the process id numbers the first; the
    // others (tests run several programs in one process) add a serial above
    // the largest process id, so numbers never meet across processes.
    static uint32_t serial = 0;
    constexpr uint32_t kPidLimit = 1u << 22;
    // With process id 1234 the first endpoint gets 1234 and the second 1234 + 4194304 = 4195538.
    const uint32_t handle =
        static_cast<uint32_t>(QCoreApplication::applicationPid()) + serial++ * kPidLimit;
    const auto path = EndpointPath(handle);
    if (!path || !server_->Listen(QString::fromStdString(path->string()))) {
        return false;
    }
    handle_ = handle;
    connect(server_, &CEndpointServer::NewConnection, this, &CMessageEndpoint::Accept);
    return true;
}

void CMessageEndpoint::Accept(QLocalSocket* socket) {
    connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
        while (socket->canReadLine()) {
            QString line = QString::fromUtf8(socket->readLine(kMaxLine + 1)).trimmed();
            // Stays without a state for a posted line, so receivers can call Answer in both cases.
            CMessageReply reply;
            if (line.startsWith(QLatin1String("SEND "))) {
                line = line.mid(5);
                reply = CMessageReply(socket);
            }
            if (!line.isEmpty()) {
                emit MessageReceived(line, reply);
            } else {
                reply.Answer(0);
            }
        }
        // No complete line is left at this point, so more than kMaxLine waiting bytes belong to
        // one overlong line. The connection is dropped before the buffer can grow further.
        if (socket->bytesAvailable() > kMaxLine) {
            socket->abort();
        }
    });
}

std::optional<std::filesystem::path> EndpointPath(uint32_t handle) {
    const auto folder = EndpointFolder();
    // 0 stands for no endpoint; ListeningEndpoints skips it too.
    if (!folder || handle == 0) {
        return std::nullopt;
    }
    return *folder / std::to_string(handle);
}

namespace {

// Connects to an endpoint; false when nobody listens there (a socket left by
// a program that ended badly is removed).
bool ConnectTo(QLocalSocket& socket, const QString& path, int timeoutMs) {
    socket.connectToServer(path);
    if (socket.waitForConnected(timeoutMs)) {
        return true;
    }
    // Refused means the socket file is there but no server is behind it. A timeout leaves the file
    // alone, as a busy program may still own it.
    if (socket.error() == QLocalSocket::ConnectionRefusedError) {
        QFile::remove(path);
    }
    return false;
}

QByteArray Line(std::string_view message) {
    return QByteArray(message.data(), static_cast<qsizetype>(message.size())) + '\n';
}

} // namespace

bool PostMessageTo(uint32_t handle, std::string_view message) {
    const auto path = EndpointPath(handle);
    return path && PostMessageAt(*path, message);
}

bool PostMessageAt(const std::filesystem::path& path, std::string_view message) {
    QLocalSocket socket;
    if (!ConnectTo(socket, QString::fromStdString(path.string()), 500)) {
        return false;
    }
    socket.write(Line(message));
    // The wait also returns false when nothing was left to write, hence the second test. True
    // means the bytes were handed over, not that the receiver has acted on them.
    const bool written = socket.waitForBytesWritten(500) || socket.bytesToWrite() == 0;
    socket.disconnectFromServer();
    return written;
}

std::optional<int> SendMessageTo(uint32_t handle, std::string_view message, int timeoutMs) {
    const auto path = EndpointPath(handle);
    return path ? SendMessageAt(*path, message, timeoutMs) : std::nullopt;
}

std::optional<int> SendMessageAt(const std::filesystem::path& path, std::string_view message,
                                 int timeoutMs) {
    QDeadlineTimer deadline(timeoutMs);
    QLocalSocket socket;
    // Connecting uses up part of the caller's time, at most two seconds of it; the deadline
    // started above covers the whole exchange.
    if (!ConnectTo(socket, QString::fromStdString(path.string()), std::min(timeoutMs, 2000))) {
        return std::nullopt;
    }
    socket.write("SEND " + Line(message));
    socket.waitForBytesWritten(static_cast<int>(deadline.remainingTime()));
    while (!deadline.hasExpired()) {
        // Buffered lines are read before the connection is tested, so an answer sent just before
        // the other side closed is still taken.
        if (socket.canReadLine()) {
            const QByteArray line = socket.readLine(CMessageEndpoint::kMaxLine).trimmed();
            if (line.startsWith("REPLY ")) {
                const QByteArray number = line.mid(6);
                int value = 0;
                const auto [end, ec] =
                    std::from_chars(number.constData(), number.constData() + number.size(), value);
                socket.disconnectFromServer();
                // The whole rest of the line must be a number: "REPLY -1" gives -1, while "REPLY
                // 12x" counts as no answer.
                if (ec != std::errc() || end != number.constData() + number.size()) {
                    return std::nullopt;
                }
                return value;
            }
            continue;
        }
        if (socket.state() != QLocalSocket::ConnectedState) {
            return std::nullopt;
        }
        // At least 1 ms, because a negative time would make Qt wait without end.
        socket.waitForReadyRead(static_cast<int>(std::max<qint64>(1, deadline.remainingTime())));
    }
    return std::nullopt;
}

std::vector<uint32_t> ListeningEndpoints() {
    std::vector<uint32_t> handles;
    const auto folder = EndpointFolder();
    if (!folder) {
        return handles;
    }
    // Sockets are listed by QDir only with the System filter. Nothing is connected to here, so a
    // socket left behind by a dead program is reported too.
    const QStringList entries = QDir(QString::fromStdString(folder->string()))
                                    .entryList(QDir::System | QDir::NoDotAndDotDot);
    for (const QString& entry : entries) {
        bool ok = false;
        const uint32_t handle = entry.toUInt(&ok);
        if (ok && handle != 0) {
            handles.push_back(handle);
        }
    }
    return handles;
}

int BroadcastMessage(std::string_view name, const QString& except) {
    const auto endpoints = EndpointFolder();
    return endpoints ? BroadcastMessageIn(*endpoints, name, except) : 0;
}

int BroadcastMessageIn(const std::filesystem::path& endpoints, std::string_view name,
                       const QString& except) {
    const QString folder = QString::fromStdString(endpoints.string());
    const QStringList entries = QDir(folder).entryList(QDir::System | QDir::NoDotAndDotDot);
    const QByteArray line = QByteArray(name.data(), static_cast<qsizetype>(name.size())) + '\n';
    int reached = 0;
    for (const QString& entry : entries) {
        const QString path = folder + QLatin1Char('/') + entry;
        // A plain comparison of text: except must be spelled as this folder, a slash and the
        // entry, or the sender receives its own broadcast.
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
        // Counts the programs that accepted the connection, whether or not the write finished in
        // time.
        ++reached;
    }
    return reached;
}

} // namespace voltaria::shell
