/*
 * Works out who is using each instrument, puts the unused ones on show in their current skin and
 * has the users redrawn through the room's dresser. UpdateInstrumentProps does this in a fixed
 * order: it gathers the users, sets the props, then dresses the members. The member lists come
 * from the room's model and slots, and an instrument counts as free when its list is empty.
 * OnPhaseFinished hides or restores the stands and runs the same update when work is done.
 */
#include "Source/Game/Scene/InstrumentProps.h"

#include <algorithm>
#include <cctype>

#include "Source/Game/Model/BandPhases.h"
#include "Source/Game/Scene/RoomGlow.h"
#include "Source/Game/Scene/StudioRoom.h"
#include "engine/render/SpriteFrameCache.h"

namespace Tunemoor {

namespace {

// Recorded activity indices of the practice activities.
enum PracticeIndex : int32_t {
    kPracticeGuitar = 8,
    kPracticeKeys = 9,
    kPracticeDrums = 10,
    kPracticeBass = 11,
    kPracticeHorns = 13,
    kPracticeDj = 14,
};

// Ties an instrument to the two ways a user is found: by a word in the activity name of a held
// place, or by a practice index. The word must be lower case, because only the activity name is
// lowered before the search.
struct PropUse {
    const char* word;
    int32_t practiceIndex;
};
constexpr PropUse kKeysUse{"keys", kPracticeKeys};
constexpr PropUse kDrumsUse{"drums", kPracticeDrums};
constexpr PropUse kGuitarUse{"guitar", kPracticeGuitar};
constexpr PropUse kBassUse{"bass", kPracticeBass};
constexpr PropUse kHornsUse{"horns", kPracticeHorns};
constexpr PropUse kDjUse{"dj", kPracticeDj};

constexpr char kMicNodes[][12] = {"mic", "mic_bass", "mic_guitar", "mic_horns", "mic_spare"};

// Replaces only the first "%s", and returns a pattern without one unchanged: "_PROP_drums_%s.png"
// with "gold" becomes "_PROP_drums_gold.png".
std::string Format(const char* pattern, const std::string& skin) {
    std::string out = pattern;
    const size_t at = out.find("%s");
    if (at != std::string::npos) out.replace(at, 2, skin);
    return out;
}

// An unset state counts as idle, so Dress falls back to its default for both.
uint32_t CurrentActivity(const MusicianHandle* member) {
    return member->stateCode == kRoleUnset ? kRoleIdle : member->stateCode;
}

}  // namespace

// Goes by the place a member holds in the room's slots, not by the member's own state code.
// Outside the two phases the list is empty, which makes UpdateInstrumentProps fall back to the
// practice index.
std::vector<MusicianHandle*> InstrumentProps::MembersAtInstrument(const char* word,
                                                                  MusicianHandle* excluded) const {
    std::vector<MusicianHandle*> out;
    const uint32_t phase = room_.GetModel().GetPhase();
    if (phase != kPhaseRecording && phase != kPhaseSolo) return out;
    for (MusicianHandle* member : room_.GetModel().GetBand()) {
        if (member == excluded) continue;
        const RoomLocation* held = room_.GetSlots().FindHeldLocation(member);
        if (held == nullptr) continue;
        std::string name = MusicianRoleFlags::NameOf(held->GetActivity());
        // The parameter is an unsigned char because std::tolower is undefined for negative values
        // other than EOF.
        std::transform(name.begin(), name.end(), name.begin(),
                       [](unsigned char c) { return std::tolower(c); });
        if (name.find(word) != std::string::npos) out.push_back(member);
    }
    return out;
}

// Unlike the two other searches, this one works in every phase, so practice is noticed whatever
// the band is doing.
std::vector<MusicianHandle*> InstrumentProps::MembersWithActivityIndex(int32_t index,
                                                                       MusicianHandle* excluded) const {
    std::vector<MusicianHandle*> out;
    for (MusicianHandle* member : room_.GetModel().GetBand())
        if (member != excluded && room_.GetModel().GetRecordedActivity(*member) == index)
            out.push_back(member);
    return out;
}

std::vector<MusicianHandle*> InstrumentProps::MembersWithActivity(uint32_t flags,
                                                                  MusicianHandle* excluded) const {
    std::vector<MusicianHandle*> out;
    const uint32_t phase = room_.GetModel().GetPhase();
    if (phase != kPhaseWriting && phase != kPhaseRecording && phase != kPhasePolishing && phase != kPhaseSolo)
        return out;
    for (MusicianHandle* member : room_.GetModel().GetBand())
        if (member != excluded && CurrentActivity(member) == flags) out.push_back(member);
    return out;
}

// Node and frame are both checked before anything is changed, so a missing frame leaves the old
// picture, animation and visibility as they were. With makeVisible false a hidden node gets its
// new frame but stays hidden. A null purchaseKey means no glow is added here.
bool InstrumentProps::ShowProp(const char* nodeId, const std::string& frameName, bool makeVisible,
                               bool stopAnimation, const char* purchaseKey, const char* glowFrame) {
    RoomSpriteNode* node = room_.FindNode(nodeId);
    Gantry::SmartPtr<Gantry::SpriteFrame> frame =
        Gantry::SpriteFrameCache::GetInstance().GetSpriteFrame(frameName.c_str());
    if (node == nullptr || !frame) return false;
    if (makeVisible) node->SetVisible(true);
    if (stopAnimation) node->SetAnimation(nullptr);
    node->SetSpriteFrame(frame.Get());
    if (purchaseKey != nullptr && room_.GetSlots().HasPurchasedItem(purchaseKey))
        AddPurchaseGlow(node, glowFrame);
    return true;
}

void InstrumentProps::SetNodeVisible(const char* nodeId, bool visible) {
    if (RoomSpriteNode* node = room_.FindNode(nodeId)) node->SetVisible(visible);
}

// The member's own activity wins; defaultActivity only serves a member whose state is idle or
// unset, such as one found through a held place or a practice index.
void InstrumentProps::Dress(MusicianHandle* member, uint32_t defaultActivity) {
    IMusicianDresser* dresser = room_.GetDresser();
    if (dresser == nullptr) return;
    const uint32_t activity = CurrentActivity(member);
    dresser->DressForActivity(member, activity != kRoleIdle ? activity : defaultActivity);
}

void InstrumentProps::UpdateInstrumentProps(MusicianHandle* excluded) {
    // The practice index is consulted only when nobody holds a place at the instrument, so the two
    // groups are never mixed in one list.
    auto users = [&](const PropUse& use) {
        std::vector<MusicianHandle*> at = MembersAtInstrument(use.word, excluded);
        return at.empty() ? MembersWithActivityIndex(use.practiceIndex, excluded) : at;
    };
    const std::vector<MusicianHandle*> keys = users(kKeysUse), drums = users(kDrumsUse),
                                       guitar = users(kGuitarUse), bass = users(kBassUse),
                                       horns = users(kHornsUse), dj = users(kDjUse);
    const std::vector<MusicianHandle*> writers = MembersWithActivity(kRoleWrite, excluded);
    const InstrumentSkinSet& skins = room_.GetSkins();

    // Only a free instrument is put on show here. For one in use,
    // MusicianAppearance::GetActivitySprite hides the "keys" node or the stand when it draws the
    // player.
    if (keys.empty())
        ShowProp("keys", Format("_PROP_keyboard_%s.png", skins.GetKeyboardSkin()), true, true, "keys_skin",
                 "keys_glow.png");
    const std::string drumsFrame = Format("_PROP_drums_%s.png", skins.GetDrumsSkin());
    if (drums.empty()) {
        // Stops the cymbal on a still frame; the same node is set playing "cymbals" when
        // GetActivitySprite draws a drummer.
        ShowProp("cymbal", "_PROP_drums_cymbal.0001.png", false, true, nullptr, nullptr);
        ShowProp("drums", drumsFrame, false, true, "drums_skin", "drums_glow.png");
    }
    if (guitar.empty())
        ShowProp("guitar_stand", Format("_PROP_guitar_%s_stand.png", skins.GetGuitarSkin()), true, true,
                 "guitar_skin", "guitar_glow.png");
    if (bass.empty())
        ShowProp("bass_stand", Format("_PROP_bass_%s_stand.png", skins.GetBassSkin()), true, true,
                 "bass_skin", "bass_glow.png");
    if (horns.empty())
        ShowProp("horns_stand", Format("_PROP_horns_%s_stand.png", skins.GetHornsSkin()), true, true,
                 "horns_skin", "horns_glow.png");
    const std::string decksFrame = Format("_PROP_dj_%s.png", skins.GetDjSkin());
    // The decks stay in the room whether or not they are played, so the same call is made again
    // after the DJs are dressed. Their running animation is left alone.
    if (dj.empty()) ShowProp("decks", decksFrame, true, false, "decks_skin", "dj_glow.png");

    const std::string micFrame = Format("mic_%s.png", skins.GetMicSkin());
    for (const char* id : kMicNodes) {
        // The microphones pass no purchase key, since their glow is made from the frame and not
        // from a separate glow picture. A true result also proves that the node exists, so the
        // second FindNode has something to find.
        if (ShowProp(id, micFrame, false, true, nullptr, nullptr) &&
            room_.GetSlots().HasPurchasedItem("mic_skin"))
            AddPurchaseGlowFromFrame(room_.FindNode(id));
    }
    SetNodeVisible("mic_spare", false);
    SetNodeVisible("cable_spare", false);

    for (MusicianHandle* m : keys) Dress(m, kRoleKeys);
    if (!drums.empty()) {
        // One kit: only its first player is drawn playing it.
        Dress(drums.front(), kRoleDrums);
        // The kit remains a room prop while it is played, so its frame is set after the drummer
        // has been dressed too.
        ShowProp("drums", drumsFrame, false, true, "drums_skin", "drums_glow.png");
    }
    for (MusicianHandle* m : guitar) Dress(m, kRoleGuitar);
    for (MusicianHandle* m : bass) Dress(m, kRoleBass);
    for (MusicianHandle* m : horns) Dress(m, kRoleHorns);
    for (MusicianHandle* m : dj) Dress(m, kRoleDj);
    if (!dj.empty()) ShowProp("decks", decksFrame, true, false, "decks_skin", "dj_glow.png");
    for (MusicianHandle* m : writers) Dress(m, kRoleWrite);
}

void InstrumentProps::OnPhaseFinished(uint32_t phase) {
    switch (phase) {
        // Once the recording places are assigned, the three stands are cleared away.
        case kPhaseAssignRecording:
            SetNodeVisible("guitar_stand", false);
            SetNodeVisible("bass_stand", false);
            SetNodeVisible("horns_stand", false);
            break;
        case kPhaseRecordingDone:
            // The stands come back before the update, because the update itself shows a stand only
            // when nobody is using that instrument.
            SetNodeVisible("guitar_stand", true);
            SetNodeVisible("bass_stand", true);
            SetNodeVisible("horns_stand", true);
            SetNodeVisible("mic_spare", false);
            SetNodeVisible("cable_spare", false);
            UpdateInstrumentProps(nullptr);
            break;
        case kPhaseWritingDone:
        case kPhasePolishingDone:
            UpdateInstrumentProps(nullptr);
            break;
        default:
            break;
    }
}

}  // namespace Tunemoor
