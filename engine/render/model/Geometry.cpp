/*
 * Works out which vertex buffer feeds each input of each effect, then issues GL draws from the
 * result. Geometry's setters drop the cached bindings, and GetBindings rebuilds them from the
 * effect group and the buffers. MeshRenderable picks one effect by index and, for each of its
 * streams, sets attribute pointers, uploads indices and uniforms, and draws. The program and
 * parameters must be bound before that loop, and the bindings are undone after it.
 */
#include "engine/render/model/Geometry.h"

#include "engine/core/Debug.h"
#include "engine/core/Warning.h"
#include "engine/render/FrameReplay.h"
#include "engine/render/GLApi.h"
#include "engine/render/ShaderManager.h"
#include "engine/render/Texture.h"

#include <cstring>

namespace Gantry {

namespace {

// Compares the text when the pointers differ, because separate SharedName objects can hold the
// same name: RebuildLayout makes a new one per element. Two nulls match; one null does not.
bool SameText(const SharedName* a, const SharedName* b) {
    if (a == b) return true;
    if (a == nullptr || b == nullptr) return false;
    return std::strcmp(a->CStr(), b->CStr()) == 0;
}

constexpr const char* kIndexUintExtension = "GL_OES_element_index_uint";

}  // namespace

void Geometry::SetEffectGroup(EffectGroup* group) {
    if (group == effectGroup_.Get()) return;
    effectGroup_ = group;
    // Cleared before the event is raised, so a listener that calls GetBindings gets the new
    // group's effects. The old entries hold raw Effect pointers that the old group kept alive.
    bindings_.clear();
    EffectChangedEvent.Raise(this);
}

// Adding a held buffer again changes nothing. The order of adding matters, since FindAttribute
// takes the first match.
void Geometry::AddVertexBuffer(VertexBuffer* buffer) {
    for (const SmartPtr<VertexBuffer>& held : vertexBuffers_) {
        if (held.Get() == buffer) return;
    }
    vertexBuffers_.emplace_back(buffer);
    bindings_.clear();
}

void Geometry::SetIndexBuffer(IndexBuffer* buffer, const AsciiString& name) {
    SmartPtr<IndexBuffer>& slot = name.Length() == 0 ? indexBuffer_ : namedIndexBuffers_[name];
    if (slot.Get() == buffer) return;
    slot = buffer;
    // Each StreamBinding holds its own reference to the default index buffer, so stale bindings
    // would go on drawing the old one.
    bindings_.clear();
}

// The first entry with the right name and a compatible count wins; a count of 0 on either side
// fits any count. An input of 4 components passes over a 3-component entry of the same name and
// searches on.
AttributeSource Geometry::FindAttribute(const VertexDeclaration::Input& input) const {
    for (const SmartPtr<VertexBuffer>& buffer : vertexBuffers_) {
        for (const BufferLayoutEntry& entry : buffer->GetLayout()) {
            if (!SameText(entry.semantic.Get(), input.semantic.Get())) continue;
            if (entry.componentCount != input.count && entry.componentCount != 0 && input.count != 0)
                continue;
            return {entry.componentCount, buffer->GetStride(), entry.offset, buffer};
        }
    }
    return {};
}

// Entries follow the order of the group's effects, so a technique index is an effect index. The
// returned reference shows an empty list once a setter has cleared it.
const std::vector<TechniqueBinding>& Geometry::GetBindings() {
    if (!bindings_.empty() || !effectGroup_) return bindings_;
    for (const SmartPtr<Effect>& effect : effectGroup_->GetEffects()) {
        TechniqueBinding technique;
        technique.effect = effect.Get();
        for (const VertexDeclaration& declaration : effect->GetVertexDeclarations()) {
            StreamBinding stream;
            stream.indexBuffer = indexBuffer_;
            for (int i = 0; i < StreamBinding::kInputCount; ++i)
                stream.sources[i] = FindAttribute(declaration.inputs[i]);
            technique.streams.push_back(stream);
        }
        bindings_.push_back(std::move(technique));
    }
    return bindings_;
}

MeshRenderable::MeshRenderable(Geometry* geometry, SharedParameterBlock* material) : geometry_(geometry) {
    EffectGroup* group = geometry_ ? geometry_->GetEffectGroup() : nullptr;
    if (group != nullptr) {
        const std::vector<EffectParameter>& parameters = group->GetParameters();
        instance_.Build(parameters.data(), parameters.size(), material);
    } else {
        instance_.Build(nullptr, 0, material);
    }
}

// The index is checked against the bindings of this moment; Draw checks it again because the
// effect group can change later.
bool MeshRenderable::SelectTechnique(int32_t index) {
    if (!geometry_ || index < 0 || size_t(index) >= geometry_->GetBindings().size()) return false;
    technique_ = index;
    return true;
}

// Offsets are looked up in the layout of Position's buffer alone. For packed floats of Position 3,
// Normal 3, TexCoord0 2 and Diffuse 4, they come out as 0, 12, 24 and 32 with a stride of 48.
// Returns the vertex count for an unindexed draw.
int32_t MeshRenderable::BindStream(const StreamBinding& stream) {
    const AttributeSource& position = stream.sources[0];
    if (!position.buffer) return 0;
    VertexBuffer& buffer = *position.buffer;
    buffer.Bind();
    const int32_t stride = position.stride;
    int32_t offsets[6] = {};
    static const char* const kNames[6] = {"Position", "TexCoord0", "Diffuse",
                                          "Normal",   "Tangent",   "Binormal"};
    for (const BufferLayoutEntry& entry : buffer.GetLayout()) {
        for (int i = 0; i < 6; ++i) {
            if (entry.semantic && std::strcmp(entry.semantic->CStr(), kNames[i]) == 0)
                offsets[i] = entry.offset;
        }
    }
    ShaderProgram* program = ShaderManager::GetInstance().GetCurrentProgram();
    if (program != nullptr) {
        struct Pointer {
            ShaderProgram::Location location;
            int size;
            int offsetIndex;
        };
        // The last number in each row indexes kNames and offsets, so both tables must keep the
        // same order.
        static const Pointer kPointers[6] = {
            {ShaderProgram::kPosition, 3, 0},     {ShaderProgram::kUV, 2, 1},
            {ShaderProgram::kVertexColour, 4, 2}, {ShaderProgram::kNormal, 3, 3},
            {ShaderProgram::kTangent, 3, 4},      {ShaderProgram::kBitangent, 3, 5},
        };
        for (const Pointer& p : kPointers) {
            const int32_t location = program->GetLocation(p.location);
            if (location == -1) continue;
            // With a buffer bound to GL_ARRAY_BUFFER, GL reads the pointer argument as a byte
            // offset into it, hence the Bind above.
            Gl().VertexAttribPointer(GLuint(location), p.size, GL_FLOAT, GL_FALSE, stride,
                                     reinterpret_cast<const void*>(uintptr_t(offsets[p.offsetIndex])));
        }
    }
    return buffer.GetVertexCount();
}

void MeshRenderable::Draw() {
    if (!geometry_) return;
    // The frame's kept draws go before any of the mesh's state is set up.
    FrameReplay::BeforeDirectDraw();
    const std::vector<TechniqueBinding>& bindings = geometry_->GetBindings();
    if (technique_ < 0 || size_t(technique_) >= bindings.size()) return;
    const TechniqueBinding& technique = bindings[size_t(technique_)];
    // Holds the effect for the whole draw, as the binding has just a raw pointer.
    SmartPtr<Effect> effect(technique.effect);
    ShaderManager& shaders = ShaderManager::GetInstance();
    shaders.UseProgram(effect->GetProgramId());
    const int units = BindEffectParameters(*effect, instance_);
    for (const StreamBinding& stream : technique.streams) {
        if (!stream.indexBuffer) continue;
        // Without a Position buffer the attribute pointers are the last
        // draw's: drawing would read another mesh's vertices.
        if (!stream.sources[0].buffer) continue;
        const int32_t vertexCount = BindStream(stream);
        IndexBuffer& indices = *stream.indexBuffer;
        indices.Upload();
        if (ShaderProgram* program = shaders.GetCurrentProgram()) program->UploadUniforms(1);
        const GLenum mode = MapPrimitiveType(indices.GetPrimitiveType());
        // A count of 0, which NonIndexedBuffer reports, draws the vertices in array order.
        if (indices.GetIndexCount() > 0) {
            GLenum type = GL_UNSIGNED_SHORT;
            if (indices.GetIndexSize() == 4) {
                // 32-bit indices need the extension; without it the geometry is refused.
                if (!GLExtensions::GetInstance().HasExtension(kIndexUintExtension)) {
                    static bool reported = false;
                    if (!reported)
                        WarningPrint("mesh: 32-bit indices need %s; geometry not drawn\n",
                                     kIndexUintExtension);
                    reported = true;
                    continue;
                }
                type = GL_UNSIGNED_INT;
            }
            indices.Bind();
            // A mesh's reach goes through its own shader: a tracked frame is drawn whole.
            FrameReplay::BeforeUntrackedDraw("mesh");
            Gl().DrawElements(mode, indices.GetIndexCount(), type, nullptr);
        } else {
            FrameReplay::BeforeUntrackedDraw("mesh");
            Gl().DrawArrays(mode, 0, vertexCount);
        }
    }
    // Skipped streams use continue rather than return, so this cleanup still runs.
    UnbindTextureUnits(units);
    Gl().BindBuffer(GL_ARRAY_BUFFER, 0);
    Gl().BindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    shaders.ReleaseCurrentProgram();
}

}  // namespace Gantry
