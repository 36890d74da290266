// The program's message boxes: every message of the system shown as a modal
// QMessageBox over the active window.
#pragma once

#include "voltaria/platform/messages.h"

#if defined(VOLTPLATFORMQT_BUILDING)
#define VOLTPLATFORMQT_API __attribute__((visibility("default")))
#else
#define VOLTPLATFORMQT_API
#endif

namespace voltaria::platform {

// Texts and captions are decoded from Windows-1252 and shown as plain text
// (never as rich text); an empty caption shows the application's display
// name. The first button of the set is the default, as usual for these boxes.
// Closing a box without a button answers Cancel where the set has one, else
// its only or last button (No for Yes/No, Ignore for Abort/Retry/Ignore).
// Without a QApplication the message goes to standard error instead, and a
// call from another thread is carried out in the user-interface thread.
class VOLTPLATFORMQT_API QtMessageSink : public MessageSink {
public:
    MsgAnswer Show(const Message& message) override;
};

} // namespace voltaria::platform
