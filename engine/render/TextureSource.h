// Texture sources provide the pixels of a texture: they hand out an image,
// take it back, and tell listeners when their content changed.
#pragma once

#include "engine/core/events/Event.h"
#include "engine/core/memory/RefCountedBase.h"
#include "engine/core/memory/SmartPtr.h"
#include "engine/core/text/AsciiString.h"
#include "engine/render/PixelFormat.h"

#include <cstdint>

namespace Gantry {

using ChangedDelegate = Delegate<void()>;
using RegionChangedDelegate = Delegate<void(int32_t, int32_t, int32_t, int32_t)>;

class TextureSource : public virtual RefCountedBase {
public:
    ~TextureSource() override = default;

    // The whole content was replaced.
    virtual void NotifyChanged();
    // A rectangle changed; (0, 0, 0x7fffffff, 0x7fffffff) means all of it.
    virtual void NotifyRegionChanged(int32_t x, int32_t y, int32_t width, int32_t height);
    // The current image or null. Every non-null result goes back once
    // through ReleaseImage.
    virtual TextureImage* AcquireImage() = 0;
    virtual void ReleaseImage(TextureImage* image) = 0;
    // Name hash of the file the pixels come from, 0 for memory.
    virtual uint32_t GetNameHash() = 0;
    virtual AsciiString GetDebugName();

    Event<ChangedDelegate> ChangedEvent;
    Event<RegionChangedDelegate> RegionChangedEvent;
};

// Keeps one source's image acquired while a job runs.
class TextureImageLock {
public:
    TextureImageLock() = default;
    explicit TextureImageLock(TextureSource* source) { SetSource(source); }
    ~TextureImageLock() { SetSource(nullptr); }
    TextureImageLock(const TextureImageLock&) = delete;
    TextureImageLock& operator=(const TextureImageLock&) = delete;

    void SetSource(TextureSource* source);
    TextureImage* GetImage() const { return m_image; }
    TextureSource* GetSource() const { return m_source.Get(); }

private:
    SmartPtr<TextureSource> m_source;
    TextureImage* m_image = nullptr;
};

// A source that wraps another one and passes its image and events through.
class WrappingTextureSource : public TextureSource {
public:
    explicit WrappingTextureSource(TextureSource* inner);
    ~WrappingTextureSource() override;

    TextureImage* AcquireImage() override;
    void ReleaseImage(TextureImage* image) override;
    uint32_t GetNameHash() override;
    TextureSource* GetInner() const { return m_inner.Get(); }

protected:
    void OnInnerChanged() { NotifyChanged(); }
    void OnInnerRegionChanged(int32_t x, int32_t y, int32_t w, int32_t h) { NotifyRegionChanged(x, y, w, h); }

    SmartPtr<TextureSource> m_inner;
};

}  // namespace Gantry
