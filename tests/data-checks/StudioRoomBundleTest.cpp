// The placeholder studio in the built bundle: the room reads both files,
// has every node the game dresses, a place for every activity the studio
// asks for, and every prop, glow, power and visualiser frame it applies.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "BundleSupport.h"
#include "Source/Game/Scene/RoomGlow.h"
#include "Source/Game/Scene/SpriteNode.h"
#include "Source/Game/Scene/StudioRoom.h"
#include "engine/core/io/FileSystem.h"
#include "engine/render/SpriteFrameCache.h"
#include "tests/Source/Game/Scene/StudioRoomFixture.h"
#include "tests/engine/render/GLTestContext.h"
#include "tests/engine/render/RenderTestSupport.h"

namespace {

using Tunemoor::MusicianHandle;
using Tunemoor::StudioRoom;
namespace MusicianRoleFlags = Tunemoor::MusicianRoleFlags;

class StudioBundle : public GLTest::Fixture {
protected:
    void SetUp() override {
        GLTest::Fixture::SetUp();
        if (IsSkipped()) return;
        RenderTest::ResetRenderer();
        Gantry::SpriteFrameCache::GetInstance().Clear();
        ASSERT_TRUE(DataChecks::MountBundle());
        room_ = std::make_unique<StudioRoom>(Tunemoor::kStudioRoomFile, Tunemoor::kStudioNodesFile, &model_);
    }
    void TearDown() override {
        room_.reset();
        Gantry::SpriteFrameCache::GetInstance().Clear();
        RenderTest::ResetRenderer();
        Gantry::FileSystem::GetInstance().Clear();
    }
    bool HasFrame(const std::string& name) {
        return static_cast<bool>(Gantry::SpriteFrameCache::GetInstance().GetSpriteFrame(name.c_str()));
    }

    Tunemoor::FakeRoomModel model_;
    std::unique_ptr<StudioRoom> room_;
};

TEST_F(StudioBundle, EveryDressedNodeAndEveryActivityHasItsPlace) {
    for (const char* id : {"keys",
                           "drums",
                           "cymbal",
                           "guitar_stand",
                           "bass_stand",
                           "horns_stand",
                           "decks",
                           "mic",
                           "mic_bass",
                           "mic_guitar",
                           "mic_horns",
                           "mic_spare",
                           "cable_spare",
                           "recording_sign",
                           "speaker_wall",
                           "purple_visualiser",
                           "yellow_visualiser",
                           "green_visualiser",
                           "blue_visualiser",
                           "red_visualiser",
                           "arcade",
                           "spa_1",
                           "practice_pad",
                           "trophy_shelf",
                           "trophy_1",
                           "trophy_2",
                           "trophy_3"})
        EXPECT_NE(room_->FindNode(id), nullptr) << id;
    for (const char* activity :
         {"idle",      "write",          "singer",      "guitar",      "dj",         "drums",
          "keys",      "horns",          "rapper",      "bass",        "polish",     "any",
          "rec_spa",   "rec_video_game", "prac_singer", "prac_guitar", "prac_decks", "prac_drums",
          "prac_keys", "prac_horns",     "prac_bass",   "guitar2",     "singer2",    "keys2"}) {
        MusicianHandle musician;
        EXPECT_NE(room_->AssignLocation(MusicianRoleFlags::Parse(activity), &musician), nullptr) << activity;
    }
    // The requirement sprites named by the statistics.
    std::vector<std::string> requirements;
    for (const Tunemoor::RoomLocation* l : room_->GetSlots().GetDynamicLocations())
        requirements.push_back(l->requirement.name);
    for (const char* stat :
         {"recgamelevel", "recspalevel", "practice_mode", "trophy_1", "trophy_2", "trophy_3"})
        EXPECT_NE(std::find(requirements.begin(), requirements.end(), stat), requirements.end()) << stat;
    // The trophies are for show: each on its own sprite, never a place a
    // musician is sent to or dropped on.
    for (const char* trophy : {"trophy_1", "trophy_2", "trophy_3"}) {
        const Tunemoor::LocationList* slot = room_->GetSlots().FindSlotList(trophy);
        ASSERT_NE(slot, nullptr) << trophy;
        ASSERT_EQ(slot->size(), 1u) << trophy;
        const Tunemoor::RoomLocation& place = *slot->front();
        EXPECT_EQ(place.sprite.Get(), room_->FindNode(trophy)) << trophy;
        EXPECT_EQ(place.requirement.name, trophy);
        EXPECT_TRUE(place.activities.empty()) << trophy;
        EXPECT_FALSE(place.draggable) << trophy;
    }
    // The bought leisure props are where a tired musician is dropped to rest,
    // on the node the spa hint points at.
    struct Leisure {
        const char* slot;
        const char* node;
        const char* activity;
    };
    for (const Leisure& leisure :
         {Leisure{"leisure_spa", "spa_1", "rec_spa"}, Leisure{"leisure_game", "arcade", "rec_video_game"}}) {
        const Tunemoor::LocationList* slot = room_->GetSlots().FindSlotList(leisure.slot);
        ASSERT_NE(slot, nullptr) << leisure.slot;
        ASSERT_EQ(slot->size(), 1u) << leisure.slot;
        const Tunemoor::RoomLocation& place = *slot->front();
        EXPECT_TRUE(place.draggable) << leisure.slot << " refuses a dropped musician";
        EXPECT_EQ(place.sprite.Get(), room_->FindNode(leisure.node)) << leisure.slot;
        EXPECT_EQ(place.GetActivity(), MusicianRoleFlags::Parse(leisure.activity)) << leisure.slot;
    }
    for (int i = 0; i < Tunemoor::PowerDecorations::kInstruments; ++i)
        EXPECT_NE(room_->GetPowerDecorations().GetSprite(i, 0)->GetParent(), nullptr);
}

// The drummer sits behind the kit, drawn before it, with the feet close
// enough under the kit's top that head and shoulders show over it: a
// musician stands about fifty points tall, and the seat once lay sixty
// points under the top, where the kit hid the whole drummer.
TEST_F(StudioBundle, TheDrummerSitsBehindTheKitWithHeadAndShouldersOverIt) {
    static constexpr float kMostHiddenBehindTheKit = 24.0f;  // the legs
    auto* kit = dynamic_cast<Tunemoor::SpriteNode*>(room_->FindNode("drums"));
    ASSERT_NE(kit, nullptr);
    ASSERT_NE(kit->GetSpriteFrame(), nullptr) << "the kit draws nothing";
    float quad[4];
    kit->GetQuadBounds(quad);  // around the node's own point
    const float top = kit->GetPosition().y - (quad[3] - quad[1]) * kit->GetAnchor().y;
    const Tunemoor::LocationList* slot = room_->GetSlots().FindSlotList("drums");
    ASSERT_TRUE(slot != nullptr && !slot->empty());
    const Tunemoor::RoomLocation& seat = *slot->front();
    EXPECT_LT(seat.z, kit->GetZ()) << "the drummer is drawn over the kit";
    EXPECT_GT(static_cast<float>(seat.y), top) << "the drummer stands above the kit, not behind it";
    EXPECT_LE(static_cast<float>(seat.y) - top, kMostHiddenBehindTheKit)
        << "the kit, top at " << top << ", hides the drummer standing at " << seat.y;
}

TEST_F(StudioBundle, EveryFrameTheRoomAppliesIsInItsSheets) {
    struct Prop {
        const char* instrument;
        const char* pattern;
    };
    const Prop props[] = {{"keyboard", "_PROP_keyboard_%s.png"},
                          {"drums", "_PROP_drums_%s.png"},
                          {"guitar", "_PROP_guitar_%s_stand.png"},
                          {"bass", "_PROP_bass_%s_stand.png"},
                          {"horns", "_PROP_horns_%s_stand.png"},
                          {"dj", "_PROP_dj_%s.png"},
                          {"mic", "mic_%s.png"}};
    for (const Prop& prop : props) {
        for (int level = 1; level <= 9; ++level) {
            std::string frame = prop.pattern;
            frame.replace(frame.find("%s"), 2,
                          Tunemoor::InstrumentSkinSet::SkinForLevel(prop.instrument, level));
            EXPECT_TRUE(HasFrame(frame)) << frame;
        }
    }
    for (const char* glow : {"keys", "drums", "guitar", "bass", "horns", "dj", "mic"})
        EXPECT_TRUE(HasFrame(std::string(glow) + "_glow.png")) << glow;
    for (const char* frame :
         {"trophy_shelf.png", "trophy_1.png", "trophy_2.png", "trophy_3.png", "trophy_glow.png"})
        EXPECT_TRUE(HasFrame(frame)) << frame;
    EXPECT_TRUE(HasFrame("_PROP_drums_cymbal.0001.png"));
    EXPECT_TRUE(HasFrame("env_guitar_lvl_4.png"));
    EXPECT_TRUE(HasFrame("env_leys_lvl2.png"));
    for (const auto& [flag, set] : room_->GetPowerDecorations().GetTable()) {
        for (const Tunemoor::PowerImageEntry& entry : set.GetEntries()) {
            std::string glow = entry.image;
            glow.replace(glow.find(".png"), 4, "_glo.png");
            EXPECT_TRUE(HasFrame(entry.image)) << entry.image;
            EXPECT_TRUE(HasFrame(glow)) << glow;
        }
    }
    // A bought arcade or spa and a won trophy pulse once: each prop's glow
    // is named after its frame. The practice pad only follows a mode.
    for (const Tunemoor::RoomLocation* l : room_->GetSlots().GetDynamicLocations()) {
        if (l->requirement.name == "practice_mode") continue;
        ASSERT_NE(l->sprite.Get(), nullptr) << l->requirement.name;
        const std::string glow = Tunemoor::PurchaseGlowFrameOf(l->sprite.Get());
        EXPECT_TRUE(HasFrame(glow)) << l->requirement.name << ": " << glow;
    }
    for (const char* colour : {"purple", "yellow", "green", "blue", "red"}) {
        EXPECT_TRUE(HasFrame(std::string("visualiser_") + colour + ".png")) << colour;
        EXPECT_EQ(room_->GetRecordingIndicators().GetMeter(0).bars.size(), 7u);
    }
}

}  // namespace
