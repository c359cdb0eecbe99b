#pragma once

#include <juce_graphics/juce_graphics.h>

#include <array>

// The process-wide set of typefaces every piece of the user interface draws its
// text with, made once from the embedded Open Sans files and shared by all
// instances and editors. It lives until the last processor of the process is
// destroyed: the first cache made registers deleteInstance with the core's
// last-instance release.
//
// Threads: creation and deletion are serialised by the cache's own lock; the
// getters take no lock (typeface handles are reference counted atomically, so
// a font keeps its typeface after the cache is gone). Drawing runs on the
// message thread.
class FontCache
{
public:
    enum Slot
    {
        light = 0,
        lightItalic,
        regular,
        italic,
        semiBold,
        semiBoldItalic,
        bold,
        boldItalic,
        boldCopy,         // a second bold typeface object, made from the same file as bold
        boldItalicCopy,   // likewise for bold italic
        numSlots
    };

    FontCache();
    ~FontCache();

    // The shared cache, created on first use. A call made while the cache is
    // being constructed (re-entrant, from inside the construction) gets null.
    // Should the construction throw, no cache is stored, the exception passes
    // on and the next call tries again.
    static FontCache* getInstance();

    // Detaches and deletes the shared cache; the next getInstance builds a new one.
    static void deleteInstance();

    // Fonts on the regular, semibold and bold faces, at the given pixel height
    // (JUCE keeps heights within 0.1 to 10000). With no cache to be had (a call
    // from inside the construction) a plain juce::Font of that height.
    static juce::Font getRegularFont (float height);
    static juce::Font getSemiBoldFont (float height);
    static juce::Font getBoldFont (float height);

    // The shared typeface of that slot; null with no cache to be had.
    static juce::Typeface::Ptr getRegularTypeface();
    static juce::Typeface::Ptr getSemiBoldTypeface();
    static juce::Typeface::Ptr getBoldTypeface();

    // The icon font's typeface, beside the text faces for callers that take
    // every typeface from here. It is not one of the slots and outlives any
    // cache: the same object as getIconTypeface() in widgets/style/IconFont.h.
    static juce::Typeface::Ptr getIconTypeface();

    // One slot of this cache; null for a slot outside the enum.
    juce::Typeface::Ptr getTypeface (int slot) const;

    // For tests: a function called at the start of every construction, inside
    // the creation lock (re-entering getInstance, or throwing). Null for none.
    using ConstructionHook = void (*)();
    static void setConstructionHookForTests (ConstructionHook hook) noexcept;

    // The slots, read directly by drawing code that builds its fonts inline.
    std::array<juce::Typeface::Ptr, numSlots> typefaces;

private:
    static juce::Font fontFromSlot (int slot, float height);
    static juce::Typeface::Ptr typefaceFromSlot (int slot);

    JUCE_DECLARE_NON_COPYABLE (FontCache)
};
