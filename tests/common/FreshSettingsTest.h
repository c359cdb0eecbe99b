#pragma once

#include "core/settings/GlobalSettings.h"
#include "tests/common/TestDataFolder.h"

#include <gtest/gtest.h>

// For tests of what is read from and written to the data folder: each test
// starts on a new, empty data folder, with no shared settings left over from
// an earlier test (they are read again from the new folder when next asked
// for), and lets them go when it ends.
class FreshSettingsTest : public ::testing::Test
{
protected:
    void SetUp() override { freshSettings(); }
    void TearDown() override { GlobalSettings::release(); }

    // A new, empty data folder; the shared settings are read from it anew.
    static void freshSettings()
    {
        TestDataFolder::makeFresh();
        GlobalSettings::release();
    }
};
