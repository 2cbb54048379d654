/*
 * Runs the whole game behind the shell's calls: it mounts the file sources, brings the engine up,
 * plugs its own objects into the model, the rules back end, the save host and analytics, then
 * loads one stage per update until the server answers. Once loaded, an update settles the
 * connection and pending loads first, then advances the model, the parts and the UI, which Render
 * draws. Requests such as a reload or a named save only set a member for a later connected update.
 * Start needs Initialise before it, which installs the key bindings Start checks, and Initialise
 * needs the files mounted.
 */
#include "app/TunemoorGame.h"

#include <cstdio>
#include <cstring>
#include <map>

#include "Source/Game/EventBus.h"
#include "Source/Game/Model/BandModel.h"
#include "Source/Game/Rules/LocalScriptServer.h"
#include "Source/Game/Scene/ComposedTextureCache.h"
#include "Source/Game/State/BoolSettingsStore.h"
#include "Source/Game/State/PlayerState.h"
#include "app/GameParts.h"
#include "app/GameUI.h"
#include "app/LoadingSheets.h"
#include "app/SaveLayoutMove.h"
#include "config/Deployment.h"
#include "engine/core/Clock.h"
#include "engine/core/Debug.h"
#include "engine/core/Warning.h"
#include "engine/core/events/NamedEvent.h"
#include "engine/core/io/FileSystem.h"
#include "engine/core/io/Path.h"
#include "engine/core/io/StdioFileSource.h"
#include "engine/core/io/ZipFileSource.h"
#include "engine/core/text/HashName.h"
#include "engine/platform/app/SystemInfo.h"
#include "engine/platform/audio/SoundManager.h"
#include "engine/platform/events/ApplicationEvents.h"
#include "engine/platform/events/Dialog.h"
#include "engine/platform/events/Notifications.h"
#include "engine/platform/input/InputManager.h"
#include "engine/platform/input/Keyboard.h"
#include "engine/platform/os/DeviceInfo.h"
#include "engine/render/MatrixStack.h"
#include "engine/render/RenderDevice.h"
#include "engine/render/SpriteBatch.h"
#include "engine/services/ITimeService.h"
#include "engine/services/ServiceManager.h"
#include "engine/services/ServiceManagerConfig.h"
#include "engine/services/users/KeyStore.h"
#include "engine/services/users/NamedPasteboard.h"
#include "engine/services/users/PrivateFiles.h"
#include "engine/services/users/UserStore.h"
#include "engine/ui/UIManager.h"
#include "providers/Provider_Orbwire/GameCloud_Orbwire.h"

namespace Tunemoor {

namespace {

// Set by the constructor, so it also finds a game made without GetInstance, while g_instance holds
// only the one GetInstance made. The destructor clears each pointer only if it names the object
// being destroyed.
TunemoorGame* g_current = nullptr;
TunemoorGame* g_instance = nullptr;

constexpr const char* kProductName = "Tunemoor";
// The connection error the watchdog shows the player.
constexpr const char* kConnectionErrorTitle = "Connection error";
constexpr const char* kConnectionErrorMessage =
    "Unable to connect with the server. Check your internet connection and try again.";
constexpr const char* kConnectionErrorButton = "Try again";

// The button only closes the dialog; it waits behind any dialog on screen.
void ShowConnectionError() {
    Gantry::DialogManager::GetInstance().ShowDialog1(kConnectionErrorTitle, kConnectionErrorMessage,
                                                     kConnectionErrorButton, Gantry::DialogCallback(), true);
}
constexpr const char* kGameArchiveName = "DataIOS.zip";
constexpr const char* kArchivePrefix = "DataIOS/";
constexpr const char* kLoadingScreen = "loading";
constexpr const char* kConnectionScreen = "ConnectionScreen";
constexpr const char* kServicesFolder = "xml/services/";
constexpr const char* kInputBindings = "xml/Input.conf";
constexpr const char* kSoundBank = "Sound/Win/Riffbook";
constexpr uint32_t kSoundBankSize = 0x80000;
constexpr uint32_t kAllTouchDevices = 15;

// Reads try the highest first: the archive, then the documents folder, the
// save folder and the caches. A plain write lands in the first folder that
// takes writes, the documents folder.
enum MountPriority : int32_t {
    kCachePriority = 1,
    kSavePriority = 2,
    kBasePriority = 5,
    kDataPriority = 6,
};

constexpr int32_t kSpriteSheetCount = static_cast<int32_t>(kLoadingSpriteSheets.size());

// Loading stages by index; stages 0 and 1 load nothing.
enum LoadingStage : int32_t {
    kFirstSheetStage = 2,
    kLastSheetStage = 10,
    kConnectionScreenStage = 11,
    kStudioLayoutStage = 12,
    kStudioSceneStage = 13,
    kMainGameScreenStage = 14,
    kFirstPrebuildStage = 15,
    kLastPrebuildStage = 20,
    kBuildHubStage = 21,
    kSettingsStage = 22,
};
// Stages 2 to 10 give 10 - 2 + 1 = 9 sheets. Adding a tenth sheet stops the build here until the
// stages after the sheets are moved up, since they are numbered by hand.
static_assert(kLastSheetStage - kFirstSheetStage + 1 == kSpriteSheetCount, "one loading stage per sheet");

// The engine's input bindings, handed to the model for its keys.
class EngineKeyBindings : public IKeyBindings {
public:
    // The model supplies a plain function, while the engine calls a method on an object, so a
    // KeyForward entry stands between them. Binding a name again replaces the function in the same
    // entry. The entry answers 1 only when a handler is set and returns true; a null handler
    // answers 0.
    void SetBindingHandler(const char* name, bool (*handler)()) override {
        const uint32_t id = Gantry::HashName(name);
        KeyForward& forward = forwards_[id];
        forward.handler = handler;
        Gantry::InputManager::GetInstance().SetBindingHandler(
            id, Gantry::InputHandler(&forward, &KeyForward::On));
    }

private:
    struct KeyForward {
        bool (*handler)() = nullptr;
        int32_t On(Gantry::InputEvent* /*event*/) { return handler != nullptr && handler() ? 1 : 0; }
    };
    // A map: the bound addresses stay put as bindings are added.
    std::map<uint32_t, KeyForward> forwards_;
};

// Lives as long as the program because the model gets a pointer to it and the engine gets the
// addresses of its entries, and neither is tied to the life of one game object.
EngineKeyBindings g_keyBindings;

Gantry::StdioFileSource* FolderSource(const std::string& folder) {
    auto* source = new Gantry::StdioFileSource;
    source->SetBasePath(folder.c_str(), false);
    return source;
}

}  // namespace

TunemoorGame* TunemoorGame::GetInstance() {
    if (g_instance == nullptr) g_instance = new TunemoorGame;
    return g_instance;
}

TunemoorGame* TunemoorGame::GetCurrent() {
    return g_current;
}

// The destructor resets g_instance, so nothing is left pointing at the deleted game; with no game
// made the delete does nothing.
void TunemoorGame::DestroyForTests() {
    delete g_instance;
}

// These listeners are bound to this object or its class, so each one added here has its removal in
// the destructor. A listener added without that pair would later be called on a deleted game.
TunemoorGame::TunemoorGame() {
    g_current = this;
    Gantry::ApplicationEvents& events = Gantry::ApplicationEvents::GetInstance();
    events.OnShouldAutorotate.AddListener(
        Gantry::Delegate<void(int32_t, bool*)>(&TunemoorGame::OnShouldAutorotate));
    events.OnDidEnterBackground.AddListener(this, &TunemoorGame::OnDidEnterBackground);
    events.OnAnimationStopped.AddListener(this, &TunemoorGame::OnAnimationStopped);
    events.OnAnimationStarted.AddListener(this, &TunemoorGame::OnAnimationStarted);
    events.OnLocalNotification.AddListener(this, &TunemoorGame::OnLocalNotification);
}

// Passed to the player state as a plain function, so the game arrives as an untyped pointer.
// Without a game or its parts only the tickers' step is skipped; the model's own reset still runs.
void TunemoorGame::OnPlayerStateReset(void* game) {
    if (auto* self = static_cast<TunemoorGame*>(game); self != nullptr && self->parts_ != nullptr)
        self->parts_->ForgetSalesTickers();
    BandModelSaveHost::OnPlayerReset(nullptr);
}

TunemoorGame::~TunemoorGame() {
    ReleaseUIHook();
    Gantry::ApplicationEvents& events = Gantry::ApplicationEvents::GetInstance();
    events.OnShouldAutorotate.RemoveListener(
        Gantry::Delegate<void(int32_t, bool*)>(&TunemoorGame::OnShouldAutorotate));
    events.OnDidEnterBackground.RemoveListener(this, &TunemoorGame::OnDidEnterBackground);
    events.OnAnimationStopped.RemoveListener(this, &TunemoorGame::OnAnimationStopped);
    events.OnAnimationStarted.RemoveListener(this, &TunemoorGame::OnAnimationStarted);
    events.OnLocalNotification.RemoveListener(this, &TunemoorGame::OnLocalNotification);
    BoolSettingsStore::GetInstance()->GetChangeEvent().RemoveListener(this, &TunemoorGame::OnSettingChanged);
    if (GameServices::GetSaveHost() == this) GameServices::SetSaveHost(nullptr);
    // The hook carries this object's address, so it has to go before the object does. The flag
    // limits this to a game whose Start got as far as installing it.
    if (resetHookInstalled_) PlayerState::SetResetHook(nullptr, nullptr);
    if (primarySlot_) primarySlot_->onChanged.RemoveListener(this, &TunemoorGame::OnPrimaryUserChanged);
    // The texts seam tells whether the seams in use are the ones Start set, because modelTexts_
    // belongs to this object alone. The audio seam is looked at only in that case, and dropped
    // only if it is still the one Start handed over. The remaining seams are written back as they
    // were.
    BandModelSeams seams = BandModel::GetInstance()->GetSeams();
    if (seams.texts == &modelTexts_) {
        seams.texts = nullptr;
        if (seams.audio == modelAudio_) seams.audio = nullptr;
        BandModel::GetInstance()->SetSeams(seams);
    }
    // The services are fetched as a set, relieved of the entries that point into this object, and
    // put back, so entries plugged in by others survive. This must happen in the destructor's
    // body, since the members pointed at, giftCodes_ among them, are destroyed right after it.
    RulesServices rules = LocalScriptServer::GetInstance()->GetServices();
    if (rules.model == &modelLink_) rules.model = nullptr;
    if (rules.achievements == &achievementReporter_) rules.achievements = nullptr;
    if (rules.analytics == &currencyReporter_) rules.analytics = nullptr;
    if (giftCodes_ && rules.giftCodes == giftCodes_.get()) rules.giftCodes = nullptr;
    LocalScriptServer::GetInstance()->SetServices(rules);
    AnalyticsReporter::GetInstance().SetGameInfo(nullptr);
    if (g_current == this) g_current = nullptr;
    if (g_instance == this) g_instance = nullptr;
}

// Leaves the input manager alone if another hook has replaced this one since Start. Before Start
// uiHook_ is null and nothing is taken out, and a second call does nothing.
void TunemoorGame::ReleaseUIHook() {
    Gantry::InputManager& input = Gantry::InputManager::GetInstance();
    if (uiHook_ != nullptr && input.GetUIHook() == uiHook_) input.SetUIHook(nullptr);
    uiHook_ = nullptr;
}

void TunemoorGame::SetParts(GameParts* parts) {
    parts_ = parts;
}

void TunemoorGame::SetUI(GameUI* ui) {
    ui_ = ui;
}

// Mounts the four sources, then claims the save folder, then tidies up, in that order, because the
// tidying depends on the result of the claim. With documents at "docs", saves go under
// "docs/Tunemoor", and a null caches path falls back to a "caches" folder inside "docs". Null
// bundle or documents paths are taken as empty strings.
void TunemoorGame::MountFileSystems(const char* bundlePath, const char* documentsPath,
                                    const char* cachesPath) {
    Gantry::FileSystem& files = Gantry::FileSystem::GetInstance();
    // Makes a repeated call start over instead of mounting each source a second time.
    files.Clear();
    const std::string bundle = bundlePath != nullptr ? bundlePath : "";
    const std::string documents = documentsPath != nullptr ? documentsPath : "";
    // A missing or unreadable archive mounts empty: lookups fall through to the folders.
    auto* archive = new Gantry::ZipFileSource;
    const std::string archivePath = bundle + "/" + kGameArchiveName;
    if (!archive->OpenArchive(archivePath.c_str(), kArchivePrefix,
                              Tunemoor::Config::Get("ARCHIVE_PASSWORD").c_str())) {
        Gantry::WarningPrint("The data archive %s could not be opened\n", archivePath.c_str());
    }
    files.AddSource(archive, Gantry::HashName("data"), kDataPriority);
    files.AddSource(FolderSource(documents), Gantry::HashName("base"), kBasePriority);
    const std::string caches = cachesPath != nullptr
                                   ? std::string(cachesPath)
                                   : Gantry::JoinPath(documents.c_str(), "caches").ToStdString();
    files.AddSource(FolderSource(caches), Gantry::HashName("cache"), kCachePriority);
    // Musician textures composed from another bundle's templates and skins go.
    Tunemoor::ComposedTextureCache::Instance().SetBundleStamp(
        Tunemoor::ComposedTextureCache::StampOfFile(archivePath));
    documentsPath_ = documents;
    const std::string saveFolder = documents + "/" + kProductName;
    files.AddSource(FolderSource(saveFolder), Gantry::HashName("save"), kSavePriority);
    ClaimSaveFolder(saveFolder);
    // Writes killed part-way (a crash, a power cut) left their temporaries;
    // they are cleared only by the copy that owns the folders, since another
    // copy's may still be in use. The same copy alone moves the saves an
    // earlier build kept in the save folder up to the documents folder.
    if (saveLock_.GetResult() == SaveFolderLock::Result::Saving) {
        MoveSavesUpFromTheSaveFolder(saveFolder, documents);
        for (const std::string& folder : {documents, caches}) {
            if (const int removed = Gantry::RemoveStaleTemporaries(folder); removed > 0)
                Gantry::DebugPrint("tunemoor: removed %d unfinished temporary files under %s\n", removed,
                                   folder.c_str());
        }
        // The pasteboard lies in a folder the maker's applications share:
        // only the temporaries of its own file go.
        const std::string pasteboard =
            Gantry::NamedPasteboard::GetPath(Gantry::KeyStore::GetPasteboardName());
        if (const int removed = Gantry::RemoveStalePrivateTemporaries(pasteboard); removed > 0)
            Gantry::DebugPrint("tunemoor: removed %d unfinished temporary files of %s\n", removed,
                               pasteboard.c_str());
    }
}

// Only the already-running result is told to the player here. The claim's result stays in
// saveLock_, where MountFileSystems reads it to decide whether this copy may move saves and remove
// temporaries.
void TunemoorGame::ClaimSaveFolder(const std::string& saveFolder) {
    if (saveLock_.Acquire(saveFolder) == SaveFolderLock::Result::AlreadyRunning)
        ShowSaveProblem(SaveFolderLock::kAlreadyRunningText);
}

void TunemoorGame::ShowSaveProblem(const std::string& message) {
    Gantry::DialogManager::GetInstance().ShowDialog1("Tunemoor", message.c_str(), "OK",
                                                     Gantry::DialogCallback(), true);
}

// Neither argument is used. The order matters in two places: the bindings are loaded before they
// are handed to the model, and the services are initialised before their configuration is asked
// for. The platform define is skipped when there is no configuration.
void TunemoorGame::Initialise(int32_t, int32_t) {
    Gantry::SystemInfo::GetInstance().Init();
    Gantry::MatrixStack::GetInstance().Reset();
    Gantry::SoundManager::GetInstance().Initialise(kSoundBank, kSoundBankSize, 0);
    Gantry::RenderDevice& device = Gantry::RenderDevice::GetInstance();
    device.Init(0, "Tune Moor", nullptr);
    device.SetClearColour(Gantry::kColourRed);
    device.SetMagFilterLinear(true);
    device.SetMinFilterIndex(1);  // linear, no mipmaps
    Gantry::InputManager& input = Gantry::InputManager::GetInstance();
    input.CreateTouchDevices(kAllTouchDevices);
    input.LoadBindings(kInputBindings);
    InstallKeyBindings();
    // Makes the text field at its stored place and size.
    Gantry::Keyboard::GetInstance().Show();
    Gantry::ServiceManager& services = Gantry::ServiceManager::GetInstance();
    services.Initialise(kServicesFolder, GetVersionString(), nullptr);
    if (services.GetConfig() != nullptr) services.GetConfig()->SetDefine("platform", "ios");
    RegisterServiceProviders();
}

void TunemoorGame::InstallKeyBindings() {
    BandModel::SetKeyBindings(&g_keyBindings);
}

// Checks everything it needs before touching any shared object, so a refused start leaves nothing
// plugged in. With both the parts and the UI missing, the log line names only the parts.
void TunemoorGame::Start(int32_t, int32_t) {
    if (parts_ == nullptr || ui_ == nullptr) {
        Gantry::WarningPrint("tunemoor: the game has no %s plugged in and does not start\n",
                             parts_ == nullptr ? "parts" : "UI");
        return;
    }
    // Without the bindings no key of the model would work, and nothing would say so.
    startRefused_ = !BandModel::HasKeyBindings();
    if (startRefused_) {
        Gantry::WarningPrint("tunemoor: the game has no key bindings installed and does not start\n");
        return;
    }
    // Every touch goes to the UI first; the bindings see what it leaves.
    uiHook_ = ui_->GetInputHook();
    Gantry::InputManager::GetInstance().SetUIHook(uiHook_);
    Gantry::CancelAllLocalNotifications();
    BoolSettingsStore::GetInstance()->GetChangeEvent().AddListener(this, &TunemoorGame::OnSettingChanged);
    GameServices::SetSaveHost(this);
    PlayerState::SetResetHook(&TunemoorGame::OnPlayerStateReset, this);
    // Tells the destructor that there is a hook to take out; a game that never started must not
    // clear one it did not install.
    resetHookInstalled_ = true;
    StartServices();
    parts_->InitGameUI();
    ui_->StartTranslations();
    ui_->DisplayScreen(kLoadingScreen);
    parts_->CreateAudioManager();
    // The rules back end tells the game model of what happens outside replies,
    // the achievement services of progress and analytics of currency changes;
    // gift codes go to their web service; the model reads its texts through
    // the game's translations.
    if (!giftCodes_) giftCodes_ = std::make_unique<HttpGiftCodeRedeemer>();
    RulesServices rules;
    rules.model = &modelLink_;
    rules.achievements = &achievementReporter_;
    rules.analytics = &currencyReporter_;
    rules.giftCodes = giftCodes_.get();
    LocalScriptServer::GetInstance()->SetServices(rules);
    // Starts from empty seams, not from the model's present ones, so anything plugged in earlier
    // is dropped. The studio's seam is not affected in a normal run, as its scene is made at
    // loading stage 13, after Start. Code that plugs in a seam must run after this.
    BandModelSeams seams;
    seams.texts = &modelTexts_;
    // Remembered so that the destructor can recognise its own audio seam without asking the parts,
    // which the game does not own.
    modelAudio_ = parts_->GetGameAudio();
    seams.audio = modelAudio_;
    BandModel::GetInstance()->SetSeams(seams);
    AnalyticsReporter::GetInstance().SetGameInfo(&analyticsInfo_);
    // Comes after the services and seams are set, so whatever the back end reports while it
    // initialises already finds its receivers.
    LocalScriptServer::GetInstance()->Initialise();
    Gantry::ViewportRect viewport;
    Gantry::RenderDevice::GetInstance().GetViewport(&viewport);
    // Takes its size from the viewport, so the render device must have been set up by Initialise.
    // The size is read once here.
    camera_.SetUpForDevice(Gantry::IsTabletDevice(), static_cast<float>(viewport.right - viewport.left),
                           static_cast<float>(viewport.bottom - viewport.top));
    SetTexture(nullptr);
}

// The service is looked up on the first call only, and a null result is remembered too, so a time
// service registered after that is not noticed. The first call comes from Update, after Start has
// started the services. Any status but 1 counts as not connected.
bool TunemoorGame::IsConnected() {
    if (!timeServiceLooked_) {
        timeServiceLooked_ = true;
        timeService_ = Gantry::ServiceManager::GetInstance().GetService<Gantry::ITimeService>();
    }
    // Without any time service the game counts as not connected.
    return timeService_ != nullptr && timeService_->GetStatus() == 1;
}

// Has three parts: the connection's state, then either a loading stage or the pending loads, then
// the frame itself. While loading it returns early, so neither the model nor the parts' per-frame
// updates run before everything is built.
void TunemoorGame::Update(float dt) {
    if (!IsPlugged()) return;
    frameTimer_.Start();
    savedSinceLastFrame_ = false;
    // Limits one update to between 0 and 0.05 s, so a long stall cannot make the game leap ahead:
    // a dt of 0.2 counts as 0.05, a negative one as 0. Timers fed by step therefore run slow at
    // low frame rates; with updates 0.1 s apart, the 45 s watchdog needs about 90 s.
    const float step = dt > 0.0f ? (dt < kMaxStep ? dt : kMaxStep) : 0.0f;
    const bool connected = IsConnected();
    if (connected) {
        if (connectionWatchdog_ > 0.0f) {
            connectionWatchdog_ = 0.0f;
            ui_->SetConnectionScreenEnabled(false);
        }
    } else {
        // During loading the screen is left to the server-waiting stage, because the screen itself
        // is first put up at stage 11. The watchdog below counts in both cases.
        if (loaded_) ui_->ShowConnectionScreen();
        connectionWatchdog_ += step;
        if (connectionWatchdog_ > kConnectionWatchdogSeconds) {
            // Shown again every 45 s of continued absence.
            ShowConnectionError();
            connectionWatchdog_ = 0.0f;
        }
    }
    if (!loaded_) {
        Gantry::ServiceManager::GetInstance().Update();
        UpdateLoading(step);
        return;
    }
    if (connected) {
        // At most one of these jobs runs in an update, a named save before a reload and a reload
        // before a refresh; what is not reached stays pending. A reload also drops the refresh, as
        // it loads the game anyway. Without a connection all three wait.
        if (!pendingSaveName_.empty()) {
            // A name without a slot digit gives -1, the same slot argument the reload below
            // passes.
            BandModel::GetInstance()->LoadGame(SlotOfSaveName(pendingSaveName_), 0);
            pendingSaveName_.clear();
            parts_->CloseFrontEnd();
        } else if (reloadPending_) {
            reloadPending_ = false;
            refreshPending_ = false;
            BandModel::GetInstance()->LoadGame(-1, 0);
        } else if (refreshPending_) {
            // Elapsed time is caught up first, so the cloud sync that follows sees the state after
            // it. The sync is left out while the start screen is open, but the refresh still
            // counts as done.
            LocalScriptServer::GetInstance()->CatchUpElapsedTime();
            refreshPending_ = false;
            if (!parts_->IsStartScreenOpen()) parts_->SyncWithCloud();
        }
    }
    Gantry::Keyboard::GetInstance().Update();
    Gantry::ServiceManager::GetInstance().Update();
    EventBus::GetInstance()->UpdateDelayed(step);
    parts_->UpdateActions(step);
    parts_->UpdateUISequences(step);
    // Without a connection the model's time stands still and the studio takes no pointer input,
    // while the UI, sound and particles go on, so the connection screen and dialog still work. An
    // offered account merge waits here as well.
    if (connected) {
        BandModel::GetInstance()->Tick(step);
        PointerInputDispatcher::GetInstance().Update(step);
        HandlePendingAccountConflict();
    }
    // The scene and the hub come after the model's tick and the pointer input, so they show this
    // update's changes and not those of the update before.
    parts_->UpdateStudioScene(step);
    parts_->UpdateMainGameScreen(step);
    ui_->Update(step);
    parts_->UpdateAudioManager(step);
    Gantry::SoundManager::GetInstance().Update(step);
    parts_->UpdateParticles(step);
    parts_->RefreshCashCounter();
    // Restarts from zero, so the time beyond 20 s is dropped and intervals come out slightly
    // longer than 20 s.
    mainMenuTimer_ += step;
    if (mainMenuTimer_ > kMainMenuEventSeconds) {
        mainMenuTimer_ = 0.0f;
        Gantry::NamedEvent("OnMainMenu").Send();
    }
}

// The bar is set before the stage runs, so it shows how many stages are done: at stage 12 of 24
// its width is 15 + 287 * 0.5 = 158.5, and at 24 it reaches 302.
void TunemoorGame::UpdateLoading(float step) {
    ui_->SetLoadingBarWidth(kLoadingBarStart + kLoadingBarSpan * (static_cast<float>(loadingStage_) /
                                                                  static_cast<float>(loadingStageCount_)));
    ui_->Update(step);
    Gantry::ServiceManager::GetInstance().Update();
    loaded_ = UpdateLoadingStages();
    if (loaded_) {
        // Starting the hub and releasing the loading screen fall in the same update, so no frame
        // is drawn between the two.
        parts_->StartMainGameScreen();
        ui_->ReleaseScreen(kLoadingScreen);
        Gantry::DebugPrint("tunemoor: loaded, %s\n",
                           parts_->IsStartScreenOpen() ? "start screen open" : "no start screen");
    }
}

// Returns true only once the stage has reached the full count. Stages 0 to 22 each take one
// update, stage 23 repeats until the server is there and then jumps to 24, and the update after
// that reports the end. That extra update lets the bar reach its full width.
bool TunemoorGame::UpdateLoadingStages() {
    loadingStageCount_ = kLoadingStageCount;
    if (loadingStage_ < kWaitForServerStage) {
        RunLoadingStage(loadingStage_);
        ++loadingStage_;
        return false;
    }
    if (loadingStage_ == kWaitForServerStage) {
        if (IsConnected()) {
            loadingStage_ = kLoadingStageCount;
        } else {
            ui_->ShowConnectionScreen();
        }
        return false;
    }
    return true;
}

// The stages build on each other, so their order is fixed: the studio's layout comes before its
// scene, because StudioStage makes no scene without a room, and the hub is created at 14 before it
// is built at 21. Ranges turn into indices by subtracting their first stage: stage 4 loads sheet
// 2, stage 17 prebuilds screen 2. A stage outside every branch does nothing.
void TunemoorGame::RunLoadingStage(int32_t stage) {
    char label[32];
    std::snprintf(label, sizeof(label), "loading stage %d", stage);  // for the debugger only
    (void)label;
    if (stage >= kFirstSheetStage && stage <= kLastSheetStage) {
        const int32_t sheet = stage - kFirstSheetStage;
        if (sheet < kSpriteSheetCount) parts_->AddSpriteFramesWithFile(kLoadingSpriteSheets[sheet]);
    } else if (stage == kConnectionScreenStage) {
        // Put up once and disabled at once, so that a connection lost later finds the screen
        // already made.
        ui_->DisplayScreen(kConnectionScreen);
        ui_->SetConnectionScreenEnabled(false);
    } else if (stage == kStudioLayoutStage) {
        parts_->CreateStudioLayout("Studios/Studio1_ios_hd.json", "Studios/Studio1Nodes_ios_hd.json");
    } else if (stage == kStudioSceneStage) {
        parts_->CreateStudioScene();
    } else if (stage == kMainGameScreenStage) {
        parts_->CreateMainGameScreen();
    } else if (stage >= kFirstPrebuildStage && stage <= kLastPrebuildStage) {
        parts_->PrebuildScreen(stage - kFirstPrebuildStage);
    } else if (stage == kBuildHubStage) {
        parts_->BuildMainGameScreen();
        // A link that arrived while loading.
        ApplyDeepLink();
    } else if (stage == kSettingsStage) {
        // Start has already added OnSettingChanged as a listener, so any change the load announces
        // reaches the game.
        BoolSettingsStore::GetInstance()->Load();
    }
}

void TunemoorGame::Render(float) {
    if (!IsPlugged()) return;
    Gantry::RenderDevice& device = Gantry::RenderDevice::GetInstance();
    // With depth test and depth writes off, the order of drawing alone decides what covers what,
    // so the calls below cannot be reordered without changing the picture.
    device.SetDepthTestEnabled(0);
    device.SetDepthWrite(0);
    camera_.Apply();
    Gantry::SpriteBatch& batch = Gantry::SpriteBatch::GetInstance();
    batch.Begin();
    Gantry::MatrixStack& stacks = Gantry::MatrixStack::GetInstance();
    float viewProjection[16];
    // Row vectors: the view applies first, then the projection.
    Gantry::Matrix4::Multiply(stacks.Current(Gantry::MatrixStack::kView),
                              stacks.Current(Gantry::MatrixStack::kProjection), viewProjection);
    batch.SetLayerTransform(0, viewProjection);
    // Particle layers interleave with the UI layers.
    static constexpr int32_t kPasses[4][2] = {
        {0, 0}, {2, 1}, {3, kTopUILayer}, {1, Gantry::UIManager::kOverlayLayer}};
    parts_->RenderStudioScene();
    // Draws the studio's sprites now, in the order they were submitted, so they lie under all
    // particles and UI drawn after them.
    batch.Flush(Gantry::kFlushInSubmissionOrder, nullptr);
    // Each pass draws particles, then the UI layer over them: particles 0, UI 0, particles 2, UI
    // 1, particles 3, UI 2, particles 1, overlay. Particle layer 1 is thus the topmost one,
    // covered only by the overlay, in spite of its number.
    for (const auto& pass : kPasses) {
        parts_->DrawParticles(pass[0]);
        ui_->Draw(pass[1]);
    }
    frameTimer_.Tick();
}

// Returns nothing: it pauses the hub and stores the primary user's "owid" in pausedOnlineId_,
// which the save host reads through RememberedOnlineId. The text is copied, so it outlasts the
// user object, and it is empty when there is no user or no value.
void TunemoorGame::GetOnlineUserId() {
    if (!IsPlugged()) return;
    parts_->PauseMainGameScreen(refreshPending_);
    pausedOnlineId_.clear();
    Gantry::User* user = Gantry::ServiceManager::GetInstance().GetPrimaryUser();
    const char* owid = user != nullptr ? user->GetValue("owid") : nullptr;
    if (owid != nullptr) pausedOnlineId_ = owid;
}

// Only queues the refresh; the work is done by the next connected update that has no named save or
// reload before it. Returns 0 while loading, where nothing is resumed or queued, and 1 otherwise.
int32_t TunemoorGame::RequestStateRefresh() {
    if (!loaded_) return 0;
    parts_->ResumeMainGameScreen();
    Gantry::ServiceManager::GetInstance().Update();
    refreshPending_ = true;
    return 1;
}

// The save comes first, while the audio manager and the services are still up.
void TunemoorGame::Shutdown() {
    if (!IsPlugged()) return;
    // A quit mid-song keeps the song, the tutorial's step and the stats the
    // last save missed; an earlier shut-down's save already holds them.
    if (!savedSinceLastFrame_) SaveProgress();
    parts_->DestroyAudioManager();
    StopServices();
}

// Reads a single digit right after the prefix: "tunemoor3.xml" gives 3, "tunemoor12.xml" gives 1,
// "tunemoor.xml" gives -1 because a dot follows. The prefix must match in lower case, and the bare
// prefix is turned away by the length test, so the digit's index is within the name.
int32_t TunemoorGame::SlotOfSaveName(const std::string& name) {
    const std::string prefix = "tunemoor";
    if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0) return -1;
    const char digit = name[prefix.size()];
    return digit >= '0' && digit <= '9' ? digit - '0' : -1;
}

// Answers false before the parts and the UI are plugged in or after a refused start, so callers
// need not check for that themselves.
bool TunemoorGame::IsStartScreenOpen() {
    return IsPlugged() && parts_->IsStartScreenOpen();
}

bool TunemoorGame::IsStartScreenSettled() {
    return IsPlugged() && parts_->IsStartScreenSettled();
}

void TunemoorGame::RefreshStartScreen() {
    if (IsPlugged()) parts_->RefreshStartScreen();
}

// Like the calls above, does nothing without a started game, since parts_ may still be null then.
void TunemoorGame::ClearQueuedHints() {
    if (IsPlugged()) parts_->ClearQueuedHints();
}

}  // namespace Tunemoor
