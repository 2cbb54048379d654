/*
 * Gives rendering tests a current headless GL context, reads its pixels back, and checks them
 * against images stored on disk. A test normally gets its context from the fixture's set-up,
 * draws, reads the surface back, may shrink the result by block averaging, and then compares it
 * with a golden. The comparisons return their verdict as text, where an empty string means a pass.
 * All context calls go through one process-wide instance, so the surface made current last decides
 * the size of the next read-back.
 */
#include "GLTestContext.h"

#include "engine/render/HeadlessGLContext.h"

#include <GLES2/gl2.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

namespace GLTest {

bool Context::MakeCurrent(int width, int height) {
    return Gantry::HeadlessGLContext::GetInstance().MakeCurrent(width, height);
}

// glGetString returns null when no context is current; the empty string keeps callers from
// building a string on null.
const char* Context::Renderer() {
    const GLubyte* r = glGetString(GL_RENDERER);
    return r ? reinterpret_cast<const char*>(r) : "";
}

Image Context::ReadBack() {
    Gantry::HeadlessGLContext& gl = Gantry::HeadlessGLContext::GetInstance();
    Image img;
    img.width = gl.GetWidth();
    img.height = gl.GetHeight();
    gl.ReadPixels(&img.rgba);
    return img;
}

// Only the exact value "1" counts: unset, empty, "0" or "true" all leave a missing context a
// failure.
bool NoGLAllowed() {
    const char* allow = std::getenv("TUNEMOOR_ALLOW_NO_GL");
    return allow != nullptr && std::strcmp(allow, "1") == 0;
}

std::string Compare(const Image& actual, const Image& expected, int tolerance, int allowed) {
    // Sizes must match before the loop, which indexes both images by the bounds of `actual`.
    if (actual.width != expected.width || actual.height != expected.height) {
        std::ostringstream o;
        o << "size " << actual.width << "x" << actual.height << " != " << expected.width << "x"
          << expected.height;
        return o.str();
    }
    int bad = 0;
    std::ostringstream first;
    for (int y = 0; y < actual.height; ++y) {
        for (int x = 0; x < actual.width; ++x) {
            const uint8_t* a = actual.At(x, y);
            const uint8_t* e = expected.At(x, y);
            bool differs = false;
            // Widening to int lets the difference go negative before abs. With tolerance 2, 100
            // against 102 passes and 100 against 103 differs; a pixel wrong in several channels
            // still counts once.
            for (int c = 0; c < 4; ++c) differs |= std::abs(int(a[c]) - int(e[c])) > tolerance;
            if (differs && bad++ == 0) {
                first << "pixel (" << x << "," << y << ") is " << int(a[0]) << "," << int(a[1]) << ","
                      << int(a[2]) << "," << int(a[3]) << " expected " << int(e[0]) << "," << int(e[1]) << ","
                      << int(e[2]) << "," << int(e[3]);
            }
        }
    }
    if (bad <= allowed) return "";
    return first.str() + " (" + std::to_string(bad) + " pixels differ)";
}

bool WritePam(const Image& image, const std::string& path) {
    std::ofstream f(path, std::ios::binary);
    if (!f) return false;
    f << "P7\nWIDTH " << image.width << "\nHEIGHT " << image.height
      << "\nDEPTH 4\nMAXVAL 255\nTUPLTYPE RGB_ALPHA\nENDHDR\n";
    f.write(reinterpret_cast<const char*>(image.rgba.data()),
            static_cast<std::streamsize>(image.rgba.size()));
    return static_cast<bool>(f);
}

bool ReadPam(const std::string& path, Image* out) {
    std::ifstream f(path, std::ios::binary);
    if (!f) return false;
    std::string line;
    int depth = 0;
    if (!std::getline(f, line) || line != "P7") return false;
    // Header fields may come in any order, and keys not read here are skipped. A file that ends
    // before ENDHDR also leaves the loop, and then fails on the size checks or the byte count.
    while (std::getline(f, line) && line != "ENDHDR") {
        std::istringstream l(line);
        std::string key;
        l >> key;
        if (key == "WIDTH") l >> out->width;
        if (key == "HEIGHT") l >> out->height;
        if (key == "DEPTH") l >> depth;
    }
    // Checked before the resize, so a damaged header can ask for at most 4096 x 4096 x 4 bytes (64
    // MiB).
    if (depth != 4 || out->width <= 0 || out->height <= 0 || out->width > 4096 || out->height > 4096) {
        return false;
    }
    out->rgba.resize(static_cast<size_t>(out->width) * out->height * 4);
    f.read(reinterpret_cast<char*>(out->rgba.data()), static_cast<std::streamsize>(out->rgba.size()));
    return static_cast<size_t>(f.gcount()) == out->rgba.size();
}

std::string CompareWithGolden(const Image& actual, const std::string& name, int tolerance) {
    return CompareWithGoldenAt(actual, std::string(TUNEMOOR_TEST_DATA_DIR) + "/render/" + name + ".pam",
                               tolerance);
}

std::string CompareWithGoldenAt(const Image& actual, const std::string& path, int tolerance, int allowed) {
    const char* update = std::getenv("TUNEMOOR_UPDATE_GOLDENS");
    // Update mode returns before any comparison, so a test passes here whenever the write
    // succeeds.
    if (update != nullptr && std::strcmp(update, "1") == 0) {
        return WritePam(actual, path) ? "" : "cannot write " + path;
    }
    Image expected;
    if (!ReadPam(path, &expected)) return "golden " + path + " missing or unreadable";
    return Compare(actual, expected, tolerance, allowed);
}

Image AverageBlocks(const Image& image, int block) {
    Image out;
    // `block` must be at least 1. Division drops incomplete blocks: a width of 70 with blocks of
    // 16 gives 4 columns, and the last 6 pixels are ignored.
    out.width = image.width / block;
    out.height = image.height / block;
    out.rgba.resize(static_cast<size_t>(out.width) * out.height * 4);
    for (int y = 0; y < out.height; ++y) {
        for (int x = 0; x < out.width; ++x) {
            for (int c = 0; c < 4; ++c) {
                int sum = 0;
                for (int dy = 0; dy < block; ++dy)
                    for (int dx = 0; dx < block; ++dx) sum += image.At(x * block + dx, y * block + dy)[c];
                // The mean is truncated: a 2 x 2 block summing to 43 stores 10.
                out.rgba[(static_cast<size_t>(y) * out.width + x) * 4 + c] =
                    static_cast<uint8_t>(sum / (block * block));
            }
        }
    }
    return out;
}

// The skip and the failure return from this function only, so a derived SetUp must check
// IsSkipped() before it touches GL.
void Fixture::SetUp() {
    if (Context::MakeCurrent(Width(), Height())) return;
    const std::string& why = Gantry::HeadlessGLContext::GetInstance().GetError();
    // `make test` installs Mesa, so a missing context is a broken set-up, not
    // a reason to pass quietly; only an environment that says so may skip.
    if (NoGLAllowed()) GTEST_SKIP() << "no headless GL context (TUNEMOOR_ALLOW_NO_GL=1): " << why;
    FAIL() << "no headless GL context: " << why
           << ". Install Mesa (scripts/install-deps), or set TUNEMOOR_ALLOW_NO_GL=1 to skip GL tests.";
}

}  // namespace GLTest
