// The road's steps at the hub once the first song is out: the store, the
// band manager, training, the quests and information screens, the menu slider.
#include "PlayThrough.h"

namespace Tunemoor::PlayThrough {

void GamePlayThrough::Store() {}
void GamePlayThrough::BandManager() {}
void GamePlayThrough::Training() {}
void GamePlayThrough::QuestsAndInfo() {}
void GamePlayThrough::MenuSlider() {}

}  // namespace Tunemoor::PlayThrough
