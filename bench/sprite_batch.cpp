// 10,000 textured sprites from one atlas per frame on the GL device in use
// (llvmpipe on CI): through the sprite batch, through SDL2's GLES2 renderer,
// and as one prebuilt vertex buffer drawn with a single glDrawArrays (the
// limit). Each frame ends with a one-pixel read back so that the GPU work is
// part of the measurement; times are wall-clock, since llvmpipe renders on
// threads of its own.
//
// Each side runs in a process of its own: what one side leaves behind (the
// allocator's heap, the driver's caches) must not speed up or slow down the
// next. Without arguments the program starts itself once per side, the sides
// taking turns for --rounds=N rounds (3 by default), and prints the median
// time of each side and the median of the per-round ratios. --side=batch,
// --side=sdl2 or --side=bare runs one side in this process (Google Benchmark's
// own flags apply); a --benchmark_filter also runs in this process.
#include "bench/BenchRenderer.h"
#include "engine/core/io/FileSystem.h"
#include "engine/core/io/StdioFileSource.h"
#include "engine/core/text/HashName.h"
#include "engine/render/Matrix4.h"
#include "engine/render/MemoryBlockTextureSource.h"
#include "engine/render/RenderDeviceGLES.h"
#include "engine/render/ShaderManager.h"
#include "engine/render/SpriteBatch.h"

#include <GLES2/gl2.h>
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// The batch's capacity, the bare draw's vertex count and the items-per-second figures all derive
// from this number, so the three sides keep drawing the same amount.
constexpr int kSprites = 10000;
constexpr int kSurface = 512;
constexpr int kAtlas = 256;
// The 4 x 4 layout is also written out as plain 4s and a 16 in Sprites, AtlasPixels, CellUV and
// the SDL2 source rectangle; a different cell or atlas size needs those changed too.
constexpr int kCell = 64;  // 4 x 4 images in the atlas
constexpr int kSpriteSize = 8;

// x and y are the sprite's centre in surface pixels: the bare and SDL2 sides subtract half of
// kSpriteSize to get the corner. Sprites near an edge are therefore partly cut off.
struct Sprite {
    float x, y;
    int cell;
};

// Built once from a fixed seed, so every side draws the same list although each runs in its own
// process. The generator relies on unsigned 32-bit wrap-around, and the braces fix the order of
// the calls as x, y, cell: the first step gives 87628868, so the first x is 87628868 % 512 = 68.
const std::vector<Sprite>& Sprites() {
    static std::vector<Sprite> sprites = [] {
        std::vector<Sprite> s;
        uint32_t seed = 12345;
        auto next = [&seed] { return seed = seed * 1664525u + 1013904223u; };
        for (int i = 0; i < kSprites; ++i) {
            s.push_back({float(next() % kSurface), float(next() % kSurface), int(next() % 16)});
        }
        return s;
    }();
    return sprites;
}

// RGBA atlas: each cell a colour with a transparent border.
const std::vector<uint8_t>& AtlasPixels() {
    static std::vector<uint8_t> px = [] {
        std::vector<uint8_t> p(size_t(kAtlas) * kAtlas * 4);
        for (int y = 0; y < kAtlas; ++y) {
            for (int x = 0; x < kAtlas; ++x) {
                // Cells are numbered row by row: the texel at x = 70, y = 130 lies in column 1 of
                // row 2, cell 2 * 4 + 1 = 9. The highest cell, 15, gives a red of 240, which still
                // fits a byte.
                const int cell = (y / kCell) * 4 + x / kCell;
                // Transparent are the first four columns and the first four rows of each cell, so
                // blending has an effect on every sprite's pixels.
                const bool border = x % kCell < 4 || y % kCell < 4;
                uint8_t* o = &p[(size_t(y) * kAtlas + x) * 4];
                o[0] = uint8_t(cell * 16), o[1] = uint8_t(255 - cell * 16), o[2] = uint8_t(x),
                o[3] = border ? 0 : 255;
            }
        }
        return p;
    }();
    return px;
}

// Column and row are worked out in integers before the division. Cell 6 is column 2, row 1: u runs
// from 128/256 = 0.5 to 0.75 and v from 64/256 = 0.25 to 0.5.
void CellUV(int cell, float* u0, float* v0, float* u1, float* v1) {
    *u0 = float(cell % 4 * kCell) / kAtlas;
    *v0 = float(cell / 4 * kCell) / kAtlas;
    *u1 = *u0 + float(kCell) / kAtlas;
    *v1 = *v0 + float(kCell) / kAtlas;
}

// Our own EGL context on Mesa's surfaceless platform.
BenchEglContext& Egl() {
    static BenchEglContext egl(kSurface, kSurface);
    return egl;
}

// ok stays false unless the renderer started and the atlas has a GL texture; the engine benchmarks
// must check it before they touch atlas.
struct EngineState {
    bool ok = false;
    Gantry::SmartPtr<Gantry::Texture> atlas;
};

// Runs its setup on the first call and keeps the result, a failure included, so later calls do not
// try again. The atlas pixels live in a static of their own, which keeps the pointer given to the
// texture source valid.
EngineState& Engine() {
    static EngineState state = [] {
        EngineState s;
        if (!StartBenchRenderer(Egl(), kSurface, kSurface)) return s;
        Gantry::TextureFormat f;
        f.pixelFormat = Gantry::PixelFormats::kRGBA8888;
        f.width = f.height = kAtlas;
        Gantry::SmartPtr<Gantry::TextureSource> src(
            new Gantry::MemoryBlockTextureSource(f, AtlasPixels().data(), AtlasPixels().size()));
        s.atlas = Gantry::Texture2D::Create(src.Get(), 0, 1);
        // The first capacity matches the benchmark, which puts all its sprites on layer 0 before a
        // single flush.
        const int capacities[2] = {kSprites, 16};
        Gantry::SpriteBatch::GetInstance().Init(2, capacities);
        s.ok = s.atlas && s.atlas->GetGLName() != 0;
        return s;
    }();
    return state;
}

// Reading into client memory cannot return before the pixel's final value is known, which makes
// the caller wait for the drawing queued before it. Needs the context to be current.
void ReadOnePixel() {
    uint8_t px[4];
    glReadPixels(0, 0, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, px);
    benchmark::DoNotOptimize(px[0]);
}

void BM_SpriteBatch(benchmark::State& state) {
    EngineState& engine = Engine();
    // The setup has to come first; the context is then made current again for this thread, as the
    // read back below calls GL directly.
    if (!engine.ok || !Egl().MakeCurrent()) {
        state.SkipWithError("no GL context or shaders");
        return;
    }
    Gantry::RenderDevice& device = Gantry::RenderDevice::GetInstance();
    Gantry::SpriteBatch& batch = Gantry::SpriteBatch::GetInstance();
    float ortho[16];
    Gantry::BuildOrthoMatrix(kSurface, 0, 0, kSurface, -1, 1, ortho);
    for (auto _ : state) {
        device.BeginFrame();
        device.SetDepthTestEnabled(0);
        device.SetDepthWrite(0);
        batch.Begin();
        batch.SetLayerTransform(0, ortho);
        batch.SetCurrentLayer(0);
        for (const Sprite& s : Sprites()) {
            float u0, v0, u1, v1;
            CellUV(s.cell, &u0, &v0, &u1, &v1);
            // v1 goes in as vt and v0 as vb. The bare side's quads put v0 on the y + h edge and v1
            // on the y - h edge; a change to the orientation here has to be matched there.
            batch.AddSprite({.texture = engine.atlas.Get(),
                             .x = s.x,
                             .y = s.y,
                             .width = kSpriteSize,
                             .height = kSpriteSize,
                             .ul = u0,
                             .ur = u1,
                             .vt = v1,
                             .vb = v0,
                             .blendMode = Gantry::kBlendAlways});
        }
        batch.Flush(Gantry::kFlushInSubmissionOrder, nullptr);
        device.FinishFrame();
        device.EndFrame();
        ReadOnePixel();
    }
    // Read once after the loop, so this is what the batch reports then, not a sum made here over
    // the iterations.
    state.counters["draw_calls"] = batch.GetDrawCallCount();
    state.SetItemsProcessed(state.iterations() * kSprites);
}
BENCHMARK(BM_SpriteBatch)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();

void BM_BareDrawArrays(benchmark::State& state) {
    EngineState& engine = Engine();
    if (!engine.ok || !Egl().MakeCurrent()) {
        state.SkipWithError("no GL context or shaders");
        return;
    }
    // The same quads, built once into a vertex buffer.
    std::vector<float> v;
    for (const Sprite& s : Sprites()) {
        float u0, v0, u1, v1;
        CellUV(s.cell, &u0, &v0, &u1, &v1);
        const float h = kSpriteSize / 2.0f;
        // Two triangles that share the diagonal from (x - h, y - h) to (x + h, y + h), both wound
        // the same way. Each vertex is three position floats and two texture floats; a sprite at x
        // = 68 spans 64 to 72.
        const float quad[6][5] = {{s.x - h, s.y + h, 0, u0, v0}, {s.x - h, s.y - h, 0, u0, v1},
                                  {s.x + h, s.y + h, 0, u1, v0}, {s.x + h, s.y + h, 0, u1, v0},
                                  {s.x - h, s.y - h, 0, u0, v1}, {s.x + h, s.y - h, 0, u1, v1}};
        for (const auto& q : quad) v.insert(v.end(), q, q + 5);
    }
    GLuint buffer = 0;
    glGenBuffers(1, &buffer);
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    // 10,000 sprites of 6 vertices and 5 floats make 300,000 floats, 1.2 MB, uploaded before
    // timing starts.
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(v.size() * sizeof(float)), v.data(), GL_STATIC_DRAW);
    Gantry::ShaderManager& sm = Gantry::ShaderManager::GetInstance();
    float ortho[16], identity[16];
    Gantry::BuildOrthoMatrix(kSurface, 0, 0, kSurface, -1, 1, ortho);
    Gantry::Matrix4::Identity(identity);
    sm.SetProjectionMatrix(ortho);
    sm.SetViewMatrix(identity);
    sm.SetWorldMatrix(identity);
    sm.ReleaseCurrentProgram();
    sm.UseProgram(3);
    Gantry::ShaderProgram* p = sm.GetCurrentProgram();
    // The locations are asked of the current program, so it has to be selected first. With a
    // buffer bound to GL_ARRAY_BUFFER the last argument is an offset into it, not an address:
    // positions start at 0, and 20 bytes is one vertex of five floats.
    glVertexAttribPointer(GLuint(p->GetLocation(Gantry::ShaderProgram::kPosition)), 3, GL_FLOAT, GL_FALSE, 20,
                          nullptr);
    // The texture coordinates follow three position floats, hence 12 bytes in.
    glVertexAttribPointer(GLuint(p->GetLocation(Gantry::ShaderProgram::kUV)), 2, GL_FLOAT, GL_FALSE, 20,
                          reinterpret_cast<const void*>(12));
    // Nothing in the loop changes this state, so it is set once and the timed part is only the
    // clear, the draw and the read back.
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDisable(GL_DEPTH_TEST);
    glBindTexture(GL_TEXTURE_2D, engine.atlas->GetGLName());
    for (auto _ : state) {
        glClear(GL_COLOR_BUFFER_BIT);
        glDrawArrays(GL_TRIANGLES, 0, kSprites * 6);
        ReadOnePixel();
    }
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glDeleteBuffers(1, &buffer);
    sm.ReleaseCurrentProgram();
    // Blending, depth test and texture binding were changed above by direct GL calls, behind the
    // engine's back. Resetting the cache keeps a benchmark that runs later in this process from
    // relying on outdated values.
    Gantry::RenderDeviceGLES::ResetStateCache();
    glDisable(GL_BLEND);
    state.SetItemsProcessed(state.iterations() * kSprites);
}
BENCHMARK(BM_BareDrawArrays)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();

void BM_SDL2Renderer(benchmark::State& state) {
    // Both hints are read when something is created, the driver by SDL_CreateRenderer and the
    // scale quality by the texture, so they have to be set before either.
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, "opengles2");
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "1");  // linear, as the engine's textures sample
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        state.SkipWithError(SDL_GetError());
        return;
    }
    SDL_Window* window = SDL_CreateWindow("bench", 0, 0, kSurface, kSurface, SDL_WINDOW_OPENGL);
    SDL_Renderer* renderer = window ? SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED) : nullptr;
    if (renderer == nullptr) {
        // The message is fetched before the window is destroyed, since a later SDL call may
        // replace it.
        state.SkipWithError(SDL_GetError());
        if (window) SDL_DestroyWindow(window);
        return;
    }
    // ABGR8888 names a packed 32-bit value; on a little-endian machine its bytes lie in memory as
    // R, G, B, A, the order AtlasPixels writes.
    SDL_Texture* atlas =
        SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ABGR8888, SDL_TEXTUREACCESS_STATIC, kAtlas, kAtlas);
    SDL_UpdateTexture(atlas, nullptr, AtlasPixels().data(), kAtlas * 4);
    SDL_SetTextureBlendMode(atlas, SDL_BLENDMODE_BLEND);
    for (auto _ : state) {
        SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
        SDL_RenderClear(renderer);
        for (const Sprite& s : Sprites()) {
            // SDL takes the source in texels, not in 0 to 1: cell 6 becomes x = 128, y = 64, 64 by
            // 64.
            const SDL_Rect src{s.cell % 4 * kCell, s.cell / 4 * kCell, kCell, kCell};
            const SDL_FRect dst{s.x - kSpriteSize / 2.0f, s.y - kSpriteSize / 2.0f, float(kSpriteSize),
                                float(kSpriteSize)};
            SDL_RenderCopyF(renderer, atlas, &src, &dst);
        }
        uint32_t px = 0;
        const SDL_Rect one{0, 0, 1, 1};
        // SDL may hold render commands in a queue; reading pixels flushes it and waits for the
        // result. No present call is made, so this is what brings the frame's drawing into the
        // measured time.
        SDL_RenderReadPixels(renderer, &one, SDL_PIXELFORMAT_ABGR8888, &px, 4);
        benchmark::DoNotOptimize(px);
    }
    // The texture goes first because destroying the renderer frees its textures as well.
    SDL_DestroyTexture(atlas);
    SDL_DestroyRenderer(renderer);
    SDL_DestroyWindow(window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    state.SetItemsProcessed(state.iterations() * kSprites);
}
BENCHMARK(BM_SDL2Renderer)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();

// name is the value accepted by --side; benchmark is the registered function name from which main
// builds the filter.
struct Side {
    const char* name;
    const char* benchmark;
};
// The order matters: RunSidesInTurn takes index 0 as the batch, 1 as SDL2 and 2 as the bare draw
// when it forms the ratios.
constexpr Side kSides[] = {
    {"batch", "BM_SpriteBatch"}, {"sdl2", "BM_SDL2Renderer"}, {"bare", "BM_BareDrawArrays"}};

const Side* FindSide(const char* name) {
    for (const Side& side : kSides) {
        if (std::strcmp(side.name, name) == 0) return &side;
    }
    return nullptr;
}

// Runs one side in a child process of this program; its JSON report goes to
// `out`. The child's own console report is passed through.
bool RunSideInChild(const Side& side, const std::vector<std::string>& extra, const std::string& out) {
    // Parent and child share the same output, so pending text is written out now to appear ahead
    // of the child's report.
    std::fflush(nullptr);
    const pid_t pid = fork();
    if (pid < 0) return false;
    if (pid == 0) {
        // /proc/self/exe is resolved in the child, which after the fork is still this program.
        // Passing --side makes the new process run one benchmark instead of starting children
        // again.
        std::vector<std::string> args = {"/proc/self/exe", std::string("--side=") + side.name,
                                         "--benchmark_out=" + out, "--benchmark_out_format=json"};
        args.insert(args.end(), extra.begin(), extra.end());
        std::vector<char*> argv;
        // These pointers reach into the strings of args, which must not change from here on; execv
        // also needs the closing null.
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        // Reached only when execv fails. _exit skips the exit handlers and buffers copied from the
        // parent, and the non-zero status makes the parent count the run as failed.
        _exit(127);
    }
    int status = 0;
    return waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// The "real_time" of the first benchmark in a JSON report (milliseconds, as
// the benchmarks are registered), or a negative value.
double ReadRealTime(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    const std::string json = text.str();
    // A benchmark skipped with an error still lets its process exit with 0, so the failure shows
    // only in the report. A file that cannot be read gives an empty text and ends in the -1 below.
    if (json.find("\"error_occurred\": true") != std::string::npos) return -1.0;
    const size_t at = json.find("\"real_time\":");
    if (at == std::string::npos) return -1.0;
    return std::strtod(json.c_str() + at + std::strlen("\"real_time\":"), nullptr);
}

// Takes a copy because sorting reorders it. An even count averages the middle two: 4, 1, 3, 2
// gives 2.5. An empty list gives -1.
double Median(std::vector<double> v) {
    if (v.empty()) return -1.0;
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 == 1 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2.0;
}

// Taking turns spreads slow changes in the machine's speed over all sides, and a ratio is formed
// only within a round, from runs close in time.
int RunSidesInTurn(int rounds, const std::vector<std::string>& extra) {
    char pattern[] = "/tmp/bench_sprite_batch_XXXXXX";
    // mkstemp fills in the X's in place, so the pattern has to be a writable array. The descriptor
    // is not needed, as each child opens the file by name and overwrites the previous report.
    const int fd = mkstemp(pattern);
    if (fd < 0) return 1;
    close(fd);
    const std::string out = pattern;
    std::vector<std::vector<double>> times(std::size(kSides));
    std::vector<double> batchOverSdl, batchOverBare;
    for (int round = 0; round < rounds; ++round) {
        // Starts at -1 in every round, so a failed side is left out instead of reusing an earlier
        // time, and the report is read only after a child that succeeded.
        std::vector<double> t(std::size(kSides), -1.0);
        for (size_t i = 0; i < std::size(kSides); ++i) {
            if (RunSideInChild(kSides[i], extra, out)) t[i] = ReadRealTime(out);
            if (t[i] > 0) times[i].push_back(t[i]);
        }
        // The other side's time over the batch's: 6 ms against 4 ms gives 1.5, so above 1 the
        // batch is faster.
        if (t[0] > 0 && t[1] > 0) batchOverSdl.push_back(t[1] / t[0]);
        if (t[0] > 0 && t[2] > 0) batchOverBare.push_back(t[2] / t[0]);
    }
    unlink(out.c_str());
    std::printf("\n%d rounds, each side in a process of its own (median ms per frame):\n", rounds);
    for (size_t i = 0; i < std::size(kSides); ++i) {
        std::printf("  %-6s %8.2f ms (%zu runs)\n", kSides[i].name, Median(times[i]), times[i].size());
    }
    std::printf("  speed of the batch against SDL2's renderer: %.2fx (median of the rounds' ratios)\n",
                Median(batchOverSdl));
    std::printf("  speed of the batch against the bare draw:   %.2fx\n", Median(batchOverBare));
    // Only the lack of any batch and SDL2 pair fails the program; failed bare runs show just in
    // the run count and in a ratio of -1.00 when none is left.
    return batchOverSdl.empty() ? 1 : 0;
}

}  // namespace

int main(int argc, char** argv) {
    // The 0 keeps a value the user has already set. It is done before any SDL call, and the child
    // processes inherit it.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    const Side* side = nullptr;
    bool filtered = false;
    int rounds = 3;
    std::vector<std::string> extra;  // flags handed on to each side's process
    std::vector<char*> args = {argv[0]};
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a.rfind("--side=", 0) == 0) {
            side = FindSide(a.c_str() + 7);
            if (side == nullptr) {
                std::fprintf(stderr, "unknown side %s (batch, sdl2 or bare)\n", a.c_str() + 7);
                return 2;
            }
        } else if (a.rfind("--rounds=", 0) == 0) {
            // atoi gives 0 for text that is not a number, so such a value, like zero or a negative
            // one, ends up as one round.
            rounds = std::max(1, std::atoi(a.c_str() + 9));
        } else {
            // Other flags go into both lists because it is not known until the loop ends whether
            // this process runs the benchmarks or hands them on.
            if (a.rfind("--benchmark_filter=", 0) == 0) filtered = true;
            extra.push_back(a);
            args.push_back(argv[i]);
        }
    }
    if (side == nullptr && !filtered) return RunSidesInTurn(rounds, extra);
    // The slash after the name matches because MinTime and UseRealTime append their own parts to a
    // registered name; a benchmark registered without such a suffix would not be found. The string
    // must outlive Initialize, since args only points to it.
    std::string filter = side != nullptr ? std::string("--benchmark_filter=^") + side->benchmark + "/" : "";
    // Added last, so it takes precedence over a filter given along with --side.
    if (side != nullptr) args.push_back(filter.data());
    int count = static_cast<int>(args.size());
    // Initialize removes the flags it knows and lowers count; whatever remains is reported as
    // unknown and ends the program.
    benchmark::Initialize(&count, args.data());
    if (benchmark::ReportUnrecognizedArguments(count, args.data())) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
