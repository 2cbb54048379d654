// The bundle's GL data on llvmpipe: the render device's programs compile and
// link from the archive, and each loading-stage sheet reads through the
// sprite-frame cache with its page loaded under the name it gives.
#include <gtest/gtest.h>

#include "BundleSupport.h"
#include "Source/Game/Scene/Animation.h"
#include "app/LoadingSheets.h"
#include "engine/core/io/FileSystem.h"
#include "engine/render/ShaderManager.h"
#include "engine/render/SpriteFrameCache.h"
#include "tests/engine/render/GLTestContext.h"
#include "tests/engine/render/RenderTestSupport.h"

using namespace Gantry;

namespace {

class BundleGL : public GLTest::Fixture {
protected:
    void SetUp() override {
        GLTest::Fixture::SetUp();
        if (IsSkipped()) return;
        RenderTest::ResetRenderer();
        SpriteFrameCache::GetInstance().Clear();
        ASSERT_TRUE(DataChecks::MountBundle());
    }
    void TearDown() override {
        SpriteFrameCache::GetInstance().Clear();
        RenderTest::ResetRenderer();
    }
};

TEST_F(BundleGL, RenderDeviceProgramsBuildFromTheArchive) {
    ShaderManager& shaders = ShaderManager::GetInstance();
    EXPECT_NE(shaders.GetProgram("gles1_vertex_unlit", 0, nullptr), nullptr);
    EXPECT_NE(shaders.GetProgram("gles1_vertex_unlit_notexture", 2, nullptr), nullptr);
    EXPECT_NE(shaders.GetProgram("gles1_vertex_simple2d", 3, nullptr), nullptr);
}

TEST_F(BundleGL, LoadingSheetsReadWithTheirPages) {
    SpriteFrameCache& cache = SpriteFrameCache::GetInstance();
    for (const char* sheet : Tunemoor::kLoadingSpriteSheets) {
        SCOPED_TRACE(sheet);
        const size_t before = cache.GetFrameCount();
        const uint32_t key = cache.AddSpriteFramesWithFile(sheet, nullptr, nullptr);
        ASSERT_NE(key, 0u);
        EXPECT_GT(cache.GetFrameCount(), before);
        ASSERT_NE(cache.sheets[key].Get(), nullptr) << "the page did not load";
        // Pages are whole powers of two.
        const int w = cache.sheets[key]->GetWidth(), h = cache.sheets[key]->GetHeight();
        EXPECT_EQ(w & (w - 1), 0);
        EXPECT_EQ(h & (h - 1), 0);
    }
    for (const auto& [hash, frame] : cache.frames) {
        EXPECT_NE(frame->texture.Get(), nullptr) << frame->name.CStr();
        EXPECT_GT(frame->sourceRect[2], frame->sourceRect[0]) << frame->name.CStr();
        EXPECT_GT(frame->sourceRect[3], frame->sourceRect[1]) << frame->name.CStr();
    }
}

// The actors' shadows play "_SHADOW_" animations whose frames lie on the last
// loading-stage sheet: once the stages have run, every frame the file names
// is found, so the studio's load reports no animation without frames.
TEST_F(BundleGL, ShadowAnimationsFindTheirFramesOnTheLoadingSheets) {
    for (const char* sheet : Tunemoor::kLoadingSpriteSheets)
        ASSERT_NE(SpriteFrameCache::GetInstance().AddSpriteFramesWithFile(sheet, nullptr, nullptr), 0u)
            << sheet;
    File file("_SHADOW_anims.xml");
    ASSERT_TRUE(file.ReadAll());
    const std::string text(reinterpret_cast<const char*>(file.GetData()), file.GetSize());
    Tunemoor::AnimationManager& animations = Tunemoor::AnimationManager::GetInstance();
    animations.Clear();
    EXPECT_NE(animations.LoadFile("_SHADOW_anims.xml", ""), 0u);
    size_t checked = 0;
    for (size_t at = text.find("name=\"_SHADOW_"); at != std::string::npos;
         at = text.find("name=\"_SHADOW_", at + 1)) {
        const size_t start = at + 6;
        const std::string name = text.substr(start, text.find('"', start) - start);
        const size_t end = text.find("</", at);
        size_t named = 0;
        for (size_t f = text.find("sprite=", at); f != std::string::npos && f < end;
             f = text.find("sprite=", f + 1))
            ++named;
        SmartPtr<Tunemoor::Animation> animation = animations.FindAnimation(name.c_str());
        ASSERT_TRUE(animation) << name;
        EXPECT_EQ(animation->frames.size(), named) << name;
        ++checked;
    }
    EXPECT_GT(checked, 0u);
    animations.Clear();
}

}  // namespace
