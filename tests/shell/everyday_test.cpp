// What a student meets every day: leaving a changed lesson, saving under a
// name of one's own, lessons opened from outside the program, files that are
// no lessons, the About box.
#include "shellfixture.h"

#include "voltaria/lesson/lessonstrings.h"
#include "voltaria/platform/tempfiles.h"
#include "voltaria/shell/commands.h"
#include "voltaria/shell/dialogs.h"
#include "voltaria/shell/lessonfiles.h"
#include "voltaria/shell/printing.h"
#include "voltaria/shell/shellstrings.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QPointer>
#include <QProcess>
#include <QTimer>

#include <deque>
#include <fstream>
#include <functional>
#include <sys/stat.h>

namespace {

using namespace shelltest;
namespace fs = std::filesystem;
namespace strings = voltaria::shell::strings;
using vp::MsgAnswer;

QByteArray ReadAll(const fs::path& file) {
    QFile f(QString::fromStdString(file.string()));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool Contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// Answers the save dialogs as they come up, in order: each answer sees the
// dialog as it was shown. A dialog with no answer left is cancelled, so no
// test can hang on one.
class SaveDialogs {
public:
    using Answer = std::function<void(QFileDialog&)>;
    SaveDialogs() {
        timer_.setInterval(10);
        QObject::connect(&timer_, &QTimer::timeout, [this] { Poll(); });
        timer_.start();
    }
    void Then(Answer answer) { answers_.push_back(std::move(answer)); }
    static Answer Cancel() {
        return [](QFileDialog& d) { d.reject(); };
    }
    static Answer Type(QString name) {
        return [name](QFileDialog& d) {
            d.selectFile(name);
            static_cast<QDialog&>(d).accept(); // QFileDialog hides it
        };
    }
    // What each dialog proposed when it came up, and the folder it showed.
    std::vector<QString> proposed;
    std::vector<QString> folders;

private:
    void Poll() {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible() || dialog->property("answered").toBool()) {
            return;
        }
        dialog->setProperty("answered", true);
        proposed.push_back(dialog->selectedFiles().value(0));
        folders.push_back(dialog->directory().absolutePath());
        Answer answer = Cancel();
        if (!answers_.empty()) {
            answer = std::move(answers_.front());
            answers_.pop_front();
        }
        answer(*dialog);
    }
    QTimer timer_;
    std::deque<Answer> answers_;
};

class Everyday : public ShellTest {
protected:
    static QString StudentFolder() {
        return QDir(qEnvironmentVariable("HOME")).filePath(QStringLiteral("Documents/Voltaria"));
    }
};

TEST_F(Everyday, LeavingAChangedReadOnlyLessonSavesUnderANewNameOrStays) {
    const auto lesson = Lesson("esempio.odc", {.circuits = {"C1"}}); // read-only mark
    const QByteArray before = ReadAll(lesson);
    ASSERT_TRUE(Start(Options(lesson)));
    sink.Clear();
    Doc().modified = true; // the student changed a value

    // Yes, then the save dialog cancelled: the question again, saying that
    // nothing was saved; Cancel stays in the lesson with the change.
    SaveDialogs dialogs;
    dialogs.Then(SaveDialogs::Cancel());
    sink.QueueAnswer(MsgAnswer::Yes);
    sink.QueueAnswer(MsgAnswer::Cancel);
    EXPECT_FALSE(Frame().close());
    ASSERT_EQ(sink.Messages().size(), 2u);
    EXPECT_EQ(sink.Messages()[0].text, "Salvare le modifiche a esempio?");
    EXPECT_EQ(sink.Messages()[0].buttons, vp::MsgButtons::YesNoCancel);
    EXPECT_TRUE(Contains(sink.Messages()[1].text, std::string(strings::kNotSaved)));
    EXPECT_TRUE(Contains(sink.Messages()[1].text, "Salvare le modifiche a esempio?"));
    // The dialog proposed a lesson in the student's own folder.
    ASSERT_EQ(dialogs.proposed.size(), 1u);
    EXPECT_EQ(dialogs.proposed[0], QDir(StudentFolder()).filePath(QStringLiteral("NEWNAME.odc")));
    EXPECT_EQ(Doc().path, lesson);
    EXPECT_TRUE(Doc().modified);
    EXPECT_EQ(ReadAll(lesson), before);

    // Yes and a name typed without extension: saved as a lesson, the title
    // follows, and the program may end.
    sink.Clear();
    dialogs.Then(SaveDialogs::Type(QStringLiteral("mia")));
    sink.QueueAnswer(MsgAnswer::Yes);
    EXPECT_TRUE(Frame().close());
    const fs::path saved = fs::path(StudentFolder().toStdString()) / "mia.odc";
    ASSERT_TRUE(fs::exists(saved));
    EXPECT_EQ(Doc().path, saved);
    EXPECT_FALSE(Doc().modified);
    EXPECT_EQ(Frame().windowTitle(), QStringLiteral("mia.odc - Voltaria"));
    EXPECT_EQ(ReadAll(saved).at(78), 0) << "the copy is the student's, not read-only";
    EXPECT_EQ(ReadAll(lesson), before);
    EXPECT_EQ(sink.Messages().size(), 1u);
}

TEST_F(Everyday, SaveOnAReadOnlyLessonLeadsToSaveAs) {
    const auto lesson = Lesson("esempio.odc", {.circuits = {"C1"}});
    ASSERT_TRUE(Start(Options(lesson)));
    sink.Clear();
    SaveDialogs dialogs;
    dialogs.Then(SaveDialogs::Type(QStringLiteral("copia.ODC")));
    ASSERT_TRUE(Frame().OnCommand(voltaria::shell::cmd::kFileSave));
    ASSERT_EQ(dialogs.proposed.size(), 1u);
    const fs::path saved = fs::path(StudentFolder().toStdString()) / "copia.ODC";
    EXPECT_TRUE(fs::exists(saved)) << "a name with the extension in capitals keeps it";
    EXPECT_EQ(Doc().path, saved);
    EXPECT_EQ(Frame().windowTitle(), QStringLiteral("copia.ODC - Voltaria"));
    EXPECT_TRUE(sink.Messages().empty());
}

TEST_F(Everyday, ALessonThatWithholdsSaveIsLeftWithoutAQuestion) {
    const auto lesson = Lesson("prova.odc", {.circuits = {"C1"}, .restricted = {57603}});
    ASSERT_TRUE(Start(Options(lesson)));
    sink.Clear();
    Doc().modified = true;
    EXPECT_TRUE(Frame().close());
    EXPECT_TRUE(sink.Messages().empty());
}

// A new lesson has no name until it is saved: the title bar, the save
// question and the printed page call it "Senza titolo".
TEST_F(Everyday, ANewLessonIsUntitledUntilSaved) {
    WriteLesson(dir.Path() / "NEW_CIRC.ODC", {.circuits = {"C1"}});
    ASSERT_TRUE(Start(Options()));
    EXPECT_TRUE(Doc().path.empty());
    EXPECT_EQ(Frame().windowTitle(), QStringLiteral("Senza titolo - Voltaria"));
    EXPECT_EQ(voltaria::shell::PageTitle(Doc()), QStringLiteral("Senza titolo"));
    sink.Clear();
    Doc().modified = true;
    SaveDialogs dialogs;
    dialogs.Then(SaveDialogs::Cancel());
    sink.QueueAnswer(MsgAnswer::Yes);
    sink.QueueAnswer(MsgAnswer::Cancel);
    EXPECT_FALSE(Frame().close());
    ASSERT_FALSE(sink.Messages().empty());
    EXPECT_EQ(sink.Messages()[0].text, "Salvare le modifiche a Senza titolo?");
    ASSERT_EQ(dialogs.proposed.size(), 1u);
    EXPECT_EQ(dialogs.proposed[0], QDir(StudentFolder()).filePath(QStringLiteral("NEWNAME.odc")));

    // Saved, it takes its name; New starts an untitled one again.
    dialogs.Then(SaveDialogs::Type(QStringLiteral("circuito")));
    ASSERT_TRUE(Frame().OnCommand(voltaria::shell::cmd::kFileSave));
    EXPECT_EQ(Frame().windowTitle(), QStringLiteral("circuito.odc - Voltaria"));
    EXPECT_EQ(voltaria::shell::PageTitle(Doc()), QStringLiteral("circuito"));
    ASSERT_TRUE(Frame().OnCommand(voltaria::shell::cmd::kFileNew));
    EXPECT_EQ(Frame().windowTitle(), QStringLiteral("Senza titolo - Voltaria"));
    EXPECT_EQ(Doc().title, "Senza titolo");
}

// Open and the PDF dialog start where the student last opened or saved a
// lesson (else the student's folder, never the program's read-only one); the
// status bar says what was saved; the recent list names the lessons opened
// and saved, newest first, without the template.
TEST_F(Everyday, FilesAreFoundWhereTheStudentLeftThem) {
    WriteLesson(dir.Path() / "NEW_CIRC.ODC", {.circuits = {"C1"}});
    ASSERT_TRUE(Start(Options()));
    const QString student = StudentFolder();
    auto recent = [this] {
        QStringList names;
        for (QAction* action : Frame().menuBar()->actions().front()->menu()->actions()) {
            if (action->text().startsWith(QLatin1Char('&')) &&
                action->text().at(1).isDigit()) {
                names << action->text() + QLatin1Char('|') + action->toolTip();
            }
        }
        return names;
    };
    EXPECT_TRUE(recent().isEmpty()) << "the template is no lesson of the student's";
    SaveDialogs dialogs;
    ASSERT_TRUE(Frame().OnCommand(voltaria::shell::cmd::kFileOpen));
    ASSERT_EQ(dialogs.folders.size(), 1u);
    EXPECT_EQ(dialogs.folders.back(), student);

    // A page saved as PDF: proposed in the student's folder, and said.
    dialogs.Then(SaveDialogs::Type(QDir(student).filePath(QStringLiteral("pagina"))));
    ASSERT_TRUE(Frame().OnCommand(voltaria::shell::cmd::kFileSavePagePdf));
    ASSERT_EQ(dialogs.proposed.size(), 2u);
    EXPECT_EQ(dialogs.proposed.back(), QDir(student).filePath(QStringLiteral("Senza titolo.pdf")));
    EXPECT_TRUE(QFile::exists(QDir(student).filePath(QStringLiteral("pagina.pdf"))));
    EXPECT_EQ(Frame().statusBar()->currentMessage(), QStringLiteral("Salvato: pagina.pdf"));

    // A lesson opened from a folder of the student's: Open starts there next.
    const fs::path mine = Lesson("mia.odc", {.circuits = {"C1"}, .writable = true});
    const QString mineFolder = QString::fromStdString(mine.parent_path().string());
    ASSERT_TRUE(app->OpenLesson(mine));
    ASSERT_TRUE(Frame().OnCommand(voltaria::shell::cmd::kFileOpen));
    EXPECT_EQ(dialogs.folders.back(), mineFolder);
    EXPECT_EQ(recent(), QStringList{"&1 mia.odc|" + mineFolder});

    // Saved under another name elsewhere: said, first in the list.
    dialogs.Then(SaveDialogs::Type(QDir(student).filePath(QStringLiteral("copia"))));
    ASSERT_TRUE(Frame().OnCommand(voltaria::shell::cmd::kFileSaveAs));
    EXPECT_EQ(Frame().statusBar()->currentMessage(), QStringLiteral("Salvato: copia.odc"));
    EXPECT_EQ(recent(), (QStringList{"&1 copia.odc|" + student, "&2 mia.odc|" + mineFolder}));
    ASSERT_TRUE(Frame().OnCommand(voltaria::shell::cmd::kFileOpen));
    EXPECT_EQ(dialogs.folders.back(), student);

    // An example lesson of the program's own folder: opened from there, but
    // a PDF of it goes to the student's folder.
    const fs::path example = dir.Path() / "lessons" / "esempio.odc";
    fs::create_directories(example.parent_path());
    WriteLesson(example, {.circuits = {"C1"}});
    ASSERT_TRUE(app->OpenLesson(example));
    ASSERT_TRUE(Frame().OnCommand(voltaria::shell::cmd::kFileSavePagePdf));
    EXPECT_EQ(dialogs.proposed.back(), QDir(student).filePath(QStringLiteral("esempio.pdf")));
    // New leaves the list as it is; the folder is remembered for the next start.
    ASSERT_TRUE(Frame().OnCommand(voltaria::shell::cmd::kFileNew));
    EXPECT_EQ(recent().size(), 3);
    EXPECT_EQ(app->WorkFolder(), example.parent_path());
}

TEST(SaveNames, TheDialogStartsInAFolderTheStudentMayWriteWithALessonName) {
    testsupport::TempDir program;
    testsupport::TempDir other;
    testsupport::TempDir student;
    const QString programDir = QString::fromStdString(program.Path().string());
    const QString otherDir = QString::fromStdString(other.Path().string());
    const QString studentDir = QString::fromStdString(student.Path().string());
    fs::create_directories(program.Path() / "lessons");
    struct Case {
        QString proposal;
        QString start;
    };
    const Case cases[] = {
        // The examples beside the program are no place for the student's work.
        {programDir + "/lessons/NEWNAME.CIR", studentDir + "/NEWNAME.odc"},
        {programDir + "\\NEWNAME.CIR", studentDir + "/NEWNAME.odc"},
        // A folder of the student's keeps its place and its name.
        {otherDir + "/mia.odc", otherDir + "/mia.odc"},
        {otherDir + "/NEWNAME.CIR", otherDir + "/NEWNAME.odc"},
        // No folder, or one that is not there.
        {"First", studentDir + "/First.odc"},
        {"", studentDir + "/NEWNAME.odc"},
        {otherDir + "/manca/x.odc", studentDir + "/x.odc"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(voltaria::shell::SaveDialogStart(c.proposal, program.Path(), student.Path()),
                  c.start)
            << c.proposal.toStdString();
    }
    const std::pair<QString, QString> names[] = {
        {"mia", "mia.odc"}, {"mia.txt", "mia.txt.odc"}, {"mia.ODC", "mia.ODC"}, {"", ""}};
    for (const auto& [typed, saved] : names) {
        EXPECT_EQ(voltaria::shell::WithLessonExtension(typed), saved);
    }
}

// Read and checked before anything is asked: a changed lesson stays as it
// is, with nothing asked and nothing saved.
TEST_F(Everyday, FilesThatAreNoLessonsAreRefusedByNameAndReasonBeforeAnyQuestion) {
    const auto shown = Lesson("a.odc", {.circuits = {"C1"}});
    const fs::path folder = dir.Path() / "vari";
    fs::create_directories(folder / "cartella.odc");
    std::ofstream(folder / "casuale.odc", std::ios::binary) << std::string(3000, '\x5A');
    std::ofstream(folder / "vuoto.odc", std::ios::binary);
    std::ofstream(folder / "lezione.odc") << "{ \"page\": [] }\n";
    const QByteArray whole = ReadAll(shown);
    std::ofstream(folder / "tronca.odc", std::ios::binary)
        << whole.left(700).toStdString(); // a header, and records missing
    ASSERT_EQ(::mkfifo((folder / "coda.odc").c_str(), 0600), 0);

    ASSERT_TRUE(Start(Options(shown)));
    const CVL32EDoc* page = &Doc();
    Doc().modified = true; // the student changed the lesson
    struct Case {
        fs::path file;
        std::string reason;
    };
    const Case cases[] = {
        {folder / "casuale.odc", "non \xE8 una lezione di Voltaria"},
        {folder / "vuoto.odc", "danneggiato"},
        {folder / "lezione.odc", "JSON"},
        {folder / "tronca.odc", "danneggiato"},
        {folder / "cartella.odc", "\xE8 una cartella"},
        {folder / "coda.odc", "non \xE8 un file normale"}, // at once, never waiting
        {"/dev/zero", "non \xE8 un file normale"},
        {folder / "manca.odc", "No such file"},
    };
    for (const Case& c : cases) {
        sink.Clear();
        EXPECT_FALSE(app->OpenLesson(c.file)) << c.file;
        ASSERT_EQ(sink.Messages().size(), 1u) << c.file;
        EXPECT_TRUE(Contains(sink.Messages()[0].text, c.file.string())) << sink.Messages()[0].text;
        EXPECT_TRUE(Contains(sink.Messages()[0].text, c.reason)) << sink.Messages()[0].text;
        EXPECT_EQ(sink.Messages()[0].icon, vp::MsgIcon::Error);
        EXPECT_EQ(&Doc(), page) << "the shown lesson stays";
        EXPECT_EQ(Doc().path, shown);
        EXPECT_TRUE(Doc().modified) << "with its changes";
    }
    EXPECT_EQ(ReadAll(shown), whole);
    // A lesson that will replace the page asks first.
    sink.Clear();
    sink.QueueAnswer(MsgAnswer::No);
    EXPECT_TRUE(app->OpenLesson(Lesson("b.odc", {.circuits = {"C1"}})));
    ASSERT_EQ(sink.Messages().size(), 1u);
    EXPECT_EQ(sink.Messages()[0].buttons, vp::MsgButtons::YesNoCancel);
}

TEST_F(Everyday, AboutShowsTheProductItsVersionAndLicence) {
    CAboutDlg about;
    EXPECT_EQ(about.windowTitle(), QStringLiteral("Informazioni su Voltaria"));
    const QLabel* name = about.findChild<QLabel*>(QStringLiteral("productName"));
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(name->text(), QStringLiteral("Voltaria"));
    const QStringList texts = about.Texts();
    EXPECT_TRUE(texts.contains(QStringLiteral("Versione " VOLTARIA_PROJECT_VERSION)));
    EXPECT_TRUE(texts.contains(QStringLiteral("Licenza: " VOLTARIA_PROJECT_LICENSE)));
    // The project has no web address yet: no link to a made-up one.
    if (QStringLiteral(VOLTARIA_PROJECT_HOMEPAGE).isEmpty()) {
        EXPECT_EQ(about.LinkControl(), nullptr);
    } else {
        ASSERT_NE(about.LinkControl(), nullptr);
        EXPECT_EQ(about.LinkControl()->Link(), QStringLiteral(VOLTARIA_PROJECT_HOMEPAGE));
    }
}

class FromOutside : public ShellTest {
protected:
    // Starts the program as a separate process in `folder`.
    static QProcess* Run(QProcess& program, const fs::path& folder, const QStringList& arguments) {
        program.setWorkingDirectory(QString::fromStdString(folder.string()));
        program.start(QStringLiteral(VOLTSTU_PROGRAM), arguments);
        return &program;
    }
};

TEST_F(FromOutside, ASecondStartWithALessonOpensItInTheRunningProgram) {
    const auto first = Lesson("a.odc", {.circuits = {"C1"}});
    const auto second = Lesson("b.odc", {.circuits = {"C1", "C2"}});
    ASSERT_TRUE(Start(Options(first)));
    sink.Clear();
    Doc().modified = true;
    sink.QueueAnswer(MsgAnswer::No); // as File > Open would: asked first

    QProcess program;
    // A name relative to where the second program was started.
    Run(program, second.parent_path(),
        {QStringLiteral("--no-splash"), QStringLiteral("--screen"), QStringLiteral("640x480"),
         QStringLiteral("b.odc")});
    ASSERT_TRUE(program.waitForFinished(20000));
    EXPECT_EQ(program.exitCode(), 0) << program.readAllStandardError().toStdString();
    EXPECT_TRUE(QTest::qWaitFor([&] { return Doc().path == second; }, 5000));
    EXPECT_EQ(View().CircuitWindows().size(), 2u);
    EXPECT_EQ(app->Activations(), 1);
    ASSERT_EQ(sink.Messages().size(), 1u);
    EXPECT_EQ(sink.Messages()[0].buttons, vp::MsgButtons::YesNoCancel);
}

TEST_F(FromOutside, OffScreenARefusedLessonIsExplainedOnStandardErrorInUtf8) {
    const fs::path file = dir.Path() / "casuale.odc";
    std::ofstream(file, std::ios::binary) << std::string(3000, '\x5A');
    QProcess program;
    Run(program, dir.Path(), {QStringLiteral("--no-splash"), QStringLiteral("casuale.odc")});
    ASSERT_TRUE(program.waitForFinished(20000));
    EXPECT_EQ(program.exitCode(), 1);
    const QByteArray error = program.readAllStandardError();
    EXPECT_TRUE(error.contains(QByteArray::fromStdString(file.string()))) << error.toStdString();
    EXPECT_TRUE(error.contains("non \xC3\xA8 una lezione di Voltaria")) << error.toStdString();
}

TEST_F(FromOutside, APictureIsTakenBesideARunningProgramWithoutDisturbingIt) {
    const auto lesson = Lesson("a.odc", {.circuits = {"C1"}});
    ASSERT_TRUE(Start(Options(lesson)));
    // An undo snapshot of the running program.
    const fs::path snapshot = vp::TempFolder() / "vs32BEEF.tmp";
    std::ofstream(snapshot) << "x";
    const fs::path picture = dir.Path() / "pagina.png";
    QProcess program;
    Run(program, dir.Path(),
        {QStringLiteral("--screenshot"), QStringLiteral("pagina.png"), QStringLiteral("--screen"),
         QStringLiteral("640x480"), QString::fromStdString(lesson.string())});
    ASSERT_TRUE(program.waitForFinished(30000));
    EXPECT_EQ(program.exitCode(), 0) << program.readAllStandardError().toStdString();
    EXPECT_FALSE(QImage(QString::fromStdString(picture.string())).isNull());
    EXPECT_TRUE(fs::exists(snapshot));
    QTest::qWait(100);
    EXPECT_EQ(app->Activations(), 0);
}

} // namespace
