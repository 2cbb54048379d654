#include "engine/render/vector/SvgElements.h"
#include "engine/render/vector/SvgGradient.h"

#include "tests/engine/render/vector/VectorTestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace Gantry;
using namespace VectorTest;

const char* kRamp = "<stop offset='0' stop-color='black'/><stop offset='1' stop-color='white'/>";

std::string Svg(const char* viewBox, const std::string& gradient, const char* shape) {
    return std::string("<svg viewBox='") + viewBox + "'><defs>" + gradient + "</defs>" + shape + "</svg>";
}

TEST(SvgGradientPaint, LinearRampsInBoxAndUserUnits) {
    // Bounding-box units across a rect from x 10 to 110: the middle at x 60.
    const Image box =
        Render(Svg("0 0 120 50",
                   std::string("<linearGradient id='g' x1='0%' x2='100%'>") + kRamp + "</linearGradient>",
                   "<rect x='10' width='100' height='50' fill='url(#g)'/>"),
               120, 50);
    EXPECT_NEAR(box.At(59, 25)[0], 127, 3);
    EXPECT_NEAR(box.At(60, 25)[0], 128, 3);
    EXPECT_EQ(box.At(60, 25)[3], 255);
    EXPECT_LE(box.At(10, 25)[0], 2);
    EXPECT_GE(box.At(109, 25)[0], 252);
    EXPECT_EQ(box.At(5, 25), (Rgba{0, 0, 0, 0}));

    // User units: a ramp over x 0 to 100, padded after it.
    const Image user =
        Render(Svg("0 0 120 50",
                   std::string("<linearGradient id='g' gradientUnits='userSpaceOnUse' x2='100'>") + kRamp +
                       "</linearGradient>",
                   "<rect x='10' width='100' height='50' fill='url(#g)'/>"),
               120, 50);
    EXPECT_NEAR(user.At(25, 10)[1], 65, 3);
    EXPECT_NEAR(user.At(60, 10)[1], 154, 3);
    EXPECT_EQ(user.At(105, 10), (Rgba{255, 255, 255, 255}));
}

TEST(SvgGradientPaint, RadialSpreadMethods) {
    // r 0.25 of a 100-unit box: from the centre to a side the ramp runs twice.
    struct Case {
        const char* spread;
        int atQuarter;  // 12.5 units out: half way through the first ramp
        int beyondOne;  // 37.5 units out: half way through the second
    } cases[] = {{"repeat", 128, 128}, {"reflect", 128, 128}, {"pad", 128, 255}};
    for (const Case& c : cases) {
        const Image image = Render(Svg("0 0 100 100",
                                       std::string("<radialGradient id='g' r='0.25' spreadMethod='") +
                                           c.spread + "'>" + kRamp + "</radialGradient>",
                                       "<rect width='100' height='100' fill='url(#g)'/>"),
                                   100, 100);
        EXPECT_NEAR(image.At(62, 49)[0], c.atQuarter, 6) << c.spread;
        EXPECT_NEAR(image.At(87, 49)[0], c.beyondOne, 6) << c.spread;
        EXPECT_LE(image.At(50, 50)[0], 8) << c.spread;
    }
    // Just past one radius repeat starts over, reflect comes back down.
    const auto edge = [](const char* spread) {
        return Render(Svg("0 0 100 100",
                          std::string("<radialGradient id='g' r='0.25' spreadMethod='") + spread + "'>" +
                              kRamp + "</radialGradient>",
                          "<rect width='100' height='100' fill='url(#g)'/>"),
                      100, 100)
            .At(76, 49)[0];
    };
    EXPECT_LT(edge("repeat"), 30);
    EXPECT_GT(edge("reflect"), 225);
}

// With the focus off the centre, the square of radius r around the focus is
// the focal gradient's unit square, and that gradient's own focus lies at
// (fx - cx) / r from its middle: here fx 0.75, cx 0.5 and r 0.5 put the ramp's
// start at x 1.0 of the box, the right edge.
TEST(SvgGradientPaint, FocusMovesTheRampStart) {
    const Image image = Render(
        Svg("0 0 100 100", std::string("<radialGradient id='g' fx='0.75'>") + kRamp + "</radialGradient>",
            "<rect width='100' height='100' fill='url(#g)'/>"),
        100, 100);
    EXPECT_LE(image.At(99, 49)[0], 12);  // next to the ramp's start
    EXPECT_NEAR(image.At(74, 49)[0], 87, 6);
    EXPECT_NEAR(image.At(50, 49)[0], 168, 6);
    EXPECT_GE(image.At(1, 49)[0], 250);  // past the circle: padded
}

TEST(SvgGradientPaint, EllipseGradientUsesItsOwnBox) {
    const Image image =
        Render(Svg("0 0 100 20", std::string("<linearGradient id='g'>") + kRamp + "</linearGradient>",
                   "<rect width='40' height='20' fill='red'/>"
                   "<ellipse cx='70' cy='10' rx='30' ry='10' fill='url(#g)'/>"),
               100, 20);
    EXPECT_NEAR(image.At(69, 10)[0], 126, 6);  // the middle of the ellipse's own box
    EXPECT_EQ(image.At(20, 10), (Rgba{255, 0, 0, 255}));
}

TEST(SvgGradientPaint, NothingIsPaintedWithoutTwoStopsOrABox) {
    for (const std::string& svg : {
             Svg("0 0 10 10", "<linearGradient id='g'><stop offset='0' stop-color='red'/></linearGradient>",
                 "<rect width='10' height='10' fill='url(#g)'/>"),
             Svg("0 0 10 10", "<linearGradient id='g'/>", "<rect width='10' height='10' fill='url(#g)'/>"),
             Svg("0 0 10 10", "<linearGradient id='h'><stop/><stop offset='1'/></linearGradient>",
                 "<rect width='10' height='10' fill='url(#g)'/>"),
             // A flat box (a horizontal line) has no bounding-box space.
             Svg("0 0 10 10", std::string("<linearGradient id='g'>") + kRamp + "</linearGradient>",
                 "<line x1='0' y1='5' x2='10' y2='5' stroke='url(#g)' stroke-width='4'/>"),
             // A vector of length zero and a circle of radius zero.
             Svg("0 0 10 10", std::string("<linearGradient id='g' x2='0'>") + kRamp + "</linearGradient>",
                 "<rect width='10' height='10' fill='url(#g)'/>"),
             Svg("0 0 10 10", std::string("<radialGradient id='g' r='0'>") + kRamp + "</radialGradient>",
                 "<rect width='10' height='10' fill='url(#g)'/>"),
         }) {
        EXPECT_EQ(Compare(Render(svg, 10, 10), Golden(10, 10, {}), 0), "") << svg;
    }
}

TEST(SvgGradientRecords, InheritanceThroughHref) {
    auto document = Parse(R"~(<svg>
        <linearGradient id="A" gradientUnits="userSpaceOnUse" spreadMethod="reflect" x1="1" x2="9">
          <stop offset="0.2" stop-color="red"/><stop offset="0.8" stop-color="blue"/></linearGradient>
        <linearGradient id="B" xlink:href="#A" x1="3" y1="4" x2="5" y2="6"/>
        <linearGradient id="C" xlink:href="#D"/><linearGradient id="D" xlink:href="#C"/>
        <linearGradient id="E" xlink:href="A"><stop/><stop/></linearGradient>
        <linearGradient id="F" xlink:href=" xA"/>
        <rect width="1" height="1" fill="url(#B)" stroke="url(#C)"/>
        <rect width="1" height="1" fill="url(#E)"/><rect width="1" height="1" fill="url(#F)"/></svg>)~");
    ASSERT_TRUE(document);
    const SvgGradient* b = document->FindGradient("B");
    ASSERT_EQ(b->stops.size(), 2u);
    EXPECT_FLOAT_EQ(b->stops[1].offset, 0.8f);
    EXPECT_EQ(b->units, kUnitsUserSpaceOnUse);
    EXPECT_EQ(b->spread, kSpreadReflect);
    EXPECT_EQ(b->geometry[0], 3.0f);  // geometry is never inherited
    EXPECT_EQ(b->geometry[3], 6.0f);
    EXPECT_TRUE(b->href.IsEmpty());
    const auto* rect = document->Children()[0].Follow();
    EXPECT_EQ(rect->Style().fill.gradient, b);
    // The cycle C → D → C ends, with the defaults filled in.
    const SvgGradient* c = document->FindGradient("C");
    EXPECT_EQ(rect->Style().stroke.gradient, c);
    EXPECT_EQ(c->units, kUnitsObjectBoundingBox);
    EXPECT_EQ(c->spread, kSpreadPad);
    // After leading blanks one character is skipped, "#" or not: "A" names
    // no gradient, " xA" names A.
    const SvgGradient* e = document->FindGradient("E");
    EXPECT_EQ(e->units, kUnitsObjectBoundingBox);
    EXPECT_EQ(e->spread, kSpreadPad);
    const SvgGradient* f = document->FindGradient("F");
    EXPECT_EQ(f->units, kUnitsUserSpaceOnUse);
    EXPECT_EQ(f->spread, kSpreadReflect);
    EXPECT_EQ(f->stops.size(), 2u);
}

TEST(SvgGradientRecords, StopAttributes) {
    auto document =
        Parse(R"(<svg><radialGradient id="g" gradientTransform="scale(2) nonsense" cx="10%" fy=" 3 %">
        <stop stop-opacity="0.5" stop-color="red"/>
        <stop stop-color="red" stop-opacity="0.5" offset="50 %"/>
        <stop style="stop-color: #00f; stop-opacity: 25%; offset: 2"/>
        <stop OFFSET="0.5" Stop-Color="lime"/></radialGradient></svg>)");
    const SvgGradient* g = document->FindGradient("g");
    ASSERT_EQ(g->stops.size(), 4u);
    EXPECT_EQ(g->kind, kGradientRadial);
    EXPECT_EQ(g->stops[0].colour[3], 255);  // the colour came after the opacity
    EXPECT_FLOAT_EQ(g->stops[0].offset, -1e38f);
    EXPECT_EQ(g->stops[1].colour[3], 127);
    EXPECT_FLOAT_EQ(g->stops[1].offset, 0.5f);
    EXPECT_EQ(g->stops[2].colour[0], 255);
    EXPECT_EQ(g->stops[2].colour[3], 63);
    EXPECT_FLOAT_EQ(g->stops[2].offset, 2.0f);  // not clamped here
    EXPECT_EQ(g->stops[3].colour[1], 255);
    EXPECT_FLOAT_EQ(g->geometry[0], 0.1f);   // cx
    EXPECT_FLOAT_EQ(g->geometry[1], 0.5f);   // cy default
    EXPECT_FLOAT_EQ(g->geometry[3], 0.1f);   // fx follows cx
    EXPECT_FLOAT_EQ(g->geometry[4], 0.03f);  // fy
    EXPECT_FLOAT_EQ(g->transform.sx, 2.0f);  // composed before the failure
}

SvgGradient Stops(std::initializer_list<std::pair<float, int>> stops) {
    SvgGradient g;
    for (const auto& [offset, grey] : stops) {
        SvgGradientStop s;
        s.offset = offset;
        s.colour[0] = s.colour[1] = s.colour[2] = uint8_t(grey);
        g.stops.push_back(s);
    }
    return g;
}

TEST(SvgGradientTable, EntriesBetweenStops) {
    struct Case {
        const char* what;
        SvgGradient gradient;
        int entries[5];  // table entries 0, 64, 128, 192, 255
    } cases[] = {
        {"plain ramp", Stops({{0.0f, 0}, {1.0f, 255}}), {0, 64, 128, 192, 255}},
        // Offsets are not clamped: stops outside the table stretch the ramp.
        {"offsets beyond the table", Stops({{-1.0f, 0}, {2.0f, 255}}), {85, 106, 128, 149, 170}},
        {"offsets far beyond the table", Stops({{-1e38f, 0}, {1e38f, 255}}), {127, 127, 127, 127, 127}},
        {"equal stops make a hard edge", Stops({{0.5f, 0}, {0.5f, 255}}), {0, 0, 255, 255, 255}},
        {"a decreasing offset counts as its predecessor",
         Stops({{0.0f, 0}, {0.5f, 100}, {0.25f, 200}, {1.0f, 255}}),
         {0, 50, 200, 227, 255}},
        {"first and last colours pad", Stops({{0.25f, 10}, {0.75f, 250}}), {10, 10, 130, 250, 250}},
    };
    for (Case& c : cases) {
        uint8_t table[256][4];
        ASSERT_TRUE(BuildGradientColourTable(c.gradient, table)) << c.what;
        const int index[5] = {0, 64, 128, 192, 255};
        for (int i = 0; i < 5; ++i)
            EXPECT_NEAR(table[index[i]][0], c.entries[i], 1) << c.what << " entry " << index[i];
        EXPECT_EQ(table[128][3], 255) << c.what;
    }
    uint8_t table[256][4];
    EXPECT_FALSE(BuildGradientColourTable(Stops({{0.5f, 1}}), table));
}

}  // namespace
