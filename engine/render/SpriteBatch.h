// Collects everything 2D drawn in a frame into layers and draws it when the
// owner flushes. Each layer has its own view-projection and two entry lists
// (blended and opaque); an entry's submission number gives it its depth.
#pragma once

#include "engine/core/math/Colour.h"
#include "engine/core/memory/SmartPtr.h"
#include "engine/render/Primitives.h"
#include "engine/render/RenderStates.h"
#include "engine/render/Texture.h"
#include "engine/render/UIVertex.h"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace Gantry {

class DamageTracker;
class FrameReplay;
struct DrawBounds;
class TextureAtlasPage;

struct QuadVertex {
    float x, y, z;
    float u, v;
};
static_assert(sizeof(QuadVertex) == 20);

struct SpriteRecord;
// Fills the four vertices of a sprite quad itself (strip order).
using QuadWriter = void (*)(SpriteRecord* record, QuadVertex* vertices);

struct SpriteRecord {
    float x = 0.0f, y = 0.0f;
    float width = 0.0f, height = 0.0f;
    float rotation = 0.0f;  // degrees
    float ul = 0.0f, ur = 0.0f, vt = 0.0f, vb = 0.0f;
    Colour colour;
    QuadWriter quadWriter = nullptr;
    bool splitMesh = false;  // the outline mesh is drawn as an opaque and a blended part
};

struct VertexListItem {
    TextureAtlasPage* atlasPage = nullptr;  // its texture is looked up when the item is drawn
    float world[16];
    const UIVertex* vertices = nullptr;
    int32_t count = 0;
    int32_t primitiveType = 0;  // 1 lines ... 5 triangle fan
};

// What an entry's item points at.
enum SpriteEntryKind : int32_t {
    kNoEntryKind = -1,  // before the first entry of a layer
    kSpriteQuad = 0,    // a SpriteRecord drawn as one quad
    kOutlineMesh = 1,   // a SpriteRecord drawn with its texture's outline mesh
    kVertexList = 2,    // a VertexListItem
};

// The order in which a layer's two entry lists are drawn.
enum SpriteFlushMode : int {
    kFlushInSubmissionOrder = 0,  // both lists merged by submission number
    kFlushOpaqueFirst = 1,        // opaque entries last to first, then blended first to last
};

// An entry's depth compare or blend factor that leaves the device's own setting.
constexpr int32_t kDeviceRenderState = -1;

// One sprite for SpriteBatch::AddSprite. The texture rectangle runs from
// (ul, vt) to (ur, vb); swapped edges mirror the sprite.
struct SpriteDraw {
    Texture* texture = nullptr;
    float x = 0.0f, y = 0.0f;  // centre
    float width = 0.0f, height = 0.0f;
    float rotation = 0.0f;  // degrees
    float ul = 0.0f, ur = 1.0f, vt = 1.0f, vb = 0.0f;
    Colour colour = kColourWhite;
    QuadWriter quadWriter = nullptr;
    int blendMode = kBlendWhenAlpha;
    int sequenceOffset = -1;  // added to the submission number; -1 adds nothing
    int depthCompare = kDeviceRenderState;
    int blendSource = kDeviceRenderState;
    int blendDestination = kDeviceRenderState;
};

struct SpriteBatchEntry {
    SmartPtr<Texture> texture;
    uint32_t sequence = 0;
    int32_t depthCompare = kDeviceRenderState;
    int32_t blendSource = kDeviceRenderState;
    int32_t blendDestination = kDeviceRenderState;
    SpriteEntryKind kind = kSpriteQuad;
    bool blended = false;
    void* item = nullptr;
};

struct SpriteBatchLayer {
    std::unique_ptr<SpriteBatchEntry[]> blendedEntries;
    uint32_t blendedCount = 0;
    std::unique_ptr<SpriteBatchEntry[]> opaqueEntries;
    uint32_t opaqueCount = 0;
    uint32_t capacity = 0;
    float transform[16];
};

class SpriteBatch {
public:
    static SpriteBatch& GetInstance();
    ~SpriteBatch();

    // n + 1 layers (3 when n <= 0); the first n take the given capacities
    // (1000 each without), the last one 1000 and a fixed 960 x 640 transform.
    void Init(int layerCount, const int* capacities);
    void Begin();
    // Sprite quad (BlendMode: blend modes outside the enum are opaque).
    // Entries beyond a layer's capacity are dropped.
    void AddSprite(const SpriteDraw& sprite);
    // A vertex list the caller keeps alive until the flush.
    void Submit(Texture* texture, const UIVertex* vertices, int count, int primitiveType, int blendMode,
                int blendSource, int blendDestination);
    // A blended vertex list drawn with the atlas page's texture as it is at
    // the flush (the page may replace its texture after the submission).
    void SubmitAtlasPage(TextureAtlasPage* page, const UIVertex* vertices, int count, int primitiveType);
    // A SpriteFlushMode; numbers other than kFlushOpaqueFirst draw in submission order.
    void Flush(int mode, const float* depthRange);

    void SetCurrentLayer(int index) { currentLayer_ = index; }
    int GetCurrentLayer() const { return currentLayer_; }
    int GetLayerCount() const { return layerCount_; }
    SpriteBatchLayer* GetLayer(int index);
    void SetLayerTransform(int index, const float* m);
    bool IsOpen() const { return open_; }
    uint32_t GetTotalCapacity() const { return recordCapacity_; }
    uint32_t GetDroppedCount() const { return dropped_; }
    uint32_t GetDrawCallCount() const { return drawCalls_; }
    Texture* GetCurrentTexture() const { return currentTexture_.Get(); }
    // Frees all storage (the batch needs Init again).
    void Shutdown();

private:
    class DeferredFlush;
    friend class DeferredFlush;

    SpriteBatch();
    // Draws `count` layers (the batch's own, or a kept flush's copy).
    void DrawLayers(SpriteBatchLayer* layers, int count, int mode, const float* depthRange);
    // Keeps the flush for the frame's end, with the matrices left as the draw would leave them.
    void DeferFlush(FrameReplay& replay, int mode, const float* depthRange);
    // Draws a layer, or (draw false) only tells the damage tracker what it would draw.
    void DrawLayer(SpriteBatchLayer& layer, int mode, const float* depthRange, bool draw);
    // An entry's depth: its place among the layer's entries.
    struct EntryDepth {
        float first = 0.0f, last = 0.0f, count = 1.0f;
        float operator()(const SpriteBatchEntry& e) const {
            return last + (first - last) * (1.0f - static_cast<float>(e.sequence) / count);
        }
    };
    // Tells the device's damage tracker of an entry about to be drawn.
    void ReportDraw(const SpriteBatchLayer& layer, const SpriteBatchEntry& entry, float z);
    // Where on the screen an entry may draw.
    DrawBounds EntryBounds(const SpriteBatchLayer& layer, const SpriteBatchEntry& entry, float z) const;
    void DrawEntry(SpriteBatchEntry& entry, float z);
    // Sets the world matrix as drawing the entry would leave it, drawing nothing.
    void LeaveWorld(const SpriteBatchEntry& entry, float z);
    void DrawSpriteQuad(SpriteBatchEntry& entry, SpriteRecord& record, float z, float hu, float hv);
    void DrawOutlineMesh(SpriteBatchEntry& entry, SpriteRecord& record, float z);
    // Draws a vertex list whose world already carries its entry's depth.
    void DrawVertexList(SpriteBatchEntry& entry, VertexListItem& item);
    void BindTexture(Texture* texture, int unbindArgument);
    // Points the current program's position, texture coordinate and (stride
    // 48) colour inputs at vertices in client memory.
    void PointAttributes(const void* vertices, int stride);

    bool open_ = false;
    std::unique_ptr<SpriteBatchLayer[]> layers_;
    std::unique_ptr<SpriteRecord[]> records_;
    std::unique_ptr<VertexListItem[]> items_;
    uint32_t recordCount_ = 0;
    uint32_t itemCount_ = 0;
    int layerCount_ = 0;
    uint32_t recordCapacity_ = 0;
    uint32_t itemCapacity_ = 0;
    int currentLayer_ = 0;
    SmartPtr<Texture> currentTexture_;
    uint32_t dropped_ = 0;
    uint32_t drawCalls_ = 0;

    std::vector<SpriteBatchEntry*> mergedOrder_;
    // The device's damage tracker while a layer is drawn, and an entry's key for it.
    DamageTracker* damage_ = nullptr;
    std::vector<uint8_t> drawKey_;

    // Per-layer draw state.
    SpriteEntryKind previousKind_ = kNoEntryKind;
    int defaultDepth_ = kDepthLessEqual, defaultSrc_ = kBlendSrcAlpha, defaultDst_ = kBlendOneMinusSrcAlpha;
    int lastDepth_ = kDepthLessEqual, lastSrc_ = kBlendSrcAlpha, lastDst_ = kBlendOneMinusSrcAlpha;
    int32_t viewport_[4] = {};  // the GL viewport at the flush
    QuadVertex quad_[4] = {};   // the sprite quad being drawn
    // Flushes a frame may keep for its end (partial redraw), each with room
    // for a whole flush and up to kKeptVertices vertex-list vertices.
    static constexpr size_t kKeptFlushes = 8;
    static constexpr size_t kKeptVertices = 16384;
    std::array<std::unique_ptr<DeferredFlush>, kKeptFlushes> flushPool_;
    std::vector<QuadVertex> meshVertices_;
};

}  // namespace Gantry
