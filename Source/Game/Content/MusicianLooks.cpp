/*
 * Holds a constant table of character looks and hands out pointers into it, by sprite id or by row
 * number. Nothing is copied: a look found here is the address of a table row, which stays valid
 * for as long as the program runs. On top of the table sits a registry of slots, one per sprite
 * id, filled on first request. A slot runs the table search once and remembers the outcome,
 * including a failed one, so later requests for the same id cost a map lookup instead of a table
 * scan. The table is never written, which is why a remembered result cannot go stale.
 */
#include "Source/Game/Content/MusicianLooks.h"

#include <map>
#include <memory>

namespace Tunemoor {

namespace {

// Display names are those of the musician table. The first two rows are the
// given ones; the others follow the character's genre: metal and hard rock
// idle and sing metal and play metal guitar, punk, emo and grunge sing and
// play punk, urban genres flourish hip-hop, electronic ones electro, country,
// blues and ballads country (with the Texan excitement), jazz sings jazz;
// metal fans get excited with a headspin, urban and electronic ones with a
// floorspin;
// women idle waiting and are carried like cats, men idle generic and are
// carried like dogs.
const MusicianLook kLooks[MusicianLooks::kRowCount] = {
    {"Tiny Huge", "_001_big.tex", "idle_generic", "idle_hiphop", "scruffed_dog", "excited_generic",
     "singer_pop", "pop", "_001"},
    {"Cherry Banshee", "_006_big.tex", "idle_waiting", "idle_metal", "scruffed_cat", "excited_generic",
     "singer_pop", "metal", "_006"},
    {"Fugu Tetsuo", "_007_big.tex", "idle_generic", "idle_metal", "scruffed_dog", "excited_generic",
     "singer_metal", "metal", "_007"},
    {"Jean-Pierre St.Woof", "_008_big.tex", "idle_generic", "idle_electro", "scruffed_dog", "floorspin",
     "singer_electro", "pop", "_008"},
    {"Mimi Shriek", "_013_big.tex", "idle_waiting", "idle_", "scruffed_cat", "excited_generic", "singer_pop",
     "pop", "_013"},
    {"Goliath Hairjaw", "_019_big.tex", "idle_generic", "idle_metal", "scruffed_dog", "headspin",
     "singer_metal", "metal", "_019"},
    {"Zeke Zodiac", "_024_big.tex", "idle_generic", "idle_metal", "scruffed_dog", "headspin", "singer_metal",
     "metal", "_024"},
    {"Saturn Cat", "_025_big.tex", "idle_waiting", "idle_electro", "scruffed_cat", "floorspin",
     "singer_electro", "pop", "_025"},
    {"Spaceface Face-Face", "_027_big.tex", "idle_generic", "idle_electro", "scruffed_dog", "floorspin",
     "singer_electro", "pop", "_027"},
    {"Cookie Tempura", "_029_big.tex", "idle_waiting", "idle_electro", "scruffed_cat", "floorspin",
     "singer_electro", "pop", "_029"},
    {"Cass Single", "_030_big.tex", "idle_generic", "idle_hiphop", "scruffed_dog", "floorspin", "singer_pop",
     "pop", "_030"},
    {"Con Kwest", "_033_big.tex", "idle_generic", "idle_hiphop", "scruffed_dog", "floorspin", "singer_pop",
     "pop", "_033"},
    {"DJ Flirtbot", "_038_big.tex", "idle_waiting", "idle_electro", "scruffed_cat", "floorspin",
     "singer_electro", "pop", "_038"},
    {"Edgar Lewd", "_043_big.tex", "idle_generic", "idle_metal", "scruffed_dog", "excited_generic",
     "singer_punk", "punk", "_043"},
    {"Buster T. Trendworthy", "_048_big.tex", "idle_generic", "idle_electro", "scruffed_dog", "floorspin",
     "singer_electro", "pop", "_048"},
    {"Harriet Blaze", "_052_big.tex", "idle_waiting", "idle_", "scruffed_cat", "excited_generic",
     "singer_pop", "pop", "_052"},
    {"Fingers McTango", "_054_big.tex", "idle_generic", "idle_", "scruffed_dog", "excited_generic",
     "singer_jazz", "pop", "_054"},
    {"Tracey Sparrow", "_055_big.tex", "idle_waiting", "idle_metal", "scruffed_cat", "headspin",
     "singer_metal", "metal", "_055"},
    {"Goldy $ilver", "_060_big.tex", "idle_waiting", "idle_hiphop", "scruffed_cat", "floorspin", "singer_pop",
     "pop", "_060"},
    {"Hope Littlemore", "_061_big.tex", "idle_waiting", "idle_", "scruffed_cat", "excited_generic",
     "singer_pop", "pop", "_061"},
    {"Plasma Scream", "_062_big.tex", "idle_waiting", "idle_metal", "scruffed_cat", "headspin",
     "singer_metal", "metal", "_062"},
    {"Doobie Bowser MC", "_063_big.tex", "idle_generic", "idle_hiphop", "scruffed_dog", "floorspin",
     "singer_pop", "pop", "_063"},
    {"Hunter Braintree", "_064_big.tex", "idle_generic", "idle_metal", "scruffed_dog", "headspin",
     "singer_metal", "metal", "_064"},
    {"Senator Slap 'n' Pluck", "_065_big.tex", "idle_generic", "idle_country", "scruffed_dog",
     "excited_texan", "singer_country", "pop", "_065"},
    {"Kiki Steelcap", "_074_big.tex", "idle_waiting", "idle_metal", "scruffed_cat", "excited_generic",
     "singer_metal", "metal", "_074"},
    {"Tiffany Twang", "_085_big.tex", "idle_waiting", "idle_country", "scruffed_cat", "excited_texan",
     "singer_country", "pop", "_085"},
    {"Melanie Cholia", "_086_big.tex", "idle_waiting", "idle_metal", "scruffed_cat", "excited_generic",
     "singer_punk", "punk", "_086"},
    {"Inga Guttsinga", "_090_big.tex", "idle_waiting", "idle_electro", "scruffed_cat", "floorspin",
     "singer_electro", "pop", "_090"},
    {"Wendy Wah", "_096_big.tex", "idle_waiting", "idle_electro", "scruffed_cat", "floorspin",
     "singer_electro", "pop", "_096"},
    {"Larry Truckmouth", "_097_big.tex", "idle_generic", "idle_metal", "scruffed_dog", "headspin",
     "singer_metal", "metal", "_097"},
    {"Hemlock Newheart", "_100_big.tex", "idle_generic", "idle_metal", "scruffed_dog", "excited_generic",
     "singer_punk", "punk", "_100"},
    {"T-Bone Rambone", "_103_big.tex", "idle_generic", "idle_", "scruffed_dog", "excited_generic",
     "singer_pop", "pop", "_103"},
    {"Fumi Gato", "_104_big.tex", "idle_waiting", "idle_", "scruffed_cat", "excited_generic", "singer_pop",
     "pop", "_104"},
    {"Fax Feedback", "_106_big.tex", "idle_generic", "idle_electro", "scruffed_dog", "floorspin",
     "singer_electro", "pop", "_106"},
    {"Papa Brandnewbag", "_108_big.tex", "idle_generic", "idle_hiphop", "scruffed_dog", "floorspin",
     "singer_pop", "pop", "_108"},
    {"Tyler Tightslacks", "_111_big.tex", "idle_generic", "idle_metal", "scruffed_dog", "excited_generic",
     "singer_metal", "metal", "_111"},
    {"Yen Frangipani", "_114_big.tex", "idle_waiting", "idle_", "scruffed_cat", "excited_generic",
     "singer_pop", "pop", "_114"},
    {"Nora Dust", "_120_big.tex", "idle_waiting", "idle_", "scruffed_cat", "excited_generic", "singer_jazz",
     "pop", "_120"},
    {"Vlad the Inhaler", "_122_big.tex", "idle_generic", "idle_metal", "scruffed_dog", "excited_generic",
     "singer_punk", "punk", "_122"},
    {"Funky Funkenstein", "_123_big.tex", "idle_generic", "idle_hiphop", "scruffed_dog", "floorspin",
     "singer_pop", "pop", "_123"},
    {"Tootin' Carmen", "_124_big.tex", "idle_waiting", "idle_", "scruffed_cat", "excited_generic",
     "singer_jazz", "pop", "_124"},
    {"One-eyed Willie", "_125_big.tex", "idle_generic", "idle_electro", "scruffed_dog", "floorspin",
     "singer_electro", "pop", "_125"},
    {"Boney N", "_126_big.tex", "idle_waiting", "idle_metal", "scruffed_cat", "headspin", "singer_metal",
     "metal", "_126"},
    {"Yeti Vedder", "_128_big.tex", "idle_generic", "idle_metal", "scruffed_dog", "excited_generic",
     "singer_punk", "punk", "_128"},
    {"Jolene Jay", "_130_big.tex", "idle_waiting", "idle_country", "scruffed_cat", "excited_texan",
     "singer_country", "pop", "_130"},
    {"Sweepy Brushtail", "_131_big.tex", "idle_waiting", "idle_metal", "scruffed_cat", "excited_generic",
     "singer_metal", "metal", "_131"},
    {"Sticky Wilkins", "_132_big.tex", "idle_generic", "idle_metal", "scruffed_dog", "excited_generic",
     "singer_punk", "punk", "_132"},
    {"Screechy Diva", "_133_big.tex", "idle_waiting", "idle_", "scruffed_cat", "excited_generic",
     "singer_pop", "pop", "_133"},
    {"Trashy Wortleberry", "_134_big.tex", "idle_generic", "idle_metal", "scruffed_dog", "headspin",
     "singer_metal", "metal", "_134"},
    {"Amber Velvets", "_136_big.tex", "idle_waiting", "idle_", "scruffed_cat", "excited_generic",
     "singer_pop", "pop", "_136"},
};

}  // namespace

// Scans the rows from the top and compares whole ids, so the text must match exactly, underscore
// and leading zeros included. Find("_007") passes "_001" and "_006" and returns the third row,
// while Find("_002") runs through the table and gives null. If two rows shared an id, the upper
// one would win.
const MusicianLook* MusicianLooks::Find(const std::string& spriteId) {
    // The loop variable has to be a reference, since its address is returned; a copy would be gone
    // after the loop.
    for (const MusicianLook& look : kLooks) {
        // This comparison needs a real string in every row. If kRowCount were raised without
        // adding rows, the extra ones would hold null pointers, and comparing with those is
        // undefined.
        if (spriteId == look.spriteId) return &look;
    }
    // Null is the normal answer for an id without a row, so callers test for it before reading a
    // look.
    return nullptr;
}

// The index is the position in the table, not the number in the sprite id: Row(2) is the "_007"
// row. It is used unchecked, so callers keep it from 0 to kRowCount - 1, that is 0 to 49.
const MusicianLook& MusicianLooks::Row(int index) {
    return kLooks[index];
}

// Returns the one slot of a sprite id, creating it on the first call. The map is allocated once
// and never deleted, so slots outlive static destruction at exit, and each slot has its own heap
// block, so adding other ids leaves its address alone. No lock is taken, so calls must not overlap
// between threads.
MusicianTextureSlot& MusicianTextureSlot::ForSprite(const std::string& spriteId) {
    // Handles keep raw pointers to slots: they must never move or die.
    static auto* slots = new std::map<std::string, std::unique_ptr<MusicianTextureSlot>>;
    // For a new id, operator[] inserts an empty pointer and returns a reference to it. The
    // reference matters: the assignment below then fills the map entry itself, without a second
    // lookup.
    std::unique_ptr<MusicianTextureSlot>& slot = (*slots)[spriteId];
    // An empty pointer means the id has not been asked for before. Later calls skip the block and
    // get the same slot back.
    if (!slot) {
        slot = std::make_unique<MusicianTextureSlot>();
        slot->spriteId = spriteId;
        // An id without a table row still gets a slot, with look left null. That slot is kept as
        // well, so the table is not searched again for it, and users of a slot must check look
        // first.
        slot->look = MusicianLooks::Find(spriteId);
    }
    return *slot;
}

}  // namespace Tunemoor
