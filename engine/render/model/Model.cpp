/*
 * Poses a skeleton, places meshes by its bones and draws a model's meshes in depth order;
 * LoadModel chooses the reader for a path. Local bone matrices must be computed before world ones,
 * and bounds and drawing then read the results. Meshes find their bones by name and keep the
 * index, so they must be attached again when the bones change. Model::Draw sorts by the centre of
 * each mesh's bounds, and Mesh::Draw sets the matrices before its renderables draw.
 */
#include "engine/render/model/Model.h"

#include "engine/core/io/FileSystem.h"
#include "engine/core/io/Path.h"
#include "engine/core/text/CString.h"
#include "engine/render/Matrix4.h"
#include "engine/render/MatrixStack.h"
#include "engine/render/model/BinaryModelReader.h"
#include "engine/render/model/ObjectTreeReader.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <limits>

namespace Gantry {

namespace {

// The empty box is inside out, so the first point replaces both limits.
constexpr float kEmptyBoxMin = 1e38f;
constexpr float kEmptyBoxMax = -1e38f;

// Takes x, y, z, w and builds a matrix for row vectors: a quarter turn about z sends the x axis to
// +y, with r[1] = 1 and r[4] = -1. The input is not normalised, so a quaternion of length 2 also
// scales by 4.
void QuaternionToMatrix(const float q[4], float* r) {
    const float x = q[0], y = q[1], z = q[2], w = q[3];
    Matrix4::Identity(r);
    r[0] = w * w + x * x - y * y - z * z;
    r[1] = 2 * (x * y + z * w);
    r[2] = 2 * (x * z - y * w);
    r[4] = 2 * (x * y - z * w);
    r[5] = w * w - x * x + y * y - z * z;
    r[6] = 2 * (y * z + x * w);
    r[8] = 2 * (x * z + y * w);
    r[9] = 2 * (y * z - x * w);
    r[10] = w * w - x * x - y * y + z * z;
}

// Entries of all model draws in progress; a nested draw stacks above its caller's.
struct DepthEntry {
    Mesh* mesh;
    float depth;
};
// Shared by every model draw, so two threads must not draw models at the same time.
std::vector<DepthEntry>& DepthScratch() {
    static std::vector<DepthEntry> scratch;
    return scratch;
}

}  // namespace

void Skeleton::SetBones(std::vector<Bone> bones) {
    bones_ = std::move(bones);
    // Each bone owns 48 floats: its local matrix at 0, its world matrix at 16 and offset times
    // world at 32. Bone 2 therefore starts at 96, with its world matrix at 112.
    matrices_.assign(bones_.size() * 48, 0.0f);
    for (size_t i = 0; i < bones_.size(); ++i) {
        for (int m = 0; m < 3; ++m) Matrix4::Identity(&matrices_[i * 48 + m * 16]);
    }
}

void Skeleton::ComputeLocalMatrices() {
    for (size_t i = 0; i < bones_.size(); ++i) {
        const Bone& bone = bones_[i];
        float s[16] = {}, r[16], t[16], sr[16];
        const int kScaleSlots[9] = {0, 1, 2, 4, 5, 6, 8, 9, 10};
        for (int k = 0; k < 9; ++k) s[kScaleSlots[k]] = bone.scale[k];
        s[15] = 1;
        QuaternionToMatrix(bone.rotation, r);
        Matrix4::Identity(t);
        t[12] = bone.position[0];
        t[13] = bone.position[1];
        t[14] = bone.position[2];
        // The left operand applies first: scale, then rotation, then translation. The nine scale
        // values fill a full 3x3 block, so they can hold shear too.
        Matrix4::Multiply(s, r, sr);
        Matrix4::Multiply(sr, t, &matrices_[i * 48]);
    }
}

// Each bone multiplies its way up the parent chain using local matrices alone, so bones may be
// stored in any order. ComputeLocalMatrices must have run first.
void Skeleton::ComputeWorldMatrices() {
    const size_t count = bones_.size();
    for (size_t i = 0; i < count; ++i) {
        float* world = &matrices_[i * 48 + 16];
        std::memcpy(world, GetLocal(i), sizeof(float) * 16);
        // A chain can be at most `count` links long; anything longer loops.
        size_t steps = 0;
        for (int32_t parent = bones_[i].parent; parent >= 0; parent = bones_[size_t(parent)].parent) {
            // A parent index past the end finishes the chain like a root. For two bones that name
            // each other, the third step exceeds the count of 2 and stops the walk.
            if (size_t(parent) >= count || ++steps > count) break;
            Matrix4::Multiply(world, GetLocal(size_t(parent)), world);
        }
        Matrix4::Multiply(bones_[i].offset, world, &matrices_[i * 48 + 32]);
    }
}

// Returns the first bone of that name, or -1 when there is none.
int32_t Skeleton::FindBone(const AsciiString& name) const {
    for (size_t i = 0; i < bones_.size(); ++i) {
        if (bones_[i].name.View() == name.View()) return int32_t(i);
    }
    return -1;
}

Mesh::Mesh(SharedParameterBlock* parent, const AsciiString& name) : name_(name), parameters_(parent) {}

void Mesh::SetNodes(const MeshNode* nodes, size_t count) {
    nodes_.assign(nodes, nodes + count);
}

void Mesh::AddRenderable(MeshRenderable* renderable) {
    renderables_.emplace_back(renderable);
}

SmartPtr<MeshRenderable> Mesh::GetRenderable(size_t index) const {
    return index < renderables_.size() ? renderables_[index] : SmartPtr<MeshRenderable>();
}

void Mesh::SetSkeleton(const Skeleton* skeleton) {
    skeleton_ = skeleton;
    for (MeshNode& node : nodes_) node.bone = skeleton_ != nullptr ? skeleton_->FindBone(node.name) : -1;
}

// The box is in model space, before the draw's world matrix. Nodes without a valid bone use the
// identity, and a mesh without nodes returns the inside-out box.
BoundingBox Mesh::GetBounds() const {
    BoundingBox box{{kEmptyBoxMin, kEmptyBoxMin, kEmptyBoxMin}, {kEmptyBoxMax, kEmptyBoxMax, kEmptyBoxMax}};
    float identity[16];
    Matrix4::Identity(identity);
    for (const MeshNode& node : nodes_) {
        const float* m = identity;
        if (skeleton_ != nullptr && node.bone >= 0 && size_t(node.bone) < skeleton_->GetBoneCount())
            m = skeleton_->GetWorld(size_t(node.bone));
        float corners[2][4];
        Matrix4::TransformPoint(node.boxMin[0], node.boxMin[1], node.boxMin[2], m, corners[0]);
        Matrix4::TransformPoint(node.boxMax[0], node.boxMax[1], node.boxMax[2], m, corners[1]);
        // Both corners are tested against both limits, since a bone's rotation can swap which one
        // is lower.
        for (const float* c : corners) {
            for (int k = 0; k < 3; ++k) {
                box.min[k] = std::min(box.min[k], c[k]);
                box.max[k] = std::max(box.max[k], c[k]);
            }
        }
    }
    return box;
}

void Mesh::Draw(const float world[16]) {
    const float* nodeMatrix = nullptr;
    // A node matrix is passed for a mesh with exactly one node and a valid bone; otherwise it
    // stays null.
    if (skeleton_ != nullptr && nodes_.size() == 1 && nodes_[0].bone >= 0 &&
        size_t(nodes_[0].bone) < skeleton_->GetBoneCount())
        nodeMatrix = skeleton_->GetFinal(size_t(nodes_[0].bone));
    MatrixStack& stack = MatrixStack::GetInstance();
    parameters_.SetMatrices(world, nodeMatrix, stack.Current(MatrixStack::kView),
                            stack.Current(MatrixStack::kProjection));
    for (const SmartPtr<MeshRenderable>& renderable : renderables_) renderable->Draw();
}

void Model::AddMesh(Mesh* mesh) {
    if (mesh == nullptr) return;
    meshes_.emplace_back(mesh);
    mesh->SetSkeleton(&skeleton_);
}

void Model::AttachSkeleton() {
    for (const SmartPtr<Mesh>& mesh : meshes_) mesh->SetSkeleton(&skeleton_);
}

// Draws the largest z/w first, which is the farthest under a usual projection. A lone mesh needs
// no sorting and skips the matrix work.
void Model::Draw(const float world[16]) {
    if (meshes_.empty()) return;
    if (meshes_.size() == 1) {
        meshes_[0]->Draw(world);
        return;
    }
    MatrixStack& stack = MatrixStack::GetInstance();
    float wv[16], m[16];
    Matrix4::Multiply(world, stack.Current(MatrixStack::kView), wv);
    Matrix4::Multiply(wv, stack.Current(MatrixStack::kProjection), m);

    std::vector<DepthEntry>& scratch = DepthScratch();
    // Marks where this call's entries begin. If an outer draw holds three entries, a nested one
    // starts at 3 and cuts the list back to 3 when done.
    const size_t base = scratch.size();
    for (const SmartPtr<Mesh>& mesh : meshes_) {
        const BoundingBox box = mesh->GetBounds();
        const float c[3] = {(box.min[0] + box.max[0]) / 2, (box.min[1] + box.max[1]) / 2,
                            (box.min[2] + box.max[2]) / 2};
        // Just the z and w of the projected centre are needed. A mesh without nodes has the centre
        // (1e38 - 1e38) / 2 = 0, so it sorts by its origin.
        const float z = c[0] * m[2] + c[1] * m[6] + c[2] * m[10] + m[14];
        const float w = c[0] * m[3] + c[1] * m[7] + c[2] * m[11] + m[15];
        scratch.push_back({mesh.Get(), z / w});
    }
    // A centre on the eye plane (z = w = 0) has no depth: it is drawn last, and
    // the sort keeps a strict order instead of meeting a NaN it cannot rank.
    auto key = [](float depth) {
        return std::isnan(depth) ? -std::numeric_limits<float>::infinity() : depth;
    };
    // Depths 0.5, NaN and 0.9 are drawn as 0.9, 0.5, NaN. The order of equal depths is not fixed.
    std::sort(scratch.begin() + std::ptrdiff_t(base), scratch.end(),
              [&key](const DepthEntry& a, const DepthEntry& b) { return key(a.depth) > key(b.depth); });
    // Nested draws may grow the scratch: walk it by index.
    for (size_t i = base; i < base + meshes_.size(); ++i) DepthScratch()[i].mesh->Draw(world);
    scratch.resize(base);
}

// The whole path is lower-cased first. "Art/Ship.TXT" is read as an object tree if "art/ship.txt"
// exists; otherwise "art/ship.binmodel" is tried.
SmartPtr<Model> LoadModel(const AsciiString& path) {
    AsciiString normalised = NormalisePath(path.CStr());
    std::string lower = normalised.ToStdString();
    for (char& c : lower) c = char(std::tolower(static_cast<unsigned char>(c)));
    const PathInfo info(lower.c_str());
    const AsciiString extension = info.GetExtension();
    if (extension.View() == std::string_view(".binmodel")) return ReadBinaryModel(AsciiString(lower.c_str()));
    if (FileExists(lower.c_str())) return ReadObjectTreeModel(AsciiString(lower.c_str()));
    AsciiString binary = info.GetWithoutExtension();
    binary.Append(".binmodel");
    return ReadBinaryModel(binary);
}

}  // namespace Gantry
