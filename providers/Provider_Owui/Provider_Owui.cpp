/*
 * Connects the game's login calls to the one shared login service and to the online user held by
 * the "Orbwire" component. Init hands the service a pointer to this provider and then publishes
 * the provider to the game; the destructor takes both back and frees the users' components. Logins
 * and logouts pass straight to the service while IsActive holds, and Update polls the running
 * operation. GetOnlineUser reads the primary user afresh on each call, so no account is cached
 * here, and a change made by ActivateAccount needs no further notice.
 */
#include "providers/Provider_Owui/Provider_Owui.h"

#include "OrbwireAPI/Public/Client.h"
#include "OrbwireAPI/Public/Host.h"
#include "OrbwireAPI/Public/User.h"
#include "engine/platform/os/MailComposer.h"
#include "engine/services/ServiceManager.h"
#include "engine/services/users/User.h"
#include "engine/services/users/UserStore.h"
#include "providers/Provider_Facebook/Provider_Facebook.h"
#include "providers/Provider_Orbwire/Provider_Orbwire.h"
#include "providers/Provider_Orbwire/UserComponent_Orbwire.h"
#include "providers/Provider_Owui/ICloudLoginRecord.h"
#include "providers/Provider_Owui/ModalAsyncOperation.h"
#include "providers/Provider_Owui/OwuiLoginService.h"
#include "providers/Provider_Owui/UserComponent_Owui.h"

namespace {

constexpr const char* kSupportSubject = "Support for product ";
constexpr const char* kSupportHeader = "\n--Support Information-------------\n";
constexpr const char* kSupportFooter = "----------------------------------";

// Reports inside the caller's own call, so whoever starts a login or logout must be ready for the
// result before that call returns.
void ReportInactive(const Tunemoor::LoginResultDelegate& result) {
    result(Tunemoor::kLoginFailed, Gantry::AsciiString(), std::string());
}

}  // namespace

Provider_Owui* FindOwuiProvider() {
    return Gantry::ServiceManager::GetInstance().GetProvider<Provider_Owui>();
}

// Looks the provider and its online user up on each call; a missing provider, no online user or a
// null kind all answer false.
bool OwuiLoginUser::HasLinkedAccount(const char* kind) const {
    Provider_Owui* provider = FindOwuiProvider();
    Orbwire::RefPtr<Orbwire::IUser> user = provider != nullptr ? provider->GetOnlineUser() : nullptr;
    return user && kind != nullptr && user->IsLinkedAccount(kind);
}

Provider_Owui::Provider_Owui(Gantry::ServiceManager& owner) : owner_(owner) {}

void Provider_Owui::Register(Gantry::ServiceManager& manager) {
    // Static, so the manager can go on using the factory after Register has returned.
    static Gantry::ProviderFactoryOf<Provider_Owui> factory;
    manager.RegisterProviderFactory(factory);
}

Provider_Owui::~Provider_Owui() {
    // Cleared only while it still names this object, so a provider published later stays in place.
    if (Tunemoor::GetOwuiProvider() == this) Tunemoor::SetOwuiProvider(nullptr);
    if (Gantry::UserStore* store = owner_.GetUserStore()) {
        for (int32_t i = 0; i < store->GetUserCount(); ++i) {
            Gantry::User* user = store->GetUserAt(i);
            Gantry::IUserComponent* component = user->GetComponent(kOwuiComponentName);
            if (component == nullptr) continue;
            // Taken off the user before it is deleted, so the user is not left with a pointer to a
            // freed component.
            user->RemoveComponent(component);
            delete component;
        }
    }
    ModalAsyncOperation::DestroyInstance();
    // The service was given a pointer to this provider in Init, so it must not outlive it.
    OwuiLoginService::DestroyInstance();
    ICloudLoginRecord::DestroyInstance();
}

bool Provider_Owui::Init() {
    // The service gets its accounts before the game can reach the provider, so a login started
    // through the seam finds them set.
    OwuiLoginService::GetInstance().SetAccounts(this);
    Tunemoor::SetOwuiProvider(this);
    // From here on, a login record changed elsewhere is looked at on return to the foreground.
    ICloudLoginRecord::GetInstance();
    return true;
}

void Provider_Owui::CreateUserComponent(Gantry::User* user) {
    if (user != nullptr) user->AddComponent(new UserComponent_Owui);
}

void Provider_Owui::Update() {
    if (!IsActive()) return;
    ModalAsyncOperation::GetInstance().Poll();
}

// The pointer is to a member: the caller does not own it, and it is good only as long as the
// provider lives. Null means that no online user is held at the moment, so ask again instead of
// keeping the answer.
Tunemoor::ILoginUser* Provider_Owui::GetOrbwireUser() {
    return GetOnlineUser() ? &loginUser_ : nullptr;
}

bool Provider_Owui::IsLoginAvailable(Tunemoor::LoginNetwork network) const {
    // FindInstance can answer null where GetInstance is used to create the service, so asking
    // about a login does not bring one into being.
    const OwuiLoginService* service = OwuiLoginService::FindInstance();
    if (service == nullptr) return false;
    if (network == Tunemoor::LoginNetwork::Google) return service->IsGoogleConfigured();
    // A desktop build switches the social network's provider off: its sign-in has nothing to open.
    const Gantry::Provider* facebook =
        owner_.FindProvider(Gantry::AsciiString(Tunemoor::Provider_Facebook::kName));
    return facebook != nullptr && facebook->IsEnabled() && service->IsFacebookConfigured();
}

void Provider_Owui::LoginWithFacebook(const Tunemoor::LoginResultDelegate& result,
                                      const Tunemoor::AccountConflictDelegate& conflict) {
    if (!IsActive()) return ReportInactive(result);
    OwuiLoginService::GetInstance().LoginWithFacebook(result, conflict);
}

void Provider_Owui::LoginWithGoogle(const Tunemoor::LoginResultDelegate& result,
                                    const Tunemoor::AccountConflictDelegate& conflict) {
    if (!IsActive()) return ReportInactive(result);
    OwuiLoginService::GetInstance().LoginWithGoogle(result, conflict);
}

void Provider_Owui::Logout(const Tunemoor::LoginResultDelegate& result) {
    if (!IsActive()) return ReportInactive(result);
    OwuiLoginService::GetInstance().Logout(result);
}

// The cast relies on the component found under kOrbwireComponentName being a
// UserComponent_Orbwire; another type under that name would break it. No primary user, no such
// component or no library user gives an empty pointer.
Orbwire::RefPtr<Orbwire::IUser> Provider_Owui::GetOnlineUser() const {
    Gantry::User* user = owner_.GetPrimaryUser();
    auto* component = user != nullptr
                          ? static_cast<UserComponent_Orbwire*>(user->GetComponent(kOrbwireComponentName))
                          : nullptr;
    return Orbwire::RefPtr<Orbwire::IUser>(component != nullptr ? component->GetLibraryUser() : nullptr);
}

// Puts the account's user into slot 0, reusing the local user that already carries the account id
// and creating one only when none does. A null id or a missing store leaves the slot as it was.
// The steps before the last pass kNoSave, so a save is asked for once, when id, token and slot all
// agree.
void Provider_Owui::ActivateAccount(const char* authToken, const char* accountId) {
    Gantry::UserStore* store = owner_.GetUserStore();
    if (store == nullptr || accountId == nullptr) return;
    store->ClearSlot(0, Gantry::SaveMode::kNoSave);
    Gantry::User* user = store->FindUserByValue(Gantry::kUserValueOrbwireId, accountId);
    if (user == nullptr) {
        user = store->CreateUser();
        user->SetValue(Gantry::kUserValueOrbwireId, accountId, Gantry::SaveMode::kNoSave);
    }
    user->SetValue(Gantry::kUserValueAuthToken, authToken, Gantry::SaveMode::kNoSave);
    // Runs after the id and token are set, so that whatever initialises with the user can read
    // them.
    user->Initialise();
    store->SetSlotUser(user, 0, Gantry::SaveMode::kSave);
}

// Without a client the subject is just the constant text, with its trailing space.
std::string Provider_Owui::BuildSupportSubject() {
    std::string subject = kSupportSubject;
    Provider_Orbwire* orbwire = GetOrbwireProvider();
    if (orbwire != nullptr && orbwire->GetClient() != nullptr)
        subject += orbwire->GetClient()->GetGameFamily();
    return subject;
}

// Static, so it goes through the global manager instead of owner_. Each fact is optional: with no
// client and no primary user the header is followed directly by the footer.
std::string Provider_Owui::BuildSupportBody() {
    std::string body = kSupportHeader;
    auto line = [&body](const char* label, const char* value) {
        // An unknown value drops its whole line, so no bare label is left: "42" under "user: "
        // gives "user: 42", while null or "" gives nothing.
        if (value == nullptr || value[0] == '\0') return;
        body.append(label).append(value).append("\n");
    };
    Provider_Orbwire* orbwire = GetOrbwireProvider();
    Orbwire::Client* client = orbwire != nullptr ? orbwire->GetClient() : nullptr;
    if (client != nullptr) line("build: ", client->GetBuildId().c_str());
    Gantry::User* primary = Gantry::ServiceManager::GetInstance().GetPrimaryUser();
    line("user: ", primary != nullptr ? primary->GetValue(Gantry::kUserValueOrbwireId) : nullptr);
    // Adopt takes over the reference GetHost returns, so the host is released when this function
    // ends.
    Orbwire::RefPtr<Orbwire::IHost> host = client != nullptr
                                               ? Orbwire::RefPtr<Orbwire::IHost>::Adopt(client->GetHost())
                                               : Orbwire::RefPtr<Orbwire::IHost>();
    if (host) {
        line("device: ", host->GetDeviceString(Orbwire::DeviceString::kDeviceId));
        line("OS Ver: ", host->GetDeviceString(Orbwire::DeviceString::kSystemVersion));
    }
    body += kSupportFooter;
    return body;
}

void Provider_Owui::ContactSupport() {
    Provider_Orbwire* orbwire = GetOrbwireProvider();
    if (orbwire == nullptr || orbwire->GetSupportEmail().empty()) return;
    // The temporary strings live until the call returns; the composer's arguments point into them.
    Gantry::OpenMailComposer(orbwire->GetSupportEmail().c_str(), BuildSupportSubject().c_str(),
                             BuildSupportBody().c_str());
}
