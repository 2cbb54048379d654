/*
 * Lifts the band members' figures, and the props of what they are doing, out of the studio scene
 * and shows them in sprite components on a blackout. OnOpened poses the blackout, binds the
 * presses and hands members to PlaceMember, which fills areaMusicians_; a press looks its member
 * up in that map and ends in a drink, a bark or neither, then in Close. The scene is reached
 * through Studio(), which can be null, so callers test it. Close takes the scene's nodes out of
 * the sprites again before the base class closes.
 */
#include "Source/Game/Screens/Store/DrinkAction.h"

#include <cstdio>

#include "Source/Game/Content/GameRecords.h"
#include "Source/Game/Model/BandModel.h"
#include "Source/Game/Model/MusicianHandle.h"
#include "Source/Game/Scene/GameCamera.h"
#include "Source/Game/Scene/SpriteNode.h"
#include "Source/Game/Scene/StudioSceneSeams.h"
#include "Source/Game/Screens/Common/FrontEndSteps.h"
#include "Source/Game/Screens/Common/PopupSteps.h"
#include "Source/Game/Screens/Common/RequiredComponent.h"
#include "Source/Game/Screens/Common/ScreenIds.h"
#include "Source/Game/Screens/Hub/HubPaths.h"
#include "Source/Game/Screens/Hub/MainGameScreen.h"
#include "Source/Game/UI/ComponentButtonPush.h"
#include "Source/Game/UI/ComponentGameLayerSprite.h"
#include "Source/Game/UI/ComponentPath.h"
#include "engine/ui/Component.h"
#include "engine/ui/UIManager.h"

namespace Tunemoor {

namespace DrinkActionPaths {

// Built from literals: another file's path handles may not exist yet while
// these are made.
ComponentPath Root(".mainscreen@DrinkActionScreen");
// The paths below are built from the ones above them, and statics in one file are made from top to
// bottom, so these definitions must keep their order.
ComponentPath Blackout = ComponentPath::ComponentPathWithSuffix(Root, ".Blackout");
ComponentPath HighlightBase =
    ComponentPath::ComponentPathWithSuffix(Blackout, ".ComponentGameLayerSpriteBack_");
// Indexed by PropSlot: the sprite ending in 0 holds the drums, 1 the decks and 2 the arcade
// machine.
ComponentPath PropBase = ComponentPath::ComponentPathWithSuffix(Blackout, ".ComponentGameLayerSpriteFront_");
ComponentPath AreaBase = ComponentPath::ComponentPathWithSuffix(Blackout, ".musoArea_");
ComponentPath Backdrop = ComponentPath::ComponentPathWithSuffix(Blackout, ".Clickable");

}  // namespace DrinkActionPaths

namespace {

using namespace DrinkActionPaths;

// The one value of the "tutorial" stat at which OnMusicianPressed does not turn away a member with
// full energy. The whole number 11 is exact as a float, so comparing it with the stat is reliable.
constexpr float kFullEnergyTutorialStep = 11;
constexpr const char* kFigureChild = "ComponentGameLayerSprite";

// The bases end in an underscore that the index completes: GetDrinkActionUses lists area 2 as
// ".musoArea_2" under the blackout.
ComponentPath Indexed(const ComponentPath& base, int32_t index) {
    return ComponentPath::ComponentPathWithIndex(base, index);
}

ComponentGameLayerSprite* Sprite(const ComponentPath& base, int32_t index) {
    return Indexed(base, index).ResolveAs<ComponentGameLayerSprite>();
}

// Accepts a null area and returns null for it, so Close can pass in the result of Resolve()
// untested. A child of another type gives null too.
ComponentGameLayerSprite* AreaFigure(Gantry::Component* area) {
    Gantry::Component* child = area != nullptr ? area->FindChild(kFigureChild) : nullptr;
    return dynamic_cast<ComponentGameLayerSprite*>(child);
}

// Adapts the hub's studio to the narrow interface the screen uses. It borrows the studio pointer
// without owning it, so a link must not be used after its scene has gone; Studio() makes a new one
// when the scene changes.
class StudioDrinkActionLink : public IDrinkActionStudio {
public:
    explicit StudioDrinkActionLink(IHubStudio* studio) : studio_(studio) {}

    // On a null return `centre` is left as the caller set it, so the result must be tested before
    // the centre is used.
    SceneNode* FindFigure(MusicianHandle* musician, Gantry::Vector2& centre) override {
        SpriteNode* actor = studio_->FindMusicianActor(musician);
        if (actor == nullptr) return nullptr;
        // The world matrix is read just below, so the transform is brought up to date first.
        actor->UpdateTransform();
        const float* rect = actor->GetContentRect();
        const float* m = actor->GetWorldMatrix();
        // Midpoint of two opposite corners of the sprite's own rectangle: {-20, 0, 20, 80} gives
        // (0, 40).
        const float x = (rect[0] + rect[2]) * 0.5f, y = (rect[1] + rect[3]) * 0.5f;
        // Applies the matrix to that point at depth 0, with the translation in m[12] and m[13].
        // Without rotation or scaling, (0, 40) under a translation of (300, 200) ends at (300,
        // 240).
        centre = {m[0] * x + m[4] * y + m[12], m[1] * x + m[5] * y + m[13]};
        return actor;
    }
    SceneNode* GetHighlightNode(int32_t index) override { return studio_->GetSlotHighlight(index); }
    void ShowHighlight(MusicianHandle* musician, int32_t index) override {
        studio_->ShowSlotHighlight(musician, index);
    }
    void HideHighlight(int32_t index) override { studio_->HideSlotHighlight(index); }
    SceneNode* FindProp(const std::string& name) override { return studio_->FindRoomProp(name); }
    void ShowBark(const std::string& text, MusicianHandle* musician) override {
        studio_->ShowBark(text, musician);
    }
    Gantry::Vector2 GetViewOrigin() override {
        const GameCamera* camera = ComponentGameLayerSprite::GetCamera();
        // With no camera the origin is (0, 0), so PlaceMember's subtraction leaves the position as
        // it was.
        return camera != nullptr ? camera->GetViewOrigin() : Gantry::Vector2{0.0f, 0.0f};
    }

private:
    IHubStudio* studio_;
};

}  // namespace

std::unique_ptr<IDrinkActionStudio> MakeStudioDrinkActionLink(IHubStudio* studio) {
    if (studio == nullptr) return nullptr;
    return std::make_unique<StudioDrinkActionLink>(studio);
}

DrinkActionScreen::DrinkActionScreen() : UIController(kScreenDrinkAction) {}

DrinkActionScreen::~DrinkActionScreen() = default;

std::unique_ptr<UIController> DrinkActionScreen::Create() {
    return std::make_unique<DrinkActionScreen>();
}

// A studio put in by SetStudio wins. Otherwise the link is cached together with the scene it was
// made for and is remade once the hub reports another scene, because the link holds a raw pointer.
// No scene means no link, and null is returned.
IDrinkActionStudio* DrinkActionScreen::Studio() {
    if (studio_ != nullptr) return studio_;
    IHubStudio* scene = FrontEnd::SeamsOf(this).studio;
    if (scene != liveScene_) {
        liveScene_ = scene;
        liveStudio_ = MakeStudioDrinkActionLink(scene);
    }
    return liveStudio_.get();
}

// The area is resolved again on each call and its pointer is the key. PlaceMember stores no null
// key, so an area that does not resolve finds nothing.
MusicianHandle* DrinkActionScreen::GetAreaMusician(int32_t index) const {
    Gantry::Component* area = Indexed(AreaBase, index).Resolve();
    auto it = areaMusicians_.find(area);
    return it != areaMusicians_.end() ? it->second : nullptr;
}

// Reads the number the hub's counter shows, not a stat from the model. Without a hub it is 0,
// which sends a tap to the bark about missing drinks.
int32_t DrinkActionScreen::DrinksOnCounter() const {
    MainGameScreen* hub = FrontEnd::HubOf(this);
    return hub != nullptr ? hub->GetCounters().Get(kCounterDrinks).shown : 0;
}

void DrinkActionScreen::BindPresses() {
    // Remove before adding: every opening binds, and a press must run once.
    const ComponentButtonPush::PushListener onBackdrop(this, &DrinkActionScreen::OnBackdropPressed);
    if (auto* backdrop = Backdrop.ResolveAs<ComponentButtonPush>()) {
        backdrop->pushEvent.RemoveListener(onBackdrop);
        backdrop->pushEvent.AddListener(onBackdrop);
    }
    const ComponentButtonPush::PushListener onMember(this, &DrinkActionScreen::OnMusicianPressed);
    for (int32_t i = 0; i < kAreaCount; ++i) {
        auto* area = Indexed(AreaBase, i).ResolveAs<ComponentButtonPush>();
        if (area == nullptr) continue;
        area->pushEvent.RemoveListener(onMember);
        area->pushEvent.AddListener(onMember);
        // Areas start disabled and PlaceMember enables the ones it fills: with three members
        // placed in areas 0 to 2, areas 3 to 5 stay off.
        area->SetEnabled(false);
    }
}

// A null node empties the slot, which is how ClearProps uses it. A missing sprite is skipped.
void DrinkActionScreen::SetProp(PropSlot slot, SceneNode* node) {
    if (ComponentGameLayerSprite* sprite = Sprite(PropBase, slot)) sprite->SetNode(node);
}

void DrinkActionScreen::ClearProps() {
    for (int32_t i = 0; i < kPropCount; ++i) SetProp(static_cast<PropSlot>(i), nullptr);
}

// The order matters: the root is posed and laid out, presses are bound and old contents dropped,
// members are placed against that layout, and only then does the slide-in play. A missing root is
// tolerated throughout.
int DrinkActionScreen::OnOpened() {
    Gantry::Component* root = RequireComponent(Root);
    if (root != nullptr) {
        root->SetEnabled(true);
        root->StopAllAnimations(true);
        // The areas are placed in the blackout's resting space: posed where
        // the slide-in ends, not where the last slide-out left it.
        root->SetAnimationToEnd("slideIn", true);
    }
    // The home button takes no input while the blackout is up; Close gives it back.
    PopupSteps::SetInput(HubPaths::HomeButtonPush, false);
    // Lays out the root and then the blackout at once, so that WorldToLocal in PlaceMember works
    // from the pose set above and not from an earlier frame's.
    if (root != nullptr) root->UpdateLayout(0.0f);
    if (Gantry::Component* blackout = Blackout.Resolve()) blackout->UpdateLayout(0.0f);

    BindPresses();
    // The map is keyed by component and the hub's components outlast this screen, so entries of an
    // earlier opening would tie an area to the wrong member.
    areaMusicians_.clear();
    ClearProps();

    IDrinkActionStudio* studio = Studio();
    BandModel* model = BandModel::GetInstance();
    // Without a model there is no band to place; the empty blackout still slides in, and a tap on
    // it closes as usual.
    if (model == nullptr) {
        if (root != nullptr) root->PlayAnimation("slideIn", true);
        return 0;
    }
    const std::vector<MusicianHandle*>& band = model->GetBand();

    int32_t next = 0;
    // First pass: the first member in the video game state is given area 0. The second pass skips
    // that state, so a further member in it gets no area.
    for (MusicianHandle* member : band) {
        if (member == nullptr || member->stateCode != kRoleRecVideoGame) continue;
        if (PlaceMember(0, member) && studio != nullptr) {
            char name[32];
            // A game level of 2 looks for the prop "arcade_2". The longest int still fits the 32
            // bytes.
            std::snprintf(name, sizeof name, "arcade_%d", model->GetStat("recgamelevel"));
            SetProp(kPropArcade, studio->FindProp(name));
        }
        // Area 0 stays reserved even if the member could not be placed, so the others start at
        // area 1.
        next = 1;
        break;
    }
    // Second pass: `next` moves on only after a member has been placed, so a member without a
    // figure leaves no gap. With nobody at the video game and seven members who have figures, the
    // first six fill areas 0 to 5 and the seventh is left out.
    for (MusicianHandle* member : band) {
        if (next >= kAreaCount) break;
        if (member == nullptr || member->stateCode == kRoleRecVideoGame) continue;
        if (!PlaceMember(next, member)) continue;
        ++next;
        if (studio == nullptr) continue;
        // The whole state code is compared, not single bits: the decks and drums appear for the
        // plain role and for that role combined with practice, and another combination brings no
        // prop.
        switch (member->stateCode) {
            case kRoleDj:
            case kRolePractice | kRoleDj:
                SetProp(kPropDecks, studio->FindProp("decks"));
                break;
            case kRoleDrums:
            case kRolePractice | kRoleDrums:
                SetProp(kPropDrums, studio->FindProp("drums"));
                break;
            default:
                break;
        }
    }
    // Played last, so the figures already sit in their places when the blackout starts to move.
    if (root != nullptr) root->PlayAnimation("slideIn", true);
    PopupSteps::Play(HubPaths::DrinkCounter, "startDrinkAction");
    return 0;
}

// Changes nothing until both the figure and the area have been found, so a false return leaves the
// area disabled and out of the map, free for the next member.
bool DrinkActionScreen::PlaceMember(int32_t index, MusicianHandle* musician) {
    IDrinkActionStudio* studio = Studio();
    Gantry::Vector2 centre{};
    // A member without a figure (not yet in the room) has nowhere to be lifted from.
    SceneNode* figure = studio != nullptr ? studio->FindFigure(musician, centre) : nullptr;
    if (figure == nullptr) return false;
    Gantry::Component* area = Indexed(AreaBase, index).Resolve();
    if (area == nullptr) return false;
    areaMusicians_[area] = musician;
    area->SetEnabled(true);
    const float scale = Gantry::UIManager::GetInstance().GetUniformScale();
    // From the studio's world to the blackout's space: scale up, convert to local, then take off
    // the view's origin. With a scale of 2 that the blackout's space undoes, (400, 300) becomes
    // (800, 600) and then (400, 300) again; an origin of (100, 50) leaves (300, 250).
    Gantry::Vector2 at{centre.x * scale, centre.y * scale};
    if (Gantry::Component* blackout = Blackout.Resolve()) at = blackout->WorldToLocal(at);
    const Gantry::Vector2 origin = studio->GetViewOrigin();
    area->SetProperty<Gantry::Vector3>("position", Gantry::Vector3{at.x - origin.x, at.y - origin.y, 0.0f});
    // The sprite is handed the scene's own node for the figure, which is why Close must set it
    // back to null.
    if (ComponentGameLayerSprite* sprite = AreaFigure(area)) sprite->SetNode(figure);
    if (ComponentGameLayerSprite* highlight = Sprite(HighlightBase, index))
        highlight->SetNode(studio->GetHighlightNode(index));
    studio->ShowHighlight(musician, index);
    return true;
}

void DrinkActionScreen::OnBackdropPressed(ComponentButtonPush*) {
    Close();
}

// Ends in Close whatever the outcome, even for a button that has no member in the map. Full energy
// is tested before the drinks, so a rested member says so even when the counter shows 0.
void DrinkActionScreen::OnMusicianPressed(ComponentButtonPush* button) {
    auto it = areaMusicians_.find(button);
    MusicianHandle* musician = it != areaMusicians_.end() ? it->second : nullptr;
    BandModel* model = BandModel::GetInstance();
    if (musician != nullptr && model != nullptr) {
        const MusicianRecord* record = musician->GetRecord();
        // Full means exactly the maximum. A musician without a record counts as not full and goes
        // on to the test for drinks.
        const bool full = record != nullptr && record->energy == GetMaxMusicianEnergy();
        IDrinkActionStudio* studio = Studio();
        if (full && model->GetStat("tutorial") != kFullEnergyTutorialStep) {
            if (studio != nullptr) studio->ShowBark(kFullEnergyBark, musician);
        } else if (DrinksOnCounter() != 0) {
            model->GiveEnergyDrink(musician);
        } else if (studio != nullptr) {
            studio->ShowBark(kNoDrinksBark, musician);
        }
    }
    Close();
}

// Returns false when the screen is not open, so a second call replays no animation and does not
// touch the home button.
bool DrinkActionScreen::Close() {
    if (!IsOpen()) return false;
    IDrinkActionStudio* studio = Studio();
    // Goes through the six areas, used or not, so it need not know how many OnOpened filled.
    for (int32_t i = 0; i < kAreaCount; ++i) {
        if (studio != nullptr) studio->HideHighlight(i);
        if (ComponentGameLayerSprite* highlight = Sprite(HighlightBase, i)) highlight->SetNode(nullptr);
        if (ComponentGameLayerSprite* figure = AreaFigure(Indexed(AreaBase, i).Resolve()))
            figure->SetNode(nullptr);
    }
    ClearProps();
    if (Gantry::Component* root = Root.Resolve()) {
        root->StopAllAnimations(true);
        root->PlayAnimation("slideOut", true);
    }
    PopupSteps::Play(HubPaths::DrinkCounter, "finishDrinkAction");
    PopupSteps::SetInput(HubPaths::HomeButtonPush, true);
    return UIController::Close();
}

}  // namespace Tunemoor
