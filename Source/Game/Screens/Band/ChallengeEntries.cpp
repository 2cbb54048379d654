/*
 * Builds the entries of the solo panel's two pickers by cloning a prototype component per entry,
 * and shows the details of the one picked. Strings tie the parts together: a card carries its
 * member's name in its comment property and its badge child carries the frame name, and later
 * lookups read both back. BuildPickers has to come before RefreshSoloLevels, which finds the solo
 * options by the ids given there. Solo options are addressed by table index, musicians by name.
 */
#include "Source/Game/Screens/Band/ChallengeEntries.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "Source/Game/Model/BandModel.h"
#include "Source/Game/Model/MusicianHandle.h"
#include "Source/Game/Scene/MusicianAppearance.h"
#include "Source/Game/Screens/Band/ChallengeParts.h"
#include "Source/Game/Screens/Common/PopupSteps.h"
#include "Source/Game/Screens/Common/RequiredComponent.h"
#include "Source/Game/UI/ComponentEnergyBar.h"
#include "Source/Game/UI/ComponentVEKList.h"
#include "engine/ui/Component.h"
#include "engine/ui/UIManager.h"
#include "engine/ui/components/ComponentTexture.h"
#include "engine/ui/components/ComponentVisual.h"

namespace Tunemoor {

namespace {

constexpr const char* kChallengeMusicianPrototype = "ChallengeScreen@MusicianOptionPrototype";
constexpr const char* kChallengeSoloPrototype = "ChallengeScreen@SoloOptionPrototype";

// The row order is a contract: row i goes with label .Att_i, with entry i of the levels in
// ShowMusician and with key i of levelByOption_. Reordering the rows alone would show one
// attribute's level under another.
const ChallengeEntries::SoloOption kChallengeSoloTable[ChallengeEntries::kSoloOptions] = {
    {"lyrics", "LYRICS SOLO", "lyrics_solo", {254, 77, 200, 255}, "icon_lyrics.png", {177, 53, 140, 255}},
    {"creativity",
     "CREATIVITY SOLO",
     "creativity_solo",
     {38, 250, 227, 255},
     "icon_creativity.png",
     {26, 175, 158, 255}},
    {"melody", "MELODY SOLO", "melody_solo", {121, 250, 39, 255}, "icon_melody.png", {84, 175, 27, 255}},
    {"rhythm", "RHYTHM SOLO", "rhythm_solo", {17, 46, 245, 255}, "icon_rhythm.png", {11, 32, 171, 255}},
    {"polish", "POLISH SOLO", "polish_solo", {215, 254, 84, 255}, "icon_polish.png", {150, 177, 58, 255}},
};

struct ChallengeBadge {
    uint32_t role;
    const char* frame;
};
// Role words are matched whole, not bit by bit, so each allowed combination has its own row. 0x20
// and 0x20020 share a frame, but 0x40020 has no row and gets no badge, which also keeps such a
// member out of the picker.
constexpr ChallengeBadge kChallengeBadges[] = {
    {0x2, "badge_singer.png"},     {0x20002, "badge_singer.png"}, {0x40002, "badge_singer.png"},
    {0x4, "badge_guitar.png"},     {0x20004, "badge_guitar.png"}, {0x40004, "badge_guitar.png"},
    {0x8, "badge_dj.png"},         {0x10, "badge_drums.png"},     {0x20, "badge_keys.png"},
    {0x20020, "badge_keys.png"},   {0x40, "badge_horns.png"},     {0x20040, "badge_horns.png"},
    {0x40040, "badge_horns.png"},  {0x80, "badge_rapper.png"},    {0x20080, "badge_rapper.png"},
    {0x40080, "badge_rapper.png"}, {0x100, "badge_bass.png"},
};

constexpr const char* kChallengeTextLevel = "LEVEL";
const Gantry::Colour kChallengeWhite{255, 255, 255, 255};
// Alpha 80 of 255 leaves a label that is not picked at about 31 percent.
const Gantry::Colour kChallengeDimLabel{255, 255, 255, 80};
const Gantry::Colour kChallengeOptionBox{182, 119, 76, 255};

std::string ChallengeTranslate(const char* key) {
    ITextLookup* texts = BandModel::GetInstance()->GetSeams().texts;
    return texts != nullptr ? texts->Translate(key) : std::string(key);
}

std::string ChallengeCommentOf(Gantry::Component* c) {
    auto* comment = c != nullptr ? c->FindProperty<Gantry::AsciiString>("comment") : nullptr;
    return comment != nullptr ? std::string(comment->GetValue().CStr()) : std::string();
}

Gantry::Component* ChallengePrototype(const char* path) {
    return Gantry::UIManager::GetInstance().FindComponent(path);
}

}  // namespace

const ChallengeEntries::SoloOption& ChallengeEntries::Option(int32_t index) {
    return kChallengeSoloTable[std::clamp(index, 0, kSoloOptions - 1)];
}

const char* ChallengeEntries::BadgeFor(uint32_t roleWord) {
    for (const ChallengeBadge& badge : kChallengeBadges)
        if (badge.role == roleWord) return badge.frame;
    return nullptr;
}

void ChallengeEntries::BuildPickers() {
    Gantry::Component* musicianPrototype = ChallengePrototype(kChallengeMusicianPrototype);
    Gantry::Component* soloPrototype = ChallengePrototype(kChallengeSoloPrototype);
    // The prototypes stay disabled as templates, so each clone is enabled on its own.
    if (musicianPrototype != nullptr) musicianPrototype->SetEnabled(false);
    if (soloPrototype != nullptr) soloPrototype->SetEnabled(false);
    if (ComponentVEKList* list = ChallengeParts::ListOf(ChallengeParts::MusicianPicker)) list->Clear(true);
    ComponentVEKList* solos = ChallengeParts::ListOf(ChallengeParts::SoloPicker);
    // Returns before the clear, so a picker whose prototype is missing keeps the entries it has.
    if (solos == nullptr || soloPrototype == nullptr) return;
    solos->Clear(true);
    for (const SoloOption& option : kChallengeSoloTable) {
        Gantry::Component* clone = soloPrototype->Clone();
        // RefreshSoloLevels searches for this id later: melody is found as .melody under the
        // picker.
        clone->SetId(option.id);
        clone->SetEnabled(true);
        solos->AddChild(clone, -1);
        clone->FinishLoading();
        // AddChild puts the clone in the component tree, while AddItem enters it in the list that
        // is indexed. The loop therefore makes the table order the list order.
        if (auto* item = dynamic_cast<Gantry::ComponentVisual*>(clone)) solos->AddItem(item);
        Gantry::Component* type = ChallengeParts::Child(clone, ".Type");
        if (type != nullptr)
            type->SetProperty<Gantry::AsciiString>("text", Gantry::AsciiString(option.label));
        ChallengeParts::SetColour(type, option.colour);
    }
    solos->LayoutItems();
    solos->ScrollToItem(0, false, true);
}

int32_t ChallengeEntries::FillMusicians(const MusicianHandle* current,
                                        const std::set<MusicianHandle*>& soloed) {
    // Emptied before the early return, so even with no picker MusicianFor cannot hand out a member
    // from an earlier fill.
    musicianByName_.clear();
    optionByName_.clear();
    ComponentVEKList* picker = ChallengeParts::ListOf(ChallengeParts::MusicianPicker);
    Gantry::Component* prototype = ChallengePrototype(kChallengeMusicianPrototype);
    int32_t selected = 0;
    if (picker == nullptr || prototype == nullptr) return selected;
    picker->Clear(true);
    int32_t position = 0;
    for (MusicianHandle* member : BandModel::GetInstance()->GetBand()) {
        // Counts skipped members too, so the id follows the band and not the list. In a band of
        // four with badges whose second member has soloed, the fourth gets muso_entry_4 but list
        // index 2.
        ++position;
        const char* badge = member != nullptr ? BadgeFor(member->stateCode) : nullptr;
        // A null member leaves here as well, since its badge is null.
        if (badge == nullptr || soloed.count(member) != 0) continue;
        Gantry::Component* clone = prototype->Clone();
        clone->SetId(("muso_entry_" + std::to_string(position)).c_str());
        picker->AddChild(clone, -1);
        clone->FinishLoading();
        clone->SetEnabled(true);
        ChallengeParts::SetText(ChallengeParts::Child(clone, ".MusicianName"), member->name);
        if (ComponentEnergyBar* bar = ChallengeParts::EnergyBarOf(ChallengeParts::Child(clone, ".EnergyBar")))
            bar->SetValue(static_cast<int32_t>(ChallengeParts::EnergyOf(member)), false);
        // The card's picture: a texture component with no frame draws nothing.
        if (Gantry::SmartPtr<Gantry::SpriteFrame> frame =
                MusicianAppearance::Instance().GetMusicianTextureFrame(member))
            if (auto* image = dynamic_cast<Gantry::ComponentTexture*>(
                    ChallengeParts::Child(clone, ".MusicianImageArea")))
                image->SetSpriteFrame(frame.Get());
        // MusicianFor gets from card to member through this name, so names must differ within the
        // band.
        clone->SetProperty<Gantry::AsciiString>("comment", Gantry::AsciiString(member->name.c_str()));
        musicianByName_[member->name] = member;
        optionByName_[member->name] = clone;
        // Kept on the card so that ShowMusician can show the badge without working out the role
        // again.
        if (Gantry::Component* badgeChild = ChallengeParts::Child(clone, ".InstrumentBadge"))
            badgeChild->SetProperty<Gantry::AsciiString>("comment", Gantry::AsciiString(badge));
        // The card must be in the list before the count is read, as the index of the newest item
        // is the count less one.
        if (auto* item = dynamic_cast<Gantry::ComponentVisual*>(clone)) picker->AddItem(item);
        // The list counts from 0 whatever the band position.
        if (member == current) selected = picker->GetItemCount() - 1;
    }
    picker->LayoutItems();
    picker->ScrollToItem(selected, false, true);
    return selected;
}

// Reads the five stats afresh, writes them on the options and keeps them in levelByOption_ for
// LevelOf. Until it has run LevelOf answers 0, and after a stat changes it has to run again for
// the new level to show.
int32_t ChallengeEntries::RefreshSoloLevels(int32_t fallbackIndex) {
    Gantry::Component* picker = RequireComponent(ChallengeParts::SoloPicker);
    for (int32_t i = 0; i < kSoloOptions; ++i) {
        const int32_t level =
            ChallengeParts::ClampLevel(ChallengeParts::Stat(kChallengeSoloTable[i].levelStat));
        Gantry::Component* option =
            ChallengeParts::Child(picker, (std::string(".") + kChallengeSoloTable[i].id).c_str());
        char text[64];
        std::snprintf(text, sizeof text, "%s %d", ChallengeTranslate(kChallengeTextLevel).c_str(), level);
        ChallengeParts::SetText(ChallengeParts::Child(option, ".Level"), text);
        levelByOption_[i] = level;
    }
    ComponentVEKList* list = ChallengeParts::ListOf(ChallengeParts::SoloPicker);
    // A list index outside the table is pulled to its ends, so -1 would read option 0. The
    // fallback index is used as given.
    const int32_t current =
        list != nullptr ? std::clamp(list->GetCurrentIndex(), 0, kSoloOptions - 1) : fallbackIndex;
    return levelByOption_[current];
}

// A null item is allowed: it yields an empty name, and a name that is not in the map gives null.
MusicianHandle* ChallengeEntries::MusicianFor(Gantry::ComponentVisual* item) const {
    auto found = musicianByName_.find(ChallengeCommentOf(item));
    return found != musicianByName_.end() ? found->second : nullptr;
}

// The musician must not be null, as its name and levels are read directly. The item may be null,
// in which case the badge on the panel is left as it was.
void ChallengeEntries::ShowMusician(Gantry::ComponentVisual* item, MusicianHandle* musician,
                                    int32_t energyCost) {
    const float energy = ChallengeParts::EnergyOf(musician);
    PopupSteps::SetText(ChallengeParts::Name, musician->name, false);
    if (ComponentEnergyBar* bar = ChallengeParts::EnergyBarOf(RequireComponent(ChallengeParts::EnergyBar))) {
        bar->SetValue(static_cast<int32_t>(energy), false);
        bar->ShowCost(energyCost);
    }
    const int32_t levels[kSoloOptions] = {musician->GetLyricsLevel(), musician->GetCreativityLevel(),
                                          musician->GetMelodyLevel(), musician->GetRhythmLevel(),
                                          musician->GetPolishLevel()};
    Gantry::Component* labels = RequireComponent(ChallengeParts::AttributeLabels);
    for (int32_t i = 0; i < kSoloOptions; ++i)
        ChallengeParts::SetText(
            ChallengeParts::Child(ChallengeParts::Child(labels, (".Att_" + std::to_string(i)).c_str()),
                                  ".Level"),
            std::to_string(levels[i]));
    Gantry::Component* badge = ChallengeParts::Child(item, ".InstrumentBadge");
    if (badge != nullptr)
        PopupSteps::ShowSpriteFrame(RequireComponent(ChallengeParts::InstrumentBadge),
                                    ChallengeCommentOf(badge));
}

// The list must not be null. An index with no item returns an empty id, and one outside 0 to 4
// dims all five labels.
std::string ChallengeEntries::ShowSoloPicked(ComponentVEKList* list, int32_t index) {
    Gantry::ComponentVisual* item = list->GetItem(index);
    std::string name = item != nullptr ? item->GetId().CStr() : "";
    Gantry::Component* labels = RequireComponent(ChallengeParts::AttributeLabels);
    for (int32_t i = 0; i < kSoloOptions; ++i) {
        Gantry::Component* label = ChallengeParts::Child(labels, (".Att_" + std::to_string(i)).c_str());
        // With index 2, .Att_2 turns white and shows its cost box while the other four go dim and
        // hide theirs. All five are written each time, so the earlier pick need not be remembered.
        ChallengeParts::SetColour(label, i == index ? kChallengeWhite : kChallengeDimLabel);
        if (Gantry::Component* cost = ChallengeParts::Child(label, ".CostBox")) cost->SetEnabled(i == index);
        ChallengeParts::SetColour(ChallengeParts::Child(list->GetItem(i), ".BackgroundBox"),
                                  kChallengeOptionBox);
    }
    return name;
}

}  // namespace Tunemoor
