/*
 * Checks how the sprite frame cache turns binary sheet files into named frames. The tests write
 * sheet bytes, and textures where they need them, into a scratch data folder, have the cache read
 * them and then look at the frames, the sheet table, the loaded event and the captured debug text.
 * The last test reads a generated sheet from the build folder instead. One cache instance serves
 * all tests, so the fixture empties it before and after each; within a test a file registers just
 * once per prefix.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Debug.h"
#include "engine/core/io/FileSystem.h"
#include "engine/core/io/StdioFileSource.h"
#include "engine/core/text/HashName.h"
#include "engine/render/SpriteFrameCache.h"
#include "tests/engine/render/RecordingGL.h"
#include "tests/engine/render/RenderTestSupport.h"
#include "tests/engine/render/TextureFixtures.h"
#include "tests/testing/SpriteSheetBytes.h"

using namespace Gantry;
using Gantry::Testing::SheetFrame;
using Gantry::Testing::SpriteSheetBytes;

namespace {

// A debug sink is a plain function without a context pointer, so the captured text has to live
// outside the fixture.
std::string g_frameCacheDebug;
// Appends, so a test must empty the text before a read whose messages it wants to see alone.
void CaptureFrameCacheDebug(const char* text) {
    g_frameCacheDebug += text;
}

// Rectangles are given by their edges: left 64, top 0, right 128 and bottom 32 make 64 x 32
// pixels.
const SheetFrame kCoin{"coin.png", {64, 0, 128, 32}, {1, -2}, 0, {0, 0, 64, 32}, {70, 40}};
// The 1 marks the frame as turned: it takes 50 x 20 pixels on the page (0 to 50, 32 to 52), while
// its full size is 20 x 50.
const SheetFrame kGem{"gem.png", {0, 32, 50, 52}, {0, 0}, 1, {0, 0, 20, 50}, {20, 50}};

// A test that wants a texture for the default name writes textures/sheet.tex as well; without it
// the frames register with no texture.
std::vector<uint8_t> TwoFrameSheet(const std::string& texture = "sheet.png") {
    SpriteSheetBytes s;
    s.Header(texture, 256, 128);
    s.Frame(kCoin);
    s.Frame(kGem);
    s.End();
    return s.bytes;
}

std::vector<uint8_t> SmallFrameTex() {
    // A side of 2 differs from the 256 x 128 the sheets state, so a test can tell which of the two
    // sizes it got.
    TextureFixtures::TexLayout layout;
    layout.format = PixelFormats::kA8;
    layout.width = layout.height = 2;
    layout.blocks = {{1, 2, 3, 4}};
    return TextureFixtures::WriteTex(layout);
}

class SpriteSheets : public ::testing::Test {
protected:
    // The cache is emptied before the sink and the listener go in, so leftovers of an earlier test
    // cannot show up in loaded_ or the debug text.
    void SetUp() override {
        RenderTest::ResetRenderer();
        cache().Clear();
        dir_ = RenderTest::MountScratch("data", 6);
        g_frameCacheDebug.clear();
        oldSink_ = SetDebugSink(&CaptureFrameCacheDebug);
        cache().sheetLoaded.AddListener(this, &SpriteSheets::OnSheetLoaded);
    }
    void TearDown() override {
        // The event refers to this fixture, which gtest destroys after the test; a listener left
        // behind would be called on a dead object.
        cache().sheetLoaded.RemoveListener(this, &SpriteSheets::OnSheetLoaded);
        SetDebugSink(oldSink_);
        cache().Clear();
        RenderTest::ResetRenderer();
    }
    void OnSheetLoaded(const std::vector<AsciiString>& files) {
        for (const AsciiString& f : files) loaded_.push_back(f.ToStdString());
    }
    void Write(const std::string& name, const std::vector<uint8_t>& bytes) {
        RenderTest::WriteFile(dir_ + "/" + name, bytes);
    }
    SpriteFrameCache& cache() { return SpriteFrameCache::GetInstance(); }

    // As a member it is made before SetUp and destroyed after TearDown, so its scope also spans
    // the clearing of the cache there.
    RecordingGL::Scope gl_;
    std::string dir_;
    std::vector<std::string> loaded_;
    DebugSink oldSink_ = nullptr;
};

}  // namespace

TEST_F(SpriteSheets, SheetNamesBecomeBinaryFiles) {
    struct Case {
        const char* sheet;
        int tablet;
        const char* read;
    } cases[] = {
        {"ui/icons.plist", 0, "binaries/icons.bin"},
        {"ui/icons.plist", 1, "binaries/icons~iPad.bin"},
        {"props\\_PROP_bass_.plist", 0, "binaries/_PROP_bass_.bin"},
        {"ui/plain.plist", 1, "binaries/plain.bin"},  // no tablet variant: the plain file
        {"binaries/direct.bin", 0, "binaries/direct.bin"},
    };
    // All files exist before the first lookup, so the plain and the tablet icons compete, and only
    // plain.bin lacks a tablet variant.
    for (const char* file : {"binaries/icons.bin", "binaries/icons~iPad.bin", "binaries/_PROP_bass_.bin",
                             "binaries/plain.bin", "binaries/direct.bin"})
        Write(file, TwoFrameSheet());
    for (const Case& c : cases) {
        cache().Clear();
        // The listener appends, and each case expects exactly one name.
        loaded_.clear();
        cache().SetTabletOverride(c.tablet);
        EXPECT_NE(cache().AddSpriteFramesWithFile(c.sheet, nullptr, nullptr), 0u) << c.sheet;
        ASSERT_EQ(loaded_.size(), 1u) << c.sheet;
        EXPECT_EQ(loaded_[0], c.read);
    }
}

TEST_F(SpriteSheets, TextureNameFallsBackToTexThenTexturesFolder) {
    Write("binaries/a.bin", TwoFrameSheet("sheet.png"));
    Write("textures/sheet.tex", SmallFrameTex());
    uint32_t key = cache().AddSpriteFramesWithFile("a.plist", nullptr, nullptr);
    ASSERT_NE(key, 0u);
    SmartPtr<SpriteFrame> coin = cache().GetSpriteFrame("coin.png");
    ASSERT_TRUE(coin);
    ASSERT_TRUE(coin->texture);
    // The sheet table and the frames share one texture object, not two loads of the same file.
    EXPECT_EQ(cache().sheets[key].Get(), coin->texture.Get());

    // A missing texture still registers the frames, without texture.
    cache().Clear();
    // Both sheets name their frames alike; the clear above ensures that the gem found below comes
    // from b.bin.
    Write("binaries/b.bin", TwoFrameSheet("nowhere.png"));
    ASSERT_NE(cache().AddSpriteFramesWithFile("b.plist", nullptr, nullptr), 0u);
    ASSERT_TRUE(cache().GetSpriteFrame("gem.png"));
    EXPECT_FALSE(cache().GetSpriteFrame("gem.png")->texture);
}

// A sheet's texture is loaded with the sheet: its frames draw from the
// texture's own pixels and sides, not the description's.
TEST_F(SpriteSheets, ASheetsTextureLoadsWithTheSheet) {
    Write("binaries/a.bin", TwoFrameSheet("sheet.png"));
    Write("textures/sheet.tex", SmallFrameTex());
    ASSERT_NE(cache().AddSpriteFramesWithFile("a.plist", nullptr, nullptr), 0u);
    SmartPtr<SpriteFrame> coin = cache().GetSpriteFrame("coin.png");
    ASSERT_TRUE(coin && coin->texture);
    EXPECT_NE(coin->texture->GetGLName(), 0u);
    EXPECT_EQ(coin->texture->GetWidth(), 2);
}

TEST_F(SpriteSheets, FramesTheirCoordinatesAndPrefixes) {
    Write("binaries/a.bin", TwoFrameSheet());
    uint32_t key = cache().readSpriteFramesFromBinaryFile("binaries/a.bin", 3, nullptr, nullptr);
    ASSERT_EQ(key, HashName("binaries/a.bin"));
    SmartPtr<SpriteFrame> coin = cache().GetSpriteFrame("COIN.png");  // names ignore case
    ASSERT_TRUE(coin);
    // No texture file is written here, so the divisors are the header's 256 x 128: 64 / 256, 0 /
    // 128, 128 / 256 and 32 / 128.
    const float expected[4] = {0.25f, 0, 0.5f, 0.25f};
    for (int i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(coin->texCoords[i], expected[i]) << i;
    EXPECT_FLOAT_EQ(coin->textureSize[0], 256);
    EXPECT_FLOAT_EQ(coin->offset[1], -2);
    EXPECT_FLOAT_EQ(coin->fullSize[0], 70);
    EXPECT_EQ(coin->sheetKey, key);
    SmartPtr<SpriteFrame> gem = cache().GetSpriteFrame("gem.png");
    ASSERT_TRUE(gem);
    EXPECT_TRUE(gem->rotated);
    // For this turned frame the sides come back exchanged: the file holds 20 x 50, the frame 50 x
    // 20.
    EXPECT_FLOAT_EQ(gem->sourceRect[2], 50);
    EXPECT_FLOAT_EQ(gem->sourceRect[3], 20);

    // Once per file and prefix; another prefix registers the frames again.
    EXPECT_EQ(cache().readSpriteFramesFromBinaryFile("binaries/a.bin", 3, nullptr, nullptr), 0u);
    EXPECT_EQ(cache().GetFrameCount(), 2u);
    EXPECT_NE(cache().readSpriteFramesFromBinaryFile("binaries/a.bin", 3, nullptr, "big_"), 0u);
    ASSERT_TRUE(cache().GetSpriteFrame("big_coin.png"));
    EXPECT_EQ(cache().GetSpriteFrame("big_coin.png")->name, "big_coin.png");
    EXPECT_EQ(cache().GetFrameCount(), 4u);
}

TEST_F(SpriteSheets, ModifiersDeriveFrames) {
    Write("binaries/a.bin", TwoFrameSheet());
    ASSERT_NE(cache().readSpriteFramesFromBinaryFile("binaries/a.bin", 3, nullptr, nullptr), 0u);
    // Modifiers after the @ add up: flipx exchanges left and right (0.25 to 0.5 becomes 0.5 to
    // 0.25), and 2x doubles the 64 x 32 source rectangle to 128 x 64.
    SmartPtr<SpriteFrame> both = cache().GetSpriteFrame("coin.png@flipx,2x");
    ASSERT_TRUE(both);
    EXPECT_FLOAT_EQ(both->texCoords[0], 0.5f);
    EXPECT_FLOAT_EQ(both->texCoords[2], 0.25f);
    EXPECT_FLOAT_EQ(both->sourceRect[2], 128);
    EXPECT_FLOAT_EQ(both->sourceRect[3], 64);
    SmartPtr<SpriteFrame> upper = cache().GetSpriteFrame("coin.png@FLIPX");
    SmartPtr<SpriteFrame> lower = cache().GetSpriteFrame("coin.png@flipx");
    ASSERT_TRUE(upper && lower);
    EXPECT_FLOAT_EQ(upper->texCoords[0], lower->texCoords[0]);
    EXPECT_FLOAT_EQ(upper->sourceRect[2], 64);  // no doubling
    // An unknown modifier is no error: it yields a frame of its own with the coordinates of the
    // plain one.
    SmartPtr<SpriteFrame> shiny = cache().GetSpriteFrame("coin.png@shiny");
    ASSERT_TRUE(shiny);
    EXPECT_NE(shiny.Get(), cache().GetSpriteFrame("coin.png").Get());
    EXPECT_FLOAT_EQ(shiny->texCoords[0], 0.25f);
    EXPECT_EQ(cache().GetSpriteFrame("coin.png@shiny").Get(), shiny.Get());  // kept once made
    EXPECT_FALSE(cache().GetSpriteFrame("nothing.png@flipx"));
    EXPECT_FALSE(cache().GetSpriteFrame("nothing.png"));

    // A long modifier text is not cut off.
    std::string longName = "coin.png@" + std::string(300, 'a') + ",flipy";
    // The flip stands last, behind 300 characters of an unknown modifier. If the text were cut,
    // the top would stay at 0 instead of taking the bottom's 0.25.
    SmartPtr<SpriteFrame> flippedY = cache().GetSpriteFrame(longName.c_str());
    ASSERT_TRUE(flippedY);
    EXPECT_FLOAT_EQ(flippedY->texCoords[1], 0.25f);

    // Removing the sheet takes the derived frames along.
    cache().RemoveSpriteFramesFromSheet(HashName("binaries/a.bin"));
    EXPECT_EQ(cache().GetFrameCount(), 0u);
    EXPECT_FALSE(both->texture);
}

TEST_F(SpriteSheets, FirstTagFiveRegistersTheTextureAndNoFrames) {
    SpriteSheetBytes s;
    s.Header("sheet.tex", 2, 2);
    s.End();
    Write("binaries/empty.bin", s.bytes);
    Write("sheet.tex", SmallFrameTex());
    // A sheet without frames still counts as read: the key is not 0 and its texture is in the
    // table.
    uint32_t key = cache().readSpriteFramesFromBinaryFile("binaries/empty.bin", 3, nullptr, nullptr);
    ASSERT_NE(key, 0u);
    EXPECT_TRUE(cache().sheets[key]);
    EXPECT_EQ(cache().GetFrameCount(), 0u);
}

TEST_F(SpriteSheets, MalformedFilesRegisterNothing) {
    std::vector<uint8_t> good = TwoFrameSheet();
    struct Bad {
        std::string why;
        std::vector<uint8_t> bytes;
        // True asks for a message with the file's name and an offset. False leaves the debug text
        // unchecked; it does not demand silence.
        bool reported;
    };
    std::vector<Bad> bad;
    // Every proper prefix of a good file, from 0 bytes to one byte short. The empty one is refused
    // too, but no message is asked for.
    for (size_t cut = 0; cut < good.size(); ++cut)
        bad.push_back({"cut at " + std::to_string(cut), {good.begin(), good.begin() + cut}, cut > 0});
    auto sheet = [](const std::string& texture, int32_t w, int32_t h, uint32_t version,
                    const std::vector<SheetFrame>& frames) {
        SpriteSheetBytes s;
        s.Header(texture, w, h, version);
        for (const SheetFrame& f : frames) s.Frame(f);
        s.End();
        return s.bytes;
    };
    bad.push_back({"version 2", sheet("sheet.png", 256, 128, 2, {kCoin}), false});
    bad.push_back({"texture name length 0", sheet("", 256, 128, 3, {kCoin}), false});
    bad.push_back({"texture name length 256", sheet(std::string(256, 't'), 256, 128, 3, {kCoin}), true});
    SheetFrame longName = kCoin;
    longName.name = std::string(256, 'n');
    // The valid gem comes first, so a frame count of 0 shows that a late fault also keeps out the
    // frames read before it.
    bad.push_back({"frame name length 256", sheet("sheet.png", 256, 128, 3, {kGem, longName}), true});
    SpriteSheetBytes huge;
    huge.Header("sheet.png", 256, 128);
    huge.U32(1);
    // Read as a signed 32-bit number this length is negative, so a signed comparison with 256
    // alone would let it pass. Just three bytes of text follow it.
    huge.U32(0x80000000u);
    huge.Text("abc");
    bad.push_back({"frame name length 2^31", huge.bytes, true});

    for (const Bad& b : bad) {
        Write("binaries/bad.bin", b.bytes);
        g_frameCacheDebug.clear();
        loaded_.clear();
        // A file already registered also gives 0, so the checks of frames, sheets and event below
        // are what prove the refusal. Nothing is cleared between cases: a leftover would fail the
        // later ones too.
        EXPECT_EQ(cache().readSpriteFramesFromBinaryFile("binaries/bad.bin", 3, nullptr, nullptr), 0u)
            << b.why;
        EXPECT_EQ(cache().GetFrameCount(), 0u) << b.why;
        EXPECT_TRUE(cache().sheets.empty()) << b.why;
        EXPECT_TRUE(loaded_.empty()) << b.why;
        if (b.reported) {
            EXPECT_NE(g_frameCacheDebug.find("binaries/bad.bin"), std::string::npos)
                << b.why << ": " << g_frameCacheDebug;
            EXPECT_NE(g_frameCacheDebug.find("offset"), std::string::npos) << b.why;
        }
    }
    // The frame-name fault names its limit and where the length stood.
    Write("binaries/bad.bin", sheet("sheet.png", 256, 128, 3, {kGem, longName}));
    g_frameCacheDebug.clear();
    cache().readSpriteFramesFromBinaryFile("binaries/bad.bin", 3, nullptr, nullptr);
    // The header takes 4 + 4 + 9 + 4 + 4 = 25 bytes, with 9 for sheet.png. The gem's record takes
    // 87, with 7 for its name, and the next record's tag 4, so the faulty length stands at 116.
    size_t secondRecord = 4 + 4 + 9 + 4 + 4 + (4 + 4 + 7 + 72) + 4;
    EXPECT_NE(g_frameCacheDebug.find("offset " + std::to_string(secondRecord)), std::string::npos)
        << g_frameCacheDebug;
    EXPECT_NE(g_frameCacheDebug.find("lengthOfSpriteName < 256"), std::string::npos);

    // A texture size of 0 is no fault of the file: its frames register.
    Write("binaries/flat.bin", sheet("sheet.png", 0, 128, 3, {kCoin}));
    cache().readSpriteFramesFromBinaryFile("binaries/flat.bin", 3, nullptr, nullptr);
    EXPECT_EQ(cache().GetFrameCount(), 1u);
}

TEST_F(SpriteSheets, GeneratedPlaceholderSheet) {
    auto* source = new StdioFileSource;
    // The test needs the generated sheet and its texture to be in the build's widgets folder
    // before it runs.
    source->SetBasePath((std::string(TUNEMOOR_TEST_BINARY_DIR) + "/widgets").c_str(), true);
    FileSystem::GetInstance().AddSource(source, 0, 4);
    ASSERT_NE(cache().AddSpriteFramesWithFile("ui/placeholder.plist", nullptr, nullptr), 0u);
    SmartPtr<SpriteFrame> coin = cache().GetSpriteFrame("coin");
    SmartPtr<SpriteFrame> gem = cache().GetSpriteFrame("gem");
    ASSERT_TRUE(coin && gem);
    ASSERT_TRUE(coin->texture);
    EXPECT_EQ(coin->texture->GetWidth(), 64);
    EXPECT_FLOAT_EQ(coin->texCoords[2], 0.25f);
    EXPECT_TRUE(gem->rotated);
    // Stored turned on the page (24 x 8), read back upright inside its untrimmed 12 x 28.
    EXPECT_FLOAT_EQ(gem->texCoords[2], 40.0f / 64.0f);
    EXPECT_FLOAT_EQ(gem->texCoords[3], 8.0f / 32.0f);
    const float source_[4] = {3, 3, 11, 27};
    for (int i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(gem->sourceRect[i], source_[i]) << i;
    EXPECT_FLOAT_EQ(gem->fullSize[1], 28);
    // The trimmed part's middle row is (3 + 27) / 2 = 15, one past the middle 14 of the full 28;
    // the offset counts this as -1.
    EXPECT_FLOAT_EQ(gem->offset[1], -1);
}
