/*
 * Checks the image helpers themselves: a cleared framebuffer is read back and compared within a
 * tolerance, and an image written to a PAM file must read back unchanged.
 */
#include "GLTestContext.h"

#include <GLES2/gl2.h>

namespace {

class GLFixture : public GLTest::Fixture {
protected:
    int Width() const override { return 8; }
    int Height() const override { return 4; }
};

TEST_F(GLFixture, ClearReadsBackAndComparesWithTolerance) {
    glClearColor(1.0f, 0.5f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    GLTest::Image img = GLTest::Context::ReadBack();
    ASSERT_EQ(img.width, 8);
    ASSERT_EQ(img.height, 4);
    GLTest::Image expected = img;
    for (size_t i = 0; i < expected.rgba.size(); i += 4) {
        expected.rgba[i] = 255, expected.rgba[i + 1] = 128, expected.rgba[i + 2] = 0,
        expected.rgba[i + 3] = 255;
    }
    // Half of 255 is 127.5, so green may read back as 127 or 128.
    EXPECT_EQ(GLTest::Compare(img, expected, 1), "");
    // Rows are 8 wide, so pixel 9 is 1 * 8 + 1. The tolerance is inclusive.
    expected.rgba[4 * 9 + 1] = 120;  // pixel (1,1) green off by 8
    EXPECT_EQ(GLTest::Compare(img, expected, 8), "");
    EXPECT_NE(GLTest::Compare(img, expected, 7).find("pixel (1,1)"), std::string::npos);
}

TEST(GLGolden, PamRoundTrip) {
    GLTest::Image img;
    img.width = 2, img.height = 1;
    // All eight bytes differ, so a swapped channel or pixel, or a dropped alpha, fails at
    // tolerance 0.
    img.rgba = {1, 2, 3, 4, 250, 251, 252, 253};
    const std::string path = std::string(TUNEMOOR_TEST_BINARY_DIR) + "/roundtrip.pam";
    ASSERT_TRUE(GLTest::WritePam(img, path));
    GLTest::Image back;
    ASSERT_TRUE(GLTest::ReadPam(path, &back));
    EXPECT_EQ(GLTest::Compare(back, img, 0), "");
}

}  // namespace
