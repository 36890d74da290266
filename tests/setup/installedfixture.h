// Two products installed from media made in the test: the simulator (root
// product, with purger and UNINST/) and its lessons in lessons/ below it.
#pragma once

#include "setupfixture.h"

#include "voltaria/setup/remover.h"

#include <algorithm>

namespace voltaria::setup::test {

// The fourth field of the two option lines, VOLTSTU and LEZIONI, is the key that tests pass to
// Remove and look up below SOFTWARE\Ohmlab. The .inf names must match the files SetUp writes to
// media_.
inline const char* const kTwoProducts = "[Product Defaults]\n"
                                        "PROD_TARGET=opt/Voltaria\n"
                                        "AMODE=TRUE\n"
                                        "[SourceDisksNames]\n"
                                        "Disco,DISK1,1\n"
                                        "[Options menu]\n"
                                        "Simulatore,Main,main.inf,VOLTSTU,VOLTSTU,%ROOT%,1,1,1\n"
                                        "Lezioni,Main,lez.inf,LEZIONI,VOLTSTU,lessons,1,1,1\n";

class TwoProductsFixture : public SetupFixture {
protected:
    // Builds the media from the bottom up: files are staged, packed by Gcab, then described by
    // .inf files whose PRODCAB names the cabinets. After that a session is started on kTwoProducts
    // and both products are installed.
    void SetUp() override {
        SetupFixture::SetUp();
        const fs::path root = staged_ / "root";
        const fs::path lessons = staged_ / "lessons";
        WriteAll(root / "voltstu", "#!/bin/sh\n");
        WriteAll(root / "purger", "#!/bin/sh\n");
        WriteAll(root / "UNINST/vsetup", "#!/bin/sh\n");
        WriteAll(root / "BIN/X.DLL", "dll");
        WriteAll(lessons / "ohm.odc", "ohm");
        // The packed names must agree with the [F] section of main.inf, where UNINST/vsetup is
        // written UNINST\vsetup.
        Gcab(media_ / "MAIN.CAB", root, {"voltstu", "purger", "UNINST/vsetup", "BIN/X.DLL"});
        Gcab(media_ / "LEZ.CAB", lessons, {"ohm.odc"});
        WriteAll(media_ / "main.inf", "[Product Defaults]\nPRODCAB=MAIN.CAB%1\nICONROOT=Voltaria\n"
                                      "[Main]\nCopyFiles=F\n[F]\nvoltstu,10\npurger,10\n"
                                      "UNINST\\vsetup,10\nBIN\\X.DLL,3\n"
                                      "[Product members]\nvoltstu\n"
                                      "[Voltaria]\n%voltstu,~,Voltaria,\n");
        WriteAll(media_ / "lez.inf", "[Product Defaults]\nPRODCAB=LEZ.CAB%1\nICONROOT=Voltaria\n"
                                     "[Main]\nCopyFiles=F\n[F]\nohm.odc,3\n"
                                     "[Voltaria]\n$Lezioni\n[Lezioni]\n%ohm.odc,~,Ohm,\n");
        StartSession(kTwoProducts);
        RecordingObserver observer;
        ASSERT_TRUE(Install(observer)) << ::testing::PrintToString(Messages());
        // Put in place by hand after the installation, so that tests can check it is gone once
        // VOLTSTU is removed.
        WriteAll(session_.env->simulatorSettings, "[Settings]\nlastXres=800\n");
    }

    // Reads the installed products afresh, so a second call sees what the first one left. Each
    // product's selection is overwritten, and a key that is not installed selects nothing.
    RemovalReport Remove(const std::vector<std::string>& keys) {
        ReadInstalledProducts(session_);
        for (SetupOption& p : session_.installed) {
            p.selected = std::find(keys.begin(), keys.end(), p.key) != keys.end();
        }
        RemoveObserver observer;
        return RemoveSelected(session_, observer);
    }
    fs::path Menu() const { return root_ / "home/.local/share/applications/Voltaria"; }
};

} // namespace voltaria::setup::test
