// Installing and removing a product of many files with the setup program's
// own code: the record of every file is written once per installation and
// read once per removal, so both grow with the number of files, not with
// its square. Aim: 6,000 files each way in well under 10 s.
#include "cabwriter.h"

#include "voltaria/setup/inffile.h"
#include "voltaria/setup/installer.h"
#include "voltaria/setup/remover.h"
#include "voltaria/setup/setupinf.h"
#include "voltaria/setup/setupsession.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include <time.h>

namespace {

namespace fs = std::filesystem;
using namespace voltaria::setup;

// The temporary stream closes at the end of its statement, so the file is complete before a later
// step reads it. Binary mode keeps the line ends as given.
void WriteText(const fs::path& file, const std::string& text) {
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << text;
}

// Media of one product with n files in 60 folders, and a session on them.
struct Scene {
    // Media, registry, home and target all lie below this folder, so the destructor can clear the
    // scene by removing it alone.
    fs::path root;
    SetupSession session;

    explicit Scene(int n) {
        const char* tmp = std::getenv("TMPDIR");
        std::string pattern = (fs::path(tmp ? tmp : "/tmp") / "setup-bench-XXXXXX").string();
        // mkdtemp replaces the X characters in place, which is why it gets the string's own
        // writable buffer. If it fails, the constructor throws before anything is created, and the
        // destructor does not run.
        if (!::mkdtemp(pattern.data())) {
            throw std::runtime_error("no temporary folder");
        }
        root = pattern;
        const fs::path media = root / "media";
        std::vector<tools::CabFile> files;
        std::string copy = "[F]\n";
        for (int i = 0; i < n; ++i) {
            // The number i keeps file names unique while i % 60 spreads them over the folders:
            // file 61 becomes D1\F61. The cabinet and the copy list must use the same name.
            const std::string name = "D" + std::to_string(i % 60) + "\\F" + std::to_string(i);
            files.push_back({name, "x"});
            copy += name + ",1\n";
        }
        fs::create_directories(media);
        tools::WriteCabinetSet({{media / "MAIN.CAB", "DISK1"}}, files);
        // CopyFiles=F points to the [F] section gathered in copy, and the option line in
        // vsetup.inf names this file and its [Main] section.
        WriteText(media / "main.inf", "[Product Defaults]\nPRODCAB=MAIN.CAB%1\nICONROOT=Voltaria\n"
                                      "[Main]\nCopyFiles=F\n" +
                                          copy + "[Voltaria]\n");
        // DISK1 here matches the label given to the cabinet above.
        WriteText(media / "vsetup.inf", "[Product Defaults]\nPROD_TARGET=opt/Voltaria\nAMODE=TRUE\n"
                                        "[SourceDisksNames]\nDisco,DISK1,1\n[Options menu]\n"
                                        "Prodotto,Main,main.inf,VOLTSTU,VOLTSTU,%ROOT%,1,1,1\n");
        SetupEnv env;
        env.registryRoot = root / "registry";
        env.dataHome = root / "home/.local/share";
        env.mimeappsList = root / "home/.config/mimeapps.list";
        env.simulatorSettings = root / "home/.config/Ohmlab/VLS/VOLTSTU.ini";
        env.runUpdaters = false;
        session.env = env;
        session.setupDir = media;
        session.setupInf = media / "vsetup.inf";
        session.version = std::string(kProductVersion);
        // BM_Remove checks this same folder to see whether the removal was complete.
        session.defaultTarget = root / "target/Voltaria";
        InfFile inf;
        inf.Load(session.setupInf);
        session.disks = ReadSetupInf(inf)->disks;
        // The environment and paths must be set before these calls, which get nothing but the
        // session.
        ReadInstalledProducts(session);
        ReadSessionOptions(session);
    }
    ~Scene() {
        // With an error code, a failed cleanup is ignored instead of throwing out of the
        // destructor, which would end the program.
        std::error_code ec;
        fs::remove_all(root, ec);
    }
};

// The steady clock is not moved by changes to the system time, so a difference cannot turn
// negative.
double Seconds(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// The processor time of this process: on a busy machine the wall time
// measures the others as well.
double CpuSeconds() {
    timespec t{};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    // Joins whole seconds and nanoseconds: 2 s and 500,000,000 ns give 2.5.
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// Building the scene comes before the clocks start and its cleanup after they are read, so with
// manual time only InstallSelected counts.
void BM_Install(benchmark::State& state) {
    for (auto _ : state) {
        Scene scene(static_cast<int>(state.range(0)));
        InstallObserver quiet;
        const auto start = std::chrono::steady_clock::now();
        const double cpu = CpuSeconds();
        if (!InstallSelected(scene.session, quiet)) {
            state.SkipWithError("the installation failed");
        }
        state.SetIterationTime(Seconds(start));
        state.counters["cpu_s"] = CpuSeconds() - cpu;
    }
}

// Installs first, outside the timing, to have something to remove. The measured part covers
// reading the installed products, selecting them and removing them.
void BM_Remove(benchmark::State& state) {
    for (auto _ : state) {
        Scene scene(static_cast<int>(state.range(0)));
        InstallObserver quiet;
        if (!InstallSelected(scene.session, quiet)) {
            state.SkipWithError("the installation failed");
        }
        const auto start = std::chrono::steady_clock::now();
        const double cpu = CpuSeconds();
        // The constructor read this list before the installation, so it is read again here.
        ReadInstalledProducts(scene.session);
        for (SetupOption& p : scene.session.installed) {
            p.selected = true;
        }
        RemoveObserver observer;
        const RemovalReport report = RemoveSelected(scene.session, observer);
        // The time is taken before the check below, so looking for leftovers is not measured.
        state.SetIterationTime(Seconds(start));
        state.counters["cpu_s"] = CpuSeconds() - cpu;
        if (!report.ok || fs::exists(scene.root / "target/Voltaria")) {
            state.SkipWithError("the removal left files");
        }
    }
}

// Each argument is the file count n. From 2,000 to 6,000 files, linear work takes about 3 times as
// long and quadratic work about 9 times. One iteration is enough, as each builds and installs a
// whole scene.
BENCHMARK(BM_Install)
    ->Arg(2000)
    ->Arg(6000)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kSecond);
// The same sizes as for installing, so the two directions can be compared.
BENCHMARK(BM_Remove)->Arg(2000)->Arg(6000)->Iterations(1)->UseManualTime()->Unit(
    benchmark::kSecond);

} // namespace

BENCHMARK_MAIN();
