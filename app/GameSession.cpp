#include "app/GameSession.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include "app/StartupParts.h"
#include "app/TunemoorGame.h"
#include "app/UIManagerGameUI.h"
#include "config/Deployment.h"
#include "engine/core/Clock.h"
#include "engine/core/Debug.h"
#include "engine/core/LoadCosts.h"
#include "engine/core/Warning.h"
#include "engine/core/io/FileSystem.h"
#include "engine/core/io/JsonReader.h"
#include "engine/platform/app/AppDelegate_Linux.h"
#include "engine/platform/app/GLView_Linux.h"
#include "engine/platform/app/LaunchImageName.h"
#include "engine/platform/app/SdlSystem.h"
#include "engine/platform/app/UIImageHelper.h"
#include "engine/platform/app/ViewController.h"
#include "engine/platform/audio/SoundLibraryLog.h"
#include "engine/platform/audio/SoundManager.h"
#include "engine/platform/events/ApplicationEvents.h"
#include "engine/platform/events/Dialog_Linux.h"
#include "engine/platform/events/MatchmakingUI.h"
#include "engine/platform/events/Notifications.h"
#include "engine/platform/input/TouchInput.h"
#include "engine/platform/net/CurlLibrary.h"
#include "engine/platform/os/DeviceInfo.h"
#include "engine/platform/os/PlatformHelpers.h"
#include "engine/render/Font.h"
#include "engine/render/FrameReplay.h"
#include "engine/render/HeadlessGLContext.h"
#include "engine/render/HeadlessGLView.h"
#include "engine/render/KeptFrameView.h"
#include "engine/render/LaunchImageQuad.h"
#include "engine/render/MemoryBlockTextureSource.h"
#include "engine/render/PixelFormat.h"
#include "engine/render/PlatformFrame.h"
#include "engine/render/SwapPreservation.h"
#include "engine/render/Texture.h"
#include "engine/services/UpdateCheck.h"
#include "engine/ui/UIManager.h"
#include "engine/ui/components/DialogPopup.h"

namespace Tunemoor {

namespace {

constexpr const char* kWindowTitle = "Tune Moor";
constexpr const char* kSessionArchiveName = "DataIOS.zip";
constexpr const char* kLaunchImageType = ".png";
constexpr uint64_t kNanoseconds = 1000000000ull;

bool MakeFolder(const std::string& path) {
    std::error_code error;
    std::filesystem::create_directories(path, error);
    if (error) {
        std::fprintf(stderr, "tunemoor: cannot create the folder %s: %s\n", path.c_str(),
                     error.message().c_str());
        return false;
    }
    return true;
}

std::string Absolute(const std::string& path) {
    std::error_code error;
    std::filesystem::path absolute = std::filesystem::absolute(path, error);
    return error ? path : absolute.lexically_normal().string();
}

const Gantry::StringTable* FindUITable(const char* name) {
    return Gantry::UIManager::GetInstance().FindStringTable(name);
}

}  // namespace

// Headless runs repeat: each frame is 1/60 s of a clock that moves only
// when a frame is drawn.
class FrameStepClock : public Gantry::Clock {
public:
    explicit FrameStepClock(int64_t startWall) : startWall_(startWall) {}
    int64_t WallSeconds() override { return startWall_ + static_cast<int64_t>(ticks_ / kNanoseconds); }
    uint64_t MonotonicTicks() override { return ticks_; }
    void Step(double seconds) { ticks_ += static_cast<uint64_t>(seconds * 1e9 + 0.5); }

private:
    int64_t startWall_;
    uint64_t ticks_ = kNanoseconds;
};

// The launch image beside the archive, as a texture for the game to show
// until it has drawn. The window shows it at once, before the game has
// initialised: a player sees it as soon as there is a GL context, not an
// empty window for as long as the first frame takes.
class LaunchImage {
public:
    LaunchImage(std::string bundle, Gantry::GLView* view, int width, int height)
        : bundle_(std::move(bundle)), view_(view), width_(width), height_(height) {}
    int64_t GetShownAt() const { return shownAt_; }
    void Load() {
        Gantry::GantryGame* game = Gantry::GantryGame::GetInstance();
        Gantry::LaunchImageDevice device;
        device.tablet = Gantry::IsTabletDevice();
        device.screenScale = Gantry::IsRetinaScreen() ? 2.0f : 1.0f;
        device.framebufferWidth = width_;
        device.framebufferHeight = height_;
        // The status bar is set from the game's orientation before the image is chosen.
        device.statusBarOrientation = Gantry::InterfaceOrientationOf(
            game != nullptr ? game->GetOrientation() : Gantry::kOrientationLandscapeRight);
        const std::string name = Gantry::ChooseLaunchImage(device, [this](const std::string& n) {
            return std::filesystem::exists(bundle_ + "/" + n + kLaunchImageType);
        });
        if (name.empty()) return;
        const std::string path = bundle_ + "/" + name + kLaunchImageType;
        SDL_Surface* image = IMG_Load(path.c_str());
        if (image == nullptr) {
            std::fprintf(stderr, "tunemoor: the launch image %s cannot be read: %s\n", path.c_str(),
                         IMG_GetError());
            return;
        }
        // A portrait image under a landscape status bar is shown turned (its
        // own shape decides, not its texture's).
        const bool turned = Gantry::IsLaunchImageTurned(device.statusBarOrientation, image->w, image->h);
        int32_t width = 0, height = 0;
        uint8_t* pixels = Gantry::UIImageHelper::ConvertUIImageToBitmapRGBA8(image, &width, &height);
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
        // The image goes where the view holds the picture.
        if (texture && view_ != nullptr &&
            Gantry::LaunchImageQuad::Draw(texture->GetGLName(), view_->GetPictureLeft(),
                                          view_->GetPictureBottom(), view_->GetFramebufferWidth(),
                                          view_->GetFramebufferHeight(), turned) &&
            view_->PresentFramebuffer()) {
            shownAt_ = Gantry::LoadCosts::Now();
        }
        if (game != nullptr) game->SetTexture(texture.Get());
    }

private:
    std::string bundle_;
    Gantry::GLView* view_;
    int width_;
    int height_;
    int64_t shownAt_ = 0;
};

GameSession::GameSession(const AppOptions& options, const char* version)
    : options_(options), version_(version) {}

GameSession::~GameSession() {
    Close();
}

// A headless run (tests, screenshots, CI) plays no sound and leaves the
// player's own machine alone: its sound goes to OpenAL's loopback device
// (Open below), and any other device OpenAL opened would be its silent
// output, so no sound server's client writes its settings under $HOME, and
// the keychain and pasteboard stand-ins, which the maker's applications
// share under $XDG_DATA_HOME, are kept in the save folder instead. Settings
// made explicitly in the environment stay.
void GameSession::KeepHeadlessRunInItsFolders(const std::string& documents) {
    setenv("ALSOFT_DRIVERS", "null", 0);
    setenv("TUNEMOOR_KEYCHAIN_DIR", (documents + "/" + kHeadlessMakerFolder + "/keychain").c_str(), 0);
    setenv("TUNEMOOR_PASTEBOARD_DIR", (documents + "/" + kHeadlessMakerFolder + "/pasteboard").c_str(), 0);
}

bool GameSession::Open() {
    // The display's answers, the desktop's URL opener and the platform's
    // message box come from SDL.
    Gantry::InstallSdlSystem();
    const std::string bundle = Absolute(options_.bundleDir);
    const std::string documents = Absolute(options_.saveDir);
    const std::string caches = Absolute(options_.cacheDir);
    if (!MakeFolder(documents) || !MakeFolder(documents + "/Tunemoor") || !MakeFolder(caches)) return false;
    if (!std::filesystem::exists(bundle + "/" + kSessionArchiveName)) {
        std::fprintf(stderr, "tunemoor: warning: no %s in %s; the game runs without its data\n",
                     kSessionArchiveName, bundle.c_str());
    }
    if (options_.logMissingFiles) {
        Gantry::FileSystem::GetInstance().SetMissHook(
            [](const char* path, uint32_t) { std::fprintf(stderr, "tunemoor: no mount holds %s\n", path); });
    }
    // Mesa keeps compiled shaders under $XDG_CACHE_HOME; keep them with the
    // game's own caches so that a run writes only to the folders it was given.
    const std::string driverCache = caches + "/mesa_shader_cache";
    setenv("MESA_SHADER_CACHE_DIR", driverCache.c_str(), 0);
    setenv("MESA_GLSL_CACHE_DIR", driverCache.c_str(), 0);
    if (options_.headless) KeepHeadlessRunInItsFolders(documents);
    Gantry::ReadSoundLibrarySettings();
    // A window's game plays in real time; a headless one mixes only the
    // frames its step clock moves on, when they are stepped.
    Gantry::SoundManager& sound = Gantry::SoundManager::GetInstance();
    previousPacing_ = sound.GetOutputPacing();
    sound.SetOutputPacing(options_.headless ? Gantry::MixPacing::kGameClock : Gantry::MixPacing::kRealTime);
    pacingSet_ = true;

    width_ = Gantry::GLView_Linux::kDefaultWidth;
    height_ = Gantry::GLView_Linux::kDefaultHeight;
    if (options_.headless) {
        auto headless = std::make_unique<Gantry::HeadlessGLView>(width_, height_);
        headless->SetDiscardOnPresent(drawAsWindow_);
        if (!headless->Create()) {
            std::fprintf(stderr, "tunemoor: no headless GL context: %s\n",
                         Gantry::HeadlessGLContext::GetInstance().GetError().c_str());
            return false;
        }
        view_ = std::move(headless);
        stepClock_ =
            std::make_unique<FrameStepClock>(startWall_ >= 0 ? startWall_ : Gantry::GetClock().WallSeconds());
        previousClock_ = Gantry::SetClock(stepClock_.get());
        // No display to put a platform box on: every dialog is the game's popup.
        Gantry::Dialog_Linux::SetRoute(Gantry::DialogRoute::kGameOnly);
    } else {
        auto made = std::make_unique<Gantry::GLView_Linux>();
        if (!made->Create(kWindowTitle, width_, height_)) {
            std::fprintf(stderr, "tunemoor: cannot open the game window: %s\n", made->GetError().c_str());
            return false;
        }
        window_ = made.get();
        width_ = made->GetFramebufferWidth();
        height_ = made->GetFramebufferHeight();
        view_ = std::move(made);
    }

    renderView_ = std::make_unique<Gantry::PlatformRenderView>();
    Gantry::RenderDevice::GetInstance().SetRenderView(renderView_.get());
    Gantry::RenderDevice::GetInstance().SetViewSize(width_, height_);
    renderer_ = std::make_unique<Gantry::RenderDeviceFrameRenderer>();
    // The headless pbuffer keeps its pixels from one frame to the next; a
    // window's swap leaves them undefined unless the window can be asked to
    // keep them. Where it cannot, its frames are drawn into a kept frame,
    // copied onto the window at each present.
    const bool partialRedraw = Tunemoor::Config::Get("PARTIAL_REDRAW") == "1";
    int contentAge = options_.headless && !drawAsWindow_ ? 1 : 0;
    if (partialRedraw && window_ != nullptr && Gantry::PreserveSurfaceAcrossSwaps()) contentAge = 1;
    if (partialRedraw && contentAge < 1) {
        auto kept = std::make_unique<Gantry::KeptFrameView>(std::move(view_));
        kept->Create();
        contentAge = kept->GetContentAge();
        view_ = std::move(kept);
    }
    if (partialRedraw && contentAge >= 1) {
        frameReplay_ = std::make_unique<Gantry::FrameReplay>();
        frameReplay_->SetContentAge(contentAge);
        Gantry::RenderDevice::GetInstance().SetFrameReplay(frameReplay_.get());
    }

    // Dialogs the platform cannot show are shown in the game's own UI.
    dialogPopup_ = std::make_unique<Gantry::DialogPopup>(TunemoorGame::kTopUILayer);
    previousPresenter_ = Gantry::Dialog_Linux::SetPresenter(dialogPopup_.get());

    parts_ = std::make_unique<StartupParts>(&TunemoorGame::GetInstance()->GetCamera());
    ui_ = std::make_unique<UIManagerGameUI>();
    Gantry::GantryGame::SetAccessor([]() -> Gantry::GantryGame* { return TunemoorGame::GetInstance(); });
    TunemoorGame::GetInstance()->SetParts(parts_.get());
    TunemoorGame::GetInstance()->SetUI(ui_.get());

    UpdatePointerSizes();
    // The view asks the matchmaking overlay once per touch event whether it shows.
    Gantry::MatchmakingUI::GetInstance().InstallTouchHook();
    // Mail links (the support mail) open through the desktop's URL opener.
    Gantry::InstallExternalUrlHandler();
    // The update check's texts come from the UI's loaded "orbwire" table.
    previousTableFinder_ = Gantry::UpdateCheckService::SetStringTableFinder(&FindUITable);
    controller_ = std::make_unique<Gantry::ViewController_Linux>(view_.get(), renderer_.get());
    app_ = std::make_unique<Gantry::AppDelegate_Linux>(*controller_);
    // The launch image goes up before the game mounts its archive and claims
    // its save folder: it is read from beside the archive and needs neither.
    launchImage_ = std::make_unique<LaunchImage>(bundle, view_.get(), width_, height_);
    controller_->SetHoldingViewLoader(Gantry::Delegate0<void>(launchImage_.get(), &LaunchImage::Load));
    controller_->AttachHoldingView();
    // The first frame is up: curl loads beside the game's start-up, which
    // sends the first request.
    curlPreloader_ = std::make_unique<Gantry::CurlPreloader>();
    Gantry::GameLaunchInfo info;
    info.version = version_.c_str();
    info.deviceName = Gantry::UIDeviceHardware().PlatformStringUTF8().ToStdString();
    info.fastHardware = Gantry::IsFastHardware();
    info.systemVersion = Gantry::GetSystemVersion().ToStdString();
    info.language = Gantry::GetDeviceLanguage().ToStdString();
    info.bundlePath = bundle;
    info.documentsPath = documents;
    info.cachesPath = caches;
    controller_->CreateGame(info);
    continueRequested_ = options_.continueSaved;

    Json::Value launchNotification;
    const bool notified = !options_.notify.empty() && Gantry::ParseJson(options_.notify, launchNotification);
    app_->DidFinishLaunching(notified ? &launchNotification : nullptr);
    Json::Value launchLocal;
    const bool local = !options_.localNotify.empty() && Gantry::ParseJson(options_.localNotify, launchLocal);
    LocalNotificationHandler::DidFinishLaunching(local ? &launchLocal : nullptr);
    if (!options_.url.empty()) app_->OpenUrl(options_.url.c_str(), nullptr);
    app_->DidBecomeActive();
    return true;
}

int64_t GameSession::GetLaunchImageShownAt() const {
    return launchImage_ ? launchImage_->GetShownAt() : 0;
}

bool GameSession::Frame() {
    if (!BeginFrame()) return false;
    controller_->DrawFrame();
    EndFrame();
    return true;
}

bool GameSession::StepFrame() {
    if (!BeginFrame()) return false;
    controller_->StepFrame();
    EndFrame();
    return true;
}

bool GameSession::BeginFrame() {
    Gantry::DeliverDueLocalNotifications();
    if (!controller_->IsAnimating()) return false;
    if (stepClock_) {
        const double step = 1.0 / controller_->GetFrameRate();
        stepClock_->Step(step);
        Gantry::SoundManager::GetInstance().AdvanceOutput(step);
    }
    return true;
}

void GameSession::EndFrame() {
    pointer_.FrameDone();
    if (dialogPopup_) dialogPopup_->ShowPending();
    // The saved band's name goes where PLAY puts it; the game's next update
    // loads it.
    if (!continueRequested_ || !parts_ || !TunemoorGame::GetInstance()->IsLoaded() ||
        !parts_->IsStartScreenSettled())
        return;
    continueRequested_ = false;
    std::string why;
    if (parts_->ContinueSavedBand(&why)) {
        Gantry::DebugPrint("tunemoor: continuing the saved band\n");
    } else {
        Gantry::WarningPrint("tunemoor: nothing to continue (%s): staying at the start screen\n",
                             why.c_str());
    }
}

bool GameSession::IsDialogUp() const {
    return dialogPopup_ && dialogPopup_->IsUp();
}

bool GameSession::DialogKey(int32_t key, bool repeat) {
    if (!IsDialogUp()) return false;
    // A key held down from before answers one dialog, not the next one queued behind it.
    if (repeat) return true;
    if (key == SDLK_ESCAPE) return dialogPopup_->HandleKey(Gantry::DialogPopup::Key::kCancel);
    if (key == SDLK_RETURN || key == SDLK_KP_ENTER)
        return dialogPopup_->HandleKey(Gantry::DialogPopup::Key::kAccept);
    return true;
}

void GameSession::UpdatePointerSizes() {
    Gantry::ViewSizes sizes{width_, height_, width_, height_};
    if (window_ != nullptr && window_->GetWindow() != nullptr) {
        SDL_GetWindowSize(window_->GetWindow(), &sizes.windowWidth, &sizes.windowHeight);
        sizes.drawableWidth = window_->GetDrawableWidth();
        sizes.drawableHeight = window_->GetDrawableHeight();
        // A window of another shape holds the picture centred: pointers are read in it.
        sizes.pictureLeft = window_->GetPictureLeft();
        sizes.pictureTop = window_->GetPictureTop();
        sizes.pictureWidth = window_->GetFramebufferWidth();
        sizes.pictureHeight = window_->GetFramebufferHeight();
    }
    pointer_.SetSizes(sizes);
    const bool held = sizes.HoldsPicture();
    Gantry::MatchmakingUI::GetInstance().SetViewSize(
        static_cast<float>(held ? sizes.pictureWidth : sizes.drawableWidth),
        static_cast<float>(held ? sizes.pictureHeight : sizes.drawableHeight));
}

void GameSession::WindowResized() {
    if (window_ == nullptr) return;
    window_->OnResized();
    UpdatePointerSizes();
    if (frameReplay_) frameReplay_->Forget();
}

void GameSession::Touch(uint32_t key, int32_t phase, float x, float y) {
    SDL_Event event{};
    if (key == kMouseTouchKey) {
        if (phase == Gantry::kTouchMoved) {
            event.type = SDL_MOUSEMOTION;
            event.motion.state = SDL_BUTTON_LMASK;
            event.motion.x = static_cast<int32_t>(x);
            event.motion.y = static_cast<int32_t>(y);
        } else {
            event.type = phase == Gantry::kTouchBegan ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
            event.button.button = SDL_BUTTON_LEFT;
            event.button.x = static_cast<int32_t>(x);
            event.button.y = static_cast<int32_t>(y);
        }
    } else {
        const Gantry::ViewSizes& sizes = pointer_.GetSizes();
        event.type = phase == Gantry::kTouchBegan   ? SDL_FINGERDOWN
                     : phase == Gantry::kTouchEnded ? SDL_FINGERUP
                                                    : SDL_FINGERMOTION;
        event.tfinger.fingerId = static_cast<SDL_FingerID>(key - kFirstFingerKey);
        event.tfinger.x = sizes.windowWidth > 0 ? x / static_cast<float>(sizes.windowWidth) : 0.0f;
        event.tfinger.y = sizes.windowHeight > 0 ? y / static_cast<float>(sizes.windowHeight) : 0.0f;
    }
    pointer_.Handle(event);
}

void GameSession::Close() {
    if (closed_) return;
    closed_ = true;
    Gantry::MatchmakingUI::GetInstance().RemoveTouchHook();
    if (app_) app_->WillTerminate();
    app_.reset();
    controller_.reset();
    launchImage_.reset();
    Gantry::UpdateCheckService::SetStringTableFinder(previousTableFinder_);
    previousTableFinder_ = nullptr;
    // The popup's screen goes with it, before the UI shuts down.
    if (dialogPopup_) {
        Gantry::Dialog_Linux::SetPresenter(previousPresenter_);
        Gantry::Dialog_Linux::SetRoute(Gantry::DialogRoute::kSystemBoxFirst);
        dialogPopup_.reset();
    }
    // The UI's components and the scene's labels go before the fonts they use.
    if (parts_) parts_->ReleaseSceneNodes();
    if (renderView_) {
        Gantry::UIManager::GetInstance().Shutdown();
        Gantry::FontManager::GetInstance().Shutdown();
        Gantry::RenderDevice::GetInstance().SetRenderView(nullptr);
        Gantry::RenderDevice::GetInstance().SetFrameReplay(nullptr);
    }
    if (stepClock_) Gantry::SetClock(previousClock_);
    if (pacingSet_) Gantry::SoundManager::GetInstance().SetOutputPacing(previousPacing_);
    curlPreloader_.reset();
    Gantry::FileSystem::GetInstance().SetMissHook(nullptr);
}

}  // namespace Tunemoor
