/*
 * Checks how DrawPrimitives turns UIVertex arrays into GL work, first against a recording GL and
 * then as pixels from a real context. The recorder tests follow a draw down both paths: uploaded
 * at once through a ring of 50 stream buffers, or kept as an entry while the SpriteBatch is open
 * and drawn at Flush. They also fix when a buffer object respecifies, reuses or drops its storage.
 * The pixel test draws inside a frame that its fixture opens and reads the target back once the
 * frame is closed.
 */
#include "engine/render/Primitives.h"

#include "GLTestContext.h"
#include "RecordingGL.h"
#include "RenderTestSupport.h"
#include "TextureFixtures.h"
#include "engine/render/Matrix4.h"
#include "engine/render/MatrixStack.h"
#include "engine/render/MemoryBlockTextureSource.h"
#include "engine/render/ParameterBlock.h"
#include "engine/render/RenderDevice.h"
#include "engine/render/ShaderManager.h"
#include "engine/render/SpriteBatch.h"
#include "engine/render/Texture.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace Gantry;

// Runs the renderer on the recording GL. The scope is a member, so the fake table is in place
// before SetUp touches the device and is still there when TearDown resets the renderer.
class PrimitivesFake : public ::testing::Test {
protected:
    void SetUp() override {
        RenderTest::ResetRenderer();
        RenderTest::MountData();
        // Locations are set before Init, so lookups from there on find them. Position has to be 0
        // and uv 1, because the recorder captures vertices from exactly those two attribute
        // indices.
        gl_.state().attributes = {{"IN_position", 0}, {"IN_uv", 1}, {"IN_vertexcolour", 2}};
        gl_.state().uniforms = {{"displaycolour", 3}};
        RenderDevice::GetInstance().Init(0, "test", nullptr);
    }
    void TearDown() override { RenderTest::ResetRenderer(); }
    RecordingGL::State& gl() { return gl_.state(); }

    RecordingGL::Scope gl_;
    UIVertex tri_[3];
};

// The 50 names come from a single GenBuffers call on the first draw. Draw 50 brings the index back
// to 0, and draw 51 binds the first buffer a second time without generating more.
TEST_F(PrimitivesFake, StreamBuffersCycleAndUnknownTypesDrawNothing) {
    tri_[1].x = 1;
    tri_[2].y = 1;
    DrawPrimitives(tri_, 3, 3, 0, nullptr, nullptr);
    // The closing bracket matters: Count matches prefixes, and without it buffer 1 would also
    // count buffers 10 to 19.
    const std::string first = "BindBuffer(34962," + std::to_string(GetStreamBufferName(0)) + ")";
    EXPECT_EQ(gl().Count("GenBuffers(50,"), 1u);
    for (int i = 1; i < 50; ++i) DrawPrimitives(tri_, 3, 3, 0, nullptr, nullptr);
    EXPECT_EQ(GetNextStreamBuffer(), 0);
    EXPECT_EQ(gl().Count(first), 1u);
    DrawPrimitives(tri_, 3, 3, 0, nullptr, nullptr);  // the 51st
    EXPECT_EQ(gl().Count(first), 2u);
    EXPECT_EQ(gl().Count("GenBuffers("), 1u);
    ASSERT_EQ(gl().draws.size(), 51u);
    // The vertices went through the buffer: the fake reads them back from its upload.
    EXPECT_EQ(gl().draws.back().positions, (std::vector<float>{0, 0, 0, 1, 0, 0, 0, 1, 0}));

    gl().Clear();
    // Types 0 and 6 are turned away before the upload, so not even BufferData is called.
    DrawPrimitives(tri_, 3, 0, 0, nullptr, nullptr);
    DrawPrimitives(tri_, 3, 6, 0, nullptr, nullptr);
    EXPECT_EQ(gl().Count("DrawArrays"), 0u);
    EXPECT_EQ(gl().Count("BufferData"), 0u);

    // A lost context drops the names; the next draw makes new ones.
    ReleaseStreamBuffers();
    DrawPrimitives(tri_, 3, 3, 0, nullptr, nullptr);
    EXPECT_EQ(gl().Count("GenBuffers(50,"), 1u);
}

// An open batch does not check the type when it takes an entry: both draws are counted, nothing
// reaches GL yet, and Flush then issues one DrawArrays for the two entries.
TEST_F(PrimitivesFake, OpenBatchTakesDrawsAsEntries) {
    SpriteBatch& batch = SpriteBatch::GetInstance();
    batch.Init(1, nullptr);
    batch.Begin();
    batch.SetCurrentLayer(0);
    DrawPrimitives(tri_, 3, 6, 1, nullptr, nullptr);  // an entry that will draw nothing
    DrawPrimitives(tri_, 3, 3, 1, nullptr, nullptr);
    EXPECT_EQ(batch.GetLayer(0)->blendedCount, 2u);
    EXPECT_EQ(gl().Count("DrawArrays"), 0u);
    batch.Flush(0, nullptr);
    EXPECT_EQ(gl().Count("DrawArrays"), 1u);
    batch.Shutdown();
}

TEST_F(PrimitivesFake, OnlyPlainTexturesReachTheBatch) {
    TextureFormat f;
    f.pixelFormat = PixelFormats::kRGBA8888;
    f.width = f.height = 4;
    const std::vector<uint8_t> px(4 * 4 * 4, 0xFF);
    SmartPtr<TextureSource> plainSource(new MemoryBlockTextureSource(f, px.data(), px.size()));
    f.shape = 1;  // a volume
    SmartPtr<TextureSource> volumeSource(new MemoryBlockTextureSource(f, px.data(), px.size()));
    SmartPtr<Texture> plain = Texture2D::Create(plainSource.Get(), 0, 1);
    SmartPtr<Texture> volume = Texture2D::Create(volumeSource.Get(), 0, 1);
    ASSERT_TRUE(plain && volume);
    // Confirms that the texture really kept its volume shape; otherwise the null texture expected
    // below would prove nothing about shapes.
    ASSERT_EQ(volume->GetFormat().shape, 1u);

    SpriteBatch& batch = SpriteBatch::GetInstance();
    batch.Init(1, nullptr);
    batch.Begin();
    batch.SetCurrentLayer(0);
    DrawPrimitives(tri_, 3, 3, 1, nullptr, plain.Get());
    DrawPrimitives(tri_, 3, 3, 1, nullptr, volume.Get());
    const SpriteBatchLayer* layer = batch.GetLayer(0);
    ASSERT_EQ(layer->blendedCount, 2u);
    EXPECT_EQ(layer->blendedEntries[0].texture.Get(), plain.Get());
    // The volume draw still becomes an entry, but without its texture.
    EXPECT_EQ(layer->blendedEntries[1].texture.Get(), nullptr);
    batch.Flush(0, nullptr);
    batch.Shutdown();
}

// Steps run on one buffer, so each depends on the capacity left by the one before. 100 bytes in a
// store of 300 respecify it at 100, while 160 in 300 reuse it with BufferSubData; growing past the
// capacity respecifies too. Null data of 250 bytes changes the size and uploads nothing. In the
// expected calls 34962 is GL_ARRAY_BUFFER, 34963 GL_ELEMENT_ARRAY_BUFFER and 35040 GL_STREAM_DRAW.
TEST_F(PrimitivesFake, BufferUploadPolicy) {
    GLVertexBuffer buffer;
    const char data[400] = {};
    struct Step {
        size_t size;
        const void* data;
        const char* call;  // the upload call expected, or null for none
        size_t capacity;
    };
    const Step steps[] = {
        {300, data, "BufferData(34962,300,", 300}, {100, data, "BufferData(34962,100,", 100},
        {300, data, "BufferData(34962,300,", 300}, {160, data, "BufferSubData(34962,0,160,", 300},
        {400, data, "BufferData(34962,400,", 400}, {250, nullptr, nullptr, 400},
    };
    for (const Step& s : steps) {
        // Cleared at each step so that the counts belong to that step alone; 300 bytes are
        // uploaded twice in the table.
        gl().Clear();
        buffer.SetData(s.data, s.size);
        SCOPED_TRACE(s.size);
        EXPECT_EQ(buffer.GetCapacity(), s.capacity);
        EXPECT_EQ(buffer.GetSize(), s.size);
        if (s.call != nullptr) {
            EXPECT_EQ(gl().Count(s.call), 1u);
        } else {
            EXPECT_EQ(gl().Count("BufferData"), 0u);
            EXPECT_EQ(gl().Count("BufferSubData"), 0u);
        }
    }
    EXPECT_EQ(gl().Count("GenBuffers(1,"), 0u);  // one name for all uploads
    // Setting no data at all gives up the name but leaves the capacity figure at 400, whereas
    // Release below resets both.
    buffer.SetData(nullptr, 0);
    EXPECT_EQ(buffer.GetName(), 0u);
    EXPECT_EQ(buffer.GetCapacity(), 400u);
    GLIndexBuffer indices;
    indices.SetData(data, 8);
    EXPECT_TRUE(gl().Has("BindBuffer(34963," + std::to_string(indices.GetName()) + ")"));
    indices.Release();
    EXPECT_EQ(indices.GetName(), 0u);
    EXPECT_EQ(indices.GetCapacity(), 0u);
    // Streaming respecifies the whole store on every upload (the driver may
    // hand a fresh one to the next draw) and leaves the buffer bound for it.
    GLVertexBuffer stream;
    gl().Clear();
    stream.Stream(data, 200);
    stream.Stream(data, 120);
    EXPECT_EQ(gl().Count("GenBuffers(1,"), 1u);
    EXPECT_EQ(gl().Count("BufferData(34962,200,ptr,35040)"), 1u);
    EXPECT_EQ(gl().Count("BufferData(34962,120,ptr,35040)"), 1u);
    EXPECT_EQ(gl().Count("BufferSubData"), 0u);
    EXPECT_EQ(gl().boundArrayBuffer, stream.GetName());
    EXPECT_EQ(stream.GetSize(), 120u);
    EXPECT_EQ(MapPrimitiveType(5), GLenum(GL_TRIANGLE_FAN));
    EXPECT_EQ(MapPrimitiveType(9), GLenum(GL_POINTS));
}

// One level of size x size pixels in a single colour, so a sampled pixel does not depend on uv or
// filtering.
SmartPtr<Texture> SolidTexture(uint8_t r, uint8_t g, uint8_t b, uint8_t a, int size = 4) {
    TextureFormat f;
    f.pixelFormat = PixelFormats::kRGBA8888;
    f.width = f.height = size;
    const std::vector<uint8_t> px = TextureFixtures::SolidRgba(size, size, r, g, b, a);
    SmartPtr<TextureSource> src(new MemoryBlockTextureSource(f, px.data(), px.size()));
    return Texture2D::Create(src.Get(), 0, 1);
}

// Draws on a real context. SetUp leaves a frame open, and a test has to end it through Finish,
// which closes the frame before it checks for GL errors and reads the pixels.
class PrimitivesGL : public GLTest::Fixture {
protected:
    void SetUp() override {
        GLTest::Fixture::SetUp();
        // The base fixture may skip the test; the device must then stay untouched, and TearDown
        // makes the same check.
        if (IsSkipped()) return;
        RenderTest::StartDevice(64, 64);
        RenderDevice& device = RenderDevice::GetInstance();
        device.BeginFrame();
        device.SetDepthTestEnabled(0);
        float ortho[16];
        // One world unit is one pixel of the 64 x 64 target, with y pointing up.
        BuildOrthoMatrix(64, 0, 0, 64, -1, 1, ortho);
        MatrixStack& ms = MatrixStack::GetInstance();
        ms.Reset();
        ms.SetCurrent(MatrixStack::kProjection, ortho);
        ms.Upload(0);
    }
    void TearDown() override {
        if (IsSkipped()) return;
        RenderTest::ResetRenderer();
    }
    GLTest::Image Finish() {
        RenderDevice::GetInstance().FinishFrame();
        RenderDevice::GetInstance().EndFrame();
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
        return GLTest::Context::ReadBack();
    }
};

TEST_F(PrimitivesGL, TexturedStripAndColouredFan) {
    SmartPtr<Texture> red = SolidTexture(255, 0, 0, 255);
    UIVertex strip[4];
    // Strip order zigzags, top pair and then bottom pair, so two triangles fill x 8 to 32 and y 16
    // to 40. The low bit of i picks u and the next bit v.
    const float corners[4][2] = {{8, 40}, {32, 40}, {8, 16}, {32, 16}};
    for (int i = 0; i < 4; ++i) {
        strip[i].x = corners[i][0];
        strip[i].y = corners[i][1];
        strip[i].u = float(i & 1);
        strip[i].v = float(i >> 1);
    }
    // The vertices keep their default colour, and pure red is expected below, so that default must
    // not tint the texture.
    DrawTriangleStrip(strip, 4, 0, nullptr, red.Get());
    EXPECT_EQ(Texture2D::GetCurrent(), nullptr);  // unbound after the draw
    // Untextured: the vertex colours alone, blended.
    UIVertex fan[4];
    const float fanCorners[4][2] = {{40, 8}, {56, 8}, {56, 24}, {40, 24}};
    for (int i = 0; i < 4; ++i) {
        fan[i].x = fanCorners[i][0];
        fan[i].y = fanCorners[i][1];
        fan[i].r = 0;
        fan[i].g = 0;
        fan[i].b = 255;
        fan[i].a = 255;
    }
    DrawPrimitives(fan, 4, 5, 0, nullptr, nullptr);
    GLTest::Image img = Finish();
    auto colour = [&](int x, int y) { return std::vector<int>(img.At(x, y), img.At(x, y) + 4); };
    // Rows read top first: pixel row = 63 - world y.
    EXPECT_EQ(colour(20, 63 - 28), (std::vector<int>{255, 0, 0, 255}));
    EXPECT_EQ(colour(48, 63 - 16), (std::vector<int>{0, 0, 255, 255}));
    EXPECT_EQ(colour(4, 4), (std::vector<int>{0, 0, 0, 255}));
    // x 36 lies in the gap between the strip, which ends at 32, and the fan, which starts at 40,
    // so the background must show.
    EXPECT_EQ(colour(36, 63 - 28), (std::vector<int>{0, 0, 0, 255}));
}

}  // namespace
