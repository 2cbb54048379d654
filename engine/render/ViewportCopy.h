// Copies an off-screen colour texture onto the framebuffer's viewport with one
// opaque quad: pixel centres fall on texel centres and nearest sampling reads
// them, so the framebuffer gets the texture's bytes unchanged. The depth
// target's copy back and the backdrop cache draw through it.
#pragma once

#include <cstdint>

namespace Gantry {

struct GLApi;

// Puts back the texture bound on unit 0 and the active unit when it goes.
class TextureUnitKeeper {
public:
    explicit TextureUnitKeeper(const GLApi& gl);
    ~TextureUnitKeeper();
    TextureUnitKeeper(const TextureUnitKeeper&) = delete;
    TextureUnitKeeper& operator=(const TextureUnitKeeper&) = delete;

private:
    const GLApi& gl_;
    int32_t unit_ = 0;
    int32_t texture_ = 0;
};

class ViewportCopy {
public:
    // Gives `texture` an undefined width x height image with the
    // framebuffer's channels (RGBA, or RGB without alpha), sampled nearest
    // and clamped: what an off-screen target the copy reads needs. With
    // `bgra` (and alpha) its bytes are laid out blue first
    // (GL_EXT_texture_format_BGRA8888), as a window's usually are.
    static void SizeSourceTexture(const GLApi& gl, uint32_t texture, int width, int height, bool alpha,
                                  bool bgra = false);
    // Links the copy program on first use; false when it does not link.
    bool Prepare(const GLApi& gl);
    // Draws `texture` (width x height texels laid over the framebuffer from
    // its origin) over `viewport`, without blending or culling, and puts
    // back the program, array buffer, blend and cull state the renderer set.
    void Draw(const GLApi& gl, uint32_t texture, int width, int height, const int32_t viewport[4]) const;
    // Deletes the program through `gl`.
    void Release(const GLApi& gl);
    // Drops the program's name without deleting it (made through another table).
    void Forget();

private:
    uint32_t program_ = 0;
    int32_t positionAttribute_ = -1;
    int32_t areaUniform_ = -1;
    int32_t imageUniform_ = -1;
};

}  // namespace Gantry
