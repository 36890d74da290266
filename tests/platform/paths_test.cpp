#include "voltaria/platform/paths.h"

#include "testsupport/testenv.h"

#include <gtest/gtest.h>

#include <fstream>

namespace fs = std::filesystem;
namespace vp = voltaria::platform;

namespace {

// A lesson tree as it arrives from a school: mixed-case folders and files,
// names that differ only by case, and an accented folder.
class PathResolver : public ::testing::Test {
protected:
    testsupport::TempDir dir;
    fs::path root = dir.Path();

    void SetUp() override {
        for (const char* file : {
                 "Lezioni/Cap1/Intro.ODC", "Lezioni/Cap2/lez3.odc", "Lezioni/Cap2/Dup.odc",
                 "Lezioni/Cap2/DUP.ODC", "Lezioni/Cap2/dup.odc", "Lezioni/Cap2/Misto/Fine.odc",
                 "Lezioni/lez/x.odc", // the folder "lez" ...
                 "Lezioni/LEZ",       // ... beside a file "LEZ"
                 "Lezioni/MAIUSC/y.odc", "Lezioni/maiusc/y.odc",
                 "\xC3\x80rea/Circuito.odc", // "Àrea" in UTF-8
             }) {
            const fs::path path = root / fs::u8path(file);
            fs::create_directories(path.parent_path());
            std::ofstream(path) << "lesson";
        }
        fs::create_directory_symlink(root / "Lezioni/Cap2", root / "Collegamento");
    }

    std::optional<fs::path> Resolve(const QString& name, const fs::path& base) {
        return vp::ResolvePath(name, base);
    }
    QString Root() const { return QString::fromStdString(root.string()); }
};

TEST_F(PathResolver, FindsNamesWrittenWithAnyCaseAndSeparator) {
    struct Case {
        const char* name;
        const char* base;     // under root
        const char* expected; // under root
    };
    const Case cases[] = {
        {"Lezioni\\Cap1\\Intro.ODC", "", "Lezioni/Cap1/Intro.ODC"},
        {"LEZIONI\\CAP2\\LEZ3.ODC", "", "Lezioni/Cap2/lez3.odc"},
        {"lezioni/cap2/misto/FINE.ODC", "", "Lezioni/Cap2/Misto/Fine.odc"},
        {"INTRO.ODC", "Lezioni/Cap1", "Lezioni/Cap1/Intro.ODC"},
        {"..\\CAP2\\Lez3.odc", "Lezioni/Cap1", "Lezioni/Cap2/lez3.odc"},
        {".\\..\\.\\cap2\\\\lez3.odc", "Lezioni/Cap1", "Lezioni/Cap2/lez3.odc"},
        // ".." is applied to the text, as the original path parser does.
        {"Manca\\..\\Intro.odc", "Lezioni/Cap1", "Lezioni/Cap1/Intro.ODC"},
        {"Cap2\\Misto\\", "Lezioni", "Lezioni/Cap2/Misto"},
        {"C:Intro.odc", "Lezioni/Cap1", "Lezioni/Cap1/Intro.ODC"},
        // Exact spelling wins; otherwise the first by bytes.
        {"Dup.odc", "Lezioni/Cap2", "Lezioni/Cap2/Dup.odc"},
        {"dup.odc", "Lezioni/Cap2", "Lezioni/Cap2/dup.odc"},
        {"dUP.ODC", "Lezioni/Cap2", "Lezioni/Cap2/DUP.ODC"},
        {"Maiusc\\Y.ODC", "Lezioni", "Lezioni/MAIUSC/y.odc"},
        // A folder is looked for where a folder is needed.
        {"Lez\\X.ODC", "Lezioni", "Lezioni/lez/x.odc"},
        {"LEZ\\x.odc", "Lezioni", "Lezioni/lez/x.odc"},
        {"Lez", "Lezioni", "Lezioni/LEZ"},
        // Links to folders lead on.
        {"COLLEGAMENTO\\Lez3.odc", "", "Collegamento/lez3.odc"},
        // Case folding beyond ASCII.
        {"\u00C0REA\\CIRCUITO.ODC", "", "\xC3\x80rea/Circuito.odc"},
        {"\u00E0rea\\circuito.odc", "", "\xC3\x80rea/Circuito.odc"},
    };
    for (const Case& c : cases) {
        const auto got = Resolve(QString::fromUtf8(c.name), root / c.base);
        ASSERT_TRUE(got.has_value()) << c.name << " in " << c.base;
        EXPECT_EQ(*got, root / fs::u8path(c.expected)) << c.name << " in " << c.base;
    }
}

TEST_F(PathResolver, ResolvesAbsoluteNamesMadeUpperCase) {
    const QString upper = Root().toUpper();
    const QString upperBackslashed = QString(upper).replace('/', '\\');
    struct Case {
        QString name;
        const char* expected;
    };
    const Case cases[] = {
        {upper + "\\LEZIONI\\CAP2\\LEZ3.ODC", "Lezioni/Cap2/lez3.odc"},
        {upperBackslashed + "\\LEZIONI\\CAP1\\INTRO.ODC", "Lezioni/Cap1/Intro.ODC"},
        {"C:" + Root() + "\\Lezioni\\Cap1\\intro.odc", "Lezioni/Cap1/Intro.ODC"},
        {"\\..\\..\\" + Root() + "/Lezioni/Cap1/Intro.ODC", "Lezioni/Cap1/Intro.ODC"},
    };
    for (const Case& c : cases) {
        // The base does not matter for an absolute name.
        const auto got = Resolve(c.name, root / "Lezioni" / "Cap2");
        ASSERT_TRUE(got.has_value()) << c.name.toStdString();
        EXPECT_EQ(*got, root / c.expected) << c.name.toStdString();
    }
    // A base that was made upper case is found as well.
    const auto got = Resolve("intro.odc", fs::path(upper.toStdString()) / "LEZIONI" / "CAP1");
    ASSERT_TRUE(got.has_value());
    EXPECT_EQ(*got, root / "Lezioni/Cap1/Intro.ODC");
}

TEST_F(PathResolver, FindsNothingForMissingOrImpossibleNames) {
    const char* const names[] = {
        "Lezioni\\Cap1\\Manca.odc",    // missing file
        "Lezioni\\Cap9\\Intro.odc",    // missing folder
        "Lezioni\\Cap1\\Intro.ODC\\x", // a file used as a folder
        "Lezioni\\LEZ\\..\\..\\Intro.odc", "Lezioni\\Cap1\\Intro.od", "Lezioni\\Cap1\\Intro.ODC ",
    };
    for (const char* name : names) {
        EXPECT_FALSE(Resolve(name, root).has_value()) << name;
    }
}

TEST_F(PathResolver, RefusesIllegalNames) {
    for (const QString& name : {QString(), QStringLiteral("   "), QStringLiteral("a\tb"),
                                QString("Lezioni") + QChar(0) + "x", QStringLiteral("a\nb")}) {
        EXPECT_FALSE(vp::IsLegalPathName(name));
        EXPECT_FALSE(Resolve(name, root).has_value());
    }
    for (const char* name : {"a?b*.odc", "C:\\x", "<>|\"", "Lez 3.odc"}) {
        EXPECT_TRUE(vp::IsLegalPathName(name)) << name;
    }
}

} // namespace
