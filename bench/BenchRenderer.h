// The render device on the benchmarks' EGL context, reading its shaders from
// the source tree's data/ (the including benchmark defines TUNEMOOR_SOURCE_DIR).
#pragma once

#include <string>

#include "bench/BenchEgl.h"
#include "engine/core/io/FileSystem.h"
#include "engine/core/io/StdioFileSource.h"
#include "engine/core/text/HashName.h"
#include "engine/render/RenderDevice.h"
#include "engine/render/ShaderManager.h"

// False when there is no GL or the shaders did not build.
inline bool StartBenchRenderer(BenchEglContext& egl, int width, int height) {
    if (!egl.MakeCurrent()) return false;
    auto* data = new Gantry::StdioFileSource;
    data->SetBasePath((std::string(TUNEMOOR_SOURCE_DIR) + "/data").c_str(), true);
    Gantry::FileSystem::GetInstance().AddSource(data, Gantry::HashName("data"), 6);
    Gantry::RenderDevice& device = Gantry::RenderDevice::GetInstance();
    device.SetViewSize(width, height);
    device.Init(0, "bench", nullptr);
    return Gantry::ShaderManager::GetInstance().FindProgram(3) != nullptr;
}
