// The game's view of the online user, its cloud documents (the player
// state's saves) and its bank, over the engine's user and the online
// provider's services. The game installs them once the providers have
// started and takes them out before they go.
#pragma once

#include <map>
#include <memory>

#include "Source/Game/State/CloudServices.h"
#include "providers/Provider_Orbwire/GameBank_Orbwire.h"

namespace Gantry {
class IBankService;
class ICloudService;
class ServiceManager;
class IServiceData;
class User;
}  // namespace Gantry

// The primary user (slot 0 of the user store) as it is at each call, so an
// account switch needs no new adapter; or one given user (an account merge's
// source or target).
class GameCloudUser_Orbwire final : public Tunemoor::GameServices::CloudUser {
public:
    GameCloudUser_Orbwire() = default;
    explicit GameCloudUser_Orbwire(Gantry::User* user) : user_(user) {}

    const char* GetValue(const char* name) const override;
    void BeginTransaction() override;
    void EndTransaction() override;
    // Called when the user's synchronisation is done.
    void AddChangeListener(const Tunemoor::GameServices::UserChangeListener& listener) override;
    void RemoveChangeListener(const Tunemoor::GameServices::UserChangeListener& listener) override;
    bool IsGuest() const override;

    Gantry::User* GetUser() const;

private:
    Gantry::User* user_ = nullptr;  // null: the primary user
};

// One document as flat keys holding an integer or a text. Writes go through
// the document's edits (applied at once, journalled for the service); a
// commit writes the local copy.
class GameCloudDocument_Orbwire final : public Tunemoor::GameServices::CloudDocument {
public:
    explicit GameCloudDocument_Orbwire(Gantry::IServiceData* document) : document_(document) {}

    bool IsNumber(const char* key) const override;
    bool IsString(const char* key) const override;
    int32_t GetInt(const char* key, int32_t defaultValue) const override;
    std::string GetString(const char* key) const override;
    void SetString(const char* key, const char* value) override;
    void SetInt(const char* key, int32_t value) override;
    void Commit() override;

private:
    Gantry::IServiceData* document_;  // kept by the cloud service
};

class GameCloudService_Orbwire final : public Tunemoor::GameServices::CloudService {
public:
    explicit GameCloudService_Orbwire(Gantry::ICloudService* service) : service_(service) {}
    Tunemoor::GameServices::CloudDocument* GetDocument(Tunemoor::GameServices::CloudUser* user,
                                                       const char* name) override;

private:
    Gantry::ICloudService* service_;  // not owned
    std::map<Gantry::IServiceData*, std::unique_ptr<GameCloudDocument_Orbwire>> documents_;
};

// Installs the user, cloud and bank adapters for the game; Remove takes them
// out again when they are still the installed ones.
class GameCloud_Orbwire {
public:
    GameCloud_Orbwire(Gantry::ICloudService* cloud, Gantry::IBankService* bank)
        : cloud_(cloud), bank_(bank) {}
    // Over the online provider's services of the manager; null when it has
    // no cloud service (the provider did not start).
    static std::unique_ptr<GameCloud_Orbwire> ForServices(const Gantry::ServiceManager& services);
    GameCloud_Orbwire(const GameCloud_Orbwire&) = delete;
    GameCloud_Orbwire& operator=(const GameCloud_Orbwire&) = delete;
    ~GameCloud_Orbwire() { Remove(); }

    void Install();
    void Remove();

private:
    GameCloudUser_Orbwire user_;
    GameCloudService_Orbwire cloud_;
    GameBank_Orbwire bank_;
};
