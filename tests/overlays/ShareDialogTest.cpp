/*
 * Tests how a share code takes a preset name, how the mail link is built from a code, and how the
 * share dialog ties both to its name field, the clipboard and the mail launcher.
 * ShareText::composeShareCode inserts, replaces or removes a _preset_name attribute as the first
 * attribute of the element. ShareText::makeMailUrl wraps a code in a mailto URL with a fixed
 * subject and body. The dialog tests read the copied text and the opened URLs from a
 * LocalClipboard and a RecordingLauncher that live for the whole test. They compare the dialog's
 * output with what ShareText returns for the same input.
 */
#include "overlays/dialogs/SharePresetOverlay.h"
#include "overlays/dialogs/ShareText.h"
#include "tests/common/MessagePump.h"
#include "tests/common/RecordingServices.h"

#include <gtest/gtest.h>

// The share dialog: the preset-name attribute, the clipboard and the e-mail.

namespace
{
// A sample code with three attributes and no preset name. Its quotes, angle brackets and '=' signs
// exercise the percent-encoding below.
const juce::String code = "<KVLBrackwater freq=\"160.00\" bypass=\"Off\" mix=\"100.0\"/>";

// Percent-encoding as a query parameter: letters, digits and _-.~() stay.
juce::String encoded (const juce::String& text)
{
    // Works byte by byte over the UTF-8 form, so a multi-byte character becomes several %XX
    // groups.
    juce::String out;
    const auto utf8 = text.toStdString();

    for (const char signedChar : utf8)
    {
        // The cast comes first because std::isalnum is undefined for negative values, and bytes
        // above 127 are negative where char is signed.
        const auto c = static_cast<unsigned char> (signedChar);
        // Example: a space gives %20, '<' gives %3C, '=' gives %3D and a newline gives %0A, as the
        // spelled-out checks in the mail test expect.
        if (std::isalnum (c) || juce::String ("_-.~()").containsChar ((juce::juce_wchar) c))
            out << (char) c;
        else
            out << "%" << juce::String::toHexString ((int) c).toUpperCase().paddedLeft ('0', 2);
    }

    return out;
}
} // namespace

TEST (ShareText, PresetNameIsTheFirstAttributeAndCanBeReplacedOrRemoved)
{
    struct Case
    {
        juce::String code, name, expected;
    };

    const juce::String named = "<KVLBrackwater _preset_name=\"Deep\" freq=\"160.00\" bypass=\"Off\" mix=\"100.0\"/>";

    // An empty name on a code without the attribute leaves the code unchanged. An existing
    // attribute is replaced in place, an empty name removes it, and the name is written untrimmed.
    const Case cases[] = {
        { code, "", code },
        { code, "Deep", named },
        { named, "Deeper Sub", "<KVLBrackwater _preset_name=\"Deeper Sub\" freq=\"160.00\" bypass=\"Off\" mix=\"100.0\"/>" },
        { named, "", code },                                            // removed again
        { code, " Spaced ", "<KVLBrackwater _preset_name=\" Spaced \" freq=\"160.00\" bypass=\"Off\" mix=\"100.0\"/>" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (ShareText::composeShareCode (c.code, c.name), c.expected) << c.code << " + " << c.name;
}

TEST (ShareText, MailUrlForAGivenCode)
{
    // toString (true) includes the query parameters, so the whole subject and body are compared.
    const auto url = ShareText::makeMailUrl ("KVL Brackwater", code).toString (true);

    const juce::String body = "This e-mail contains a KVL Brackwater Preset. To load it, just copy and paste the code "
                              "below into a KVL Brackwater instance.\n\n"
                              "-------- copy code below this line --------\n\n"
                              + code + "\n\n"
                              "-------- copy code above this line --------\n\n\n";
    // The expected URL is built with the local encoder, so any change in which characters stay
    // unescaped shows up here.
    EXPECT_EQ (url, "mailto:?subject=" + encoded ("KVL Brackwater Preset") + "&body=" + encoded (body));

    // Spelled out in part, as the mail program receives it.
    EXPECT_TRUE (url.startsWith ("mailto:?subject=KVL%20Brackwater%20Preset&body=This%20e-mail%20contains%20a%20KVL"));
    EXPECT_TRUE (url.contains ("%3CKVLBrackwater%20freq%3D%22160.00%22"));
    EXPECT_TRUE (url.endsWith ("line%20--------%0A%0A%0A"));
}

TEST (SharePresetOverlay, NameFieldCopyAndMail)
{
    RecordingLauncher launcher;
    LocalClipboard clipboard;
    SharePresetOverlay dialog ("SHARE PRESET", "KVL Brackwater");
    dialog.setCode (code);

    EXPECT_EQ (dialog.getCodeEditor().getText(), code) << "without a name, exactly the code";
    EXPECT_TRUE (dialog.getCodeEditor().isReadOnly());

    MessagePump::type (dialog.getNameEditor(), "Deep");
    // Right after typing, with no flush and no confirm step, the code box already holds the named
    // code.
    EXPECT_EQ (dialog.getCodeEditor().getText(), ShareText::composeShareCode (code, "Deep"));
    MessagePump::type (dialog.getNameEditor(), "Deeper");
    EXPECT_EQ (dialog.getCode(), ShareText::composeShareCode (code, "Deeper"));

    dialog.getCopyButton().triggerClick();
    MessagePump::flush();
    EXPECT_EQ (clipboard.text, ShareText::composeShareCode (code, "Deeper"));
    // After copying, the whole code box is selected: the selection length equals the total number
    // of characters.
    EXPECT_EQ (dialog.getCodeEditor().getHighlightedRegion().getLength(), dialog.getCodeEditor().getTotalNumChars());

    dialog.getMailButton().triggerClick();
    MessagePump::flush();
    ASSERT_EQ (launcher.openedUrls.size(), 1u);
    // The mail link is built from the named code returned by getCode, not from the bare code.
    EXPECT_EQ (launcher.openedUrls[0],
               ShareText::makeMailUrl ("KVL Brackwater", dialog.getCode()).toString (true));

    MessagePump::type (dialog.getNameEditor(), {});
    EXPECT_EQ (dialog.getCodeEditor().getText(), code) << "an emptied name removes the attribute";

    // Neither Return nor a click on the panel closes it.
    struct Log : juce::ChangeListener
    {
        // Counts change messages, which the other dialogs use to ask to close. Return must produce
        // none here.
        void changeListenerCallback (juce::ChangeBroadcaster*) override { ++n; }
        int n = 0;
    } log;
    dialog.addChangeListener (&log);
    dialog.textEditorReturnKeyPressed (dialog.getNameEditor());
    MessagePump::flush();
    EXPECT_EQ (log.n, 0);
}

TEST (SharePresetOverlay, LayoutAtScale)
{
    SharePresetOverlay dialog ("SHARE PRESET", "KVL Brackwater");

    struct Case
    {
        float scale;
        int width, height;
        juce::Rectangle<int> name, copy, mail, codeBox;
    };

    // One dialog is rescaled in turn, so the 1.5 case also checks that setScale keeps nothing from
    // the 1.0 layout. The outer size scales exactly, from 440 by 370 to 660 by 555.
    for (const auto& c : { Case { 1.0f, 440, 370, { 15, 75, 410, 20 }, { 15, 329, 197, 26 }, { 227, 329, 197, 26 },
                                  { 12, 104, 416, 215 } },
                           Case { 1.5f, 660, 555, { 23, 113, 615, 30 }, { 23, 493, 296, 39 }, { 342, 493, 296, 39 },
                                  { 18, 156, 624, 323 } } })
    {
        dialog.setScale (c.scale);
        EXPECT_EQ (dialog.getWidth(), c.width) << c.scale;
        EXPECT_EQ (dialog.getHeight(), c.height) << c.scale;
        EXPECT_EQ (dialog.getNameEditor().getBounds(), c.name) << c.scale;
        EXPECT_EQ (dialog.getCopyButton().getBounds(), c.copy) << c.scale;
        EXPECT_EQ (dialog.getMailButton().getBounds(), c.mail) << c.scale;
        EXPECT_EQ (dialog.getCodeEditor().getBounds(), c.codeBox) << c.scale;
    }
}
