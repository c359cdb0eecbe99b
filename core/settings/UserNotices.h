#pragma once

#include <juce_core/juce_core.h>

#include <string>
#include <vector>

// What the plug-in must tell the user about their data that no dialog asked
// about: a settings file it could not read, one it set aside, settings it
// could not save, what was done to the data while nobody watched (an import
// set right at a start). The code that finds out posts a notice wherever it
// runs (in any instance, with or without an editor); the next editor that
// shows takes the waiting notices and tells them, so each is told once.
//
// A notice has a key naming what it is about. A problem that lasts is told
// once, not at every attempt: while one with that key waits, or once one was
// taken, the same key is not posted again until it is cleared (the file read
// or written fine again). Something that was done is told each time it is
// done: while one with that key waits, posting it again adds nothing, and
// once taken it may be posted and told again.
//
// Process-wide; any thread (a lock of its own, taken after any other).
class UserNotices
{
public:
    struct Notice
    {
        enum class Kind
        {
            lastingProblem, // told once until cleared
            somethingDone   // told each time it is posted
        };

        juce::String key;
        juce::String title; // a few words, as a box's title
        juce::String text;  // whole sentences, naming the file and what the user can do
        // The file in a lock folder that keeps the notice for the editors of
        // other processes (ImportNotices), its path's bytes; none when empty.
        std::string recordedIn {};
        Kind kind = Kind::lastingProblem;
    };

    // Adds the notice unless its key is waiting, or, for a lasting problem,
    // was told and not cleared since.
    static void post (const Notice& notice);

    // The problem of key is over (nothing it told of is lost any more): a
    // waiting notice with that key is dropped, and a later post is told again.
    static void clear (const juce::String& key);

    // Every waiting notice, oldest first; they are not handed out again. A
    // notice kept on file is told by whichever process takes it first: its
    // file is removed here, and one whose file another process removed
    // first is left out. A file that stays (a lock folder the user may not
    // write in) would bring its notice back at every start: right after that
    // notice comes one saying so, where and why, once per file in this
    // process (file I/O for those).
    [[nodiscard]] static std::vector<Notice> takeAll();

    // Whether this process told the notice kept in the file at path and
    // could not remove the file: it is not told again here.
    [[nodiscard]] static bool toldButKept (const std::string& path);

    [[nodiscard]] static bool anyWaiting();

    // Forgets everything, waiting and told (a fresh data folder in tests).
    static void discardAll();
};
