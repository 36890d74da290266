// Named mutexes and messages between the programs of one user.
//
// A named mutex is a lock file "<name>.lock" in the runtime folder, held with
// flock while it is owned; the lock dies with its holder, so a crashed
// program never leaves a stale mutex behind. A program that listens for
// messages is an endpoint: a local socket in the endpoints folder under the
// runtime folder, named by its 32-bit endpoint number (the process id for a
// program's first endpoint), which stands for a window handle. A message is
// its registered name (and, for some, a space and an argument) and a line
// feed. A post writes that line and goes; a send writes "SEND " and the line
// and waits for the receiver's "REPLY <number>" line once it has handled the
// message. A broadcast posts to every endpoint. Only programs of the same
// user are listened to. docs/teacher-link.md has the whole protocol.
#pragma once

#include <QMetaType>
#include <QObject>
#include <QPointer>
#include <QString>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class QLocalSocket;

namespace voltaria::shell {

class CEndpointServer;

// $XDG_RUNTIME_DIR when it is set, absolute and private to the user (a
// folder of the user's own, mode 0700); else "voltaria/runtime-<machine>"
// in the user's cache folder ($XDG_CACHE_HOME, or ~/.cache), both made with
// mode 0700 and used only when they are real folders (not links) owned by
// the user that nobody else may enter. Nothing, with the reason in `error`
// (UTF-8), when that folder cannot be made or is not safe.
std::optional<std::filesystem::path> RuntimeFolder(std::string* error = nullptr);

class CNamedMutex {
public:
    CNamedMutex() = default;
    ~CNamedMutex();
    CNamedMutex(const CNamedMutex&) = delete;
    CNamedMutex& operator=(const CNamedMutex&) = delete;

    // Creates the mutex owned by the caller. False when another holder owns
    // it (AlreadyExists() is then true) or the lock cannot be taken (Error()
    // says why). The lock file is opened without following links and must be
    // a plain file of this user.
    bool Create(std::string_view name);
    bool AlreadyExists() const { return alreadyExists_; }
    const std::string& Error() const { return error_; }
    bool Owned() const { return fd_ >= 0; }
    void Release();

private:
    int fd_ = -1;
    bool alreadyExists_ = false;
    std::string error_;
};

// A private folder of that name in the runtime folder, made when missing.
std::optional<std::filesystem::path> RuntimeSubfolder(std::string_view name,
                                                      std::string* error = nullptr);

// Where the endpoints listen: a private folder in the runtime folder.
std::optional<std::filesystem::path> EndpointFolder(std::string* error = nullptr);

// The answer to a message that came in. For a send, the sender waits until
// Answer() is called (once; later calls do nothing); for a post nobody
// waits and Answer() does nothing. A send whose every copy of the reply is
// dropped unanswered is answered 0 then.
class CMessageReply {
public:
    CMessageReply() = default;
    explicit CMessageReply(QLocalSocket* socket);
    bool IsSend() const { return state_ != nullptr; }
    void Answer(int value) const;
    // A send whose sender no longer waits for the answer (it gave up).
    bool SenderGone() const;

private:
    struct State;
    std::shared_ptr<State> state_;
};

// An endpoint: receives every message sent or posted to this program.
class CMessageEndpoint : public QObject {
    Q_OBJECT
public:
    explicit CMessageEndpoint(QObject* parent = nullptr);
    ~CMessageEndpoint() override;

    // Starts listening; false when the socket cannot be made.
    bool Listen();
    QString SocketPath() const;
    // The endpoint number (0 while not listening).
    uint32_t Handle() const { return handle_; }

    // The longest line a peer may send; a longer one ends its connection.
    static constexpr qsizetype kMaxLine = 4096;

signals:
    void MessageReceived(const QString& name, const voltaria::shell::CMessageReply& reply);

private:
    void Accept(QLocalSocket* socket);
    CEndpointServer* server_ = nullptr;
    uint32_t handle_ = 0;
};

// The socket of an endpoint number.
std::optional<std::filesystem::path> EndpointPath(uint32_t handle);

// Posts a message to one endpoint; false when nobody listens there.
bool PostMessageTo(uint32_t handle, std::string_view message);
// Sends a message to one endpoint and waits at most `timeoutMs` for its
// answer; nothing when nobody listens there, the endpoint ends its
// connection, or no answer came in time. Waits without running the caller's
// event loop.
std::optional<int> SendMessageTo(uint32_t handle, std::string_view message, int timeoutMs);

// Posts a message to every endpoint but `except` (a socket path, may be
// empty). Endpoints that no longer answer are removed. Returns how many
// endpoints were reached.
int BroadcastMessage(std::string_view name, const QString& except = {});

// The same, with the socket or the endpoints folder already found (they
// touch no environment, so other threads may call them).
bool PostMessageAt(const std::filesystem::path& socket, std::string_view message);
std::optional<int> SendMessageAt(const std::filesystem::path& socket, std::string_view message,
                                 int timeoutMs);
int BroadcastMessageIn(const std::filesystem::path& endpoints, std::string_view name,
                       const QString& except);

// The endpoint numbers that listen now, in no particular order.
std::vector<uint32_t> ListeningEndpoints();

} // namespace voltaria::shell

Q_DECLARE_METATYPE(voltaria::shell::CMessageReply)
