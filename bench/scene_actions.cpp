// One frame of scene actions: every sprite node runs a repeating eased move,
// fade out and fade in, plus a long scale; ActionManager::Update and the
// scene's update per frame, against a bare loop interpolating plain structs.
// 100 nodes stay in the caches; 10,000 do not.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "Source/Game/Scene/Action.h"
#include "Source/Game/Scene/Actions.h"
#include "Source/Game/Scene/EaseActions.h"
#include "Source/Game/Scene/SpriteNode.h"

using namespace Tunemoor;

namespace {

constexpr float kFrame = 1.0f / 60.0f;
constexpr int kActionsPerNode = 2;

void SceneActions(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    Gantry::SmartPtr<SceneNode> root(new SceneNode());
    TimedAction* none = nullptr;
    for (int i = 0; i < count; ++i) {
        SpriteNode* node = new SpriteNode();
        node->SetPosition({static_cast<float>(i % 960), static_cast<float>(i % 640)});
        root->AddChild(node);
        node->RunAction(RepeatForever::Create(static_cast<TimedAction*>(
            Sequence::Create(EaseSineInOut::Create(MoveBy::Create(0.5f, {30, 10})), FadeOut::Create(0.25f),
                             FadeIn::Create(0.25f), none))));
        node->RunAction(ScaleTo::Create(1e6f, 2.0f));
    }
    ActionManager& manager = ActionManager::GetInstance();
    for (auto _ : state) {
        manager.Update(kFrame);
        root->Update(kFrame);
    }
    state.counters["ns_per_action"] = benchmark::Counter(
        static_cast<double>(state.iterations()) * count * kActionsPerNode,
        benchmark::Counter::kIsRate | benchmark::Counter::kInvert, benchmark::Counter::kIs1000);
    manager.Reset();
}

// The same motion on plain structs: a phase per node, the same curves.
struct PlainNode {
    float x, y, scale = 1, opacity = 255, phase = 0, scaleT = 0, moved = 0;
};

void PlainLoop(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    std::vector<PlainNode> nodes(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) nodes[i].x = static_cast<float>(i % 960), nodes[i].y = static_cast<float>(i % 640);
    for (auto _ : state) {
        for (PlainNode& n : nodes) {
            n.phase += kFrame;
            if (n.phase > 1.0f) n.phase -= 1.0f, n.moved = 0;
            if (n.phase < 0.5f) {
                const float t = n.phase / 0.5f;
                const float e = (1.0f - cosf(3.1415927f * t)) / 2.0f;
                n.x += 30 * (e - n.moved);
                n.y += 10 * (e - n.moved);
                n.moved = e;
            } else if (n.phase < 0.75f) {
                n.opacity = static_cast<float>(static_cast<int>((1.0f - (n.phase - 0.5f) / 0.25f) * 255.0f));
            } else {
                n.opacity = static_cast<float>(static_cast<int>((n.phase - 0.75f) / 0.25f * 255.0f));
            }
            n.scaleT += kFrame;
            n.scale = 1.0f + std::min(1.0f, n.scaleT / 1e6f);
        }
        benchmark::DoNotOptimize(nodes.data());
        benchmark::ClobberMemory();
    }
    state.counters["ns_per_action"] = benchmark::Counter(
        static_cast<double>(state.iterations()) * count * kActionsPerNode,
        benchmark::Counter::kIsRate | benchmark::Counter::kInvert, benchmark::Counter::kIs1000);
}

}  // namespace

BENCHMARK(SceneActions)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(PlainLoop)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
