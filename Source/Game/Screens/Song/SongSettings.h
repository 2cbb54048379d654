// The song settings screen: before a song is written the player picks its
// genre, lyrical theme and record label from three scrolling lists built
// from the game model's lists. Next (with an unlocked label) or Back slides
// the screen out; the hub then reads the choice or the cancellation. Tapping
// the selected label shows its information overlay or, for a locked label or
// self-publishing, a hint on how to unlock it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "Source/Game/Model/BandModel.h"
#include "Source/Game/Screens/Common/HubPartSeams.h"
#include "Source/Game/Screens/Common/ScreenUses.h"
#include "Source/Game/UI/UIController.h"
#include "engine/core/math/Colour.h"
#include "engine/core/math/Vector.h"
#include "engine/core/text/AsciiString.h"

namespace Gantry {
class Component;
class ComponentVisual;
}  // namespace Gantry

namespace Tunemoor {

class ComponentButtonPush;
class ComponentVEKList;
class ComponentVEKListItem;
class UISequence;

// The paths and animations the screen uses of "SongSettings", for the lint.
std::vector<ScreenUse> GetSongSettingsUses();

class SongSettings : public UIController, public ISongSettingsScreen {
public:
    static constexpr const char* kScreen = "SongSettings";
    static constexpr const char* kSongName = "Untitled";
    static constexpr const char* kSelfPublish = "Self publish";
    // Songs a locked label asks for in all.
    static constexpr int32_t kSongsToUnlockLabel = 7;

    SongSettings();
    ~SongSettings() override;
    static std::unique_ptr<UIController> Create();

    void Build() override;
    int OnOpened() override;
    void Unload() override;
    // Leaves at once (the hub's reset, a test); a choice not made by Next is
    // the current selection.
    bool Close() override;
    std::string GetScreenFileName() const override { return kScreen; }

    // ISongSettingsScreen
    bool WasCancelled() const override { return cancelled_; }
    SongSettingsChoice GetChoice() const override { return choice_; }

    // The player's buttons. Next is refused while a list has no selection;
    // Back always leaves.
    void OnNextPressed();
    void OnBackPressed();
    // A tap on a label item: only the selected one answers.
    void OnLabelItemTapped(Gantry::Component* item);

    // The model entries under the lists' current items; null when the list
    // is empty or its index lies outside the model's list.
    const BandModel::LabelEntry* GetSelectedLabel() const;
    const BandModel::GenreEntry* GetSelectedGenre() const;
    const BandModel::LyricalStyleEntry* GetSelectedLyricalStyle() const;

    // Colour of a genre group or super-genre, any case; opaque red when unknown.
    static Gantry::Colour GenreGroupColour(const std::string& group);
    // Songs a locked label still asks for at an unlock progress of 0..1.
    static int32_t RemainingSongsForLabel(float progress);

private:
    void BuildLabelItems();
    void BuildGenreItems();
    void BuildStyleItems();
    // Scrolls the genre and style lists to their starts once both are filled.
    void SettleIconLists();
    void SetItemText(Gantry::Component* item, const std::string& name, bool isNew);
    void SetIconItem(Gantry::Component* item, const std::string& name, const Gantry::Colour& colour,
                     bool isNew);
    Gantry::Component* ClonePrototype(Gantry::Component* prototype, ComponentVEKList* list,
                                      const char* idFormat, int index);

    void OnNextButton(ComponentButtonPush*) { OnNextPressed(); }
    void OnBackButton(ComponentButtonPush*) { OnBackPressed(); }
    void OnBlackoutButton(ComponentButtonPush*);
    void OnFilterButton(ComponentButtonPush*);
    void OnLabelSelectionChanged(ComponentVEKList*, int32_t);
    void OnGenreOrStyleSelectionChanged(ComponentVEKList*, int32_t);
    void OnContainerAnimationFinished(Gantry::Component*, const Gantry::AsciiString& name, bool&);
    void OnShinesAnimationFinished(Gantry::Component*, const Gantry::AsciiString& name, bool&);
    void OnItemTapped(ComponentVEKListItem* item, const Gantry::Vector2&, bool&);

    void ShowLabelInfo(const BandModel::LabelEntry& label);
    void ShowUnlockHint(const BandModel::LabelEntry& label);
    void Finish();
    void TakeSelection();
    void FinishCall() { Close(); }
    void HideHubMenuSlider();
    void PlaySound(int32_t id);
    // Queues a call into this screen, skipped once it has closed.
    void QueueCall(void (SongSettings::*method)(), float hold);
    void QueueAnimation(Gantry::Component* component, const char* animation, float hold);

    UISequence* sequence_ = nullptr;
    bool repeatWarned_ = false;
    bool cancelled_ = false;
    bool chosen_ = false;
    bool scrollSoundsOn_ = false;
    SongSettingsChoice choice_;
    Gantry::Component* infoMarker_ = nullptr;
};

}  // namespace Tunemoor
