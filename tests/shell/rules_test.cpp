// The start-up rules that need no window: the command line, the resolution
// policy, go-to-file names and Back.
#include "shellfixture.h"

#include "voltaria/shell/startup.h"

#include <QDir>

namespace {

using namespace shelltest;
namespace vs = voltaria::shell;

// Calls the start-up functions directly, mostly over tables of cases, without building an
// application object. Arguments become options or an error text, a screen size is weighed against
// stored settings, and a button's target name is turned into a path. The history of lessons is
// passed in and changed in place by both the name and the Back functions, so its length afterwards
// is checked as part of the result. The resolution test gives each case a settings file of its
// own, so no case sees what another wrote.
TEST(CommandLine, AcceptsTheProgramsOptionsAndRefusesWhatMakesNoSense) {
    struct Case {
        QStringList args;
        bool ok;
        std::optional<vp::ScreenSize> screen;
        QString lesson;
    };
    // A value may follow its option or be joined to it by an equals sign. After a lone `--` a name
    // that begins with dashes is a lesson, and `--run` is accepted with `--screenshot` but refused
    // without it.
    const std::vector<Case> cases{
        {{"--screen", "800x600", "a.odc"}, true, vp::kScreen800, "a.odc"},
        {{"--screen=1024x768", "--no-splash"}, true, vp::kScreen1024, ""},
        {{"--screenshot", "p.png", "--run", "a.odc"}, true, std::nullopt, "a.odc"},
        {{"--", "--strano.odc"}, true, std::nullopt, "--strano.odc"},
        {{"--screen", "1280x1024"}, false, std::nullopt, ""},
        {{"--screen"}, false, std::nullopt, ""},
        {{"--run", "a.odc"}, false, std::nullopt, ""},
        {{"--screenshot="}, false, std::nullopt, ""},
        {{"--colore"}, false, std::nullopt, ""},
        {{"a.odc", "b.odc"}, false, std::nullopt, ""},
    };
    for (const Case& c : cases) {
        std::string error;
        const auto options = vs::ParseCommandLine(c.args, &error);
        SCOPED_TRACE(c.args.join(' ').toStdString());
        // A mismatch ends the test here, so `options` is known to hold a value when the lines
        // below dereference it.
        ASSERT_EQ(options.has_value(), c.ok) << error;
        if (!c.ok) {
            EXPECT_FALSE(error.empty());
            continue;
        }
        EXPECT_EQ(options->screen, c.screen);
        EXPECT_EQ(options->lesson, c.lesson);
        // One case alone asks for a picture, which is why its name can be written out below; a
        // case with another name needs an expected value of its own.
        if (!options->screenshot.isEmpty()) {
            // Named from where the program starts, before it moves into its folder.
            EXPECT_EQ(options->screenshot, QDir::current().absoluteFilePath("p.png"));
        }
    }
    EXPECT_TRUE(vs::UsageText().contains("--screen WxH"));
    EXPECT_TRUE(vs::UsageText().contains("--no-splash"));
}

TEST(CommandLine, LeavesQtsOwnOptionsToQt) {
    // Ten entries go in and five come out: the program's name goes, `-platform` takes its value
    // `offscreen` with it, and `-style` stays because it follows `--`.
    const char* argv[] = {"voltstu", "-platform", "offscreen", "-reverse", "--style=fusion",
                          "--screen",  "800x600",  "a.odc",    "--",       "-style"};
    EXPECT_EQ(vs::ProgramArguments(static_cast<int>(std::size(argv)), argv),
              (QStringList{"--screen", "800x600", "a.odc", "--", "-style"}));
    const char* plain[] = {"voltstu", "--version"};
    const auto options = vs::ParseCommandLine(vs::ProgramArguments(2, plain), nullptr);
    ASSERT_TRUE(options);
    EXPECT_TRUE(options->version);
}

class ResolutionPolicy : public ShellTest {};

TEST_F(ResolutionPolicy, ShowsTheNoteOnAChangedSizeOrWhenAskedAndRemembersTheAnswer) {
    struct Case {
        const char* what;
        vp::ScreenSize size;
        std::optional<vp::ScreenSize> last; // nothing: never started
        std::optional<int> msgSplash;
        bool answer; // show-again as the user leaves it
        bool proceed;
        std::optional<bool> noteShowAgain; // nothing: no note
        std::optional<int> written;        // nothing: untouched
    };
    // The stored flag follows the user's answer when a note was shown on a supported size, and
    // otherwise stays as it was. For example, 640 x 480 after 1024 x 768 with the flag at 0 still
    // shows the note, and the answer true then stores 1.
    const std::vector<Case> cases{
        {"first start at 1024", vp::kScreen1024, std::nullopt, std::nullopt, false, true, true, 0},
        {"same size, not asked", vp::kScreen1024, vp::kScreen1024, 0, true, true, std::nullopt, 0},
        {"same size, asked", vp::kScreen1024, vp::kScreen1024, 1, true, true, true, 1},
        {"same size, asked, box ticked", vp::kScreen640, vp::kScreen640, 1, false, true, true, 0},
        {"changed size", vp::kScreen640, vp::kScreen1024, 0, true, true, true, 1},
        {"800 x 600 never asks", vp::kScreen800, std::nullopt, 1, true, true, std::nullopt,
         std::optional<int>(1)},
        {"unsupported", vp::ScreenSize{1280, 1024}, std::nullopt, std::nullopt, true, false, false,
         std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testsupport::TempDir folder;
        vp::SettingsStore settings(folder.Path() / "s.ini");
        if (c.last) {
            settings.SetInt(vp::kSettingsSection, vp::kLastXresValue, c.last->width);
            settings.SetInt(vp::kSettingsSection, vp::kLastYresValue, c.last->height);
        }
        if (c.msgSplash) {
            settings.SetInt(vp::kSettingsSection, vp::kMsgSplashValue, *c.msgSplash);
        }
        std::vector<std::pair<bool, bool>> notes;
        // Stands in for the dialog: it records the two flags it is given and returns the answer of
        // the case.
        const bool proceed = vs::ApplyResolutionPolicy(c.size, settings, [&](bool again, bool un) {
            notes.emplace_back(again, un);
            return c.answer;
        });
        EXPECT_EQ(proceed, c.proceed);
        if (c.noteShowAgain) {
            ASSERT_EQ(notes.size(), 1u);
            EXPECT_EQ(notes[0].first, *c.noteShowAgain);
            // The second flag marks an unsupported size, the one situation in the table where the
            // start must not go on.
            EXPECT_EQ(notes[0].second, !c.proceed);
        } else {
            EXPECT_TRUE(notes.empty());
        }
        // Read as text because an absent value must be told apart from a stored 0.
        const auto written = settings.GetString(vp::kSettingsSection, vp::kMsgSplashValue);
        if (c.written) {
            ASSERT_TRUE(written.has_value());
            EXPECT_EQ(*written, std::to_string(*c.written));
        } else {
            EXPECT_FALSE(written.has_value());
        }
    }
}

TEST(GotoName, ExpandsKeywordsAndTakesPlainNamesFromTheLessonFolder) {
    struct Case {
        QString name;
        std::vector<std::filesystem::path> history;
        QString path;
        bool keyword;
        size_t historyAfter;
    };
    const std::vector<std::filesystem::path> three{"/l/A.odc", "/l/B.odc", "/l/C.odc"};
    const std::vector<Case> cases{
        {"B.ODC", three, "/lez\\B.ODC", false, 3},
        {"%ROOT%\\B.ODC", three, "/lez\\B.ODC", true, 3},
        {"%root%\\Cap2\\x.odc", three, "/lez\\Cap2\\x.odc", true, 3},
        // Keywords are expanded only in names with a folder separator.
        {"%BACK%", three, "/lez\\%BACK%", false, 3},
        {"\\%BACK%", three, "\\/l/B.odc", true, 1},
        {"%BACK%\\", {"/l/A.odc"}, "/l/A.odc\\", true, 1},
        {"C:\\LEZ%X%\\B.ODC", three, "C:\\LEZX\\B.ODC", false, 3},
        {"..\\altre\\B.odc", {}, "..\\altre\\B.odc", false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        // The call may shorten the list, so it gets a copy. With A, B, C the name `\%BACK%` yields
        // B and leaves only A, while a history of one lesson yields that lesson and keeps it.
        std::vector<std::filesystem::path> history = c.history;
        const vs::GotoName result = vs::ResolveGotoName(c.name, "/lez", history);
        EXPECT_EQ(result.path, c.path);
        EXPECT_EQ(result.usedKeyword, c.keyword);
        EXPECT_EQ(history.size(), c.historyAfter);
    }
}

TEST(GotoName, BackTakesTheLessonBeforeTheLastAndCutsTheHistoryBeforeIt) {
    std::vector<std::filesystem::path> history{"1.odc", "2.odc", "3.odc"};
    EXPECT_EQ(vs::TakeBackTarget(history), std::filesystem::path("2.odc"));
    EXPECT_EQ(history, std::vector<std::filesystem::path>{"1.odc"});
    std::vector<std::filesystem::path> one{"1.odc"};
    // With a single lesson there is nothing to go back to, and the list must stay as it is.
    EXPECT_FALSE(vs::TakeBackTarget(one).has_value());
    EXPECT_EQ(one.size(), 1u);
}

} // namespace
