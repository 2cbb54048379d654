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
// A TEX file's description, outline and block sizes from its first `size`
// bytes (of `fileSize`), for a reader that takes the pixels from a stream:
// the image has no level data; `firstBlock` and `firstBlockSize` get the
// offset and length of the first block (face 0, level 0). Null when the bytes
// do not hold the whole head or the file is too short for its blocks.
TextureImage* ReadTexContainerHead(const uint8_t* data, size_t size, size_t fileSize, size_t* firstBlock,
                                   uint32_t* firstBlockSize);
TextureImage* ReadDdsImage(const uint8_t* data, size_t size);
TextureImage* ReadHeader16Image(const uint8_t* data, size_t size);
TextureImage* ReadHeader12Image(const uint8_t* data, size_t size);

// The four readers in the loader's order; the first image wins.
TextureImage* ReadTextureImage(const uint8_t* data, size_t size);

// TEX byte 3 keeps the packing nibble in its low bits; memory keeps it high.
uint8_t PackingFromFileOrder(uint8_t fileByte);
uint8_t PackingToFileOrder(uint8_t packing);

}  // namespace Gantry
