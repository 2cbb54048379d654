// The assistant's hints: a popup ("Hints") in which the assistant slides in
// with a picture, a text and up to three buttons. Hints are asked for by
// posting their name on the game event bus (the asking controller as data);
// they queue, show one at a time over their owner, run a follow-up when
// dismissed and may point at a button the player must press next.
//
// One instance, created on first use; the main hub hands it in, builds it
// ahead of use and resets it when a game starts.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <set>
#include <string>

#include "Source/Game/EventBus.h"
#include "Source/Game/Model/BandModelSeams.h"
#include "Source/Game/Rules/RulesServices.h"
#include "Source/Game/Scene/ComponentRef.h"
#include "Source/Game/Screens/Common/HintTokens.h"
#include "Source/Game/Screens/Common/ScreenUses.h"
#include "Source/Game/UI/UIController.h"
#include "engine/core/text/AsciiString.h"

namespace Gantry {
class Component;
}

namespace Tunemoor {

class ComponentButtonPush;
class MainGameScreen;
class SceneNode;
class UISequence;

// What the secondary button does for the hint on show.
enum class HintSecondaryAction : int32_t {
    None = 0,
    OpenDrinksStore = 2,
    GiveEnergyDrink = 128,
    UpgradeVipLounge = 256,
};

// The "layer" the contextual menu gives its option buttons; the hint
// follow-ups raise it while a hint points into the studio.
int32_t& ContextualMenuOptionLayer();

struct QueuedHint {
    std::string name;
    std::string mood;
    std::string targetPath;  // empty: none
    std::string image;       // empty: none
    float delay = 0.0f;
    UIController* owner = nullptr;
};

class HintController : public UIController,
                       public GameEventListener,
                       public IHintPrompts,
                       public IHintController {
public:
    static constexpr const char* kScreenName = "Hints";
    static constexpr const char* kDismissedEvent = "hintControllerDismissed";
    // touchLayer while a hint shows, and for the moment of its slide-in.
    static constexpr int32_t kHintLayer = 2;
    static constexpr int32_t kSlideInLayer = 64;
    static constexpr int32_t kNoTouchLayer = -1;
    static constexpr int32_t kMarkerCount = 6;

    static HintController& GetInstance();
    // Drops the instance with its subscriptions; the next GetInstance makes a new one.
    static void ResetForTests();

    ~HintController() override;

    // The hub hints open under when they name no owner, and whose widgets
    // and studio seam the follow-ups use. Null unplugs.
    void SetHub(MainGameScreen* hub) { hub_ = hub; }

    // ---- controller ----
    int OnOpened() override;
    void Build() override;
    std::string GetName() const override { return kScreenName; }
    std::string GetScreenFileName() const override { return kScreenName; }

    // ---- event bus ----
    void OnGameEvent(const GameEvent* event) override { TriggerHint(event); }
    virtual void TriggerHint(const GameEvent* event);

    // ---- queue ----
    // Re-arms every one-shot hint, empties the queue and closes the popup at once.
    void ResetHints();
    // Empties the queue and closes the popup at once.
    void ClearQueue();
    int32_t GetQueueLength() const { return static_cast<int32_t>(queue_.size()); }
    const std::deque<std::shared_ptr<QueuedHint>>& GetQueue() const { return queue_; }

    // ---- studio markers ----
    void ShowMarker(SceneNode* node);
    void ClearMarkers();

    // ---- tokens ----
    void SetMusician(MusicianHandle* musician) override;
    void SetChartNumber(int32_t number);
    void SetRole(const std::string& role) { tokens_.role = role; }
    void SetItem(const std::string& itemName, int32_t hours);
    // The item a deep link highlights; its hours stay as they were.
    void SetSpecialItem(const std::string& itemName) { SetItem(itemName, tokens_.hours); }
    MusicianHandle* FindHintMusician() const { return FindBandMusician(tokens_.musicianName); }
    std::string ExpandTokens(const std::string& text) { return ExpandHintTokens(text, tokens_); }
    // The expanded translation of the key, told of this musician, genre and
    // song; the controller's own values are left as they were.
    std::string FormatText(const std::string& key, MusicianHandle* musician, const std::string& genre,
                           const std::string& songName);
    const HintTokenValues& GetTokens() const { return tokens_; }

    // ---- what other screens read ----
    const std::string& GetLastHintName() const { return lastHintName_; }
    // 1 once a timed sale has warned that it ends within ten minutes.
    int32_t GetOfferWarning() const { return offerWarning_; }
    bool IsDismissed() const { return dismissed_; }
    HintSecondaryAction GetSecondaryAction() const { return secondaryAction_; }
    bool IsPointing() const { return targetButton_.Get() != nullptr; }
    // The last chart-event text the game model asked for.
    const std::string& GetPreparedEventText() const { return preparedEventText_; }

    // ---- IHintPrompts (the game model) ----
    bool IsReady() override { return IsBuilt(); }
    void SetText(const std::string& text) override { SetRole(text); }
    int32_t CountQueued() override { return GetQueueLength(); }
    void PrepareEventText(const std::string& textKey, MusicianHandle* musician, const std::string& genre,
                          const std::string& songName) override;

    // ---- IHintController (the rules back end) ----
    void SetOfferWarning(const std::string& itemName) override {
        SetSpecialItem(itemName);
        offerWarning_ = 1;
    }
    void SetSpecialOffer(const std::string& itemName, int32_t hours) override { SetItem(itemName, hours); }
    bool HasTranslation(const std::string& key) override;

private:
    HintController();

    void Enqueue(const std::shared_ptr<QueuedHint>& hint);
    void ShowNext();
    void ShowHint(const QueuedHint& hint);
    void SetUpButtons(const QueuedHint& hint);
    void ShowPicture(const QueuedHint& hint, const std::string& text);
    void ShowImages(const QueuedHint& hint);
    void RunHintSetUp(const QueuedHint& hint);
    void OnHintFinished(const std::string& name);
    void PointAtTarget(const std::string& path);
    void FinishTargetless();
    void OnPanelSlidOut();
    void SetTargetLayer(Gantry::Component* button, int32_t layer);
    void ForgetTarget();
    void Hide();
    void CloseAtOnce();
    void ArmOneShotHints();

    void OnMainButton(ComponentButtonPush* button);
    void OnSecondaryButton(ComponentButtonPush* button);
    void OnTargetPressed(ComponentButtonPush* button);
    void OnParentClosed() override;
    void OnRootAnimationFinished(Gantry::Component* component, const Gantry::AsciiString& name,
                                 bool& handled);

    // Follow-ups run a second after their hint.
    void PointAtSpaLater(intptr_t);
    void PointAtTiredMusicianLater(intptr_t);
    void PickSoloMusicianLater(intptr_t);
    void EnableSoloOkButtonLater(intptr_t);
    void CancelFollowUps();

    void PlaySound(int32_t id);
    void SetTouchLayer(int32_t layer);
    void AddCallbackStep(void (HintController::*method)());
    void SetLayerStep() { SetTouchLayer(kHintLayer); }
    void FinishCloseStep() { FinishClose(); }
    void PanelSlidOutStep() { OnPanelSlidOut(); }
    void DisablePanelStep();
    void PlayQueuedSounds();

    MainGameScreen* hub_ = nullptr;
    UISequence* sequence_ = nullptr;
    std::deque<std::shared_ptr<QueuedHint>> queue_;
    HintTokenValues tokens_;
    ComponentRef targetButton_;
    ComponentRef targetComponent_;
    bool panelCut_ = false;
    std::set<std::string> unlockHints_;
    HintSecondaryAction secondaryAction_ = HintSecondaryAction::None;
    bool dismissed_ = false;
    std::string lastHintName_;
    int32_t offerWarning_ = 0;
    std::string preparedEventText_;
    // The UI manager's hold of the touch layer this controller raised last; 0 when it holds none.
    uint32_t touchHold_ = 0;
    // Sounds the slide-in plays after the hint's delay.
    int32_t pendingSounds_[2] = {-1, -1};
};

// What the hint controller uses of the "Hints" screen and the hub's buttons
// it points at, for the sample-data lint.
std::vector<ScreenUse> GetHintControllerUses();

}  // namespace Tunemoor
