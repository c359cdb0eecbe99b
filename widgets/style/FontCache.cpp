#include "widgets/style/FontCache.h"

#include "core/resources/NamedResource.h"

#include <atomic>

namespace
{
juce::CriticalSection& fontCacheLock()
{
    static juce::CriticalSection lock;
    return lock;
}

std::atomic<FontCache*> sharedCache { nullptr };

// Set while the constructor runs, so a call from inside the construction does
// not start a second one.
bool constructing = false;

struct SlotSource
{
    int slot;
    const char* resourceName;
};

// Built in this order; slots 8 and 9 are separate typefaces made from the same
// files as 6 and 7.
constexpr SlotSource slotSources[] = {
    { FontCache::bold2, "opensansboldwebfont_ttf" },
    { FontCache::boldItalic2, "opensansbolditalicwebfont_ttf" },
    { FontCache::bold, "opensansboldwebfont_ttf" },
    { FontCache::boldItalic, "opensansbolditalicwebfont_ttf" },
    { FontCache::semiBold, "opensanssemiboldwebfont_ttf" },
    { FontCache::semiBoldItalic, "opensanssemibolditalicwebfont_ttf" },
    { FontCache::regular, "opensansregularwebfont_ttf" },
    { FontCache::italic, "opensansitalicwebfont_ttf" },
    { FontCache::light, "opensanslightwebfont_ttf" },
    { FontCache::lightItalic, "opensanslightitalicwebfont_ttf" },
};

juce::Typeface::Ptr makeTypeface (const char* resourceName)
{
    int size = 0;
    const void* data = getNamedResource (resourceName, size);

    if (data == nullptr || size <= 0)
        return {};

    return juce::Typeface::createSystemTypefaceFor (data, (size_t) size);
}
}

FontCache::FontCache()
{
    // Should a typeface throw, the ones already made are released by the
    // array's destructor and no cache is stored.
    for (const auto& source : slotSources)
        typefaces[(size_t) source.slot] = makeTypeface (source.resourceName);
}

FontCache::~FontCache()
{
    FontCache* self = this;
    sharedCache.compare_exchange_strong (self, nullptr);
    // The array releases the typefaces from the last slot to the first.
}

FontCache* FontCache::getInstance()
{
    if (auto* cache = sharedCache.load (std::memory_order_acquire))
        return cache;

    const juce::ScopedLock lock (fontCacheLock());

    if (auto* cache = sharedCache.load())
        return cache;

    if (constructing)
        return nullptr;

    constructing = true;
    std::unique_ptr<FontCache> cache;

    try
    {
        cache = std::make_unique<FontCache>();
    }
    catch (...)
    {
        constructing = false;
        throw;
    }

    constructing = false;
    sharedCache.store (cache.get(), std::memory_order_release);
    return cache.release();
}

void FontCache::deleteInstance()
{
    const juce::ScopedLock lock (fontCacheLock());
    std::unique_ptr<FontCache> cache (sharedCache.exchange (nullptr));
}

juce::Typeface::Ptr FontCache::getTypeface (int slot) const
{
    if (slot < 0 || slot >= numSlots)
        return {};

    return typefaces[(size_t) slot];
}

juce::Font FontCache::fontFromSlot (int slot, float height)
{
    juce::Font font;

    if (auto* cache = getInstance())
        if (auto typeface = cache->getTypeface (slot))
            font = juce::Font (typeface);

    font.setHeight (height);
    return font;
}

juce::Font FontCache::getRegularFont (float height) { return fontFromSlot (regular, height); }
juce::Font FontCache::getSemiBoldFont (float height) { return fontFromSlot (semiBold, height); }
juce::Font FontCache::getBoldFont (float height) { return fontFromSlot (bold, height); }

juce::Typeface::Ptr FontCache::getRegularTypeface()
{
    auto* cache = getInstance();
    return cache != nullptr ? cache->getTypeface (regular) : juce::Typeface::Ptr();
}

juce::Typeface::Ptr FontCache::getSemiBoldTypeface()
{
    auto* cache = getInstance();
    return cache != nullptr ? cache->getTypeface (semiBold) : juce::Typeface::Ptr();
}

juce::Typeface::Ptr FontCache::getBoldTypeface()
{
    auto* cache = getInstance();
    return cache != nullptr ? cache->getTypeface (bold) : juce::Typeface::Ptr();
}
