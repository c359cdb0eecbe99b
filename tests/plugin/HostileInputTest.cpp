// The product's readers of input from outside the process, fed hostile and
// unlucky input through their real paths: the processor's construction with
// such files in the data folder, the host's state call, the share code a
// paste reads and the help documents. They need no display, so the sanitizer
// build runs them too.

#include "plugin/KvlHalyardAudioProcessor.h"

#include "core/presets/ParamManager.h"
#include "core/processor/StateChunk.h"
#include "core/resources/NamedResource.h"
#include "core/settings/BoundedXml.h"
#include "core/settings/DataFolder.h"
#include "core/settings/GlobalSettings.h"
#include "editor/base/ShareCode.h"
#include "overlays/help/HelpResources.h"
#include "tests/common/HostileDocuments.h"
#include "tests/common/FreshSettingsTest.h"
#include "tests/common/TestDataFolder.h"

#include <gtest/gtest.h>

namespace
{
using P = KvlHalyardAudioProcessor;

struct QuietLogger : juce::Logger
{
    QuietLogger() { juce::Logger::setCurrentLogger (this); }
    ~QuietLogger() override { juce::Logger::setCurrentLogger (nullptr); }
    void logMessage (const juce::String& message) override { lines.add (message); }
    juce::StringArray lines;
};

std::vector<juce::String> valueTexts (P& processor)
{
    std::vector<juce::String> texts;
    auto& controller = processor.getParamController();
    for (int i = 0; i < controller.getParameters().size(); ++i)
        texts.push_back (controller.getParameters()[i].getText());
    return texts;
}

void writeFile (const juce::String& name, const std::string& bytes)
{
    ASSERT_TRUE (DataFolder::ensureExists());
    const auto file = DataFolder::getFile (name);
    ASSERT_TRUE (file.deleteFile() && file.create().wasOk());
    ASSERT_TRUE (file.appendData (bytes.data(), bytes.size()));
}

class HostileInput : public FreshSettingsTest
{
protected:
    QuietLogger log;
};

// A share code as the editor writes it, with the preset name a share dialog adds.
std::string shareCodeOf (P& processor)
{
    const auto code = ShareCode::write (processor.getParamController(), "KVLBrackwater");
    return code.replaceFirstOccurrenceOf ("<KVLBrackwater ", "<KVLBrackwater _preset_name=\"Mine\" ").toStdString();
}
} // namespace

//==============================================================================
TEST_F (HostileInput, TheProductComesUpWithDeepSettingsFilesInTheDataFolder)
{
    // What a first start in an empty data folder gives.
    const auto factory = [] { P first; return valueTexts (first); }();
    TestDataFolder::makeFresh();

    // As a bad import or a damaged disk leaves them: 200,000 levels, 1.2 MB each.
    const auto deep = HostileDocuments::nested ("SableMoorLabs", 200000);
    writeFile ("KVL Brackwater.conf", deep);
    writeFile ("global.conf", deep);

    {
        P processor;
        EXPECT_EQ (processor.getCurrentProgram(), 0);
        EXPECT_EQ (valueTexts (processor), factory);
        EXPECT_EQ (processor.getGlobalParams().getIntValue (GlobalParamList::sliderMode), 0);
    }

    // Both sets of bad bytes are still on disk: one moved aside, one untouched.
    const auto aside = DataFolder::getFolder().findChildFiles (juce::File::findFiles, false, "KVL Brackwater.conf.*.bak");
    ASSERT_EQ (aside.size(), 1);
    EXPECT_TRUE (HostileDocuments::fileBytes (aside[0]) == deep);
    EXPECT_TRUE (HostileDocuments::fileBytes (DataFolder::getFile ("global.conf")) == deep);
    EXPECT_TRUE (log.lines.joinIntoString ("\n").contains ("nested deeper than 64 levels"));

    // The next instance starts from the fresh file.
    P next;
    EXPECT_EQ (next.getCurrentProgram(), 0);
}

//==============================================================================
TEST_F (HostileInput, ARefusedStateKeepsTheSessionsValuesAndConvertsNothing)
{
    P processor;
    auto& controller = processor.getParamController();
    processor.setCurrentProgram (3);
    controller.setParameterWithUndo (P::freq, controller.getParameters()[P::freq].normalise (95.0));
    const auto before = valueTexts (processor);

    // An old state that would be converted, spoiled each way but the root.
    const std::string old = "<KVLBrackwater freq=\"90.0\" filterEnergyFactor=\"10\"/>";

    for (const auto& c : HostileDocuments::spoiled ("KVLBrackwater", old, BoundedXml::stateChunk.maxBytes))
    {
        if (c.what == "wrong root")
            continue;

        SCOPED_TRACE (c.what);
        const auto chunk = HostileDocuments::stateChunk (c.bytes);
        processor.setStateInformation (chunk.data(), (int) chunk.size());
        EXPECT_EQ (valueTexts (processor), before);
        EXPECT_EQ (processor.getCurrentProgram(), 3);
    }

    // The same state whole is restored and converted.
    const auto chunk = HostileDocuments::stateChunk (old);
    processor.setStateInformation (chunk.data(), (int) chunk.size());
    EXPECT_EQ (controller.getParameters()[P::freq].getText(), "90.0");
    EXPECT_EQ (controller.getParameters()[P::filterEnergyFactorNew].getText(), "10.0");
}

TEST_F (HostileInput, MutatedStatesAreRestoredOrLeaveEveryValue)
{
    P source;
    source.setCurrentProgram (5);
    juce::MemoryBlock valid;
    source.getStateInformation (valid);

    P processor;
    HostileDocuments::Mutator mutator (std::string (static_cast<const char*> (valid.getData()), valid.getSize()), 3);

    for (int i = 0; i < 500; ++i)
    {
        processor.setCurrentProgram (2);
        const auto before = valueTexts (processor);
        const auto chunk = mutator.next();
        processor.setStateInformation (chunk.data(), (int) chunk.size());

        if (std::holds_alternative<BoundedXml::Refusal> (StateChunk::decode (chunk.data(), (int) chunk.size())))
        {
            EXPECT_EQ (valueTexts (processor), before) << i;
        }

        for (int p = 0; p < P::numParameters; ++p)
        {
            const auto& parameter = processor.getParamController().getParameters()[p];
            EXPECT_TRUE (parameter.getValue() >= parameter.getMinimum() && parameter.getValue() <= parameter.getMaximum()) << i;
        }
    }
}

//==============================================================================
TEST_F (HostileInput, OnlyAShareCodeWithinTheLimitsIsRead)
{
    P processor;
    const auto& controller = processor.getParamController();
    const auto valid = shareCodeOf (processor);
    ASSERT_TRUE (ShareCode::read (valid, controller, "KVLBrackwater").has_value());

    // Any program may leave these on the clipboard; 60,000 levels is 360 KB.
    auto cases = HostileDocuments::spoiled ("KVLBrackwater", valid, BoundedXml::shareCode.maxBytes);
    cases.push_back ({ "deep within the size limit", HostileDocuments::nested ("KVLBrackwater", 10000) });
    cases.push_back ({ "60,000 levels", HostileDocuments::nested ("KVLBrackwater", 60000) });
    cases.push_back ({ "deep after a valid code", valid.substr (0, valid.size() - 2) + ">" + HostileDocuments::nested ("a", 60000).substr (3) });

    for (const auto& c : cases)
        EXPECT_FALSE (ShareCode::read (juce::String::fromUTF8 (c.bytes.data(), (int) c.bytes.size()), controller, "KVLBrackwater").has_value())
            << c.what;
}

TEST_F (HostileInput, MutatedShareCodesGiveValuesInRangeOrNothing)
{
    P processor;
    const auto& controller = processor.getParamController();
    HostileDocuments::Mutator mutator (shareCodeOf (processor), 17);
    int read = 0;

    for (int i = 0; i < 3000; ++i)
    {
        const auto text = mutator.next();
        const auto values = ShareCode::read (juce::String::fromUTF8 (text.data(), (int) text.size()), controller, "KVLBrackwater");

        if (! values.has_value())
            continue;

        ++read;
        for (const auto& [index, normalised] : values->values)
        {
            EXPECT_TRUE (index >= 0 && index < P::numParameters) << i;
            EXPECT_TRUE (normalised >= 0.0f && normalised <= 1.0f) << i;
        }
    }

    EXPECT_GT (read, 100);
}

//==============================================================================
TEST_F (HostileInput, AnEmptyOrBinaryUserHelpFileIsReportedAsBroken)
{
    const auto valid = std::string (R"({"help": {"mix": {"title": "Mine", "description": "d"}}})");
    auto cases = HostileDocuments::spoiled ("help", valid, (std::size_t) HelpResources::maxUserFileBytes);
    cases.push_back ({ "starts with a zero byte", std::string (1, '\0') + valid });
    cases.push_back ({ "blank", "\r\n  \t" });
    cases.push_back ({ "deep JSON", std::string (200000, '[') + std::string (200000, ']') });

    for (const auto& c : cases)
    {
        if (c.what == "deep" || c.what == "wrong root")
            continue; // XML shapes: a JSON file of that text is merely broken, tested as "cut"

        SCOPED_TRACE (c.what);
        writeFile ("KVL Brackwater_help.json", c.bytes);
        const auto resources = HelpResources::load ("KVL Brackwater");
        ASSERT_TRUE (resources.getUserFileError().has_value());
        EXPECT_EQ (resources.lookup ("mix")->title, "Mix") << "the shipped text stays";
    }

    writeFile ("KVL Brackwater_help.json", valid);
    EXPECT_EQ (HelpResources::load ("KVL Brackwater").lookup ("mix")->title, "Mine");
}

TEST_F (HostileInput, HelpFilesShapedToStallTheJsonReaderAreRefusedBeforeItRuns)
{
    // An object whose members are named from count names from firstName on,
    // as a help file's "help" object would hold them; names in base 62, so
    // that 131,000 of them fit in a megabyte.
    const auto objectOf = [] (int count, int firstName = 0)
    {
        static const char digits[] = "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";
        std::string text = "{";

        for (int i = 0; i < count; ++i)
        {
            text += i > 0 ? ",\"" : "\"";

            for (int n = firstName + i; n > 0 || text.back() == '"'; n /= 62)
                text += digits[n % 62];

            text += "\":0";
        }

        return text + "}";
    };

    const auto helpOf = [] (const std::string& inner) { return "{\"help\": " + inner + "}"; };

    // Many small objects that between them use count different names.
    const auto namesInSmallObjects = [&] (int count)
    {
        std::string list = "[";

        for (int i = 0; i < count; i += 10)
        {
            list += i > 0 ? "," : "";
            list += objectOf (10, i);
        }

        return helpOf ("{\"mix\": " + list + "]}");
    };

    const struct
    {
        const char* what;
        std::string text;
        const char* error; // nothing when it is read
    } cases[] = {
        // JUCE's reader took seconds over this on every switch of help on.
        { "131,000 members in one object, just under 1 MB", helpOf (objectOf (131000)), "The file is larger than 256 KB." },
        { "30,000 members in one object, within the size limit", helpOf (objectOf (30000)),
          "An object has more than 256 members." },
        { "257 members in one object", helpOf (objectOf (257)), "An object has more than 256 members." },
        { "256 members in one object", helpOf (objectOf (256)), nullptr },
        { "1010 names in small objects", namesInSmallObjects (1010), "The file uses more than 1000 different member names." },
        // With "help" and "mix", 992 names.
        { "990 names in small objects", namesInSmallObjects (990), nullptr },
        { "65 levels", std::string (65, '[') + std::string (65, ']'), "Objects and arrays are nested more than 64 levels deep." },
    };

    ASSERT_LT (cases[0].text.size(), std::size_t (1) << 20);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        writeFile ("KVL Brackwater_help.json", c.text);
        const auto resources = HelpResources::load ("KVL Brackwater");

        if (c.error != nullptr)
            EXPECT_EQ (resources.getUserFileError(), juce::String (c.error));
        else
            EXPECT_FALSE (resources.getUserFileError().has_value()) << *resources.getUserFileError();

        EXPECT_EQ (resources.lookup ("mix")->title, "Mix");
    }
}

TEST_F (HostileInput, MutatedHelpDocumentsAreReadOrReported)
{
    const auto file = HelpResources::getUserFile ("KVL Brackwater");
    HostileDocuments::Mutator json (R"({"help": {"mix": {"title": "Mine", "description": "a\nb"}, "slope": {"title": "S"}}})", 23);

    for (int i = 0; i < 1000; ++i)
    {
        const auto text = json.next();
        writeFile (file.getFileName(), text);
        const auto user = HelpResources::readUserFile (file);
        EXPECT_TRUE (user.error.has_value() || user.value.isObject() || user.value.isArray() || user.value.isVoid()) << i;
    }

    // The XML documents ship embedded; their reader is bounded all the same.
    int size = 0;
    const auto* data = static_cast<const char*> (getNamedResource ("defaultHelp_xml", size));
    ASSERT_NE (data, nullptr);
    HostileDocuments::Mutator xml (std::string (data, (std::size_t) size), 31);

    for (int i = 0; i < 1000; ++i)
    {
        const auto text = xml.next();
        HelpResources resources;
        auto parsed = BoundedXml::parseBytes (text.data(), text.size(), BoundedXml::helpXml);
        resources.addXmlSource (BoundedXml::takeElement (parsed));
        const auto found = resources.lookup ("undoRedo");
        EXPECT_TRUE (! found.has_value() || found->title.isNotEmpty()) << i;
    }
}
