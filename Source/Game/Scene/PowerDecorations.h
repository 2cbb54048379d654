// Extra sprites round each instrument's place (amplifiers, speakers, lights)
// that appear as the player buys the instrument's "power" upgrades.
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "Source/Game/Content/InstrumentPowerImages.h"
#include "Source/Game/Scene/SpriteNode.h"
#include "engine/core/memory/SmartPtr.h"

namespace Tunemoor {

class StudioRoom;

class PowerDecorations {
public:
    static constexpr int kInstruments = 7;

    explicit PowerDecorations(StudioRoom& room) : room_(room) {}

    // Fills the table, takes each instrument's place from the room's first
    // location for it and adds the sprites to the root; then UpdatePowerProps.
    void CreatePowerProps();
    void UpdatePowerProps();
    // Draws the decorations of `tableFlag`'s instrument round `placeFlag`'s place.
    void UpdatePowerPropsAt(uint32_t placeFlag, uint32_t tableFlag);

    SpriteNode* GetSprite(int index, int slot) const { return sprites_[index][slot].Get(); }
    // -1 for an instrument without decorations.
    int IndexOf(uint32_t flag) const;
    const std::map<uint32_t, InstrumentPowerImages>& GetTable() const { return table_; }

private:
    struct Anchor {
        float x = 0, y = 0;
        bool known = false;  // the instrument has a place in the room
    };

    StudioRoom& room_;
    std::map<uint32_t, InstrumentPowerImages> table_;
    std::map<uint32_t, int> index_;
    Anchor anchors_[kInstruments];
    Gantry::SmartPtr<SpriteNode> sprites_[kInstruments][InstrumentPowerImages::kEntryCount];
};

}  // namespace Tunemoor
