#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <string>

#include "StudioRoomFixture.h"
#include "engine/core/io/FileSystem.h"
#include "engine/core/io/StdioFileSource.h"

namespace Tunemoor {
namespace {

// The room-file nodes among a node's children (the root also holds the power decorations).
std::vector<RoomSpriteNode*> RoomChildren(const SceneNode* node) {
    std::vector<RoomSpriteNode*> out;
    for (const auto& child : node->GetChildren())
        if (auto* roomNode = dynamic_cast<RoomSpriteNode*>(child.Get())) out.push_back(roomNode);
    return out;
}

class StudioRoomFileTest : public StudioRoomTestBase {
protected:
    // The room with one child built from `node`.
    RoomSpriteNode* BuildOne(const std::string& node) {
        Load("{\"root_sprite_node\": {\"children\": [" + node + "]}}", "{}");
        const std::vector<RoomSpriteNode*> children = RoomChildren(room->GetRoot());
        return children.size() == 1 && children[0]->GetName() == "0" ? children[0] : nullptr;
    }
};

TEST_F(StudioRoomFileTest, NodeKeysPlaceScaleAndColourTheNode) {
    struct Case {
        const char* node;
        float x, y;
        int32_t z;
        float scaleX, scaleY, anchorX;
    };
    const Case cases[] = {
        {R"({"position_relative_center_x": -100})", 380, 0, 0, 1, 1, 0.5f},
        {R"({"position_abs_y": 50, "position_relative_center_y": 10})", 0, 50, 50, 1, 1, 0.5f},
        {R"({"anchor_x": 0})", 0, 0, 0, 1, 1, 0.5f},
        {R"({"anchor_x": 0, "anchor_y": 1})", 0, 0, 0, 1, 1, 0.0f},
        {R"({"scale_x": 2, "scale": 0.5})", 0, 0, 0, 0.5f, 0.5f, 0.5f},
        {R"({"scale_y": 3})", 0, 0, 0, 1, 3, 0.5f},
        {R"({"position_abs_y": 319.9})", 0, 319.9f, 319, 1, 1, 0.5f},
        {R"({"position_abs_y": -5.5})", 0, -5.5f, -5, 1, 1, 0.5f},
        // Depths past a whole number's range take its ends.
        {R"({"position_abs_y": 2e32})", 0, 2e32f, INT32_MAX, 1, 1, 0.5f},
        {R"({"position_abs_y": -3e38})", 0, -3e38f, INT32_MIN, 1, 1, 0.5f},
        {R"({"position_abs_y": 200, "z": -3, "children": []})", 0, 200, -3, 1, 1, 0.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.node);
        RoomSpriteNode* node = BuildOne(c.node);
        ASSERT_NE(node, nullptr);
        EXPECT_FLOAT_EQ(node->GetPosition().x, c.x);
        EXPECT_FLOAT_EQ(node->GetPosition().y, c.y);
        EXPECT_EQ(node->GetZ(), c.z);
        EXPECT_FLOAT_EQ(node->GetScaleX(), c.scaleX);
        EXPECT_FLOAT_EQ(node->GetScaleY(), c.scaleY);
        EXPECT_FLOAT_EQ(node->GetAnchor().x, c.anchorX);
        EXPECT_TRUE(node->GetChildren().empty());
    }

    RoomSpriteNode* tinted = BuildOne(R"({"colour": "#FF8000"})");
    // Sprites keep blue, green, red in bytes 0..2.
    EXPECT_EQ(tinted->GetColour()[2], 255);
    EXPECT_EQ(tinted->GetColour()[1], 128);
    EXPECT_EQ(tinted->GetColour()[0], 0);
    EXPECT_EQ(tinted->GetColour()[3], 255);
    RoomSpriteNode* untinted = BuildOne(R"({"colour": "orange"})");
    EXPECT_EQ(untinted->GetColour()[0], 255);
}

TEST_F(StudioRoomFileTest, RotationIsAppliedAndGoesToTheStandardOutput) {
    testing::internal::CaptureStdout();
    RoomSpriteNode* node = BuildOne(R"({"rotation": 45})");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "rotation: 45\n");
    EXPECT_FLOAT_EQ(node->GetRotation(), 45.0f);
    EXPECT_FALSE(Logged("rotation: 45\n"));
}

TEST_F(StudioRoomFileTest, OnlyIdsAreFoundAndChildrenAreSortedByZ) {
    AddFrame("_PROP_keyboard_base.png");
    Load(ReadStudioFixture("room_tiny.json"), "{}");
    RoomSpriteNode* keys = room->FindNode("keys");
    ASSERT_NE(keys, nullptr);
    EXPECT_EQ(keys->GetName(), "keys");
    ASSERT_NE(keys->GetSpriteFrame(), nullptr);
    EXPECT_STREQ(keys->GetSpriteFrame()->name.CStr(), "_PROP_keyboard_base.png");
    // The two plants are named by their places among their siblings, and not registered.
    int plants = 0;
    for (RoomSpriteNode* child : RoomChildren(room->GetRoot()))
        if (child->GetName() == "18" || child->GetName() == "19") ++plants;
    EXPECT_EQ(plants, 2);
    EXPECT_EQ(room->FindNode("18"), nullptr);
    EXPECT_EQ(room->FindNode("0"), nullptr);
    // A lookup leaves nothing behind: the next one still finds nothing.
    EXPECT_EQ(room->FindNode("nowhere"), nullptr);
    EXPECT_EQ(room->FindNode("nowhere"), nullptr);
    EXPECT_EQ(room->FindNode("cymbal")->GetParent(), room->FindNode("drums"));

    int32_t last = INT32_MIN;
    for (const auto& child : room->GetRoot()->GetChildren()) {
        EXPECT_GE(child->GetZ(), last);
        last = child->GetZ();
    }
}

// An element whose id names a node already built is built on that node,
// which keeps its first parent; nothing goes under itself.
TEST_F(StudioRoomFileTest, ARepeatedIdBuildsOnItsNodeAndBuildsNoCycle) {
    Load(R"({"root_sprite_node": {"id": "top", "children": [
            {"id": "amp", "position_abs_x": 1, "z": 5, "children": [ {"id": "amp", "position_abs_x": 2} ]},
            {"id": "desk", "z": 3},
            {"id": "amp", "position_abs_x": 3, "z": 1, "children": [ {"id": "top"} ]}
         ]}})",
         "{}");
    RoomSpriteNode* amp = room->FindNode("amp");
    ASSERT_NE(amp, nullptr);
    EXPECT_FLOAT_EQ(amp->GetPosition().x, 3.0f);
    EXPECT_EQ(amp->GetParent(), room->GetRoot());
    EXPECT_TRUE(RoomChildren(amp).empty());
    EXPECT_EQ(room->GetRoot()->GetParent(), nullptr);
    // Built again with z 1, the amp moves before the desk.
    const std::vector<RoomSpriteNode*> children = RoomChildren(room->GetRoot());
    ASSERT_EQ(children.size(), 2u);
    EXPECT_EQ(children[0], amp);
    EXPECT_EQ(amp->GetZ(), 1);
}

std::string Nested(int depth) {
    std::string text = "{\"root_sprite_node\": ";
    for (int i = 0; i < depth; ++i) text += "{\"children\": [";
    text += "{}";
    for (int i = 0; i < depth; ++i) text += "]}";
    return text + "}";
}

// Text that does not parse, or whose top level is not an object (no member
// is found in it), loads nothing.
TEST_F(StudioRoomFileTest, ARefusedRoomFileGivesAnEmptyRoom) {
    const std::string good = ReadStudioFixture("room_tiny.json");
    const std::string cases[] = {
        good.substr(0, good.size() / 2), "", "not json at all", R"([ {"id": "a"} ])", Nested(100000),
    };
    for (const std::string& text : cases) {
        SCOPED_TRACE(text.substr(0, 80));
        Load(text, ReadStudioFixture("nodes_tiny.json"));
        EXPECT_TRUE(RoomChildren(room->GetRoot()).empty());
        EXPECT_EQ(room->FindNode("a"), nullptr);
        EXPECT_EQ(room->FindNode("keys"), nullptr);
        // The slots are read all the same; their sprites are simply absent.
        ASSERT_NE(room->GetSlots().FindSlotList("arcade"), nullptr);
        EXPECT_FALSE(room->GetSlots().FindSlotList("arcade")->front()->sprite);
    }
}

// A member that is null or of another type reads as absent; a fractional
// whole number loses its fraction; a number past its range takes the
// nearest end of a float's, or for a whole number reads as absent.
TEST_F(StudioRoomFileTest, NullOddlyTypedAndOutOfRangeMembersReadAsAbsent) {
    struct Case {
        const char* node;
        float x, y;
        int32_t z;
        float scale, rotation;
        bool registered;
    };
    const Case cases[] = {
        {R"({"id": "a", "position_abs_x": "5", "position_abs_y": 4})", 0, 4, 4, 1, 0, true},
        {R"({"id": "a", "position_abs_y": 40, "z": 3000000000})", 0, 40, 40, 1, 0, true},
        {R"({"id": "a", "z": 2.7, "rotation": 1.5})", 0, 0, 2, 1, 1, true},
        {R"({"id": "a", "scale": 1e300})", 0, 0, 0, FLT_MAX, 0, true},
        {R"({"id": "a", "position_abs_y": 12, "z": null, "scale": null, "frame": null})", 0, 12, 12, 1, 0,
         true},
        {R"({"id": 7, "position_relative_center_x": -100})", 380, 0, 0, 1, 0, false},
        {R"({"id": "a", "children": {"id": "b"}, "rotation": "90"})", 0, 0, 0, 1, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.node);
        Load(std::string("{\"root_sprite_node\": {\"children\": [") + c.node + "]}}", "{}");
        const std::vector<RoomSpriteNode*> built = RoomChildren(room->GetRoot());
        ASSERT_EQ(built.size(), 1u);
        RoomSpriteNode* node = built[0];
        EXPECT_EQ(node->GetName(), c.registered ? "a" : "0");
        EXPECT_FLOAT_EQ(node->GetPosition().x, c.x);
        EXPECT_FLOAT_EQ(node->GetPosition().y, c.y);
        EXPECT_EQ(node->GetZ(), c.z);
        EXPECT_FLOAT_EQ(node->GetScaleX(), c.scale);
        EXPECT_FLOAT_EQ(node->GetRotation(), c.rotation);
        EXPECT_EQ(room->FindNode("a") == node, c.registered);
        EXPECT_TRUE(RoomChildren(node).empty());
    }
    // A child that is not an object is a node without members; a sheet name
    // that is not a text is passed over; nesting as deep as JSON is read is built.
    Load(R"({"sprite_sheets": [ 1 ], "root_sprite_node": {"children": [ {"id": "a"}, 5 ]}})", "{}");
    ASSERT_NE(room->FindNode("a"), nullptr);
    const std::vector<RoomSpriteNode*> children = RoomChildren(room->GetRoot());
    ASSERT_EQ(children.size(), 2u);
    EXPECT_EQ(children[1]->GetName(), "1");
    Load(Nested(30), "{}");
    EXPECT_EQ(RoomChildren(room->GetRoot()).size(), 1u);
}

TEST_F(StudioRoomFileTest, ReadsBothFilesThroughTheFileSystem) {
    auto& files = Gantry::FileSystem::GetInstance();
    auto* source = new Gantry::StdioFileSource;
    source->SetBasePath(TUNEMOOR_TEST_DATA_DIR "/studio", false);
    files.AddSource(source, Gantry::HashName("data"), 6);
    StudioRoom fromFiles("room_tiny.json", "nodes_tiny.json", &model);
    StudioRoom missing("no_room.json", "no_nodes.json", &model);
    files.RemoveSource(source);

    EXPECT_NE(fromFiles.FindNode("keys"), nullptr);
    EXPECT_EQ(fromFiles.GetSlots().GetSlotLists().size(), 3u);
    EXPECT_EQ(missing.FindNode("keys"), nullptr);
    EXPECT_TRUE(missing.GetSlots().GetSlotLists().empty());
    EXPECT_TRUE(Logged("no_nodes.json: slots refused"));
}

}  // namespace
}  // namespace Tunemoor
