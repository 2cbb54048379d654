// The game's UI tells the frame when a layer hides the whole view, so that
// the studio under a screen like the start screen is not drawn for nothing.
#include <gtest/gtest.h>

#include "app/UIManagerGameUI.h"
#include "engine/ui/components/ComponentSprite.h"
#include "tests/engine/ui/components/WidgetTestSupport.h"

namespace Tunemoor {
namespace {

using ViewCoverTest = WidgetTest::WidgetFixture;

TEST_F(ViewCoverTest, OnlyAnOpaqueQuadOverTheWholeViewCoversIt) {
    struct Case {
        const char* what;
        const char* position;
        const char* width;
        const char* height;
        const char* colour;
        bool enabled;
        bool covers;
    } cases[] = {
        {"the whole view, opaque", "0,0,0", "960", "640", "40,22,58,255", true, true},
        {"past the view on every side", "-10,-10,0", "980", "660", "0,0,0,255", true, true},
        {"fading in", "0,0,0", "960", "640", "40,22,58,254", true, false},
        {"a pixel short", "0,0,0", "959", "640", "0,0,0,255", true, false},
        {"moved down", "0,1,0", "960", "640", "0,0,0,255", true, false},
        {"disabled", "0,0,0", "960", "640", "0,0,0,255", false, false},
    };
    for (const Case& c : cases) {
        Start(960, 640);
        Gantry::Testing::ComponentTreeBuilder builder;
        Gantry::Component* screen = builder.Add("ComponentScreen", "screen");
        Gantry::Component* quad = builder.Add(
            "ComponentQuad", "quad", screen,
            {{"position", c.position}, {"width", c.width}, {"height", c.height}, {"colour", c.colour}});
        ASSERT_NE(quad, nullptr);
        // A second quad over a part of the view changes nothing either way.
        builder.Add(
            "ComponentQuad", "badge", screen,
            {{"position", "10,10,0"}, {"width", "50"}, {"height", "50"}, {"colour", "255,255,255,255"}});
        quad->SetEnabled(c.enabled);
        builder.Load();
        ui().Update(1.0f / 60.0f);
        ASSERT_TRUE(ui().IsLayerPresent(0)) << c.what;
        UIManagerGameUI gameUI;
        EXPECT_EQ(gameUI.CoversView(0), c.covers) << c.what;
        EXPECT_FALSE(gameUI.CoversView(1)) << c.what << ": a layer that draws nothing";
    }
}

}  // namespace
}  // namespace Tunemoor
