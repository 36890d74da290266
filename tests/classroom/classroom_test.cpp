// The class folder's rules, on a class folder in a temporary folder.
#include "testsupport/testenv.h"
#include "voltaria/classroom/activity.h"
#include "voltaria/classroom/classstatus.h"
#include "voltaria/classroom/filetimes.h"
#include "voltaria/classroom/folderpoll.h"
#include "voltaria/classroom/readingscsv.h"
#include "voltaria/classroom/receipt.h"
#include "voltaria/classroom/safename.h"
#include "voltaria/classroom/studentwork.h"

#include <gtest/gtest.h>

#include <QFile>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

namespace cr = voltaria::classroom;
namespace fs = std::filesystem;

// A file that cannot be opened gives an empty array, so a check against known bytes also proves
// that the file exists.
QByteArray ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return QByteArray::fromStdString(bytes.str());
}

// Makes the parent folders and replaces what was in the file. The stream is a temporary, closed at
// the end of the statement, so the bytes can be read back at once.
void WriteAll(const fs::path& path, const QByteArray& bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary).write(bytes.constData(), bytes.size());
}

// ---------------------------------------------------------------- names

struct NameCase {
    // Both texts are UTF-8 and are converted as such before the comparison.
    const char* given;
    const char* kept; // what stays before the hash mark; nullptr: unchanged
};

// Covers the refused characters, control characters, spaces and dots at the ends, a leading dot,
// empty names and the device names Windows reserves. A device name is refused with an extension
// too, so the underscore goes before the dot: com1.odc becomes com1_.odc.
TEST(SafeName, MakesNamesThatSmbAccepts) {
    const NameCase cases[] = {
        {"mario.rossi", nullptr},
        {"Legge di Ohm", nullptr},
        {"Perché è così", nullptr},
        {"DOMINIO\\mario", "DOMINIO_mario"},
        {"a:b*c?d\"e<f>g|h/i", "a_b_c_d_e_f_g_h_i"},
        {"tab\there", "tab_here"},
        {"  spazi  ", "spazi"},
        {"finisce col punto...", "finisce col punto"},
        {".nascosto", "_nascosto"},
        {"..", "_"},
        {"", "_"},
        {"CON", "CON_"},
        {"com1.odc", "com1_.odc"},
        {"lpt9", "lpt9_"},
    };
    for (const NameCase& c : cases) {
        const QString given = QString::fromUtf8(c.given);
        const QString safe = cr::SafeName(given);
        SCOPED_TRACE(c.given);
        // A name that is already acceptable must come back without a mark.
        if (!c.kept) {
            EXPECT_EQ(safe, given);
            continue;
        }
        // Changed names carry "-" and six hex digits of the original.
        ASSERT_GT(safe.size(), 7);
        // The mark is seven characters long, the dash and six digits. "CON" gives eleven
        // characters, and the left four are "CON_". The size check above keeps both index
        // computations in range.
        EXPECT_EQ(safe.left(safe.size() - 7), QString::fromUtf8(c.kept));
        EXPECT_EQ(safe[safe.size() - 7], QLatin1Char('-'));
        for (const char* refused : {"\\", "/", ":", "*", "?", "\"", "<", ">", "|", "\t"}) {
            EXPECT_FALSE(safe.contains(QLatin1String(refused))) << safe.toStdString();
        }
        // The result must pass the program's own test for names as well.
        EXPECT_TRUE(cr::IsSafeName(safe)) << safe.toStdString();
    }
}

// Replacing characters and cutting can both turn different names into the same one; the mark made
// from the original keeps them apart.
TEST(SafeName, KeepsDifferentNamesApartAndWithinTheLimit) {
    // Both names become a_b once the refused character is replaced, so only their marks differ.
    EXPECT_NE(cr::SafeName("a:b"), cr::SafeName("a*b"));
    EXPECT_NE(cr::SafeName("a:b"), cr::SafeName("a_b"));
    // Long names are cut on a whole character (è takes two bytes).
    const QString longName = QString(100, QChar(0xE8));
    const QString safe = cr::SafeName(longName);
    EXPECT_LE(safe.toUtf8().size(), cr::kMaxSafeNameBytes);
    EXPECT_EQ(QString::fromUtf8(safe.toUtf8()), safe);
    // The extra letter lies beyond the cut, so the kept parts agree and the mark has to reflect
    // the full original.
    EXPECT_NE(cr::SafeName(longName + QLatin1Char('x')), safe);
    EXPECT_TRUE(cr::IsSafeName(safe));
}

// ----------------------------------------------------------- activities

TEST(ActivityFile, ReadsWhatItWrites) {
    // The times are whole seconds in UTC, so they can survive the trip through text unchanged.
    cr::Activity activity;
    activity.folder = QStringLiteral("ohm");
    activity.title = QStringLiteral("Legge di Ohm");
    activity.opens = QDateTime::fromString(QStringLiteral("2026-12-18T08:00:00Z"), Qt::ISODate);
    activity.closes = QDateTime::fromString(QStringLiteral("2026-12-18T10:00:00Z"), Qt::ISODate);
    const auto back = cr::ParseActivity(cr::ActivityJson(activity), QStringLiteral("ohm"));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->title, activity.title);
    // The test set no lesson name, so this one has to come from the activity itself.
    EXPECT_EQ(back->lesson, QStringLiteral("lezione.odc"));
    EXPECT_EQ(back->opens, activity.opens);
    EXPECT_EQ(back->closes, activity.closes);
    const QDateTime nine = QDateTime::fromString(QStringLiteral("2026-12-18T09:00:00Z"), Qt::ISODate);
    EXPECT_TRUE(back->IsOpenAt(nine));
    // One second before the opening is still shut. The closing moment itself already counts as
    // closed, so at 10:00:00 sharp nothing is accepted.
    EXPECT_FALSE(back->IsOpenAt(activity.opens->addSecs(-1)));
    EXPECT_FALSE(back->IsOpenAt(*activity.closes));
    EXPECT_TRUE(back->IsClosedAt(*activity.closes));
}

// Covers text that is no JSON, JSON that is no object, a missing title, lesson names that lead out
// of the activity's folder or below it, and times that are no date or no text.
TEST(ActivityFile, RefusesWhatCannotBeTrusted) {
    const char* cases[] = {
        "not json",
        "[1, 2]",
        R"({"lezione": "lezione.odc"})",
        R"({"titolo": "x", "lezione": "../../etc/passwd"})",
        R"({"titolo": "x", "lezione": "sub/lezione.odc"})",
        R"({"titolo": "x", "chiusura": "domani"})",
        R"({"titolo": "x", "apertura": 12})",
    };
    for (const char* json : cases) {
        // A new text for each case, so a message left from an earlier one cannot satisfy the
        // check.
        QString error;
        EXPECT_FALSE(cr::ParseActivity(json, QStringLiteral("a"), &error)) << json;
        EXPECT_FALSE(error.isEmpty()) << json;
    }
}

// A class folder with one activity made by the teacher's call.
class ClassFolderTest : public testsupport::RecordingTest {
protected:
    // Members are built in the order they are declared, so tmp comes before folder, and handout is
    // ready when this body runs. A constructor cannot use the fatal ASSERT macros, hence EXPECT,
    // with an empty activity as the fallback so that construction can finish.
    ClassFolderTest() : folder(tmp.Path() / "classe") {
        fs::create_directories(folder.Root());
        WriteAll(tmp.Path() / "docente" / "ohm.odc", handout);
        QString error;
        auto made = cr::CreateActivity(folder, QStringLiteral("Legge di Ohm"),
                                       tmp.Path() / "docente" / "ohm.odc", std::nullopt,
                                       std::nullopt, &error);
        EXPECT_TRUE(made) << error.toStdString();
        activity = made.value_or(cr::Activity{});
    }

    // Every login gets a documents folder of its own, outside the class folder, so it outlives the
    // removal of that folder.
    fs::path Documents(const std::string& who) { return tmp.Path() / "case" / who / "Voltaria"; }

    // Passes the path of the student's own copy along with the bytes, because the work has to be
    // kept there even when the return fails. The callback runs between the steps and lets a test
    // disturb the folder halfway.
    cr::ReturnResult Return(const cr::Student& student, const QByteArray& bytes,
                            const std::function<void(cr::ReturnStep)>& between = {}) {
        return cr::ReturnLesson(folder, activity.folder, student, bytes,
                                cr::StudentCopy(Documents(student.login.toStdString()), activity.folder),
                                between);
    }

    // Uses the activity held by the fixture, not the file on disk. A test that closes or reopens
    // the activity has to read it again, and one that changes the times in memory sees the effect
    // in the next scan.
    std::vector<cr::StudentRow> Scan() { return cr::ScanReturns(folder, activity); }

    testsupport::TempDir tmp;
    cr::ClassFolder folder;
    cr::Activity activity;
    const QByteArray handout = QByteArrayLiteral("la lezione del docente");
    const cr::Student mario{QStringLiteral("mario"), QStringLiteral("Mario Rossi")};
};

TEST_F(ClassFolderTest, TeacherMakesTheLayoutStudentsRead) {
    // The title is already a safe name, so the folder is called exactly that.
    EXPECT_EQ(activity.folder, QStringLiteral("Legge di Ohm"));
    // The teacher's file was called ohm.odc; in the class folder it has the fixed name.
    EXPECT_EQ(ReadAll(folder.HandoutFolder(activity.folder) / "lezione.odc"), handout);
    EXPECT_TRUE(fs::is_directory(folder.ReturnFolder(activity.folder)));
    // Students may not remove or replace each other's files.
    EXPECT_NE(fs::status(folder.ReturnFolder(activity.folder)).permissions() & fs::perms::sticky_bit,
              fs::perms::none);
    const auto open = cr::OpenActivities(folder, QDateTime::currentDateTimeUtc());
    ASSERT_EQ(open.size(), 1u);
    EXPECT_EQ(open[0].title, QStringLiteral("Legge di Ohm"));
    // The same title again is refused, and the first activity stays.
    QString error;
    EXPECT_FALSE(cr::CreateActivity(folder, QStringLiteral("Legge di Ohm"),
                                    tmp.Path() / "docente" / "ohm.odc", std::nullopt, std::nullopt,
                                    &error));
    // The refusal must come before anything is copied over the first handout.
    EXPECT_EQ(ReadAll(folder.HandoutFolder(activity.folder) / "lezione.odc"), handout);
}

TEST_F(ClassFolderTest, OpeningCopiesTheLessonOnceAndMarksItForTheTeacher) {
    const QDateTime now = QDateTime::currentDateTimeUtc();
    const auto first = cr::OpenActivity(folder, activity.folder, mario, Documents("mario"), now);
    ASSERT_TRUE(first.ok) << first.message.toStdString();
    EXPECT_FALSE(first.existing);
    EXPECT_EQ(ReadAll(first.copy), handout);
    EXPECT_EQ(cr::ActivityOfCopy(first.copy), activity.folder);
    // The student's work in the copy survives opening the activity again.
    WriteAll(first.copy, "il lavoro dello studente");
    const auto again = cr::OpenActivity(folder, activity.folder, mario, Documents("mario"), now);
    EXPECT_TRUE(again.existing);
    EXPECT_EQ(ReadAll(first.copy), QByteArray("il lavoro dello studente"));

    // Opening alone already leaves a trace for the teacher: a row without any return.
    const auto rows = Scan();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].fileName, QStringLiteral("mario"));
    EXPECT_EQ(rows[0].displayName, QStringLiteral("Mario Rossi"));
    EXPECT_EQ(rows[0].state, cr::StudentState::Opened);
    EXPECT_TRUE(rows[0].opened);
}

// The first return creates the two files, the second one replaces them. The second lesson is
// longer, so bytes or a receipt left from the first could not pass for whole.
TEST_F(ClassFolderTest, ReturnWritesLessonThenReceiptAndASecondReturnReplacesIt) {
    auto result = Return(mario, "prima consegna");
    ASSERT_EQ(result.status, cr::ReturnStatus::Returned) << result.message.toStdString();
    EXPECT_EQ(ReadAll(folder.ReturnedLesson(activity.folder, "mario")), QByteArray("prima consegna"));
    auto rows = Scan();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].state, cr::StudentState::Returned);
    // The time told to the student and the time the teacher sees have to be the same.
    EXPECT_EQ(rows[0].returned, result.returnedAt);

    result = Return(mario, "seconda consegna, più lunga");
    ASSERT_EQ(result.status, cr::ReturnStatus::Returned);
    rows = Scan();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].state, cr::StudentState::Returned);
    EXPECT_EQ(ReadAll(rows[0].lesson), QByteArray("seconda consegna, più lunga"));
    // No temporary file is left behind.
    int files = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(folder.ReturnFolder(activity.folder))) {
        ++files;
    }
    // The lesson and its receipt. The activity was not opened in this test, so there is no third
    // file that marks the opening.
    EXPECT_EQ(files, 2);
}

// Failure must be all or nothing for the teacher: the old lesson with its old receipt. A new
// receipt beside the old lesson would no longer match, and the row would fall back to arriving.
TEST_F(ClassFolderTest, AFailedSecondReturnLeavesTheFirstWhole) {
    ASSERT_EQ(Return(mario, "prima consegna").status, cr::ReturnStatus::Returned);
    // The server refuses the new lesson (here: its file may not be written).
    const fs::path returned = folder.ReturnedLesson(activity.folder, "mario");
    fs::permissions(returned, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    const auto result = Return(mario, "seconda consegna");
    EXPECT_EQ(result.status, cr::ReturnStatus::Failed);
    // The student has to be told, not just refused.
    EXPECT_FALSE(result.message.isEmpty());
    const auto rows = Scan();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].state, cr::StudentState::Returned);
    EXPECT_EQ(ReadAll(returned), QByteArray("prima consegna"));
    // The student's own copy has the newer work.
    EXPECT_EQ(ReadAll(cr::StudentCopy(Documents("mario"), activity.folder)),
              QByteArray("seconda consegna"));
}

TEST_F(ClassFolderTest, AClosedActivityRefusesTheReturnAndKeepsTheWork) {
    ASSERT_TRUE(cr::CloseActivity(folder, activity.folder));
    // Reads the closing time back from disk, since the fixture's activity was made without one.
    activity = *cr::ReadActivity(folder, activity.folder);
    ASSERT_TRUE(activity.closes);
    const auto result = Return(mario, "in ritardo");
    EXPECT_EQ(result.status, cr::ReturnStatus::Closed);
    EXPECT_TRUE(result.message.contains(QStringLiteral("chiusa"))) << result.message.toStdString();
    EXPECT_FALSE(fs::exists(folder.ReturnedLesson(activity.folder, "mario")));
    // The work is kept in the student's own copy even though the return is refused.
    EXPECT_EQ(ReadAll(cr::StudentCopy(Documents("mario"), activity.folder)), QByteArray("in ritardo"));
    // One second on, so the time asked about lies clearly past a closing time set just now.
    EXPECT_TRUE(cr::OpenActivities(folder, QDateTime::currentDateTimeUtc().addSecs(1)).empty());
    // Reopened, it takes returns again.
    ASSERT_TRUE(cr::ReopenActivity(folder, activity.folder, std::nullopt));
    activity = *cr::ReadActivity(folder, activity.folder);
    EXPECT_EQ(Return(mario, "riaperta").status, cr::ReturnStatus::Returned);
}

// Removes the class folder at three moments: before the return, after its checks, and between
// lesson and receipt. The answer has to be the same each time: unreachable, the work in the
// student's copy, and a message that says where that copy is.
TEST_F(ClassFolderTest, AFolderGoneDuringAReturnLeavesTheWorkWithAMessage) {
    struct Case {
        const char* what;
        std::optional<cr::ReturnStep> when; // nothing: gone before the return
    };
    const Case cases[] = {{"before", std::nullopt},
                          {"after the checks", cr::ReturnStep::Checked},
                          {"after the lesson", cr::ReturnStep::LessonWritten}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The case before has removed the folder, so each one builds the class folder and the
        // activity anew.
        fs::remove_all(folder.Root());
        fs::create_directories(folder.Root());
        WriteAll(tmp.Path() / "docente" / "ohm.odc", handout);
        activity = *cr::CreateActivity(folder, QStringLiteral("Legge di Ohm"),
                                       tmp.Path() / "docente" / "ohm.odc", std::nullopt, std::nullopt);
        const auto unmount = [&] { fs::remove_all(folder.Root()); };
        if (!c.when) {
            unmount();
        }
        // The text differs from case to case. The student's copy is not deleted between them, so
        // one left from the last round would otherwise pass as saved.
        const QByteArray work = QByteArray("lavoro ") + c.what;
        const auto result = Return(mario, work, [&](cr::ReturnStep step) {
            // The first half guards the second: in the case "before" there is no step to compare
            // with.
            if (c.when && step == *c.when) {
                unmount();
            }
        });
        EXPECT_EQ(result.status, cr::ReturnStatus::Unreachable) << result.message.toStdString();
        const fs::path copy = cr::StudentCopy(Documents("mario"), activity.folder);
        EXPECT_TRUE(result.message.contains(cr::PathText(copy))) << result.message.toStdString();
        EXPECT_EQ(ReadAll(copy), work);
    }
}

// A lesson counts as returned when its bytes agree with the receipt. Size alone is not enough,
// which the case with the same length and other bytes shows.
TEST_F(ClassFolderTest, OnlyAWholeLessonCountsAsReturned) {
    const QByteArray lesson = "una lezione intera, con tutte le sue righe";
    const QByteArray receipt = cr::ReceiptJson(cr::ReceiptFor(lesson, "x", "X"));
    struct Case {
        const char* what;
        // Without a value the file is not written at all, which is different from an empty file.
        std::optional<QByteArray> lesson;
        std::optional<QByteArray> receipt;
        cr::StudentState state;
    };
    const Case cases[] = {
        {"lesson, no receipt yet", lesson, std::nullopt, cr::StudentState::Arriving},
        {"lesson cut short", lesson.left(10), receipt, cr::StudentState::Arriving},
        {"lesson of the same size, other bytes", QByteArray(lesson.size(), 'x'), receipt,
         cr::StudentState::Arriving},
        {"receipt, lesson not yet there", std::nullopt, receipt, cr::StudentState::Arriving},
        {"receipt damaged", lesson, receipt.left(20), cr::StudentState::Arriving},
        {"whole", lesson, receipt, cr::StudentState::Returned},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Removes the folder with its content, so no file of the case before can complete this
        // one.
        fs::remove_all(folder.ReturnFolder(activity.folder));
        fs::create_directories(folder.ReturnFolder(activity.folder));
        if (c.lesson) {
            WriteAll(folder.ReturnedLesson(activity.folder, "x"), *c.lesson);
        }
        if (c.receipt) {
            WriteAll(folder.Receipt(activity.folder, "x"), *c.receipt);
        }
        // A write under way, by its temporary name, is nobody.
        WriteAll(folder.ReturnFolder(activity.folder) / ".y.odc.AbC123.tmp", "...");
        const auto rows = Scan();
        // One row although a third file lies there: the temporary name must not become a student
        // called y.
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_EQ(rows[0].fileName, QStringLiteral("x"));
        EXPECT_EQ(rows[0].state, c.state);
        // A time of return is shown for a whole lesson alone; while it is arriving there is none
        // to show.
        EXPECT_EQ(rows[0].returned.has_value(), c.state == cr::StudentState::Returned);
    }
}

// The login holds a backslash, a colon and a question mark. Each becomes an underscore, which
// gives SCUOLA_luca_bianchi_ and then the mark.
TEST_F(ClassFolderTest, AStudentNameSmbRefusesIsMadeSafe) {
    const cr::Student odd{QStringLiteral("SCUOLA\\luca:bianchi?"), {}};
    const auto result = Return(odd, "lezione");
    ASSERT_EQ(result.status, cr::ReturnStatus::Returned) << result.message.toStdString();
    const auto rows = Scan();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_TRUE(cr::IsSafeName(rows[0].fileName));
    EXPECT_TRUE(rows[0].fileName.startsWith(QStringLiteral("SCUOLA_luca_bianchi_")));
    // The backslash in the login must not turn into a subfolder.
    EXPECT_EQ(rows[0].lesson.parent_path(), folder.ReturnFolder(activity.folder));
    // The login is kept in the receipt, and shown when no name was typed.
    EXPECT_EQ(cr::ParseReceipt(ReadAll(folder.Receipt(activity.folder, rows[0].fileName)))->login,
              odd.login);
}

// Lateness follows from the time of the lesson file and the closing time in the activity handed to
// the scan. The test moves the closing time in memory to either side of the file's time and leaves
// the files alone.
TEST_F(ClassFolderTest, AReturnAfterTheClosingTimeIsMarkedLate) {
    ASSERT_EQ(Return(mario, "lezione").status, cr::ReturnStatus::Returned);
    const fs::path returned = folder.ReturnedLesson(activity.folder, "mario");
    // Written by hand past the closing time, around the program's refusal.
    activity.closes = cr::FileTime(returned)->addSecs(-60);
    auto rows = Scan();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].state, cr::StudentState::Returned);
    EXPECT_TRUE(rows[0].late);
    // The same file against a closing time one minute after it is no longer late.
    activity.closes = cr::FileTime(returned)->addSecs(60);
    EXPECT_FALSE(Scan()[0].late);
}

TEST_F(ClassFolderTest, ThePollerSeesNewFilesAndNewTimes) {
    // Changed compares with what the last call saw. Nothing has been seen before the first call,
    // so that one reports a change, and the next, with nothing touched, does not.
    cr::FolderPoller poller({folder.Handouts(), folder.Returns()});
    EXPECT_TRUE(poller.Changed());
    EXPECT_FALSE(poller.Changed());
    const fs::path file = folder.ReturnFolder(activity.folder) / "mario.aperta.json";
    WriteAll(file, "{}");
    EXPECT_TRUE(poller.Changed());
    EXPECT_FALSE(poller.Changed());
    // Moves the time alone, with the same bytes and size. Setting it five seconds ahead also
    // spares the test from depending on how finely the file system counts time.
    fs::last_write_time(file, fs::last_write_time(file) + std::chrono::seconds(5));
    EXPECT_TRUE(poller.Changed());
    // A folder that disappears is one change, reported once; it must not be reported again at each
    // look.
    fs::remove_all(folder.Root());
    EXPECT_TRUE(poller.Changed());
    EXPECT_FALSE(poller.Changed());
}

// The time is taken in the folder where returns go, so it is the clock of the machine that holds
// the folder which decides.
TEST_F(ClassFolderTest, TheServerClockIsAFileTime) {
    const auto now = cr::ServerNow(folder.ReturnFolder(activity.folder));
    ASSERT_TRUE(now);
    // The folder is on this machine, so both clocks agree up to the few seconds a slow run may
    // take.
    EXPECT_LE(std::abs(now->secsTo(QDateTime::currentDateTimeUtc())), 5);
    // It leaves nothing behind, and needs a folder it may write.
    EXPECT_TRUE(fs::is_empty(folder.ReturnFolder(activity.folder)));
    QString error;
    EXPECT_FALSE(cr::ServerNow(folder.Root() / "manca", &error));
    EXPECT_FALSE(error.isEmpty());
}

TEST_F(ClassFolderTest, TheReadingsOfADamagedLessonSayWhy) {
    // The return succeeds although the bytes are no lesson: it compares bytes with a receipt and
    // does not read the circuit.
    ASSERT_EQ(Return(mario, "non è una lezione").status, cr::ReturnStatus::Returned);
    const std::string csv = cr::ReadingsCsv(Scan());
    std::istringstream lines(csv);
    std::string header, row, extra;
    std::getline(lines, header);
    std::getline(lines, row);
    // The four fixed columns and nothing between them, because no lesson contributed a reading.
    EXPECT_EQ(header, "studente,nome,consegnata,nota");
    // rfind from position 0 can match at the start only, so this asks whether the row begins with
    // the text. The time that follows changes from run to run and is left out.
    EXPECT_EQ(row.rfind("mario,Mario Rossi,", 0), 0u) << row;
    EXPECT_NE(row.find("non si può leggere"), std::string::npos) << row;
    // A header and one row, with no further line for the student.
    EXPECT_FALSE(std::getline(lines, extra));
}

// Goes down the order one step at a time by taking away the source above. The settings give a
// value throughout the first three checks, so a wrong order would show.
TEST(ClassFolderChoice, CommandLineThenEnvironmentThenSettings) {
    qputenv(cr::kClassDirVariable, "/env");
    EXPECT_EQ(cr::ChooseClassFolder("/cli", "/set"), fs::path("/cli"));
    EXPECT_EQ(cr::ChooseClassFolder("", "/set"), fs::path("/env"));
    // Takes the environment out of the choice, and out of the tests that follow in this process.
    qunsetenv(cr::kClassDirVariable);
    // A folder given as a blank counts as not given, so the choice goes on to the settings.
    EXPECT_EQ(cr::ChooseClassFolder(" ", "/set"), fs::path("/set"));
    EXPECT_FALSE(cr::ChooseClassFolder("", ""));
}

} // namespace
