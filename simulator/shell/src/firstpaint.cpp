#include "voltaria/shell/firstpaint.h"

#include "voltaria/shell/studvw.h"

#include <QApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

namespace voltaria::shell {

std::optional<std::int64_t> FirstPaintLaunchTime(const char* text) {
    if (text == nullptr || *text == '\0') {
        return std::nullopt;
    }
    std::int64_t value = 0;
    const char* end = text + std::strlen(text);
    auto [rest, error] = std::from_chars(text, end, value);
    if (error != std::errc() || rest != end || value <= 0) {
        return std::nullopt;
    }
    return value;
}

namespace {

std::int64_t NowNs() {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    return static_cast<std::int64_t>(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

bool InPage(const QObject* object) {
    for (; object != nullptr; object = object->parent()) {
        if (qobject_cast<const CStudVw*>(object) != nullptr) {
            return true;
        }
    }
    return false;
}

class CFirstPaintWatch : public QObject {
public:
    CFirstPaintWatch(std::int64_t launched, QObject* parent)
        : QObject(parent), launched_(launched) {}

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (!seen_ && event->type() == QEvent::Paint && InPage(watched)) {
            seen_ = true;
            // The rest of the window is painted in the same pass: the time
            // is taken once that pass is over.
            const std::int64_t launched = launched_;
            QTimer::singleShot(0, qApp, [launched] {
                std::printf("first paint: %.1f ms\n", (NowNs() - launched) / 1e6);
                std::fflush(stdout);
                // The page may be painted while the program is still setting
                // itself up, before its event loop runs: only the time is
                // wanted, so the process ends here at once.
                std::_Exit(0);
            });
        }
        return false;
    }

private:
    std::int64_t launched_;
    bool seen_ = false;
};

} // namespace

void WatchFirstPaint(QApplication& app) {
    const auto launched = FirstPaintLaunchTime(std::getenv("VOLTARIA_FIRST_PAINT_T0"));
    if (!launched) {
        return;
    }
    app.installEventFilter(new CFirstPaintWatch(*launched, &app));
}

} // namespace voltaria::shell
