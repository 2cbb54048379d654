// The assign screen: before each working phase of a song the player drags the
// phase's job badges between the band members' slots; Next commits them and
// the hub sends them as the song's record phases. While the player has not
// dragged yet, a pointing hand demonstrates the drag (and, in the tutorial's
// writing step, makes the assignment itself).
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "Source/Game/Screens/Common/HubPartSeams.h"
#include "Source/Game/UI/UIController.h"
#include "engine/core/math/Vector.h"
#include "engine/core/memory/SmartPtr.h"
#include "engine/core/text/AsciiString.h"

namespace Gantry {
class Component;
}

namespace Tunemoor {

class ComponentButtonPush;
class ComponentPath;
class UISequence;
class ComponentMusicianDragDropArea;
class IDrinkActionStudio;
class IHubStudio;
class MusicianHandle;
class SceneNode;
class SpriteNode;
class BandModel;

class AssignMusicians : public UIController, public IAssignScreen {
public:
    static constexpr const char* kScreen = "AssignMusicians";
    static constexpr int kSlotCount = 6;
    static constexpr uint32_t kJobWrite = 1;
    static constexpr uint32_t kJobPolish = 512;

    AssignMusicians();
    ~AssignMusicians() override;
    static std::unique_ptr<UIController> Create();

    void Build() override;
    int OnOpened() override;
    void Update(float dt) override;
    bool Close() override;
    void OnChildOpening(UIController* child) override;
    void OnChildClosing(UIController* child) override;
    void OnChildClosed(UIController* child) override;
    std::string GetScreenFileName() const override { return kScreen; }

    // IAssignScreen: one pair per slot that holds a job, in band order.
    std::vector<std::pair<uint32_t, MusicianHandle*>> GetAssignments() const override;
    // Leaves the screen as Next does (the hub after a failed reply); nothing
    // while the screen is not open or already leaving.
    void ResetSelection() override;

    void OnNextPressed();
    void ShowHandHintNow() override { handTimer_ = kHandHintNow; }
    bool IsTouchActive() const override { return touchActive_; }

    // Touches on the slots, in UI world coordinates.
    void OnTouchDown(const Gantry::Vector2& point);
    void OnTouchMoved(const Gantry::Vector2& point);
    void OnTouchUp(const Gantry::Vector2& point);

    // What the screen holds, for the hub and for tests.
    const std::vector<uint32_t>& GetSlotJobs() const { return slotJobs_; }
    int32_t GetPhaseCost() const { return phaseCost_; }
    bool IsCommitted() const { return committed_; }
    bool IsHandCarrying() const { return handCarrying_; }
    bool IsHandRunning();
    int32_t GetHandSource() const { return handSource_; }
    int32_t GetHandTarget() const { return handTarget_; }
    // The slot's centre in UI world coordinates (for drags).
    Gantry::Vector2 GetSlotCentre(int slot);

    // Name, attribute mask and pick-up sound of a job flag (variants share
    // their job's row); unknown flags give "", 0 and -1.
    static std::string JobName(uint32_t job);
    static int32_t JobMask(uint32_t job);
    static int32_t JobSound(uint32_t job);

    static constexpr float kHandHintNow = 100.0f;
    // The demonstration's run on the hand.
    static constexpr int32_t kTagHandHint = 11110;

    // Tests put a recorder here for the members' barks; without one the
    // hub's studio scene serves.
    void SetStudio(IDrinkActionStudio* studio) { studio_ = studio; }
    bool AreDrinkTargetsShown() const;
    // The drink button (and its plus sign) and a drink target's press.
    void OnDrinkButtonPressed(ComponentButtonPush* = nullptr);
    void OnDrinkTargetPressed(ComponentButtonPush* target);

private:
    void BindTouch(Gantry::Component*, const Gantry::Vector2& p, bool& handled);
    void BindMove(Gantry::Component*, const Gantry::Vector2& p, bool& handled);
    void BindUp(Gantry::Component*, const Gantry::Vector2& p, bool& handled);
    void OnNextButton(ComponentButtonPush*);
    void OnContainerAnimationFinished(Gantry::Component*, const Gantry::AsciiString& name, bool&);
    void OnShinesAnimationFinished(Gantry::Component*, const Gantry::AsciiString& name, bool&);
    // The Next button's queue on the screen's sequence.
    void HideHubSlider();
    void CloseAfterFadeOut();
    size_t QueueCallback(void (AssignMusicians::*method)());
    void QueuePlay(ComponentPath& path, const char* animation, bool untilEnded);
    void OnBandModelChanged(uint32_t mask, BandModel* model, intptr_t silent);
    void ShowNextZeroEnergyHintCall(intptr_t) { ShowNextZeroEnergyHint(); }

    // The drink targets over the slots.
    void OnDrinkBackdropTouched(Gantry::Component*, const Gantry::Vector2&, bool& handled);
    void OnDrinkTargetsFaded();
    void HideDrinkTargets();
    void RefreshEnergyBars();
    IDrinkActionStudio* Studio();
    void ShowPortrait(int slot, MusicianHandle* musician);

    void SetupSlots(const std::vector<MusicianHandle*>& band);
    // popOrder counts the badges popping in on opening (0: shown at once).
    void PlaceBadge(int slot, uint32_t job, int popOrder = 0);
    SceneNode* BadgeAt(int slot);
    // The slot's badge moves from `from` back to its zone's origin.
    void SettleBadge(int slot, const Gantry::Vector2& from);
    void SetInputEnabled(bool enabled);
    void SetAttributeLevels(int slot, MusicianHandle* musician);
    void HighlightAttributes(int slot, int32_t mask);
    void HighlightSlotAttributes();
    void HighlightAllAttributes(int32_t mask);
    void HighlightSlotBackground(int index);
    void ShowNextZeroEnergyHint();
    void RefreshDrinkCount();
    void PlayRoleSound(uint32_t job);
    void PlaySound(int32_t id, int32_t limit);
    // The first slot holding a musician whose bounds contain the point, or -1.
    int SlotAt(const Gantry::Vector2& point);
    void MoveBadge(int from, int to);
    void SwapBadges(int a, int b);

    // The demonstration's steps.
    void PlayHandHint();
    void OnHandPressed();
    void OnHandReleased();
    // The hand's scene actions call these.
    void OnHandPressedAction(SceneNode*);
    void OnHandReleasedAction(SceneNode*);

    MusicianHandle* MusicianAt(int slot) const;
    int32_t Tutorial() const;

    UISequence* sequence_ = nullptr;
    std::map<uint32_t, int32_t> roleAttributes_;
    std::set<uint32_t> phaseJobs_;
    std::vector<uint32_t> slotJobs_;
    std::vector<MusicianHandle*> band_;
    std::array<Gantry::SmartPtr<SpriteNode>, kSlotCount> badges_;
    bool dragging_ = false;
    int picked_ = -1;
    bool inputEnabled_ = false;
    int32_t phaseCost_ = 0;
    std::vector<MusicianHandle*> zeroEnergyMusicians_;
    bool handHintsEnabled_ = false;
    bool handCarrying_ = false;
    float handTimer_ = 0.0f;
    int32_t handSource_ = 0;
    int32_t handTarget_ = 2;
    int32_t zeroEnergyHintDismissals_ = 0;
    bool committed_ = false;
    bool touchActive_ = false;
    uint32_t phase_ = 0;
    std::map<Gantry::Component*, MusicianHandle*> drinkTargets_;
    // "drinkRemoveHighlight" plays; its end disables the targets.
    bool drinkTargetsHiding_ = false;
    IDrinkActionStudio* studio_ = nullptr;
    IHubStudio* liveScene_ = nullptr;
    std::unique_ptr<IDrinkActionStudio> liveStudio_;
};

}  // namespace Tunemoor
