// A 200-character text block with stroke and shadow in DejaVu Sans (size 24,
// font scale 2) drawn every frame on the GL device in use (llvmpipe on CI):
// through the glyph atlas and the sprite batch, against SDL2_ttf rendering
// the same outlined text into a surface that is uploaded and drawn each
// frame. Each frame ends with a one-pixel read back so that the GPU work is
// measured too; times are wall-clock. The cold first build (layout, glyph
// rendering into the atlas, first upload) is measured on its own.
#include "bench/BenchRenderer.h"
#include "engine/core/io/FileSystem.h"
#include "engine/core/io/StdioFileSource.h"
#include "engine/core/text/HashName.h"
#include "engine/render/Matrix4.h"
#include "engine/render/MatrixStack.h"
#include "engine/render/RenderDeviceGLES.h"
#include "engine/render/ShaderManager.h"
#include "engine/render/SpriteBatch.h"
#include "engine/render/TextBlock.h"

#include <GLES2/gl2.h>
#include <SDL.h>
#include <SDL_ttf.h>
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

// Measures how long a block of text takes to draw by three routes: built from nothing, redrawn
// from a warm atlas, and rendered anew by SDL2_ttf. Each benchmark begins with StartEngine, which
// sets up one GL context, renderer, font source and sprite batch for the whole process. The
// engine's two share MakeBlock and DrawFrame, while the SDL one issues raw GL calls and so has to
// put the engine's state back in order before it ends.
constexpr int kSurface = 1024;
constexpr const char* kFontDir = "/usr/share/fonts/truetype/dejavu";

// The phrase is 74 characters, so three copies make 222 and the cut to 200 falls inside a word. It
// is plain ASCII, so bytes equal characters and the cut cannot split one.
std::string Text200() {
    static const char* words = "The band rehearses a new song in the studio while the crowd waits outside ";
    std::string s;
    while (s.size() < 200) s += words;
    s.resize(200);
    return s;
}

BenchEglContext& Egl() {
    static BenchEglContext egl(kSurface, kSurface);
    return egl;
}

bool g_engineReady = false;

bool StartEngine() {
    // The static runs its lambda once, on the first call; a failure is kept too, so later
    // benchmarks are skipped without a second try.
    static bool started = [] {
        if (!StartBenchRenderer(Egl(), kSurface, kSurface)) return false;
        auto* fonts = new Gantry::StdioFileSource;
        fonts->SetBasePath(kFontDir, true);
        Gantry::FileSystem::GetInstance().AddSource(fonts, Gantry::HashName("fonts"), 7);
        const int capacities[2] = {4096, 16};
        Gantry::SpriteBatch::GetInstance().Init(2, capacities);
        return Gantry::FontManager::GetInstance().Init(2.0f, 1.0f, 1, false);
    }();
    g_engineReady = started;
    return started;
}

std::unique_ptr<Gantry::TextBlock> MakeBlock() {
    Gantry::Font* font = Gantry::FontManager::GetInstance().GetOrCreateFont("DejaVuSans.ttf");
    auto block = std::make_unique<Gantry::TextBlock>(font, 24, 900, 600, 0, 0, 0);
    block->SetText(Text200().c_str());
    block->SetStroke(2, Gantry::Colour(20, 20, 20, 255));
    block->SetShadow(3, Gantry::Colour(0, 0, 0, 160), Gantry::Vector3{3, -3, 0}, 0);
    block->SetColour(Gantry::Colour(255, 220, 80, 255), false);
    block->SetPosition(Gantry::Vector3{40, 980, 0}, false);
    return block;
}

// The block has to be drawn between the batch's Begin and Flush, and with depth testing off the
// order of submission decides what lies on top.
void DrawFrame(Gantry::TextBlock& block, const float* ortho) {
    Gantry::RenderDevice& device = Gantry::RenderDevice::GetInstance();
    Gantry::SpriteBatch& batch = Gantry::SpriteBatch::GetInstance();
    device.BeginFrame();
    device.SetDepthTestEnabled(0);
    device.SetDepthWrite(0);
    batch.Begin();
    batch.SetLayerTransform(0, ortho);
    batch.SetCurrentLayer(0);
    block.Draw(1, 1, 0, false);
    batch.Flush(Gantry::kFlushInSubmissionOrder, nullptr);
    device.FinishFrame();
    device.EndFrame();
}

void ReadOnePixel() {
    uint8_t px[4];
    glReadPixels(0, 0, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, px);
    benchmark::DoNotOptimize(px[0]);
}

void BM_TextBlockColdBuild(benchmark::State& state) {
    if (!StartEngine()) {
        state.SkipWithError("no GL context, shaders or FreeType");
        return;
    }
    float ortho[16];
    Gantry::BuildOrthoMatrix(kSurface, 0, 0, kSurface, -1, 1, ortho);
    for (auto _ : state) {
        // The last round's block is already destroyed here, so none of this loop's blocks still
        // refers to the glyphs being thrown away.
        Gantry::FontManager::GetInstance().ResetGlyphCache();  // an empty atlas every time
        std::unique_ptr<Gantry::TextBlock> block = MakeBlock();
        DrawFrame(*block, ortho);
        ReadOnePixel();
    }
}
BENCHMARK(BM_TextBlockColdBuild)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();

void BM_TextBlockRedraw(benchmark::State& state) {
    if (!StartEngine()) {
        state.SkipWithError("no GL context, shaders or FreeType");
        return;
    }
    float ortho[16];
    Gantry::BuildOrthoMatrix(kSurface, 0, 0, kSurface, -1, 1, ortho);
    std::unique_ptr<Gantry::TextBlock> block = MakeBlock();
    // One untimed draw pays for layout, glyphs and the first upload, so the loop measures only the
    // warm path.
    DrawFrame(*block, ortho);
    for (auto _ : state) {
        DrawFrame(*block, ortho);
        ReadOnePixel();
    }
    state.counters["lines"] = double(block->GetLineCount());
    state.counters["draw_calls"] = Gantry::SpriteBatch::GetInstance().GetDrawCallCount();
}
BENCHMARK(BM_TextBlockRedraw)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();

// SDL2_ttf: outline pass and fill pass blended into one surface, uploaded as
// a texture and drawn as one quad every frame.
void BM_SdlTtfRenderAndUpload(benchmark::State& state) {
    if (!StartEngine() || TTF_Init() != 0) {
        state.SkipWithError("no GL context or SDL2_ttf");
        return;
    }
    const std::string path = std::string(kFontDir) + "/DejaVuSans.ttf";
    // Size 24 points at 100 dpi, scale 2: the pixel size the engine rasterises at.
    const int pixelSize = 24 * 2 * 100 / 72;
    // The outline is a setting of the font handle, so fill and outline each need their own.
    TTF_Font* fill = TTF_OpenFont(path.c_str(), pixelSize);
    TTF_Font* outline = TTF_OpenFont(path.c_str(), pixelSize);
    if (fill == nullptr || outline == nullptr) {
        state.SkipWithError(TTF_GetError());
        return;
    }
    TTF_SetFontOutline(outline, 2 * 2);
    const std::string text = Text200();
    Gantry::ShaderManager& sm = Gantry::ShaderManager::GetInstance();
    GLuint texture = 0;
    glGenTextures(1, &texture);
    const SDL_Color yellow{255, 220, 80, 255}, dark{20, 20, 20, 255};
    for (auto _ : state) {
        // 1800 is the block's width of 900 at scale 2. The fill's limit is 8 less, for the 4
        // pixels of outline on either side, to help both passes wrap at the same words.
        SDL_Surface* back = TTF_RenderUTF8_Blended_Wrapped(outline, text.c_str(), dark, 1800);
        SDL_Surface* front = TTF_RenderUTF8_Blended_Wrapped(fill, text.c_str(), yellow, 1800 - 8);
        // ABGR8888 words lie in memory as R, G, B, A on a little-endian machine, the order in
        // which GL_RGBA with unsigned bytes reads them.
        SDL_Surface* rgba = SDL_ConvertSurfaceFormat(back, SDL_PIXELFORMAT_ABGR8888, 0);
        // Moves the fill in by the outline's 4 pixels, so that it sits centred inside the dark
        // letters.
        SDL_Rect at{4, 4, 0, 0};
        SDL_BlitSurface(front, nullptr, rgba, &at);
        glBindTexture(GL_TEXTURE_2D, texture);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        // Core OpenGL ES 2 samples a texture whose sides are not powers of two only with edge
        // clamping and no mipmaps; otherwise it reads as black.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, rgba->w, rgba->h, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba->pixels);
        const float w = float(rgba->w) / 2.0f, h = float(rgba->h) / 2.0f;  // drawn at size 1
        // Each corner is x, y, z, u, v: five floats, or the 20 bytes given as stride below. The
        // surface's first row is its top, so v is 0 at y 980 and 1 at 980 - h.
        const float quad[4][5] = {
            {40, 980, 0, 0, 0}, {40, 980 - h, 0, 0, 1}, {40 + w, 980, 0, 1, 0}, {40 + w, 980 - h, 0, 1, 1}};
        float ortho[16], identity[16];
        Gantry::BuildOrthoMatrix(kSurface, 0, 0, kSurface, -1, 1, ortho);
        Gantry::Matrix4::Identity(identity);
        glClear(GL_COLOR_BUFFER_BIT);
        sm.SetProjectionMatrix(ortho);
        sm.SetViewMatrix(identity);
        sm.SetWorldMatrix(identity);
        sm.ReleaseCurrentProgram();
        sm.UseProgram(3);
        Gantry::ShaderProgram* p = sm.GetCurrentProgram();
        // With no buffer bound, the attribute pointers are read as addresses within quad; with one
        // bound they would be taken as offsets into it.
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        glVertexAttribPointer(GLuint(p->GetLocation(Gantry::ShaderProgram::kPosition)), 3, GL_FLOAT, GL_FALSE,
                              20, &quad[0][0]);
        glVertexAttribPointer(GLuint(p->GetLocation(Gantry::ShaderProgram::kUV)), 2, GL_FLOAT, GL_FALSE, 20,
                              &quad[0][3]);
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glDisable(GL_DEPTH_TEST);
        glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
        ReadOnePixel();
        SDL_FreeSurface(rgba);
        SDL_FreeSurface(front);
        SDL_FreeSurface(back);
    }
    sm.ReleaseCurrentProgram();
    // The raw GL calls above changed bindings and blending behind the engine's back, so its cached
    // state is dropped before another benchmark relies on it.
    Gantry::RenderDeviceGLES::ResetStateCache();
    glDisable(GL_BLEND);
    glDeleteTextures(1, &texture);
    TTF_CloseFont(fill);
    TTF_CloseFont(outline);
    TTF_Quit();
}
BENCHMARK(BM_SdlTtfRenderAndUpload)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
