// Named mutexes and broadcast messages between the programs of one user.
//
// A named mutex is a lock file "<name>.lock" in the runtime folder, held with
// flock while it is owned; the lock dies with its holder, so a crashed
// program never leaves a stale mutex behind. A program that listens for
// messages is an endpoint: a local socket "<pid>" in the endpoints folder
// under the runtime folder. A message is its registered name and a line feed;
// a broadcast posts it to every endpoint (no answer is awaited).
#pragma once

#include <QObject>
#include <QString>

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

class QLocalServer;

namespace voltaria::shell {

// $XDG_RUNTIME_DIR when it is set, absolute and private to the user (a
// folder of the user's own, mode 0700); else "voltaria-<uid>" under the
// temporary folder, made with mode 0700 and used only when it is a real
// folder (not a link) owned by the user that nobody else may enter. Nothing,
// with the reason in `error` (UTF-8), when that folder cannot be made or is not safe.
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

// Where the endpoints listen: a private folder in the runtime folder.
std::optional<std::filesystem::path> EndpointFolder(std::string* error = nullptr);

// An endpoint: receives every message posted to this program.
class CMessageEndpoint : public QObject {
    Q_OBJECT
public:
    explicit CMessageEndpoint(QObject* parent = nullptr);
    ~CMessageEndpoint() override;

    // Starts listening; false when the socket cannot be made.
    bool Listen();
    QString SocketPath() const;

signals:
    void MessageReceived(const QString& name);

private:
    void Accept();
    QLocalServer* server_ = nullptr;
};

// Posts a message to every endpoint but `except` (a socket path, may be
// empty). Endpoints that no longer answer are removed. Returns how many
// endpoints were reached.
int BroadcastMessage(std::string_view name, const QString& except = {});

} // namespace voltaria::shell
