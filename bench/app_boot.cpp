// The game binary's headless start, each run a fresh process with fresh
// folders and, where it says so, a fresh online stand-in on 127.0.0.1.
// - HeadlessRun: process start to the end of the run after 1 and 30 frames
//   (the process's exit included), with the child's peak resident memory.
// - Startup: process start to the first frame shown (the launch image), to
//   the game's own first frame and to the start screen with the stand-in
//   answering; the counters give the medians of each milestone, each
//   stage's share and where the loading time went (archive opens, sprite
//   sheets, sounds, screens, GL programs, particles), read from the game's
//   --timings report, beside another build's when one is named, and the wall time of
//   a whole bare EGL process beside them (on llvmpipe the driver's start
//   alone takes a large part of the first frame's time).
// - ContinueToHub: the same to the hub with a saved band (--continue), from
//   a recorded save (see there).
// - IdleMemory: the peak resident memory of a run idling at the start screen
//   for N frames, and how far it lies above a bare headless EGL context (the
//   bench binary itself, run with --bare-egl, makes one and draws a frame).
#include <GLES2/gl2.h>
#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <json/value.h>

#include "engine/core/LoadCosts.h"
#include "engine/core/io/JsonReader.h"
#include "engine/render/HeadlessGLContext.h"
#include "support/StandinProcess.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* kBareEglFlag = "--bare-egl";
constexpr int kGameWidth = 960;
constexpr int kGameHeight = 640;

std::string g_selfPath;

struct ChildRun {
    bool ok = false;
    double seconds = 0.0;
    long peakKilobytes = 0;
    int64_t forkedAt = 0;  // monotonic nanoseconds, as the child's timings read them
};

// Runs argv with the given extra environment; stderr goes to /dev/null.
ChildRun RunChild(const std::vector<std::string>& args, const std::vector<std::string>& env = {}) {
    std::vector<const char*> argv;
    for (const std::string& a : args) argv.push_back(a.c_str());
    argv.push_back(nullptr);
    ChildRun run;
    run.forkedAt = Gantry::LoadCosts::Now();
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = fork();
    if (pid == 0) {
        std::freopen("/dev/null", "w", stderr);
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        setenv("ALSOFT_DRIVERS", "null", 1);
        for (const std::string& e : env) putenv(const_cast<char*>(e.c_str()));
        execv(argv[0], const_cast<char* const*>(argv.data()));
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    run.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    run.peakKilobytes = usage.ru_maxrss;
    return run;
}

// A fresh folder for one game run, removed with the object.
struct RunFolder {
    fs::path root;
    RunFolder() {
        root = fs::temp_directory_path() / ("tunemoor-bench-" + std::to_string(getpid()));
        fs::remove_all(root);
        fs::create_directories(root);
    }
    ~RunFolder() { fs::remove_all(root); }
};

std::vector<std::string> GameArgs(const RunFolder& folder, std::vector<std::string> extra) {
    // TUNEMOOR_BENCH_BUNDLE points the runs at another bundle folder.
    const char* bundle = std::getenv("TUNEMOOR_BENCH_BUNDLE");
    if (bundle == nullptr) bundle = TUNEMOOR_BUNDLE_DIR;
    // TUNEMOOR_BENCH_GAME runs another build's binary (a before and after
    // compared from one benchmark program).
    const char* game = std::getenv("TUNEMOOR_BENCH_GAME");
    if (game == nullptr) game = TUNEMOOR_GAME_BINARY;
    std::vector<std::string> args = {game,          "--headless",
                                     "--bundle",    bundle,
                                     "--save-dir",  (folder.root / "save").string(),
                                     "--cache-dir", (folder.root / "cache").string()};
    args.insert(args.end(), extra.begin(), extra.end());
    return args;
}

// A bare EGL context with one drawn frame, run once: its peak and the wall
// time of its whole process, the part of any start the game cannot cut.
const ChildRun& BareEglRun() {
    static const ChildRun run = RunChild({g_selfPath, kBareEglFlag});
    return run;
}
double BareEglPeakMegabytes() {
    return BareEglRun().ok ? static_cast<double>(BareEglRun().peakKilobytes) / 1024.0 : -1.0;
}

void BM_HeadlessRun(benchmark::State& state) {
    const int frames = static_cast<int>(state.range(0));
    long peak = 0;
    for (auto _ : state) {
        RunFolder folder;
        ChildRun run = RunChild(GameArgs(folder, {"--frames", std::to_string(frames)}));
        if (!run.ok) {
            state.SkipWithError("the game did not exit cleanly (is the build's tunemoor there?)");
            return;
        }
        state.SetIterationTime(run.seconds);
        peak = std::max(peak, run.peakKilobytes);
    }
    state.counters["peak_rss_MB"] = static_cast<double>(peak) / 1024.0;
}
BENCHMARK(BM_HeadlessRun)->Arg(1)->Arg(30)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

// One start of a game binary to the start screen: its milestones in seconds
// from the fork, and the loading kinds' seconds before the start screen.
struct StartupRun {
    double firstFrame = 0.0;   // the first frame shown (the launch image)
    double gameFrame = 0.0;    // the game's own first frame
    double startScreen = 0.0;  // the start screen drawn
    double hub = 0.0;          // the hub drawn (runs that continue a saved band)
    double costs[Gantry::kLoadCostNames.size()] = {};
    double peakMegabytes = 0.0;
};

// The folders a run with a save starts from: a copy of the recorded game
// save folder and of the stand-in's state (see RecordedSave).
void CopyRecordedSave(const fs::path& recorded, const fs::path& saveFolder, const fs::path& standinState) {
    fs::copy(recorded / "save", saveFolder, fs::copy_options::recursive);
    fs::copy(recorded / "standin", standinState, fs::copy_options::recursive);
}

// Without `recorded`: a first start to the start screen. With it: the
// recorded band continued (--continue) to its hub.
bool RunToStop(const std::string& game, StartupRun* out, const char* recorded = nullptr) {
    RunFolder folder;
    std::string standinState;
    if (recorded != nullptr) {
        standinState = (folder.root / "standin" / "state").string();
        fs::create_directories(folder.root / "standin");
        CopyRecordedSave(recorded, folder.root / "save", standinState);
    }
    OrbwireTesting::StandinProcess standin(standinState);
    if (!standin.Start()) return false;
    const std::string report = (folder.root / "timings.json").string();
    std::vector<std::string> extra = {"--timings", report, "--stop-at",
                                      recorded != nullptr ? "hub" : "start-screen"};
    if (recorded != nullptr) extra.insert(extra.end(), {"--continue", "--frames", "3000"});
    std::vector<std::string> args = GameArgs(folder, extra);
    args[0] = game;
    ChildRun run = RunChild(args, {"TUNEMOOR_ORBWIRE_UNIVERSE=" + standin.GetUniverse()});
    standin.Stop();
    Json::Value timings;
    std::ifstream in(report);
    std::stringstream text;
    text << in.rdbuf();
    if (!run.ok || !Gantry::ParseJson(text.str(), timings) || timings["start_screen"].asInt64() == 0)
        return false;
    if (recorded != nullptr && timings["hub"].asInt64() == 0) return false;
    auto since = [&](const char* milestone) {
        return static_cast<double>(timings[milestone].asInt64() - run.forkedAt) * 1e-9;
    };
    out->firstFrame = since("first_frame");
    out->gameFrame = since("game_frame");
    out->startScreen = since("start_screen");
    if (recorded != nullptr) out->hub = since("hub");
    for (size_t i = 0; i < Gantry::kLoadCostNames.size(); ++i)
        out->costs[i] = timings["seconds"][Gantry::kLoadCostNames[i]].asDouble();
    out->peakMegabytes = static_cast<double>(run.peakKilobytes) / 1024.0;
    return true;
}

double Median(std::vector<double> values) {
    if (values.empty()) return 0.0;
    std::sort(values.begin(), values.end());
    const size_t mid = values.size() / 2;
    return values.size() % 2 == 1 ? values[mid] : (values[mid - 1] + values[mid]) / 2.0;
}

// The medians of a set of starts, as counters under a prefix: each
// milestone, each stage's share of the time to the start screen (process
// start to the launch image, the game's start-up to its own first frame, the
// loading stages to the start screen) and each loading kind's share.
void ReportStartups(benchmark::State& state, const std::string& prefix, const std::vector<StartupRun>& runs) {
    auto median = [&](auto field) {
        std::vector<double> values;
        for (const StartupRun& run : runs) values.push_back(field(run));
        return Median(values);
    };
    state.counters[prefix + "first_frame_s"] = median([](const StartupRun& r) { return r.firstFrame; });
    state.counters[prefix + "game_frame_s"] = median([](const StartupRun& r) { return r.gameFrame; });
    state.counters[prefix + "start_screen_s"] = median([](const StartupRun& r) { return r.startScreen; });
    state.counters[prefix + "launch_share"] =
        median([](const StartupRun& r) { return r.firstFrame / r.startScreen; });
    state.counters[prefix + "game_start_share"] =
        median([](const StartupRun& r) { return (r.gameFrame - r.firstFrame) / r.startScreen; });
    state.counters[prefix + "loading_share"] =
        median([](const StartupRun& r) { return (r.startScreen - r.gameFrame) / r.startScreen; });
    for (size_t i = 0; i < Gantry::kLoadCostNames.size(); ++i) {
        state.counters[prefix + Gantry::kLoadCostNames[i] + "_share"] =
            median([i](const StartupRun& r) { return r.costs[i] / r.startScreen; });
    }
    state.counters[prefix + "peak_rss_MB"] = median([](const StartupRun& r) { return r.peakMegabytes; });
    if (!runs.empty() && runs.front().hub > 0.0) {
        state.counters[prefix + "hub_s"] = median([](const StartupRun& r) { return r.hub; });
        // The start screen to the hub: the saved band loaded and the hub shown.
        state.counters[prefix + "to_hub_share"] =
            median([](const StartupRun& r) { return (r.hub - r.startScreen) / r.hub; });
    }
}

// Starts the game (and the baseline build in turn, when
// TUNEMOOR_BENCH_BASELINE names one) once per iteration, to the start screen
// or, with a recorded save, to the hub; manual time is that milestone's.
// Reports the medians; false when a run did not get there.
bool TimeStartups(benchmark::State& state, const char* recorded) {
    const char* baseline = std::getenv("TUNEMOOR_BENCH_BASELINE");
    const char* game = std::getenv("TUNEMOOR_BENCH_GAME");
    if (game == nullptr) game = TUNEMOOR_GAME_BINARY;
    const char* reached = recorded != nullptr ? "the hub with the save" : "the start screen";
    std::vector<StartupRun> runs, baseRuns;
    for (auto _ : state) {
        for (const char* binary : {baseline, game}) {
            if (binary == nullptr) continue;
            StartupRun run;
            if (!RunToStop(binary, &run, recorded)) {
                const std::string error = std::string(binary == game ? "the game" : "the baseline game") +
                                          " did not reach " + reached + " and exit cleanly";
                state.SkipWithError(error.c_str());
                return false;
            }
            if (binary == game) {
                state.SetIterationTime(recorded != nullptr ? run.hub : run.startScreen);
                runs.push_back(run);
            } else {
                baseRuns.push_back(run);
            }
        }
    }
    if (runs.empty()) return false;
    ReportStartups(state, "", runs);
    if (!baseRuns.empty()) ReportStartups(state, "base_", baseRuns);
    state.counters["bare_egl_process_s"] = BareEglRun().seconds;
    return true;
}

// Process start to the start screen with the stand-in answering. Manual time
// is the start screen's; the counters are medians over the runs.
// TUNEMOOR_BENCH_BASELINE names another build's binary to start in turn with
// this one, so that a before and after share the machine's load; its
// counters carry the prefix "base_".
void BM_Startup(benchmark::State& state) {
    if (TimeStartups(state, nullptr))
        state.counters["above_bare_egl_MB"] = state.counters["peak_rss_MB"] - BareEglPeakMegabytes();
}
BENCHMARK(BM_Startup)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(6);

// Process start to the hub with a saved band: the game continues
// (--continue) the band a play-through formed and recorded
// (TUNEMOOR_BENCH_CONTINUE_SAVE names the folder that
// `TUNEMOOR_KEEP_CONTINUE_SAVE=<folder> ctest -R app.PlayThroughContinue`
// fills: the game's save folder and the stand-in's state), each run from a
// fresh copy with a stand-in over the copied state. Manual time is the hub's;
// the baseline runs in turn as in BM_Startup.
void BM_ContinueToHub(benchmark::State& state) {
    const char* recorded = std::getenv("TUNEMOOR_BENCH_CONTINUE_SAVE");
    if (recorded == nullptr) {
        state.SkipWithError("TUNEMOOR_BENCH_CONTINUE_SAVE names no recorded save (see the comment)");
        return;
    }
    TimeStartups(state, recorded);
}
BENCHMARK(BM_ContinueToHub)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(6);

// Idle at the start screen (the stand-in answering) for N frames.
void BM_IdleMemory(benchmark::State& state) {
    const int frames = static_cast<int>(state.range(0));
    double peak = 0.0;
    for (auto _ : state) {
        state.PauseTiming();
        OrbwireTesting::StandinProcess standin;
        if (!standin.Start()) {
            state.SkipWithError("the online stand-in did not start");
            return;
        }
        RunFolder folder;
        state.ResumeTiming();
        ChildRun run = RunChild(GameArgs(folder, {"--frames", std::to_string(frames)}),
                                {"TUNEMOOR_ORBWIRE_UNIVERSE=" + standin.GetUniverse()});
        if (!run.ok) {
            state.SkipWithError("the game did not exit cleanly");
            return;
        }
        state.SetIterationTime(run.seconds);
        peak = std::max(peak, static_cast<double>(run.peakKilobytes) / 1024.0);
        state.PauseTiming();
        standin.Stop();
        state.ResumeTiming();
    }
    state.counters["peak_rss_MB"] = peak;
    state.counters["bare_egl_MB"] = BareEglPeakMegabytes();
    state.counters["above_bare_egl_MB"] = peak - BareEglPeakMegabytes();
}
BENCHMARK(BM_IdleMemory)
    ->Arg(30)
    ->Arg(1300)
    ->Arg(10000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

// The yardstick: the engine's headless EGL context at the game's size, one
// cleared frame read back.
int RunBareEgl() {
    Gantry::HeadlessGLContext& gl = Gantry::HeadlessGLContext::GetInstance();
    if (!gl.MakeCurrent(kGameWidth, kGameHeight)) return 1;
    glClearColor(1.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    std::vector<unsigned char> pixels(static_cast<size_t>(kGameWidth) * kGameHeight * 4);
    glReadPixels(0, 0, kGameWidth, kGameHeight, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    return glGetError() == GL_NO_ERROR ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 2 && std::strcmp(argv[1], kBareEglFlag) == 0) return RunBareEgl();
    g_selfPath = fs::canonical("/proc/self/exe").string();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
