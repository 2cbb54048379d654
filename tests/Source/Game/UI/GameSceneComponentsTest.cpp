// The two components that show game-scene nodes inside the UI.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "GameWidgetFixture.h"
#include "tests/Source/Game/DebugCapture.h"
#include "Source/Game/UI/ComponentGameLayerSprite.h"
#include "Source/Game/UI/ComponentScene.h"
#include "engine/core/Debug.h"
#include "engine/render/SpriteFrameCache.h"

namespace Tunemoor {
namespace {


// Notes how it stood when drawn.
class DrawProbe : public SceneNode {
public:
    void DrawContent() override {
        drawnScale = GetScale();
        drawnPosition = GetPosition();
        drawnParent = GetParent();
        ++draws;
    }
    float drawnScale = 0.0f;
    Gantry::Vector2 drawnPosition;
    SceneNode* drawnParent = reinterpret_cast<SceneNode*>(1);
    int draws = 0;
};

class GameSceneComponentsTest : public GameWidgetFixture {
protected:
    void SetUp() override {
        GameWidgetFixture::SetUp();
        debug_.Install();
    }
    void TearDown() override {
        debug_.Remove();
        GameWidgetFixture::TearDown();
    }
    static bool LoggedAbout(const std::string& part) { return Testing::DebugCapture::Mentions(part); }
    Testing::DebugCapture debug_;
};

TEST_F(GameSceneComponentsTest, SceneFileBuildsNodesWithTheirMembers) {
    auto scene = std::make_unique<ComponentScene>();
    scene->LoadSceneText("scenes/empty.json", "{}");
    ASSERT_NE(scene->GetRoot(), nullptr);
    ASSERT_EQ(scene->GetRoot()->GetChildren().size(), 1u);
    EXPECT_TRUE(scene->GetRoot()->GetChildren()[0]->GetChildren().empty());

    scene->LoadSceneText("scenes/badge.json", R"({
        "colour": "{255,128,0}", "position": "{10.5,-4}", "anchor": "{0,1}", "scaleX": 2, "scaleY": 0.5,
        "rotation": 15, "spriteFile": "nothing.png", "extra": true,
        "children": [ { "children": [ {}, {} ] }, { "colour": null } ] })");
    ASSERT_EQ(scene->GetRoot()->GetChildren().size(), 1u);
    SceneNode* node = scene->GetRoot()->GetChildren()[0].Get();
    const uint8_t* c = node->GetColour();
    EXPECT_EQ((std::vector<int>{c[0], c[1], c[2], c[3]}), (std::vector<int>{0, 128, 255, 255}));
    EXPECT_EQ(node->GetPosition().x, 10.5f);
    EXPECT_EQ(node->GetPosition().y, -4.0f);
    EXPECT_EQ(node->GetAnchor().y, 1.0f);
    EXPECT_EQ(node->GetScaleX(), 2.0f);
    EXPECT_EQ(node->GetScaleY(), 0.5f);
    EXPECT_EQ(node->GetRotation(), 15.0f);
    ASSERT_EQ(node->GetChildren().size(), 2u);
    EXPECT_EQ(node->GetChildren()[0]->GetChildren().size(), 2u);
    EXPECT_EQ(node->GetChildren()[1]->GetColour()[3], 255);
}

TEST_F(GameSceneComponentsTest, ANewLoadReleasesTheOldTreeAndBadFilesGiveAnEmptyRoot) {
    auto scene = std::make_unique<ComponentScene>();
    scene->LoadSceneText("scenes/a.json", R"({"children":[{}]})");
    Gantry::SmartPtr<SceneNode> old(scene->GetRoot()->GetChildren()[0].Get());
    struct Case {
        const char* name;
        const char* text;
    };
    for (const Case c : {Case{"scenes/missing.json", ""}, Case{"scenes/bad.json", "{ not json"},
                         Case{"scenes/list.json", "[1, 2]"}}) {
        Testing::DebugCapture::Clear();
        scene->LoadSceneText(c.name, c.text);
        ASSERT_NE(scene->GetRoot(), nullptr) << c.name;
        EXPECT_TRUE(scene->GetRoot()->GetChildren().empty()) << c.name;
        EXPECT_TRUE(LoggedAbout(c.name)) << c.name;
    }
    // Only this test still holds the first tree.
    EXPECT_EQ(old->GetRefCount(), 1);
    // Through the file system: a file that is not there.
    scene->LoadScene("scenes/nowhere.json");
    EXPECT_TRUE(scene->GetRoot()->GetChildren().empty());
    EXPECT_TRUE(LoggedAbout("scenes/nowhere.json"));
}

TEST_F(GameSceneComponentsTest, GameLayerSpriteDrawsAtTheNodesPlaceAndPutsItBack) {
    ui().SetViewportSize(1440.0f, 960.0f);  // a UI scale of 1.5
    Gantry::SmartPtr<SceneNode> room(new SceneNode());
    room->SetPosition({100.0f, -128.0f});
    room->SetScale(2.0f);
    Gantry::SmartPtr<DrawProbe> actor(new DrawProbe());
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
    EXPECT_EQ(actor->drawnParent, nullptr);
    EXPECT_EQ(actor->GetParent(), room.Get());
    EXPECT_EQ(actor->GetPosition().x, 10.0f);
    EXPECT_EQ(actor->GetScale(), 1.0f);

    // The marker keeps its node even after the scene let it go.
    room->RemoveChild(actor.Get(), true);
    DrawProbe* raw = actor.Get();
    actor = nullptr;
    marker->Draw();
    EXPECT_EQ(raw->draws, 2);
    marker->SetNode(nullptr);
    EXPECT_EQ(marker->GetNode(), nullptr);
}

}  // namespace
}  // namespace Tunemoor
