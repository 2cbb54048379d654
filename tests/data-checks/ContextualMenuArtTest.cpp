// The contextual menu's option buttons as the bundle draws them: each a
// rounded face with a picture above the label the menu writes along its
// bottom, and that label on the face's own colour. Flat squares showed a
// tapped musician only words on coloured plates.
#include <gtest/gtest.h>

#include <pugixml.hpp>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "BundleSupport.h"
#include "engine/core/io/FileSystem.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/render/TextureRegistry.h"
#include "tests/Source/Game/Scene/StudioSceneParts.h"

namespace {

class ContextualMenuArt : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(DataChecks::MountBundle()); }
    void TearDown() override {
        Gantry::SpriteFrameCache::GetInstance().Clear();
        Gantry::FileSystem::GetInstance().Clear();
    }
};

// Where the option's label starts down its button, as a share of the button.
float LabelTop() {
    pugi::xml_document doc;
    if (!doc.load_file(TUNEMOOR_SOURCE_DIR "/data/xml/ui/screens/ContextualMenu.xml")) return 0.0f;
    const pugi::xml_node button =
        doc.select_node("//component[@Id='ContextOptionPrototype']/component[@Id='button']").node();
    const pugi::xml_node text = button.find_child_by_attribute("component", "Id", "text");
    auto property = [](const pugi::xml_node& node, const char* name) {
        return node.find_child_by_attribute("property", "name", name).attribute("value").as_string();
    };
    const float height = std::strtof(property(button, "height"), nullptr);
    const std::string position = property(text, "position");
    const float y = std::strtof(position.substr(position.find(',') + 1).c_str(), nullptr);
    return height > 0.0f ? y / height : 0.0f;
}

TEST_F(ContextualMenuArt, EachOptionIsARoundedFaceWithAPictureAboveItsLabel) {
    const float labelTop = LabelTop();
    ASSERT_GT(labelTop, 0.5f) << "the label is written along the button's bottom";
    Gantry::SpriteFrameCache& frames = Gantry::SpriteFrameCache::GetInstance();
    Gantry::SmartPtr<Gantry::Texture> page(new Tunemoor::SizedTexture());
    ASSERT_NE(frames.AddSpriteFramesWithFile("props/trainingprops.plist", page.Get(), ""), 0u);
    Gantry::SmartPtr<Gantry::TextureSource> source =
        Gantry::TextureLoader::Open("textures/sheets/trainingprops.tex");
    ASSERT_TRUE(source);
    Gantry::TextureImage* image = source->AcquireImage();
    ASSERT_NE(image, nullptr);
    size_t bytes = 0;
    const uint8_t* pixels = image->GetLevelData(0, 0, &bytes);
    const int pageWidth = image->Format.width, pageHeight = image->Format.height;
    ASSERT_TRUE(pixels != nullptr && bytes >= size_t(pageWidth) * size_t(pageHeight) * 4u);

    // The names the options give the menu.
    for (const char* name : {"btn_solo.png", "btn_train.png", "btn_drink.png"}) {
        SCOPED_TRACE(name);
        Gantry::SmartPtr<Gantry::SpriteFrame> frame = frames.GetSpriteFrame(name);
        ASSERT_TRUE(frame);
        ASSERT_FALSE(frame->rotated);
        const int x0 = int(frame->texCoords[0] * pageWidth + 0.5f),
                  y0 = int(frame->texCoords[1] * pageHeight + 0.5f);
        const int w = int(frame->texCoords[2] * pageWidth + 0.5f) - x0,
                  h = int(frame->texCoords[3] * pageHeight + 0.5f) - y0;
        ASSERT_GT(w, 32);
        ASSERT_GT(h, 32);
        auto at = [&](int x, int y) {
            return pixels + (size_t(y0 + y) * size_t(pageWidth) + size_t(x0 + x)) * 4;
        };
        auto distance = [](const uint8_t* a, const uint8_t* b) {
            int most = 0;
            for (int c = 0; c < 3; ++c) most = std::max(most, std::abs(int(a[c]) - int(b[c])));
            return most;
        };
        // Rounded: the corners are clear.
        for (const uint8_t* corner : {at(0, 0), at(w - 1, 0), at(0, h - 1), at(w - 1, h - 1)})
            EXPECT_LT(corner[3], 64) << "a square corner";
        // The label's band, across the label's middle half, is the face's one colour.
        const int bandTop = int(labelTop * h) + 2, bandBottom = h - h / 8;
        const uint8_t* face = at(w / 2, (bandTop + bandBottom) / 2);
        EXPECT_EQ(face[3], 255);
        int spotted = 0;
        for (int y = bandTop; y < bandBottom; ++y)
            for (int x = w / 4; x < w - w / 4; ++x) spotted += distance(at(x, y), face) > 8 ? 1 : 0;
        EXPECT_EQ(spotted, 0) << "something under the label";
        // Above it a picture stands out from the face.
        int picture = 0, area = 0;
        for (int y = h / 10; y < int(labelTop * h); ++y)
            for (int x = w / 5; x < w - w / 5; ++x, ++area) picture += distance(at(x, y), face) > 80 ? 1 : 0;
        EXPECT_GT(picture, area / 20) << "no picture above the label";
    }
    source->ReleaseImage(image);
}

}  // namespace
