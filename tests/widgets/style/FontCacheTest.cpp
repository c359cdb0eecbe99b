/*
 * Tests the process-wide font cache. getInstance builds it lazily and shares it until
 * deleteInstance, a direct delete or the last processor drops it. The tests cover its typeface
 * slots, the font helpers' height clamp, and what the static getters answer while a construction
 * is under way or after one has failed. A construction hook lets a test call back in or throw from
 * inside the build. TearDown clears the hook and deletes the instance, so each test starts with no
 * cache.
 */
#include <gtest/gtest.h>

#include "tests/core/processor/TestProductProcessor.h"
#include "widgets/style/FontCache.h"

#include <stdexcept>

namespace
{
// Every processor of the process is gone between these tests, so each may
// delete the cache as the last processor would.
class FontCacheTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        // The hook is cleared before the delete, so the next test's first getInstance never runs a
        // hook this test installed.
        FontCache::setConstructionHookForTests (nullptr);
        FontCache::deleteInstance();
    }
};

// What a call from inside the construction saw.
struct ReentrantCall
{
    bool made = false;
    FontCache* instance = nullptr;
    // Copies of what each static getter returned while the cache was still being built, checked
    // once the construction has finished.
    juce::Font regular, semiBold, bold;
    juce::Typeface::Ptr regularFace, semiBoldFace, boldFace;
};

// The hook is given a free function with no arguments, so what it sees goes to this file-scope
// record, which the test resets first.
ReentrantCall reentrantCall;

void callFromInsideTheConstruction()
{
    reentrantCall.made = true;
    // getInstance is called again while the outer getInstance is still building; the test expects
    // null here rather than a second construction.
    reentrantCall.instance = FontCache::getInstance();
    reentrantCall.regular = FontCache::getRegularFont (13.0f);
    reentrantCall.semiBold = FontCache::getSemiBoldFont (17.0f);
    reentrantCall.bold = FontCache::getBoldFont (24.0f);
    reentrantCall.regularFace = FontCache::getRegularTypeface();
    reentrantCall.semiBoldFace = FontCache::getSemiBoldTypeface();
    reentrantCall.boldFace = FontCache::getBoldTypeface();
}

int failedConstructions = 0;

void failTheFirstConstruction()
{
    // Post-increment: the first call sees 0 and throws, the next sees 1 and returns, leaving the
    // count at 2.
    if (failedConstructions++ == 0)
        throw std::runtime_error ("no memory for typefaces");
}
} // namespace

TEST_F (FontCacheTest, BuildsTenSlotsOnceAndSharesThem)
{
    auto* cache = FontCache::getInstance();
    ASSERT_NE (cache, nullptr);
    EXPECT_EQ (FontCache::getInstance(), cache);

    for (int slot = 0; slot < FontCache::numSlots; ++slot)
        EXPECT_NE (cache->getTypeface (slot), nullptr) << "slot " << slot;

    // Indices just outside the slot range on either side answer null instead of reading past the
    // array.
    EXPECT_EQ (cache->getTypeface (-1), nullptr);
    EXPECT_EQ (cache->getTypeface (10), nullptr);

    // The static getter hands out the cached object itself, and the same one on every call.
    EXPECT_EQ (FontCache::getRegularTypeface().get(), cache->typefaces[FontCache::regular].get());
    EXPECT_EQ (FontCache::getRegularTypeface().get(), FontCache::getRegularTypeface().get());
}

TEST_F (FontCacheTest, SlotsHoldTheRightFaces)
{
    auto* cache = FontCache::getInstance();
    ASSERT_NE (cache, nullptr);

    EXPECT_EQ (cache->typefaces[FontCache::regular]->getName(), "Open Sans");
    EXPECT_EQ (cache->typefaces[FontCache::regular]->getStyle(), "Regular");
    EXPECT_EQ (cache->typefaces[FontCache::semiBold]->getStyle(), "Semibold");
    EXPECT_EQ (cache->typefaces[FontCache::bold]->getStyle(), "Bold");
    EXPECT_EQ (cache->typefaces[FontCache::light]->getStyle(), "Light");

    // The second bold pair: distinct objects with identical metrics.
    for (auto [first, second] : { std::pair { FontCache::bold, FontCache::boldCopy },
                                  std::pair { FontCache::boldItalic, FontCache::boldItalicCopy } })
    {
        auto a = cache->typefaces[(size_t) first];
        auto b = cache->typefaces[(size_t) second];
        // The copies are separate typeface objects, yet ascent and the width of a sample string
        // must match exactly.
        EXPECT_NE (a.get(), b.get());
        EXPECT_EQ (a->getStyle(), b->getStyle());
        EXPECT_FLOAT_EQ (a->getAscent(), b->getAscent());
        EXPECT_FLOAT_EQ (a->getStringWidth ("Brackwater"), b->getStringWidth ("Brackwater"));
    }
}

TEST_F (FontCacheTest, FontsUseTheCachedFacesAndClampTheHeight)
{
    auto* cache = FontCache::getInstance();
    ASSERT_NE (cache, nullptr);

    const auto regular = FontCache::getRegularFont (14.0f);
    EXPECT_EQ (regular.getTypefacePtr().get(), cache->typefaces[FontCache::regular].get());
    EXPECT_FLOAT_EQ (regular.getHeight(), 14.0f);
    EXPECT_EQ (FontCache::getSemiBoldFont (17.04f).getTypefacePtr().get(), cache->typefaces[FontCache::semiBold].get());
    EXPECT_EQ (FontCache::getBoldFont (24.0f).getTypefacePtr().get(), cache->typefaces[FontCache::bold].get());

    // Heights are clamped to [0.1, 10000]: 0 and -5 both become 0.1, and 20000 becomes 10000.
    EXPECT_FLOAT_EQ (FontCache::getBoldFont (0.0f).getHeight(), 0.1f);
    EXPECT_FLOAT_EQ (FontCache::getBoldFont (-5.0f).getHeight(), 0.1f);
    EXPECT_FLOAT_EQ (FontCache::getBoldFont (20000.0f).getHeight(), 10000.0f);
}

TEST_F (FontCacheTest, DeletingGivesAFreshCacheAndHeldFontsKeepTheirFace)
{
    auto* first = FontCache::getInstance();
    ASSERT_NE (first, nullptr);
    // This reference keeps the old face alive past deleteInstance, so the inequality below
    // compares two live objects and not a reused address.
    juce::Typeface::Ptr oldRegular = first->typefaces[FontCache::regular];
    const auto heldFont = FontCache::getRegularFont (20.0f);

    FontCache::deleteInstance();

    auto* second = FontCache::getInstance();
    ASSERT_NE (second, nullptr);
    EXPECT_NE (second->typefaces[FontCache::regular].get(), oldRegular.get());

    // The old face is still alive through the held font and still measures text.
    EXPECT_EQ (heldFont.getTypefacePtr().get(), oldRegular.get());
    EXPECT_GT (heldFont.getStringWidthFloat ("Brackwater"), 0.0f);
}

TEST_F (FontCacheTest, DestroyingTheSharedCacheClearsThePointer)
{
    auto* cache = FontCache::getInstance();
    ASSERT_NE (cache, nullptr);
    // A plain delete must also clear the shared pointer, or the next getInstance would hand back
    // the freed object.
    delete cache;

    auto* next = FontCache::getInstance();
    ASSERT_NE (next, nullptr);
    EXPECT_NE (next->typefaces[FontCache::regular], nullptr);
}

TEST_F (FontCacheTest, ACallFromInsideTheConstructionGetsNoCacheAndPlainFonts)
{
    reentrantCall = {};
    FontCache::setConstructionHookForTests (&callFromInsideTheConstruction);

    auto* cache = FontCache::getInstance();
    ASSERT_NE (cache, nullptr);
    ASSERT_TRUE (reentrantCall.made);
    // The inner call sees a cache under construction and gets null, not a recursive build.
    EXPECT_EQ (reentrantCall.instance, nullptr);

    // Plain fonts of the asked height, not built on any typeface of the cache.
    const std::pair<const juce::Font&, float> fonts[] = { { reentrantCall.regular, 13.0f },
                                                          { reentrantCall.semiBold, 17.0f },
                                                          { reentrantCall.bold, 24.0f } };
    for (const auto& [font, height] : fonts)
    {
        EXPECT_FLOAT_EQ (font.getHeight(), height);
        // The fallback fonts use the platform's default sans-serif name at the asked height.
        EXPECT_EQ (font.getTypefaceName(), juce::Font::getDefaultSansSerifFontName());
        for (const auto& face : cache->typefaces)
            EXPECT_NE (font.getTypefacePtr().get(), face.get());
    }

    // The typeface getters answer null while no finished cache exists.
    EXPECT_EQ (reentrantCall.regularFace, nullptr);
    EXPECT_EQ (reentrantCall.semiBoldFace, nullptr);
    EXPECT_EQ (reentrantCall.boldFace, nullptr);

    // Once built, the cache answers as usual.
    EXPECT_EQ (FontCache::getRegularTypeface().get(), cache->typefaces[FontCache::regular].get());
}

TEST_F (FontCacheTest, AFailedConstructionStoresNothingAndTheNextCallBuildsTheCache)
{
    failedConstructions = 0;
    FontCache::setConstructionHookForTests (&failTheFirstConstruction);

    // The hook's exception passes out of getInstance, and no instance is stored.
    EXPECT_THROW (FontCache::getInstance(), std::runtime_error);

    // Had the re-entry flag stayed set, this call would answer null.
    auto* cache = FontCache::getInstance();
    ASSERT_NE (cache, nullptr);
    // The hook ran twice: once for the failed build and once for the one that succeeded.
    EXPECT_EQ (failedConstructions, 2);
    EXPECT_NE (cache->typefaces[FontCache::regular], nullptr);
}

TEST_F (FontCacheTest, TheLastProcessorReleasesTheCache)
{
    // Two live processors, so dropping the first must leave the shared cache in place.
    auto first = std::make_unique<TestProductProcessor>();
    auto second = std::make_unique<TestProductProcessor>();

    auto* cache = FontCache::getInstance();
    ASSERT_NE (cache, nullptr);
    juce::Typeface::Ptr heldFace = cache->typefaces[FontCache::regular];

    first.reset();
    EXPECT_EQ (FontCache::getInstance(), cache) << "another instance still lives";

    // Once the last processor is gone, the cache goes with it, and the next getInstance builds a
    // new one with new faces.
    second.reset();
    auto* fresh = FontCache::getInstance();
    ASSERT_NE (fresh, nullptr);
    EXPECT_NE (fresh->typefaces[FontCache::regular].get(), heldFace.get());
}
