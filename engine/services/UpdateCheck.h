// The engine's own provider and its one service: the update check, driven by
// the remote configuration's "update" state and "buildId". On the main menu
// it switches the online features on or off and shows the matching update
// dialog; after more than five minutes in the background it checks again.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "engine/services/Service.h"
#include "engine/services/ServiceInterfaces.h"

namespace Gantry {

class NamedEvent;
class ServiceManager;
class StringTable;

// Finds a loaded string table by name (the UI manager installs one); null
// when the table is not loaded.
using StringTableFinder = const StringTable* (*)(const char* tableName);

class UpdateCheckService final : public IVersionService {
public:
    static constexpr int64_t kAskLaterSeconds = 86400;
    static constexpr uint64_t kForegroundCheckSeconds = 300;

    explicit UpdateCheckService(ServiceManager& manager);
    ~UpdateCheckService() override;

    bool Configure() override { return true; }
    const AsciiString& GetProviderName() const override;

    void Check() override {}
    // The remote configuration's "update" (an UpdateState), kUpdateNone without one.
    int32_t GetUpdateState() override;
    // The https short link of "buildId"; null without a usable build id.
    const char* GetUpdateUrl() override;

    void OnMainMenu(const NamedEvent& event);
    void OnInGameCheck(const NamedEvent& event);
    // The application hub's did-enter-background and will-enter-foreground.
    void OnEnterBackground();
    void OnEnterForeground();
    void OnDialogButton(int32_t index);

    bool IsDialogShown() const { return dialogShown_; }
    bool IsOnlineAvailable() const { return onlineAvailable_; }
    int64_t GetAskLaterUntil() const { return askLaterUntil_; }

    static StringTableFinder SetStringTableFinder(StringTableFinder finder);

private:
    // Switches the online features and shows the state's dialog.
    void ApplyUpdateState(bool inGame);
    void SetOnlineAvailable(bool available);
    void ShowOptionalUpdateDialog();
    void ShowOnlineUpdateDialog();
    void ShowMandatoryUpdateDialog();
    void ShowAskDialog(const char* messageKey, const char* messageDefault);

    ServiceManager& manager_;
    std::string updateUrl_;
    int64_t askLaterUntil_ = 0;
    bool dialogShown_ = false;
    bool onlineAvailable_ = true;
    int64_t backgroundTime_ = 0;
};

class Provider_Default final : public Provider {
public:
    static constexpr const char* kName = "Provider_Default";

    explicit Provider_Default(ServiceManager& manager) : manager_(manager) {}
    ~Provider_Default() override;

    // Registers the provider's factory with the manager.
    static void Register(ServiceManager& manager);

    bool Init() override;
    const char* GetName() const override { return kName; }

    UpdateCheckService* GetService() const { return service_.get(); }

private:
    ServiceManager& manager_;
    std::unique_ptr<UpdateCheckService> service_;
};

}  // namespace Gantry
