#include <gtest/gtest.h>

#include <juce_core/juce_core.h>
#include <juce_graphics/juce_graphics.h>

#include "core/resources/NamedResource.h"

#include <cstring>
#include <string>
#include <vector>

TEST (NamedResource, FactoryPresetsDocumentIsEmbeddedVerbatim)
{
    int size = -1;
    const auto* data = static_cast<const char*> (getNamedResource ("presets_xml", size));

    ASSERT_NE (data, nullptr);
    EXPECT_EQ (size, 2259);
    EXPECT_EQ (std::strncmp (data, "<presets>\r\n", 11), 0);

    const auto text = juce::String::fromUTF8 (data, size);
    EXPECT_TRUE (text.endsWith ("</presets>\r\n"));

    auto root = juce::parseXML (text);
    ASSERT_NE (root, nullptr);
    EXPECT_TRUE (root->hasTagName ("presets"));

    const char* names[] = { "Default", "Smooth Widener", "Sharp Center", "Snobbish Mono Bass",
                            "Traditional Disk Mastering", "Morning Coffee (Linear Phase)",
                            "Subtle LF Control (Linear Phase)", "Advanced Disk Mastering (Linear Phase)" };
    ASSERT_EQ (root->getNumChildElements(), 8);

    for (int i = 0; i < 8; ++i)
    {
        const auto* preset = root->getChildElement (i);
        EXPECT_EQ (preset->getStringAttribute ("_Name_"), names[i]);
        EXPECT_FALSE (preset->hasAttribute ("_No_"));
        const auto* values = preset->getChildByName ("SableMoorLabs");
        ASSERT_NE (values, nullptr);
        EXPECT_EQ (values->getNumAttributes(), 14);
        EXPECT_EQ (values->getAttributeName (0), "freq");
        EXPECT_EQ (values->getAttributeName (13), "width");
    }

    EXPECT_EQ (root->getChildElement (1)->getChildByName ("SableMoorLabs")->getStringAttribute ("slope"), "25.0");
    EXPECT_EQ (root->getChildElement (5)->getChildByName ("SableMoorLabs")->getStringAttribute ("phase"), "Lin. Phase");
}

TEST (NamedResource, TheTenOpenSansFacesAreTrueTypeFonts)
{
    const char* fonts[] = { "opensansregularwebfont_ttf", "opensansitalicwebfont_ttf",
                            "opensanslightwebfont_ttf", "opensanslightitalicwebfont_ttf",
                            "opensanssemiboldwebfont_ttf", "opensanssemibolditalicwebfont_ttf",
                            "opensansboldwebfont_ttf", "opensansbolditalicwebfont_ttf",
                            "opensansextraboldwebfont_ttf", "opensansextrabolditalicwebfont_ttf" };
    const void* seen[10] = {};

    for (int i = 0; i < 10; ++i)
    {
        int size = 0;
        const auto* data = static_cast<const unsigned char*> (getNamedResource (fonts[i], size));
        ASSERT_NE (data, nullptr) << fonts[i];
        ASSERT_GT (size, 50000) << fonts[i];
        // sfnt version 1.0 of a TrueType font
        EXPECT_EQ (data[0], 0);
        EXPECT_EQ (data[1], 1);
        EXPECT_EQ (data[2], 0);
        EXPECT_EQ (data[3], 0);
        seen[i] = data;

        for (int k = 0; k < i; ++k)
            EXPECT_NE (seen[k], data) << fonts[i] << " is the same file as " << fonts[k];
    }
}

TEST (NamedResource, UnknownAbsentAndCollidingNamesGiveNothing)
{
    // The hash of the table, checked against values computed independently.
    EXPECT_EQ (hashResourceName ("presets_xml"), 3241320140u);
    EXPECT_EQ (hashResourceName ("opensansregularwebfont_ttf"), 3287716043u);

    // "presets_xnM" has the same hash as "presets_xml" ('m' + 1, 'l' - 31).
    ASSERT_EQ (hashResourceName ("presets_xnM"), hashResourceName ("presets_xml"));

    const char* absent[] = { "", "presets_xnM", "HandleShader_shader", "authors_txt", "presets.xml",
                             "opensans-regular-webfont.ttf", "PRESETS_XML" };

    for (auto* name : absent)
    {
        int size = 123;
        EXPECT_EQ (getNamedResource (name, size), nullptr) << name;
        EXPECT_EQ (size, 0) << name;
    }

    int size = 123;
    EXPECT_EQ (getNamedResource (nullptr, size), nullptr);
    EXPECT_EQ (size, 0);
}

//==============================================================================
namespace
{
enum class Content
{
    trueTypeFont,
    pngImage,
    shaderSource,
    xmlDocument,
    jsonDocument,
};

struct ResourceRow
{
    const char* name;
    Content content;
    const char* xmlRoot;  // the root element of an XML resource
};

// The whole table of published names, in its order.
const ResourceRow resourceTable[] = {
    { "opensansregularwebfont_ttf", Content::trueTypeFont, nullptr },
    { "opensansitalicwebfont_ttf", Content::trueTypeFont, nullptr },
    { "opensanslightwebfont_ttf", Content::trueTypeFont, nullptr },
    { "opensanslightitalicwebfont_ttf", Content::trueTypeFont, nullptr },
    { "opensanssemiboldwebfont_ttf", Content::trueTypeFont, nullptr },
    { "opensanssemibolditalicwebfont_ttf", Content::trueTypeFont, nullptr },
    { "opensansboldwebfont_ttf", Content::trueTypeFont, nullptr },
    { "opensansbolditalicwebfont_ttf", Content::trueTypeFont, nullptr },
    { "opensansextraboldwebfont_ttf", Content::trueTypeFont, nullptr },
    { "opensansextrabolditalicwebfont_ttf", Content::trueTypeFont, nullptr },
    { "Knob_Metallic_Highlight_png", Content::pngImage, nullptr },
    { "Knob_Noise_png", Content::pngImage, nullptr },
    { "mask_png", Content::pngImage, nullptr },
    { "LineShader_shader", Content::shaderSource, nullptr },
    { "RulerShader_shader", Content::shaderSource, nullptr },
    { "presets_xml", Content::xmlDocument, "presets" },
    { "help_xml", Content::xmlDocument, "helpResources" },
    { "defaultHelp_xml", Content::xmlDocument, "helpResources" },
    { "help_json", Content::jsonDocument, nullptr },
    { "defaultHelp_json", Content::jsonDocument, nullptr },
};

// What is wrong with the bytes for their kind of content; empty when nothing.
std::string contentProblem (const ResourceRow& row, const unsigned char* data, int size)
{
    const auto text = [&] { return juce::String::fromUTF8 (reinterpret_cast<const char*> (data), size); };

    switch (row.content)
    {
        case Content::trueTypeFont:
            if (size < 12 || data[0] != 0 || data[1] != 1 || data[2] != 0 || data[3] != 0)
                return "no TrueType font";
            break;

        case Content::pngImage:
        {
            const auto image = juce::ImageFileFormat::loadFrom (data, (size_t) size);
            if (! image.isValid() || image.getWidth() < 16 || image.getHeight() < 16)
                return "no PNG image the framework decodes";
            break;
        }

        case Content::shaderSource:
        {
            const auto source = text();
            const int vertex = source.indexOf ("#vertex___");
            const int fragment = source.indexOf ("#fragment___");
            if (vertex < 0 || fragment <= vertex || ! source.contains ("void main"))
                return "no shader source with a vertex and then a fragment section";
            break;
        }

        case Content::xmlDocument:
        {
            const auto root = juce::parseXML (text());
            if (root == nullptr || ! root->hasTagName (row.xmlRoot))
                return std::string ("no XML document with the root ") + row.xmlRoot;
            break;
        }

        case Content::jsonDocument:
            if (! juce::JSON::parse (text()).isObject())
                return "no JSON object";
            break;
    }

    return {};
}
} // namespace

TEST (NamedResource, EveryNameOfTheTableAnswersWithItsKindOfContent)
{
    ASSERT_EQ (std::size (resourceTable), 20u);
    std::vector<const void*> seen;

    for (const auto& row : resourceTable)
    {
        int size = -1;
        const auto* data = static_cast<const unsigned char*> (getNamedResource (row.name, size));

        if (data == nullptr)
        {
            ADD_FAILURE() << row.name << " is not embedded";
            continue;
        }

        ASSERT_GT (size, 0) << row.name;
        EXPECT_EQ (contentProblem (row, data, size), "") << row.name;

        for (const auto* other : seen)
            EXPECT_NE (other, data) << row.name << " shares its bytes with another name";
        seen.push_back (data);
    }
}

TEST (NamedResource, KnobImagesHoldTheirHighlightGrainAndDisc)
{
    const auto load = [] (const char* name)
    {
        int size = 0;
        const auto* data = getNamedResource (name, size);
        return data != nullptr ? juce::ImageFileFormat::loadFrom (data, (size_t) size) : juce::Image();
    };

    const auto highlight = load ("Knob_Metallic_Highlight_png");
    const auto noise = load ("Knob_Noise_png");
    const auto mask = load ("mask_png");
    ASSERT_TRUE (highlight.isValid() && noise.isValid() && mask.isValid());

    for (const auto* image : { &highlight, &noise, &mask })
    {
        EXPECT_EQ (image->getWidth(), 256);
        EXPECT_EQ (image->getHeight(), 256);
        EXPECT_TRUE (image->hasAlphaChannel());
    }

    // The disc: opaque white inside, transparent in the corners.
    EXPECT_EQ (mask.getPixelAt (128, 128).getARGB(), 0xffffffffu);
    EXPECT_EQ (mask.getPixelAt (128, 4).getAlpha(), 255);
    EXPECT_EQ (mask.getPixelAt (0, 0).getAlpha(), 0);
    EXPECT_EQ (mask.getPixelAt (255, 255).getAlpha(), 0);

    // The highlight: white light in the upper-left and lower-right lobes,
    // none in the other two directions or outside the disc, little at the centre.
    EXPECT_GT (highlight.getPixelAt (70, 70).getAlpha(), 100);
    EXPECT_GT (highlight.getPixelAt (185, 185).getAlpha(), 100);
    EXPECT_EQ (highlight.getPixelAt (185, 70).getAlpha(), 0);
    EXPECT_EQ (highlight.getPixelAt (0, 0).getAlpha(), 0);
    EXPECT_LT (highlight.getPixelAt (128, 128).getAlpha(), 20);
    const auto light = highlight.getPixelAt (70, 70);   // white, within the premultiplied rounding
    EXPECT_GE (juce::jmin (light.getRed(), light.getGreen(), light.getBlue()), 250);

    // The grain: the same low opacity everywhere, brightness spread around mid grey.
    int darker = 0, brighter = 0;
    for (int y = 0; y < 256; y += 5)
        for (int x = 0; x < 256; x += 5)
        {
            const auto pixel = noise.getPixelAt (x, y);
            ASSERT_EQ (pixel.getAlpha(), 46) << x << "," << y;
            darker += pixel.getBrightness() < 0.45f ? 1 : 0;
            brighter += pixel.getBrightness() > 0.55f ? 1 : 0;
        }
    EXPECT_GT (darker, 100);
    EXPECT_GT (brighter, 100);
}
