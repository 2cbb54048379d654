/*
 * Sets four power sprites round the place of each of seven instruments and shows those whose stat
 * has reached their level. CreatePowerProps fills the table, the indexes, the anchors and the
 * sprites, and must run first, because UpdatePowerProps indexes the sprites through what it
 * filled. UpdatePowerProps dresses each place with its own instrument's set, then, in the
 * recording phases and from kPhaseSolo on, dresses a place again for the band member who holds it.
 * The sprites belong to the place and the images to the instrument, so the last call for a place
 * decides what it shows.
 */
#include "Source/Game/Scene/PowerDecorations.h"

#include <cmath>
#include <iterator>

#include "Source/Game/Model/BandPhases.h"
#include "Source/Game/Scene/RoomGlow.h"
#include "Source/Game/Scene/StudioRoom.h"
#include "engine/core/math/MathUtil.h"

namespace Tunemoor {

namespace {

// One decoration: its frame, its offset from the instrument's place, a bias for the draw order,
// and the value that `stat` must reach before it shows.
struct PowerRow {
    uint32_t instrument;
    const char* stat;
    int slot;  // 1..4, the rows of an instrument in this order
    const char* frame;
    float offsetX, offsetY, zBias;
    int32_t level;
};

// Frame names are the sheet's own, misspellings included.
constexpr PowerRow kPowerRows[] = {
    {kRoleSinger, "mic_power", 1, "env_vocals_lvl1.png", -42, -10, 0, 2},
    {kRoleSinger, "mic_power", 2, "env_vocals_lvl2.png", -41, 11, 0, 3},
    {kRoleSinger, "mic_power", 3, "env_vocals_lvl3.png", -9, 6, 0, 4},
    {kRoleSinger, "mic_power", 4, "env_vocals_lvl4.png", 39, -98, -10, 5},
    {kRoleGuitar, "guitar_power", 1, "env_guitar_lvl1.png", -27, -12, 0, 2},
    {kRoleGuitar, "guitar_power", 2, "env_guitar_lvl2.png", 0, 0, 0, 3},
    {kRoleGuitar, "guitar_power", 3, "env_guitar_lvl3.png", 43, -92, 0, 4},
    {kRoleGuitar, "guitar_power", 4, "env_guitar_lvl_4.png", 40, -127, 36, 5},
    {kRoleDj, "decks_power", 1, "env_decks_lvl1.png", 46, -15, 16, 2},
    {kRoleDj, "decks_power", 2, "env_decks_lvl2.png", -14, -58, 60, 3},
    {kRoleDj, "decks_power", 3, "env_decks_lvl3.png", 81, -29, 0, 4},
    {kRoleDj, "decks_power", 4, "env_decks_lvl4.png", -55, -71, 0, 5},
    {kRoleDrums, "drums_power", 1, "env_drums_lvl1.png", -2, -50, 75, 2},
    {kRoleDrums, "drums_power", 2, "env_drums_lvl2.png", -73, -62, 65, 3},
    {kRoleDrums, "drums_power", 3, "env_drums_lvl3.png", 84, -72, 0, 4},
    {kRoleDrums, "drums_power", 4, "env_drums_lvl4.png", 0, -74, -75, 5},
    {kRoleKeys, "keys_power", 1, "env_keys_lvl1.png", 29, -20, 20, 2},
    {kRoleKeys, "keys_power", 2, "env_leys_lvl2.png", -31, -73, 75, 3},
    {kRoleKeys, "keys_power", 3, "env_keys_lvl3.png", 51, -34, 0, 4},
    {kRoleKeys, "keys_power", 4, "env_keys_lvl4.png", -14, -86, -40, 5},
    {kRoleHorns, "horns_power", 1, "env_horns_lvl1.png", 0, 0, 0, 2},
    {kRoleHorns, "horns_power", 2, "env_horns_lvl2.png", -23, -99, 0, 3},
    {kRoleHorns, "horns_power", 3, "env_horns_lvl3.png", 26, -51, 65, 4},
    {kRoleHorns, "horns_power", 4, "env_horns_lvl4.png", 62, -52, 52, 5},
    {kRoleBass, "bass_power", 1, "env_bass_lvl1.png", -42, -8, 0, 2},
    {kRoleBass, "bass_power", 2, "env_bass_lvl2.png", 40, -82, 0, 3},
    {kRoleBass, "bass_power", 3, "env_bass_lvl3.png", 85, -67, 0, 4},
    {kRoleBass, "bass_power", 4, "env_bass_lvl4.png", 70, -108, 45, 5},
};

// The position in this list is the index into anchors_ and sprites_, so reordering it changes what
// GetSprite returns for an index.
constexpr uint32_t kPowerInstruments[PowerDecorations::kInstruments] = {
    kRoleSinger, kRoleGuitar, kRoleDj, kRoleDrums, kRoleKeys, kRoleHorns, kRoleBass};
constexpr float kPowerGlowScale = 2.0f;
// A member's role without the practice and variant bits.
constexpr uint32_t kLowRoleBits = 0x3FF;

}  // namespace

int PowerDecorations::IndexOf(uint32_t flag) const {
    auto it = index_.find(flag);
    return it != index_.end() ? it->second : -1;
}

void PowerDecorations::CreatePowerProps() {
    table_.clear();
    auto entryOf = [](const PowerRow& row) {
        return PowerImageEntry{row.frame, row.offsetX, row.offsetY, row.zBias, row.stat, row.level};
    };
    // Four rows per instrument, slots 1 to 4 in order.
    for (size_t r = 0; r + 3 < std::size(kPowerRows); r += InstrumentPowerImages::kEntryCount) {
        // The step is four rows: r 0 gives the singer's rows, r 4 the guitar's. The slot number in
        // a row is not read here, so the rows themselves must stand in slot order.
        const PowerRow* rows = &kPowerRows[r];
        table_.insert_or_assign(rows[0].instrument,
                                InstrumentPowerImages(rows[0].instrument, entryOf(rows[0]), entryOf(rows[1]),
                                                      entryOf(rows[2]), entryOf(rows[3])));
    }
    for (int i = 0; i < kInstruments; ++i) {
        // Must be filled before the update at the end, which finds the sprites through it.
        index_[kPowerInstruments[i]] = i;
        // A room without a place for the instrument keeps its decorations hidden.
        const LocationList* list = room_.GetSlots().FindActivityList(kPowerInstruments[i]);
        // Reset first, so that a place known from an earlier call does not remain when the room
        // has none now.
        anchors_[i] = Anchor();
        if (list != nullptr && !list->empty())
            anchors_[i] = {static_cast<float>(list->front()->x), static_cast<float>(list->front()->y), true};
    }
    for (int slot = 0; slot < static_cast<int>(InstrumentPowerImages::kEntryCount); ++slot) {
        for (int i = 0; i < kInstruments; ++i) {
            sprites_[i][slot] = new SpriteNode();
            // Hidden here because UpdatePowerPropsAt returns early for an unknown anchor and would
            // never touch the sprite.
            if (!anchors_[i].known) sprites_[i][slot]->SetVisible(false);
            room_.GetRoot()->AddChild(sprites_[i][slot].Get(), 0, SceneNode::kNoTag);
        }
    }
    UpdatePowerProps();
}

// placeFlag chooses the sprites and the anchor; tableFlag chooses the frames, offsets, stats and
// levels. With the drums as place and the guitar as table, the drums' four sprites take the guitar
// frames and follow guitar_power.
void PowerDecorations::UpdatePowerPropsAt(uint32_t placeFlag, uint32_t tableFlag) {
    auto set = table_.find(tableFlag);
    const int i = IndexOf(placeFlag);
    // The first sprite stands for all four, which are created together; before that the call does
    // nothing.
    if (set == table_.end() || i < 0 || !sprites_[i][0]) return;
    const Anchor& anchor = anchors_[i];
    if (!anchor.known) return;
    SceneNode* root = room_.GetRoot();
    for (int slot = 0; slot < static_cast<int>(InstrumentPowerImages::kEntryCount); ++slot) {
        SpriteNode* sprite = sprites_[i][slot].Get();
        const PowerImageEntry& entry = set->second.GetEntry(static_cast<size_t>(slot));
        const Gantry::Vector2 position{anchor.x + entry.x, anchor.y + entry.y};
        // The draw order follows the height on screen plus the row's bias. The fourth guitar row
        // at an anchor of (500, 300) lies at (540, 173) and, with its bias of 36, gets order 209.
        root->ReorderChild(sprite, Gantry::TruncToInt32(position.y + entry.depth));
        sprite->SetPosition(position);
        sprite->SetSpriteFrameByName(entry.image.c_str());
        const int32_t value = room_.GetModel().GetStat(entry.statistic);
        const RoomSlots& slots = room_.GetSlots();
        // Asked before SetVisible below changes the answer: a sprite that already shows gets no
        // new glow.
        if (!sprite->IsVisible() && slots.HasPurchasedItem(entry.statistic)) {
            std::string glowFrame = entry.image;
            // "env_drums_lvl1.png" becomes "env_drums_lvl1_glo.png"; a name without ".png" is
            // looked up unchanged.
            const size_t png = glowFrame.find(".png");
            if (png != std::string::npos) glowFrame.replace(png, 4, "_glo.png");
            Gantry::SmartPtr<SpriteNode> glow = MakeGlowSprite(sprite, glowFrame.c_str(), kPowerGlowScale);
            // Without a glow frame the sprite still appears, just without the pulse.
            if (glow) {
                sprite->AddChild(glow.Get(), kGlowZ, kPurchaseGlowTag);
                RunPurchasePulse(glow.Get());
            }
        }
        // Upgrades add up: a stat of 3 shows the rows of level 2 and 3 and hides those of level 4
        // and 5.
        sprite->SetVisible(value >= entry.level);
    }
}

void PowerDecorations::UpdatePowerProps() {
    const uint32_t phase = room_.GetModel().GetPhase();
    // Never -1 once CreatePowerProps has run, so it can index sprites_ without a test below.
    const int mic = IndexOf(kRoleSinger);
    if (phase >= kPhaseAssignWriters && phase <= kPhaseWritingDone) {
        // No microphone decorations from assigning writers to the end of writing.
        for (int slot = 0; slot < static_cast<int>(InstrumentPowerImages::kEntryCount); ++slot)
            if (sprites_[mic][slot]) sprites_[mic][slot]->SetVisible(false);
    } else {
        // Also brings the microphone's decorations back after the writing phases, since it sets
        // visibility from the stat again.
        UpdatePowerPropsAt(kRoleSinger, kRoleSinger);
    }
    // The singer is left out because the branch above has dealt with the microphone.
    for (uint32_t flag : {kRoleGuitar, kRoleDj, kRoleDrums, kRoleKeys, kRoleHorns, kRoleBass})
        UpdatePowerPropsAt(flag, flag);
    // Has to follow the plain pass, which would otherwise overwrite these sets. Once these phases
    // are over, the plain pass alone puts each place's own frames, positions and visibility back.
    if ((phase >= kPhaseAssignRecording && phase <= kPhaseRecordingDone) || phase >= kPhaseSolo) {
        for (MusicianHandle* member : room_.GetModel().GetBand()) {
            // An unset role counts as no role at all, so that none of its bits can pass the mask
            // as an instrument.
            const uint32_t state = member->stateCode == kRoleUnset ? 0 : member->stateCode;
            uint32_t role = state & kLowRoleBits;
            if (role == kRoleRapper) role = kRoleSinger;  // the rapper uses the microphone
            if (role == 0) continue;
            const RoomLocation* held = room_.GetSlots().FindHeldLocation(member);
            // A member without a place has nothing to decorate.
            if (held == nullptr) continue;
            // A place or role without decorations needs no test here: UpdatePowerPropsAt finds no
            // index or no table entry and returns.
            const uint32_t place = held->GetActivity();
            // A player's own instrument's decorations go round the place he took.
            if (place != role) UpdatePowerPropsAt(place, role);
        }
    }
}

}  // namespace Tunemoor
