/*
 * Builds an SvgDocument from SVG text or a parsed XML tree. ParseText loads the XML and hands its
 * root to Parse, which sets default styles, walks the children, reads the root's own attributes
 * and resolves gradient paints last. The walk offers each child element to the shape reader, then
 * the structure reader, then the gradient reader, and drawn elements join their parent's list.
 * Style properties pass through one sorted table of handlers, whose text ends up in the value
 * parsers at the bottom. Gradients and reused elements are first recorded by name, because their
 * targets may come later.
 */
#include "engine/render/vector/SvgElements.h"
#include "engine/render/vector/SvgGradient.h"
#include "engine/render/vector/SvgPathTokenizer.h"
#include "engine/render/vector/SvgText.h"

#include "engine/core/io/XmlDocument.h"

#include <pugixml.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <deque>
#include <string_view>
#include <unordered_set>

namespace Gantry {

using namespace SvgText;
using namespace std::string_view_literals;

namespace {

// Names are lower case because the search in ParseColour lowers only the text it looks for. The
// bytes are blue, green, red, alpha, the layout ParseColour writes, so an entry is copied as it
// stands.
struct NamedColour {
    const char* name;
    uint8_t bgra[4];
};

// The SVG 1.1 colour keywords, in byte order of name.
const NamedColour kColours[] = {
    {"aliceblue", {255, 248, 240, 255}},
    {"antiquewhite", {215, 235, 250, 255}},
    {"aqua", {255, 255, 0, 255}},
    {"aquamarine", {212, 255, 127, 255}},
    {"azure", {255, 255, 240, 255}},
    {"beige", {220, 245, 245, 255}},
    {"bisque", {196, 228, 255, 255}},
    {"black", {0, 0, 0, 255}},
    {"blanchedalmond", {205, 235, 255, 255}},
    {"blue", {255, 0, 0, 255}},
    {"blueviolet", {226, 43, 138, 255}},
    {"brown", {42, 42, 165, 255}},
    {"burlywood", {135, 184, 222, 255}},
    {"cadetblue", {160, 158, 95, 255}},
    {"chartreuse", {0, 255, 127, 255}},
    {"chocolate", {30, 105, 210, 255}},
    {"coral", {80, 127, 255, 255}},
    {"cornflowerblue", {237, 149, 100, 255}},
    {"cornsilk", {220, 248, 255, 255}},
    {"crimson", {60, 20, 220, 255}},
    {"cyan", {255, 255, 0, 255}},
    {"darkblue", {139, 0, 0, 255}},
    {"darkcyan", {139, 139, 0, 255}},
    {"darkgoldenrod", {11, 134, 184, 255}},
    {"darkgray", {169, 169, 169, 255}},
    {"darkgreen", {0, 100, 0, 255}},
    {"darkgrey", {169, 169, 169, 255}},
    {"darkkhaki", {107, 183, 189, 255}},
    {"darkmagenta", {139, 0, 139, 255}},
    {"darkolivegreen", {47, 107, 85, 255}},
    {"darkorange", {0, 140, 255, 255}},
    {"darkorchid", {204, 50, 153, 255}},
    {"darkred", {0, 0, 139, 255}},
    {"darksalmon", {122, 150, 233, 255}},
    {"darkseagreen", {143, 188, 143, 255}},
    {"darkslateblue", {139, 61, 72, 255}},
    {"darkslategray", {79, 79, 47, 255}},
    {"darkslategrey", {79, 79, 47, 255}},
    {"darkturquoise", {209, 206, 0, 255}},
    {"darkviolet", {211, 0, 148, 255}},
    {"deeppink", {147, 20, 255, 255}},
    {"deepskyblue", {255, 191, 0, 255}},
    {"dimgray", {105, 105, 105, 255}},
    {"dimgrey", {105, 105, 105, 255}},
    {"dodgerblue", {255, 144, 30, 255}},
    {"firebrick", {34, 34, 178, 255}},
    {"floralwhite", {240, 250, 255, 255}},
    {"forestgreen", {34, 139, 34, 255}},
    {"fuchsia", {255, 0, 255, 255}},
    {"gainsboro", {220, 220, 220, 255}},
    {"ghostwhite", {255, 248, 248, 255}},
    {"gold", {0, 215, 255, 255}},
    {"goldenrod", {32, 165, 218, 255}},
    {"gray", {128, 128, 128, 255}},
    {"green", {0, 128, 0, 255}},
    {"greenyellow", {47, 255, 173, 255}},
    {"grey", {128, 128, 128, 255}},
    {"honeydew", {240, 255, 240, 255}},
    {"hotpink", {180, 105, 255, 255}},
    {"indianred", {92, 92, 205, 255}},
    {"indigo", {130, 0, 75, 255}},
    {"ivory", {240, 255, 255, 255}},
    {"khaki", {140, 230, 240, 255}},
    {"lavender", {250, 230, 230, 255}},
    {"lavenderblush", {245, 240, 255, 255}},
    {"lawngreen", {0, 252, 124, 255}},
    {"lemonchiffon", {205, 250, 255, 255}},
    {"lightblue", {230, 216, 173, 255}},
    {"lightcoral", {128, 128, 240, 255}},
    {"lightcyan", {255, 255, 224, 255}},
    {"lightgoldenrodyellow", {210, 250, 250, 255}},
    {"lightgray", {211, 211, 211, 255}},
    {"lightgreen", {144, 238, 144, 255}},
    {"lightgrey", {211, 211, 211, 255}},
    {"lightpink", {193, 182, 255, 255}},
    {"lightsalmon", {122, 160, 255, 255}},
    {"lightseagreen", {170, 178, 32, 255}},
    {"lightskyblue", {250, 206, 135, 255}},
    {"lightslategray", {153, 136, 119, 255}},
    {"lightslategrey", {153, 136, 119, 255}},
    {"lightsteelblue", {222, 196, 176, 255}},
    {"lightyellow", {224, 255, 255, 255}},
    {"lime", {0, 255, 0, 255}},
    {"limegreen", {50, 205, 50, 255}},
    {"linen", {230, 240, 250, 255}},
    {"magenta", {255, 0, 255, 255}},
    {"maroon", {0, 0, 128, 255}},
    {"mediumaquamarine", {170, 205, 102, 255}},
    {"mediumblue", {205, 0, 0, 255}},
    {"mediumorchid", {211, 85, 186, 255}},
    {"mediumpurple", {219, 112, 147, 255}},
    {"mediumseagreen", {113, 179, 60, 255}},
    {"mediumslateblue", {238, 104, 123, 255}},
    {"mediumspringgreen", {154, 250, 0, 255}},
    {"mediumturquoise", {204, 209, 72, 255}},
    {"mediumvioletred", {133, 21, 199, 255}},
    {"midnightblue", {112, 25, 25, 255}},
    {"mintcream", {250, 255, 245, 255}},
    {"mistyrose", {225, 228, 255, 255}},
    {"moccasin", {181, 228, 255, 255}},
    {"navajowhite", {173, 222, 255, 255}},
    {"navy", {128, 0, 0, 255}},
    {"oldlace", {230, 245, 253, 255}},
    {"olive", {0, 128, 128, 255}},
    {"olivedrab", {35, 142, 107, 255}},
    {"orange", {0, 165, 255, 255}},
    {"orangered", {0, 69, 255, 255}},
    {"orchid", {214, 112, 218, 255}},
    {"palegoldenrod", {170, 232, 238, 255}},
    {"palegreen", {152, 251, 152, 255}},
    {"paleturquoise", {238, 238, 175, 255}},
    {"palevioletred", {147, 112, 219, 255}},
    {"papayawhip", {213, 239, 255, 255}},
    {"peachpuff", {185, 218, 255, 255}},
    {"peru", {63, 133, 205, 255}},
    {"pink", {203, 192, 255, 255}},
    {"plum", {221, 160, 221, 255}},
    {"powderblue", {230, 224, 176, 255}},
    {"purple", {128, 0, 128, 255}},
    {"red", {0, 0, 255, 255}},
    {"rosybrown", {143, 143, 188, 255}},
    {"royalblue", {225, 105, 65, 255}},
    {"saddlebrown", {19, 69, 139, 255}},
    {"salmon", {114, 128, 250, 255}},
    {"sandybrown", {96, 164, 244, 255}},
    {"seagreen", {87, 139, 46, 255}},
    {"seashell", {238, 245, 255, 255}},
    {"sienna", {45, 82, 160, 255}},
    {"silver", {192, 192, 192, 255}},
    {"skyblue", {235, 206, 135, 255}},
    {"slateblue", {205, 90, 106, 255}},
    {"slategray", {144, 128, 112, 255}},
    {"slategrey", {144, 128, 112, 255}},
    {"snow", {250, 250, 255, 255}},
    {"springgreen", {127, 255, 0, 255}},
    {"steelblue", {180, 130, 70, 255}},
    {"tan", {140, 180, 210, 255}},
    {"teal", {128, 128, 0, 255}},
    {"thistle", {216, 191, 216, 255}},
    {"tomato", {71, 99, 255, 255}},
    {"turquoise", {208, 224, 64, 255}},
    {"violet", {238, 130, 238, 255}},
    {"wheat", {179, 222, 245, 255}},
    {"white", {255, 255, 255, 255}},
    {"whitesmoke", {245, 245, 245, 255}},
    {"yellow", {0, 255, 255, 255}},
    {"yellowgreen", {50, 205, 154, 255}},
};
// Catches a lost or doubled entry at compile time, but not one out of order, which would make the
// binary search in ParseColour miss names.
static_assert(std::size(kColours) == 147);

// Nesting deeper than this is not drawn; it keeps hostile files from
// exhausting the stack.
constexpr int kMaxDepth = 256;

// Any other character counts as 0, so a bad digit does not reject the colour: "#12x" reads as red
// 17, green 34, blue 0.
int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return 0;
}

// Plain ASCII ranges, independent of the locale and usable with negative char values, for which
// std::isalnum is not defined.
bool IsAlnum(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// --- presentation attributes ---------------------------------------------

using AttributeHandler = void (*)(SvgStyle& style, const char* value);

// The flag is raised only when ParsePaint accepts the text, so a refused value leaves an earlier
// paint in force. ResolvePaints looks at a paint only when its flag is set.
void HandleFill(SvgStyle& s, const char* v) {
    if (SvgDocument::ParsePaint(v, &s.fill)) s.fillSet = true;
}
void HandleStroke(SvgStyle& s, const char* v) {
    if (SvgDocument::ParsePaint(v, &s.stroke)) s.strokeSet = true;
}
void HandleFillOpacity(SvgStyle& s, const char* v) {
    const char* p = SkipSpace(v);
    if (ReadNumberOrPercent(p, &s.fillOpacity)) s.fillOpacitySet = true;
}
void HandleStrokeWidth(SvgStyle& s, const char* v) {
    const char* p = SkipSpace(v);
    if (ReadNumberOrPercent(p, &s.strokeWidth)) s.strokeWidthSet = true;
}
// Any other word changes neither the rule nor the flag.
void HandleFillRule(SvgStyle& s, const char* v) {
    if (EqualsNoCase(v, "nonzero")) {
        s.fillRule = kFillNonZero;
        s.fillRuleSet = true;
    } else if (EqualsNoCase(v, "evenodd")) {
        s.fillRule = kFillEvenOdd;
        s.fillRuleSet = true;
    }
}

// A row with a null handler and a name missing from the table have the same outcome in
// ApplyPresentation; such rows only record that the name is known.
struct PresentationAttribute {
    std::string_view name;
    AttributeHandler handler;  // null: accepted without effect
};

// Built and sorted once, on the first call, even with several threads. Rows may be listed in any
// order, since the sort produces the byte order that the search in ApplyPresentation needs. A new
// row needs the array size raised in all three places, otherwise the code does not compile.
const std::array<PresentationAttribute, 39>& PresentationTable() {
    static const std::array<PresentationAttribute, 39> table = [] {
        std::array<PresentationAttribute, 39> t = {{
            {"fill", HandleFill},
            {"stroke", HandleStroke},
            {"fill-opacity", HandleFillOpacity},
            {"fill-rule", HandleFillRule},
            {"stroke-width", HandleStrokeWidth},
            {"clip", nullptr},
            {"color", nullptr},
            {"cursor", nullptr},
            {"display", nullptr},
            {"overflow", nullptr},
            {"visibility", nullptr},
            {"clip-path", nullptr},
            {"clip-rule", nullptr},
            {"mask", nullptr},
            {"opacity", nullptr},
            {"enable-background", nullptr},
            {"filter", nullptr},
            {"flood-color", nullptr},
            {"flood-opacity", nullptr},
            {"lighting-color", nullptr},
            {"stop-color", nullptr},
            {"stop-opacity", nullptr},
            {"pointer-events", nullptr},
            {"color-interpolation", nullptr},
            {"color-interpolation-filters", nullptr},
            {"color-profile", nullptr},
            {"color-rendering", nullptr},
            {"image-rendering", nullptr},
            {"marker", nullptr},
            {"marker-end", nullptr},
            {"marker-mid", nullptr},
            {"marker-start", nullptr},
            {"shape-rendering", nullptr},
            {"stroke-dasharray", nullptr},
            {"stroke-dashoffset", nullptr},
            {"stroke-linecap", nullptr},
            {"stroke-linejoin", nullptr},
            {"stroke-miterlimit", nullptr},
            {"stroke-opacity", nullptr},
        }};
        std::sort(t.begin(), t.end(), [](const auto& a, const auto& b) { return a.name < b.name; });
        return t;
    }();
    return table;
}

// Matches names exactly, case included. The search gives the first row not below the name, which
// may be a different one: "fill-x" lands on "filter", hence the comparison before the handler is
// called.
void ApplyPresentation(SvgStyle& style, std::string_view name, const char* value) {
    const auto& table = PresentationTable();
    auto it = std::lower_bound(table.begin(), table.end(), name,
                               [](const PresentationAttribute& a, std::string_view n) { return a.name < n; });
    if (it != table.end() && it->name == name && it->handler != nullptr) it->handler(style, value);
}

// Presentation attributes and "transform" of an element.
void ReadPresentationAttributes(const pugi::xml_node& node, SvgStyle& style) {
    for (const pugi::xml_attribute& a : node.attributes()) {
        const std::string_view name = a.name();
        if (name == "transform"sv) {
            // Parsed into a local matrix because ParseTransformList overwrites its output even
            // when it fails; a bad list thus leaves the style's transform and flag alone.
            VectorMatrix m;
            if (SvgDocument::ParseTransformList(a.value(), &m)) {
                style.transform = m;
                style.transformSet = true;
            }
            continue;
        }
        ApplyPresentation(style, name, a.value());
    }
}

// Feeds each declaration of the style text to the same table as the attributes. The table has no
// "transform" row, so a transform takes effect only as an attribute.
void ReadStyleAttribute(const pugi::xml_node& node, SvgStyle& style) {
    const pugi::xml_attribute a = node.attribute("style");
    if (!a) return;
    ForEachDeclaration(
        a.value(), [&](std::string_view name, const char* value) { ApplyPresentation(style, name, value); });
}

// A missing id arrives as an empty string; the check keeps such elements from being entered under
// an empty name.
void RegisterId(const pugi::xml_node& node, SvgDocument* document, SvgElement* element) {
    const char* id = node.attribute("id").value();
    if (*id != '\0') document->RegisterElement(AsciiString(id), element);
}

// Missing and unreadable values both give 0, so a shape without a usable size falls under the size
// checks in ReadShape.
float NumberAttribute(const pugi::xml_node& node, const char* name) {
    float v = 0.0f;
    if (!ReadAttributeNumber(node.attribute(name).value(), &v)) return 0.0f;
    return v;
}

// --- path data and points -------------------------------------------------

void ReadPathData(const char* text, SvgPathRecorder& recorder) {
    // Each round starts with a command whose first number Next has already read; the case then
    // asks the tokenizer for the remaining numbers it needs.
    SvgPathTokenizer tokens;
    tokens.SetPath(text);
    float cx = 0.0f;
    float cy = 0.0f;
    // Limits the value before narrowing it, since a double beyond the range of float has no
    // defined conversion. NaN is caught first because std::clamp would not bring it into range.
    auto clampNumber = [](double v) {
        if (std::isnan(v)) return 0.0f;
        return static_cast<float>(std::clamp(v, double(-kMaxMagnitude), double(kMaxMagnitude)));
    };
    while (tokens.Next()) {
        const char command = tokens.LastCommand();
        const float first = clampNumber(tokens.LastNumber());
        auto next = [&]() { return clampNumber(tokens.NextNumber(command)); };
        // Lower-case commands count from the current point. From (10, 20), "l 5 5" ends at (15,
        // 25) while "L 5 5" ends at (5, 5). The offset is taken before cx and cy move, so the
        // control points of a curve are all measured from its start.
        const bool relative = command >= 'a' && command <= 'z';
        const float ox = relative ? cx : 0.0f;
        const float oy = relative ? cy : 0.0f;
        switch (command) {
            case 'M':
            case 'm': {
                const float y = next();
                cx = first + ox;
                cy = y + oy;
                recorder.MoveTo({cx, cy});
                break;
            }
            case 'L':
            case 'l': {
                const float y = next();
                cx = first + ox;
                cy = y + oy;
                recorder.LineTo({cx, cy});
                break;
            }
            case 'H':
            case 'h':
                // A horizontal step has a single number; cy keeps its value and serves as the y of
                // the new point.
                cx = first + ox;
                recorder.LineTo({cx, cy});
                break;
            case 'V':
            case 'v':
                cy = first + oy;
                recorder.LineTo({cx, cy});
                break;
            case 'Q':
            case 'q': {
                // Initialisers in one declaration run from left to right. Written as arguments of
                // a single call, these reads could happen in any order and mix up the coordinates.
                const float y1 = next(), x = next(), y = next();
                recorder.QuadTo({first + ox, y1 + oy}, {x + ox, y + oy});
                cx = x + ox;
                cy = y + oy;
                break;
            }
            case 'C':
            case 'c': {
                const float y1 = next(), x2 = next(), y2 = next(), x = next(), y = next();
                recorder.CubicTo({first + ox, y1 + oy}, {x2 + ox, y2 + oy}, {x + ox, y + oy});
                cx = x + ox;
                cy = y + oy;
                break;
            }
            case 'A':
            case 'a': {
                const float ry = next(), angle = next(), large = next(), sweep = next(), x = next(),
                            y = next();
                // Radii and angle are not positions, so only the end point gets the offset. The
                // angle comes in degrees: 90 becomes about 1.5708. Any flag value other than 0
                // counts as set.
                recorder.ArcTo({first, ry}, angle * static_cast<float>(M_PI / 180.0), large != 0.0f,
                               sweep != 0.0f, {x + ox, y + oy});
                cx = x + ox;
                cy = y + oy;
                break;
            }
            case 'Z':
            case 'z':
                recorder.ClosePath();
                break;
            default:
                break;  // smooth curves and the others: not drawn
        }
    }
}

// Reads pairs until a number cannot be read, and keeps the pairs found so far. A trailing x
// without a y is dropped: "0,0 10,0 10" gives two points.
void ReadPoints(const char* text, std::vector<VectorPoint>& points) {
    const char* p = SkipSpace(text);
    // Passes blanks with at most one comma among them; a second comma makes the next number fail
    // and ends the list.
    auto separator = [](const char*& q) {
        q = SkipSpace(q);
        if (*q == ',') q = SkipSpace(q + 1);
    };
    for (;;) {
        VectorPoint point;
        if (!ReadNumber(p, &point.x)) break;
        separator(p);
        if (!ReadNumber(p, &point.y)) break;
        separator(p);
        points.push_back(point);
    }
}

// --- element readers ------------------------------------------------------

void ReadChildren(const pugi::xml_node& node, SvgGroup* parent, SvgDocument* document, int depth);

// True means the tag is a shape, not that something was created. A shape with no size or no path
// data also returns true, so ReadChildren does not offer it to the other readers; it is neither
// listed nor entered under its id.
bool ReadShape(const pugi::xml_node& node, SvgGroup* parent, SvgDocument* document) {
    const std::string_view name = node.name();
    SvgElement* element = nullptr;
    if (name == "rect"sv) {
        const float x = NumberAttribute(node, "x"), y = NumberAttribute(node, "y");
        const float w = NumberAttribute(node, "width"), h = NumberAttribute(node, "height");
        if (w <= 0.0f || h <= 0.0f) return true;
        // The box is passed as two corners: x = 10 with width = 30 gives 10 and 40.
        element = document->Create<SvgRect>(x, y, x + w, y + h, NumberAttribute(node, "rx"),
                                            NumberAttribute(node, "ry"));
    } else if (name == "circle"sv) {
        const float r = NumberAttribute(node, "r");
        // The negated form also turns away NaN, for which every comparison is false.
        if (!(r > 0.0f)) return true;
        element =
            document->Create<SvgEllipse>(NumberAttribute(node, "cx"), NumberAttribute(node, "cy"), r, r);
    } else if (name == "ellipse"sv) {
        const float rx = NumberAttribute(node, "rx"), ry = NumberAttribute(node, "ry");
        if (rx <= 0.0f || ry <= 0.0f) return true;
        element =
            document->Create<SvgEllipse>(NumberAttribute(node, "cx"), NumberAttribute(node, "cy"), rx, ry);
    } else if (name == "line"sv) {
        element = document->Create<SvgLine>(NumberAttribute(node, "x1"), NumberAttribute(node, "y1"),
                                            NumberAttribute(node, "x2"), NumberAttribute(node, "y2"));
    } else if (name == "path"sv) {
        const char* d = node.attribute("d").value();
        if (*d == '\0') return true;
        element = document->Create<SvgPath>();
    } else if (name == "polyline"sv || name == "polygon"sv) {
        // Both kinds are filled through the SvgPolyline base, so they share the code for points
        // and bounds.
        SvgPolyline* poly =
            name == "polygon"sv ? document->Create<SvgPolygon>() : document->Create<SvgPolyline>();
        parent->Children().push_back({false, poly, nullptr});
        RegisterId(node, document, poly);
        ReadPresentationAttributes(node, poly->GetStyle());
        ReadStyleAttribute(node, poly->GetStyle());
        ReadPoints(node.attribute("points").value(), poly->Points());
        // Has to follow ReadPoints, as the bounds depend on the points.
        poly->ComputeBounds();
        return true;
    } else {
        return false;
    }
    // The false flag goes with a direct element pointer; a "use" reference stores true and an
    // entry instead.
    parent->Children().push_back({false, element, nullptr});
    RegisterId(node, document, element);
    // Attributes come first and the style text second, so for a property given in both, the style
    // declaration is the one that remains.
    ReadPresentationAttributes(node, element->GetStyle());
    ReadStyleAttribute(node, element->GetStyle());
    // The cast holds because the "path" branch above is the one that created this element as an
    // SvgPath.
    if (name == "path"sv)
        ReadPathData(node.attribute("d").value(), static_cast<SvgPath*>(element)->Recorder());
    return true;
}

// True means the tag has been dealt with here. The depth is that of the parent and grows by one
// for each nested "g" or "defs", which is what ReadChildren checks against its limit.
bool ReadStructure(const pugi::xml_node& node, SvgGroup* parent, SvgDocument* document, int depth) {
    const std::string_view name = node.name();
    if (name == "g"sv) {
        SvgGroup* group = document->Create<SvgGroup>();
        parent->Children().push_back({false, group, nullptr});
        RegisterId(node, document, group);
        ReadStyleAttribute(node, group->GetStyle());
        ReadPresentationAttributes(node, group->GetStyle());
        ReadChildren(node, group, document, depth + 1);
        return true;
    }
    if (name == "use"sv) {
        // Only local references are supported; anything but "#id" names nothing.
        const char* href = node.attribute("xlink:href").value();
        if (href[0] != '#') return true;
        SvgGroup* group = document->Create<SvgGroup>();
        parent->Children().push_back({false, group, nullptr});
        // Stores the document's entry for the id, not an element. The target is reached through
        // Follow once the tree is complete, so it may stand further down in the text, and Follow
        // may also give null.
        group->Children().push_back({true, nullptr, document->ElementEntry(AsciiString(href + 1))});
        RegisterId(node, document, group);
        SvgStyle& style = group->GetStyle();
        ReadStyleAttribute(node, style);
        ReadPresentationAttributes(node, style);
        const VectorMatrix offset =
            VectorMatrix::Translation(NumberAttribute(node, "x"), NumberAttribute(node, "y"));
        // The offset is joined on like one more function at the end of the transform list:
        // transform="scale(2)" with x="10" gives the same matrix as "scale(2) translate(10, 0)".
        style.transform = style.transformSet ? style.transform.Then(offset) : offset;
        style.transformSet = true;
        return true;
    }
    if (name == "defs"sv) {
        // This group is not added to the parent, so its contents are not drawn in place. The
        // children are still read, because that enters their ids and creates the gradients among
        // them.
        SvgGroup* group = document->Create<SvgGroup>();
        RegisterId(node, document, group);
        ReadStyleAttribute(node, group->GetStyle());
        ReadPresentationAttributes(node, group->GetStyle());
        ReadChildren(node, group, document, depth + 1);
        // Emptied so that a "use" of the defs id itself leads to no children. The elements stay
        // reachable through their own ids.
        group->Children().clear();
        return true;
    }
    // Claiming these two tags ends the search for a reader; nothing beneath them is read.
    return name == "symbol"sv || name == "svg"sv;
}

// The three readers answer to different tags, so at most one acts on a child. A tag that none of
// them knows is passed over together with everything beneath it. Past the depth limit a group
// still exists but stays empty.
void ReadChildren(const pugi::xml_node& node, SvgGroup* parent, SvgDocument* document, int depth) {
    if (depth > kMaxDepth) return;
    for (const pugi::xml_node& child : node.children()) {
        // Text, comments and other nodes are not elements and have no tag to match.
        if (child.type() != pugi::node_element) continue;
        if (ReadShape(child, parent, document)) continue;
        if (ReadStructure(child, parent, document, depth)) continue;
        SvgDocument::ParseGradient(child, document);
    }
}

// Resolves the gradient paints of every element reachable from the document.
void ResolvePaints(SvgDocument* document) {
    // Walks the groups breadth first with a queue instead of recursion. The set of seen groups is
    // needed because a "use" can lead back to a group that contains it, and the walk would then
    // not end.
    std::deque<SvgGroup*> queue{document};
    std::unordered_set<const SvgGroup*> seen{document};
    while (!queue.empty()) {
        SvgGroup* group = queue.front();
        queue.pop_front();
        for (const SvgElementRef& ref : group->Children()) {
            // Null when a "use" names an id that no element carries.
            SvgElement* element = ref.Follow();
            if (element == nullptr) continue;
            SvgStyle& style = element->GetStyle();
            if (style.strokeSet) document->ResolvePaint(style.stroke);
            if (style.fillSet) document->ResolvePaint(style.fill);
            if (element->IsKindOf(kSvgGroup)) {
                auto* child = static_cast<SvgGroup*>(element);
                // Only groups are remembered. A shape reached twice just repeats ResolvePaint,
                // which keeps the gradient it has already found.
                if (seen.insert(child).second) queue.push_back(child);
            }
        }
    }
}

}  // namespace

// --- public parsing --------------------------------------------------------

SvgDocument* SvgDocument::Parse(const pugi::xml_node& root) {
    // Returns null unless the root tag is exactly "svg". Otherwise the result is a newly allocated
    // document that passes to the caller.
    if (std::strcmp(root.name(), "svg") != 0) return nullptr;
    auto* document = new SvgDocument();
    SvgStyle& style = document->GetStyle();
    // The defaults, a width of 1 and no stroke, are set before the root's attributes are read, so
    // that those can replace them.
    style.strokeWidth = 1.0f;
    style.strokeWidthSet = true;
    style.stroke.kind = kPaintNone;
    style.strokeSet = true;
    // May run before the root's own attributes are read, because the readers use a parent only for
    // its list of children and do not look at its style.
    ReadChildren(root, document, document, 0);
    ReadPresentationAttributes(root, style);
    ReadStyleAttribute(root, style);

    const char* p = root.attribute("viewBox").value();
    float viewBox[4];
    int count = 0;
    // Numbers may be separated by blanks and one comma. Reading stops at the first failure, and
    // fewer than four numbers set no view box: "0 0 100" ends with count 3.
    for (; count < 4; ++count) {
        if (!ReadNumber(p, &viewBox[count])) break;
        p = SkipSpace(p);
        if (*p == ',') ++p;
        p = SkipSpace(p);
    }
    if (count == 4) document->SetViewBox(viewBox);

    // Has to come after the whole tree is read, since a gradient may be defined after the shape
    // that names it.
    ResolvePaints(document);
    return document;
}

SvgDocument* SvgDocument::ParseText(const char* text, size_t length) {
    // The XML tree lives only until this function returns, so the document must not keep nodes or
    // pointers into its text.
    XmlDocument xml;
    if (!xml.LoadBuffer(text, length) || xml.Error()) return nullptr;
    return Parse(xml.document_element());
}

// Multiplies functions such as "translate(10) scale(2)" from left to right and returns true only
// when the text ends right after a complete function and its separator. An empty text fails
// because it holds no name. On failure the matrix keeps the product of the functions finished
// before, so a caller that wants all or nothing passes a temporary.
bool SvgDocument::ParseTransformList(const char* text, VectorMatrix* matrix) {
    static constexpr std::string_view kNames[6] = {"matrix", "translate", "scale",
                                                   "rotate", "skewX",     "skewY"};
    // Parallel to kNames, and the same index selects the case in the switch below; the three must
    // change together.
    static constexpr int kMaxCount[6] = {6, 2, 2, 3, 1, 1};
    *matrix = VectorMatrix();
    if (text == nullptr) return false;
    const char* p = text;
    for (;;) {
        p = SkipSpace(p);
        const char* nameStart = p;
        while (IsAlnum(*p) || *p == '-' || *p == '_') ++p;
        const std::string_view name(nameStart, static_cast<size_t>(p - nameStart));
        int kind = -1;
        for (int i = 0; i < 6; ++i)
            if (EqualsNoCase(name, kNames[i])) kind = i;
        if (kind < 0) return false;
        p = SkipSpace(p);
        if (*p != '(') return false;
        ++p;
        float v[6];
        int count = 0;
        for (;;) {
            p = SkipSpace(p);
            float number;
            if (!ReadNumber(p, &number)) return false;
            // Also guards v, which has room for the largest count, 6. A number is required before
            // the closing bracket can be seen, so v[0] is set whenever the switch runs.
            if (count == kMaxCount[kind]) return false;
            v[count++] = number;
            // Looks for the bracket past the blanks with a second pointer, so that p still stands
            // on the separator the check below asks for.
            const char* q = SkipSpace(p);
            if (*q == ')') {
                p = q + 1;
                break;
            }
            if (*p != ',' && !IsSpace(*p)) return false;
            ++p;
        }
        // Starts as the identity, so the skew cases only have to set one field.
        VectorMatrix t;
        switch (kind) {
            case 0:
                if (count != 6) return false;
                t = {v[0], v[1], v[2], v[3], v[4], v[5]};
                break;
            case 1:
                // A missing second number means no vertical move: translate(10) is (10, 0).
                t = VectorMatrix::Translation(v[0], count == 2 ? v[1] : 0.0f);
                break;
            case 2:
                // A single number scales both axes: scale(2) puts 2 in the first and fourth place.
                t = {v[0], 0.0f, 0.0f, count == 2 ? v[1] : v[0], 0.0f, 0.0f};
                break;
            case 3: {
                if (count != 1) return false;
                // The factor is pi / 180, so 90 degrees give about 1.5708, a cosine near 0 and a
                // sine near 1. The fields follow the order of the "matrix" arguments, which sends
                // (1, 0) to (c, s).
                const float radians = v[0] * 0.017453292f;
                const float c = std::cos(radians), s = std::sin(radians);
                t = {c, s, -s, c, 0.0f, 0.0f};
                break;
            }
            case 4:
                t.shx = std::tan(v[0] * 0.017453292f);
                break;
            default:
                t.shy = std::tan(v[0] * 0.017453292f);
                break;
        }
        *matrix = matrix->Then(t);
        p = SkipSpace(p);
        if (*p == ',') ++p;
        p = SkipSpace(p);
        if (*p == '\0') return true;
    }
}

// False leaves the paint untouched and comes only from a null text or a "url(" that does not go on
// with "#". Any other text yields a paint, so the handlers then raise their flag.
bool SvgDocument::ParsePaint(const char* text, VectorPaint* paint) {
    if (text == nullptr) return false;
    const char* p = SkipSpace(text);
    if (EqualsNoCase(p, "none")) {
        paint->kind = kPaintNone;
        return true;
    }
    if (StartsWithNoCase(p, "url(")) {
        p = SkipSpace(p + 4);
        if (*p != '#') return false;
        ++p;
        // The name runs to the closing bracket or the end of the text, and what follows the
        // bracket is ignored. The gradient pointer is reset so that ResolvePaint looks up the new
        // name and does not keep an earlier result.
        const char* end = p;
        while (*end != '\0' && *end != ')') ++end;
        paint->kind = kPaintGradient;
        paint->reference = AsciiString(p, static_cast<size_t>(end - p));
        paint->gradient = nullptr;
        return true;
    }
    // Black is set first and the result of ParseColour is ignored: on failure it writes nothing,
    // so an unknown colour word paints black.
    paint->kind = kPaintColour;
    paint->SetColour(0, 0, 0);
    ParseColour(p, paint->colour);
    return true;
}

// Accepts "#" digits, "rgb(" and colour names. The output is written only once the whole colour is
// known, so false leaves it unchanged; ParsePaint and the gradient stops depend on that.
bool SvgDocument::ParseColour(const char* text, uint8_t colour[4]) {
    if (text == nullptr) return false;
    const char* p = SkipSpace(text);
    if (*p == '#') {
        ++p;
        // Reads a digit, or 0 once the text has ended.
        auto digit = [&]() {
            if (*p == '\0') return 0;
            return HexDigit(*p++);
        };
        // The fourth character decides between the long and the short form. The tests stop at the
        // end of the text, so nothing past the terminator is read. "#abcd" counts as long and its
        // missing digits as 0, giving 171, 205, 0.
        const bool six = p[0] != '\0' && p[1] != '\0' && p[2] != '\0' && IsAlnum(p[3]);
        int rgb[3];
        for (int& c : rgb) {
            if (six) {
                // Read in a statement of its own because each call of digit moves p, and the order
                // of two calls within one sum is not fixed. "1A" gives 1 * 16 + 10 = 26.
                const int high = digit();
                c = high * 16 + digit();
            } else {
                // Same as doubling the digit: f gives 255 and 8 gives 136, so "#f80" equals
                // "#ff8800".
                c = digit() * 17;
            }
        }
        colour[0] = static_cast<uint8_t>(rgb[2]);
        colour[1] = static_cast<uint8_t>(rgb[1]);
        colour[2] = static_cast<uint8_t>(rgb[0]);
        colour[3] = 255;
        return true;
    }
    if (StartsWithNoCase(p, "rgb(")) {
        p += 4;
        int rgb[3];
        for (int i = 0; i < 3; ++i) {
            p = SkipSpace(p);
            if (*p == '\0') return false;
            float v = 0.0f;
            ReadNumber(p, &v);
            if (*p == '%') {
                // Turns a percentage into the 0 to 255 range; 50% gives about 127.5, which is cut
                // to 127 below.
                v *= 2.55f;
                ++p;
            }
            // Out of range values are pulled in and not refused: -20 becomes 0 and 300 becomes
            // 255.
            rgb[i] = static_cast<int>(std::clamp(v, 0.0f, 255.0f));
            if (i < 2) {
                p = SkipSpace(p);
                if (*p != ',' && *p != ')') return false;
                p = SkipSpace(p + 1);
            }
        }
        colour[0] = static_cast<uint8_t>(rgb[2]);
        colour[1] = static_cast<uint8_t>(rgb[1]);
        colour[2] = static_cast<uint8_t>(rgb[0]);
        colour[3] = 255;
        return true;
    }
    const std::string_view name(p);
    // The comparison has to agree with the order of the table. Where one name begins another, the
    // shorter comes first, as with "blue" and "blueviolet".
    auto it = std::lower_bound(std::begin(kColours), std::end(kColours), name,
                               [](const NamedColour& c, std::string_view n) {
                                   const std::string_view own(c.name);
                                   for (size_t i = 0; i < own.size() && i < n.size(); ++i) {
                                       const char a = own[i], b = Lower(n[i]);
                                       if (a != b) return a < b;
                                   }
                                   return own.size() < n.size();
                               });
    // The search only finds the place where the name would stand: "blu" lands on "blue" and is
    // turned away here.
    if (it == std::end(kColours) || !EqualsNoCase(it->name, name)) return false;
    std::copy(it->bgra, it->bgra + 4, colour);
    return true;
}

}  // namespace Gantry
