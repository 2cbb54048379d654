// One hub frame of the real game: the binary's parts, headless on llvmpipe,
// beside the online stand-in on 127.0.0.1. The play-through's fixture forms
// a band through the new band screens and starts its first song (settings,
// the writer's badge dragged, writing under way), so the studio, the HUD and
// the model's tickers all run. Each iteration is one frame: the update (all
// of the frame outside the draw) and the draw (the game's render, finished
// with glFinish so llvmpipe's rasterising counts) are reported apart, as
// milliseconds per frame: wall time, and the process's CPU time (all threads,
// llvmpipe's rasterisers among them), the steadier figure on a loaded machine.
#include <GLES2/gl2.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <map>
#include <string>
#include <vector>

#include "Source/Game/Screens/Band/AssignMusicians.h"
#include "engine/render/DamageTracker.h"
#include "engine/render/FrameReplay.h"
#include "engine/render/RenderDevice.h"
#include "tests/app/PlayThrough.h"

namespace {

using Clock = std::chrono::steady_clock;

// CPU seconds of the whole process so far.
double ProcessCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

const char* const kRecordButtonPath = Tunemoor::PlayThrough::kRecordButton;
const char* const kSettingsNextPath = Tunemoor::PlayThrough::kSettingsNext;
const char* const kAssignNextPath = Tunemoor::PlayThrough::kAssignNext;
constexpr int kWalkFrames = 60 * Tunemoor::PlayThrough::kFramesPerSecond;

class HubWalk final : public Tunemoor::PlayThrough::GamePlayThrough {
public:
    void TestBody() override {}

    // Start to a formed band writing its first song; false when a step failed.
    bool Reach() {
        SetUp();
        FirstStart();
        if (::testing::Test::HasFatalFailure()) return false;
        NewBand();
        if (::testing::Test::HasFatalFailure()) return false;
        return StartSong();
    }
    void End() { TearDown(); }
    // Set before Reach: the game draws headless as it draws in a window.
    void DrawAsWindow() { drawAsWindow_ = true; }
    // The walk draws its frames small; the measured ones are whole.
    void DrawWholeFrames() { RasterDevice().SetRasterDivisor(1); }
    void OneFrame() { session_->Frame(); }
    // Hints that come up meanwhile would pause the band: pressed away
    // between the timed frames.
    void DismissHints() { TapHintsAway(); }

private:
    bool Until(const std::function<bool()>& done) {
        return FramesUntil(
            [&] {
                TapHintsAway();
                return done();
            },
            kWalkFrames, "the song's start", true);
    }
    bool StartSong() {
        using namespace Tunemoor;
        UIController* settings = Hub().GetChild(HubChild::SongSettings);
        auto* assign = static_cast<AssignMusicians*>(Hub().GetChild(HubChild::AssignMusicians));
        if (!Until([&] { return IsLive(kRecordButtonPath) && !IsReady(PlayThrough::kHintMain); }))
            return false;
        if (!TapComponent(kRecordButtonPath)) return false;
        auto noHint = [&] { return !IsShown(PlayThrough::kHintMain); };
        if (!Until([&] { return settings->IsOpen() && IsReady(kSettingsNextPath) && noHint(); }))
            return false;
        if (!TapComponent(kSettingsNextPath)) return false;
        if (!Until([&] {
                return !settings->IsOpen() && assign->IsOpen() && IsReady(kAssignNextPath) && noHint();
            }))
            return false;
        // The hand points where the write badge goes: drag it there.
        const std::vector<uint32_t>& jobs = assign->GetSlotJobs();
        const auto writer = std::find(jobs.begin(), jobs.end(), AssignMusicians::kJobWrite);
        if (writer == jobs.end()) return false;
        const int from = static_cast<int>(writer - jobs.begin());
        const int to = assign->GetHandTarget();
        if (from != to) {
            Gantry::Component* zone = Find(".AssignMusicians.CenterAnchor.FloatingContainer@MusicianSlots." +
                                           std::to_string(from) + ".InstrumentDragDropZone");
            if (zone == nullptr) return false;
            const Gantry::UIRect b = zone->GetWorldBounds();
            Drag({(b.x0 + b.x1) * 0.5f, (b.y0 + b.y1) * 0.5f}, assign->GetSlotCentre(to), 12);
        }
        if (!TapComponent(kAssignNextPath)) return false;
        return Until(
            [&] { return !assign->IsOpen() && BandModel::GetInstance()->GetCurrentSong() != nullptr; });
    }
};

// With TUNEMOOR_HUB_FRAME_DUMP set to a path prefix, a few of the drawn
// frames are written there as raw RGBA (<prefix><frame>.rgba, after a line
// "width height"), so two builds' pictures can be compared byte for byte.
// With TUNEMOOR_HUB_FRAME_HASHES set to a path, every drawn frame's pixels
// are hashed there, a line "<frame> <hash>" each: two runs (partial redraw
// on and off) must give the same lines.
void HashFrame(int frame) {
    static FILE* out = [] {
        const char* path = std::getenv("TUNEMOOR_HUB_FRAME_HASHES");
        return path != nullptr ? std::fopen(path, "w") : nullptr;
    }();
    if (out == nullptr) return;
    GLint viewport[4] = {};
    glGetIntegerv(GL_VIEWPORT, viewport);
    std::vector<unsigned char> pixels(size_t(viewport[2]) * size_t(viewport[3]) * 4);
    glReadPixels(viewport[0], viewport[1], viewport[2], viewport[3], GL_RGBA, GL_UNSIGNED_BYTE,
                 pixels.data());
    uint64_t h = 1469598103934665603ull;
    for (const unsigned char c : pixels) h = (h ^ c) * 1099511628211ull;
    std::fprintf(out, "%d %016llx\n", frame, static_cast<unsigned long long>(h));
    std::fflush(out);
}

void DumpFrame(int frame) {
    HashFrame(frame);
    const char* prefix = std::getenv("TUNEMOOR_HUB_FRAME_DUMP");
    if (prefix == nullptr || (frame != 1 && frame != 150 && frame != 599)) return;
    GLint viewport[4] = {};
    glGetIntegerv(GL_VIEWPORT, viewport);
    std::vector<unsigned char> pixels(size_t(viewport[2]) * size_t(viewport[3]) * 4);
    glReadPixels(viewport[0], viewport[1], viewport[2], viewport[3], GL_RGBA, GL_UNSIGNED_BYTE,
                 pixels.data());
    const std::string path = std::string(prefix) + std::to_string(frame) + ".rgba";
    if (FILE* f = std::fopen(path.c_str(), "wb")) {
        std::fprintf(f, "%d %d\n", viewport[2], viewport[3]);
        std::fwrite(pixels.data(), 1, pixels.size(), f);
        std::fclose(f);
    }
}

// What redrawing only the changed pixels would redraw: the frame's draws go
// to a damage tracker, whose decisions are counted. The headless pbuffer
// keeps its pixels between frames (its swap does nothing).
struct DamageCount {
    Gantry::DamageTracker tracker;
    int frames = 0, nothing = 0, partial = 0;
    double share = 0.0;  // summed over the frames
    std::map<Gantry::DamageTracker::Reason, int> whole;
    std::vector<double> partialShares;
    void OnPre() {
        Gantry::FrameSurface surface;
        surface.contentAge = 1;
        GLint framebuffer = 0;
        glGetIntegerv(GL_FRAMEBUFFER_BINDING, &framebuffer);
        glGetIntegerv(GL_VIEWPORT, surface.viewport);
        const Gantry::Colour& clear = Gantry::RenderDevice::GetInstance().GetClearColour();
        key.assign(reinterpret_cast<const char*>(&framebuffer), sizeof(framebuffer));
        key.append(reinterpret_cast<const char*>(&clear), sizeof(clear));
        surface.key = key;
        tracker.BeginFrame(surface);
    }
    void OnPost() {
        const Gantry::DamageTracker::Decision& d = tracker.EndFrame();
        if (checkPixels) CheckPixels(d);
        ++frames;
        share += d.share;
        if (d.kind == Gantry::DamageTracker::Kind::Nothing) ++nothing;
        if (d.kind == Gantry::DamageTracker::Kind::Partial) {
            ++partial;
            partialShares.push_back(d.share);
        }
        if (d.kind == Gantry::DamageTracker::Kind::Whole) ++whole[d.reason];
    }
    std::string key;

    // With TUNEMOOR_HUB_FRAME_CHECK_DAMAGE set, each frame is read back and
    // compared with the last: a pixel that changed outside the damage (or in
    // a frame found unchanged) is counted as missed. The read-back costs
    // more than the frame: the timings of such a run mean nothing.
    bool checkPixels = std::getenv("TUNEMOOR_HUB_FRAME_CHECK_DAMAGE") != nullptr;
    std::vector<unsigned char> last, now;
    int missedPixels = 0, missedFrames = 0;
    void CheckPixels(const Gantry::DamageTracker::Decision& d) {
        GLint viewport[4] = {};
        glGetIntegerv(GL_VIEWPORT, viewport);
        now.resize(size_t(viewport[2]) * size_t(viewport[3]) * 4);
        glReadPixels(viewport[0], viewport[1], viewport[2], viewport[3], GL_RGBA, GL_UNSIGNED_BYTE,
                     now.data());
        if (last.size() == now.size() && d.kind != Gantry::DamageTracker::Kind::Whole) {
            int missed = 0;
            for (int y = 0; y < viewport[3]; ++y) {
                for (int x = 0; x < viewport[2]; ++x) {
                    const size_t at = (size_t(y) * size_t(viewport[2]) + size_t(x)) * 4;
                    if (std::equal(&now[at], &now[at] + 4, &last[at])) continue;
                    const int px = viewport[0] + x, py = viewport[1] + y;
                    const bool inside =
                        std::any_of(d.rects.begin(), d.rects.end(), [&](const Gantry::PixelRect& r) {
                            return px >= r.x && px < r.x + r.width && py >= r.y && py < r.y + r.height;
                        });
                    if (!inside) ++missed;
                }
            }
            missedPixels += missed;
            missedFrames += missed > 0 ? 1 : 0;
        }
        last.swap(now);
    }
};

// The counter of the frames drawn whole for a reason.
std::string WholeFrameCounter(Gantry::DamageTracker::Reason reason) {
    using Reason = Gantry::DamageTracker::Reason;
    switch (reason) {
        case Reason::FirstFrame:
            return "whole_first";
        case Reason::ContentNotKept:
            return "whole_not_kept";
        case Reason::SurfaceChanged:
            return "whole_surface";
        case Reason::UnknownBounds:
            return "whole_unknown_bounds";
        case Reason::FullFrameNeeded:
            return "whole_read_back";
        case Reason::TooMuchDamage:
            return "whole_too_much";
        default:
            return "whole_other";
    }
}

// Times the draw: from the render's start to its pixels finished.
struct DrawTimer {
    Clock::time_point begin;
    double cpuBegin = 0.0;
    double seconds = 0.0;
    double cpuSeconds = 0.0;
    int frames = 0;
    void OnPre() {
        begin = Clock::now();
        cpuBegin = ProcessCpuSeconds();
    }
    void OnPost() {
        glFinish();
        seconds += std::chrono::duration<double>(Clock::now() - begin).count();
        cpuSeconds += ProcessCpuSeconds() - cpuBegin;
        DumpFrame(++frames);
    }
};

// Sets an environment variable for a scope, and puts the old value back.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value) : name_(name) {
        const char* old = std::getenv(name);
        had_ = old != nullptr;
        if (had_) old_ = old;
        setenv(name, value, 1);
    }
    ~ScopedEnv() {
        if (had_)
            setenv(name_, old_.c_str(), 1);
        else
            unsetenv(name_);
    }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    const char* name_;
    bool had_ = false;
    std::string old_;
};

void MeasureHubFrames(benchmark::State& state, HubWalk& walk, bool trackDamage) {
    if (!walk.Reach()) {
        walk.End();
        state.SkipWithError("the walk to the hub with a song under way failed (see the failures above)");
        return;
    }
    walk.DrawWholeFrames();
    DrawTimer draw;
    Gantry::ApplicationEvents& events = Gantry::ApplicationEvents::GetInstance();
    events.OnPreRender.AddListener(&draw, &DrawTimer::OnPre);
    events.OnPostRender.AddListener(&draw, &DrawTimer::OnPost);
    DamageCount damage;
    // With partial redraw on, the frames' draws already go to its tracker: its counts are reported.
    Gantry::FrameReplay* replay = Gantry::RenderDevice::GetInstance().GetFrameReplay();
    const Gantry::FrameReplay::Counts replayStart =
        replay != nullptr ? replay->GetCounts() : Gantry::FrameReplay::Counts{};
    if (replay != nullptr) trackDamage = false;
    // With TUNEMOOR_HUB_FRAME_CHECK_REPLAY set, every frame drawn partly is
    // compared with the same frame drawn whole (the timings then mean nothing).
    if (replay != nullptr && std::getenv("TUNEMOOR_HUB_FRAME_CHECK_REPLAY") != nullptr)
        replay->SetCheckEachFrame(true);
    if (trackDamage) {
        Gantry::RenderDevice::GetInstance().SetDamageTracker(&damage.tracker);
        events.OnPreRender.AddListener(&damage, &DamageCount::OnPre);
        events.OnPostRender.AddListener(&damage, &DamageCount::OnPost);
    }
    double total = 0.0, totalCpu = 0.0;
    for (auto _ : state) {
        const Clock::time_point start = Clock::now();
        const double cpuStart = ProcessCpuSeconds();
        walk.OneFrame();
        const double frame = std::chrono::duration<double>(Clock::now() - start).count();
        totalCpu += ProcessCpuSeconds() - cpuStart;
        total += frame;
        state.SetIterationTime(frame);
        state.PauseTiming();
        const double drawn = draw.seconds, drawnCpu = draw.cpuSeconds;
        walk.DismissHints();
        draw.seconds = drawn;  // a tap's frames are not the measured ones
        draw.cpuSeconds = drawnCpu;
        state.ResumeTiming();
    }
    events.OnPreRender.RemoveListener(&draw, &DrawTimer::OnPre);
    events.OnPostRender.RemoveListener(&draw, &DrawTimer::OnPost);
    if (trackDamage) {
        events.OnPreRender.RemoveListener(&damage, &DamageCount::OnPre);
        events.OnPostRender.RemoveListener(&damage, &DamageCount::OnPost);
        Gantry::RenderDevice::GetInstance().SetDamageTracker(nullptr);
        const double n = damage.frames > 0 ? double(damage.frames) : 1.0;
        // Shares of all drawn frames; damage_share is the mean share of the
        // viewport a partial redraw would clear and draw (1 for a whole frame).
        state.counters["damage_share"] = damage.share / n;
        state.counters["damage_nothing"] = damage.nothing / n;
        state.counters["damage_partial"] = damage.partial / n;
        for (const auto& [reason, count] : damage.whole)
            state.counters[WholeFrameCounter(reason)] = count / n;
        if (damage.checkPixels) {
            state.counters["missed_pixels"] = damage.missedPixels;
            state.counters["missed_frames"] = damage.missedFrames;
        }
        std::vector<double>& shares = damage.partialShares;
        if (!shares.empty()) {
            std::sort(shares.begin(), shares.end());
            state.counters["partial_share_median"] = shares[shares.size() / 2];
            state.counters["partial_share_max"] = shares.back();
        }
    }
    if (replay != nullptr) {
        const Gantry::FrameReplay::Counts& c = replay->GetCounts();
        const double n = std::max(c.frames - replayStart.frames, 1);
        state.counters["replay_nothing"] = (c.nothing - replayStart.nothing) / n;
        state.counters["replay_partial"] = (c.partial - replayStart.partial) / n;
        state.counters["replay_whole"] = (c.whole - replayStart.whole) / n;
        state.counters["replay_share"] = (c.redrawnShare - replayStart.redrawnShare) / n;
        state.counters["replay_content_changed"] = c.contentChanged - replayStart.contentChanged;
        if (c.checked > replayStart.checked) {
            state.counters["checked_frames"] = c.checked - replayStart.checked;
            state.counters["mismatched_frames"] = c.mismatchedFrames - replayStart.mismatchedFrames;
            state.counters["mismatched_pixels"] = double(c.mismatchedPixels - replayStart.mismatchedPixels);
        }
        static const char* const kStops[] = {"",           "stop_direct", "stop_depth", "stop_texture",
                                             "stop_state", "stop_scissor"};
        for (size_t i = 1; i < size_t(Gantry::FrameReplay::Stop::kCount); ++i) {
            const int stops = c.stopped[i] - replayStart.stopped[i];
            if (stops > 0) state.counters[kStops[i]] = stops / n;
        }
    }
    const double frames = static_cast<double>(state.iterations());
    state.counters["update_ms"] = (total - draw.seconds) / frames * 1e3;
    state.counters["draw_ms"] = draw.seconds / frames * 1e3;
    state.counters["update_cpu_ms"] = (totalCpu - draw.cpuSeconds) / frames * 1e3;
    state.counters["draw_cpu_ms"] = draw.cpuSeconds / frames * 1e3;
    // All of a frame: its update, its draw and its present.
    state.counters["frame_cpu_ms"] = totalCpu / frames * 1e3;
    // The share of a 60 Hz frame's 16.7 ms.
    state.counters["frame_share"] = total / frames / (1.0 / 60.0);
    walk.End();
}
void BM_HubFrame(benchmark::State& state) {
    HubWalk walk;
    MeasureHubFrames(state, walk, state.range(0) != 0);
}
// /0 as the game draws; /1 with the draws told to a damage tracker as well
// (with partial redraw on, TUNEMOOR_PARTIAL_REDRAW, the game's own tracker
// already has them: both report its counts).
BENCHMARK(BM_HubFrame)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(600);

// The hub as a window draws it: the headless surface loses its pixels at
// every present, as a window's back buffer does at a swap. /0 every frame
// drawn whole straight onto the surface (partial redraw off, as the window
// drew before the kept frame); /1 partial redraw into the kept frame, copied
// onto the surface at each present.
void BM_HubWindowFrame(benchmark::State& state) {
    const ScopedEnv partial("TUNEMOOR_PARTIAL_REDRAW", state.range(0) != 0 ? "1" : "0");
    HubWalk walk;
    walk.DrawAsWindow();
    MeasureHubFrames(state, walk, false);
}
BENCHMARK(BM_HubWindowFrame)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(600);

}  // namespace

BENCHMARK_MAIN();
