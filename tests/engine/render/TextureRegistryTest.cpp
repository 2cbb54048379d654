/*
 * Checks how a texture name leads to a registry entry, a file source and finally a texture, using
 * small files in a scratch folder and GL calls that go to RecordingGL. A request passes from path
 * spelling to cached entry to decoded file, and the tests probe each of those steps. The registry
 * is a singleton, so the fixture resets the renderer around each test; the entry counts rely on
 * starting from zero. Later tests go below the registry, to the memory loader and to a wrapper
 * that counts image reads, and the last one races a lookup against a release.
 */
#include "engine/render/TextureRegistry.h"

#include "RecordingGL.h"
#include "RenderTestSupport.h"
#include "TextureFixtures.h"
#include "engine/core/text/HashName.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <thread>

namespace {

using namespace Gantry;
using namespace TextureFixtures;

// The content size stays at the layout's default, which is why a texture made from this file is
// expected to report a contentWidth of 1 although it is 2 wide.
Bytes SmallTex(uint8_t value) {
    TexLayout layout;
    layout.format = PixelFormats::kA8;
    layout.width = layout.height = 2;
    // One block per level: 2 x 2 texels at one byte each make 4 bytes.
    layout.blocks = {{value, value, value, value}};
    return WriteTex(layout);
}

class Registry : public ::testing::Test {
protected:
    void SetUp() override {
        RenderTest::ResetRenderer();
        dir_ = RenderTest::MountScratch("data", 6);
        RenderTest::WriteFile(dir_ + "/textures/a.tex", SmallTex(1));
    }
    void TearDown() override { RenderTest::ResetRenderer(); }
    TextureRegistry& registry() { return TextureRegistry::GetInstance(); }
    // As a member it is built before SetUp() and destroyed after TearDown(), so both renderer
    // resets run while GL is being recorded.
    RecordingGL::Scope gl_;
    std::string dir_;
};

TEST_F(Registry, PathSpellingsReachOneWeakEntry) {
    SmartPtr<Texture> t = registry().LoadTexture("textures/./a.tex");
    ASSERT_TRUE(t);
    // Backslashes, upper case and dot segments are folded before the lookup: "TEXTURES/x/../A.tex"
    // becomes "textures/a.tex".
    for (const char* name : {"textures\\a.tex", "TEXTURES/x/../A.tex", "textures/a.tex"})
        EXPECT_EQ(registry().LoadTexture(name).Get(), t.Get()) << name;
    EXPECT_EQ(registry().Count(), 1u);
    // The key is the hash of the folded path, not of the spelling first asked for
    // ("textures/./a.tex").
    EXPECT_EQ(registry().Find(HashName("textures/a.tex")).Get(), t.Get());
    // FindByName and FindOrCreate take the name as it is.
    EXPECT_FALSE(registry().FindByName("textures/x/../a.tex"));
    // A null source is enough here because the entry is live; the next call finds no entry under
    // its raw name and has nothing to create one from.
    EXPECT_EQ(registry().FindOrCreate("textures/a.tex", nullptr).Get(), t.Get());
    EXPECT_FALSE(registry().FindOrCreate("textures/x/../a.tex", nullptr));

    Texture* old = t.Get();
    t = nullptr;  // the registry holds no reference
    EXPECT_FALSE(registry().Find(HashName("textures/a.tex")));
    RenderTest::WriteFile(dir_ + "/textures/a.tex", SmallTex(2));
    SmartPtr<Texture> again = registry().LoadTexture("textures/a.tex");
    ASSERT_TRUE(again);
    (void)old;
    // The reload uses the dead entry's key again, so the count does not grow.
    EXPECT_EQ(registry().Count(), 1u);
}

TEST_F(Registry, EmptyMissingAndUnreadableFiles) {
    RenderTest::WriteFile(dir_ + "/textures/empty.tex", std::string());
    RenderTest::WriteFile(dir_ + "/textures/junk.tex", std::string("not a texture at all"));
    // Null, empty, missing and zero-byte requests all fail before an entry is made, hence the
    // count of 0 after them.
    EXPECT_FALSE(registry().LoadTexture(nullptr));
    EXPECT_FALSE(registry().LoadTexture(""));
    EXPECT_FALSE(registry().LoadTexture("textures/missing.tex"));
    EXPECT_FALSE(registry().LoadTexture("textures/empty.tex"));
    EXPECT_EQ(registry().Count(), 0u);
    // This file has bytes but they do not parse, and that failure does leave an entry behind.
    EXPECT_FALSE(registry().LoadTexture("textures/junk.tex"));
    EXPECT_EQ(registry().Count(), 1u);  // a null entry
    // Mended: the next request reads the file again and now succeeds.
    RenderTest::WriteFile(dir_ + "/textures/junk.tex", SmallTex(3));
    EXPECT_TRUE(registry().LoadTexture("textures/junk.tex"));
}

Bytes SquareTex(uint16_t side) {
    TexLayout layout;
    layout.format = PixelFormats::kA8;
    layout.width = layout.height = side;
    layout.contentWidth = layout.contentHeight = side;
    // The cast keeps the product out of int, where 65535 x 65535 would overflow.
    layout.blocks = {std::vector<uint8_t>(size_t(side) * side, 7)};
    return WriteTex(layout);
}

// The two files differ in size so that each number shows its origin: width 2 can only come from
// lo_v.tex, content size 4 only from v.tex.
TEST_F(Registry, VariantFilesLendPixelsWhileTheBaseKeepsItsSize) {
    RenderTest::WriteFile(dir_ + "/textures/v.tex", SquareTex(4));
    RenderTest::WriteFile(dir_ + "/textures/lo_v.tex", SquareTex(2));
    TextureVariants& variants = GetTextureVariants();
    variants.enabled = true;
    // The prefix goes before the file name, not the whole path: textures/v.tex looks for
    // textures/lo_v.tex.
    variants.prefix = AsciiString("lo_");
    SmartPtr<Texture> t = registry().LoadTexture("textures/v.tex");
    // Without a variant file the base is drawn as it is.
    SmartPtr<Texture> plain = registry().LoadTexture("textures/a.tex");
    // The switch is global, so it goes back to its defaults before the assertions; a failing
    // ASSERT returns at once and would leave it on for later tests.
    variants = TextureVariants();
    ASSERT_TRUE(t && plain);
    EXPECT_EQ(t->GetWidth(), 2);
    EXPECT_EQ(t->GetFormat().contentWidth, 4u);
    EXPECT_EQ(t->GetFormat().contentHeight, 4u);
    EXPECT_EQ(plain->GetWidth(), 2);
    EXPECT_EQ(plain->GetFormat().contentWidth, 1u);

    // With the switch off (as the game runs) the variant is never read.
    registry().Clear();
    // During this call t still holds the texture with the variant's pixels, so without the Clear()
    // the registry would hand that one back, 2 wide.
    t = registry().LoadTexture("textures/v.tex");
    ASSERT_TRUE(t);
    EXPECT_EQ(t->GetWidth(), 4);
}

int g_freed = 0;
// The block comes from new uint8_t[], so it has to go through delete[] on the same type.
void CountFree(void* block) {
    ++g_freed;
    delete[] static_cast<uint8_t*>(block);
}

TEST_F(Registry, MemoryLoaderFreesItsBlockOnceAndNamesIt) {
    const Bytes bytes = SmallTex(4);
    uint8_t* block = new uint8_t[bytes.size()];
    std::memcpy(block, bytes.data(), bytes.size());
    g_freed = 0;
    {
        SmartPtr<TextureSource> src =
            CreateMemoryTextureSource(block, uint32_t(bytes.size()), ReleaseBlockDelegate(&CountFree));
        TextureImage* image = src->AcquireImage();
        ASSERT_NE(image, nullptr);
        src->ReleaseImage(image);
        // Releasing the image gives up only the decoded data; the block must stay, because the
        // next acquisition decodes from it.
        EXPECT_EQ(g_freed, 0);
        image = src->AcquireImage();  // read again from the block
        ASSERT_NE(image, nullptr);
        // A nested acquisition shares the image already held, and needs its own release: two
        // acquisitions, two releases.
        EXPECT_EQ(src->AcquireImage(), image);
        src->ReleaseImage(image);
        src->ReleaseImage(image);
        const AsciiString debug = src->GetDebugName();
        // The fixed part is 23 characters and the address 8 hex digits, which makes 31.
        ASSERT_EQ(debug.Length(), 31u);
        EXPECT_EQ(std::strncmp(debug.CStr(), "(TextureLoader) mem: 0x", 23), 0);
        for (size_t i = 23; i < 31; ++i)
            EXPECT_TRUE(std::strchr("0123456789abcdef", debug.CStr()[i])) << debug.CStr();
        const AsciiString& name = static_cast<TextureLoader*>(src.Get())->GetName();
        EXPECT_EQ(std::strncmp(name.CStr(), "TextureLoader(0x", 16), 0);
        // "TextureLoader(0x" is 16 characters, and 8 digits follow, so the comma sits at index 24.
        EXPECT_EQ(name.CStr()[24], ',');
        EXPECT_EQ(src->GetNameHash(), 0u);
    }
    // Leaving the scope drops the last reference to the source, and only that frees the block.
    EXPECT_EQ(g_freed, 1);
}

// Counts the reads of the source under it: a read is an acquisition while
// nothing held the image.
class ReadCountingSource : public WrappingTextureSource {
public:
    using WrappingTextureSource::WrappingTextureSource;
    TextureImage* AcquireImage() override {
        // Only the step from 0 to 1 counts: acquire, acquire, release, release, acquire gives
        // reads_ = 2.
        if (held_++ == 0) ++reads_;
        return WrappingTextureSource::AcquireImage();
    }
    void ReleaseImage(TextureImage* image) override {
        --held_;
        WrappingTextureSource::ReleaseImage(image);
    }
    int reads_ = 0;
    int held_ = 0;
};

TEST_F(Registry, ATextureReadsItsImageOnceAndLetsItGoAfterTheUpload) {
    SmartPtr<TextureSource> file = LoadTextureSource(AsciiString("textures/a.tex"));
    ASSERT_TRUE(file);
    SmartPtr<ReadCountingSource> counted(new ReadCountingSource(file.Get()));
    // A second SmartPtr over the same raw pointer works because the count lives in the object;
    // counted keeps it alive so its counters can be read afterwards.
    SmartPtr<Texture> texture = CreateTextureForSource(SmartPtr<TextureSource>(counted.Get()), 1);
    ASSERT_TRUE(texture);
    EXPECT_NE(texture->GetGLName(), 0u);
    EXPECT_EQ(texture->GetWidth(), 2);
    EXPECT_EQ(counted->reads_, 1);  // the shape check and the upload share one read
    EXPECT_EQ(counted->held_, 0);   // the decoded bytes are not kept after the upload
}

TEST_F(Registry, FindRacesTheLastRelease) {
    // Run under ThreadSanitizer: a lookup either gets the live texture or null.
    for (int round = 0; round < 200; ++round) {
        SmartPtr<Texture> t = registry().LoadTexture("textures/a.tex");
        ASSERT_TRUE(t);
        std::atomic<bool> go{false};
        // Written by the finder thread, so this thread must not touch it until join() has
        // returned.
        SmartPtr<Texture> found;
        std::thread finder([&] {
            // Spinning on the flag, rather than starting with the thread, brings the lookup close
            // in time to the release below.
            while (!go.load()) {
            }
            found = registry().Find(HashName("textures/a.tex"));
        });
        go.store(true);
        t = nullptr;
        finder.join();
        // If the lookup won, this is the last reference; dropping it makes the next round load a
        // new texture.
        found = nullptr;
    }
}

}  // namespace
