/*
 * Resolves SKU names to entries of the shared settings or to the placeholder kept here. Activate
 * turns parent names into the pointers that value lookup follows; an unknown parent becomes null.
 */
#include "engine/ui/SkuRegistry.h"

#include <strings.h>

namespace Gantry {

namespace {

constexpr const char* kPlaceholderSkuName = "~default";

SkuEntry MakePlaceholderSku() {
    SkuEntry sku;
    sku.name = kPlaceholderSkuName;
    sku.parentName = "!NULL!";
    return sku;
}

}  // namespace

SkuRegistry::SkuRegistry(UISettings& settings) : settings_(settings), placeholder_(MakePlaceholderSku()) {}

void SkuRegistry::Activate(const char* activeName) {
    active_ = Find(activeName);
    for (auto& [name, sku] : settings_.skus) sku.parent = Find(sku.parentName.CStr());
}

SkuEntry* SkuRegistry::Find(const char* name) {
    if (!name) return nullptr;
    if (strcasecmp(name, kPlaceholderSkuName) == 0) return &placeholder_;
    auto it = settings_.skus.find(AsciiString(name));
    return it == settings_.skus.end() ? nullptr : &it->second;
}

void SkuRegistry::Reset() {
    active_ = nullptr;
    // Assigned in place: the placeholder keeps its address, so parent links to it still hold.
    placeholder_ = MakePlaceholderSku();
}

}  // namespace Gantry
