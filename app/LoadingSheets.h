// The sprite sheets the loading stages read, one per stage, in stage order.
// The data checks read this table too, so the bundle ships every one.
#pragma once

#include <array>

namespace Tunemoor {

inline constexpr std::array<const char*, 9> kLoadingSpriteSheets = {
    "_PROPS_fixed_instruments.plist",
    "spritesheets/_ui_label_bonus.plist",
    "spritesheets/energybar.plist",
    "spritesheets/environment_fire_ios_hd.plist",
    "spritesheets/environment_ios_hd.plist",
    "spritesheets/ui_generic_ios_hd.plist",
    "spritesheets/ui_store_icons_ios_hd.plist",
    "spritesheets/ui_tutorial.plist",
    "_SHADOW_anims.plist",
};

}  // namespace Tunemoor
