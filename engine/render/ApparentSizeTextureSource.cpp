/*
 * Presents one texture source's pixels under another's logical size. AcquireImage measures the
 * size first, then wraps the pixel image in a new object that carries the changed format. Change
 * events from both sources are passed on to this source's own listeners, so holders learn when to
 * acquire again.
 */
#include "engine/render/ApparentSizeTextureSource.h"

#include <cstdio>
#include <memory>

namespace Gantry {

namespace {

// Keeps the pixel source's image locked for as long as this object lives, since the level data it
// returns belongs to that image.
class ApparentSizeImage : public TextureImage {
public:
    explicit ApparentSizeImage(TextureSource* pixelSource) : m_holder(pixelSource) {}
    const uint8_t* GetLevelData(int face, int level, size_t* byteCount) const override {
        const TextureImage* image = m_holder.GetImage();
        return image != nullptr ? image->GetLevelData(face, level, byteCount) : nullptr;
    }
    TextureImage* Pixels() const { return m_holder.GetImage(); }

private:
    TextureImageLock m_holder;
};

}  // namespace

ApparentSizeTextureSource::ApparentSizeTextureSource(const SmartPtr<TextureSource>& pixelSource,
                                                     const SmartPtr<TextureSource>& sizeSource) {
    SetPixelSource(pixelSource);
    SetSizeSource(sizeSource);
}

ApparentSizeTextureSource::~ApparentSizeTextureSource() {
    // Clearing the sources removes the listeners; otherwise a source that outlives this object
    // would call into freed memory.
    SetPixelSource(nullptr);
    SetSizeSource(nullptr);
}

void ApparentSizeTextureSource::SetPixelSource(const SmartPtr<TextureSource>& source) {
    // The old source must be unhooked before the pointer changes, or its events would still arrive
    // here.
    if (m_pixelSource) {
        m_pixelSource->ChangedEvent.RemoveListener(this, &ApparentSizeTextureSource::OnPixelChanged);
        m_pixelSource->RegionChangedEvent.RemoveListener(this,
                                                         &ApparentSizeTextureSource::OnPixelRegionChanged);
    }
    m_pixelSource = source;
    if (m_pixelSource) {
        m_pixelSource->ChangedEvent.AddListener(this, &ApparentSizeTextureSource::OnPixelChanged);
        m_pixelSource->RegionChangedEvent.AddListener(this, &ApparentSizeTextureSource::OnPixelRegionChanged);
    }
    // The largest 32-bit extents from the origin cover the whole image, whatever its size.
    NotifyRegionChanged(0, 0, 0x7fffffff, 0x7fffffff);
}

void ApparentSizeTextureSource::SetSizeSource(const SmartPtr<TextureSource>& source) {
    if (m_sizeSource)
        m_sizeSource->ChangedEvent.RemoveListener(this, &ApparentSizeTextureSource::OnSizeChanged);
    m_sizeSource = source;
    if (m_sizeSource) m_sizeSource->ChangedEvent.AddListener(this, &ApparentSizeTextureSource::OnSizeChanged);
    // Without a pixel source there is no image whose size could have changed; this also keeps the
    // constructor quiet when it is given no pixels.
    if (m_pixelSource) NotifyChanged();
}

TextureImage* ApparentSizeTextureSource::AcquireImage() {
    if (!m_pixelSource) return nullptr;
    uint32_t width = m_apparentWidth, height = m_apparentHeight;
    if (m_sizeSource) {
        TextureSource* measured = m_sizeSource.Get();
        TextureImage* sizeImage = measured->AcquireImage();
        // When the size source has no image, the pixel image's own size is used instead.
        // `measured` remembers which source gave the image, because the same one must take it
        // back.
        if (sizeImage == nullptr) {
            measured = m_pixelSource.Get();
            sizeImage = measured->AcquireImage();
        }
        if (sizeImage == nullptr) return nullptr;
        width = sizeImage->Format.contentWidth;
        height = sizeImage->Format.contentHeight;
        measured->ReleaseImage(sizeImage);
    }
    auto image = std::make_unique<ApparentSizeImage>(m_pixelSource.Get());
    // Returning here destroys the wrapper and its lock with it.
    if (image->Pixels() == nullptr) return nullptr;
    // Copies the whole format, then replaces only the content size. A 512x512 variant over a
    // 256x256 base reports 256x256, while the other fields still describe the variant's data.
    image->Format = image->Pixels()->Format;
    image->Format.contentWidth = width;
    image->Format.contentHeight = height;
    return image.release();
}

void ApparentSizeTextureSource::ReleaseImage(TextureImage* image) {
    // Deleting the wrapper also ends its hold on the pixel image, so each acquired image must come
    // back here exactly once.
    delete image;
}

uint32_t ApparentSizeTextureSource::GetNameHash() {
    // The hash is the pixel source's alone, so changing the size source does not alter it.
    return m_pixelSource ? m_pixelSource->GetNameHash() : 0;
}

AsciiString ApparentSizeTextureSource::GetDebugName() {
    AsciiString name = m_pixelSource ? m_pixelSource->GetDebugName() : AsciiString("<NULL>");
    if (m_sizeSource) return name.Append(" (apparentSize: ").Append(m_sizeSource->GetDebugName()).Append(")");
    char size[48];
    std::snprintf(size, sizeof size, " (apparentSize: %i, %i)", int(m_apparentWidth), int(m_apparentHeight));
    return name.Append(size);
}

}  // namespace Gantry
