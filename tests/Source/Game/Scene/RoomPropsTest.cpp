/*
 * Checks how a room dresses its instrument props: the skin a level selects, the glow of a bought
 * skin, which stands a refresh leaves alone because a musician has the instrument, and which
 * stands a phase end hides or shows. The fixture loads a small room with every instrument at level
 * 1; the tests then change levels, purchases, band or phase and read the frames, children and
 * visibility of the nodes. Dressing calls are read from the fixture's dresser, which also collects
 * those made during setup.
 */
#include <gtest/gtest.h>

#include <string>

#include "Source/Game/Model/BandPhases.h"
#include "StudioRoomFixture.h"

namespace Tunemoor {
namespace {

const char kPropNodes[] = R"({"slots": {
    "bass":   { "locations": [ {"x": 400, "y": 220} ], "actions": ["bass", "prac_bass"] },
    "guitar": { "locations": [ {"x": 560, "y": 220} ], "actions": ["guitar", "prac_guitar"] },
    "idle":   { "locations": [ {"x": 300, "y": 100} ], "actions": ["idle", "any"] }
}})";

class RoomPropsTest : public StudioRoomTestBase {
protected:
    void SetUp() override {
        StudioRoomTestBase::SetUp();
        // The frames must be in the cache before the levels are set below, since each level change
        // refreshes the props and a missing frame leaves a prop unchanged. No gold guitar frame is
        // added, which a later test relies on.
        for (const char* frame : {"stand_old.png", "_PROP_keyboard_base.png", "_PROP_guitar_base_stand.png",
                                  "_PROP_bass_base_stand.png", "_PROP_horns_brass_stand.png",
                                  "_PROP_dj_base.png", "_PROP_drums_base.png", "_PROP_drums_cymbal.0001.png",
                                  "mic_basic.png", "keys_glow.png", "mic_glow.png"})
            AddFrame(frame);
        Load(ReadStudioFixture("room_tiny.json"), kPropNodes);
        InstrumentSkinSet& skins = room->GetSkins();
        for (const char* instrument : {"guitar", "bass", "dj", "drums", "horns", "keyboard", "mic"})
            skins.SetInstrumentLevel(instrument, 1);
    }
    // The id must name a node of the loaded room, as the result of FindNode is used unchecked. A
    // node without a frame gives an empty string, so a comparison fails instead of crashing.
    std::string FrameOf(const char* id) {
        const Gantry::SpriteFrame* frame = room->FindNode(id)->GetSpriteFrame();
        return frame != nullptr ? frame->name.CStr() : "";
    }
    // Counts all matches instead of asking for the first, so that a second glow piled on the first
    // is noticed.
    int CountTagged(const char* id, int32_t tag) {
        int count = 0;
        for (const auto& child : room->FindNode(id)->GetChildren()) count += child->GetTag() == tag;
        return count;
    }
    MusicianHandle a, b;
};

TEST_F(RoomPropsTest, LevelsSelectSkinsFromTheTables) {
    struct Case {
        const char* instrument;
        int32_t level;
        const char* skin;
    };
    // Neighbouring levels (guitar 8 and 9, mic 5 and 6) must give different skins, while guitar
    // levels 0 and -3 both give the base skin and keyboard level 100 still finds one.
    const Case cases[] = {
        {"guitar", 8, "gold"},   {"guitar", 9, "nightaxe"},   {"guitar", 0, "base"},
        {"guitar", -3, "base"},  {"mic", 6, "the_perfector"}, {"mic", 5, "hummingbird"},
        {"bass", 2, "sunburst"}, {"horns", 1, "brass"},       {"keyboard", 100, "flames"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.instrument) + " " + std::to_string(c.level));
        EXPECT_STREQ(InstrumentSkinSet::SkinForLevel(c.instrument, c.level), c.skin);
    }
    EXPECT_EQ(InstrumentSkinSet::SkinForLevel("banjo", 1), nullptr);

    InstrumentSkinSet& skins = room->GetSkins();
    skins.SetInstrumentLevel("guitar", 8);
    EXPECT_EQ(skins.GetGuitarSkin(), "gold");
    // An unknown instrument changes no skin and still refreshes the props.
    room->FindNode("keys")->SetVisible(false);
    skins.SetInstrumentLevel("banjo", 3);
    EXPECT_EQ(skins.GetGuitarSkin(), "gold");
    EXPECT_EQ(skins.GetKeyboardSkin(), "base");
    EXPECT_TRUE(room->FindNode("keys")->IsVisible());
}

TEST_F(RoomPropsTest, UnusedInstrumentsStandInTheirSkins) {
    EXPECT_EQ(FrameOf("keys"), "_PROP_keyboard_base.png");
    EXPECT_EQ(FrameOf("guitar_stand"), "_PROP_guitar_base_stand.png");
    EXPECT_EQ(FrameOf("horns_stand"), "_PROP_horns_brass_stand.png");
    EXPECT_EQ(FrameOf("cymbal"), "_PROP_drums_cymbal.0001.png");
    for (const char* mic : {"mic", "mic_spare"}) EXPECT_EQ(FrameOf(mic), "mic_basic.png");
    // Both microphones carry the same frame, but the spare and its cable stay hidden.
    EXPECT_FALSE(room->FindNode("mic_spare")->IsVisible());
    EXPECT_FALSE(room->FindNode("cable_spare")->IsVisible());
    // A skin whose frame the cache lacks leaves the prop as it was.
    room->GetSkins().SetInstrumentLevel("guitar", 8);
    // Level 8 selects gold, for which SetUp added no frame.
    EXPECT_EQ(FrameOf("guitar_stand"), "_PROP_guitar_base_stand.png");
}

TEST_F(RoomPropsTest, EachRefreshRestartsTheGlowOfABoughtSkin) {
    room->AddPurchasedItem("keys_skin");
    room->AddPurchasedItem("mic_skin");
    room->UpdateInstrumentProps(nullptr);
    // The second refresh must replace the first glow: the count below stays 1, not 2.
    room->UpdateInstrumentProps(nullptr);
    EXPECT_EQ(CountTagged("keys", kPurchaseGlowTag), 1);
    EXPECT_EQ(CountTagged("mic", kPurchaseGlowTag), 1);
    EXPECT_EQ(CountTagged("guitar_stand", kPurchaseGlowTag), 0);
    SceneNode* glow = room->FindNode("keys")->GetChildByTag(kPurchaseGlowTag);
    // A negative z draws the glow behind the prop's own picture.
    EXPECT_EQ(glow->GetZ(), -1);
    EXPECT_FLOAT_EQ(glow->GetScale(), 2.1f);
    // Six pulses of a second each, then the glow removes itself.
    for (int i = 0; i < 59; ++i) ActionManager::GetInstance().Update(0.1f);
    // 59 steps of 0.1 make at most 5.9 seconds, short of the six. Three more bring the sum to 6.2,
    // which leaves room for a first step that only starts the action.
    EXPECT_EQ(CountTagged("keys", kPurchaseGlowTag), 1);
    for (int i = 0; i < 3; ++i) ActionManager::GetInstance().Update(0.1f);
    EXPECT_EQ(CountTagged("keys", kPurchaseGlowTag), 0);
    EXPECT_TRUE(room->GetSlots().HasPurchasedItem("keys_skin"));  // the key stays
}

TEST_F(RoomPropsTest, PlayersGetTheirInstrumentsUnlessExcluded) {
    model.phase = kPhaseRecording;
    model.band = {&a, &b};
    a.stateCode = kRoleGuitar;
    ASSERT_NE(room->AssignLocation(kRoleGuitar, &a), nullptr);
    b.stateCode = kRoleIdle;
    model.recorded[&b] = 11;  // practising the bass
    // The old frame serves as a mark: a refresh that touches the stand overwrites it, so finding
    // it afterwards means the stand was passed over.
    room->FindNode("guitar_stand")->SetSpriteFrameByName("stand_old.png");
    room->FindNode("bass_stand")->SetSpriteFrameByName("stand_old.png");
    // Drops the dressing calls made so far, so the comparison below sees those of one refresh
    // only.
    dresser.dressed.clear();

    room->UpdateInstrumentProps(nullptr);
    EXPECT_EQ(FrameOf("guitar_stand"), "stand_old.png");
    EXPECT_EQ(FrameOf("bass_stand"), "stand_old.png");
    using Dressed = std::vector<std::pair<MusicianHandle*, uint32_t>>;
    // The order is that of the band. The second musician's state is idle, yet he is given the bass
    // because of his recorded practice.
    EXPECT_EQ(dresser.dressed, (Dressed{{&a, kRoleGuitar}, {&b, kRoleBass}}));

    dresser.dressed.clear();
    // The musician passed in is left out: his guitar goes back on its stand and only the other one
    // is dressed.
    room->UpdateInstrumentProps(&a);
    EXPECT_EQ(FrameOf("guitar_stand"), "_PROP_guitar_base_stand.png");
    EXPECT_EQ(dresser.dressed, (Dressed{{&b, kRoleBass}}));

    // Outside recording and solos only the recorded practice counts.
    model.phase = kPhaseIdle;
    room->FindNode("guitar_stand")->SetSpriteFrameByName("stand_old.png");
    room->UpdateInstrumentProps(nullptr);
    // The state code still says guitar, but in the idle phase that no longer keeps the stand from
    // being refreshed.
    EXPECT_EQ(FrameOf("guitar_stand"), "_PROP_guitar_base_stand.png");
}

TEST_F(RoomPropsTest, PhaseEndsShowAndHideTheStands) {
    room->OnPhaseFinished(kPhaseAssignRecording);
    for (const char* stand : {"guitar_stand", "bass_stand", "horns_stand"})
        EXPECT_FALSE(room->FindNode(stand)->IsVisible()) << stand;
    for (const char* other : {"keys", "drums", "decks", "mic", "speaker_wall"})
        EXPECT_TRUE(room->FindNode(other)->IsVisible()) << other;
    // The spare starts hidden, so it is shown by hand first; otherwise the last check would pass
    // even if the phase end did nothing to it.
    room->FindNode("mic_spare")->SetVisible(true);
    room->OnPhaseFinished(kPhaseRecordingDone);
    for (const char* stand : {"guitar_stand", "bass_stand", "horns_stand"})
        EXPECT_TRUE(room->FindNode(stand)->IsVisible()) << stand;
    EXPECT_FALSE(room->FindNode("mic_spare")->IsVisible());
}

}  // namespace
}  // namespace Tunemoor
