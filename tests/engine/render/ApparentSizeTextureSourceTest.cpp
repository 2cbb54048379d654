/*
 * Tests a texture source that takes its pixels from one source and its reported content size from
 * another. SizedSource plays both roles and counts the images it has handed out, which shows
 * whether each acquire is matched by a release. The second test covers a size source that yields
 * no image, and the passing on of change events from both sources.
 */
#include "engine/render/ApparentSizeTextureSource.h"
#include "engine/render/ProcessedTextureSource.h"

#include <gtest/gtest.h>

namespace {

using namespace Gantry;

class SizedSource : public TextureSource {
public:
    SizedSource(int side, const char* name, bool readable = true) : m_name(name), m_readable(readable) {
        Image.Format.pixelFormat = PixelFormats::kA8;
        Image.Format.width = Image.Format.height = uint16_t(side);
        Image.Format.contentWidth = Image.Format.contentHeight = uint32_t(side);
        // AllocateStorage takes no arguments, so the format and sizes must be filled in before it.
        Image.AllocateStorage();
    }
    TextureImage* AcquireImage() override {
        // Acts as a source that cannot be read; the count stays put because there is no image to
        // give back.
        if (!m_readable) return nullptr;
        ++Acquired;
        return &Image;
    }
    void ReleaseImage(TextureImage*) override { --Acquired; }
    uint32_t GetNameHash() override { return 5; }
    AsciiString GetDebugName() override { return AsciiString(m_name); }
    OwnedTextureImage Image;
    // Images handed out and not yet released; zero means the calls balance.
    int Acquired = 0;

private:
    const char* m_name;
    bool m_readable;
};

TEST(ApparentSizeTextureSource, PixelsFromTheVariantSizeFromTheBase) {
    SmartPtr<SizedSource> variant(new SizedSource(256, "variant")), base(new SizedSource(512, "base"));
    SmartPtr<ApparentSizeTextureSource> src(new ApparentSizeTextureSource(
        SmartPtr<TextureSource>(variant.Get()), SmartPtr<TextureSource>(base.Get())));
    TextureImage* a = src->AcquireImage();
    TextureImage* b = src->AcquireImage();
    ASSERT_TRUE(a && b);
    EXPECT_NE(a, b);
    // The stored width stays the variant's 256, while the content size is the base's 512.
    EXPECT_EQ(a->Format.width, 256);
    EXPECT_EQ(a->Format.contentWidth, 512u);
    EXPECT_EQ(a->Format.contentHeight, 512u);
    size_t n = 0, m = 0;
    // The same address as the variant's own storage, so the pixels are shared, not copied.
    EXPECT_EQ(a->GetLevelData(0, 0, &n), variant->Image.GetLevelData(0, 0, &m));
    // kA8 takes one byte per pixel, so the level is 256 * 256 = 65536 bytes.
    EXPECT_EQ(n, 256u * 256);
    EXPECT_EQ(base->Acquired, 0);  // measured and let go
    src->ReleaseImage(a);
    // Releasing a must not take the pixels away from b, which is still in use.
    EXPECT_EQ(b->GetLevelData(0, 0, &n), variant->Image.GetLevelData(0, 0, &m));
    src->ReleaseImage(b);
    EXPECT_EQ(variant->Acquired, 0);
    EXPECT_EQ(src->GetNameHash(), 5u);
    EXPECT_STREQ(src->GetDebugName().CStr(), "variant (apparentSize: base)");

    // With no size source the name shows a fixed size in its place, 0, 0 here.
    src->SetSizeSource(nullptr);
    EXPECT_STREQ(src->GetDebugName().CStr(), "variant (apparentSize: 0, 0)");
}

TEST(ApparentSizeTextureSource, UnreadableBaseAndForwardedEvents) {
    SmartPtr<SizedSource> variant(new SizedSource(256, "v")), base(new SizedSource(512, "b", false));
    SmartPtr<ApparentSizeTextureSource> src(new ApparentSizeTextureSource(
        SmartPtr<TextureSource>(variant.Get()), SmartPtr<TextureSource>(base.Get())));
    TextureImage* a = src->AcquireImage();
    ASSERT_NE(a, nullptr);
    // The base gives nothing to measure, so the acquire still succeeds and the variant's own 256
    // stands.
    EXPECT_EQ(a->Format.contentWidth, 256u);
    src->ReleaseImage(a);

    struct Listener {
        int changed = 0, regions = 0, x = -1;
        void OnChanged() { ++changed; }
        void OnRegion(int32_t rx, int32_t, int32_t, int32_t) { ++regions, x = rx; }
    } l;
    src->ChangedEvent.AddListener(&l, &Listener::OnChanged);
    src->RegionChangedEvent.AddListener(&l, &Listener::OnRegion);
    variant->NotifyChanged();
    base->NotifyChanged();
    variant->NotifyRegionChanged(3, 4, 5, 6);
    // One change from each source makes 2; the region change is counted apart and does not add to
    // it.
    EXPECT_EQ(l.changed, 2);
    EXPECT_EQ(l.regions, 1);
    EXPECT_EQ(l.x, 3);
    // l is declared after src and so destroyed first; its listeners must be removed before that.
    src->ChangedEvent.RemoveListener(&l, &Listener::OnChanged);
    src->RegionChangedEvent.RemoveListener(&l, &Listener::OnRegion);
}

}  // namespace
