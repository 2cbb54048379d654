// A sprite of the bundle playing its placeholder animation on llvmpipe: the
// generated "effects/onfire.xml" over the fire sheet, drawn at three moments
// of its loop (the third after a wrap) and held against a golden image.
#include <gtest/gtest.h>

#include "BundleSupport.h"
#include "Source/Game/Scene/Animation.h"
#include "Source/Game/Scene/SpriteNode.h"
#include "engine/core/text/HashName.h"
#include "engine/render/RenderDevice.h"
#include "engine/render/SpriteBatch.h"
#include "engine/render/SpriteFrameCache.h"
#include "tests/engine/render/GLTestContext.h"
#include "tests/engine/render/RenderTestSupport.h"
#include "tests/engine/ui/components/WidgetGLSupport.h"

namespace Tunemoor {
namespace {

constexpr int kWidth = 160;
constexpr int kHeight = 80;

class AnimatedSpriteGL : public GLTest::Fixture {
protected:
    int Width() const override { return kWidth; }
    int Height() const override { return kHeight; }
    void SetUp() override {
        GLTest::Fixture::SetUp();
        if (IsSkipped()) return;
        RenderTest::ResetRenderer();
        Gantry::SpriteFrameCache::GetInstance().Clear();
        AnimationManager::GetInstance().Clear();
        ASSERT_TRUE(DataChecks::MountBundle());
    }
    void TearDown() override {
        if (IsSkipped()) return;
        AnimationManager::GetInstance().Clear();
        Gantry::SpriteFrameCache::GetInstance().Clear();
        Gantry::SpriteBatch::GetInstance().Shutdown();
        RenderTest::ResetRenderer();
    }
};

TEST_F(AnimatedSpriteGL, FireLoopsThroughItsFrames) {
    if (IsSkipped()) return;
    ASSERT_NE(Gantry::SpriteFrameCache::GetInstance().AddSpriteFramesWithFile(
                  "spritesheets/environment_fire_ios_hd.plist", nullptr, nullptr),
              0u);
    EXPECT_EQ(AnimationManager::GetInstance().LoadFile("effects/onfire.xml", ""),
              Gantry::HashName("effects/onfire.xml"));
    Gantry::SmartPtr<Animation> fire = AnimationManager::GetInstance().FindAnimation("onfire");
    ASSERT_TRUE(fire);
    ASSERT_EQ(fire->frames.size(), 3u);  // every frame named in the list is on the sheet

    Gantry::RenderDevice& device = Gantry::RenderDevice::GetInstance();
    device.SetViewSize(kWidth, kHeight);
    device.SetClearColour(Gantry::kColourBlack);
    device.Init(0, "test", nullptr);

    // One sprite per moment (a node's quad stays in the batch until the flush):
    // at 0.05 s the first frame, at 0.15 s the second, at 0.35 s the first
    // again after one wrap of the 0.3 s loop, reached in 0.1 s steps.
    const struct {
        float seconds;
        float x;
        int frame;
    } moments[] = {{0.05f, 28.0f, 0}, {0.15f, 80.0f, 1}, {0.35f, 132.0f, 0}};
    Gantry::SmartPtr<SpriteNode> sprites[3];
    for (int i = 0; i < 3; ++i) {
        sprites[i] = Gantry::SmartPtr<SpriteNode>(new SpriteNode());
        SpriteNode& sprite = *sprites[i];
        ASSERT_TRUE(sprite.PlayAnimation("onfire"));
        for (float t = moments[i].seconds; t > 0.0f; t -= 0.1f) sprite.Update(t < 0.1f ? t : 0.1f);
        EXPECT_EQ(sprite.GetFrameIndex(), moments[i].frame) << i;
        sprite.SetPosition({moments[i].x, 40.0f});
    }
    Gantry::WidgetGL::DrawInOneFrame(kWidth, kHeight, [&sprites] {
        for (auto& sprite : sprites) sprite->Draw();
    });
    EXPECT_EQ(GLTest::CompareWithGolden(GLTest::Context::ReadBack(), "animated_sprite", 3), "");
}

}  // namespace
}  // namespace Tunemoor
