// The training screen: the player picks a band member and a training, pays
// its cash and energy through the rules back end's "train", and watches the
// result: stars fly out in batches (one per energy unit), land in a row under
// each raised attribute and are fed into the attribute bars, which fill and
// level up. Opened for a musician by the hub, the band manager and the
// contextual menu's TRAIN option. The screen runs the flow; its pieces do
// the jobs: the pickers and the checks (TrainingScreenChoices), the stars'
// flight (TrainingScreenStarFlight), the bars and level-ups
// (TrainingScreenBars) and the training's look and props
// (TrainingScreenProps).
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "Source/Game/EventBus.h"
#include "Source/Game/Model/BandModel.h"
#include "Source/Game/Scene/MusicianTextures.h"
#include "Source/Game/Scene/SpriteNode.h"
#include "Source/Game/Screens/Band/TrainingScreenBars.h"
#include "Source/Game/Screens/Band/TrainingScreenChoices.h"
#include "Source/Game/Screens/Band/TrainingScreenProps.h"
#include "Source/Game/Screens/Band/TrainingScreenStarFlight.h"
#include "Source/Game/Screens/Common/BandManagerSeams.h"
#include "Source/Game/Screens/Common/HubChildSeams.h"
#include "Source/Game/UI/UIController.h"
#include "engine/core/math/Vector.h"
#include "engine/core/text/AsciiString.h"

namespace Gantry {
class Component;
class ComponentVisual;
}  // namespace Gantry

namespace Tunemoor {

class BandManager;
class ComponentButtonPush;
class IScreenAudio;
class ComponentVEKList;
class ComponentVEKListItem;
class MainGameScreen;
class MusicianHandle;

enum class TrainingState : int32_t { Idle = 0, Stars = 1, Bars = 2, Done = 3 };

class TrainingScreen : public UIController,
                       public GameEventListener,
                       public ITrainingLaunch,
                       public IHubResetScreen {
public:
    static constexpr const char* kScreen = "TrainingScreen";
    static constexpr int kAttributeCount = 5;
    static constexpr int kMaxBars = 3;
    // Stars prepared per bar; a bigger gain shows as this many.
    static constexpr int kMaxStarsPerBar = 20;
    static constexpr int32_t kMaxAttributeValue = 199;

    TrainingScreen();
    ~TrainingScreen() override;
    static std::unique_ptr<UIController> Create();

    // 1 when the screen took the musician and may be pushed, else 0 (it
    // already holds one, or no band member can train).
    int32_t OpenForMusician(MusicianHandle* musician);
    void SetOpenedFromHub(bool fromHub) override { openedFromHub_ = fromHub; }
    bool SetMusician(MusicianHandle* musician) override { return OpenForMusician(musician) == 1; }
    void RefreshUnlockedTrainings();
    // After a load: the last game's musicians, selection and unlocks go.
    void ResetForHub() override;
    bool IsShown() const { return shown_; }

    void Build() override { SetBuilt(true); }
    void Unload() override;
    int OnOpened() override;
    void Update(float dt) override;
    bool Close() override;
    void OnChildOpening(UIController* child) override;
    void OnChildClosing(UIController* child) override;
    std::string GetScreenFileName() const override { return kScreen; }

    // Player actions (the buttons call these).
    void OnTrainPressed();
    void OnTrainAgainPressed();
    void OnDrinkPressed();
    void OnBackPressed();

    // The game event bus: "serverError" ends a training whose reply failed.
    void OnGameEvent(const GameEvent* event) override;

    // What the screen holds, for the hub and for tests.
    TrainingState GetState() const { return state_; }
    bool IsTrainingInProgress() const { return trainingInProgress_; }
    MusicianHandle* GetMusician() const { return musician_; }
    int32_t GetSelectedIndex() const { return selectedIndex_; }
    const BandModel::TrainingType* GetSelectedTraining() const { return selected_; }
    bool IsUnlocked(const std::string& trainingName) const { return choices_.IsUnlocked(trainingName); }
    int32_t GetEnergyAtStart() const { return energyAtStart_; }
    size_t CountPreparedStars() const { return stars_.CountPrepared(); }
    size_t CountQueuedStars() const { return stars_.CountQueued(); }
    int32_t GetBarCount() const { return bars_.GetCount(); }
    SpriteNode* GetTrainingSprite() const { return props_.GetSprite(); }
    int32_t GetBarAttribute(int bar) const { return bars_.GetBar(bar).attribute; }
    float GetBarValue(int bar) const { return bars_.GetBar(bar).value; }
    int32_t GetBarLevelUps(int bar) const { return bars_.GetBar(bar).levelUps; }
    size_t CountRowStars(int bar) const { return bars_.GetBar(bar).row.size(); }
    // Training names in picker order.
    std::vector<std::string> GetPickerNames() { return choices_.PickerNames(); }

    // The presentation's steps, open for tests that drive a bar directly.
    void InitBarForTest(int bar, int32_t attribute, float value, int landedStars);
    float FeedBar(int bar) { return bars_.Feed(bar); }

    // What the pieces reach.
    MainGameScreen* Hub() const;
    int32_t HubCash() const;
    IScreenAudio* Audio() const;
    void PlaySound(const char* name);

private:
    void Setup();
    void BindHandlers();
    void OnTrainingSelected(int32_t index);
    void OnMusicianSelected(int32_t index);
    void OnTrainingPickerChanged(ComponentVEKList*, int32_t index) { OnTrainingSelected(index); }
    void OnMusicianPickerChanged(ComponentVEKList*, int32_t index) { OnMusicianSelected(index); }
    bool CanTrain();
    void UpdateSelectedTraining();
    void UpdateTrainButton();
    void UpdateEnergyBars();
    void ShowPluses();
    void HidePluses();
    void ShowCashShortfall();
    void OnLockedTrainingTapped(Gantry::Component* entry);
    void SlideOut();
    // The hub's band manager (null when the hub has none) and whether the
    // store suspended it while this screen, opened from it, showed.
    BandManager* OpeningBandManager() const;
    bool BandManagerSuspended() const;
    void EndFailedTraining();
    void SetControlsInput(bool on);

    // Result presentation.
    void OnTrainReply(int success, MusicianHandle* musician, BandModel* model, int status);
    void ShowAttributeLevels();
    void BeginTrainingAnimation();
    void OnStarPhaseBegins(intptr_t);
    void UpdateStars(float dt);
    float SpawnNextStarBatch();
    void EndStarPhase();
    void ShowConfirmButton();
    void ShowDone();
    void FinishTraining();

    // Drinks.
    void OnDrinkFilled(intptr_t);
    void OnDrinkFinished(intptr_t);
    // Pushed with no member able to train: the screen leaves at once.
    void OnNothingToTrain(intptr_t);

    // Handlers bound to the screen file.
    void OnTrainButton(ComponentButtonPush*) { OnTrainPressed(); }
    void OnBackButton(ComponentButtonPush*) { OnBackPressed(); }
    void OnTrainAgainButton(ComponentButtonPush*) { OnTrainAgainPressed(); }
    void OnDrinkButton(ComponentButtonPush*) { OnDrinkPressed(); }
    void OnGetCoinButton(ComponentButtonPush*);
    void OnInfoFilterButton(ComponentButtonPush*);
    void OnAnimationFinished(Gantry::Component*, const Gantry::AsciiString& name, bool&);
    void OnShinesFinished(Gantry::Component*, const Gantry::AsciiString& name, bool&);
    void OnSpeechBubbleTouched(Gantry::Component*, const Gantry::Vector2&, bool& handled);
    void OnEntryTapped(ComponentVEKListItem* entry, const Gantry::Vector2&, bool&);

    float MusicianEnergy() const;
    void ShowBubble(const std::string& text);
    Gantry::Component* CurrentTrainingEntry() const;
    ComponentVEKList* TrainingPicker() const;
    ComponentVEKList* MusicianPicker() const;

    TrainingState state_ = TrainingState::Idle;
    bool trainingInProgress_ = false;
    MusicianHandle* musician_ = nullptr;
    MusicianHandle* openedFor_ = nullptr;
    const BandModel::TrainingType* selected_ = nullptr;
    int32_t selectedIndex_ = 0;
    int32_t attributesBefore_[kAttributeCount] = {};
    int32_t energyAtStart_ = 0;
    std::set<MusicianHandle*> trainedThisOpening_;
    bool shown_ = false;
    bool openedFromHub_ = true;
    bool slideInFinished_ = false;
    int32_t lastIndex_ = -1;
    MusicianHandle* barkMusician_ = nullptr;
    const BandModel::TrainingType* barkTraining_ = nullptr;
    float barkElapsed_ = 0.0f;
    float barkThreshold_ = 1.0f;
    bool energyWasShort_ = false;
    Gantry::Component* infoIcon_ = nullptr;

    // Result presentation.
    float batchTimer_ = 0.0f;
    bool noStars_ = false;
    float noStarCountdown_ = 0.0f;
    int32_t shownValues_[kAttributeCount] = {};
    bool replyHandled_ = false;

    // The pieces.
    TrainingScreenChoices choices_{*this};
    TrainingScreenProps props_{*this};
    TrainingScreenBars bars_{*this};
    TrainingScreenStarFlight stars_{*this, bars_};
};

}  // namespace Tunemoor
