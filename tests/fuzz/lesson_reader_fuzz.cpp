// libFuzzer target: the lesson reader on arbitrary bytes.
//
// A read must either succeed or refuse the file; it must never read outside
// the bytes, leak, or crash. A lesson that reads must also write, and what it
// writes must read again.
#include "voltaria/circuit/globalids.h"
#include "voltaria/lesson/vl32edoc.h"
#include "voltaria/platform/messages.h"

#include <QByteArray>
#include <QGuiApplication>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

// Messages of refused files are expected; they are swallowed.
class QuietSink : public voltaria::platform::MessageSink {
public:
    voltaria::platform::MsgAnswer Show(const voltaria::platform::Message&) override {
        return voltaria::platform::MsgAnswer::Ok;
    }
    [[noreturn]] void Terminate(const voltaria::platform::Message& message) override {
        // An internal error is a finding.
        fprintf(stderr, "internal error: %s\n", message.text.c_str());
        std::abort();
    }
};

class FixedApp : public CLessonApp {
public:
    voltaria::platform::ScreenSize CurrentScreen() const override {
        return voltaria::platform::kScreen800;
    }
};

QuietSink* g_sink = nullptr;
FixedApp* g_app = nullptr;

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    static QGuiApplication app(*argc, *argv);
    g_sink = new QuietSink;
    voltaria::platform::SetMessageSink(g_sink);
    g_app = new FixedApp;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    CVL32EDoc doc(*g_app);
    if (doc.ReadBytes(bytes, "fuzz.odc", false) != ReadStatus::Ok) {
        if (doc.controls.GetCount() != 0) {
            std::abort(); // a refused file leaves the document empty
        }
        return 0;
    }
    const std::optional<QByteArray> written = doc.WriteBytes();
    if (!written) {
        std::abort();
    }
    CVL32EDoc again(*g_app);
    if (again.ReadBytes(*written, "again.odc", false) != ReadStatus::Ok) {
        // What the program writes, it must read.
        fprintf(stderr, "written lesson refused: %s\n", again.LastReadError().c_str());
        std::abort();
    }
    return 0;
}
