// The record labels' art in the bundle: every label of the catalogue has the
// scene file the sales results screen asks for, each builds its whole tree
// through the scene component with every frame it names on a sheet the screen
// has loaded by then, and every label has its icon, locked mask, portrait and
// popup texts.
#include <gtest/gtest.h>

#include <json/value.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "BundleSupport.h"
#include "Source/Game/Content/ContentTables.h"
#include "Source/Game/Scene/MusicianAppearance.h"
#include "Source/Game/Screens/Song/SongSalesComplete.h"
#include "Source/Game/UI/ComponentScene.h"
#include "app/LoadingSheets.h"
#include "engine/core/Debug.h"
#include "engine/core/io/FileSystem.h"
#include "engine/core/io/JsonReader.h"
#include "engine/core/text/StringTable.h"
#include "engine/render/SpriteFrameCache.h"
#include "tests/Source/Game/DebugCapture.h"
#include "tests/Source/Game/Scene/StudioSceneParts.h"

namespace Tunemoor {
namespace {

std::vector<std::string> CatalogueLabels() {
    std::vector<std::string> names;
    for (int i = 0; i < GetLabelCount(); ++i) names.emplace_back(GetLabelTable()[i].name);
    return names;
}

class LabelArt : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(DataChecks::MountBundle());
        debug_.Install();
        ASSERT_NO_FATAL_FAILURE(LoadScreenSheets());
    }
    void TearDown() override {
        debug_.Remove();
        Gantry::SpriteFrameCache::GetInstance().Clear();
        Gantry::FileSystem::GetInstance().Clear();
    }

    // What the sales screen sees before its popup loads a scene: the sheets of
    // the loading stages, and nothing a scene loaded before. A stand-in page
    // spares the check a render device.
    void LoadScreenSheets() {
        Gantry::SpriteFrameCache& cache = Gantry::SpriteFrameCache::GetInstance();
        cache.Clear();
        for (const char* sheet : kLoadingSpriteSheets)
            ASSERT_NE(cache.AddSpriteFramesWithFile(sheet, page_.Get(), ""), 0u) << sheet;
    }

    Gantry::SmartPtr<Gantry::Texture> page_{new SizedTexture()};
    Testing::DebugCapture debug_;
};

// Walks the file's node objects beside the nodes built from them: the same
// shape, and every named frame shown.
void ExpectBuiltAsWritten(const Json::Value& object, SceneNode* node, const std::string& where, int& framed) {
    auto* sprite = dynamic_cast<SpriteNode*>(node);
    ASSERT_NE(sprite, nullptr) << where;
    const Json::Value& frame = object["spriteFile"];
    if (frame.isString()) {
        ++framed;
        EXPECT_NE(sprite->GetSpriteFrame(), nullptr)
            << where << ": " << frame.asString() << " is on no loaded sheet";
    }
    const Json::Value& children = object["children"];
    const size_t expected = children.isArray() ? children.size() : 0u;
    ASSERT_EQ(node->GetChildren().size(), expected) << where;
    for (Json::ArrayIndex i = 0; i < expected; ++i) {
        ASSERT_TRUE(children[i].isObject()) << where << " child " << i;
        ExpectBuiltAsWritten(children[i], node->GetChildren()[i].Get(), where + "/" + std::to_string(i),
                             framed);
    }
}

TEST_F(LabelArt, EveryLabelsSceneLoadsWholeWithItsFrames) {
    for (const std::string& label : CatalogueLabels()) {
        SCOPED_TRACE(label);
        const std::string path = SongSalesComplete::LabelSceneFile(label);
        Gantry::FileBlock block;
        ASSERT_TRUE(Gantry::FileSystem::GetInstance().ReadWholeFile(path.c_str(), block))
            << path << " is missing";
        const std::string text(reinterpret_cast<const char*>(block.GetData()), block.GetSize());
        Json::Value document;
        std::string error;
        ASSERT_TRUE(Gantry::ParseJson(text, document, &error)) << path << ": " << error;
        ASSERT_TRUE(document.isObject()) << path;

        ASSERT_NO_FATAL_FAILURE(LoadScreenSheets());
        Testing::DebugCapture::Clear();
        ComponentScene scene;
        scene.LoadScene(path);
        for (const std::string& line : Testing::DebugCapture::Lines())
            EXPECT_EQ(line.find("ComponentScene"), std::string::npos) << line;
        ASSERT_NE(scene.GetRoot(), nullptr);
        ASSERT_EQ(scene.GetRoot()->GetChildren().size(), 1u);
        int framed = 0;
        ExpectBuiltAsWritten(document, scene.GetRoot()->GetChildren()[0].Get(), path, framed);
        EXPECT_GE(framed, 2) << path << " shows next to nothing";
    }
}

// A scene file no label asks for is a label's scene under a wrong name.
TEST_F(LabelArt, EverySceneFileBelongsToALabel) {
    std::set<std::string> asked;
    for (const std::string& label : CatalogueLabels()) asked.insert(SongSalesComplete::LabelSceneFile(label));
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(TUNEMOOR_SOURCE_DIR "/data/scenes")) {
        ++files;
        EXPECT_EQ(asked.count("scenes/" + entry.path().filename().string()), 1u) << entry.path().filename();
    }
    EXPECT_EQ(files, static_cast<int>(asked.size()));
}

TEST_F(LabelArt, EveryLabelHasItsFramesAndTexts) {
    const MusicianAppearance& looks = MusicianAppearance::Instance();
    Gantry::StringTable table;
    ASSERT_TRUE(table.Load("stringtables", "translations", "english_us", "english_us"));
    for (const std::string& label : CatalogueLabels()) {
        SCOPED_TRACE(label);
        EXPECT_TRUE(looks.GetLabelIconFrame(label));
        EXPECT_TRUE(looks.GetLabelMaskFrame(label));
        EXPECT_TRUE(looks.GetLabelPortraitFrame(label));
        for (const char* suffix : {"_prompt", "_target1", "_target2", "_secret1", "_secret2", "_info"})
            EXPECT_NE(table.Find((label + suffix).c_str()), nullptr) << label + suffix;
    }
    // A label the table does not know still gets an icon and a mask.
    EXPECT_TRUE(looks.GetLabelIconFrame("No Such Label"));
    EXPECT_TRUE(looks.GetLabelMaskFrame("No Such Label"));
}

}  // namespace
}  // namespace Tunemoor
