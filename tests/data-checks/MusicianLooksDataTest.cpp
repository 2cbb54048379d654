// The bundle's musician looks: every character's skins compose with the
// templates, and every animation the look table or the activity dressing
// names is in the template animation files.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "BundleSupport.h"
#include "Source/Game/Content/MusicianLooks.h"
#include "Source/Game/Scene/Animation.h"
#include "Source/Game/Scene/MusicianTextures.h"
#include "Source/Game/Scene/TextureCompositor.h"
#include "engine/core/io/FileSystem.h"
#include "engine/core/io/RawImage.h"

namespace Tunemoor {
namespace {

class BundleLooks : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(DataChecks::MountBundle());
        AnimationManager::GetInstance().Clear();
    }
    void TearDown() override {
        AnimationManager::GetInstance().Clear();
        Gantry::FileSystem::GetInstance().Clear();
    }
};

TEST_F(BundleLooks, EverySkinComposesWithEveryTemplate) {
    std::vector<std::string> templates = {MusicianTextures::kBodyTemplate, MusicianTextures::kTrainingTemplate};
    for (int n = 1; n <= MusicianTextures::kPortraitTemplateCount; ++n)
        templates.push_back("texture_templates/generic_portrait" + std::to_string(n) + ".raw");
    std::vector<std::unique_ptr<Gantry::RawImage>> loaded;
    for (const std::string& t : templates) {
        loaded.push_back(std::make_unique<Gantry::RawImage>(t.c_str()));
        EXPECT_EQ(TextureCompositor::CheckTemplate(*loaded.back()), "") << t;
    }
    std::vector<uint8_t> out;
    for (int i = 0; i < MusicianLooks::kRowCount; ++i) {
        const std::string id = MusicianLooks::Row(i).spriteId;
        Gantry::RawImage body(MusicianTextures::BodySkinOf(id).c_str());
        Gantry::RawImage head(MusicianTextures::PortraitHeadSkinOf(id).c_str());
        ASSERT_EQ(TextureCompositor::CheckSkin(body), "") << id;
        ASSERT_EQ(TextureCompositor::CheckSkin(head), "") << id;
        EXPECT_TRUE(TextureCompositor::ComposePixels(*loaded[0], body, out)) << id;
        EXPECT_TRUE(TextureCompositor::ComposePixelsWithHead(*loaded[1], body, head, out)) << id;
    }
}

TEST_F(BundleLooks, EveryLookAnimationIsThere) {
    AnimationManager& animations = AnimationManager::GetInstance();
    for (int i = 0; i < MusicianLooks::kRowCount; ++i) {
        const MusicianLook& look = MusicianLooks::Row(i);
        const std::string id = look.spriteId;
        ASSERT_NE(animations.LoadFile("texture_templates/general.xml", id.c_str()), 0u);
        for (const char* name : {look.idleAnim, look.genreIdleAnim, look.heldAnim, look.excitedAnim, "jaccuzzi",
                                 "gaming"})
            EXPECT_TRUE(animations.FindAnimation((id + "_" + name).c_str())) << id << " " << name;
        const std::string guitar = std::string("guitar_") + look.styleName;
        for (const std::string& activity : {std::string(look.singerAnim), guitar, std::string("writing"),
                                            std::string("drums"), std::string("rapper_beatbox")}) {
            ASSERT_TRUE(Gantry::FileSystem::GetInstance().Exists(("binaries/" + activity + ".bin").c_str()))
                << activity;
            animations.LoadFile(("texture_templates/" + activity + ".xml").c_str(), id.c_str());
            EXPECT_TRUE(animations.FindAnimation((id + "_" + activity).c_str())) << id << " " << activity;
        }
    }
}

}  // namespace
}  // namespace Tunemoor
