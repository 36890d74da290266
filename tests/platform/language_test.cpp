// The program's language where Qt draws the words (standard buttons and
// dialogs), and messages on standard error in the terminal's encoding.
#include "voltaria/platform/qtmessagesink.h"
#include "voltaria/platform/translations.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTimer>

namespace vp = voltaria::platform;

namespace {

// Italian locales keep their territory, so it_CH stays it_CH; the other systems listed, "C"
// included, fall back to it_IT.
TEST(ProgramLanguage, ItalianWhateverTheSystemSpeaks) {
    const std::pair<const char*, const char*> cases[] = {{"it_IT", "it_IT"},
                                                         {"it_CH", "it_CH"},
                                                         {"en_US", "it_IT"},
                                                         {"de_DE", "it_IT"},
                                                         {"C", "it_IT"}};
    for (const auto& [system, program] : cases) {
        EXPECT_EQ(vp::ProgramLocale(QLocale(QString::fromLatin1(system))).name(),
                  QString::fromLatin1(program))
            << system;
    }
}

// Both caption and text come in as Windows-1252 bytes. 0x80 is the telling one: it is the euro
// sign there, written as E2 82 AC, but a control character in Latin-1.
TEST(StandardError, MessagesAreWrittenInUtf8) {
    vp::StderrSink sink;
    testing::internal::CaptureStderr();
    sink.Show(
        {"Tensione \xE8 alta: 5 \x80", "Propriet\xE0", vp::MsgIcon::Error, vp::MsgButtons::Ok});
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Propriet\xC3\xA0: Tensione \xC3\xA8 alta: 5 \xE2\x82\xAC\n");
}

class Italian : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // QApplication keeps references to argc and argv, so they must live as long as it does;
        // hence the statics.
        static int argc = 1;
        static char name[] = "platform_qt_tests";
        static char* argv[] = {name, nullptr};
        // Qt allows one application object per process. If one exists already, app_ stays null and
        // the delete in TearDownTestSuite does nothing.
        if (!QCoreApplication::instance()) {
            app_ = new QApplication(argc, argv);
        }
    }
    static void TearDownTestSuite() {
        delete app_;
        app_ = nullptr;
    }

private:
    static QApplication* app_;
};

QApplication* Italian::app_ = nullptr;

TEST_F(Italian, TheStandardButtonsOfAQuestionSaySiNoAnnulla) {
    QString why;
    ASSERT_TRUE(vp::InstallQtTranslations(&why)) << why.toStdString();
    EXPECT_TRUE(vp::InstallQtTranslations()) << "a second call finds them in place";

    QStringList seen;
    QTimer timer;
    timer.setInterval(10);
    // Show does not return until the box is answered, so the timer is set up before the call and
    // ticks inside the box's own event loop. Ticks that come before the box is visible do nothing.
    QObject::connect(&timer, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || !box->isVisible()) {
            return;
        }
        timer.stop();
        for (QMessageBox::StandardButton which :
             {QMessageBox::Yes, QMessageBox::No, QMessageBox::Cancel}) {
            QAbstractButton* button = box->button(which);
            // The '&' that marks the keyboard shortcut is removed. A missing button adds an empty
            // string, so the comparison at the end fails instead of the test crashing.
            seen.append(button ? button->text().remove(QLatin1Char('&')) : QString());
        }
        box->button(QMessageBox::No)->click();
    });
    timer.start();
    vp::QtMessageSink sink;
    EXPECT_EQ(
        sink.Show(
            {"Salvare le modifiche?", {}, vp::MsgIcon::Question, vp::MsgButtons::YesNoCancel}),
        vp::MsgAnswer::No);
    // The order is that of the loop over Yes, No and Cancel, not the order on the screen.
    EXPECT_EQ(seen, (QStringList{QString::fromUtf8("S\xC3\xAC"), QStringLiteral("No"),
                                 QStringLiteral("Annulla")}));
}

} // namespace
