/*
 * Carries every message and question to one current sink, which shows it and gives the answer.
 * ShowMessage and InternalErrorExit build a Message and pass it to the installed sink, or to the
 * stderr sink when none is installed. The diagnostic hooks set at load time lead to the same two
 * functions.
 */
#include "voltaria/platform/messages.h"

#include "voltaria/diagnostics.h"
#include "voltaria/platform/terminaltext.h"
#include "voltaria/platform/text1252.h"

#include <cstdio>
#include <cstdlib>

namespace voltaria::platform {
namespace {

StderrSink& DefaultSink() {
    static StderrSink sink;
    return sink;
}

// Not owned: a sink must outlive its installation. Null selects DefaultSink.
MessageSink* g_sink = nullptr;

// Stands in for a user's choice where nobody can be asked, so YesNo is answered with Yes.
MsgAnswer FirstButton(MsgButtons buttons) {
    switch (buttons) {
    case MsgButtons::Ok:
    case MsgButtons::OkCancel:
        return MsgAnswer::Ok;
    case MsgButtons::YesNo:
    case MsgButtons::YesNoCancel:
        return MsgAnswer::Yes;
    case MsgButtons::RetryCancel:
        return MsgAnswer::Retry;
    case MsgButtons::AbortRetryIgnore:
        return MsgAnswer::Abort;
    }
    return MsgAnswer::Ok;
}

void WarningThroughSink(const char* text) {
    ShowMessage(text, {}, MsgIcon::Warning);
}
void InternalErrorThroughSink(const char* text) {
    InternalErrorExit(text);
}

// The arithmetic core reports through the sink as soon as this library is loaded.
struct HookInstaller {
    HookInstaller() { SetDiagnosticHooks(WarningThroughSink, InternalErrorThroughSink); }
} g_hookInstaller;

} // namespace

MessageSink::~MessageSink() = default;

// _Exit runs no exit handlers or static destructors and need not flush stdio, so a sink has to
// flush its own output in Show.
void MessageSink::Terminate(const Message&) {
    std::_Exit(EXIT_FAILURE);
}

MsgAnswer StderrSink::Show(const Message& message) {
    // The texts are Windows-1252; terminals and logs read UTF-8, and
    // nothing in a lesson's names may act on the terminal.
    const std::string text = Printable(DecodeCp1252(message.text).toStdString(), true);
    if (message.caption.empty()) {
        std::fprintf(stderr, "%s\n", text.c_str());
    } else {
        // Without keepLayout, newlines in a caption become escapes, and the caption stays on one
        // line with the start of the text.
        const std::string caption = Printable(DecodeCp1252(message.caption).toStdString());
        std::fprintf(stderr, "%s: %s\n", caption.c_str(), text.c_str());
    }
    std::fflush(stderr);
    return FirstButton(message.buttons);
}

MsgAnswer RecordingSink::Show(const Message& message) {
    messages_.push_back(message);
    // Prepared answers are used up in order, one per message; after the last, the first button
    // answers.
    if (!answers_.empty()) {
        MsgAnswer answer = answers_.front();
        answers_.erase(answers_.begin());
        return answer;
    }
    return FirstButton(message.buttons);
}

void RecordingSink::Terminate(const Message& message) {
    // The exception leaves InternalErrorExit before its final _Exit, so the caller can catch it
    // and the process goes on.
    throw InternalError(message.text);
}

std::vector<std::string> RecordingSink::Texts() const {
    std::vector<std::string> texts;
    texts.reserve(messages_.size());
    for (const Message& m : messages_) {
        texts.push_back(m.text);
    }
    return texts;
}

void SetMessageSink(MessageSink* sink) {
    g_sink = sink;
}

MessageSink& CurrentMessageSink() {
    return g_sink ? *g_sink : DefaultSink();
}

// Scopes may nest but must end in reverse order, as each puts back the sink it found, which may be
// null for the default.
ScopedMessageSink::ScopedMessageSink(MessageSink& sink) : previous_(g_sink) {
    g_sink = &sink;
}
ScopedMessageSink::~ScopedMessageSink() {
    g_sink = previous_;
}

MsgAnswer ShowMessage(std::string_view text, std::string_view caption, MsgIcon icon,
                      MsgButtons buttons) {
    Message message{std::string(text), std::string(caption), icon, buttons};
    return CurrentMessageSink().Show(message);
}

void InternalErrorExit(std::string_view text) {
    Message message{std::string(text), {}, MsgIcon::Warning, MsgButtons::Ok};
    MessageSink& sink = CurrentMessageSink();
    sink.Show(message);
    sink.Terminate(message);
    // A sink whose Terminate returns after all must still not come back here.
    std::_Exit(EXIT_FAILURE);
}

} // namespace voltaria::platform
