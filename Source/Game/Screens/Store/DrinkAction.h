// The energy drink action: a blackout slides over the studio and each band
// member's figure, with the props of what the member is doing, is lifted
// above it on a highlight. A tap on a member offers that member a drink; a
// tap on the blackout closes. The components live in the hub's own screen.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "Source/Game/UI/UIController.h"
#include "engine/core/math/Vector.h"

namespace Gantry {
class Component;
}

namespace Tunemoor {

class ComponentButtonPush;
class MusicianHandle;
class SceneNode;
class IHubStudio;

// What the drink action asks of the studio scene.
class IDrinkActionStudio {
public:
    virtual ~IDrinkActionStudio() = default;
    // The member's figure and the centre of its sprite in world space; null
    // when the member has no figure in the room.
    virtual SceneNode* FindFigure(MusicianHandle* musician, Gantry::Vector2& centre) = 0;
    virtual SceneNode* GetHighlightNode(int32_t index) = 0;
    // Places highlight node `index` under the member's figure and fades it in.
    virtual void ShowHighlight(MusicianHandle* musician, int32_t index) = 0;
    virtual void HideHighlight(int32_t index) = 0;
    virtual SceneNode* FindProp(const std::string& name) = 0;
    virtual void ShowBark(const std::string& text, MusicianHandle* musician) = 0;
    // The world point at the view's top-left corner.
    virtual Gantry::Vector2 GetViewOrigin() = 0;
};

// The hub's studio behind the seam; null without one.
std::unique_ptr<IDrinkActionStudio> MakeStudioDrinkActionLink(IHubStudio* studio);

class DrinkActionScreen : public UIController {
public:
    static constexpr int32_t kAreaCount = 6;
    static constexpr int32_t kPropCount = 3;
    static constexpr const char* kFullEnergyBark = "I have all the energy I need for the moment!";
    static constexpr const char* kNoDrinksBark =
        "You should probably get some drinks before offering me one...";

    DrinkActionScreen();
    ~DrinkActionScreen() override;
    static std::unique_ptr<UIController> Create();

    int OnOpened() override;
    bool Close() override;
    // The components are the hub's: nothing to build.
    void Build() override {}

    // Tests put a recorder here; without one the hub's studio scene serves.
    void SetStudio(IDrinkActionStudio* studio) { studio_ = studio; }
    // The member shown by area `index`, null when the area is unused.
    MusicianHandle* GetAreaMusician(int32_t index) const;

private:
    enum PropSlot : int32_t {
        kPropDrums = 0,
        kPropDecks = 1,
        kPropArcade = 2,
    };

    IDrinkActionStudio* Studio();
    void BindPresses();
    void ClearProps();
    void SetProp(PropSlot slot, SceneNode* node);
    // False when the member has no figure in the room or the area is missing.
    bool PlaceMember(int32_t area, MusicianHandle* musician);
    void OnBackdropPressed(ComponentButtonPush* button);
    void OnMusicianPressed(ComponentButtonPush* button);
    int32_t DrinksOnCounter() const;

    std::map<Gantry::Component*, MusicianHandle*> areaMusicians_;
    IDrinkActionStudio* studio_ = nullptr;
    std::unique_ptr<IDrinkActionStudio> liveStudio_;
    IHubStudio* liveScene_ = nullptr;
};

}  // namespace Tunemoor
