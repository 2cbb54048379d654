// One layout of the recycling list per frame, for 10,000 and 100,000 rows of
// which seven are in view, against a bare loop asking the provider for the
// height of the same rows: the list's own cost per row beyond that call.
// Rows that leave the view go back to a pool and come out again, as a
// screen's provider would do.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

#include "Source/Game/UI/ComponentRecyclingList.h"
#include "Source/Game/UI/GameComponents.h"
#include "engine/render/RenderDevice.h"
#include "engine/ui/UIManager.h"
#include "engine/ui/components/WidgetRegistration.h"

using namespace Tunemoor;

namespace {

constexpr float kRowHeight = 50.0f;
constexpr float kListHeight = 300.0f;

// Hands rows to the list and takes them back. While a row is out, this class keeps no pointer to
// it; the pool holds the returned ones, and the destructor deletes just those.
class PooledRows : public Tunemoor::RecyclingListRowProvider {
public:
    explicit PooledRows(int32_t count) : count_(count) {}
    ~PooledRows() override {
        for (Gantry::Component* row : pool_) delete row;
    }
    int32_t GetRowCount() override { return count_; }
    Gantry::Component* CreateRow(int32_t index) override {
        Gantry::Component* row = nullptr;
        if (pool_.empty()) {
            row = Gantry::UIManager::GetInstance().CreateComponent("ComponentVisual");
            // The size is set when a row is made and not again on reuse, which works because the
            // rows share one size.
            static_cast<Gantry::ComponentVisual*>(row)->SetSize(200.0f, kRowHeight);
        } else {
            row = pool_.back();
            pool_.pop_back();
        }
        // A pooled row still carries the id of its former index, so the id is set on both paths.
        row->SetId(std::to_string(index).c_str());
        return row;
    }
    void ReleaseRow(Gantry::Component* row) override {
        // The row leaves its parent before it is pooled, so it can be added again or deleted
        // without the old parent still listing it.
        row->RemoveFromParent();
        pool_.push_back(row);
    }
    float GetRowHeight(int32_t) override { return kRowHeight; }

private:
    int32_t count_;
    std::vector<Gantry::Component*> pool_;
};

struct ListScene {
    explicit ListScene(int32_t rows) : provider(rows) {
        Gantry::UIManager& ui = Gantry::UIManager::GetInstance();
        ui.ResetForTests();
        Gantry::RegisterWidgetComponents();
        // The game's components are registered before Init and before the scene creates
        // "ComponentRecyclingList" by name.
        ui.SetGameComponentRegistration(Gantry::Delegate<void()>(&Tunemoor::RegisterGameComponents));
        Gantry::RenderDevice::GetInstance().SetViewSize(960, 640);
        Gantry::UISettings settings;
        settings.loadDefaultTextures = 0;
        ui.Init(settings, "~base");
        screen = ui.CreateComponent("ComponentScreen");
        ui.GetRoot()->AddChild(screen);
        list = static_cast<Tunemoor::ComponentRecyclingList*>(ui.CreateComponent("ComponentRecyclingList"));
        list->SetSize(200.0f, kListHeight);
        screen->AddChild(list);
        list->InvalidateLayout();
        list->SetRowProvider(&provider);
        // Somewhere in the middle, seven rows in view.
        list->SetContentPosition({0.0f, -kRowHeight * static_cast<float>(rows / 2)});
        // The first layout creates the visible rows here, so the timed loop starts with them
        // already in place.
        list->LayoutRows();
    }
    ~ListScene() {
        // The provider is detached while the list still exists. The provider member is destroyed
        // after this body, so nothing may call it once the scene is gone.
        list->SetRowProvider(nullptr);
        Gantry::UIManager::GetInstance().ResetForTests();
    }

    PooledRows provider;
    Gantry::Component* screen = nullptr;
    Tunemoor::ComponentRecyclingList* list = nullptr;
};

void LayoutRows(benchmark::State& state) {
    ListScene scene(static_cast<int32_t>(state.range(0)));
    for (auto _ : state) {
        scene.list->LayoutRows();
        benchmark::ClobberMemory();
    }
    // Items are the rows in the list, not the few in view, which gives the layout cost per row as
    // BareHeightLoop does.
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BareHeightLoop(benchmark::State& state) {
    PooledRows rows(static_cast<int32_t>(state.range(0)));
    Tunemoor::RecyclingListRowProvider* provider = &rows;
    // Hides which class the pointer refers to, so the compiler keeps the virtual calls that the
    // list also pays for instead of folding the loop into a constant.
    benchmark::DoNotOptimize(provider);
    for (auto _ : state) {
        float y = 0.0f;
        for (int32_t i = 0, n = provider->GetRowCount(); i < n; ++i) y += provider->GetRowHeight(i);
        benchmark::DoNotOptimize(y);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

}  // namespace

BENCHMARK(LayoutRows)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BareHeightLoop)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
