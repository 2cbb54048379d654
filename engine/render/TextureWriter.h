// Writes texture images in the engine's own TEX container: descriptor, sizes,
// outline mesh and every level of every face, as they lie in memory.
#pragma once

#include "engine/core/memory/SmartPtr.h"
#include "engine/render/TextureSource.h"

#include <cstdint>
#include <vector>

namespace Gantry {

class File;

// The source's current image; false when it has none or a write failed.
bool WriteTextureFile(File& file, const SmartPtr<TextureSource>& source);
// False unless the file is open for writing and every byte went out. On a
// failure an open file is aborted, so the file it would replace is kept.
bool WriteTextureImage(File& file, const TextureImage& image);
// The same container in memory (atlas files embed their pages this way).
bool EncodeTextureImage(const TextureImage& image, std::vector<uint8_t>* out);

}  // namespace Gantry
