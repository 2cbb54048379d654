// The achievements page's rows: made on demand for the page's recycling list
// from the table the screen last read, handed back and pooled as they scroll
// out, one expanded at a time and kept in view while it opens.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Source/Game/UI/ComponentRecyclingList.h"

namespace Gantry {
class Component;
}

namespace Tunemoor {

struct AchievementRecord;
class ComponentVEKListItem;
class InfoScreen;

// The second line of an achievement not yet earned: what is left to do, in
// minutes and seconds for the statistics that count seconds.
std::string AchievementLeftText(const AchievementRecord& row, int32_t value);

class AchievementsListSource : public RecyclingListRowProvider {
public:
    static constexpr int32_t kToggleSound = 77;

    explicit AchievementsListSource(InfoScreen* owner) : owner_(owner) {}

    int32_t GetRowCount() override;
    Gantry::Component* CreateRow(int32_t index) override;
    void ReleaseRow(Gantry::Component* item) override;
    float GetRowHeight(int32_t index) override;

    void SetList(ComponentRecyclingList* list) { list_ = list; }
    void OnItemToggled(ComponentVEKListItem* item);
    void Update();

    ComponentVEKListItem* GetExpandedItem() const { return expanded_; }
    Gantry::Component* GetCollapsingItem() const { return collapsing_; }
    const std::vector<Gantry::Component*>& GetPool() const { return pool_; }

private:
    Gantry::Component* TakeItem();
    void PlayToggleSound();

    std::vector<Gantry::Component*> pool_;
    ComponentRecyclingList* list_ = nullptr;
    InfoScreen* owner_;
    ComponentVEKListItem* expanded_ = nullptr;
    int32_t expandedIndex_ = -1;
    Gantry::Component* keepInView_ = nullptr;
    Gantry::Component* collapsing_ = nullptr;
    int32_t collapsingIndex_ = -1;
};

}  // namespace Tunemoor
