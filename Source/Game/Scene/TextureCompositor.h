// Musician textures are composed from a ".raw" template, whose pixels point
// into a skin image and carry a shade and an alpha, and one or two skins
// (body, and head for the "mm" templates), into 32-bit RGBA pixels. The
// composed-texture cache turns them into textures and cache files.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/io/RawImage.h"

namespace Tunemoor {

class TextureCompositor {
public:
    // Templates step four bytes per pixel; skins are sampled in their
    // 256 x 256 top-left area through byte coordinates, with three colour bytes.
    static constexpr int32_t kTemplateBytesPerPixel = 4;
    static constexpr int32_t kMinSkinBytesPerPixel = 3;
    static constexpr int32_t kSkinSide = 256;

    // "texture_templates/generic.raw" + "skins/001_skin.raw" gives
    // "texture_templates_generic.raw_skins_001_skin.raw".
    static std::string MakeCacheKey(const std::string& templatePath, const std::string& skinPath);

    // Empty with a reason when the pair cannot be composed safely.
    static std::string CheckTemplate(const Gantry::RawImage& image);
    static std::string CheckSkin(const Gantry::RawImage& image);

    // The output bytes (template height x width x 4; border and empty pixels
    // stay zero). False, with `out` empty, when the inputs fail the checks.
    static bool ComposePixels(const Gantry::RawImage& templ, const Gantry::RawImage& skin,
                              std::vector<uint8_t>& out);
    // Each pixel takes the head skin when the lowest bit of its shade byte is
    // set, else the body skin; no neighbour blending.
    static bool ComposePixelsWithHead(const Gantry::RawImage& templ, const Gantry::RawImage& body,
                                      const Gantry::RawImage& head, std::vector<uint8_t>& out);
};

}  // namespace Tunemoor
