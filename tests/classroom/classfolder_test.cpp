// A whole class on this machine: a class folder on a local path, thirty
// students as separate odctool processes with homes of their own, run side
// by side, the teacher's window off screen, and the student program's File
// menu commands.
#include "shellfixture.h"
#include "testsupport/testenv.h"
#include "voltaria/classroom/classstatus.h"
#include "voltaria/classroom/receipt.h"
#include "voltaria/classroom/studentwork.h"
#include "voltaria/shell/classactivitiesdlg.h"
#include "voltaria/shell/classcmds.h"
#include "voltaria/shell/commands.h"
#include "voltaria/shell/startup.h"
#include "voltaria/teacher/teacherwindow.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QProcess>
#include <QTableWidget>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace cr = voltaria::classroom;
namespace fs = std::filesystem;

// The expected status text spells this number out, and logins are padded to two digits, so a
// change here has to reach both.
constexpr int kStudents = 30;

// Reads in binary so that comparisons are byte for byte. A file that cannot be opened gives an
// empty array, not an error.
QByteArray ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return QByteArray::fromStdString(bytes.str());
}

// Splits at every comma and knows no quoting, which is enough for the fields this test writes.
std::vector<std::string> Split(const std::string& line) {
    std::vector<std::string> fields;
    std::stringstream in(line);
    std::string field;
    while (std::getline(in, field, ',')) {
        fields.push_back(field);
    }
    // getline yields nothing after a final comma: "a,b," would give two fields. The empty third
    // one is added here so that the count matches the header's.
    if (!line.empty() && line.back() == ',') {
        fields.emplace_back();
    }
    return fields;
}

// Where pictures of the windows go when asked for (to look at them).
void Keep(QWidget& window, const char* name) {
    const QByteArray folder = qgetenv("CLASSFOLDER_SCREENSHOTS");
    if (!folder.isEmpty()) {
        window.grab().save(QString::fromLocal8Bit(folder) + QLatin1Char('/') + QLatin1String(name));
    }
}

// One student: a home of their own, and the odctool commands a student's
// program would carry out.
const char* const kStudentScript = R"(set -e
copy=$("$ODCTOOL" class open "$ACTIVITY" --class-dir "$CLASS" --name "$NAME")
printf 'value R resistance %s Ohm\n' "$OHM" > "$HOME/modifica.txt"
"$ODCTOOL" edit "$copy" -o "$HOME/mia.odc" --script "$HOME/modifica.txt"
"$ODCTOOL" class return "$ACTIVITY" "$HOME/mia.odc" --class-dir "$CLASS" --name "$NAME"
)";

// Members are built in the order they are declared, so tmp has to stay ahead of classFolder, whose
// path lies inside it. A test fills in activity once the teacher has made one; Student passes it
// on to the script.
class ClassFolder : public testsupport::RecordingTest {
protected:
    ClassFolder() : classFolder(tmp.Path() / "server" / "classe") {
        fs::create_directories(classFolder.Root());
    }

    fs::path Home(int k) { return tmp.Path() / "case" / ("s" + std::to_string(k)); }
    // The padding makes alphabetical order the order of the numbers: studente02 comes before
    // studente10. The tests rely on it when they take row k - 1 for student k.
    QString Login(int k) { return QStringLiteral("studente%1").arg(k, 2, 10, QLatin1Char('0')); }

    // Starts the process and returns without waiting, so that many can run together. The caller
    // keeps the pointer and waits for the end. The environment starts from this process's own, so
    // bash still finds its programs, and then the personal folders are replaced.
    std::unique_ptr<QProcess> Student(int k, const QString& script) {
        const fs::path home = Home(k);
        for (const char* sub : {"config", "run", "tmp"}) {
            fs::create_directories(home / sub);
        }
        // The runtime folder has to be open to its owner alone, as the XDG rules ask.
        fs::permissions(home / "run", fs::perms::owner_all);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("HOME", cr::PathText(home));
        env.insert("XDG_CONFIG_HOME", cr::PathText(home / "config"));
        env.insert("XDG_RUNTIME_DIR", cr::PathText(home / "run"));
        env.insert("TMPDIR", cr::PathText(home / "tmp"));
        // The login set here is what the teacher's rows must later show as the file name.
        env.insert("USER", Login(k));
        env.insert("LOGNAME", Login(k));
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("ODCTOOL", ODCTOOL_PATH);
        env.insert("ACTIVITY", activity);
        env.insert("CLASS", cr::PathText(classFolder.Root()));
        env.insert("NAME", QStringLiteral("Studente %1").arg(k));
        // A different resistance for each student, 101 ohm for the first and 130 for the
        // thirtieth, makes every lesson and every current distinguishable.
        env.insert("OHM", QString::number(100 + k));
        auto process = std::make_unique<QProcess>();
        process->setProcessEnvironment(env);
        process->start(QStringLiteral("bash"), {QStringLiteral("-c"), script});
        return process;
    }

    testsupport::TempDir tmp;
    cr::ClassFolder classFolder;
    QString activity;
};

TEST_F(ClassFolder, ThirtyStudentsReturnTheirWorkAndTheTeacherSeesEveryReading) {
    voltaria::teacher::CTeacherWindow teacher;
    // Stands in for starting a program, so nothing is launched from the test.
    teacher.launcher = [](const QString&, const QStringList&) { return true; };
    teacher.SetClassFolder(classFolder.Root());
    // Open since a minute ago and for another hour, so the returns below fall well inside the
    // times.
    ASSERT_TRUE(teacher.CreateActivity(QStringLiteral("Legge di Ohm"),
                                       fs::path(CLASS_LESSONS_DIR) / "ohm.odc",
                                       QDateTime::currentDateTimeUtc().addSecs(-60),
                                       QDateTime::currentDateTimeUtc().addSecs(3600)))
        << (sink.Texts().empty() ? "" : sink.Texts().back());
    activity = teacher.CurrentActivity()->folder;

    // The whole class at once.
    std::vector<std::unique_ptr<QProcess>> students;
    // Every process is started before the first wait; waiting inside this loop would run the
    // students one after another and test no simultaneous writes.
    for (int k = 1; k <= kStudents; ++k) {
        students.push_back(Student(k, kStudentScript));
    }
    for (int k = 1; k <= kStudents; ++k) {
        QProcess& p = *students[size_t(k - 1)];
        // The limit of three minutes holds for each wait, and the other students go on working
        // meanwhile.
        ASSERT_TRUE(p.waitForFinished(180000)) << "student " << k << " did not finish";
        EXPECT_EQ(p.exitCode(), 0) << "student " << k << ": " << p.readAllStandardError().toStdString();
    }

    // Looks at the folder once all the processes have ended, so no row may still be arriving.
    teacher.Poll();
    ASSERT_EQ(teacher.Rows().size(), size_t(kStudents));
    EXPECT_EQ(teacher.Table()->rowCount(), kStudents);
    EXPECT_TRUE(teacher.StatusLabel()->text().startsWith(QStringLiteral("30 consegnate, 0 in arrivo")))
        << teacher.StatusLabel()->text().toStdString();
    // Nothing lost or overwritten: each student's lesson, as they wrote it.
    for (int k = 1; k <= kStudents; ++k) {
        const cr::StudentRow& row = teacher.Rows()[size_t(k - 1)];
        EXPECT_EQ(row.fileName, Login(k));
        EXPECT_EQ(row.displayName, QStringLiteral("Studente %1").arg(k));
        EXPECT_EQ(row.state, cr::StudentState::Returned);
        EXPECT_TRUE(row.opened);
        EXPECT_EQ(ReadAll(row.lesson), ReadAll(Home(k) / "mia.odc")) << k;
    }
    Keep(teacher, "voltteacher.png");

    // The readings side by side: 4.5 V over each student's resistor.
    const fs::path csvFile = tmp.Path() / "letture.csv";
    // The export is read back as text below, so the check covers the lesson files, the analysis
    // and the table together.
    ASSERT_TRUE(teacher.ExportCsv(csvFile));
    std::istringstream csv(ReadAll(csvFile).toStdString());
    std::string line;
    std::getline(csv, line);
    const auto header = Split(line);
    const auto column = std::find(header.begin(), header.end(), "Letture/R/Corrente(mA)");
    ASSERT_NE(column, header.end()) << line;
    const size_t at = size_t(column - header.begin());
    int rows = 0;
    while (std::getline(csv, line)) {
        const auto fields = Split(line);
        // Equal field counts make the column index found in the header valid for this row too.
        ASSERT_EQ(fields.size(), header.size()) << line;
        ++rows;
        EXPECT_EQ(fields[0], Login(rows).toStdString());
        // Current in mA is 1000 x 4.5 V / R: 4500 / 101 = 44.554 for the first student. Even the
        // closest neighbours, 129 and 130 ohm, differ by about 0.27 mA, far more than the
        // tolerance, so swapped rows would show.
        EXPECT_NEAR(std::stod(fields[at]), 4500.0 / (100 + rows), 1e-3) << line;
        // The last column holds the note about a lesson that gave no readings; here it has to be
        // empty.
        EXPECT_TRUE(fields.back().empty()) << line;
    }
    EXPECT_EQ(rows, kStudents);

    // The teacher opens a returned lesson: a copy of it goes to the simulator.
    QStringList launched;
    // Records the call in one list: the program first, then its arguments. Two entries therefore
    // mean one argument, the lesson's path.
    teacher.launcher = [&launched](const QString& program, const QStringList& arguments) {
        launched << program << arguments;
        return true;
    };
    ASSERT_TRUE(teacher.OpenInSimulator(0));
    ASSERT_EQ(launched.size(), 2);
    EXPECT_TRUE(launched[0].endsWith(QStringLiteral("/voltstu")));
    EXPECT_EQ(ReadAll(cr::PathOf(launched[1])), ReadAll(teacher.Rows()[0].lesson));
    // Every string starts with the empty string, so an empty root would make the next check fail
    // for the wrong reason.
    EXPECT_FALSE(cr::PathText(classFolder.Root()).isEmpty());
    EXPECT_FALSE(launched[1].startsWith(cr::PathText(classFolder.Root())));

    // Closed: a student who returns now is refused, and the return kept is
    // the one made in time.
    ASSERT_TRUE(teacher.CloseOrReopen());
    // Row 4 is student 5, the one who returns late below.
    const QByteArray inTime = ReadAll(teacher.Rows()[4].lesson);
    // Runs in the same home as before, so mia.odc from the first round is still there to be
    // returned.
    auto late = Student(5, QStringLiteral(R"("$ODCTOOL" class return "$ACTIVITY" "$HOME/mia.odc" --class-dir "$CLASS")"));
    ASSERT_TRUE(late->waitForFinished(60000));
    EXPECT_EQ(late->exitCode(), 1);
    EXPECT_TRUE(QString::fromUtf8(late->readAllStandardError()).contains(QStringLiteral("è chiusa")));
    EXPECT_EQ(ReadAll(teacher.Rows()[4].lesson), inTime);
    // Looks again after the refusal: the attempt must not have changed the state of the row.
    teacher.Poll();
    EXPECT_EQ(teacher.Rows()[4].state, cr::StudentState::Returned);
}

// The lesson and its receipt are written by hand here, without odctool, to hold the folder in a
// state that a slow copy passes through.
TEST_F(ClassFolder, TheTeachersTableShowsALessonStillArrivingAsSuch) {
    voltaria::teacher::CTeacherWindow teacher;
    teacher.SetClassFolder(classFolder.Root());
    ASSERT_TRUE(teacher.CreateActivity(QStringLiteral("Ohm"), fs::path(CLASS_LESSONS_DIR) / "ohm.odc",
                                       std::nullopt, std::nullopt));
    const QByteArray lesson = ReadAll(fs::path(CLASS_LESSONS_DIR) / "ohm.odc");
    const fs::path folder = classFolder.ReturnFolder(QStringLiteral("Ohm"));
    // Half copied by hand, and a receipt that describes the whole lesson.
    std::ofstream(folder / "anna.odc", std::ios::binary).write(lesson.constData(), lesson.size() / 2);
    const QByteArray receipt = cr::ReceiptJson(cr::ReceiptFor(lesson, "anna", "Anna"));
    // The stream is a temporary that closes at the end of the statement, so the bytes are in the
    // file before the poll.
    std::ofstream(folder / "anna.consegna.json", std::ios::binary).write(receipt.constData(), receipt.size());
    teacher.Poll();
    ASSERT_EQ(teacher.Rows().size(), 1u);
    EXPECT_EQ(teacher.Table()->item(0, 2)->text(), QStringLiteral("in arrivo"));
    // An incomplete lesson must not be opened, even though its row is in the table.
    EXPECT_FALSE(teacher.OpenInSimulator(0));
    // The rest arrives: the next look shows it returned.
    std::ofstream(folder / "anna.odc", std::ios::binary).write(lesson.constData(), lesson.size());
    teacher.Poll();
    EXPECT_EQ(teacher.Table()->item(0, 2)->text(), QStringLiteral("consegnata"));
    EXPECT_EQ(teacher.Table()->item(0, 1)->text(), QStringLiteral("Anna"));
}

// The student program's two commands, in the program, with the class
// folder given as the lab's login script gives it.
class ClassFolderInProgram : public shelltest::ShellTest {
protected:
    // The variable belongs to the whole process; left set, it would reach the tests that run
    // later.
    ~ClassFolderInProgram() override { qunsetenv(cr::kClassDirVariable); }
};

TEST_F(ClassFolderInProgram, OpensAnActivityFromTheFileMenuAndReturnsIt) {
    const cr::ClassFolder classFolder(dir.Path() / "server" / "classe");
    fs::create_directories(classFolder.Root());
    const fs::path handout = Lesson("consegna.odc", {{"C"}, {}, {}, false, {}, false, true});
    // The title has a colon and a question mark, which SMB refuses in file names. The folder's
    // name may therefore differ from the title, so the test uses made->folder from here on, while
    // the list must show the title as typed.
    const auto made = cr::CreateActivity(classFolder, QStringLiteral("Circuito: lampada?"), handout,
                                         std::nullopt, std::nullopt);
    ASSERT_TRUE(made);
    // Set before Start, so that the program finds the class folder from its beginning.
    qputenv(cr::kClassDirVariable, QByteArray::fromStdString(classFolder.Root().string()));
    ASSERT_TRUE(Start(shelltest::Options(handout)));
    namespace cmd = voltaria::shell::cmd;
    ASSERT_TRUE(Frame().Action(cmd::kClassActivities));
    EXPECT_EQ(Frame().Action(cmd::kClassActivities)->text(), QStringLiteral("Attività della classe..."));
    EXPECT_EQ(Frame().Action(cmd::kClassReturn)->text(), QStringLiteral("Consegna al docente"));

    // The list the student chooses from.
    voltaria::shell::CClassActivitiesDlg dialog(cr::PathText(classFolder.Root()), "Mario", &Frame());
    ASSERT_EQ(dialog.List()->count(), 1);
    EXPECT_EQ(dialog.List()->item(0)->text(), QStringLiteral("Circuito: lampada?"));
    dialog.resize(520, 360);
    Keep(dialog, "attivita-della-classe.png");

    auto& commands = voltaria::shell::CClassCommands::Of(Frame(), *app);
    // Gives the folder and the name that the student would otherwise type; the name must come back
    // in the teacher's row.
    commands.Remember(cr::PathText(classFolder.Root()), QStringLiteral("Mario Rossi"));
    ASSERT_TRUE(commands.OpenActivity(made->folder));
    // The path of the open copy alone has to lead back to its activity.
    EXPECT_EQ(cr::ActivityOfCopy(Doc().path), made->folder);
    const fs::path copy = Doc().path;

    const auto result = commands.ReturnToTeacher();
    ASSERT_EQ(result.status, cr::ReturnStatus::Returned) << result.message.toStdString();
    const auto rows = cr::ScanReturns(classFolder, *made);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].state, cr::StudentState::Returned);
    EXPECT_EQ(rows[0].displayName, QStringLiteral("Mario Rossi"));
    EXPECT_EQ(ReadAll(rows[0].lesson), ReadAll(copy));

    // The server gone: the work stays in the student's copy, with a message.
    fs::remove_all(classFolder.Root());
    // Drops earlier messages, so that the last one checked below comes from this return.
    sink.Clear();
    const auto gone = commands.ReturnToTeacher();
    EXPECT_EQ(gone.status, cr::ReturnStatus::Unreachable);
    ASSERT_FALSE(sink.Texts().empty());
    EXPECT_NE(sink.Texts().back().find("raggiungibile"), std::string::npos);
    EXPECT_FALSE(ReadAll(copy).isEmpty());

    // With the folder gone the dialog still opens; it has an empty list and says why.
    voltaria::shell::CClassActivitiesDlg offline(cr::PathText(classFolder.Root()), {}, &Frame());
    EXPECT_EQ(offline.List()->count(), 0);
    EXPECT_TRUE(offline.Status()->text().contains(QStringLiteral("non è raggiungibile")));
}

// A relative folder is made absolute while parsing, so a later change of working directory cannot
// alter its meaning. The option without a value, and with an empty one after the equals sign, are
// both refused.
TEST(ClassFolderCommandLine, TheSimulatorTakesTheClassFolderAsAnAbsolutePath) {
    std::string error;
    const auto options = voltaria::shell::ParseCommandLine(
        {QStringLiteral("--class-dir"), QStringLiteral("classe"), QStringLiteral("a.odc")}, &error);
    ASSERT_TRUE(options) << error;
    EXPECT_TRUE(QDir::isAbsolutePath(options->classDir));
    EXPECT_TRUE(options->classDir.endsWith(QStringLiteral("/classe")));
    EXPECT_EQ(options->lesson, QStringLiteral("a.odc"));
    EXPECT_FALSE(voltaria::shell::ParseCommandLine({QStringLiteral("--class-dir")}, &error));
    EXPECT_FALSE(voltaria::shell::ParseCommandLine({QStringLiteral("--class-dir="), QStringLiteral("a.odc")}, &error));
}

} // namespace
