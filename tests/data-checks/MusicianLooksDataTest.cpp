// The bundle's musician looks: every character's skins compose with the
// templates, every animation the look table or the activity dressing names is
// in the template animation files, its props with their frames, and every
// musician of the rules' catalogue has its portraits.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "BundleSupport.h"
#include "Source/Game/Content/ContentTables.h"
#include "Source/Game/Content/MusicianLooks.h"
#include "Source/Game/Scene/Animation.h"
#include "Source/Game/Scene/InstrumentSkinSet.h"
#include "Source/Game/Scene/MusicianTextures.h"
#include "Source/Game/Scene/TextureCompositor.h"
#include "app/LoadingSheets.h"
#include "engine/core/io/FileSystem.h"
#include "engine/core/io/RawImage.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/render/TextureRegistry.h"
#include "tests/Source/Game/Scene/RawImageBytes.h"
#include "tests/Source/Game/Scene/StudioRoomFixture.h"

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
        Gantry::SpriteFrameCache::GetInstance().Clear();
        Gantry::FileSystem::GetInstance().Clear();
    }
};

TEST_F(BundleLooks, EverySkinComposesWithEveryTemplate) {
    std::vector<std::string> templates = {MusicianTextures::kBodyTemplate,
                                          MusicianTextures::kTrainingTemplate};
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
        for (const char* name :
             {look.idleAnim, look.genreIdleAnim, look.heldAnim, look.excitedAnim, "jaccuzzi", "gaming"})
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

    // The props the dressing plays, each with all its frames in the sheets
    // loaded beside it: the sticks, the cymbal, the spa's bubbles, the
    // writer's pad, and the instrument an actor holds in every skin (the
    // guitar in every style a look plays). A stand-in page spares the check a
    // render device.
    constexpr int kLongestSkinTable = 8;
    Gantry::SpriteFrameCache& frames = Gantry::SpriteFrameCache::GetInstance();
    Gantry::SmartPtr<Gantry::Texture> page(new SizedTexture());
    auto playable = [&](const std::string& name) {
        Gantry::SmartPtr<Animation> animation = animations.FindAnimation(name.c_str());
        return animation && animation->frames.size() == 2u;
    };
    ASSERT_NE(frames.AddSpriteFramesWithFile("_PROPS_fixed_instruments.plist", page.Get(), ""), 0u);
    ASSERT_NE(frames.AddSpriteFramesWithFile("_PROPS_instrument_skins.plist", page.Get(), ""), 0u);
    for (const char* file : {"props/drumsticks.xml", "effects/assortedfx.xml"})
        ASSERT_NE(animations.LoadFile(file, ""), 0u) << file;
    for (const char* name : {"drumsticks", "cymbals", "spabubbles"}) EXPECT_TRUE(playable(name)) << name;
    EXPECT_TRUE(frames.GetSpriteFrame("_PROP_write.png"));  // the writer's pad
    std::set<std::string> checked;
    for (const char* instrument : {"guitar", "bass", "horns"}) {
        for (int level = 1; level <= kLongestSkinTable; ++level) {
            const std::string base =
                std::string("_PROP_") + instrument + "_" + InstrumentSkinSet::SkinForLevel(instrument, level);
            if (!checked.insert(base).second) continue;  // beyond a table, a skin comes round again
            ASSERT_NE(frames.AddSpriteFramesWithFile(("props/" + base + ".plist").c_str(), page.Get(), ""),
                      0u)
                << base;
            ASSERT_NE(animations.LoadFile(("props/" + base + ".xml").c_str(), ""), 0u) << base;
            if (std::string(instrument) != "guitar") {
                EXPECT_TRUE(playable(base)) << base;
                continue;
            }
            for (int i = 0; i < MusicianLooks::kRowCount; ++i) {
                const std::string name = base + "_" + MusicianLooks::Row(i).styleName;
                EXPECT_TRUE(playable(name)) << name;
            }
        }
    }
}

// The screens show a musician by its big texture ("textures/_019_big.tex": the
// band manager, the assignment screen, training, quests, hints) and the band
// picker and the reveal by its figure frame ("muso_019.png") on a sheet the
// loading stages load. Each must be there for every musician the rules can
// hand out, and tell the musicians apart.
TEST_F(BundleLooks, EveryCatalogueMusicianHasItsPortraits) {
    Gantry::SpriteFrameCache& frames = Gantry::SpriteFrameCache::GetInstance();
    Gantry::SmartPtr<Gantry::Texture> page(new SizedTexture());
    for (const char* sheet : kLoadingSpriteSheets)
        ASSERT_NE(frames.AddSpriteFramesWithFile(sheet, page.Get(), ""), 0u) << sheet;
    std::set<uint32_t> fills;
    const MusicianRecord* catalogue = GetMusicianTable();
    for (int i = 0; i < kMusicianCount; ++i) {
        const std::string id = catalogue[i].sprite;
        SCOPED_TRACE(catalogue[i].name + " " + id);
        const MusicianLook* look = MusicianLooks::Find(id);
        ASSERT_NE(look, nullptr) << "no look row names the texture";
        EXPECT_EQ(std::string("textures/") + look->bigTexture, MusicianTextures::BigTextureOf(id));
        EXPECT_TRUE(frames.GetSpriteFrame(("muso" + id + ".png").c_str())) << "no figure frame";

        Gantry::SmartPtr<Gantry::TextureSource> big =
            Gantry::TextureLoader::Open(MusicianTextures::BigTextureOf(id).c_str());
        ASSERT_TRUE(big) << "no big texture";
        Gantry::TextureImage* image = big->AcquireImage();
        ASSERT_NE(image, nullptr) << "the big texture does not read";
        size_t bytes = 0;
        const uint8_t* pixels = image->GetLevelData(0, 0, &bytes);
        const uint32_t width = image->Format.width;
        EXPECT_GE(width, 64u);
        EXPECT_GE(image->Format.height, 64u);
        // A pixel inside the border, clear of the number and the name.
        constexpr uint32_t kInside = 3;
        const size_t at = (size_t(kInside) * width + kInside) * 4;
        ASSERT_NE(pixels, nullptr);
        ASSERT_GT(bytes, at + 3);
        uint32_t fill = 0;
        for (int c = 0; c < 4; ++c) fill = fill << 8 | pixels[at + static_cast<size_t>(c)];
        EXPECT_TRUE(fills.insert(fill).second) << "the same colour as another musician's";
        big->ReleaseImage(image);
    }
}

// A studio figure wears its card's colour: the body skin's shirt band (the
// third of four bands), as the compositor draws it, is the colour the card is
// filled with (at four fifths), and the head skin, which the portraits and the
// training figure take, has the same shirt and hair as the body.
TEST_F(BundleLooks, EveryFigureWearsItsCardsColour) {
    constexpr int32_t kBand = 64, kShirtRow = 2 * kBand, kHairRow = 0, kInside = 3;
    // A template whose every pixel points at the shirt band, unshaded.
    Testing::RawImageBytes shirtOnly(2, 2, 4);
    for (int y = 0; y < shirtOnly.height; ++y)
        for (int x = 0; x < shirtOnly.width; ++x)
            shirtOnly.Set(x, y, {static_cast<uint8_t>((256 - kShirtRow) & 0xFF), 0, 255, 255});
    Gantry::RawImage shirtTemplate;
    ASSERT_TRUE(shirtTemplate.LoadFromMemory(shirtOnly.bytes.data(), shirtOnly.bytes.size()));
    const MusicianRecord* catalogue = GetMusicianTable();
    for (int i = 0; i < kMusicianCount; ++i) {
        const std::string id = catalogue[i].sprite;
        SCOPED_TRACE(catalogue[i].name + " " + id);
        Gantry::RawImage body(MusicianTextures::BodySkinOf(id).c_str());
        Gantry::RawImage head(MusicianTextures::PortraitHeadSkinOf(id).c_str());
        ASSERT_EQ(TextureCompositor::CheckSkin(body), "");
        ASSERT_EQ(TextureCompositor::CheckSkin(head), "");
        for (int32_t row : {kShirtRow, kHairRow}) {
            const uint8_t* b = body.PixelAt(0, row);
            const uint8_t* h = head.PixelAt(0, row);
            for (int c = 0; c < 3; ++c) EXPECT_NEAR(b[c], h[c], 1) << "row " << row << " channel " << c;
        }
        Gantry::SmartPtr<Gantry::TextureSource> big =
            Gantry::TextureLoader::Open(MusicianTextures::BigTextureOf(id).c_str());
        ASSERT_TRUE(big);
        Gantry::TextureImage* image = big->AcquireImage();
        ASSERT_NE(image, nullptr);
        size_t bytes = 0;
        const uint8_t* card = image->GetLevelData(0, 0, &bytes);
        const size_t at = (size_t(kInside) * image->Format.width + kInside) * 4;
        ASSERT_TRUE(card != nullptr && bytes > at + 3);
        std::vector<uint8_t> drawn;
        ASSERT_TRUE(TextureCompositor::ComposePixels(shirtTemplate, body, drawn));
        const uint8_t* shirt = &drawn[(static_cast<size_t>(shirtOnly.width) + 1) * 4];
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(shirt[c] * 4 / 5, card[at + static_cast<size_t>(c)], 2) << "channel " << c;
        big->ReleaseImage(image);
    }
}

}  // namespace
}  // namespace Tunemoor
