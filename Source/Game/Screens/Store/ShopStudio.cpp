#include "Source/Game/Screens/Store/ShopStudio.h"

#include "Source/Game/Content/StoreCatalogue.h"
#include "Source/Game/Scene/StudioScene.h"

namespace Tunemoor {

namespace {

class StudioShopLink : public IShopStudio {
public:
    explicit StudioShopLink(StudioScene* scene) : scene_(scene) {}

    void RefreshProps() override { scene_->ShowPurchasedProps(); }

    // The store hands over item names; the room's lines are keyed by the
    // statistic an item sets.
    bool RevealProp(const std::string& name) override {
        const StoreItemDef* row = StoreCatalogue::GetInstance().FindItem(name.c_str());
        return scene_->BarkOnPurchase(row != nullptr && !row->key.empty() ? row->key : name);
    }

private:
    StudioScene* scene_;
};

}  // namespace

std::unique_ptr<IShopStudio> MakeStudioShopLink(StudioScene* scene) {
    if (scene == nullptr) return nullptr;
    return std::make_unique<StudioShopLink>(scene);
}

}  // namespace Tunemoor
