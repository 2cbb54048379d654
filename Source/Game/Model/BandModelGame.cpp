// Game loading, store actions, statistics and user values in the game model.
#include <strings.h>

#include <algorithm>
#include <cstdlib>

#include <json/value.h>

#include "Source/Game/AnalyticsReporter.h"
#include "Source/Game/Content/BalanceSettings.h"
#include "Source/Game/EventBus.h"
#include "Source/Game/Model/BandModel.h"
#include "Source/Game/Rules/LocalScriptServer.h"
#include "Source/Game/ScriptNames.h"

namespace Tunemoor {

namespace {

uint8_t g_hubToldTutorial = 0;

bool GameSameName(const std::string& a, const char* b) {
    return strcasecmp(a.c_str(), b) == 0;
}

}  // namespace

void BandModel::LoadGame(int32_t slot, int32_t mode) {
    if (mode == 1) {
        for (int s = 0; s <= 3; ++s) {
            if (server_->IsSaveSlotLoaded(s)) slot = s;
        }
    } else if (slot >= 0) {
        if (server_->IsSaveSlotLoaded(slot)) return;
        if (server_->FindLoadedSaveSlot() == 1) server_->SaveNow();
    }
    if (!bandView_.empty()) Reset();
    const std::string fileName = slot < 0 ? std::string() : LocalScriptServer::SaveSlotFileName(slot);
    // The loaded game is set up when the store reports the finished load,
    // after the hub has heard that it started.
    server_->LoadGame(fileName.c_str());
    if (seams_.hub) seams_.hub->OnLoadStarted();
}

void BandModel::Reset() {
    charted_.clear();
    songs_.clear();
    // The records stay (a screen still open may hold one), but the loaded
    // game must not take the old game's song as its own: a post-completion
    // call or a charts close still due would send it into the new game.
    currentSong_ = nullptr;
    const std::vector<MusicianHandle*> none;
    const std::vector<BandListener> listeners = BandChangedListeners;
    for (const BandListener& l : listeners) l.Invoke(none, this, 0);
    ClearHandles(bandStore_, bandView_);
    ClearHandles(rosterStore_, rosterView_);
    ClearHandles(auditionStore_, auditionView_);
    bandById_.clear();
    phases_.Set(kPhaseIdle);
    started_ = false;
    // The screens let go of their holds as the hub closes them; the first
    // solo's prompt is held by the model itself and goes with the game it
    // prompted, or the next game's clock and charts would stand still.
    DropSoloPromptHold();
}

void BandModel::OnGameLoadedFromStore(int errorFlag) {
    if (errorFlag) return;
    // The screens start the game afresh (the hub's pickups among them) once
    // the player's state is read whole: nothing they do as they close can
    // reach a state still being read.
    OnGameReset.Raise(this, 0);
    RequestSongList();
    SendRewardsOnly(ScriptNames::kCheckForRefund, std::string(), 2, true);
    BeginPlay();
    UpdateBandLevel();
    SetCrowdFromFame(GetStat("fame"));
    RequestContentLists(ListsCompletion());
    RefreshRoster();
    Call(ScriptNames::kListTrainingTypes, std::string(),
         [this](const ScriptReply& reply) { ReadTrainingTypes(reply); });
    OnGameLoaded.Raise(this, 0);
    if (seams_.hub) seams_.hub->OnGameLoaded();
    server_->GetServices().store->RestoreTutorialState();
    if (!charted_.empty()) {
        currentSong_ = charted_.back();
        OnSongsCharted.Raise(charted_, this, 0);
    }
    phases_.ForgetPrevious();
}

void BandModel::BeginPlay() {
    static const char* const kSkins[][2] = {
        {"guitar_skin", "guitar"}, {"bass_skin", "bass"},     {"decks_skin", "dj"}, {"drums_skin", "drums"},
        {"horns_skin", "horns"},   {"keys_skin", "keyboard"}, {"mic_skin", "mic"}};
    if (seams_.studio) {
        for (const auto& skin : kSkins) seams_.studio->SetInstrumentLevel(skin[1], GetStat(skin[0]));
    }
    OnChanged.Raise(this, 0);
    if (!started_) {
        SetPhase(GetStat("default_band") != 0 ? kPhaseBandFormed : kPhaseFormingBand);
        started_ = true;
    }
    OnCurrencyChanged.Raise(0, this, 0);
    RequestStarterCandidates();
    if (!g_hubToldTutorial) {
        g_hubToldTutorial = 1;
        if (seams_.hub) seams_.hub->OnTutorialStep(GetStat("tutorial"));
    }
}

int32_t BandModel::GetStat(const std::string& name) const {
    return server_->GetStat(name);
}

void BandModel::SetStat(const std::string& name, int32_t value) {
    AnalyticsReporter& analytics = AnalyticsReporter::GetInstance();
    if (GameSameName(name, "tutorial")) {
        server_->SetStat("tutorial", value);
        const char* step = nullptr;
        switch (value) {
            case 1:
                step = "T001";
                break;
            case 9:
                step = "T011";
                break;
            case 11:
                step = "T012";
                break;
            case 12:
                step = "T013";
                break;
            case 13:
                step = "T014";
                break;
            default:
                break;
        }
        if (step) analytics.TrackTutorialStep(step);
    } else if (GameSameName(name, "tutorial2")) {
        const int32_t old = server_->GetStat("tutorial2");
        const int32_t stored = value | old;
        server_->SetStat("tutorial2", stored);
        if (value == 1) analytics.TrackTutorialStep("T015");
        if (value == 16) analytics.TrackTutorialStep("T017");
        if (value == 0x400000) analytics.TrackTutorialStep("T016");
        if ((value & 0x400011) != 0 && (stored & 0x400011) == 0x400011) analytics.TrackTutorialStep("T018");
    } else if (GameSameName(name, "tutorial3")) {
        server_->SetStat("tutorial3", value | server_->GetStat("tutorial3"));
    }
}

void BandModel::IncrementStat(const std::string& name, int32_t delta, bool challenge, bool rewardFlag) {
    if (name != "inspirado") {
        Json::Value args(Json::objectValue);
        args["stat"] = name;
        args["delta"] = delta;
        args["challenge"] = challenge;
        SendRewardsOnly(ScriptNames::kIncrementStat, WriteScriptArguments(args), 0, false);
        return;
    }
    int source = 2;
    if (rewardFlag) {
        source = 1;
    } else if (delta == -1) {
        source = 5;
    } else if (delta + BalanceSettings::GetInstance()->soloInspiradoCost == 0) {
        source = 4;
    }
    server_->AddInspirado(delta, source);
    ApplyPendingRewards();
}

void BandModel::SetUserValues(const std::string& nickname, const std::string& bandName,
                              const NameCompletion& completion) {
    userValueReplies_ = 0;
    struct Reply {
        BandModel* model;
        NameCompletion completion;
        void On(bool ok) {
            const int32_t taken = model->userValueReplies_++;
            if (!ok) {
                completion.Invoke(0, model, kModelStatusFailed);
            } else if (taken == 1) {
                completion.Invoke(1, model, kModelStatusOk);
            }
        }
    };
    Reply a{this, completion};
    Reply b{this, completion};
    server_->SetUserValue("band_name", bandName.c_str(),
                          LocalScriptServer::SetUserValueDelegate(&a, &Reply::On));
    server_->SetUserValue("nickname", nickname.c_str(),
                          LocalScriptServer::SetUserValueDelegate(&b, &Reply::On));
}

void BandModel::OnPurchasesRestored(int32_t result) {
    restoreResult_ = result;
    const intptr_t top = seams_.hub ? seams_.hub->GetTopController() : 0;
    EventBus::GetInstance()->Post(result != 0 ? "restoreSuccess" : "restoreFailed", top);
    if (seams_.hub) seams_.hub->OnPurchasesRestored();
}

void BandModel::GrantRetentionCoins() {
    server_->AddEarnedCash(BalanceSettings::GetInstance()->retentionCoinRewardAmount, 1);
    ApplyPendingRewards();
}

void BandModel::SetQuestSlot(int index, const std::string& name, int32_t value) {
    if (index < 0 || index >= 5) return;
    questSlots_[index].name = name;
    questSlots_[index].value = value;
}

void BandModel::SetCrowdFromFame(int32_t fame) {
    if (seams_.studio) seams_.studio->UpdateCrowd(fame);
}

std::string GetPlayerBandName() {
    return LocalScriptServer::GetInstance()->GetPlayer().bandName;
}

}  // namespace Tunemoor
