#include <gtest/gtest.h>

#include <juce_core/juce_core.h>

#include "core/resources/NamedResource.h"

#include <cstring>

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
