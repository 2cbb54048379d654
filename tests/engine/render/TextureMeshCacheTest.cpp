/*
 * Checks how meshes are shared between textures and how a mesh is rebuilt. The first test drives
 * the process-wide cache with fake textures and follows its entry count as they are created and
 * dropped; the second builds a mesh directly and counts its change events. The x of the first
 * vertex tells which texture a mesh was built from.
 */
#include "engine/render/Texture.h"
#include "engine/render/TextureMeshCache.h"

#include <gtest/gtest.h>

namespace {

using namespace Gantry;

// Needs no GL context, since the GL methods do nothing. The constructor fills the inherited
// outline fields that a mesh is built from; withMesh = false leaves them at their defaults.
class MeshTexture : public Texture {
public:
    MeshTexture(uint32_t identity, float x, bool withMesh = true) : m_identity(identity) {
        if (!withMesh) return;
        m_auxPairs = {{x, 0}, {1, 0}, {0, 1}};
        m_auxShorts = {0, 1, 2};
        m_auxValue = 3;
    }
    void Bind() override {}
    void Unbind(int) override {}
    uint32_t GetSourceHash() override { return m_identity; }
    uint32_t GetGLName() const override { return 0; }
    void Release() override {}
    void Restore() override {}

private:
    uint32_t m_identity;
};

TEST(TextureMeshCache, OneEntryPerIdentityAndOnePerNamelessTexture) {
    TextureMeshCache& cache = TextureMeshCache::GetInstance();
    // The cache is a singleton, so entries left by other tests would upset the counts below.
    cache.Clear();
    SmartPtr<Texture> a(new MeshTexture(77, 0.0f)), b(new MeshTexture(77, 0.5f));
    TextureMeshRecord* ra = cache.FindOrCreate(a.Get());
    ASSERT_NE(ra, nullptr);
    EXPECT_EQ(cache.FindOrCreate(b.Get()), ra);  // same identity, first mesh stays
    EXPECT_EQ(ra->GetMesh()->Vertices()[0].x, 0.0f);

    SmartPtr<Texture> m1(new MeshTexture(0, 0.25f)), m2(new MeshTexture(0, 0.75f));
    TextureMeshRecord* r1 = cache.FindOrCreate(m1.Get());
    TextureMeshRecord* r2 = cache.FindOrCreate(m2.Get());
    ASSERT_TRUE(r1 && r2);
    EXPECT_NE(r1, r2);  // identity 0 never shares a mesh
    EXPECT_EQ(r2->GetMesh()->Vertices()[0].x, 0.75f);
    EXPECT_EQ(cache.Count(), 3u);

    m1 = nullptr;  // its entry dies with it
    EXPECT_EQ(cache.Count(), 2u);
    a = nullptr;
    b = nullptr;  // an identity's entry outlives its textures
    EXPECT_EQ(cache.Count(), 2u);
    m2 = nullptr;
    EXPECT_EQ(cache.Count(), 1u);

    // Neither removed nor rebuilt: a later texture of the identity gets the first mesh.
    SmartPtr<Texture> later(new MeshTexture(77, 0.9f));
    // The entry for 77 was made from a, so x stays 0.0 and the 0.9 given here is ignored.
    EXPECT_EQ(cache.FindOrCreate(later.Get()), ra);
    EXPECT_EQ(ra->GetMesh()->Vertices()[0].x, 0.0f);

    // A texture without a mesh gets an entry with no vertices.
    SmartPtr<Texture> plain(new MeshTexture(78, 0.0f, false));
    TextureMeshRecord* empty = cache.FindOrCreate(plain.Get());
    ASSERT_NE(empty, nullptr);
    EXPECT_TRUE(empty->GetMesh()->Vertices().empty());
    ASSERT_NE(empty->GetMesh()->GetPart(), nullptr);
    EXPECT_EQ(empty->GetMesh()->GetPart()->vertexCount, 0);
    EXPECT_EQ(cache.FindOrCreate(plain.Get()), empty);
    cache.Clear();
}

TEST(TextureMesh, BuildMakesOnePartAndFiresOnce) {
    TextureMesh mesh;
    struct Counter {
        int fired = 0;
        void On(TextureMesh*) { ++fired; }
    } counter;
    mesh.ChangedEvent.AddListener(&counter, &Counter::On);
    mesh.Build({}, {}, 0);
    EXPECT_EQ(counter.fired, 1);
    ASSERT_EQ(mesh.PartCount(), 1u);
    EXPECT_EQ(mesh.GetPart()->vertexCount, 0);
    EXPECT_TRUE(mesh.GetPart()->indices.empty());
    // An index past the last part falls back to the first part instead of giving null.
    EXPECT_EQ(mesh.GetPart(7), mesh.GetPart(0));

    // A second Build replaces the part instead of adding one, and fires the event again.
    mesh.Build({0, 1, 2}, {{1, 2}, {3, 4}, {1, 2}}, 9);
    EXPECT_EQ(counter.fired, 2);
    EXPECT_EQ(mesh.PartCount(), 1u);
    uint16_t index = 0;
    ASSERT_TRUE(mesh.FindVertex({1, 2}, &index));
    EXPECT_EQ(index, 2);  // the last of equal vertices
    EXPECT_FALSE(mesh.FindVertex({5, 5}, &index));
    EXPECT_EQ(mesh.GetPart()->meshValue, 9);
    EXPECT_EQ(mesh.GetPart()->vertexCount, 3);
    // The counter is declared after the mesh and so destroyed before it; detaching leaves the mesh
    // no listener that points at a dead object.
    mesh.ChangedEvent.RemoveListener(&counter, &Counter::On);
}

}  // namespace
