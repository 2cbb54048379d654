// The solo challenge: a panel ("ChallengeScreen") where the player picks a
// band member and one of the five song attributes and confirms, then the
// tap game on its own stage ("ChallengeGameScreen") whose rules are
// SoloRules, then the collection that tallies the points into the song.
// The hub owns one for the life of the process. This class runs the flow
// between them; the pickers' entries (ChallengeEntries), the stage's
// dressing (ChallengeStage) and the tally (ChallengeCollection) are its parts.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "Source/Game/Screens/Band/ChallengeCollection.h"
#include "Source/Game/Screens/Band/ChallengeEntries.h"
#include "Source/Game/Screens/Band/ChallengeStage.h"
#include "Source/Game/Screens/Band/SoloRules.h"
#include "Source/Game/Screens/Common/HubChildSeams.h"
#include "Source/Game/Screens/Common/ScreenUses.h"
#include "Source/Game/UI/UIController.h"
#include "engine/core/text/AsciiString.h"

namespace Gantry {
class Component;
}

namespace Tunemoor {

class BandModel;
class ComponentButtonPush;
class ComponentVEKList;
class MainGameScreen;
class MusicianHandle;
class SceneNode;
class StudioSceneLink;

// What the solo needs of the studio room; null leaves the room alone.
class ISoloStudio {
public:
    virtual ~ISoloStudio() = default;
    virtual void StartMusicianOnFire(MusicianHandle* musician, int32_t attribute) = 0;
    virtual void EndMusicianOnFire(MusicianHandle* musician) = 0;
    virtual void LaunchAttributeIcon(MusicianHandle* musician, int32_t attribute, bool bonus) = 0;
    // Overlay out, spotlights off, camera back.
    virtual void RestoreView() = 0;
    // What the stage shows of the room: the musician's figure and a prop by
    // id ("drums", "cymbal", "decks"); null when there is none.
    virtual SceneNode* FindMusicianNode(MusicianHandle* musician) = 0;
    virtual SceneNode* FindRoomNode(const char* id) = 0;
};

class ChallengeScreen : public UIController, public ISoloScreen, private ISoloRulesEvents {
public:
    static constexpr const char* kPanelScreen = "ChallengeScreen";
    static constexpr const char* kGameScreen = "ChallengeGameScreen";
    static constexpr int32_t kSoloOptions = ChallengeEntries::kSoloOptions;
    static constexpr int32_t kEqColumns = ChallengeStage::kEqColumns;
    static constexpr int32_t kEqCells = ChallengeStage::kEqCells;

    ChallengeScreen();
    ~ChallengeScreen() override;
    static std::unique_ptr<UIController> Create();

    void Build() override;
    int OnOpened() override;
    void Update(float dt) override;
    bool Close() override;
    void OnChildOpening(UIController* child) override;
    void OnChildClosing(UIController* child) override;
    std::string GetScreenFileName() const override { return gameScreenLoaded_ ? kGameScreen : kPanelScreen; }

    void SetStudio(ISoloStudio* studio) { studio_ = studio; }
    // The hub the panel opens under; its openers hand it in before the
    // first opening (later ones reuse the last parent). Anything but the
    // main hub counts as none.
    void SetHub(UIController* hub) override;

    // ---- openings ----
    void OpenForFirstAvailable() override;
    // Null: the musician of the last opening, else the first who may solo.
    void OpenForMusician(MusicianHandle* musician) override;

    // ---- the solo window (the hub opens it per song) ----
    int32_t GetSolosLeft() const override;
    bool HasAnySoloed() const override { return !soloedMusicians_.empty(); }
    void ResetSoloedMusicians() override;
    void CloseSoloWindow() override { soloWindowOpen_ = false; }
    void EnableOkButton() override;

    // ---- the solo game ----
    bool IsSoloActive() const override { return rules_.IsActive(); }
    bool IsSoloPausedByShop() const override { return rules_.IsActive() && gamePausedByShop_; }
    int32_t GetInspiradoTapsUsed() const override { return rules_.GetTapsUsed(); }
    void OpenShopInspirado() override;
    void StartSolo() override;
    void OnMusicianDidStartSolo() override;
    void OnSoloFinished();
    void EndSoloCleanup() override;
    void OnSoloButtonPressed(ComponentButtonPush* button = nullptr);
    void OnCollectPressed(ComponentButtonPush* button = nullptr);

    // ---- what the screen holds, for the hub and tests ----
    MusicianHandle* GetMusician() const { return musician_; }
    MusicianHandle* GetLastMusician() const { return lastMusician_; }
    int32_t GetSoloIndex() const { return soloIndex_; }
    int32_t GetSoloLevel() const { return soloLevel_; }
    // The energy the selected level costs (levels outside 1-4 clamped).
    int32_t GetEnergyCost() const;
    const SoloRules& GetRules() const { return rules_; }
    bool IsGameScreenLoaded() const { return gameScreenLoaded_; }
    int32_t GetEqHeight(int32_t column) const { return static_cast<int32_t>(stage_.GetEqHeight(column)); }
    float GetSparkleTimer() const { return stage_.GetSparkleTimer(); }

    // Badge frame of a role word, null for one that may not solo.
    static const char* BadgeFor(uint32_t roleWord) { return ChallengeEntries::BadgeFor(roleWord); }

private:
    // The tally reaches the hub and the sound through the screen.
    friend class ChallengeCollection;

    // ---- panel ----
    void RefreshCostPreview();
    void RefreshOkButtonLook();
    void OnMusicianPicked(ComponentVEKList* list, int32_t index);
    void OnSoloPicked(ComponentVEKList* list, int32_t index);
    void OnOkPressed(ComponentButtonPush*);
    void OnBackPressed(ComponentButtonPush*);
    void OnDrinkPressed(ComponentButtonPush*);
    void OnDrinkFull(intptr_t);
    void OnDrinkDone(intptr_t);
    void OnSoloCommitted(intptr_t);
    void OnAnimationFinished(Gantry::Component* component, const Gantry::AsciiString& name, bool& handled);
    // The panel's shine keeps running while the solo plays.
    void OnShinesFinished(Gantry::Component* component, const Gantry::AsciiString& name, bool& handled);
    void OnCurrencyChanged(uint32_t mask, BandModel* model, intptr_t silent);
    void UnloadPanelScreen();
    void UnloadGameScreen();
    void PlaySound(int32_t id);
    MainGameScreen* Hub() const;

    // ---- game ----
    void StartSoloGame();
    void OnPointLanded(intptr_t kind);
    void OnBurstPoint(intptr_t);
    void OnShopResume(intptr_t);
    void SetStageUnderStore(bool under);
    void OnIdleNudge() override;
    void OnSpawnPoint(SoloPointKind kind) override;
    void OnBonusBurst(int32_t count) override;
    void OnDoubleTime(bool doubled) override;
    void OnTimeUp() override;
    void OnLaunchFlight(int32_t slot, int32_t order) override;
    void OnFireStart() override;
    void OnFireEnd() override;
    void OnFlamesOn() override;

    // The studio handed in, else the live room behind the hub's studio seam.
    ISoloStudio* Studio();
    void TallyPoints();

    MusicianHandle* musician_ = nullptr;
    MusicianHandle* lastMusician_ = nullptr;
    bool gamePausedByShop_ = false;
    int32_t soloIndex_ = 0;
    int32_t soloLevel_ = 1;
    std::string soloName_;
    std::set<MusicianHandle*> soloedMusicians_;
    bool soloWindowOpen_ = true;
    bool gameScreenLoaded_ = false;
    bool panelSoundsOn_ = false;
    bool committing_ = false;

    SoloRules rules_;
    bool collectPending_ = false;
    bool collected_ = false;
    ChallengeEntries entries_;
    ChallengeStage stage_;
    ChallengeCollection collection_;
    ISoloStudio* studio_ = nullptr;
    std::unique_ptr<StudioSceneLink> link_;
    MainGameScreen* hub_ = nullptr;
};

// The panel's and the stage's components and animations.
std::vector<ScreenUse> GetChallengeScreenUses();

}  // namespace Tunemoor
