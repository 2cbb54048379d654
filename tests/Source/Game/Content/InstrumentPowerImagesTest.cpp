/*
 * Checks that an instrument's four power images appear one after another as its power grows, and
 * that the constructor's values come back from the getters.
 */
#include <gtest/gtest.h>

#include "Source/Game/Content/InstrumentPowerImages.h"

namespace Tunemoor {
namespace {

TEST(InstrumentPowerImages, EntriesShowFromTheirLevelOn) {
    const InstrumentPowerImages guitar(4, {"env_guitar_lvl_1.png", 1, 2, 3, "guitar_power", 2},
                                       {"env_guitar_lvl_2.png", 4, 5, 6, "guitar_power", 3},
                                       {"env_guitar_lvl_3.png", 7, 8, 9, "guitar_power", 4},
                                       {"env_guitar_lvl_4.png", 10, 11, 12, "guitar_power", 5});
    EXPECT_EQ(guitar.GetFlag(), 4u);
    EXPECT_EQ(guitar.GetEntry(3).image, "env_guitar_lvl_4.png");
    EXPECT_FLOAT_EQ(guitar.GetEntry(1).depth, 6.0f);
    // Each entry's last number is the lowest power that shows it, and earlier entries stay
    // visible: at power 4 the entries for 2, 3 and 4 show, and the one for 5 does not.
    struct Case {
        int32_t power;
        bool visible[4];
    } cases[] = {{0, {false, false, false, false}},
                 {2, {true, false, false, false}},
                 {4, {true, true, true, false}},
                 {5, {true, true, true, true}}};
    for (const Case& c : cases)
        for (size_t i = 0; i < InstrumentPowerImages::kEntryCount; ++i)
            EXPECT_EQ(guitar.GetEntry(i).IsVisibleAt(c.power), c.visible[i]) << c.power << " entry " << i;
}

}  // namespace
}  // namespace Tunemoor
