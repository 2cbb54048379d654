/*
 * Tests two wrappers that bring a TextureSource to power-of-two sides: PaddedTextureSource, which
 * copies pixels and fills the rest with zeros, and TextureLayerScaler, which resamples them. In
 * both, mode 0 goes up to the next power and mode 1 down to the one below. ImageSource stands at
 * the bottom as a source whose open acquisitions can be counted, so the tests see when a wrapper
 * passes the source image through and when it works on a copy. Images are acquired, inspected and
 * released in that order.
 */
#include "engine/render/ProcessedTextureSource.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

namespace {

using namespace Gantry;

// A source over one owned image, counting acquisitions.
class ImageSource : public TextureSource {
public:
    // The format has to be complete before AllocateStorage, which sizes the levels from it.
    // Content size starts out equal to the stored size, so a later difference comes from a
    // wrapper.
    ImageSource(const PixelFormat& format, int w, int h, int levels = 1, uint32_t hash = 0) : m_hash(hash) {
        Image.Format.pixelFormat = format;
        Image.Format.width = uint16_t(w);
        Image.Format.height = uint16_t(h);
        Image.Format.levelCount = uint16_t(levels);
        Image.Format.contentWidth = uint32_t(w);
        Image.Format.contentHeight = uint32_t(h);
        Image.AllocateStorage();
    }
    TextureImage* AcquireImage() override {
        ++Acquired;
        return &Image;
    }
    // Acquired falls on release, so it is the number of images still out, and 0 means everything
    // was handed back.
    void ReleaseImage(TextureImage*) override { --Acquired; }
    uint32_t GetNameHash() override { return m_hash; }
    AsciiString GetDebugName() override { return AsciiString("img"); }
    // Gives writable bytes of face 0; the size is optional for callers that know it.
    uint8_t* Level(int level, size_t* size = nullptr) {
        size_t s = 0;
        uint8_t* p = Image.GetMutableLevel(0, level, &s);
        if (size) *size = s;
        return p;
    }
    OwnedTextureImage Image;
    int Acquired = 0;

private:
    uint32_t m_hash;
};

// 128 x 64 needs no padding, so the wrapper hands out the source's own image. Its second acquire
// does not reach the source, and the source gets its image back only when both wrapper acquires
// have been released.
TEST(PaddedTextureSource, PowerOfTwoPassesThroughAndHashComesFromTheSource) {
    SmartPtr<ImageSource> src(new ImageSource(PixelFormats::kRGBA8888, 128, 64, 1, 0x1234));
    SmartPtr<PaddedTextureSource> pad(new PaddedTextureSource(src.Get(), 0));
    EXPECT_EQ(pad->GetNameHash(), 0x1234u);
    TextureImage* image = pad->AcquireImage();
    EXPECT_EQ(image, &src->Image);
    EXPECT_EQ(pad->AcquireImage(), image);
    EXPECT_EQ(src->Acquired, 1);
    OwnedTextureImage stranger;
    pad->ReleaseImage(&stranger);  // not handed out: ignored
    pad->ReleaseImage(image);
    EXPECT_EQ(src->Acquired, 1);
    pad->ReleaseImage(image);
    EXPECT_EQ(src->Acquired, 0);
}

// 100 x 60 grows to 128 x 64, and each level is padded on its own: level 2 is 25 x 15 inside 32 x
// 16.
TEST(PaddedTextureSource, PadsEachLevelWithZeros) {
    SmartPtr<ImageSource> src(new ImageSource(PixelFormats::kRGBA8888, 100, 60, 3));
    for (int l = 0; l < 3; ++l) {
        size_t size = 0;
        uint8_t* p = src->Level(l, &size);
        std::memset(p, 0xAB, size);
    }
    SmartPtr<PaddedTextureSource> pad(new PaddedTextureSource(src.Get(), 0));
    TextureImage* image = pad->AcquireImage();
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(src->Acquired, 0);  // a padded copy lets go of the source at once
    EXPECT_EQ(image->Format.width, 128);
    EXPECT_EQ(image->Format.height, 64);
    EXPECT_EQ(image->Format.contentWidth, 100u);
    size_t size = 0;
    const uint8_t* p = image->GetLevelData(0, 0, &size);
    ASSERT_EQ(size, 128u * 64 * 4);
    for (int r = 0; r < 64; ++r) {
        for (int x = 0; x < 512; ++x) {
            // A padded row is 128 x 4 = 512 bytes, of which the first 100 x 4 = 400 come from the
            // source; rows 60 to 63 are padding throughout.
            const uint8_t want = (r < 60 && x < 400) ? 0xAB : 0;
            ASSERT_EQ(p[r * 512 + x], want) << r << "," << x;
        }
    }
    p = image->GetLevelData(0, 2, &size);  // 25 x 15 into 32 x 16
    ASSERT_EQ(size, 32u * 16 * 4);
    // Column 24 and row 14 are the last ones from the source. The next ones, 25 and 15, are
    // padding; a row here is 32 x 4 = 128 bytes.
    EXPECT_EQ(p[24 * 4], 0xAB);
    EXPECT_EQ(p[25 * 4], 0);
    EXPECT_EQ(p[14 * 128], 0xAB);
    EXPECT_EQ(p[15 * 128], 0);
    // Level 3 and face 1 do not exist, and asking for them gives null.
    EXPECT_EQ(image->GetLevelData(0, 3, &size), nullptr);
    EXPECT_EQ(image->GetLevelData(1, 0, &size), nullptr);
    pad->ReleaseImage(image);
}

// The rectangle holds edges, left, top, right, bottom, not a size. An end before its start becomes
// an empty rectangle, {20, 10, 5, 2} giving {20, 10, 20, 10}, but a start at or past the image's
// edge, such as left 100 of width 100, falls back to the whole source.
TEST(PaddedTextureSource, ValidRectangleIsClampedToTheSource) {
    struct Case {
        int32_t in[4], out[4];
    } cases[] = {
        {{0, 0, 0, 0}, {0, 0, 100, 60}},       // none given: the whole source
        {{10, 5, 50, 40}, {10, 5, 50, 40}},    // inside: kept
        {{-5, -3, 500, 70}, {0, 0, 100, 60}},  // reaching out: clamped
        {{20, 10, 5, 2}, {20, 10, 20, 10}},    // inverted: raised to its start
        {{100, 0, 120, 60}, {0, 0, 100, 60}},  // beside the image: the whole source
    };
    for (const Case& c : cases) {
        SmartPtr<ImageSource> src(new ImageSource(PixelFormats::kA8, 100, 60));
        std::memcpy(src->Image.Format.validRect, c.in, sizeof c.in);
        SmartPtr<PaddedTextureSource> pad(new PaddedTextureSource(src.Get(), 0));
        TextureImage* image = pad->AcquireImage();
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(std::vector<int32_t>(image->Format.validRect, image->Format.validRect + 4),
                  std::vector<int32_t>(c.out, c.out + 4))
            << c.in[0] << "," << c.in[1] << "," << c.in[2] << "," << c.in[3];
        pad->ReleaseImage(image);
    }
}

TEST(PaddedTextureSource, ModeOneCutsAndCompressedPassesThrough) {
    SmartPtr<ImageSource> src(new ImageSource(PixelFormats::kA8, 100, 60));
    uint8_t* p = src->Level(0);
    // Each byte holds its column. With the right source stride, row 31 column 5 reads 5; stepping
    // by the new width of 64 would read byte 1989 and give 89.
    for (int i = 0; i < 100 * 60; ++i) p[i] = uint8_t(i % 100);
    SmartPtr<PaddedTextureSource> pad(new PaddedTextureSource(src.Get(), 1));
    TextureImage* image = pad->AcquireImage();
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->Format.width, 64);
    EXPECT_EQ(image->Format.height, 32);
    size_t size = 0;
    const uint8_t* q = image->GetLevelData(0, 0, &size);
    EXPECT_EQ(q[63], 63);
    EXPECT_EQ(q[31 * 64 + 5], 5);
    pad->ReleaseImage(image);

    // A DXT image is never cut by pixel rows: its levels are blocks.
    ImageSource* dxt = new ImageSource(PixelFormats::kA8, 100, 60);
    // Storage was allocated as A8 and the format is switched afterwards, since the image only has
    // to be recognised as compressed and its bytes are not looked at here.
    dxt->Image.Format.pixelFormat = PixelFormats::kDXT1;
    // Holds a reference of its own, so dxt can still be read after the wrapper is done with it.
    SmartPtr<TextureSource> keep(dxt);
    SmartPtr<PaddedTextureSource> pad2(new PaddedTextureSource(dxt, 0));
    EXPECT_EQ(pad2->AcquireImage(), &dxt->Image);
    pad2->ReleaseImage(&dxt->Image);
    EXPECT_EQ(dxt->Acquired, 0);
}

// Three pixels become four, so the step is 3 / 4 of a pixel, 49152 in 16.16 fixed point. Red of
// the second output pixel lies three quarters of the way from 0 to 100, which is 75; the third
// lies halfway from 100 to 250, which is 175. The last position, 2.25, has no right neighbour and
// yields pixel 2 unchanged.
TEST(TextureLayerScaler, EnlargesRowsWithFixedPointSteps) {
    SmartPtr<ImageSource> src(new ImageSource(PixelFormats::kRGBA8888, 3, 1));
    const uint8_t px[12] = {0, 10, 200, 255, 100, 20, 100, 255, 250, 30, 0, 128};
    std::memcpy(src->Level(0), px, 12);
    SmartPtr<TextureLayerScaler> scaler(new TextureLayerScaler(src.Get(), 0));
    TextureImage* image = scaler->AcquireImage();
    ASSERT_NE(image, nullptr);
    ASSERT_EQ(image->Format.width, 4);
    size_t size = 0;
    const uint8_t* q = image->GetLevelData(0, 0, &size);
    ASSERT_EQ(size, 16u);
    // step 49152: x = 0, 0.75, 1.5, 2.25 source pixels.
    auto lerp = [](int a, int b, uint32_t frac) {
        return int((uint64_t(b) * frac + uint64_t(a) * (65536 - frac)) >> 16);
    };
    for (int c = 0; c < 4; ++c) {
        EXPECT_EQ(q[c], px[c]) << c;
        // One unit of slack is left for rounding in the blended pixels; the copied ones must match
        // exactly.
        EXPECT_NEAR(q[4 + c], lerp(px[c], px[4 + c], 49152), 1) << c;
        EXPECT_NEAR(q[8 + c], lerp(px[4 + c], px[8 + c], 32768), 1) << c;
        EXPECT_EQ(q[12 + c], px[8 + c]) << c;  // clamped pair: pixel 2 with itself
    }
    scaler->ReleaseImage(image);
}

// Storage grows to 128 x 64 while the content size stays 100 x 60, so users of the texture still
// see the original dimensions. A flat fill makes any pixel blended with bytes from outside the
// source stand out.
TEST(TextureLayerScaler, KeepsLogicalSizeAndScalesEveryLevel) {
    SmartPtr<ImageSource> src(new ImageSource(PixelFormats::kRGBA8888, 100, 60, 4));
    for (int l = 0; l < 4; ++l) {
        size_t size = 0;
        uint8_t* p = src->Level(l, &size);
        std::memset(p, 0x7F, size);
    }
    SmartPtr<TextureLayerScaler> scaler(new TextureLayerScaler(src.Get(), 0));
    TextureImage* image = scaler->AcquireImage();
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->Format.width, 128);
    EXPECT_EQ(image->Format.height, 64);
    EXPECT_EQ(image->Format.contentWidth, 100u);
    EXPECT_EQ(image->Format.contentHeight, 60u);
    size_t size = 0;
    const uint8_t* p = image->GetLevelData(0, 3, &size);  // 12 x 7 -> 16 x 8
    ASSERT_EQ(size, 16u * 8 * 4);
    for (size_t i = 0; i < size; ++i) ASSERT_EQ(p[i], 0x7F) << i;  // flat stays flat
    p = image->GetLevelData(0, 0, &size);
    for (size_t i = 0; i < size; ++i) ASSERT_EQ(p[i], 0x7F) << i;
    scaler->ReleaseImage(image);

    SmartPtr<ImageSource> square(new ImageSource(PixelFormats::kRGBA8888, 256, 256));
    SmartPtr<TextureLayerScaler> through(new TextureLayerScaler(square.Get(), 0));
    // Sides that are already powers of two skip the copy and return the source image itself.
    EXPECT_EQ(through->AcquireImage(), &square->Image);
    through->ReleaseImage(&square->Image);
}

TEST(TextureLayerScaler, TwoUnitFieldsStayInPlaceAndShrinkingIsZero) {
    // RGBA4444 in two one-byte units: a flat image scales to the same bytes.
    SmartPtr<ImageSource> src(new ImageSource(PixelFormats::kRGBA4444, 3, 3));
    uint8_t* p = src->Level(0);
    // The two bytes differ, as do their four nibbles, so swapped units or fields written to the
    // wrong place would change the result.
    for (int i = 0; i < 9; ++i) p[2 * i] = 0x5A, p[2 * i + 1] = 0xC3;
    SmartPtr<TextureLayerScaler> scaler(new TextureLayerScaler(src.Get(), 0));
    TextureImage* image = scaler->AcquireImage();
    ASSERT_NE(image, nullptr);
    size_t size = 0;
    const uint8_t* q = image->GetLevelData(0, 0, &size);
    ASSERT_EQ(size, 4u * 4 * 2);
    for (size_t i = 0; i < size; i += 2) {
        EXPECT_EQ(q[i], 0x5A) << i;
        EXPECT_EQ(q[i + 1], 0xC3) << i;
    }
    scaler->ReleaseImage(image);

    SmartPtr<ImageSource> tall(new ImageSource(PixelFormats::kA8, 3, 3));
    // The source is all 0xFF, so the zeros expected below cannot be copied pixels.
    std::memset(tall->Level(0), 0xFF, 9);
    SmartPtr<TextureLayerScaler> down(new TextureLayerScaler(tall.Get(), 1));  // 3 x 3 -> 2 x 2
    image = down->AcquireImage();
    ASSERT_NE(image, nullptr);
    q = image->GetLevelData(0, 0, &size);
    ASSERT_EQ(size, 4u);
    for (size_t i = 0; i < size; ++i) EXPECT_EQ(q[i], 0);
    down->ReleaseImage(image);
}

// A change of the source is passed on as it is, but a changed region is widened to cover
// everything, from x 0 with the largest int as width and height. The region event does not also
// raise the plain change event, so that count stays at 1.
TEST(TextureLayerScaler, ForwardsChangesOfItsSource) {
    SmartPtr<ImageSource> src(new ImageSource(PixelFormats::kA8, 4, 4));
    SmartPtr<TextureLayerScaler> scaler(new TextureLayerScaler(src.Get(), 0));
    struct Listener {
        int changed = 0;
        int region[4] = {};
        void OnChanged() { ++changed; }
        void OnRegion(int32_t x, int32_t y, int32_t w, int32_t h) {
            region[0] = x, region[1] = y, region[2] = w, region[3] = h;
        }
    } l;
    scaler->ChangedEvent.AddListener(&l, &Listener::OnChanged);
    scaler->RegionChangedEvent.AddListener(&l, &Listener::OnRegion);
    src->NotifyChanged();
    src->NotifyRegionChanged(1, 2, 3, 4);
    EXPECT_EQ(l.changed, 1);
    EXPECT_EQ(l.region[0], 0);
    EXPECT_EQ(l.region[2], 0x7fffffff);
    EXPECT_EQ(l.region[3], 0x7fffffff);
    EXPECT_STREQ(scaler->GetDebugName().CStr(), "TextureLayerScaler(img)");
    // The listener is a local declared after the scaler and dies first, so it is removed before
    // the events could be left pointing at it.
    scaler->ChangedEvent.RemoveListener(&l, &Listener::OnChanged);
    scaler->RegionChangedEvent.RemoveListener(&l, &Listener::OnRegion);
}

}  // namespace
