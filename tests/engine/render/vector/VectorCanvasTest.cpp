/*
 * Renders small SVG documents and hand-built paths into memory and checks the resulting pixels.
 * The renderer tests go from text to an image and compare it with a golden picture or with single
 * pixels, the canvas tests draw on a raw buffer, and the texture source test acquires images
 * through a renderer it is given. Images taken directly from a renderer or source are handed back
 * to that same object. Buffers hold blue, green, red, alpha, while the Rgba values here start with
 * red.
 */
#include "engine/render/vector/VectorCanvas.h"
#include "engine/render/vector/VectorImageRenderer.h"
#include "engine/render/vector/VectorImageTextureSource.h"

#include "tests/engine/render/vector/VectorTestSupport.h"

#include <gtest/gtest.h>

namespace {

using namespace Gantry;
using namespace VectorTest;

const Rgba kRed{255, 0, 0, 255};
const Rgba kGreen{0, 255, 0, 255};
const Rgba kBlue{0, 0, 255, 255};
const Rgba kBlack{0, 0, 0, 255};

TEST(VectorImageRenderer, IdentityPlacementMapsTheViewBoxOntoTheImage) {
    VectorMatrix m;
    // A 100 by 50 view box on a 200 by 100 image scales by 2 both ways, so the far corner lands on
    // the image's far corner.
    ASSERT_TRUE(VectorImageRenderer::DeviceMatrix({0, 0, 100, 50}, {200, 100}, &m));
    const VectorPoint corner = m.Apply({100, 50});
    EXPECT_FLOAT_EQ(corner.x, 200.0f);
    EXPECT_FLOAT_EQ(corner.y, 100.0f);

    // At scale 2 the rectangle covers pixels 100 to 200 across and 50 to 100 down. Its edges fall
    // on whole pixels, which is why no tolerance is needed.
    const Image image = Render(R"(<svg viewBox="0 0 100 50">
        <rect x="50" y="25" width="50" height="25" fill="#ff0000"/></svg>)",
                               200, 100);
    EXPECT_EQ(Compare(image, Golden(200, 100, {{100, 50, 200, 100, kRed}}), 0), "");
}

TEST(VectorImageRenderer, TranslationIsAFractionOfTheImage) {
    VectorImageParams placement;
    // A quarter of the 200 pixel width is 50 pixels, so the bar that would cover columns 0 to 50
    // lands on 50 to 100.
    placement.tx = 0.25f;
    const Image image = Render(R"(<svg viewBox="0 0 100 50">
        <rect x="0" y="0" width="25" height="50" fill="#00ff00"/></svg>)",
                               200, 100, placement);
    EXPECT_EQ(Compare(image, Golden(200, 100, {{50, 0, 100, 100, kGreen}}), 0), "");
}

// The scale is 4 pixels per unit, so the segment runs from x = 8 to 32 at y = 20. Widths 0 and -1
// must both give the hairline, and width 1 must grow to 4 pixels.
TEST(VectorImageRenderer, HairlineKeepsItsWidthWhileAUnitStrokeScales) {
    const char* svg = R"(<svg viewBox="0 0 10 10">
        <path d="M2 5 L8 5" fill="none" stroke="black" stroke-width="%s"/></svg>)";
    char text[256];
    for (const char* width : {"0", "-1"}) {
        std::snprintf(text, sizeof text, svg, width);
        const Image hairline = Render(text, 40, 40);
        // 0.6 px centred on y = 20 covers 0.3 of rows 19 and 20, whatever the scale.
        for (uint32_t y = 0; y < 40; ++y) {
            for (uint32_t x = 0; x < 40; ++x) {
                const int alpha = hairline.At(x, y)[3];
                // 0.3 of 255 is about 77. Columns 7, 8 and 31 to 33 on these two rows are left
                // unchecked because the line's ends fade there.
                if (x >= 9 && x < 31 && (y == 19 || y == 20)) {
                    ASSERT_NEAR(alpha, 77, 6) << width << " " << x << "," << y;
                } else if (x < 7 || x > 33 || y < 19 || y > 20) {
                    ASSERT_EQ(hairline.At(x, y), (Rgba{0, 0, 0, 0})) << width << " " << x << "," << y;
                }
            }
        }
    }
    std::snprintf(text, sizeof text, svg, "1");
    // The stroke now spans y = 18 to 22, so rows 17 and 22 are the first that must stay empty.
    const Image wide = Render(text, 40, 40);
    // Four rows fully covered along the segment; round ends reach 2 px past it.
    for (uint32_t x = 8; x < 32; ++x) {
        for (uint32_t y = 18; y < 22; ++y) ASSERT_EQ(wide.At(x, y), kBlack) << x << "," << y;
        EXPECT_EQ(wide.At(x, 17)[3], 0);
        EXPECT_EQ(wide.At(x, 22)[3], 0);
    }
    // The right end is a half disc of radius 2 around (32, 20). Pixel (33, 18) has only its inner
    // corner within that radius, so it is partly covered. The disc stops at x = 34 and its left
    // counterpart at x = 6, which leaves columns 35 and 5 clear.
    EXPECT_GT(wide.At(33, 20)[3], 150);  // mostly inside the round end
    EXPECT_GT(wide.At(33, 18)[3], 0);    // its curved edge
    EXPECT_LT(wide.At(33, 18)[3], 255);
    EXPECT_EQ(wide.At(35, 20)[3], 0);
    EXPECT_EQ(wide.At(5, 20)[3], 0);
}

TEST(VectorImageRenderer, FillRulesDecideTheInnerSquare) {
    const char* svg = R"(<svg viewBox="0 0 10 10">
        <path d="M0 0 H10 V10 H0 Z M3 3 H7 V7 H3 Z" fill-rule="%s"/></svg>)";
    char text[256];
    // Both squares run in the same direction, so the inner one has a winding count of 2: even,
    // hence a hole here, but not zero, hence filled in the second rendering.
    std::snprintf(text, sizeof text, svg, "evenodd");
    EXPECT_EQ(Compare(Render(text, 10, 10), Golden(10, 10, {{3, 3, 7, 7, {0, 0, 0, 0}}}, kBlack), 0), "");
    std::snprintf(text, sizeof text, svg, "nonzero");
    EXPECT_EQ(Compare(Render(text, 10, 10), Golden(10, 10, {}, kBlack), 0), "");
}

TEST(VectorImageRenderer, FillOpacityIsClamped) {
    struct Case {
        const char* opacity;
        int alpha;
    } cases[] = {{"1.5", 255}, {"-0.2", 0}, {"0.5", 127}, {"50%", 127}};
    // Over transparent black the straight-alpha rule darkens the colour too.
    for (const Case& c : cases) {
        const std::string svg =
            std::string("<svg viewBox='0 0 4 4'><rect width='4' height='4' fill='#0000ff' fill-opacity='") +
            c.opacity + "'/></svg>";
        // Half of 255 is cut to 127, and blue becomes 255·127/256 = 126. The value 1.5 is held at
        // full opacity and -0.2 at none, which leaves the image clear.
        const Rgba expected = c.alpha == 0     ? Rgba{0, 0, 0, 0}
                              : c.alpha == 255 ? Rgba{0, 0, 255, 255}
                                               : Rgba{0, 0, 126, c.alpha};
        EXPECT_EQ(Compare(Render(svg, 4, 4), Golden(4, 4, {}, expected), 0), "") << c.opacity;
    }
}

// Draws two shapes in a row to show that the ellipse does not pick up path points left from the
// rectangle. The circle spans x = 11 to 19 and y = 1 to 9, so row 0 and the corner pixels must
// stay clear.
TEST(VectorImageRenderer, EllipseAfterARectDrawsOnlyItself) {
    const Image image = Render(R"(<svg viewBox="0 0 20 10">
        <rect width="10" height="10" fill="#00ff00" stroke="#ff0000" stroke-width="0"/>
        <circle cx="15" cy="5" r="4" fill="#0000ff"/></svg>)",
                               20, 10);
    // The rect's outline hairline touches its border rows and columns only.
    for (uint32_t y = 1; y < 9; ++y)
        for (uint32_t x = 1; x < 9; ++x) ASSERT_EQ(image.At(x, y), kGreen) << x << "," << y;
    EXPECT_EQ(image.At(15, 5), kBlue);
    EXPECT_EQ(image.At(12, 0), (Rgba{0, 0, 0, 0}));
    EXPECT_EQ(image.At(19, 9), (Rgba{0, 0, 0, 0}));
    EXPECT_EQ(image.At(15, 0), (Rgba{0, 0, 0, 0}));  // above the circle: no outline of the rect drawn again
}

TEST(VectorImageRenderer, FlatSourceRectangleDrawsNothing) {
    // No viewBox and a horizontal line only: the bounds have no height.
    const Image flat =
        Render(R"(<svg><line x1="0" y1="5" x2="10" y2="5" stroke="black" stroke-width="3"/></svg>)", 8, 8);
    // A source without height has no finite scale to the image, so the result is a clear picture
    // of the requested size.
    EXPECT_EQ(Compare(flat, Golden(8, 8, {}), 0), "");

    SmartPtr<VectorImageRenderer> renderer(new VectorImageRenderer());
    // 57 is the length of the text and must change with it. Passing true hands the document to the
    // renderer, so the test does not delete it.
    renderer->SetDocument(
        SvgDocument::ParseText("<svg viewBox='0 0 4 4'><rect width='4' height='4'/></svg>", 57), true);
    // Both x edges are 2, so the box has no width although the document itself has one.
    const float zeroWidth[4] = {2, 0, 2, 4};
    renderer->SetBounds(zeroWidth);
    VectorImage* image = renderer->Render({4, 4});
    ASSERT_NE(image, nullptr);
    // All 4 × 4 × 4 = 64 bytes must be zero.
    EXPECT_EQ(std::count(image->Pixels(), image->Pixels() + image->ByteCount(), 0), 64);
    renderer->ReleaseImage(image);

    renderer->SetBounds(nullptr);
    image = renderer->Render({4, 4});
    EXPECT_EQ(image->Pixels()[3], 255);  // back to the document's bounds
    renderer->ReleaseImage(image);
}

TEST(VectorImageRenderer, ImageSizesAreCheckedInFullWidth) {
    SmartPtr<VectorImageRenderer> renderer(new VectorImageRenderer());
    // The texture asks for no image of 2^30 pixels or more: gigabytes for a
    // quad laid out larger than any texture (40000 × 30000 × 4 would also
    // wrap to about 480 MB in 32 bits).
    struct Case {
        // The third size is exactly 2^30 pixels, the smallest product that is refused. The last
        // one would overflow a 32-bit product as well.
        uint32_t width, height;
    } refused[] = {{40000, 30000}, {65535, 65535}, {0x8000, 0x8000}, {0xFFFFFFFF, 0xFFFFFFFF}};
    for (const Case& c : refused) {
        SmartPtr<VectorImageTextureSource> source(
            new VectorImageTextureSource(renderer, {c.width, c.height}));
        EXPECT_EQ(source->AcquireImage(), nullptr) << c.width << "x" << c.height;
    }
    // A side past 16 bits gets its whole buffer; the description keeps its low 16 bits.
    renderer->SetDocument(
        SvgDocument::ParseText("<svg viewBox='0 0 4 4'><rect width='4' height='4'/></svg>", 57), true);
    VectorImage* wide = renderer->Render({70000, 1});
    ASSERT_NE(wide, nullptr);
    size_t wideBytes = 0;
    wide->GetLevelData(0, 0, &wideBytes);
    EXPECT_EQ(wideBytes, 70000u * 4);
    // 70000 − 65536 = 4464 is what the 16-bit field holds, so the true width has to be read from
    // contentWidth.
    EXPECT_EQ(wide->Format.width, uint16_t(70000 & 0xFFFF));
    EXPECT_EQ(wide->Format.contentWidth, 70000u);
    EXPECT_EQ(wide->Pixels()[3], 255);  // drawn into the whole buffer
    renderer->ReleaseImage(wide);
    renderer->SetDocument(nullptr, false);  // deletes the owned document (the leak check sees it)
    // A zero size is an empty image.
    for (const Case& c : {Case{0, 16}, Case{16, 0}}) {
        VectorImage* empty = renderer->Render({c.width, c.height});
        ASSERT_NE(empty, nullptr);
        // Starts at 1 so that a 0 afterwards proves the call wrote it.
        size_t size = 1;
        empty->GetLevelData(0, 0, &size);
        EXPECT_EQ(size, 0u);
        renderer->ReleaseImage(empty);
    }

    // No document is set at this point, yet the image still gets its full buffer: 3 × 2 pixels of
    // 4 bytes are 24.
    VectorImage* image = renderer->Render({3, 2});
    ASSERT_NE(image, nullptr);
    size_t bytes = 0;
    EXPECT_EQ(image->GetLevelData(0, 0, &bytes), image->Pixels());
    EXPECT_EQ(bytes, 24u);
    EXPECT_EQ(image->Format.width, 3);
    EXPECT_EQ(image->Format.height, 2);
    EXPECT_EQ(image->Format.contentWidth, 3u);
    EXPECT_EQ(image->Format.faceCount, 1);
    EXPECT_EQ(image->Format.levelCount, 1);
    EXPECT_EQ(image->Format.pixelFormat.BitsPerPixel(), 32);
    EXPECT_EQ(image->Format.pixelFormat.slots[0].channel, uint8_t(PixelChannel::Blue));
    EXPECT_EQ(image->Format.pixelFormat.slots[3].channel, uint8_t(PixelChannel::Alpha));
    renderer->ReleaseImage(image);
    // Releasing null must be accepted without effect.
    renderer->ReleaseImage(nullptr);
}

TEST(VectorCanvas, BlendsWithStraightAlpha) {
    // Half-transparent red over opaque blue, full coverage.
    const Image image = Render(R"(<svg viewBox="0 0 2 2"><rect width="2" height="2" fill="#0000ff"/>
        <rect width="2" height="2" fill="#ff0000" fill-opacity="0.5"/></svg>)",
                               2, 2);
    // alpha 127: red 0 + 127·255/256 = 126, blue 255 + 127·(0 − 255)/256 = 128.
    EXPECT_EQ(image.At(0, 0), (Rgba{126, 0, 128, 255}));
}

// A point or transform that is not a number, or infinite, would reach the
// rasteriser's conversion to whole subpixels (undefined behaviour); such a
// coordinate is taken as 0, or as a far edge for an infinity.
TEST(VectorCanvas, NonFiniteCoordinatesDrawWithoutFault) {
    const float inf = __builtin_huge_valf(), nan = __builtin_nanf("");
    struct Case {
        VectorPoint corner;  // the triangle (0, 0), corner, (0, 16)
        VectorMatrix transform;
        // An infinite x stretches the triangle far to the right, over this pixel. With NaN taken
        // as 0, or x at minus infinity, no area is left on this side. An infinite scale turns the
        // corner's x into infinity, but 0 times infinity is NaN, so the two left points stay at 0.
        bool leftFilled;  // pixel (2, 8) red
    } cases[] = {
        {{inf, 8}, {}, true},
        {{-inf, 8}, {}, false},
        {{nan, 8}, {}, false},
        {{8, 8}, {nan, 0, 0, 1, 0, 0}, false},
        {{8, 8}, {inf, 0, 0, 1, 0, 0}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.corner.x << "," << c.corner.y << " sx " << c.transform.sx);
        // No stroke, a hairline, a stroke one unit wide.
        for (float width : {-1.0f, 0.0f, 1.0f}) {
            // The vector owns the pixels and the canvas gets a bare pointer to them, so the vector
            // is declared first and outlives it.
            std::vector<uint8_t> px(16 * 16 * 4);
            VectorCanvas canvas(px.data(), 16, 16);
            VectorStyle style;
            style.transform = c.transform;
            style.fill.SetColour(255, 0, 0);
            style.stroke.SetColour(0, 0, 255);
            if (width < 0.0f) style.stroke.kind = kPaintNone;
            style.strokeWidth = width;
            canvas.SetStyle(style, {0, 0, 16, 16});
            canvas.MoveTo({0, 0});
            canvas.LineTo(c.corner);
            canvas.LineTo({0, 16});
            canvas.ClosePath();
            canvas.DrawPath();
            // The same non-finite point serves as the centre here, which takes it through the
            // ellipse code as well as the path code.
            canvas.DrawEllipse(style, c.corner, 4, 4);
            const uint8_t* at = px.data() + (8 * 16 + 2) * 4;  // blue, green, red, alpha
            // The pixel is checked only without a stroke, where a blue outline cannot cover the
            // red. For the other combinations, getting through both draws is the test.
            if (c.leftFilled && width < 0.0f) EXPECT_EQ(at[2], 255);
        }
    }
}

TEST(VectorCanvas, EllipseStepsFollowTheRadius) {
    EXPECT_EQ(VectorCanvas::EllipseSteps(10, 10), 20u);
    // acos 0 is a quarter turn, so the quotient is 2 pi / pi = 2, and even a zero radius keeps a
    // step count that can be divided by.
    EXPECT_EQ(VectorCanvas::EllipseSteps(0, 0), 2u);              // round(2 pi / (2 acos 0))
    EXPECT_EQ(VectorCanvas::EllipseSteps(1e30f, 1e30f), 65536u);  // capped, not infinite
}

// Counts event deliveries. The listener is bound to the object's address, so it must be removed
// while the counter still exists.
struct ChangeCounter {
    int count = 0;
    void Changed() { ++count; }
};

TEST(VectorImageTextureSource, RendersOnEveryAcquisition) {
    SmartPtr<VectorImageRenderer> renderer(new VectorImageRenderer());
    renderer->SetDocument(
        SvgDocument::ParseText("<svg viewBox='0 0 4 4'><rect width='4' height='4'/></svg>", 57), true);
    SmartPtr<VectorImageTextureSource> source(new VectorImageTextureSource(renderer, {}));
    {
        TextureImage* empty = source->AcquireImage();  // all-zero parameters: an empty image
        ASSERT_NE(empty, nullptr);
        size_t size = 1;
        empty->GetLevelData(0, 0, &size);
        EXPECT_EQ(size, 0u);
        source->ReleaseImage(empty);
    }
    EXPECT_EQ(source->GetDebugName(), "Vector image");
    EXPECT_EQ(source->GetNameHash(), 0u);

    ChangeCounter counter;
    source->ChangedEvent.AddListener(&counter, &ChangeCounter::Changed);
    VectorImageParams params;
    params.width = 4;
    params.height = 4;
    source->SetParams(params);
    source->SetParams(params);
    EXPECT_EQ(counter.count, 2);  // one per call, equal or not
    // The counter is declared after the source and so is destroyed before it, and a listener left
    // in place would point to a dead object.
    source->ChangedEvent.RemoveListener(&counter, &ChangeCounter::Changed);

    // The second image is acquired while the first is still held. They must be separate buffers
    // with equal bytes, and each needs its own release.
    TextureImage* first = source->AcquireImage();
    TextureImage* second = source->AcquireImage();
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(first, second);
    size_t a = 0, b = 0;
    const uint8_t* pa = first->GetLevelData(0, 0, &a);
    const uint8_t* pb = second->GetLevelData(0, 0, &b);
    ASSERT_EQ(a, 64u);
    EXPECT_TRUE(std::equal(pa, pa + a, pb, pb + b));
    EXPECT_EQ(pa[3], 255);
    source->ReleaseImage(first);
    source->ReleaseImage(second);
}

}  // namespace
