// The game's view of the online user and its cloud documents (the player
// state's saves), over the engine's user and ICloudService. The provider
// installs them at start-up and takes them out when it goes.
#pragma once

#include <map>
#include <memory>

#include "Source/Game/State/CloudServices.h"

namespace Gantry {
class ICloudService;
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

// Installs the user and cloud adapters for the game; Remove takes them out
// again when they are still the installed ones.
class GameCloud_Orbwire {
public:
    explicit GameCloud_Orbwire(Gantry::ICloudService* service) : cloud_(service) {}
    GameCloud_Orbwire(const GameCloud_Orbwire&) = delete;
    GameCloud_Orbwire& operator=(const GameCloud_Orbwire&) = delete;
    ~GameCloud_Orbwire() { Remove(); }

    void Install();
    void Remove();

private:
    GameCloudUser_Orbwire user_;
    GameCloudService_Orbwire cloud_;
};
