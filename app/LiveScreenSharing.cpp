#include "app/LiveScreenSharing.h"

#include "app/TunemoorGame.h"

namespace Tunemoor {

bool LiveScreenSharing::CanPostTo(ShareNetwork network) {
    return TunemoorGame::CanPostTo(network);
}

void LiveScreenSharing::PostToFacebook(const SongRecord* song, const char* name) {
    if (TunemoorGame* game = TunemoorGame::GetCurrent()) game->PostToFacebook(song, name);
}

void LiveScreenSharing::PostToTwitter(const SongRecord* song, const char* name) {
    if (TunemoorGame* game = TunemoorGame::GetCurrent()) game->PostToTwitter(song, name);
}

}  // namespace Tunemoor
