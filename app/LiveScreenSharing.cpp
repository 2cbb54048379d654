/*
 * Looks up the current game on each call instead of keeping a pointer, so a post goes to whichever
 * game exists then.
 */
#include "app/LiveScreenSharing.h"

#include "app/TunemoorGame.h"

namespace Tunemoor {

void LiveScreenSharing::PostToFacebook(const SongRecord* song, const char* name) {
    if (TunemoorGame* game = TunemoorGame::GetCurrent()) game->PostToFacebook(song, name);
}

void LiveScreenSharing::PostToTwitter(const SongRecord* song, const char* name) {
    if (TunemoorGame* game = TunemoorGame::GetCurrent()) game->PostToTwitter(song, name);
}

}  // namespace Tunemoor
