// The game model's part of the save host with the game object's part doing
// nothing: for tests of the model's loading and saving without the game.
#pragma once

#include <string>

#include "Source/Game/Model/BandModelSaveHost.h"

namespace Tunemoor {

namespace GameTesting {

class ModelSaveHost : public BandModelSaveHost {
public:
    void RequestReload() override { reload = true; }
    std::string& RememberedOnlineId() override { return rememberedOnlineId; }
    std::string Translate(const char* key) override { return key ? key : ""; }
    void SetPendingSaveName(const std::string&) override {}
    bool IsStartScreenOpen() override { return false; }
    void RefreshStartScreen() override {}
    void ShowAccountConflict(const std::string&, const std::string&) override {}
    void CloseWaitingIndicator() override {}
    void ClearQueuedHints() override {}
    void ShowSaveProblem(const std::string&) override {}
    void StartMerge(AccountMerge*) override {}
    void DeclineMerge(AccountMerge*) override {}
    GameServices::CloudUser* MergeSourceUser(AccountMerge*) override { return nullptr; }
    GameServices::CloudUser* MergeTargetUser(AccountMerge*) override { return nullptr; }

    bool reload = false;
    std::string rememberedOnlineId;
};

}  // namespace GameTesting

}  // namespace Tunemoor
