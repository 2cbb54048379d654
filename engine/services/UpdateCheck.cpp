/*
 * Turns the remote configuration's update state into what the player sees. The main menu event,
 * the in-game event and a return from a long stay in the background all lead to one function,
 * which looks the state up in a table, switches services and providers on or off and opens at most
 * one dialog. The dialog's button comes back to the same service, which opens the update link or
 * puts off the optional and online questions for a day. While a dialog is open, new checks do
 * nothing. The provider at the end creates the service and registers it.
 */
#include "engine/services/UpdateCheck.h"

#include <json/json.h>
#include "engine/platform/events/ApplicationEvents.h"

#include "config/Deployment.h"
#include "engine/core/Clock.h"
#include "engine/core/events/EventDispatcher.h"
#include "engine/core/events/NamedEvent.h"
#include "engine/core/text/StringTable.h"
#include "engine/platform/events/Dialog.h"
#include "engine/platform/os/PlatformHelpers.h"
#include "engine/services/ServiceManager.h"
#include "engine/services/ServiceManagerConfig.h"
#include "engine/services/UpdateLink.h"

#include <iterator>
#include <utility>

namespace Gantry {

namespace {

// Shared by the whole process, not held per service. While it is null the dialogs use their
// built-in English texts.
StringTableFinder g_findTable = nullptr;

// The table's text as it is, or the built-in English one when the table is
// not loaded or lacks the key.
std::string Text(const StringTable* table, const char* key, const char* fallback) {
    // Find is asked first, so Lookup is reached just for keys the table has.
    if (table != nullptr && table->Find(key) != nullptr) return table->Lookup(key);
    return fallback;
}

const StringTable* OrbwireTable() {
    return g_findTable != nullptr ? g_findTable("orbwire") : nullptr;
}

}  // namespace

// Hands back the finder set before, so that a caller can restore it afterwards. Null is accepted
// and brings back the built-in texts.
StringTableFinder UpdateCheckService::SetStringTableFinder(StringTableFinder finder) {
    StringTableFinder previous = g_findTable;
    g_findTable = finder;
    return previous;
}

// The hooks are bound to this object's address, so the service has to stay where it is until the
// destructor takes them off again.
UpdateCheckService::UpdateCheckService(ServiceManager& manager) : manager_(manager) {
    EventDispatcher::GetInstance().Subscribe("OnMainMenu", this, &UpdateCheckService::OnMainMenu);
    EventDispatcher::GetInstance().Subscribe("OnInGameCheck", this, &UpdateCheckService::OnInGameCheck);
    ApplicationEvents& events = ApplicationEvents::GetInstance();
    events.OnDidEnterBackground.AddListener(this, &UpdateCheckService::OnEnterBackground);
    events.OnWillEnterForeground.AddListener(this, &UpdateCheckService::OnEnterForeground);
}

// Mirrors the constructor pair by pair. A hook added there and not removed here would be called on
// a destroyed object.
UpdateCheckService::~UpdateCheckService() {
    EventDispatcher::GetInstance().Unsubscribe("OnMainMenu", this, &UpdateCheckService::OnMainMenu);
    EventDispatcher::GetInstance().Unsubscribe("OnInGameCheck", this, &UpdateCheckService::OnInGameCheck);
    ApplicationEvents& events = ApplicationEvents::GetInstance();
    events.OnDidEnterBackground.RemoveListener(this, &UpdateCheckService::OnEnterBackground);
    events.OnWillEnterForeground.RemoveListener(this, &UpdateCheckService::OnEnterForeground);
}

// The name is static because a reference to it is returned and has to outlive the call.
const AsciiString& UpdateCheckService::GetProviderName() const {
    static const AsciiString name(Provider_Default::kName);
    return name;
}

int32_t UpdateCheckService::GetUpdateState() {
    ServiceManagerConfig* config = manager_.GetConfig();
    return config != nullptr ? config->GetUpdateState() : kUpdateNone;
}

// The text belongs to updateUrl_, so the pointer holds until the next successful call or the end
// of the service. A call that fails returns null and leaves the earlier link in place.
const char* UpdateCheckService::GetUpdateUrl() {
    ServiceManagerConfig* config = manager_.GetConfig();
    if (config == nullptr || !config->HasRemoteConfig()) return nullptr;
    const Json::Value* buildId = config->GetRemoteValue("buildId");
    // JsonCpp's asString would turn a number into text and throws for an array or object, so
    // anything but a string is refused before it is called.
    if (buildId == nullptr || !buildId->isString()) return nullptr;
    std::string link = BuildUpdateLink(Tunemoor::Config::Get("ORBWIRE_SHORT_LINK_URL"), buildId->asString());
    if (link.empty()) return nullptr;
    updateUrl_ = std::move(link);
    return updateUrl_.c_str();
}

namespace {

enum class UpdateDialog { kNone, kOptional, kOnline, kMandatory };

// One row of the table: whether online features stay on in that state, and which dialog each of
// the two occasions opens.
struct UpdateStateAction {
    bool onlineAvailable;
    UpdateDialog onMainMenu;
    // In a game the mandatory dialog would stop play: it asks as for online features.
    UpdateDialog inGame;
};

// Indexed by UpdateState.
constexpr UpdateStateAction kUpdateActions[] = {
    {true, UpdateDialog::kNone, UpdateDialog::kNone},          // kUpdateNone
    {true, UpdateDialog::kOptional, UpdateDialog::kOptional},  // kUpdateOptional
    {false, UpdateDialog::kOnline, UpdateDialog::kOnline},     // kUpdateForOnline
    {false, UpdateDialog::kMandatory, UpdateDialog::kOnline},  // kUpdateMandatory
};
// The state is used directly as the index, so the rows must follow the enum's order. Four rows fit
// a last state of 3; a changed count stops the build here.
static_assert(std::size(kUpdateActions) == kUpdateMandatory + 1);

}  // namespace

// An open dialog ends the call before the state is even read, so availability does not change
// under it either. Example: state 3 on the main menu turns online features off and opens the
// mandatory dialog, while in a game the same state turns them off and asks the online question.
void UpdateCheckService::ApplyUpdateState(bool inGame) {
    if (dialogShown_) return;
    // The remote configuration's own state: "no answer" (4) changes nothing
    // here, whatever the other version services answer.
    const int32_t state = GetUpdateState();
    // Also guards the table lookup below, since the state comes from the configuration as a plain
    // integer.
    if (state < kUpdateNone || state > kUpdateMandatory) return;
    const UpdateStateAction& action = kUpdateActions[state];
    SetOnlineAvailable(action.onlineAvailable);
    switch (inGame ? action.inGame : action.onMainMenu) {
        case UpdateDialog::kNone:
            break;
        case UpdateDialog::kOptional:
            ShowOptionalUpdateDialog();
            break;
        case UpdateDialog::kOnline:
            ShowOnlineUpdateDialog();
            break;
        case UpdateDialog::kMandatory:
            ShowMandatoryUpdateDialog();
            break;
    }
}

void UpdateCheckService::OnMainMenu(const NamedEvent& /*event*/) {
    ApplyUpdateState(false);
}

void UpdateCheckService::OnInGameCheck(const NamedEvent& /*event*/) {
    ApplyUpdateState(true);
}

void UpdateCheckService::OnEnterBackground() {
    backgroundTime_ = GetClock().WallSeconds();
}

void UpdateCheckService::OnEnterForeground() {
    // The subtraction is unsigned: a wall clock set back while away wraps to a huge value and so
    // leads to a check. An absence of exactly 300 seconds does not, one of 301 does.
    uint64_t away = static_cast<uint64_t>(GetClock().WallSeconds()) - static_cast<uint64_t>(backgroundTime_);
    if (away > kForegroundCheckSeconds) OnMainMenu(NamedEvent(""));
}

// Acts on a change only. The flag starts as true, so the first check walks the services just when
// its state turns online features off.
void UpdateCheckService::SetOnlineAvailable(bool available) {
    if (onlineAvailable_ == available) return;
    onlineAvailable_ = available;
    // The version services stay available so that the update link works.
    static const AsciiString versionList(IVersionService::kInterfaceName);
    for (const auto& [name, list] : manager_.GetServiceLists()) {
        if (name == versionList) continue;
        for (int32_t i = 0; i < list->GetChildCount(); ++i) {
            Service* child = list->GetChild(i);
            if (child != nullptr) child->SetAvailable(available);
        }
    }
    // Providers carry their own availability, and unlike the service lists they are switched
    // without exception.
    for (const auto& [name, provider] : manager_.GetProvidersByName()) provider->SetAvailable(available);
}

void UpdateCheckService::ShowAskDialog(const char* messageKey, const char* messageDefault) {
    // One deadline serves both the optional and the online question. With "later" pressed at 1000
    // it is 87400: at 87399 nothing is shown, at 87400 the dialog opens again.
    if (GetClock().WallSeconds() < askLaterUntil_) return;
    const StringTable* table = OrbwireTable();
    std::string title = Text(table, "UPDATE", "Update Available");
    std::string message = Text(table, messageKey, messageDefault);
    std::string download = Text(table, "UPGRADE_DOWNLOAD", "Download");
    std::string later = Text(table, "UPGRADE_ASKLATER", "Ask me later");
    DialogCallback onButton(this, &UpdateCheckService::OnDialogButton);
    // Set before the dialog is requested, so that an answer arriving during that call would clear
    // the flag last.
    dialogShown_ = true;
    DialogManager::GetInstance().ShowDialog2(title.c_str(), message.c_str(), download.c_str(), onButton,
                                             later.c_str(), onButton, true);
}

void UpdateCheckService::ShowOptionalUpdateDialog() {
    ShowAskDialog("UPGRADE_NOT_MANDATORY",
                  "A newer version of the game is now available. Would you like to upgrade now?");
}

void UpdateCheckService::ShowOnlineUpdateDialog() {
    ShowAskDialog(
        "UPGRADE_NOT_MANDATORY_OFFLINE",
        "A new version of the game is required to use online features. Would you like to upgrade now?");
}

// Does not look at the ask-later deadline, and offers a single button, so there is no way to
// postpone.
void UpdateCheckService::ShowMandatoryUpdateDialog() {
    const StringTable* table = OrbwireTable();
    std::string title = Text(table, "UPDATE", "Update Available");
    std::string message =
        Text(table, "UPGRADE_MANDATORY", "To continue playing, please download the latest version!");
    std::string download = Text(table, "UPGRADE_DOWNLOAD", "Download");
    dialogShown_ = true;
    DialogManager::GetInstance().ShowDialog1(title.c_str(), message.c_str(), download.c_str(),
                                             DialogCallback(this, &UpdateCheckService::OnDialogButton), true);
}

void UpdateCheckService::OnDialogButton(int32_t index) {
    // Cleared first, because showing the mandatory dialog again below sets it anew.
    dialogShown_ = false;
    // Index 0 is the download button; any other index counts as "later" and starts the waiting
    // time without opening a link.
    if (index != 0) {
        askLaterUntil_ = GetClock().WallSeconds() + kAskLaterSeconds;
        return;
    }
    // The mandatory dialog never goes away.
    if (GetUpdateState() == kUpdateMandatory) ShowMandatoryUpdateDialog();
    // Without a link the platform is given none and opens nothing.
    OpenExternalUrl(GetUpdateUrl());
}

Provider_Default::~Provider_Default() = default;

void Provider_Default::Register(ServiceManager& manager) {
    // Static, so the factory outlives this call and repeated calls hand over the same object.
    static ProviderFactoryOf<Provider_Default> factory;
    manager.RegisterProviderFactory(factory);
}

// The service is configured before the manager learns of it and enabled only once registered. The
// manager is given a plain pointer; the provider keeps ownership.
bool Provider_Default::Init() {
    service_ = std::make_unique<UpdateCheckService>(manager_);
    if (!service_->Configure()) return false;
    manager_.RegisterService<IVersionService>(service_.get());
    service_->SetEnabled(true);
    return true;
}

}  // namespace Gantry
