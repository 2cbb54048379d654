#include "engine/platform/app/LaunchImageName.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace {

using Gantry::ChooseLaunchImage;
using Gantry::LaunchImageDevice;

TEST(LaunchImageName, EachDeviceTriesItsNamesInOrderThenThePlainOnes) {
    const LaunchImageDevice tablet{true, 1.0f, 1024, 768, false};
    const LaunchImageDevice tallPhone{false, 2.0f, 640, 1136, false};
    const LaunchImageDevice tallPhoneTurned{false, 2.0f, 1136, 640, true};
    const LaunchImageDevice retinaPhone{false, 2.0f, 640, 960, true};
    const LaunchImageDevice oldPhone{false, 1.0f, 320, 480, false};
    struct Case {
        const char* name;
        LaunchImageDevice device;
        std::set<std::string> bundle;
        std::string chosen;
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
        const std::string chosen = ChooseLaunchImage(c.device, [&](const std::string& name) {
            asked.push_back(name);
            return c.bundle.count(name) != 0;
        });
        EXPECT_EQ(chosen, c.chosen);
        EXPECT_EQ(asked, c.asked);
    }
}

}  // namespace
