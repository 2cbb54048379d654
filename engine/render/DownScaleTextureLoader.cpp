/*
 * Serves textures shrunk by a whole-number factor. LoadTexture chooses between the plain texture,
 * a reduced copy in the cache mount and a new loader wrapped around the opened source. That loader
 * does no pixel work until AcquireImage, which locks the source just long enough to build an image
 * of its own. Acquisitions are counted, and the image lives until the last matching ReleaseImage
 * or the loader's destruction.
 */
#include "engine/render/DownScaleTextureLoader.h"

#include "engine/core/io/FileSystem.h"
#include "engine/core/text/HashName.h"
#include "engine/render/TextureRegistry.h"

#include <algorithm>
#include <cstring>

namespace Gantry {

DownScaleTextureLoader::DownScaleTextureLoader(TextureSource* source, int factor,
                                               const AsciiString& cacheName)
    : m_source(source), m_factor(factor), m_cacheName(cacheName) {}

DownScaleTextureLoader::~DownScaleTextureLoader() {
    delete m_image;
}

uint32_t DownScaleTextureLoader::CacheMountKey() {
    static const uint32_t key = HashNameN("cache", 5);
    return key;
}

AsciiString DownScaleTextureLoader::GetDebugName() {
    AsciiString name("(DownScaleTextureLoader)");
    if (m_source) name.Append(m_source->GetDebugName());
    return name;
}

SmartPtr<Texture> DownScaleTextureLoader::LoadTexture(const char* name, int mode, int factor) {
    TextureRegistry& registry = TextureRegistry::GetInstance();
    if (name == nullptr) return nullptr;
    const AsciiString full(name);
    static const char kLogo[] = "textures/ui_tm_logo";
    // Names starting with this prefix stay at full size, whatever the case of their letters.
    if (factor < 2 || mode != 1 || full.StartsWithNoCase(kLogo, sizeof(kLogo) - 1)) {
        return registry.LoadTexture(name);
    }
    // Factor 2 and "textures/a" give "downscaled_textures_2/textures/a". The factor is part of the
    // path, so copies of different factors stay apart.
    AsciiString cachePath("downscaled_textures_");
    cachePath.AppendChar(static_cast<char>('0' + factor)).Append("/").Append(full);
    if (FileSystem::GetInstance().Exists(cachePath.CStr(), CacheMountKey())) {
        return registry.LoadTexture(cachePath.CStr());
    }
    // A texture already registered under its plain name is reused as it is, at the size it has.
    if (SmartPtr<Texture> existing = registry.Find(name)) return existing;
    SmartPtr<TextureSource> source = TextureLoader::Open(name);
    if (!source) return nullptr;
    SmartPtr<TextureSource> loader(new DownScaleTextureLoader(source.Get(), factor, cachePath));
    // Registered under the cache path, so the reduced texture doesn't take the plain name.
    return registry.FindOrCreate(cachePath.CStr(), loader.Get());
}

void DownScaleTextureLoader::BoxFilter(uint8_t* dst, const uint8_t* src, int dw, int dh, int sw, int sh,
                                       int factor) {
    // Sums are divided by the full sample count and truncated: at factor 2, values 10, 20, 30 and
    // 41 sum to 101 and give 25. Samples clamped at an edge count again, which keeps the divisor
    // right.
    const uint32_t area = uint32_t(factor) * uint32_t(factor);
    for (int y = 0; y < dh; ++y) {
        for (int x = 0; x < dw; ++x) {
            uint32_t sum[3] = {0, 0, 0};
            uint8_t alpha = 0;
            for (int j = 0; j < factor; ++j) {
                const int sy = std::clamp(factor * y + j, 0, sh - 1);
                for (int i = 0; i < factor; ++i) {
                    const int sx = std::clamp(factor * x + i, 0, sw - 1);
                    const uint8_t* p = src + (size_t(sy) * size_t(sw) + size_t(sx)) * 4;
                    sum[0] += p[0], sum[1] += p[1], sum[2] += p[2];
                    // The maximum keeps thin opaque detail: alphas 0, 0, 0 and 255 give 255, where
                    // an average would give 63.
                    alpha = std::max(alpha, p[3]);
                }
            }
            uint8_t* out = dst + (size_t(y) * size_t(dw) + size_t(x)) * 4;
            out[0] = static_cast<uint8_t>(sum[0] / area);
            out[1] = static_cast<uint8_t>(sum[1] / area);
            out[2] = static_cast<uint8_t>(sum[2] / area);
            out[3] = alpha;
        }
    }
}

TextureImage* DownScaleTextureLoader::AcquireImage() {
    // Later callers share the image built by the first, and each owes one ReleaseImage.
    if (m_acquisitions++ > 0) return m_image;
    TextureImageLock lock(m_source.Get());
    const TextureImage* src = lock.GetImage();
    if (src == nullptr) {
        // Back to zero, so the next call tries the source again instead of returning a null image
        // as if it were held.
        m_acquisitions = 0;
        return nullptr;
    }
    auto* image = new DownScaledImage();
    image->CopyHeaderFrom(*src);
    // Only face 0, level 0 is copied below, so the header must not promise more.
    image->Format.faceCount = 1;
    image->Format.levelCount = 1;
    size_t size = 0;
    const uint8_t* data = src->GetLevelData(0, 0, &size);
    const int w = src->Format.width, h = src->Format.height;
    const PixelFormat& f = src->Format.pixelFormat;
    const int firstChannel = f.slots[0].channel & 0x7f;
    // The filter works on four separate bytes per pixel, so compressed formats and other channel
    // layouts keep their pixels and size.
    const bool reducible =
        f.compression == 0 && f.BitsPerPixel() == 32 &&
        (firstChannel == int(PixelChannel::None) || firstChannel == int(PixelChannel::Alpha)) &&
        f.slots[1].width == 8 && f.slots[2].width == 8 && f.slots[3].width == 8;
    // A level shorter than its pixels is passed through rather than read past.
    if (reducible && data != nullptr && size >= size_t(w) * size_t(h) * 4 && m_factor >= 2) {
        // Division rounds down: 5 pixels at factor 2 become 2, and the last source column is left
        // out.
        const int nw = w / m_factor, nh = h / m_factor;
        image->Pixels.resize(size_t(nw) * size_t(nh) * 4);
        BoxFilter(image->Pixels.data(), data, nw, nh, w, h, m_factor);
        image->Format.width = static_cast<uint16_t>(nw);
        image->Format.height = static_cast<uint16_t>(nh);
    } else if (data != nullptr) {
        image->Pixels.assign(data, data + size);
    }
    m_image = image;
    return m_image;
}

void DownScaleTextureLoader::ReleaseImage(TextureImage* image) {
    // An image that isn't the one held here leaves the count alone.
    if (image == nullptr || image != m_image) return;
    if (--m_acquisitions > 0) return;
    m_acquisitions = 0;
    delete m_image;
    m_image = nullptr;
}

}  // namespace Gantry
