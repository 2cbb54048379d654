// The engine kit's effects file, "particles/particles.ptc". Little-endian:
//   "GPTC", u16 version (1), u16 0
//   u32 image count, then per image: name, u16 width, u16 height, width x
//     height x 4 bytes R, G, B, A (rows top first)
//   u32 emitter count, then per emitter: folder ("" is the root, "a/b" a
//     nested folder), name, u32 image index, f32 rate (particles a second),
//     f32 lifetime (seconds), f32 duration (seconds, 0 runs until stopped),
//     u32 most particles alive, f32 slowest and fastest speed (units a
//     second), f32 direction and spread (degrees, 0 along +x, 90 along +y),
//     f32 gravity (units a second squared, along +y), f32 size at birth and
//     at death, u8[4] colour at birth and u8[4] at death (R, G, B, A),
//     u8 additive, three bytes 0
// Texts are a u16 length and the bytes. The tool tools/ptc-compiler makes
// the file from a readable source.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace Gantry {

constexpr uint16_t kPtcVersion = 1;
constexpr uint32_t kPtcMaxImageSide = 1024;
constexpr uint32_t kPtcMaxParticles = 65535;

struct PtcImage {
    std::string name;
    uint16_t width = 0;
    uint16_t height = 0;
    std::vector<uint8_t> rgba;
};

struct PtcEmitter {
    std::string folder;
    std::string name;
    uint32_t image = 0;
    float rate = 10.0f;
    float lifetime = 1.0f;
    float duration = 0.0f;
    uint32_t maxParticles = 100;
    float speedMin = 0.0f;
    float speedMax = 0.0f;
    float direction = 90.0f;
    float spread = 0.0f;
    float gravity = 0.0f;
    float sizeStart = 8.0f;
    float sizeEnd = 8.0f;
    uint8_t colourStart[4] = {255, 255, 255, 255};
    uint8_t colourEnd[4] = {255, 255, 255, 0};
    bool additive = false;
};

struct PtcFile {
    std::vector<PtcImage> images;
    std::vector<PtcEmitter> emitters;
};

// False with a reason for anything malformed: a bad tag or version, counts
// or sizes the bytes left cannot hold, an image index out of range, values
// that are not finite.
bool ReadPtc(const uint8_t* data, size_t size, PtcFile* out, std::string* error);
std::vector<uint8_t> WritePtc(const PtcFile& file);

}  // namespace Gantry
