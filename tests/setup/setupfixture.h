// A temporary root with setup media made in the test (gcab or the set
// writer), an installation target and a registry of its own.
#pragma once

#include "cabwriter.h"

#include "voltaria/setup/installer.h"
#include "voltaria/setup/setupsession.h"

#include "voltaria/platform/messages.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace voltaria::setup::test {

namespace fs = std::filesystem;

std::string ReadAll(const fs::path& file);
void WriteAll(const fs::path& file, const std::string& text);
// Runs gcab in folder to make cab of the names (relative to folder).
void Gcab(const fs::path& cab, const fs::path& folder, const std::vector<std::string>& names);
// Runs a program with extra environment variables; answers its exit code.
int RunWith(const std::vector<std::string>& args, const std::map<std::string, std::string>& env,
            std::string* output = nullptr);
// Every regular file below root, relative, with its content.
std::map<std::string, std::string> TreeOf(const fs::path& root);

// Records what the installing page would show; answers disk prompts from a
// queue (an empty path cancels).
struct RecordingObserver : InstallObserver {
    std::uint64_t range = 0;
    std::vector<std::uint64_t> progress;
    std::vector<std::string> events;
    std::vector<fs::path> diskAnswers;
    std::vector<std::string> prompts;

    void OptionStarted(const SetupOption& option) override {
        events.push_back("option " + option.displayName);
    }
    void StepEnabled(int step) override { events.push_back("enable " + std::to_string(step)); }
    void StepDone(int step) override { events.push_back("done " + std::to_string(step)); }
    void ProgressRange(std::uint64_t total) override { range = total; }
    void Progress(std::uint64_t done) override { progress.push_back(done); }
    std::optional<fs::path> PromptForDisk(const DiskEntry& disk, const std::string& file,
                                          const fs::path&) override {
        prompts.push_back(disk.name + ":" + file);
        if (diskAnswers.empty() || diskAnswers.front().empty()) {
            return std::nullopt;
        }
        const fs::path answer = diskAnswers.front();
        diskAnswers.erase(diskAnswers.begin());
        return answer;
    }
};

class SetupFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // A session on the media folder with the target and environment of the
    // temporary root; options from setupInf (written by the test).
    void StartSession(const std::string& setupInf);
    SetupOption& Option(const std::string& key);
    bool Install(RecordingObserver& observer) { return InstallSelected(session_, observer); }
    std::vector<std::string> Messages() const { return sink_.Texts(); }
    platform::Registry Registry() const { return session_.Registry(); }

    fs::path root_;
    fs::path media_;
    fs::path target_;
    fs::path staged_; // files to put into cabinets
    SetupSession session_;
    platform::RecordingSink sink_;
    std::unique_ptr<platform::ScopedMessageSink> scope_;
};

} // namespace voltaria::setup::test
