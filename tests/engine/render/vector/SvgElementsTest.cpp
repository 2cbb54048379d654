/*
 * Checks the boxes that parsed SVG elements and SvgPathRecorder report, and the canvas calls that
 * drawing an element makes. SVG texts go through Parse and are compared with worked-out boxes or
 * call strings, while the rotated arcs feed the recorder directly and take their reference from
 * AGG's cubic pieces. For drawing, RecordingCanvas takes the place of a painting canvas: it writes
 * its calls as text and keeps the styles in a separate list, so geometry and cascading can be
 * tested apart.
 */
#include "engine/render/vector/SvgElements.h"
#include "engine/render/vector/VectorCanvas.h"

#include "tests/engine/render/vector/VectorTestSupport.h"

#include <agg_bezier_arc.h>
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

using namespace Gantry;
using namespace VectorTest;

void ExpectBox(const VectorBox& b, float x0, float y0, float x1, float y1, float tolerance,
               const std::string& what) {
    EXPECT_NEAR(b.x0, x0, tolerance) << what;
    EXPECT_NEAR(b.y0, y0, tolerance) << what;
    EXPECT_NEAR(b.x1, x1, tolerance) << what;
    EXPECT_NEAR(b.y1, y1, tolerance) << what;
}

TEST(SvgBounds, GroupsDocumentsAndTransforms) {
    // A viewBox replaces the content's box: '10 10 100 50' gives 10, 10 to 110, 60 although the
    // rect is only 5 wide. The matrix case swaps the axes, so x 1 to 4 and y 2 to 6 become x 2 to
    // 6 and y 1 to 4. An empty group or an unresolved use must add nothing, or its zero box would
    // pull the corner to 0, 0.
    struct Case {
        const char* svg;
        VectorBox bounds;
    } cases[] = {
        {"<svg><g transform='translate(10, 0)'><rect width='5' height='5'/></g></svg>", {10, 0, 15, 5}},
        {"<svg viewBox='10 10 100 50'><rect width='5' height='5'/></svg>", {10, 10, 110, 60}},
        {"<svg><rect x='-5' y='-5' width='10' height='10'/><line x1='20' y1='30' x2='0' y2='0'/></svg>",
         {0, 0, 20, 30}},
        {"<svg><g transform='matrix(0 1 1 0 0 0)'><rect x='1' y='2' width='3' height='4'/></g></svg>",
         {2, 1, 6, 4}},
        {"<svg><g/><circle cx='5' cy='6' r='2'/></svg>", {3, 4, 7, 8}},
        {"<svg><polygon points='3 4 1 8 2 2'/></svg>", {1, 2, 3, 8}},
        {"<svg><use xlink:href='#missing'/><rect x='1' y='1' width='1' height='1'/></svg>", {1, 1, 2, 2}},
        {"<svg/>", {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        auto document = Parse(c.svg);
        ASSERT_TRUE(document) << c.svg;
        ExpectBox(document->GetBounds(), c.bounds.x0, c.bounds.y0, c.bounds.x1, c.bounds.y1, 1e-5f, c.svg);
    }
}

// Sample a path's segments finely and compare with the recorder's bounds.
TEST(SvgBounds, RecorderBoundsHoldCurveExtremes) {
    // The quadratic peaks at t 0.5, where y is 2 * 0.5 * 0.5 * 10 = 5, half its control point's
    // height. A zero radius turns the arc into a straight line, and a final MoveTo with no segment
    // after it leaves the box alone.
    struct Case {
        const char* d;
        VectorBox expected;
    } cases[] = {
        // A cubic whose control points pull it past both ends on each axis.
        {"M0 0 C-10 20 30 -20 20 0", {-1.61895f, -5.7735f, 21.61895f, 5.7735f}},
        // A cubic whose derivative is linear on x (p0 - 3p1 + 3p2 - p3 is 0):
        // no extreme is added there, the ends give the box.
        {"M0 0 C10 0 10 10 0 10", {0, 0, 0, 10}},
        {"M0 0 Q10 10 20 0", {0, 0, 20, 5}},
        // Half circles: sweep picks the upper or the lower one.
        {"M0 0 A10 10 0 0 1 20 0", {0, -10, 20, 0}},
        {"M0 0 A10 10 0 0 0 20 0", {0, 0, 20, 10}},
        // Radii too small are scaled up to join the ends.
        {"M0 0 A1 1 0 0 1 20 0", {0, -10, 20, 0}},
        {"M0 0 A0 5 0 0 1 20 10", {0, 0, 20, 10}},
        {"M5 5 L6 7 M0 0", {5, 5, 6, 7}},
    };
    for (const Case& c : cases) {
        auto document = Parse(std::string("<svg><path d='") + c.d + "'/></svg>");
        ASSERT_TRUE(document && document->Children().size() == 1) << c.d;
        // The path's own box is read, which keeps the document's handling of bounds out of the
        // comparison.
        const VectorBox b = document->Children()[0].Follow()->GetBounds();
        ExpectBox(b, c.expected.x0, c.expected.y0, c.expected.x1, c.expected.y1, 1e-3f, c.d);
    }
}

TEST(SvgBounds, RotatedArcsMatchTheirFlattenedOutline) {
    struct Arc {
        float rx, ry, degrees;
        bool large, sweep;
        float x, y;
    } arcs[] = {
        {20, 10, 30, false, true, 15, 12}, {20, 10, 30, true, true, 15, 12},
        {20, 10, 30, true, false, 15, 12}, {8, 3, 90, false, false, -4, 9},
        {8, 3, 180, true, true, -4, 9},    {5, 12, -60, true, false, 7, -3},
    };
    for (const Arc& a : arcs) {
        SvgPathRecorder recorder;
        recorder.MoveTo({0, 0});
        const float radians = a.degrees * float(M_PI / 180.0);
        recorder.ArcTo({a.rx, a.ry}, radians, a.large, a.sweep, {a.x, a.y});
        // Reference: the cubic pieces of the same arc, sampled densely.
        agg::bezier_arc_svg pieces(0, 0, a.rx, a.ry, radians, a.large, a.sweep, a.x, a.y);
        // The zero box is a valid seed only because each arc starts at 0, 0, which lies on the
        // outline.
        VectorBox ref{0, 0, 0, 0};
        const double* v = pieces.vertices();
        // The start point fills v[0] and v[1], and each cubic adds three points, or six
        // coordinates, sharing its first point with the end of the one before. Two pieces make 14
        // coordinates, so i takes 2 and 8, and the last read is v[13].
        for (unsigned i = 2; i + 6 <= pieces.num_vertices(); i += 6) {  // counts coordinates
            for (int s = 0; s <= 200; ++s) {
                const double t = s / 200.0, u = 1 - t;
                // Evaluates the cubic at t for one axis: k 0 reads the x coordinates, k 1 the y
                // coordinates.
                auto at = [&](int k) {
                    return u * u * u * v[i - 2 + k] + 3 * u * u * t * v[i + k] +
                           3 * u * t * t * v[i + 2 + k] + t * t * t * v[i + 4 + k];
                };
                const float px = float(at(0)), py = float(at(1));
                ref.x0 = std::min(ref.x0, px);
                ref.y0 = std::min(ref.y0, py);
                ref.x1 = std::max(ref.x1, px);
                ref.y1 = std::max(ref.y1, py);
            }
        }
        // The tolerance covers the gaps between samples and the small distance between cubic
        // pieces and a true ellipse.
        ExpectBox(recorder.Bounds(), ref.x0, ref.y0, ref.x1, ref.y1, 0.05f,
                  std::to_string(a.degrees) + (a.large ? " large" : "") + (a.sweep ? " sweep" : ""));
    }
}

// Records the canvas calls an element makes.
class RecordingCanvas : public VectorCanvas {
public:
    // The base constructor runs before m_pixel is zeroed, so at that point it receives only the
    // address of the storage.
    RecordingCanvas() : VectorCanvas(m_pixel, 1, 1) {}
    void MoveTo(VectorPoint p) override { Log("M", {p.x, p.y}); }
    void LineTo(VectorPoint p) override { Log("L", {p.x, p.y}); }
    // The rotation and both flags are left out of the log, so the call strings can't reveal a
    // change in them.
    void ArcTo(VectorPoint r, float, bool, bool, VectorPoint e) override { Log("A", {r.x, r.y, e.x, e.y}); }
    void ClosePath() override { Log("Z", {}); }
    void EndPath() override { Log("E", {}); }
    void SetStyle(const VectorStyle& style, const VectorBox& box) override {
        styles.push_back(style);
        Log("S", {box.x0, box.y0, box.x1, box.y1});
    }
    void DrawPath() override { Log("D", {}); }
    // An ellipse arrives as one call that carries its own style, without SetStyle, so the style is
    // stored here too to keep styles complete.
    void DrawEllipse(const VectorStyle& style, VectorPoint c, float rx, float ry) override {
        styles.push_back(style);
        Log("O", {c.x, c.y, rx, ry});
    }
    std::string calls;
    std::vector<VectorStyle> styles;

private:
    // With %g whole numbers print without a decimal point, which is why the expected strings read
    // "5" and not "5.0".
    void Log(const char* name, std::initializer_list<float> values) {
        calls += name;
        for (float v : values) {
            char text[32];
            std::snprintf(text, sizeof text, " %g", v);
            calls += text;
        }
        calls += ";";
    }
    uint8_t m_pixel[4] = {};
};

TEST(SvgDraw, CanvasCallsPerElement) {
    // In the first case rx 10 is cut to half the width, 4, while ry 10 fits within half of 30 and
    // stays. The outline then starts at y 2 + 10 = 12 and its top edge shrinks to the single point
    // 5, 2. With rx alone the corners stay square, and a polyline without points makes no call at
    // all.
    struct Case {
        const char* element;
        const char* calls;
    } cases[] = {
        {"<rect x='1' y='2' width='8' height='30' rx='10' ry='10'/>",
         "S 1 2 9 32;M 1 12;A 4 10 5 2;L 5 2;A 4 10 9 12;L 9 22;A 4 10 5 32;L 5 32;A 4 10 1 22;Z;D;"},
        {"<rect width='2' height='3' rx='5'/>", "S 0 0 2 3;M 0 0;L 2 0;L 2 3;L 0 3;Z;D;"},
        {"<line x1='3' y1='4' x2='1' y2='0'/>", "S 1 0 3 4;M 3 4;L 1 0;E;D;"},
        {"<circle cx='1' cy='2' r='3'/>", "O 1 2 3 3;"},
        {"<polygon points='0 0 1 1 2 0'/>", "S 0 0 2 1;M 0 0;L 1 1;L 2 0;Z;D;"},
        {"<polyline points='0 0 1 1'/>", "S 0 0 1 1;M 0 0;L 1 1;E;D;"},
        {"<polyline points=''/>", ""},
        {"<path d='M0 0 L1 1 Z'/>", "S 0 0 1 1;M 0 0;L 1 1;Z;E;D;"},
    };
    for (const Case& c : cases) {
        auto document = Parse(std::string("<svg>") + c.element + "</svg>");
        ASSERT_TRUE(document);
        RecordingCanvas canvas;
        document->Draw(VectorStyle(), canvas);
        EXPECT_EQ(canvas.calls, c.calls) << c.element;
    }
}

TEST(SvgDraw, StylesCascade) {
    // The ~ delimiter is needed because the text contains )" after translate(10,0), which would
    // end a plain raw string.
    auto document = Parse(R"~(<svg><g fill-opacity="0.5" fill="red" transform="translate(10,0)">
        <rect width="1" height="1" fill-opacity="0.8" transform="scale(2)"/>
        <rect width="1" height="1" stroke="blue"/></g></svg>)~");
    RecordingCanvas canvas;
    VectorStyle root;
    root.transform = VectorMatrix{3, 0, 0, 3, 0, 0};
    document->Draw(root, canvas);
    // Must stop the test on failure, as both entries are indexed below.
    ASSERT_EQ(canvas.styles.size(), 2u);
    const VectorStyle& first = canvas.styles[0];
    EXPECT_FLOAT_EQ(first.fillOpacity, 0.8f);  // replaces, does not multiply
    // Colour bytes are stored blue, green, red, alpha, so index 2 is the red inherited from the
    // group.
    EXPECT_EQ(first.fill.colour[2], 255);
    // root · group · element: (1, 0) → scale 2 → translate 10 → scale 3.
    EXPECT_FLOAT_EQ(first.transform.Apply({1, 0}).x, 36.0f);
    EXPECT_EQ(first.stroke.kind, kPaintNone);  // the document's own default
    const VectorStyle& second = canvas.styles[1];
    EXPECT_FLOAT_EQ(second.fillOpacity, 0.5f);
    EXPECT_EQ(second.stroke.kind, kPaintColour);
    EXPECT_EQ(second.stroke.colour[0], 255);
    // No stroke-width is given, so this 1 comes from the defaults that drawing through the
    // document brings in.
    EXPECT_FLOAT_EQ(second.strokeWidth, 1.0f);
}

}  // namespace
