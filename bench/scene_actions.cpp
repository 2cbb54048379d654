// One frame of scene actions: every sprite node runs a repeating eased move,
// fade out and fade in, plus a long scale; ActionManager::Update and the
// scene's update per frame, against a bare loop over plain structs that
// makes the same motion. 100 nodes stay in the caches; 10,000 do not.
//
// Before the benchmarks run, both sides step one node for a few cycles and
// must agree on where it ends up, so the bare loop cannot drift away from
// the work it stands for. `--frames=N` instead steps each side N frames at
// each size (or only at `--nodes=M`) outside the benchmark library, for
// instruction counts:
//   valgrind --tool=callgrind --collect-atstart=no
//     --toggle-collect='*SceneSide::Frame*' --toggle-collect='*PlainSide::Frame*'
//     bench_scene_actions --frames=200
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "Source/Game/Scene/Action.h"
#include "Source/Game/Scene/Actions.h"
#include "Source/Game/Scene/EaseActions.h"
#include "Source/Game/Scene/SpriteNode.h"

using namespace Tunemoor;

namespace {

constexpr float kFrame = 1.0f / 60.0f;
constexpr int kActionsPerNode = 2;
constexpr float kMoveTime = 0.5f, kFadeOutTime = 0.25f, kFadeInTime = 0.25f;
constexpr float kCycleTime = kMoveTime + kFadeOutTime + kFadeInTime;
constexpr float kMoveX = 30.0f, kMoveY = 10.0f;
constexpr float kScaleTime = 1e6f, kEndScale = 2.0f;
constexpr float kPi = 3.1415927f;

Gantry::Vector2 StartPosition(int i) {
    return {static_cast<float>(i % 960), static_cast<float>(i % 640)};
}

// The scene: sprite nodes under one root, two actions each.
class SceneSide {
public:
    explicit SceneSide(int count) : root_(new SceneNode()) {
        TimedAction* none = nullptr;
        for (int i = 0; i < count; ++i) {
            SpriteNode* node = new SpriteNode();
            node->SetPosition(StartPosition(i));
            root_->AddChild(node);
            node->RunAction(RepeatForever::Create(static_cast<TimedAction*>(
                Sequence::Create(EaseSineInOut::Create(MoveBy::Create(kMoveTime, {kMoveX, kMoveY})),
                                 FadeOut::Create(kFadeOutTime), FadeIn::Create(kFadeInTime), none))));
            node->RunAction(ScaleTo::Create(kScaleTime, kEndScale));
        }
    }
    ~SceneSide() { ActionManager::GetInstance().Reset(); }
    SceneSide(const SceneSide&) = delete;
    SceneSide& operator=(const SceneSide&) = delete;

    [[gnu::noinline]] void Frame() {
        ActionManager::GetInstance().Update(kFrame);
        root_->Update(kFrame);
    }
    const SceneNode& Node(size_t i) const { return *root_->GetChildren()[i]; }

private:
    Gantry::SmartPtr<SceneNode> root_;
};

// The same motion on plain structs. Like the actions, a cycle's first frame
// counts no time, the move ends exactly at its hand-over, and the end of a
// cycle shows the last fade's end before the next cycle starts.
struct PlainNode {
    float x, y;
    float scale = 1.0f;
    uint8_t opacity = 255;
    float cycleClock = 0.0f;
    // The eased progress of the move applied so far.
    float moved = 0.0f;
    float scaleClock = 0.0f;
};

class PlainSide {
public:
    explicit PlainSide(int count) : nodes_(static_cast<size_t>(count)) {
        for (int i = 0; i < count; ++i) {
            nodes_[i].x = StartPosition(i).x;
            nodes_[i].y = StartPosition(i).y;
        }
    }

    [[gnu::noinline]] void Frame() {
        for (PlainNode& n : nodes_) {
            float t = n.cycleClock;
            if (!(t < kCycleTime)) {
                n.opacity = 255;
                n.moved = 0.0f;
                t = 0.0f;
            }
            n.cycleClock = t + kFrame;
            float e = 1.0f;
            if (t < kMoveTime) e = (1.0f - cosf(kPi * (t / kMoveTime))) / 2.0f;
            if (e != n.moved) {
                n.x += kMoveX * (e - n.moved);
                n.y += kMoveY * (e - n.moved);
                n.moved = e;
            }
            if (t >= kMoveTime + kFadeOutTime) {
                n.opacity = static_cast<uint8_t>(
                    static_cast<int>((t - kMoveTime - kFadeOutTime) / kFadeInTime * 255.0f));
            } else if (t >= kMoveTime) {
                n.opacity =
                    static_cast<uint8_t>(static_cast<int>((1.0f - (t - kMoveTime) / kFadeOutTime) * 255.0f));
            }
            n.scale = 1.0f + std::min(1.0f, n.scaleClock / kScaleTime) * (kEndScale - 1.0f);
            n.scaleClock += kFrame;
        }
        benchmark::DoNotOptimize(nodes_.data());
        benchmark::ClobberMemory();
    }
    const PlainNode& Node(size_t i) const { return nodes_[i]; }

private:
    std::vector<PlainNode> nodes_;
};

void SetActionCounter(benchmark::State& state, int count) {
    state.counters["ns_per_action"] = benchmark::Counter(
        static_cast<double>(state.iterations()) * count * kActionsPerNode,
        benchmark::Counter::kIsRate | benchmark::Counter::kInvert, benchmark::Counter::kIs1000);
}

void SceneActions(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    SceneSide side(count);
    for (auto _ : state) side.Frame();
    SetActionCounter(state, count);
}

void PlainLoop(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    PlainSide side(count);
    for (auto _ : state) side.Frame();
    SetActionCounter(state, count);
}

// Both sides step one node over a few cycles; the motion differs only by the
// rounding of the sequences' nested progress.
bool SidesAgree() {
    constexpr int kFrames = 400;
    constexpr float kTolerance = 1e-3f;
    SceneSide scene(1);
    PlainSide plain(1);
    for (int frame = 0; frame < kFrames; ++frame) {
        scene.Frame();
        plain.Frame();
        const SceneNode& a = scene.Node(0);
        const PlainNode& b = plain.Node(0);
        if (std::fabs(a.GetPosition().x - b.x) > kTolerance ||
            std::fabs(a.GetPosition().y - b.y) > kTolerance || std::abs(a.GetOpacity() - b.opacity) > 1 ||
            std::fabs(a.GetScale() - b.scale) > kTolerance) {
            std::fprintf(stderr,
                         "the plain loop does not make the scene's motion at frame %d: "
                         "scene (%g, %g) opacity %d scale %g, plain (%g, %g) opacity %d scale %g\n",
                         frame, a.GetPosition().x, a.GetPosition().y, a.GetOpacity(), a.GetScale(), b.x, b.y,
                         b.opacity, b.scale);
            return false;
        }
    }
    return true;
}

constexpr int kSizes[] = {100, 1000, 10000};

// Steps each side a fixed number of frames, for an instruction counter.
void StepFrames(int frames, int onlyCount) {
    for (int count : kSizes) {
        if (onlyCount != 0 && count != onlyCount) continue;
        {
            SceneSide scene(count);
            for (int f = 0; f < frames; ++f) scene.Frame();
        }
        PlainSide plain(count);
        for (int f = 0; f < frames; ++f) plain.Frame();
    }
}

}  // namespace

BENCHMARK(SceneActions)->Arg(kSizes[0])->Arg(kSizes[1])->Arg(kSizes[2])->Unit(benchmark::kMicrosecond);
BENCHMARK(PlainLoop)->Arg(kSizes[0])->Arg(kSizes[1])->Arg(kSizes[2])->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv) {
    if (!SidesAgree()) return 1;
    int frames = 0, onlyCount = 0;
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--frames=", 9) == 0) frames = std::atoi(argv[i] + 9);
        if (std::strncmp(argv[i], "--nodes=", 8) == 0) onlyCount = std::atoi(argv[i] + 8);
    }
    if (frames > 0) {
        StepFrames(frames, onlyCount);
        return 0;
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
