// Headless GL for rendering tests: the engine's headless EGL context
// (Mesa's surfaceless platform, llvmpipe) and a small golden-image check.
// Every rendering, UI and scene test that needs real pixels uses this.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace GLTest {

struct Image {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;  // rows top first

    const uint8_t* At(int x, int y) const { return &rgba[(static_cast<size_t>(y) * width + x) * 4]; }
};

class Context {
public:
    // Makes the process-wide context current on a pbuffer of the given size
    // (created on first use; later calls with another size get a new pbuffer).
    // False when no context can be made; the engine's HeadlessGLContext
    // names the failing step.
    static bool MakeCurrent(int width, int height);
    static const char* Renderer();
    // Reads the whole surface back, top row first.
    static Image ReadBack();
};

// Compares per channel with a tolerance. On a mismatch the text names the
// first differing pixel and the count of differing pixels; empty when equal.
// "" when at most `allowed` pixels differ by more than `tolerance` in a channel.
std::string Compare(const Image& actual, const Image& expected, int tolerance, int allowed = 0);

// Compares with a golden image stored as PAM (P7, RGB_ALPHA) under
// tests/data/render/. With TUNEMOOR_UPDATE_GOLDENS=1 the golden is written.
std::string CompareWithGolden(const Image& actual, const std::string& name, int tolerance);

// The same with a golden at `path` (another folder under tests/data).
std::string CompareWithGoldenAt(const Image& actual, const std::string& path, int tolerance, int allowed = 0);

// Averages blocks of block x block pixels: the golden stays small, and edge
// pixels rasterised differently by another llvmpipe move a block by little
// while a missing or moved sprite moves it by much more.
Image AverageBlocks(const Image& image, int block);

bool WritePam(const Image& image, const std::string& path);
bool ReadPam(const std::string& path, Image* out);

// True when the environment allows GL tests to skip without a context.
bool NoGLAllowed();

// Test fixture: a current context of the given size. Without one the test
// fails naming the missing piece, or is skipped when TUNEMOOR_ALLOW_NO_GL=1.
class Fixture : public ::testing::Test {
protected:
    virtual int Width() const { return 64; }
    virtual int Height() const { return 64; }
    void SetUp() override;
};

}  // namespace GLTest
