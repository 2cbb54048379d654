/*
 * Keeps a map from members to their sprites and, on a redraw request, looks up the sprite and
 * hands it to the appearance code; a member without one is skipped.
 */
#include "Source/Game/Scene/ActorDresser.h"

#include "Source/Game/Scene/MusicianAppearance.h"

namespace Tunemoor {

ActorDresser::ActorDresser(MusicianAppearance* appearance)
    : appearance_(appearance != nullptr ? *appearance : MusicianAppearance::Instance()) {}

void ActorDresser::SetActor(MusicianHandle* member, SpriteNode* actor) {
    if (member == nullptr) return;
    if (actor == nullptr) {
        // Erased rather than stored as null, so the map holds no empty entries.
        actors_.erase(member);
        return;
    }
    actors_[member] = actor;
}

SpriteNode* ActorDresser::FindActor(MusicianHandle* member) const {
    auto it = actors_.find(member);
    return it != actors_.end() ? it->second.Get() : nullptr;
}

void ActorDresser::DressForActivity(MusicianHandle* member, uint32_t activity) {
    if (SpriteNode* actor = FindActor(member)) appearance_.GetActivitySprite(actor, member, activity);
}

}  // namespace Tunemoor
