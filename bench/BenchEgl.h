// The benchmarks' GL: the engine's headless EGL context on a pbuffer of the
// benchmark's size.
#pragma once

#include <cstdio>

#include "engine/render/HeadlessGLContext.h"

struct BenchEglContext {
    int width;
    int height;

    BenchEglContext(int w, int h) : width(w), height(h) {}
    bool MakeCurrent() {
        Gantry::HeadlessGLContext& gl = Gantry::HeadlessGLContext::GetInstance();
        if (gl.MakeCurrent(width, height)) return true;
        std::fprintf(stderr, "no headless GL context: %s\n", gl.GetError().c_str());
        return false;
    }
};
