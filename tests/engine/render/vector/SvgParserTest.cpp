/*
 * Tests how SVG text becomes elements: transform lists, colours, paints, style attributes, path
 * data, shape geometry, "use" references and whole documents. The small parsers are called
 * directly on SvgDocument, while the rest goes through Parse and then inspects the child elements
 * or the pixels that Render returns. FirstChildStyle and Recorded reduce a document to one style
 * or one command string, so that tables of cases can be compared. RunOnStackOf supplies a small
 * stack on which unbounded recursion would crash instead of passing unnoticed.
 */
#include "engine/render/vector/SvgElements.h"
#include "engine/render/vector/SvgGradient.h"

#include "tests/engine/render/vector/VectorTestSupport.h"

#include <gtest/gtest.h>

#include <pthread.h>

#include <clocale>
#include <cmath>
#include <functional>
#include <string>

namespace {

using namespace Gantry;
using namespace VectorTest;

TEST(SvgTransformList, ComposesSoThatLaterTransformsApplyFirst) {
    // The first case scales 1, 1 to 2, 2 and then moves it to 12, 22; the opposite order would
    // give 22, 42. A single scale factor serves both axes, a single translate value leaves y
    // alone, and names match in upper case too.
    struct Case {
        const char* text;
        VectorPoint in;
        VectorPoint out;
    } cases[] = {
        {"translate(10,20) scale(2)", {1, 1}, {12, 22}},
        {"matrix(2 0 0 2 0 0) translate(5 0)", {0, 0}, {10, 0}},
        {"rotate(90)", {1, 0}, {0, 1}},
        {"  TRANSLATE( 3 ) , scale(2, 3)  ", {1, 1}, {5, 3}},
        {"translate(1e1,-2.5E0)", {0, 0}, {10, -2.5f}},
        {"skewX(45)", {0, 1}, {1, 1}},
        {"skewY(45)", {1, 0}, {1, 1}},
    };
    for (const Case& c : cases) {
        VectorMatrix m;
        ASSERT_TRUE(SvgDocument::ParseTransformList(c.text, &m)) << c.text;
        const VectorPoint p = m.Apply(c.in);
        // The angles go through trigonometric functions, so results such as the cosine of 90
        // degrees are not exact.
        EXPECT_NEAR(p.x, c.out.x, 1e-5) << c.text;
        EXPECT_NEAR(p.y, c.out.y, 1e-5) << c.text;
    }
}

TEST(SvgTransformList, RefusesMalformedLists) {
    // The grammar is strict about argument counts and about blanks inside the parentheses:
    // "translate(10 ,20)" fails because of the blank before the comma. Trailing text and an empty
    // list are refused as well.
    for (const char* text : {"rotate(45, 10, 10)", "translate(10 ,20)", "translate()", "scale(1,2,3)",
                             "matrix(1 0 0 1 0)", "shear(2)", "translate(1", "translate(1) x", "",
                             "translate(1)(2)", "translate(a)", "rotate(1,2)"}) {
        VectorMatrix m;
        EXPECT_FALSE(SvgDocument::ParseTransformList(text, &m)) << text;
    }
    // What came before the failure stays composed.
    VectorMatrix m;
    EXPECT_FALSE(SvgDocument::ParseTransformList("translate(4) bogus(1)", &m));
    EXPECT_EQ(m.tx, 4.0f);
}

TEST(SvgColour, Forms) {
    // Components outside the range are clamped, so 300 becomes 255 and -5 becomes 0. The closing
    // parenthesis may be missing, but three components may not. A leading blank is accepted, while
    // a trailing one makes "blue " an unknown name.
    struct Case {
        const char* text;
        bool parses;
        int r, g, b;
    } cases[] = {
        {"#F00", true, 255, 0, 0},
        {"#FF0000", true, 255, 0, 0},
        {"red", true, 255, 0, 0},
        {"RED", true, 255, 0, 0},
        {"rgb(255,0,0)", true, 255, 0, 0},
        {"rgb(100%,0%,0%)", true, 255, 0, 0},
        {"rgb(300,-5,0)", true, 255, 0, 0},
        {"#ff00", true, 255, 0, 0},
        {" #0a0b0C", true, 10, 11, 12},
        {"rgb( 1 , 2 , 3 )", true, 1, 2, 3},
        {"rgb(1,2,3", true, 1, 2, 3},
        {"LightGoldenrodYellow", true, 250, 250, 210},
        {"grey", true, 128, 128, 128},
        {"aliceblue", true, 240, 248, 255},
        {"yellowgreen", true, 154, 205, 50},
        {"rgb(1;2,3)", false, 9, 9, 9},
        {"rgb(1,2", false, 9, 9, 9},
        {"bluish", false, 9, 9, 9},
        {"blue ", false, 9, 9, 9},
        {"", false, 9, 9, 9},
    };
    for (const Case& c : cases) {
        // The 9s are markers: when parsing fails, all four bytes must still hold them, which shows
        // that a refused colour leaves the output untouched.
        uint8_t bgra[4] = {9, 9, 9, 9};
        EXPECT_EQ(SvgDocument::ParseColour(c.text, bgra), c.parses) << c.text;
        EXPECT_EQ(bgra[2], c.r) << c.text;
        EXPECT_EQ(bgra[1], c.g) << c.text;
        EXPECT_EQ(bgra[0], c.b) << c.text;
        // A successful parse sets alpha to opaque, so an opacity has to be applied after the
        // colour.
        EXPECT_EQ(bgra[3], c.parses ? 255 : 9) << c.text;
    }
}

TEST(SvgPaint, Forms) {
    VectorPaint paint;
    EXPECT_TRUE(SvgDocument::ParsePaint(" NONE", &paint));
    EXPECT_EQ(paint.kind, kPaintNone);
    EXPECT_TRUE(SvgDocument::ParsePaint("url( #grad)", &paint));
    EXPECT_EQ(paint.kind, kPaintGradient);
    EXPECT_EQ(paint.reference, "grad");
    // Reset first, since the gradient kind left by the previous call would hide whether the failed
    // parse changed anything.
    paint = VectorPaint();
    EXPECT_FALSE(SvgDocument::ParsePaint("url(grad)", &paint));
    EXPECT_EQ(paint.kind, kPaintColour);
    // Starts from a colour other than black, so that the black found below must have been written
    // by ParsePaint.
    paint.SetColour(1, 2, 3);
    EXPECT_TRUE(SvgDocument::ParsePaint("nosuchcolour", &paint));  // an unknown colour is black
    // The OR is 0 only if all three components are 0.
    EXPECT_EQ(paint.colour[0] | paint.colour[1] | paint.colour[2], 0);
    EXPECT_EQ(paint.colour[3], 255);
}

// The effective style of the first child of the document.
VectorStyle FirstChildStyle(const std::string& svg) {
    auto document = Parse(svg);
    // ASSERT macros need a function that returns void, so a failure is recorded here and the next
    // line returns a default style instead of reading a missing child.
    EXPECT_TRUE(document && !document->Children().empty()) << svg;
    if (!document || document->Children().empty()) return {};
    // Cascading onto a bare VectorStyle shows what the element itself sets. Anything unset falls
    // back to that struct's defaults, a black fill, a colour stroke and width 0, and not to those
    // the document applies when drawing.
    return document->Children()[0].Follow()->Style().Cascade(VectorStyle());
}

TEST(SvgAttributes, StyleAndPresentationAttributes) {
    // Percentages are divided by 100, so "2%" gives 0.02, and a value that is no number leaves the
    // default in place. In the last case the malformed, empty and overlong declarations are
    // skipped one by one, and fill-opacity between them still takes effect.
    struct Case {
        const char* attributes;
        int fillKind;
        int fillRed, fillBlue;
        int strokeKind;
        int strokeRed;
        float fillOpacity;
        float strokeWidth;
    } cases[] = {
        {R"(style="fill:#00f;stroke : red")", kPaintColour, 0, 255, kPaintColour, 255, 1, 0},
        {R"(style="fill: blue ;")", kPaintColour, 0, 0, kPaintColour, 0, 1, 0},  // "blue " is no keyword
        {R"(fill="red" style="fill:blue")", kPaintColour, 0, 255, kPaintColour, 0, 1,
         0},                                                                // style wins on shapes
        {R"~(fill="url(g)")~", kPaintColour, 0, 0, kPaintColour, 0, 1, 0},  // unset: inherited black
        {R"(fill="none")", kPaintNone, 0, 0, kPaintColour, 0, 1, 0},
        {R"(fill-opacity="50%" stroke-width="2%")", kPaintColour, 0, 0, kPaintColour, 0, 0.5f, 0.02f},
        {R"(fill-opacity=" .25 " stroke-width="x")", kPaintColour, 0, 0, kPaintColour, 0, 0.25f, 0},
        {R"(style="bad;fill-opacity:0.5;stroke-width:;thisnameiswaytoolongtobeapropertyname:1")",
         kPaintColour, 0, 0, kPaintColour, 0, 0.5f, 0},
    };
    for (const Case& c : cases) {
        const VectorStyle s =
            FirstChildStyle(std::string("<svg><rect width='1' height='1' ") + c.attributes + "/></svg>");
        EXPECT_EQ(s.fill.kind, c.fillKind) << c.attributes;
        EXPECT_EQ(s.fill.colour[2], c.fillRed) << c.attributes;
        EXPECT_EQ(s.fill.colour[0], c.fillBlue) << c.attributes;
        EXPECT_EQ(s.stroke.kind, c.strokeKind) << c.attributes;
        EXPECT_EQ(s.stroke.colour[2], c.strokeRed) << c.attributes;
        EXPECT_FLOAT_EQ(s.fillOpacity, c.fillOpacity) << c.attributes;
        EXPECT_FLOAT_EQ(s.strokeWidth, c.strokeWidth) << c.attributes;
    }
    // On groups presentation attributes win over "style".
    EXPECT_EQ(FirstChildStyle(R"(<svg><g fill="red" style="fill:blue"/></svg>)").fill.colour[2], 255);
    EXPECT_EQ(FirstChildStyle(R"(<svg><g fill-rule="EvenOdd"/></svg>)").fillRule, kFillEvenOdd);
    // The refused three-argument rotate must leave the matrix at identity; a rotation by 1 degree
    // would make sx about 0.99985.
    EXPECT_EQ(FirstChildStyle(R"~(<svg><g fill-rule="odd" transform="rotate(1,2,3)"/></svg>)~").transform.sx,
              1.0f);
}

// The commands a path element recorded, as text.
std::string Recorded(const char* d) {
    auto document = Parse(std::string("<svg><path d='") + d + "'/></svg>");
    // A path without usable data creates no element, and the marker tells this apart from an
    // element whose command list is empty.
    if (!document || document->Children().empty()) return "(none)";
    const auto* path = static_cast<const SvgPath*>(document->Children()[0].Follow());
    std::string out;
    const float* c = path->Recorder().Coordinates().data();
    // Coordinates per command, indexed by the command's value like the letters in "MLQCAZE" below.
    // Both follow the order of the command values and must change along with them. An arc takes
    // seven: two radii, the angle, two flags and the end point.
    static const int kCounts[] = {2, 2, 4, 6, 7, 0, 0};
    for (uint8_t command : path->Recorder().Commands()) {
        out += "MLQCAZE"[command];
        for (int i = 0; i < kCounts[command]; ++i) {
            char number[32];
            std::snprintf(number, sizeof number, " %g", c[i]);
            out += number;
        }
        // The coordinates lie in one flat array without separators, so a wrong count would shift
        // every command after it.
        c += kCounts[command];
        out += ";";
    }
    return out;
}

TEST(SvgPathData, CommandsAndRepeats) {
    // Further pairs after M become lines, and a missing last coordinate counts as 0. Relative
    // points are added to the current point: after q ends at 3 1, "c1 0 2 1 3 3" becomes 4 1 5 2 6
    // 4. S and "#" end the reading, and the commands before them are kept. Arc angles are stored
    // in radians, so 90 shows as 1.5708.
    struct Case {
        const char* d;
        const char* recorded;
    } cases[] = {
        {"M10 10 20 20", "M 10 10;M 20 20;"},
        {"M10 10 L20 20 z l5 0", "M 10 10;L 20 20;Z;L 25 20;"},
        {"M0 0 L10", "M 0 0;L 10 0;"},
        {"M0 0 S 1 2 3 4", "M 0 0;"},
        {"M1 2 h3 v4 H0 V0", "M 1 2;L 4 2;L 4 6;L 0 6;L 0 0;"},
        {"m1 1 q1 1 2 0 c1 0 2 1 3 3", "M 1 1;Q 2 2 3 1;C 4 1 5 2 6 4;"},
        {"M0 0 a5 5 90 1 0 10 0", "M 0 0;A 5 5 1.5708 1 0 10 0;"},
        {"M1,2L3-4", "M 1 2;L 3 -4;"},
        {"M0 0 L1 1 # L5 5", "M 0 0;L 1 1;"},
        {"", "(none)"},
    };
    for (const Case& c : cases) EXPECT_EQ(Recorded(c.d), c.recorded) << c.d;
}

TEST(SvgShapes, InvalidGeometryCreatesNothing) {
    for (const char* element :
         {"<rect width='0' height='5'/>", "<rect width='5' height='-1'/>", "<circle cx='1'/>",
          "<circle r='0'/>", "<ellipse rx='1' ry='0'/>", "<path/>", "<path d=''/>"}) {
        auto document = Parse(std::string("<svg>") + element + "</svg>");
        // The document itself must still parse; only the element with unusable geometry is left
        // out.
        ASSERT_TRUE(document);
        EXPECT_TRUE(document->Children().empty()) << element;
    }
    // Units after a number are ignored; a value that is no number counts as 0.
    auto document =
        Parse("<svg><rect x='2px' y='abc' width=' 3em' height='4'/><polyline points='1,2 3 4, 5'/></svg>");
    ASSERT_EQ(document->Children().size(), 2u);
    const VectorBox b = document->Children()[0].Follow()->GetBounds();
    EXPECT_EQ(b.x0, 2.0f);
    EXPECT_EQ(b.y0, 0.0f);
    // The right edge is x 2 plus width 3, from "2px" and " 3em".
    EXPECT_EQ(b.x1, 5.0f);
    // The cast is unchecked and relies on the polyline being the second child.
    const auto* poly = static_cast<const SvgPolyline*>(document->Children()[1].Follow());
    EXPECT_EQ(poly->Points().size(), 2u);  // the lone 5 is dropped
}

TEST(SvgUse, ReferencesResolveForwardAndFirstIdWins) {
    // A use of an element defined later in the file, and a duplicated id.
    const Image image = Render(R"(<svg viewBox="0 0 4 2">
        <use xlink:href="#b" x="2"/>
        <defs><rect id="b" width="2" height="2" fill="#ff0000"/><rect id="b" width="2" height="2" fill="#0000ff"/></defs>
        </svg>)",
                               4, 2);
    // The use moves the rect by 2, so only the right half is painted; red shows that the first of
    // the two equal ids was taken. The left half stays clear because content of defs is not drawn
    // where it stands.
    EXPECT_EQ(Compare(image, Golden(4, 2, {{2, 0, 4, 2, {255, 0, 0, 255}}}), 0), "");

    // Unknown ids, and references that are not local, draw nothing.
    for (const char* use : {R"(<use xlink:href="#nothing"/>)", R"(<use xlink:href="b"/>)",
                            R"(<use xlink:href=" #b"/>)", R"(<use xlink:href="file.svg#b"/>)", R"(<use/>)"}) {
        // The rect would fill the whole image if any of these references reached it, so an empty
        // image proves that none did.
        const Image none =
            Render(std::string(R"(<svg viewBox="0 0 2 2"><defs><rect id="b" width="2" height="2"/></defs>)") +
                       use + "</svg>",
                   2, 2);
        EXPECT_EQ(Compare(none, Golden(2, 2, {}), 0), "") << use;
    }
}

TEST(SvgUse, CyclesEnd) {
    // A group that contains itself through "use", directly and through a second group.
    for (
        const char* svg : {
            R"(<svg viewBox="0 0 2 2"><g id="a"><rect width="1" height="1"/><use xlink:href="#a" x="1"/></g></svg>)",
            R"(<svg><g id="a"><use xlink:href="#b"/><rect width="1" height="1"/></g><g id="b"><use xlink:href="#a"/></g></svg>)",
            R"(<svg><use id="u" xlink:href="#u"/></svg>)",
        }) {
        auto document = Parse(svg);
        ASSERT_TRUE(document) << svg;
        // The qualified call walks the children even if the document has a viewBox, whose box
        // would otherwise be the answer without a walk.
        document->SvgGroup::GetBounds();
        const Image image = Render(svg, 2, 2);
        // For these texts it is enough that the walks return and an image comes back; the pixels
        // are checked below for the first one.
        EXPECT_EQ(image.width, 2u) << svg;
    }
    const Image image = Render(
        R"(<svg viewBox="0 0 2 2"><g id="a"><rect width="1" height="1"/><use xlink:href="#a" x="1"/></g></svg>)",
        2, 2);
    // The rect is drawn; the use that leads back into its own group draws nothing.
    EXPECT_EQ(image.At(0, 0)[3], 255);
    // Following the use once more would paint a second rect here, shifted by x 1.
    EXPECT_EQ(image.At(1, 0)[3], 0);
}

// A stack an eighth of the main thread's: a walk down a chain of 5000
// references overflows it (it takes several times this), while one bounded
// in depth needs under half of it, with the sanitizers' larger frames too.
constexpr size_t kSmallStack = 1024 * 1024;

// Runs `body` on a thread with a stack of `bytes` and waits for it.
void RunOnStackOf(size_t bytes, const std::function<void()>& body) {
    // Uses pthreads directly because std::thread has no way to set the stack size.
    pthread_attr_t attr;
    ASSERT_EQ(pthread_attr_init(&attr), 0);
    ASSERT_EQ(pthread_attr_setstacksize(&attr, bytes), 0);
    pthread_t thread;
    // The lambda captures nothing, so it converts to the plain function pointer that
    // pthread_create expects; the body travels through arg.
    auto run = [](void* arg) -> void* {
        (*static_cast<const std::function<void()>*>(arg))();
        return nullptr;
    };
    // The cast only satisfies the void* parameter, as the lambda turns it back into a const
    // pointer. Passing the address of the caller's object is sound because the join below keeps
    // this function from returning while the thread runs.
    const int created = pthread_create(&thread, &attr, run, const_cast<std::function<void()>*>(&body));
    // Released before the check, so that a failed creation doesn't leak it; a thread already
    // created is unaffected.
    pthread_attr_destroy(&attr);
    ASSERT_EQ(created, 0);
    // The join also makes what the body wrote visible to the caller. A failed ASSERT leaves only
    // this function, so callers need a result of their own to check.
    ASSERT_EQ(pthread_join(thread, nullptr), 0);
}

TEST(SvgUse, FanOutAndChainsAreBounded) {
    // Each level uses the one below four times: 4^12 rects if nothing stopped it.
    std::string fanOut = "<svg viewBox='0 0 4 4'><defs><rect id='l0' width='1' height='1'/>";
    // Level n holds four uses of level n - 1, which keeps the text small while the number of rects
    // it stands for grows by four per level.
    for (int level = 1; level <= 12; ++level) {
        fanOut += "<g id='l" + std::to_string(level) + "'>";
        for (int i = 0; i < 4; ++i) fanOut += "<use xlink:href='#l" + std::to_string(level - 1) + "'/>";
        fanOut += "</g>";
    }
    fanOut += "</defs><use xlink:href='#l12'/></svg>";
    {
        auto document = Parse(fanOut);
        ASSERT_TRUE(document);
        // Measuring walks the same references as drawing and so needs its own bound; both are
        // exercised here.
        document->SvgGroup::GetBounds();
        const Image image = Render(fanOut, 16, 16);
        ASSERT_EQ(image.width, 16u);
        EXPECT_EQ(image.At(0, 0)[3], 255);  // what fits in the budget is drawn
    }
    // A chain of 5000 references, walked on a stack of kSmallStack: walked
    // to its end it overflows that stack for sure; the bounded walk fits.
    std::string chain = "<svg>";
    // Group c0 uses c1 and so on up to c4999, which uses the rect c5000. All of them are direct
    // children of the svg, so the rect is also drawn on its own, even if the walk from c0 stops
    // short.
    for (int i = 0; i < 5000; ++i)
        chain += "<g id='c" + std::to_string(i) + "'><use xlink:href='#c" + std::to_string(i + 1) + "'/></g>";
    chain += "<rect id='c5000' width='2' height='2'/></svg>";
    // Stays -1 if the thread never starts, the text doesn't parse or the image has the wrong size,
    // and each of these then fails the final check.
    int drawnAlpha = -1;
    RunOnStackOf(kSmallStack, [&] {
        auto document = Parse(chain);
        if (!document) return;
        document->SvgGroup::GetBounds();
        const Image image = Render(chain, 16, 16);
        if (image.width == 16u) drawnAlpha = image.At(0, 0)[3];
    });
    EXPECT_EQ(drawnAlpha, 255);
}

// Only what "use" repeats is bounded: a large file of plain groups draws whole.
TEST(SvgUse, PlainGroupsAreNotCountedAgainstTheBound) {
    std::string svg = "<svg viewBox='0 0 2 2'><g>";
    // These rects start at 1, 1 and so never touch pixel 0, 0, which is left to the rect in the
    // second group. That one comes last and would be missing if the 20000 before it had used up
    // the budget.
    for (int i = 0; i < 20000; ++i) svg += "<rect x='1' y='1' width='0.01' height='0.01'/>";
    svg += "</g><g><rect width='1' height='1'/></g></svg>";
    const Image image = Render(svg, 2, 2);
    ASSERT_EQ(image.width, 2u);
    EXPECT_EQ(image.At(0, 0)[3], 255);
}

TEST(SvgDocumentParse, GarbageFailsCleanly) {
    // Nests 3000 groups around one rect, to show that plain depth without any use is parsed and
    // drawn as well.
    const std::string deep = [] {
        std::string s = "<svg>";
        for (int i = 0; i < 3000; ++i) s += "<g>";
        s += "<rect width='1' height='1'/>";
        for (int i = 0; i < 3000; ++i) s += "</g>";
        return s + "</svg>";
    }();
    struct Case {
        // A std::string and not a char pointer, because one case begins with a zero byte and needs
        // its explicit length of 7. That length also cuts the text right after "<svg".
        std::string text;
        bool parses;
    } cases[] = {
        {"", false},
        {"not xml at all", false},
        {"<svg", false},
        {"<html><svg/></html>", false},
        {"<SVG/>", false},
        {std::string("\0\xff\xfe<svg/>", 7), false},
        {"<svg><rect width='1e999' height='nan'/><circle r='inf'/></svg>", true},
        {"<svg viewBox='1 2 3'><path d='M1e30 1e30 C-1e38 1e38 1e38 -1e38 0 0 A1e30 1 0 1 1 5 5 Z'/></svg>",
         true},
        {"<svg transform='scale(1e30) scale(1e30)'><rect width='5' height='5' stroke='red'/></svg>", true},
        {"<svg><ellipse rx='1e30' ry='1e30' stroke='red' stroke-width='1e30'/></svg>", true},
        {"<svg><linearGradient id='g' gradientTransform='scale(0)'><stop/><stop offset='1'/></linearGradient>"
         "<rect width='5' height='5' fill='url(#g)'/></svg>",
         true},
        {deep, true},
    };
    for (const Case& c : cases) {
        auto document = Parse(c.text);
        EXPECT_EQ(document != nullptr, c.parses) << c.text.substr(0, 60);
        // Invalid text must come back from Render as an image of width 0, while extreme numbers
        // must still give one of full size. Two scales of 1e30, for instance, multiply to 1e60,
        // far beyond the range of a float.
        const Image image = Render(c.text, 16, 16);
        EXPECT_EQ(image.width, c.parses ? 16u : 0u) << c.text.substr(0, 60);
    }
}

TEST(SvgDocumentParse, NumbersIgnoreTheProcessLocale) {
    const char* old = std::setlocale(LC_NUMERIC, nullptr);
    // Copied at once, since a later setlocale call may overwrite the string it returned.
    const std::string saved = old ? old : "C";
    // French is tried only if German is not installed. Both write a decimal comma, so a parser
    // that followed the locale would stop at the point and read 0.25 as 0. With neither installed
    // the checks still run, in the current locale.
    const bool switched = std::setlocale(LC_NUMERIC, "de_DE.UTF-8") != nullptr ||
                          std::setlocale(LC_NUMERIC, "fr_FR.UTF-8") != nullptr;
    const VectorStyle s = FirstChildStyle(
        R"~(<svg><rect width="1.5" height="1" fill-opacity="0.25" transform="scale(1.5)"/></svg>)~");
    EXPECT_FLOAT_EQ(s.fillOpacity, 0.25f);
    EXPECT_FLOAT_EQ(s.transform.sx, 1.5f);
    auto document = Parse(R"(<svg viewBox="0.5 0 1.5 1"/>)");
    // The right edge is 0.5 + 1.5 = 2; with the fractions lost it would be 0 + 1 = 1.
    EXPECT_FLOAT_EQ(document->GetBounds().x1, 2.0f);
    // The locale belongs to the whole process, so it is put back for the tests that follow. The
    // checks above are EXPECTs, which don't return early and skip this line.
    if (switched) std::setlocale(LC_NUMERIC, saved.c_str());
}

}  // namespace
