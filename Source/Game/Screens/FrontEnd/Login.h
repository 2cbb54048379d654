// The new-band screen: the player puts four of up to ten starter candidates
// on the stage's four stars (or lets a random band do it), names the band,
// and confirms; the rules back end creates the band, which the reveal then
// presents before the screen closes.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Source/Game/Screens/Common/HubChildSeams.h"
#include "Source/Game/Screens/FrontEnd/BandReveal.h"
#include "Source/Game/UI/MusicianSelectScreen.h"
#include "engine/core/math/Vector.h"
#include "engine/core/text/AsciiString.h"

namespace Gantry {
class Component;
class BindablePropertyBase;
}  // namespace Gantry

namespace Tunemoor {

class BandModel;
class ComponentButtonPush;
class MusicianHandle;
class UISequence;
struct ScriptReply;

class Login : public MusicianSelectScreen, public IStarterBandChoice {
public:
    static constexpr const char* kScreenFile = "Login";
    static constexpr const char* kSequenceName = "Login";
    static constexpr int kSlotCount = 10;
    static constexpr int kStarCount = 4;
    // Where the chosen band lines up while it is named: x = 160 + 170 per star.
    static constexpr float kLineUpX = 160.0f;
    static constexpr float kLineUpStep = 170.0f;
    static constexpr float kLineUpY = 190.0f;
    // The tag of a candidate's hop when a free star is touched.
    static constexpr int32_t kHopTag = 8315;

    enum LoginState : int32_t {
        kStateNone = 0,
        kStateChoosing = 3,
        kStateNaming = 4,
    };

    // A generator of non-negative numbers (the scene's draws unless replaced).
    using RandomSource = int (*)();

    Login();
    ~Login() override;

    static std::unique_ptr<UIController> Create();

    void Unload() override;
    int OnOpened() override;
    void Update(float dt) override;
    bool Close() override;
    void Build() override;
    std::string GetScreenFileName() const override { return kScreenFile; }
    void SelectMusician(ComponentMusicianDragDropArea* area) override;

    void ShowStarterBandChoice(const std::vector<MusicianHandle*>& candidates) override;
    void SetRandomSource(RandomSource source) { random_ = source != nullptr ? source : DefaultRandom; }

    // The slot's place among the candidates, -1 when it is none of them.
    int GetCandidateIndex(const Gantry::Component* slot) const;
    LoginState GetState() const { return state_; }
    int32_t GetBandPosition(int star) const { return bandPositions_[static_cast<size_t>(star)]; }
    bool IsPicked(int candidate) const { return picked_[static_cast<size_t>(candidate)]; }
    MusicianHandle* GetCandidate(int index) const;
    BandReveal& GetReveal() { return reveal_; }
    UISequence* GetSequence() const { return sequence_; }

    // The reply of "choose_starter_band": a refused choice is reported and
    // the player is back at naming; an accepted one starts the reveal.
    void OnStarterBandChosen(const ScriptReply& reply);

    // Used by the reveal.
    void StartBandReveal();
    const std::vector<Gantry::Component*>& GetCandidateSlots() const { return candidateSlots_; }

private:
    static int DefaultRandom();

    bool IsInBand(int candidate) const;
    int StarOf(int candidate) const;
    Gantry::Vector2 GetBandSlotTarget(int star, Gantry::Component* slot) const;
    void HideDetails();
    void UpdateButtons();
    void AddToBand(int candidate);
    void RemoveFromBand(int candidate);
    void RaiseBandMembers();
    void HopUnpickedCandidates();
    void OnBandNameStored(int stored, BandModel* model, int status);
    void ChooseStarterBand();
    void ReturnToNaming();
    void SetNamingInput(bool on);
    void SetTouchLayer(bool raised);
    std::string TypedName();
    void ClearName();
    void SetName(const std::string& name);

    void OnCandidateTouchUp(Gantry::Component* slot, const Gantry::Vector2&, bool& handled);
    void OnChooseBandTouchDown(Gantry::Component*, const Gantry::Vector2& point, bool& handled);
    void OnChooseBandTouchUp(Gantry::Component* component, const Gantry::Vector2&, bool& handled);
    void OnDetailsAnimationFinished(Gantry::Component* details, const Gantry::AsciiString& name,
                                    bool& handled);
    void OnDetailsTouchDown(Gantry::Component*, const Gantry::Vector2&, bool& handled);
    void OnActionButton(ComponentButtonPush*);
    void OnGoButton(ComponentButtonPush* button);
    void OnBackButton(ComponentButtonPush*);
    void OnRandomNameButton(ComponentButtonPush*);
    void OnRandomBandButton(ComponentButtonPush*);
    void OnGoButtonAnimationFinished(Gantry::Component*, const Gantry::AsciiString& name, bool& handled);
    void OnStarTouchDown(Gantry::Component* star, const Gantry::Vector2&, bool& handled);
    void OnBandNameChanged(Gantry::Component*, Gantry::BindablePropertyBase* property, bool& handled);
    void OnBandNameTouchUpHeldOutside(Gantry::Component*, const Gantry::Vector2&, bool& handled);
    void OnKeyboardHidden(Gantry::Component*, bool& handled);
    void OnRandomBandSettled();
    // A name typed while START is on its way out keeps it: the queued
    // switch-off is dropped.
    void CancelStartHide();

    LoginState state_ = kStateNone;
    UISequence* sequence_ = nullptr;
    std::vector<Gantry::Component*> candidateSlots_;
    std::vector<MusicianHandle*> candidates_;
    Gantry::Component* detailsSlot_ = nullptr;
    std::array<int32_t, kStarCount> bandPositions_{-1, -1, -1, -1};
    std::array<bool, kSlotCount> picked_{};
    std::array<Gantry::Vector2, kSlotCount> candidateHomes_{};
    // The UI manager's touch layer is ours to put back while this is set.
    bool touchLayerRaised_ = false;
    ComponentButtonPush* pressedGoButton_ = nullptr;
    bool choiceSucceeded_ = false;
    bool nameRefused_ = false;
    // START's hide is queued (its animation, then its switch-off): the
    // button still reads as enabled until the sequence reaches the end.
    bool startHiding_ = false;
    RandomSource random_ = DefaultRandom;
    BandReveal reveal_;
};

}  // namespace Tunemoor
