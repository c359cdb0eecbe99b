#include "tests/editor/product/ProductEditorFixture.h"
#include "overlays/base/AbstractOverlay.h"
#include "overlays/base/KVLDialog.h"
#include "overlays/help/DynamicHelpOverlay.h"
#include "overlays/settings/SettingsOverlay.h"
#include "widgets/base/Scalable.h"

namespace
{
// Every scalable component under root, and every look-and-feel of ours a
// component under root draws with, that does not carry the scale: their
// paths, empty when the scale reached the whole tree.
void collectUnscaled (juce::Component& c, float scale, const juce::String& path, juce::StringArray& unscaled)
{
    const auto name = path + "/" + (c.getName().isNotEmpty() ? c.getName() : juce::String (typeid (c).name()));

    if (auto* scalable = dynamic_cast<Scalable*> (&c); scalable != nullptr && scalable->getScale() != scale)
        unscaled.add (name + " at " + juce::String (scalable->getScale()));

    if (auto* look = dynamic_cast<looks::ScalableLookAndFeel*> (&c.getLookAndFeel());
        look != nullptr && look->scale != scale)
        unscaled.add (name + " draws with a look at " + juce::String (look->scale));

    for (auto* child : c.getChildren())
        collectUnscaled (*child, scale, name, unscaled);
}

juce::StringArray unscaledInEditor (KvlHalyardAudioProcessorEditor& e, float scale)
{
    juce::StringArray unscaled;
    collectUnscaled (e, scale, {}, unscaled);

    if (auto* dialog = e.getDialog())
        collectUnscaled (*dialog, scale, "dialog", unscaled);

    return unscaled;
}
} // namespace

// The UI scale reaches every scalable part of the editor and every look the
// parts draw with, whatever was open when it changed and whatever opens after.
TEST_F (ProductEditorTest, TheScaleReachesTheWholeTreeIncludingWhatOpensLater)
{
    auto& e = openEditor();
    tick();

    for (const float scale : { 1.25f, 1.5f, 1.0f })
    {
        e.setUIScale (scale);
        EXPECT_EQ (unscaledInEditor (e, scale).joinIntoString ("\n"), "") << "editor alone at " << scale;
    }

    e.setUIScale (1.5f);
    e.getToolbarButtons().settings.triggerClick();
    e.getToolbarButtons().help.triggerClick();
    e.showInfoBanner (juce::Colours::orange, "A notice", {}, 0);
    MessagePump::flush();
    ASSERT_NE (dynamic_cast<SettingsOverlay*> (e.getDialogOverlay()), nullptr);
    ASSERT_NE (dynamic_cast<DynamicHelpOverlay*> (e.getOverlay()), nullptr);
    ASSERT_NE (e.getInfoBanner(), nullptr);
    EXPECT_EQ (unscaledInEditor (e, 1.5f).joinIntoString ("\n"), "") << "opened at 1.5";

    for (const float scale : { 1.25f, 1.0f, 1.5f })
    {
        e.setUIScale (scale);
        EXPECT_EQ (unscaledInEditor (e, scale).joinIntoString ("\n"), "") << "changed to " << scale << " while open";
        EXPECT_EQ (e.getDialog()->getTitleBarHeight(), (int) (30.5f * scale));
    }
}
