/*
 * Tests how help texts are built from embedded XML and JSON documents plus an optional per-product
 * user JSON file, and how a lookup by key chooses among them. HelpResources::load builds the full
 * set for a product and keeps any user-file problem in getUserFileError. addXmlSource and
 * addJsonSource let a test stack sources by hand. The expectations fix the rules: later sources
 * override earlier ones, XML keys match in any case but JSON keys only exactly, and a broken or
 * odd user file is reported while the shipped texts remain. Every test starts from an empty data
 * folder.
 */
#include <gtest/gtest.h>

#include "overlays/help/HelpKeys.h"
#include "overlays/help/HelpResources.h"
#include "tests/common/TestDataFolder.h"

#include "core/resources/NamedResource.h"

namespace
{
// One expected entry: the key passed to lookup, and the title and description the shipped sources
// must give for it.
struct ShippedText
{
    const char* key;
    const char* title;
    const char* description;
};

// Every text that ships, as the user sees it.
const ShippedText shippedTexts[] = {
    { "abStates", "A/B States",
      "A/B allows to switch between two parameter states, i.e. quickly compare alternative control settings.\n\r"
      "A>B or B<A copies one state to another." },
    { "help", "Inline Help Tooltips",
      "Shows detailed information tooltips for all elements of the user interface.\n\rHover the mouse cursor over "
      "the control of interest to show additional information. Clicking the help button again hides the tooltips." },
    { "presetManagement", "Preset management",
      "Preset list. Alternatively, up/down buttons can be used to cycle through the list.\n\rRight click to open a "
      "context menu with advanced management options for creation of user defined presets, overwriting the default "
      "preset, and more." },
    { "settings", "Preferences",
      "The preferences dialog offers access to various preferences, data import/export, version info, and more." },
    { "undoRedo", "Undo/Redo",
      "The undo/redo buttons allow to navigate previous control states. A detailed description of the event is "
      "shown in a tooltip.\n\rNote: Certain controls are not being tracked by the undo history (e.g. \"Bypass\")." },
    { "fullscreen", "FullScreen Mode",
      "Enters/Exits fullscreen mode. Fullscreen mode can also be closed via the ESC key." },
    { "display", "Filter Magnitude Display",
      "The thick curve represents the filter's magnitude response over the stereo DIFFERENCE channel.\nInput and "
      "output (stereo difference) spectra appear in X-Ray style, if enabled. The estimated level of DC content is "
      "shown left hand of the display.\n\nThe display can be clicked to freeze the animation and show a pointing "
      "crosshair for detailed inspection of the spectrum." },
    { "resize", "Plugin Window Resize", "Resizes the plugin window" },
    { "resizeH", "Plugin Window Resize", "Resizes the plugin window" },
    { "resizeV", "Plugin Window Resize", "Resizes the plugin window" },
    { "frequency", "Frequency",
      "Controls the highpass filter cutoff frequency, specified as the point at which the filter reaches -3.0dB of "
      "attenuation." },
    { "slope", "Slope", "Controls filter slope." },
    { "mix", "Mix", "Dry/Wet control" },
    { "tilt", "RIAA Tilt",
      "Uses disc placement weighting for the analyzers, so that the spectra shown on screen represent groove depth "
      "(i.e. its vertical movement). This perspective has use in the vinyl production context." },
    { "dc", "DC Level Indicator",
      "Estimates the DC level in the input. Note that the detection of DC in finite length signals is somewhat "
      "limited, it can produce false positives." },
    { "min", "Minimum Phase",
      "Switches the main filter to minimum phase operation. In this mode, latency is zero, but phase distortion is "
      "introduced in dependence of the filter's frequency magnitude curve (with sharper curves generating sharper "
      "phase distortion)." },
    { "lin", "Linear Phase",
      "Switches the main filter to linear phase operation. This mode introduces some latency, but phase distortion "
      "is linear vs frequency." },
    { "dynamic", "Dynamic Bump",
      "Activates a dynamic bump in the SUM channel. The mechanism attempts to compensate for the energy otherwise "
      "lost by filtering. The bump size grows with the amount of LF being removed." },
    { "odd", "Exciter: Odd Harmonics",
      "Replaces the low frequency content removed by the filter with an odd numbered harmonic series. Generated from "
      "the DIFFERENCE channel, these partials are added to the SUM channel." },
    { "even", "Exciter: Even Harmonics",
      "Replaces the low frequency content removed by the filter with an even numbered harmonic series. Generated "
      "from the DIFFERENCE channel, these partials are added to the SUM channel." },
    { "reflect", "Reflect",
      "Uses a short delay to reflect and repeat the stereo information (removed by the filter) into the SUM channel. "
      "This relies on the Haas effect, fusing these short low level repetitions into single events." },
    { "width", "Stereo Difference Gain",
      "Controls the level of the stereo difference channel. This allows to control the wideband stereo width." },
    { "energy", "Energy Compensation",
      "Scales the energy compensation produced by the Bump, Even and Odd harmonic generators." },
    { "correlation", "Phase Correlation Meter",
      "Shows the phase correlation between left and right channels (over the full signal bandwidth).\n\nPositive "
      "stereo correlation approaches +1. It shows both channels are very similar to each other, have equal "
      "polarity.\n\nNegative correlation approaches -1. In this case both channels mirror each other: Similar, but "
      "with inverse polarity. The signal will tend to disappear when summed to mono.\n\nA lack of correlation tends "
      "towards 0. It indicates that channels are largely unrelated to each other." },
    { "bypassall", "Bypass All", "Bypasses all KVL Brackwater instances." },
    { "bypass", "Bypass", "Bypasses all audio processing." },
    { "resizeHandle", "Resize Handle", "Drag this handle to resize the plugin window." },
    { "analyzerIn", "Analyser: Input", "Shows the input spectrum." },
    { "analyzerOut", "Analyser: Output", "Shows the output spectrum." },
};

// The user file is resolved from this name, and AnEditedUserFileTakesEffectOnTheNextLoad checks
// the resulting file name.
const juce::String product { "KVL Brackwater" };

// getNamedResource reports the size through its reference argument and returns null for an unknown
// name, which yields an empty string. The bytes are decoded as UTF-8 using that size, so they need
// no terminating zero.
juce::String resourceText (const char* name)
{
    int size = 0;
    const auto* data = static_cast<const char*> (getNamedResource (name, size));
    return data != nullptr ? juce::String::fromUTF8 (data, size) : juce::String();
}

// Each test gets an empty data folder; writeUserFile puts the user's help file into it.
class HelpResourcesTest : public ::testing::Test
{
protected:
    // With no user file present, load sees only the shipped documents unless the test writes one.
    void SetUp() override { TestDataFolder::makeFresh(); }

    // The parent folder is created first because a fresh data folder may not contain it. The file
    // is returned so callers can inspect it.
    static juce::File writeUserFile (const juce::String& text)
    {
        auto file = HelpResources::getUserFile (product);
        file.getParentDirectory().createDirectory();
        file.replaceWithText (text);
        return file;
    }

    // Writes the bytes exactly as given, so tests can place zero bytes, byte-order marks or
    // non-UTF-8 text in the user file.
    static juce::File writeUserBytes (const void* data, size_t size)
    {
        auto file = HelpResources::getUserFile (product);
        file.getParentDirectory().createDirectory();

        // replaceWithData deletes the file for no data: an empty file is created.
        if (size == 0)
            EXPECT_TRUE (file.deleteFile() && file.create().wasOk());
        else
            file.replaceWithData (data, size);

        // The file must really exist, so the empty cases test an empty file and not a missing one,
        // which load accepts without an error.
        EXPECT_TRUE (file.existsAsFile());
        return file;
    }
};
} // namespace

TEST_F (HelpResourcesTest, EveryShippedKeyShowsItsTitleAndDescription)
{
    const auto resources = HelpResources::load (product);
    EXPECT_FALSE (resources.getUserFileError().has_value());

    // The table has 29 keys while help_json holds 24, so at least five of these lookups are
    // answered by another shipped document.
    for (const auto& shipped : shippedTexts)
    {
        const auto text = resources.lookup (shipped.key);
        ASSERT_TRUE (text.has_value()) << shipped.key;
        EXPECT_EQ (text->title, juce::String::fromUTF8 (shipped.title)) << shipped.key;
        EXPECT_EQ (text->description, juce::String::fromUTF8 (shipped.description)) << shipped.key;
        // No shipped title is the blind marker, so every shipped entry is visible.
        EXPECT_FALSE (text->isBlind()) << shipped.key;
    }
}

TEST_F (HelpResourcesTest, EmbeddedDocumentsHaveTheirShippedForm)
{
    // 73 bytes: the closing tag ends the document without a line break.
    EXPECT_EQ (resourceText ("help_xml"),
               "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<helpResources>\r\n</helpResources>");

    // The older framework texts: the same five keys, overridden by the JSON document.
    auto framework = juce::parseXML (resourceText ("defaultHelp_xml"));
    ASSERT_NE (framework, nullptr);
    EXPECT_EQ (framework->getTagName(), "helpResources");
    const std::pair<const char*, const char*> older[] = { { "undoRedo", "Undo/Redo" },
                                                          { "presetManagement", "Preset management" },
                                                          { "abStates", "A/B States" },
                                                          { "settings", "Settings" },
                                                          { "help", "Dynamic help mode" } };
    // The settings and help titles here differ from the JSON ones, which is how KeyLookupRules can
    // tell which source answered.
    ASSERT_EQ (framework->getNumChildElements(), 5);

    for (const auto& [key, title] : older)
    {
        const auto* entry = framework->getChildByName (key);
        ASSERT_NE (entry, nullptr) << key;
        EXPECT_EQ (entry->getStringAttribute ("title"), title);
        // The XML bodies use CRLF line breaks, unlike the "\n\r" sequences in the shipped JSON
        // texts above.
        EXPECT_TRUE (entry->getAllSubText().contains ("\r\n")) << key;
    }

    // Both JSON documents must parse and hold a "help" object, the only shape from which
    // addJsonSource takes entries.
    for (const auto* name : { "help_json", "defaultHelp_json" })
    {
        juce::var document;
        ASSERT_TRUE (juce::JSON::parse (resourceText (name), document).wasOk()) << name;
        EXPECT_NE (document["help"].getDynamicObject(), nullptr) << name;
    }

    // help_json's help object holds 24 keys; adding or removing one changes this count.
    EXPECT_EQ (juce::JSON::parse (resourceText ("help_json"))["help"].getDynamicObject()->getProperties().size(), 24);
}

TEST_F (HelpResourcesTest, KeyLookupRules)
{
    // Each user entry has a different irregular shape: a missing description, a non-object value,
    // a missing title, the blind marker, an empty title, and a numeric title with a null
    // description.
    writeUserFile (R"({ "help": {
        "slope": { "title": "My slope" },
        "mix": "not an object",
        "width": { "description": "no title here" },
        "bypass": { "title": "*BLIND*", "description": "" },
        "dc": { "title": "", "description": "emptied" },
        "energy": { "title": 42, "description": null }
    } })");
    const auto resources = HelpResources::load (product);
    // None of these shapes counts as a file error; each is handled entry by entry.
    ASSERT_FALSE (resources.getUserFileError().has_value());

    struct Case
    {
        const char* key;
        bool found;
        const char* title;
        const char* description;
    };

    // A null title or description in a case means that field is not checked, and found false means
    // lookup must return nothing.
    const Case cases[] = {
        // The XML documents match whatever the case; the older XML text shows
        // because no JSON entry has this spelling.
        { "UNDOREDO", true, "Undo/Redo", nullptr },
        { "Settings", true, "Settings", nullptr },
        // The JSON documents only match the exact case.
        { "Frequency", false, nullptr, nullptr },
        { "analyserIn", false, nullptr, nullptr },
        { "analyzerIn", true, "Analyser: Input", "Shows the input spectrum." },
        { "settings", true, "Preferences", nullptr },
        // The user's file wins over everything that ships.
        { "slope", true, "My slope", "Error: description" },
        { "width", true, "Error: title", "no title here" },
        { "mix", true, "Mix", "Dry/Wet control" },
        { "bypass", true, "*BLIND*", "" },
        { "energy", true, "42", "" },
        // An empty title takes the key's help away.
        { "dc", false, nullptr, nullptr },
        { "frequency", true, "Frequency", nullptr },
        { "noSuchKey", false, nullptr, nullptr },
        { "", false, nullptr, nullptr },
    };

    for (const auto& c : cases)
    {
        const auto text = resources.lookup (c.key);
        ASSERT_EQ (text.has_value(), c.found) << c.key;

        if (! c.found)
            continue;

        // Worked through: slope has only a user title, so its description becomes "Error:
        // description", and width likewise gets "Error: title". Mix's non-object value is passed
        // over, so the shipped text shows. Energy's number 42 becomes the string "42" and its null
        // description an empty string.
        EXPECT_EQ (text->title, c.title) << c.key;

        if (c.description != nullptr)
        {
            EXPECT_EQ (text->description, c.description) << c.key;
        }
    }

    // The blind marker stays as the title and is reported by isBlind; an ordinary user title is
    // not.
    EXPECT_TRUE (resources.lookup ("bypass")->isBlind());
    EXPECT_FALSE (resources.lookup ("slope")->isBlind());
}

TEST_F (HelpResourcesTest, LaterSourcesOverrideEarlierOnesAndXmlEntriesAreReadDefensively)
{
    // A default-constructed HelpResources starts with no sources, so only what this test adds can
    // answer.
    HelpResources resources;
    // Alpha and alpha differ only in case inside one XML source, so they compete for the same key.
    // The bare element has no body and the untitled element has no title attribute.
    resources.addXmlSource (juce::parseXML (R"(<helpResources>
        <Alpha title="first"><![CDATA[one)" "\r\n" R"(two]]></Alpha>
        <alpha title="second"><![CDATA[ignored]]></alpha>
        <bare title="no body"/>
        <untitled><![CDATA[text]]></untitled>
    </helpResources>)"));
    // beta appears here in XML and again in the JSON added next, so the later source must win.
    resources.addXmlSource (juce::parseXML ("<helpResources><beta title=\"xml\"><![CDATA[x]]></beta></helpResources>"));
    resources.addJsonSource (juce::JSON::parse (R"({"help": {"beta": {"title": "json 1", "description": "d1"},
                                                              "gamma": {"title": "json 1", "description": "d1"}}})"));
    resources.addJsonSource (juce::JSON::parse (R"({"help": {"gamma": {"title": "json 2", "description": "d2"}}})"));
    // These last three sources are malformed: the help value is not an object, the document is a
    // bare string, or the var is empty. Each must add nothing and disturb no earlier entry.
    resources.addJsonSource (juce::JSON::parse (R"({"help": ["not", "an", "object"]})"));
    resources.addJsonSource (juce::var ("a bare string"));
    resources.addJsonSource ({});

    // Both spellings resolve to the first element, Alpha. The later alpha in the same document
    // does not replace it, and case-insensitive matching lets ALPHA find it.
    EXPECT_EQ (resources.lookup ("ALPHA")->title, "first");
    // The CDATA body keeps its CRLF exactly.
    EXPECT_EQ (resources.lookup ("alpha")->description, "one\r\ntwo");
    EXPECT_EQ (resources.lookup ("bare")->title, "no body");
    EXPECT_EQ (resources.lookup ("bare")->description, "");
    // A missing title attribute is replaced by a warning text instead of the entry being dropped.
    EXPECT_EQ (resources.lookup ("untitled")->title, "Warning: Missing headline");
    EXPECT_EQ (resources.lookup ("beta")->title, "json 1");
    EXPECT_EQ (resources.lookup ("beta")->description, "d1");
    // Between two JSON sources, the later one wins for gamma.
    EXPECT_EQ (resources.lookup ("gamma")->title, "json 2");
    EXPECT_FALSE (resources.lookup ("delta").has_value());
}

TEST_F (HelpResourcesTest, BrokenUserFilesReportWhyAndLoadingGoesOn)
{
    struct Case
    {
        const char* name;
        std::string bytes;
        const char* errorContains;
    };

    // Ten thousand opening brackets followed by as many closing ones: the brackets balance, but
    // the depth must be rejected with a message mentioning nesting.
    const std::string deep = std::string (10000, '[') + std::string (10000, ']');
    // The too-large case appends maxUserFileBytes spaces to a valid 12-byte document, so the file
    // is over the limit by 12 bytes even though its JSON would parse.
    const Case cases[] = {
        { "syntax", R"({ "help": { "slope": { "title": "x", } )", "error" },
        { "not an object", "\"just text\"", "Expected '{' or '['" },
        { "deep nesting", deep, "nested" },
        { "too large", "{\"help\": {}}" + std::string ((size_t) HelpResources::maxUserFileBytes, ' '), "larger" },
        // The JSON reader takes no text, and text cut at a zero byte, for an empty document.
        { "empty", "", "empty" },
        { "blank", " \r\n\t", "empty" },
        { "starts with a zero byte", std::string (1, '\0') + "{\"help\": {}}", "binary" },
        { "a zero byte", "{\"help\": {}}" + std::string (1, '\0') + "garbage", "binary" },
        { "one zero byte", std::string (1, '\0'), "binary" },
        { "UTF-16 with a zero character", std::string ("\xff\xfe{\0\0\0}\0", 8), "binary" },
    };

    for (const auto& c : cases)
    {
        // Each case starts from a fresh folder, so the file from the previous case cannot be read
        // instead.
        TestDataFolder::makeFresh();
        writeUserBytes (c.bytes.data(), c.bytes.size());
        const auto resources = HelpResources::load (product);

        ASSERT_TRUE (resources.getUserFileError().has_value()) << c.name;
        EXPECT_TRUE (resources.getUserFileError()->contains (c.errorContains))
            << c.name << ": " << resources.getUserFileError()->toStdString();
        // The shipped texts are still there.
        EXPECT_EQ (resources.lookup ("slope")->title, "Slope") << c.name;
        EXPECT_EQ (resources.lookup ("settings")->title, "Preferences") << c.name;
    }
}

TEST_F (HelpResourcesTest, UserFilesThatAreMissingOrAFolderAreSkippedQuietly)
{
    // Loads and expects no error and the shipped slope title intact.
    const auto checkQuiet = [] (const char* name)
    {
        const auto resources = HelpResources::load (product);
        EXPECT_FALSE (resources.getUserFileError().has_value()) << name;
        EXPECT_EQ (resources.lookup ("slope")->title, "Slope") << name;
    };

    // The fresh data folder has no user file yet.
    checkQuiet ("missing");

    HelpResources::getUserFile (product).deleteFile();
    // A folder in place of the user file must also be passed over without an error.
    HelpResources::getUserFile (product).createDirectory();
    checkQuiet ("folder");
}

TEST_F (HelpResourcesTest, UserFilesInUtf16Utf8AndWindows1252AreRead)
{
    const auto json = juce::String::fromUTF8 ("{\"help\": {\"slope\": {\"title\": \"Pente \xc3\xa9\", \"description\": \"d\"}}}");

    juce::MemoryOutputStream utf16;
    // writeShort writes little-endian, so 0xfeff becomes the UTF-16LE byte-order mark. Each
    // character then takes one 16-bit unit, which is enough because every character here lies in
    // the Basic Multilingual Plane.
    utf16.writeShort ((short) 0xfeff);
    for (auto p = json.getCharPointer(); ! p.isEmpty(); ++p)
        utf16.writeShort ((short) *p);

    juce::MemoryOutputStream utf8;
    // The UTF-8 byte-order mark precedes the same JSON text.
    utf8.write ("\xef\xbb\xbf", 3);
    utf8 << json;

    juce::MemoryOutputStream windows1252;
    // This version has no byte-order mark, and its accented letter is a single byte that is not
    // valid UTF-8 on its own. The expected title therefore matches only if the bytes are read as
    // Windows-1252.
    windows1252 << "{\"help\": {\"slope\": {\"title\": \"Pente \xe9\", \"description\": \"d\"}}}";

    for (auto* stream : { &utf16, &utf8, &windows1252 })
    {
        // Each round overwrites the one user file, so each load reads only the current encoding.
        writeUserBytes (stream->getData(), stream->getDataSize());
        const auto resources = HelpResources::load (product);
        ASSERT_FALSE (resources.getUserFileError().has_value());
        EXPECT_EQ (resources.lookup ("slope")->title, juce::String::fromUTF8 ("Pente \xc3\xa9"));
    }
}

TEST_F (HelpResourcesTest, AnEditedUserFileTakesEffectOnTheNextLoad)
{
    writeUserFile (R"({"help": {"mix": {"title": "First", "description": ""}}})");
    // Each load reads the file anew, and its result keeps the texts it read, so first still says
    // "First" after the file changes.
    const auto first = HelpResources::load (product);
    writeUserFile (R"({"help": {"mix": {"title": "Second", "description": ""}}})");
    const auto second = HelpResources::load (product);

    EXPECT_EQ (first.lookup ("mix")->title, "First");
    EXPECT_EQ (second.lookup ("mix")->title, "Second");
    // The user file is named after the product with a "_help.json" suffix and sits in a fixed
    // parent folder.
    EXPECT_EQ (HelpResources::getUserFile (product).getFileName(), "KVL Brackwater_help.json");
    EXPECT_EQ (HelpResources::getUserFile (product).getParentDirectory().getFileName(), "Sable Moor Labs");
}
