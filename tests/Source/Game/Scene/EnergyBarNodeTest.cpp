/*
 * Checks an energy bar of seven segments whose level changes either at once or through actions.
 * Since those actions move only when the action manager is updated, a test can look at the state
 * right after a call and again some steps later. Results are read from each segment's opacity,
 * position and frame name. The frame cache, the action manager and the phase query are shared by
 * all bars, so the fixture sets them up before creating one and resets them afterwards.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "Source/Game/Scene/Action.h"
#include "Source/Game/Scene/EnergyBarActions.h"
#include "Source/Game/Scene/EnergyBarNode.h"
#include "engine/core/text/HashName.h"
#include "engine/render/SpriteFrameCache.h"

namespace Tunemoor {
namespace {

uint32_t NoPhase() {
    return 0;
}
// Any flash started in the last test sees this non-zero phase and holds.
uint32_t TimedPhase() {
    return 16;
}

// Stored under the name's hash, with the name kept in the frame so that Fill can read it back.
void AddBarFrame(const char* name, float width, float height) {
    Gantry::SmartPtr<Gantry::SpriteFrame> frame(new Gantry::SpriteFrame());
    frame->fullSize[0] = width;
    frame->fullSize[1] = height;
    frame->name = name;
    Gantry::SpriteFrameCache::GetInstance().frames[Gantry::HashName(name)] = frame;
}

class EnergyBarNodeTest : public ::testing::Test {
protected:
    void SetUp() override {
        Gantry::SpriteFrameCache::GetInstance().Clear();
        for (const char* size : {"sml", "med", "lge"}) {
            const std::string s = size;
            AddBarFrame(("energy_" + s + "_bar.png").c_str(), 80, 12);
            AddBarFrame(("energy_" + s + "_green.png").c_str(), 10, 8);
            AddBarFrame(("energy_" + s + "_yellow.png").c_str(), 10, 8);
        }
        EnergyFlashAction::SetPhaseQuery(&NoPhase);
        // Created after the frames, as the segments are placed by the frames' widths.
        bar = new EnergyBarNode(static_cast<int32_t>(EnergyBarType::Small));
    }
    void TearDown() override {
        // The bar outlives TearDown, so its running actions are dropped here, before the frames.
        ActionManager::GetInstance().Reset();
        EnergyFlashAction::SetPhaseQuery(nullptr);
        Gantry::SpriteFrameCache::GetInstance().Clear();
    }
    size_t Actions(SceneNode* node) { return ActionManager::GetInstance().GetActionCount(node); }
    // Fully opaque only; a segment halfway through a fade counts as unlit.
    bool Lit(int i) { return bar->GetSegment(i)->GetOpacity() == 255; }
    std::string Fill(int i) { return bar->GetSegment(i)->GetSpriteFrame()->name.CStr(); }

    Gantry::SmartPtr<EnergyBarNode> bar;
};

TEST_F(EnergyBarNodeTest, SegmentsRunFromOneUnitInsideTheLeftEdge) {
    // Bar 80 wide, segments 10: the first centre at 5 + 1 - 40.
    EXPECT_FLOAT_EQ(bar->GetSegment(0)->GetPosition().x, -34.0f);
    // Six steps of 10 from the first centre: -34 + 60 = 26.
    EXPECT_FLOAT_EQ(bar->GetSegment(6)->GetPosition().x, 26.0f);
    bar->SetType(7);  // not a type: ignored
    EXPECT_EQ(bar->GetType(), 0);
    EXPECT_EQ(Fill(0), "energy_sml_green.png");
}

TEST_F(EnergyBarNodeTest, ImmediateLevelsClampToSeven) {
    bar->SetLevel(9, true);
    EXPECT_EQ(bar->GetLevel(), 7);
    for (int i = 0; i < 7; ++i) EXPECT_TRUE(Lit(i)) << i;
    bar->SetLevel(2, true);
    for (int i = 0; i < 7; ++i) EXPECT_EQ(Lit(i), i < 2) << i;
}

TEST_F(EnergyBarNodeTest, RisingFillsOneSegmentPerCallWithPopInAndShake) {
    bar->SetLevel(3, true);
    for (int expected = 4; expected <= 6; ++expected) {
        // The target is 6, but each call adds one segment, so rising from 3 takes three calls.
        bar->SetLevel(6, false);
        EXPECT_EQ(bar->GetLevel(), expected);
        SpriteNode* added = bar->GetSegment(expected - 1);
        EXPECT_TRUE(Lit(expected - 1));
        // No update has run yet, so this is the start of the drop.
        EXPECT_FLOAT_EQ(added->GetPosition().y, -6.0f);  // drops into place
        EXPECT_EQ(Actions(added), 1u);
        EXPECT_GE(Actions(bar.Get()), 1u);
    }
    bar->SetLevel(6, false);
    EXPECT_EQ(bar->GetLevel(), 6);
    // At the target a further call adds nothing.
    EXPECT_FALSE(Lit(6));
}

TEST_F(EnergyBarNodeTest, LoweringSpendsEverySegmentAtOnce) {
    bar->SetLevel(5, true);
    bar->SetLevel(2, false);
    EXPECT_EQ(bar->GetLevel(), 2);
    // From 5 to 2, the segments at 2, 3 and 4 each get one action; the rest stay still.
    for (int i = 0; i < 7; ++i) EXPECT_EQ(Actions(bar->GetSegment(i)), (i >= 2 && i <= 4) ? 1u : 0u) << i;
    // The spend ends dark and back in the row.
    for (int i = 0; i < 20; ++i) ActionManager::GetInstance().Update(0.05f);
    // Twenty steps of 0.05 make 1 s, enough for the spend to finish.
    EXPECT_FALSE(Lit(4));
    EXPECT_FLOAT_EQ(bar->GetSegment(4)->GetPosition().y, 0.0f);
    // A negative count empties the bar.
    bar->SetLevel(-3, false);
    EXPECT_EQ(bar->GetLevel(), 0);
}

TEST_F(EnergyBarNodeTest, EmptyBarFlashesUnlessSuppressed) {
    bar->SetLevel(0, true);
    EXPECT_TRUE(bar->IsEmptyPulseRunning());
    for (int i = 0; i < 3; ++i) ActionManager::GetInstance().Update(0.03f);
    EXPECT_NE(bar->GetColour()[0], 255);  // tinted towards red
    bar->SetLevel(1, true);
    EXPECT_FALSE(bar->IsEmptyPulseRunning());
    const uint8_t* c = bar->GetColour();
    // Four bytes can reach this sum only if each is 255, so the tint is fully gone.
    EXPECT_EQ(c[0] + c[1] + c[2] + c[3], 4 * 255);

    bar->SetLevel(0, true);
    // Setting the flag does not stop a running pulse; the next SetLevel does.
    bar->emptyFlashSuppressed = true;
    bar->SetLevel(0, true);
    EXPECT_FALSE(bar->IsEmptyPulseRunning());
}

TEST_F(EnergyBarNodeTest, CostShowsInTheTopSegments) {
    bar->SetLevel(5, true);
    bar->ShowCost(2);
    // At level 5 a cost of 2 marks indices 3 and 4, the ones that would be spent first.
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(Fill(i), (i == 3 || i == 4) ? "energy_sml_yellow.png" : "energy_sml_green.png") << i;
    bar->ClearCost();
    for (int i = 0; i < 7; ++i) EXPECT_EQ(Fill(i), "energy_sml_green.png") << i;
}

TEST_F(EnergyBarNodeTest, ChargingPulsesTheNextSegmentUntilFull) {
    bar->SetLevel(5, true);
    bar->PulseNextSegment();
    EXPECT_TRUE(bar->IsCharging());
    // With five segments lit, the next one is index 5.
    EXPECT_EQ(Actions(bar->GetSegment(5)), 1u);
    bar->SetLevel(6, false);
    bar->SetLevel(7, false);
    // Reaching 7 leaves no next segment, so charging ends and the pulsed one stays lit.
    EXPECT_FALSE(bar->IsCharging());
    for (int i = 0; i < 7; ++i) EXPECT_TRUE(Lit(i)) << i;
}

TEST_F(EnergyBarNodeTest, FlashHoldsDuringPhasesAndSurvivesZeroDuration) {
    bar->SetLevel(3, true);
    bar->FlashSegments(1, 0.0f, 0.0f);
    for (int i = 0; i < 3; ++i) ActionManager::GetInstance().Update(0.1f);
    EXPECT_FALSE(Lit(2));
    // Dividing by the zero duration would show up here as a NaN or infinite position.
    EXPECT_TRUE(std::isfinite(bar->GetSegment(2)->GetPosition().y));

    bar->SetLevel(3, true);
    EnergyFlashAction::SetPhaseQuery(&TimedPhase);
    bar->FlashSegments(1, 2.0f, 0.0f);
    for (int i = 0; i < 40; ++i) ActionManager::GetInstance().Update(0.1f);
    // 4 s have passed, twice the 2.0 given, yet the segment is still lit and its action still
    // running, because the phase query keeps answering non-zero.
    EXPECT_TRUE(Lit(2));
    EXPECT_EQ(Actions(bar->GetSegment(2)), 1u);
}

}  // namespace
}  // namespace Tunemoor
