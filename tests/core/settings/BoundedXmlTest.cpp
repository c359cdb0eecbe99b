#include <gtest/gtest.h>

#include "core/resources/NamedResource.h"
#include "core/settings/BoundedXml.h"
#include "core/settings/XmlFileFormat.h"
#include "tests/common/HostileDocuments.h"
#include "tests/common/TestDataFolder.h"

#include <filesystem>

// The bounded reader: every document from outside the process passes it
// before JUCE's recursive reader sees it.

namespace
{
using namespace HostileDocuments;

BoundedXml::Result parse (const std::string& bytes, const BoundedXml::Limits& limits = BoundedXml::settingsFile)
{
    return BoundedXml::parseBytes (bytes.data(), bytes.size(), limits);
}

juce::String reasonOf (const BoundedXml::Result& result)
{
    const auto* refusal = BoundedXml::getRefusal (result);
    return refusal != nullptr ? refusal->reason : juce::String ("<parsed>");
}

const juce::XmlElement* elementOf (const BoundedXml::Result& result)
{
    const auto* element = std::get_if<std::unique_ptr<juce::XmlElement>> (&result);
    return element != nullptr ? element->get() : nullptr;
}

// A settings file as the plug-in writes it, with the texts that need escaping.
std::unique_ptr<juce::XmlElement> makeSettingsDocument()
{
    auto root = std::make_unique<juce::XmlElement> (XmlFileFormat::rootTag);
    root->createNewChildElement ("rendering")->setAttribute ("always_highest_quality", "no");
    root->createNewChildElement ("ui_scale")->setAttribute ("scale", "1.25");
    auto* presets = root->createNewChildElement ("presets");

    for (int i = 0; i < 30; ++i)
    {
        auto* preset = presets->createNewChildElement ("preset");
        preset->setAttribute ("_No_", 1000 + i);
        preset->setAttribute ("_Name_", "Bass & \"Sub\" <" + juce::String (i) + "> 'x'\r\nline\ttab");
        preset->setAttribute ("freq", "120.0");
        preset->createNewChildElement ("logical")->setAttribute ("freq", 120.0);
    }

    root->createNewChildElement ("note")->addTextElement (juce::String::fromUTF8 ("text \xc3\xa9 & <more>"));
    return root;
}

std::string bytesOf (const juce::String& text)
{
    return text.toStdString();
}
} // namespace

TEST (BoundedXml, ReadsEveryDocumentThePlugInWritesAsJuceWouldRead)
{
    const auto document = makeSettingsDocument();

    const juce::String texts[] = {
        XmlFileFormat::toText (*document),                                                 // a settings file
        document->toString (juce::XmlElement::TextFormat().singleLine().withoutHeader()), // a share code
        "<?xml version=\"1.0\"?>\n<!-- a comment -->\n<?pi data?>" + XmlFileFormat::toText (*document),
        juce::String::fromUTF8 ("\xef\xbb\xbf") + XmlFileFormat::toText (*document),       // byte-order mark
    };

    for (const auto& text : texts)
    {
        auto result = BoundedXml::parseText (text, BoundedXml::settingsFile);
        ASSERT_NE (elementOf (result), nullptr) << reasonOf (result);
        EXPECT_TRUE (elementOf (result)->isEquivalentTo (document.get(), false));

        auto fromBytes = parse (bytesOf (text));
        ASSERT_NE (elementOf (fromBytes), nullptr) << reasonOf (fromBytes);
        EXPECT_TRUE (elementOf (fromBytes)->isEquivalentTo (document.get(), false));
    }

    // The shipped XML documents read as they did.
    for (const auto* name : { "help_xml", "defaultHelp_xml", "presets_xml" })
    {
        int size = 0;
        const auto* data = getNamedResource (name, size);
        ASSERT_NE (data, nullptr) << name;
        auto result = BoundedXml::parseBytes (data, (std::size_t) size, BoundedXml::helpXml);
        ASSERT_NE (elementOf (result), nullptr) << name << ": " << reasonOf (result);
        EXPECT_TRUE (elementOf (result)->isEquivalentTo (juce::parseXML (juce::String::fromUTF8 (static_cast<const char*> (data), size)).get(), false))
            << name;
    }
}

TEST (BoundedXml, CdataSingleQuotesReferencesAndTextAfterTheRootAreRead)
{
    auto result = parse ("<r a='1 \"2\"' b=\"&#x41;&#66;&AMP;\"><![CDATA[<not><an element>]]>&lt;x<!-- c -->&gt;<e/></r>trailing <junk");
    const auto* root = elementOf (result);
    ASSERT_NE (root, nullptr) << reasonOf (result);
    EXPECT_EQ (root->getStringAttribute ("a"), "1 \"2\"");
    EXPECT_EQ (root->getStringAttribute ("b"), "AB&");
    EXPECT_EQ (root->getAllSubText(), "<not><an element><x>");
    EXPECT_NE (root->getChildByName ("e"), nullptr);
}

TEST (BoundedXml, NestingIsRefusedPastTheLimitWithoutRecursion)
{
    // The root is level 1: 63 nested elements make 64 levels.
    auto deepest = parse (nested ("SableMoorLabs", 63));
    ASSERT_NE (elementOf (deepest), nullptr) << reasonOf (deepest);
    EXPECT_EQ (depthOf (*elementOf (deepest)), 64);

    EXPECT_EQ (reasonOf (parse (nested ("SableMoorLabs", 64))), "nested deeper than 64 levels");

    // A self-closing element counts as a level of its own.
    EXPECT_EQ (reasonOf (parse (nested ("r", 63).insert (3 + 63 * 3, "<x/>"))), "nested deeper than 64 levels");

    // As a damaged disk or a bad import leaves it: 200,000 levels, 1.2 MB.
    const auto hostile = nested ("SableMoorLabs", 200000);
    ASSERT_GT (hostile.size(), 1200000u);
    ASSERT_LT (hostile.size(), BoundedXml::settingsFile.maxBytes);
    EXPECT_EQ (reasonOf (parse (hostile)), "nested deeper than 64 levels");
    EXPECT_EQ (reasonOf (parse (nested ("SableMoorLabs", 200000, false))), "nested deeper than 64 levels");

    // Other limits are kept as given.
    EXPECT_EQ (reasonOf (parse (nested ("r", 3), { 1000, 3 })), "nested deeper than 3 levels");
    EXPECT_NE (elementOf (parse (nested ("r", 2), { 1000, 3 })), nullptr);
}

TEST (BoundedXml, SizeIsRefusedPastTheLimitWhateverTheInput)
{
    const BoundedXml::Limits small { 100 };
    const auto fits = larger ("r", 100 - 14);
    ASSERT_EQ (fits.size(), 100u);
    EXPECT_NE (elementOf (parse (fits, small)), nullptr);
    EXPECT_EQ (reasonOf (parse (fits + " ", small)), "larger than 100 bytes");
    EXPECT_EQ (reasonOf (BoundedXml::parseText (fits + " ", small)), "larger than 100 bytes");

    EXPECT_EQ (reasonOf (parse (larger ("SableMoorLabs", 4 << 20))), "larger than 4 MB");
    EXPECT_EQ (reasonOf (parse (larger ("KVLBrackwater", 64 << 10), BoundedXml::shareCode)), "larger than 64 KB");
}

TEST (BoundedXml, DamagedAndHostileDocumentsAreRefusedWithAReason)
{
    // The deep tails would overflow the stack if the scan ever counted fewer
    // levels than JUCE's reader builds.
    const auto deepTail = nested ("t", 100000, false).substr (3);

    struct Case
    {
        const char* what;
        std::string bytes;
        const char* reason;
    };

    const Case cases[] = {
        { "empty", "", "empty" },
        { "blank", " \r\n\t ", "empty" },
        { "zero bytes only", std::string (16, '\0'), "empty" },
        { "binary", binary (4096, 7), "not XML: binary data (a zero byte at byte 0)" },
        { "zero byte inside", std::string ("<r>a") + '\0' + "b</r>", "not XML: binary data (a zero byte at byte 4)" },
        { "not UTF-8", "<r>\xff</r>", "not XML: not UTF-8 text (byte 3)" },
        { "cut inside a character", "<r>\xc3", "not XML: not UTF-8 text (byte 3)" },
        { "overlong form", "<r>\xc0\xbc</r>", "not XML: not UTF-8 text" },
        { "cut in content", "<SableMoorLabs><presets><preset _No_=\"1000\"/>",
          "not XML: ends before the element <presets> is closed (line 1)" },
        { "cut in a tag", "<SableMoorLabs>\n<presets><preset _No_=\"1000\" _Name_=\"Half",
          "not XML: ends inside an attribute value (line 2)" },
        { "cut after a name", "<r a", "not XML: ends inside the tag <r> (line 1)" },
        { "cut after an equals sign", "<r a = ", "not XML: ends inside the tag <r> (line 1)" },
        { "cut between attributes", "<r a=\"1\" ", "not XML: ends inside the tag <r> (line 1)" },
        { "cut in a comment", "<r><!-- ", "not XML: ends inside a comment" },
        { "cut in CDATA", "<r><![CDATA[ x", "not XML: ends inside a CDATA section" },
        { "plain text", "hello", "not XML: text before the root element (line 1)" },
        { "only a comment", "<!-- nothing -->", "not XML: no root element" },
        { "end tags out of order", "<r><a><b></a></b></r>", "not XML: </a> where </b> belongs (line 1)" },
        { "attribute without quotes", "<r a=1/>", "not XML: unexpected '1' in the tag <r>" },
        { "attribute without value", "<r a/>", "not XML: unexpected '/' in the tag <r>" },
        { "unknown entity", "<r>&nbsp;</r>", "not XML: an entity reference other than" },
        { "character reference zero", "<r>&#0;</r>", "not XML: a malformed character reference" },
        { "character reference too large", "<r a=\"&#x110000;\"/>", "not XML: a malformed character reference" },
        { "entity bomb", "<!DOCTYPE r [<!ENTITY a \"&a;&a;\">]><r>&a;</r>", "not XML: a document type declaration" },
        { "external entity", "<!DOCTYPE r SYSTEM \"/etc/passwd\"><r>&x;</r>", "not XML: a document type declaration" },
        { "declaration inside", "<r><!ELEMENT r ANY></r>", "not XML: a declaration inside an element" },
        // JUCE's reader loops for ever on this: the host would hang.
        { "processing instruction before text", "<r>a<?pi?>b</r>", "not XML: a processing instruction inside an element" },
        { "processing instruction inside", "<r><x/><?pi?></r>", "not XML: a processing instruction inside an element" },
        { "space before the name", "< r/>", "not XML: a '<' that starts no element" },
        // JUCE's reader takes the text up to the next ";" as an entity name and,
        // when it starts with "<", reads elements from it; then carries on after it.
        { "elements hidden in an entity", "<r>&<a b=\";\">" + deepTail, "not XML: an entity reference other than" },
        // JUCE ends an element at a stray quote and reads on as text: a scan that
        // skipped to the next quote would miss the nesting behind it.
        { "stray quote in a tag", "<r><a \">" + deepTail, "not XML: unexpected '\"' in the tag <a>" },
        // JUCE skips comments between attributes; a quote inside one must not
        // hide what follows.
        { "comment inside a tag", "<r><a <!-- \" --> b=\"x\">" + deepTail, "not XML: unexpected '<' in the tag <a>" },
        { "entity in a value skipping ahead", "<r a=\"&x\">" + deepTail + "\";\"", "not XML: an entity reference other than" },
    };

    // With the limits of a reader that takes UTF-8 only: the settings files
    // read stray bytes as Latin-1 (below).
    for (const auto& c : cases)
    {
        const auto reason = reasonOf (parse (c.bytes, BoundedXml::stateChunk));
        EXPECT_TRUE (reason.startsWith (c.reason)) << c.what << ": " << reason;
    }
}

TEST (BoundedXml, BytesThatAreNotUtf8AreReadAsLatin1InSettingsFilesOnly)
{
    struct Case
    {
        const char* what;
        std::string name;      // the bytes of an attribute value
        const char* expected;  // the text read, as UTF-8
    };

    const Case cases[] = {
        { "Latin-1 letter", "Caf\xe9", "Caf\xc3\xa9" },
        { "Windows-1252 quotes and euro", "\x93Hi\x94 \x80", "\xe2\x80\x9cHi\xe2\x80\x9d \xe2\x82\xac" },
        { "among UTF-8", "\xc3\xa9t\xe9 \xe2\x82\xac", "\xc3\xa9t\xc3\xa9 \xe2\x82\xac" },
        { "a lead byte cut short", "x\xc3", "x\xc3\x83" },
        { "an overlong form", "\xc0\xbc", "\xc3\x80\xc2\xbc" },
        { "a surrogate", "\xed\xa0\x80", "\xc3\xad\xc2\xa0\xe2\x82\xac" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto document = "<SableMoorLabs><presets><preset _Name_=\"" + c.name + "\"/></presets></SableMoorLabs>";

        for (const auto& limits : { BoundedXml::settingsFile, BoundedXml::userPresetFile, XmlFileFormat::configFileLimits() })
        {
            auto parsed = parse (document, limits);
            const auto* root = elementOf (parsed);
            ASSERT_NE (root, nullptr) << reasonOf (parsed);
            EXPECT_EQ (root->getChildByName ("presets")->getChildByName ("preset")->getStringAttribute ("_Name_"),
                       juce::String::fromUTF8 (c.expected));
        }

        // Whatever else comes from outside stays UTF-8 only.
        for (const auto& limits : { BoundedXml::stateChunk, BoundedXml::shareCode, BoundedXml::helpXml })
            EXPECT_TRUE (reasonOf (parse (document, limits)).startsWith ("not XML: not UTF-8 text"));
    }

    // The limits still hold for what the bytes grow into: every byte of a
    // document at the size limit doubles, and it is read all the same.
    const BoundedXml::Limits small { 64, 64, 10000, true };
    const std::string atLimit = "<r a=\"" + std::string (64 - 9, '\xe9') + "\"/>";
    ASSERT_EQ (atLimit.size(), 64u);
    EXPECT_NE (elementOf (parse (atLimit, small)), nullptr);
    EXPECT_EQ (reasonOf (parse (atLimit + " ", small)), "larger than 64 bytes");
}

TEST (BoundedXml, ShapesThatWouldStallJucesReaderAreRefused)
{
    // Every name new: JUCE pools names in one sorted array.
    std::string manyNames = "<r";
    for (int i = 0; i < 9999; ++i)
        manyNames += " a" + std::to_string (i) + "=\"\"";

    EXPECT_NE (elementOf (parse (manyNames + "/>")), nullptr) << "the root's name and 9,999 more";
    EXPECT_EQ (reasonOf (parse (manyNames + " z=\"\"/>")), "more than 10000 different names");

    // Names used again cost nothing.
    std::string repeated = "<r>";
    while (repeated.size() < (1u << 20))
        repeated += "<preset _No_=\"1000\" freq=\"1\"/>";
    EXPECT_NE (elementOf (parse (repeated + "</r>")), nullptr);

    // JUCE copies an attribute value again at each reference in it.
    std::string references = "<r a=\"";
    while (references.size() < (1u << 20))
        references += "&amp;";
    EXPECT_EQ (reasonOf (parse (references + "\"/>")), "too many character references in long attribute values");

    // A value with line breaks, as a name or a text may hold them, is read.
    std::string lines = "<r a=\"";
    for (int i = 0; i < 200; ++i)
        lines += "a line of text&#13;&#10;";
    EXPECT_NE (elementOf (parse (lines + "\"/>")), nullptr);

    // References in text are cheap for JUCE, and read.
    std::string text = "<r>";
    while (text.size() < (1u << 20))
        text += "&amp;";
    EXPECT_NE (elementOf (parse (text + "</r>")), nullptr);
}

TEST (BoundedXml, ARootOfAnotherNameIsRefusedOnlyWhenAsked)
{
    const std::string text = "<SomethingElse a=\"1\"/>";
    EXPECT_NE (elementOf (parse (text)), nullptr);
    EXPECT_EQ (reasonOf (BoundedXml::requireRoot (parse (text), "SableMoorLabs")),
               "root element is SomethingElse, expected SableMoorLabs");
    EXPECT_NE (elementOf (BoundedXml::requireRoot (parse ("<SableMoorLabs/>"), "SableMoorLabs")), nullptr);

    // A refusal passes through as it is.
    EXPECT_EQ (reasonOf (BoundedXml::requireRoot (parse (""), "SableMoorLabs")), "empty");

    auto result = parse ("<SableMoorLabs/>");
    auto element = BoundedXml::takeElement (result);
    ASSERT_NE (element, nullptr);
    EXPECT_EQ (element->getTagName(), "SableMoorLabs");
    auto refused = parse ("");
    EXPECT_EQ (BoundedXml::takeElement (refused), nullptr);
}

TEST (BoundedXml, Utf16WithAByteOrderMarkIsRead)
{
    const auto text = juce::String::fromUTF8 ("<r name=\"Caf\xc3\xa9\"/>");

    for (const bool bigEndian : { false, true })
    {
        juce::MemoryOutputStream out;
        out.writeByte ((char) (bigEndian ? 0xfe : 0xff));
        out.writeByte ((char) (bigEndian ? 0xff : 0xfe));

        for (auto p = text.getCharPointer(); ! p.isEmpty(); ++p)
            bigEndian ? out.writeShortBigEndian ((short) *p) : out.writeShort ((short) *p);

        auto result = BoundedXml::parseBytes (out.getData(), out.getDataSize(), BoundedXml::settingsFile);
        ASSERT_NE (elementOf (result), nullptr) << reasonOf (result);
        EXPECT_EQ (elementOf (result)->getStringAttribute ("name"), juce::String::fromUTF8 ("Caf\xc3\xa9"));

        // A zero character in the middle is binary data.
        out.writeShort (0);
        out.writeShort ((short) '<');
        EXPECT_TRUE (reasonOf (BoundedXml::parseBytes (out.getData(), out.getDataSize(), BoundedXml::settingsFile))
                         .startsWith ("not XML: binary data"));
    }
}

TEST (BoundedXml, FilesAreMeasuredBeforeTheyAreRead)
{
    const juce::File folder (TestDataFolder::makeFresh());
    const auto file = folder.getChildFile ("settings.conf");

    EXPECT_EQ (reasonOf (BoundedXml::parseFile (file, BoundedXml::settingsFile)), "no such file");
    ASSERT_TRUE (file.createDirectory());
    EXPECT_EQ (reasonOf (BoundedXml::parseFile (file, BoundedXml::settingsFile)), "a folder, not a file");
    ASSERT_TRUE (file.deleteRecursively());

    ASSERT_TRUE (file.replaceWithText ("<SableMoorLabs><ui_scale scale=\"1.5\"/></SableMoorLabs>"));
    auto result = BoundedXml::parseFile (file, BoundedXml::settingsFile);
    ASSERT_NE (elementOf (result), nullptr) << reasonOf (result);
    EXPECT_EQ (elementOf (result)->getChildByName ("ui_scale")->getStringAttribute ("scale"), "1.5");

    // A sparse file of 64 GB: reading it would take minutes and all memory.
    std::filesystem::resize_file (file.getFullPathName().toStdString(), std::uintmax_t (64) << 30);
    EXPECT_EQ (reasonOf (BoundedXml::parseFile (file, BoundedXml::settingsFile)), "larger than 4 MB");
    ASSERT_TRUE (file.deleteFile());

    ASSERT_TRUE (file.replaceWithText (juce::String (nested ("SableMoorLabs", 70))));
    EXPECT_EQ (reasonOf (BoundedXml::parseFile (file, BoundedXml::settingsFile)), "nested deeper than 64 levels");
}

TEST (BoundedXml, SizesAreNamedInTheirLargestWholeUnit)
{
    EXPECT_EQ (BoundedXml::describeSize (4 << 20), "4 MB");
    EXPECT_EQ (BoundedXml::describeSize (64 << 10), "64 KB");
    EXPECT_EQ (BoundedXml::describeSize (1000), "1000 bytes");
    EXPECT_EQ (BoundedXml::describeSize (0), "0 bytes");
}

TEST (BoundedXml, MutatedDocumentsAreEitherReadWithinTheLimitsOrRefused)
{
    const auto original = bytesOf (XmlFileFormat::toText (*makeSettingsDocument()));
    Mutator mutator (original, 2024);
    int parsed = 0, refused = 0;

    for (int i = 0; i < 3000; ++i)
    {
        const auto damaged = mutator.next();
        auto result = parse (damaged);

        if (const auto* root = elementOf (result))
        {
            ++parsed;
            EXPECT_LE (depthOf (*root), BoundedXml::settingsFile.maxDepth) << i;
        }
        else
        {
            ++refused;
            EXPECT_TRUE (reasonOf (result).isNotEmpty()) << i;
        }
    }

    // Both outcomes are exercised.
    EXPECT_GT (parsed, 100);
    EXPECT_GT (refused, 100);
}
