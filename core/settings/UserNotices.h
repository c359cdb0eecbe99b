#pragma once

#include <juce_core/juce_core.h>

#include <string>
#include <vector>

// What the plug-in must tell the user about their data that no dialog asked
// about: a settings file it could not read, one it set aside, settings it
// could not save. The code that finds out posts a notice wherever it runs (in
// any instance, with or without an editor); the next editor that shows takes
// the waiting notices and tells them, so each is told once.
//
// A notice has a key naming what it is about. While one with that key waits,
// or once one was taken, the same key is not posted again until it is
// cleared (the file read or written fine again): a problem that lasts is
// told once, not at every attempt.
//
// Process-wide; any thread (a lock of its own, taken after any other).
class UserNotices
{
public:
    struct Notice
    {
        juce::String key;
        juce::String title; // a few words, as a box's title
        juce::String text;  // whole sentences, naming the file and what the user can do
        // The file in a lock folder that keeps the notice for the editors of
        // other processes (ImportNotices), its path's bytes; none when empty.
        std::string recordedIn {};
    };

    // Adds the notice unless its key is waiting or was told and not cleared
    // since.
    static void post (const Notice& notice);

    // The problem of key is over (nothing it told of is lost any more): a
    // waiting notice with that key is dropped, and a later post is told again.
    static void clear (const juce::String& key);

    // Every waiting notice, oldest first; they are not handed out again. A
    // notice kept on file is told by whichever process takes it first: its
    // file is removed here, and one whose file another process removed
    // first is left out (file I/O for those).
    [[nodiscard]] static std::vector<Notice> takeAll();

    [[nodiscard]] static bool anyWaiting();

    // Forgets everything, waiting and told (a fresh data folder in tests).
    static void discardAll();
};
