#pragma once

#include <juce_graphics/juce_graphics.h>

#include <array>

// The process-wide set of typefaces every piece of the user interface draws its
// text with, made once from the embedded Open Sans files and shared by all
// instances and editors. It lives until the last processor of the process is
// destroyed (which calls deleteInstance).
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
        bold2,
        boldItalic2,
        numSlots
    };

    FontCache();
    ~FontCache();

    // The shared cache, created on first use. A call made while the cache is
    // being constructed (re-entrant, from inside the construction) gets null.
    static FontCache* getInstance();

    // Detaches and deletes the shared cache; the next getInstance builds a new one.
    static void deleteInstance();

    // Fonts on the regular, semibold and bold faces, at the given pixel height.
    static juce::Font getRegularFont (float height);
    static juce::Font getSemiBoldFont (float height);
    static juce::Font getBoldFont (float height);

    static juce::Typeface::Ptr getRegularTypeface();
    static juce::Typeface::Ptr getSemiBoldTypeface();
    static juce::Typeface::Ptr getBoldTypeface();

    // One slot of this cache; null for a slot outside 0..9.
    juce::Typeface::Ptr getTypeface (int slot) const;

    // The slots, read directly by drawing code that builds its fonts inline.
    std::array<juce::Typeface::Ptr, numSlots> typefaces;

private:
    static juce::Font fontFromSlot (int slot, float height);

    JUCE_DECLARE_NON_COPYABLE (FontCache)
};
