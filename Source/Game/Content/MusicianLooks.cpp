#include "Source/Game/Content/MusicianLooks.h"

#include <map>
#include <memory>

namespace Tunemoor {

namespace {

// Display names are those of the musician table; the animations follow each
// character's genre (and gender for idling and being carried).
const MusicianLook kLooks[MusicianLooks::kRowCount] = {
    {"Tiny Huge", "_001_big.tex", "idle_generic", "idle_hiphop", "scruffed_dog", "excited_generic", "singer_pop", "pop", "_001"},  // Urban, M
    {"Cherry Banshee", "_006_big.tex", "idle_waiting", "idle_metal", "scruffed_cat", "excited_generic", "singer_pop", "metal", "_006"},  // JPop, F
    {"Fugu Tetsuo", "_007_big.tex", "idle_generic", "idle_metal", "scruffed_dog", "excited_generic", "singer_metal", "metal", "_007"},  // Rock, M
    {"Jean-Pierre St.Woof", "_008_big.tex", "idle_generic", "idle_electro", "scruffed_dog", "floorspin", "singer_electro", "pop", "_008"},  // Electronica, M
    {"Mimi Shriek", "_013_big.tex", "idle_waiting", "idle_", "scruffed_cat", "excited_generic", "singer_pop", "pop", "_013"},  // Pop, F
    {"Goliath Hairjaw", "_019_big.tex", "idle_generic", "idle_metal", "scruffed_dog", "headspin", "singer_metal", "metal", "_019"},  // Metal, M
    {"Zeke Zodiac", "_024_big.tex", "idle_generic", "idle_metal", "scruffed_dog", "headspin", "singer_metal", "metal", "_024"},  // Metal, M
    {"Saturn Cat", "_025_big.tex", "idle_waiting", "idle_electro", "scruffed_cat", "floorspin", "singer_electro", "pop", "_025"},  // Dance, F
    {"Spaceface Face-Face", "_027_big.tex", "idle_generic", "idle_electro", "scruffed_dog", "floorspin", "singer_electro", "pop", "_027"},  // Techno, M
    {"Cookie Tempura", "_029_big.tex", "idle_waiting", "idle_electro", "scruffed_cat", "floorspin", "singer_electro", "pop", "_029"},  // Drum and Bass, F
    {"Cass Single", "_030_big.tex", "idle_generic", "idle_hiphop", "scruffed_dog", "floorspin", "singer_pop", "pop", "_030"},  // Dub, M
    {"Con Kwest", "_033_big.tex", "idle_generic", "idle_hiphop", "scruffed_dog", "floorspin", "singer_pop", "pop", "_033"},  // Hip Hop, M
    {"DJ Flirtbot", "_038_big.tex", "idle_waiting", "idle_electro", "scruffed_cat", "floorspin", "singer_electro", "pop", "_038"},  // Trip Hop, F
    {"Edgar Lewd", "_043_big.tex", "idle_generic", "idle_metal", "scruffed_dog", "excited_generic", "singer_punk", "punk", "_043"},  // Punk, M
    {"Buster T. Trendworthy", "_048_big.tex", "idle_generic", "idle_electro", "scruffed_dog", "floorspin", "singer_electro", "pop", "_048"},  // Trip Hop, M
    {"Harriet Blaze", "_052_big.tex", "idle_waiting", "idle_", "scruffed_cat", "excited_generic", "singer_pop", "pop", "_052"},  // Soft Rock, F
    {"Fingers McTango", "_054_big.tex", "idle_generic", "idle_", "scruffed_dog", "excited_generic", "singer_jazz", "pop", "_054"},  // Jazz, M
    {"Tracey Sparrow", "_055_big.tex", "idle_waiting", "idle_metal", "scruffed_cat", "headspin", "singer_metal", "metal", "_055"},  // Death Metal, F
    {"Goldy $ilver", "_060_big.tex", "idle_waiting", "idle_hiphop", "scruffed_cat", "floorspin", "singer_pop", "pop", "_060"},  // RnB, F
    {"Hope Littlemore", "_061_big.tex", "idle_waiting", "idle_", "scruffed_cat", "excited_generic", "singer_pop", "pop", "_061"},  // Pop, F
    {"Plasma Scream", "_062_big.tex", "idle_waiting", "idle_metal", "scruffed_cat", "headspin", "singer_metal", "metal", "_062"},  // Speed Metal, F
    {"Doobie Bowser MC", "_063_big.tex", "idle_generic", "idle_hiphop", "scruffed_dog", "floorspin", "singer_pop", "pop", "_063"},  // Reggae, M
    {"Hunter Braintree", "_064_big.tex", "idle_generic", "idle_metal", "scruffed_dog", "headspin", "singer_metal", "metal", "_064"},  // Death Metal, M
    {"Senator Slap 'n' Pluck", "_065_big.tex", "idle_generic", "idle_country", "scruffed_dog", "excited_texan", "singer_country", "pop", "_065"},  // Blues, M
    {"Kiki Steelcap", "_074_big.tex", "idle_waiting", "idle_metal", "scruffed_cat", "excited_generic", "singer_metal", "metal", "_074"},  // Stadium Rock, F
    {"Tiffany Twang", "_085_big.tex", "idle_waiting", "idle_country", "scruffed_cat", "excited_texan", "singer_country", "pop", "_085"},  // Country, F
    {"Melanie Cholia", "_086_big.tex", "idle_waiting", "idle_metal", "scruffed_cat", "excited_generic", "singer_punk", "punk", "_086"},  // Emo, F
    {"Inga Guttsinga", "_090_big.tex", "idle_waiting", "idle_electro", "scruffed_cat", "floorspin", "singer_electro", "pop", "_090"},  // Dance, F
    {"Wendy Wah", "_096_big.tex", "idle_waiting", "idle_electro", "scruffed_cat", "floorspin", "singer_electro", "pop", "_096"},  // Electro Pop, F
    {"Larry Truckmouth", "_097_big.tex", "idle_generic", "idle_metal", "scruffed_dog", "headspin", "singer_metal", "metal", "_097"},  // Alt Metal, M
    {"Hemlock Newheart", "_100_big.tex", "idle_generic", "idle_metal", "scruffed_dog", "excited_generic", "singer_punk", "punk", "_100"},  // Emo, M
    {"T-Bone Rambone", "_103_big.tex", "idle_generic", "idle_", "scruffed_dog", "excited_generic", "singer_pop", "pop", "_103"},  // Brit Pop, M
    {"Fumi Gato", "_104_big.tex", "idle_waiting", "idle_", "scruffed_cat", "excited_generic", "singer_pop", "pop", "_104"},  // JPop, F
    {"Fax Feedback", "_106_big.tex", "idle_generic", "idle_electro", "scruffed_dog", "floorspin", "singer_electro", "pop", "_106"},  // Dub Step, M
    {"Papa Brandnewbag", "_108_big.tex", "idle_generic", "idle_hiphop", "scruffed_dog", "floorspin", "singer_pop", "pop", "_108"},  // Funk, M
    {"Tyler Tightslacks", "_111_big.tex", "idle_generic", "idle_metal", "scruffed_dog", "excited_generic", "singer_metal", "metal", "_111"},  // Glam Rock, M
    {"Yen Frangipani", "_114_big.tex", "idle_waiting", "idle_", "scruffed_cat", "excited_generic", "singer_pop", "pop", "_114"},  // Pop, F
    {"Nora Dust", "_120_big.tex", "idle_waiting", "idle_", "scruffed_cat", "excited_generic", "singer_jazz", "pop", "_120"},  // Jazz, F
    {"Vlad the Inhaler", "_122_big.tex", "idle_generic", "idle_metal", "scruffed_dog", "excited_generic", "singer_punk", "punk", "_122"},  // Emo, M
    {"Funky Funkenstein", "_123_big.tex", "idle_generic", "idle_hiphop", "scruffed_dog", "floorspin", "singer_pop", "pop", "_123"},  // Funk, M
    {"Tootin' Carmen", "_124_big.tex", "idle_waiting", "idle_", "scruffed_cat", "excited_generic", "singer_jazz", "pop", "_124"},  // Jazz, F
    {"One-eyed Willie", "_125_big.tex", "idle_generic", "idle_electro", "scruffed_dog", "floorspin", "singer_electro", "pop", "_125"},  // Electro Pop, M
    {"Boney N", "_126_big.tex", "idle_waiting", "idle_metal", "scruffed_cat", "headspin", "singer_metal", "metal", "_126"},  // Death Metal, F
    {"Yeti Vedder", "_128_big.tex", "idle_generic", "idle_metal", "scruffed_dog", "excited_generic", "singer_punk", "punk", "_128"},  // Grunge, M
    {"Jolene Jay", "_130_big.tex", "idle_waiting", "idle_country", "scruffed_cat", "excited_texan", "singer_country", "pop", "_130"},  // Ballad, F
    {"Sweepy Brushtail", "_131_big.tex", "idle_waiting", "idle_metal", "scruffed_cat", "excited_generic", "singer_metal", "metal", "_131"},  // Stadium Rock, F
    {"Sticky Wilkins", "_132_big.tex", "idle_generic", "idle_metal", "scruffed_dog", "excited_generic", "singer_punk", "punk", "_132"},  // Punk, M
    {"Screechy Diva", "_133_big.tex", "idle_waiting", "idle_", "scruffed_cat", "excited_generic", "singer_pop", "pop", "_133"},  // Soft Rock, F
    {"Trashy Wortleberry", "_134_big.tex", "idle_generic", "idle_metal", "scruffed_dog", "headspin", "singer_metal", "metal", "_134"},  // Metal, M
    {"Amber Velvets", "_136_big.tex", "idle_waiting", "idle_", "scruffed_cat", "excited_generic", "singer_pop", "pop", "_136"},  // Pop, F
};

}  // namespace

const MusicianLook* MusicianLooks::Find(const std::string& spriteId) {
    for (const MusicianLook& look : kLooks) {
        if (spriteId == look.spriteId) return &look;
    }
    return nullptr;
}

const MusicianLook& MusicianLooks::Row(int index) { return kLooks[index]; }

MusicianTextureSlot& MusicianTextureSlot::ForSprite(const std::string& spriteId) {
    // Handles keep raw pointers to slots: they must never move or die.
    static auto* slots = new std::map<std::string, std::unique_ptr<MusicianTextureSlot>>;
    std::unique_ptr<MusicianTextureSlot>& slot = (*slots)[spriteId];
    if (!slot) {
        slot = std::make_unique<MusicianTextureSlot>();
        slot->spriteId = spriteId;
        slot->look = MusicianLooks::Find(spriteId);
    }
    return *slot;
}

}  // namespace Tunemoor
