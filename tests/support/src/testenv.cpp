/*
 * Points the process environment into the build's test root and makes mkdtemp folders under
 * TMPDIR, so PrepareTestEnvironment must run first for those folders to land there.
 */
#include "testsupport/testenv.h"

#include <cstdlib>
#include <stdexcept>
#include <string>
#include <unistd.h>

namespace testsupport {

void PrepareTestEnvironment() {
    const std::string root = VOLTARIA_TEST_ROOT;
    const std::pair<const char*, std::string> variables[] = {
        {"QT_QPA_PLATFORM", "offscreen"},
        {"XDG_CONFIG_HOME", root + "/config"},
        {"XDG_RUNTIME_DIR", root + "/runtime"},
        {"TMPDIR", root + "/tmp"},
        {"HOME", root + "/home"},
    };
    for (const auto& [name, value] : variables) {
        setenv(name, value.c_str(), 1);
    }
    for (const char* folder : {"/config", "/runtime", "/tmp", "/home"}) {
        std::filesystem::create_directories(root + folder);
    }
    // The XDG specification wants mode 0700 here, which create_directories would not give under a
    // usual umask.
    std::filesystem::permissions(root + "/runtime", std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::replace);
}

TempDir::TempDir() {
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/vtest-XXXXXX";
    // mkdtemp replaces the X's in place, so pattern then holds the real path.
    if (!mkdtemp(pattern.data())) {
        throw std::runtime_error("cannot create a temporary folder under " + pattern);
    }
    path_ = pattern;
}

TempDir::~TempDir() {
    // With an error code, a failed removal cannot throw out of the destructor.
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

} // namespace testsupport
