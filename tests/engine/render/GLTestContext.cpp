#include "GLTestContext.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GLES2/gl2.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>

namespace GLTest {
namespace {

struct EglState {
    bool tried = false;
    bool ok = false;
    EGLDisplay display = EGL_NO_DISPLAY;
    EGLConfig config = nullptr;
    EGLContext context = EGL_NO_CONTEXT;
    std::map<std::pair<int, int>, EGLSurface> surfaces;
    int width = 0, height = 0;
};

EglState& Egl() {
    static EglState s;
    return s;
}

bool Init(EglState& s) {
    s.tried = true;
    auto getPlatformDisplay =
        reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
    if (getPlatformDisplay == nullptr) return false;
    s.display = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    if (s.display == EGL_NO_DISPLAY) return false;
    EGLint major = 0, minor = 0;
    if (!eglInitialize(s.display, &major, &minor)) return false;
    const EGLint attribs[] = {EGL_SURFACE_TYPE,
                              EGL_PBUFFER_BIT,
                              EGL_RENDERABLE_TYPE,
                              EGL_OPENGL_ES2_BIT,
                              EGL_RED_SIZE,
                              8,
                              EGL_GREEN_SIZE,
                              8,
                              EGL_BLUE_SIZE,
                              8,
                              EGL_ALPHA_SIZE,
                              8,
                              EGL_DEPTH_SIZE,
                              16,
                              EGL_STENCIL_SIZE,
                              8,
                              EGL_NONE};
    EGLint count = 0;
    if (!eglChooseConfig(s.display, attribs, &s.config, 1, &count) || count < 1) return false;
    eglBindAPI(EGL_OPENGL_ES_API);
    const EGLint ctxAttribs[] = {EGL_CONTEXT_CLIENT_VERSION, 2, EGL_NONE};
    s.context = eglCreateContext(s.display, s.config, EGL_NO_CONTEXT, ctxAttribs);
    return s.context != EGL_NO_CONTEXT;
}

}  // namespace

bool Context::MakeCurrent(int width, int height) {
    EglState& s = Egl();
    if (!s.tried) s.ok = Init(s);
    if (!s.ok) return false;
    EGLSurface& surface = s.surfaces[{width, height}];
    if (surface == EGL_NO_SURFACE || surface == nullptr) {
        const EGLint attribs[] = {EGL_WIDTH, width, EGL_HEIGHT, height, EGL_NONE};
        surface = eglCreatePbufferSurface(s.display, s.config, attribs);
        if (surface == EGL_NO_SURFACE) return false;
    }
    if (!eglMakeCurrent(s.display, surface, surface, s.context)) return false;
    s.width = width;
    s.height = height;
    glViewport(0, 0, width, height);
    return true;
}

const char* Context::Renderer() {
    const GLubyte* r = glGetString(GL_RENDERER);
    return r ? reinterpret_cast<const char*>(r) : "";
}

Image Context::ReadBack() {
    EglState& s = Egl();
    Image img;
    img.width = s.width;
    img.height = s.height;
    img.rgba.resize(static_cast<size_t>(s.width) * s.height * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, s.width, s.height, GL_RGBA, GL_UNSIGNED_BYTE, img.rgba.data());
    // GL reads bottom row first; images here are top row first.
    const size_t row = static_cast<size_t>(s.width) * 4;
    for (int y = 0; y < s.height / 2; ++y) {
        std::swap_ranges(img.rgba.begin() + y * row, img.rgba.begin() + (y + 1) * row,
                         img.rgba.begin() + (s.height - 1 - y) * row);
    }
    return img;
}

std::string Compare(const Image& actual, const Image& expected, int tolerance) {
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
            for (int c = 0; c < 4; ++c) differs |= std::abs(int(a[c]) - int(e[c])) > tolerance;
            if (differs && bad++ == 0) {
                first << "pixel (" << x << "," << y << ") is " << int(a[0]) << "," << int(a[1]) << ","
                      << int(a[2]) << "," << int(a[3]) << " expected " << int(e[0]) << "," << int(e[1]) << ","
                      << int(e[2]) << "," << int(e[3]);
            }
        }
    }
    if (bad == 0) return "";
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
    while (std::getline(f, line) && line != "ENDHDR") {
        std::istringstream l(line);
        std::string key;
        l >> key;
        if (key == "WIDTH") l >> out->width;
        if (key == "HEIGHT") l >> out->height;
        if (key == "DEPTH") l >> depth;
    }
    if (depth != 4 || out->width <= 0 || out->height <= 0 || out->width > 4096 || out->height > 4096) {
        return false;
    }
    out->rgba.resize(static_cast<size_t>(out->width) * out->height * 4);
    f.read(reinterpret_cast<char*>(out->rgba.data()), static_cast<std::streamsize>(out->rgba.size()));
    return static_cast<size_t>(f.gcount()) == out->rgba.size();
}

std::string CompareWithGolden(const Image& actual, const std::string& name, int tolerance) {
    const std::string path = std::string(TUNEMOOR_TEST_DATA_DIR) + "/render/" + name + ".pam";
    const char* update = std::getenv("TUNEMOOR_UPDATE_GOLDENS");
    if (update != nullptr && std::strcmp(update, "1") == 0) {
        return WritePam(actual, path) ? "" : "cannot write " + path;
    }
    Image expected;
    if (!ReadPam(path, &expected)) return "golden " + path + " missing or unreadable";
    return Compare(actual, expected, tolerance);
}

void Fixture::SetUp() {
    if (!Context::MakeCurrent(Width(), Height())) {
        GTEST_SKIP() << "no EGL surfaceless context on this machine";
    }
}

}  // namespace GLTest
