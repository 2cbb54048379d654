// Name tables of the UI's small enumerations, and the regions the docking
// layout carves out of a layout rectangle.
#pragma once

#include <cstdint>

namespace Gantry {

enum DockType : int32_t {
    kDockInvalid = -1,
    kDockNone = 0,
    kDockTop = 1,
    kDockLeft = 2,
    kDockRight = 3,
    kDockBottom = 4,
    kDockTopLeft = 5,
    kDockTopRight = 6,
    kDockBottomLeft = 7,
    kDockBottomRight = 8,
    kDockFill = 9,
};

enum ScaleMode : int32_t {
    kScaleModeNone = 0,
    kScaleModeKeepAspect,
    kScaleModeScaleX,
    kScaleModeScaleY,
    kScaleModeScale
};

enum ScreenTransition : int32_t {
    kScreenTransitionNone = 0,
    kScreenTransitionZoom,
    kScreenTransitionSweepLeft
};

// Dock names are case-sensitive; the other two tables ignore case.
const char* GetDockTypeName(int32_t value);
int32_t GetDockType(const char* name);
const char* GetScaleModeName(int32_t value);
int32_t GetScaleModeByName(const char* name);
const char* GetScreenTransitionName(int32_t value);
int32_t GetScreenTransitionByName(const char* name);

struct UIRect {
    float x0 = 0.0f, y0 = 0.0f, x1 = 0.0f, y1 = 0.0f;
};

struct DockRegions {
    UIRect inner, fill, top, left, right, bottom;

    void Init(const UIRect& area);
    // The rectangle a child of size w x h docked by `dock` takes, with the
    // regions narrowed for the children after it. Extents never go negative.
    UIRect Place(int32_t dock, float w, float h);
};

}  // namespace Gantry
