// The engine's layer around the particle kit: effects of one file kept as
// named prototypes, running copies handed out from a fixed pool of emitter
// wrappers and kept in layers, atlas pages built as in-memory RGBA
// textures, and particles drawn as textured quads. Main thread only.
#pragma once

#include "engine/core/memory/SmartPtr.h"
#include "engine/core/text/AsciiString.h"
#include "engine/render/GLResource.h"
#include "engine/render/MemoryBlockTextureSource.h"
#include "engine/render/Texture.h"
#include "engine/render/particlekit/ParticleKitApi.h"

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <unordered_set>
#include <vector>

namespace Gantry {

enum ParticleEmitterState : int32_t {
    kEmitterStopped = 0,
    kEmitterPlaying = 1,
    kEmitterInterrupted = 2,  // emits nothing new; live particles go on
};

class ParticleEmitter {
public:
    virtual ~ParticleEmitter() = default;

    // Taken from the pool: playing, unhidden, unrotated; the owner slot,
    // when given, receives the wrapper.
    void Init(int handle, int32_t layer, ParticleEmitter** ownerSlot);

    int32_t GetState() const { return state_; }
    void SetState(int32_t state);
    void GetPosition(float out[3]);
    void SetPosition(const float position[3]);
    void SetScale(float scale);
    float GetScale() const;
    void SetTypesValue(float value);
    float GetTypesValue() const;
    int32_t GetLayer() const { return layer_; }
    void GetRotation(float out[4]);
    void SetRotation(const float quaternion[4]);
    void SetOption(int option);
    const char* GetName() const;
    void SetHidden(bool hidden) { hidden_ = hidden; }
    bool IsHidden() const { return hidden_; }
    void SetTimeScale(float scale) { timeScale_ = scale; }
    float GetTimeScale() const { return timeScale_; }
    // Steps a playing emitter; false once it stopped.
    bool Update(double milliseconds);

    int GetHandle() const { return handle_; }
    ParticleEmitter** GetOwnerSlot() const { return ownerSlot_; }

private:
    friend class ParticleSystem;
    int handle_ = 0;
    int32_t state_ = kEmitterStopped;
    ParticleEmitter** ownerSlot_ = nullptr;
    int32_t layer_ = 0;
    float timeScale_ = 1.0f;
    bool hidden_ = false;
    float position_[3] = {0, 0, 0};
    float rotation_[4] = {0, 0, 0, 1};
    bool positionStale_ = true;
    bool rotationStale_ = true;
};

// The particle vertex: position, texture coordinates, colour bytes R, G, B, A.
struct ParticleVertex {
    float x, y, z, u, v;
    uint8_t colour[4];
};
static_assert(sizeof(ParticleVertex) == 24);

// The static index list every batch of a page draws with.
class ParticleQuadBuffers : public GLResource {
public:
    explicit ParticleQuadBuffers(int32_t quads);
    ~ParticleQuadBuffers() override;
    void Release() override;
    void Restore() override;
    uint32_t GetIndexBuffer() const { return names_[0]; }

private:
    int32_t quads_;
    uint32_t names_[2] = {0, 0};
};

// A page of the particle atlas: its pixels stay in memory for its life, and
// every image or clear makes its texture again from them.
class DamageTracker;

class ParticleAtlasPage {
public:
    ParticleAtlasPage(int32_t width, int32_t height, int32_t quadsPerDraw, const char* name);
    virtual ~ParticleAtlasPage();

    void ReleaseTexture();
    // Copies an image file (in memory, or else by name) into the page at (x, y).
    bool LoadImage(const KitAtlasChange& change);
    void ClearRect(int32_t x, int32_t y, int32_t width, int32_t height);
    void CreateTexture();
    void AddQuad(const KitParticle& particle);
    void Flush();
    // Draws quads with the texture bound (the page's, or a kept flush's copy).
    static void DrawQuads(const ParticleVertex* vertices, int32_t quadCount, uint32_t indexBuffer);
    // Tells the tracker of the quads about to be drawn and where they reach.
    void ReportDraw(DamageTracker& damage) const;

    int32_t GetWidth() const { return width_; }
    int32_t GetHeight() const { return height_; }
    int32_t GetQuadCount() const { return quadCount_; }
    const std::vector<uint8_t>& GetPixels() const { return pixels_; }
    Texture* GetTexture() const { return texture_.Get(); }

private:
    class DeferredParticles;
    // Hands the whole page to the source and makes the texture anew.
    void Changed();

    int32_t width_;
    int32_t height_;
    AsciiString name_;
    std::vector<uint8_t> pixels_;
    SmartPtr<MemoryBlockTextureSource> source_;
    SmartPtr<Texture> texture_;
    ParticleQuadBuffers indices_;
    int32_t quadCount_ = 0;
    std::vector<ParticleVertex> vertices_;
    mutable std::vector<uint8_t> reportKey_;
    // Flushes a frame may keep for its end (partial redraw).
    static constexpr size_t kKeptFlushes = 4;
    std::array<std::unique_ptr<DeferredParticles>, kKeptFlushes> kept_;
};

struct ParticleLoadOptions {
    int32_t layers = 4;
    int32_t quadsPerDraw = 2048;
    int32_t atlasWidth = 1024;
    int32_t atlasHeight = 1024;
    int32_t atlasStep = 1;
    float kitSetting = 1.0f;
    float atlasScale = 0.5f;
};

class ParticleSystem {
public:
    explicit ParticleSystem(int32_t poolSize);
    virtual ~ParticleSystem();

    // True when the kit opened the file.
    bool Load(const char* path, const ParticleLoadOptions& options);
    void SetTypeMode(int32_t mode);
    void Clear();
    void Update(float seconds);
    // Draws one layer; a layer outside the loaded ones draws nothing.
    void Render(int32_t layer, const float viewProjection[16]);
    // Null for an unknown effect, an exhausted pool or a layer out of range.
    ParticleEmitter* CreateEmitter(const AsciiString& name, int32_t layer, ParticleEmitter** ownerSlot);
    void ReleaseEmitter(ParticleEmitter* emitter);
    void DetachOwner(ParticleEmitter* emitter);
    void StopAll();
    size_t GetPrototypeCount() const { return prototypes_.size(); }
    ParticleEmitter* GetPrototypeAt(size_t index) const;
    AsciiString GetPrototypeNameAt(size_t index) const;
    bool HasEmitter(const ParticleEmitter* emitter) const;

    size_t GetFreeCount() const { return freeCount_; }
    size_t GetLayerCount() const { return layers_.size(); }
    size_t GetPageCount() const { return pages_.size(); }
    ParticleAtlasPage* GetPage(size_t index) const {
        return index < pages_.size() ? pages_[index].get() : nullptr;
    }

private:
    void Walk(int file);
    void AddPrototype(int file, const char* name);
    void ApplyAtlasChange(const KitAtlasChange& change);
    void ReturnToPool(ParticleEmitter* emitter);
    ParticleEmitter* PopFree();

    int32_t quadsPerDraw_ = 0;
    ParticleLoadOptions options_;
    std::vector<ParticleEmitter> pool_;
    std::vector<ParticleEmitter*> free_;
    size_t freeCount_ = 0;
    std::map<AsciiString, ParticleEmitter*, AsciiStringLess> prototypes_;
    std::vector<std::unordered_set<ParticleEmitter*>> layers_;
    std::vector<std::unique_ptr<ParticleAtlasPage>> pages_;
    std::vector<ParticleEmitter*> finished_;  // scratch of an update, sized to the pool
};

}  // namespace Gantry
