#include "widgets/style/FontCache.h"

#include "core/processor/LastInstanceRelease.h"
#include "core/resources/NamedResource.h"
#include "widgets/style/IconFont.h"

#include <atomic>

namespace
{
// The singleton's holder: the creation lock, the instance pointer (read
// without the lock on the fast path) and the re-entry flag, which is only
// touched under the lock.
struct Holder
{
    juce::CriticalSection lock;
    std::atomic<FontCache*> instance { nullptr };
    bool constructing = false;
    std::atomic<FontCache::ConstructionHook> constructionHook { nullptr };
};

Holder& holder()
{
    static Holder h;
    return h;
}

// Sets the re-entry flag for the lifetime of a construction and clears it on
// every way out, an exception included.
class ConstructionFlag
{
public:
    explicit ConstructionFlag (bool& f) noexcept : flag (f) { flag = true; }
    ~ConstructionFlag() { flag = false; }

private:
    bool& flag;

    JUCE_DECLARE_NON_COPYABLE (ConstructionFlag)
};

struct SlotSource
{
    int slot;
    const char* resourceName;
};

// Built in this order; the two copies are separate typefaces made from the
// same files as bold and bold italic.
constexpr SlotSource slotSources[] = {
    { FontCache::boldCopy, "opensansboldwebfont_ttf" },
    { FontCache::boldItalicCopy, "opensansbolditalicwebfont_ttf" },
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
} // namespace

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
    holder().instance.compare_exchange_strong (self, nullptr);
    // The array releases the typefaces from the last slot to the first.
}

FontCache* FontCache::getInstance()
{
    auto& h = holder();

    if (auto* cache = h.instance.load (std::memory_order_acquire))
        return cache;

    const juce::ScopedLock lock (h.lock);

    if (auto* cache = h.instance.load())
        return cache;

    if (h.constructing)
        return nullptr;

    std::unique_ptr<FontCache> cache;
    {
        const ConstructionFlag flag (h.constructing);

        if (auto hook = h.constructionHook.load())
            hook();

        cache = std::make_unique<FontCache>();
    }

    LastInstanceRelease::add (&FontCache::deleteInstance);
    h.instance.store (cache.get(), std::memory_order_release);
    return cache.release();
}

void FontCache::deleteInstance()
{
    auto& h = holder();
    const juce::ScopedLock lock (h.lock);
    std::unique_ptr<FontCache> cache (h.instance.exchange (nullptr));
}

void FontCache::setConstructionHookForTests (ConstructionHook hook) noexcept
{
    holder().constructionHook.store (hook);
}

juce::Typeface::Ptr FontCache::getTypeface (int slot) const
{
    if (slot < 0 || slot >= numSlots)
        return {};

    return typefaces[(size_t) slot];
}

juce::Typeface::Ptr FontCache::typefaceFromSlot (int slot)
{
    auto* cache = getInstance();
    return cache != nullptr ? cache->getTypeface (slot) : juce::Typeface::Ptr();
}

juce::Font FontCache::fontFromSlot (int slot, float height)
{
    juce::Font font;

    if (auto typeface = typefaceFromSlot (slot))
        font = juce::Font (typeface);

    font.setHeight (height);
    return font;
}

juce::Font FontCache::getRegularFont (float height) { return fontFromSlot (regular, height); }
juce::Font FontCache::getSemiBoldFont (float height) { return fontFromSlot (semiBold, height); }
juce::Font FontCache::getBoldFont (float height) { return fontFromSlot (bold, height); }

juce::Typeface::Ptr FontCache::getRegularTypeface() { return typefaceFromSlot (regular); }
juce::Typeface::Ptr FontCache::getSemiBoldTypeface() { return typefaceFromSlot (semiBold); }
juce::Typeface::Ptr FontCache::getBoldTypeface() { return typefaceFromSlot (bold); }

juce::Typeface::Ptr FontCache::getIconTypeface()
{
    return ::getIconTypeface();
}
