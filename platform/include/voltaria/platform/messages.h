// The one road for every message box of the system.
//
// Texts are the system's own 8-bit (Windows-1252) bytes. The program installs
// a Qt sink, the command-line tool the standard-error sink, tests the recording
// sink. Internal errors are shown through the current sink and then end the
// process; the recording sink throws InternalError instead, so tests can walk
// that path.
#pragma once

#include "voltaria/platform/export.h"

#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace voltaria::platform {

enum class MsgIcon { None, Information, Warning, Error, Question };
enum class MsgButtons { Ok, OkCancel, YesNo, YesNoCancel, RetryCancel, AbortRetryIgnore };
// The numbers are the usual dialog answer codes, which callers compare with.
enum class MsgAnswer { Ok = 1, Cancel = 2, Abort = 3, Retry = 4, Ignore = 5, Yes = 6, No = 7 };

struct Message {
    std::string text;    // Windows-1252 bytes
    std::string caption; // empty: the program's own title
    MsgIcon icon = MsgIcon::Warning;
    MsgButtons buttons = MsgButtons::Ok;
};

class VOLTPLATFORM_API MessageSink {
public:
    virtual ~MessageSink();
    virtual MsgAnswer Show(const Message& message) = 0;
    // Called after an internal error has been shown. The default ends the
    // process at once, without any further processing or saving.
    [[noreturn]] virtual void Terminate(const Message& message);
};

// Raised by the recording sink where the program would end.
class VOLTPLATFORM_API InternalError : public std::runtime_error {
public:
    explicit InternalError(const std::string& text) : std::runtime_error(text) {}
};

// Writes every message to standard error as "caption: text", in UTF-8, and
// answers the first button of its set (OK, Yes, Retry or Abort).
class VOLTPLATFORM_API StderrSink : public MessageSink {
public:
    MsgAnswer Show(const Message& message) override;
};

// Keeps every message; answers from a queue of scripted answers, then the
// first button of the set. Internal errors throw InternalError.
class VOLTPLATFORM_API RecordingSink : public MessageSink {
public:
    MsgAnswer Show(const Message& message) override;
    [[noreturn]] void Terminate(const Message& message) override;

    void QueueAnswer(MsgAnswer answer) { answers_.push_back(answer); }
    const std::vector<Message>& Messages() const { return messages_; }
    std::vector<std::string> Texts() const;
    void Clear() { messages_.clear(); }

private:
    std::vector<Message> messages_;
    std::vector<MsgAnswer> answers_;
};

// The sink in force. Not owned; null restores the standard-error sink.
VOLTPLATFORM_API void SetMessageSink(MessageSink* sink);
VOLTPLATFORM_API MessageSink& CurrentMessageSink();

// Installs a sink for the lifetime of a scope (tests).
class VOLTPLATFORM_API ScopedMessageSink {
public:
    explicit ScopedMessageSink(MessageSink& sink);
    ~ScopedMessageSink();
    ScopedMessageSink(const ScopedMessageSink&) = delete;
    ScopedMessageSink& operator=(const ScopedMessageSink&) = delete;

private:
    MessageSink* previous_;
};

VOLTPLATFORM_API MsgAnswer ShowMessage(std::string_view text, std::string_view caption = {},
                                       MsgIcon icon = MsgIcon::Warning,
                                       MsgButtons buttons = MsgButtons::Ok);

// Shows the text with a warning icon and an OK button, then ends the program
// (or throws InternalError under the recording sink).
[[noreturn]] VOLTPLATFORM_API void InternalErrorExit(std::string_view text);

} // namespace voltaria::platform
