// A UI-scale change in the product editor while another process of the user
// holds the locks of the shared settings files (a hung instance, another
// host): the editor takes the scale at once, the message thread waits no
// longer than the lock's short bound, nothing is written, the next frame
// tells the user, and the scale is saved once the lock is free. The time the
// message thread waited is printed for the record, never asserted.

#include "tests/editor/product/ProductEditorFixture.h"

#include "core/settings/DataFolder.h"
#include "core/settings/GlobalSettings.h"
#include "tests/common/HeldLockFiles.h"
#include "tests/common/HostileDocuments.h"
#include "tests/common/SpecialFiles.h"

#include <chrono>
#include <cstdio>

TEST_F (ProductEditorTest, AUIScaleChangeWhileAnotherProcessHoldsTheSettingsLockIsKeptToldAndSavedLater)
{
    auto& e = openEditor();
    tick();
    prompts.prompts.clear();

    const auto conf = DataFolder::getFile (GlobalSettings::productConfigFileName);
    const auto before = HostileDocuments::fileBytes (conf);
    HeldLockFiles held ({ conf, DataFolder::getFile ("global.conf") });
    ASSERT_TRUE (held.holdsAll());

    for (const float scale : { 1.5f, 1.25f })
    {
        const SpecialFiles::HangWatch watch ("A UI-scale change while another process holds the lock");
        const auto start = std::chrono::steady_clock::now();
        e.setUIScale (scale);
        const auto waited = std::chrono::duration<double, std::milli> (std::chrono::steady_clock::now() - start).count();
        std::printf ("[ waited   ] editor UI-scale change to %.2f while another process holds the locks: %.1f ms\n",
                     (double) scale, waited);
        std::fflush (stdout);
        RecordProperty ("waited_ms", std::to_string (waited));

        EXPECT_EQ (e.getScale(), scale);
        EXPECT_EQ (readSetting ("ui_scale", "scale"), juce::String (scale, 2));
    }

    EXPECT_TRUE (HostileDocuments::fileBytes (conf) == before) << "byte for byte as it was";

    // The next frame tells why, once.
    tick (3);
    ASSERT_EQ (prompts.prompts.size(), 1u);
    EXPECT_EQ (prompts.prompts[0].title, "Settings not saved");
    EXPECT_TRUE (prompts.prompts[0].text.contains ("held its lock")) << prompts.prompts[0].text;
    EXPECT_TRUE (prompts.prompts[0].text.contains (conf.getFullPathName())) << prompts.prompts[0].text;

    // Saved with the next change once the lock is free.
    held.letGo();
    e.setUIScale (1.5f);
    const auto saved = juce::parseXML (conf);
    ASSERT_NE (saved, nullptr);
    EXPECT_EQ (saved->getChildByName ("ui_scale")->getStringAttribute ("scale"), "1.50");
}
