// Where an installation may go: a folder that can be made, room on its disk;
// nothing is created by asking.
#include "setupfixture.h"

#include "voltaria/setup/freespace.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace voltaria::setup::test {
namespace {

// Checks the two questions asked before anything is copied: whether a folder can serve as target,
// and whether the files listed in the option INF fit on its disk. Both answer with a text, where
// an empty one means yes. The checks afterwards look for folders that asking must not have made,
// and the second test goes on to Install, which has to stop with the same text that WhyNoRoom
// gave.
TEST_F(SetupFixture, TargetFoldersAreCheckedWithoutBeingMade) {
    WriteAll(root_ / "afile", "x");
    fs::create_directories(root_ / "readonly");
    fs::permissions(root_ / "readonly", fs::perms(0555));
    struct Case {
        fs::path folder;
        std::string says; // empty: accepted
    };
    // The messages name the nearest part of the path that exists, not the folder asked for:
    // afile/Voltaria is refused because of afile. Several missing levels, as in
    // new/deeper/Voltaria, are no obstacle.
    std::vector<Case> cases = {
        {"relative/Voltaria", "is not an absolute path"},
        {root_ / "afile/Voltaria", (root_ / "afile").string() + " is not a folder"},
        {root_ / "new/deeper/Voltaria", ""},
        {root_, ""},
    };
    if (::geteuid() != 0) { // the administrator writes anywhere
        cases.push_back(
            {root_ / "readonly/Voltaria", (root_ / "readonly").string() + " cannot be written"});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.folder);
        EXPECT_EQ(WhyNotATarget(c.folder), c.says);
    }
    EXPECT_FALSE(fs::exists(root_ / "new"));
    fs::permissions(root_ / "readonly", fs::perms(0755));
}

TEST_F(SetupFixture, WhatDoesNotFitIsRefusedBeforeCopying) {
    // The four bytes agree with the size in the INF line "BIG.DAT,4".
    WriteAll(staged_ / "BIG.DAT", "tiny");
    Gcab(media_ / "MAIN.CAB", staged_, {"BIG.DAT"});
    const std::string setupInf = "[Product Defaults]\nPROD_TARGET=opt/Voltaria\nAMODE=TRUE\n"
                                 "[SourceDisksNames]\nDisco,DISK1,1\n[Options menu]\n"
                                 "Simulatore,Main,main.inf,VOLTSTU,VOLTSTU,%ROOT%,1,1,1\n";
    const auto optionInf = [](const std::string& files) {
        return "[Product Defaults]\nPRODCAB=MAIN.CAB%1\nICONROOT=Voltaria\n"
               "[Main]\nCopyFiles=F\n[F]\n" +
               files + "[Voltaria]\n";
    };
    WriteAll(media_ / "main.inf", optionInf("BIG.DAT,4\n"));
    StartSession(setupInf);
    EXPECT_EQ(WhyNoRoom(session_), "");

    const fs::path elsewhere = root_ / "altrove/Voltaria";
    const std::string summary = InstallSummary(session_, elsewhere);
    // Four bytes are shown as 1 MB, so sizes are rounded up. The text is compared up to the free
    // space, which differs from machine to machine.
    EXPECT_EQ(summary.rfind("Saranno installati:\n  Simulatore in " + elsewhere.string() +
                                " (1 MB)\nSpazio richiesto: 1 MB, disponibile: ",
                            0),
              0u)
        << summary;
    EXPECT_FALSE(fs::exists(root_ / "altrove"));

    // Files of 4 GB each, one more than the disk of the target holds.
    const auto free = FreeBytesFor(target_);
    ASSERT_TRUE(free);
    std::string files = "BIG.DAT,4\n";
    // The loop runs once more than the whole multiples that fit: with 10 GB free, 10/4 gives 2, i
    // takes 0, 1 and 2, and the three files need 12 GB.
    for (std::uint64_t i = 0; i <= *free / 4000000000u; ++i) {
        files += "HUGE" + std::to_string(i) + ".DAT,4000000000\n";
    }
    WriteAll(media_ / "main.inf", optionInf(files));
    // The session is not started again after the INF was rewritten, so WhyNoRoom has to see the
    // new file list by itself.
    const std::string why = WhyNoRoom(session_);
    EXPECT_EQ(why.rfind("Spazio libero insufficiente per " + target_.string() + ": servono ", 0),
              0u)
        << why;
    RecordingObserver observer;
    EXPECT_FALSE(Install(observer));
    // Exactly one message is expected. The HUGE files are not in the cabinet, so a refusal that
    // came later, while copying, would read differently.
    EXPECT_EQ(Messages(), std::vector<std::string>{why});
    EXPECT_FALSE(fs::exists(target_));
    EXPECT_FALSE(Registry().KeyExists(platform::RegHive::LocalMachine, "SOFTWARE\\Ohmlab"));
}

} // namespace
} // namespace voltaria::setup::test
