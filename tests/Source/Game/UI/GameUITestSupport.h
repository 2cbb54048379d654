// Stand-ins for the game widget tests: a texture of a given size that needs
// no GL, and sprite frames put straight into the cache.
#pragma once

#include "engine/core/text/HashName.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/render/Texture.h"

namespace Tunemoor {

class FakeTexture : public Gantry::Texture {
public:
    FakeTexture(int width, int height) {
        m_format.width = width;
        m_format.height = height;
    }
    void Bind() override {}
    void Unbind(int) override {}
    uint32_t GetSourceHash() override { return 0; }
    uint32_t GetGLName() const override { return 0; }
    void Release() override {}
    void Restore() override {}
};

// An untrimmed frame of the given size covering the whole texture.
inline Gantry::SpriteFrame* PutFrame(const char* name, float w, float h, Gantry::Texture* texture = nullptr) {
    Gantry::SmartPtr<Gantry::SpriteFrame> frame(new Gantry::SpriteFrame());
    frame->fullSize[0] = w;
    frame->fullSize[1] = h;
    frame->sourceRect[2] = w;
    frame->sourceRect[3] = h;
    frame->texture = texture;
    frame->name = name;
    Gantry::SpriteFrameCache::GetInstance().frames[Gantry::HashName(name)] = frame;
    return frame.Get();
}

}  // namespace Tunemoor
