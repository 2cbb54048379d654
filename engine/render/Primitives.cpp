/*
 * Draws short vertex arrays and manages the GL buffers behind them. In DrawPrimitives a draw with
 * a material goes straight to GL with that material's parameters; one without becomes an entry of
 * the open sprite batch, or sets up its own program and blending when no batch is open. Both
 * direct routes end in StreamAndDraw, which fills the next buffer of a shared ring, so
 * InitStreamBuffers has to run first. GLBuffer is separate: it holds one buffer object and tracks
 * its capacity to reuse storage.
 */
#include "engine/render/Primitives.h"

#include "engine/core/math/Colour.h"
#include "engine/render/FrameReplay.h"
#include "engine/render/GLApi.h"
#include "engine/render/ParameterBlock.h"
#include "engine/render/RenderDevice.h"
#include "engine/render/ShaderManager.h"
#include "engine/render/SpriteBatch.h"
#include "engine/render/Texture.h"
#include "engine/render/TextureAtlas.h"

#include <cstddef>
#include <vector>

namespace Gantry {

namespace {

// Index 0 is a filler so that types 1 to 5 index directly; MapMode refuses it.
const GLenum kModes[6] = {0, GL_LINES, GL_LINE_STRIP, GL_TRIANGLES, GL_TRIANGLE_STRIP, GL_TRIANGLE_FAN};

// The ring shared by all immediate draws. The names are usable only while created is true; next is
// the buffer the coming draw fills.
struct StreamBuffers : GLResource {
    bool created = false;
    GLuint names[kStreamBufferCount] = {};
    int next = 0;

    // The names go with the lost context; nothing to delete.
    void Release() override { created = false; }
    void Restore() override {}
};

StreamBuffers& Streams() {
    static StreamBuffers* streams = new StreamBuffers();
    return *streams;
}

// Returns false and leaves mode untouched for a type outside 1 to 5, which callers take as nothing
// to draw.
bool MapMode(int type, GLenum* mode) {
    if (type < 1 || type > 5) return false;
    *mode = kModes[type];
    return true;
}

// The offset counts from the start of the buffer bound to GL_ARRAY_BUFFER, so that binding must be
// in place first. A negative location means the program lacks the attribute, which is then
// skipped.
void SetPrimitiveAttribute(const ShaderProgram* program, ShaderProgram::Location which, int size,
                           size_t offset) {
    if (program == nullptr) return;
    const int32_t location = program->GetLocation(which);
    if (location < 0) return;
    Gl().EnableVertexAttribArray(GLuint(location));
    Gl().VertexAttribPointer(GLuint(location), size, GL_FLOAT, GL_FALSE, sizeof(UIVertex),
                             reinterpret_cast<const void*>(offset));
}

// Expects the program to be in use already, as the attribute locations are taken from it.
// Consecutive calls fill different buffers, so an upload does not touch a store that a recent draw
// may still be reading until the ring has come round.
void StreamAndDraw(const UIVertex* vertices, int count, GLenum mode, bool withNormal) {
    StreamBuffers& streams = Streams();
    Gl().BindBuffer(GL_ARRAY_BUFFER, streams.names[streams.next]);
    Gl().BufferData(GL_ARRAY_BUFFER, GLsizeiptr(count) * GLsizeiptr(sizeof(UIVertex)), vertices,
                    GL_STREAM_DRAW);
    const ShaderProgram* program = ShaderManager::GetInstance().GetCurrentProgram();
    SetPrimitiveAttribute(program, ShaderProgram::kPosition, 3, offsetof(UIVertex, x));
    if (withNormal) SetPrimitiveAttribute(program, ShaderProgram::kNormal, 3, offsetof(UIVertex, nx));
    SetPrimitiveAttribute(program, ShaderProgram::kUV, 2, offsetof(UIVertex, u));
    SetPrimitiveAttribute(program, ShaderProgram::kVertexColour, 4, offsetof(UIVertex, r));
    // Drawn past the batch, with whatever the shader does to the vertices:
    // its reach is not worked out, so a tracked frame is drawn whole.
    FrameReplay::BeforeUntrackedDraw("primitives");
    Gl().DrawArrays(mode, 0, count);
    Gl().BindBuffer(GL_ARRAY_BUFFER, 0);
    streams.next = (streams.next + 1) % kStreamBufferCount;
}

// Without an effect the program already in use stays. Parameters the program has no location for
// are skipped. Textures take units 0, 1, 2 and so on in entry order, so two textures leave units
// at 2, the count unbound at the end.
void DrawWithMaterial(const UIVertex* vertices, int count, int type, Material& material, Texture* texture) {
    SmartPtr<Effect> effect(material.GetEffect());
    ShaderManager& sm = ShaderManager::GetInstance();
    if (effect) sm.UseProgram(effect->GetProgramId());
    ShaderProgram* program = sm.GetCurrentProgram();

    // Holds a reference to each bound texture until the draw has been issued.
    std::vector<SmartPtr<Texture>> held;
    int units = 0;
    SharedParameterBlock* parameters = material.GetParameters();
    if (program != nullptr && parameters != nullptr) {
        for (ParameterEntry& entry : parameters->Block().GetEntries()) {
            const int32_t location = entry.GetLocation(*program);
            if (location < 0) continue;
            switch (entry.GetKind()) {
                case kParameterFloat: {
                    const float* f = entry.GetFloats();
                    Gl().Uniform1f(location, f[0]);
                    break;
                }
                case kParameterFloat3: {
                    const float* f = entry.GetFloats();
                    Gl().Uniform3f(location, f[0], f[1], f[2]);
                    break;
                }
                case kParameterFloat4: {
                    const float* f = entry.GetFloats();
                    Gl().Uniform4f(location, f[0], f[1], f[2], f[3]);
                    break;
                }
                case kParameterTexture2D: {
                    Texture* t = entry.GetTexture()->Get();
                    if (t == nullptr) break;
                    held.emplace_back(t);
                    // Unit 0 is taken to be active on entry, so only later textures switch units.
                    if (units > 0) Gl().ActiveTexture(GL_TEXTURE0 + units);
                    Gl().BindTexture(GL_TEXTURE_2D, t->GetGLName());
                    Gl().Uniform1i(location, units);
                    ++units;
                    break;
                }
                default:
                    break;
            }
        }
    }
    GLenum mode;
    if (!MapMode(type, &mode)) return;
    if (program != nullptr) program->UploadUniforms(0);
    StreamAndDraw(vertices, count, mode,
                  program != nullptr && program->GetLocation(ShaderProgram::kNormal) >= 0);
    UnbindTextureUnits(units);
    if (texture != nullptr) texture->Unbind(1);
}

// Only plain two-dimensional textures are drawn with; a volume or a cube
// map counts as no texture.
Texture* PlainTexture(Texture* texture) {
    return texture != nullptr && texture->GetFormat().shape == 0 ? texture : nullptr;
}

}  // namespace

// Does nothing while the buffers exist, so every draw can call it; after a Release it generates a
// fresh set.
void InitStreamBuffers() {
    StreamBuffers& streams = Streams();
    if (streams.created) return;
    Gl().GenBuffers(kStreamBufferCount, streams.names);
    streams.created = true;
}

void ReleaseStreamBuffers() {
    Streams().Release();
    Streams().next = 0;
}

int GetNextStreamBuffer() {
    return Streams().next;
}

uint32_t GetStreamBufferName(int index) {
    return Streams().names[index];
}

// The material is tested before the batch, so a material draw goes to GL even while a batch is
// open.
void DrawPrimitives(const UIVertex* vertices, int count, int primitiveType, int blend, Material* material,
                    Texture* texture) {
    InitStreamBuffers();
    // Drawn straight to GL: the frame's kept draws go first, before any of
    // this draw's state is set up.
    if (material != nullptr) {
        FrameReplay::BeforeDirectDraw();
        DrawWithMaterial(vertices, count, primitiveType, *material, PlainTexture(texture));
        return;
    }
    SpriteBatch& batch = SpriteBatch::GetInstance();
    if (batch.IsOpen()) {
        // A null texture means the current one, but a volume or cube map becomes null and does not
        // fall back.
        Texture* t = texture != nullptr ? PlainTexture(texture) : Texture2D::GetCurrent();
        batch.Submit(t, vertices, count, primitiveType, blend, -1, -1);
        return;
    }
    GLenum mode;
    // Checked before any binding, so an unknown type leaves texture, program and blending as they
    // were.
    if (!MapMode(primitiveType, &mode)) return;
    FrameReplay::BeforeDirectDraw();
    if (texture != nullptr && texture != Texture2D::GetCurrent()) texture->Bind();
    RenderDevice& device = RenderDevice::GetInstance();
    device.SetDisplayColour(kColourWhite);
    Texture* current = Texture2D::GetCurrent();
    ShaderManager::GetInstance().UseProgram(current == nullptr ? 2 : 0);
    // Blending is off only when blend is 0 and the current texture has no alpha.
    device.SetBlendEnabled(blend != 0 || current == nullptr || current->HasAlpha() ? 1 : 0);
    StreamAndDraw(vertices, count, mode, false);
    if (texture != nullptr) texture->Unbind(1);
}

// With an open batch a null page draws with the current texture; without one it draws nothing.
void DrawAtlasPrimitives(const UIVertex* vertices, int count, int primitiveType, TextureAtlasPage* page,
                         int blend, Material* material) {
    if (vertices == nullptr || count <= 0) return;
    SpriteBatch& batch = SpriteBatch::GetInstance();
    if (batch.IsOpen()) {
        if (page != nullptr) {
            batch.SubmitAtlasPage(page, vertices, count, primitiveType);
        } else {
            batch.Submit(Texture2D::GetCurrent(), vertices, count, primitiveType, blend, -1, -1);
        }
        return;
    }
    if (page == nullptr) return;
    SmartPtr<Texture> texture = page->GetTexture();
    DrawPrimitives(vertices, count, primitiveType, blend, material, texture.Get());
}

void DrawAtlasTriangles(const UIVertex* vertices, int count, TextureAtlasPage* page, int blend,
                        Material* material) {
    DrawAtlasPrimitives(vertices, count, 3, page, blend, material);
}

void DrawTriangleStrip(const UIVertex* vertices, int count, int blend, Material* material, Texture* texture) {
    DrawPrimitives(vertices, count, 4, blend, material, texture);
}

void DrawDebugLine(const float*, const float*, const float*, uint32_t) {}

// Here 0 means points, a value the immediate draws refuse; 1 to 5 mean the same in both
// numberings.
uint32_t MapPrimitiveType(int indexPrimitiveType) {
    static const GLenum kIndexModes[6] = {GL_POINTS,    GL_LINES,          GL_LINE_STRIP,
                                          GL_TRIANGLES, GL_TRIANGLE_STRIP, GL_TRIANGLE_FAN};
    if (indexPrimitiveType < 0 || indexPrimitiveType > 5) return GL_POINTS;
    return kIndexModes[indexPrimitiveType];
}

GLBuffer::~GLBuffer() {
    if (m_name != 0) Gl().DeleteBuffers(1, &m_name);
}

// Size 0 gives the name back to GL. With null data a reallocated store has undefined contents,
// while a kept store retains its old ones.
void GLBuffer::SetData(const void* data, size_t size) {
    if (size == 0) {
        if (m_name != 0) Gl().DeleteBuffers(1, &m_name);
        m_name = 0;
        return;
    }
    if (m_name == 0) {
        Gl().GenBuffers(1, &m_name);
        // A new name has no storage yet; capacity 0 forces the BufferData path below.
        m_capacity = 0;
    }
    m_size = size;
    Gl().BindBuffer(m_target, m_name);
    // With a capacity of 1000 bytes, sizes 500 to 1000 are written in place, while 499 or 1001
    // allocate anew.
    if (size < m_capacity / 2 || size > m_capacity) {
        m_capacity = size;
        Gl().BufferData(m_target, GLsizeiptr(size), data, GL_STATIC_DRAW);
    } else if (data != nullptr) {
        Gl().BufferSubData(m_target, 0, GLsizeiptr(size), data);
    }
    Gl().BindBuffer(m_target, 0);
}

// Size 0 returns early: the old contents stay and nothing is bound, so a caller cannot count on
// the binding then.
void GLBuffer::Stream(const void* data, size_t size) {
    if (size == 0) return;
    if (m_name == 0) Gl().GenBuffers(1, &m_name);
    m_size = m_capacity = size;
    Gl().BindBuffer(m_target, m_name);
    Gl().BufferData(m_target, GLsizeiptr(size), data, GL_STREAM_DRAW);
}

void GLBuffer::Bind() const {
    Gl().BindBuffer(m_target, m_name);
}

// Zeroing the name keeps the destructor from deleting it again and makes the next upload generate
// a new one.
void GLBuffer::Release() {
    if (m_name != 0) Gl().DeleteBuffers(1, &m_name);
    m_name = 0;
    m_capacity = 0;
}

GLIndexBuffer::GLIndexBuffer() : GLBuffer(GL_ELEMENT_ARRAY_BUFFER) {}
GLVertexBuffer::GLVertexBuffer() : GLBuffer(GL_ARRAY_BUFFER) {}

}  // namespace Gantry
