/*
 * Checks a store of named bools kept in settings.xml: which elements a load accepts, when the file
 * is rewritten and what listeners hear. The store is one shared instance, so the fixture resets it
 * before and after each test and points the file system at a fresh temporary folder. WriteFile and
 * ReadFile go straight to disk, past the store, while OnChanged records every notification so
 * tests can check order and count.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "Source/Game/State/BoolSettingsStore.h"
#include "engine/core/io/FileSystem.h"
#include "engine/core/io/StdioFileSource.h"

namespace Tunemoor {

namespace {

class BoolSettingsStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp replaces the X's in place, so the path needs a writable buffer and holds the
        // real folder name afterwards.
        std::string pattern = (std::filesystem::temp_directory_path() / "tunemoor-settings-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        folder = pattern;
        auto* source = new Gantry::StdioFileSource;
        source->SetBasePath(folder.c_str(), false);
        Gantry::FileSystem::GetInstance().Clear();
        Gantry::FileSystem::GetInstance().AddSource(source, 0, 5);
        store.ResetForTests();
        store.GetChangeEvent().AddListener(this, &BoolSettingsStoreTest::OnChanged);
    }
    void TearDown() override {
        store.ResetForTests();
        Gantry::FileSystem::GetInstance().Clear();
        // With an error code remove_all reports a failure instead of throwing out of TearDown.
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    }

    void OnChanged(const char* name) { heard.push_back(name); }

    std::string Path() const { return folder + "/settings.xml"; }
    // The temporary stream closes at the end of the statement, so a Load right after it sees the
    // whole text.
    void WriteFile(const std::string& text) { std::ofstream(Path(), std::ios::binary) << text; }
    std::string ReadFile() const {
        std::ifstream in(Path(), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    BoolSettingsStore& store = *BoolSettingsStore::GetInstance();
    std::string folder;
    std::vector<std::string> heard;
};

TEST_F(BoolSettingsStoreTest, LoadReadsTrueInAnyCaseAndNothingElse) {
    WriteFile(
        "<settings>"
        "<bool name=\"a\" val=\"TRUE\"/><bool name=\"b\" val=\"True\"/>"
        "<bool name=\"c\" val=\"1\"/><bool name=\"d\" val=\"yes\"/>"
        "<other name=\"e\" val=\"true\"/><bool val=\"true\"/><bool name=\"f\"/>"
        "<bool name=\"dup\" val=\"true\"/><bool name=\"dup\" val=\"false\"/>"
        "</settings>");
    store.Load();
    EXPECT_TRUE(store.Get("a"));
    EXPECT_TRUE(store.Get("b"));
    EXPECT_FALSE(store.Get("c"));
    EXPECT_FALSE(store.Get("d"));
    EXPECT_FALSE(store.Get("dup"));
    // Looks in the map directly, because Get on an unknown name adds an entry for it.
    EXPECT_EQ(store.GetSettings().count("e"), 0u);
    EXPECT_EQ(store.GetSettings().count("f"), 0u);
    // Accepted elements notify in file order, even when the value reads false. A repeated name
    // notifies twice and its last value wins.
    EXPECT_EQ(heard, (std::vector<std::string>{"a", "b", "c", "d", "dup", "dup"}));
}

TEST_F(BoolSettingsStoreTest, LoadingDoesNotRewriteTheFileButASetDoes) {
    const std::string original = "<settings><bool name=\"sound_mute\" val=\"TRUE\"/></settings>";
    WriteFile(original);
    store.Load();
    EXPECT_EQ(ReadFile(), original);

    EXPECT_TRUE(store.Toggle("music_mute"));
    const std::string saved = ReadFile();
    EXPECT_NE(saved.find("<bool name=\"music_mute\" val=\"true\""), std::string::npos);
    // The file is written in name order, and the loaded "TRUE" comes out as "true".
    EXPECT_LT(saved.find("music_mute"), saved.find("sound_mute"));
    EXPECT_NE(saved.find("name=\"sound_mute\" val=\"true\""), std::string::npos);

    store.Toggle("music_mute");
    store.Toggle("music_mute");
    // Two toggles bring the value back to true, so the rewritten file matches byte for byte.
    EXPECT_EQ(ReadFile(), saved);
    EXPECT_EQ(heard, (std::vector<std::string>{"sound_mute", "music_mute", "music_mute", "music_mute"}));
}

TEST_F(BoolSettingsStoreTest, UnknownNameReadsFalseAndIsSavedNextTime) {
    EXPECT_FALSE(store.Get("never_set"));
    store.Set("sound_mute", false);  // fires and saves although unchanged
    store.Set("sound_mute", false);
    // Two sets give two notifications; the Get that added never_set gave none.
    EXPECT_EQ(heard.size(), 2u);
    EXPECT_NE(ReadFile().find("name=\"never_set\" val=\"false\""), std::string::npos);
}

TEST_F(BoolSettingsStoreTest, MissingOrBrokenFileLeavesTheMapAsItWas) {
    store.Set("keep", true);
    std::filesystem::remove(Path());
    store.Load();
    EXPECT_TRUE(store.Get("keep"));
    WriteFile("<settings><bool name=");
    store.Load();
    EXPECT_TRUE(store.Get("keep"));
    // Well-formed but with another root element: had it been read, keep would turn false.
    WriteFile("<config><bool name=\"keep\" val=\"false\"/></config>");
    store.Load();
    EXPECT_TRUE(store.Get("keep"));
}

}  // namespace

}  // namespace Tunemoor
