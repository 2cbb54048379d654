/*
 * Supplies the achievement list with rows and keeps track of which one is open. The list asks by
 * index: a row is taken from the pool or cloned from the prototype, filled from the owner's record
 * table, and given back when it leaves the view. Expand and collapse events update the pointers to
 * the expanded, the collapsing and the kept-in-view item, which decide row heights and which items
 * may be pooled. Update has to run repeatedly while a row moves, because it does the scrolling and
 * lets go of items whose animation has ended.
 */
#include "Source/Game/Screens/Progress/InfoScreenAchievements.h"

#include <algorithm>
#include <cstring>

#include "Source/Game/Content/ContentTables.h"
#include "Source/Game/Model/BandModel.h"
#include "Source/Game/Model/PlayerProgress.h"
#include "Source/Game/Screens/Common/PopupSteps.h"
#include "Source/Game/Screens/Hub/MainGameScreen.h"
#include "Source/Game/Screens/Progress/InfoScreen.h"
#include "Source/Game/TextFormat.h"
#include "Source/Game/UI/ComponentVEKListItem.h"
#include "engine/ui/Component.h"
#include "engine/ui/components/ComponentText.h"
#include "engine/ui/components/ComponentTexture.h"
#include "engine/ui/components/ComponentVisual.h"

namespace Tunemoor {

namespace {

const Gantry::Colour kInfoScreenAchievementsWhite{255, 255, 255, 255};
const Gantry::Colour kOddRow{190, 190, 190, 255};
constexpr int32_t kSecondsPerMinute = 60;
constexpr float kEarnedStroke = 2.0f;
constexpr float kUnearnedShadow = 2.0f;

std::string InfoScreenAchievementsFormatted(int32_t value) {
    return std::string(FormatNumberLocalized(value).CStr());
}

// The names must match exactly; a record without a statistic counts as a plain number.
bool CountsSeconds(const char* statistic) {
    return statistic != nullptr &&
           (std::strcmp(statistic, "ac_spa_time") == 0 || std::strcmp(statistic, "ac_idle") == 0);
}

void InfoScreenAchievementsShowFrameName(Gantry::Component* component, const char* frame) {
    if (component == nullptr) return;
    component->SetProperty<Gantry::AsciiString>("SpriteFrameName", Gantry::AsciiString(frame));
    if (auto* texture = dynamic_cast<Gantry::ComponentTexture*>(component)) texture->ApplySpriteFrameName();
}

// Both sizes are written each time, since a pooled item may still carry the look of an earned row
// when it now shows an unearned one.
void SetShadows(Gantry::Component* text, bool earned) {
    if (text == nullptr) return;
    text->SetProperty<float>("strokeSize", earned ? kEarnedStroke : 0.0f);
    text->SetProperty<float>("softShadowSize", earned ? 0.0f : kUnearnedShadow);
}

// A null or non-visual component measures 0, because the cast yields null for both.
float HeightOf(Gantry::Component* component) {
    auto* visual = dynamic_cast<Gantry::ComponentVisual*>(component);
    return visual != nullptr ? visual->GetHeight() : 0.0f;
}

}  // namespace

// With a threshold of 3600 and a value of 3475, 125 seconds are left: 125 / 60 gives 2 minutes and
// 125 - 120 gives 5 seconds. Minutes are left out below 60 seconds, and seconds when the remainder
// is 0. Other statistics show the bare difference.
std::string AchievementLeftText(const AchievementRecord& row, int32_t value) {
    const int32_t left = row.threshold - value;
    if (!CountsSeconds(row.statistic)) return InfoScreenAchievementsFormatted(left);
    const int32_t minutes = left / kSecondsPerMinute;
    const int32_t seconds = left - kSecondsPerMinute * minutes;
    std::string text;
    if (left >= kSecondsPerMinute)
        text =
            " " + InfoScreenAchievementsFormatted(minutes) + " " + InfoScreen::TranslateText("minutes") + " ";
    if (seconds > 0)
        text += InfoScreenAchievementsFormatted(seconds) + " " + InfoScreen::TranslateText("seconds");
    return text;
}

int32_t AchievementsListSource::GetRowCount() {
    return owner_->GetAchievementCount();
}

// Pooled items are still children of the scrollable space from their first use, so only a new
// clone is added there. Without a list, a prototype or a scrollable space a new item can't be made
// and the result is null.
Gantry::Component* AchievementsListSource::TakeItem() {
    if (!pool_.empty()) {
        Gantry::Component* item = pool_.back();
        pool_.pop_back();
        return item;
    }
    Gantry::Component* prototype = InfoScreen::AchievementItemPrototype();
    auto* space = list_ != nullptr ? list_->GetScrollableSpace() : nullptr;
    if (prototype == nullptr || space == nullptr) return nullptr;
    Gantry::Component* item = prototype->Clone();
    if (item == nullptr) return nullptr;
    item->SetDefinitionFlag(0);
    space->AddChild(item);
    item->FinishLoading();
    // A tap on the item reaches it through the list (ComponentRecyclingList).
    return item;
}

// The index and the table are checked before an item is taken, so a refused request does not drain
// the pool.
Gantry::Component* AchievementsListSource::CreateRow(int32_t index) {
    const AchievementRecord* rows = owner_->GetAchievementRows();
    if (rows == nullptr || index < 0 || index >= owner_->GetAchievementCount()) return nullptr;
    const AchievementRecord& row = rows[index];
    Gantry::Component* item = TakeItem();
    if (item == nullptr) return nullptr;
    // The id is the row index in decimal. OnItemToggled parses it to learn which row was tapped,
    // and it replaces the unused mark ReleaseRow left on a pooled item.
    item->SetId(std::to_string(index).c_str());
    item->SetEnabled(true);

    const bool earned = row.progress >= 1.0f;
    const std::string name = row.name != nullptr ? row.name : "";
    // An earned row and a one-step row pass a text key, which the component translates. A counted
    // row is put together here from translated pieces, so translation must be off for it:
    // threshold 10 with the statistic at 7 gives the description, a line break and 3 more to go.
    bool descriptionIsKey = true;
    std::string description;
    if (earned) {
        description = name + "_post";
    } else if (row.threshold < 2) {
        description = name + "_pre";
    } else {
        const int32_t value =
            row.statistic != nullptr ? BandModel::GetInstance()->Progress().GetStat(row.statistic) : 0;
        description = InfoScreen::TranslateText(name + "_pre") + "\n" + AchievementLeftText(row, value) +
                      " " + InfoScreen::TranslateText("more to go") + ".";
        descriptionIsKey = false;
    }

    auto* listItem = dynamic_cast<ComponentVEKListItem*>(item);
    // A pooled item may have been open, so its mark and pose are put back to collapsed before the
    // row is shown.
    if (listItem != nullptr) listItem->SetExpandedMark(false);
    item->StopAllAnimations(true);
    item->SetAnimationToEnd("collapse", true);

    Gantry::Component* background = item->FindComponent("Background");
    // Only unearned rows at odd indexes are darkened; an earned row stays white so that its gold
    // frame keeps its colour.
    if (auto* visual = dynamic_cast<Gantry::ComponentVisual*>(background))
        visual->SetColour(earned || index % 2 == 0 ? kInfoScreenAchievementsWhite : kOddRow);
    InfoScreenAchievementsShowFrameName(background,
                                        earned ? "store_capsule_small_gold.png" : "store_capsule_small.png");
    InfoScreenAchievementsShowFrameName(item->FindComponent("Arrow"),
                                        earned ? "store_dd_arrow_gold.png" : "store_dd_arrow.png");
    if (Gantry::Component* badge = item->FindComponent("AchieventBadge")) badge->SetEnabled(earned);
    if (Gantry::Component* title = item->FindComponent("Name")) {
        title->SetProperty<Gantry::AsciiString>("text", Gantry::AsciiString(name.c_str()));
        SetShadows(title, earned);
    }
    if (Gantry::Component* text = item->FindComponent("@Description")) {
        SetShadows(text, earned);
        text->SetProperty<bool>("localiseText", descriptionIsKey);
        text->SetProperty<Gantry::AsciiString>("text", Gantry::AsciiString(description.c_str()));
    }
    // The details stay disabled until OnItemToggled opens the row.
    if (Gantry::Component* hidden = item->FindChild("HiddenItems")) hidden->SetEnabled(false);

    if (listItem != nullptr) {
        using Listener = GuardedEvent<ComponentVEKListItem*, bool&>::Listener;
        const Listener toggled(owner_, &InfoScreen::OnAchievementToggled);
        // Removed first, so that a reused item never carries two subscriptions.
        listItem->Expanded.RemoveListener(toggled);
        listItem->Collapsed.RemoveListener(toggled);
        listItem->Expanded.AddListener(toggled);
        listItem->Collapsed.AddListener(toggled);
        listItem->SetExpandable(true);
    }
    return item;
}

void AchievementsListSource::ReleaseRow(Gantry::Component* item) {
    // The expanded and the collapsing item keep their state while out of view.
    if (item == nullptr || item == expanded_ || item == collapsing_) return;
    // An item is pooled once at most; a second entry would let two rows share one component.
    if (std::find(pool_.begin(), pool_.end(), item) == pool_.end()) pool_.push_back(item);
    item->SetEnabled(false);
    item->SetId((std::string(item->GetId().CStr()) + "_unused").c_str());
}

// The expanded and the collapsing row are measured live, since their height differs from the
// prototype's while they are open or moving.
float AchievementsListSource::GetRowHeight(int32_t index) {
    if (expanded_ != nullptr && index == expandedIndex_) return HeightOf(expanded_);
    if (collapsing_ != nullptr && index == collapsingIndex_) return HeightOf(collapsing_);
    return HeightOf(InfoScreen::AchievementItemPrototype());
}

void AchievementsListSource::PlayToggleSound() {
    MainGameScreen* hub = PopupSteps::HubOf(*owner_);
    if (hub != nullptr && hub->GetSeams().audio != nullptr)
        hub->GetSeams().audio->PlaySound(kToggleSound, -1);
}

// Takes both the expand and the collapse event: a toggle of the item held as expanded is a
// collapse, and a toggle of another one is an opening that first closes the row already open.
void AchievementsListSource::OnItemToggled(ComponentVEKListItem* item) {
    if (item == nullptr) return;
    if (item == expanded_) {
        expanded_ = nullptr;
        collapsing_ = item;
        collapsingIndex_ = ParseRowIndex(item->GetId());
        PlayToggleSound();
        return;
    }
    if (Gantry::Component* hidden = item->FindChild("HiddenItems")) {
        hidden->SetEnabled(true);
        hidden->StopAllAnimations(true);
    }
    // Read before the old row closes, as closing can clear expanded_. Switching rows leaves the
    // sound to the closing row's own collapse, so two sounds don't overlap.
    const bool wasExpanded = expanded_ != nullptr;
    if (ComponentVEKListItem* other = expanded_) {
        other->SetEnabled(true);
        // One still opening would refuse the toggle: it closes from where it stands.
        if (other->IsAnimating()) {
            other->StopAllAnimations(true);
            other->SetExpandedMark(true);
        }
        other->ToggleExpand();
        // If the toggle's event has led back into this method, expanded_ is already null;
        // otherwise it is cleared here.
        if (expanded_ == other) expanded_ = nullptr;
    }
    expanded_ = item;
    keepInView_ = item;
    expandedIndex_ = ParseRowIndex(item->GetId());
    if (!wasExpanded) PlayToggleSound();
}

void AchievementsListSource::Update() {
    if (keepInView_ != nullptr && list_ != nullptr) {
        auto* item = dynamic_cast<Gantry::ComponentVisual*>(keepInView_);
        if (item != nullptr) {
            const Gantry::Vector3 at = item->GetPosition();
            const Gantry::Vector2 top = list_->OffsetByOrigin({at.x, at.y});
            const Gantry::Vector2 bottom =
                list_->OffsetByOrigin({at.x + item->GetWidth(), at.y + item->GetHeight()});
            Gantry::Vector2 content = list_->GetContentPosition();
            if (list_->GetVisibleMin().y > top.y) content.y = -top.y;
            // With a list height of 400 and a lower edge at 650 the content moves to -250, which
            // brings that edge to the list's end. For an item reaching past both edges this later
            // assignment wins.
            if (list_->GetVisibleMax().y < bottom.y) content.y = list_->GetHeight() - bottom.y;
            list_->SetContentPosition(content);
            list_->LayoutRows();
        }
    }
    if (collapsing_ != nullptr) {
        if (list_ != nullptr) list_->LayoutRows();
        // Tested again because laying out rows calls back into this source. Once the pointer is
        // cleared, ReleaseRow accepts the item for the pool.
        if (collapsing_ != nullptr && !collapsing_->IsAnimationPlaying("", false)) {
            collapsing_ = nullptr;
            collapsingIndex_ = -1;
        }
    }
    // Cleared last, so the pass that notices the end of the animation has still scrolled to the
    // item's final height.
    if (keepInView_ != nullptr && !keepInView_->IsAnimationPlaying("", false)) keepInView_ = nullptr;
}

}  // namespace Tunemoor
