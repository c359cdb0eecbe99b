#pragma once

#include <juce_core/juce_core.h>

#include <memory>
#include <optional>
#include <vector>

// The title and description shown for one help key.
struct HelpText
{
    juce::String title;
    juce::String description;

    // A title of exactly "*BLIND*" keeps the key's area but shows its tip
    // fully transparent, which silences the help of that control.
    [[nodiscard]] bool isBlind() const { return title == blindTitle; }

    static constexpr const char* blindTitle = "*BLIND*";
};

// What the inline help knows about its keys: two embedded XML documents
// (read through the bounded reader, looked up ignoring the key's case), two
// embedded JSON documents and the user's own JSON file in the data folder
// (looked up with the exact key).
// Later sources override earlier ones, so the user's file wins over
// everything that ships.
//
// Message thread only (it reads a file when loaded).
class HelpResources
{
public:
    // The user's file in the data folder is named after the product with
    // this appended ("KVL Brackwater_help.json").
    static constexpr const char* userFileSuffix = "_help.json";

    // Files larger than this are refused instead of being read into memory.
    // The help format needs about 6 KB for every key; the costliest document
    // within the limits below is read in under 20 ms at this size (see
    // bench/HelpResourcesBench.cpp), which a switch of help on stalls for.
    static constexpr juce::int64 maxUserFileBytes = 256 * 1024;

    // Refused before parsing, as the JSON reader would take too long on the
    // message thread or recurse too deep: nesting deeper than this (it
    // recurses once per level), an object with more members (its time grows
    // with the square of their number), and more different member names (each
    // becomes an identifier in JUCE's process-wide pool, whose insertions grow
    // with the square too). The help format needs three levels, an object
    // of about 30 members and about 35 names.
    static constexpr int maxUserFileNesting = 64;
    static constexpr int maxUserFileMembers = 256;
    static constexpr int maxUserFileNames = 1000;

    struct UserFile
    {
        juce::var value;                   // void when missing or broken
        std::optional<juce::String> error; // the reason, when the file exists but cannot be used
    };

    // Loads the embedded documents and the product's user file, as each time
    // inline help is switched on.
    [[nodiscard]] static HelpResources load (const juce::String& productName);

    // Reads and parses a user help file through BoundedFile. A missing file
    // or a folder gives a void value and no error; anything else that is not
    // valid JSON text of a sound shape gives a message: the reader's own, or
    // one for a named pipe, device or socket, a file too large, an empty file
    // (white space only included) and one holding a zero character (binary
    // data), which the JSON reader would take for an empty document.
    [[nodiscard]] static UserFile readUserFile (const juce::File& file);

    [[nodiscard]] static juce::File getUserFile (const juce::String& productName);

    // The title and description for key; none when the key is empty or no
    // source gives it a title.
    [[nodiscard]] std::optional<HelpText> lookup (const juce::String& key) const;

    // The user file's problem from the last load, if it had one.
    [[nodiscard]] const std::optional<juce::String>& getUserFileError() const noexcept { return userFileError; }

    // Sources are consulted XML first, then JSON, each kind in the order added.
    void addXmlSource (std::unique_ptr<juce::XmlElement> root);
    void addJsonSource (juce::var document);

private:
    static void applyXmlEntry (const juce::XmlElement& root, const juce::String& key, HelpText& text);
    static void applyJsonEntry (const juce::var& document, const juce::String& key, HelpText& text);

    std::vector<std::unique_ptr<juce::XmlElement>> xmlSources;
    std::vector<juce::var> jsonSources;
    std::optional<juce::String> userFileError;
};
