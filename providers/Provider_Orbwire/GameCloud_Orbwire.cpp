/*
 * Adapts the game's user, document, cloud and bank interfaces to the engine's services. User calls
 * look up their engine user through GetUser each time and do nothing, or give a neutral answer,
 * without one. A document request unwraps the game's user, asks the engine's cloud service and
 * wraps the result in an adapter that the service keeps. ForServices builds the whole set, Install
 * publishes its members to the game, and Remove withdraws them.
 */
#include "providers/Provider_Orbwire/GameCloud_Orbwire.h"

#include "engine/services/IServiceData.h"
#include "engine/services/ServiceInterfaces.h"
#include "engine/services/ServiceManager.h"
#include "engine/services/users/User.h"
#include "providers/Provider_Orbwire/Provider_Orbwire.h"

namespace GameServices = Tunemoor::GameServices;

Gantry::User* GameCloudUser_Orbwire::GetUser() const {
    if (user_ != nullptr) return user_;
    return Gantry::ServiceManager::GetInstance().GetPrimaryUser();
}

const char* GameCloudUser_Orbwire::GetValue(const char* name) const {
    Gantry::User* user = GetUser();
    return user != nullptr && name != nullptr ? user->GetValue(name) : nullptr;
}

void GameCloudUser_Orbwire::BeginTransaction() {
    if (Gantry::User* user = GetUser()) user->BeginTransaction();
}

void GameCloudUser_Orbwire::EndTransaction() {
    if (Gantry::User* user = GetUser()) user->EndTransaction();
}

void GameCloudUser_Orbwire::AddChangeListener(const GameServices::UserChangeListener& listener) {
    if (Gantry::User* user = GetUser()) user->AddSyncDoneListener(listener);
}

void GameCloudUser_Orbwire::RemoveChangeListener(const GameServices::UserChangeListener& listener) {
    if (Gantry::User* user = GetUser()) user->RemoveSyncDoneListener(listener);
}

// Having no user counts as being a guest.
bool GameCloudUser_Orbwire::IsGuest() const {
    Gantry::User* user = GetUser();
    return user == nullptr || user->IsGuest();
}

bool GameCloudDocument_Orbwire::IsNumber(const char* key) const {
    return key != nullptr && document_->GetMember(key).IsNumber();
}

bool GameCloudDocument_Orbwire::IsString(const char* key) const {
    return key != nullptr && document_->GetMember(key).IsString();
}

// The default covers a null key and a member that is not a number: with a default of 3, a member
// holding the text "7" gives 3.
int32_t GameCloudDocument_Orbwire::GetInt(const char* key, int32_t defaultValue) const {
    if (key == nullptr) return defaultValue;
    Gantry::ValueRef member = document_->GetMember(key);
    return member.IsNumber() ? member.AsInt(defaultValue) : defaultValue;
}

std::string GameCloudDocument_Orbwire::GetString(const char* key) const {
    if (key == nullptr) return std::string();
    Gantry::ValueRef member = document_->GetMember(key);
    return member.IsString() ? member.AsString("") : std::string();
}

// A null value is stored as empty text; the key is not removed.
void GameCloudDocument_Orbwire::SetString(const char* key, const char* value) {
    if (key == nullptr) return;
    Gantry::ValueRef node = document_->GetData().GetMember(key);
    document_->Set(node, value != nullptr ? value : "");
}

void GameCloudDocument_Orbwire::SetInt(const char* key, int32_t value) {
    if (key == nullptr) return;
    Gantry::ValueRef node = document_->GetData().GetMember(key);
    document_->Set(node, value);
}

void GameCloudDocument_Orbwire::Commit() {
    document_->Save();
}

GameServices::CloudDocument* GameCloudService_Orbwire::GetDocument(GameServices::CloudUser* user,
                                                                   const char* name) {
    // The cast gives null for a null user and for any other kind of CloudUser, so only this file's
    // user adapters can open documents.
    auto* cloudUser = dynamic_cast<GameCloudUser_Orbwire*>(user);
    if (cloudUser == nullptr || service_ == nullptr) return nullptr;
    Gantry::IServiceData* document = service_->GetDocument(cloudUser->GetUser(), name);
    if (document == nullptr) return nullptr;
    // The lookup makes an empty slot on the first request, filled on the next line. Later requests
    // for the same engine document return the same adapter.
    std::unique_ptr<GameCloudDocument_Orbwire>& adapter = documents_[document];
    if (!adapter) adapter = std::make_unique<GameCloudDocument_Orbwire>(document);
    return adapter.get();
}

std::unique_ptr<GameCloud_Orbwire> GameCloud_Orbwire::ForServices(const Gantry::ServiceManager& services) {
    auto* cloud = services.GetService<Gantry::ICloudService>(Provider_Orbwire::kName);
    if (cloud == nullptr) return nullptr;
    // The bank may be null, unlike the cloud service: Adjust then returns false.
    return std::make_unique<GameCloud_Orbwire>(
        cloud, services.GetService<Gantry::IBankService>(Provider_Orbwire::kName));
}

// The game receives the addresses of this object's own members, so they must be withdrawn before
// the object goes.
void GameCloud_Orbwire::Install() {
    GameServices::SetPrimaryUser(&user_);
    GameServices::SetCloudService(&cloud_);
    GameServices::SetBankService(&bank_);
}

void GameCloud_Orbwire::Remove() {
    // Each slot is compared first. If a second GameCloud_Orbwire was installed after this one,
    // destroying this one leaves the second in place.
    if (GameServices::GetPrimaryUser() == &user_) GameServices::SetPrimaryUser(nullptr);
    if (GameServices::GetCloudService() == &cloud_) GameServices::SetCloudService(nullptr);
    if (GameServices::GetBankService() == &bank_) GameServices::SetBankService(nullptr);
}
