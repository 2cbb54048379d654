/*
 * Checks two sets of room decorations: the sprites that show an instrument's power level, and the
 * recording sign, speaker wall and visualiser meters. The tests write stats, phase, band and
 * ratings into the model, call the room's update methods and then read the sprites' visibility,
 * frame, position and depth. Nothing changes on screen until such an update runs, so a new model
 * value must be followed by one. Timed parts are driven by passing seconds to the action manager
 * or the wall's own Update, which keeps the results independent of a real clock.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <string>

#include "Source/Game/Model/BandPhases.h"
#include "StudioRoomFixture.h"

namespace Tunemoor {
namespace {

// No keys place: the keyboard's decorations have nowhere to go.
const char kPowerNodes[] = R"({"slots": {
    "bass":   { "locations": [ {"x": 400, "y": 220} ], "actions": ["bass"] },
    "guitar": { "locations": [ {"x": 560, "y": 220} ], "actions": ["guitar"] },
    "singer": { "locations": [ {"x": 480, "y": 160} ], "actions": ["singer"] },
    "keys":   { "locations": [], "actions": ["keys"] }
}})";

// Used as the first argument of Power().GetSprite. The room's own methods take role constants such
// as kRoleGuitar instead.
constexpr int kSinger = 0, kGuitar = 1, kKeys = 4, kBass = 6;

class PowerAndVisualisersTest : public StudioRoomTestBase {
protected:
    void SetUp() override {
        StudioRoomTestBase::SetUp();
        for (const char* frame : {"visualiser_purple.png", "visualiser_red.png", "speaker_wall.png"})
            AddFrame(frame);
        Load(ReadStudioFixture("room_tiny.json"), kPowerNodes);
        // Takes the image names from the decoration table itself, so a new table entry gets its
        // frame here without a change to the test.
        for (const auto& [flag, set] : Power().GetTable())
            for (const PowerImageEntry& entry : set.GetEntries()) AddFrame(entry.image);
        AddFrame("env_guitar_lvl2_glo.png");
    }
    PowerDecorations& Power() { return room->GetPowerDecorations(); }
    RecordingIndicators& Indicators() { return room->GetRecordingIndicators(); }
    std::string FrameOf(const SpriteNode* sprite) {
        return sprite->GetSpriteFrame() != nullptr ? sprite->GetSpriteFrame()->name.CStr() : "";
    }
    int VisibleBars(int visualiser) {
        int count = 0;
        // Adds the visibility flags as 0 or 1, which gives the number of lit bars.
        for (const auto& bar : Indicators().GetMeter(visualiser).bars) count += bar->IsVisible();
        return count;
    }
    MusicianHandle guitarist;
};

TEST_F(PowerAndVisualisersTest, PowerSpritesShowFromTheirLevels) {
    model.stats["guitar_power"] = 3;
    room->UpdatePowerProps();
    // At level 3 the first two of four sprites show. The second needs exactly that level: further
    // down it is hidden at 2 and appears at 3.
    const bool shown[] = {true, true, false, false};
    for (int slot = 0; slot < 4; ++slot)
        EXPECT_EQ(Power().GetSprite(kGuitar, slot)->IsVisible(), shown[slot]) << slot;
    const SpriteNode* first = Power().GetSprite(kGuitar, 0);
    // The guitar's place is (560, 220) and the first sprite is offset by (-27, -12), giving (533,
    // 208). Its depth is its y, 208.
    EXPECT_FLOAT_EQ(first->GetPosition().x, 533);
    EXPECT_FLOAT_EQ(first->GetPosition().y, 208);
    EXPECT_EQ(first->GetZ(), 208);
    // This depth is 129, less than the 208 of the first sprite, so the first one is drawn in
    // front.
    EXPECT_EQ(Power().GetSprite(kGuitar, 3)->GetZ(), 220 - 127 + 36);
    EXPECT_EQ(FrameOf(Power().GetSprite(kGuitar, 3)), "env_guitar_lvl_4.png");
    EXPECT_EQ(Power().GetSprite(kGuitar, 0)->GetParent(), room->GetRoot());

    // A sprite that appears after its purchase glows once.
    room->AddPurchasedItem("guitar_power");
    // Drops to 2 to hide the second sprite, so that going back to 3 makes it appear anew. The glow
    // belongs to that change; a sprite that was already visible gets none.
    model.stats["guitar_power"] = 2;
    room->UpdatePowerProps();
    model.stats["guitar_power"] = 3;
    room->UpdatePowerProps();
    SceneNode* glow = Power().GetSprite(kGuitar, 1)->GetChildByTag(kPurchaseGlowTag);
    ASSERT_NE(glow, nullptr);
    EXPECT_EQ(FrameOf(static_cast<SpriteNode*>(glow)), "env_guitar_lvl2_glo.png");
    EXPECT_EQ(Power().GetSprite(kGuitar, 0)->GetChildByTag(kPurchaseGlowTag), nullptr);  // was visible

    // Hidden and shown again while the first glow still runs: a second glow
    // joins it.
    model.stats["guitar_power"] = 0;
    room->UpdatePowerProps();
    model.stats["guitar_power"] = 3;
    room->UpdatePowerProps();
    int glows = 0;
    // Counts by hand, because GetChildByTag returns a single child and could not tell one glow
    // from two.
    for (const auto& child : Power().GetSprite(kGuitar, 1)->GetChildren())
        glows += child->GetTag() == kPurchaseGlowTag;
    EXPECT_EQ(glows, 2);
}

// A slots file may place an instrument anywhere an int reaches: a drawing
// depth past the int range takes the nearest end.
TEST_F(PowerAndVisualisersTest, ADecorationFarDownTheRoomDrawsLast) {
    Load(ReadStudioFixture("room_tiny.json"), R"({"slots": {
        "guitar": { "locations": [ {"x": 560, "y": 2147483647} ], "actions": ["guitar"] }
    }})");
    model.stats["guitar_power"] = 5;
    room->UpdatePowerProps();
    const SpriteNode* first = Power().GetSprite(kGuitar, 0);
    // A float near 2^31 cannot hold a step of 12: 2147483647 becomes 2147483648, and taking 12
    // away rounds back to it. That is one more than an int can hold, so the depth has to be
    // limited to INT32_MAX instead of being cast.
    EXPECT_FLOAT_EQ(first->GetPosition().y, 2147483647.0f - 12);
    EXPECT_EQ(first->GetZ(), INT32_MAX);
}

TEST_F(PowerAndVisualisersTest, MicrophoneSpritesHideWhileWriting) {
    // Level 5 shows all four sprites and stays fixed, so the phase alone decides what the loop
    // sees.
    model.stats["mic_power"] = 5;
    const std::pair<uint32_t, bool> cases[] = {{kPhaseIdle, true},
                                               {kPhaseAssignWriters, false},
                                               {kPhaseWriting, false},
                                               {kPhaseWritingDone, false},
                                               {kPhaseAssignRecording, true}};
    for (const auto& [phase, visible] : cases) {
        model.phase = phase;
        room->UpdatePowerProps();
        for (int slot = 0; slot < 4; ++slot)
            EXPECT_EQ(Power().GetSprite(kSinger, slot)->IsVisible(), visible) << phase << " " << slot;
    }
}

TEST_F(PowerAndVisualisersTest, APlayerAtAnotherPlaceBringsHisDecorations) {
    model.stats["guitar_power"] = 5;
    model.phase = kPhaseRecording;
    model.band = {&guitarist};
    guitarist.stateCode = kRoleGuitar;
    // His role is guitar but his place is the bass's, so the sprites of the bass place must switch
    // to guitar images. They keep the guitar's offset: 400 - 27 = 373.
    ASSERT_NE(room->AssignLocation(kRoleBass, &guitarist), nullptr);
    room->UpdatePowerProps();
    const SpriteNode* atBass = Power().GetSprite(kBass, 0);
    EXPECT_EQ(FrameOf(atBass), "env_guitar_lvl1.png");
    EXPECT_FLOAT_EQ(atBass->GetPosition().x, 400 - 27);
    EXPECT_TRUE(atBass->IsVisible());
    // The guitar's own place keeps its images; they are not moved away with the player.
    EXPECT_EQ(FrameOf(Power().GetSprite(kGuitar, 0)), "env_guitar_lvl1.png");
}

TEST_F(PowerAndVisualisersTest, AnInstrumentWithoutAPlaceKeepsItsDecorationsHidden) {
    model.stats["keys_power"] = 5;
    room->UpdatePowerProps();
    // Asking for the keys directly must not get round the missing place either: level 5 would show
    // all four sprites if there were one.
    room->UpdatePowerPropsAt(kRoleKeys, kRoleKeys);
    room->UpdatePowerPropsAt(kRoleWrite, kRoleGuitar);  // no decorations for writing: nothing happens
    for (int slot = 0; slot < 4; ++slot) EXPECT_FALSE(Power().GetSprite(kKeys, slot)->IsVisible());
}

TEST_F(PowerAndVisualisersTest, VisualiserBarsFollowTheMeterLevels) {
    for (int v = 0; v < RecordingIndicators::kVisualisers; ++v) {
        const VisualiserMeter& meter = Indicators().GetMeter(v);
        ASSERT_EQ(meter.bars.size(), 7u);
        EXPECT_FALSE(meter.bars[0]->IsVisible());
        EXPECT_FLOAT_EQ(meter.bars[2]->GetPosition().y, -27);
        EXPECT_FLOAT_EQ(meter.bars[2]->GetAnchor().y, 1);
        EXPECT_TRUE(meter.rising);
    }
    EXPECT_FLOAT_EQ(Indicators().GetMeter(1).level, 0.1f);

    model.hasSong = true;
    // A peak is the rating divided by 100 and is not cut off at 1, so 150 gives 1.5. The last two
    // change places: 40 goes to meter 4 and 50 to meter 3.
    const int32_t ratings[5] = {150, 20, 30, 40, 50};
    std::copy(ratings, ratings + 5, model.ratings);
    room->SetVisualisersActive(true);
    const float peaks[5] = {1.5f, 0.2f, 0.3f, 0.5f, 0.4f};  // blue is polish, red rhythm
    for (int v = 0; v < 5; ++v) EXPECT_FLOAT_EQ(Indicators().GetMeter(v).peak, peaks[v]) << v;

    // The first bar lights at 0.15 itself, not above it, and a level of 1.5 lights all seven.
    const std::pair<float, int> levels[] = {{0.14f, 0}, {0.15f, 1}, {0.5f, 3}, {1.5f, 7}};
    for (const auto& [level, bars] : levels) {
        VisualiserMeter& meter = Indicators().GetMeterForTests(0);
        meter.level = level;
        meter.rising = true;
        meter.target = 10;
        // With no time passing and the target far above, the level stays as set and the update
        // just redraws the bars.
        room->UpdateVisualisers(0.0f);
        EXPECT_EQ(VisibleBars(0), bars) << level;
    }

    // Leaving recording mode switches the visualisers off as well and resets the display to the
    // lowest bar, even for meter 0, which had all seven lit.
    room->SetRecordingMode(false);
    EXPECT_FALSE(Indicators().AreVisualisersActive());
    for (int v = 0; v < 5; ++v) {
        EXPECT_EQ(VisibleBars(v), 1);
        EXPECT_TRUE(Indicators().GetMeter(v).bars[0]->IsVisible());
    }
    const float before = Indicators().GetMeter(0).level;
    room->UpdateVisualisers(1.0f);  // inactive: nothing moves
    EXPECT_FLOAT_EQ(Indicators().GetMeter(0).level, before);

    model.hasSong = false;
    room->SetVisualisersActive(true);
    // Without a song the old ratings in the model are ignored and the peak is 1, not the 1.5 from
    // before.
    EXPECT_FLOAT_EQ(Indicators().GetMeter(0).peak, 1.0f);
}

TEST_F(PowerAndVisualisersTest, RecordingBlinksTheSignAndPlaysTheSpeakerWall) {
    // Loaded before recording starts, because that is when the wall is given its animation.
    AnimationManager::GetInstance().LoadText("effects/studio.xml", "", R"(<Animations version="1">
        <Animation name="speakerWallAnimation"><Frame sprite="speaker_wall.png" time="0.25"/>
        <Frame sprite="visualiser_red.png" time="0.5"/></Animation></Animations>)");
    RoomSpriteNode* sign = room->FindNode("recording_sign");
    RoomSpriteNode* wall = room->FindNode("speaker_wall");
    room->SetRecordingMode(true);
    EXPECT_TRUE(Indicators().IsRecording());
    EXPECT_NE(wall->GetAnimation(), nullptr);
    // The sign blinks through actions: hidden after 0.25 seconds, visible again after another 0.5.
    ActionManager::GetInstance().Update(0.25f);
    EXPECT_FALSE(sign->IsVisible());
    ActionManager::GetInstance().Update(0.5f);
    EXPECT_TRUE(sign->IsVisible());
    // The first frame lasts 0.25 seconds, so 0.3 is enough to reach the second.
    wall->Update(0.3f);
    EXPECT_EQ(FrameOf(wall), "visualiser_red.png");

    // Stopping must undo both effects at once: the sign was visible a moment ago and the wall
    // stood on its second frame, yet the sign ends hidden with no action left and the wall returns
    // to its still image.
    room->SetRecordingMode(false);
    EXPECT_FALSE(sign->IsVisible());
    EXPECT_EQ(ActionManager::GetInstance().GetActionCount(sign), 0u);
    EXPECT_EQ(wall->GetAnimation(), nullptr);
    EXPECT_EQ(FrameOf(wall), "speaker_wall.png");
}

}  // namespace
}  // namespace Tunemoor
