// The game binary's headless start: process start to the end of its first
// drawn frame (the run ends right after it), and to the end of 30 frames,
// each run a fresh process with fresh folders. The time includes the
// process's exit. Reports the child's peak resident memory too.
#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

struct ChildRun {
    bool ok = false;
    double seconds = 0.0;
    long peakKilobytes = 0;
};

ChildRun RunHeadless(int frames) {
    const fs::path root = fs::temp_directory_path() / ("tunemoor-bench-" + std::to_string(getpid()));
    fs::remove_all(root);
    fs::create_directories(root);
    const std::string framesText = std::to_string(frames);
    const std::string save = (root / "save").string(), cache = (root / "cache").string();
    // TUNEMOOR_BENCH_BUNDLE points the runs at another bundle folder.
    const char* bundle = std::getenv("TUNEMOOR_BENCH_BUNDLE");
    if (bundle == nullptr) bundle = TUNEMOOR_BUNDLE_DIR;
    std::vector<const char*> argv = {TUNEMOOR_GAME_BINARY, "--headless", "--frames", framesText.c_str(),
                                     "--bundle", bundle, "--save-dir", save.c_str(),
                                     "--cache-dir", cache.c_str(), nullptr};
    ChildRun run;
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = fork();
    if (pid == 0) {
        std::freopen("/dev/null", "w", stderr);
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        setenv("ALSOFT_DRIVERS", "null", 1);
        execv(argv[0], const_cast<char* const*>(argv.data()));
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    run.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    run.peakKilobytes = usage.ru_maxrss;
    fs::remove_all(root);
    return run;
}

void BM_HeadlessRun(benchmark::State& state) {
    const int frames = static_cast<int>(state.range(0));
    long peak = 0;
    for (auto _ : state) {
        ChildRun run = RunHeadless(frames);
        if (!run.ok) {
            state.SkipWithError("the game did not exit cleanly (is the build's tunemoor there?)");
            return;
        }
        state.SetIterationTime(run.seconds);
        peak = std::max(peak, run.peakKilobytes);
    }
    state.counters["peak_rss_MB"] = static_cast<double>(peak) / 1024.0;
}

}  // namespace

BENCHMARK(BM_HeadlessRun)->Arg(1)->Arg(30)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

BENCHMARK_MAIN();
