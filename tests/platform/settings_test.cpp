/*
 * Exercises an ini-style settings store on real files: exact text, damaged input, failed writes
 * and the place where the file lives. A successful Set call has already written the file when it
 * returns, which the tests confirm by comparing its bytes or by opening a second store on the same
 * path. The fixture supplies a fresh folder and a path below it, and tests that prepare the file
 * by hand must first create the folders in between. The recent file list is kept as numbered
 * values in one section of the same store.
 */
#include "voltaria/platform/settings.h"

#include "scopedenv.h"
#include "testsupport/testenv.h"

#include <gtest/gtest.h>

#include <fstream>
#include <random>
#include <sstream>

namespace fs = std::filesystem;
namespace vp = voltaria::platform;

namespace {

// Binary mode keeps CR and LF as they are, so that callers can compare byte for byte. A file that
// cannot be opened reads as an empty string.
std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The stream is a temporary that closes at the end of the statement, so the text is on disk before
// a store opens the file. The parent folder must exist, because a stream creates no folders.
void WriteFile(const fs::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

class Settings : public ::testing::Test {
protected:
    // Must stay declared before file, whose initialiser calls dir.Path(): members are initialised
    // in the order of declaration.
    testsupport::TempDir dir;
    // The two folders in between are not created here, so the first successful Set call has to
    // make them.
    fs::path file = dir.Path() / "Ohmlab" / "VLS" / "VOLTSTU.ini";
};

TEST_F(Settings, ValuesSurviveAReopenUnderTheirExactNames) {
    {
        vp::SettingsStore store(file);
        EXPECT_EQ(store.GetInt("Settings", "lastXres", 123), 123);
        EXPECT_FALSE(fs::exists(file)); // nothing written by reading
        ASSERT_TRUE(store.SetInt("Settings", "lastXres", 1024)) << store.LastError();
        ASSERT_TRUE(store.SetInt("Settings", "lastYres", 768));
        ASSERT_TRUE(store.SetInt("Settings", "MsgSplash", 0));
        ASSERT_TRUE(store.SetString("Recent File List", "File1", "/home/ada/Lezioni/Cap1.odc"));
        ASSERT_TRUE(store.SetInt("General", "x", -5));
    }
    // Sections and values stand in the order in which they were first set, with an empty line
    // between sections and none after the last.
    EXPECT_EQ(ReadFile(file), "[Settings]\n"
                              "lastXres=1024\n"
                              "lastYres=768\n"
                              "MsgSplash=0\n"
                              "\n"
                              "[Recent File List]\n"
                              "File1=/home/ada/Lezioni/Cap1.odc\n"
                              "\n"
                              "[General]\n"
                              "x=-5\n");
    // A second store has nothing in memory from the first, so these values can only come from the
    // file.
    vp::SettingsStore again(file);
    EXPECT_FALSE(again.IsDamaged());
    EXPECT_EQ(again.GetInt("Settings", "lastXres", 123), 1024);
    EXPECT_EQ(again.GetInt("Settings", "lastYres", 123), 768);
    EXPECT_EQ(again.GetInt("Settings", "MsgSplash", 1), 0);
    EXPECT_EQ(again.GetInt("General", "x", 0), -5);
    EXPECT_EQ(again.GetString("Recent File List", "File1", ""), "/home/ada/Lezioni/Cap1.odc");
    EXPECT_EQ(again.SectionNames(),
              (std::vector<std::string>{"Settings", "Recent File List", "General"}));
    // Left-over temporary files would pile up beside the settings.
    EXPECT_EQ(std::distance(fs::directory_iterator(file.parent_path()), fs::directory_iterator()),
              1);
}

TEST_F(Settings, NamesAreFoundWithoutRegardToCaseAndKeepTheirSpelling) {
    vp::SettingsStore store(file);
    ASSERT_TRUE(store.SetInt("Settings", "lastXres", 800));
    EXPECT_EQ(store.GetInt("SETTINGS", "LASTXRES", 0), 800);
    // Setting a value under another spelling changes the existing entry instead of adding a second
    // one, and the file keeps the spelling that was used first.
    ASSERT_TRUE(store.SetInt("settings", "LastXRes", 640));
    EXPECT_EQ(store.GetInt("Settings", "lastXres", 0), 640);
    EXPECT_EQ(ReadFile(file), "[Settings]\nlastXres=640\n");
}

TEST_F(Settings, StringValuesRoundTripExactly) {
    // Each value holds something that a line-based format could lose or misread: outer blanks,
    // line breaks, quotes, comment marks, or a backslash followed by n. The one with a zero byte
    // needs its length given, 3 + 1 + 6 = 10, because a string built from the plain literal would
    // end at the zero.
    const std::string values[] = {
        "C:\\Lezioni\\Cap 1\\a.odc", // backslashes stay readable
        "",
        "  leading and trailing  ",
        "two\nlines\r\n",
        "\"quoted\"",
        "a \"middle\" quote\"",
        "x=y; [z] # w",
        "; looks like a comment",
        "tab\there \\n not an escape",
        std::string("nul\0inside", 10),
        "\x01\x1F\x7F",
        "Tensione \xE8 \x80 \x9C", // Windows-1252 bytes
        "\xC3\xA8 UTF-8",
    };
    {
        vp::SettingsStore store(file);
        for (std::size_t i = 0; i < std::size(values); ++i) {
            ASSERT_TRUE(store.SetString("Values", "v" + std::to_string(i), values[i]));
        }
    }
    vp::SettingsStore again(file);
    EXPECT_FALSE(again.IsDamaged());
    for (std::size_t i = 0; i < std::size(values); ++i) {
        EXPECT_EQ(again.GetString("Values", "v" + std::to_string(i)), values[i]) << i;
    }
    // The round trip would also succeed with doubled backslashes, so the text in the file is
    // checked as well.
    EXPECT_NE(ReadFile(file).find("v0=C:\\Lezioni\\Cap 1\\a.odc\n"), std::string::npos);
}

TEST_F(Settings, IntegersFallBackWhenNotWholeNumbers) {
    fs::create_directories(file.parent_path());
    // Blanks around a number and a plus sign are accepted. Trailing letters, an empty value,
    // hexadecimal and a number too large for an int are not.
    WriteFile(file,
              "\xEF\xBB\xBF[S]\na= 42 \nb=+7\nc=12abc\nd=\ne=99999999999\nf=0x10\ng=-2147483648\n");
    vp::SettingsStore store(file);
    EXPECT_FALSE(store.IsDamaged()) << store.LastError(); // a byte-order mark is no damage
    // The smallest int is written as -2147483647 - 1 because 2147483648 does not fit an int
    // literal, and the minus sign is applied only afterwards.
    const std::pair<const char*, int> cases[] = {{"a", 42},
                                                 {"b", 7},
                                                 {"c", -1},
                                                 {"d", -1},
                                                 {"e", -1},
                                                 {"f", -1},
                                                 {"g", -2147483647 - 1},
                                                 {"missing", -1}};
    for (const auto& [name, expected] : cases) {
        EXPECT_EQ(store.GetInt("S", name, -1), expected) << name;
    }
}

TEST_F(Settings, RefusesNamesThatCannotBeWrittenBack) {
    vp::SettingsStore store(file);
    // These pairs of section and name would not read back as written: "]" ends a section header,
    // "=" ends a name, a leading "[", ";" or "#" gives the line another meaning, and outer blanks
    // are trimmed.
    const std::pair<const char*, const char*> bad[] = {
        {"", "x"},   {" S", "x"}, {"S ", "x"}, {"a]b", "x"},  {"S", ""},    {"S", "a=b"},
        {"S", "[x"}, {"S", ";x"}, {"S", "#x"}, {"S", "a\nb"}, {"S\t", "x"},
    };
    for (const auto& [section, name] : bad) {
        EXPECT_FALSE(store.SetString(section, name, "v")) << "[" << section << "] " << name;
        EXPECT_FALSE(store.LastError().empty());
    }
    // The file did not exist before, so a refused name must not even cause an empty one to be
    // created.
    EXPECT_FALSE(fs::exists(file));
    // Odd but writable names come back as they were.
    ASSERT_TRUE(store.SetString("a[b", "x y.z", "1"));
    EXPECT_EQ(vp::SettingsStore(file).GetString("a[b", "x y.z", ""), "1");
}

TEST_F(Settings, ADamagedFileIsReadAsFarAsItGoesAndKeptAside) {
    fs::create_directories(file.parent_path());
    // Usable lines stand between broken ones, and the reader must pick up again after each. The
    // second [Settings] header continues the first section, which is why lastYres is found there,
    // without the blanks around "=" and without the CR.
    static const char kDamaged[] = "orphan=1\n"
                                   "garbage line\n"
                                   "[Settings]\n"
                                   "lastXres=800\n"
                                   "\x00\x01\xFF=3\n"
                                   "=nameless\n"
                                   "lastXres=999\n" // the first one counts
                                   "[broken\n"
                                   "lost=1\n"
                                   "[]\n"
                                   "[Settings]\r\n"
                                   "lastYres = 600\r\n"
                                   "MsgSplash=\"unterminated\n"
                                   "\xEF\xBB\xBF\xFE\xFF\n";
    // The length comes from sizeof, less the terminating zero, because the text has a zero byte in
    // the middle where a C string would end.
    const std::string damaged(kDamaged, sizeof kDamaged - 1);
    WriteFile(file, damaged);
    vp::SettingsStore store(file);
    EXPECT_TRUE(store.IsDamaged());
    EXPECT_FALSE(store.LastError().empty());
    EXPECT_EQ(store.GetInt("Settings", "lastXres", 123), 800);
    EXPECT_EQ(store.GetInt("Settings", "lastYres", 123), 600);
    // A quote that is never closed is taken as ordinary text, and the quote mark stays part of the
    // value.
    EXPECT_EQ(store.GetString("Settings", "MsgSplash", ""), "\"unterminated");
    // The header without "]" opens no section, and the value after it is dropped rather than added
    // to [Settings].
    EXPECT_FALSE(store.GetString("broken", "lost").has_value());
    EXPECT_EQ(store.SectionNames(), std::vector<std::string>{"Settings"});

    // The first write after damage replaces the file with the readable part, so the old bytes must
    // be kept first, in a file with .bak added to the full name.
    ASSERT_TRUE(store.SetInt("Settings", "MsgSplash", 1));
    EXPECT_EQ(ReadFile(fs::path(file.string() + ".bak")), damaged);
    vp::SettingsStore again(file);
    // The rewritten file holds only well-formed lines, so a new store finds no damage in it.
    EXPECT_FALSE(again.IsDamaged());
    EXPECT_EQ(again.GetInt("Settings", "lastXres", 123), 800);
    EXPECT_EQ(again.GetInt("Settings", "MsgSplash", 0), 1);
}

TEST_F(Settings, RandomBytesNeverBreakTheReader) {
    fs::create_directories(file.parent_path());
    // The fixed seed gives the same 300 texts on each run, so a failure can be repeated.
    std::mt19937 random(20240611);
    // Mostly characters with a meaning in the format, so that short random texts often form
    // headers, quotes and escapes. The zero byte among them again calls for sizeof.
    static const char kAlphabet[] = "[]=;#\"\\ \t\r\nabcXYZ019\x00\x80\xFF";
    const std::string alphabet(kAlphabet, sizeof kAlphabet - 1);
    for (int round = 0; round < 300; ++round) {
        // Lengths run from 0 to 399, so an empty file can occur too.
        std::string text(random() % 400, ' ');
        for (char& c : text) {
            c = alphabet[random() % alphabet.size()];
        }
        WriteFile(file, text);
        vp::SettingsStore store(file);
        for (const std::string& section : store.SectionNames()) {
            for (const std::string& name : store.ValueNames(section)) {
                // Whatever was read must be writable and read back the same.
                const std::string value = *store.GetString(section, name);
                // The added "!" makes the new value differ from the one on disk, so a Set that
                // wrote nothing would show up on reopening.
                ASSERT_TRUE(store.SetString(section, name, value + "!")) << store.LastError();
                EXPECT_EQ(vp::SettingsStore(file).GetString(section, name), value + "!");
            }
        }
    }
}

TEST_F(Settings, AFailedWriteChangesNothing) {
    vp::SettingsStore store(file);
    ASSERT_TRUE(store.SetInt("Settings", "lastXres", 800));
    // Something that cannot be replaced now stands where the file was.
    fs::remove(file);
    // A folder with something in it cannot be replaced by a file, and that holds even for a user
    // whom permission bits would not stop.
    fs::create_directories(file / "inside");
    EXPECT_FALSE(store.SetInt("Settings", "lastXres", 1024));
    EXPECT_NE(store.LastError().find(file.string()), std::string::npos) << store.LastError();
    // The store must drop the new value again, so that memory still agrees with what was last
    // saved.
    EXPECT_EQ(store.GetInt("Settings", "lastXres", 0), 800);
    EXPECT_TRUE(fs::exists(file / "inside"));
    // No half-written temporary file is left behind.
    EXPECT_EQ(std::distance(fs::directory_iterator(file.parent_path()), fs::directory_iterator()),
              1);
}

TEST_F(Settings, AnUnreadableFileIsNeverReplaced) {
    // The path is a folder before the store is opened, so reading fails here, unlike with a file
    // that is merely absent.
    fs::create_directories(file);
    WriteFile(file / "keep", "x");
    vp::SettingsStore store(file);
    EXPECT_EQ(store.GetInt("Settings", "lastXres", 123), 123);
    // Reading falls back to defaults, but writing is refused: the store could not read what is
    // there and would otherwise overwrite it.
    EXPECT_FALSE(store.SetInt("Settings", "lastXres", 800));
    EXPECT_FALSE(store.LastError().empty());
    EXPECT_TRUE(fs::exists(file / "keep"));
}

TEST_F(Settings, WritesThroughALinkAndKeepsIt) {
    const fs::path real = dir.Path() / "real.ini";
    WriteFile(real, "[S]\na=1\n");
    fs::create_directories(file.parent_path());
    // Putting a new file in place of the path would turn the link into an ordinary file and leave
    // real.ini with the old value, so both the link and its target are checked.
    fs::create_symlink(real, file);
    vp::SettingsStore store(file);
    ASSERT_TRUE(store.SetInt("S", "a", 2));
    EXPECT_TRUE(fs::is_symlink(file));
    EXPECT_EQ(ReadFile(real), "[S]\na=2\n");
}

TEST_F(Settings, ListsKeepOrderAndDropWhatNoLongerFits) {
    vp::SettingsStore store(file);
    // The entries are stored as File1, File2 and so on, counted from 1 up to the given limit of 4.
    ASSERT_TRUE(store.SetList("Recent File List", "File", 4, {"/a", "/b", "/c"}));
    EXPECT_EQ(store.GetList("Recent File List", "File", 4),
              (std::vector<std::string>{"/a", "/b", "/c"}));
    // A shorter list must also remove the old File2 and File3, or they would come back on the next
    // read.
    ASSERT_TRUE(store.SetList("Recent File List", "File", 4, {"/z"}));
    EXPECT_EQ(ReadFile(file), "[Recent File List]\nFile1=/z\n");
    // Reading stops at the first missing number: File2 is absent, so File3 is not reached.
    ASSERT_TRUE(store.SetString("Recent File List", "File3", "/after-a-gap"));
    EXPECT_EQ(vp::SettingsStore(file).GetList("Recent File List", "File", 4),
              std::vector<std::string>{"/z"});
}

TEST_F(Settings, RecentFilesPutTheLatestFirst) {
    vp::RecentFileList recent;
    // After four files the order is 4, 3, 2, 1. Adding 2 again moves it to the front, giving 2, 4,
    // 3, 1, and adding 5 pushes out 1, since the list holds four.
    for (const char* path :
         {"/l/1.odc", "/l/2.odc", "/l/3.odc", "/l/4.odc", "/l/2.odc", "/l/5.odc"}) {
        recent.Add(path);
    }
    EXPECT_EQ(recent.Entries(),
              (std::vector<std::string>{"/l/5.odc", "/l/2.odc", "/l/4.odc", "/l/3.odc"}));
    vp::SettingsStore store(file);
    ASSERT_TRUE(recent.Save(store));
    EXPECT_EQ(ReadFile(file), "[Recent File List]\n"
                              "File1=/l/5.odc\nFile2=/l/2.odc\nFile3=/l/4.odc\nFile4=/l/3.odc\n");
    vp::RecentFileList loaded;
    loaded.Load(vp::SettingsStore(file));
    EXPECT_EQ(loaded.Entries(), recent.Entries());
    loaded.Remove("/l/2.odc");
    // The store still has four entries from the first Save, so saving three must also delete
    // File4.
    ASSERT_TRUE(loaded.Save(store));
    EXPECT_EQ(vp::SettingsStore(file).GetList("Recent File List", "File", 4),
              (std::vector<std::string>{"/l/5.odc", "/l/4.odc", "/l/3.odc"}));
}

TEST(SettingsPath, LivesUnderTheConfigFolder) {
    testsupport::TempDir dir;
    {
        // The variable must be set before ForSimulator is called, because the path is worked out
        // from it.
        ScopedEnv xdg{"XDG_CONFIG_HOME", (dir.Path() / "cfg").string()};
        EXPECT_EQ(vp::SettingsStore::ForSimulator().FilePath(),
                  dir.Path() / "cfg" / "Ohmlab" / "VLS" / "VOLTSTU.ini");
        vp::SettingsStore store = vp::SettingsStore::ForSimulator();
        ASSERT_TRUE(store.SetInt("Settings", "MsgSplash", 1)) << store.LastError();
        EXPECT_TRUE(fs::exists(dir.Path() / "cfg" / "Ohmlab" / "VLS" / "VOLTSTU.ini"));
    }
    // A relative XDG_CONFIG_HOME is ignored, as the XDG rules say.
    ScopedEnv xdg{"XDG_CONFIG_HOME", "relative/cfg"};
    // With the relative folder ignored, the path falls back to .config under HOME, so HOME is set
    // as well to keep the result independent of the user's own folder.
    ScopedEnv home{"HOME", (dir.Path() / "home").string()};
    EXPECT_EQ(vp::SettingsStore::PathFor("M", "P", "Prog"),
              dir.Path() / "home" / ".config" / "M" / "P" / "Prog.ini");
}

} // namespace
