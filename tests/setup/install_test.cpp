// Installing from cabinets made in the test: gcab for single cabinets, the
// set writer for continuation sets and for names gcab would not store.
#include "setupfixture.h"

#include "voltaria/setup/setupinf.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include <sys/stat.h>

namespace voltaria::setup::test {
namespace {

using platform::RegHive;

// 24 bytes: a program by its first line.
const std::string kProgram = "#!/bin/sh\nexit 0 # main\n";

// One option whose key and parent key are both VOLTSTU, which makes it a root option, placed at
// %ROOT% and starting on disk 1. Its files and menus are described in main.inf, which the tests
// write separately. The second disk matters just to the cabinet sets that continue there.
const char* const kSetupInf = "[Product Defaults]\n"
                              "PROD_TARGET=opt/Voltaria\n"
                              "AMODE=TRUE\n"
                              "[SourceDisksNames]\n"
                              "\"Disco uno\",DISK1,1\n"
                              "\"Disco due\",DISK2,2\n"
                              "[Options menu]\n"
                              "Simulatore,Main,main.inf,VOLTSTU,VOLTSTU,%ROOT%,1,1,1\n";

// Builds main.inf around the parts that vary. cabs is a list such as "A.CAB%1,B.CAB%2"; files
// holds lines of name and size, and the last must end in a newline because the next heading
// follows directly. members is a whole section with its heading, or empty to leave it out.
// ICONROOT names the menu section [Voltaria], from where $Documenti leads to a folder of its own.
std::string OptionInf(const std::string& cabs, const std::string& files,
                      const std::string& members = "[Product members]\nvoltstu\n") {
    return "[Product Defaults]\nPRODCAB=" + cabs +
           "\nICONROOT=Voltaria\n"
           "[Main]\nCopyFiles=Files\n"
           "[Files]\n" +
           files + members +
           "[Voltaria]\n"
           "%voltstu,~,Voltaria,Il simulatore\n"
           "%voltstu,,Senza argomenti,Descrizione\n"
           "$Documenti\n"
           "[Documenti]\n"
           "%BIN\\X.DLL,~,Libreria,\n";
}

// Adds the media most tests start from. A test may alter the cabinet or main.inf after
// MakeGcabMedia and before Install to bring about one particular failure.
class InstallTest : public SetupFixture {
protected:
    // voltstu (a script, so that it counts as a program), A.TXT of 100
    // bytes and BIN/X.DLL of 300 bytes, in one gcab cabinet.
    void MakeGcabMedia(const std::string& members = "[Product members]\nvoltstu\n") {
        WriteAll(staged_ / "voltstu", kProgram);
        WriteAll(staged_ / "A.TXT", std::string(100, 'a'));
        WriteAll(staged_ / "BIN/X.DLL", std::string(300, 'x'));
        // The cabinet stores BIN/X.DLL with a slash while main.inf lists BIN\X.DLL; the two have
        // to be matched as one file during the copy.
        Gcab(media_ / "MAIN.CAB", staged_, {"voltstu", "A.TXT", "BIN/X.DLL"});
        // The sizes 24, 100 and 300 repeat the lengths written above. A difference makes the copy
        // fail, so change both together.
        WriteAll(media_ / "main.inf",
                 OptionInf("MAIN.CAB%1", "voltstu,24\nA.TXT,100\nBIN\\X.DLL,300\n", members));
        StartSession(kSetupInf);
    }
};

TEST_F(InstallTest, InstallsSubFolderMembersRegistersAndSumsTheProgress) {
    MakeGcabMedia();
    // The session writes its steps here if the log is open; the test reads the file back at the
    // end.
    ASSERT_TRUE(session_.log.Open(root_ / "vinst.log"));
    RecordingObserver observer;
    ASSERT_TRUE(Install(observer)) << ::testing::PrintToString(Messages());
    EXPECT_TRUE(Messages().empty());

    EXPECT_EQ(TreeOf(target_), TreeOf(staged_));
    // Media made this way say nothing of what is to be executable in the INF; voltstu gets 0755
    // because of its script line, while plain text gets 0644.
    EXPECT_TRUE(fs::status(target_ / "voltstu").permissions() == fs::perms(0755));
    EXPECT_TRUE(fs::status(target_ / "A.TXT").permissions() == fs::perms(0644));
    // 24 + 100 + 300, the sum of the sizes in the INF.
    EXPECT_EQ(observer.range, 424u);
    ASSERT_FALSE(observer.progress.empty());
    EXPECT_EQ(observer.progress.back(), 424u);
    // The progress runs on through the files instead of starting again for each, so its values
    // must not fall.
    EXPECT_TRUE(std::is_sorted(observer.progress.begin(), observer.progress.end()));
    EXPECT_EQ(observer.events,
              (std::vector<std::string>{"option Simulatore", "enable 1", "done 1", "enable 2",
                                        "done 2", "enable 3", "done 3"}));

    const auto reg = Registry();
    const std::string key = "SOFTWARE\\Ohmlab\\VOLTSTU";
    EXPECT_EQ(reg.Get(RegHive::LocalMachine, key, "Version"), "1.02.c");
    EXPECT_EQ(reg.Get(RegHive::LocalMachine, key, "PID"), "VOLTSTU");
    EXPECT_EQ(reg.Get(RegHive::LocalMachine, key, "FilesPath"), target_.string());
    EXPECT_EQ(reg.Get(RegHive::LocalMachine, key, "DisplayName"), "Simulatore");
    const fs::path menu = root_ / "home/.local/share/applications/Voltaria";
    EXPECT_EQ(reg.Get(RegHive::LocalMachine, key, "ShrtcutRoot"), menu.string());
    // Folders and entries in the order they were made.
    const std::vector<std::string> shortcuts{menu.string(), (menu / "Voltaria.desktop").string(),
                                             (menu / "Senza argomenti.desktop").string(),
                                             (menu / "Documenti").string(),
                                             (menu / "Documenti/Libreria.desktop").string()};
    // Two folders and three entries, numbered from Shrt0 to Shrt4.
    EXPECT_EQ(reg.Get(RegHive::LocalMachine, key + "\\Shortcuts", ""), "5");
    for (std::size_t i = 0; i < shortcuts.size(); ++i) {
        EXPECT_EQ(reg.Get(RegHive::LocalMachine, key + "\\Shortcuts", "Shrt" + std::to_string(i)),
                  shortcuts[i]);
        // The recorded path has to exist as well; the removal would otherwise be handed names that
        // lead nowhere.
        EXPECT_TRUE(fs::exists(shortcuts[i])) << shortcuts[i];
    }
    // The uninstall entry: a quoted command, safe with the blank in the path.
    EXPECT_EQ(reg.Get(RegHive::LocalMachine,
                      "SOFTWARE\\MICROSOFT\\WINDOWS\\CURRENTVERSION\\UNINSTALL\\VOLTSTU",
                      "UninstallString"),
              "\"" + (target_ / "purger").string() + "\" I-VOLTSTU");
    // The lesson type, with the program as its handler.
    EXPECT_EQ(reg.Get(RegHive::ClassesRoot, ".odc", ""), "VLS.Document");
    // Both the program and the %1 for the document stand in quotes, so blanks in either path keep
    // them single arguments.
    EXPECT_EQ(reg.Get(RegHive::ClassesRoot, "VLS.Document\\shell\\open\\command", ""),
              "\"" + (target_ / "voltstu").string() + "\" \"%1\"");
    // Get would give no value if the name were missing, so this equality shows that NullFile
    // exists and is empty.
    EXPECT_EQ(reg.Get(RegHive::ClassesRoot, ".odc\\ShellNew", "NullFile"), "");
    EXPECT_TRUE(fs::exists(root_ / "home/.local/share/mime/packages/org.voltaria.Voltaria.xml"));
    const std::string handler =
        ReadAll(root_ / "home/.local/share/applications/org.voltaria.Voltaria.desktop");
    EXPECT_NE(handler.find("MimeType=application/x-voltaria-lesson;"), std::string::npos);
    // This file holds the user's choice of programs by type; the handler entry alone would offer
    // the program without making it the default.
    EXPECT_NE(ReadAll(root_ / "home/.config/mimeapps.list")
                  .find("application/x-voltaria-lesson=org.voltaria.Voltaria.desktop"),
              std::string::npos);

    // Empty arguments keep their place: the link is named by the third field.
    const std::string plain = ReadAll(menu / "Senza argomenti.desktop");
    // The name comes from the third field and the comment from the fourth; had the empty second
    // field been dropped, "Descrizione" would have become the name.
    EXPECT_NE(plain.find("Name=Senza argomenti\n"), std::string::npos);
    EXPECT_NE(plain.find("Comment=Descrizione\n"), std::string::npos);
    // The newline right after the closing quote shows that no empty argument was added to the
    // command.
    EXPECT_NE(plain.find("Exec=\"" + (target_ / "voltstu").string() + "\"\n"), std::string::npos);
    // A shortcut to a document is an entry menus show, running the
    // product's program on it.
    const std::string document = ReadAll(menu / "Documenti/Libreria.desktop");
    EXPECT_NE(document.find("Type=Application\n"), std::string::npos);
    EXPECT_NE(document.find("Exec=\"" + (target_ / "voltstu").string() + "\" \"" +
                            (target_ / "BIN/X.DLL").string() + "\"\n"),
              std::string::npos)
        << document;

    // Closed first, so that every line has reached the file before it is read.
    session_.log.Close();
    const std::string log = ReadAll(root_ / "vinst.log");
    const std::string cab = (media_ / "MAIN.CAB").string();
    // The whole text is compared, which fixes the order of the steps: copying, the search for
    // engines, shortcuts, product keys and last the uninstall entry. Moving or adding a step means
    // changing this text.
    EXPECT_EQ(log, "###Simulatore start installation.\n"
                   "###Simulatore start copy.\n"
                   "###Simulatore Cab File " +
                       cab +
                       ".\n"
                       "###Simulatore end copy.\n"
                       "###Simulatore start SearchForEngines.\n"
                       "###Simulatore end SearchForEngines.\n"
                       "###Simulatore start DoShortcuts.\n"
                       "###Simulatore end DoShortcuts.\n"
                       "###Simulatore start RegProducts.\n"
                       "###Simulatore end RegProducts.\n"
                       "###Simulatore start DoUninsApplet.\n"
                       "###Simulatore end DoUninsApplet.\n");
}

TEST_F(InstallTest, NoDocumentTypeWithoutProductMembers) {
    // Without the members section there is no program to open a lesson with; the installation
    // still succeeds and just leaves the type out.
    MakeGcabMedia("");
    RecordingObserver observer;
    ASSERT_TRUE(Install(observer));
    EXPECT_FALSE(Registry().KeyExists(RegHive::ClassesRoot, "VLS.Document"));
    EXPECT_FALSE(Registry().KeyExists(RegHive::ClassesRoot, ".odc"));
    EXPECT_FALSE(fs::exists(root_ / "home/.local/share/mime"));
}

TEST_F(InstallTest, BadCabinetsFailWithTheInstallationRecorded) {
    // spoil changes the finished cabinet, files is the list that main.inf then claims; either one
    // can be the cause of the failure.
    struct Case {
        const char* name;
        std::function<void(const fs::path&)> spoil;
        std::string files;
        const char* message;
    };
    // The last two leave the cabinet whole and change the list instead: 101 bytes are claimed for
    // the 100 of A.TXT, and LOST.TXT is listed without being stored.
    const Case cases[] = {
        {"truncated", [](const fs::path& cab) { fs::resize_file(cab, fs::file_size(cab) / 2); },
         "voltstu,24\nA.TXT,100\nBIN\\X.DLL,300\n", "Copy failure on Simulatore"},
        {"not a cabinet", [](const fs::path& cab) { WriteAll(cab, "MZ not a cabinet at all"); },
         "voltstu,24\nA.TXT,100\nBIN\\X.DLL,300\n", "Copy failure on Simulatore"},
        {"size differs", [](const fs::path&) {}, "voltstu,24\nA.TXT,101\nBIN\\X.DLL,300\n",
         "Copy failure on Simulatore"},
        {"file missing from the cabinet", [](const fs::path&) {},
         "voltstu,24\nA.TXT,100\nBIN\\X.DLL,300\nLOST.TXT,5\n", "Copy failure on Simulatore"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one fixture. A registry left from the case before would satisfy the
        // checks below even if this installation recorded nothing.
        fs::remove_all(target_);
        fs::remove_all(root_ / "registry");
        sink_.Clear();
        // Builds a fresh cabinet for every case, so the damage of the last one does not carry
        // over.
        MakeGcabMedia();
        c.spoil(media_ / "MAIN.CAB");
        WriteAll(media_ / "main.inf", OptionInf("MAIN.CAB%1", c.files));
        // main.inf was replaced after the session had started, so the options are read once more
        // before Install.
        ReadSessionOptions(session_);
        RecordingObserver observer;
        EXPECT_FALSE(Install(observer));
        ASSERT_FALSE(Messages().empty());
        // The last message is the same for the four cases; what comes before it, giving the
        // detail, may differ.
        EXPECT_EQ(Messages().back(), c.message);
        // Whatever was copied is known to the removal.
        const auto reg = Registry();
        // This holds even where the cabinet could not be read at all, so the record cannot depend
        // on how many files were really copied.
        EXPECT_EQ(reg.Get(RegHive::LocalMachine, "SOFTWARE\\Ohmlab\\VOLTSTU\\Files", "File0"),
                  (target_ / "voltstu").string());
        EXPECT_TRUE(
            reg.KeyExists(RegHive::LocalMachine,
                          "SOFTWARE\\MICROSOFT\\WINDOWS\\CURRENTVERSION\\UNINSTALL\\VOLTSTU"));
        // Reads the products back from the registry, the way a later removal learns of them.
        ReadInstalledProducts(session_);
        EXPECT_TRUE(session_.IsInstalled("VOLTSTU"));
    }
}

TEST_F(InstallTest, AMissingMenuFolderFailsTheShortcutsStep) {
    MakeGcabMedia();
    std::string inf = ReadAll(media_ / "main.inf");
    // 18 is the length of the line with its newline: 9 for "ICONROOT=", 8 for "Voltaria" and 1 for
    // the end. The line is one OptionInf writes, so find succeeds.
    inf.erase(inf.find("ICONROOT=Voltaria\n"), 18);
    WriteAll(media_ / "main.inf", inf);
    RecordingObserver observer;
    EXPECT_FALSE(Install(observer));
    EXPECT_EQ(Messages(), std::vector<std::string>{"Invalid [Product Defaults],ICONROOT key."});
    // The files are in and recorded; the removal can take them.
    EXPECT_EQ(TreeOf(target_), TreeOf(staged_));
    ReadInstalledProducts(session_);
    ASSERT_EQ(session_.installed.size(), 1u);
    EXPECT_EQ(session_.installed[0].installedFiles.size(), 3u);
}

TEST_F(InstallTest, NamesThatLeaveTheTargetAreRefused) {
    // A climb at the start, an absolute path, a drive letter, and a climb hidden behind a folder
    // that looks harmless: BIN\..\.. ends one level above the target.
    const char* const names[] = {"..\\ESCAPED.TXT", "/tmp/ESCAPED.TXT", "C:\\ESCAPED.TXT",
                                 "BIN\\..\\..\\ESCAPED.TXT"};
    for (const char* name : names) {
        SCOPED_TRACE(name);
        sink_.Clear();
        // The size claimed below is 4, the length of "boom", so a wrong size cannot be the reason
        // for the refusal.
        tools::WriteCabinetSet({{media_ / "EVIL.CAB", "DISK1"}}, {{name, "boom"}});
        WriteAll(media_ / "main.inf", OptionInf("EVIL.CAB%1", std::string(name) + ",4\n"));
        StartSession(kSetupInf);
        RecordingObserver observer;
        EXPECT_FALSE(Install(observer));
        ASSERT_FALSE(Messages().empty());
        // The first message has to be the refusal of the name; a general copy failure may follow
        // it.
        EXPECT_NE(Messages().front().find("refused"), std::string::npos);
        // The folder above the target is where a single ".." leads.
        EXPECT_FALSE(fs::exists(target_.parent_path() / "ESCAPED.TXT"));
        EXPECT_FALSE(fs::exists(root_ / "ESCAPED.TXT"));
        EXPECT_FALSE(fs::exists("/tmp/ESCAPED.TXT"));
    }
}

TEST_F(InstallTest, LinksAlreadyInTheTargetAreNotFollowed) {
    const fs::path outside = root_ / "outside";
    fs::create_directories(outside);
    WriteAll(outside / "A.TXT", "precious");
    // The links are placed before the installation: one stands for a folder that X.DLL goes
    // through, the other for the file A.TXT itself. Writing through either would reach the folder
    // outside.
    fs::create_directories(target_);
    fs::create_directory_symlink(outside, target_ / "BIN");
    fs::create_symlink(outside / "A.TXT", target_ / "A.TXT");
    MakeGcabMedia();
    RecordingObserver observer;
    EXPECT_FALSE(Install(observer));
    // Had the link been opened for writing, the 100 letters of the new A.TXT would stand here.
    EXPECT_EQ(ReadAll(outside / "A.TXT"), "precious");
    EXPECT_FALSE(fs::exists(outside / "X.DLL"));
    EXPECT_NE(Messages().front().find("is a link; not followed"), std::string::npos);
}

// Hostile media: each ends at once with a message, and nothing outside the
// target is written.
TEST_F(InstallTest, HostileMediaEndWithAMessage) {
    // make spoils the media or the target, says is a part of the expected message, and installs
    // tells whether Install succeeds in spite of it.
    struct Hostile {
        const char* name;
        std::function<void()> make; // after MakeGcabMedia
        std::string says;
        bool installs;
    };
    // The length has to be given: without it the text would end at the NUL and the string would be
    // empty.
    const std::string nul("\0", 1);
    const std::vector<Hostile> cases = {
        {"a menu section that includes itself four times",
         [this] {
             // A section written twice is read as one, so this adds four references to itself to
             // the [Documenti] already there. With each followed, the menus would grow fourfold at
             // every level without end; the repeated use is reported and the rest is installed.
             std::string inf = ReadAll(media_ / "main.inf");
             inf += "[Documenti]\n$Documenti\n$Documenti\n$Documenti\n$Documenti\n";
             WriteAll(media_ / "main.inf", inf);
         },
         "The menu section Documenti is used more than once", true},
        {"the cabinet is a FIFO",
         [this] {
             // Opening a FIFO for reading waits until someone writes to it, so the kind of file
             // has to be known before it is opened, or the setup would hang here.
             fs::remove(media_ / "MAIN.CAB");
             ASSERT_EQ(::mkfifo((media_ / "MAIN.CAB").c_str(), 0600), 0);
         },
         "MAIN.CAB is not a plain file", false},
        {"the option INF is a FIFO",
         [this] {
             fs::remove(media_ / "main.inf");
             ASSERT_EQ(::mkfifo((media_ / "main.inf").c_str(), 0600), 0);
         },
         "main.inf is not a plain file", false},
        {"the option INF is /dev/zero", [this] { Option("VOLTSTU").infName = "/dev/zero"; },
         "the INF name \"/dev/zero\" is not a file of the setup media", false},
        {"a cabinet named outside the media",
         [this] {
             // "MAIN.CAB%1" is 10 characters long; the disk number stays, so the entry is well
             // formed and just its name is wrong.
             std::string inf = ReadAll(media_ / "main.inf");
             inf.replace(inf.find("MAIN.CAB%1"), 10, "/dev/zero%1");
             WriteAll(media_ / "main.inf", inf);
         },
         "the cabinet name \"/dev/zero\" is not a file of the setup media", false},
        {"a file name with a NUL",
         [this, nul] {
             // The 9 characters of "A.TXT,100" give way to a name that C functions would read as
             // plain "A", while the whole string climbs two folders up. The message shows the NUL
             // as \x00 to keep it readable.
             std::string inf = ReadAll(media_ / "main.inf");
             inf.replace(inf.find("A.TXT,100"), 9, "A" + nul + "\\..\\..\\x,100");
             WriteAll(media_ / "main.inf", inf);
         },
         "the file name \"A\\x00\\..\\..\\x\" would be written outside", false},
        {"the option's folder is a link to elsewhere",
         [this] {
             // A link can be made only in a folder that exists, so the parents of the target come
             // first.
             fs::create_directories(target_.parent_path());
             fs::create_directory_symlink(root_ / "outside", target_);
         },
         "is a link; not followed", false},
    };
    for (const Hostile& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case starts from a new fixture, made by calling both steps by hand. The lambdas
        // reach media_, root_ and target_ through this when they run, so they see the paths of the
        // latest SetUp.
        TearDown();
        SetUp();
        // Made after SetUp, because it belongs to the new root_; the file in it serves as the
        // witness for the check at the end.
        fs::create_directories(root_ / "outside");
        WriteAll(root_ / "outside/indice.odc", "the user's");
        MakeGcabMedia();
        c.make();
        sink_.Clear();
        RecordingObserver observer;
        EXPECT_EQ(Install(observer), c.installs);
        std::string said;
        for (const std::string& m : Messages()) {
            said += m + "\n";
        }
        // The text may be in any of the messages, so they are searched joined together.
        EXPECT_NE(said.find(c.says), std::string::npos) << said;
        EXPECT_EQ(TreeOf(root_ / "outside"),
                  (std::map<std::string, std::string>{{"indice.odc", "the user's"}}));
    }
}

TEST_F(InstallTest, AnUnusableTargetFailsWithAMessage) {
    // The parent of the target is taken by a plain file, so the target folder cannot be made
    // beneath it.
    WriteAll(target_.parent_path(), "a file where the folder should be");
    MakeGcabMedia();
    RecordingObserver observer;
    EXPECT_FALSE(Install(observer));
    EXPECT_NE(Messages().front().find("cannot create the folder"), std::string::npos);
}

// Works with a set of two cabinets in which the files run on from the first into the second. Where
// the second one lies is decided by disk2_, which a test sets before it calls MakeSet; the answers
// given to the observer then decide whether it is found.
class ContinuationTest : public SetupFixture {
protected:
    // Two cabinets, the second on disk 2 in a folder of its own.
    void MakeSet() {
        std::vector<tools::CabFile> files;
        std::string lines;
        for (int i = 0; i < 6; ++i) {
            const std::string name = "lesson" + std::to_string(i) + ".odc";
            // Sizes go from 20000 to 25000 bytes, and each file is filled with a letter of its
            // own, so data joined wrongly at the change of cabinet shows up in the comparison.
            files.push_back({name, std::string(20000 + i * 1000, char('a' + i))});
            lines += name + "," + std::to_string(files.back().data.size()) + "\n";
            // The staged copy is there just for comparing the trees; the cabinets are written from
            // the list in memory.
            WriteAll(staged_ / name, files.back().data);
        }
        fs::create_directories(disk2_);
        // The labels DISK1 and DISK2 are those of [SourceDisksNames], and the prompt for the
        // second cabinet shows its label and name.
        tools::WriteCabinetSet({{media_ / "SET1.CAB", "DISK1"}, {disk2_ / "SET2.CAB", "DISK2"}},
                               files);
        WriteAll(media_ / "main.inf", OptionInf("SET1.CAB%1,SET2.CAB%2", lines, ""));
        StartSession(kSetupInf);
    }
    // This initial value is worked out when the fixture object is built, before SetUp runs, so the
    // tests assign disk2_ again in their own bodies.
    fs::path disk2_ = root_ / "disk2";
};

TEST_F(ContinuationTest, TheDiskPromptAnsweredFinishesTheSet) {
    disk2_ = root_ / "disk2";
    MakeSet();
    RecordingObserver observer;
    // The one answer is the folder holding SET2.CAB, as if the user had put in the disk and chosen
    // it.
    observer.diskAnswers = {disk2_};
    ASSERT_TRUE(Install(observer)) << ::testing::PrintToString(Messages());
    EXPECT_EQ(observer.prompts, std::vector<std::string>{"DISK2:SET2.CAB"});
    EXPECT_EQ(TreeOf(target_), TreeOf(staged_));
    // The session stays with the disk it was led to: both its folder and its disk number have
    // moved on from the first.
    EXPECT_EQ(session_.setupDir, disk2_);
    EXPECT_EQ(session_.currentDisk, 2);
}

TEST_F(ContinuationTest, TheDiskPromptCancelledFails) {
    disk2_ = root_ / "disk2";
    MakeSet();
    RecordingObserver observer; // no answer: cancelled
    EXPECT_FALSE(Install(observer));
    // One prompt and no second: a cancelled question is not asked again, and the copy ends as
    // failed.
    EXPECT_EQ(observer.prompts, std::vector<std::string>{"DISK2:SET2.CAB"});
    EXPECT_EQ(Messages().back(), "Copy failure on Simulatore");
}

TEST_F(ContinuationTest, NoPromptWhenTheNextCabinetLiesBeside) {
    // Puts SET2.CAB in the same folder as SET1.CAB. The INF still assigns it to disk 2, but a
    // cabinet that is already at hand needs no question.
    disk2_ = media_;
    MakeSet();
    RecordingObserver observer;
    ASSERT_TRUE(Install(observer));
    EXPECT_TRUE(observer.prompts.empty());
    EXPECT_EQ(TreeOf(target_), TreeOf(staged_));
}

} // namespace
} // namespace voltaria::setup::test
