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
#include <string_view>

class QLocalServer;

namespace voltaria::shell {

// $XDG_RUNTIME_DIR when set and absolute, else a folder of the user's own
// under the temporary folder.
std::filesystem::path RuntimeFolder();

class CNamedMutex {
public:
    CNamedMutex() = default;
    ~CNamedMutex();
    CNamedMutex(const CNamedMutex&) = delete;
    CNamedMutex& operator=(const CNamedMutex&) = delete;

    // Creates the mutex owned by the caller. False when another holder owns
    // it (alreadyExists() is then true) or the lock file cannot be made.
    bool Create(std::string_view name);
    bool AlreadyExists() const { return alreadyExists_; }
    bool Owned() const { return fd_ >= 0; }
    void Release();

private:
    int fd_ = -1;
    bool alreadyExists_ = false;
};

// Where the endpoints listen.
std::filesystem::path EndpointFolder();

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
