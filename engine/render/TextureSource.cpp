/*
 * Passes images and change events from a source to its users: TextureImageLock holds an acquired
 * image for its lifetime, and WrappingTextureSource forwards both from an inner source.
 */
#include "engine/render/TextureSource.h"

namespace Gantry {

void TextureSource::NotifyChanged() {
    ChangedEvent.Raise();
}

void TextureSource::NotifyRegionChanged(int32_t x, int32_t y, int32_t width, int32_t height) {
    RegionChangedEvent.Raise(x, y, width, height);
}

AsciiString TextureSource::GetDebugName() {
    return AsciiString("Base TextureSource class (not overriden!)");
}

// The new image is acquired before the old one is released, so setting the same source again never
// drops a TextureLoader's count to 0 and rereads its file. previous keeps the old source alive
// until its image is back.
void TextureImageLock::SetSource(TextureSource* source) {
    SmartPtr<TextureSource> previous = m_source;
    TextureImage* previousImage = m_image;
    m_source = source;
    m_image = source != nullptr ? source->AcquireImage() : nullptr;
    if (previousImage != nullptr) previous->ReleaseImage(previousImage);
}

WrappingTextureSource::WrappingTextureSource(TextureSource* inner) : m_inner(inner) {
    if (inner != nullptr) {
        inner->ChangedEvent.AddListener(this, &WrappingTextureSource::OnInnerChanged);
        inner->RegionChangedEvent.AddListener(this, &WrappingTextureSource::OnInnerRegionChanged);
    }
}

// The inner source may outlive the wrapper, so its events must not keep a pointer to it.
WrappingTextureSource::~WrappingTextureSource() {
    if (m_inner) {
        m_inner->ChangedEvent.RemoveListener(this, &WrappingTextureSource::OnInnerChanged);
        m_inner->RegionChangedEvent.RemoveListener(this, &WrappingTextureSource::OnInnerRegionChanged);
    }
}

TextureImage* WrappingTextureSource::AcquireImage() {
    return m_inner ? m_inner->AcquireImage() : nullptr;
}

void WrappingTextureSource::ReleaseImage(TextureImage* image) {
    if (m_inner) m_inner->ReleaseImage(image);
}

uint32_t WrappingTextureSource::GetNameHash() {
    return m_inner ? m_inner->GetNameHash() : 0;
}

}  // namespace Gantry
