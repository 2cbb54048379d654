/*
 * Builds the fixed list of screen parts the charts screen works with. Each entry holds four
 * strings: the screen, a component path, the component's type name, and a name such as "reveal",
 * or null where the entry is about the component alone. The caller gets its own vector, and
 * nothing is looked up in the scene here.
 */
#include <string>

#include "Source/Game/Screens/Common/ScreenUses.h"

namespace Tunemoor {

// A component with several names takes one entry for each: ScreenAnchor has four and the row
// prototype five. A new name on an existing component therefore means a new entry.
std::vector<ScreenUse> GetSongChartsUses() {
    constexpr const char* kScreen = "SongCharts";
    // Serves the five entries about the row itself. The paths of its children are spelled out in
    // full, so moving or renaming the prototype means changing this constant and those literals
    // together.
    constexpr const char* kRow = ".SongCharts.ScreenAnchor.SongChartEntryPrototype";
    return {
        {kScreen, ".SongCharts", "ComponentVisual", "reveal"},
        {kScreen, ".SongCharts.ScreenAnchor", "ComponentVisual", "shake"},
        {kScreen, ".SongCharts.ScreenAnchor", "ComponentVisual", "Hide"},
        {kScreen, ".SongCharts.ScreenAnchor", "ComponentVisual", "Hide2"},
        {kScreen, ".SongCharts.ScreenAnchor", "ComponentVisual", "showCritical"},
        {kScreen, ".SongCharts.ScreenAnchor.blackout", "ComponentVisual", "slideIn"},
        {kScreen, kRow, "ComponentBorderedBox", "darken"},
        {kScreen, kRow, "ComponentBorderedBox", "moveToScreenCenter"},
        {kScreen, kRow, "ComponentBorderedBox", "zoomIn"},
        {kScreen, kRow, "ComponentBorderedBox", "zoomOut"},
        {kScreen, kRow, "ComponentBorderedBox", "transform"},
        {kScreen, ".SongCharts.ScreenAnchor.SongChartEntryPrototype@Background", "ComponentTexture", nullptr},
        {kScreen, ".SongCharts.ScreenAnchor.SongChartEntryPrototype@Title", "ComponentText", nullptr},
        {kScreen, ".SongCharts.ScreenAnchor.SongChartEntryPrototype@BandName", "ComponentText", nullptr},
        {kScreen, ".SongCharts.ScreenAnchor.SongChartEntryPrototype.Icon.ChartPosLabel", "ComponentText",
         nullptr},
        {kScreen, ".SongCharts.ScreenAnchor.SongChartEntryPrototype.Shadow", "ComponentVisual", nullptr},
        {kScreen, ".SongCharts.ScreenAnchor.CriticalHitStar", "ComponentVisual", nullptr},
        {kScreen, ".SongCharts.ScreenAnchor.CriticalTextClipContainer", "ComponentVisual", nullptr},
        {kScreen, ".SongCharts.ScreenAnchor@MainTitle", "ComponentText", nullptr},
        {kScreen, ".SongCharts.ScreenAnchor@ChartsIcon", "ComponentTexture", nullptr},
        {kScreen, ".SongCharts.ScreenAnchor@ChartsIcon2", "ComponentTexture", "hide"},
        {kScreen, ".SongCharts.ScreenAnchor@ChartsIcon2.ChartPosLabel", "ComponentText", nullptr},
        {kScreen, ".SongCharts.ScreenAnchor@ChartsIcon2.Title", "ComponentText", nullptr},
        {kScreen, ".SongCharts.ScreenAnchor@FrameHolder@Background", "ComponentTexture", nullptr},
        {kScreen, ".SongCharts.ScreenAnchor@FrameHolder@Blender", "ComponentVisual", nullptr},
        {kScreen, ".SongCharts.ScreenAnchor@FrameHolder@BackRingLeft", "ComponentVisual", nullptr},
        {kScreen, ".SongCharts.ScreenAnchor@FrameHolder@BackRingRight", "ComponentVisual", nullptr},
    };
}

}  // namespace Tunemoor
