// The INF reader, the setup INF's sections and the small tables of the
// setup program (navigation, Exec lines).
#include "setupfixture.h"

#include "voltaria/setup/inffile.h"
#include "voltaria/setup/navigation.h"
#include "voltaria/setup/setupinf.h"
#include "voltaria/setup/xdgentries.h"

#include <gtest/gtest.h>

namespace voltaria::setup::test {
namespace {

// Exercises the reading side of the setup program with literal texts, mostly as tables of cases.
// The tests build on one another: splitting a line into fields and numbers, then sections and
// keys, then the product defaults, option lines, file lists and cabinet lists read from them.
// Readers report failure through their result and through the message sink, so both are checked.
// The page order and the quoting of command lines are tested at the end in the same way.
struct FieldCase {
    const char* text;
    const char* separators;
    std::vector<std::string> fields;
};

TEST(InfFields, LinesSplitIntoFieldsKeepingEmptyOnes) {
    // Blanks around a field are dropped and those inside it kept. Quotes protect a separator, and
    // a doubled quote inside them stands for one. With ",=" either character separates, so both
    // ways of writing a disk line give the same three fields. Blank text gives no fields at all,
    // not one empty field.
    const FieldCase cases[] = {
        {"a,b,c", ",", {"a", "b", "c"}},
        // An empty field keeps its place: later fields never move forward.
        {"voltstu,,Voltaria,Il simulatore", ",", {"voltstu", "", "Voltaria", "Il simulatore"}},
        {"a,", ",", {"a", ""}},
        {",a", ",", {"", "a"}},
        {"  a  ,  b c  ", ",", {"a", "b c"}},
        {"\"x,y\",z", ",", {"x,y", "z"}},
        {"\"say \"\"hi\"\"\",2", ",", {"say \"hi\"", "2"}},
        {"\"Disco 1\",DISK1,1", ",=", {"Disco 1", "DISK1", "1"}},
        {"Disco 1=DISK1,1", ",=", {"Disco 1", "DISK1", "1"}},
        {"~,b", ",", {"~", "b"}},
        {"", ",", {}},
        {"   ", ",", {}},
    };
    for (const FieldCase& c : cases) {
        EXPECT_EQ(SplitFields(c.text, c.separators), c.fields) << c.text;
    }
}

TEST(InfFields, TildeAndMissingFieldsReadAsNone) {
    // SplitFields leaves the tilde as it is; FieldOr turns it into an empty text. Index 3 lies
    // past the three fields and also reads as empty, so callers need not check the length first.
    const auto fields = SplitFields("voltstu,~,Voltaria", ",");
    EXPECT_EQ(FieldOr(fields, 0), "voltstu");
    EXPECT_EQ(FieldOr(fields, 1), "");
    EXPECT_EQ(FieldOr(fields, 2), "Voltaria");
    EXPECT_EQ(FieldOr(fields, 3), "");
}

TEST(InfFields, CountsAreWholeDecimalNumbers) {
    EXPECT_EQ(ParseCount("300"), 300u);
    EXPECT_EQ(ParseCount(" 7 "), 7u);
    EXPECT_FALSE(ParseCount(""));
    EXPECT_FALSE(ParseCount("12a"));
    EXPECT_FALSE(ParseCount("-1"));
    // More than 64 bits can hold: the result is no value, not a wrapped or clipped number.
    EXPECT_FALSE(ParseCount("99999999999999999999999"));
}

TEST(InfFile, SectionsKeysQuotesAndComments) {
    InfFile inf;
    inf.Parse("; heading\n"
              "stray=line\n"
              "[Product Defaults]\r\n"
              "PROD_TARGET = opt/Voltaria ; where\n"
              "Note=\"a;b\"\n"
              "[options MENU]\n"
              "Voltaria,Sec,v.inf\n"
              "[Product defaults]\n"
              "AMODE=TRUE\n");
    // Section and key are found whatever their case; the blanks around the equals sign and the
    // comment after the value are gone.
    EXPECT_EQ(inf.Value("product defaults", "prod_target"), "opt/Voltaria");
    // A semicolon inside quotes belongs to the value and does not start a comment.
    EXPECT_EQ(inf.Value("Product Defaults", "Note"), "a;b");
    EXPECT_EQ(inf.Value("Product Defaults", "AMODE"), "TRUE"); // a section written twice
    // The line stands before the first heading, so it belongs to no section.
    EXPECT_FALSE(inf.Value("Product Defaults", "stray"));
    ASSERT_NE(inf.Section("Options menu"), nullptr);
    ASSERT_EQ(inf.Section("Options menu")->lines.size(), 1u);
    // Numbers count from 1 through the whole text, comments and headings included, which makes the
    // line after the sixth line's heading number 7. Error messages quote this number.
    EXPECT_EQ(inf.Section("Options menu")->lines[0].number, 7);
    EXPECT_EQ(inf.Section("Options menu")->lines[0].text, "Voltaria,Sec,v.inf");
}

// One INF text and its expected reading; full is looked at only when ok is true, message only when
// it is false.
struct SetupInfCase {
    const char* text;
    bool ok;
    bool full;
    const char* message;
};

TEST(SetupInf, DefaultsAndTheirMessages) {
    // AMODE has to be there, but its value merely picks the mode: "true" in either case means
    // full, "yes" means not full and is still valid. A missing key refuses the whole section.
    const SetupInfCase cases[] = {
        {"[Product Defaults]\nPROD_TARGET=v\nAMODE=true\n", true, true, ""},
        {"[Product Defaults]\nPROD_TARGET=v\nAMODE=yes\n", true, false, ""},
        {"[Product Defaults]\nAMODE=TRUE\n", false, false, "Invalid [Product Defaults] section."},
        {"[Product Defaults]\nPROD_TARGET=v\n", false, false,
         "[Product Defaults] section is invalid :key AMODE flag."},
    };
    for (const SetupInfCase& c : cases) {
        // A sink for each case keeps the messages of one from being counted in the next.
        platform::RecordingSink sink;
        platform::ScopedMessageSink scope(sink);
        InfFile inf;
        inf.Parse(c.text);
        const auto info = ReadSetupInf(inf);
        EXPECT_EQ(bool(info), c.ok) << c.text;
        if (info) {
            EXPECT_EQ(info->fullMode, c.full) << c.text;
            EXPECT_TRUE(sink.Texts().empty());
        } else {
            EXPECT_EQ(sink.Texts(), std::vector<std::string>{c.message});
        }
    }
}

TEST(SetupInf, OptionLines) {
    platform::RecordingSink sink;
    platform::ScopedMessageSink scope(sink);
    InfFile inf;
    // The fields run: name, section, INF, key, parent key, folder, disk, selected and one more
    // flag. "uno" in the fifth option is no disk number, so reading stops there, and the line
    // after it is not reached although it is well formed.
    inf.Parse("[Options menu]\n"
              "Voltaria,Main,v.inf,voltstu,voltstu,%root%\\EXTRA,1,1,1\n"
              "Lezioni,Les,l.inf,lez,VOLTSTU,lessons,2,0,1\n"
              "Solo nome,,,ONLY\n"
              "Gia,G,g.inf,OLD,OLD,old,1,1,1\n"
              "Rotta,R,r.inf,BAD,BAD,bad,uno,1,1\n"
              "Dopo,D,d.inf,AFTER,AFTER,after,1,1,1\n");
    // The last argument lists the keys already installed, here the one of the fourth option.
    const auto options = ReadOptions(inf, "/opt/Voltaria", {"OLD"});
    ASSERT_EQ(options.size(), 4u); // the bad line ends the section
    // Keys are raised to upper case, so voltstu here matches the parent key VOLTSTU of the next
    // line.
    EXPECT_EQ(options[0].key, "VOLTSTU");
    EXPECT_TRUE(options[0].IsRoot());
    // %root% stands for the whole folder field: the \EXTRA behind it is dropped, and the option
    // goes straight into the root.
    EXPECT_EQ(options[0].targetDir, "/opt/Voltaria");
    EXPECT_TRUE(options[0].selected);
    EXPECT_TRUE(options[0].installable);
    EXPECT_EQ(options[1].targetDir, "/opt/Voltaria/lessons");
    EXPECT_EQ(options[1].parentKey, "VOLTSTU");
    EXPECT_EQ(options[1].diskNumber, 2);
    EXPECT_FALSE(options[1].selected);
    // Fields left out at the end keep their defaults.
    EXPECT_EQ(options[2].sectionName, "");
    EXPECT_TRUE(options[2].targetDir.empty());
    EXPECT_EQ(options[2].diskNumber, -1);
    EXPECT_FALSE(options[2].installable);
    // Already installed: never installable.
    EXPECT_FALSE(options[3].installable);
    EXPECT_EQ(sink.Texts(), std::vector<std::string>{
                                "readSection:SetupGetLineText error- Sect:Options menu,Line:6"});
}

TEST(SetupInf, TargetsThatLeaveTheRootAreRefused) {
    // Backslashes become slashes. An empty path is the refusal, so a caller has to test for it
    // before joining names to the result.
    EXPECT_EQ(TargetFor("/opt/V", "sub\\dir"), "/opt/V/sub/dir");
    EXPECT_TRUE(TargetFor("/opt/V", "..\\etc").empty());
    EXPECT_TRUE(TargetFor("/opt/V", "/etc").empty());
    EXPECT_TRUE(TargetFor("/opt/V", "C:\\WINDOWS").empty());
}

TEST(SetupInf, CopyFilesAndCabinetsWithTheirMessages) {
    struct Case {
        const char* text;
        const char* message;
    };
    // The number in a message is the line in the whole text: the file line is the fourth after
    // [Main], CopyFiles and [Files]. Where the section itself is missing there is no such line,
    // and 0 is given.
    const Case cases[] = {
        {"[Main]\n", "Invalid Main section,CopyFiles key.Error:#2 "},
        {"[Main]\nCopyFiles=Files\n",
         "readInstlSection:SetupGetLineByIndex error- Sect:Files,Line:0"},
        {"[Main]\nCopyFiles=Files\n[Files]\na.txt,dieci\n",
         "readInstlSection:SetupGetStringField error- Sect:Files,Line:4"},
        {"[Main]\nCopyFiles=Files\n[Files]\na.txt\n",
         "readInstlSection:SetupGetStringField error- Sect:Files,Line:4"},
        // Larger than any cabinet member can be.
        {"[Main]\nCopyFiles=Files\n[Files]\na.txt,99999999999\n",
         "readInstlSection:SetupGetStringField error- Sect:Files,Line:4"},
    };
    for (const Case& c : cases) {
        platform::RecordingSink sink;
        platform::ScopedMessageSink scope(sink);
        InfFile inf;
        inf.Parse(c.text);
        // The section name is the one field of the option filled in here; it leads ReadCopyFiles
        // to [Main], whose CopyFiles key names the list.
        SetupOption option;
        option.sectionName = "Main";
        EXPECT_FALSE(ReadCopyFiles(inf, option)) << c.text;
        EXPECT_EQ(sink.Texts(), std::vector<std::string>{c.message});
    }
    platform::RecordingSink sink;
    platform::ScopedMessageSink scope(sink);
    InfFile inf;
    // A.CAB%1 is well formed, but the x after B.CAB is no disk number, and one such entry refuses
    // the list as a whole. The detailed message comes before the general one.
    inf.Parse("[Product Defaults]\nPRODCAB=A.CAB%1,B.CAB%x\n");
    EXPECT_FALSE(ReadProdCab(inf));
    EXPECT_EQ(sink.Texts(), (std::vector<std::string>{
                                "GetProdCabArray:Invalid [Product Defaults] section,PRODCAB key.",
                                "Invalid [Product Defaults] section,PRODCAB key."}));
}

TEST(Navigation, NextAndBackByMode) {
    // The type matters for the way forward alone; BackPage is not given it. A -1 means there is no
    // page in that direction.
    struct Case {
        SetupMode mode;
        int page;
        InstallType type;
        int next;
        int back;
    };
    const Case cases[] = {
        {SetupMode::Full, kWelcomePage, InstallType::Quick, kInstallTypePage, -1},
        {SetupMode::Full, kInstallTypePage, InstallType::Quick, kDestinationPage, kWelcomePage},
        {SetupMode::Full, kInstallTypePage, InstallType::Custom, kCustomPage, kWelcomePage},
        {SetupMode::Full, kInstallTypePage, InstallType::Removal, kUninstallChoicePage,
         kWelcomePage},
        {SetupMode::Full, kDestinationPage, InstallType::Quick, kInstallFinishPage,
         kInstallTypePage},
        {SetupMode::Full, kCustomPage, InstallType::Custom, kInstallFinishPage, kInstallTypePage},
        {SetupMode::Full, kUninstallChoicePage, InstallType::Removal, kUninstallFinishPage,
         kInstallTypePage},
        {SetupMode::Full, kInstallFinishPage, InstallType::Quick, -1, -1},
        {SetupMode::Short, kWelcomePage, InstallType::Quick, kDestinationPage, -1},
        {SetupMode::Short, kDestinationPage, InstallType::Quick, kInstallFinishPage, kWelcomePage},
        {SetupMode::UninstallOne, kUninstallPage, InstallType::Quick, kUninstallFinishPage, -1},
        {SetupMode::UninstallChoice, kUninstallPage, InstallType::Quick, kUninstallChoicePage, -1},
        {SetupMode::UninstallChoice, kUninstallChoicePage, InstallType::Quick, kUninstallFinishPage,
         kUninstallPage},
        {SetupMode::UninstallChoice, kUninstallFinishPage, InstallType::Quick, -1, -1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(NextPage(c.mode, c.page, c.type), c.next) << int(c.mode) << " " << c.page;
        EXPECT_EQ(BackPage(c.mode, c.page), c.back) << int(c.mode) << " " << c.page;
    }
    // The numbers are written out instead of the constants, so changing a constant's value fails
    // here even though the table above would still agree with itself.
    EXPECT_EQ(PageList(SetupMode::Short), (std::vector<int>{104, 133, 137}));
    EXPECT_EQ(PageList(SetupMode::UninstallChoice), (std::vector<int>{132, 138, 136}));
}

TEST(ExecLine, EveryArgumentStaysOneArgument) {
    // Quotes are added only where an argument needs them; this one has neither a blank nor a
    // special character.
    EXPECT_EQ(ExecLine({"/opt/V/purger", "I-VOLTSTU"}), "/opt/V/purger I-VOLTSTU");
    EXPECT_EQ(ExecLine({"/home/a b/purger", "I-VOLTSTU"}), "\"/home/a b/purger\" I-VOLTSTU");
    // Inside the quotes the dollar, the quote, the backtick and the backslash each get a backslash
    // in front. The empty argument becomes a pair of quotes, since it would otherwise vanish from
    // the line.
    EXPECT_EQ(ExecLine({"/x/$HOME\"`a`\\", ""}), "\"/x/\\$HOME\\\"\\`a\\`\\\\\" \"\"");
    // A "%" never becomes a field code.
    EXPECT_EQ(ExecLine({"/x/100%f"}), "/x/100%%f");
    // Several blanks separate just once, and quotes are removed while the blank inside them stays.
    EXPECT_EQ(SplitArguments("a \"b c\"  d"), (std::vector<std::string>{"a", "b c", "d"}));
}

} // namespace
} // namespace voltaria::setup::test
