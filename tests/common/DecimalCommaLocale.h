#pragma once

#include <gtest/gtest.h>

#include <clocale>
#include <string>

// Switches LC_NUMERIC to a decimal-comma locale for one test, as some hosts
// do, and back afterwards. A machine without such a locale fails the test
// (scripts/bootstrap.sh test makes de_DE.UTF-8).
class DecimalCommaLocale : public ::testing::Test
{
protected:
    void SetUp() override
    {
        previous = std::setlocale (LC_NUMERIC, nullptr);

        for (const char* candidate : { "de_DE.UTF-8", "de_DE.utf8", "de_DE", "fr_FR.UTF-8", "fr_FR.utf8" })
            if (std::setlocale (LC_NUMERIC, candidate) != nullptr)
                return;

        FAIL() << "no decimal-comma locale installed (scripts/bootstrap.sh test makes de_DE.UTF-8)";
    }

    void TearDown() override
    {
        std::setlocale (LC_NUMERIC, previous.c_str());
    }

    std::string previous;
};
