/*
 * Exercises a cache that composes a template image and a skin into one texture, writes the result
 * to a file named after both paths, and reads that file on later requests. The fixture mounts
 * scratch "data" and "cache" folders and fills the first with small raw images. Tests then compare
 * the pixels stored in the file with what the compositor gives directly, and look at the debug
 * log, the pending list and the files on disk. Textures are also held in the texture registry, so
 * a test that wants the file to be read again must first drop its own reference and clear the
 * registry.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "RawImageBytes.h"
#include "Source/Game/Scene/ComposedTextureCache.h"
#include "Source/Game/Scene/TextureCompositor.h"
#include "engine/core/Debug.h"
#include "engine/core/io/RawImage.h"
#include "engine/render/TextureRegistry.h"
#include "tests/engine/render/RecordingGL.h"
#include "tests/engine/render/RenderTestSupport.h"

namespace Tunemoor {
namespace {

using Testing::RawImageBytes;

constexpr const char* kGeneric = "texture_templates/generic.raw";
// Templates with the _mm ending are composed with a head skin as well as the body skin.
constexpr const char* kTraining = "texture_templates/training_mm.raw";
constexpr const char* kSkin = "skins/001_skin.raw";
constexpr const char* kHeadSkin = "skins/001_skin_head.raw";
// Both paths joined by an underscore, with each slash turned into one:
// "texture_templates/generic.raw" and "skins/001_skin.raw" give this name. A head skin adds
// nothing to it.
constexpr const char* kGenericKey = "texture_templates_generic.raw_skins_001_skin.raw";

// A file that cannot be opened gives an empty vector, so a caller must check the size before
// reading the length field.
std::vector<uint8_t> ReadHostFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The size is given as exponents: 3 and 3 make 8 x 8, at 4 bytes a pixel. The largest channel
// value is 7 * 31 + 1 = 218, so no gradient wraps.
RawImageBytes Template8() {
    RawImageBytes t(3, 3, 4);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) t.Set(x, y, {uint8_t(x * 20), uint8_t(y * 30), uint8_t(x * 31 + 1), 255});
    return t;
}

// The tint changes the first two channels, so skins with different tints compose to different
// pixels. The third ignores it, and its low bit keeps it from being zero.
RawImageBytes SkinWithColour(uint8_t tint) {
    RawImageBytes s = RawImageBytes::Skin();
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x)
            s.Set(x, y, {uint8_t(x ^ tint), uint8_t(y + tint), uint8_t((x + y) | 1)});
    return s;
}

// Skips the four-byte length and decodes the image container behind it, returning the top level's
// pixels, or nothing if decoding fails. Needs at least four bytes: size() - 4 is unsigned and
// would wrap.
std::vector<uint8_t> Decode(const std::vector<uint8_t>& cacheFile) {
    Gantry::SmartPtr<Gantry::TextureSource> loader =
        Gantry::TextureLoader::FromMemory(cacheFile.data() + 4, cacheFile.size() - 4);
    Gantry::TextureImageLock lock(loader.Get());
    if (lock.GetImage() == nullptr) return {};
    size_t size = 0;
    const uint8_t* data = lock.GetImage()->GetLevelData(0, 0, &size);
    // Copied while the lock still holds the image that data points into.
    return std::vector<uint8_t>(data, data + size);
}

class ComposedTextureCacheTest : public ::testing::Test {
protected:
    void SetUp() override {
        Prepare();
        // The previous sink is kept for TearDown. This stays out of Prepare, because a second call
        // would store Capture itself as the sink to restore.
        old_ = Gantry::SetDebugSink(&Capture);
        log_.clear();
    }
    // Rebuilds the renderer, the cache singleton and both mounts. A test may call it again to
    // start a further case from good input files.
    void Prepare() {
        RenderTest::ResetRenderer();
        ComposedTextureCache::ResetForTests();
        data_ = RenderTest::MountScratch("data", 6);
        cache_ = RenderTest::MountScratch("cache", 1);
        own_ = cache_ + "/" + ComposedTextureCache::kCacheFolder;
        std::filesystem::create_directories(data_ + "/texture_templates");
        std::filesystem::create_directories(data_ + "/skins");
        // Both templates hold the same pixels, so any difference in the training result comes from
        // the head skin.
        Put(kGeneric, Template8());
        Put(kTraining, Template8());
        Put(kSkin, SkinWithColour(7));
        Put(kHeadSkin, SkinWithColour(99));
    }
    void TearDown() override {
        Gantry::SetDebugSink(old_);
        ComposedTextureCache::ResetForTests();
        RenderTest::ResetRenderer();
    }
    void Put(const std::string& path, const RawImageBytes& raw) {
        // A failed ASSERT leaves only this helper, not the calling test.
        ASSERT_TRUE(RenderTest::WriteFile(data_ + "/" + path, raw.bytes));
    }
    // Composes straight from the data mount without the cache, so both input files must still be
    // there. It returns a value, which rules out ASSERT in its body.
    std::vector<uint8_t> Expected(const char* templ, const char* skin) {
        Gantry::RawImage t(templ), s(skin);
        std::vector<uint8_t> out;
        EXPECT_TRUE(TextureCompositor::ComposePixels(t, s, out));
        return out;
    }
    Gantry::SmartPtr<Gantry::Texture> Get(const char* templ = kGeneric, const char* skin = kSkin) {
        return ComposedTextureCache::Instance().GetTexture(templ, skin);
    }
    // Static because the sink is a plain function pointer; that makes the log static too, and
    // SetUp has to empty it between tests.
    static void Capture(const char* text) { log_ += text; }

    // As a member it exists from before SetUp until after TearDown, so the renderer resets at both
    // ends run with the recorder in place.
    RecordingGL::Scope gl_;
    std::string data_, cache_;
    std::string own_;  // the cache's own folder in the mount's
    Gantry::DebugSink old_ = nullptr;
    static std::string log_;
};
std::string ComposedTextureCacheTest::log_;

TEST_F(ComposedTextureCacheTest, FirstRequestWritesTheFileTheSecondReadsIt) {
    Gantry::SmartPtr<Gantry::Texture> first = Get();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->GetWidth(), 8);
    const std::vector<uint8_t> file = ReadHostFile(own_ + "/" + kGenericKey);
    ASSERT_GT(file.size(), 4u);
    // The file starts with the byte count of what follows, so the count excludes its own four
    // bytes.
    uint32_t length = 0;
    std::memcpy(&length, file.data(), 4);
    EXPECT_EQ(length, file.size() - 4);
    EXPECT_EQ(Decode(file), Expected(kGeneric, kSkin));

    // Without the template the texture can only come from the file.
    first = nullptr;
    // Otherwise the texture still in memory could answer the second request.
    Gantry::TextureRegistry::GetInstance().Clear();
    std::filesystem::remove(data_ + "/" + kGeneric);
    Gantry::SmartPtr<Gantry::Texture> second = Get();
    ASSERT_TRUE(second);
    EXPECT_EQ(second->GetHeight(), 8);
}

// A cache file that is not what it claims is deleted and made again.
TEST_F(ComposedTextureCacheTest, UnsoundCacheFilesAreComposedAgain) {
    ASSERT_TRUE(Get());
    Gantry::TextureRegistry::GetInstance().Clear();
    const std::vector<uint8_t> good = ReadHostFile(own_ + "/" + kGenericKey);
    // The first four cases break the agreement between the stored length and the file's size. The
    // last keeps it.
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"empty", {}},
        {"length only", {good.begin(), good.begin() + 4}},
        {"length past the data", {good.begin(), good.end() - 10}},
        {"length short of the data",
         [&] {
             std::vector<uint8_t> b = good;
             b.push_back(0);
             return b;
         }()},
        {"garbage container",
         [&] {
             std::vector<uint8_t> b = good;
             // The length stays right, so only decoding the container can reveal the damage.
             std::fill(b.begin() + 4, b.end(), 0xEE);
             return b;
         }()},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(RenderTest::WriteFile(own_ + "/" + kGenericKey, c.bytes)) << c.name;
        // The message found below must come from this case, not an earlier one.
        log_.clear();
        Gantry::SmartPtr<Gantry::Texture> texture = Get();
        ASSERT_TRUE(texture) << c.name;
        EXPECT_EQ(texture->GetWidth(), 8) << c.name;
        EXPECT_NE(log_.find("composing again"), std::string::npos) << c.name;
        // Composing again must give the same bytes, which also shows that the file was replaced
        // and not merely bypassed.
        EXPECT_EQ(ReadHostFile(own_ + "/" + kGenericKey), good) << c.name;
        texture = nullptr;
        Gantry::TextureRegistry::GetInstance().Clear();
    }
}

TEST_F(ComposedTextureCacheTest, BadRawInputGivesNoTextureAndNoFile) {
    RawImageBytes shortPixels = Template8();
    // One byte short of what the header's size calls for.
    shortPixels.bytes.resize(shortPixels.bytes.size() - 1);
    RawImageBytes overflowing = Template8();
    // The first two bytes are the size exponents. 2^31 x 2^31 pixels of 4 bytes come to 2^64
    // bytes, one more than a 64-bit size can hold.
    overflowing.bytes[0] = 31;
    overflowing.bytes[1] = 31;
    struct Case {
        const char* name;
        const char* path;
        RawImageBytes raw;
    } cases[] = {
        {"overflowing exponents", kGeneric, overflowing},
        {"short pixels", kGeneric, shortPixels},
        {"3-bpp template", kGeneric, RawImageBytes(3, 3, 3)},
        {"128 x 128 skin", kSkin, RawImageBytes::Skin(7)},
    };
    for (const Case& c : cases) {
        // Restores the good inputs: the skin case must fail because of its skin, not the template
        // spoiled before it.
        Prepare();
        Put(c.path, c.raw);
        EXPECT_FALSE(Get()) << c.name;
        // A file left by a failed composition could be picked up by the next request.
        EXPECT_FALSE(std::filesystem::exists(own_ + "/" + kGenericKey)) << c.name;
    }
    Prepare();
    std::filesystem::remove(data_ + "/" + kSkin);
    EXPECT_FALSE(Get()) << "missing skin";
}

TEST_F(ComposedTextureCacheTest, MmTemplatesUseTheHeadSkinAndLeaveThePendingList) {
    EXPECT_EQ(ComposedTextureCache::HeadSkinOf(kSkin), kHeadSkin);
    ComposedTextureCache& cache = ComposedTextureCache::Instance();
    cache.QueueComposition(kTraining, kSkin, kHeadSkin);
    // The repeated request is merged with the first, so two entries remain after three calls.
    cache.QueueComposition(kTraining, kSkin, kHeadSkin);
    cache.QueueComposition(kGeneric, kSkin, "");
    ASSERT_EQ(cache.GetPending().size(), 2u);
    // Only the body skin is passed; the cache finds the head skin itself. Making the texture here
    // also takes its entry off the list.
    ASSERT_TRUE(Get(kTraining));
    ASSERT_EQ(cache.GetPending().size(), 1u);
    EXPECT_EQ(cache.GetPending()[0].templatePath, kGeneric);
    // The empty head path given when queueing is stored as having no head.
    EXPECT_FALSE(cache.GetPending()[0].hasHead);

    Gantry::RawImage t(kTraining), body(kSkin), head(kHeadSkin);
    std::vector<uint8_t> expected;
    ASSERT_TRUE(TextureCompositor::ComposePixelsWithHead(t, body, head, expected));
    EXPECT_EQ(Decode(ReadHostFile(own_ + "/texture_templates_training_mm.raw_skins_001_skin.raw")), expected);

    // With its file present a composition is not queued.
    cache.QueueComposition(kTraining, kSkin, kHeadSkin);
    EXPECT_EQ(cache.GetPending().size(), 1u);
}

TEST_F(ComposedTextureCacheTest, AnotherDataBundleClearsTheFiles) {
    ComposedTextureCache& cache = ComposedTextureCache::Instance();
    // The result is the number of cached compositions removed; nothing has been cached yet.
    EXPECT_EQ(cache.SetBundleStamp("bundle 1"), 0);
    ASSERT_TRUE(Get());
    const std::string file = own_ + "/" + kGenericKey;
    ASSERT_TRUE(std::filesystem::exists(file));
    EXPECT_EQ(cache.SetBundleStamp("bundle 1"), 0);
    EXPECT_TRUE(std::filesystem::exists(file));

    // New skins arrive with a new bundle: the old look must not stay.
    Put(kSkin, SkinWithColour(50));
    // The old file goes at the stamp change itself, before any texture is requested.
    EXPECT_EQ(cache.SetBundleStamp("bundle 2"), 1);
    EXPECT_FALSE(std::filesystem::exists(file));
    // The texture made from the old skin may still be in memory and would hide the new
    // composition.
    Gantry::TextureRegistry::GetInstance().Clear();
    ASSERT_TRUE(Get());
    EXPECT_EQ(Decode(ReadHostFile(file)), Expected(kGeneric, kSkin));
}

// The stamp lies in a folder anyone may write to: lines that climb out of the
// cache, links and folders must survive a bundle change.
TEST_F(ComposedTextureCacheTest, AStampClearsOnlyPlainFilesTheCacheNamed) {
    ASSERT_TRUE(Get());
    const std::string beside = "../" + std::filesystem::path(data_).filename().string();
    const std::string outside = data_ + "/outside.txt";
    ASSERT_TRUE(RenderTest::WriteFile(outside, std::string("keep")));
    // Shaped like a cache key but naming a folder, so the name alone must not be enough to delete
    // it.
    const std::string folderKey = "texture_templates_folder.raw_skins_x.raw";
    ASSERT_TRUE(RenderTest::WriteFile(own_ + "/" + folderKey + "/inner.raw", std::string("keep")));
    const std::string linkKey = "texture_templates_link.raw_skins_x.raw";
    // Also shaped like a key; neither the link nor the file it points to may go.
    std::filesystem::create_symlink(outside, own_ + "/" + linkKey);
    // A reduced copy lives under the same key in a folder beside the cache's own.
    const std::string downscaled = std::string(ComposedTextureCache::kDownscaledFolder) + "2";
    ASSERT_TRUE(RenderTest::WriteFile(cache_ + "/" + downscaled + "/" + kGenericKey, std::string("half")));
    // Of these lines only the last names a plain file that the cache made.
    const std::string lines[] = {
        beside + "/" + kSkin,  // the save beside the cache, in the reported case
        beside,                // a whole folder beside it
        beside + "/skins",
        outside,
        folderKey,
        linkKey,
        "composed_textures.stamp",
        kGenericKey,
    };
    // A stamp holds the bundle's name on its first line, then one file name per line.
    std::string stamp = "another bundle\n";
    for (const std::string& line : lines) stamp += line + "\n";
    // The mount's folder may be the save folder (or the cache's own folder an
    // older save's): a save there survives a stamp naming it, as does a file
    // an older stamp beside the cache's own folder names.
    const std::string save = "tunemoor1.xml";
    const std::string older = "texture_templates_old.raw_skins_x.raw";
    ASSERT_TRUE(RenderTest::WriteFile(cache_ + "/" + save, std::string("<user/>")));
    ASSERT_TRUE(RenderTest::WriteFile(own_ + "/" + save, std::string("<user/>")));
    ASSERT_TRUE(RenderTest::WriteFile(cache_ + "/" + older, std::string("keep")));
    ASSERT_TRUE(RenderTest::WriteFile(cache_ + "/composed_textures.stamp",
                                      "another bundle\n" + save + "\n" + older + "\n"));
    stamp += save + "\n";
    // Replaces the stamp after the Get above, so the cache reads exactly these lines.
    ASSERT_TRUE(RenderTest::WriteFile(own_ + "/composed_textures.stamp", stamp));

    // Two files go, the composition and its reduced copy, but they count as one.
    EXPECT_EQ(ComposedTextureCache::Instance().SetBundleStamp("this bundle"), 1);
    EXPECT_FALSE(std::filesystem::exists(own_ + "/" + kGenericKey));
    EXPECT_FALSE(std::filesystem::exists(cache_ + "/" + downscaled + "/" + kGenericKey));
    EXPECT_TRUE(std::filesystem::exists(data_ + "/" + kSkin));
    EXPECT_TRUE(std::filesystem::exists(data_ + "/" + kGeneric));
    EXPECT_TRUE(std::filesystem::exists(outside));
    EXPECT_TRUE(std::filesystem::exists(own_ + "/" + folderKey + "/inner.raw"));
    EXPECT_TRUE(std::filesystem::is_symlink(own_ + "/" + linkKey));
    EXPECT_TRUE(std::filesystem::exists(cache_ + "/" + save));
    EXPECT_TRUE(std::filesystem::exists(own_ + "/" + save));
    EXPECT_TRUE(std::filesystem::exists(cache_ + "/" + older));
    // The new stamp holds just the bundle's name: lines that were refused are not carried over to
    // the next change.
    EXPECT_EQ(ReadHostFile(own_ + "/composed_textures.stamp"),
              std::vector<uint8_t>({'t', 'h', 'i', 's', ' ', 'b', 'u', 'n', 'd', 'l', 'e', '\n'}));
}

TEST_F(ComposedTextureCacheTest, LowEndDevicesGetHalfSizeTextures) {
    ComposedTextureCache::Instance().SetLowEndDevice(true);
    Gantry::SmartPtr<Gantry::Texture> composed = Get();
    ASSERT_TRUE(composed);
    // 8 x 8 halved to 4 x 4.
    EXPECT_EQ(composed->GetWidth(), 4);
    Gantry::SmartPtr<Gantry::Texture> cached = Get();
    ASSERT_TRUE(cached);
    EXPECT_EQ(cached->GetWidth(), 4);
    // The file keeps the full size.
    EXPECT_EQ(Decode(ReadHostFile(own_ + "/" + kGenericKey)).size(), 8u * 8u * 4u);
}

}  // namespace
}  // namespace Tunemoor
