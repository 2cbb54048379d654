/*
 * Ties a handle to its sprite: LoadTexture finds the record and its look slot, and GetTexture
 * reads the look from that slot.
 */
#include "Source/Game/Content/GameRecords.h"
#include "Source/Game/Content/MusicianLooks.h"
#include "Source/Game/Model/MusicianHandle.h"

namespace Tunemoor {

const char* MusicianHandle::LoadTexture() {
    const MusicianRecord* record = GetRecord();
    if (record == nullptr) return nullptr;
    // Kept once set, even if the record's sprite changes later.
    if (texture == nullptr) texture = &MusicianTextureSlot::ForSprite(record->sprite);
    return record->sprite.c_str();
}

const MusicianLook* MusicianHandle::GetTexture() const {
    return texture != nullptr ? texture->look : nullptr;
}

}  // namespace Tunemoor
