// Large texture files: the texture must hold exactly the file's pixels, and a
// file that ends early must leave no texture behind.
#include "GLTestContext.h"
#include "RenderTestSupport.h"
#include "TextureFixtures.h"
#include "engine/core/Debug.h"
#include "engine/render/Texture.h"
#include "engine/render/TextureRegistry.h"

#include <GLES2/gl2.h>

#include <string>
#include <vector>

namespace {

using namespace Gantry;

// The sink is a plain function without a context argument, so what it catches has to live in a
// global.
std::string g_stripReport;
void CaptureStripReport(const char* text) {
    g_stripReport += text;
}

class TextureStrips : public GLTest::Fixture {
protected:
    int Width() const override { return 8; }
    int Height() const override { return 8; }
    void SetUp() override {
        GLTest::Fixture::SetUp();
        RenderTest::ResetRenderer();
        RenderTest::StartDevice(Width(), Height());
        folder_ = RenderTest::MountScratch("data");
        oldSink_ = SetDebugSink(&CaptureStripReport);
        // Reset and device start ran before the sink went in, and clearing drops text from an
        // earlier test, so an empty report speaks for the test body alone.
        g_stripReport.clear();
    }
    void TearDown() override {
        // Restored first, so messages from the reset go to the previous sink.
        SetDebugSink(oldSink_);
        RenderTest::ResetRenderer();
    }

    // A 2048 x 256 RGB file (1.5 MB).
    static std::vector<uint8_t> Pixels() {
        std::vector<uint8_t> pixels(size_t(kSide) * kRows * 3);
        // Neighbouring bytes differ, so the channels of a texel can be told apart: i = 0, 1, 2
        // gives 0, 221, 187.
        for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<uint8_t>((i * 7919) >> 3);
        return pixels;
    }
    static TextureFixtures::Bytes File(const std::vector<uint8_t>& pixels) {
        TextureFixtures::TexLayout layout;
        layout.format = PixelFormats::kRGB888;
        layout.width = kSide, layout.height = kRows;
        layout.contentWidth = kSide, layout.contentHeight = kRows;
        layout.blocks = {pixels};
        return TextureFixtures::WriteTex(layout);
    }
    // The texture's pixels read back through a framebuffer, RGB per texel.
    static std::vector<uint8_t> ReadTexture(GLuint name) {
        GLuint fbo = 0;
        glGenFramebuffers(1, &fbo);
        glBindFramebuffer(GL_FRAMEBUFFER, fbo);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, name, 0);
        // Starts as zeros, so an incomplete framebuffer shows up as a pixel mismatch. Four bytes
        // per texel are read because RGBA with unsigned bytes is the pair ES 2 guarantees for
        // glReadPixels.
        std::vector<uint8_t> rgba(size_t(kSide) * kRows * 4);
        if (glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE)
            glReadPixels(0, 0, kSide, kRows, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glDeleteFramebuffers(1, &fbo);
        std::vector<uint8_t> rgb;
        rgb.reserve(size_t(kSide) * kRows * 3);
        // Drops each alpha byte: texel 1 moves from bytes 4..6 to bytes 3..5, which matches the
        // layout of Pixels().
        for (size_t i = 0; i < rgba.size(); i += 4) rgb.insert(rgb.end(), &rgba[i], &rgba[i] + 3);
        return rgb;
    }

    static constexpr int kSide = 2048;
    static constexpr int kRows = 256;
    std::string folder_;
    DebugSink oldSink_ = nullptr;
};

TEST_F(TextureStrips, ALargeFileUploadsExactlyItsPixels) {
    const std::vector<uint8_t> pixels = Pixels();
    ASSERT_TRUE(RenderTest::WriteFile(folder_ + "/big.tex", File(pixels)));
    SmartPtr<Texture> texture = TextureRegistry::GetInstance().LoadTexture("big.tex");
    ASSERT_TRUE(texture);
    const GLuint name = texture->GetGLName();
    ASSERT_NE(name, 0u) << g_stripReport;
    // Asked before the readback, so an error here belongs to the load and not to ReadTexture().
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    // Comparing inside EXPECT_TRUE keeps the contents of the two 1.5 MB vectors out of a failure
    // message.
    EXPECT_TRUE(ReadTexture(name) == pixels);
    EXPECT_EQ(g_stripReport, "");
}

TEST_F(TextureStrips, AFileEndingEarlyLeavesNoTexture) {
    TextureFixtures::Bytes bytes = File(Pixels());
    // The header claims every row, the file ends half-way through them.
    bytes.resize(bytes.size() - size_t(kSide) * 3 * (kRows / 2));
    ASSERT_TRUE(RenderTest::WriteFile(folder_ + "/cut.tex", bytes));
    // The load itself must fail with null; a texture object without a GL name would not do.
    EXPECT_FALSE(TextureRegistry::GetInstance().LoadTexture("cut.tex"));
}

}  // namespace
