/*
 * Checks that the data folder in use carries the tests' own name prefix.
 */
#include <gtest/gtest.h>
#include "tests/common/TestDataFolder.h"

TEST (TestEnvironment, DataFolderIsPrivate)
{
    EXPECT_NE (TestDataFolder::current().find ("brackwater-test-"), std::string::npos);
}
