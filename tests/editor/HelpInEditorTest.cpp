#include "overlays/help/DynamicHelpOverlay.h"
#include "overlays/help/HelpResources.h"
#include "tests/common/SpecialFiles.h"
#include "tests/editor/EditorTestSupport.h"

namespace
{
DynamicHelpOverlay* inlineHelp (TestEditor& editor)
{
    return dynamic_cast<DynamicHelpOverlay*> (editor.getOverlay());
}

void switchHelp (TestEditor& editor)
{
    editor.getToolbarButtons().help.triggerClick();
    MessagePump::flush();
}
} // namespace

TEST_F (EditorTest, InlineHelpCoversTheEditorAndSilencesToolbarTooltipsUntilSwitchedOff)
{
    auto& editor = openEditor (makeProcessor());
    editor.stopFrames();
    editor.useInlineHelp = true;
    auto& b = editor.getToolbarButtons();
    auto& tips = editor.getTooltipWindow();
    EXPECT_TRUE (tips.areTipsEnabled());
    const int windowsBefore = juce::Desktop::getInstance().getNumComponents();

    switchHelp (editor);
    auto* help = inlineHelp (editor);
    ASSERT_NE (help, nullptr);
    EXPECT_TRUE (b.help.getToggleState());
    EXPECT_EQ (help->getBounds(), editor.getLocalBounds());
    EXPECT_TRUE (help->isVisible());
    // On top of the editor's children; only the curtain of the first frames stays above.
    for (int i = editor.getIndexOfChildComponent (help) + 1; i < editor.getNumChildComponents(); ++i)
        EXPECT_TRUE (editor.getChildComponent (i)->isAlwaysOnTop()) << i;
    EXPECT_FALSE (tips.areTipsEnabled());
    EXPECT_TRUE (tips.getTipFor (b.copyAToB).isEmpty());
    EXPECT_EQ (juce::Desktop::getInstance().getNumComponents(), windowsBefore + 1) << "the tip window";
    EXPECT_FALSE (help->getTip().isVisible());

    // The toolbar's areas, with the texts that ship for them.
    const juce::StringArray keys { "undoRedo", "presetManagement", "abStates", "settings", "help" };
    ASSERT_EQ (help->getHelpAreas().size(), keys.size());
    for (int i = 0; i < keys.size(); ++i)
    {
        EXPECT_EQ (help->getHelpAreas().get (i).key, keys[i]);
        EXPECT_TRUE (help->getResources().lookup (keys[i]).has_value()) << keys[i];
    }
    EXPECT_EQ (help->findHelpAreaAt (b.settings.getBounds().getCentre()), 3);

    // The scale reaches the help and its tip.
    editor.setUIScale (1.5f);
    EXPECT_EQ (inlineHelp (editor), help);
    EXPECT_EQ (help->getScale(), 1.5f);
    EXPECT_EQ (help->getTip().getScale(), 1.5f);
    EXPECT_EQ (help->getBounds(), editor.getLocalBounds());

    switchHelp (editor);
    EXPECT_EQ (editor.getOverlay(), nullptr);
    EXPECT_FALSE (b.help.getToggleState());
    EXPECT_TRUE (tips.areTipsEnabled());
    // What the framework's window would show (nothing while another program
    // of the shared test display has the focus).
    EXPECT_EQ (tips.getTipFor (b.copyAToB), tips.juce::TooltipWindow::getTipFor (b.copyAToB));
    EXPECT_EQ (juce::Desktop::getInstance().getNumComponents(), windowsBefore);
}

TEST_F (EditorTest, SwitchingHelpOnWithABrokenHelpFileAlertsEachTime)
{
    auto& processor = makeProcessor();
    auto file = HelpResources::getUserFile (processor.getIdentity().name);
    file.getParentDirectory().createDirectory();
    file.replaceWithText ("{ \"help\": ");

    auto& editor = openEditor (processor);
    editor.stopFrames();
    editor.useInlineHelp = true;

    for (size_t round = 1; round <= 2; ++round)
    {
        switchHelp (editor);
        ASSERT_NE (inlineHelp (editor), nullptr);
        ASSERT_EQ (prompts.prompts.size(), round);
        EXPECT_EQ (prompts.prompts.back().title, "Help.json Error");
        EXPECT_EQ (prompts.prompts.back().associatedComponent, inlineHelp (editor));
        switchHelp (editor);
        EXPECT_EQ (editor.getOverlay(), nullptr);
    }
}

TEST_F (EditorTest, SwitchingHelpOnOverANamedPipeOrADeviceAlertsAtOnce)
{
    auto& processor = makeProcessor();
    const auto file = HelpResources::getUserFile (processor.getIdentity().name);
    ASSERT_TRUE (file.getParentDirectory().createDirectory());

    auto& editor = openEditor (processor);
    editor.stopFrames();
    editor.useInlineHelp = true;

    for (const auto& c : SpecialFiles::cases())
    {
        if (c.what != "named pipe" && c.what != "link to /dev/urandom")
            continue;

        SCOPED_TRACE (c.what);
        file.deleteFile();
        ASSERT_TRUE (c.make (file, file.getSiblingFile ("elsewhere")));
        const auto alerts = prompts.prompts.size();

        {
            // A named pipe waited for a writer, /dev/urandom ate the memory.
            const SpecialFiles::HangWatch watch ("Switching help on over a " + c.what);
            switchHelp (editor);
        }

        ASSERT_NE (inlineHelp (editor), nullptr);
        ASSERT_EQ (prompts.prompts.size(), alerts + 1);
        EXPECT_EQ (prompts.prompts.back().title, "Help.json Error");
        EXPECT_TRUE (prompts.prompts.back().text.contains (c.reason)) << prompts.prompts.back().text;
        switchHelp (editor);
    }
}
