#include "app/GameRunner.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>

#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>

#include <json/value.h>
#include <json/writer.h>

#include "app/DebugLog.h"
#include "app/FrameCapture.h"
#include "app/GameSession.h"
#include "app/TunemoorGame.h"
#include "engine/core/Debug.h"
#include "engine/core/LoadCosts.h"
#include "engine/core/io/RegularFile.h"
#include "engine/platform/app/AppDelegate_Linux.h"
#include "engine/platform/app/FramePacer.h"
#include "engine/platform/app/GLView_Linux.h"
#include "engine/platform/app/ViewController.h"
#include "engine/platform/audio/SoundLibraryLog.h"
#include "engine/platform/events/ApplicationEvents.h"
#include "engine/platform/input/Keyboard_Linux.h"

namespace Tunemoor {

namespace {

constexpr int kExitFailure = 1;
constexpr uint32_t kIdleWaitMs = 100;
constexpr mode_t kOutputFileMode = 0644;

// After SIGINT or SIGTERM the frame loop ends the game at its next frame and
// saves on the way out; a game that has not ended by this time is stuck (a
// wait inside a system call, before the loop or in it) and the signal ends
// it at once, as a second signal does.
constexpr unsigned kQuitGraceSeconds = 10;

std::atomic<bool> g_quit{false};
volatile std::sig_atomic_t g_quitSignal = 0;

void EndBySignal(int signal) {
    struct sigaction plain {};
    plain.sa_handler = SIG_DFL;
    sigemptyset(&plain.sa_mask);
    ::sigaction(signal, &plain, nullptr);
    ::raise(signal);
}

void OnGraceOver(int) {
    EndBySignal(g_quitSignal);
}

void OnSignal(int signal) {
    if (g_quit.exchange(true)) {
        EndBySignal(signal);
        return;
    }
    g_quitSignal = signal;
    ::alarm(kQuitGraceSeconds);
}

void InstallQuitSignals() {
    struct sigaction action {};
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    action.sa_handler = OnGraceOver;
    ::sigaction(SIGALRM, &action, nullptr);
    action.sa_handler = OnSignal;
    ::sigaction(SIGINT, &action, nullptr);
    ::sigaction(SIGTERM, &action, nullptr);
}

// A file named on the command line, written from empty; a pipe or a device
// under the name is refused rather than waited on.
std::FILE* CreateOutputFile(const std::string& path) {
    std::string why;
    const int fd = Gantry::CreateOrTruncateRegularFile(path.c_str(), kOutputFileMode, {}, &why);
    std::FILE* file = fd >= 0 ? ::fdopen(fd, "wb") : nullptr;
    if (file == nullptr && fd >= 0) {
        why = std::strerror(errno);
        ::close(fd);
    }
    if (file == nullptr) std::fprintf(stderr, "tunemoor: cannot write %s (%s)\n", path.c_str(), why.c_str());
    return file;
}

// Writes the captured frame as a PNG; false (after saying why) when there
// is none or it cannot be written.
bool WritePng(const FrameCapture& capture, const std::string& path) {
    if (!capture.HasPixels()) {
        std::fprintf(stderr, "tunemoor: no frame was drawn for the screenshot\n");
        return false;
    }
    const int width = capture.GetWidth(), height = capture.GetHeight();
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ABGR8888);
    if (surface == nullptr) return false;
    const size_t row = static_cast<size_t>(width) * 4;
    // GL rows run bottom first.
    for (int y = 0; y < height; ++y) {
        std::memcpy(static_cast<uint8_t*>(surface->pixels) + static_cast<size_t>(y) * surface->pitch,
                    capture.GetPixels().data() + static_cast<size_t>(height - 1 - y) * row, row);
    }
    std::FILE* file = CreateOutputFile(path);
    SDL_RWops* out = file != nullptr ? SDL_RWFromFP(file, SDL_TRUE) : nullptr;
    if (out == nullptr && file != nullptr) std::fclose(file);
    const bool ok = out != nullptr && IMG_SavePNG_RW(surface, out, 1) == 0;
    if (!ok && out != nullptr)
        std::fprintf(stderr, "tunemoor: cannot write %s: %s\n", path.c_str(), IMG_GetError());
    SDL_FreeSurface(surface);
    return ok;
}

// When the run showed its first frame (the launch image, or the game's own
// first frame when there is none), the game's first frame, the start screen
// and the hub (monotonic nanoseconds, comparable across processes), and
// where the loading time went; written as JSON for the boot benchmark.
class StartupMilestones {
public:
    explicit StartupMilestones(StopPoint stopAt) : stopAt_(stopAt), entered_(Gantry::LoadCosts::Now()) {}

    // The launch image went on screen before the game's first frame.
    void OnLaunchImageShown(int64_t at) {
        if (at != 0 && firstFrame_ == 0) firstFrame_ = at;
    }

    // After each drawn frame; true once the run reached its stop point.
    bool OnFrameDrawn() {
        const int64_t now = Gantry::LoadCosts::Now();
        if (firstFrame_ == 0) firstFrame_ = now;
        if (gameFrame_ == 0) gameFrame_ = now;
        TunemoorGame* game = TunemoorGame::GetInstance();
        if (game->IsLoaded()) {
            const bool startOpen = game->IsStartScreenOpen();
            if (startOpen && startScreen_ == 0) {
                startScreen_ = now;
                costsAtStartScreen_ = TakeCosts();
            }
            if (!startOpen && hub_ == 0) hub_ = now;
        }
        return AtStopPoint();
    }

    // Whether the game stands at the run's stop point now.
    bool AtStopPoint() {
        if (stopAt_ == StopPoint::kNever) return false;
        TunemoorGame* game = TunemoorGame::GetInstance();
        const bool loaded = game->IsLoaded();
        switch (stopAt_) {
            case StopPoint::kFirstFrame:
                return true;
            case StopPoint::kStartScreen:
                return loaded && game->IsStartScreenOpen();
            case StopPoint::kSignedIn:
                return loaded && game->IsStartScreenSettled();
            case StopPoint::kHub:
                return loaded && !game->IsStartScreenOpen();
            case StopPoint::kNever:
                return false;
        }
        return false;
    }

    bool Write(const std::string& path) const {
        Json::Value report;
        report["main"] = static_cast<Json::Int64>(entered_);
        report["first_frame"] = static_cast<Json::Int64>(firstFrame_);
        report["game_frame"] = static_cast<Json::Int64>(gameFrame_);
        report["start_screen"] = static_cast<Json::Int64>(startScreen_);
        report["hub"] = static_cast<Json::Int64>(hub_);
        // What the start screen waited for; the work left for after it
        // counts only in a run that never got there.
        const Costs costs = startScreen_ != 0 ? costsAtStartScreen_ : TakeCosts();
        for (size_t i = 0; i < Gantry::kLoadCostNames.size(); ++i)
            report["seconds"][Gantry::kLoadCostNames[i]] = static_cast<double>(costs[i]) * 1e-9;
        std::FILE* out = CreateOutputFile(path);
        if (out == nullptr) return false;
        const std::string text = Json::writeString(Json::StreamWriterBuilder(), report);
        bool ok = std::fwrite(text.data(), 1, text.size(), out) == text.size();
        ok = std::fclose(out) == 0 && ok;
        if (!ok) std::fprintf(stderr, "tunemoor: cannot write the timings to %s\n", path.c_str());
        return ok;
    }

private:
    using Costs = std::array<int64_t, Gantry::kLoadCostNames.size()>;
    static Costs TakeCosts() {
        Costs costs{};
        for (size_t i = 0; i < costs.size(); ++i)
            costs[i] = Gantry::LoadCosts::GetInstance().GetNanoseconds(static_cast<Gantry::LoadCost>(i));
        return costs;
    }

    StopPoint stopAt_;
    int64_t entered_;
    int64_t firstFrame_ = 0;  // 0: not reached
    int64_t gameFrame_ = 0;
    int64_t startScreen_ = 0;
    int64_t hub_ = 0;
    Costs costsAtStartScreen_{};
};

// The platform keyboard while it takes text, else null.
Gantry::Keyboard_Linux* OpenKeyboard() {
    auto* keyboard = dynamic_cast<Gantry::Keyboard_Linux*>(&Gantry::Keyboard::GetInstance());
    return keyboard != nullptr && keyboard->IsOpen() ? keyboard : nullptr;
}

// One pass over the pending SDL events; false once the window was closed.
bool PumpEvents(GameSession& session) {
    Gantry::AppDelegate_Linux& app = session.GetApp();
    SDL_Event event;
    bool running = true;
    while (SDL_PollEvent(&event)) {
        if (session.GetPointer().Handle(event)) continue;
        switch (event.type) {
            case SDL_QUIT:
                running = false;
                break;
            case SDL_WINDOWEVENT:
                if (event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) session.WindowResized();
                if (!app.HandleWindowEvent(event.window)) running = false;
                break;
            case SDL_TEXTINPUT:
                if (session.IsDialogUp()) break;
                if (Gantry::Keyboard_Linux* keyboard = OpenKeyboard())
                    keyboard->HandleTextInput(event.text.text);
                break;
            case SDL_KEYDOWN:
                if (session.DialogKey(event.key.keysym.sym, event.key.repeat != 0)) break;
                if (Gantry::Keyboard_Linux* keyboard = OpenKeyboard()) {
                    const SDL_Keycode key = event.key.keysym.sym;
                    if (key == SDLK_BACKSPACE) {
                        keyboard->HandleBackspace();
                    } else if (key == SDLK_RETURN || key == SDLK_KP_ENTER) {
                        keyboard->HandleReturn();
                    } else if (key == SDLK_v && (event.key.keysym.mod & KMOD_CTRL) != 0) {
                        char* clip = SDL_GetClipboardText();
                        keyboard->Paste(clip);
                        SDL_free(clip);
                    }
                }
                break;
            default:
                break;
        }
    }
    return running;
}

}  // namespace

int RunGame(const AppOptions& options, const char* version) {
    InstallQuitSignals();
    StartupMilestones milestones(options.stopAt);
    const DebugLog log(options.cacheDir, options.verbose);
    // Before the sound starts: the libraries' own lines go to the logs, and
    // a machine without sound hears of it once, plainly.
    Gantry::RouteSoundLibraryMessages(options.cacheDir + "/" + DebugLog::kOpenALFileName);
    GameSession session(options, version);
    if (!session.Open()) return kExitFailure;
    milestones.OnLaunchImageShown(session.GetLaunchImageShownAt());
    Gantry::AppDelegate_Linux& app = session.GetApp();
    Gantry::ViewController_Linux& controller = session.GetController();
    Gantry::GLView_Linux* window = session.GetWindow();

    int status = 0;
    // A screen opened by a frame's update shows from the next frame on: a
    // run that reached its stop point draws one frame more, its last.
    bool stopReached = false;
    FrameCapture capture(options.frames - 1, [&stopReached] { return stopReached; });
    if (!options.screenshot.empty()) {
        Gantry::ApplicationEvents::GetInstance().OnPostRender.AddListener(&capture,
                                                                          &FrameCapture::OnPostRender);
    }
    // A window paces itself whether or not its swap waits for the display;
    // a headless run draws its frames as fast as it can.
    const bool paced = window != nullptr;
    const uint64_t frequency = SDL_GetPerformanceFrequency();
    Gantry::FramePacer pacer(frequency, controller.GetFrameRate());
    uint64_t nextBackgroundFrame = SDL_GetPerformanceCounter();
    int64_t drawn = 0;
    while (!g_quit && (options.frames < 0 || drawn < options.frames)) {
        if (!PumpEvents(session)) break;
        app.UpdateBackgroundTask();
        if (session.Frame()) {
            ++drawn;
            if (stopReached) {
                Gantry::DebugPrint("tunemoor: stopped at %s after %lld frames\n",
                                   StopPointName(options.stopAt), static_cast<long long>(drawn));
                break;
            }
            stopReached = milestones.OnFrameDrawn();
            if (paced) {
                const uint32_t sleepMs = pacer.SleepAfterFrame(SDL_GetPerformanceCounter());
                if (sleepMs > 0) SDL_Delay(sleepMs);
            }
        } else if (app.IsBackgroundTimerRunning()) {
            const uint64_t now = SDL_GetPerformanceCounter();
            if (now >= nextBackgroundFrame) {
                app.DoBackgroundFrame();
                nextBackgroundFrame = now + frequency / 30;
            }
            SDL_WaitEventTimeout(nullptr, 5);
        } else {
            // A stopped loop waits for the window to come back.
            SDL_WaitEventTimeout(nullptr, kIdleWaitMs);
        }
    }
    if (!options.screenshot.empty() && !WritePng(capture, options.screenshot)) status = kExitFailure;
    if (!options.timings.empty() && !milestones.Write(options.timings)) status = kExitFailure;
    Gantry::ApplicationEvents::GetInstance().OnPostRender.RemoveListener(&capture,
                                                                         &FrameCapture::OnPostRender);
    session.Close();
    return status;
}

}  // namespace Tunemoor
