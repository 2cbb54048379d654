// The sales results: when a released song's chart run is over it shows the
// song, the chart it reached, the fans and coins it earned, a critical hit
// and the record label's bonus; OK finishes the sales with the back end,
// the earnings fly into the hub's counters and the screen closes, through
// the chart level-up popups when a number one moved the band up a chart.
// The same screen hosts the record label's unlock popup.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "Source/Game/Screens/Common/HubPartSeams.h"
#include "Source/Game/UI/UIController.h"
#include "engine/core/math/Vector.h"
#include "engine/core/text/AsciiString.h"

namespace Gantry {
class Component;
}

namespace Tunemoor {

class BandModel;
class ComponentButtonPush;
class MainGameScreen;
class UISequence;

class SongSalesComplete : public UIController, public ISongScreen {
public:
    static constexpr const char* kScreen = "SongSalesComplete";
    static constexpr int32_t kGalacticFame = 1000000;
    static constexpr int32_t kStageIdle = 4;

    SongSalesComplete();
    ~SongSalesComplete() override;
    static std::unique_ptr<UIController> Create();

    // ISongScreen: the song of the next opening; a release's label unlock.
    void SetSong(SongRecord* song) override { song_ = song; }
    void SetRelease(const std::string& labelKey, const std::string& text) override {
        SetLabelUnlock(labelKey, text);
    }
    // 1 from the opening until the close has finished.
    int32_t GetState() const override { return presenting_; }

    void SetLabelUnlock(const std::string& label, const std::string& hint);

    void Build() override;
    int OnOpened() override;
    // From outside (the hub, a reset): the screen goes at once, paying what
    // it still owes (the sales, the galactic fame) exactly once.
    bool Close() override;
    bool RequestClose() override { return Close(); }
    void Unload() override;
    std::string GetName() const override { return kScreen; }
    std::string GetScreenFileName() const override { return kScreen; }

    // The earnings fly into the hub's counters and the close is scheduled.
    void CollectEarnings() override;

    void OnOkPressed();
    void OnLabelOkPressed();
    void DismissLabelPrompt();
    void OnLevelUpOk1Pressed();
    void OnLevelUpOk2Pressed();

    // "scenes/<label>.json": spaces, "!", "-" and "." become "_", the rest lower case.
    static std::string LabelSceneFile(const std::string& label);
    // "[BANDNAME]" then "[SONGNAME]" replaced at every occurrence.
    static std::string ReplaceTokens(const std::string& text, const std::string& band,
                                     const std::string& song);

    bool IsLabelUnlockPending() const { return labelUnlockPending_; }
    bool IsLabelPromptUp() const { return labelPromptUp_; }
    int32_t GetLevelUpStage() const { return levelUpStage_; }
    bool IsConfettiRunning() const { return confettiRunning_; }
    // OK has finished the sales; the payout has not been collected yet.
    bool IsAwaitingPayout() const { return salesSent_ && !collected_; }
    // The screen's queued steps have all run.
    bool IsSequenceDone() const;

private:
    void ShowLabelUnlock();
    void QueueLabelBonus(const std::string& label);
    void QueueCriticalHit();
    void QueueOkButton();
    void SetCriticalText();
    void ScheduleCriticalRays();
    void CriticalRays(intptr_t);
    void AddCriticalBonusCoins();
    void AddLabelBonusCoins();
    void OnLabelUnlockClosed();
    void BeginClose();
    void BeginCloseCall(intptr_t) { BeginClose(); }
    void DismissLabelPromptCall(intptr_t) { DismissLabelPrompt(); }
    void ShowChartLevelUp();
    void StopConfetti();
    void PayGalacticFame();
    void OnSlideOutFinished();
    void PostSalesHints();
    void PostSalesHints(MainGameScreen* hub);
    void Detach();
    bool IsPromoted() const;
    char ChartType() const;

    void PlaySound(int32_t id);
    void PlayTrophySound();
    void PopInSpeechBubble();
    void SoundWhooshIn() { PlaySound(44); }
    void SoundThump() { PlaySound(185); }
    MainGameScreen* Hub() const;

    void OnOkButton(ComponentButtonPush*) { OnOkPressed(); }
    void OnLabelOkButton(ComponentButtonPush*) { OnLabelOkPressed(); }
    void OnLabelTap(ComponentButtonPush*) { DismissLabelPrompt(); }
    void OnLevelUpOk1(ComponentButtonPush*) { OnLevelUpOk1Pressed(); }
    void OnLevelUpOk2(ComponentButtonPush*) { OnLevelUpOk2Pressed(); }
    void OnOkAnimationFinished(Gantry::Component* component, const Gantry::AsciiString& name, bool&);
    void OnFansTotalShown(Gantry::Component*, const Gantry::AsciiString& name, bool&);
    void OnCoinsTotalShown(Gantry::Component*, const Gantry::AsciiString& name, bool&);
    void OnCriticalShown(Gantry::Component*, const Gantry::AsciiString& name, bool&);

    SongRecord* song_ = nullptr;
    UISequence* sequence_ = nullptr;
    bool labelUnlockPending_ = false;
    bool labelPromptUp_ = false;
    std::string unlockedLabel_;
    std::string unlockHint_;
    bool confettiRunning_ = false;
    int32_t levelUpStage_ = kStageIdle;
    int32_t presenting_ = 0;
    // This opening's OK has finished the sales (the song is paid once).
    bool salesSent_ = false;
    bool collected_ = false;
    // This opening's sales hints are out (the close, the last popup's OK or
    // a forced close, whichever comes first).
    bool hintsPosted_ = false;
    bool galacticFamePaid_ = false;
    char levelUpChart_ = 0;
};

}  // namespace Tunemoor
