// A piece of mesh: vertex buffers, an index buffer and the effect group to
// draw them with. The geometry works out once per effect group how each
// effect's vertex inputs are fed; a renderable pairs it with its own instance
// of a material's parameters and draws it with one effect of the group.
#pragma once

#include "engine/core/text/AsciiString.h"
#include "engine/render/Effect.h"
#include "engine/render/ParameterBlock.h"
#include "engine/render/model/MeshBuffers.h"

#include <map>
#include <vector>

namespace Gantry {

// Where one vertex input comes from; empty (count 0, no buffer) when no
// vertex buffer offers it.
struct AttributeSource {
    int32_t componentCount = 0;
    int32_t stride = 0;
    int32_t offset = 0;
    SmartPtr<VertexBuffer> buffer;
};

// One vertex declaration resolved: Position, Normal, Diffuse, TexCoord0, TexCoord1.
struct StreamBinding {
    static constexpr int kInputCount = 5;
    AttributeSource sources[kInputCount];
    SmartPtr<IndexBuffer> indexBuffer;
};

struct TechniqueBinding {
    Effect* effect = nullptr;  // held by the group
    std::vector<StreamBinding> streams;
};

class Geometry : public virtual RefCountedBase {
public:
    void SetEffectGroup(EffectGroup* group);
    void AddVertexBuffer(VertexBuffer* buffer);
    // The empty name sets the default index buffer, the only one drawn.
    void SetIndexBuffer(IndexBuffer* buffer, const AsciiString& name);

    EffectGroup* GetEffectGroup() const { return effectGroup_.Get(); }
    IndexBuffer* GetIndexBuffer() const { return indexBuffer_.Get(); }
    const std::vector<SmartPtr<VertexBuffer>>& GetVertexBuffers() const { return vertexBuffers_; }
    // Built on first need after a change.
    const std::vector<TechniqueBinding>& GetBindings();

    Event<Delegate<void(Geometry*)>> EffectChangedEvent;

private:
    AttributeSource FindAttribute(const VertexDeclaration::Input& input) const;

    SmartPtr<EffectGroup> effectGroup_;
    std::vector<SmartPtr<VertexBuffer>> vertexBuffers_;
    SmartPtr<IndexBuffer> indexBuffer_;
    std::map<AsciiString, SmartPtr<IndexBuffer>, AsciiStringLess> namedIndexBuffers_;
    std::vector<TechniqueBinding> bindings_;
};

class MeshRenderable : public virtual RefCountedBase {
public:
    MeshRenderable(Geometry* geometry, SharedParameterBlock* material);

    // False (keeping the current choice) when the group has no such technique.
    bool SelectTechnique(int32_t index);
    int32_t GetTechnique() const { return technique_; }
    void Draw();

    Geometry* GetGeometry() const { return geometry_.Get(); }
    ParameterBlock& GetMaterialInstance() { return instance_; }

private:
    int32_t BindStream(const StreamBinding& stream);

    int32_t technique_ = 0;
    SmartPtr<Geometry> geometry_;
    ParameterBlock instance_;
};

}  // namespace Gantry
