// Readers of the texture file formats: the engine's TEX container, DDS and
// the two small headered formats. Each takes the file's bytes and returns a
// new image or null; malformed input is refused without reading past the
// bytes or allocating from a count the bytes cannot back.
#pragma once

#include "engine/render/PixelFormat.h"

#include <cstddef>
#include <cstdint>
#include <memory>

namespace Gantry {

constexpr uint32_t kTexContainerMagic = 0x01584554;  // "TEX" 0x01

// Images of TEX and the headered formats point into the caller's bytes,
// which must outlive them. DDS images own their bytes.
TextureImage* ReadTexContainer(const uint8_t* data, size_t size);
TextureImage* ReadDdsImage(const uint8_t* data, size_t size);
TextureImage* ReadHeader16Image(const uint8_t* data, size_t size);
TextureImage* ReadHeader12Image(const uint8_t* data, size_t size);

// The four readers in the loader's order; the first image wins.
TextureImage* ReadTextureImage(const uint8_t* data, size_t size);

// TEX byte 3 keeps the packing nibble in its low bits; memory keeps it high.
uint8_t PackingFromFileOrder(uint8_t fileByte);
uint8_t PackingToFileOrder(uint8_t packing);

}  // namespace Gantry
