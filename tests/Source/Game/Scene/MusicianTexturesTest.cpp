/*
 * Checks how a musician's textures are composed from template and skin files, cached and released.
 * The fixture writes tiny input files to a scratch data mount, while composed images land in a
 * second scratch mount where the tests look for them by file name. Loading an id is followed to
 * its results: texture handles in the body, big and portrait maps, a portrait frame in the frame
 * cache, and animations named after the id. Training textures take another path and are merely
 * queued, so that test reads the pending list.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "RawImageBytes.h"
#include "Source/Game/Model/MusicianHandle.h"
#include "Source/Game/Scene/Animation.h"
#include "Source/Game/Scene/ComposedTextureCache.h"
#include "Source/Game/Scene/MusicianTextures.h"
#include "engine/core/Debug.h"
#include "engine/render/MemoryBlockTextureSource.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/render/TextureWriter.h"
#include "tests/engine/render/RecordingGL.h"
#include "tests/engine/render/RenderTestSupport.h"
#include "tests/testing/SpriteSheetBytes.h"

namespace Tunemoor {
namespace {

using Testing::RawImageBytes;

void QuietTextures(const char*) {}
// Takes the choice out of portrait picking: the answer is 3 every time, so template and cache file
// names are known beforehand.
int ThirdPortrait() {
    return 3;
}

// Encodes a blank 2 by 2 RGBA image to the bytes of a texture file; 2 * 2 * 4 gives the 16 bytes
// of pixels. The lock is declared after the source, so it is let go before the source is.
std::vector<uint8_t> TinyTex() {
    Gantry::TextureFormat format;
    format.pixelFormat = Gantry::PixelFormats::kRGBA8888;
    format.width = format.height = 2;
    format.contentWidth = format.contentHeight = 2;
    const uint8_t pixels[16] = {};
    Gantry::SmartPtr<Gantry::MemoryBlockTextureSource> source(
        new Gantry::MemoryBlockTextureSource(format, pixels, sizeof pixels));
    Gantry::TextureImageLock lock(source.Get());
    std::vector<uint8_t> out;
    Gantry::EncodeTextureImage(*lock.GetImage(), &out);
    return out;
}

class MusicianTexturesTest : public ::testing::Test {
protected:
    void SetUp() override {
        old_ = Gantry::SetDebugSink(&QuietTextures);
        RenderTest::ResetRenderer();
        Gantry::SpriteFrameCache::GetInstance().Clear();
        AnimationManager::GetInstance().Clear();
        ComposedTextureCache::ResetForTests();
        MusicianTextures::ResetForTests();
        textures().SetPortraitPicker(&ThirdPortrait);
        data_ = RenderTest::MountScratch("data", 6);
        cache_ = RenderTest::MountScratch("cache", 1);
        // The folders are made before the first Put, which writes straight into them.
        for (const char* folder : {"texture_templates", "skins", "binaries", "textures"})
            std::filesystem::create_directories(data_ + "/" + folder);
        RawImageBytes templ(3, 3, 4);
        templ.Set(2, 2, {0, 1, 255, 255});
        Put("texture_templates/generic.raw", templ.bytes);
        // The 3 in the name matches ThirdPortrait. It is the one portrait template written here,
        // so another pick would find no file.
        Put("texture_templates/generic_portrait3.raw", templ.bytes);
        Put("skins/001_skin.raw", RawImageBytes::Skin().bytes);
        Put("skins/001_skin_head.raw", RawImageBytes::Skin().bytes);
        Put("textures/_001_big.tex", TinyTex());
        Gantry::Testing::SpriteSheetBytes sheet;
        sheet.Header("generic.png", 8, 8);
        // The sprite and the animation below are named without an id. Loading "_001" puts the id
        // in front, which turns "_idle_generic" into "_001_idle_generic".
        sheet.Frame({"_idle_0.png", {0, 0, 4, 4}, {0, 0}, 0, {0, 0, 4, 4}, {4, 4}});
        sheet.End();
        Put("binaries/generic.bin", sheet.bytes);
        const std::string animations =
            "<Animations version=\"1\"><Animation name=\"_idle_generic\"><Frame sprite=\"_idle_0.png\" "
            "time=\"0.5\"/></Animation></Animations>";
        Put("texture_templates/general.xml", std::vector<uint8_t>(animations.begin(), animations.end()));
    }
    void TearDown() override {
        MusicianTextures::ResetForTests();
        ComposedTextureCache::ResetForTests();
        AnimationManager::GetInstance().Clear();
        Gantry::SpriteFrameCache::GetInstance().Clear();
        RenderTest::ResetRenderer();
        Gantry::SetDebugSink(old_);
    }
    // A failed ASSERT leaves just this helper, not SetUp, so the remaining files are still written
    // and the test is marked as failed.
    void Put(const std::string& path, const std::vector<uint8_t>& bytes) {
        ASSERT_TRUE(RenderTest::WriteFile(data_ + "/" + path, bytes));
    }
    MusicianTextures& textures() { return MusicianTextures::Instance(); }
    bool HasFrame(const char* name) {
        return bool(Gantry::SpriteFrameCache::GetInstance().GetSpriteFrame(name));
    }

    // Declared first, so it is built before the other members and destroyed after them; the
    // recording GL is in place through SetUp and TearDown.
    RecordingGL::Scope gl_;
    std::string data_, cache_;
    Gantry::DebugSink old_ = nullptr;
};

// The body and training head skins use the first three digits of the id, the portrait head uses
// all of them. "_1234" therefore takes body 123 but portrait head 1234, while for "_001" both head
// names are the same.
TEST_F(MusicianTexturesTest, SkinNamesComeFromTheSpriteId) {
    struct Case {
        const char* id;
        const char* body;
        const char* portraitHead;
        const char* trainingHead;
    } cases[] = {
        {"_001", "skins/001_skin.raw", "skins/001_skin_head.raw", "skins/001_skin_head.raw"},
        {"_1234", "skins/123_skin.raw", "skins/1234_skin_head.raw", "skins/123_skin_head.raw"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(MusicianTextures::BodySkinOf(c.id), c.body);
        EXPECT_EQ(MusicianTextures::PortraitHeadSkinOf(c.id), c.portraitHead);
        EXPECT_EQ(MusicianTextures::TrainingHeadSkinOf(c.id), c.trainingHead);
    }
}

TEST_F(MusicianTexturesTest, LoadingIsIdempotentAndReleasingAllowsAReload) {
    textures().LoadMusicianTextures("_001");
    // Kept as a copy, so the handle can still be compared after the second load.
    const TextureHandles body = textures().BodyTextures().at("_001");
    ASSERT_NE(body.sheet, 0u);
    ASSERT_NE(body.animations, 0u);
    EXPECT_TRUE(AnimationManager::GetInstance().FindAnimation("_001_idle_generic"));
    ASSERT_NE(textures().BigTextures().at("_001").sheet, 0u);
    ASSERT_NE(textures().PortraitTextures().at("_001").sheet, 0u);
    EXPECT_TRUE(HasFrame("heads/_001_portrait.tex"));
    // A cache file is named after its inputs: template path and skin path joined by an underscore,
    // with slashes turned into underscores. "texture_templates/generic.raw" with
    // "skins/001_skin.raw" gives the first name below.
    const std::string own = cache_ + "/" + ComposedTextureCache::kCacheFolder;
    EXPECT_TRUE(std::filesystem::exists(own + "/texture_templates_generic.raw_skins_001_skin.raw"));
    EXPECT_TRUE(
        std::filesystem::exists(own + "/texture_templates_generic_portrait3.raw_skins_001_skin_head.raw"));

    textures().LoadMusicianTextures("_001");
    // The second load must keep the handle it finds; a new one would mean that the texture had
    // been made twice.
    EXPECT_EQ(textures().BodyTextures().at("_001").sheet, body.sheet);

    textures().ReleaseMusicianTextures("_001");
    // Releasing treats the maps differently: the body entry stays with its sheet set to 0, so at()
    // still finds it, while the big and portrait entries are removed.
    EXPECT_EQ(textures().BodyTextures().at("_001").sheet, 0u);
    EXPECT_EQ(textures().BigTextures().count("_001"), 0u);
    EXPECT_EQ(textures().PortraitTextures().count("_001"), 0u);
    EXPECT_FALSE(HasFrame("heads/_001_portrait.tex"));
    EXPECT_FALSE(AnimationManager::GetInstance().FindAnimation("_001_idle_generic"));
    textures().ReleaseMusicianTextures("_001");  // twice is harmless

    textures().LoadMusicianTextures("_001");
    EXPECT_NE(textures().BodyTextures().at("_001").sheet, 0u);
    EXPECT_TRUE(HasFrame("heads/_001_portrait.tex"));
}

// Without a head skin the portrait composes to nothing; its frame is there all the same.
TEST_F(MusicianTexturesTest, AnEmptyPortraitStillHasItsFrame) {
    // SetUp writes no files for "_099", so everything made from its skins starts from missing
    // input.
    textures().LoadMusicianTextures("_099");
    EXPECT_NE(textures().PortraitTextures().at("_099").sheet, 0u);
    EXPECT_TRUE(HasFrame("heads/_099_portrait.tex"));
    textures().ReleaseMusicianTextures("_099");
}

TEST_F(MusicianTexturesTest, TrainingTexturesAreQueuedWithTheHeadSkin) {
    MusicianHandle tiny;
    tiny.name = "Tiny Huge";
    textures().QueueTrainingTexture(&tiny);
    const auto& pending = ComposedTextureCache::Instance().GetPending();
    // Stops the test if the queue is empty, since the lines below read its first entry.
    ASSERT_EQ(pending.size(), 1u);
    EXPECT_EQ(pending[0].templatePath, "texture_templates/training_mm.raw");
    EXPECT_EQ(pending[0].skinPath, "skins/001_skin.raw");
    EXPECT_EQ(pending[0].headSkinPath, "skins/001_skin_head.raw");
    EXPECT_TRUE(pending[0].hasHead);
}

}  // namespace
}  // namespace Tunemoor
