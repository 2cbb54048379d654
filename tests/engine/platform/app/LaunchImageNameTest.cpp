/*
 * Checks which launch image name is chosen for a device and whether the chosen image has to be
 * turned for the status bar. The chooser gets a device description and a callback that says
 * whether a name exists, so the tests need no image files. Through that callback the first test
 * also records the names asked for, which pins both the order of the search and the point where it
 * stops. The second test runs through the four status bar orientations.
 */
#include "engine/platform/app/LaunchImageName.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace {

using Gantry::ChooseLaunchImage;
using Gantry::LaunchImageDevice;
constexpr int32_t kLandscape = Gantry::kInterfaceLandscapeRight;
constexpr int32_t kPortrait = Gantry::kInterfacePortrait;

// The two phone shapes at scale 2 differ only in their pixel size, so 1136 against 960 on the
// longer side is what brings in the 568h names. The search ends at the first name the bundle has
// and gives an empty string when it has none.
TEST(LaunchImageName, EachDeviceTriesItsNamesInOrderThenThePlainOnes) {
    const LaunchImageDevice tablet{true, 1.0f, 1024, 768, kLandscape};
    const LaunchImageDevice tallPhone{false, 2.0f, 640, 1136, kLandscape};
    // The same 1136 by 640 screen with its sides swapped, which must still count as tall.
    const LaunchImageDevice tallPhoneTurned{false, 2.0f, 1136, 640, kPortrait};
    const LaunchImageDevice retinaPhone{false, 2.0f, 640, 960, kPortrait};
    const LaunchImageDevice oldPhone{false, 1.0f, 320, 480, kLandscape};
    struct Case {
        const char* name;
        LaunchImageDevice device;
        std::set<std::string> bundle;
        std::string chosen;
        // The full sequence of lookups, hits and misses alike; a name asked for after a hit would
        // make this list too long.
        std::vector<std::string> asked;
    };
    const Case cases[] = {
        {"tablet, first name",
         tablet,
         {"Default-iPad-Landscape~ipad", "Default"},
         "Default-iPad-Landscape~ipad",
         {"Default-iPad-Landscape~ipad"}},
        {"tablet, down to the plain names",
         tablet,
         {"Default"},
         "Default",
         {"Default-iPad-Landscape~ipad", "Default-Landscape~ipad", "Default-Landscape", "Default"}},
        {"tall phone, whatever the orientation",
         tallPhone,
         {"Default-568h@2x"},
         "Default-568h@2x",
         {"Default-568h@2x"}},
        {"tall phone portrait",
         tallPhoneTurned,
         {"Default-Portrait@2x"},
         "Default-Portrait@2x",
         {"Default-568h@2x", "Default-Portrait-568h@2x", "Default-Portrait@2x"}},
        {"retina phone portrait",
         retinaPhone,
         {"Default-Portrait"},
         "Default-Portrait",
         {"Default-Portrait@2x", "Default-Portrait"}},
        {"old phone", oldPhone, {"Default-Landscape"}, "Default-Landscape", {"Default", "Default-Landscape"}},
        {"nothing at all",
         tablet,
         {},
         "",
         {"Default-iPad-Landscape~ipad", "Default-Landscape~ipad", "Default-Landscape", "Default"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> asked;
        // Logs before it answers, so names the bundle lacks are recorded too.
        const std::string chosen = ChooseLaunchImage(c.device, [&](const std::string& name) {
            asked.push_back(name);
            return c.bundle.count(name) != 0;
        });
        EXPECT_EQ(chosen, c.chosen);
        EXPECT_EQ(asked, c.asked);
    }
}

// Only a plain portrait status bar takes the portrait names and shows a
// portrait image as it is; upside down counts with the landscapes.
TEST(LaunchImageName, OnlyAPlainPortraitStatusBarIsPortrait) {
    struct Case {
        int32_t statusBar;
        const char* tabletName;
        const char* retinaName;
        bool portraitImageTurned;
    };
    const Case cases[] = {
        {Gantry::kInterfacePortrait, "Default-iPad-Portrait~ipad", "Default-Portrait@2x", false},
        {Gantry::kInterfacePortraitUpsideDown, "Default-iPad-Landscape~ipad", "Default-Landscape@2x", true},
        {Gantry::kInterfaceLandscapeLeft, "Default-iPad-Landscape~ipad", "Default-Landscape@2x", true},
        {Gantry::kInterfaceLandscapeRight, "Default-iPad-Landscape~ipad", "Default-Landscape@2x", true},
    };
    // Accepts whatever is asked, so the chooser returns the first name on its list.
    const auto any = [](const std::string&) { return true; };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.statusBar);
        EXPECT_EQ(ChooseLaunchImage(LaunchImageDevice{true, 1.0f, 1024, 768, c.statusBar}, any),
                  c.tabletName);
        EXPECT_EQ(ChooseLaunchImage(LaunchImageDevice{false, 2.0f, 640, 960, c.statusBar}, any),
                  c.retinaName);
        // 320 by 480 is taller than wide, so the answer depends on the status bar alone.
        EXPECT_EQ(Gantry::IsLaunchImageTurned(c.statusBar, 320, 480), c.portraitImageTurned);
        // A landscape or square image is never turned.
        EXPECT_FALSE(Gantry::IsLaunchImageTurned(c.statusBar, 480, 320));
        EXPECT_FALSE(Gantry::IsLaunchImageTurned(c.statusBar, 400, 400));
    }
}

}  // namespace
