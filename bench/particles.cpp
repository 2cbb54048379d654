// Particle frames (update and draw of the four layers, 2,000 live particles)
// against the limit: one glDrawElements of the same 2,000 quads from one
// prebuilt buffer. Also the load of a 20,000-vertex ".binmodel".
// Each frame ends with glFinish so the GPU work is inside the timing.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <new>
#include <vector>

#include <GLES2/gl2.h>

#include "bench/BenchRenderer.h"
#include "engine/render/Matrix4.h"
#include "engine/render/model/BinaryModelReader.h"
#include "engine/render/particlekit/ParticleKit.h"
#include "engine/render/particlekit/PtcFormat.h"
#include "engine/render/particles/ParticleSystem.h"

namespace {

// Raised by the replaced operator new at the end of the file. It counts allocations from any
// thread in the process, so a reader must take the difference around the code of interest.
std::atomic<uint64_t> g_allocations{0};

constexpr int kSize = 256;
// One emitter per layer with kPerLayer particles gives 4 * 500 = 2,000 quads.
constexpr int kLayers = 4;
constexpr int kPerLayer = 500;

using namespace Gantry;

// The function-local statics set up GL once for the process, the context before the renderer that
// needs it. A failed start is remembered and not tried again, so the later benchmarks skip as
// well.
bool Start() {
    static BenchEglContext egl(kSize, kSize);
    static bool ok = StartBenchRenderer(egl, kSize, kSize);
    return ok;
}

std::vector<uint8_t> BenchEffects() {
    PtcFile file;
    // The 64 bytes are 4 * 4 pixels at 4 bytes each, all 255.
    file.images.push_back({"dot", 4, 4, std::vector<uint8_t>(64, 255)});
    PtcEmitter e;
    e.name = "bench";
    e.rate = 5000;
    e.lifetime = 1000;
    // This cap, not the rate, fixes the particle count once a layer is full, which keeps the work
    // per frame steady.
    e.maxParticles = kPerLayer;
    e.speedMin = 0;
    e.speedMax = 20;
    e.spread = 360;
    e.sizeStart = e.sizeEnd = 4;
    file.emitters.push_back(e);
    return WritePtc(file);
}

// Built on the first call and shared by both particle benchmarks, so they see the same emitters.
// It is kept until the process ends; the callers run Start() first.
ParticleSystem* System() {
    static ParticleSystem* system = [] {
        const std::string dir = std::filesystem::temp_directory_path().string() + "/tunemoor-bench-particles";
        std::filesystem::create_directories(dir + "/particles");
        const std::vector<uint8_t> bytes = BenchEffects();
        // The stream is a temporary, so it is flushed and closed at the end of this statement,
        // before Load opens the file.
        std::ofstream(dir + "/particles/particles.ptc", std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        auto* source = new StdioFileSource;
        source->SetBasePath(dir.c_str(), true);
        // The source has to be registered before Load, which names the file relative to the
        // source's base path.
        FileSystem::GetInstance().AddSource(source, HashName("base"), 7);
        auto* s = new ParticleSystem(64);
        s->Load("particles/particles.ptc", ParticleLoadOptions());
        for (int layer = 0; layer < kLayers; ++layer) {
            ParticleEmitter* emitter = s->CreateEmitter(AsciiString("bench"), layer, nullptr);
            const float at[3] = {float(kSize / 2), float(kSize / 2), 0};
            emitter->SetPosition(at);
        }
        // Thirty steps of 0.1 advance the effects by 3 units of time before anything is measured.
        for (int i = 0; i < 30; ++i) s->Update(0.1f);  // every layer full
        return s;
    }();
    return system;
}

void BM_ParticleFrame(benchmark::State& state) {
    if (!Start()) {
        state.SkipWithError("no GL");
        return;
    }
    ParticleSystem* system = System();
    int live = 0;
    // The kit is searched by handle and effect name, and the portion sizes are added up. The
    // "particles" counter thus shows the real load and would reveal layers that are not full.
    for (int handle = 1; handle < 256; ++handle) {
        if (std::strcmp(ParticleKit().GetName(handle), "bench") == 0 &&
            ParticleKit().HasSomethingToDraw(handle) == 1) {
            KitPortion portion;
            ParticleKit().BeginVertices(handle, &portion);
            live += portion.count;
        }
    }
    state.counters["particles"] = double(live);
    float ortho[16];
    BuildOrthoMatrix(0, float(kSize), 0, float(kSize), -1, 1, ortho);
    uint64_t allocations = 0;
    for (auto _ : state) {
        // The counter is read around the update and the four draws but not around glFinish, so
        // allocations made while waiting for the GPU stay out of the figure.
        const uint64_t before = g_allocations.load();
        system->Update(1.0f / 60.0f);
        for (int layer = 0; layer < kLayers; ++layer) system->Render(layer, ortho);
        allocations += g_allocations.load() - before;
        glFinish();
    }
    state.counters["allocs/frame"] = benchmark::Counter(double(allocations) / double(state.iterations()));
}
BENCHMARK(BM_ParticleFrame)->Unit(benchmark::kMicrosecond);

// The quads are collected and uploaded before the loop, so the timing holds one draw call and the
// wait for it, with no simulation or vertex building.
void BM_BareQuads(benchmark::State& state) {
    if (!Start()) {
        state.SkipWithError("no GL");
        return;
    }
    // The very quads the particle frame draws, taken from the kit once.
    ParticleSystem* system = System();
    std::vector<float> vertices;
    std::vector<uint16_t> indices;
    const ParticleKitApi& kit = ParticleKit();
    (void)system;
    for (int handle = 1; handle < 256; ++handle) {
        if (std::strcmp(kit.GetName(handle), "bench") != 0 || kit.HasSomethingToDraw(handle) != 1) continue;
        KitPortion portion;
        kit.BeginVertices(handle, &portion);
        KitParticle particle;
        while (kit.NextParticle(&particle) == kKitDelivered) {
            // A vertex is 9 floats: position, texture coordinates and four ones. After the first
            // quad the array holds 36 floats, so the second starts at vertex 4 with indices 4, 5,
            // 6, 6, 7, 4. The 8,000 vertices of 2,000 quads fit 16-bit indices.
            const uint16_t b = uint16_t(vertices.size() / 9);
            for (const auto& c : particle.corners)
                vertices.insert(vertices.end(), {c.x, c.y, c.z, c.u, c.v, 1, 1, 1, 1});
            indices.insert(indices.end(),
                           {b, uint16_t(b + 1), uint16_t(b + 2), uint16_t(b + 2), uint16_t(b + 3), b});
        }
    }
    state.counters["quads"] = double(indices.size() / 6);
    GLuint buffers[2];
    glGenBuffers(2, buffers);
    glBindBuffer(GL_ARRAY_BUFFER, buffers[0]);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(vertices.size() * 4), vertices.data(), GL_STATIC_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffers[1]);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(indices.size() * 2), indices.data(), GL_STATIC_DRAW);
    ShaderManager& shaders = ShaderManager::GetInstance();
    shaders.UseProgram(0);
    ShaderProgram* program = shaders.GetCurrentProgram();
    const GLsizei stride = 9 * 4;
    // With a buffer bound, the null pointer means offset 0. The 36-byte stride steps over the six
    // floats after the position, which are not set up as attributes here.
    glVertexAttribPointer(GLuint(program->GetLocation(ShaderProgram::kPosition)), 3, GL_FLOAT, GL_FALSE,
                          stride, nullptr);
    for (auto _ : state) {
        glDrawElements(GL_TRIANGLES, GLsizei(indices.size()), GL_UNSIGNED_SHORT, nullptr);
        glFinish();
    }
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    glDeleteBuffers(2, buffers);
    shaders.ReleaseCurrentProgram();
}
BENCHMARK(BM_BareQuads)->Unit(benchmark::kMicrosecond);

// Writes a one-mesh model in memory: header fields, faces, vertices, then a closing zero. The
// order of the calls is the layout of the file, so moving one changes what the reader sees.
std::vector<uint8_t> BigModel(int vertices) {
    std::vector<uint8_t> out;
    auto u32 = [&](uint32_t v) { out.insert(out.end(), (uint8_t*)&v, (uint8_t*)&v + 4); };
    auto f = [&](float v) { out.insert(out.end(), (uint8_t*)&v, (uint8_t*)&v + 4); };
    // Text is its length, its characters and a zero that the length leaves out: "big" takes 4 + 3
    // + 1 = 8 bytes.
    auto text = [&](const char* s) {
        const size_t n = std::strlen(s);
        u32(uint32_t(n));
        out.insert(out.end(), s, s + n);
        out.push_back(0);
    };
    text("CorvaleMesh"), text("Version"), f(1), text("MeshCount"), u32(1), text("Name"), text("big");
    // Integer division: 20,000 vertices give 6,666 faces using vertices 0 to 19,997, and the last
    // two belong to no face.
    const int faces = vertices / 3;
    text("faces"), f(float(faces));
    for (int i = 0; i < faces; ++i) f(float(i * 3)), f(float(i * 3 + 1)), f(float(i * 3 + 2)), f(0);
    text("verts"), f(float(vertices)), f(0);
    // Twelve floats per vertex make 240,000 floats, or 960,000 bytes, for the 20,000 vertices.
    for (int v = 0; v < vertices * 12; ++v) f(float(v % 7));
    u32(0);
    return out;
}

void BM_LoadModel20k(benchmark::State& state) {
    if (!Start()) {
        state.SkipWithError("no GL");
        return;
    }
    const std::vector<uint8_t> bytes = BigModel(20000);
    size_t meshes = 0;
    for (auto _ : state) {
        // The smart pointer goes out of scope in each iteration, so dropping the model is timed
        // with the load. The bytes come from memory, which keeps disk access out.
        SmartPtr<Model> model = ReadBinaryModelBytes(bytes.data(), bytes.size(), AsciiString("big.binmodel"));
        // A failed load gives 0, so the "meshes" counter shows whether the timing was of a real
        // model.
        meshes = model ? model->GetMeshCount() : 0;
        benchmark::DoNotOptimize(model.Get());
    }
    state.counters["meshes"] = double(meshes);
}
BENCHMARK(BM_LoadModel20k)->Unit(benchmark::kMillisecond);

}  // namespace

// Counting replacements of the global allocation functions. GCC pairs the
// free() below with new-expressions it inlines elsewhere and warns; the pair
// is malloc and free, which match.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(size_t size) {
    // Relaxed order is enough because the number guards no other data. The default operator new[]
    // calls this function too, so arrays are counted.
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    // malloc(0) may return null, which would look like a failure here, so a request for zero bytes
    // asks for one.
    if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept {
    std::free(p);
}
// The sized form must be replaced as well, so that memory from malloc goes to free whichever form
// the compiler calls.
void operator delete(void* p, size_t) noexcept {
    std::free(p);
}
#pragma GCC diagnostic pop

BENCHMARK_MAIN();
