#include "Source/Game/Screens/Store/ShopStudio.h"

#include "Source/Game/Content/StoreCatalogue.h"
#include "Source/Game/Scene/StudioSceneSeams.h"

namespace Tunemoor {

namespace {

class StudioShopLink : public IShopStudio {
public:
    explicit StudioShopLink(IHubStudio* studio) : studio_(studio) {}

    void RefreshProps() override { studio_->ShowPurchasedProps(); }

    // The store hands over item names; the room's lines are keyed by the
    // statistic an item sets.
    bool RevealProp(const std::string& name) override {
        const StoreItemDef* row = StoreCatalogue::GetInstance().FindItem(name.c_str());
        return studio_->BarkOnPurchase(row != nullptr && !row->key.empty() ? row->key : name);
    }

private:
    IHubStudio* studio_;
};

}  // namespace

std::unique_ptr<IShopStudio> MakeStudioShopLink(IHubStudio* studio) {
    if (studio == nullptr) return nullptr;
    return std::make_unique<StudioShopLink>(studio);
}

}  // namespace Tunemoor
