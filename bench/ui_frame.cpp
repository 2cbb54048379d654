// One UI frame of a 500-component screen with 20 animations playing: the
// manager's Update and the four layer draws (0, 1, 2 and the overlay) into a
// recording draw target, against a bare pre-order walk of the same tree that
// calls one empty virtual per component (the floor of any walk).
#include <benchmark/benchmark.h>

#include "engine/render/RenderDevice.h"
#include "engine/ui/Component.h"
#include "engine/ui/UIManager.h"
#include "engine/ui/animation/UIAnimation.h"
#include "engine/ui/components/WidgetRegistration.h"
#include "tests/testing/RecordingSpriteBatch.h"

namespace {

using namespace Gantry;

constexpr int kComponents = 500;
constexpr int kAnimations = 20;

struct Frame {
    Component* screen = nullptr;

    Frame() {
        UIManager& ui = UIManager::Instance();
        ui.ResetForTests();
        RegisterWidgetComponents();
        RenderDevice::Instance().SetViewSize(960, 640);
        UISettings settings;
        settings.loadDefaultTextures = 0;
        ui.Init(settings, "~base");
        screen = ui.CreateComponent("ComponentScreen");
        screen->SetId("bench");
        screen->SetLayer(0);
        ui.GetRoot()->AddChild(screen);
        // Groups of ten quads, each group on one of the three layers.
        Component* group = nullptr;
        for (int i = 1; i < kComponents; ++i) {
            bool head = (i - 1) % 10 == 0;
            Component* c = ui.CreateComponent(head ? "ComponentVisual" : "ComponentQuad");
            c->SetProperty<float>("width", 16.0f);
            c->SetProperty<float>("height", 16.0f);
            c->SetProperty<Vector3>("position", Vector3{static_cast<float>(i % 50) * 18.0f, 0.0f, 0.0f});
            if (head) {
                c->SetLayer((i / 10) % 3);
                screen->AddChild(c);
                group = c;
            } else {
                group->AddChild(c);
            }
        }
        screen->FinishLoading();
        int made = 0;
        for (Component* g = screen->GetFirstChild(); g && made < kAnimations; g = g->GetNextSibling()) {
            for (Component* c = g->GetFirstChild(); c && made < kAnimations;
                 c = c->GetNextSibling(), ++made) {
                UIAnimation* a = c->AddAnimation("pulse", -1, AsciiString());
                auto& track = a->EnsureTrack<float>("width");
                track.keyframes = {{0, 0, 16.0f}, {500, 0, 32.0f}, {1000, 0, 16.0f}};
                a->ExtendTimeRange(1000);
                c->PlayAnimation("pulse", false);
            }
        }
    }
    ~Frame() { UIManager::Instance().ResetForTests(); }
};

void Walk(Component* c) {
    c->ExtensionHook1();
    for (Component* child = c->GetFirstChild(); child; child = child->GetNextSibling()) Walk(child);
}

void BM_UpdateAndDrawLayers(benchmark::State& state) {
    Frame frame;
    Testing::RecordingSpriteBatch batch;
    UIManager& ui = UIManager::Instance();
    for (auto _ : state) {
        ui.Update(1.0f / 60.0f);
        for (int layer : {0, 1, 2, 1337}) ui.Draw(layer, 0, 0, 0);
        batch.calls.clear();
    }
    state.counters["updated"] = static_cast<double>(ui.GetFrameCounters().componentsUpdated);
}
BENCHMARK(BM_UpdateAndDrawLayers)->Unit(benchmark::kMicrosecond);

void BM_BarePreOrderWalk(benchmark::State& state) {
    Frame frame;
    for (auto _ : state) {
        Walk(frame.screen);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_BarePreOrderWalk)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
