// The user's mimeapps.list: only our line changes, every other byte stays.
#include "setupfixture.h"

#include "voltaria/setup/mimeapps.h"

#include <gtest/gtest.h>

namespace voltaria::setup::test {
namespace {

constexpr const char* kType = "application/x-voltaria-lesson";
constexpr const char* kOurs = "org.voltaria.Voltaria.desktop";

// One text taken through both edits. withoutOurs is computed from the result of the first edit,
// not from before, so it equals before only where adding our line was the sole change.
struct ListCase {
    const char* name;
    std::string before;
    std::string withOurs;    // after WithDefaultHandler
    std::string withoutOurs; // WithDefaultHandler, then WithoutDefaultHandler
};

// Checks the two text functions without touching a file. The user's text has a repeated key, a
// comment and an empty section, which a parse into a map and a rewrite would lose.
TEST(MimeappsList, OnlyOurLineChanges) {
    const std::string user = "# my list\n"
                             "[Default Applications]\n"
                             "text/plain=gedit.desktop\n"
                             "text/plain=kate.desktop\n"
                             "\n"
                             "[Empty]\n"
                             "\n"
                             "[Added Associations]\n"
                             "image/png=gimp.desktop;\n";
    // Our line goes at the end of its section's entries, ahead of the blank line that follows
    // them. A section created for us keeps its header after removal, so "" ends as "[Default
    // Applications]\n". In the last case the unfinished line a/b=c.desktop gets its newline and a
    // blank line before the new section, and both stay.
    const std::vector<ListCase> cases = {
        {"no file", "",
         "[Default Applications]\napplication/x-voltaria-lesson=" + std::string(kOurs) + "\n",
         "[Default Applications]\n"},
        {"comments, repeated keys, empty sections", user,
         "# my list\n[Default Applications]\ntext/plain=gedit.desktop\ntext/plain=kate.desktop\n"
         "application/x-voltaria-lesson=org.voltaria.Voltaria.desktop\n\n[Empty]\n\n"
         "[Added Associations]\nimage/png=gimp.desktop;\n",
         user},
        {"another handler of ours is replaced in place",
         "[Default Applications]\napplication/x-voltaria-lesson=old.desktop\nx/y=z.desktop\n",
         "[Default Applications]\napplication/x-voltaria-lesson=org.voltaria.Voltaria.desktop\n"
         "x/y=z.desktop\n",
         "[Default Applications]\nx/y=z.desktop\n"},
        {"no such section, no final newline", "[Added Associations]\na/b=c.desktop",
         "[Added Associations]\na/b=c.desktop\n\n[Default Applications]\n"
         "application/x-voltaria-lesson=org.voltaria.Voltaria.desktop\n",
         "[Added Associations]\na/b=c.desktop\n\n[Default Applications]\n"},
    };
    for (const ListCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string with = WithDefaultHandler(c.before, kType, kOurs);
        EXPECT_EQ(with, c.withOurs);
        // Setting the handler a second time must give the same text, or repeated installations
        // would pile up lines.
        EXPECT_EQ(WithDefaultHandler(with, kType, kOurs), with);
        EXPECT_EQ(WithoutDefaultHandler(with, kType, kOurs), c.withoutOurs);
    }
    // Another program's choice is not ours to remove.
    const std::string theirs =
        "[Default Applications]\napplication/x-voltaria-lesson=other.desktop\n";
    // The value counts as well as the key: the type is ours here, but other.desktop is not kOurs,
    // so the text comes back unchanged.
    EXPECT_EQ(WithoutDefaultHandler(theirs, kType, kOurs), theirs);
}

TEST_F(SetupFixture, TheListFileIsWrittenOnlyWhenItChanges) {
    const fs::path list = root_ / "config/mimeapps.list";
    std::string error;
    // Removing from a list that does not exist succeeds and must not create the file.
    ASSERT_TRUE(RemoveDefaultHandler(list, kType, kOurs, error)) << error;
    EXPECT_FALSE(fs::exists(list));
    ASSERT_TRUE(SetDefaultHandler(list, kType, kOurs, error)) << error;
    EXPECT_EQ(ReadAll(list), "[Default Applications]\n" + std::string(kType) + "=" + kOurs + "\n");
    ASSERT_TRUE(RemoveDefaultHandler(list, kType, kOurs, error)) << error;
    // The file stays with its bare section header, as in the text cases above.
    EXPECT_EQ(ReadAll(list), "[Default Applications]\n");
    // A folder where the file should be makes the write fail, which must come back as false with a
    // reason in error.
    fs::create_directories(root_ / "folder.list");
    EXPECT_FALSE(SetDefaultHandler(root_ / "folder.list", kType, kOurs, error));
    EXPECT_FALSE(error.empty());
}

} // namespace
} // namespace voltaria::setup::test
