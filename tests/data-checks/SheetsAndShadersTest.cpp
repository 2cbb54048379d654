// The bundle's GL data on llvmpipe: the render device's programs compile and
// link from the archive, and each loading-stage sheet reads through the
// sprite-frame cache with its page loaded under the name it gives.
#include <gtest/gtest.h>

#include "BundleSupport.h"
#include "Source/App/LoadingSheets.h"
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

}  // namespace
