// The listening side of an endpoint: a local (Unix stream) socket that
// accepts the connections of this user's programs and hands them over as
// connected sockets.
//
// It keeps listening whatever the peers do: a connection that sends nothing
// for a few seconds while nothing is owed to it is closed, no more than a
// fixed number are open at once (the oldest idle one makes room for a new
// one), and when accepting fails for lack of descriptors the idle
// connections are closed and accepting is tried again a moment later. A
// peer of another user is refused at once.
#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QString>

#include <vector>

class QLocalSocket;
class QSocketNotifier;
class QTimer;

namespace voltaria::shell {

class CEndpointServer : public QObject {
    Q_OBJECT
public:
    struct Limits {
        // Connections open at once (fewer where the process has few
        // descriptors: at most a quarter of them).
        int maxConnections = 64;
        // How long a connection may stay silent while nothing is owed to it.
        int idleMs = 5000;
        // How soon accepting is tried again after it failed for lack of
        // descriptors.
        int retryMs = 200;
    };

    explicit CEndpointServer(QObject* parent = nullptr);
    ~CEndpointServer() override;

    // Listens on the socket at `path` (an old socket there is removed);
    // false when it cannot be made.
    bool Listen(const QString& path);
    void Close();
    bool IsListening() const { return fd_ >= 0; }
    QString Path() const { return path_; }
    void SetLimits(const Limits& limits) { limits_ = limits; }
    const Limits& GetLimits() const { return limits_; }
    // How many connections are open now, and how many may be.
    int OpenConnections() const;
    int ConnectionCap() const;

    // A connection owes its peer an answer while this count is above 0
    // (an idle connection that is owed one stays open).
    static void Owe(QLocalSocket* socket, int delta);

signals:
    // A new connection of this user's, connected; the server owns it and
    // deletes it when it closes.
    void NewConnection(QLocalSocket* socket);

private:
    struct Connection {
        QPointer<QLocalSocket> socket;
        QElapsedTimer quiet;
    };
    void AcceptAll();
    bool TakeConnection(int fd);
    // Closes the connections that are idle and owed nothing; how many.
    int CloseIdle(bool onlyExpired);
    bool MakeRoom();
    void Forget(QLocalSocket* socket);

    int fd_ = -1;
    QString path_;
    Limits limits_;
    QSocketNotifier* notifier_ = nullptr;
    QTimer* sweep_ = nullptr;
    QTimer* retry_ = nullptr;
    std::vector<Connection> connections_;
};

} // namespace voltaria::shell
