// Test entry point: the test environment, then every test.
#include "testsupport/testenv.h"

#include <gtest/gtest.h>

int main(int argc, char** argv) {
    testsupport::PrepareTestEnvironment();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
