#pragma once

#include <juce_core/juce_core.h>

#include <functional>

/**
    The display name of one processor instance, unique among the live
    instances of the process, and whether it may still follow the host.

    A fresh name is the product's name with the first free " (n)", n from 1 to
    999. While the name is automatic (never chosen by the user, never taken
    from the host) a name the host gives (a track name, REAPER's take or track
    name) replaces it, once: the first host name sticks.

    Every read and change happens under the instance registry's lock, which
    also guards the other instances' names that the uniqueness check reads;
    the lock is recursive, so the check may read names through their owners.

    Threads: any but the audio thread (the registry lock may wait).
*/
class InstanceName
{
public:
    // productName: the base of fresh names. isTakenByOther: whether another
    // live instance carries a name (called under the registry lock).
    InstanceName (juce::String productName, std::function<bool (const juce::String&)> isTakenByOther);

    // unique: the name (or the product's name when empty) with the first free
    // " (n)"; the name stays automatic only when none was given. Otherwise the
    // name as given when no other instance carries it; when one does and the
    // name ends in a space and a number ("Bass 2"), the text before the space
    // made unique; else the name does not change.
    void set (const juce::String& name, bool unique);

    // A name the host gives: taken, made unique, while the name is automatic.
    void followHost (const juce::String& hostName);

    [[nodiscard]] juce::String get() const;
    [[nodiscard]] bool isAutomatic() const;

    static constexpr int maxSuffix = 999;

private:
    const juce::String productName;
    const std::function<bool (const juce::String&)> isTakenByOther;
    juce::String name;
    bool automatic = true;

    JUCE_DECLARE_NON_COPYABLE (InstanceName)
};
