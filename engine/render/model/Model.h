// Models: meshes placed by a skeleton of bones. LoadModel turns a path into a
// model through the ".binmodel" reader or the object-tree reader; drawing
// sorts several meshes back to front by the depth of their box centres.
#pragma once

#include "engine/core/memory/RefCountedBase.h"
#include "engine/core/memory/SmartPtr.h"
#include "engine/core/text/AsciiString.h"
#include "engine/render/ParameterBlock.h"
#include "engine/render/model/Geometry.h"

#include <vector>

namespace Gantry {

struct Bone {
    AsciiString name;
    int32_t parent = -1;  // -1 for a root
    float offset[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    float position[3] = {0, 0, 0};
    float rotation[4] = {0, 0, 0, 1};              // quaternion x, y, z, w
    float scale[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};  // 3x3, row by row
};

class Skeleton {
public:
    // Takes the bones and makes matrix storage for them.
    void SetBones(std::vector<Bone> bones);
    std::vector<Bone>& GetBones() { return bones_; }
    const std::vector<Bone>& GetBones() const { return bones_; }
    size_t GetBoneCount() const { return bones_.size(); }

    void ComputeLocalMatrices();
    // A parent outside the bones or a chain that loops ends the walk there:
    // the bone keeps what it had gathered, as if under a root.
    void ComputeWorldMatrices();
    int32_t FindBone(const AsciiString& name) const;

    const float* GetLocal(size_t bone) const { return &matrices_[bone * 48]; }
    const float* GetWorld(size_t bone) const { return &matrices_[bone * 48 + 16]; }
    const float* GetFinal(size_t bone) const { return &matrices_[bone * 48 + 32]; }

private:
    std::vector<Bone> bones_;
    std::vector<float> matrices_;  // per bone: local, world, final
};

struct MeshNode {
    AsciiString name;
    float boxMin[3] = {0, 0, 0};
    float boxMax[3] = {0, 0, 0};
    int32_t bone = -1;
};

struct BoundingBox {
    float min[3];
    float max[3];
};

class Mesh : public virtual RefCountedBase {
public:
    Mesh(SharedParameterBlock* parent, const AsciiString& name);

    const AsciiString& GetName() const { return name_; }
    virtual void Draw(const float world[16]);
    BoundingBox GetBounds() const;
    void CollectUVWOffsets(const AsciiString& key, const char* parameterName,
                           std::vector<AnimatedValue>& out) {
        parameters_.CollectUVWOffsets(key, parameterName, out);
    }
    // Not owned: the skeleton belongs to the model that holds the mesh.
    void SetSkeleton(const Skeleton* skeleton);
    size_t GetRenderableCount() const { return renderables_.size(); }
    SmartPtr<MeshRenderable> GetRenderable(size_t index) const;

    void SetNodes(const MeshNode* nodes, size_t count);
    const std::vector<MeshNode>& GetNodes() const { return nodes_; }
    void AddRenderable(MeshRenderable* renderable);
    MaterialSlot& AddMaterial(const AsciiString& name, const EffectParameter* descriptions, size_t count) {
        return parameters_.AddMaterial(name, descriptions, count);
    }
    MeshParameters& GetParameters() { return parameters_; }

private:
    AsciiString name_;
    std::vector<MeshNode> nodes_;
    std::vector<SmartPtr<MeshRenderable>> renderables_;
    MeshParameters parameters_;
    const Skeleton* skeleton_ = nullptr;
};

class Model : public virtual RefCountedBase {
public:
    explicit Model(const AsciiString& name) : name_(name) {}

    const AsciiString& GetName() const { return name_; }
    void Draw(const float world[16]);
    void AddMesh(Mesh* mesh);
    size_t GetMeshCount() const { return meshes_.size(); }
    Mesh* GetMesh(size_t index) const { return meshes_[index].Get(); }
    void AttachSkeleton();
    Skeleton& GetSkeleton() { return skeleton_; }

private:
    AsciiString name_;
    std::vector<SmartPtr<Mesh>> meshes_;
    Skeleton skeleton_;
};

// Null when no reader can read the path.
SmartPtr<Model> LoadModel(const AsciiString& path);

}  // namespace Gantry
