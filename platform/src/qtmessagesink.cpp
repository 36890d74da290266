/*
 * Shows a message as a modal Qt box and hands back the button the user chose. The message's button
 * set is turned into Qt buttons with a default and an escape choice, and the clicked button is
 * turned back into an answer. Show decides where this happens: on the application's thread,
 * directly or by a blocking call, or on a StderrSink when there is no QApplication.
 */
#include "voltaria/platform/qtmessagesink.h"

#include "voltaria/platform/text1252.h"

#include <QApplication>
#include <QMessageBox>
#include <QThread>

namespace voltaria::platform {
namespace {

QMessageBox::Icon IconOf(MsgIcon icon) {
    switch (icon) {
    case MsgIcon::None:
        return QMessageBox::NoIcon;
    case MsgIcon::Information:
        return QMessageBox::Information;
    case MsgIcon::Warning:
        return QMessageBox::Warning;
    case MsgIcon::Error:
        return QMessageBox::Critical;
    case MsgIcon::Question:
        return QMessageBox::Question;
    }
    return QMessageBox::Warning;
}

struct ButtonSet {
    QList<QMessageBox::StandardButton> buttons; // in the order shown, first is the default
    // Stands for the answer when the box is closed without a click on a button.
    QMessageBox::StandardButton escape;
};

ButtonSet ButtonsOf(MsgButtons buttons) {
    using B = QMessageBox;
    switch (buttons) {
    case MsgButtons::Ok:
        return {{B::Ok}, B::Ok};
    case MsgButtons::OkCancel:
        return {{B::Ok, B::Cancel}, B::Cancel};
    case MsgButtons::YesNo:
        return {{B::Yes, B::No}, B::No};
    case MsgButtons::YesNoCancel:
        return {{B::Yes, B::No, B::Cancel}, B::Cancel};
    case MsgButtons::RetryCancel:
        return {{B::Retry, B::Cancel}, B::Cancel};
    case MsgButtons::AbortRetryIgnore:
        // This set has no Cancel, so closing the box counts as Ignore.
        return {{B::Abort, B::Retry, B::Ignore}, B::Ignore};
    }
    return {{B::Ok}, B::Ok};
}

MsgAnswer AnswerOf(QMessageBox::StandardButton button) {
    switch (button) {
    case QMessageBox::Ok:
        return MsgAnswer::Ok;
    case QMessageBox::Cancel:
        return MsgAnswer::Cancel;
    case QMessageBox::Abort:
        return MsgAnswer::Abort;
    case QMessageBox::Retry:
        return MsgAnswer::Retry;
    case QMessageBox::Ignore:
        return MsgAnswer::Ignore;
    case QMessageBox::Yes:
        return MsgAnswer::Yes;
    case QMessageBox::No:
        return MsgAnswer::No;
    default:
        return MsgAnswer::Cancel;
    }
}

MsgAnswer ShowBox(const Message& message) {
    const ButtonSet set = ButtonsOf(message.buttons);
    const QString caption = message.caption.empty() ? QGuiApplication::applicationDisplayName()
                                                    : DecodeCp1252(message.caption);
    QMessageBox box(IconOf(message.icon), caption, DecodeCp1252(message.text),
                    QMessageBox::NoButton, QApplication::activeWindow());
    // Qt would otherwise guess the format, and text that looks like markup would lose its tags.
    box.setTextFormat(Qt::PlainText);
    for (QMessageBox::StandardButton b : set.buttons) {
        box.addButton(b);
    }
    box.setDefaultButton(set.buttons.front());
    box.setEscapeButton(set.escape);
    box.exec();
    // No clicked button, or one that is not a standard button, is answered with the escape choice.
    QAbstractButton* clicked = box.clickedButton();
    const QMessageBox::StandardButton answer = clicked ? box.standardButton(clicked) : set.escape;
    return AnswerOf(answer == QMessageBox::NoButton ? set.escape : answer);
}

} // namespace

MsgAnswer QtMessageSink::Show(const Message& message) {
    auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
    if (!app) {
        StderrSink fallback;
        return fallback.Show(message);
    }
    // Widgets may only be used on the application's thread. The caller waits until the box is
    // closed, which keeps the captured references valid; the application's thread must therefore
    // run its event loop and not be waiting for the caller.
    if (QThread::currentThread() != app->thread()) {
        MsgAnswer answer = MsgAnswer::Cancel;
        QMetaObject::invokeMethod(
            app, [&] { answer = ShowBox(message); }, Qt::BlockingQueuedConnection);
        return answer;
    }
    return ShowBox(message);
}

} // namespace voltaria::platform
