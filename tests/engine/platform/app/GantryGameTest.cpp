#include <gtest/gtest.h>

#include <string>

#include "engine/platform/app/GantryGame.h"
#include "engine/platform/app/SystemInfo.h"
#include "testing/ManualClock.h"

namespace {

class PlainGame : public Gantry::GantryGame {
public:
    void Initialise(int32_t, int32_t) override {}
    void Start(int32_t, int32_t) override {}
    const char* GetVersionString() const override { return "9.9.9"; }
};

TEST(GantryGame, VersionTextsReadOneDigitPartsAsTenths) {
    struct Case {
        const char* text;
        const char* formatted;
        int32_t number;
    };
    const Case cases[] = {
        {"1.2.3", "0001.20.30", 12030},
        {"1.0.0", "0001.00.00", 10000},
        {"1.25.10", "0001.25.10", 12510},
        {"2", "0002.00.00", 20000},
        {"1.2", "0001.20.00", 12000},
        {"1.2.3.4", "0001.20.03", 12003},
        {"", "0000.00.00", 0},
        {"x.y", "0000.00.00", 0},
        // Numbers are read whole; past the int range they stay at its top
        // and the version number wraps in 32 bits.
        {"123456.1.1", "123456.10.10", 1234561010},
        {"99999999999999.99999999.9999999999", "2147483647.99999999.2147483647", -737428341},
    };
    PlainGame game;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        game.SetVersion(c.text);
        EXPECT_EQ(game.GetFormattedVersion(), c.formatted);
        EXPECT_EQ(game.GetVersionNumber(), c.number);
        EXPECT_STREQ(game.GetVersionText(), c.text);
        EXPECT_TRUE(game.IsVersionSet());
    }
}

TEST(GantryGame, ConstructionParsesTheBaseVersionAndSetVersionResetsTheDevice) {
    PlainGame game;
    EXPECT_STREQ(game.GetVersionText(), "1.0.0");  // not the derived "9.9.9"
    game.SetDeviceName("Linux PC", true);
    game.SetVersion("2.0.0");
    EXPECT_EQ(game.GetDeviceName(), "IPHONE");
    EXPECT_FALSE(game.IsFastHardware());
}

// The version text and device name keep 63 characters, the language 31; a
// version is read from what was kept.
TEST(GantryGame, LongTextsAreCutToTheirFields) {
    PlainGame game;
    const std::string zeros(61, '0');
    game.SetVersion(("1." + zeros + ".5").c_str());
    EXPECT_EQ(std::string(game.GetVersionText()), "1." + zeros);
    EXPECT_EQ(game.GetVersionNumber(), 10000);  // the ".5" was cut off
    const std::string name(80, 'n');
    game.SetDeviceName(name.c_str(), true);
    EXPECT_EQ(game.GetDeviceName(), name.substr(0, 63));
    game.SetLanguage(name.c_str());
    EXPECT_EQ(game.GetLanguage(), name.substr(0, 31));
    game.SetLanguage("pt-PT");
    EXPECT_EQ(game.GetLanguage(), "pt-PT");
}

TEST(GantryGame, StateOneSticks) {
    PlainGame game;
    game.SetState(2);
    EXPECT_EQ(game.GetState(), 2);
    game.SetState(1);
    game.SetState(2);
    EXPECT_EQ(game.GetState(), 1);
}

TEST(SystemInfo, RatesOverTheRingAndTheGateAfterStop) {
    Gantry::Testing::ScopedManualClock clock;
    Gantry::SystemInfo::ResetForTests();
    Gantry::SystemInfo& info = Gantry::SystemInfo::GetInstance();
    float dt = -1.0f;
    EXPECT_EQ(info.Update(&dt), 1);
    EXPECT_EQ(dt, 0.0f);  // the first call only takes the clock
    EXPECT_EQ(info.GetCurrentFps(), 0);
    for (int i = 0; i < 29; ++i) {
        clock.AdvanceSeconds(0.02);
        info.Update(&dt);
    }
    EXPECT_EQ(info.GetCurrentFps(), 50);
    EXPECT_EQ(info.GetMinimumFps(), 0);  // the unwritten first step still counts
    EXPECT_EQ(info.GetMaximumFps(), 50);
    clock.AdvanceSeconds(0.02);
    info.Update(&dt);  // overwrites the 0
    EXPECT_EQ(info.GetMinimumFps(), 50);
    EXPECT_EQ(info.GetAverageFps(), 50);
    clock.AdvanceSeconds(1e-6);  // a rate beyond 16 bits is kept truncated
    info.Update(&dt);
    EXPECT_EQ(info.GetCurrentFps(), static_cast<int16_t>(1000000));

    info.Stop();
    clock.AdvanceSeconds(0.5);
    EXPECT_EQ(info.Update(&dt), 0);
    EXPECT_FLOAT_EQ(dt, 0.5f);  // still measured
    Gantry::SystemInfo::ResetForTests();
}

}  // namespace
