/*
 * Composes RGBA pixels by treating each template pixel as a pointer into a skin: byte 1 is u, byte
 * 0 is v counted backwards, byte 2 the shade and byte 3 the alpha. Both compose methods first go
 * through Prepare, which checks the images and hands back a zeroed buffer laid out like the
 * template, then walk the interior pixels. One blends the centre sample with up to four diagonal
 * midpoints, the other takes a single sample from the body or the head. They share lookup tables
 * built on first use.
 */
#include "Source/Game/Scene/TextureCompositor.h"

#include <algorithm>
#include <cstdlib>

#include "engine/core/Debug.h"
#include "engine/core/Warning.h"
#include "engine/render/PixelFormat.h"

namespace Tunemoor {

namespace {

constexpr int kByteRange = 256;
// A neighbour sample this far off in u but this close in v lies across a
// seam of the skin layout and would bleed another part's colour in.
constexpr int kSeamDistanceU = 26;
constexpr int kSeamDistanceV = 5;
constexpr uint8_t kBlendableBit = 1;
// Tested on the template's shade byte, not on the skin, so the same bit also counts in the shade:
// 201 selects the head, 200 the body.
constexpr uint8_t kHeadSkinBit = 1;

// There is no bounds check here: u and v must lie in 0..255, which CheckSkin's minimum size makes
// valid for a loaded skin.
inline const uint8_t* SkinAt(const uint8_t* pixels, int32_t stride, int32_t bpp, int u, int v) {
    return pixels + static_cast<size_t>(v) * static_cast<size_t>(stride) + static_cast<size_t>(u) * bpp;
}

constexpr uint32_t kMaxSamples = 5;  // the centre and four diagonals
constexpr uint32_t kMaxSum = kMaxSamples * 255;

// Integer averages and shaded bytes come from tables built once with the
// very same arithmetic (integer division; float shade T2 / 255 times the
// average, truncated), so the results stay byte for byte those of the
// formula while the per-pixel work is a few lookups.
struct ComposeTables {
    // Row 0 is not filled; callers count the centre sample first, so count starts at 1.
    uint8_t average[kMaxSamples + 1][kMaxSum + 1];
    uint8_t shaded[256][256];

    ComposeTables() {
        for (uint32_t count = 1; count <= kMaxSamples; ++count)
            for (uint32_t sum = 0; sum <= kMaxSum; ++sum)
                average[count][sum] = static_cast<uint8_t>(sum / count);
        // Shade 128 on value 200 gives 100.39, stored as 100.
        for (int t2 = 0; t2 < 256; ++t2) {
            const float shade = static_cast<float>(t2) / 255.0f;
            for (int value = 0; value < 256; ++value)
                shaded[t2][value] = static_cast<uint8_t>(static_cast<int>(shade * static_cast<float>(value)));
        }
    }
};

const ComposeTables& Tables() {
    // Built once on the first call and not deleted, so the reference stays good until the program
    // ends.
    static const ComposeTables* tables = new ComposeTables;
    return *tables;
}

// Checks the template, then the skins in order, and stops at the first reason found. The output is
// cleared before the checks, so a refusal leaves it empty.
bool Prepare(const Gantry::RawImage& templ, std::initializer_list<const Gantry::RawImage*> skins,
             std::vector<uint8_t>& out) {
    out.clear();
    std::string why = TextureCompositor::CheckTemplate(templ);
    for (const Gantry::RawImage* skin : skins) {
        if (!why.empty()) break;
        why = TextureCompositor::CheckSkin(*skin);
    }
    if (!why.empty()) {
        Gantry::WarningPrint("texture composition refused: %s\n", why.c_str());
        return false;
    }
    // Sized by the template's stride because the loops step both buffers with it. The zero fill is
    // what the skipped border and alpha-0 pixels keep.
    out.assign(static_cast<size_t>(templ.GetHeight()) * static_cast<size_t>(templ.GetStride()), 0);
    return true;
}

}  // namespace

std::string TextureCompositor::MakeCacheKey(const std::string& templatePath, const std::string& skinPath) {
    std::string key = templatePath + "_" + skinPath;
    std::replace(key.begin(), key.end(), '/', '_');
    return key;
}

std::string TextureCompositor::CheckTemplate(const Gantry::RawImage& image) {
    if (!image.IsLoaded()) return "template not loaded";
    if (image.GetBytesPerPixel() != kTemplateBytesPerPixel)
        return "template has " + std::to_string(image.GetBytesPerPixel()) + " bytes per pixel, not 4";
    if (image.GetWidth() > static_cast<int32_t>(Gantry::kMaxTextureSide) ||
        image.GetHeight() > static_cast<int32_t>(Gantry::kMaxTextureSide))
        return "template larger than a texture may be";
    return {};
}

// An empty string means the skin can be used. Both coordinates reach 255, hence the 256 minimum; a
// larger skin passes, but nothing beyond its top-left area is read.
std::string TextureCompositor::CheckSkin(const Gantry::RawImage& image) {
    if (!image.IsLoaded()) return "skin not loaded";
    if (image.GetBytesPerPixel() < kMinSkinBytesPerPixel)
        return "skin has " + std::to_string(image.GetBytesPerPixel()) + " bytes per pixel, fewer than 3";
    if (image.GetWidth() < kSkinSide || image.GetHeight() < kSkinSide)
        return "skin of " + std::to_string(image.GetWidth()) + " x " + std::to_string(image.GetHeight()) +
               " is smaller than 256 x 256";
    return {};
}

bool TextureCompositor::ComposePixels(const Gantry::RawImage& templ, const Gantry::RawImage& skin,
                                      std::vector<uint8_t>& out) {
    if (!Prepare(templ, {&skin}, out)) return false;
    const ComposeTables& tables = Tables();
    // A template less than 4 pixels wide or high has no interior, so its output stays all zero.
    const int32_t width = templ.GetWidth(), height = templ.GetHeight(), tstride = templ.GetStride();
    const uint8_t* tpix = templ.GetPixels();
    const uint8_t* spix = skin.GetPixels();
    const int32_t sstride = skin.GetStride(), sbpp = skin.GetBytesPerPixel();
    const auto sample = [spix, sstride, sbpp](int u, int v) {
        return spix + static_cast<size_t>(v) * static_cast<size_t>(sstride) + static_cast<size_t>(u * sbpp);
    };
    // Interior only: one border pixel top and left, two bottom and right.
    for (int32_t y = 1; y <= height - 3; ++y) {
        const uint8_t* above = tpix + static_cast<size_t>(y - 1) * tstride;
        const uint8_t* row = above + tstride;
        const uint8_t* below = row + tstride;
        uint8_t* outRow = out.data() + static_cast<size_t>(y) * tstride;
        for (int32_t x = 1; x <= width - 3; ++x) {
            const uint8_t* t = row + x * 4;
            if (t[3] == 0) continue;
            const int u = t[1];
            // The mask folds 256 back to 0: byte 0 gives v 0, byte 10 gives v 246.
            const int v = (kByteRange - t[0]) & (kByteRange - 1);
            const uint8_t* s = sample(u, v);
            uint32_t sum0 = s[0], sum1 = s[1], sum2 = s[2], count = 1;
            // Half-way towards a diagonal neighbour's position in the skin;
            // both halves stay within 0..255.
            const int a = t[0] >= 1 ? 2 * kByteRange - t[0] : kByteRange;
            const uint8_t* diagonals[] = {above + (x - 1) * 4, above + (x + 1) * 4, below + (x - 1) * 4,
                                          below + (x + 1) * 4};
            for (const uint8_t* n : diagonals) {
                const int mu = (u + n[1]) >> 1;
                // With own byte 10 (v 246) and neighbour byte 12 (v 244), a is 502 and this gives
                // 245, the midpoint. The largest case, 511 - 0, halves to 255 and stays inside the
                // skin.
                const int mv = (a - n[0]) >> 1;
                const uint8_t* m = sample(mu, mv);
                if ((m[2] & kBlendableBit) == 0) continue;
                // With u 100 and v 40, a midpoint at 130, 43 is dropped (30 off in u, 3 in v),
                // while one at 130, 45 still counts.
                if (std::abs(u - mu) >= kSeamDistanceU && std::abs(v - mv) < kSeamDistanceV) continue;
                sum0 += m[0], sum1 += m[1], sum2 += m[2], ++count;
            }
            const uint8_t* shade = tables.shaded[t[2]];
            const uint8_t* average = tables.average[count];
            uint8_t* o = outRow + x * 4;
            // The skin's channel order is reversed on output. Three samples summing to 300 average
            // 100, and shade 128 makes that 50.
            o[0] = shade[average[sum2]];
            o[1] = shade[average[sum1]];
            o[2] = shade[average[sum0]];
            o[3] = t[3];
        }
    }
    return true;
}

bool TextureCompositor::ComposePixelsWithHead(const Gantry::RawImage& templ, const Gantry::RawImage& body,
                                              const Gantry::RawImage& head, std::vector<uint8_t>& out) {
    if (!Prepare(templ, {&body, &head}, out)) return false;
    const ComposeTables& tables = Tables();
    const int32_t width = templ.GetWidth(), height = templ.GetHeight(), tstride = templ.GetStride();
    const uint8_t* tpix = templ.GetPixels();
    for (int32_t y = 1; y <= height - 3; ++y) {
        for (int32_t x = 1; x <= width - 3; ++x) {
            const uint8_t* t = tpix + static_cast<size_t>(y) * tstride + static_cast<size_t>(x) * 4;
            uint8_t* o = out.data() + static_cast<size_t>(y) * tstride + static_cast<size_t>(x) * 4;
            if (t[3] == 0) continue;
            const Gantry::RawImage& skin = (t[2] & kHeadSkinBit) != 0 ? head : body;
            // One sample, no averaging; the remainder wraps v as the mask does in ComposePixels.
            const uint8_t* s = SkinAt(skin.GetPixels(), skin.GetStride(), skin.GetBytesPerPixel(), t[1],
                                      (kByteRange - t[0]) % kByteRange);
            const uint8_t* shade = tables.shaded[t[2]];
            o[0] = shade[s[2]];
            o[1] = shade[s[1]];
            o[2] = shade[s[0]];
            o[3] = t[3];
        }
    }
    return true;
}

}  // namespace Tunemoor
