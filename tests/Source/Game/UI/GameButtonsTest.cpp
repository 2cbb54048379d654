/*
 * Plays touches against hover, masked and push buttons and checks their look, hit area and events.
 * Each case adds a button through the fixture, sets its properties, calls Load, and only then
 * sends touches or asks the button directly. Expected positions follow from scaling about a
 * centre, and a released button must be back to opaque white, whatever it looked like while held.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Source/Game/UI/ComponentButtonHover.h"
#include "Source/Game/UI/ComponentButtonPush.h"
#include "tests/Source/Game/Scene/RecordingSoundOutput.h"
#include "tests/Source/Game/UI/GameWidgetFixture.h"

namespace Tunemoor {

using Gantry::Colour;
using Gantry::Vector3;

namespace {

class GameButtons : public GameWidgetFixture {};

struct PushCounter {
    int pushes = 0;
    void OnPush(ComponentButtonPush*) { ++pushes; }
};

TEST_F(GameButtons, HoverStartsOnlyForATouchDraggedOntoTheButton) {
    auto* button = Add<ComponentButtonHover>("ComponentButtonHover", "h", 100, 100, 100, 50);
    button->SetProperty<bool>("scaleChangeWhenHover", true);
    button->SetProperty<float>("scalehover", 1.2f);
    button->SetProperty<bool>("centerXWhenScale", true);
    button->SetProperty<bool>("colourChangeWhenHover", true);
    button->SetProperty<Colour>("colourHover", Colour(10, 20, 30, 255));
    Load();

    // Down on the button and moving inside it: the held move, no hover.
    Down(120, 120);
    Move(150, 125);
    EXPECT_FALSE(button->IsHovering());
    Up(150, 125);
    EXPECT_EQ(button->GetColour(), Colour(255, 255, 255, 255));

    // Down elsewhere and dragged on: hover, grown about its centre.
    Down(500, 500);
    Move(150, 125);
    ASSERT_TRUE(button->IsHovering());
    EXPECT_FLOAT_EQ(PropertyOf<Vector3>(button, "scale").x, 1.2f);
    // Half the growth is taken off the left: 100 wide becomes 120, so x goes to 100 + (100 - 120)
    // / 2 = 90. Only centerXWhenScale is set, so y gets no such shift.
    EXPECT_FLOAT_EQ(button->GetPosition().x, 100.0f + (100.0f - 120.0f) * 0.5f);
    EXPECT_FLOAT_EQ(button->GetPosition().y, 100.0f);
    Up(150, 125);
    EXPECT_FALSE(button->IsHovering());
    EXPECT_EQ(button->GetColour(), Colour(255, 255, 255, 255));
    EXPECT_FLOAT_EQ(PropertyOf<Vector3>(button, "scale").x, 1.0f);
    EXPECT_FLOAT_EQ(button->GetPosition().x, 100.0f);
}

// One row of the mask table: count, quad and mask go into the button's properties unchanged, and
// hit is the expected answer for the point x, y.
struct MaskCase {
    const char* name;
    int32_t count;
    const char* quad;
    const char* mask;
    int x, y;
    bool hit;
};

TEST_F(GameButtons, MaskedButtonHitsInsideItsPolygonOrFallsBackToItsRectangle) {
    // A diamond inside the box 0..100 x 0..100; the button's rectangle is 0..100 x 0..50.
    const char* diamond = "50 0,100 50,50 100,0 50";
    // A point is inside the diamond when its distances from 50 in x and y add up to less than 50.
    // So 50, 80 gives 0 + 30 and hits, while 5, 5 gives 45 + 45 and misses. Since 5, 5 lies in the
    // rectangle and 50, 80 does not, these two points tell which shape the button used. The bad
    // box number becomes 0 and leaves the box with no extent on one axis; the bad corner number
    // becomes 0 too, which is what that corner had anyway.
    const MaskCase cases[] = {
        {"no mask: rectangle, edge inclusive", 0, "", "", 100, 50, true},
        {"no mask: outside the rectangle", 0, "", "", 50, 60, false},
        {"mask: centre", 4, "0 100 0 100", diamond, 50, 50, true},
        {"mask: corner of the box is outside the diamond", 4, "0 100 0 100", diamond, 5, 5, false},
        {"mask: below the rectangle but in the diamond", 4, "0 100 0 100", diamond, 50, 80, true},
        {"mask: the box edge is outside", 4, "0 100 0 100", diamond, 50, 0, false},
        {"three-field quad: rectangle", 4, "0 100 0", diamond, 100, 50, true},
        {"three-field quad: rectangle, not the diamond", 4, "0 100 0", diamond, 50, 80, false},
        {"fewer corners than promised: rectangle", 5, "0 100 0 100", diamond, 5, 5, true},
        {"corner without y: rectangle", 4, "0 100 0 100", "50 0,100 50,50,0 50", 5, 5, true},
        {"a box field that is not a number counts as 0", 4, "0 x 0 100", diamond, 50, 50, false},
        {"a corner field that is not a number counts as 0", 4, "0 100 0 100", "50 0,100 50,50 100,x 50", 50,
         80, true},
        {"negative count: rectangle", -2, "0 100 0 100", diamond, 5, 5, true},
    };
    for (const MaskCase& c : cases) {
        SCOPED_TRACE(c.name);
        auto* button = Add<ComponentButtonHoverMasked>("ComponentButtonHoverMasked", "m", 0, 0, 100, 50);
        button->SetProperty<int32_t>("nPointsMask", c.count);
        button->SetProperty<Gantry::AsciiString>("maskQuad", Gantry::AsciiString(c.quad));
        button->SetProperty<Gantry::AsciiString>("mask", Gantry::AsciiString(c.mask));
        Load();
        EXPECT_EQ(button->ContainsPoint(c.x, c.y), c.hit);
        Gantry::Component* doomed = button;
        ui().DestroyComponent(doomed);
    }
}

TEST_F(GameButtons, MaskedButtonIsNotHitWhileItsParentAnimates) {
    auto* parent = Add<Gantry::ComponentVisual>("ComponentVisual", "p", 0, 0, 200, 200);
    auto* button = Add<ComponentButtonHoverMasked>("ComponentButtonHoverMasked", "m", 0, 0, 100, 100, parent);
    button->SetProperty<int32_t>("nPointsMask", 4);
    button->SetProperty<Gantry::AsciiString>("maskQuad", Gantry::AsciiString("0 100 0 100"));
    button->SetProperty<Gantry::AsciiString>("mask", Gantry::AsciiString("0 0,100 0,100 100,0 100"));
    // The mask is the whole 100 by 100 square, so the miss further down comes from the parent's
    // animation and not from the shape.
    Load();
    EXPECT_TRUE(button->ContainsPoint(50, 50));
    parent->AddAnimation("wobble", 0, "");
    parent->PlayAnimation("wobble", false);
    ASSERT_TRUE(parent->IsAnimationPlaying("", false));
    EXPECT_FALSE(button->ContainsPoint(50, 50));
}

TEST_F(GameButtons, PushButtonKeepsItsLookOutAndBackAndClicksOnce) {
    RecordingSoundOutput sound;
    auto* button = Add<ComponentButtonPush>("ComponentButtonPush", "p", 100, 100, 100, 50);
    button->SetProperty<bool>("scaleChangeWhenPush", true);
    button->SetProperty<float>("scalePush", 0.5f);
    button->SetProperty<bool>("centerXWhenPush", true);
    button->SetProperty<bool>("centerYWhenPush", true);
    button->SetProperty<bool>("colourChangeWhenPush", true);
    button->SetProperty<Colour>("colourPush", Colour(1, 2, 3, 255));
    button->SetProperty<bool>("defaultSoundWhenPush", true);
    Load();
    PushCounter counter;
    button->pushEvent.AddListener(ComponentButtonPush::PushListener(&counter, &PushCounter::OnPush));

    Down(150, 125);
    EXPECT_TRUE(button->IsPushed());
    // Halved about the centre: x is 100 + (100 - 50) / 2 = 125 and y is 100 + (50 - 25) / 2 =
    // 112.5, which keeps the middle at 150, 125.
    EXPECT_FLOAT_EQ(button->GetPosition().x, 125.0f);
    EXPECT_FLOAT_EQ(button->GetPosition().y, 112.5f);
    // Leaving the button while the finger is down neither releases it nor drops the pushed look,
    // and coming back must not push or click a second time.
    Move(600, 500);
    EXPECT_TRUE(button->IsPushed());
    EXPECT_EQ(button->GetColour(), Colour(1, 2, 3, 255));
    Move(150, 125);
    EXPECT_TRUE(button->IsPushed());
    Up(150, 125);
    EXPECT_FALSE(button->IsPushed());
    EXPECT_EQ(counter.pushes, 1);
    EXPECT_EQ(sound.played, (std::vector<std::string>{"click-1"}));
    EXPECT_EQ(button->GetColour(), Colour(255, 255, 255, 255));
    EXPECT_FLOAT_EQ(button->GetPosition().x, 100.0f);
    EXPECT_FLOAT_EQ(PropertyOf<Vector3>(button, "scale").x, 1.0f);
}

TEST_F(GameButtons, CancelledPushEndsOpaqueWhiteWhateverItsPushColour) {
    ComponentButtonPush* buttons[2] = {
        Add<ComponentButtonPush>("ComponentButtonPush", "plain", 100, 100, 100, 50),
        Add<ComponentButtonPush>("ComponentButtonPush", "tinted", 300, 100, 100, 50)};
    for (auto* button : buttons) {
        // A colour that is neither white nor the push colour, so the final check shows that the
        // release sets opaque white and does not put back what the button had.
        button->SetColour(Colour(200, 100, 50, 128));
        button->SetProperty<Colour>("colourPush", Colour(1, 2, 3, 255));
    }
    buttons[1]->SetProperty<bool>("colourChangeWhenPush", true);
    Load();
    PushCounter counter;
    for (auto* button : buttons) {
        SCOPED_TRACE(button == buttons[0] ? "plain" : "tinted");
        button->pushEvent.AddListener(ComponentButtonPush::PushListener(&counter, &PushCounter::OnPush));
        Vector3 at = button->GetPosition();
        Down(at.x + 50, at.y + 25);
        Move(600, 500);
        // Released far from both buttons, so no push may be counted and the button must no longer
        // be armed.
        Up(600, 500);
        EXPECT_EQ(counter.pushes, 0);
        EXPECT_FALSE(button->IsArmed());
        EXPECT_EQ(button->GetColour(), Colour(255, 255, 255, 255));
    }
}

TEST_F(GameButtons, PushButtonWithOriginFromCentreScalesInPlace) {
    auto* button = Add<ComponentButtonPush>("ComponentButtonPush", "p", 100, 100, 100, 50);
    button->SetProperty<bool>("scaleChangeWhenPush", true);
    button->SetProperty<float>("scalePush", 2.0f);
    button->SetProperty<bool>("centerXWhenPush", true);
    button->SetProperty<bool>("originFromCenter", true);
    Load();
    // The look is applied directly, without a touch. With the origin at the centre, scaling
    // already grows both ways, so centerXWhenPush must add no shift; otherwise x would become 100
    // + (100 - 200) / 2 = 50.
    button->ApplyPushedLook();
    EXPECT_FLOAT_EQ(button->GetPosition().x, 100.0f);
    EXPECT_FLOAT_EQ(PropertyOf<Vector3>(button, "scale").y, 2.0f);
}

}  // namespace
}  // namespace Tunemoor
