/*
 * Translates enumeration values to names and back through small tables, and hands out rectangles
 * to docked children one at a time. Init must come before the first Place. Each Place call then
 * depends on the earlier ones, because edge and corner docks move the region borders that later
 * calls read, so the order of children decides the layout.
 */
#include "engine/ui/UIEnums.h"

#include <strings.h>

#include <algorithm>
#include <cstring>

namespace Gantry {

namespace {

struct NamedValue {
    int32_t value;
    const char* name;
};

const NamedValue kDockNames[] = {
    {-1, "Invalid"}, {0, "None"},     {1, "Top"},        {2, "Left"},        {3, "Right"}, {4, "Bottom"},
    {5, "TopLeft"},  {6, "TopRight"}, {7, "BottomLeft"}, {8, "BottomRight"}, {9, "Fill"},
};
const NamedValue kScaleModeNames[] = {
    {0, "None"}, {1, "KeepAspect"}, {2, "ScaleX"}, {3, "ScaleY"}, {4, "Scale"},
};
const NamedValue kTransitionNames[] = {{0, "None"}, {1, "Zoom"}, {2, "SweepLeft"}};

template <size_t N>
const char* NameOf(const NamedValue (&table)[N], int32_t value) {
    for (const NamedValue& entry : table)
        if (entry.value == value) return entry.name;
    // Values outside the table share this name, and ValueOf gives -1 for a name it cannot find, so
    // a failed lookup converts back to "Invalid" in all three tables.
    return "Invalid";
}

template <size_t N>
int32_t ValueOf(const NamedValue (&table)[N], const char* name, bool ignoreCase) {
    if (!name) return -1;
    for (const NamedValue& entry : table) {
        bool equal = ignoreCase ? strcasecmp(entry.name, name) == 0 : std::strcmp(entry.name, name) == 0;
        if (equal) return entry.value;
    }
    return -1;
}

UIRect Clamped(UIRect r) {
    // A rectangle turned inside out collapses onto its x0 or y0: x0 = 120 with x1 = 100 becomes
    // zero width at 120.
    r.x1 = std::max(r.x1, r.x0);
    r.y1 = std::max(r.y1, r.y0);
    return r;
}

}  // namespace

const char* GetDockTypeName(int32_t value) {
    return NameOf(kDockNames, value);
}
int32_t GetDockType(const char* name) {
    return ValueOf(kDockNames, name, false);
}
const char* GetScaleModeName(int32_t value) {
    return NameOf(kScaleModeNames, value);
}
int32_t GetScaleModeByName(const char* name) {
    return ValueOf(kScaleModeNames, name, true);
}
const char* GetScreenTransitionName(int32_t value) {
    return NameOf(kTransitionNames, value);
}
int32_t GetScreenTransitionByName(const char* name) {
    return ValueOf(kTransitionNames, name, true);
}

// The four edge strips start with no thickness, each lying on its side of the area, and grow
// inwards as Place docks children.
void DockRegions::Init(const UIRect& a) {
    inner = a;
    fill = a;
    top = {a.x0, a.y0, a.x1, a.y0};
    left = {a.x0, a.y0, a.x0, a.y1};
    right = {a.x1, a.y0, a.x1, a.y1};
    bottom = {a.x0, a.y1, a.x1, a.y1};
}

UIRect DockRegions::Place(int32_t dock, float w, float h) {
    UIRect r;
    switch (dock) {
        case kDockTop:
            // top.y1 is where the next top child begins: from y = 0, heights 10 and 5 take 0 to 10
            // and 10 to 15, leaving fill.y0 at 15. The other edges stack the same way.
            r = {top.x0, top.y1, top.x1, top.y1 + h};
            top.y1 += h;
            fill.y0 = top.y1;
            break;
        case kDockLeft:
            r = {left.x1, left.y0, left.x1 + w, left.y1};
            left.x1 += w;
            fill.x0 = left.x1;
            break;
        case kDockRight:
            r = {right.x0 - w, right.y0, right.x0, right.y1};
            right.x0 -= w;
            fill.x1 = right.x0;
            break;
        case kDockBottom:
            r = {bottom.x0, bottom.y0 - h, bottom.x1, bottom.y0};
            bottom.y0 -= h;
            fill.y1 = bottom.y0;
            break;
        case kDockTopLeft:
            // Corners are measured from inner, which Place never moves, so a second child in the
            // same corner starts at the same point. They shorten the two adjoining strips but
            // leave fill alone; max and min keep the largest cut when several children share a
            // corner.
            r = {inner.x0, inner.y0, inner.x0 + w, inner.y0 + h};
            top.x0 = std::max(top.x0, inner.x0 + w);
            left.y0 = std::max(left.y0, inner.y0 + h);
            break;
        case kDockTopRight:
            r = {inner.x1 - w, inner.y0, inner.x1, inner.y0 + h};
            top.x1 = std::min(top.x1, inner.x1 - w);
            right.y0 = std::max(right.y0, inner.y0 + h);
            break;
        case kDockBottomLeft:
            r = {inner.x0, inner.y1 - h, inner.x0 + w, inner.y1};
            bottom.x0 = std::max(bottom.x0, inner.x0 + w);
            left.y1 = std::min(left.y1, inner.y1 - h);
            break;
        case kDockBottomRight:
            r = {inner.x1 - w, inner.y1 - h, inner.x1, inner.y1};
            bottom.x1 = std::min(bottom.x1, inner.x1 - w);
            right.y1 = std::min(right.y1, inner.y1 - h);
            break;
        case kDockFill:
            // Takes what the edge docks have left without using it up, so a second fill child gets
            // the same rectangle.
            r = fill;
            break;
        default:
            // None, Invalid and unknown values get an all-zero rectangle and leave the regions as
            // they were.
            return r;
    }
    return Clamped(r);
}

}  // namespace Gantry
