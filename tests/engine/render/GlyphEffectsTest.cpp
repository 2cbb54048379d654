#include "engine/render/GlyphEffects.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace {

using namespace Gantry;

struct Image {
    int w, h;
    std::vector<uint16_t> px;
    Image(int width, int height) : w(width), h(height), px(size_t(width) * height, 255) {}
    void Set(int x, int y, int c) { px[size_t(y) * w + x] = uint16_t(c * 256 + 255); }
    int At(int x, int y) const { return px[size_t(y) * w + x] >> 8; }
    long Total() const {
        long t = 0;
        for (uint16_t p : px) t += p >> 8;
        return t;
    }
    void Fill(int x0, int y0, int x1, int y1, int c) {
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) Set(x, y, c);
    }
};

TEST(GlyphEffects, EdgesAreCoveredPixelsNextToEmptyOrPartial) {
    Image img(8, 8);
    img.Fill(2, 2, 6, 6, 255);
    img.Set(1, 1, 100);  // partial, inside the scanned area
    std::vector<GlyphEdge> edges;
    FindGlyphEdges(edges, img.px.data(), img.w, img.h);
    EXPECT_EQ(edges.size(), 1u + 12u);  // the ring of the 4 x 4 square and the partial pixel
    EXPECT_EQ(edges[0].x, 1);
    EXPECT_EQ(edges[0].value, 100 * 256 + 255);
}

TEST(GlyphEffects, StrokeReachAndSharedVariants) {
    GlyphEffectCaches caches;
    Image img(21, 21);
    img.Set(10, 10, 255);
    ApplyStroke(caches, img.px.data(), img.w, img.h, 3);  // N = 4: offsets -4 .. 3
    EXPECT_EQ(caches.stamps.GetSize(), 4);
    EXPECT_EQ(img.At(10, 10), 255);
    EXPECT_GT(img.At(8, 10), 0);
    int left = 0, right = 0;
    for (int x = 0; x < 21; ++x) {
        if (img.At(x, 10) > 0 && x < 10) left = std::max(left, 10 - x);
        if (img.At(x, 10) > 0 && x > 10) right = std::max(right, x - 10);
    }
    EXPECT_EQ(img.At(6, 10), 0);  // d = 4 is past N - 1
    EXPECT_EQ(img.At(14, 10), 0);
    EXPECT_EQ(left, 3);
    EXPECT_EQ(right, 3);

    // Coverages 200 and 203 differ only in the low two bits: one variant.
    StrokeStampCache stamps;
    stamps.Reserve(2);
    Image a(9, 9);
    stamps.Stamp({4, 4, uint16_t(200 * 256 + 255)}, a.px.data(), 9, 9);
    stamps.Stamp({4, 4, uint16_t(203 * 256 + 255)}, a.px.data(), 9, 9);
    EXPECT_EQ(__builtin_popcountll(stamps.GetBuiltMask()), 1);
    // An edge at the image border never stamps outside it.
    stamps.Stamp({0, 0, uint16_t(255 * 256 + 255)}, a.px.data(), 9, 9);
    EXPECT_EQ(a.At(0, 0), 255);
}

TEST(GlyphEffects, BlurConservesAtMostTheInput) {
    GlyphEffectCaches caches;
    for (int x : {10, 0}) {  // in the middle, and at the border where weight is lost
        Image img(21, 21);
        img.Set(x, 10, 255);
        ApplyBlur(caches, img.px.data(), img.w, img.h, 2);
        EXPECT_LE(img.Total(), 255);
        EXPECT_GT(img.At(x, 10), 0);
        EXPECT_EQ(img.At(x, 13), 0);       // beyond (2r + 1) rows
        EXPECT_EQ(img.px[0] & 0xFF, 255);  // the low byte stays 255
    }
    Image flat(4, 4);
    ApplyBlur(caches, flat.px.data(), 4, 4, 0);  // no radius: unchanged
    EXPECT_EQ(flat.Total(), 0);
}

TEST(GlyphEffects, GlowIsHollow) {
    GlyphEffectCaches caches;
    Image img(20, 20);
    img.Fill(6, 6, 14, 14, 255);
    ApplyGlow(caches, img.px.data(), img.w, img.h, 3);
    EXPECT_EQ(img.At(10, 10), 0);  // the body itself
    EXPECT_GT(img.At(5, 10), 0);   // the ring just outside
    EXPECT_EQ(img.At(0, 0), 0);
}

// A blur over the whole kernel, offsets past the image skipped one by one.
void WholeKernelBlur(std::vector<uint16_t>& image, int w, int h, int radius) {
    std::vector<float> weights;
    float sum = 0.0f;
    for (int k = -radius; k <= radius; ++k) {
        float x = std::clamp(1.0f - float(std::abs(k)) / float(radius) + 0.2f, 0.0f, 1.0f);
        weights.push_back(x * x);
        sum += x * x;
    }
    const auto pass = [&](const std::vector<int>& in, int x, int y, bool down) {
        float s = 0.0f;
        for (int k = -radius; k <= radius; ++k) {
            const int at = (down ? y : x) + k;
            if (at < 0 || at >= (down ? h : w)) continue;
            s +=
                weights[size_t(k + radius)] / sum * float(in[down ? size_t(at) * w + x : size_t(y) * w + at]);
        }
        return std::min(int(s), 255);
    };
    std::vector<int> source(image.size()), temp(image.size());
    for (size_t i = 0; i < image.size(); ++i) source[i] = image[i] >> 8;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) temp[size_t(y) * w + x] = pass(source, x, y, true);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) image[size_t(y) * w + x] = uint16_t(pass(temp, x, y, false) * 256 + 255);
}

// The kernel reaches no further than the image: a radius within it, one past
// it and one far past it blur exactly as the whole kernel does, and a glow of
// a radius of 10^9 takes no kernel of its size.
TEST(GlyphEffects, BlurKernelReachesNoFurtherThanTheImage) {
    GlyphEffectCaches caches;
    for (int radius : {3, 12, 40, 1000, 100000, 1500000}) {
        Image img(18, 11), whole(18, 11);
        img.Fill(5, 3, 9, 8, 255);
        img.Set(14, 2, 90);
        whole.px = img.px;
        ApplyBlur(caches, img.px.data(), img.w, img.h, radius);
        WholeKernelBlur(whole.px, whole.w, whole.h, radius);
        EXPECT_EQ(img.px, whole.px) << radius;
        if (radius <= 40) EXPECT_GT(img.Total(), 0) << radius;
    }
    Image huge(20, 20);
    huge.Fill(6, 6, 14, 14, 255);
    ApplyGlow(caches, huge.px.data(), huge.w, huge.h, 1000000000);
    EXPECT_EQ(huge.At(10, 10), 0);
}

// Two covered pixels side by side, both edges. Each edge pixel's own pass
// leaves it pointing nowhere, so only the later edge's push on the earlier
// one is left: the pair's normal points along the light (azimuth 0).
TEST(GlyphEffects, BevelEdgePixelsPointNowhereUntilLaterEdges) {
    GlyphEffectCaches caches;
    Image img(12, 12);
    img.Fill(5, 5, 7, 6, 255);
    const GlyphEffect bevel = GlyphEffect::Bevel(3, 0, 0.0f, 0.8f);
    ApplyBevel(caches, img.px.data(), img.w, img.h, bevel.parameters);
    EXPECT_EQ(img.At(5, 5), 255);
    EXPECT_EQ(img.At(6, 5), 255);
    EXPECT_EQ(img.Total(), 2 * 255);
}

TEST(GlyphEffects, BevelIsZeroBeyondItsSizeAndAwayFromTheLight) {
    GlyphEffectCaches caches;
    Image img(30, 30);
    img.Fill(4, 4, 26, 26, 255);
    const GlyphEffect bevel = GlyphEffect::Bevel(3, 5, 0.0f, 0.8f);  // light from azimuth 0
    ApplyBevel(caches, img.px.data(), img.w, img.h, bevel.parameters);
    EXPECT_EQ(img.At(15, 15), 0);  // deeper than the size
    EXPECT_EQ(img.At(0, 0), 0);
    int lit = 0;
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 30; ++x) lit += img.At(x, y) > 0;
    EXPECT_GT(lit, 0);
    // Rim normals point inwards: with D = (-cos a, sin a) = (-1, 0) the right
    // rim faces the light and the left rim faces away.
    EXPECT_GT(img.At(25, 15), 0);
    EXPECT_EQ(img.At(4, 15) + img.At(5, 15), 0);

    // A fractional size reaches its fraction deeper: two pixels in (depth 2)
    // is inside a size of 2.5 but not of 2.
    for (const float size : {2.5f, 2.0f}) {
        Image square(30, 30);
        square.Fill(4, 4, 26, 26, 255);
        const GlyphEffect b = GlyphEffect::Bevel(size, 0, 0.0f, 0.8f);
        ApplyBevel(caches, square.px.data(), square.w, square.h, b.parameters);
        EXPECT_GT(square.At(25, 15), 0) << size;
        EXPECT_EQ(square.At(24, 15) > 0, size > 2.0f) << size;
    }

    EXPECT_FLOAT_EQ(GlyphEffect::Bevel(1, 1, -1.0f, 7.0f).parameters[2], 6.28318f - 1.0f);
    EXPECT_NEAR(GlyphEffect::Bevel(1, 1, -1.0f, 7.0f).parameters[3], 7.0f - 6.28318f, 1e-5);
    EXPECT_EQ(GlyphEffect::Stroke(2).kind, GlyphEffect::kStroke);
}

// Angles come from screen files: any float must wrap into [0, 6.28318) at
// once. The far finite rows go first: stepping by a turn drifts there (and
// never ends on the later ones), so a stepping wrap fails before it hangs.
TEST(GlyphEffects, BevelAnglesOfAnySizeWrapAtOnce) {
    const float turn = 6.28318f;
    const struct {
        float angle;
        float wrapped;
    } cases[] = {
        {1e5f, std::fmod(1e5f, turn)},
        {-1e6f, std::fmod(-1e6f, turn) + turn},
        {1e9f, std::fmod(1e9f, turn)},
        {-3e38f, std::fmod(-3e38f, turn) + turn},
        {-1e-9f, 0.0f},  // one turn up rounds to a whole turn
        {std::numeric_limits<float>::infinity(), 0.0f},
        {-std::numeric_limits<float>::infinity(), 0.0f},
        {std::numeric_limits<float>::quiet_NaN(), 0.0f},
    };
    for (const auto& c : cases) {
        const GlyphEffect bevel = GlyphEffect::Bevel(1, 1, c.angle, c.angle);
        ASSERT_NEAR(bevel.parameters[2], c.wrapped, 1e-4) << c.angle;
        ASSERT_NEAR(bevel.parameters[3], c.wrapped, 1e-4) << c.angle;
        ASSERT_GE(bevel.parameters[2], 0.0f) << c.angle;
        ASSERT_LT(bevel.parameters[2], turn) << c.angle;
    }
}

}  // namespace
