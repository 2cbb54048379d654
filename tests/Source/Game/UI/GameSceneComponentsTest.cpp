// The two components that show game-scene nodes inside the UI.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "GameWidgetFixture.h"
#include "Source/Game/UI/ComponentGameLayerSprite.h"
#include "Source/Game/UI/ComponentScene.h"
#include "engine/core/Debug.h"
#include "engine/render/SpriteFrameCache.h"
#include "tests/Source/Game/DebugCapture.h"
#include "tests/testing/RecordingSpriteBatch.h"

namespace Tunemoor {
namespace {

// Notes how it stood when drawn.
class DrawProbe : public SceneNode {
public:
    // Copies scale, position and parent at the moment of the call, because the marker restores all
    // three before its Draw returns and a later look at the node would show only the restored
    // values.
    void DrawContent() override {
        drawnScale = GetScale();
        drawnPosition = GetPosition();
        drawnParent = GetParent();
        ++draws;
    }
    float drawnScale = 0.0f;
    Gantry::Vector2 drawnPosition;
    // Starts as a non-null value that is never dereferenced, so the later check for nullptr can
    // pass only if DrawContent ran and found no parent.
    SceneNode* drawnParent = reinterpret_cast<SceneNode*>(1);
    int draws = 0;
};

// Draws one textured quad as a fan, from its place to its place plus the
// size, the texture's corners on the quad's.
class QuadProbe : public SceneNode {
public:
    // Uses only the node's own position, not its scale or parent. The corners run round the edge
    // of the quad, so a fan from the first one covers it with two triangles, and v is 0 along the
    // top edge and 1 along the bottom.
    void DrawContent() override {
        const Gantry::Vector2 at = GetPosition();
        const float corners[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
        Gantry::UIVertex quad[4];
        for (int i = 0; i < 4; ++i) {
            quad[i].x = at.x + corners[i][0] * size.x;
            quad[i].y = at.y + corners[i][1] * size.y;
            quad[i].u = corners[i][0];
            quad[i].v = corners[i][1];
        }
        // The target is fetched on each draw and not kept, so the quad goes to whichever target is
        // current. The last check of the marker test depends on this.
        Gantry::GetWidgetDrawTarget().DrawPrimitives(quad, 4, kFan, 1, nullptr);
    }
    static constexpr int kFan = 5;
    Gantry::Vector2 size;
};

class GameSceneComponentsTest : public GameWidgetFixture {
protected:
    // The capture is installed once the base fixture is up and removed before the base is torn
    // down, so the two nest.
    void SetUp() override {
        GameWidgetFixture::SetUp();
        debug_.Install();
    }
    void TearDown() override {
        debug_.Remove();
        GameWidgetFixture::TearDown();
    }
    // Mentions is asked of the class and not of debug_, so a test that needs to know which load
    // wrote a message has to clear the capture first.
    static bool LoggedAbout(const std::string& part) { return Testing::DebugCapture::Mentions(part); }
    Testing::DebugCapture debug_;
};

TEST_F(GameSceneComponentsTest, SceneFileBuildsNodesWithTheirMembers) {
    auto scene = std::make_unique<ComponentScene>();
    // The file's top object becomes the single child of the root, so even an empty object gives
    // one node, without children of its own.
    scene->LoadSceneText("scenes/empty.json", "{}");
    ASSERT_NE(scene->GetRoot(), nullptr);
    ASSERT_EQ(scene->GetRoot()->GetChildren().size(), 1u);
    EXPECT_TRUE(scene->GetRoot()->GetChildren()[0]->GetChildren().empty());

    scene->LoadSceneText("scenes/badge.json", R"({
        "colour": "{255,128,0}", "position": "{10.5,-4}", "anchor": "{0,1}", "scaleX": 2, "scaleY": 0.5,
        "rotation": 15, "spriteFile": "nothing.png", "extra": true,
        "children": [ { "children": [ {}, {} ] }, { "colour": null } ] })");
    // Still one child after a second load: the new tree replaces the earlier one and is not added
    // beside it.
    ASSERT_EQ(scene->GetRoot()->GetChildren().size(), 1u);
    SceneNode* node = scene->GetRoot()->GetChildren()[0].Get();
    const uint8_t* c = node->GetColour();
    // The bytes are held blue first, so the text {255,128,0} reads back as 0, 128, 255, and the
    // alpha that the text leaves out becomes 255.
    EXPECT_EQ((std::vector<int>{c[0], c[1], c[2], c[3]}), (std::vector<int>{0, 128, 255, 255}));
    EXPECT_EQ(node->GetPosition().x, 10.5f);
    EXPECT_EQ(node->GetPosition().y, -4.0f);
    EXPECT_EQ(node->GetAnchor().y, 1.0f);
    EXPECT_EQ(node->GetScaleX(), 2.0f);
    EXPECT_EQ(node->GetScaleY(), 0.5f);
    EXPECT_EQ(node->GetRotation(), 15.0f);
    ASSERT_EQ(node->GetChildren().size(), 2u);
    EXPECT_EQ(node->GetChildren()[0]->GetChildren().size(), 2u);
    // A null colour does not stop the node from being built, and its alpha is still 255.
    EXPECT_EQ(node->GetChildren()[1]->GetColour()[3], 255);
}

TEST_F(GameSceneComponentsTest, BrokenFilesKeepThePreviousTreeAndMissingOnesClearIt) {
    auto scene = std::make_unique<ComponentScene>();
    scene->LoadSceneText("scenes/a.json", R"({"children":[{}]})");
    SpriteNode* root = scene->GetRoot();
    // This extra reference keeps the first node alive after its tree is replaced, so the pointer
    // comparison and the reference count below still read a live object.
    Gantry::SmartPtr<SceneNode> old(root->GetChildren()[0].Get());
    struct Case {
        const char* name;
        const char* text;
    };
    // The first text does not parse at all; the second is valid JSON but has a list where an
    // object is needed. Both must leave the root and its child the very same objects.
    for (const Case c : {Case{"scenes/bad.json", "{ not json"}, Case{"scenes/list.json", "[1, 2]"}}) {
        // Emptied for each case so that a mention of the file name can come only from the load
        // that follows.
        Testing::DebugCapture::Clear();
        scene->LoadSceneText(c.name, c.text);
        EXPECT_EQ(scene->GetRoot(), root) << c.name;
        ASSERT_EQ(root->GetChildren().size(), 1u) << c.name;
        EXPECT_EQ(root->GetChildren()[0].Get(), old.Get()) << c.name;
        EXPECT_TRUE(LoggedAbout(c.name)) << c.name;
    }
    scene->LoadSceneText("scenes/b.json", "{}");
    // Only this test still holds the first tree.
    EXPECT_EQ(old->GetRefCount(), 1);
    EXPECT_EQ(scene->GetRoot()->GetChildren().size(), 1u);
    // No file at all shows nothing, not the scene before it.
    scene->LoadScene("scenes/nowhere.json");
    // The root survives a missing file; only its children go, so callers still get a root to work
    // with.
    ASSERT_NE(scene->GetRoot(), nullptr);
    EXPECT_TRUE(scene->GetRoot()->GetChildren().empty());
    EXPECT_TRUE(LoggedAbout("scenes/nowhere.json"));
}

TEST_F(GameSceneComponentsTest, GameLayerSpriteDrawsAtTheNodesPlaceAndPutsItBack) {
    ui().SetViewportSize(1440.0f, 960.0f);  // a UI scale of 1.5
    Gantry::SmartPtr<SceneNode> room(new SceneNode());
    room->SetPosition({100.0f, -128.0f});
    room->SetScale(2.0f);
    Gantry::SmartPtr<DrawProbe> actor(new DrawProbe());
    // The world place follows from the room: 100 + 2 × 10 = 120 across and -128 + 2 × 20 = -88
    // down, at the room's scale of 2.
    actor->SetPosition({10.0f, 20.0f});
    room->AddChild(actor.Get(), 0);
    room->UpdateTransform();

    auto marker = std::make_unique<ComponentGameLayerSprite>();
    marker->Draw();  // no node: nothing
    marker->SetNode(actor.Get());
    marker->Draw();
    ASSERT_EQ(actor->draws, 1);
    EXPECT_EQ(actor->drawnScale, 2.0f);  // the world scale; the UI's 1.5 is capped at 1
    EXPECT_EQ(actor->drawnPosition.x, 120.0f);
    EXPECT_EQ(actor->drawnPosition.y, -88.0f);
    // The node is drawn detached, since its position already holds the room's offset and scale at
    // that moment; the parent is back once Draw returns.
    EXPECT_EQ(actor->drawnParent, nullptr);
    EXPECT_EQ(actor->GetParent(), room.Get());
    EXPECT_EQ(actor->GetPosition().x, 10.0f);
    EXPECT_EQ(actor->GetScale(), 1.0f);

    marker->SetNode(nullptr);
    marker->Draw();
    EXPECT_EQ(actor->draws, 1);
    EXPECT_EQ(marker->GetNode(), nullptr);
}

// A marker draws its node whole wherever the node stands, inside its own box
// or past it: the box cuts nothing.
TEST_F(GameSceneComponentsTest, AGameLayerSpriteDrawsItsNodeWholeWhereverItsBoxIs) {
    // The box covers y 56 to 520. With a quad 100 high, the cases cross 56 (20 to 120), cross 520
    // (470 to 570), lie between them, and start below 520.
    auto* marker = Add<ComponentGameLayerSprite>("ComponentGameLayerSprite", "marker", 0, 56, 960, 464);
    marker->SetProperty("inputEnabled", false);
    Load();
    Gantry::SmartPtr<QuadProbe> prop(new QuadProbe());
    prop->size = {200.0f, 100.0f};
    marker->SetNode(prop.Get());

    struct Case {
        const char* what;
        Gantry::Vector2 place;
        float top, bottom;  // of what is drawn
    };
    const Case cases[] = {
        {"over the top edge", {100, 20}, 20, 120},
        {"over the bottom edge", {100, 470}, 470, 570},
        {"wholly inside", {100, 200}, 200, 300},
        {"wholly under the box", {100, 530}, 530, 630},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        prop->SetPosition(c.place);
        Gantry::Testing::RecordingSpriteBatch batch;
        marker->Draw();
        ASSERT_EQ(batch.calls.size(), 1u);
        // The extremes start at opposite ends so that the first vertex replaces them. topV follows
        // the topmost vertex: a quad cut at y 56 in the first case would have its top at v 0.36
        // and not 0.
        float top = 1e9f, bottom = -1e9f, topV = -1.0f, left = 1e9f, right = -1e9f;
        for (const Gantry::UIVertex& v : batch.calls[0].vertices) {
            if (v.y < top) top = v.y, topV = v.v;
            bottom = std::max(bottom, v.y);
            left = std::min(left, v.x);
            right = std::max(right, v.x);
        }
        EXPECT_FLOAT_EQ(top, c.top);
        EXPECT_FLOAT_EQ(bottom, c.bottom);
        EXPECT_NEAR(topV, 0.0f, 1e-4f);
        EXPECT_FLOAT_EQ(left, 100.0f);
        EXPECT_FLOAT_EQ(right, 300.0f);
    }
    // The renderer is the target again once the marker has drawn.
    Gantry::Testing::RecordingSpriteBatch after;
    // Draws without the marker. Had the marker left a target of its own in place, this new batch
    // would record nothing.
    prop->DrawContent();
    EXPECT_EQ(after.calls.size(), 1u);
    // The marker belongs to the fixture's tree and outlasts this function's reference to the prop,
    // so the node is taken from it first.
    marker->SetNode(nullptr);
}

}  // namespace
}  // namespace Tunemoor
