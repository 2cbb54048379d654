// One UI frame of a 500-component screen with 20 animations playing: the
// manager's Update and the four layer draws (0, 1, 2 and the overlay) with the
// UI camera into a recording draw target, against a bare pre-order walk of the
// same tree that calls one empty virtual per component (the floor of any
// walk). Times are per frame; no GL is involved.
#include <benchmark/benchmark.h>

#include <vector>

#include "engine/render/RenderDevice.h"
#include "engine/render/SpriteBatch.h"
#include "engine/ui/Component.h"
#include "engine/ui/UIManager.h"
#include "engine/ui/animation/UIAnimation.h"
#include "engine/ui/components/WidgetDraw.h"
#include "engine/ui/components/WidgetRegistration.h"

namespace {

using namespace Gantry;

constexpr int kComponents = 500;
constexpr int kAnimations = 20;
constexpr int kGroupSize = 10;

// Keeps every draw call (texture, vertices, count) in storage reused from
// frame to frame, so the recording itself does not allocate.
class RecordingTarget : public WidgetDrawTarget {
public:
    struct Call {
        Texture* texture;
        const UIVertex* vertices;
        int count;
    };
    RecordingTarget() {
        calls.reserve(kComponents);
        SetWidgetDrawTarget(this);
    }
    ~RecordingTarget() override { SetWidgetDrawTarget(nullptr); }
    void AddQuad(Texture* texture, float, float, float, float, float, const float*, const Colour&,
                 int) override {
        calls.push_back({texture, nullptr, 4});
    }
    void Submit(Texture* texture, const UIVertex* vertices, int count, int, int, int, int) override {
        calls.push_back({texture, vertices, count});
    }
    void DrawPrimitives(const UIVertex* vertices, int count, int, int, Texture* texture) override {
        calls.push_back({texture, vertices, count});
    }
    std::vector<Call> calls;
};

// The screen: 50 panels of one visual component and nine blank quads each,
// the panels spread over layers 0, 1 and 2; animations on quads of every
// fifth panel, alternating a size track and a colour track, all looping.
struct Frame {
    Component* screen = nullptr;

    Frame() {
        UIManager& ui = UIManager::GetInstance();
        ui.ResetForTests();
        RegisterWidgetComponents();
        RenderDevice::GetInstance().SetViewSize(960, 640);
        SpriteBatch::GetInstance().Init(2, nullptr);
        UISettings settings;
        // The quads draw with the blank texture, which is made in memory; the
        // two default texture files are missing and stay null.
        settings.loadDefaultTextures = 1;
        settings.designWidth = 960;
        settings.designHeight = 640;
        ui.Init(settings, "~base");
        screen = ui.CreateComponent("ComponentScreen");
        screen->SetId("bench");
        screen->SetLayer(0);
        ui.GetRoot()->AddChild(screen);
        Component* panel = nullptr;
        for (int i = 1; i < kComponents; ++i) {
            const int index = (i - 1) / kGroupSize;
            const bool head = (i - 1) % kGroupSize == 0;
            Component* c = ui.CreateComponent(head ? "ComponentVisual" : "ComponentQuad");
            if (head) {
                c->SetProperty<float>("width", 180.0f);
                c->SetProperty<float>("height", 20.0f);
                c->SetProperty<Vector3>("position", Vector3{static_cast<float>(index % 5) * 190.0f,
                                                            static_cast<float>(index / 5) * 60.0f, 0.0f});
                c->SetLayer(index % 3);
                screen->AddChild(c);
                panel = c;
            } else {
                c->SetProperty<float>("width", 16.0f);
                c->SetProperty<float>("height", 16.0f);
                c->SetProperty<Vector3>(
                    "position", Vector3{static_cast<float>((i - 1) % kGroupSize) * 18.0f, 2.0f, 0.0f});
                panel->AddChild(c);
            }
        }
        ui.Update(0.0f);
        int made = 0;
        int index = 0;
        for (Component* g = screen->GetFirstChild(); g && made < kAnimations;
             g = g->GetNextSibling(), ++index) {
            if (index % 5 != 0) continue;
            int inPanel = 0;
            for (Component* c = g->GetFirstChild(); c && made < kAnimations && inPanel < 4;
                 c = c->GetNextSibling(), ++made, ++inPanel) {
                UIAnimation* a = c->AddAnimation("pulse", -1, AsciiString());
                if (made % 2 == 0) {
                    a->EnsureTrack<float>("width").keyframes = {
                        {0, 0, 16.0f}, {500, 0, 24.0f}, {1000, 0, 16.0f}};
                } else {
                    a->EnsureTrack<Colour>("colour").keyframes = {{0, 0, Colour(255, 255, 255, 255)},
                                                                  {1000, 0, Colour(64, 128, 255, 128)}};
                }
                a->ExtendTimeRange(1000);
                c->PlayAnimation("pulse", false);
            }
        }
    }
    ~Frame() {
        UIManager::GetInstance().ResetForTests();
        SpriteBatch::GetInstance().Shutdown();
    }

    int CountPlaying() const {
        int playing = 0;
        for (Component* g = screen->GetFirstChild(); g; g = g->GetNextSibling())
            for (Component* c = g->GetFirstChild(); c; c = c->GetNextSibling())
                if (c->IsAnimationPlaying("pulse", false)) ++playing;
        return playing;
    }
    int CountComponents(Component* c) const {
        int n = 1;
        for (Component* child = c->GetFirstChild(); child; child = child->GetNextSibling())
            n += CountComponents(child);
        return n;
    }
};

void Walk(Component* c) {
    c->PostUpdate();
    for (Component* child = c->GetFirstChild(); child; child = child->GetNextSibling()) Walk(child);
}

void BM_UpdateAndDrawLayers(benchmark::State& state) {
    Frame frame;
    RecordingTarget target;
    UIManager& ui = UIManager::GetInstance();
    size_t drawn = 0;
    for (auto _ : state) {
        target.calls.clear();
        ui.Update(1.0f / 60.0f);
        for (int layer : {0, 1, 2, int(UIManager::kOverlayLayer)}) ui.Draw(layer, 0, 0, 0);
        drawn = target.calls.size();
    }
    state.counters["components"] = frame.CountComponents(frame.screen);
    state.counters["updated"] = static_cast<double>(ui.GetFrameCounters().componentsUpdated);
    state.counters["drawCalls"] = static_cast<double>(drawn);
    state.counters["animating"] = frame.CountPlaying();
}
BENCHMARK(BM_UpdateAndDrawLayers)->Unit(benchmark::kMicrosecond);

void BM_BarePreOrderWalk(benchmark::State& state) {
    Frame frame;
    for (auto _ : state) {
        Walk(frame.screen);
        benchmark::ClobberMemory();
    }
    state.counters["components"] = frame.CountComponents(frame.screen);
}
BENCHMARK(BM_BarePreOrderWalk)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
