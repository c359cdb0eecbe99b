#include <gtest/gtest.h>

#include "widgets/style/FontCache.h"

namespace
{
// Every processor of the process is gone between these tests, so each may
// delete the cache as the last processor would.
class FontCacheTest : public ::testing::Test
{
protected:
    void TearDown() override { FontCache::deleteInstance(); }
};
}

TEST_F (FontCacheTest, BuildsTenSlotsOnceAndSharesThem)
{
    auto* cache = FontCache::getInstance();
    ASSERT_NE (cache, nullptr);
    EXPECT_EQ (FontCache::getInstance(), cache);

    for (int slot = 0; slot < FontCache::numSlots; ++slot)
        EXPECT_NE (cache->getTypeface (slot), nullptr) << "slot " << slot;

    EXPECT_EQ (cache->getTypeface (-1), nullptr);
    EXPECT_EQ (cache->getTypeface (10), nullptr);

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
    for (auto [first, second] : { std::pair { FontCache::bold, FontCache::bold2 },
                                  std::pair { FontCache::boldItalic, FontCache::boldItalic2 } })
    {
        auto a = cache->typefaces[(size_t) first];
        auto b = cache->typefaces[(size_t) second];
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

    EXPECT_FLOAT_EQ (FontCache::getBoldFont (0.0f).getHeight(), 0.1f);
    EXPECT_FLOAT_EQ (FontCache::getBoldFont (-5.0f).getHeight(), 0.1f);
    EXPECT_FLOAT_EQ (FontCache::getBoldFont (20000.0f).getHeight(), 10000.0f);
}

TEST_F (FontCacheTest, DeletingGivesAFreshCacheAndHeldFontsKeepTheirFace)
{
    auto* first = FontCache::getInstance();
    ASSERT_NE (first, nullptr);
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
    delete cache;

    auto* next = FontCache::getInstance();
    ASSERT_NE (next, nullptr);
    EXPECT_NE (next->typefaces[FontCache::regular], nullptr);
}
