// The game object's handlers of application, setting, push and deep-link
// events, the start of the services, its registrations and its texts.
#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>
#include <vector>

#include "Source/Game/AnalyticsReporter.h"
#include "Source/Game/Rules/LocalScriptServer.h"
#include "Source/Game/Scene/DownscaledTextureCache.h"
#include "Source/Game/State/BoolSettingsStore.h"
#include "Source/Game/State/PlayerState.h"
#include "Source/Game/State/SaveBackends.h"
#include "Source/Game/UI/GameComponents.h"
#include "app/GameParts.h"
#include "app/GameUI.h"
#include "app/TunemoorGame.h"
#include "engine/core/Debug.h"
#include "engine/core/Warning.h"
#include "engine/platform/audio/SoundManager.h"
#include "engine/platform/events/ApplicationEvents.h"
#include "engine/platform/events/Notifications.h"
#include "engine/render/RenderDevice.h"
#include "engine/services/ServiceInterfaces.h"
#include "engine/services/ServiceManager.h"
#include "engine/services/UpdateCheck.h"
#include "engine/services/users/UserStore.h"
#include "engine/ui/UIManager.h"
#include "providers/Provider_Apple/Provider_Apple.h"
#include "providers/Provider_Facebook/Provider_Facebook.h"
#include "providers/Provider_GameCenter/Provider_GameCenter.h"
#include "providers/Provider_Kontagent/Provider_Kontagent.h"
#include "providers/Provider_Orbwire/GameCloud_Orbwire.h"
#include "providers/Provider_Orbwire/Provider_Orbwire.h"
#include "providers/Provider_OtherLevels/Provider_OtherLevels.h"
#include "providers/Provider_Owui/Provider_Owui.h"
#include "providers/Provider_Twitter/Provider_Twitter.h"

namespace Tunemoor {

namespace {

constexpr const char* kSoundMute = "sound_mute";
constexpr const char* kMusicMute = "music_mute";
constexpr float kFullVolume = 1.0f;
// StartServices follows only slot 0 of these, as primarySlot_.
constexpr int32_t kUserSlots = 2;

// Equal only when the lengths match and each pair of bytes lower-cases alike: "none" equals
// "None", while "None " with its five bytes against four is turned down before the loop.
bool EqualsIgnoringCase(const std::string& a, const char* b) {
    const size_t n = std::char_traits<char>::length(b);
    if (a.size() != n) return false;
    for (size_t i = 0; i < n; ++i) {
        // The casts matter: tolower takes only unsigned char values and EOF, and a byte of 0x80 or
        // more in a signed char would reach it as a negative number.
        if (std::tolower(static_cast<unsigned char>(a[i])) !=
            std::tolower(static_cast<unsigned char>(b[i]))) {
            return false;
        }
    }
    return true;
}

}  // namespace

void TunemoorGame::OnShouldAutorotate(int32_t orientation, bool* allow) {
    // Only a refusal is written. For the two landscape orientations *allow keeps what the caller
    // put there, so the caller must set it before the call.
    if (orientation != Gantry::kOrientationLandscapeLeft &&
        orientation != Gantry::kOrientationLandscapeRight) {
        *allow = false;
    }
}

// A session is counted each time the application goes to the background, so one launch can add
// several.
void TunemoorGame::OnDidEnterBackground() {
    AnalyticsReporter::GetInstance().SendSessionEvent();
    LocalScriptServer::GetInstance()->AddStat("session_count", 1);
}

void TunemoorGame::SaveProgress() {
    LocalScriptServer* server = LocalScriptServer::GetInstance();
    // Before loaded_ is set there is no game worth writing, and a save made then would put an
    // unread state over a good one.
    if (!loaded_ || server == nullptr) return;
    // A local game goes into the slot it was read from. An online one has no
    // file name once the cloud has loaded it: it is saved once it holds a
    // band, so a state not loaded yet never replaces the account's save.
    const PlayerState& player = server->GetPlayer();
    const bool inSlot = !player.saveFileName.empty();
    const bool online = SaveBackends::IsOnline() && !player.bandName.empty();
    // Either condition is enough. A state with a file name is saved offline too, and even without
    // a band name; one with neither a file name nor an online band is skipped, and
    // savedSinceLastFrame_ then stays as it was.
    if (!inSlot && !online) return;
    server->SaveNow();
    savedSinceLastFrame_ = true;
}

void TunemoorGame::OnAnimationStopped() {
    if (!BoolSettingsStore::GetInstance()->Get(kSoundMute))
        Gantry::SoundManager::GetInstance().SetMusicVolume(0.0f);
}

void TunemoorGame::OnAnimationStarted() {
    if (!BoolSettingsStore::GetInstance()->Get(kSoundMute)) {
        Gantry::SoundManager::GetInstance().SetMusicVolume(kFullVolume);
    }
}

void TunemoorGame::OnLocalNotification(const Json::Value& userInfo) {
    OnLocalNotificationPayload(userInfo);
}

namespace {
// Reports a reminder the player answered; one without "data" and "delay" is
// not the game's and is left alone.
void TrackNotificationResponse(const Json::Value& userInfo) {
    // Looking up a member by name in a Json::Value that is neither an object nor null is an error,
    // so the type is checked first. A missing member reads as a null value, which the type checks
    // below turn away.
    if (!userInfo.isObject()) return;
    const Json::Value& data = userInfo["data"];
    const Json::Value& delay = userInfo["delay"];
    if (!data.isString() || !delay.isInt()) return;
    AnalyticsReporter::GetInstance().TrackNotificationResponse(data.asCString(), delay.asInt());
}
}  // namespace

void OnLocalNotificationPayload(const Json::Value& userInfo) {
    // On iOS the application is inactive while it comes to the front after the player taps a
    // reminder. One that arrives during play finds it active and is not an answer, so it is not
    // reported.
    if (Gantry::GetApplicationState() != Gantry::kApplicationInactive) return;
    TrackNotificationResponse(userInfo);
}

// A start from a reminder is reported without the application state check that
// OnLocalNotificationPayload makes: the payload's presence at launch is the sign that the player
// answered it.
void LocalNotificationHandler::DidFinishLaunching(const Json::Value* userInfo) {
    if (userInfo == nullptr) {
        Gantry::DebugPrint("application Launched normally\n");
        return;
    }
    TrackNotificationResponse(*userInfo);
}

// The name says only which setting changed; its value is read back from the store, so the store
// must hold the new value before this is called. Names other than the two mutes are ignored.
void TunemoorGame::OnSettingChanged(const char* name) {
    if (name == nullptr) return;
    BoolSettingsStore* settings = BoolSettingsStore::GetInstance();
    const std::string setting = name;
    if (setting == kSoundMute) {
        // Touches the sound effects only: a set mute gives volume 0.0, a cleared one 1.0. The
        // music has its own setting and goes through parts_ below.
        Gantry::SoundManager::GetInstance().SetSoundEffectsVolume(settings->Get(kSoundMute) ? 0.0f
                                                                                            : kFullVolume);
    } else if (setting == kMusicMute) {
        if (settings->Get(kMusicMute)) {
            parts_->MuteMusic();
        } else {
            parts_->UnmuteMusic();
        }
    }
}

// The order counts: the providers are initialised before anything asks for their services, and the
// handlers are set before the held URL is let go. Each service is optional, and a missing one
// skips just its own block.
void TunemoorGame::StartServices() {
    Gantry::ServiceManager& services = Gantry::ServiceManager::GetInstance();
    services.InitialiseProviders();
    gameCloud_ = GameCloud_Orbwire::ForServices(services);
    if (gameCloud_) gameCloud_->Install();
    if (auto* analytics = services.GetServiceList<Gantry::IAnalyticsService>()) analytics->TrackUserInfo();
    if (auto* push = services.GetServiceList<Gantry::IPushService>()) {
        push->Register();
        push->SetNotificationHandler(Gantry::NotificationHandler(this, &TunemoorGame::OnPushNotification));
    }
    // Set ahead of FlushOpenedUrl, so that a link the game was launched with finds OnDeepLink in
    // place.
    if (auto* deepLinks = services.GetServiceList<Gantry::IDeepLinkService>()) {
        deepLinks->SetLinkHandler(Gantry::DeepLinkHandler(this, &TunemoorGame::OnDeepLink));
    }
    // A URL held since launch reaches the URL listeners now.
    Gantry::FlushOpenedUrl();
    if (Gantry::UserStore* users = services.GetUserStore()) {
        // The slots are set up before GetSlot(0) asks for the first of them.
        users->SetSlotCount(kUserSlots);
        // The two merge callbacks carry no object and find the game through GetCurrent, unlike the
        // slot listener below, which is bound to this one.
        users->SetMergeHandler(Gantry::UserStore::MergeHandler(&TunemoorGame::OnUserStoreConflict));
        users->AddListener(Gantry::UserStore::MergeListener(&TunemoorGame::OnUserStoreMerged));
        primarySlot_ = users->GetSlot(0);
        if (primarySlot_) primarySlot_->onChanged.AddListener(this, &TunemoorGame::OnPrimaryUserChanged);
    }
}

void TunemoorGame::StopServices() {
    // Nothing else takes the providers down: at exit the online client would
    // still hold its requests, its script host and its unsaved files. They go
    // here, while the file system, the event dispatcher and the user store
    // they use are whole.
    timeService_ = nullptr;
    timeServiceLooked_ = false;
    // The rules singleton outlives the providers; it must not listen to them.
    LocalScriptServer::GetInstance()->ReleaseOnlineServices();
    // The cloud was made from the service manager's services in StartServices, so it goes before
    // the providers are removed.
    gameCloud_.reset();
    Gantry::ServiceManager& services = Gantry::ServiceManager::GetInstance();
    // The names are gathered first because removing a provider inside the loop would change the
    // list being walked.
    std::vector<Gantry::AsciiString> names;
    for (Gantry::Provider* provider : services.GetProviders()) {
        // The service manager brings Provider_Default itself, so it is left in place. strcmp
        // compares the text, as equal names need not share an address.
        if (std::strcmp(provider->GetName(), Gantry::Provider_Default::kName) != 0)
            names.emplace_back(provider->GetName());
    }
    // Taken from the back of the list, so a provider goes before those listed ahead of it: with A,
    // B, C the order of removal is C, B, A.
    for (auto name = names.rbegin(); name != names.rend(); ++name) services.RemoveProvider(*name);
}

// The offer is only stored here; HandlePendingAccountConflict later passes it to the cloud sync.
// With no current game it is not kept.
void TunemoorGame::OnUserStoreConflict(AccountMerge* merge) {
    // A newer offer replaces one not yet answered.
    if (TunemoorGame* game = GetCurrent()) game->pendingAccountConflict_ = AccountMergeRef(merge);
}

// The popup is closed only when a plugged game is there to show it, but the cloud sync hears the
// result in either case.
void TunemoorGame::OnUserStoreMerged(void* sender, int result) {
    TunemoorGame* game = GetCurrent();
    if (game != nullptr && game->IsPlugged()) game->parts_->CloseAccountsPopup();
    LocalScriptServer::GetInstance()->GetCloudSync().OnAccountMergeFinished(sender, result);
}

void TunemoorGame::HandlePendingAccountConflict() {
    AccountMerge* merge = pendingAccountConflict_.Get();
    pendingAccountConflict_.Reset();
    if (merge == nullptr) return;
    LocalScriptServer::GetInstance()->GetCloudSync().OnAccountConflict(merge);
}

void TunemoorGame::ShowAccountConflict(const std::string& first, const std::string& second) {
    if (IsPlugged()) parts_->ShowAccountConflict(first, second);
}

void TunemoorGame::CloseWaitingIndicator() {
    if (IsPlugged()) parts_->CloseWaitingIndicator();
}

// Returns the merge's source or target user only while the user store still holds that very
// object; a different object found under the same id does not count. Callers get null otherwise,
// with the reason already printed.
Gantry::User* TunemoorGame::LiveMergeUser(AccountMerge* merge, bool source) {
    const char* role = source ? "source" : "target";
    if (merge == nullptr) {
        Gantry::WarningPrint("tunemoor: no account merge to take the %s user from\n", role);
        return nullptr;
    }
    Gantry::User* user = source ? merge->source : merge->target;
    Gantry::UserStore* users = Gantry::ServiceManager::GetInstance().GetUserStore();
    // A user taken out of the store stays alive without its online part.
    const bool held = user != nullptr && users != nullptr && users->FindUser(user->GetId()) == user;
    if (!held) Gantry::WarningPrint("tunemoor: the account merge's %s user is gone\n", role);
    return held ? user : nullptr;
}

// The wrapper belongs to mergeSource_, and the caller only borrows it: the next successful call
// replaces it and ends the earlier pointer. When the user is gone the result is null and the old
// wrapper stays. MergeTargetUser does the same with mergeTarget_.
GameServices::CloudUser* TunemoorGame::MergeSourceUser(AccountMerge* merge) {
    Gantry::User* user = LiveMergeUser(merge, true);
    if (user == nullptr) return nullptr;
    mergeSource_ = std::make_unique<GameCloudUser_Orbwire>(user);
    return mergeSource_.get();
}

GameServices::CloudUser* TunemoorGame::MergeTargetUser(AccountMerge* merge) {
    Gantry::User* user = LiveMergeUser(merge, false);
    if (user == nullptr) return nullptr;
    mergeTarget_ = std::make_unique<GameCloudUser_Orbwire>(user);
    return mergeTarget_.get();
}

void TunemoorGame::StartMerge(AccountMerge* merge) {
    if (merge == nullptr) {
        Gantry::WarningPrint("tunemoor: no account merge to start\n");
        return;
    }
    // Either user may have left since the conflict was shown.
    if (LiveMergeUser(merge, true) == nullptr || LiveMergeUser(merge, false) == nullptr) {
        Gantry::WarningPrint("tunemoor: the merge is declined; the device keeps its progress\n");
        merge->Decline();
        return;
    }
    merge->Start();
}

void TunemoorGame::DeclineMerge(AccountMerge* merge) {
    if (merge == nullptr) {
        Gantry::WarningPrint("tunemoor: no account merge to decline\n");
        return;
    }
    merge->Decline();
}

void TunemoorGame::OnPrimaryUserChanged(Gantry::UserStore*, Gantry::UserSlot* slot) {
    // A slot that has lost its user leaves the start screen as it is; only a user present in it
    // brings a refresh.
    if (slot != nullptr && slot->user && parts_->IsStartScreenOpen()) parts_->RefreshStartScreen();
}

// The parameters replace those of an earlier link not yet applied. Before the main game screen
// exists they wait in deepLinkParameters_ for a later ApplyDeepLink.
void TunemoorGame::OnDeepLink(const std::map<std::string, std::string>& parameters) {
    deepLinkParameters_ = parameters;
    if (parts_->HasMainGameScreen()) ApplyDeepLink();
}

// Uses a link up once. With openScreen=A and highlightItem=B the target is (A, B), with openScreen
// alone it is (A, null), and a link without openScreen sets no target and is still cleared.
void TunemoorGame::ApplyDeepLink() {
    if (deepLinkParameters_.empty()) return;
    auto screen = deepLinkParameters_.find("openScreen");
    if (screen != deepLinkParameters_.end()) {
        auto highlight = deepLinkParameters_.find("highlightItem");
        // Both texts point into deepLinkParameters_ and end with the clear below.
        parts_->SetDeepLinkTarget(screen->second.c_str(), highlight != deepLinkParameters_.end()
                                                              ? highlight->second.c_str()
                                                              : nullptr);
    }
    deepLinkParameters_.clear();
}

// The caller's key is left as it was; a missing key comes back marked.
std::string TunemoorGame::Translate(const char* key) {
    const std::string wanted = key != nullptr ? key : "";
    std::string text;
    // Without a UI every key counts as missing, so "BAND" comes back as "*BAND" and shows up on
    // screen as a gap in the texts.
    if (ui_ != nullptr && ui_->FindTranslation(wanted.c_str(), &text)) return text;
    return "*" + wanted;
}

// A table entry can stand for "no text": "None" and "DO NOT TRANSLATE", in any letter case, give
// false here, although Translate returns them as they are.
bool TunemoorGame::HasTranslation(const char* key) {
    std::string text;
    if (key == nullptr || ui_ == nullptr || !ui_->FindTranslation(key, &text)) return false;
    return !EqualsIgnoringCase(text, "None") && !EqualsIgnoringCase(text, "DO NOT TRANSLATE");
}

void TunemoorGame::ClearTextureCache() {
    Tunemoor::DownscaledTextureCache::Instance().ProcessPending();
}

void TunemoorGame::SetUIScreenSize(int32_t width, int32_t height) {
    Gantry::UIManager::GetInstance().SetScreenSize(static_cast<float>(width), static_cast<float>(height));
    Gantry::RenderDevice::GetInstance().SetViewport(0, height, 0, width);
}

// The providers start and update in this order, and the first provider of an
// interface answers for it. Provider_Default comes from the service manager
// itself. Provider_Orbwire and its sign-in front end (Provider_Owui) come
// second and third.
void TunemoorGame::RegisterServiceProviders() {
    Gantry::ServiceManager& services = Gantry::ServiceManager::GetInstance();
    Provider_Kontagent::Register(services);
    Provider_Orbwire::Register(services);
    Provider_Owui::Register(services);
    Provider_Facebook::Register();
    Provider_Twitter::Register();
    Provider_Apple::Register(services);
    Provider_GameCenter::Register();
    Provider_OtherLevels::Register(services);
}

void TunemoorGame::RegisterComponentTypes() {
    Tunemoor::RegisterGameComponents();
}

}  // namespace Tunemoor
