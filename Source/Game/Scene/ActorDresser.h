// Answers the studio room's requests to redraw a member for an activity:
// finds the member's actor and has the musicians' appearance code dress it.
#pragma once

#include <cstdint>
#include <map>

#include "Source/Game/Scene/SpriteNode.h"
#include "Source/Game/Scene/StudioRoomModel.h"

namespace Tunemoor {

class MusicianAppearance;

class ActorDresser : public IMusicianDresser {
public:
    // `appearance` (not owned) defaults to the game's one.
    explicit ActorDresser(MusicianAppearance* appearance = nullptr);

    // The actor that stands for `member` in the studio; null forgets it.
    void SetActor(MusicianHandle* member, SpriteNode* actor);
    void RemoveActor(MusicianHandle* member) { actors_.erase(member); }
    SpriteNode* FindActor(MusicianHandle* member) const;

    // A member without an actor is not on screen: nothing to redraw.
    void DressForActivity(MusicianHandle* member, uint32_t activity) override;

private:
    MusicianAppearance& appearance_;
    // Held, so that an actor the scene drops early is never drawn on freed memory.
    std::map<MusicianHandle*, Gantry::SmartPtr<SpriteNode>> actors_;
};

}  // namespace Tunemoor
