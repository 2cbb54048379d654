// The damage between two frames' draw lists: which changes damage which
// pixels, when the frame is drawn whole instead, and that clearing the damage
// and drawing again what touches it rebuilds the frame drawn whole.
#include "engine/render/DamageTracker.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace {

using namespace Gantry;
using Kind = DamageTracker::Kind;
using Reason = DamageTracker::Reason;

constexpr int32_t kWidth = 100, kHeight = 80;

// A draw as a test names it: a key and a rectangle on the screen.
struct TestDraw {
    std::string key;
    float x0, y0, x1, y1;
    bool known = true;
};
using DrawList = std::vector<TestDraw>;

FrameSurface Surface(std::string_view key = "fb0", int age = 1, int32_t width = kWidth) {
    FrameSurface s;
    s.contentAge = age;
    s.key = key;
    s.viewport[2] = width;
    s.viewport[3] = kHeight;
    return s;
}

const DamageTracker::Decision& Play(DamageTracker& tracker, const DrawList& draws,
                                    const FrameSurface& surface = Surface()) {
    tracker.BeginFrame(surface);
    for (const TestDraw& d : draws) tracker.AddDraw(d.key, {d.x0, d.y0, d.x1, d.y1, d.known});
    return tracker.EndFrame();
}

bool Covers(const std::vector<PixelRect>& rects, int32_t x, int32_t y) {
    return std::any_of(rects.begin(), rects.end(), [&](const PixelRect& r) {
        return x >= r.x && x < r.x + r.width && y >= r.y && y < r.y + r.height;
    });
}

// A tiny software frame: each draw paints its whole pixels with a value
// folded from its key and what lay beneath (so order and overlap show).
using Picture = std::vector<uint32_t>;
uint32_t Paint(uint32_t under, const std::string& key) {
    uint32_t h = under * 31u + 7u;
    for (const char c : key) h = h * 131u + static_cast<uint8_t>(c);
    return h;
}
bool Inside(const TestDraw& d, int32_t x, int32_t y) {
    return float(x) + 0.5f >= d.x0 && float(x) + 0.5f < d.x1 && float(y) + 0.5f >= d.y0 &&
           float(y) + 0.5f < d.y1;
}
void Draw(Picture& p, const DrawList& draws, const std::vector<PixelRect>* only) {
    for (int32_t y = 0; y < kHeight; ++y) {
        for (int32_t x = 0; x < kWidth; ++x) {
            if (only != nullptr && !Covers(*only, x, y)) continue;
            uint32_t v = 0;  // the clear colour
            for (const TestDraw& d : draws)
                if (Inside(d, x, y)) v = Paint(v, d.key);
            p[size_t(y) * kWidth + size_t(x)] = v;
        }
    }
}

const DrawList kScene = {
    {"wall", 0, 0, 100, 80},    {"desk", 10, 10, 40, 30},
    {"singer", 50, 20, 60, 50}, {"label", 52.3f, 40.7f, 70.1f, 44.2f},
    {"badge", 80, 60, 90, 70},
};

TEST(DamageTracker, WholeUntilItKnowsTheLastFrameAndTheSurfaceStays) {
    struct Case {
        const char* name;
        FrameSurface second;
        DrawList secondDraws;
        Reason reason;
    };
    DrawList unknown = kScene;
    unknown[2].known = false;
    const Case cases[] = {
        {"same surface", Surface(), kScene, Reason::None},
        {"other framebuffer or projection or clear colour", Surface("fb1"), kScene, Reason::SurfaceChanged},
        {"viewport resized", Surface("fb0", 1, kWidth - 10), kScene, Reason::SurfaceChanged},
        {"content not kept", Surface("fb0", 0), kScene, Reason::ContentNotKept},
        {"older than the frames remembered", Surface("fb0", 9), kScene, Reason::ContentNotKept},
        {"a draw without bounds", Surface(), unknown, Reason::UnknownBounds},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DamageTracker tracker;
        const DamageTracker::Decision& first = Play(tracker, kScene);
        EXPECT_EQ(first.kind, Kind::Whole);
        EXPECT_EQ(first.reason, Reason::FirstFrame);
        const DamageTracker::Decision& second = Play(tracker, c.secondDraws, c.second);
        EXPECT_EQ(second.reason, c.reason);
        EXPECT_EQ(second.kind, c.reason == Reason::None ? Kind::Nothing : Kind::Whole);
    }
}

TEST(DamageTracker, FallsBackWhenToldSoOrTurnedOffOrReset) {
    DamageTracker tracker;
    Play(tracker, kScene);
    tracker.BeginFrame(Surface());
    tracker.RequireWholeFrame();
    for (const TestDraw& d : kScene) tracker.AddDraw(d.key, {d.x0, d.y0, d.x1, d.y1, true});
    EXPECT_EQ(tracker.EndFrame().reason, Reason::FullFrameNeeded);
    EXPECT_EQ(Play(tracker, kScene).kind, Kind::Nothing);  // and the next frame is a still one again
    tracker.Reset();
    EXPECT_EQ(Play(tracker, kScene).reason, Reason::FirstFrame);
    tracker.SetEnabled(false);
    EXPECT_EQ(Play(tracker, kScene).reason, Reason::Disabled);
    tracker.SetEnabled(true);
    // A frame drawn whole while turned off is the base of the next as any other.
    EXPECT_EQ(Play(tracker, kScene).kind, Kind::Nothing);
    DrawList everything = kScene;
    everything[0].key = "new wall";
    EXPECT_EQ(Play(tracker, everything).reason, Reason::TooMuchDamage);
}

// Each change, from the same first frame: what it damages, and that
// clearing and drawing again only there gives the second frame drawn whole.
TEST(DamageTracker, DamageRebuildsTheFrameDrawnWhole) {
    struct Case {
        const char* name;
        DrawList second;
        PixelRect mustCover;  // the pixels the change reaches
        DrawList first = kScene;
    };
    auto with = [](auto change) {
        DrawList d = kScene;
        change(d);
        return d;
    };
    const Case cases[] = {
        {"moved", with([](DrawList& d) { d[2].x0 += 3, d[2].x1 += 3; }), {50, 20, 13, 30}},
        {"moved less than a pixel",
         with([](DrawList& d) { d[3].x0 += 0.2f, d[3].x1 += 0.2f; }),
         {52, 40, 19, 5}},
        {"hidden", with([](DrawList& d) { d.erase(d.begin() + 4); }), {80, 60, 10, 10}},
        {"shown",
         with([](DrawList& d) {
             d.push_back({"hint", 5, 60, 25, 75});
         }),
         {5, 60, 20, 15}},
        {"recoloured", with([](DrawList& d) { d[1].key = "desk red"; }), {10, 10, 30, 20}},
        {"reordered", with([](DrawList& d) { std::swap(d[2], d[3]); }), {52, 40, 8, 5}},
        {"one of two the same hidden",
         {kScene[0], kScene[4], kScene[1]},
         {80, 60, 10, 10},
         {kScene[0], kScene[4], kScene[4], kScene[1]}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DamageTracker tracker;
        const DrawList& first = c.first;
        Play(tracker, first);
        Picture kept(size_t(kWidth) * kHeight), whole(kept.size());
        Draw(kept, first, nullptr);
        const DamageTracker::Decision& d = Play(tracker, c.second);
        ASSERT_EQ(d.kind, Kind::Partial);
        EXPECT_LE(d.rects.size(), DamageTracker::kMaxRects);
        EXPECT_LT(d.share, 0.5);
        for (int32_t y = c.mustCover.y; y < c.mustCover.y + c.mustCover.height; ++y)
            for (int32_t x = c.mustCover.x; x < c.mustCover.x + c.mustCover.width; ++x)
                ASSERT_TRUE(Covers(d.rects, x, y)) << x << "," << y;
        for (size_t a = 0; a < d.rects.size(); ++a) {
            const PixelRect& r = d.rects[a];
            EXPECT_TRUE(r.x >= 0 && r.y >= 0 && r.x + r.width <= kWidth && r.y + r.height <= kHeight);
            for (size_t b = a + 1; b < d.rects.size(); ++b) {
                const PixelRect& o = d.rects[b];
                EXPECT_FALSE(r.x < o.x + o.width && o.x < r.x + r.width && r.y < o.y + o.height &&
                             o.y < r.y + r.height)
                    << "rectangles " << a << " and " << b << " overlap";
            }
        }
        Draw(kept, c.second, &d.rects);
        Draw(whole, c.second, nullptr);
        EXPECT_EQ(kept, whole);
    }
}

TEST(DamageTracker, ManyScatteredChangesMergeIntoFewRectangles) {
    DrawList first = {{"wall", 0, 0, 100, 80}}, second = first;
    for (int i = 0; i < 12; ++i) {
        const float x = float(4 + (i % 6) * 16), y = float(4 + (i / 6) * 60);
        first.push_back({"dot" + std::to_string(i), x, y, x + 4, y + 4});
        second.push_back({"dot" + std::to_string(i) + "lit", x, y, x + 4, y + 4});
    }
    DamageTracker tracker;
    Play(tracker, first);
    const DamageTracker::Decision& d = Play(tracker, second);
    ASSERT_EQ(d.kind, Kind::Partial);
    EXPECT_LE(d.rects.size(), DamageTracker::kMaxRects);
    for (const TestDraw& dot : second)
        if (dot.key != "wall") EXPECT_TRUE(Covers(d.rects, int32_t(dot.x0), int32_t(dot.y0))) << dot.key;
}

// A framebuffer that comes back N frames old needs the last N frames' damage.
TEST(DamageTracker, BufferAgeAccumulatesTheFramesBetween) {
    DamageTracker tracker;
    Play(tracker, kScene);
    Play(tracker, kScene);
    DrawList moved = kScene;
    moved[4].x0 -= 40, moved[4].x1 -= 40;  // the badge moves: damage at x 40..50 and 80..90
    Play(tracker, moved, Surface("fb0", 2));
    // The next frame changes nothing, but a buffer two frames old still shows the badge where it was.
    const DamageTracker::Decision& aged = Play(tracker, moved, Surface("fb0", 2));
    ASSERT_EQ(aged.kind, Kind::Partial);
    EXPECT_TRUE(Covers(aged.rects, 85, 65));
    EXPECT_TRUE(Covers(aged.rects, 45, 65));
    EXPECT_EQ(Play(tracker, moved, Surface("fb0", 1)).kind, Kind::Nothing);
}

TEST(DamageTracker, ProjectsPointsThroughTheMatrixIntoTheViewport) {
    // x and y halved, then moved right by 0.5 of clip space.
    float m[16] = {};
    m[0] = 0.5f, m[5] = 0.5f, m[10] = 1.0f, m[12] = 0.5f, m[15] = 1.0f;
    const float points[2][5] = {{-1, -1, 0, 0, 0}, {1, 1, 0, 1, 1}};
    const int32_t viewport[4] = {10, 20, 100, 80};
    const DrawBounds b = ProjectBounds(points, 2, sizeof(points[0]), m, viewport);
    ASSERT_TRUE(b.known);
    EXPECT_FLOAT_EQ(b.x0, 10 + 50);
    EXPECT_FLOAT_EQ(b.x1, 10 + 100);
    EXPECT_FLOAT_EQ(b.y0, 20 + 20);
    EXPECT_FLOAT_EQ(b.y1, 20 + 60);
    m[15] = 0.0f;  // every point at the eye
    EXPECT_FALSE(ProjectBounds(points, 2, sizeof(points[0]), m, viewport).known);
}

}  // namespace
