// The constant look table of the 50 musician characters (which animations a
// character idles, sings, plays and is carried with) and the per-sprite slot
// in which musician handles cache their row.
#pragma once

#include <string>

namespace Tunemoor {

struct MusicianLook {
    const char* displayName;
    const char* bigTexture;     // spriteId + "_big.tex"
    const char* idleAnim;       // "idle_generic" or "idle_waiting"
    const char* genreIdleAnim;  // occasional idle flourish
    const char* heldAnim;       // while carried
    const char* excitedAnim;    // after fireworks
    const char* singerAnim;
    const char* styleName;  // guitar style: "pop", "metal" or "punk"
    const char* spriteId;   // "_001" ...
};

class MusicianLooks {
public:
    static constexpr int kRowCount = 50;
    // The row of a sprite id, or null.
    static const MusicianLook* Find(const std::string& spriteId);
    static const MusicianLook& Row(int index);
};

// One per sprite id, made on first use and kept for the process.
struct MusicianTextureSlot {
    std::string spriteId;
    const MusicianLook* look = nullptr;

    static MusicianTextureSlot& ForSprite(const std::string& spriteId);
};

}  // namespace Tunemoor
