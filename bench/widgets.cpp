// A screen of 1,000 textured quads and 50 texts, laid out and drawn through
// the widgets each frame on the GL device in use (llvmpipe on CI), against
// the same quads added to the sprite batch directly. "Moving" moves half of
// the quads every frame; "Still" moves none, so it shows what an unchanged
// frame costs beyond its draw, and "StillLayoutOnly" times its layout walk
// alone. Each frame ends with a one-pixel read back;
// times are wall-clock. The texts draw with the renderer's text blocks in
// the sample default font, with the text component's default stroke and
// soft shadow.
#include <GLES2/gl2.h>
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "bench/BenchRenderer.h"
#include "engine/core/io/FileSystem.h"
#include "engine/core/io/StdioFileSource.h"
#include "engine/core/text/HashName.h"
#include "engine/render/Font.h"
#include "engine/render/Matrix4.h"
#include "engine/render/MemoryBlockTextureSource.h"
#include "engine/render/RenderDevice.h"
#include "engine/render/ShaderManager.h"
#include "engine/render/SpriteBatch.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/ui/UIManager.h"
#include "engine/ui/components/ComponentTexture.h"
#include "engine/ui/components/WidgetRegistration.h"

namespace {

// Draws one fixed scene in two ways, through the widget tree and straight through the sprite
// batch, and times whole frames of each. The first benchmark to run builds the GL context and the
// scene; later ones share them and find the widgets where the previous run left them. Frame holds
// the steps both ways have in common, so a difference between their times comes from the body
// passed to it. In a widget frame that body is a layout walk followed by a draw walk.
constexpr int kQuads = 1000;
constexpr int kTexts = 50;
constexpr int kWidth = 960, kHeight = 640;
// The atlas has 256 / 64 = 4 cells a side, 16 in all; the literal 4 and 16 in the cell arithmetic
// below depend on this.
constexpr int kAtlas = 256, kCell = 64;
constexpr float kSize = 16;

// Made on first use and kept until the program ends. GetScene calls this while building its own
// static, so the context is complete before the scene is and is destroyed after it, when the
// scene's texture has been released.
BenchEglContext& Egl() {
    static BenchEglContext egl(kWidth, kHeight);
    return egl;
}

struct Quad {
    float x, y;
    int cell;
};

// Entry i of quads and of widgets stand for the same picture, and a quad's cell is an index into
// frames.
struct Scene {
    bool ok = false;
    Gantry::SmartPtr<Gantry::Texture> atlas;
    std::vector<Quad> quads;
    std::vector<Gantry::ComponentTexture*> widgets;
    std::vector<Gantry::SmartPtr<Gantry::SpriteFrame>> frames;
    Gantry::Component* screen = nullptr;
};

// Makes one pre-order pass that either draws or lays out with a fixed step of 1/60 s. A parent
// comes before its children, and an inactive component takes its whole subtree out of both passes.
void Walk(Gantry::Component* c, bool draw) {
    if (!c->IsActive()) return;
    if (draw)
        c->Draw();
    else
        c->UpdateLayout(1.0f / 60.0f);
    for (Gantry::Component* child = c->GetFirstChild(); child; child = child->GetNextSibling())
        Walk(child, draw);
}

Scene& GetScene() {
    static Scene scene = [] {
        Scene s;
        // Leaves ok false, which makes the benchmarks skip. The scene is static, so the start is
        // not tried a second time.
        if (!StartBenchRenderer(Egl(), kWidth, kHeight)) return s;

        // Static, so the bytes stay valid after the lambda returns; the texture source is given a
        // pointer to them.
        static std::vector<uint8_t> pixels(size_t(kAtlas) * kAtlas * 4);
        for (int y = 0; y < kAtlas; ++y)
            for (int x = 0; x < kAtlas; ++x) {
                uint8_t* o = &pixels[(size_t(y) * kAtlas + x) * 4];
                int cell = (y / kCell) * 4 + x / kCell;
                // Each cell gets its own colour, with blue rising from left to right. The pixel at
                // x 70, y 130 lies in cell 2 * 4 + 1 = 9 and becomes 144, 111, 70, opaque.
                o[0] = uint8_t(cell * 16), o[1] = uint8_t(255 - cell * 16), o[2] = uint8_t(x), o[3] = 255;
            }
        Gantry::TextureFormat f;
        f.pixelFormat = Gantry::PixelFormats::kRGBA8888;
        f.width = f.height = kAtlas;
        Gantry::SmartPtr<Gantry::TextureSource> src(
            new Gantry::MemoryBlockTextureSource(f, pixels.data(), pixels.size()));
        s.atlas = Gantry::Texture2D::Create(src.Get(), 0, 1);
        const int capacities[2] = {4 * kQuads, 16};
        Gantry::SpriteBatch::GetInstance().Init(2, capacities);

        for (int cell = 0; cell < 16; ++cell) {
            Gantry::SmartPtr<Gantry::SpriteFrame> frame(new Gantry::SpriteFrame());
            // Cell 6 is column 2, row 1, so its coordinates are 0.5, 0.25 to 0.75, 0.5. The order
            // is left, top, right, bottom, which BM_SpriteBatchDirect relies on when it reads them
            // back.
            float u0 = float(cell % 4 * kCell) / kAtlas, v0 = float(cell / 4 * kCell) / kAtlas;
            const float coords[4] = {u0, v0, u0 + float(kCell) / kAtlas, v0 + float(kCell) / kAtlas};
            frame->Init(s.atlas.Get(), coords);
            s.frames.push_back(frame);
        }
        // The fixed seed gives the same scene in every run. Unsigned arithmetic wraps by
        // definition, and a braced list is evaluated from left to right, so x, y and cell take
        // their numbers in a set order.
        uint32_t seed = 12345;
        auto next = [&seed] { return seed = seed * 1664525u + 1013904223u; };
        for (int i = 0; i < kQuads; ++i)
            s.quads.push_back(
                {float(next() % (kWidth - 16)), float(next() % (kHeight - 16)), int(next() % 16)});

        Gantry::UIManager& ui = Gantry::UIManager::GetInstance();
        Gantry::RegisterWidgetComponents();
        Gantry::UISettings settings;
        settings.useSpriteBatch = 0;
        settings.loadDefaultTextures = 0;
        settings.designWidth = kWidth;
        settings.designHeight = kHeight;
        ui.Init(settings, "~base");
        ui.SetViewportSize(kWidth, kHeight);
        auto* fonts = new Gantry::StdioFileSource;
        fonts->SetBasePath(TUNEMOOR_GENERATED_DATA_DIR, true);
        Gantry::FileSystem::GetInstance().AddSource(fonts, Gantry::HashName("generated"), 7);
        Gantry::FontManager::GetInstance().Init(1.0f, 1.0f, 1, false);
        ui.SetDefaultFontPath("fontstruetype/default-font.ttf");
        s.screen = ui.CreateComponent("ComponentScreen");
        ui.GetRoot()->AddChild(s.screen);
        for (const Quad& q : s.quads) {
            auto* t = static_cast<Gantry::ComponentTexture*>(ui.CreateComponent("ComponentTexture"));
            t->SetPosition({q.x, q.y, 0});
            t->SetSize(kSize, kSize);
            s.screen->AddChild(t);
            s.widgets.push_back(t);
        }
        // The texts run diagonally down the screen; the last, number 49, is at 931, 588, so with
        // 50 texts neither remainder wraps yet.
        for (int i = 0; i < kTexts; ++i) {
            Gantry::Component* text = ui.CreateComponent("ComponentText");
            text->SetProperty<Gantry::AsciiString>("text", "Score 12345");
            text->SetProperty<float>("fontSize", 14.0f);
            text->SetProperty<Gantry::Vector3>("position",
                                               {float(i * 19 % kWidth), float(i * 12 % kHeight), 0});
            s.screen->AddChild(text);
        }
        s.screen->FinishLoading();
        for (size_t i = 0; i < s.widgets.size(); ++i)
            s.widgets[i]->SetSpriteFrame(s.frames[s.quads[i].cell].Get());
        // Lays the tree out once, untimed, so that a run without movement starts from a finished
        // layout.
        Walk(s.screen, false);
        s.ok = s.atlas && s.atlas->GetGLName() != 0;
        return s;
    }();
    return scene;
}

// Reading a pixel into client memory makes GL finish the drawing it depends on, so a frame's time
// covers the rendering and not just the queuing of commands.
void ReadOnePixel() {
    uint8_t px[4];
    glReadPixels(0, 0, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, px);
    benchmark::DoNotOptimize(px[0]);
}

template <typename Body>
void Frame(Body body) {
    Gantry::RenderDevice& device = Gantry::RenderDevice::GetInstance();
    Gantry::SpriteBatch& batch = Gantry::SpriteBatch::GetInstance();
    float ortho[16];
    // The vertical range goes in before the horizontal one: 0 to height, then 0 to width.
    Gantry::BuildOrthoMatrix(0, kHeight, 0, kWidth, -1, 1, ortho);
    device.BeginFrame();
    device.SetDepthTestEnabled(0);
    device.SetDepthWrite(0);
    batch.Begin();
    batch.SetLayerTransform(0, ortho);
    batch.SetCurrentLayer(0);
    body();
    // What the body added must be flushed before the frame is finished. Submission order, with the
    // depth test off, lets later quads cover earlier ones.
    batch.Flush(Gantry::kFlushInSubmissionOrder, nullptr);
    device.FinishFrame();
    device.EndFrame();
    ReadOnePixel();
}

void Widgets(benchmark::State& state, bool moving) {
    Scene& scene = GetScene();
    if (!scene.ok || !Egl().MakeCurrent()) {
        // SkipWithError marks the run as failed but does not leave the function, hence the return.
        state.SkipWithError("no GL context or shaders");
        return;
    }
    int frame = 0;
    for (auto _ : state) {
        ++frame;
        // Odd and even widgets take turns, 500 a frame. The offset is taken from the rest
        // position, so it never adds up: widget 0 moves on even frames, to offsets 2, 4, 6, 0 and
        // round again, a real change each time.
        if (moving)
            for (size_t i = frame & 1; i < scene.widgets.size(); i += 2) {
                const Quad& q = scene.quads[i];
                scene.widgets[i]->SetPosition({q.x + float(frame % 8), q.y, 0});
            }
        Frame([&] {
            Walk(scene.screen, false);
            Walk(scene.screen, true);
        });
    }
    // Only the quads count as items, though the time also includes the 50 texts.
    state.SetItemsProcessed(state.iterations() * kQuads);
}

void BM_WidgetsMoving(benchmark::State& state) {
    Widgets(state, true);
}
void BM_WidgetsStill(benchmark::State& state) {
    Widgets(state, false);
}

// The layout walk of an unchanged frame alone: what such a frame costs
// beyond its draw.
void BM_WidgetsStillLayoutOnly(benchmark::State& state) {
    Scene& scene = GetScene();
    if (!scene.ok || !Egl().MakeCurrent()) {
        state.SkipWithError("no GL context or shaders");
        return;
    }
    // Runs outside Frame, so neither drawing nor a read back is in the time.
    for (auto _ : state) Walk(scene.screen, false);
    state.SetItemsProcessed(state.iterations() * kQuads);
}

void BM_SpriteBatchDirect(benchmark::State& state) {
    Scene& scene = GetScene();
    if (!scene.ok || !Egl().MakeCurrent()) {
        state.SkipWithError("no GL context or shaders");
        return;
    }
    Gantry::SpriteBatch& batch = Gantry::SpriteBatch::GetInstance();
    int frame = 0;
    for (auto _ : state) {
        ++frame;
        Frame([&] {
            for (size_t i = 0; i < scene.quads.size(); ++i) {
                const Quad& q = scene.quads[i];
                const float* c = scene.frames[q.cell]->texCoords;
                // Moves the same half by the same offset as the widget run does. A quad whose turn
                // it is not is drawn at its rest position, whereas a widget keeps its last offset.
                float x = q.x + ((i & 1) == size_t(frame & 1) ? float(frame % 8) : 0.0f);
                // The batch is given the quad's centre, the widget q.x and q.y themselves: a quad
                // at x 100 goes in as 108.
                batch.AddSprite({.texture = scene.atlas.Get(),
                                 .x = x + kSize / 2,
                                 .y = q.y + kSize / 2,
                                 .width = kSize,
                                 .height = kSize,
                                 .ul = c[0],
                                 .ur = c[2],
                                 .vt = c[1],
                                 .vb = c[3]});
            }
        });
    }
    state.SetItemsProcessed(state.iterations() * kQuads);
}

// Wall-clock time is needed because a software GL such as llvmpipe rasterises on worker threads,
// which the CPU time of the calling thread would miss.
BENCHMARK(BM_SpriteBatchDirect)->Unit(benchmark::kMicrosecond)->MinTime(2.0)->UseRealTime();
BENCHMARK(BM_WidgetsMoving)->Unit(benchmark::kMicrosecond)->MinTime(2.0)->UseRealTime();
BENCHMARK(BM_WidgetsStill)->Unit(benchmark::kMicrosecond)->MinTime(2.0)->UseRealTime();
BENCHMARK(BM_WidgetsStillLayoutOnly)->Unit(benchmark::kMicrosecond)->MinTime(2.0)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
