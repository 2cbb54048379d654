// Shared set-up of render tests: mounts of the sample data and of scratch
// folders, and a clean slate of the renderer's singletons.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/memory/SmartPtr.h"
#include "engine/render/Texture.h"

namespace RenderTest {

// Mounts the repository's data/ folder (shaders) as "data".
void MountData();
// A fresh empty scratch folder for this test, mounted under the given name
// (priority above data). Returns its host path.
std::string MountScratch(const char* mountName, int priority = 7);
bool WriteFile(const std::string& path, const std::vector<uint8_t>& bytes);
bool WriteFile(const std::string& path, const std::string& text);
// A clean renderer over the sample shaders: the device initialised for a
// width x height view that clears to black.
void StartDevice(int width, int height);
// Unmounts everything, removes the scratch folders and forgets programs,
// textures and cached GL state.
void ResetRenderer();

// A size x size RGBA texture of these pixels.
Gantry::SmartPtr<Gantry::Texture> MakeRgbaTexture(const std::vector<uint8_t>& px, int size);
// A 4 x 4 RGBA picture of changing colours and alphas, so that filtering
// shows; the seed shifts its reds.
std::vector<uint8_t> GradientRgba(uint8_t seed);

}  // namespace RenderTest
