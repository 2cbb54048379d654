#include <gtest/gtest.h>

#include <string>

#include "Source/Game/Model/BandModel.h"
#include "StudioRoomFixture.h"

namespace Tunemoor {
namespace {

class RoomSlotsTest : public StudioRoomTestBase {
protected:
    RoomSlots& Slots() { return room->GetSlots(); }
    const LocationList& List(uint32_t flags) {
        const LocationList* list = Slots().FindActivityList(flags);
        EXPECT_NE(list, nullptr) << flags;
        static const LocationList none;
        return list != nullptr ? *list : none;
    }
    MusicianHandle a, b, c;
};

TEST_F(RoomSlotsTest, SlotsAreReadInNameOrderAndShareTheirFirstList) {
    // "b" comes first in the file but is read after "a".
    Load("{}", R"({"slots": {
        "b": { "locations": [ {"x": 2, "y": 20} ], "actions": ["keys"] },
        "a": { "locations": [ {"x": 1, "y": 10, "z": 3} ], "actions": ["keys", "prac_keys"] }
    }})");
    const LocationList& keys = List(kRoleKeys);
    ASSERT_EQ(keys.size(), 2u);
    EXPECT_EQ(keys[0]->x, 1);
    EXPECT_EQ(keys[1]->x, 2);
    // Kept as the game has it: practice borrows the first slot's list, so b shows up there too.
    EXPECT_EQ(&List(kRolePractice | kRoleKeys), &keys);
    EXPECT_EQ(keys[0]->activities, (std::set<uint32_t>{kRoleKeys, kRolePractice | kRoleKeys}));
    EXPECT_EQ(keys[1]->activities, std::set<uint32_t>{kRoleKeys});
    EXPECT_EQ(keys[0]->z, 3);
    EXPECT_EQ(keys[1]->z, 20);  // z defaults to y
}

TEST_F(RoomSlotsTest, AGuitarSlotServesTheGuitarAndNeverTheDecks) {
    EXPECT_EQ(MusicianRoleFlags::Parse("guitar"), kRoleGuitar);
    EXPECT_EQ(MusicianRoleFlags::Parse("prac_guitar"), kRolePractice | kRoleGuitar);
    Load("{}", ReadStudioFixture("nodes_tiny.json"));
    const RoomLocation* guitar = Slots().FindSlotList("guitar")->front();
    EXPECT_EQ(room->AssignLocation(kRoleGuitar, &a), guitar);
    EXPECT_EQ(Slots().FindActivityList(kRoleDj), nullptr);
    const RoomLocation* decks = room->AssignLocation(kRoleDj, &b);
    ASSERT_NE(decks, nullptr);
    EXPECT_EQ(decks->x, 300);  // the "any" corner
}

// The spa and arcade activities carry the force bit in their own flags: their
// lists are found with it, and a held place is taken over.
TEST_F(RoomSlotsTest, MusiciansSentToTheSpaOrArcadeGetThosePlaces) {
    Load("{}", R"({"slots": {
        "any":    { "locations": [ {"x": 1}, {"x": 2}, {"x": 3} ], "actions": ["idle", "any"] },
        "arcade": { "locations": [ {"x": 880} ], "actions": ["rec_video_game"] },
        "spa":    { "locations": [ {"x": 90} ], "actions": ["rec_spa"] }
    }})");
    ASSERT_NE((kRoleRecSpa & kForceLocation), 0u);
    ASSERT_NE((kRoleRecVideoGame & kForceLocation), 0u);
    EXPECT_EQ(room->AssignLocation(kRoleRecSpa, &a)->x, 90);
    EXPECT_EQ(room->AssignLocation(kRoleRecVideoGame, &b)->x, 880);
    // Asked again, each keeps its place; a second bather takes the spa over.
    EXPECT_EQ(room->AssignLocation(kRoleRecSpa, &a)->x, 90);
    EXPECT_EQ(room->AssignLocation(kRoleRecSpa, &c)->x, 90);
    EXPECT_EQ(Slots().FindActivityList(kRoleRecSpa)->front()->occupant, &c);
}

TEST_F(RoomSlotsTest, RequestsSearchTheListsTheGameExpects) {
    Load("{}", R"({"slots": {
        "any":    { "locations": [ {"x": 1}, {"x": 2} ], "actions": ["idle", "any"] },
        "guitar": { "locations": [ {"x": 10}, {"x": 11} ], "actions": ["guitar", "guitar2"] },
        "horns":  { "locations": [ {"x": 20} ], "actions": ["horns"] }
    }})");
    struct Case {
        uint32_t flags;
        int32_t firstX;  // the location given to a musician when the room is empty
    };
    const Case cases[] = {
        {kRolePractice | kRoleGuitar, 10},
        {kRolePractice | kRoleHorns, 20},
        {kRoleHorns, 1},
        {kRoleSecond | kRoleGuitar, 10},
        {kRoleGuitar, 10},
        {kRoleIdle, 1},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.flags);
        room->ClearOccupants();
        ASSERT_NE(room->AssignLocation(test.flags, &a), nullptr);
        EXPECT_EQ(room->AssignLocation(test.flags, &a)->x, test.firstX);
    }
    // Practice takes the first place whether it is held or not; play takes the next free one.
    room->ClearOccupants();
    EXPECT_EQ(room->AssignLocation(kRoleGuitar, &a)->x, 10);
    EXPECT_EQ(room->AssignLocation(kRolePractice | kRoleGuitar, &b)->x, 10);
    EXPECT_EQ(room->AssignLocation(kRoleGuitar, &c)->x, 11);
    // A holder whose place serves the wanted activity keeps it.
    EXPECT_EQ(room->AssignLocation(kRoleSecond | kRoleGuitar, &c)->x, 11);
    // Horns go to a free "any" place.
    room->ClearOccupants();
    EXPECT_EQ(room->AssignLocation(kRoleIdle, &a)->x, 1);
    EXPECT_EQ(room->AssignLocation(kRoleHorns, &b)->x, 2);
}

TEST_F(RoomSlotsTest, AnActivityWithoutPlacesFindsNoneAndFreesTheOldPlace) {
    Load("{}", R"({"slots": { "keys": { "locations": [ {"x": 5} ], "actions": ["keys"] } }})");
    RoomLocation* keys = room->AssignLocation(kRoleKeys, &a);
    ASSERT_NE(keys, nullptr);
    EXPECT_EQ(room->AssignLocation(kRoleDrums, &a), nullptr);
    EXPECT_EQ(keys->occupant, nullptr);
    EXPECT_EQ(Slots().FindHeldLocation(&a), nullptr);
    EXPECT_EQ(room->AssignLocation(kRoleKeys, &b), keys);

    Load("{}", "{}");
    EXPECT_EQ(room->AssignLocation(kRoleKeys, &a), nullptr);
    room->RemoveMusician(&a);  // no idle list: nothing to scan
}

// A place taken over (practice, or by force) is freed by whichever of its
// holders leaves it: the next musician sent there gets it.
TEST_F(RoomSlotsTest, ALeavingMusicianFreesHisPlaceEvenWhenTakenOver) {
    Load("{}", ReadStudioFixture("nodes_tiny.json"));
    RoomLocation* first = Slots().FindSlotList("guitar")->front();
    EXPECT_EQ(room->AssignLocation(kRoleGuitar, &a), first);
    EXPECT_EQ(room->AssignLocation(kRolePractice | kRoleGuitar, &b), first);
    EXPECT_EQ(first->occupant, &b);
    EXPECT_EQ(room->AssignLocation(kRoleIdle, &a)->x, 300);
    EXPECT_EQ(first->occupant, nullptr);
    EXPECT_EQ(Slots().FindHeldLocation(&b), first);
    EXPECT_EQ(room->AssignLocation(kRoleGuitar, &c), first);
    room->RemoveMusician(&b);
    EXPECT_EQ(first->occupant, nullptr);
    EXPECT_EQ(Slots().FindHeldLocation(&b), nullptr);
    // Leaving the band frees a held place the same way.
    room->ClearOccupants();
    room->AssignLocation(kRoleGuitar, &a);
    room->AssignLocation(kRolePractice | kRoleGuitar, &c);
    room->RemoveMusician(&a);
    EXPECT_EQ(first->occupant, nullptr);
    EXPECT_EQ(Slots().FindHeldLocation(&a), nullptr);
}

// Players with no places of their own stand where anyone may, each on a
// place of his own: the places their fellows left are free again (a place's
// occupant is whom its work is credited to).
TEST_F(RoomSlotsTest, PlayersOfARecordingEachGetAPlaceOfTheirOwn) {
    Load("{}", R"({"slots": {
        "idle":   { "locations": [ {"x": 1}, {"x": 2}, {"x": 3} ], "actions": ["idle", "any"] },
        "singer": { "locations": [ {"x": 10} ], "actions": ["singer"] }
    }})");
    for (MusicianHandle* m : {&a, &b, &c}) room->AssignLocation(kRoleIdle, m);
    EXPECT_EQ(room->AssignLocation(kRoleSinger, &a)->x, 10);
    const RoomLocation* bass = room->AssignLocation(kRoleBass, &b);
    const RoomLocation* drums = room->AssignLocation(kRoleDrums, &c);
    ASSERT_TRUE(bass != nullptr && drums != nullptr);
    EXPECT_EQ(bass->x, 1);
    EXPECT_EQ(drums->x, 2);
    EXPECT_EQ(bass->occupant, &b);
    EXPECT_EQ(drums->occupant, &c);
}

TEST_F(RoomSlotsTest, RequirementsCompareTheStatisticForEquality) {
    Load("{}", ReadStudioFixture("nodes_tiny.json"));
    const RoomLocation* arcade = Slots().FindSlotList("arcade")->front();
    const RoomLocation* idle = Slots().FindSlotList("idle")->front();
    EXPECT_EQ(arcade->requirement.name, "arcade");
    EXPECT_EQ(arcade->requirement.value, 2);
    const std::pair<int32_t, bool> cases[] = {{2, true}, {3, false}, {0, false}};
    for (const auto& [value, met] : cases) {
        model.stats["arcade"] = value;
        EXPECT_EQ(arcade->requirement.IsMet(model), met) << value;
        EXPECT_TRUE(idle->requirement.IsMet(model));
    }
    ASSERT_TRUE(idle->path);
    EXPECT_EQ(idle->path->GetPoints().size(), 2u);
}

TEST_F(RoomSlotsTest, DropsHitDynamicSpritesByTheirBoxes) {
    AddFrame("arcade_cab.png", 20, 10);
    AddFrame("pad.png", 20, 10);
    const std::string nodes = R"({"slots": {
        "arcade": { "is_dynamic": true, "locations": [ {"x": 880, "y": 230, "sprite": "arcade"} ],
                    "actions": ["rec_video_game"] },
        "pad":    { "is_dynamic": true, "requirement": {"id": "practice_mode", "value": "1"},
                    "locations": [ {"x": 90, "y": 90, "sprite": "practice_pad"} ], "actions": ["prac_drums"] },
        "stiff":  { "is_dynamic": true, "draggable": false, "locations": [ {"x": 5, "y": 5, "sprite": "keys"} ],
                    "actions": ["rec_spa"] }
    }})";
    Load(ReadStudioFixture("room_tiny.json"), nodes);
    room->GetRoot()->UpdateTransform();
    for (const auto& child : room->GetRoot()->GetChildren()) child->UpdateTransform();
    // The arcade sprite spans x 870..890, y 225..235.
    Gantry::Vector2 point{880, 230};
    EXPECT_EQ(room->FindDropPosition(point, false), kRoleRecVideoGame);
    EXPECT_FLOAT_EQ(point.x, 880);
    Gantry::Vector2 edge{869, 230};  // box minX = px + 1: not a hit
    EXPECT_EQ(room->FindDropLocation(edge, false), nullptr);
    EXPECT_NE(room->FindDropLocation({915, 160}, true), nullptr);
    EXPECT_EQ(room->FindDropLocation({640, 240}, false), nullptr);  // not draggable

    struct Case {
        uint32_t phase;
        int32_t tutorial, practiceMode;
        bool found;
    };
    const Case cases[] = {
        {16, 13, 1, true}, {16, 20, 1, true}, {16, 12, 1, false}, {1024, 13, 1, false}, {16, 13, 0, false}};
    for (const Case& c : cases) {
        model.phase = c.phase;
        model.stats["tutorial"] = c.tutorial;
        model.stats["practice_mode"] = c.practiceMode;
        EXPECT_EQ(room->FindDropLocation({100, 100}, false) != nullptr, c.found)
            << c.phase << " " << c.tutorial << " " << c.practiceMode;
    }
}

TEST_F(RoomSlotsTest, RequirementSpritesFollowTheirStatisticsAndGlowOnceBought) {
    AddFrame("arcade_cab.png");
    AddFrame("arcade_glow.png");
    AddFrame("pad.png");
    const std::string nodes = R"({"slots": {
        "arcade": { "is_dynamic": true, "requirement": {"id": "arcade"},
                    "locations": [ {"x": 880, "y": 230, "sprite": "arcade"} ], "actions": ["rec_video_game"] },
        "pad":    { "is_dynamic": true, "requirement": {"id": "practice_mode"},
                    "locations": [ {"x": 90, "y": 90, "sprite": "practice_pad"} ], "actions": ["prac_drums"] },
        "spa":    { "is_dynamic": true, "requirement": {"id": "recspalevel", "value": "1"},
                    "locations": [ {"x": 1, "y": 1} ], "actions": ["rec_spa"] }
    }})";
    Load(ReadStudioFixture("room_tiny.json"), nodes);
    RoomSpriteNode* arcade = room->FindNode("arcade");
    RoomSpriteNode* pad = room->FindNode("practice_pad");
    EXPECT_FALSE(arcade->IsVisible());  // refreshed on loading
    EXPECT_TRUE(pad->IsVisible());      // practice places are left alone
    room->AddPurchasedItem("arcade");
    room->RefreshRequirementSprites();
    EXPECT_EQ(arcade->GetChildByTag(kPurchaseGlowTag), nullptr);  // not met yet: the key waits
    model.stats["arcade"] = 1;
    room->RefreshRequirementSprites();
    EXPECT_TRUE(arcade->IsVisible());
    EXPECT_NE(arcade->GetChildByTag(kPurchaseGlowTag), nullptr);
    EXPECT_FALSE(Slots().HasPurchasedItem("arcade"));
    EXPECT_EQ(Slots().CollectLeisureLocations().size(), 2u);
    EXPECT_EQ(Slots().CollectLeisureLocations()[0]->x, 880);
}

// A loaded game's statistics arrive after the room is built: the props they
// bought show when the band model applies its skins at the start of play,
// without a glow (nothing was bought in this session).
TEST_F(RoomSlotsTest, PropsBoughtBeforeTheRoomWasBuiltShowWhenTheModelChanges) {
    AddFrame("arcade_cab.png");
    AddFrame("arcade_glow.png");
    Load(ReadStudioFixture("room_tiny.json"), R"({"slots": {
        "arcade": { "is_dynamic": true, "requirement": {"id": "arcade"},
                    "locations": [ {"x": 880, "y": 230, "sprite": "arcade"} ], "actions": ["rec_video_game"] }
    }})");
    RoomSpriteNode* arcade = room->FindNode("arcade");
    ASSERT_NE(arcade, nullptr);
    EXPECT_FALSE(arcade->IsVisible());
    model.stats["arcade"] = 1;
    BandModel::GetInstance()->ApplyInstrumentSkins({{"guitar_skin", 2}});
    EXPECT_TRUE(arcade->IsVisible());
    EXPECT_EQ(arcade->GetChildByTag(kPurchaseGlowTag), nullptr);
}

// Props won in play (the chart trophies): hidden until their statistic is
// met; one unlocked in play glows once, one already won when the room loads
// shows without a glow.
TEST_F(RoomSlotsTest, UnlockedPropsShowWhenWonAndGlowOnce) {
    for (const char* frame : {"trophy_1.png", "trophy_2.png", "trophy_3.png", "trophy_glow.png"})
        AddFrame(frame);
    const std::string roomText = R"({"root_sprite_node": {"children": [
        {"id": "trophy_1", "frame": "trophy_1.png"},
        {"id": "trophy_2", "frame": "trophy_2.png"},
        {"id": "trophy_3", "frame": "trophy_3.png"} ]}})";
    const std::string nodes = R"({"slots": {
        "idle": { "locations": [ {"x": 1, "y": 1} ], "actions": ["idle", "any"] },
        "trophy_1": { "is_dynamic": true, "draggable": false, "requirement": {"id": "trophy_1"},
                      "locations": [ {"x": 200, "y": 450, "sprite": "trophy_1"} ] },
        "trophy_2": { "is_dynamic": true, "draggable": false, "requirement": {"id": "trophy_2"},
                      "locations": [ {"x": 250, "y": 450, "sprite": "trophy_2"} ] },
        "trophy_3": { "is_dynamic": true, "draggable": false, "requirement": {"id": "trophy_3"},
                      "locations": [ {"x": 300, "y": 450, "sprite": "trophy_3"} ] }
    }})";
    model.stats["trophy_3"] = 1;  // won before this session
    Load(roomText, nodes);
    RoomSpriteNode* local = room->FindNode("trophy_1");
    RoomSpriteNode* national = room->FindNode("trophy_2");
    RoomSpriteNode* international = room->FindNode("trophy_3");
    auto glows = [](RoomSpriteNode* n) { return n->GetChildByTag(kPurchaseGlowTag) != nullptr; };
    EXPECT_FALSE(local->IsVisible());
    EXPECT_FALSE(national->IsVisible());
    EXPECT_TRUE(international->IsVisible());
    EXPECT_FALSE(glows(international));

    // Won, then unlocked: shown at once with its glow.
    model.stats["trophy_1"] = 1;
    room->AddUnlockedProp("trophy_1");
    EXPECT_TRUE(local->IsVisible());
    EXPECT_TRUE(glows(local));
    EXPECT_FALSE(Slots().HasPurchasedItem("trophy_1"));
    // Once: the glow ends and later refreshes leave the trophy plain.
    SceneNode* glow = local->GetChildByTag(kPurchaseGlowTag);
    glow->StopAllActions();
    local->RemoveChild(glow, true);
    room->RefreshRequirementSprites();
    EXPECT_TRUE(local->IsVisible());
    EXPECT_FALSE(glows(local));

    // Unlocked before its statistic: it waits, then shows and glows.
    room->AddUnlockedProp("trophy_2");
    EXPECT_FALSE(national->IsVisible());
    EXPECT_FALSE(glows(national));
    model.stats["trophy_2"] = 1;
    room->RefreshRequirementSprites();
    EXPECT_TRUE(national->IsVisible());
    EXPECT_TRUE(glows(national));
    EXPECT_FALSE(glows(international));

    // Only for show: no musician is ever sent to a trophy.
    MusicianHandle musicians[3];
    for (MusicianHandle& m : musicians) EXPECT_EQ(room->AssignLocation(kRoleAny, &m)->x, 1);
    EXPECT_EQ(room->AssignLocation(kRoleIdle, &a)->x, 1);
}

TEST_F(RoomSlotsTest, ARefusedNodesFileGivesAMessageAndNoSlots) {
    const std::string good = ReadStudioFixture("nodes_tiny.json");
    const std::string cases[] = {
        good.substr(0, good.size() - 10),
        "<slots/>",
    };
    for (const std::string& text : cases) {
        SCOPED_TRACE(text.substr(0, 80));
        CapturedDebug().clear();
        Load(ReadStudioFixture("room_tiny.json"), text);
        EXPECT_TRUE(Slots().GetSlotLists().empty());
        EXPECT_EQ(Slots().FindActivityList(kRoleKeys), nullptr);
        EXPECT_TRUE(Logged("nodes: slots refused"));
        EXPECT_NE(room->FindNode("keys"), nullptr);  // the picture stands
        EXPECT_EQ(room->AssignLocation(kRoleKeys, &a), nullptr);
    }
}

// Names of any length are read: an action name the role table does not know,
// however long, names the idle activity; a long sprite id is looked up.
TEST_F(RoomSlotsTest, LongNamesAreReadWhole) {
    const std::string longName(300, 'x');
    Load(ReadStudioFixture("room_tiny.json"), R"({"slots": {"a": {"locations": [ {"x": 6, "sprite": ")" +
                                                  longName + R"("} ], "actions": [")" + longName +
                                                  R"("], "requirement": {"id": ")" + longName + R"("}}}})");
    const LocationList* idle = Slots().FindActivityList(kRoleIdle);
    ASSERT_NE(idle, nullptr);
    ASSERT_EQ(idle->size(), 1u);
    EXPECT_EQ(idle->front()->x, 6);
    EXPECT_EQ(idle->front()->requirement.name, longName);
}

// Only text that does not parse refuses the file: a member of another type,
// a null one or a number beyond 32 bits reads as absent, and a fractional
// number loses its fraction.
TEST_F(RoomSlotsTest, MembersOfAnotherTypeReadAsAbsent) {
    struct Case {
        const char* text;
        int32_t x, y, z;
    } cases[] = {
        {R"({"slots": {"a": {"locations": [ {"x": "5", "y": 1} ], "actions": ["keys"]}}})", 0, 1, 1},
        {R"({"slots": {"a": {"locations": [ {"x": 3000000000, "y": 2} ], "actions": ["keys"]}}})", 0, 2, 2},
        {R"({"slots": {"a": {"locations": [ {"x": 4, "y": null, "z": 2.7} ], "actions": ["keys", 4]}}})", 4,
         0, 2},
        {R"({"slots": {"a": {"is_dynamic": "yes", "requirement": 1, "locations": [ {"x": 7} ],
             "actions": ["keys"]}}})",
         7, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        CapturedDebug().clear();
        Load(ReadStudioFixture("room_tiny.json"), c.text);
        EXPECT_FALSE(Logged("nodes: slots refused"));
        RoomLocation* location = room->AssignLocation(kRoleKeys, &a);
        ASSERT_NE(location, nullptr);
        EXPECT_EQ(location->x, c.x);
        EXPECT_EQ(location->y, c.y);
        EXPECT_EQ(location->z, c.z);
    }
}

}  // namespace
}  // namespace Tunemoor
