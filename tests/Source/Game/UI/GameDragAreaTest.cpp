/*
 * Checks the drag area that holds a main sprite node with optional back and front nodes, all
 * placed under the area's layer node. Some cases set nodes and colours, run Update and then Draw,
 * and read what reached the sprites. Others send touches, or let a select screen move its glow
 * from one area to the other.
 */
#include <gtest/gtest.h>

#include "Source/Game/Scene/SpriteNode.h"
#include "Source/Game/UI/ComponentMusicianDragDropArea.h"
#include "Source/Game/UI/MusicianSelectScreen.h"
#include "tests/Source/Game/UI/GameUITestSupport.h"
#include "tests/Source/Game/UI/GameWidgetFixture.h"

namespace Tunemoor {

using Gantry::SmartPtr;

namespace {

struct TouchCounter {
    int touches = 0;
    void Touched(ComponentMusicianDragDropArea*, bool&) { ++touches; }
};

// Empties the two overrides so that selection can run without a screen being opened or built.
class PickScreen : public MusicianSelectScreen {
public:
    int OnOpened() override { return 0; }
    void Build() override {}
};

class GameDragArea : public GameWidgetFixture {
protected:
    void SetUp() override {
        GameWidgetFixture::SetUp();
        a = Add<ComponentMusicianDragDropArea>("ComponentMusicianDragDropArea", "a", 0, 0, 100, 100);
        b = Add<ComponentMusicianDragDropArea>("ComponentMusicianDragDropArea", "b", 200, 0, 100, 100);
        Load();
    }
    size_t LayerChildren(ComponentMusicianDragDropArea* area) {
        return area->GetLayerNode()->GetChildren().size();
    }

    ComponentMusicianDragDropArea* a = nullptr;
    ComponentMusicianDragDropArea* b = nullptr;
};

TEST_F(GameDragArea, SecondNodeReplacesTheFirst) {
    // The test holds its own references, so the first node can still be asked for its parent after
    // the area has let go of it.
    SmartPtr<SpriteNode> first(new SpriteNode()), second(new SpriteNode());
    a->SetNode(first.Get());
    a->SetNode(second.Get());
    EXPECT_EQ(a->GetNode(), second.Get());
    EXPECT_EQ(first->GetParent(), nullptr);
    EXPECT_EQ(second->GetParent(), a->GetLayerNode());
    EXPECT_EQ(LayerChildren(a), 1u);
}

TEST_F(GameDragArea, TintReachesOnlyTheMainNodeAndTheLayerSitsOnTheCentre) {
    SmartPtr<SpriteNode> main(new SpriteNode()), back(new SpriteNode()), front(new SpriteNode());
    b->SetNode(main.Get());
    b->SetBackNode(back.Get());
    b->SetFrontNode(front.Get());
    b->SetColour(Gantry::Colour(255, 255, 255, 128));
    ui().Update(0.0f);
    b->Draw();
    EXPECT_EQ(main->GetColour()[3], 128);
    EXPECT_EQ(back->GetColour()[3], 255);
    EXPECT_EQ(front->GetColour()[3], 255);
    // The area starts at 200, 0 and is 100 by 100, so its centre is 200 + 50 = 250 and 0 + 50 =
    // 50.
    EXPECT_FLOAT_EQ(b->GetLayerNode()->GetPosition().x, 250.0f);
    EXPECT_FLOAT_EQ(b->GetLayerNode()->GetPosition().y, 50.0f);
    // Back, front, main in z order.
    const auto& children = b->GetLayerNode()->GetChildren();
    ASSERT_EQ(children.size(), 3u);
    EXPECT_EQ(children[0].Get(), back.Get());
    EXPECT_EQ(children[2].Get(), main.Get());
}

// The shown figure fades with its slot: a pickup whose slot was faded out
// must not stay drawn over the hub. A figure faded by its own actions (a
// pickup's flight) keeps that fade under an opaque slot, and its opacity
// stays its own. Its shadow and glow keep their own alpha.
TEST_F(GameDragArea, TheMainSpriteDrawsItsOwnOpacityTimesTheSlotsWorldAlpha) {
    SmartPtr<Gantry::Texture> texture(new FakeTexture(32, 32));
    SmartPtr<Gantry::SpriteFrame> frame(PutFrame("drag_area_pickup.png", 32, 32, texture.Get()));
    SmartPtr<SpriteNode> back(new SpriteNode()), front(new SpriteNode());
    back->SetSpriteFrame(frame.Get());
    front->SetSpriteFrame(frame.Get());
    a->SetBackNode(back.Get());
    a->SetFrontNode(front.Get());
    struct Case {
        uint8_t own, world;
        float drawn;
    };
    // Drawn alpha is own * world / 255 as a whole number: 128 under 128 gives 16384 / 255, about
    // 64.25, drawn as 64. A zero on either side hides the sprite.
    for (const Case& c : {Case{255, 0, 0.0f}, Case{255, 128, 128.0f}, Case{255, 255, 255.0f},
                          Case{0, 255, 0.0f}, Case{128, 255, 128.0f}, Case{128, 128, 64.0f}}) {
        SCOPED_TRACE(testing::Message() << int{c.own} << " under " << int{c.world});
        SmartPtr<SpriteNode> main(new SpriteNode());
        main->SetSpriteFrame(frame.Get());
        main->SetOpacity(c.own);
        // Each round's new main node takes the place of the last one, while the back and front
        // nodes stay and must read 255 in every round.
        a->SetNode(main.Get());
        a->SetColour(Gantry::Colour(255, 255, 255, c.world));
        ui().Update(0.0f);
        a->Draw();  // the quads as drawn
        EXPECT_FLOAT_EQ(main->GetVertices()[0].a, c.drawn);
        EXPECT_FLOAT_EQ(back->GetVertices()[0].a, 255.0f);
        EXPECT_FLOAT_EQ(front->GetVertices()[0].a, 255.0f);
        // Drawing must not write the product back into the node, or the fade would build up from
        // one frame to the next.
        EXPECT_EQ(main->GetOpacity(), c.own);
    }
}

TEST_F(GameDragArea, EveryTouchDownIsReported) {
    TouchCounter counter;
    a->touchedEvent.AddListener({&counter, &TouchCounter::Touched});
    Down(50, 50);
    Up(50, 50);
    Down(50, 50);
    Up(50, 50);
    EXPECT_EQ(counter.touches, 2);
}

TEST_F(GameDragArea, SelectionKeepsOneGlowOnTheChosenArea) {
    PickScreen screenController;
    screenController.SelectMusician(a);
    // Choosing the same area again must not stack a second glow: the glow is the area's front node
    // and the layer's only child.
    screenController.SelectMusician(a);
    EXPECT_EQ(LayerChildren(a), 1u);
    ASSERT_NE(a->GetFrontNode(), nullptr);
    screenController.SelectMusician(b);
    EXPECT_EQ(a->GetFrontNode(), nullptr);
    EXPECT_EQ(LayerChildren(a), 0u);
    EXPECT_EQ(LayerChildren(b), 1u);
    EXPECT_EQ(screenController.GetSelectedArea(), b);
}

}  // namespace
}  // namespace Tunemoor
