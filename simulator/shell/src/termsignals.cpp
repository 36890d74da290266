/*
 * Turns SIGTERM, SIGINT and SIGHUP into EndRequested, emitted from the event loop, where slots may
 * do work that a signal handler must not. The pipe exists before the handlers are installed, so
 * OnSignal has a valid descriptor.
 */
#include "voltaria/shell/termsignals.h"

#include <QSocketNotifier>

#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace voltaria::shell {

namespace {

// The handler only writes the signal's number into a pipe; the event loop
// reads it.
int pipeFds[2] = {-1, -1};

void OnSignal(int number) {
    const unsigned char byte = static_cast<unsigned char>(number);
    [[maybe_unused]] const auto written = ::write(pipeFds[1], &byte, 1);
}

} // namespace

CTermSignals::CTermSignals(QObject* parent) : QObject(parent) {
    // The pipe outlives the object and a later one reuses it; if pipe2 fails, signal handling
    // stays as it was.
    if (pipeFds[0] < 0 && ::pipe2(pipeFds, O_CLOEXEC | O_NONBLOCK) != 0) {
        return;
    }
    notifier_ = new QSocketNotifier(pipeFds[0], QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, [this] {
        unsigned char byte = 0;
        // Non-blocking reads drain every queued signal, then fail on the empty pipe and end the
        // loop.
        while (::read(pipeFds[0], &byte, 1) == 1) {
            emit EndRequested(byte);
        }
    });
    struct sigaction action {};
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int number : {SIGTERM, SIGINT, SIGHUP}) {
        ::sigaction(number, &action, nullptr);
    }
}

CTermSignals::~CTermSignals() {
    struct sigaction action {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    for (int number : {SIGTERM, SIGINT, SIGHUP}) {
        ::sigaction(number, &action, nullptr);
    }
}

} // namespace voltaria::shell
