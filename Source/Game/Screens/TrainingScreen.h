// The training screen: the player picks a band member and a training, pays
// its cash and energy through the rules back end's "train", and watches the
// result: stars fly out in batches (one per energy unit), land in a row under
// each raised attribute and are fed into the attribute bars, which fill and
// level up. Opened for a musician by the hub, the band manager and the
// contextual menu's TRAIN option.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "Source/Game/Screens/BandManagerSeams.h"
#include "Source/Game/EventBus.h"
#include "Source/Game/Model/BandModel.h"
#include "Source/Game/Scene/MusicianTextures.h"
#include "Source/Game/Scene/SpriteNode.h"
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

class TrainingScreen : public UIController, public GameEventListener, public ITrainingLaunch {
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
    void ResetForHub();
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
    bool IsUnlocked(const std::string& trainingName) const { return unlockedNames_.count(trainingName) != 0; }
    int32_t GetEnergyAtStart() const { return energyAtStart_; }
    size_t CountPreparedStars() const { return prepared_.size(); }
    size_t CountQueuedStars() const { return spawnQueue_.size(); }
    int32_t GetBarCount() const { return barCount_; }
    SpriteNode* GetTrainingSprite() const { return trainingSprite_.Get(); }
    int32_t GetBarAttribute(int bar) const { return bars_[bar].attribute; }
    float GetBarValue(int bar) const { return bars_[bar].value; }
    int32_t GetBarLevelUps(int bar) const { return bars_[bar].levelUps; }
    size_t CountRowStars(int bar) const { return bars_[bar].row.size(); }
    // Training names in picker order.
    std::vector<std::string> GetPickerNames();

    // The presentation's steps, open for tests that drive a bar directly.
    void InitBarForTest(int bar, int32_t attribute, float value, int landedStars);
    float FeedBar(int bar);

private:
    struct StarRecord {
        int32_t state = 0;  // 0 flying, 1 landing, 2 landed
        Gantry::Component* star = nullptr;
        float timer = 0.0f;
        int32_t slot = 0;
    };
    struct Bar {
        int32_t attribute = -1;
        float value = 0.0f;
        float target = 0.0f;
        float speed = 0.0f;
        bool levelUp = false;
        int32_t levelUps = 0;
        std::vector<StarRecord> row;
        float startX = 0.0f, startY = 0.0f, endX = 0.0f, endY = 0.0f;
    };
    struct QueuedStar {
        int32_t attribute = 0;
        Gantry::Component* star = nullptr;
    };
    // Stars of each attribute in one energy unit.
    using StarBatch = std::array<int32_t, kAttributeCount>;

    void Setup();
    void BindHandlers();
    void UnbindPickers();
    void PopulateTrainingPicker();
    void PopulateMusicianPicker();
    int32_t GetDefaultTrainingIndex();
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
    void ClearCashShortfall();
    void OnLockedTrainingTapped(Gantry::Component* entry);
    void SetUpTrainingAnimation(const std::string& animation);
    // The musician's training look on the stage; null when it has none.
    SpriteNode* BuildTrainingSprite(const std::string& animation);
    void StopTrainingSprite();
    void ReleaseTrainingSprite();
    void FadeOutTrainingSprite();
    void OnPropFadedIn(Gantry::Component*, const Gantry::AsciiString& name, bool&);
    void PlayTrainingSound();
    void FadeOutTrainingSound();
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
    void LayOutBars(int raised);
    void MeasureStarRows();
    void PrepareStars(const int32_t change[kAttributeCount]);
    void BeginTrainingAnimation();
    void OnStarPhaseBegins(intptr_t);
    void UpdateStars(float dt);
    void UpdateStarRecords(float dt);
    float SpawnNextStarBatch();
    void SpawnStar(int32_t number);
    void LaunchStar(Gantry::Component* star, const Gantry::Vector2& landing, float delay, int bar);
    void OnStarLaunched(intptr_t);
    void RespaceBarStars(int bar, int32_t slot);
    void EndStarPhase();
    void UpdateBars(float dt);
    float BurstStarsIntoBar(int bar, int32_t count);
    void DrawBar(int bar);
    void PlayLevelUp(int bar);
    void OnLevelUpParticle(intptr_t attribute);
    void ShowConfirmButton();
    void ShowDone();
    void FinishTraining();
    void ClearStars();
    void MoveAttributeLabel(int attribute, int bar, bool toBar);

    // Drinks.
    void OnDrinkFilled(intptr_t);
    void OnDrinkFinished(intptr_t);
    void OnStarReachedBar(intptr_t bar);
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

    MainGameScreen* Hub() const;
    int32_t HubCash() const;
    float MusicianEnergy() const;
    IScreenAudio* Audio() const;
    void PlaySound(const char* name);
    // A looping voice of the training, faded out when the stars are done.
    void PlayKeptSound(const char* name);
    void ShowBubble(const std::string& text);
    Gantry::Component* CurrentTrainingEntry() const;
    ComponentVEKList* TrainingPicker() const;
    ComponentVEKList* MusicianPicker() const;

    TrainingState state_ = TrainingState::Idle;
    bool trainingInProgress_ = false;
    MusicianHandle* musician_ = nullptr;
    MusicianHandle* openedFor_ = nullptr;
    std::vector<BandModel::TrainingType> trainings_;
    std::map<std::string, Gantry::Component*> entryByName_;
    std::map<std::string, const BandModel::TrainingType*> trainingByName_;
    std::set<std::string> unlockedNames_;
    const BandModel::TrainingType* selected_ = nullptr;
    int32_t selectedIndex_ = 0;
    int32_t attributesBefore_[kAttributeCount] = {};
    int32_t energyAtStart_ = 0;
    std::map<std::string, MusicianHandle*> musicianByName_;
    std::map<std::string, Gantry::Component*> musicianEntryByName_;
    std::set<MusicianHandle*> trainedThisOpening_;
    bool shown_ = false;
    bool openedFromHub_ = true;
    bool slideInFinished_ = false;
    bool needsDefaultSelection_ = false;
    int32_t lastIndex_ = -1;
    MusicianHandle* barkMusician_ = nullptr;
    const BandModel::TrainingType* barkTraining_ = nullptr;
    float barkElapsed_ = 0.0f;
    float barkThreshold_ = 1.0f;
    bool energyWasShort_ = false;
    Gantry::Component* shortfallEntry_ = nullptr;
    Gantry::Component* infoIcon_ = nullptr;
    std::vector<std::string> alienSounds_;
    bool alien_ = false;
    float alienTimer_ = 0.0f;
    std::vector<int32_t> trainingSounds_;
    Gantry::SmartPtr<SpriteNode> trainingSprite_;
    TextureHandles trainingTexture_;

    // Result presentation.
    std::array<Bar, kMaxBars> bars_{};
    int32_t barCount_ = 0;
    std::array<int32_t, kAttributeCount> barOfAttribute_{-1, -1, -1, -1, -1};
    float barTimer_ = 0.0f;
    float barWait_ = 0.0f;
    std::vector<StarBatch> batches_;
    std::vector<QueuedStar> spawnQueue_;
    std::vector<QueuedStar> prepared_;
    int32_t starSerial_ = 0;
    float batchTimer_ = 0.0f;
    bool noStars_ = false;
    float noStarCountdown_ = 0.0f;
    int32_t shownValues_[kAttributeCount] = {};
    std::array<float, kAttributeCount> labelMoves_{};
    bool replyHandled_ = false;
};

}  // namespace Tunemoor
