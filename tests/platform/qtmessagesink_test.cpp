/*
 * Puts the Qt message sink through real message boxes and checks what they show and which answer
 * comes back. Showing a message blocks until its box closes, so a test first arms WhenBoxShows,
 * whose timer ticks while the box is open, records it in seen_ and runs the action that closes it;
 * only then does the test read the answer and seen_. The case without an application has to run
 * before the QtSink fixture creates one.
 */
#include "voltaria/platform/qtmessagesink.h"

#include "voltaria/platform/text1252.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QEventLoop>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPushButton>
#include <QRawFont>
#include <QTimer>

#include <algorithm>
#include <functional>
#include <thread>

namespace vp = voltaria::platform;
using vp::MsgAnswer;
using vp::MsgButtons;
using vp::MsgIcon;

namespace {

// Runs first when the whole binary runs, and alone under CTest: no
// QApplication exists yet.
TEST(QtSinkWithoutApplication, WritesToStandardError) {
    // With an application present the sink would open a box that nobody here closes.
    if (QCoreApplication::instance()) {
        GTEST_SKIP() << "an application already exists in this process";
    }
    vp::QtMessageSink sink;
    testing::internal::CaptureStderr();
    const MsgAnswer answer =
        sink.Show({"Non trovo - X.ODC", "Comando VaiAlFile", MsgIcon::Error, MsgButtons::YesNo});
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Comando VaiAlFile: Non trovo - X.ODC\n");
    // Nobody can be asked, so the answer is the first button of the set.
    EXPECT_EQ(answer, MsgAnswer::Yes);
}

// What the box looked like when it came up.
struct Seen {
    // Stays false when no box came up, so a test can tell that apart from a box with default
    // values.
    bool shown = false;
    QString text;
    QString title;
    Qt::TextFormat format = Qt::AutoText;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QList<QMessageBox::StandardButton> buttons;
    QMessageBox::StandardButton defaultButton = QMessageBox::NoButton;
};

class QtSink : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        static int argc = 1;
        static char name[] = "platform_qt_tests";
        static char* argv[] = {name, nullptr};
        app_ = new QApplication(argc, argv);
        // This name is the title expected for a message without a caption.
        QApplication::setApplicationDisplayName("Voltaria Test");
    }
    static void TearDownTestSuite() {
        delete app_;
        app_ = nullptr;
    }

    // Waits for the next modal message box, notes what it shows and lets act
    // close it. A box that act leaves open is rejected, so no test can hang.
    void WhenBoxShows(std::function<void(QMessageBox&)> act) {
        // Clears what an earlier box left, since some tests show several in a row.
        seen_ = Seen{};
        // The timer must outlive this call, so it is on the heap. The application owns it in case
        // no box ever appears.
        auto* timer = new QTimer(app_);
        timer->setInterval(10);
        QObject::connect(timer, &QTimer::timeout, timer, [this, timer, act] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box || !box->isVisible()) {
                return;
            }
            // Stopped before act runs, so one arming handles one box. deleteLater is used because
            // the timer is still running this very handler.
            timer->stop();
            timer->deleteLater();
            seen_.shown = true;
            seen_.text = box->text();
            seen_.title = box->windowTitle();
            seen_.format = box->textFormat();
            seen_.icon = box->icon();
            for (QAbstractButton* b : box->buttons()) {
                seen_.buttons.append(box->standardButton(b));
            }
            if (box->defaultButton()) {
                seen_.defaultButton = box->standardButton(box->defaultButton());
            }
            // Comes after everything has been recorded, as act normally closes the box.
            act(*box);
            if (box->isVisible()) {
                ADD_FAILURE() << "the box stayed open";
                box->reject();
            }
        });
        timer->start();
    }

    static std::function<void(QMessageBox&)> Click(QMessageBox::StandardButton which) {
        return [which](QMessageBox& box) {
            QAbstractButton* b = box.button(which);
            // A failed ASSERT leaves only this lambda. The box is then still open, and
            // WhenBoxShows rejects it.
            ASSERT_NE(b, nullptr) << "no such button";
            b->click();
        };
    }
    static void PressEscape(QMessageBox& box) {
        // Sent straight to the box, so the test does not depend on which window has the keyboard
        // focus.
        QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(&box, &escape);
    }
    static void CloseWindow(QMessageBox& box) { box.close(); }

    Seen seen_;

private:
    static QApplication* app_;
};

QApplication* QtSink::app_ = nullptr;

TEST_F(QtSink, ShowsDecodedPlainTextAndTheCaption) {
    vp::QtMessageSink sink;
    // The free function vp::ShowMessage takes no sink, so this scope directs it to the one under
    // test.
    vp::ScopedMessageSink scope(sink);

    WhenBoxShows(Click(QMessageBox::Ok));
    EXPECT_EQ(
        vp::ShowMessage("Tensione \xE8 <b>alta</b>\n5 \x80", "Errore nei dati!", MsgIcon::Error),
        MsgAnswer::Ok);
    ASSERT_TRUE(seen_.shown);
    // Byte E8 becomes U+00E8 and byte 80 becomes U+20AC, while the <b> tags remain visible as
    // typed.
    EXPECT_EQ(seen_.text, QStringLiteral(u"Tensione \u00E8 <b>alta</b>\n5 \u20AC"));
    EXPECT_EQ(seen_.format, Qt::PlainText);
    EXPECT_EQ(seen_.title, "Errore nei dati!");
    EXPECT_EQ(seen_.icon, QMessageBox::Critical);

    WhenBoxShows(Click(QMessageBox::Ok));
    // With neither caption nor icon given, the title is the application's display name and the
    // icon a warning.
    vp::ShowMessage("Can't set bell timer!");
    ASSERT_TRUE(seen_.shown);
    EXPECT_EQ(seen_.title, "Voltaria Test");
    EXPECT_EQ(seen_.icon, QMessageBox::Warning);
}

TEST_F(QtSink, MapsTheIcons) {
    const std::pair<MsgIcon, QMessageBox::Icon> cases[] = {
        {MsgIcon::None, QMessageBox::NoIcon},
        {MsgIcon::Information, QMessageBox::Information},
        {MsgIcon::Warning, QMessageBox::Warning},
        {MsgIcon::Error, QMessageBox::Critical},
        {MsgIcon::Question, QMessageBox::Question},
    };
    vp::QtMessageSink sink;
    for (const auto& [icon, expected] : cases) {
        WhenBoxShows(Click(QMessageBox::Ok));
        sink.Show({"x", "y", icon, MsgButtons::Ok});
        ASSERT_TRUE(seen_.shown);
        EXPECT_EQ(seen_.icon, expected) << int(icon);
    }
}

TEST_F(QtSink, OffersTheButtonsAndReturnsTheAnswer) {
    using B = QMessageBox;
    using Buttons = QList<QMessageBox::StandardButton>;
    struct Case {
        MsgButtons set;
        Buttons shown;
        std::function<void(QMessageBox&)> act;
        MsgAnswer answer;
    };
    // The first button in each row is also the expected default. Escape or closing the window must
    // give an answer even where the set has no Cancel: Ok for a lone Ok, No for YesNo, Ignore for
    // AbortRetryIgnore.
    const Case cases[] = {
        {MsgButtons::Ok, {B::Ok}, Click(B::Ok), MsgAnswer::Ok},
        {MsgButtons::Ok, {B::Ok}, PressEscape, MsgAnswer::Ok},
        {MsgButtons::OkCancel, {B::Ok, B::Cancel}, Click(B::Cancel), MsgAnswer::Cancel},
        {MsgButtons::OkCancel, {B::Ok, B::Cancel}, PressEscape, MsgAnswer::Cancel},
        {MsgButtons::YesNo, {B::Yes, B::No}, Click(B::Yes), MsgAnswer::Yes},
        {MsgButtons::YesNo, {B::Yes, B::No}, Click(B::No), MsgAnswer::No},
        {MsgButtons::YesNo, {B::Yes, B::No}, PressEscape, MsgAnswer::No},
        {MsgButtons::YesNoCancel, {B::Yes, B::No, B::Cancel}, Click(B::No), MsgAnswer::No},
        {MsgButtons::YesNoCancel, {B::Yes, B::No, B::Cancel}, CloseWindow, MsgAnswer::Cancel},
        {MsgButtons::RetryCancel, {B::Retry, B::Cancel}, Click(B::Retry), MsgAnswer::Retry},
        {MsgButtons::AbortRetryIgnore,
         {B::Abort, B::Retry, B::Ignore},
         Click(B::Abort),
         MsgAnswer::Abort},
        {MsgButtons::AbortRetryIgnore,
         {B::Abort, B::Retry, B::Ignore},
         Click(B::Retry),
         MsgAnswer::Retry},
        {MsgButtons::AbortRetryIgnore,
         {B::Abort, B::Retry, B::Ignore},
         CloseWindow,
         MsgAnswer::Ignore},
    };
    vp::QtMessageSink sink;
    int index = 0;
    for (const Case& c : cases) {
        WhenBoxShows(c.act);
        const MsgAnswer answer = sink.Show({"Domanda?", "", MsgIcon::Question, c.set});
        ASSERT_TRUE(seen_.shown) << index;
        EXPECT_EQ(answer, c.answer) << index;
        // Qt orders the buttons by the platform's custom; the set is what counts.
        Buttons shown = seen_.buttons;
        // Sorts copies, because the default button check below still needs the table's own order.
        std::sort(shown.begin(), shown.end());
        Buttons expected = c.shown;
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(shown, expected) << index;
        EXPECT_EQ(seen_.defaultButton, c.shown.front()) << index;
        ++index;
    }
}

TEST_F(QtSink, ShowsMessagesOfOtherThreadsInTheInterfaceThread) {
    vp::QtMessageSink sink;
    // Armed in the interface thread, where the box will appear and where the timer needs a running
    // event loop.
    WhenBoxShows(Click(QMessageBox::Retry));
    QEventLoop loop;
    MsgAnswer answer = MsgAnswer::Ok;
    std::thread worker([&] {
        answer = sink.Show({"Riprovo?", "", MsgIcon::Warning, MsgButtons::RetryCancel});
        // Queued, so that quit runs in the thread of the loop and not in the worker.
        QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    });
    // The loop must run before the join: the worker waits for the box, and joining first would
    // block the thread that has to show it.
    loop.exec();
    // After the join the worker's write to answer is complete and can be read without a race.
    worker.join();
    EXPECT_TRUE(seen_.shown);
    EXPECT_EQ(answer, MsgAnswer::Retry);
}

// Texts are drawn in DejaVu Sans: it must have a glyph for every character a
// lesson text can hold, and for the two marks of the component font.
TEST_F(QtSink, DejaVuSansDrawsEveryTextCharacter) {
    const QRawFont font = QRawFont::fromFont(QFont("DejaVu Sans"));
    ASSERT_TRUE(font.isValid());
    // Qt quietly substitutes another font when the one asked for is not installed, so a valid font
    // alone proves nothing.
    ASSERT_EQ(font.familyName(), "DejaVu Sans");
    std::string printable;
    for (int b = 0x20; b < 0x100; ++b) {
        // 7F is the delete control character, and the other five bytes have no character in
        // Windows-1252. Of the 224 bytes from 20 to FF, 218 remain.
        if (b != 0x7F && b != 0x81 && b != 0x8D && b != 0x8F && b != 0x90 && b != 0x9D) {
            printable.push_back(static_cast<char>(b));
        }
    }
    for (const QString& text :
         {vp::DecodeCp1252(printable), vp::DecodeForComponentFont("\x9C\xBF")}) {
        // Going by 16-bit units is enough for Windows-1252, whose characters each fit in one.
        for (QChar c : text) {
            EXPECT_TRUE(font.supportsCharacter(c)) << std::hex << int(c.unicode());
        }
    }
}

} // namespace
