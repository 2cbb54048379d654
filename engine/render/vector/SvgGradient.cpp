/*
 * Reads linear and radial gradient elements into records held by the document, completes them once
 * the whole image has been read, and turns their stops into a table of 256 colours. ParseGradient
 * runs while the tree is walked and leaves units, spread and href as found, since the gradient an
 * href names may come later in the text. ResolvePaint then joins a paint to its gradient and fills
 * the gaps along the href chain. BuildGradientColourTable works on the stops alone, so it sees
 * inherited ones only after that step.
 */
#include "engine/render/vector/SvgGradient.h"

#include "engine/render/vector/SvgElements.h"
#include "engine/render/vector/SvgText.h"

#include <pugixml.hpp>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace Gantry {

using namespace SvgText;

// Samples entry i at position 8 * i. With stops at offsets 0 and 1 the positions are 0 and 2040,
// so entry 51 stands at 408 and blends with k = 0.2. Entries up to the first stop take its colour,
// entries past the last stop take the last one.
bool BuildGradientColourTable(const SvgGradient& gradient, uint8_t table[256][4]) {
    const std::vector<SvgGradientStop>& stops = gradient.stops;
    if (stops.size() < 2) return false;
    // Positions in eighths of an entry, truncated; an offset outside the
    // table lies outside it. Only values no 32-bit integer holds are held at
    // its ends (the conversion is not defined past them). A stop never lies
    // before its predecessor.
    std::vector<int64_t> positions(stops.size());
    for (size_t i = 0; i < stops.size(); ++i) {
        // An offset that was not set is still -1e38 and ends at INT32_MIN, or at its predecessor's
        // position when it is not the first stop. NaN becomes 0 because it has no integer value.
        const double raw = std::trunc(double(stops[i].offset * 255.0f * 8.0f));
        int64_t position = !(raw == raw) ? 0 : int64_t(std::clamp(raw, double(INT32_MIN), double(INT32_MAX)));
        if (i > 0) position = std::max(position, positions[i - 1]);
        positions[i] = position;
    }
    // Swaps the first and third byte, as stops hold blue first and the table holds red first.
    auto copy = [](uint8_t* out, const uint8_t* bgra) {
        out[0] = bgra[2];
        out[1] = bgra[1];
        out[2] = bgra[0];
        out[3] = bgra[3];
    };
    // Does not move back, since x only grows. The two checks in the loop leave x above the first
    // position and at or below the last, so a matching span exists and segment + 1 stays in range.
    // With positions 0, 816, 816 and 2040, entry 102 (x = 816) takes the second stop's colour in
    // full and entry 103 already blends from the third.
    size_t segment = 0;
    for (int i = 0; i < 256; ++i) {
        const int64_t x = 8 * i;
        if (x <= positions.front()) {
            copy(table[i], stops.front().colour);
            continue;
        }
        if (x > positions.back()) {
            copy(table[i], stops.back().colour);
            continue;
        }
        // The span (p, q] holding x; equal positions form no span.
        while (!(positions[segment] < x && x <= positions[segment + 1])) ++segment;
        const int64_t p = positions[segment];
        const int64_t q = positions[segment + 1];
        const float k = float(double(x - p) / double(q - p));
        uint8_t previous[4], next[4];
        copy(previous, stops[segment].colour);
        copy(next, stops[segment + 1].colour);
        for (int c = 0; c < 4; ++c)
            table[i][c] = static_cast<uint8_t>(k * float(next[c]) + (1.0f - k) * float(previous[c]));
    }
    return true;
}

namespace {

// Serves plain attributes and style declarations alike. A colour that cannot be parsed leaves the
// stop as it was, while an unreadable offset or opacity counts as 0.
void HandleStopProperty(SvgGradientStop& stop, std::string_view name, const char* value) {
    if (EqualsNoCase(name, "offset")) {
        const char* p = value;
        float v = 0.0f;
        if (!ReadNumberOrPercent(p, &v)) v = 0.0f;
        stop.offset = v;
    } else if (EqualsNoCase(name, "stop-color")) {
        if (SvgDocument::ParseColour(value, stop.colour)) stop.colour[3] = 255;
    } else if (EqualsNoCase(name, "stop-opacity")) {
        const char* p = SkipSpace(value);
        float v = 0.0f;
        if (!ReadNumberOrPercent(p, &v)) v = 0.0f;
        // Truncates, so 0.5 gives 127. The clamp comes first because converting a float outside
        // the byte's range is not defined.
        stop.colour[3] = static_cast<uint8_t>(std::clamp(v * 255.0f, 0.0f, 255.0f));
    }
}

// Keeps the caller's default when the attribute is missing, but writes 0 when it is present and
// unreadable.
void ReadGeometry(const pugi::xml_node& node, const char* name, float* value) {
    const pugi::xml_attribute a = node.attribute(name);
    if (!a) return;
    const char* p = SkipSpace(a.value());
    float v = 0.0f;
    if (!ReadNumberOrPercent(p, &v)) v = 0.0f;
    *value = v;
}

}  // namespace

// False means the element is not a gradient, and then nothing has been created.
bool SvgDocument::ParseGradient(const pugi::xml_node& element, SvgDocument* document) {
    const char* name = element.name();
    int kind;
    if (std::strcmp(name, "linearGradient") == 0)
        kind = kGradientLinear;
    else if (std::strcmp(name, "radialGradient") == 0)
        kind = kGradientRadial;
    else
        return false;

    SvgGradient* g = document->CreateGradient();
    g->kind = kind;
    for (const pugi::xml_node& child : element.children("stop")) {
        SvgGradientStop stop;
        for (const pugi::xml_attribute& a : child.attributes()) {
            if (EqualsNoCase(a.name(), "style")) {
                ForEachDeclaration(
                    a.value(), [&](std::string_view n, const char* v) { HandleStopProperty(stop, n, v); });
            } else {
                HandleStopProperty(stop, a.name(), a.value());
            }
        }
        g->stops.push_back(stop);
    }

    // pugixml returns an empty string for a missing attribute, so these reads need no null check,
    // and units and spread stay unset when absent.
    const char* id = element.attribute("id").value();
    if (*id != '\0') document->RegisterGradient(AsciiString(id), g);

    const char* units = element.attribute("gradientUnits").value();
    if (EqualsNoCase(units, "objectBoundingBox"))
        g->units = kUnitsObjectBoundingBox;
    else if (EqualsNoCase(units, "userSpaceOnUse"))
        g->units = kUnitsUserSpaceOnUse;

    const char* spread = element.attribute("spreadMethod").value();
    if (EqualsNoCase(spread, "pad"))
        g->spread = kSpreadPad;
    else if (EqualsNoCase(spread, "reflect"))
        g->spread = kSpreadReflect;
    else if (EqualsNoCase(spread, "repeat"))
        g->spread = kSpreadRepeat;

    if (const pugi::xml_attribute t = element.attribute("gradientTransform"))
        ParseTransformList(t.value(), &g->transform);

    const char* href = SkipSpace(element.attribute("xlink:href").value());
    // One character after the blanks is skipped (the "#"), whatever it is.
    if (*href != '\0') g->href = AsciiString(href + 1);

    float* geometry = g->geometry;
    if (kind == kGradientLinear) {
        geometry[0] = 0.0f;
        geometry[1] = 0.0f;
        geometry[2] = 1.0f;
        geometry[3] = 0.0f;
        ReadGeometry(element, "x1", &geometry[0]);
        ReadGeometry(element, "y1", &geometry[1]);
        ReadGeometry(element, "x2", &geometry[2]);
        ReadGeometry(element, "y2", &geometry[3]);
    } else {
        geometry[0] = 0.5f;
        geometry[1] = 0.5f;
        geometry[2] = 0.5f;
        ReadGeometry(element, "cx", &geometry[0]);
        ReadGeometry(element, "cy", &geometry[1]);
        ReadGeometry(element, "r", &geometry[2]);
        // The focal point defaults to the centre, so this copy has to follow the reads of cx and
        // cy: with cx = 0.3 and no fx, the focal x is 0.3.
        geometry[3] = geometry[0];
        geometry[4] = geometry[1];
        ReadGeometry(element, "fx", &geometry[3]);
        ReadGeometry(element, "fy", &geometry[4]);
    }
    return true;
}

// Needs the finished tree, as names are looked up here. A name that is not found leaves the
// gradient null. A second call for the same gradient changes nothing, because its href is gone and
// its unset fields are filled.
void SvgDocument::ResolvePaint(VectorPaint& paint) {
    if (paint.kind != kPaintGradient) return;
    if (paint.gradient == nullptr) paint.gradient = FindGradient(paint.reference);
    if (paint.gradient == nullptr) return;

    // Follow the href chain once (each href is cleared as it is taken, so a
    // cycle ends), then let each gradient inherit from the one after it.
    std::vector<SvgGradient*> chain{paint.gradient};
    while (!chain.back()->href.IsEmpty()) {
        const AsciiString href = chain.back()->href;
        chain.back()->href.Clear();
        SvgGradient* next = FindGradient(href);
        if (next == nullptr) break;
        chain.push_back(next);
    }
    // Runs from the far end. If A names B and B names C, B takes from C before A takes from B, so
    // C's stops can reach A.
    for (size_t i = chain.size() - 1; i-- > 0;) {
        SvgGradient* g = chain[i];
        const SvgGradient* base = chain[i + 1];
        // A gradient that names itself stands twice in a row in the chain.
        if (g == base) continue;
        if (g->stops.empty()) g->stops = base->stops;
        if (g->units == kUnitsUnset) g->units = base->units;
        if (g->spread == kSpreadUnset) g->spread = base->spread;
    }
    // Defaults come last; set earlier, they would look like explicit values and block the
    // inheritance above.
    for (SvgGradient* g : chain) {
        if (g->units == kUnitsUnset) g->units = kUnitsObjectBoundingBox;
        if (g->spread == kSpreadUnset) g->spread = kSpreadPad;
    }
}

}  // namespace Gantry
