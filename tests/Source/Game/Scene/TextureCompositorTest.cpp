#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "RawImageBytes.h"
#include "Source/Game/Scene/TextureCompositor.h"
#include "engine/core/Debug.h"
#include "engine/core/io/RawImage.h"

namespace Tunemoor {
namespace {

using Testing::RawImageBytes;

void QuietCompositor(const char*) {}

// Owned, since images cannot be copied; lives to the end of the call it feeds.
std::unique_ptr<Gantry::RawImage> Read(const RawImageBytes& raw) {
    auto image = std::make_unique<Gantry::RawImage>();
    EXPECT_TRUE(image->LoadFromMemory(raw.bytes.data(), raw.bytes.size()));
    return image;
}

struct Expected {
    int x, y;
    uint8_t rgba[4];
};

void ExpectOnly(const std::vector<uint8_t>& out, int width, int height, std::initializer_list<Expected> set) {
    std::vector<uint8_t> expected(static_cast<size_t>(width) * height * 4, 0);
    for (const Expected& e : set)
        for (int i = 0; i < 4; ++i) expected[(static_cast<size_t>(e.y) * width + e.x) * 4 + i] = e.rgba[i];
    ASSERT_EQ(out.size(), expected.size());
    for (size_t i = 0; i < out.size(); ++i)
        EXPECT_EQ(int(out[i]), int(expected[i]))
            << "pixel (" << (i / 4) % width << ", " << (i / 4) / width << ") byte " << i % 4;
}

TEST(TextureCompositor, CacheKeyReplacesEverySlash) {
    EXPECT_EQ(TextureCompositor::MakeCacheKey("texture_templates/generic.raw", "skins/001_skin.raw"),
              "texture_templates_generic.raw_skins_001_skin.raw");
}

// On a 4 x 4 template only (1, 1) is inside the computed interior; its four
// neighbours all sample (10, 128), which is not blendable.
TEST(TextureCompositor, FourByFourComputesOnlyOnePixel) {
    RawImageBytes templ(2, 2, 4);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) templ.Set(x, y, {0, 10, 255, 77});
    RawImageBytes skin = RawImageBytes::Skin();
    skin.Set(10, 0, {1, 2, 3});
    std::vector<uint8_t> out;
    ASSERT_TRUE(TextureCompositor::ComposePixels(*Read(templ), *Read(skin), out));
    ExpectOnly(out, 4, 4, {{1, 1, {3, 2, 1, 77}}});
}

// (2, 2): centre (100, 0); neighbours sample (100, 128) and (105, 128)
// (blendable), (80, 128) (even: left out) and (70, 0) (across a seam: left
// out). (5, 5): T0 = 10 puts the neighbour samples at (2, 251). (6, 1) lies in
// the right border and stays empty.
TEST(TextureCompositor, EightByEightBlendsDiagonalSamples) {
    RawImageBytes templ(3, 3, 4);
    templ.Set(2, 2, {0, 100, 255, 200});
    templ.Set(1, 1, {0, 100, 0, 0});
    templ.Set(3, 1, {0, 110, 0, 0});
    templ.Set(1, 3, {0, 60, 0, 0});
    templ.Set(3, 3, {255, 40, 0, 0});
    templ.Set(5, 5, {10, 5, 128, 255});
    templ.Set(6, 1, {0, 0, 255, 255});
    templ.Set(0, 3, {0, 0, 255, 255});
    RawImageBytes skin = RawImageBytes::Skin();
    skin.Set(100, 0, {30, 60, 91});
    skin.Set(100, 128, {10, 20, 31});
    skin.Set(105, 128, {50, 40, 11});
    skin.Set(80, 128, {20, 10, 2});
    skin.Set(70, 0, {200, 200, 201});
    skin.Set(5, 246, {100, 50, 201});
    skin.Set(2, 251, {0, 0, 101});
    std::vector<uint8_t> out;
    ASSERT_TRUE(TextureCompositor::ComposePixels(*Read(templ), *Read(skin), out));
    // (2, 2): sums (90, 120, 133) over 3. (5, 5): (100, 50, 605) over 5,
    // shaded by 128 / 255.
    ExpectOnly(out, 8, 8, {{2, 2, {44, 40, 30, 200}}, {5, 5, {60, 5, 10, 255}}});
}

// One neighbour of (1, 1) samples (mu, mv) at a distance from the centre
// sample (100, 0); a sample 26 or more off in u but under 5 off in v lies
// across a seam and is left out.
TEST(TextureCompositor, NeighbourSamplesAcrossASeamAreLeftOut) {
    struct Case {
        uint8_t n0, n1;  // neighbour bytes giving mv = (256 - n0) / 2, mu = (100 + n1) / 2
        bool counted;
    } cases[] = {
        {255, 50, true},   // du 25, dv 0
        {255, 48, false},  // du 26, dv 0
        {248, 48, false},  // du 26, dv 4
        {246, 48, true},   // du 26, dv 5
    };
    for (const Case& c : cases) {
        RawImageBytes templ(2, 2, 4);
        templ.Set(1, 1, {0, 100, 255, 255});
        templ.Set(0, 0, {c.n0, c.n1, 0, 0});
        RawImageBytes skin = RawImageBytes::Skin();
        skin.Set(100, 0, {0, 0, 1});
        skin.Set((100 + c.n1) / 2, (256 - c.n0) / 2, {60, 60, 61});
        std::vector<uint8_t> out;
        ASSERT_TRUE(TextureCompositor::ComposePixels(*Read(templ), *Read(skin), out));
        EXPECT_EQ(int(out[(4 + 1) * 4]), c.counted ? 31 : 1) << int(c.n0) << ", " << int(c.n1);
    }
}

TEST(TextureCompositor, HeadTemplatesPickTheSkinByTheShadeBit) {
    RawImageBytes templ(2, 2, 4);
    templ.Set(1, 1, {0, 3, 129, 255});
    RawImageBytes body = RawImageBytes::Skin(), head = RawImageBytes::Skin();
    head.Set(3, 0, {60, 90, 120});
    body.Set(3, 0, {1, 2, 3});
    std::vector<uint8_t> out;
    ASSERT_TRUE(TextureCompositor::ComposePixelsWithHead(*Read(templ), *Read(body), *Read(head), out));
    // 129 / 255 of (120, 90, 60).
    ExpectOnly(out, 4, 4, {{1, 1, {60, 45, 30, 255}}});
    templ.Set(1, 1, {0, 3, 255, 255});
    ASSERT_TRUE(TextureCompositor::ComposePixelsWithHead(*Read(templ), *Read(body), *Read(head), out));
    ExpectOnly(out, 4, 4, {{1, 1, {120, 90, 60, 255}}});
    templ.Set(1, 1, {0, 3, 254, 255});
    ASSERT_TRUE(TextureCompositor::ComposePixelsWithHead(*Read(templ), *Read(body), *Read(head), out));
    ExpectOnly(out, 4, 4, {{1, 1, {2, 1, 0, 255}}});
}

// Byte coordinates reach (255, 255) of any skin: smaller skins, and templates
// that do not step four bytes, are refused instead of read past.
TEST(TextureCompositor, RefusesInputsItWouldReadPast) {
    Gantry::DebugSink old = Gantry::SetDebugSink(&QuietCompositor);
    struct Case {
        const char* name;
        RawImageBytes templ, skin;
    } cases[] = {
        {"3-bpp template", RawImageBytes(2, 2, 3), RawImageBytes::Skin()},
        {"128 x 128 skin", RawImageBytes(2, 2, 4), RawImageBytes::Skin(7)},
        {"256 x 128 skin", RawImageBytes(2, 2, 4), RawImageBytes(8, 7, 3)},
        {"2-bpp skin", RawImageBytes(2, 2, 4), RawImageBytes(8, 8, 2)},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> out{1};
        EXPECT_FALSE(TextureCompositor::ComposePixels(*Read(c.templ), *Read(c.skin), out)) << c.name;
        EXPECT_TRUE(out.empty()) << c.name;
        EXPECT_FALSE(
            TextureCompositor::ComposePixelsWithHead(*Read(c.templ), *Read(c.skin), *Read(c.skin), out))
            << c.name;
    }
    Gantry::RawImage missing;
    std::vector<uint8_t> out;
    EXPECT_FALSE(TextureCompositor::ComposePixels(missing, *Read(RawImageBytes::Skin()), out));
    Gantry::SetDebugSink(old);
}

}  // namespace
}  // namespace Tunemoor
