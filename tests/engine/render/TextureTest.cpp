/*
 * Checks how a 2D texture turns a source's image into GL calls, which RecordingGL keeps so that
 * tests can search and count them. A test typically wraps an image owned by the fixture in a
 * TestSource, creates a texture from it, and then looks at the recorded calls or at the debug text
 * caught by the sink. The upload is tried at creation, tried again by Bind() when the source or
 * format had refused it, and repeated at once when the source reports a changed region. The final
 * tests cover the memory block source and the image lock without any texture.
 */
#include "engine/render/Texture.h"

#include "RecordingGL.h"
#include "RenderTestSupport.h"
#include "TextureFixtures.h"
#include "engine/core/Debug.h"
#include "engine/render/MemoryBlockTextureSource.h"
#include "engine/render/TextureReaders.h"
#include "engine/render/TextureRegistry.h"

#include <gtest/gtest.h>

namespace {

using namespace Gantry;
using namespace TextureFixtures;

// Filled by the sink, which has no context argument; SetUp() empties it so that each test sees
// only its own messages.
std::string g_textureDebug;
void CaptureTextureDebug(const char* text) {
    g_textureDebug += text;
}

// A source over an image held by the test; it may refuse to hand it out.
class TestSource : public TextureSource {
public:
    // Not owned: the fixture's images_ keeps the image alive.
    TextureImage* image = nullptr;
    bool available = true;
    int acquired = 0, released = 0;
    TextureImage* AcquireImage() override {
        // A refusal is not counted, so acquired == released holds only if callers skip the release
        // after getting null.
        if (!available) return nullptr;
        ++acquired;
        return image;
    }
    void ReleaseImage(TextureImage*) override { ++released; }
    // An arbitrary non-zero value, so that a hash passed on from here differs from the 0 of a
    // texture without a source.
    uint32_t GetNameHash() override { return 77; }
    AsciiString GetDebugName() override { return AsciiString("test source"); }
};

class TextureFake : public ::testing::Test {
protected:
    void SetUp() override {
        RenderTest::ResetRenderer();
        oldSink_ = SetDebugSink(&CaptureTextureDebug);
        g_textureDebug.clear();
    }
    void TearDown() override {
        SetDebugSink(oldSink_);
        RenderTest::ResetRenderer();
    }
    // Wraps the bytes in an image and a source over it. The byte count is not checked against the
    // size and format, which lets a test build a level that is too short.
    SmartPtr<TestSource> Source(const PixelFormat& format, int w, int h, std::vector<uint8_t> bytes) {
        auto* img = new BufferTextureImage();
        img->Format.pixelFormat = format;
        img->Format.width = static_cast<uint16_t>(w);
        img->Format.height = static_cast<uint16_t>(h);
        img->Bytes = std::move(bytes);
        // Ownership goes to the fixture, so the raw pointer in the source stays good until the
        // test has ended.
        images_.emplace_back(img);
        SmartPtr<TestSource> s(new TestSource());
        s->image = img;
        return s;
    }
    // Builds the text of a recorded call but leaves the bracket open: "X" with {1, 2} gives
    // "X(1,2". Calls with further arguments can then still match, and a caller that wants the
    // exact list appends ")".
    std::string Call(const char* name, std::initializer_list<long long> args) {
        std::string s = std::string(name) + "(";
        bool first = true;
        // The comma operator clears first after the append, so only later arguments get a
        // separator.
        for (long long a : args) s += (first ? "" : ",") + std::to_string(a), first = false;
        return s;
    }

    RecordingGL::Scope gl_;
    DebugSink oldSink_ = nullptr;
    std::vector<std::unique_ptr<TextureImage>> images_;
};

TEST_F(TextureFake, SingleLevelUploadsUseANonMipmapFilter) {
    auto src = Source(PixelFormats::kRGBA8888, 2, 2, SolidRgba(2, 2, 1, 2, 3, 4));
    SmartPtr<Texture> t = Texture2D::Create(src.Get(), 0, 1);
    ASSERT_TRUE(t);
    EXPECT_NE(t->GetGLName(), 0u);
    // The device default is GL_LINEAR_MIPMAP_NEAREST; only level 0 exists.
    EXPECT_TRUE(
        gl_.state().Has(Call("TexParameteri", {GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR}) + ")"));
    EXPECT_EQ(gl_.state().Count(
                  Call("TexImage2D", {GL_TEXTURE_2D, 0, GL_RGBA, 2, 2, 0, GL_RGBA, GL_UNSIGNED_BYTE})),
              1u);
    EXPECT_TRUE(t->HasAlpha());
    // Every image taken for the upload was also given back.
    EXPECT_EQ(src->acquired, src->released);
}

TEST_F(TextureFake, CompressedFormatsNativeOrDecoded) {
    // Tab and space both separate names here, and only DXT1 is offered, so the other compressed
    // formats below cannot go to GL as they are.
    gl_.state().extensions = "GL_foo\tGL_EXT_texture_compression_dxt1 GL_bar";
    // A 4 x 4 DXT1 image is a single 8-byte block, the size expected as the last argument of the
    // compressed upload.
    auto dxt1 = Source(PixelFormats::kDXT1, 4, 4, std::vector<uint8_t>(8, 0xFF));
    SmartPtr<Texture> t1 = Texture2D::Create(dxt1.Get(), 0, 1);
    EXPECT_EQ(gl_.state().Count(Call("CompressedTexImage2D", {GL_TEXTURE_2D, 0, 0x83F1, 4, 4, 0, 8})), 1u);
    EXPECT_TRUE(
        gl_.state().Has(Call("TexParameteri", {GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR}) + ")"));
    EXPECT_FALSE(t1->HasAlpha());

    // DXT5 uses 16 bytes for the same 4 x 4 block.
    auto dxt5 = Source(PixelFormats::kDXT5, 4, 4, std::vector<uint8_t>(16, 0x80));
    // Forgets the calls made for t1, so the counts below belong to t5 alone.
    gl_.state().Clear();
    SmartPtr<Texture> t5 = Texture2D::Create(dxt5.Get(), 0, 1);
    EXPECT_EQ(gl_.state().Count("CompressedTexImage2D"), 0u);
    EXPECT_EQ(gl_.state().Count(
                  Call("TexImage2D", {GL_TEXTURE_2D, 0, GL_RGBA, 4, 4, 0, GL_RGBA, GL_UNSIGNED_BYTE})),
              1u);
    // The texture reports the format it was decoded to, not the one of its source, and HasAlpha()
    // agrees with that.
    EXPECT_EQ(t5->GetFormat().pixelFormat, PixelFormats::kRGBA8888);
    EXPECT_TRUE(t5->HasAlpha());

    // ETC1 without the device format goes through the software decoder to RGB.
    auto etc = Source(PixelFormats::kETC1, 4, 4, std::vector<uint8_t>(8, 0x11));
    gl_.state().Clear();
    SmartPtr<Texture> te = Texture2D::Create(etc.Get(), 0, 1);
    EXPECT_EQ(
        gl_.state().Count(Call("TexImage2D", {GL_TEXTURE_2D, 0, GL_RGB, 4, 4, 0, GL_RGB, GL_UNSIGNED_BYTE})),
        1u);

    // PVRTC has no decoder: refused with a message, nothing uploaded.
    auto pvr = Source(PixelFormats::kPVRTC4RGB, 8, 8, std::vector<uint8_t>(32, 0));
    gl_.state().Clear();
    SmartPtr<Texture> tp = Texture2D::Create(pvr.Get(), 0, 1);
    // Create() still returns an object after the refusal; only the GL name is missing.
    EXPECT_EQ(tp->GetGLName(), 0u);
    EXPECT_EQ(gl_.state().Count("TexImage2D"), 0u);
    EXPECT_NE(g_textureDebug.find("cannot be converted"), std::string::npos);
    // Each bind tries again, and says so again.
    g_textureDebug.clear();
    tp->Bind();
    EXPECT_NE(g_textureDebug.find("cannot be converted"), std::string::npos);
}

TEST_F(TextureFake, FormatTableAndNearestRow) {
    // Both lists are set before the table is first asked for, because its rows depend on them.
    gl_.state().extensions = "GL_EXT_texture_compression_s3tc";
    gl_.state().compressedFormats = {0x8D64};
    const GLTextureFormats& table = GLTextureFormats::GetInstance();
    EXPECT_EQ(table.Rows().size(), 7u + 4u);
    EXPECT_EQ(table.FindFormat(PixelFormats::kETC1)->internalFormat, 0x8D64u);
    // BGR byte-wise has no row: the nearest uncompressed row is RGB byte-wise.
    const GLTextureFormat* row = table.FindFormat(PixelFormats::kBGR888);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->type, static_cast<uint32_t>(GL_UNSIGNED_BYTE));
    EXPECT_EQ(row->internalFormat, static_cast<uint32_t>(GL_RGB));
    EXPECT_TRUE(GLExtensions::GetInstance().HasExtension("GL_EXT_texture_compression_s3tc"));
    // This name is only the beginning of the listed one, so the lookup has to compare whole names;
    // a plain substring search would say true.
    EXPECT_FALSE(GLExtensions::GetInstance().HasExtension("GL_EXT_texture_compression"));
}

// GL errors around an upload are cleared, not reported: the texture keeps the
// name it made and no bind uploads again.
TEST_F(TextureFake, AFailedUploadKeepsItsNameAndIsNotRetried) {
    // One RGB565 texel takes 2 bytes, so the data is complete and the failure comes from GL alone.
    auto src = Source(PixelFormats::kRGB565, 1, 1, {1, 2});
    gl_.state().failUploads = 1;
    SmartPtr<Texture> t = Texture2D::Create(src.Get(), 0, 1);
    const uint32_t name = t->GetGLName();
    EXPECT_NE(name, 0u);
    EXPECT_EQ(gl_.state().Count("DeleteTextures"), 0u);
    EXPECT_EQ(g_textureDebug, "");
    // Drops the record of the first attempt, so that an upload seen after this point could only
    // come from Bind().
    gl_.state().Clear();
    t->Bind();
    EXPECT_EQ(t->GetGLName(), name);
    EXPECT_EQ(gl_.state().Count("TexImage2D"), 0u);
    EXPECT_EQ(gl_.state().Count("BindTexture"), 1u);  // the bind itself
}

TEST_F(TextureFake, ShortLevelIsNeverHandedToGL) {
    // 4 x 4 RGBA needs 64 bytes and gets 60. GL takes no length for uncompressed data and would
    // read past the end, so the size has to be checked before the call.
    auto src = Source(PixelFormats::kRGBA8888, 4, 4, std::vector<uint8_t>(60, 0));
    SmartPtr<Texture> t = Texture2D::Create(src.Get(), 0, 1);
    EXPECT_EQ(gl_.state().Count("TexImage2D"), 0u);
    // A bind must run into the same check and not slip the short level through.
    t->Bind();
    EXPECT_EQ(gl_.state().Count("TexImage2D"), 0u);
}

TEST_F(TextureFake, CurrentTextureIsClearedWhenItDies) {
    auto src = Source(PixelFormats::kA8, 1, 1, {9});
    {
        // The inner scope holds the only reference: being current does not keep a texture alive,
        // so its end must also clear the current pointer or that would dangle.
        SmartPtr<Texture> t = Texture2D::Create(src.Get(), 0, 1);
        t->Bind();
        EXPECT_EQ(Texture2D::GetCurrent(), t.Get());
    }
    EXPECT_EQ(Texture2D::GetCurrent(), nullptr);
}

TEST_F(TextureFake, SourceStatesAndChanges) {
    // Without a source there is no object at all, unlike the cases below, which return a texture
    // without a GL name.
    EXPECT_FALSE(Texture2D::Create(nullptr, 0, 1));
    auto src = Source(PixelFormats::kA8, 1, 1, {9});
    // Passing 2 where the other calls pass 1, over an image with a single level, yields a texture
    // cut off from its source: binding makes no name and the hash is 0 instead of 77.
    SmartPtr<Texture> sourceless = Texture2D::Create(src.Get(), 0, 2);
    sourceless->Bind();
    EXPECT_EQ(sourceless->GetGLName(), 0u);
    EXPECT_EQ(sourceless->GetSourceHash(), 0u);

    // While the source refuses its image the texture stays nameless, and each bind asks again, so
    // it recovers by itself once the image is there.
    src->available = false;
    SmartPtr<Texture> t = Texture2D::Create(src.Get(), 0, 1);
    EXPECT_EQ(t->GetGLName(), 0u);
    t->Bind();
    EXPECT_EQ(t->GetGLName(), 0u);
    src->available = true;
    t->Bind();
    EXPECT_NE(t->GetGLName(), 0u);
    EXPECT_EQ(t->GetSourceHash(), 77u);
    // The names nest from the outside in, showing that a scaler sits between the texture and the
    // source it was given.
    EXPECT_STREQ(t->GetDebugName().CStr(), "Texture2D(TextureLayerScaler(test source))");

    gl_.state().Clear();
    // No Bind() follows: the notification alone deletes the old name and uploads again.
    src->NotifyRegionChanged(0, 0, 1, 1);  // one pixel re-uploads all of it
    EXPECT_EQ(gl_.state().Count("DeleteTextures"), 1u);
    EXPECT_EQ(gl_.state().Count("TexImage2D"), 1u);
    // Also holds across the refused attempts, which count on neither side.
    EXPECT_EQ(src->acquired, src->released);
}

TEST_F(TextureFake, OnlyTheBaseLevelIsUploaded) {
    TexLayout layout;
    layout.format = PixelFormats::kA8;
    layout.width = layout.height = 2;
    layout.levels = 2;
    // Level 0 has 2 x 2 = 4 bytes and level 1 a single one, so the file itself is complete.
    layout.blocks = {{1, 2, 3, 4}, {5}};
    const Bytes file = WriteTex(layout);
    SmartPtr<TextureSource> src = TextureLoader::FromMemory(file.data(), file.size());
    SmartPtr<Texture> t = Texture2D::Create(src.Get(), 0, 1);
    EXPECT_NE(t->GetGLName(), 0u);
    // The format counts what was uploaded, not the two levels in the file.
    EXPECT_EQ(t->GetFormat().levelCount, 1);
    EXPECT_EQ(gl_.state().Count("TexImage2D"), 1u);
}

TEST_F(TextureFake, MemoryBlockSource) {
    TextureFormat f;
    f.pixelFormat = PixelFormats::kRGBA8888;
    uint8_t px[4] = {1, 2, 3, 4};
    SmartPtr<MemoryBlockTextureSource> src(new MemoryBlockTextureSource(f, px, 4));
    EXPECT_STREQ(src->GetDebugName().CStr(), "<MemoryBlockTextureSource>");
    TextureImage* a = src->AcquireImage();
    // Two acquisitions and one release leave the image held, so a may be used for the rest of the
    // test.
    EXPECT_EQ(src->AcquireImage(), a);
    src->ReleaseImage(a);
    size_t n = 0;
    // The level and face arguments do not matter to this source: 3 and 7 give the whole block,
    // just as 0 and 0 do further down.
    const uint8_t* d = a->GetLevelData(3, 7, &n);
    EXPECT_EQ(n, 4u);
    EXPECT_NE(d, px);  // copied
    // Changing the caller's bytes shows that the copy is independent.
    px[0] = 200;
    EXPECT_EQ(d[0], 1);

    int changed = 0, region = 0;
    int32_t last[4] = {};
    // The events call member functions, so the counters are reached through pointers in a small
    // local object.
    struct Listener {
        int* changed;
        int* region;
        int32_t* last;
        void OnChanged() { ++*changed; }
        void OnRegion(int32_t x, int32_t y, int32_t w, int32_t h) {
            ++*region;
            last[0] = x, last[1] = y, last[2] = w, last[3] = h;
        }
    } listener{&changed, &region, last};
    src->ChangedEvent.AddListener(&listener, &Listener::OnChanged);
    src->RegionChangedEvent.AddListener(&listener, &Listener::OnRegion);
    src->Update(px, 4, false);  // referenced in place now
    // An update is announced through the region event only; a listener on ChangedEvent alone would
    // miss it.
    EXPECT_EQ(changed, 0);
    EXPECT_EQ(region, 1);
    // The width is the largest int32_t and not the image's own, so a listener has to clip the
    // region itself.
    EXPECT_EQ(last[2], 0x7fffffff);
    // The image acquired earlier shows the new data at once, and the pointer is px itself, which
    // must now outlive its use by the source.
    EXPECT_EQ(a->GetLevelData(0, 0, &n), px);
    // The listener is destroyed before src, so it has to be taken off the events first.
    src->ChangedEvent.RemoveListener(&listener, &Listener::OnChanged);
    src->RegionChangedEvent.RemoveListener(&listener, &Listener::OnRegion);
}

// An owner may hand the source its own block (or part of it) to copy, as a
// refresh from what it holds: the bytes are copied before the old block goes.
TEST_F(TextureFake, MemoryBlockSourceCopiesFromItsOwnBlock) {
    TextureFormat f;
    f.pixelFormat = PixelFormats::kRGBA8888;
    const uint8_t px[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    SmartPtr<MemoryBlockTextureSource> src(new MemoryBlockTextureSource(f, px, 8));
    size_t n = 0;
    const uint8_t* own = src->AcquireImage()->GetLevelData(0, 0, &n);
    // Input and old block are the same memory here. Freeing first would copy from freed bytes;
    // afterwards own is stale, which is why the next step starts from copy.
    src->SetData(own, 8, true);
    const uint8_t* copy = src->AcquireImage()->GetLevelData(0, 0, &n);
    EXPECT_EQ(std::vector<uint8_t>(copy, copy + n), std::vector<uint8_t>(px, px + 8));
    // Starts 4 bytes into the block, so the input lies inside the old block without being its
    // start: 5, 6, 7, 8 remain.
    src->SetData(copy + 4, 4, true);
    const uint8_t* half = src->AcquireImage()->GetLevelData(0, 0, &n);
    EXPECT_EQ(std::vector<uint8_t>(half, half + n), (std::vector<uint8_t>{5, 6, 7, 8}));
    // Referencing part of its own block: the block is not freed under the reference.
    src->SetData(half + 2, 2, false);
    const uint8_t* kept = src->AcquireImage()->GetLevelData(0, 0, &n);
    EXPECT_EQ(std::vector<uint8_t>(kept, kept + n), (std::vector<uint8_t>{7, 8}));
}

TEST_F(TextureFake, ImageLockReleasesOnce) {
    auto src = Source(PixelFormats::kA8, 1, 1, {9});
    {
        TextureImageLock lock(src.Get());
        EXPECT_NE(lock.GetImage(), nullptr);
        // Changing the source gives the held image back at once, without waiting for the lock's
        // end.
        lock.SetSource(nullptr);
        EXPECT_EQ(src->released, 1);
        EXPECT_EQ(lock.GetImage(), nullptr);
    }
    // Still 1 after the destructor: the lock forgot the source when it released, so it does not
    // release twice.
    EXPECT_EQ(src->released, 1);
}

}  // namespace
