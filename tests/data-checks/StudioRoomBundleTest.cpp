// The placeholder studio in the built bundle: the room reads both files,
// has every node the game dresses, a place for every activity the studio
// asks for, and every prop, glow, power and visualiser frame it applies.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <regex>
#include <set>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "BundleSupport.h"
#include "Source/Game/Content/ContentTables.h"
#include "Source/Game/Scene/RoomGlow.h"
#include "Source/Game/Scene/SpeechBubbleNode.h"
#include "Source/Game/Scene/SpriteNode.h"
#include "Source/Game/Scene/StudioRoom.h"
#include "Source/Game/Scene/StudioScene.h"
#include "Source/Game/UI/GameUIStartup.h"
#include "engine/core/io/FileSystem.h"
#include "engine/render/Font.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/render/TextBlock.h"
#include "engine/render/TextLayout.h"
#include "engine/ui/UIManager.h"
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
    // The generic UI sheet loaded, and the bubble frame the barks are drawn in.
    Gantry::SmartPtr<Gantry::SpriteFrame> BubbleFrame() {
        Gantry::SpriteFrameCache& frames = Gantry::SpriteFrameCache::GetInstance();
        if (frames.AddSpriteFramesWithFile("spritesheets/ui_generic_ios_hd.plist", nullptr, "") == 0)
            return {};
        return frames.GetSpriteFrame("bubble_1.png");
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
    // The requirement sprites named by the issue's statistics.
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
    // the first level's on the node the spa hint points at (the list of the
    // activity goes on with the upgrades' places).
    struct Leisure {
        const char* slot;
        const char* node;
        const char* activity;
    };
    for (const Leisure& leisure :
         {Leisure{"leisure_spa", "spa_1", "rec_spa"}, Leisure{"leisure_game", "arcade", "rec_video_game"}}) {
        const Tunemoor::LocationList* slot = room_->GetSlots().FindSlotList(leisure.slot);
        ASSERT_NE(slot, nullptr) << leisure.slot;
        ASSERT_EQ(slot->size(), 3u) << leisure.slot;
        const Tunemoor::RoomLocation& place = *slot->front();
        EXPECT_TRUE(place.draggable) << leisure.slot << " refuses a dropped musician";
        EXPECT_EQ(place.sprite.Get(), room_->FindNode(leisure.node)) << leisure.slot;
        EXPECT_EQ(place.GetActivity(), MusicianRoleFlags::Parse(leisure.activity)) << leisure.slot;
    }
    for (int i = 0; i < Tunemoor::PowerDecorations::kInstruments; ++i)
        EXPECT_NE(room_->GetPowerDecorations().GetSprite(i, 0)->GetParent(), nullptr);
}

// The store sells the arcade and the spa in three levels, and the statistic
// names the level bought: at each level exactly one of the prop's sprites
// shows, and a tired musician has a place to rest at it.
TEST_F(StudioBundle, EachBoughtLevelOfTheArcadeAndTheSpaShowsOnePropAndARestPlace) {
    struct Leisure {
        const char* stat;
        const char* activity;
        std::vector<const char*> nodes;
    };
    for (const Leisure& leisure :
         {Leisure{"recspalevel", "rec_spa", {"spa_1", "spa_2", "spa_3"}},
          Leisure{"recgamelevel", "rec_video_game", {"arcade", "arcade_2", "arcade_3"}}}) {
        for (int level = 0; level <= 3; ++level) {
            model_.stats[leisure.stat] = level;
            room_->RefreshRequirementSprites();
            int shown = 0;
            for (const char* id : leisure.nodes) {
                const Tunemoor::RoomSpriteNode* node = room_->FindNode(id);
                ASSERT_NE(node, nullptr) << id;
                shown += node->IsVisible() ? 1 : 0;
            }
            EXPECT_EQ(shown, level > 0 ? 1 : 0) << leisure.stat << " " << level;
            if (level == 0) continue;
            MusicianHandle musician;
            const Tunemoor::RoomLocation* place =
                room_->AssignLocation(MusicianRoleFlags::Parse(leisure.activity), &musician);
            ASSERT_NE(place, nullptr) << leisure.stat << " " << level << ": no place to rest";
            ASSERT_NE(place->sprite.Get(), nullptr);
            EXPECT_TRUE(place->sprite->IsVisible())
                << leisure.stat << " " << level << ": resting at a hidden prop";
            EXPECT_TRUE(place->draggable) << leisure.stat << " " << level;
            room_->RemoveMusician(&musician);
        }
        model_.stats[leisure.stat] = 0;
    }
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

// Nobody in front hides the drummer: a musician standing before the kit, at
// the drummer's side, has the head no higher than the kit's top, over which
// the drummer's head and shoulders show. (A singer once stood at the
// drummer's place in front and covered the drummer when both played.)
TEST_F(StudioBundle, NobodyInFrontOfTheKitHidesTheDrummer) {
    static constexpr float kFigureHeight = 50.0f, kFigureWidth = 40.0f;
    auto* kit = dynamic_cast<Tunemoor::SpriteNode*>(room_->FindNode("drums"));
    ASSERT_TRUE(kit != nullptr && kit->GetSpriteFrame() != nullptr);
    float quad[4];
    kit->GetQuadBounds(quad);
    const float top = kit->GetPosition().y - (quad[3] - quad[1]) * kit->GetAnchor().y;
    const Tunemoor::RoomLocation& seat = *room_->GetSlots().FindSlotList("drums")->front();
    for (const char* slot : {"bass", "decks", "guitar", "horns", "keys", "polish", "rapper", "singer",
                             "writing", "drum_pad", "idle", "couch", "anywhere"})
        for (const Tunemoor::RoomLocation* place : *room_->GetSlots().FindSlotList(slot)) {
            if (place == &seat || place->z <= seat.z || std::abs(place->x - seat.x) >= kFigureWidth) continue;
            EXPECT_GE(static_cast<float>(place->y) - kFigureHeight, top)
                << slot << " at " << place->x << "," << place->y << " stands in front of the drummer at "
                << seat.x << "," << seat.y << " with the head over the kit's top " << top;
        }
}

// The barks of the writer, the polisher, the drummer and the bather sit at
// fixed points of the screen. Each bubble's tail ends over the musician the
// room seats there (from a head's height over the head to the feet), and the
// "+N" score a worker shows over the head at a phase's end stays clear of
// the bubble's body. The placeholder bubble: a body 122 high and as wide as
// the frame, 17 over the frame's middle, the tail's tip at the frame's foot a
// tenth of its width in from the side (tools/placeholder-art).
TEST_F(StudioBundle, FixedBarksPointAtTheirMusiciansAndClearTheirScores) {
    static constexpr float kRoomTop = 128.0f;  // the room's rest: room y 128 is the screen's top
    static constexpr float kFigureHeight = 50.0f, kFigureHalfWidth = 32.0f;
    // The score's text, size 35 and tilted 15 degrees, around its point.
    static constexpr float kScoreHalfWidth = 34.0f, kScoreHalfHeight = 25.0f;
    const Gantry::SmartPtr<Gantry::SpriteFrame> frame = BubbleFrame();
    ASSERT_TRUE(frame);
    const float w = frame->fullSize[0], h = frame->fullSize[1];
    ASSERT_GT(h, 122.0f);
    model_.stats["recspalevel"] = 1;  // the spa bought
    struct Fixed {
        const char* who;
        uint32_t state;
        float x, y;    // the bubble's point on screen
        float mirror;  // -1: the tail on the right
        bool polish;   // the polisher's score leans right
    };
    for (const Fixed& fixed : {Fixed{"polisher", Tunemoor::kRolePolish, 287.0f, 146.0f, 1.0f, true},
                               Fixed{"writer", Tunemoor::kRoleWrite, 300.0f, 193.0f, -1.0f, false},
                               Fixed{"drummer", Tunemoor::kRoleDrums, 750.0f, 150.0f, 1.0f, false},
                               Fixed{"bather", Tunemoor::kRoleRecSpa, 700.0f, 320.0f, -1.0f, false}}) {
        MusicianHandle musician;
        const Tunemoor::RoomLocation* place = room_->AssignLocation(fixed.state, &musician);
        ASSERT_NE(place, nullptr) << fixed.who;
        const float feetX = static_cast<float>(place->x), feetY = static_cast<float>(place->y) - kRoomTop;
        const float tipX = fixed.x - fixed.mirror * (0.5f * w - 0.1f * w), tipY = fixed.y + 0.5f * h;
        EXPECT_LE(std::abs(tipX - feetX), kFigureHalfWidth)
            << fixed.who << ": the tail ends at x " << tipX << ", the musician stands at " << feetX;
        EXPECT_GE(tipY, feetY - 2.0f * kFigureHeight) << fixed.who << ": the tail ends high over the head";
        EXPECT_LE(tipY, feetY) << fixed.who << ": the tail ends under the feet";
        if (fixed.state == Tunemoor::kRoleRecSpa) continue;  // at leisure: no score
        const float bodyBottom = fixed.y - 17.0f + 61.0f, bodyLeft = fixed.x - 0.5f * w,
                    bodyRight = fixed.x + 0.5f * w;
        const float scoreX = feetX + (fixed.polish ? 64.0f : -40.0f), scoreY = feetY - 145.0f;
        const bool apart = scoreY - kScoreHalfHeight > bodyBottom || scoreX + kScoreHalfWidth < bodyLeft ||
                           scoreX - kScoreHalfWidth > bodyRight;
        EXPECT_TRUE(apart) << fixed.who << "'s score at " << scoreX << "," << scoreY
                           << " meets the bubble's body, its foot at " << bodyBottom;
    }
}

// At a phase's end every musician who worked shows a "+N" score over the
// head at once, tilted, at the same place from the feet (the polisher's
// leans the other way, further right). The places a band works at together
// keep those scores apart: in a recording the six parts of every genre's
// line-up (a part without a place of its own, a horn player or a part
// past the places of its instrument, where anyone may stand), in the
// writing the two writers, in the mixing the polisher.
TEST_F(StudioBundle, TheScoresOfABandWorkingTogetherStayApart) {
    // The score's text, size 35 and tilted 15 degrees, around its point.
    static constexpr float kScoreHalfWidth = 34.0f, kScoreHalfHeight = 25.0f;
    std::vector<std::vector<const char*>> phases = {{"write", "write2"}, {"polish"}};
    for (int g = 0; g < Tunemoor::GetGenreCount(); ++g) {
        std::vector<const char*> lineUp;
        for (int k = 2; k < Tunemoor::kGenreRoleSlots; ++k)
            lineUp.push_back(Tunemoor::GenreAt(g)->slots[k].role);
        phases.push_back(lineUp);
    }
    for (const std::vector<const char*>& activities : phases) {
        room_ = std::make_unique<StudioRoom>(Tunemoor::kStudioRoomFile, Tunemoor::kStudioNodesFile, &model_);
        std::vector<MusicianHandle> band(activities.size());
        struct Score {
            std::string who;
            float x, y;
        };
        std::vector<Score> scores;
        for (size_t i = 0; i < activities.size(); ++i) {
            const uint32_t state = MusicianRoleFlags::Parse(activities[i]);
            const Tunemoor::RoomLocation* place = room_->AssignLocation(state, &band[i]);
            ASSERT_NE(place, nullptr) << activities[i];
            const bool polish = (state & Tunemoor::kRolePolish) != 0;
            scores.push_back({std::string(activities[i]) + " at " + std::to_string(place->x) + "," +
                                  std::to_string(place->y),
                              static_cast<float>(place->x) + (polish ? 64.0f : -40.0f),
                              static_cast<float>(place->y) - 145.0f});
        }
        for (size_t i = 0; i < scores.size(); ++i)
            for (size_t j = i + 1; j < scores.size(); ++j)
                EXPECT_TRUE(std::abs(scores[i].x - scores[j].x) >= 2.0f * kScoreHalfWidth ||
                            std::abs(scores[i].y - scores[j].y) >= 2.0f * kScoreHalfHeight)
                    << "the scores of " << scores[i].who << " and " << scores[j].who << " overlap";
    }
}

// The points a worker brings rise over the head as icons, 32 across, from
// 130 over the feet to 190, and step up 50 for each newer one; each icon's
// "+N" (a box 50 by 45, outlined 2) stands 52 to its right and 4 up. The
// newest three rows, in screen points (the room's rest puts room y 128 at
// the screen's top).
struct RisingPoints {
    std::vector<Gantry::UIRect> icons, labels;
};

RisingPoints PointsOver(const Tunemoor::RoomLocation& place) {
    static constexpr float kRoomTop = 128.0f, kIconHalf = 16.0f, kLabelRight = 52.0f, kLabelLift = 4.0f,
                           kLabelHalfWide = 25.0f + 2.0f, kLabelHalfHigh = 22.5f + 2.0f;
    const float x = static_cast<float>(place.x), feet = static_cast<float>(place.y) - kRoomTop;
    RisingPoints points;
    for (int row = 0; row < 3; ++row) {
        const float y = feet - 190.0f - 50.0f * static_cast<float>(row);
        points.icons.push_back({x - kIconHalf, y - kIconHalf, x + kIconHalf, y + kIconHalf});
        const float lx = x + kLabelRight, ly = y - kLabelLift;
        points.labels.push_back(
            {lx - kLabelHalfWide, ly - kLabelHalfHigh, lx + kLabelHalfWide, ly + kLabelHalfHigh});
    }
    return points;
}

bool Meet(const Gantry::UIRect& a, const Gantry::UIRect& b) {
    return a.x0 < b.x1 && b.x0 < a.x1 && a.y0 < b.y1 && b.y0 < a.y1;
}

bool AnyMeet(const std::vector<Gantry::UIRect>& a, const std::vector<Gantry::UIRect>& b) {
    return std::any_of(a.begin(), a.end(), [&](const Gantry::UIRect& r) {
        return std::any_of(b.begin(), b.end(), [&](const Gantry::UIRect& s) { return Meet(r, s); });
    });
}

std::string PlaceName(const Tunemoor::RoomLocation& place) {
    return std::to_string(place.x) + "," + std::to_string(place.y);
}

// While the band records, the keys' and the drummer's barks sit at fixed
// points of the screen: the keys' bubble, its tail up, low on the left, the
// drummer's, its tail down, over the kit. Wherever the room may put a player
// of the recording (the activity's own places, then those where anyone may
// stand), neither bubble, as large as its pop-in draws it, hides the
// player's head or the newest three of the points rising over it; only the
// drummer's own points rise under the bubble that points at him. (The keys'
// bubble once hid the newest points of the whole front row.)
TEST_F(StudioBundle, TheFixedBubblesLeaveTheRecordingPlayersAndTheirPointsInView) {
    static constexpr float kRoomTop = 128.0f, kPopInScale = 1.1f;
    static constexpr float kFigureHeight = 50.0f, kFigureHalfWidth = 20.0f;
    // The placeholder bubbles' bodies, as wide as the frame: 122 high and 17
    // over the point with the tail below ("bubble_1"), 96 high around the
    // point with the tail above ("bubble_2").
    struct Fixed {
        const char* speaker;
        const char* frame;
        float x, y, bodyHigh, bodyShift;
        uint32_t role;
    };
    const Fixed bubbles[] = {
        {"the keys player", "bubble_2.png", 290.0f, 270.0f, 96.0f, 0.0f, Tunemoor::kRoleKeys},
        {"the drummer", "bubble_1.png", 750.0f, 150.0f, 122.0f, -17.0f, Tunemoor::kRoleDrums}};
    ASSERT_TRUE(BubbleFrame());
    std::vector<Gantry::UIRect> bodies;
    for (const Fixed& bubble : bubbles) {
        const auto frame = Gantry::SpriteFrameCache::GetInstance().GetSpriteFrame(bubble.frame);
        ASSERT_TRUE(frame) << bubble.frame;
        const float halfWide = 0.5f * frame->fullSize[0] * kPopInScale,
                    halfHigh = 0.5f * bubble.bodyHigh * kPopInScale,
                    middle = bubble.y + bubble.bodyShift * kPopInScale;
        bodies.push_back({bubble.x - halfWide, middle - halfHigh, bubble.x + halfWide, middle + halfHigh});
    }
    const Tunemoor::LocationList* anywhere = room_->GetSlots().FindActivityList(Tunemoor::kRoleAny);
    ASSERT_TRUE(anywhere != nullptr && !anywhere->empty());
    int checked = 0;
    for (const char* activity : {"singer", "guitar", "bass", "drums", "keys", "dj", "rapper", "horns"}) {
        const uint32_t role = MusicianRoleFlags::Parse(activity);
        std::vector<const Tunemoor::RoomLocation*> places(anywhere->begin(), anywhere->end());
        if (role != Tunemoor::kRoleHorns) {
            const Tunemoor::LocationList* own = room_->GetSlots().FindActivityList(role);
            ASSERT_TRUE(own != nullptr && !own->empty()) << activity;
            places.insert(places.end(), own->begin(), own->end());
        }
        for (const Tunemoor::RoomLocation* place : places) {
            const RisingPoints points = PointsOver(*place);
            const float x = static_cast<float>(place->x), feet = static_cast<float>(place->y) - kRoomTop;
            const Gantry::UIRect head{x - kFigureHalfWidth, feet - kFigureHeight, x + kFigureHalfWidth, feet};
            for (size_t b = 0; b < std::size(bubbles); ++b) {
                ++checked;
                EXPECT_FALSE(Meet(head, bodies[b]))
                    << "a " << activity << " player at " << PlaceName(*place) << ": " << bubbles[b].speaker
                    << "'s bubble hides the player";
                if (bubbles[b].role == role && role == Tunemoor::kRoleDrums) continue;
                EXPECT_FALSE(AnyMeet(points.icons, {bodies[b]}) || AnyMeet(points.labels, {bodies[b]}))
                    << "a " << activity << " player at " << PlaceName(*place) << ": the points rise under "
                    << bubbles[b].speaker << "'s bubble";
            }
        }
    }
    EXPECT_GT(checked, 20);
}

// While a song sells, its ticker lies along the window's left edge, over the
// studio: it slides in expanded, its plate from 25 past the edge to 375
// across, and folds after 2 s to a strip whose right end is 125 across; the
// tickers stand 100 apart from 132 down their area (at most three show),
// each 80 high, and the screen file places the area. Folded, no strip
// covers a player of a recording nor a musician at rest (head, energy bar
// and feet); sliding in, no ticker covers a player's energy bar, 70 to 58
// over the feet. (The decks at the line's left end stood under the first
// strip, the band rested on a couch under the second and third, and the
// first ticker slid in over the bars of the line's first players.)
TEST_F(StudioBundle, TheSalesTickersLeaveThePlayersAndTheRestingBandInView) {
    static constexpr float kRoomTop = 128.0f, kHalfWidth = 20.0f, kOverTheFeet = 70.0f, kBarFoot = 58.0f;
    static constexpr float kFoldedRight = 125.0f, kExpandedLeft = -25.0f, kExpandedRight = 375.0f;
    static constexpr float kFirst = 132.0f, kStep = 100.0f, kHigh = 80.0f;
    float areaTop = -1.0f;
    DataChecks::StartHeadlessUI();
    if (const auto screen = DataChecks::LoadScreenDefinition("mainscreen"))
        for (const auto& child : screen->children)
            if (std::string(child->id.CStr()) == "SongSalesTickersArea")
                if (const auto* values = child->FindValues<Gantry::Vector3>("position"))
                    values->ForEachValue(
                        [&](const Gantry::SkuEntry*, const Gantry::Vector3& v) { areaTop = v.y; });
    Gantry::UIManager::GetInstance().ResetForTests();
    ASSERT_GE(areaTop, 0.0f) << "no tickers' area in the hub's screen";

    struct Standing {
        std::string who;
        const Tunemoor::RoomLocation* place;
        bool plays;
    };
    std::vector<Standing> standing;
    const Tunemoor::LocationList* anywhere = room_->GetSlots().FindActivityList(Tunemoor::kRoleAny);
    ASSERT_TRUE(anywhere != nullptr && !anywhere->empty());
    for (const char* activity : {"singer", "guitar", "bass", "drums", "keys", "dj", "rapper", "horns"}) {
        std::vector<const Tunemoor::RoomLocation*> places(anywhere->begin(), anywhere->end());
        if (const auto* own = room_->GetSlots().FindActivityList(MusicianRoleFlags::Parse(activity)))
            places.insert(places.end(), own->begin(), own->end());
        for (const Tunemoor::RoomLocation* place : places)
            standing.push_back({std::string("a ") + activity + " player", place, true});
    }
    const Tunemoor::LocationList* resting = room_->GetSlots().FindActivityList(Tunemoor::kRoleIdle);
    ASSERT_TRUE(resting != nullptr && resting->size() >= 6u);
    for (const Tunemoor::RoomLocation* place : *resting)
        standing.push_back({"a musician at rest", place, false});

    for (const Standing& one : standing) {
        const float x = static_cast<float>(one.place->x), feet = static_cast<float>(one.place->y) - kRoomTop;
        const Gantry::UIRect figure{x - kHalfWidth, feet - kOverTheFeet, x + kHalfWidth, feet};
        const Gantry::UIRect bar{x - kHalfWidth, feet - kOverTheFeet, x + kHalfWidth, feet - kBarFoot};
        for (int i = 0; i < 3; ++i) {
            const float top = areaTop + kFirst + kStep * static_cast<float>(i);
            EXPECT_FALSE(Meet(figure, {-400.0f, top, kFoldedRight, top + kHigh}))
                << one.who << " at " << PlaceName(*one.place) << " stands under folded sales ticker "
                << i + 1;
            if (one.plays)
                EXPECT_FALSE(Meet(bar, {kExpandedLeft, top, kExpandedRight, top + kHigh}))
                    << "sales ticker " << i + 1 << ", sliding in, covers the energy bar of " << one.who
                    << " at " << PlaceName(*one.place);
        }
    }
}

// The points of a band recording together rise apart: in the line-up of
// every genre (its six parts, each player sent where the studio sends the
// part), no player's icons run into another's and no "+N" onto another's.
// (The decks, a row in front of the first singer, once raised their points
// exactly one step under the singer's, icon on icon.)
TEST_F(StudioBundle, ThePointsOfEveryGenresLineUpRiseApart) {
    for (int g = 0; g < Tunemoor::GetGenreCount(); ++g) {
        const Tunemoor::GenreRecord* genre = Tunemoor::GenreAt(g);
        ASSERT_NE(genre, nullptr) << g;
        struct Player {
            std::string who;
            RisingPoints points;
        };
        std::vector<Player> players;
        std::vector<MusicianHandle> band(Tunemoor::kGenreRoleSlots);
        // The first two parts are the writing and the polish.
        for (int k = 2; k < Tunemoor::kGenreRoleSlots; ++k) {
            const char* part = genre->slots[k].role;
            const Tunemoor::RoomLocation* place =
                room_->AssignLocation(MusicianRoleFlags::Parse(part), &band[static_cast<size_t>(k)]);
            ASSERT_NE(place, nullptr) << genre->name << ": " << part;
            players.push_back({std::string(part) + " at " + PlaceName(*place), PointsOver(*place)});
        }
        for (size_t i = 0; i < players.size(); ++i)
            for (size_t j = i + 1; j < players.size(); ++j) {
                EXPECT_FALSE(AnyMeet(players[i].points.icons, players[j].points.icons))
                    << genre->name << ": the icons of " << players[i].who << " and " << players[j].who
                    << " meet";
                EXPECT_FALSE(AnyMeet(players[i].points.labels, players[j].points.labels))
                    << genre->name << ": the \"+N\" of " << players[i].who << " and " << players[j].who
                    << " meet";
            }
        for (MusicianHandle& musician : band) room_->RemoveMusician(&musician);
    }
}

// A band at rest fills the couch and the idle places; a recording then gives
// its parts to some of them and the rest stay where they rest. Whoever is
// given which part, and however many sit out, no two musicians stand on one
// spot. (The idle places once lay on the spots of the second guitar and the
// keys: a musician resting there kept the place, a horn player too, and the
// guitarist or the keys player was sent onto the same spot.)
TEST_F(StudioBundle, NoTwoMusiciansShareASpotWhileTheBandRecords) {
    for (int g = 0; g < Tunemoor::GetGenreCount(); ++g) {
        const Tunemoor::GenreRecord* genre = Tunemoor::GenreAt(g);
        ASSERT_NE(genre, nullptr) << g;
        std::vector<const char*> parts;
        for (int k = 2; k < Tunemoor::kGenreRoleSlots; ++k)
            if (genre->slots[k].role != nullptr && *genre->slots[k].role != '\0')
                parts.push_back(genre->slots[k].role);
        for (size_t size = 1; size <= 6; ++size)
            for (size_t playing = 1; playing <= std::min(size, parts.size()); ++playing)
                for (size_t shift = 0; shift < size; ++shift) {
                    std::vector<MusicianHandle> band(size);
                    std::vector<std::string> who(size);
                    for (size_t i = 0; i < size; ++i) {
                        ASSERT_NE(room_->AssignLocation(MusicianRoleFlags::Parse("idle"), &band[i]), nullptr);
                        who[i] = "resting";
                    }
                    for (size_t p = 0; p < playing; ++p) {
                        const size_t i = (p + shift) % size;
                        const Tunemoor::RoomLocation* rest = room_->GetSlots().FindHeldLocation(&band[i]);
                        ASSERT_NE(rest, nullptr);
                        who[i] = std::string(parts[p]) + " (resting at " + PlaceName(*rest) + ")";
                        ASSERT_NE(room_->AssignLocation(MusicianRoleFlags::Parse(parts[p]), &band[i]),
                                  nullptr)
                            << genre->name << ": " << parts[p];
                    }
                    for (size_t i = 0; i < size; ++i)
                        for (size_t j = i + 1; j < size; ++j) {
                            const Tunemoor::RoomLocation* a = room_->GetSlots().FindHeldLocation(&band[i]);
                            const Tunemoor::RoomLocation* b = room_->GetSlots().FindHeldLocation(&band[j]);
                            ASSERT_TRUE(a != nullptr && b != nullptr);
                            // Two on the couch's first seat: a band larger than the places to rest.
                            if (who[i] == "resting" && who[j] == "resting") continue;
                            EXPECT_FALSE(a->x == b->x && a->y == b->y)
                                << genre->name << ", a band of " << size << " playing " << playing
                                << " parts: " << who[i] << " and " << who[j] << " both at " << PlaceName(*a);
                        }
                    for (MusicianHandle& musician : band) room_->RemoveMusician(&musician);
                }
    }
}

// The hub's round buttons along the bottom (the game controls' buttons and
// their ghosts, the home tab) where the screen file places them.
std::vector<std::pair<std::string, Gantry::UIRect>> HubRoundButtons() {
    std::vector<std::pair<std::string, Gantry::UIRect>> buttons;
    DataChecks::StartHeadlessUI();
    const std::unique_ptr<Gantry::ComponentDefinition> screen =
        DataChecks::LoadScreenDefinition("mainscreen");
    EXPECT_NE(screen, nullptr);
    auto first = [](const Gantry::ComponentDefinition& node, const char* name, auto fallback) {
        auto value = fallback;
        if (const auto* values = node.FindValues<decltype(fallback)>(name); values != nullptr) {
            bool taken = false;
            values->ForEachValue([&](const Gantry::SkuEntry*, const decltype(fallback)& v) {
                if (!taken) value = v;
                taken = true;
            });
        }
        return value;
    };
    std::function<void(const Gantry::ComponentDefinition&, const std::string&, float, float)> visit =
        [&](const Gantry::ComponentDefinition& node, const std::string& path, float x, float y) {
            for (const auto& child : node.children) {
                const std::string at = path + "." + child->id.CStr();
                const Gantry::Vector3 position = first(*child, "position", Gantry::Vector3{0.0f, 0.0f, 0.0f});
                const float left = x + position.x, top = y + position.y;
                const float w = first(*child, "width", 0.0f), h = first(*child, "height", 0.0f);
                const std::string type = child->typeName.CStr(), id = child->id.CStr();
                if (w > 0.0f && h > 0.0f && (type == "ComponentButtonPush" || id == "Ghost"))
                    buttons.emplace_back(at, Gantry::UIRect{left, top, left + w, top + h});
                visit(*child, at, left, top);
            }
        };
    if (screen)
        for (const auto& child : screen->children) {
            const std::string id = child->id.CStr();
            if (id != "GameControls" && id != "HomeButtonTab") continue;
            const Gantry::Vector3 at = first(*child, "position", Gantry::Vector3{0.0f, 0.0f, 0.0f});
            visit(*child, "." + id, at.x, at.y);
        }
    Gantry::UIManager::GetInstance().ResetForTests();
    return buttons;
}

// While the band records, a player's bark stands beside the player: below
// the feet (the decks' above) wherever its centre fits the scene's window
// for barks, else below on the right; the keys' and the drummer's at fixed
// points. Each bubble the recording may show, by its point and tail, for
// every place a player may be given (the activity's own places, then those
// where anyone may stand), with who says it from where. The placements read
// the bubble's frame as the last bark left it: w wide, each of the heights.
struct RecordingBark {
    std::string who;
    const Tunemoor::RoomLocation* place;
};
using RecordingBarks = std::map<std::tuple<float, float, int32_t>, RecordingBark>;

RecordingBarks RecordingBarksIn(const StudioRoom& room, float w, const std::vector<float>& heights) {
    static constexpr float kRoomTop = 128.0f;
    static constexpr float kFitTop = 100.0f, kFitBottom = 450.0f, kFitRight = 800.0f;
    RecordingBarks bubbles;
    struct Speaker {
        const char* activity;
        int32_t mask;                  // the placements the player's bark may take
        const Gantry::Vector2* fixed;  // or its fixed point, with its tail
        int32_t fixedTail;
    };
    static const Gantry::Vector2 kKeys{290.0f, 270.0f}, kDrums{750.0f, 150.0f};
    const Speaker speakers[] = {
        {"singer", 12, nullptr, 0},  {"singer2", 12, nullptr, 0}, {"singer3", 12, nullptr, 0},
        {"guitar", 12, nullptr, 0},  {"guitar2", 12, nullptr, 0}, {"guitar3", 12, nullptr, 0},
        {"bass", 12, nullptr, 0},    {"bass2", 12, nullptr, 0},   {"rapper", 12, nullptr, 0},
        {"rapper2", 12, nullptr, 0}, {"horns", 12, nullptr, 0},   {"horns2", 12, nullptr, 0},
        {"dj", 3, nullptr, 0},       {"dj2", 3, nullptr, 0},      {"keys", 0, &kKeys, 4},
        {"drums", 0, &kDrums, 1}};
    const Tunemoor::LocationList* anywhere = room.GetSlots().FindActivityList(Tunemoor::kRoleAny);
    EXPECT_TRUE(anywhere != nullptr && !anywhere->empty());
    if (anywhere == nullptr) return bubbles;
    for (const Speaker& speaker : speakers) {
        const uint32_t state = MusicianRoleFlags::Parse(speaker.activity);
        std::vector<const Tunemoor::RoomLocation*> places(anywhere->begin(), anywhere->end());
        if ((state & Tunemoor::kRoleHorns) == 0) {
            const Tunemoor::LocationList* own =
                room.GetSlots().FindActivityList(state & ~(Tunemoor::kRoleSecond | Tunemoor::kRoleThird));
            EXPECT_TRUE(own != nullptr && !own->empty()) << speaker.activity;
            if (own != nullptr) places.insert(places.end(), own->begin(), own->end());
        }
        for (const Tunemoor::RoomLocation* place : places)
            for (const float h : heights) {
                const Gantry::Vector2 a{static_cast<float>(place->x),
                                        static_cast<float>(place->y) - kRoomTop};
                Gantry::Vector2 at;
                int32_t tail = 0;
                if (speaker.fixed != nullptr) {
                    at = *speaker.fixed, tail = speaker.fixedTail;
                } else {
                    const Gantry::Vector2 placements[4] = {
                        {a.x + (w * 0.5f + 0.5f) - 25.0f, a.y - (h * 0.5f - 0.5f) - 100.0f},
                        {a.x - (w * 0.5f - 0.5f) + 25.0f, a.y - (h * 0.5f - 0.5f) - 100.0f},
                        {a.x - (w * 0.5f + 0.5f) + 25.0f, a.y + 55.0f},
                        {a.x + (w * 0.5f + 0.5f) - 25.0f, a.y + 55.0f}};
                    int32_t chosen = 3;
                    for (int32_t i = 0; i < 4; ++i) {
                        const Gantry::Vector2& c = placements[i];
                        if ((speaker.mask & (1 << i)) != 0 && c.y > kFitTop && c.y < kFitBottom &&
                            c.x < kFitRight) {
                            chosen = i;
                            break;
                        }
                    }
                    at = placements[chosen], tail = 1 << chosen;
                }
                bubbles.emplace(
                    std::make_tuple(at.x, at.y, tail),
                    RecordingBark{std::string(speaker.activity) + " at " + PlaceName(*place), place});
            }
    }
    return bubbles;
}

// The same, for the bubble's frame as the bubble shows it with each of the
// two tails the recording's barks take: the placements read the frame as the
// last bark left it.
RecordingBarks RecordingBarksIn(const StudioRoom& room, Tunemoor::SpeechBubbleNode& bubble) {
    std::vector<float> heights;
    for (const int32_t tail : {1, 8}) {
        bubble.SetTailType(tail);
        bubble.Show();
        const float* rect = bubble.GetContentRect();
        heights.push_back(rect[3] - rect[1]);
    }
    const float w = bubble.GetContentRect()[2] - bubble.GetContentRect()[0];
    return RecordingBarksIn(room, w, heights);
}

// Which player speaks and which line is drawn at random, and after a
// restart the draw falls differently: so every recording bark with every
// line the recording can say keeps its text, as large as the bubble's
// pop-in draws it, clear of the hub's round buttons. (A restart once drew
// "Here we go!" under a round button.)
TEST_F(StudioBundle, NoRecordingBarkMeetsTheHubsRoundButtons) {
    static constexpr float kPopInScale = 1.1f;
    const auto buttons = HubRoundButtons();
    ASSERT_GE(buttons.size(), 8u);
    ASSERT_TRUE(BubbleFrame());
    Tunemoor::SpeechBubbleNode::LoadFont();
    std::vector<std::string> lines = {"Here we go! Our first recording session!",
                                      "I can't believe we're actually doing this!", "Sounding pretty good!",
                                      "Agreed! Keep it together."};
    {
        std::ifstream in(TUNEMOOR_SOURCE_DIR "/data/stringtables/translations.txt");
        const std::regex entry(
            R"(^bark(RecordingGood|RecordingBad|RecordingFun|EnergyDrink)_[0-9]+\t[^\t]+\t(.*)$)");
        for (std::string line; std::getline(in, line);) {
            std::smatch m;
            if (std::regex_match(line, m, entry)) lines.push_back(m[2]);
        }
    }
    ASSERT_GE(lines.size(), 44u) << "the recording's bark lines are missing from the table";

    Gantry::SmartPtr<Tunemoor::SpeechBubbleNode> bubble(new Tunemoor::SpeechBubbleNode());
    const RecordingBarks bubbles = RecordingBarksIn(*room_, *bubble);
    for (const auto& [where, bark] : bubbles) {
        const std::string& who = bark.who;
        const auto [x, y, tail] = where;
        std::string met;
        for (const std::string& line : lines) {
            bubble->SetPosition({x, y});
            bubble->SetText(line.c_str());
            bubble->SetTailType(tail);
            bubble->Show();
            Tunemoor::LabelNode* label = bubble->GetLabel();
            Gantry::TextBlock* block = label->GetTextBlock();
            ASSERT_NE(block, nullptr);
            block->Update();
            ASSERT_GT(block->GetLineCount(), 0u) << line;
            // The label's box and its lines around the label's point, at the pop-in's largest.
            const float* box = label->GetContentRect();
            const float linesHigh = block->GetFirstLineHeight() +
                                    block->GetLineHeight() * static_cast<float>(block->GetLineCount() - 1);
            const float halfWide = 0.5f * (box[2] - box[0]) * kPopInScale;
            const float halfHigh = 0.5f * std::max(box[3] - box[1], linesHigh) * kPopInScale;
            const float middle = y + label->GetPosition().y * kPopInScale;
            const Gantry::UIRect text{x - halfWide, middle - halfHigh, x + halfWide, middle + halfHigh};
            for (const auto& [path, button] : buttons)
                if (met.empty() && !(text.x1 <= button.x0 || text.x0 >= button.x1 || text.y1 <= button.y0 ||
                                     text.y0 >= button.y1))
                    met = "\"" + line + "\" drawn " + std::to_string(text.x0) + "," +
                          std::to_string(text.y0) + " to " + std::to_string(text.x1) + "," +
                          std::to_string(text.y1) + " under " + path;
        }
        EXPECT_TRUE(met.empty()) << who << ": " << met;
    }
    EXPECT_GT(bubbles.size(), 10u);
}

// A tapped musician's name stands under the feet, centred under the
// musician, in the menu's name box (the "ContextualMenu" screen file); the
// menu's point is the figure's middle, kept at most 480 down. Wherever the
// room rests a musician (the couch, the idle places, the arcade, the spa),
// the figure stands clear of the hub's round buttons and the longest name
// reads whole inside the window and clear of them. (Resting on the couch at
// the window's left edge, "Goliath Hairjaw" lost its first letters, and a
// musician resting in front of the couch stood behind the round buttons.)
TEST_F(StudioBundle, ARestingMusicianAndItsNameStayInViewClearOfTheRoundButtons) {
    static constexpr float kRoomTop = 128.0f, kHalfWidth = 20.0f, kOverTheFeet = 70.0f, kMiddle = 32.0f;
    static constexpr float kMaxPanelY = 480.0f, kScreenWidth = 960.0f;
    const auto buttons = HubRoundButtons();
    ASSERT_GE(buttons.size(), 8u);
    Gantry::Vector3 namePosition{0.0f, 0.0f, 0.0f};
    float nameHigh = 0.0f, nameSize = 0.0f;
    DataChecks::StartHeadlessUI();
    {
        const auto screen = DataChecks::LoadScreenDefinition("ContextualMenu");
        ASSERT_NE(screen, nullptr);
        std::function<const Gantry::ComponentDefinition*(const Gantry::ComponentDefinition&)> find =
            [&](const Gantry::ComponentDefinition& node) -> const Gantry::ComponentDefinition* {
            if (std::string(node.id.CStr()) == "MusicianName") return &node;
            for (const auto& child : node.children)
                if (const auto* found = find(*child)) return found;
            return nullptr;
        };
        const Gantry::ComponentDefinition* name = find(*screen);
        ASSERT_NE(name, nullptr);
        auto take = [&](const char* property, auto* out) {
            if (const auto* values = name->FindValues<std::remove_pointer_t<decltype(out)>>(property))
                values->ForEachValue([&](const Gantry::SkuEntry*, const auto& v) { *out = v; });
        };
        take("position", &namePosition);
        take("height", &nameHigh);
        take("fontSize", &nameSize);
    }
    Gantry::UIManager::GetInstance().ResetForTests();
    ASSERT_GT(nameHigh, 0.0f);
    ASSERT_GT(nameSize, 0.0f);
    ASSERT_TRUE(Gantry::FontManager::GetInstance().Init(1.0f, 1.0f, 1, false));
    Gantry::Font* font =
        Gantry::FontManager::GetInstance().GetOrCreateFont(Tunemoor::GameUIStartup::kDefaultFont);
    ASSERT_TRUE(font != nullptr && font->IsLoaded());
    float widest = 0.0f;
    std::string longest;
    for (int i = 0; i < Tunemoor::kMusicianCount; ++i) {
        Gantry::AsciiString line(Tunemoor::GetMusicianTable()[i].name.c_str()), rest;
        float wide = 0.0f;
        bool forced = false;
        int count = 0;
        Gantry::TakeLine(*font, line, rest, nameSize, 1, 10000.0f, &wide, &forced, &count);
        if (wide > widest) widest = wide, longest = Tunemoor::GetMusicianTable()[i].name;
    }
    Gantry::FontManager::GetInstance().Shutdown();
    ASSERT_GT(widest, 0.0f);

    const uint32_t resting[] = {Tunemoor::kRoleIdle, MusicianRoleFlags::Parse("rec_spa"),
                                MusicianRoleFlags::Parse("rec_video_game")};
    std::set<const Tunemoor::RoomLocation*> places;
    for (const auto& [slot, list] : room_->GetSlots().GetSlotLists())
        for (const Tunemoor::RoomLocation* place : *list) {
            if (std::find(std::begin(resting), std::end(resting), place->GetActivity()) ==
                    std::end(resting) ||
                !places.insert(place).second)
                continue;
            const std::string where = slot + " at " + PlaceName(*place);
            const float x = static_cast<float>(place->x), feet = static_cast<float>(place->y) - kRoomTop;
            const Gantry::UIRect figure{x - kHalfWidth, feet - kOverTheFeet, x + kHalfWidth, feet};
            const float y = std::min(feet - kMiddle, kMaxPanelY) + namePosition.y;
            const Gantry::UIRect name{x - widest * 0.5f, y, x + widest * 0.5f, y + nameHigh};
            EXPECT_GE(name.x0, 0.0f) << "\"" << longest << "\" runs past the left edge, " << where;
            EXPECT_LE(name.x1, kScreenWidth) << "\"" << longest << "\" runs past the right edge, " << where;
            for (const auto& [path, button] : buttons) {
                EXPECT_FALSE(Meet(figure, button)) << "a musician " << where << " stands behind " << path;
                EXPECT_FALSE(Meet(name, button))
                    << "the name of a musician " << where << " runs under " << path;
            }
        }
    EXPECT_GE(places.size(), 12u);  // the couch, the idle places, three arcades and three spas
}

// A recording bark, as large as its pop-in draws it, leaves every other
// player of the recording mostly in view: at most two fifths of a figure
// under the bubble's body. The body is as wide as the frame: 122 high and
// 17 over the point with the tail below ("bubble_1", the barks above the
// feet), 96 high around the point with the tail above ("bubble_2", the
// barks below the feet). (The decks' bark, above and right of the decks in
// front of the line, once covered the drummer and the keys.)
TEST_F(StudioBundle, NoRecordingBarkHidesAnotherPlayer) {
    static constexpr float kRoomTop = 128.0f, kPopInScale = 1.1f, kMostHidden = 0.4f;
    static constexpr float kFigureHeight = 50.0f, kFigureHalfWidth = 20.0f;
    ASSERT_TRUE(BubbleFrame());
    Gantry::SmartPtr<Tunemoor::SpeechBubbleNode> bubble(new Tunemoor::SpeechBubbleNode());
    const RecordingBarks bubbles = RecordingBarksIn(*room_, *bubble);
    ASSERT_GT(bubbles.size(), 10u);
    // Every place a player of the recording may be given.
    std::vector<const Tunemoor::RoomLocation*> players;
    for (const uint32_t role :
         {Tunemoor::kRoleAny, Tunemoor::kRoleSinger, Tunemoor::kRoleGuitar, Tunemoor::kRoleBass,
          Tunemoor::kRoleDrums, Tunemoor::kRoleKeys, Tunemoor::kRoleDj, Tunemoor::kRoleRapper})
        if (const Tunemoor::LocationList* list = room_->GetSlots().FindActivityList(role); list != nullptr)
            players.insert(players.end(), list->begin(), list->end());
    for (const auto& [where, bark] : bubbles) {
        const auto [x, y, tail] = where;
        const bool tailBelow = tail == 1 || tail == 2;
        const auto frame = Gantry::SpriteFrameCache::GetInstance().GetSpriteFrame(tailBelow ? "bubble_1.png"
                                                                                            : "bubble_2.png");
        ASSERT_TRUE(frame);
        const float halfWide = 0.5f * frame->fullSize[0] * kPopInScale,
                    halfHigh = 0.5f * (tailBelow ? 122.0f : 96.0f) * kPopInScale,
                    middle = y + (tailBelow ? -17.0f : 0.0f) * kPopInScale;
        const Gantry::UIRect body{x - halfWide, middle - halfHigh, x + halfWide, middle + halfHigh};
        for (const Tunemoor::RoomLocation* player : players) {
            if (player->x == bark.place->x && player->y == bark.place->y) continue;
            const float px = static_cast<float>(player->x), feet = static_cast<float>(player->y) - kRoomTop;
            const float across =
                std::min(body.x1, px + kFigureHalfWidth) - std::max(body.x0, px - kFigureHalfWidth);
            const float down = std::min(body.y1, feet) - std::max(body.y0, feet - kFigureHeight);
            const float hidden = across > 0.0f && down > 0.0f
                                     ? across * down / (2.0f * kFigureHalfWidth * kFigureHeight)
                                     : 0.0f;
            EXPECT_LE(hidden, kMostHidden)
                << bark.who << ": the bark hides " << static_cast<int>(hidden * 100.0f)
                << "% of the player at " << PlaceName(*player);
        }
    }
}

// Every work place has a cable: the points its musician brings run along it
// as sparks from the musician's feet to the hub's attribute counters at the
// bottom right. The sparks' layer stands 480 left of the room and 2 down.
// The places where anyone may stand count: a horn player plays at the first
// free one.
TEST_F(StudioBundle, EveryWorkPlaceHasACableToTheCounters) {
    static constexpr float kLayerX = -480.0f, kLayerY = 2.0f;
    for (const char* slot : {"anywhere", "bass", "decks", "drums", "guitar", "horns", "keys", "polish",
                             "rapper", "singer", "writing"})
        for (const Tunemoor::RoomLocation* place : *room_->GetSlots().FindSlotList(slot)) {
            ASSERT_NE(place->path.Get(), nullptr) << slot << " at " << place->x << "," << place->y;
            const std::vector<Gantry::Vector2>& points = place->path->GetPoints();
            ASSERT_GE(points.size(), 2u) << slot;
            EXPECT_GT(place->path->GetTotalLength(), 0) << slot;
            const Gantry::Vector2 from = points.front(), to = points.back();
            EXPECT_NEAR(from.x + kLayerX, place->x, 1.0f) << slot << ": the cable starts away from the feet";
            EXPECT_NEAR(from.y + kLayerY, place->y, 1.0f) << slot << ": the cable starts away from the feet";
            // The counters' row: the room's foot is 768.
            EXPECT_GT(to.x + kLayerX, 600.0f) << slot;
            EXPECT_GT(to.y + kLayerY, 700.0f) << slot;
            EXPECT_LT(to.y + kLayerY, 768.0f) << slot;
        }
}

// The solo's close-up scales the room 1.3 about the soloist, who comes to
// stand 38 under the window's middle: wherever a part is played, the back
// wall and the floor still reach every edge of the window, so the red the
// window is cleared to never shows beside the room. (The floor was exactly
// the window's width: a close-up on the drummer showed red down the right.)
TEST_F(StudioBundle, TheSolosCloseUpKeepsTheRoomToEveryEdgeOfTheWindow) {
    static constexpr float kWidth = 960.0f, kHeight = 640.0f, kZoom = 1.3f, kLift = 38.0f;
    struct Backdrop {
        const char* id;
        float x0, y0, x1, y1;
    };
    std::vector<Backdrop> backdrops;
    for (const char* id : {"walls", "studio_floor"}) {
        auto* node = dynamic_cast<Tunemoor::SpriteNode*>(room_->FindNode(id));
        ASSERT_TRUE(node != nullptr && node->GetSpriteFrame() != nullptr) << id;
        const float* size = node->GetSpriteFrame()->fullSize;
        const float w = size[0] * node->GetScaleX(), h = size[1] * node->GetScaleY();
        const Gantry::Vector2 at = node->GetPosition(), anchor = node->GetAnchor();
        backdrops.push_back({id, at.x - w * anchor.x, at.y - h * anchor.y, at.x + w * (1.0f - anchor.x),
                             at.y + h * (1.0f - anchor.y)});
    }
    // Edge to edge, wall and floor left a seam of the clear colour in a
    // close-up (the zoom puts their shared edge between two pixel rows).
    ASSERT_EQ(backdrops.size(), 2u);
    EXPECT_GE(backdrops[0].y1 - backdrops[1].y0, 1.0f)
        << "the wall ends at " << backdrops[0].y1 << ", the floor starts at " << backdrops[1].y0;
    const Gantry::Vector2 root{room_->GetRoot()->GetPosition().x, Tunemoor::kRoomRestY};
    // A window point seen through the close-up on feet at (x, y), as a room
    // point; without a soloist, the room at rest.
    auto covered = [&](float sx, float sy, const Tunemoor::RoomLocation* soloist) {
        float zoom = 1.0f, tx = 0.0f, ty = 0.0f;
        if (soloist != nullptr) {
            const float ax = static_cast<float>(soloist->x) + root.x,
                        ay = static_cast<float>(soloist->y) + root.y;
            zoom = kZoom;
            tx = kWidth * 0.5f - ax * kZoom;
            ty = kHeight * 0.5f - ay * kZoom + kLift;
        }
        const float rx = (sx - tx) / zoom - root.x, ry = (sy - ty) / zoom - root.y;
        return std::any_of(backdrops.begin(), backdrops.end(), [&](const Backdrop& b) {
            return rx >= b.x0 && rx <= b.x1 && ry >= b.y0 && ry <= b.y1;
        });
    };
    auto expectEdgesCovered = [&](const Tunemoor::RoomLocation* soloist, const std::string& what) {
        for (float t = 0.0f; t <= 1.0f; t += 1.0f / 32.0f) {
            for (const float sx : {0.0f, kWidth})
                EXPECT_TRUE(covered(sx, t * kHeight, soloist))
                    << what << ": red at the window's point " << sx << "," << t * kHeight;
            for (const float sy : {0.0f, kHeight})
                EXPECT_TRUE(covered(t * kWidth, sy, soloist))
                    << what << ": red at the window's point " << t * kWidth << "," << sy;
        }
    };
    expectEdgesCovered(nullptr, "the room at rest");
    for (const char* slot : {"bass", "decks", "drums", "guitar", "horns", "keys", "rapper", "singer"})
        for (const Tunemoor::RoomLocation* place : *room_->GetSlots().FindSlotList(slot))
            expectEdgesCovered(place, std::string("a solo of ") + slot + " at " + std::to_string(place->x));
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
