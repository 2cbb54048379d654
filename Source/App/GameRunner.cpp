/*
 * Runs the game from its start to its shutdown, in an SDL window or headless. RunGame prepares
 * folders, signals and the view, hands the game singleton its parts and UI, then loops until a
 * signal, a closed window or the frame limit ends it. Each pass takes the pending events first,
 * then draws a frame, runs a background frame or waits. A headless run has no window, and its time
 * comes from a stepped clock. Shutdown order matters: the controller and app delegate go first,
 * then scene nodes and UI, then fonts, and the replaced globals are put back last.
 */
#include "Source/App/GameRunner.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>
#include <GLES2/gl2.h>

#include <atomic>
#include <csignal>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include "Source/App/StartupParts.h"
#include "Source/App/TunemoorGame.h"
#include "Source/App/UIManagerGameUI.h"
#include "engine/core/Clock.h"
#include "engine/core/io/FileSystem.h"
#include "engine/core/io/JsonReader.h"
#include "engine/platform/AppDelegate_Linux.h"
#include "engine/platform/ApplicationEvents.h"
#include "engine/platform/DeviceInfo.h"
#include "engine/platform/FramePacer.h"
#include "engine/platform/Dialog_Linux.h"
#include "engine/platform/GLView_Linux.h"
#include "engine/platform/Keyboard_Linux.h"
#include "engine/platform/Notifications.h"
#include "engine/platform/PlatformHelpers.h"
#include "engine/platform/SdlPointerInput.h"
#include "engine/platform/TouchInput.h"
#include "engine/platform/ViewController.h"
#include "engine/render/Font.h"
#include "engine/render/HeadlessGLContext.h"
#include "engine/render/HeadlessGLView.h"
#include "engine/render/MemoryBlockTextureSource.h"
#include "engine/render/PixelFormat.h"
#include "engine/render/PlatformFrame.h"
#include "engine/render/Texture.h"
#include "engine/ui/UIManager.h"

namespace Tunemoor {

namespace {

constexpr int kExitFailure = 1;
constexpr const char* kWindowTitle = "Tune Moor";
constexpr const char* kArchiveName = "DataIOS.zip";
constexpr const char* kLaunchImage = "Default.png";
constexpr uint64_t kNanoseconds = 1000000000ull;
// Bounds how long a stopped loop sleeps before it looks again at g_quit and at the notifications
// that are due.
constexpr uint32_t kIdleWaitMs = 100;

// The one thing the signal handler touches. The frame loop reads it at the top of each pass, so a
// signal ends the run through the normal shutdown path instead of killing the process.
std::atomic<bool> g_quit{false};

void OnSignal(int) {
    g_quit = true;
}

// Headless runs repeat: each frame is 1/60 s of a clock that moves only
// when a frame is drawn.
class FrameStepClock : public Gantry::Clock {
public:
    explicit FrameStepClock(int64_t startWall) : startWall_(startWall) {}
    // Whole seconds only. Ticks start at one second, so the first reading is startWall_ + 1; at 60
    // frames a second it becomes startWall_ + 2 after 60 steps.
    int64_t WallSeconds() override { return startWall_ + static_cast<int64_t>(ticks_ / kNanoseconds); }
    uint64_t MonotonicTicks() override { return ticks_; }
    // Adding 0.5 rounds to the nearest nanosecond where the cast alone would cut off: 1/60 s gives
    // 16666667 ticks, not 16666666.
    void Step(double seconds) { ticks_ += static_cast<uint64_t>(seconds * 1e9 + 0.5); }

private:
    int64_t startWall_;
    // Starts at one second rather than zero, so the first reading is already a nonzero time.
    uint64_t ticks_ = kNanoseconds;
};

// Stands in for the user in a headless run: the dialog's text goes to stderr and the cancel
// button's index is returned at once, so nothing waits for a click.
int32_t AnswerWithCancel(const Gantry::Dialog& dialog) {
    std::fprintf(stderr, "tunemoor: dialog \"%s\": %s\n", dialog.GetTitle().c_str(), dialog.GetMessage().c_str());
    return dialog.GetCancelIndex();
}

// Creates missing parents too. A folder that already exists sets no error and counts as success,
// so repeated runs pass.
bool MakeFolder(const std::string& path) {
    std::error_code error;
    std::filesystem::create_directories(path, error);
    if (error) {
        std::fprintf(stderr, "tunemoor: cannot create the folder %s: %s\n", path.c_str(), error.message().c_str());
        return false;
    }
    return true;
}

// Falls back to the path as given when the current directory cannot be resolved. The normalising
// works on the text alone: "/a/b/../c" becomes "/a/c" without a look at the disk, so symbolic
// links are not followed.
std::string Absolute(const std::string& path) {
    std::error_code error;
    std::filesystem::path absolute = std::filesystem::absolute(path, error);
    return error ? path : absolute.lexically_normal().string();
}

// The launch image beside the archive, as a texture for the game to show
// until it has drawn.
class LaunchImage {
public:
    explicit LaunchImage(std::string bundle) : bundle_(std::move(bundle)) {}
    void Load() {
        const std::string path = bundle_ + "/" + kLaunchImage;
        // The image is optional: without it the run goes on silently, while a file that exists but
        // cannot be decoded is reported.
        if (!std::filesystem::exists(path)) return;
        SDL_Surface* image = IMG_Load(path.c_str());
        if (image == nullptr) {
            std::fprintf(stderr, "tunemoor: the launch image %s cannot be read: %s\n", path.c_str(), IMG_GetError());
            return;
        }
        int32_t width = 0, height = 0;
        uint8_t* pixels = Gantry::UIImageHelper::ConvertUIImageToBitmapRGBA8(image, &width, &height);
        // Freed before the null check so that a failed conversion does not leak the surface.
        SDL_FreeSurface(image);
        if (pixels == nullptr) return;
        Gantry::TextureFormat format;
        format.pixelFormat = Gantry::PixelFormats::kRGBA8888;
        format.width = static_cast<uint16_t>(width);
        format.height = static_cast<uint16_t>(height);
        format.contentWidth = width;
        format.contentHeight = height;
        Gantry::SmartPtr<Gantry::MemoryBlockTextureSource> source(new Gantry::MemoryBlockTextureSource(
            format, pixels, static_cast<size_t>(width) * static_cast<size_t>(height) * 4, true));
        delete[] pixels;
        Gantry::SmartPtr<Gantry::Texture> texture = Gantry::Texture2D::Create(source.Get(), 0, 0);
        if (Gantry::GantryGame* game = Gantry::GantryGame::GetInstance()) game->SetTexture(texture.Get());
    }

private:
    std::string bundle_;
};

// Keeps the pixels of one frame, read back right after its render.
class FrameCapture {
public:
    FrameCapture(int64_t frame, int width, int height) : frame_(frame), width_(width), height_(height) {}
    void OnPostRender() {
        // The old count is compared, so frames number from zero: with frame_ = 9 the tenth render
        // is the one kept. Later renders leave pixels_ as it is.
        if (drawn_++ != frame_) return;
        pixels_.resize(static_cast<size_t>(width_) * static_cast<size_t>(height_) * 4);
        // Rows are written without padding, which the buffer size above and the row arithmetic in
        // WritePng both assume.
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, width_, height_, GL_RGBA, GL_UNSIGNED_BYTE, pixels_.data());
    }
    // Empty pixels_ means the chosen frame never came, for instance because the run was stopped
    // early; that is a failure and no file is written.
    bool WritePng(const std::string& path) const {
        if (pixels_.empty()) {
            std::fprintf(stderr, "tunemoor: no frame was drawn for the screenshot\n");
            return false;
        }
        SDL_Surface* surface =
            SDL_CreateRGBSurfaceWithFormat(0, width_, height_, 32, SDL_PIXELFORMAT_ABGR8888);
        if (surface == nullptr) return false;
        const size_t row = static_cast<size_t>(width_) * 4;
        // GL rows run bottom first.
        for (int y = 0; y < height_; ++y) {
            // Flips the picture: with a height of 4, surface row 0 takes GL row 3 and row 3 takes
            // GL row 0. The target steps by the surface's pitch, which may be wider than a row,
            // while the source steps by the packed row.
            std::memcpy(static_cast<uint8_t*>(surface->pixels) + static_cast<size_t>(y) * surface->pitch,
                        pixels_.data() + static_cast<size_t>(height_ - 1 - y) * row, row);
        }
        const bool ok = IMG_SavePNG(surface, path.c_str()) == 0;
        if (!ok) std::fprintf(stderr, "tunemoor: cannot write %s: %s\n", path.c_str(), IMG_GetError());
        SDL_FreeSurface(surface);
        return ok;
    }

private:
    int64_t frame_;
    int width_;
    int height_;
    int64_t drawn_ = 0;
    std::vector<uint8_t> pixels_;
};

// The platform keyboard while it takes text, else null.
Gantry::Keyboard_Linux* OpenKeyboard() {
    // The cast is made on a pointer, so another keyboard implementation gives null here instead of
    // throwing.
    auto* keyboard = dynamic_cast<Gantry::Keyboard_Linux*>(&Gantry::Keyboard::GetInstance());
    return keyboard != nullptr && keyboard->IsOpen() ? keyboard : nullptr;
}

// The window's sizes as they are now; the start-up size when there is no window.
Gantry::ViewSizes CurrentSizes(Gantry::GLView_Linux* window, int width, int height) {
    // Window and drawable start out equal, so a headless run maps pointer positions one to one.
    Gantry::ViewSizes sizes{width, height, width, height};
    if (window == nullptr || window->GetWindow() == nullptr) return sizes;
    SDL_GetWindowSize(window->GetWindow(), &sizes.windowWidth, &sizes.windowHeight);
    // The framebuffer is measured apart from the window because on a high-density display it can
    // have more pixels than the window has units.
    sizes.drawableWidth = window->GetFramebufferWidth();
    sizes.drawableHeight = window->GetFramebufferHeight();
    return sizes;
}

// One pass over the pending SDL events; false once the window was closed.
bool PumpEvents(Gantry::AppDelegate_Linux& app, Gantry::GLView_Linux* window, Gantry::SdlPointerInput& pointer) {
    SDL_Event event;
    bool running = true;
    while (SDL_PollEvent(&event)) {
        // The pointer input sees each event first; what it handles never reaches the switch.
        if (pointer.Handle(event)) continue;
        switch (event.type) {
            case SDL_QUIT:
                // Closing only sets the flag, so the rest of the queue is still drained before the
                // caller is told.
                running = false;
                break;
            case SDL_WINDOWEVENT:
                if (event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED && window != nullptr) {
                    window->OnResized();
                    const Gantry::ViewSizes& before = pointer.GetSizes();
                    // The sizes are read after the view has dealt with the resize. The earlier
                    // drawable size is just the fallback for a view without a window.
                    pointer.SetSizes(CurrentSizes(window, before.drawableWidth, before.drawableHeight));
                }
                if (!app.HandleWindowEvent(event.window)) running = false;
                break;
            case SDL_TEXTINPUT:
                if (Gantry::Keyboard_Linux* keyboard = OpenKeyboard()) keyboard->HandleTextInput(event.text.text);
                break;
            case SDL_KEYDOWN:
                // Typed characters arrive as SDL_TEXTINPUT; this case covers the keys that edit,
                // confirm or paste and so produce no text event of their own.
                if (Gantry::Keyboard_Linux* keyboard = OpenKeyboard()) {
                    const SDL_Keycode key = event.key.keysym.sym;
                    if (key == SDLK_BACKSPACE) {
                        keyboard->HandleBackspace();
                    } else if (key == SDLK_RETURN || key == SDLK_KP_ENTER) {
                        keyboard->HandleReturn();
                    } else if (key == SDLK_v && (event.key.keysym.mod & KMOD_CTRL) != 0) {
                        char* clip = SDL_GetClipboardText();
                        keyboard->Paste(clip);
                        // SDL allocates the clipboard text and the caller must free it with
                        // SDL_free, not with delete or free.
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
    const std::string bundle = Absolute(options.bundleDir);
    const std::string documents = Absolute(options.saveDir);
    const std::string caches = Absolute(options.cacheDir);
    if (!MakeFolder(documents) || !MakeFolder(documents + "/Tunemoor") || !MakeFolder(caches)) return kExitFailure;
    // A missing archive is only a warning; unlike a folder that cannot be made, it does not end
    // the run.
    if (!std::filesystem::exists(bundle + "/" + kArchiveName)) {
        std::fprintf(stderr, "tunemoor: warning: no %s in %s; the game runs without its data\n", kArchiveName,
                     bundle.c_str());
    }
    if (options.logMissingFiles) {
        Gantry::FileSystem::GetInstance().SetMissHook([](const char* path, uint32_t) {
            std::fprintf(stderr, "tunemoor: no mount holds %s\n", path);
        });
    }
    // Mesa keeps compiled shaders under $XDG_CACHE_HOME; keep them with the
    // game's own caches so that a run writes only to the folders it was given.
    const std::string driverCache = caches + "/mesa_shader_cache";
    // The last argument 0 keeps a value already in the environment, so a user's own setting wins.
    // This has to come before the GL context is created below, when the driver may read it.
    setenv("MESA_SHADER_CACHE_DIR", driverCache.c_str(), 0);
    setenv("MESA_GLSL_CACHE_DIR", driverCache.c_str(), 0);
    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);

    // Declared out here because the global clock points to it until the previous one is restored
    // at the end; it must outlive the whole loop.
    std::unique_ptr<FrameStepClock> stepClock;
    Gantry::Clock* previousClock = nullptr;
    std::unique_ptr<Gantry::GLView> view;
    Gantry::GLView_Linux* window = nullptr;
    int width = Gantry::GLView_Linux::kDefaultWidth, height = Gantry::GLView_Linux::kDefaultHeight;
    if (options.headless) {
        auto headless = std::make_unique<Gantry::HeadlessGLView>(width, height);
        if (!headless->Create()) {
            std::fprintf(stderr, "tunemoor: no headless GL context: %s\n",
                         Gantry::HeadlessGLContext::GetInstance().GetError().c_str());
            return kExitFailure;
        }
        view = std::move(headless);
        // The starting time is read from the current clock before that clock is replaced.
        stepClock = std::make_unique<FrameStepClock>(Gantry::GetClock().WallSeconds());
        previousClock = Gantry::SetClock(stepClock.get());
        Gantry::Dialog_Linux::SetResponder(&AnswerWithCancel);
    } else {
        auto made = std::make_unique<Gantry::GLView_Linux>();
        if (!made->Create(kWindowTitle, width, height)) {
            std::fprintf(stderr, "tunemoor: cannot open the game window: %s\n", made->GetError().c_str());
            return kExitFailure;
        }
        // A borrowed pointer, taken before the move below; view keeps the ownership. It stays null
        // in a headless run, and the code further down tells the two modes apart by that.
        window = made.get();
        width = made->GetFramebufferWidth();
        height = made->GetFramebufferHeight();
        view = std::move(made);
    }

    Gantry::PlatformRenderView renderView;
    Gantry::RenderDevice::GetInstance().SetRenderView(&renderView);
    Gantry::RenderDevice::GetInstance().SetViewSize(width, height);
    Gantry::RenderDeviceFrameRenderer renderer;

    StartupParts parts(&TunemoorGame::GetInstance()->GetCamera());
    UIManagerGameUI ui;
    Gantry::GantryGame::SetAccessor([]() -> Gantry::GantryGame* { return TunemoorGame::GetInstance(); });
    TunemoorGame::GetInstance()->SetParts(&parts);
    TunemoorGame::GetInstance()->SetUI(&ui);

    int status = 0;
    {
        // The block makes the controller, the app delegate and the capture go before the shutdown
        // calls after it. The view and renderer that the controller uses are declared outside and
        // so outlive it.
        Gantry::ViewController_Linux controller(view.get(), &renderer);
        Gantry::AppDelegate_Linux app(controller);
        Gantry::GameLaunchInfo info;
        info.version = version;
        info.deviceName = Gantry::UIDeviceHardware().PlatformStringUTF8().ToStdString();
        info.fastHardware = Gantry::IsFastHardware();
        info.language = Gantry::GetDeviceLanguage().ToStdString();
        info.bundlePath = bundle;
        info.documentsPath = documents;
        info.cachesPath = caches;
        controller.CreateGame(info);
        LaunchImage launchImage(bundle);
        controller.SetHoldingViewLoader(Gantry::Delegate0<void>(&launchImage, &LaunchImage::Load));

        // The last frame of a limited run is captured: 10 frames give index 9.
        FrameCapture capture(options.frames - 1, width, height);
        if (!options.screenshot.empty()) {
            Gantry::ApplicationEvents::GetInstance().OnPostRender.AddListener(&capture, &FrameCapture::OnPostRender);
        }
        Json::Value launchNotification;
        // Text that does not parse is treated as no notification at all, and the launch goes on
        // with null.
        const bool notified = !options.notify.empty() && Gantry::ParseJson(options.notify, launchNotification);
        app.DidFinishLaunching(notified ? &launchNotification : nullptr);
        if (!options.url.empty()) app.OpenUrl(options.url.c_str(), nullptr);
        app.DidBecomeActive();

        Gantry::SdlPointerInput pointer;
        pointer.SetSizes(CurrentSizes(window, width, height));
        // Both the stepped clock and the pacer take their rate from the controller, so a headless
        // frame advances the game by the same time as a windowed one.
        const double frameSeconds = 1.0 / controller.GetFrameRate();
        // A window paces itself whether or not its swap waits for the display;
        // a headless run draws its frames as fast as it can.
        const bool paced = window != nullptr;
        const uint64_t frequency = SDL_GetPerformanceFrequency();
        Gantry::FramePacer pacer(frequency, controller.GetFrameRate());
        uint64_t nextBackgroundFrame = SDL_GetPerformanceCounter();
        int64_t drawn = 0;
        // A negative frame count means no limit; zero skips the loop. Only frames drawn by
        // DrawFrame count, not background frames.
        while (!g_quit && (options.frames < 0 || drawn < options.frames)) {
            if (!PumpEvents(app, window, pointer)) break;
            Gantry::DeliverDueLocalNotifications();
            if (controller.IsAnimating()) {
                // The clock moves before the draw, so the first frame already sees one frame's
                // time passed.
                if (stepClock) stepClock->Step(frameSeconds);
                controller.DrawFrame();
                ++drawn;
                if (paced) {
                    const uint32_t sleepMs = pacer.SleepAfterFrame(SDL_GetPerformanceCounter());
                    if (sleepMs > 0) SDL_Delay(sleepMs);
                }
            } else if (app.IsBackgroundTimerRunning()) {
                const uint64_t now = SDL_GetPerformanceCounter();
                if (now >= nextBackgroundFrame) {
                    app.DoBackgroundFrame();
                    // At most about 30 background frames a second. The next one is set from now,
                    // not from the missed deadline, so a delay is not made up by a burst of
                    // frames.
                    nextBackgroundFrame = now + frequency / 30;
                }
                // With a null event SDL leaves what arrives in the queue, where PumpEvents finds
                // it on the next pass. The 5 ms limit keeps the check above frequent.
                SDL_WaitEventTimeout(nullptr, 5);
            } else {
                // A stopped loop waits for the window to come back.
                SDL_WaitEventTimeout(nullptr, kIdleWaitMs);
            }
        }
        // A screenshot that fails changes the exit status, but the shutdown below still runs in
        // full.
        if (!options.screenshot.empty() && !capture.WritePng(options.screenshot)) status = kExitFailure;
        // The capture lives in this block, so the listener must be gone before the block ends.
        Gantry::ApplicationEvents::GetInstance().OnPostRender.RemoveListener(&capture, &FrameCapture::OnPostRender);
        app.WillTerminate();
    }
    // The UI's components and the scene's labels go before the fonts they use.
    parts.ReleaseSceneNodes();
    Gantry::UIManager::GetInstance().Shutdown();
    Gantry::FontManager::GetInstance().Shutdown();
    // The render view is a local of this function; the device singleton must let go of it before
    // the return.
    Gantry::RenderDevice::GetInstance().SetRenderView(nullptr);
    // Must happen before stepClock is destroyed on return, or the global clock would point to a
    // dead object.
    if (stepClock) Gantry::SetClock(previousClock);
    Gantry::FileSystem::GetInstance().SetMissHook(nullptr);
    return status;
}

}  // namespace Tunemoor
