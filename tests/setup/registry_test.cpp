// The registry stand-in: INI hives under one root.
#include "setupfixture.h"

#include "voltaria/platform/registry.h"

#include <gtest/gtest.h>

namespace voltaria::setup::test {
namespace {

using platform::RegHive;

TEST_F(SetupFixture, RegistryKeysValuesAndTrees) {
    platform::Registry reg(root_ / "hives");
    // A value that was not set gives an empty result, which differs from a value that is set to an
    // empty string.
    EXPECT_FALSE(reg.Get(RegHive::LocalMachine, "SOFTWARE\\Ohmlab\\VOLT", ""));
    ASSERT_TRUE(reg.Set(RegHive::LocalMachine, "SOFTWARE\\Ohmlab\\VOLT", "", "short"));
    ASSERT_TRUE(reg.Set(RegHive::LocalMachine, "SOFTWARE\\Ohmlab\\VOLTSTU", "PID", "VOLTSTU"));
    ASSERT_TRUE(reg.Set(RegHive::LocalMachine, "SOFTWARE\\Ohmlab\\VOLTSTU\\Shortcuts", "", "0"));
    ASSERT_TRUE(reg.Set(RegHive::ClassesRoot, ".odc", "", "VLS.Document"));
    // Names are found without regard to case; the default value is "".
    EXPECT_EQ(reg.Get(RegHive::LocalMachine, "software\\ohmlab\\voltstu", "pid"), "VOLTSTU");
    EXPECT_EQ(reg.Get(RegHive::LocalMachine, "SOFTWARE\\Ohmlab\\VOLT", ""), "short");
    // The hives are separate: .odc was set under ClassesRoot, so LocalMachine does not find it.
    EXPECT_FALSE(reg.Get(RegHive::LocalMachine, ".odc", ""));
    // Direct children come back by name alone. Shortcuts lies one level deeper, below VOLTSTU, and
    // is not listed.
    EXPECT_EQ(reg.SubKeys(RegHive::LocalMachine, "SOFTWARE\\Ohmlab"),
              (std::vector<std::string>{"VOLT", "VOLTSTU"}));
    EXPECT_TRUE(fs::exists(root_ / "hives/HKEY_LOCAL_MACHINE.ini"));
    EXPECT_TRUE(fs::exists(root_ / "hives/HKEY_CLASSES_ROOT.ini"));

    // A tree goes with its sub-keys; a key sharing its prefix stays.
    ASSERT_TRUE(reg.DeleteTree(RegHive::LocalMachine, "SOFTWARE\\Ohmlab\\VOLT"));
    EXPECT_FALSE(reg.KeyExists(RegHive::LocalMachine, "SOFTWARE\\Ohmlab\\VOLT"));
    EXPECT_TRUE(reg.KeyExists(RegHive::LocalMachine, "SOFTWARE\\Ohmlab\\VOLTSTU\\Shortcuts"));
    ASSERT_TRUE(reg.DeleteTree(RegHive::LocalMachine, "SOFTWARE\\Ohmlab\\VOLTSTU"));
    // Nothing is left below Ohmlab after both trees are deleted, so the parent no longer exists
    // either.
    EXPECT_FALSE(reg.KeyExists(RegHive::LocalMachine, "SOFTWARE\\Ohmlab"));
    // Deleting a tree that is not there counts as success, but a path made of a separator alone
    // names no key below the hive and is refused.
    EXPECT_TRUE(reg.DeleteTree(RegHive::LocalMachine, "SOFTWARE\\Nothing"));
    EXPECT_FALSE(reg.DeleteTree(RegHive::LocalMachine, "\\"));
}

} // namespace
} // namespace voltaria::setup::test
