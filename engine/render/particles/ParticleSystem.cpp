/*
 * Runs particle effects on top of a particle kit and draws their quads with GL. Load opens an
 * effects file, keeps one prototype emitter per effect and builds the atlas pages the kit asks
 * for. CreateEmitter duplicates a prototype into a wrapper from a fixed pool and files it under a
 * layer; Update steps the wrappers and takes back finished ones that have no owner. Render pulls
 * particles portion by portion into an atlas page, whose Flush draws them at once or keeps a copy
 * for the frame's end. Prototypes and running emitters share the pool, but only running ones are
 * in a layer.
 */
#include "engine/render/particles/ParticleSystem.h"

#include "engine/core/Debug.h"
#include "engine/core/io/FileSystem.h"
#include "engine/render/DamageTracker.h"
#include "engine/render/FrameReplay.h"
#include "engine/render/GLApi.h"
#include "engine/render/Matrix4.h"
#include "engine/render/MatrixStack.h"
#include "engine/render/PixelFormat.h"
#include "engine/render/RenderDevice.h"
#include "engine/render/ShaderManager.h"
#include "engine/render/TextureRegistry.h"

#include <algorithm>
#include <cstring>

namespace Gantry {

namespace {

constexpr int32_t kParticleProgram = 0;
constexpr int kTypesProperty = 8;
constexpr int kIndicesPerQuad = 6;
constexpr int kVerticesPerQuad = 4;

}  // namespace

// ---- emitter ----------------------------------------------------------------

void ParticleEmitter::Init(int handle, int32_t layer, ParticleEmitter** ownerSlot) {
    // Wrappers are reused, so every field a former effect may have changed is set again here, the
    // hidden flag and time scale included.
    handle_ = handle;
    layer_ = layer;
    ownerSlot_ = ownerSlot;
    state_ = kEmitterPlaying;
    timeScale_ = 1.0f;
    hidden_ = false;
    const float identity[4] = {0, 0, 0, 1};
    std::copy(identity, identity + 4, rotation_);
    // Marked stale so that the first getter asks the kit, unless a setter has stored a value
    // before that.
    positionStale_ = rotationStale_ = true;
    // The owner's pointer follows the wrapper: it is filled here and set to null in ReturnToPool,
    // so an owner never has to ask whether its emitter was taken back.
    if (ownerSlot_ != nullptr) *ownerSlot_ = this;
    ParticleKit().SetRandomMode(handle_, 1);
}

void ParticleEmitter::SetState(int32_t state) {
    if (state == state_) return;
    const ParticleKitApi& kit = ParticleKit();
    if (state == kEmitterInterrupted) {
        kit.SetInterrupt(handle_, 1);
    } else if (state == kEmitterPlaying) {
        // An interrupted emitter goes on from where it was; any other one starts again from the
        // beginning.
        if (kit.IsInterrupted(handle_) == 1) {
            kit.SetInterrupt(handle_, 0);
        } else {
            kit.Restart(handle_);
        }
    } else {
        // The interrupt is lifted before the stop, so that a later change to playing restarts the
        // emitter instead of resuming it. Any state other than playing or interrupted ends up
        // here.
        kit.SetInterrupt(handle_, 0);
        kit.Stop(handle_);
    }
    state_ = state;
}

void ParticleEmitter::GetPosition(float out[3]) {
    // The position is fetched from the kit only after a step has moved it, so repeated reads
    // between two updates cost one kit call. The rotation works the same way.
    if (positionStale_) {
        ParticleKit().GetPosition(handle_, position_);
        positionStale_ = false;
    }
    std::copy(position_, position_ + 3, out);
}

void ParticleEmitter::SetPosition(const float position[3]) {
    std::copy(position, position + 3, position_);
    // The cache now holds the newest value, so a getter before the next step must not fetch over
    // it.
    positionStale_ = false;
    ParticleKit().SetPosition(handle_, position_);
}

void ParticleEmitter::GetRotation(float out[4]) {
    if (rotationStale_) {
        ParticleKit().GetRotation(handle_, rotation_);
        rotationStale_ = false;
    }
    std::copy(rotation_, rotation_ + 4, out);
}

void ParticleEmitter::SetRotation(const float quaternion[4]) {
    std::copy(quaternion, quaternion + 4, rotation_);
    rotationStale_ = false;
    ParticleKit().SetRotation(handle_, rotation_);
}

void ParticleEmitter::SetScale(float scale) {
    ParticleKit().SetScale(handle_, scale);
}
float ParticleEmitter::GetScale() const {
    return ParticleKit().GetScale(handle_);
}
void ParticleEmitter::SetOption(int option) {
    ParticleKit().SetOption(handle_, option);
}
const char* ParticleEmitter::GetName() const {
    return ParticleKit().GetName(handle_);
}

void ParticleEmitter::SetTypesValue(float value) {
    const ParticleKitApi& kit = ParticleKit();
    const int types = kit.GetTypeCount(handle_);
    for (int t = 0; t < types; ++t) kit.SetTypeProperty(handle_, t, value);
}

float ParticleEmitter::GetTypesValue() const {
    // Reads the first type only, which speaks for all of them after SetTypesValue has written the
    // same value to each.
    return ParticleKit().GetTypeProperty(handle_, 0);
}

bool ParticleEmitter::Update(double milliseconds) {
    if (state_ == kEmitterPlaying) {
        const ParticleKitApi& kit = ParticleKit();
        // An emitter with a fixed step ignores the frame time. The time scale applies to both
        // kinds: 16 ms at a scale of 0.5 advances the effect by 8 ms.
        const double step = kit.StepsWithGivenTime(handle_) ? milliseconds : kit.GetFixedStep(handle_);
        if (kit.Update(handle_, step * double(timeScale_))) {
            // The step may have moved the emitter, so both cached values have to be fetched again.
            positionStale_ = rotationStale_ = true;
        } else {
            state_ = kEmitterStopped;
        }
    }
    // An interrupted emitter is not stepped but still reports true, since it can be resumed.
    return state_ != kEmitterStopped;
}

// ---- quad indices -------------------------------------------------------------

ParticleQuadBuffers::ParticleQuadBuffers(int32_t quads) : quads_(quads) {
    Restore();
}

ParticleQuadBuffers::~ParticleQuadBuffers() {
    Release();
}

void ParticleQuadBuffers::Release() {
    for (uint32_t& name : names_) {
        if (name != 0) Gl().DeleteBuffers(1, &name);
        // Clearing the name makes a second Release, such as the destructor's, do nothing.
        name = 0;
    }
}

// Makes new buffer names without deleting the old ones, so names that are still alive have to go
// through Release first.
void ParticleQuadBuffers::Restore() {
    std::vector<uint16_t> indices(size_t(quads_) * kIndicesPerQuad);
    for (int32_t q = 0; q < quads_; ++q) {
        // Indices are 16 bits wide, so quads_ may be at most 16384, whose last vertex is 65535.
        const uint16_t b = uint16_t(q * kVerticesPerQuad);
        // Two triangles share the diagonal from the first to the third corner. Quad 1 starts at
        // vertex 4 and gives 4, 5, 6, 6, 7, 4.
        const uint16_t quad[kIndicesPerQuad] = {
            b, uint16_t(b + 1), uint16_t(b + 2), uint16_t(b + 2), uint16_t(b + 3), b};
        std::copy(quad, quad + kIndicesPerQuad, &indices[size_t(q) * kIndicesPerQuad]);
    }
    Gl().GenBuffers(2, names_);
    Gl().BindBuffer(GL_ELEMENT_ARRAY_BUFFER, names_[0]);
    Gl().BufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(indices.size() * sizeof(uint16_t)), indices.data(),
                    GL_STATIC_DRAW);
    // While an index buffer stays bound, GL takes index pointers as offsets into it, which would
    // break a later draw with indices in plain memory.
    Gl().BindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
}

// ---- atlas page -----------------------------------------------------------------

// A page's flush kept for the frame's end: its quads, its texture as it was,
// and the state and matrices the draw reads. Each page keeps a few, with
// room for a whole batch, made with the page.
class ParticleAtlasPage::DeferredParticles final : public DeferredDraw {
public:
    // Room for a full batch up front keeps the copy in Flush from allocating during a frame.
    explicit DeferredParticles(size_t vertexCount) { vertices.reserve(vertexCount); }
    void Replay() override {
        // The state and matrices of the moment of the flush are put back first, because other
        // draws have changed them by the time of the replay.
        state.Apply();
        ShaderManager& shaders = ShaderManager::GetInstance();
        shaders.SetProjectionMatrix(matrices[0]);
        shaders.SetViewMatrix(matrices[1]);
        shaders.SetWorldMatrix(matrices[2]);
        shaders.SetTextureMatrix(matrices[3]);
        texture->Bind();
        ParticleAtlasPage::DrawQuads(vertices.data(), quadCount, indexBuffer);
        texture->Unbind(1);
    }
    // The quads were kept for the texture as it was then; a different version means a replay would
    // show other pixels.
    bool ContentChanged() const override { return texture->GetContentVersion() != version; }
    void Done() override {
        // Lets go of the texture, which may be the last reference if the page has replaced its own
        // since. The vertices keep their memory for the next flush.
        texture = nullptr;
        inUse = false;
    }

    bool inUse = false;
    FlushState state;
    float matrices[4][16];
    SmartPtr<Texture> texture;
    uint64_t version = 0;
    std::vector<ParticleVertex> vertices;
    int32_t quadCount = 0;
    uint32_t indexBuffer = 0;
};

ParticleAtlasPage::ParticleAtlasPage(int32_t width, int32_t height, int32_t quadsPerDraw, const char* name)
    : width_(width),
      height_(height),
      name_(name != nullptr ? name : ""),
      pixels_(size_t(width) * size_t(height) * 4, 0),
      indices_(quadsPerDraw),
      vertices_(size_t(quadsPerDraw) * kVerticesPerQuad) {
    // Uses vertices_.size(), which is already set because members are initialised before the body
    // runs.
    for (auto& slot : kept_) slot = std::make_unique<DeferredParticles>(vertices_.size());
    TextureFormat format;
    format.pixelFormat = PixelFormats::kRGBA8888;
    format.width = uint16_t(width);
    format.height = uint16_t(height);
    format.contentWidth = uint32_t(width);
    format.contentHeight = uint32_t(height);
    source_ = new MemoryBlockTextureSource(format, pixels_.data(), pixels_.size(), false);
    source_->SetDebugName(AsciiString("MagicParticlesAtlas"));
}

ParticleAtlasPage::~ParticleAtlasPage() {
    ReleaseTexture();
}

void ParticleAtlasPage::ReleaseTexture() {
    texture_ = nullptr;
}

void ParticleAtlasPage::CreateTexture() {
    // Makes a new texture object instead of changing the old one, so a kept draw that still holds
    // the old one is not pulled along.
    texture_ = Texture2D::Create(source_.Get(), 0, 1);
}

void ParticleAtlasPage::Changed() {
    source_->Update(pixels_.data(), pixels_.size(), false);
    CreateTexture();
}

bool ParticleAtlasPage::LoadImage(const KitAtlasChange& change) {
    SmartPtr<TextureSource> source;
    // Image bytes in memory win over a name. With neither, or when opening fails, the page's
    // pixels and texture stay as they were.
    if (change.imageData != nullptr) {
        source = TextureLoader::FromMemory(change.imageData, change.imageLength);
    } else if (change.imageName != nullptr) {
        source = TextureLoader::Open(change.imageName);
    }
    if (!source) return false;
    bool copied = false;
    {
        TextureImageLock lock(source.Get());
        const TextureImage* image = lock.GetImage();
        TextureImage* converted = nullptr;
        // The copy below counts four bytes per pixel, so any other format is converted first. The
        // converted image belongs to this function and is released after the copy.
        if (image != nullptr && !(image->Format.pixelFormat == PixelFormats::kRGBA8888)) {
            converted = ConvertImage(*image, PixelFormats::kRGBA8888);
            image = converted;
        }
        size_t bytes = 0;
        const uint8_t* data = image != nullptr ? image->GetLevelData(0, 0, &bytes) : nullptr;
        if (data != nullptr) {
            const int32_t w = image->Format.width, h = image->Format.height;
            // Rows that would leave the page, or data shorter than the image claims, are not copied.
            const int32_t copyWidth = change.x < 0 ? 0 : std::min(w, width_ - change.x);
            int32_t rows = 0;
            if (copyWidth > 0 && change.y >= 0) {
                // Counts the rows that fit both the page and the data. With w = 100 a row takes
                // 400 bytes, so 1000 bytes yield 2 full rows.
                while (rows < h && change.y + rows < height_ && size_t(rows + 1) * size_t(w) * 4 <= bytes)
                    ++rows;
            }
            for (int32_t row = 0; row < rows; ++row)
                std::memcpy(&pixels_[(size_t(change.y + row) * size_t(width_) + size_t(change.x)) * 4],
                            data + size_t(row) * size_t(w) * 4, size_t(copyWidth) * 4);
            // Set once pixel data could be read, even if the clipping left no row to copy.
            copied = true;
        }
        if (converted != nullptr) ReleaseConvertedImage(converted);
    }
    // Runs even when no pixels could be read, so the page has a texture from here on.
    Changed();
    return copied;
}

void ParticleAtlasPage::ClearRect(int32_t x, int32_t y, int32_t width, int32_t height) {
    const int32_t x0 = std::max(x, 0), y0 = std::max(y, 0);
    const int32_t x1 = std::min(x + width, width_), y1 = std::min(y + height, height_);
    for (int32_t row = y0; row < y1; ++row)
        std::memset(&pixels_[(size_t(row) * size_t(width_) + size_t(x0)) * 4], 0, size_t(x1 - x0) * 4);
    // Done once after all rows, because each call builds a new texture.
    Changed();
}

void ParticleAtlasPage::AddQuad(const KitParticle& particle) {
    // The buffer does not grow and is not flushed here: with room for 2048 quads, the 2049th
    // before a Flush is dropped.
    if (size_t(quadCount_ + 1) * kVerticesPerQuad > vertices_.size()) return;
    ParticleVertex* out = &vertices_[size_t(quadCount_) * kVerticesPerQuad];
    // The kit's colour is B, G, R, A.
    const uint8_t colour[4] = {particle.colour[2], particle.colour[1], particle.colour[0],
                               particle.colour[3]};
    for (int c = 0; c < kVerticesPerQuad; ++c) {
        const KitParticle::Corner& k = particle.corners[c];
        out[c] = {k.x, k.y, k.z, k.u, k.v, {colour[0], colour[1], colour[2], colour[3]}};
    }
    ++quadCount_;
}

// Describes the draw to the damage tracker as a key and the screen area it covers. The key gathers
// the texture and its version, the blend factors, the matrix and the vertices, so a change in any
// of them gives a different key.
void ParticleAtlasPage::ReportDraw(DamageTracker& damage) const {
    RenderDevice& device = RenderDevice::GetInstance();
    const MatrixStack& ms = MatrixStack::GetInstance();
    float worldView[16], toClip[16];
    // Vectors are rows here, so the matrices multiply in the order world, view, projection.
    Matrix4::Multiply(ms.Current(MatrixStack::kWorld), ms.Current(MatrixStack::kView), worldView);
    Matrix4::Multiply(worldView, ms.Current(MatrixStack::kProjection), toClip);
    // reportKey_ outlives the call so that its memory is used again for the next report.
    std::vector<uint8_t>& key = reportKey_;
    key.clear();
    auto append = [&](const void* data, size_t size) {
        const auto* bytes = static_cast<const uint8_t*>(data);
        key.insert(key.end(), bytes, bytes + size);
    };
    const Texture* texture = texture_.Get();
    const uint64_t version = texture != nullptr ? texture->GetContentVersion() : 0;
    const int blend[2] = {device.GetBlendSrc(), device.GetBlendDst()};
    // Appends the pointer's own value, not the texture's contents; the version stands in for
    // those.
    append(&texture, sizeof(texture));
    append(&version, sizeof(version));
    append(blend, sizeof(blend));
    append(toClip, sizeof(toClip));
    append(vertices_.data(), size_t(quadCount_) * kVerticesPerQuad * sizeof(ParticleVertex));
    int32_t viewport[4] = {};
    Gl().GetIntegerv(GL_VIEWPORT, viewport);
    damage.AddDraw({reinterpret_cast<const char*>(key.data()), key.size()},
                   ProjectBounds(vertices_.data(), size_t(quadCount_) * kVerticesPerQuad,
                                 sizeof(ParticleVertex), toClip, viewport));
}

void ParticleAtlasPage::Flush() {
    if (!texture_) return;
    texture_->Bind();
    if (quadCount_ == 0) return;
    RenderDevice& device = RenderDevice::GetInstance();
    if (DamageTracker* damage = device.GetDamageTracker()) {
        // A replayed draw was reported when it was first issued, so it is not reported a second
        // time.
        if (device.GetFrameReplay() == nullptr || !device.GetFrameReplay()->IsReplaying())
            ReportDraw(*damage);
    }
    if (FrameReplay* replay = device.GetFrameReplay(); replay != nullptr && replay->IsDeferring()) {
        DeferredParticles* kept = nullptr;
        // A slot is free again once its Done has run after an earlier deferral.
        for (const auto& slot : kept_) {
            if (!slot->inUse) {
                kept = slot.get();
                break;
            }
        }
        if (kept == nullptr) {
            // More flushes than the room set aside: what was kept goes out, this one is drawn now.
            replay->StopDeferring(FrameReplay::Stop::Storage);
        } else {
            kept->inUse = true;
            // Has to happen now: Render sets another blend function for the next portion, and the
            // replay would otherwise pick up that one.
            kept->state.Capture();
            const ShaderManager& shaders = ShaderManager::GetInstance();
            std::memcpy(kept->matrices[0], shaders.GetProjectionMatrix(), sizeof(kept->matrices[0]));
            std::memcpy(kept->matrices[1], shaders.GetViewMatrix(), sizeof(kept->matrices[1]));
            std::memcpy(kept->matrices[2], shaders.GetWorldMatrix(), sizeof(kept->matrices[2]));
            std::memcpy(kept->matrices[3], shaders.GetTextureMatrix(), sizeof(kept->matrices[3]));
            // Holding a reference keeps the texture alive even if the page rebuilds or releases
            // its own before the replay.
            kept->texture = texture_;
            kept->version = texture_->GetContentVersion();
            // Copied because the page fills vertices_ again with the next portion, long before the
            // frame ends.
            kept->vertices.assign(vertices_.begin(),
                                  vertices_.begin() + ptrdiff_t(quadCount_) * kVerticesPerQuad);
            kept->quadCount = quadCount_;
            kept->indexBuffer = indices_.GetIndexBuffer();
            replay->NoteTexture(texture_.Get());
            replay->Defer(kept);
            quadCount_ = 0;
            texture_->Unbind(1);
            return;
        }
    }
    DrawQuads(vertices_.data(), quadCount_, indices_.GetIndexBuffer());
    quadCount_ = 0;
    texture_->Unbind(1);
}

// Takes everything it draws as arguments and touches no page, because a replay calls it with kept
// copies while the page may already hold other quads.
void ParticleAtlasPage::DrawQuads(const ParticleVertex* vertices, int32_t quadCount, uint32_t indexBuffer) {
    RenderDevice& device = RenderDevice::GetInstance();
    // The draw before may have been opaque: without blending the quads would
    // overwrite what lies under them, soft edges and all.
    device.SetBlendEnabled(1);
    device.SetDisplayColour(Colour(255, 255, 255, 255));
    ShaderManager& shaders = ShaderManager::GetInstance();
    shaders.UseProgram(kParticleProgram);
    if (ShaderProgram* program = shaders.GetCurrentProgram()) {
        const GLsizei stride = sizeof(ParticleVertex);
        const uint8_t* base = reinterpret_cast<const uint8_t*>(vertices);
        // With no array buffer bound, GL reads the attribute pointers below as addresses in
        // memory, which is what base is.
        Gl().BindBuffer(GL_ARRAY_BUFFER, 0);
        auto point = [&](ShaderProgram::Location which, GLint size, GLenum type, size_t offset) {
            const int32_t location = program->GetLocation(which);
            // A negative location means the program does not use that attribute, so it is skipped.
            if (location >= 0)
                Gl().VertexAttribPointer(GLuint(location), size, type, GL_FALSE, stride, base + offset);
        };
        point(ShaderProgram::kPosition, 3, GL_FLOAT, offsetof(ParticleVertex, x));
        point(ShaderProgram::kUV, 2, GL_FLOAT, offsetof(ParticleVertex, u));
        // The bytes are not normalised, as GL_FALSE in the helper says, so the shader receives
        // colour parts from 0 to 255.
        point(ShaderProgram::kVertexColour, 4, GL_UNSIGNED_BYTE, offsetof(ParticleVertex, colour));
        program->UploadUniforms(1);
        Gl().BindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer);
        // The null pointer is offset 0 in the bound index buffer. Three quads draw 18 indices.
        Gl().DrawElements(GL_TRIANGLES, quadCount * kIndicesPerQuad, GL_UNSIGNED_SHORT, nullptr);
        Gl().BindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    }
}

// ---- system -----------------------------------------------------------------------

ParticleSystem::ParticleSystem(int32_t poolSize)
    : pool_(size_t(std::max(poolSize, 0))), free_(pool_.size()), finished_() {
    // No more emitters than the pool holds can finish in one update, so Update never has to grow
    // this list.
    finished_.reserve(pool_.size());
    Clear();
}

ParticleSystem::~ParticleSystem() {
    pages_.clear();
    Clear();
}

void ParticleSystem::Clear() {
    layers_.clear();
    prototypes_.clear();
    freeCount_ = pool_.size();
    for (size_t i = 0; i < pool_.size(); ++i) {
        pool_[i].handle_ = 0;
        // Stacked in reverse so that the first wrapper comes off first: with a pool of 3 the stack
        // is 2, 1, 0 and PopFree takes from the end.
        free_[i] = &pool_[pool_.size() - 1 - i];
    }
}

ParticleEmitter* ParticleSystem::PopFree() {
    if (freeCount_ == 0) return nullptr;
    return free_[--freeCount_];
}

bool ParticleSystem::Load(const char* path, const ParticleLoadOptions& options) {
    Clear();
    quadsPerDraw_ = options.quadsPerDraw;
    options_ = options;
    // Done before the file is opened, so a failed load still leaves valid layers. There are no
    // prototypes then, and CreateEmitter returns null.
    layers_.resize(size_t(std::max(options.layers, 0)));
    for (auto& layer : layers_) layer.reserve(pool_.size());
    const ParticleKitApi& kit = ParticleKit();
    kit.SetSwitch(1);
    kit.SetSetting(options.kitSetting);
    File file(path);
    if (!file.ReadAll()) return false;
    const int handle = kit.OpenFile(file.GetData(), file.GetSize());
    if (handle < 1) return false;
    // Starts the walk at the root folder.
    kit.SetFolder(handle, "");
    Walk(handle);
    // Comes after the walk, when the emitters are loaded. The kit then hands out the atlas work as
    // a queue of changes, which is drained in order because later changes refer to pages by
    // number.
    kit.BuildAtlas(options.atlasWidth, options.atlasHeight, options.atlasStep, options.atlasScale);
    KitAtlasChange change;
    while (kit.NextAtlasChange(&change) == kKitDelivered) ApplyAtlasChange(change);
    return true;
}

// Visits the kit's current folder and, by recursion, the folders below it. The kit holds a single
// current folder, so each level must leave it as it found it.
void ParticleSystem::Walk(int file) {
    const ParticleKitApi& kit = ParticleKit();
    KitFolderEntry entry;
    for (bool more = kit.FirstEntry(file, &entry); more && entry.name != nullptr;
         more = kit.NextEntry(file, &entry)) {
        // The entry's name lives in the kit until its next call: copy it.
        const AsciiString name(entry.name);
        if (entry.isEmitter) {
            AddPrototype(file, name.CStr());
        } else {
            kit.SetFolder(file, name.CStr());
            Walk(file);
            // Back to the parent, so that NextEntry goes on with this folder's entries and not the
            // child's.
            kit.SetFolder(file, "..");
        }
    }
}

void ParticleSystem::AddPrototype(int file, const char* name) {
    const ParticleKitApi& kit = ParticleKit();
    const int handle = kit.LoadEmitter(file, name);
    if (handle == 0) return;
    // Prototypes use up the running emitters' pool: 40 of them in a pool of 256 leave 216. Once
    // the pool is empty the name is stored with null, which the users of the map test for.
    ParticleEmitter* wrapper = PopFree();
    if (wrapper != nullptr) wrapper->Init(handle, 0, nullptr);
    // The key is the bare name without its folder, so names have to be unique across the whole
    // file.
    prototypes_[AsciiString(name)] = wrapper;
    kit.SetOption(handle, 0);
}

void ParticleSystem::ApplyAtlasChange(const KitAtlasChange& change) {
    switch (change.kind) {
        case kAtlasNewPage: {
            // No texture can be larger: a page past that is refused before
            // its pixels are allocated. It keeps its number, empty: the kit
            // numbers the later pages counting it.
            if (change.width < 0 || change.height < 0 || uint32_t(change.width) > kMaxTextureSide ||
                uint32_t(change.height) > kMaxTextureSide) {
                pages_.push_back(nullptr);
                return;
            }
            auto page = std::make_unique<ParticleAtlasPage>(change.width, change.height, quadsPerDraw_,
                                                            change.pageName);
            if (change.imageName != nullptr || change.imageData != nullptr) {
                KitAtlasChange whole = change;
                // An image that comes with a new page fills it from the top left corner, whatever
                // position the change carries.
                whole.x = whole.y = 0;
                page->LoadImage(whole);
            } else {
                page->CreateTexture();
            }
            pages_.push_back(std::move(page));
            break;
        }
        case kAtlasDeletePage:
            if (change.page >= 0 && size_t(change.page) < pages_.size()) {
                if (pages_[size_t(change.page)]) pages_[size_t(change.page)]->ReleaseTexture();
                // Later pages move down by one: after page 1 is deleted, the former page 3 is page
                // 2. The numbers in later changes and portions must count the same way.
                pages_.erase(pages_.begin() + change.page);
            }
            break;
        case kAtlasLoadImage:
            if (ParticleAtlasPage* page = GetPage(size_t(change.page))) page->LoadImage(change);
            break;
        case kAtlasClearRect:
            if (ParticleAtlasPage* page = GetPage(size_t(change.page)))
                page->ClearRect(change.x, change.y, change.width, change.height);
            break;
        default:
            break;
    }
}

void ParticleSystem::SetTypeMode(int32_t mode) {
    const ParticleKitApi& kit = ParticleKit();
    KitTypeMode record;
    record.mode = mode;
    for (auto& [name, prototype] : prototypes_) {
        // A prototype has no wrapper if the pool ran out while loading.
        if (prototype == nullptr) continue;
        const int types = kit.GetTypeCount(prototype->handle_);
        for (int t = 0; t < types; ++t) {
            // The mode goes to whichever type is selected, so each type is selected, set and
            // closed in turn. Emitters already running are not touched.
            kit.SelectType(prototype->handle_, t);
            kit.SetTypeMode(&record);
            kit.EndTypeSelection();
        }
    }
}

ParticleEmitter* ParticleSystem::CreateEmitter(const AsciiString& name, int32_t layer,
                                               ParticleEmitter** ownerSlot) {
    // A bad layer returns before the owner's pointer is touched, while the other failures set it
    // to null.
    if (layer < 0 || size_t(layer) >= layers_.size()) return nullptr;
    auto it = prototypes_.find(name);
    // The pool is tested before the kit duplicates anything, so no kit emitter is made without a
    // wrapper to hold it.
    if (it != prototypes_.end() && it->second != nullptr && freeCount_ > 0) {
        ParticleEmitter* emitter = PopFree();
        emitter->Init(ParticleKit().DuplicateEmitter(it->second->handle_), layer, ownerSlot);
        layers_[size_t(layer)].insert(emitter);
        return emitter;
    }
    if (ownerSlot != nullptr) *ownerSlot = nullptr;
    return nullptr;
}

// Erases the emitter from its layer's set, so it must not be called while that set is being
// walked. The owner's pointer is cleared first, and the kit emitter is deleted before the handle
// is lost.
void ParticleSystem::ReturnToPool(ParticleEmitter* emitter) {
    if (emitter->ownerSlot_ != nullptr) *emitter->ownerSlot_ = nullptr;
    ParticleKit().DeleteEmitter(emitter->handle_);
    emitter->handle_ = 0;
    emitter->state_ = kEmitterStopped;
    if (freeCount_ < free_.size()) free_[freeCount_++] = emitter;
    if (size_t(emitter->layer_) < layers_.size()) layers_[size_t(emitter->layer_)].erase(emitter);
}

void ParticleSystem::ReleaseEmitter(ParticleEmitter* emitter) {
    // Only a running emitter: a second release, or one of a prototype, would
    // put a wrapper on the free stack that is already there or still in use.
    if (emitter != nullptr && HasEmitter(emitter)) ReturnToPool(emitter);
}

void ParticleSystem::DetachOwner(ParticleEmitter* emitter) {
    if (emitter != nullptr && emitter->ownerSlot_ != nullptr) *emitter->ownerSlot_ = nullptr;
}

void ParticleSystem::StopAll() {
    for (auto& layer : layers_) {
        for (ParticleEmitter* emitter : layer) {
            // Interrupted emitters are left alone. The stopped ones stay in their layer until
            // Update or ReleaseEmitter takes them back.
            if (emitter->state_ == kEmitterPlaying) emitter->SetState(kEmitterStopped);
        }
    }
}

ParticleEmitter* ParticleSystem::GetPrototypeAt(size_t index) const {
    if (index >= prototypes_.size()) return nullptr;
    // Steps through the map in its own order, the same as GetPrototypeNameAt, so one index gives a
    // matching name and emitter. The emitter can be null.
    return std::next(prototypes_.begin(), std::ptrdiff_t(index))->second;
}

AsciiString ParticleSystem::GetPrototypeNameAt(size_t index) const {
    if (index >= prototypes_.size()) return AsciiString();
    return std::next(prototypes_.begin(), std::ptrdiff_t(index))->first;
}

bool ParticleSystem::HasEmitter(const ParticleEmitter* emitter) const {
    for (const auto& layer : layers_) {
        // Compares addresses only and does not look into the emitter, so a pointer to a prototype
        // or a pooled wrapper simply gives false.
        if (layer.count(const_cast<ParticleEmitter*>(emitter)) != 0) return true;
    }
    return false;
}

void ParticleSystem::Update(float seconds) {
    for (auto& layer : layers_) {
        finished_.clear();
        for (ParticleEmitter* emitter : layer) {
            // A hidden emitter stands still and is not taken back either, even if it has stopped.
            if (emitter->hidden_) continue;
            emitter->Update(double(seconds) * 1000.0);
            // With an owner, a stopped emitter stays where it is until ReleaseEmitter, so the
            // owner can still read it or start it again.
            if (emitter->state_ == kEmitterStopped && emitter->ownerSlot_ == nullptr)
                finished_.push_back(emitter);
        }
        // Returned after the walk: the set must not change under it.
        for (ParticleEmitter* emitter : finished_) ReturnToPool(emitter);
    }
}

void ParticleSystem::Render(int32_t layer, const float viewProjection[16]) {
    if (layer < 0 || size_t(layer) >= layers_.size()) return;
    const ParticleKitApi& kit = ParticleKit();
    kit.SetDrawMatrix(viewProjection);
    float identity[16];
    Matrix4::Identity(identity);
    // The pages read the world matrix when they report a draw, so one left over from an earlier
    // draw would shift the reported area.
    MatrixStack::GetInstance().SetCurrent(MatrixStack::kWorld, identity);
    RenderDevice& device = RenderDevice::GetInstance();
    for (ParticleEmitter* emitter : layers_[size_t(layer)]) {
        if (emitter->hidden_ || emitter->state_ == kEmitterStopped) continue;
        if (kit.HasSomethingToDraw(emitter->handle_) != 1) continue;
        KitPortion portion;
        kit.BeginVertices(emitter->handle_, &portion);
        ParticleAtlasPage* page = GetPage(size_t(portion.page));
        KitParticle particle;
        // A portion is a run of particles with one page and one blend mode; a count of 0 ends the
        // emitter.
        while (portion.count > 0) {
            // At a source alpha of 0.5 both modes add half the particle's colour; additive keeps
            // all of what lies below, the normal mode only half.
            device.SetBlendFunc(kBlendSrcAlpha, portion.additive ? kBlendOne : kBlendOneMinusSrcAlpha);
            // Particles are pulled even when the page is missing, so that the kit has moved past
            // them before the next portion is asked for.
            for (int32_t i = 0; i < portion.count && kit.NextParticle(&particle) == kKitDelivered; ++i) {
                if (page != nullptr) page->AddQuad(particle);
            }
            // Flushed per portion, since the next one may change the blend function or the page.
            if (page != nullptr) page->Flush();
            kit.NextPortion(&portion);
            page = GetPage(size_t(portion.page));
        }
    }
    // Leaves normal blending behind, so that an additive portion drawn last does not affect what
    // follows.
    device.SetBlendFunc(kBlendSrcAlpha, kBlendOneMinusSrcAlpha);
}

}  // namespace Gantry
