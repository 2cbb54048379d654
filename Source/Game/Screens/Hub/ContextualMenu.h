// The small pop-up beside a tapped musician: the musician's name and up to
// three option buttons, laid out on the side of the musician that has room.
// It closes after an option runs, after a touch that began on an option ends
// elsewhere, or five seconds after it opened.
//
// The menu knows nothing of the actions: each option is a ContextOption that
// says whether it is offered, how its button looks and what a tap does.
//
// One instance, created on first use; the game plugs it into the hub and the
// studio scene.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "Source/Game/Scene/StudioSceneSeams.h"
#include "Source/Game/Screens/Common/ScreenUses.h"
#include "Source/Game/UI/UIController.h"
#include "engine/core/math/Vector.h"

namespace Gantry {
class AsciiString;
class Component;
}  // namespace Gantry

namespace Tunemoor {

class ComponentButtonPush;
class MainGameScreen;
class MusicianHandle;

// The store page a tap on an option's plus badge opens.
enum class ContextPlusStore : int32_t {
    None = 0,
    Coins = 1,
    Drinks = 2,
    Inspirado = 3,  // offered by SOLO, opens nothing
};

class ContextOption {
public:
    virtual ~ContextOption() = default;
    // 1 when offered for the musician; anything else hides the option.
    virtual int32_t IsAvailable(MusicianHandle* musician) = 0;
    // Zero draws the option faded and ignores its taps.
    virtual int32_t IsEnabled(MusicianHandle* musician) = 0;
    virtual std::string GetLabel(MusicianHandle* musician) = 0;
    virtual std::string GetIcon(MusicianHandle* musician) = 0;
    virtual void OnSelected(MusicianHandle* musician) = 0;
    virtual std::string GetPlusIcon() = 0;
    virtual int32_t ShowsPlus() = 0;
    virtual ContextPlusStore GetPlusStoreKind() = 0;
    virtual int32_t IsInputEnabled(MusicianHandle* musician) = 0;
};

// What the menu asks of the studio room: the highlight under the tapped
// musician, and which musician a point of the screen falls on.
class IContextualMenuStudio {
public:
    virtual ~IContextualMenuStudio() = default;
    virtual void HideSlotHighlight() = 0;
    // The musician whose actor holds the point, with the actor's bounding
    // rectangle (min x, min y, max x, max y); null when none.
    virtual MusicianHandle* FindMusicianAt(int32_t x, int32_t y, float rect[4]) = 0;
    // A speech bubble beside the musician.
    virtual void ShowBark(const std::string& text, MusicianHandle* musician) = 0;
    // The game camera's view origin, in the studio scene's coordinates.
    virtual Gantry::Vector2 GetViewOrigin() = 0;
};

// Where the options go relative to the panel.
enum class ContextMenuLayout : int32_t {
    CrossesRight = 0,
    CrossesLeft = 1,
    Fits = 2,
};

class ContextualMenu : public UIController, public IContextualMenu {
public:
    static constexpr const char* kScreenName = "ContextualMenu";
    static constexpr float kTimeoutSeconds = 5.0f;
    static constexpr int32_t kTimeoutIdWrap = 10000;
    static constexpr float kMaxPanelY = 480.0f;
    static constexpr float kSmallScale = 0.6f;

    static ContextualMenu& Instance();
    // Drops the instance; the next Instance makes a new one.
    static void DestroyInstance();

    ~ContextualMenu() override;

    // The hub the menu opens under and whose store and screens the options
    // use; null unplugs.
    void SetHub(MainGameScreen* hub) { hub_ = hub; }
    MainGameScreen* GetHub() const { return hub_; }
    void SetStudio(IContextualMenuStudio* studio) { studio_ = studio; }
    IContextualMenuStudio* GetStudio() const { return studio_; }

    // Registers an option under a name, which is also its button's id.
    // Options are not owned and must outlive the menu.
    void AddOption(const char* name, ContextOption* option);
    size_t GetOptionCount() const { return options_.size(); }

    void SetMusician(MusicianHandle* musician) { musician_ = musician; }
    MusicianHandle* GetMusician() const { return musician_; }
    bool HasAvailableOption();
    // IContextualMenu: for the studio, after it announced a tapped musician.
    bool HasAvailableOption(MusicianHandle* musician) override;

    // The hub's side of a tap on a musician: nothing when no option is
    // offered; else placed beside the actor's rectangle (the studio scene's
    // coordinates), closed if showing, and pushed on the hub.
    void OpenFor(MusicianHandle* musician, const float rect[4]);
    void PlaceNear(const float rect[4]);
    void FadeOut();

    // The panel's anchor for a rectangle: its centre from the view origin,
    // halved on small screens.
    static Gantry::Vector2 AnchorFor(const float rect[4], const Gantry::Vector2& viewOrigin,
                                     float uniformScale);
    static ContextMenuLayout ChooseLayout(float x, float panelWidth, float screenWidth);
    // The position animation of the index-th visible option, null for none.
    static const char* PositionAnimation(ContextMenuLayout layout, size_t visibleCount, size_t index);

    bool IsShowing() const { return showing_; }
    ContextMenuLayout GetLayout() const { return layout_; }
    int32_t GetTimeoutId() const { return timeoutId_; }
    size_t GetPendingTimeoutCount() const { return pendingTimeouts_.size(); }

    // UIController
    void Build() override;
    int OnOpened() override;
    bool Close() override;

    void OnOptionPushed(ComponentButtonPush* button);
    void OnOptionReleasedOutside(Gantry::Component* button, const Gantry::Vector2& point, bool& handled);
    void OnTimeout(intptr_t id);

private:
    // Switches the whole screen off: nothing of the menu is drawn or touched.
    void HideScreen();
    ContextualMenu();
    ContextOption* FindOption(const std::string& name) const;

    MainGameScreen* hub_ = nullptr;
    IContextualMenuStudio* studio_ = nullptr;
    std::vector<Gantry::Component*> optionComponents_;
    std::vector<ContextOption*> options_;
    std::map<std::string, ContextOption*> optionsByName_;
    std::vector<ComponentButtonPush*> buttons_;
    MusicianHandle* musician_ = nullptr;
    ContextMenuLayout layout_ = ContextMenuLayout::Fits;
    std::set<int32_t> pendingTimeouts_;
    int32_t timeoutId_ = 0;
    bool showing_ = false;
    bool tapped_ = false;
};

}  // namespace Tunemoor
