#include <gtest/gtest.h>

#include "services/online/VersionText.h"

#include <climits>

namespace
{
enum class Kind
{
    accepted,
    unknownProduct,
    invalid
};

struct ReplyCase
{
    const char* reply;
    Kind kind;
    const char* version; // the accepted text
};

Kind kindOf (const VersionText::Reply& reply)
{
    if (std::holds_alternative<VersionText::Accepted> (reply))
        return Kind::accepted;

    return std::holds_alternative<VersionText::UnknownProduct> (reply) ? Kind::unknownProduct : Kind::invalid;
}
} // namespace

TEST (VersionText, ClassifiesRepliesAcceptingOnlyTrimmedVersionNumbers)
{
    const ReplyCase cases[] {
        { "1.1.1", Kind::accepted, "1.1.1" },
        { "1.1.1\n", Kind::accepted, "1.1.1" },
        { "  2 \r\n", Kind::accepted, "2" },
        { "1.10", Kind::accepted, "1.10" },
        { "1.1.0.1", Kind::accepted, "1.1.0.1" },
        { "123456789.0", Kind::accepted, "123456789.0" },
        { "Unknown product", Kind::unknownProduct, "" },
        { "Unknown", Kind::unknownProduct, "" },
        { "\nUnknown product\n", Kind::unknownProduct, "" },
        { "unknown product", Kind::invalid, "" },
        { "", Kind::invalid, "" },
        { "   \n", Kind::invalid, "" },
        { "1.2.3.4.5", Kind::invalid, "" },
        { "1..2", Kind::invalid, "" },
        { "1.", Kind::invalid, "" },
        { ".1", Kind::invalid, "" },
        { "v1.2", Kind::invalid, "" },
        { "1.2 beta", Kind::invalid, "" },
        { "1.2\n3", Kind::invalid, "" },
        { "-1", Kind::invalid, "" },
        { "1234567890", Kind::invalid, "" },
        { "<html><body>1.2.0</body></html>", Kind::invalid, "" },
    };

    for (const auto& c : cases)
    {
        const auto reply = VersionText::classifyReply (juce::String::fromUTF8 (c.reply));
        EXPECT_EQ (kindOf (reply), c.kind) << "reply \"" << c.reply << "\"";

        if (const auto* accepted = std::get_if<VersionText::Accepted> (&reply))
        {
            EXPECT_EQ (accepted->version, juce::String (c.version)) << "reply \"" << c.reply << "\"";
        }
    }
}

TEST (VersionText, ReadsFieldsLikeTheCLibraryAndSaturates)
{
    const std::pair<const char*, int> cases[] {
        { "12", 12 },       { " 12abc", 12 },   { "007", 7 },
        { "-3", -3 },       { "+4", 4 },        { "", 0 },
        { "x1", 0 },        { "- 1", 0 },       { "99999999999", INT_MAX },
        { "-99999999999", INT_MIN },
    };

    for (const auto& [field, value] : cases)
    {
        EXPECT_EQ (VersionText::fieldValue (field), value) << "field \"" << field << "\"";
    }
}

TEST (VersionText, ComparesFieldByFieldWithTheBuild)
{
    struct Case
    {
        const char* stored;
        bool updateAvailable;
        const char* latest;
    };

    const Case cases[] {
        { "1.1.1", true, "1.1.1" },
        { "1.1.0", false, "1.1.0" },
        { "1.1", false, "1.1.0" },       // the build's third field is not looked at
        { "1.1.0.1", true, "1.1.0.1" },  // a field the build lacks counts as 0
        { "1.1.0.0", false, "1.1.0" },
        { "1.10", true, "1.10" },         // numbers, not text
        { "2", true, "2" },
        { "0.9.9", false, "0.9.9" },
        { "1.0.12", false, "1.0.12" },
        { "", false, "1.1.0" },
        { "1..1", false, "1..1" },        // the empty field is 0, older than 1
        { "abc", false, "abc" },          // no digits: older, never announced
        { " 1.2", true, " 1.2" },
    };

    for (const auto& c : cases)
    {
        const auto result = VersionText::compareWithBuild (c.stored, "1.1.0");
        EXPECT_EQ (result.updateAvailable, c.updateAvailable) << "stored \"" << c.stored << "\"";
        EXPECT_EQ (result.latestVersion, juce::String (c.latest)) << "stored \"" << c.stored << "\"";
    }
}
