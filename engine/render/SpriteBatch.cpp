/*
 * Gathers sprites and vertex lists into layers during a frame and draws them with GL when flushed.
 * Init sizes the stores, Begin empties them, the adding methods put entries into the current
 * layer's blended or opaque list, and Flush sends the layers on. It draws them at once through
 * DrawLayers, DrawLayer and DrawEntry, or copies them into a pooled DeferredFlush whose Replay
 * runs the same drawing later. Submitted vertices are held by pointer and must stay alive until
 * Flush. On the way, entries can be reported to the damage tracker as a byte key with screen
 * bounds.
 */
#include "engine/render/SpriteBatch.h"

#include "engine/core/Debug.h"
#include "engine/core/Warning.h"
#include "engine/core/math/MathUtil.h"
#include "engine/render/DamageTracker.h"
#include "engine/render/FrameReplay.h"
#include "engine/render/GLApi.h"
#include "engine/render/MatrixStack.h"
#include "engine/render/RenderDevice.h"
#include "engine/render/ShaderManager.h"
#include "engine/render/TextureAtlas.h"
#include "engine/render/TextureMeshCache.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <type_traits>

namespace Gantry {
namespace {

constexpr uint32_t kDefaultCapacity = 1000;
// Indexed by a vertex list's primitiveType. Slot 0 is a filler: only 1 to 5 are drawn.
const GLenum kPrimitives[6] = {0, GL_LINES, GL_LINE_STRIP, GL_TRIANGLES, GL_TRIANGLE_STRIP, GL_TRIANGLE_FAN};

// Points a shader input at vertices in client memory.
void SetBatchAttribute(ShaderProgram* program, ShaderProgram::Location which, int size, int stride,
                       const void* vertices, size_t offset) {
    if (program == nullptr) return;
    const int32_t location = program->GetLocation(which);
    if (location == -1) return;
    // DrawLayers has bound buffer 0, so GL takes this as an address in client memory and reads it
    // at the draw call; the vertices must live until then.
    Gl().VertexAttribPointer(static_cast<GLuint>(location), size, GL_FLOAT, GL_FALSE, stride,
                             static_cast<const uint8_t*>(vertices) + offset);
}

// The world a vertex list is drawn with: its own followed by its entry's depth.
void VertexListWorld(const VertexListItem& item, float z, float* world) {
    float translation[16];
    Matrix4::Identity(translation);
    translation[14] = z;
    Matrix4::Multiply(item.world, translation, world);
}

// The world that maps an outline mesh's texture coordinates onto its sprite.
void OutlineMeshWorld(const SpriteRecord& r, float z, float* world) {
    Matrix4::Identity(world);
    // Moves the centre of the texture rectangle to the origin, then scales it to the sprite's
    // size. With ul 0, ur 0.5 and width 64 the centre is 0.25 and the scale 128, so u 0.5 lands at
    // 32, half the width. Dividing by vt - vb puts the vt edge at plus half the height.
    world[12] = -(r.ul + r.ur) / 2;
    world[13] = -(r.vt + r.vb) / 2;
    Matrix4::ApplyScale(world, r.width / (r.ur - r.ul), r.height / (r.vt - r.vb), 1.0f);
    // A rotation of 90 gives 16380, close to a quarter of the 65536 steps of a 16-bit angle.
    const uint16_t angle = static_cast<uint16_t>(TruncToAngle16(r.rotation * 182.0f));
    Matrix4::ApplyRotationZ(world, SinAngle16(angle), CosAngle16(angle));
    world[12] += r.x;
    world[13] += r.y;
    world[14] += z;
}

// The matrices a layer's entries are drawn with: its transform as the
// projection, no view and no world, uploaded.
void LoadLayerMatrices(const SpriteBatchLayer& layer) {
    MatrixStack& ms = MatrixStack::GetInstance();
    float identity[16];
    Matrix4::Identity(identity);
    ms.SetCurrent(MatrixStack::kProjection, layer.transform);
    ms.SetCurrent(MatrixStack::kView, identity);
    ms.ResetWorld();
    ms.Upload(0);
}

// Appends `size` bytes to `key` in one step and returns where they start.
// The key vectors live as long as the batch: from the second frame on they
// grow within the capacity they already hold.
uint8_t* GrowKey(std::vector<uint8_t>& key, size_t size) {
    const size_t at = key.size();
    key.resize(at + size);
    return key.data() + at;
}

// Key blocks are cleared in place and then filled field by field, so their
// padding bytes are always zero and equal entries give equal bytes.
template <typename Block>
void ClearBlock(Block& block) {
    static_assert(std::is_trivially_copyable_v<Block>);
    std::memset(&block, 0, sizeof(block));
}

// A texture as the pixels drawn with it depend on it; zero past a null one.
struct TextureKey {
    const Texture* texture;
    // Tells new contents in the same texture object apart, which its address and size would not.
    uint64_t contentVersion;
    int32_t width, height;
};

void FillTextureKey(TextureKey& key, const Texture* texture) {
    key.texture = texture;
    // The caller has cleared the block, so leaving here keeps the other fields at zero.
    if (texture == nullptr) return;
    key.contentVersion = texture->GetContentVersion();
    key.width = texture->GetWidth();
    key.height = texture->GetHeight();
}

// What every entry's pixels depend on, whatever it draws.
struct EntryKeyHead {
    int32_t kind, depthCompare, blendSource, blendDestination;
    bool blended;
    TextureKey texture;
};

// A sprite record's part: its place, texture rectangle, colour and writer.
struct SpriteKey {
    float place[9];
    Colour colour;
    QuadWriter quadWriter;
    bool splitMesh;
};

// A vertex list's part; its vertices follow it as they are.
struct VertexListKey {
    const TextureAtlasPage* atlasPage;
    TextureKey pageTexture;
    float world[16];
    int32_t count, primitiveType;
};

// What a layer's draws inherit from the batch and the device.
struct DrawStateKey {
    float transform[16];
    float textureMatrix[16];
    int32_t depth, blendSource, blendDestination, cullMode;
};

// Depth and blend values come in as arguments because DrawEntry changes the device's while a layer
// is being drawn; the key needs those the layer started with.
void FillDrawStateKey(DrawStateKey& state, const SpriteBatchLayer& layer, int depth, int blendSource,
                      int blendDestination) {
    std::memcpy(state.transform, layer.transform, sizeof(state.transform));
    std::memcpy(state.textureMatrix, MatrixStack::GetInstance().Current(MatrixStack::kTexture),
                sizeof(state.textureMatrix));
    state.depth = depth, state.blendSource = blendSource, state.blendDestination = blendDestination;
    state.cullMode = RenderDevice::GetInstance().GetCullMode();
}

// Everything one entry's pixels depend on, appended to `key` as one block.
void AppendEntryKey(std::vector<uint8_t>& key, const SpriteBatchEntry& e) {
    EntryKeyHead head;
    ClearBlock(head);
    head.kind = e.kind;
    head.depthCompare = e.depthCompare, head.blendSource = e.blendSource;
    head.blendDestination = e.blendDestination;
    head.blended = e.blended;
    FillTextureKey(head.texture, e.texture.Get());
    if (e.kind == kVertexList) {
        const auto& item = *static_cast<const VertexListItem*>(e.item);
        VertexListKey list;
        ClearBlock(list);
        list.atlasPage = item.atlasPage;
        if (item.atlasPage != nullptr) FillTextureKey(list.pageTexture, item.atlasPage->GetTexture().Get());
        std::memcpy(list.world, item.world, sizeof(list.world));
        list.count = item.count, list.primitiveType = item.primitiveType;
        // The vertices themselves are part of the key, so a list rewritten in place at the same
        // address still gives a different key.
        const size_t vertexBytes = item.count > 0 ? size_t(item.count) * sizeof(UIVertex) : 0;
        uint8_t* at = GrowKey(key, sizeof(head) + sizeof(list) + vertexBytes);
        std::memcpy(at, &head, sizeof(head));
        std::memcpy(at + sizeof(head), &list, sizeof(list));
        if (vertexBytes > 0) std::memcpy(at + sizeof(head) + sizeof(list), item.vertices, vertexBytes);
        return;
    }
    const auto& r = *static_cast<const SpriteRecord*>(e.item);
    SpriteKey sprite;
    ClearBlock(sprite);
    const float place[9] = {r.x, r.y, r.width, r.height, r.rotation, r.ul, r.ur, r.vt, r.vb};
    std::memcpy(sprite.place, place, sizeof(place));
    sprite.colour = r.colour;
    sprite.quadWriter = r.quadWriter;
    sprite.splitMesh = r.splitMesh;
    uint8_t* at = GrowKey(key, sizeof(head) + sizeof(sprite));
    std::memcpy(at, &head, sizeof(head));
    std::memcpy(at + sizeof(head), &sprite, sizeof(sprite));
}

}  // namespace

SpriteBatch& SpriteBatch::GetInstance() {
    static SpriteBatch batch;
    return batch;
}

SpriteBatch::SpriteBatch() = default;

// A flush kept for the frame's end: copies of the layers' entries, their
// sprites and vertex lists (callers keep those alive only until the flush),
// and the state the drawing reads. Drawing changes sprites and vertex lists
// (half-texel insets, depths): each replay starts from the copies as kept.
// The batch keeps a few, with room for a whole flush, made once in Init.
class SpriteBatch::DeferredFlush final : public DeferredDraw {
public:
    // Gives each layer the capacities of the batch's own and reserves the vectors up front, so
    // that copying a flush later stays within storage already held.
    DeferredFlush(const SpriteBatchLayer* from, int count, uint32_t total) : layerCount(count) {
        layers = std::make_unique<SpriteBatchLayer[]>(size_t(count));
        for (int i = 0; i < count; ++i) {
            layers[i].capacity = from[i].capacity;
            layers[i].blendedEntries = std::make_unique<SpriteBatchEntry[]>(from[i].capacity);
            layers[i].opaqueEntries = std::make_unique<SpriteBatchEntry[]>(from[i].capacity);
        }
        for (auto* list : {&records, &keptRecords}) list->reserve(total);
        for (auto* list : {&items, &keptItems}) list->reserve(total);
        vertices.reserve(kKeptVertices);
        // One per entry: each layer holds up to its capacity in each list.
        versions.reserve(size_t(total) * 2);
    }
    void Replay() override {
        state.Apply();
        MatrixStack::GetInstance().SetCurrent(MatrixStack::kTexture, textureMatrix);
        // Drawing works on records and items, never on the kept copies. The sizes are equal, so
        // assignment reuses the storage and the entries' pointers into it stay valid.
        records = keptRecords;
        items = keptItems;
        SpriteBatch::GetInstance().DrawLayers(layers.get(), layerCount, mode, depthRange);
    }
    // True once a texture read by this flush has changed since it was kept; a replay would then
    // show the newer pixels.
    bool ContentChanged() const override {
        for (const auto& [texture, version] : versions) {
            if (texture->GetContentVersion() != version) return true;
        }
        return false;
    }
    // Back to the batch, letting go of the textures it read.
    void Done() override {
        for (int i = 0; i < layerCount; ++i) {
            SpriteBatchLayer& layer = layers[i];
            for (uint32_t k = 0; k < layer.blendedCount; ++k) layer.blendedEntries[k].texture = nullptr;
            for (uint32_t k = 0; k < layer.opaqueCount; ++k) layer.opaqueEntries[k].texture = nullptr;
            layer.blendedCount = layer.opaqueCount = 0;
        }
        versions.clear();
        inUse = false;
    }

    bool inUse = false;
    int mode = 0;
    float depthRange[2] = {};
    FlushState state;
    float textureMatrix[16];
    int layerCount = 0;
    std::unique_ptr<SpriteBatchLayer[]> layers;
    std::vector<SpriteRecord> records, keptRecords;
    std::vector<VertexListItem> items, keptItems;
    std::vector<UIVertex> vertices;
    // The smart pointers keep the textures alive until Done, beside the content version each had
    // when the flush was kept.
    std::vector<std::pair<SmartPtr<Texture>, uint64_t>> versions;
};

SpriteBatch::~SpriteBatch() {
    Shutdown();
}

// Leaves an empty batch: with no layers, GetLayer returns null and a sprite added is counted as
// dropped. Init calls this first, so it can be run again with other sizes.
void SpriteBatch::Shutdown() {
    // Kept flushes of an open frame go before their storage does.
    const bool kept = std::any_of(flushPool_.begin(), flushPool_.end(),
                                  [](const auto& slot) { return slot && slot->inUse; });
    if (FrameReplay* replay = RenderDevice::GetInstance().GetFrameReplay(); kept && replay != nullptr)
        replay->Forget();
    for (auto& slot : flushPool_) slot.reset();
    layers_.reset();
    records_.reset();
    items_.reset();
    layerCount_ = 0;
    recordCount_ = itemCount_ = recordCapacity_ = itemCapacity_ = 0;
    currentTexture_ = nullptr;
    open_ = false;
    currentLayer_ = 0;
    dropped_ = 0;
}

// Makes one layer more than asked for, or three when layerCount is not positive. Init(2, {100,
// 50}) gives capacities 100, 50 and 1000, a total of 1150. A null list gives each layer the
// default, and a capacity of zero or less makes a layer that drops what is added to it.
void SpriteBatch::Init(int layerCount, const int* capacities) {
    Shutdown();
    const int layers = layerCount > 0 ? layerCount + 1 : 3;
    layers_ = std::make_unique<SpriteBatchLayer[]>(static_cast<size_t>(layers));
    layerCount_ = layers;
    uint32_t total = 0;
    for (int i = 0; i < layers; ++i) {
        SpriteBatchLayer& layer = layers_[i];
        uint32_t c = kDefaultCapacity;
        if (i < layers - 1 && capacities != nullptr && layerCount > 0) {
            c = capacities[i] > 0 ? static_cast<uint32_t>(capacities[i]) : 0;
        }
        layer.capacity = c;
        // Blended and opaque entries each get the layer's full capacity, while the record and item
        // stores are shared by all layers and hold the total.
        layer.blendedEntries = std::make_unique<SpriteBatchEntry[]>(c);
        layer.opaqueEntries = std::make_unique<SpriteBatchEntry[]>(c);
        Matrix4::Identity(layer.transform);
        total += c;
    }
    records_ = std::make_unique<SpriteRecord[]>(total);
    items_ = std::make_unique<VertexListItem[]>(total);
    recordCapacity_ = itemCapacity_ = total;

    // The last layer maps a 960 x 640 area centred on the origin, y up.
    LookAtMatrix look;
    BuildLookAtMatrix({0, 0, 1}, {0, 1, 0}, {0, 0, 0}, &look);
    float view[16], ortho[16] = {};
    ExpandLookAtMatrix(look, view);
    // x 480 and y 320 map to 1, the right and top edges. In depth, a view z of 999 maps to 1 and
    // -1001 to -1.
    ortho[0] = 1.0f / 480.0f;
    ortho[5] = 1.0f / 320.0f;
    ortho[10] = 0.001f;
    ortho[12] = ortho[13] = -0.0f;
    ortho[14] = 0.001f;
    ortho[15] = 1.0f;
    Matrix4::Multiply(view, ortho, layers_[layers - 1].transform);

    for (auto& slot : flushPool_) slot = std::make_unique<DeferredFlush>(layers_.get(), layerCount_, total);
}

// The stride tells the two vertex formats apart; QuadVertex has no colour. Locations come from the
// current program, so this has to follow UseProgram.
void SpriteBatch::PointAttributes(const void* vertices, int stride) {
    ShaderProgram* p = ShaderManager::GetInstance().GetCurrentProgram();
    if (stride == sizeof(QuadVertex)) {
        SetBatchAttribute(p, ShaderProgram::kPosition, 3, stride, vertices, offsetof(QuadVertex, x));
        SetBatchAttribute(p, ShaderProgram::kUV, 2, stride, vertices, offsetof(QuadVertex, u));
    } else {
        SetBatchAttribute(p, ShaderProgram::kPosition, 3, stride, vertices, offsetof(UIVertex, x));
        SetBatchAttribute(p, ShaderProgram::kUV, 2, stride, vertices, offsetof(UIVertex, u));
        SetBatchAttribute(p, ShaderProgram::kVertexColour, 4, stride, vertices, offsetof(UIVertex, r));
    }
}

SpriteBatchLayer* SpriteBatch::GetLayer(int index) {
    if (index < 0 || index >= layerCount_) return nullptr;
    return &layers_[index];
}

// An index out of range is ignored. Begin sets every layer but the last back to identity, so
// transforms are to be set after it.
void SpriteBatch::SetLayerTransform(int index, const float* m) {
    if (SpriteBatchLayer* layer = GetLayer(index)) std::memcpy(layer->transform, m, sizeof(layer->transform));
}

void SpriteBatch::Begin() {
    if (dropped_ != 0) {
        WarningPrint("sprite batch: %u entries did not fit last frame\n", dropped_);
        dropped_ = 0;
    }
    open_ = true;
    for (int i = 0; i < layerCount_; ++i) {
        SpriteBatchLayer& layer = layers_[i];
        for (uint32_t k = 0; k < layer.blendedCount; ++k) layer.blendedEntries[k].texture = nullptr;
        for (uint32_t k = 0; k < layer.opaqueCount; ++k) layer.opaqueEntries[k].texture = nullptr;
        layer.blendedCount = layer.opaqueCount = 0;
        // The last layer keeps its transform, the 960 x 640 one from Init unless it was replaced.
        if (i < layerCount_ - 1) Matrix4::Identity(layer.transform);
    }
    recordCount_ = itemCount_ = 0;
    drawCalls_ = 0;
}

// Copies the sprite's values into a record and adds an entry to the current layer. With
// kBlendWhenAlpha, a colour alpha of 128 or a texture with alpha makes the sprite blended, while
// alpha 255 on a texture without alpha makes it opaque.
void SpriteBatch::AddSprite(const SpriteDraw& sprite) {
    Texture* const texture = sprite.texture;
    const Colour& colour = sprite.colour;
    SpriteBatchLayer* layer = GetLayer(currentLayer_);
    const bool blended =
        sprite.blendMode == kBlendAlways ||
        (sprite.blendMode == kBlendWhenAlpha && (colour.a != 255 || (texture && texture->HasAlpha())));
    // A full layer or record store drops the sprite instead of writing past
    // the arrays; the count is reported at the next Begin.
    if (layer == nullptr || recordCount_ >= recordCapacity_ ||
        (blended ? layer->blendedCount : layer->opaqueCount) >= layer->capacity) {
        ++dropped_;
        return;
    }
    SpriteBatchEntry& entry =
        blended ? layer->blendedEntries[layer->blendedCount++] : layer->opaqueEntries[layer->opaqueCount++];
    SpriteRecord& record = records_[recordCount_++];
    entry.blended = blended;
    entry.texture = texture;
    entry.item = &record;
    // The count has already been raised, so with 2 blended and 3 opaque entries present, a new one
    // gets 6. An offset of -1 means none; other negative offsets work through unsigned
    // wrap-around, so -3 turns 6 into 3.
    entry.sequence = layer->blendedCount + layer->opaqueCount +
                     static_cast<uint32_t>(sprite.sequenceOffset == -1 ? 0 : sprite.sequenceOffset);
    entry.depthCompare = sprite.depthCompare;
    entry.blendSource = sprite.blendSource;
    entry.blendDestination = sprite.blendDestination;
    entry.kind = kSpriteQuad;
    record = SpriteRecord{sprite.x,  sprite.y,  sprite.width, sprite.height, sprite.rotation,   sprite.ul,
                          sprite.ur, sprite.vt, sprite.vb,    colour,        sprite.quadWriter, 0};

    // The sprite stays a plain quad when a quad writer supplies the corners or when the texture
    // has fewer than three aux shorts.
    if (sprite.quadWriter != nullptr || texture == nullptr || texture->GetAuxShorts().size() < 3) return;
    entry.kind = kOutlineMesh;
    // A blended sprite with colour alpha 255 can be split: a second entry in the opaque list draws
    // the mesh's opaque triangles without blending, and this one draws the rest. A translucent
    // colour rules that out, since then no triangle is opaque.
    if (blended && colour.a == 255 && texture->GetAuxValue() < texture->GetAuxShorts().size()) {
        // Without room for the second entry, splitMesh stays false and the first entry draws the
        // whole mesh blended; dropped_ still counts it.
        if (layer->opaqueCount >= layer->capacity) {
            ++dropped_;
            return;
        }
        SpriteBatchEntry& second = layer->opaqueEntries[layer->opaqueCount++];
        second.texture = texture;
        // The same number as the blended half: on a tie DrawLayer's merge takes the opaque entry
        // first.
        second.sequence = entry.sequence;
        second.depthCompare = sprite.depthCompare;
        second.kind = kOutlineMesh;
        second.item = &record;
        second.blendSource = second.blendDestination = kDeviceRenderState;
        second.blended = false;
        record.splitMesh = true;
    }
}

// Keeps the vertex pointer and copies the world matrix of this moment, so later matrix changes do
// not move the list. Vertex colours are not examined: with kBlendWhenAlpha only the texture's
// alpha counts, and a list without a texture is opaque.
void SpriteBatch::Submit(Texture* texture, const UIVertex* vertices, int count, int primitiveType,
                         int blendMode, int blendSource, int blendDestination) {
    if (vertices == nullptr || count <= 0) return;
    SpriteBatchLayer* layer = GetLayer(currentLayer_);
    const bool blended = blendMode == kBlendAlways ||
                         (blendMode == kBlendWhenAlpha && texture != nullptr && texture->HasAlpha());
    if (layer == nullptr || itemCount_ >= itemCapacity_ ||
        (blended ? layer->blendedCount : layer->opaqueCount) >= layer->capacity) {
        ++dropped_;
        return;
    }
    SpriteBatchEntry& entry =
        blended ? layer->blendedEntries[layer->blendedCount++] : layer->opaqueEntries[layer->opaqueCount++];
    VertexListItem& item = items_[itemCount_++];
    entry.blended = blended;
    entry.texture = texture;
    entry.sequence = layer->blendedCount + layer->opaqueCount;
    entry.depthCompare = kDeviceRenderState;
    entry.blendSource = blendSource;
    entry.blendDestination = blendDestination;
    entry.kind = kVertexList;
    entry.item = &item;
    item.atlasPage = nullptr;
    std::memcpy(item.world, MatrixStack::GetInstance().Current(MatrixStack::kWorld), sizeof(item.world));
    item.vertices = vertices;
    item.count = count;
    item.primitiveType = primitiveType;
}

// Atlas pages always go to the blended list. The entry's texture stays null because DrawVertexList
// asks the page for it at draw time, so the page too must live until Flush.
void SpriteBatch::SubmitAtlasPage(TextureAtlasPage* page, const UIVertex* vertices, int count,
                                  int primitiveType) {
    if (page == nullptr || vertices == nullptr || count <= 0) return;
    SpriteBatchLayer* layer = GetLayer(currentLayer_);
    if (layer == nullptr || itemCount_ >= itemCapacity_ || layer->blendedCount >= layer->capacity) {
        ++dropped_;
        return;
    }
    SpriteBatchEntry& entry = layer->blendedEntries[layer->blendedCount++];
    VertexListItem& item = items_[itemCount_++];
    entry.blended = true;
    entry.texture = nullptr;
    entry.sequence = layer->blendedCount + layer->opaqueCount;
    entry.depthCompare = entry.blendSource = entry.blendDestination = kDeviceRenderState;
    entry.kind = kVertexList;
    entry.item = &item;
    item.atlasPage = page;
    std::memcpy(item.world, MatrixStack::GetInstance().Current(MatrixStack::kWorld), sizeof(item.world));
    item.vertices = vertices;
    item.count = count;
    item.primitiveType = primitiveType;
}

// Leaves the lists filled; Begin is what empties them. While a replay is deferring, the flush is
// kept for later instead of drawn.
void SpriteBatch::Flush(int mode, const float* depthRange) {
    open_ = false;
    const float defaultRange[2] = {1.0f, 0.0f};
    if (depthRange == nullptr) depthRange = defaultRange;
    FrameReplay* replay = RenderDevice::GetInstance().GetFrameReplay();
    if (replay != nullptr && replay->IsDeferring()) {
        // A box its caller cuts the flush to is not kept with it.
        GLint scissor = 0;
        Gl().GetIntegerv(GL_SCISSOR_TEST, &scissor);
        if (scissor != 0) replay->StopDeferring(FrameReplay::Stop::Scissor);
    }
    // Asked again because StopDeferring above may have ended it.
    if (replay != nullptr && replay->IsDeferring()) {
        DeferFlush(*replay, mode, depthRange);
        return;
    }
    DrawLayers(layers_.get(), layerCount_, mode, depthRange);
}

// Serves both the batch's own layers and the copies of a replay. The GL setup waits until a layer
// with entries turns up, so an empty flush makes no GL calls here.
void SpriteBatch::DrawLayers(SpriteBatchLayer* layers, int count, int mode, const float* depthRange) {
    currentTexture_ = nullptr;
    bool any = false;
    for (int i = 0; i < count; ++i) {
        SpriteBatchLayer& layer = layers[i];
        if (layer.blendedCount + layer.opaqueCount == 0) continue;
        if (!any) {
            any = true;
            Gl().ActiveTexture(GL_TEXTURE0);
            Gl().GetIntegerv(GL_VIEWPORT, viewport_);
            // Every entry draws from client memory.
            Gl().BindBuffer(GL_ARRAY_BUFFER, 0);
            Gl().BindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
        }
        LoadLayerMatrices(layer);
        DrawLayer(layer, mode, depthRange, true);
    }
    if (currentTexture_) currentTexture_->Unbind(1);
}

// Copies a whole flush into a free pool slot. Pointers are first turned into indices and offsets,
// then back into pointers once the copies are in place. The layers also pass through DrawLayer
// without drawing, for the matrices and the damage reports.
void SpriteBatch::DeferFlush(FrameReplay& replay, int mode, const float* depthRange) {
    size_t vertexCount = 0;
    for (uint32_t i = 0; i < itemCount_; ++i) vertexCount += size_t(std::max(items_[i].count, 0));
    DeferredFlush* kept = nullptr;
    for (const auto& slot : flushPool_) {
        if (!slot->inUse) {
            kept = slot.get();
            break;
        }
    }
    if (kept == nullptr || vertexCount > kKeptVertices) {
        // More than the room set aside: what was kept goes out, this flush is drawn as it comes.
        replay.StopDeferring(FrameReplay::Stop::Storage);
        DrawLayers(layers_.get(), layerCount_, mode, depthRange);
        return;
    }
    kept->inUse = true;
    kept->mode = mode;
    std::copy(depthRange, depthRange + 2, kept->depthRange);
    kept->state.Capture();
    MatrixStack& ms = MatrixStack::GetInstance();
    std::memcpy(kept->textureMatrix, ms.Current(MatrixStack::kTexture), sizeof(kept->textureMatrix));
    // EntryBounds reads viewport_, which DrawLayers would otherwise have filled.
    std::copy(kept->state.viewport, kept->state.viewport + 4, viewport_);
    kept->records.assign(records_.get(), records_.get() + recordCount_);
    kept->items.assign(items_.get(), items_.get() + itemCount_);
    kept->vertices.clear();
    for (VertexListItem& item : kept->items) {
        // Lists of 6 and then 4 vertices get offsets 0 and 6.
        const size_t at = kept->vertices.size();
        kept->vertices.insert(kept->vertices.end(), item.vertices, item.vertices + std::max(item.count, 0));
        item.vertices = reinterpret_cast<const UIVertex*>(at);  // an offset until the copy is complete
    }
    auto keepTexture = [&](Texture* texture) {
        if (texture == nullptr) return;
        kept->versions.emplace_back(texture, texture->GetContentVersion());
        replay.NoteTexture(texture);
    };
    bool drawn = false;
    for (int i = 0; i < layerCount_; ++i) {
        SpriteBatchLayer& from = layers_[i];
        SpriteBatchLayer& to = kept->layers[i];
        std::memcpy(to.transform, from.transform, sizeof(to.transform));
        to.blendedCount = from.blendedCount;
        to.opaqueCount = from.opaqueCount;
        auto copyEntries = [&](const SpriteBatchEntry* source, SpriteBatchEntry* target, uint32_t n) {
            for (uint32_t k = 0; k < n; ++k) {
                SpriteBatchEntry e = source[k];
                if (e.kind == kVertexList) {
                    // The item's position in the batch's array is also its position in the copied
                    // one.
                    const size_t index = size_t(static_cast<VertexListItem*>(e.item) - items_.get());
                    VertexListItem& item = kept->items[index];
                    // The page's texture as it is now, which the draw would have used.
                    if (item.atlasPage != nullptr) {
                        e.texture = item.atlasPage->GetTexture();
                        item.atlasPage = nullptr;
                    }
                    e.item = reinterpret_cast<void*>(index);
                } else {
                    e.item =
                        reinterpret_cast<void*>(size_t(static_cast<SpriteRecord*>(e.item) - records_.get()));
                }
                keepTexture(e.texture.Get());
                target[k] = std::move(e);
            }
        };
        if (from.blendedCount + from.opaqueCount == 0) continue;
        // The matrices as the draw leaves them, for the caller's next draws,
        // and what the damage tracker is told, as the draw would tell it.
        LoadLayerMatrices(from);
        // Runs on the batch's own entries, whose item pointers are valid, while the copies hold
        // bare indices.
        DrawLayer(from, mode, depthRange, false);
        drawn = true;
        copyEntries(from.blendedEntries.get(), to.blendedEntries.get(), from.blendedCount);
        copyEntries(from.opaqueEntries.get(), to.opaqueEntries.get(), from.opaqueCount);
    }
    // Offsets become pointers into the copies, which no longer move.
    for (VertexListItem& item : kept->items)
        item.vertices = kept->vertices.data() + reinterpret_cast<size_t>(item.vertices);
    // Taken after the offsets were resolved, so each replay restores items that already point into
    // the kept vertices.
    kept->keptRecords = kept->records;
    kept->keptItems = kept->items;
    for (int i = 0; i < layerCount_; ++i) {
        SpriteBatchLayer& layer = kept->layers[i];
        auto point = [&](SpriteBatchEntry* entries, uint32_t n) {
            for (uint32_t k = 0; k < n; ++k) {
                const size_t index = reinterpret_cast<size_t>(entries[k].item);
                // Entries point at the working copies, not the kept ones, because DrawEntry
                // changes what it draws.
                entries[k].item = entries[k].kind == kVertexList ? static_cast<void*>(&kept->items[index])
                                                                 : static_cast<void*>(&kept->records[index]);
            }
        };
        point(layer.blendedEntries.get(), layer.blendedCount);
        point(layer.opaqueEntries.get(), layer.opaqueCount);
    }
    // Drawing uploads the worlds it sets, while LeaveWorld only sets them; this one upload brings
    // the last world across.
    if (drawn) ms.Upload(1);
    currentTexture_ = nullptr;
    replay.Defer(kept);
}

// With draw false this reports the entries and leaves the matrix stack as drawing would, without
// issuing draws. The device's depth and blend settings on entry are the defaults for entries that
// carry a negative value, and are put back at the end.
void SpriteBatch::DrawLayer(SpriteBatchLayer& layer, int mode, const float* depthRange, bool draw) {
    RenderDevice& device = RenderDevice::GetInstance();
    defaultDepth_ = lastDepth_ = device.GetDepthFunc();
    defaultSrc_ = lastSrc_ = device.GetBlendSrc();
    defaultDst_ = lastDst_ = device.GetBlendDst();
    previousKind_ = kNoEntryKind;
    MatrixStack& ms = MatrixStack::GetInstance();
    ms.Upload(0);
    float viewProjection[16], inverse[16];
    Matrix4::Multiply(ms.Current(MatrixStack::kView), ms.Current(MatrixStack::kProjection), viewProjection);
    // Takes clip depths 0 and 1 back through the layer's matrices and places the range between
    // them. With identity matrices p0 is at z 0 and p1 at z 1, so the range {1, 0} gives first 1
    // and last 0.
    Matrix4::Inverse(viewProjection, inverse);
    float p0[4], p1[4];
    Matrix4::TransformPoint(0, 0, 0, inverse, p0);
    Matrix4::TransformPoint(0, 0, 1, inverse, p1);
    const float dz = p1[2] - p0[2];
    EntryDepth depth;
    depth.first = p0[2] + dz * depthRange[0];
    depth.last = p0[2] + dz * depthRange[1];
    depth.count = static_cast<float>(layer.blendedCount + layer.opaqueCount);

    // A replay's draws were told when they were kept.
    const FrameReplay* replay = device.GetFrameReplay();
    damage_ = replay != nullptr && replay->IsReplaying() ? nullptr : device.GetDamageTracker();
    if (mode == kFlushOpaqueFirst) {
        // Newest first: with depth testing on, opaque entries hidden by later ones can then be
        // rejected before they are shaded. Blended entries follow in the order they were added,
        // because blending depends on what is beneath.
        for (uint32_t i = layer.opaqueCount; i-- > 0;) {
            SpriteBatchEntry& entry = layer.opaqueEntries[i];
            if (damage_ != nullptr) ReportDraw(layer, entry, depth(entry));
            draw ? DrawEntry(entry, depth(entry)) : LeaveWorld(entry, depth(entry));
        }
        for (uint32_t i = 0; i < layer.blendedCount; ++i) {
            SpriteBatchEntry& entry = layer.blendedEntries[i];
            if (damage_ != nullptr) ReportDraw(layer, entry, depth(entry));
            draw ? DrawEntry(entry, depth(entry)) : LeaveWorld(entry, depth(entry));
        }
    } else {
        // Merges the two lists by sequence: opaque 1 and 4 with blended 2 and 3 are drawn 1, 2, 3,
        // 4. Only the heads are compared, so entries of one list keep the order they were added in
        // even when an offset lowers a number.
        mergedOrder_.clear();
        uint32_t o = 0, b = 0;
        while (o < layer.opaqueCount || b < layer.blendedCount) {
            const bool takeOpaque = b >= layer.blendedCount ||
                                    (o < layer.opaqueCount &&
                                     layer.opaqueEntries[o].sequence <= layer.blendedEntries[b].sequence);
            mergedOrder_.push_back(takeOpaque ? &layer.opaqueEntries[o++] : &layer.blendedEntries[b++]);
        }
        if (damage_ != nullptr) {
            for (const SpriteBatchEntry* entry : mergedOrder_) ReportDraw(layer, *entry, depth(*entry));
        }
        for (SpriteBatchEntry* entry : mergedOrder_)
            draw ? DrawEntry(*entry, depth(*entry)) : LeaveWorld(*entry, depth(*entry));
    }
    damage_ = nullptr;
    if (!draw) return;
    if (lastDepth_ != defaultDepth_) device.SetDepthFunc(defaultDepth_);
    if (lastSrc_ != defaultSrc_ || lastDst_ != defaultDst_) device.SetBlendFunc(defaultSrc_, defaultDst_);
}

// Builds one key from the layer's starting state and the entry's own data. drawKey_ is reused, so
// the view handed to the tracker covers this entry only until the next report.
void SpriteBatch::ReportDraw(const SpriteBatchLayer& layer, const SpriteBatchEntry& entry, float z) {
    std::vector<uint8_t>& key = drawKey_;
    key.clear();
    DrawStateKey state;
    ClearBlock(state);
    FillDrawStateKey(state, layer, defaultDepth_, defaultSrc_, defaultDst_);
    std::memcpy(GrowKey(key, sizeof(state)), &state, sizeof(state));
    AppendEntryKey(key, entry);
    const std::string_view bytes(reinterpret_cast<const char*>(key.data()), key.size());
    // With depth tested, what an entry leaves depends on every other entry's depth.
    if (RenderDevice::GetInstance().IsDepthTestEnabled() != 0) {
        damage_->AddDraw(bytes, DrawBounds{});
        return;
    }
    damage_->AddDraw(bytes, EntryBounds(layer, entry, z));
}

// Works out the entry's place on screen without drawing or changing it. A vertex list goes through
// its world with the depth added and then the layer's transform; quad corners are already in the
// layer's space and need only the latter.
DrawBounds SpriteBatch::EntryBounds(const SpriteBatchLayer& layer, const SpriteBatchEntry& entry,
                                    float z) const {
    if (entry.kind == kVertexList) {
        const auto& item = *static_cast<const VertexListItem*>(entry.item);
        float world[16], translation[16], toClip[16];
        Matrix4::Identity(translation);
        translation[14] = z;
        Matrix4::Multiply(item.world, translation, world);
        Matrix4::Multiply(world, layer.transform, toClip);
        return ProjectBounds(item.vertices, size_t(item.count), sizeof(UIVertex), toClip, viewport_);
    }
    // A copy, because the quad writer is handed a pointer through which it could change the
    // record.
    SpriteRecord r = *static_cast<const SpriteRecord*>(entry.item);
    QuadVertex v[4];
    if (r.quadWriter != nullptr) {
        r.quadWriter(&r, v);
        for (QuadVertex& corner : v) corner.z = z;
    } else {
        // The quad (or the outline mesh inside it) turned any way stays
        // within the circle through its corners.
        const float reach =
            r.rotation == 0.0f ? 0.0f : std::sqrt(r.width * r.width + r.height * r.height) / 2;
        // A 30 x 40 sprite gives half sizes 15 and 20 when upright, and 25 both ways when rotated,
        // as its diagonal is 50. fabs allows for negative sizes.
        const float hw = r.rotation == 0.0f ? std::fabs(r.width) / 2 : reach;
        const float hh = r.rotation == 0.0f ? std::fabs(r.height) / 2 : reach;
        v[0] = {r.x - hw, r.y - hh, z, 0, 0};
        v[1] = {r.x - hw, r.y + hh, z, 0, 0};
        v[2] = {r.x + hw, r.y - hh, z, 0, 0};
        v[3] = {r.x + hw, r.y + hh, z, 0, 0};
    }
    return ProjectBounds(v, 4, sizeof(QuadVertex), layer.transform, viewport_);
}

// Brings depth and blend state to what the entry asks for, then draws it by kind. lastDepth_,
// lastSrc_ and lastDst_ mirror the device, so it is called only on a change. Drawing can alter the
// record or item, so the same data is not meant to be drawn twice.
void SpriteBatch::DrawEntry(SpriteBatchEntry& entry, float z) {
    RenderDevice& device = RenderDevice::GetInstance();
    float hu = 0.0f, hv = 0.0f;
    if (entry.texture) {
        hu = 0.5f / static_cast<float>(entry.texture->GetWidth());
        hv = 0.5f / static_cast<float>(entry.texture->GetHeight());
    }
    const int depthCompare = entry.depthCompare < 0 ? defaultDepth_ : entry.depthCompare;
    if (depthCompare != lastDepth_) {
        device.SetDepthFunc(depthCompare);
        lastDepth_ = depthCompare;
    }
    const int src = entry.blendSource < 0 ? defaultSrc_ : entry.blendSource;
    const int dst = entry.blendDestination < 0 ? defaultDst_ : entry.blendDestination;
    if (src != lastSrc_ || dst != lastDst_) {
        device.SetBlendFunc(src, dst);
        lastSrc_ = src;
        lastDst_ = dst;
    }
    switch (entry.kind) {
        case kSpriteQuad:
            DrawSpriteQuad(entry, *static_cast<SpriteRecord*>(entry.item), z, hu, hv);
            break;
        case kOutlineMesh:
            DrawOutlineMesh(entry, *static_cast<SpriteRecord*>(entry.item), z);
            break;
        case kVertexList: {
            auto& item = *static_cast<VertexListItem*>(entry.item);
            // Writes the depth into the item's own world; a second draw of the same item would add
            // it again, which is why a replay restores the items first.
            VertexListWorld(item, z, item.world);
            DrawVertexList(entry, item);
            break;
        }
        default:
            break;
    }
    previousKind_ = entry.kind;
}

// Sets the world each kind of draw would leave behind, without uploading or drawing. It has to
// match DrawSpriteQuad, DrawOutlineMesh and DrawVertexList: a change to the world made there needs
// its counterpart here, or the caller's next draws see other matrices when a flush is deferred.
void SpriteBatch::LeaveWorld(const SpriteBatchEntry& entry, float z) {
    MatrixStack& ms = MatrixStack::GetInstance();
    float world[16];
    switch (entry.kind) {
        case kSpriteQuad:
            if (previousKind_ != kSpriteQuad) ms.ResetWorld();
            break;
        case kOutlineMesh:
            OutlineMeshWorld(*static_cast<const SpriteRecord*>(entry.item), z, world);
            ms.SetCurrent(MatrixStack::kWorld, world);
            break;
        case kVertexList: {
            const auto& item = *static_cast<const VertexListItem*>(entry.item);
            // DrawVertexList returns before setting the world for these types, so none is set here
            // either.
            if (item.primitiveType < 1 || item.primitiveType > 5) break;
            VertexListWorld(item, z, world);
            ms.SetCurrent(MatrixStack::kWorld, world);
            break;
        }
        default:
            break;
    }
    previousKind_ = entry.kind;
}

void SpriteBatch::BindTexture(Texture* texture, int unbindArgument) {
    if (currentTexture_) currentTexture_->Unbind(unbindArgument);
    if (texture != nullptr) texture->Bind();
    currentTexture_ = texture;
}

void SpriteBatch::DrawSpriteQuad(SpriteBatchEntry& entry, SpriteRecord& r, float z, float hu, float hv) {
    // Pulls the edges in by half a texel, so that filtering at the border does not reach
    // neighbouring texels. At a texture width of 64, 0 to 1 becomes 0.0078125 to 0.9921875.
    // Mirrored rectangles, with ul above ur, are pulled in the other way round.
    if (r.ul < r.ur) {
        r.ul += hu, r.ur -= hu;
    } else {
        r.ul -= hu, r.ur += hu;
    }
    if (r.vt < r.vb) {
        r.vt += hv, r.vb -= hv;
    } else {
        r.vt -= hv, r.vb += hv;
    }
    QuadVertex* v = quad_;
    if (r.quadWriter != nullptr) {
        // Called after the inset, so the writer sees the adjusted texture rectangle.
        r.quadWriter(&r, v);
    } else {
        const float hw = r.width / 2, hh = r.height / 2;
        // The negated angle matches the signs in the corner formulas, so a positive rotation turns
        // counter-clockwise with y up. At 90, s is about -1 and c about 0, and the corner at (-hw,
        // hh) goes to (x - hh, y - hw).
        const uint16_t angle = static_cast<uint16_t>(TruncToAngle16(r.rotation * -182.0f));
        const float s = SinAngle16(angle), c = CosAngle16(angle);
        // Left top, left bottom, right top, right bottom: the order a triangle strip needs to
        // cover the quad.
        v[0] = {r.x - hw * c + hh * s, r.y + hw * s + hh * c, z, r.ul, r.vt};
        v[1] = {r.x - hw * c - hh * s, r.y + hw * s - hh * c, z, r.ul, r.vb};
        v[2] = {r.x + hw * c + hh * s, r.y - hw * s + hh * c, z, r.ur, r.vt};
        v[3] = {r.x + hw * c - hh * s, r.y - hw * s - hh * c, z, r.ur, r.vb};
    }
    if (entry.texture.Get() != currentTexture_.Get()) BindTexture(entry.texture.Get(), 0);
    MatrixStack& ms = MatrixStack::GetInstance();
    // Quad corners are computed in the layer's space, so they share an identity world and a run of
    // quads sets it once.
    if (previousKind_ != kSpriteQuad) {
        ms.ResetWorld();
        ms.Upload(1);
    }
    RenderDevice& device = RenderDevice::GetInstance();
    device.SetBlendEnabled(entry.blended);
    // Has to come before UseProgram, which sends the display colour to the shader.
    device.SetDisplayColour(r.colour);
    ShaderManager::GetInstance().UseProgram(3);
    PointAttributes(quad_, sizeof(QuadVertex));
    Gl().DrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    ++drawCalls_;
}

// Draws the texture's outline mesh, cut to the sprite's texture rectangle, instead of a full quad.
// The world is set before the early returns, and LeaveWorld relies on that.
void SpriteBatch::DrawOutlineMesh(SpriteBatchEntry& entry, SpriteRecord& r, float z) {
    float world[16];
    OutlineMeshWorld(r, z, world);
    MatrixStack& ms = MatrixStack::GetInstance();
    ms.SetCurrent(MatrixStack::kWorld, world);
    ms.Upload(1);

    // The batch is what asks the cache for a texture's mesh: the record is made at the first draw.
    TextureMeshRecord* record = TextureMeshCache::GetInstance().FindOrCreate(entry.texture.Get());
    if (record == nullptr) return;
    OutlineMeshTree* tree = record->GetTree();
    const bool whole = ((r.ul == 0 && r.ur == 1) || (r.ul == 1 && r.ur == 0)) &&
                       ((r.vt == 0 && r.vb == 1) || (r.vt == 1 && r.vb == 0));
    // Each edge {a, b, c} keeps the side where a times u plus b times v is at least c. A rectangle
    // from 0.25 to 0.75 in u and 0 to 1 in v gives {1, 0, 0.25} and {-1, 0, -0.75}; sides at or
    // beyond 0 and 1 add none.
    ClipEdge edges[4];
    int count = 0;
    if (!whole) {
        const float u0 = std::min(r.ul, r.ur), u1 = std::max(r.ul, r.ur);
        const float v0 = std::min(r.vt, r.vb), v1 = std::max(r.vt, r.vb);
        if (u0 > 0 && u0 < 1) edges[count++] = {1, 0, u0};
        if (u1 > 0 && u1 < 1) edges[count++] = {-1, 0, -u1};
        if (v0 > 0 && v0 < 1) edges[count++] = {0, 1, v0};
        if (v1 > 0 && v1 < 1) edges[count++] = {0, -1, -v1};
    }
    const OutlineMesh* mesh = tree->Find(edges, count);

    if (entry.texture.Get() != currentTexture_.Get()) BindTexture(entry.texture.Get(), 0);
    RenderDevice& device = RenderDevice::GetInstance();
    device.SetBlendEnabled(entry.blended);
    device.SetDisplayColour(r.colour);
    ShaderManager::GetInstance().UseProgram(3);
    // A texture rectangle mirrored along one axis turns the triangles' winding around, so culling
    // could drop them.
    device.SetCullMode(kCullNone);

    // The mesh's points are both its positions and its texture coordinates.
    // Opaque triangles go with the opaque entry, the rest with the blended one.
    size_t first = 0, last = mesh->indices.size();
    // The opaque triangles come first in the index list. With 30 indices and an opaqueCount of 18,
    // the opaque entry draws 0 to 17 and the blended one 18 to 29.
    if (r.splitMesh) {
        if (entry.blended) {
            first = mesh->opaqueCount;
        } else {
            last = mesh->opaqueCount;
        }
    }
    if (last <= first) return;
    const std::vector<OutlinePoint>& points = tree->GetPoints();
    meshVertices_.resize(points.size());
    for (size_t i = 0; i < points.size(); ++i) {
        // z is 0 here because the world matrix carries the depth.
        meshVertices_[i] = {points[i].x, points[i].y, 0.0f, points[i].x, points[i].y};
    }
    PointAttributes(meshVertices_.data(), sizeof(QuadVertex));
    // No element buffer is bound, so the last argument is the address of the indices themselves.
    Gl().DrawElements(GL_TRIANGLES, static_cast<GLsizei>(last - first), GL_UNSIGNED_SHORT,
                      &mesh->indices[first]);
    ++drawCalls_;
}

// Expects item.world to hold the entry's depth already, which DrawEntry sees to.
void SpriteBatch::DrawVertexList(SpriteBatchEntry& entry, VertexListItem& item) {
    // An atlas page's texture as it is now: the page may have replaced it since the submission.
    SmartPtr<Texture> pageTexture = item.atlasPage != nullptr ? item.atlasPage->GetTexture() : nullptr;
    Texture* texture = pageTexture ? pageTexture.Get() : entry.texture.Get();
    if (texture != currentTexture_.Get()) BindTexture(texture, texture == nullptr ? 1 : 0);
    if (item.primitiveType < 1 || item.primitiveType > 5) return;
    RenderDevice& device = RenderDevice::GetInstance();
    device.SetBlendEnabled(entry.blended);
    // The vertices carry their own colours; white replaces the tint a sprite drawn before may have
    // left.
    device.SetDisplayColour(kColourWhite);
    MatrixStack& ms = MatrixStack::GetInstance();
    ms.SetCurrent(MatrixStack::kWorld, item.world);
    ms.Upload(1);
    // Program 0 draws textured lists and 2 those without a texture. It is selected after the
    // matrices and the colour are set, because selecting it is what sends them.
    ShaderManager::GetInstance().UseProgram(texture != nullptr ? 0 : 2);
    PointAttributes(item.vertices, sizeof(UIVertex));
    Gl().DrawArrays(kPrimitives[item.primitiveType], 0, item.count);
    ++drawCalls_;
}

}  // namespace Gantry
