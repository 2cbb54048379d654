#include "Source/Game/Scene/TextureCompositor.h"

#include <algorithm>
#include <cstdlib>

#include "Source/Game/Scene/ComposedTextureCache.h"
#include "engine/core/Debug.h"
#include "engine/render/MemoryBlockTextureSource.h"
#include "engine/render/PixelFormat.h"

namespace Tunemoor {

namespace {

constexpr int kByteRange = 256;
// A neighbour sample this far off in u but this close in v lies across a
// seam of the skin layout and would bleed another part's colour in.
constexpr int kSeamDistanceU = 26;
constexpr int kSeamDistanceV = 5;
constexpr uint8_t kBlendableBit = 1;
constexpr uint8_t kHeadSkinBit = 1;

struct Diagonal {
    int dx, dy;
};
constexpr Diagonal kDiagonals[] = {{-1, -1}, {1, -1}, {-1, 1}, {1, 1}};

inline const uint8_t* SkinAt(const uint8_t* pixels, int32_t stride, int32_t bpp, int u, int v) {
    return pixels + static_cast<size_t>(v) * static_cast<size_t>(stride) + static_cast<size_t>(u) * bpp;
}

inline uint8_t Shaded(float shade, uint32_t sum, uint32_t count) {
    return static_cast<uint8_t>(static_cast<int>(shade * static_cast<float>(sum / count)));
}

bool Prepare(const Gantry::RawImage& templ, std::initializer_list<const Gantry::RawImage*> skins,
             std::vector<uint8_t>& out) {
    out.clear();
    std::string why = TextureCompositor::CheckTemplate(templ);
    for (const Gantry::RawImage* skin : skins) {
        if (!why.empty()) break;
        why = TextureCompositor::CheckSkin(*skin);
    }
    if (!why.empty()) {
        Gantry::DebugPrint("texture composition refused: %s\n", why.c_str());
        return false;
    }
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
    const int32_t width = templ.GetWidth(), height = templ.GetHeight(), tstride = templ.GetStride();
    const uint8_t* tpix = templ.GetPixels();
    const uint8_t* spix = skin.GetPixels();
    const int32_t sstride = skin.GetStride(), sbpp = skin.GetBytesPerPixel();
    // Interior only: one border pixel top and left, two bottom and right.
    for (int32_t y = 1; y <= height - 3; ++y) {
        for (int32_t x = 1; x <= width - 3; ++x) {
            const uint8_t* t = tpix + static_cast<size_t>(y) * tstride + static_cast<size_t>(x) * 4;
            uint8_t* o = out.data() + static_cast<size_t>(y) * tstride + static_cast<size_t>(x) * 4;
            if (t[3] == 0) continue;
            const int u = t[1];
            const int v = (kByteRange - t[0]) % kByteRange;
            const uint8_t* s = SkinAt(spix, sstride, sbpp, u, v);
            uint32_t sum0 = s[0], sum1 = s[1], sum2 = s[2], count = 1;
            const int a = t[0] >= 1 ? 2 * kByteRange - t[0] : kByteRange;
            for (const Diagonal& d : kDiagonals) {
                const uint8_t* n =
                    tpix + static_cast<size_t>(y + d.dy) * tstride + static_cast<size_t>(x + d.dx) * 4;
                const int mu = ((t[1] + n[1]) / 2) % kByteRange;
                const int mv = ((a - n[0]) / 2) % kByteRange;
                const uint8_t* m = SkinAt(spix, sstride, sbpp, mu, mv);
                if ((m[2] & kBlendableBit) == 0) continue;
                if (std::abs(u - mu) >= kSeamDistanceU && std::abs(v - mv) < kSeamDistanceV) continue;
                sum0 += m[0], sum1 += m[1], sum2 += m[2], ++count;
            }
            const float shade = static_cast<float>(t[2]) / 255.0f;
            o[0] = Shaded(shade, sum2, count);
            o[1] = Shaded(shade, sum1, count);
            o[2] = Shaded(shade, sum0, count);
            o[3] = t[3];
        }
    }
    return true;
}

bool TextureCompositor::ComposePixelsWithHead(const Gantry::RawImage& templ, const Gantry::RawImage& body,
                                              const Gantry::RawImage& head, std::vector<uint8_t>& out) {
    if (!Prepare(templ, {&body, &head}, out)) return false;
    const int32_t width = templ.GetWidth(), height = templ.GetHeight(), tstride = templ.GetStride();
    const uint8_t* tpix = templ.GetPixels();
    for (int32_t y = 1; y <= height - 3; ++y) {
        for (int32_t x = 1; x <= width - 3; ++x) {
            const uint8_t* t = tpix + static_cast<size_t>(y) * tstride + static_cast<size_t>(x) * 4;
            uint8_t* o = out.data() + static_cast<size_t>(y) * tstride + static_cast<size_t>(x) * 4;
            if (t[3] == 0) continue;
            const Gantry::RawImage& skin = (t[2] & kHeadSkinBit) != 0 ? head : body;
            const uint8_t* s = SkinAt(skin.GetPixels(), skin.GetStride(), skin.GetBytesPerPixel(), t[1],
                                      (kByteRange - t[0]) % kByteRange);
            const float shade = static_cast<float>(t[2]) / 255.0f;
            o[0] = Shaded(shade, s[2], 1);
            o[1] = Shaded(shade, s[1], 1);
            o[2] = Shaded(shade, s[0], 1);
            o[3] = t[3];
        }
    }
    return true;
}

Gantry::SmartPtr<Gantry::Texture> TextureCompositor::Compose(const std::string& templatePath,
                                                             const std::string& skinPath) {
    Gantry::RawImage templ(templatePath.c_str());
    Gantry::RawImage skin(skinPath.c_str());
    std::vector<uint8_t> pixels;
    if (!ComposePixels(templ, skin, pixels)) return nullptr;
    return MakeTexture(MakeCacheKey(templatePath, skinPath), templ.GetWidth(), templ.GetHeight(), pixels);
}

Gantry::SmartPtr<Gantry::Texture> TextureCompositor::ComposeWithHead(const std::string& templatePath,
                                                                     const std::string& bodySkinPath,
                                                                     const std::string& headSkinPath) {
    Gantry::RawImage templ(templatePath.c_str());
    Gantry::RawImage body(bodySkinPath.c_str());
    Gantry::RawImage head(headSkinPath.c_str());
    std::vector<uint8_t> pixels;
    if (!ComposePixelsWithHead(templ, body, head, pixels)) return nullptr;
    return MakeTexture(MakeCacheKey(templatePath, bodySkinPath), templ.GetWidth(), templ.GetHeight(), pixels);
}

Gantry::SmartPtr<Gantry::Texture> TextureCompositor::MakeTexture(const std::string& key, int32_t width,
                                                                 int32_t height,
                                                                 const std::vector<uint8_t>& pixels) {
    Gantry::TextureFormat format;
    format.pixelFormat = Gantry::PixelFormats::kRGBA8888;
    format.width = static_cast<uint16_t>(width);
    format.height = static_cast<uint16_t>(height);
    format.contentWidth = static_cast<uint32_t>(width);
    format.contentHeight = static_cast<uint32_t>(height);
    // The source keeps its own copy: the texture may upload again after a
    // lost context, long after these pixels are gone.
    Gantry::SmartPtr<Gantry::MemoryBlockTextureSource> source(
        new Gantry::MemoryBlockTextureSource(format, pixels.data(), pixels.size(), true));
    source->SetDebugName(key.c_str());
    ComposedTextureCache& cache = ComposedTextureCache::Instance();
    cache.SaveToCache(key, source.Get());
    return cache.MakeTexture(key, source.Get());
}

}  // namespace Tunemoor
