// The end signals (SIGTERM, SIGINT, SIGHUP) turned into a Qt signal, so that
// a program asked to end from outside ends through its normal path.
#pragma once

#include <QObject>

class QSocketNotifier;

namespace voltaria::shell {

class CTermSignals : public QObject {
    Q_OBJECT
public:
    // Catches the end signals from now on; one object per program.
    explicit CTermSignals(QObject* parent = nullptr);
    ~CTermSignals() override;

signals:
    void EndRequested(int signal);

private:
    QSocketNotifier* notifier_ = nullptr;
};

} // namespace voltaria::shell
