#include <gtest/gtest.h>

#include "Source/Game/Scene/Action.h"
#include "Source/Game/Scene/SpeechBubbleNode.h"
#include "engine/core/text/HashName.h"
#include "engine/render/SpriteFrameCache.h"

namespace Tunemoor {
namespace {

class SpeechBubbleNodeTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto& cache = Gantry::SpriteFrameCache::GetInstance();
        cache.Clear();
        for (const char* name : {"bubble_1.png", "bubble_2.png"}) {
            Gantry::SmartPtr<Gantry::SpriteFrame> frame(new Gantry::SpriteFrame());
            frame->name = name;
            frame->fullSize[0] = 200, frame->fullSize[1] = 100;
            cache.frames[Gantry::HashName(name)] = frame;
        }
        bubble = new SpeechBubbleNode();
    }
    void TearDown() override {
        // The action manager is a singleton, so actions still pending on this bubble would
        // otherwise carry over into the next test.
        ActionManager::GetInstance().Reset();
        Gantry::SpriteFrameCache::GetInstance().Clear();
    }
    void Run(float seconds) {
        // Stopping 1e-4 short absorbs the rounding of the summed steps: Run(1.0f) makes 100 steps,
        // not a 101st.
        for (float t = 0; t < seconds - 1e-4f; t += 0.01f) ActionManager::GetInstance().Update(0.01f);
    }
    Gantry::SmartPtr<SpeechBubbleNode> bubble;
};

TEST_F(SpeechBubbleNodeTest, TailTypesPickFrameLabelPlaceAndMirror) {
    struct Case {
        int tail;
        const char* frame;
        float labelY, mirror;
    } cases[] = {
        {0, "bubble_1.png", -23, 1}, {1, "bubble_1.png", -23, 1}, {2, "bubble_1.png", -23, -1},
        {4, "bubble_2.png", 0, -1},  {8, "bubble_2.png", 0, 1},
    };
    // One bubble serves all the cases, so the mirror must also be undone: tail 4 leaves it at -1
    // and tail 8 expects 1 again.
    for (const Case& c : cases) {
        bubble->SetTailType(c.tail);
        bubble->Show();
        EXPECT_STREQ(bubble->GetSpriteFrame()->name.CStr(), c.frame) << c.tail;
        EXPECT_FLOAT_EQ(bubble->GetLabel()->GetPosition().y, c.labelY) << c.tail;
        EXPECT_FLOAT_EQ(bubble->GetScaleX(), 0.7f * c.mirror) << c.tail;
        // The text is mirrored back so that it reads the right way.
        EXPECT_FLOAT_EQ(bubble->GetLabel()->GetScaleX(), c.mirror) << c.tail;
    }
}

TEST_F(SpeechBubbleNodeTest, PopsInHoldsAndIsParkedAfterAbout5_45Seconds) {
    bubble->SetTailType(2);
    bubble->Show();
    EXPECT_EQ(bubble->GetOpacity(), 0);
    Run(1.0f);
    EXPECT_EQ(bubble->GetOpacity(), 255);
    EXPECT_FLOAT_EQ(bubble->GetScaleX(), -1.0f);
    EXPECT_FLOAT_EQ(bubble->GetScaleY(), 1.0f);
    Run(4.2f);  // 5.2 s: still shown
    EXPECT_EQ(bubble->GetOpacity(), 255);
    EXPECT_FLOAT_EQ(bubble->GetPosition().x, 0.0f);
    Run(0.5f);  // 5.7 s: gone
    EXPECT_EQ(bubble->GetOpacity(), 0);
    EXPECT_FLOAT_EQ(bubble->GetPosition().x, 2000.0f);
    EXPECT_FLOAT_EQ(bubble->GetPosition().y, 0.0f);
}

TEST_F(SpeechBubbleNodeTest, ShowingAgainRestartsThePopIn) {
    bubble->Show();
    Run(3.0f);
    bubble->SetText("Again!");
    bubble->Show();
    EXPECT_EQ(bubble->GetOpacity(), 0);
    EXPECT_FLOAT_EQ(bubble->GetScaleX(), 0.7f);
    EXPECT_EQ(ActionManager::GetInstance().GetActionCount(bubble.Get()), 2u);
    // This ends 8.2 s after the first Show, so a leftover hide from that one would have cleared
    // the opacity by now.
    Run(5.2f);
    EXPECT_EQ(bubble->GetOpacity(), 255);
}

}  // namespace
}  // namespace Tunemoor
