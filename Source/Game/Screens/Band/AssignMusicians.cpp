/*
 * Runs the screen where the player drags job badges between band members before a phase starts.
 * slotJobs_ runs parallel to band_ and says which job each member holds; badges, highlights and
 * the final assignments follow from it. OnOpened reads the phase and fills the slots, the touch
 * handlers move or swap jobs, and Next plays the fade that ends in Close. A pointing hand
 * demonstrates the drag and must yield as soon as the player takes its badge. Members who hold a
 * job without energy queue up for hints, and no drag starts until that queue is empty.
 */
#include "Source/Game/Screens/Band/AssignMusicians.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "Source/Game/AnalyticsReporter.h"
#include "Source/Game/Content/BalanceSettings.h"
#include "Source/Game/Content/GameRecords.h"
#include "Source/Game/EventBus.h"
#include "Source/Game/Model/BandModel.h"
#include "Source/Game/Model/BandPhases.h"
#include "Source/Game/Model/MusicianHandle.h"
#include "Source/Game/Scene/Actions.h"
#include "Source/Game/Scene/ComponentNodeAdapter.h"
#include "Source/Game/Scene/EaseActions.h"
#include "Source/Game/Scene/MusicianAppearance.h"
#include "Source/Game/Scene/SpriteNode.h"
#include "Source/Game/Scene/StudioSceneSeams.h"
#include "Source/Game/Screens/Common/FrontEndSteps.h"
#include "Source/Game/Screens/Common/PopupSteps.h"
#include "Source/Game/Screens/Common/RequiredComponent.h"
#include "Source/Game/Screens/Common/ScreenIds.h"
#include "Source/Game/Screens/Hub/HintController.h"
#include "Source/Game/Screens/Hub/MainGameScreen.h"
#include "Source/Game/Screens/Store/DrinkAction.h"
#include "Source/Game/State/SongRecord.h"
#include "Source/Game/UI/ComponentButtonPush.h"
#include "Source/Game/UI/ComponentEnergyBar.h"
#include "Source/Game/UI/ComponentMusicianDragDropArea.h"
#include "Source/Game/UI/ControllerCalls.h"
#include "Source/Game/UI/UISequence.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/ui/Component.h"
#include "engine/ui/UIManager.h"
#include "engine/ui/components/ComponentTexture.h"
#include "engine/ui/components/ComponentVisual.h"

namespace Tunemoor {

namespace {

// Each path below is built from one defined above it, and globals in one source file are
// initialised from top to bottom, so this order must be kept.
ComponentPath gRoot(".AssignMusicians");
ComponentPath gContainer = ComponentPath::ComponentPathWithSuffix(gRoot, ".CenterAnchor.FloatingContainer");
ComponentPath gTitle = ComponentPath::ComponentPathWithSuffix(gContainer, "@AssignMusiciansTitle");
ComponentPath gNextButton = ComponentPath::ComponentPathWithSuffix(gContainer, "@NextButton");
ComponentPath gNextCaption = ComponentPath::ComponentPathWithSuffix(gNextButton, ".Text");
ComponentPath gDrinkButton = ComponentPath::ComponentPathWithSuffix(gContainer, "@EnergyDrinkButton");
ComponentPath gDrinkCount = ComponentPath::ComponentPathWithSuffix(gDrinkButton, ".EnergyDrinkText");
ComponentPath gDrinkPlus = ComponentPath::ComponentPathWithSuffix(gDrinkButton, ".Plus");
ComponentPath gPointingHand = ComponentPath::ComponentPathWithSuffix(gContainer, "@PointingHand");
ComponentPath gShines = ComponentPath::ComponentPathWithSuffix(gRoot, "@Shines");
ComponentPath gAttributeLabels = ComponentPath::ComponentPathWithSuffix(gContainer, "@AttributeLabels");
ComponentPath gDrinkPanel = ComponentPath::ComponentPathWithSuffix(gRoot, ".CenterAnchor.DrinksHighlight");
ComponentPath gDrinkBlackout = ComponentPath::ComponentPathWithSuffix(gDrinkPanel, ".Blackout");

// The order is that of the mask digits: Lyrics is the leftmost digit (16) and Polish the rightmost
// (1).
const char* const kAttributeNames[5] = {"Lyrics", "Creativity", "Melody", "Rhythm", "Polish"};
constexpr const char* kSilhouette = "silhouette.png";
constexpr const char* kDrinkHighlight = "drinkHighlight";
constexpr const char* kDrinkRemoveHighlight = "drinkRemoveHighlight";
// At this tutorial value OnDrinkTargetPressed lets even a member with full energy take a drink.
constexpr int32_t kTutorialDrinkAlways = 11;
// Badges pop in one after another, wobble forever and settle after a drop.
constexpr float kBadgePopDelay = 0.5f;
// Pop order counts from 1, so the first badge waits 0.6 s, the second 0.7 s.
constexpr float kBadgePopStep = 0.1f;
constexpr float kBadgePopSeconds = 0.85f;
constexpr float kBadgeWobbleSeconds = 0.5f;
constexpr float kBadgeSettleSeconds = 0.2f;
// A tag of its own lets a settling move be stopped while the badge's endless wobble goes on.
constexpr int32_t kTagBadgeSettle = 11112;

// The level plates' own colours, read from the screen file's label column
// once it is built; black until then.
Gantry::Colour gPlateColours[5] = {
    {0, 0, 0, 255}, {0, 0, 0, 255}, {0, 0, 0, 255}, {0, 0, 0, 255}, {0, 0, 0, 255}};

constexpr uint32_t kJobVariantBits = 0x60000;
// Clears one bit more than kJobVariantBits, 0x10000: a job carrying that bit still finds its
// sound, but neither a name nor a mask.
constexpr uint32_t kSoundBits = 0x70000;
constexpr int32_t kSoundAssigned = 35;
constexpr int32_t kTutorialWriting = 3;
constexpr int32_t kTutorialOver = 13;
constexpr int32_t kTutorialDrinks = 9;
constexpr int32_t kTutorialHintAdult = 8;
constexpr float kHandPeriod = 10.0f;
constexpr float kHandPeriodTutorial = 25.0f;
// The tutorial's timer starts here instead of at 0, so the first demonstration comes after about
// 22.5 s, the later ones after 25.
constexpr float kHandStartTutorial = 2.5f;
// The hand's timeline: a dip, a wait, the press, then the carry, fading
// out over its second half, and the release.
constexpr float kHandDipSeconds = 0.2f;
// The press falls at 0.2 + 0.2 = 0.4 s and the release at 1.2 s, after the carry.
constexpr float kHandPressWait = 0.2f;
constexpr float kHandCarrySeconds = 0.8f;
// Serves twice: as the wait between the start of the carry and the fade, and as the badge's wait
// before it follows the hand. The second use must equal the dip plus the press wait, or the badge
// would leave before or after the press.
constexpr float kHandFadeWait = 0.4f;
constexpr float kHandFadeSeconds = 0.4f;
constexpr float kHandDipDegrees = 10.0f;
constexpr float kHandCarryRate = 2.0f;
constexpr float kBadgeReturnSeconds = 0.5f;
// The source badge's ride under the hand.
constexpr int32_t kTagHandFollow = 11111;
const Gantry::Vector2 kHandDip{-10.0f, 8.0f};
// Where the hand starts from the source zone's position, in the zone's parent's space.
const Gantry::Vector2 kHandStartOffset{156.0f, -47.0f};
// The hand's travel per slot: from slot 0 to slot 2 it is carried 300 units to the right.
constexpr float kSlotPitch = 150.0f;
constexpr float kSliderDelay = 0.9f;
constexpr float kZeroEnergyHintDelay = 0.05f;

const Gantry::Colour kSlotHighlighted{254, 115, 97, 255};
const Gantry::Colour kSlotPlain{144, 41, 41, 255};
const Gantry::Colour kCounts{255, 255, 255, 255};
const Gantry::Colour kDim{255, 255, 255, 50};
const Gantry::Colour kPlateCounts{255, 255, 255, 255};

// The mask holds five digits in the order of kAttributeNames; a 1 marks an attribute that counts
// for the job.
struct JobRow {
    uint32_t job;
    const char* name;
    const char* mask;
    int32_t sound;
};
constexpr JobRow kJobs[] = {
    {1, "write", "11000", 33},    {2, "singer", "10100", 26},   {4, "guitar", "01100", 31},
    {8, "dj", "00011", 27},       {16, "drums", "01010", 30},   {32, "keys", "00101", 32},
    {64, "horns", "01100", 28},   {128, "rapper", "11000", 26}, {256, "bass", "00110", 29},
    {512, "polish", "00001", 34},
};

// Matches the whole value, so callers strip the variant bits first; a job of 0 or several job bits
// together finds no row.
const JobRow* FindJob(uint32_t job) {
    for (const JobRow& row : kJobs)
        if (row.job == job) return &row;
    return nullptr;
}

// Reads the digits from the left: "10100" runs through 1, 2, 5, 10 and ends at 20, Lyrics and
// Melody. Any character but '1' counts as 0.
int32_t MaskFromText(const char* text) {
    int32_t mask = 0;
    for (const char* c = text; *c != '\0'; ++c) mask = (mask << 1) | (*c == '1' ? 1 : 0);
    return mask;
}

std::string DrinkTargetPath(int slot) {
    return gDrinkPanel.GetPath() + "." + std::to_string(slot);
}

// Shows a frame named by the screen's data: the name stays on the texture,
// which applies it when the frame is there.
void ShowFrameNamed(Gantry::Component* c, const std::string& frame) {
    auto* texture = dynamic_cast<Gantry::ComponentTexture*>(c);
    if (texture == nullptr) return;
    texture->SetProperty<Gantry::AsciiString>("SpriteFrameName", Gantry::AsciiString(frame.c_str()));
    texture->ApplySpriteFrameName();
}

std::string SlotPath(int slot, const char* suffix) {
    return gContainer.GetPath() + "@MusicianSlots." + std::to_string(slot) + suffix;
}

// A missing member or record counts as no energy, so the callers need no null check of their own.
float Energy(const MusicianHandle* m) {
    const MusicianRecord* r = m != nullptr ? m->GetRecord() : nullptr;
    return r != nullptr ? r->energy : 0.0f;
}

// The corners may come in either order, and the edges belong to the rectangle.
bool Contains(const Gantry::UIRect& r, const Gantry::Vector2& p) {
    return p.x >= std::min(r.x0, r.x1) && p.x <= std::max(r.x0, r.x1) && p.y >= std::min(r.y0, r.y1) &&
           p.y <= std::max(r.y0, r.y1);
}

Gantry::Vector2 CentreOf(Gantry::Component* c) {
    if (c == nullptr) return {};
    const Gantry::UIRect r = c->GetWorldBounds();
    return Gantry::Vector2{(r.x0 + r.x1) * 0.5f, (r.y0 + r.y1) * 0.5f};
}

// The zone's own scale, per axis (1 where it has none or a zero one).
Gantry::Vector2 ScaleOf(Gantry::Component* c) {
    // Callers divide by the result, which is why a zero scale is passed over.
    auto* scale = c != nullptr ? c->FindProperty<Gantry::Vector3>("scale") : nullptr;
    Gantry::Vector2 s{1.0f, 1.0f};
    if (scale != nullptr) {
        if (scale->GetValue().x != 0.0f) s.x = scale->GetValue().x;
        if (scale->GetValue().y != 0.0f) s.y = scale->GetValue().y;
    }
    return s;
}

void SetColour(Gantry::Component* c, const Gantry::Colour& colour) {
    if (auto* visual = dynamic_cast<Gantry::ComponentVisual*>(c)) visual->SetColour(colour);
}

}  // namespace

AssignMusicians::AssignMusicians() : UIController(kScreenAssignMusicians) {
    sequence_ = UISequenceRegistry::GetInstance().CreateSequence(kScreen);
    for (auto& badge : badges_) badge = new SpriteNode();
    // The listener holds a bare pointer to this object; the destructor must remove the same pair,
    // or the model would call a screen that is gone.
    BandModel::GetInstance()->OnCurrencyChanged.AddListener(this, &AssignMusicians::OnBandModelChanged);
}

AssignMusicians::~AssignMusicians() {
    BandModel::GetInstance()->OnCurrencyChanged.RemoveListener(this, &AssignMusicians::OnBandModelChanged);
}

std::unique_ptr<UIController> AssignMusicians::Create() {
    return std::make_unique<AssignMusicians>();
}

// The variant bits are cleared before the lookup: 0x20002 becomes 2, "singer". An unknown job
// gives an empty name.
std::string AssignMusicians::JobName(uint32_t job) {
    const JobRow* row = FindJob(job & ~kJobVariantBits);
    return row != nullptr ? row->name : "";
}

// An unknown job, 0 included, gives mask 0, which HighlightAttributes shows as all five dimmed.
int32_t AssignMusicians::JobMask(uint32_t job) {
    const JobRow* row = FindJob(job & ~kJobVariantBits);
    return row != nullptr ? MaskFromText(row->mask) : 0;
}

// Returns -1 for a job without a row; PlayRoleSound tests for it and stays silent.
int32_t AssignMusicians::JobSound(uint32_t job) {
    const JobRow* row = FindJob(job & ~kSoundBits);
    return row != nullptr ? row->sound : -1;
}

// Wires the layout's components to this controller. The listeners belong to the built components,
// so this goes with building the screen, while OnOpened resets the state for each opening.
void AssignMusicians::Build() {
    PopupSteps::LoadDisabled(kScreen, gRoot);
    for (int a = 0; a < 5; ++a) {
        auto* plate = dynamic_cast<Gantry::ComponentVisual*>(
            RequireComponent(gAttributeLabels.GetPath() + "." + kAttributeNames[a] + ".Background"));
        // Kept as the resting colours that HighlightAttributes gives to the slots' plates when an
        // attribute does not count.
        if (plate != nullptr) gPlateColours[a] = plate->GetColour();
    }
    const ComponentButtonPush::PushListener onDrinks(this, &AssignMusicians::OnDrinkButtonPressed);
    for (ComponentPath* path : {&gDrinkButton, &gDrinkPlus})
        if (auto* button = path->ResolveAs<ComponentButtonPush>()) button->pushEvent.AddListener(onDrinks);
    if (Gantry::Component* blackout = RequireComponent(gDrinkBlackout))
        blackout->OnTouchDownEvent.AddListener(this, &AssignMusicians::OnDrinkBackdropTouched);
    // All targets share one handler, which finds the member by looking up the pressed button in
    // drinkTargets_.
    for (int i = 0; i < kSlotCount; ++i)
        if (auto* target = dynamic_cast<ComponentButtonPush*>(RequireComponent(DrinkTargetPath(i))))
            target->pushEvent.AddListener(
                ComponentButtonPush::PushListener(this, &AssignMusicians::OnDrinkTargetPressed));
    if (auto* next = gNextButton.ResolveAs<ComponentButtonPush>())
        next->pushEvent.AddListener(ComponentButtonPush::PushListener(this, &AssignMusicians::OnNextButton));
    // Moves outside the container and releases outside it go to the same handlers as those inside,
    // so a drag that strays over the edge goes on and still ends properly.
    if (Gantry::Component* container = RequireComponent(gContainer)) {
        container->OnTouchDownEvent.AddListener(this, &AssignMusicians::BindTouch);
        container->OnTouchDraggedEvent.AddListener(this, &AssignMusicians::BindMove);
        container->OnTouchMovedOutsideEvent.AddListener(this, &AssignMusicians::BindMove);
        container->OnTouchUpEvent.AddListener(this, &AssignMusicians::BindUp);
        container->OnTouchUpHeldOutsideEvent.AddListener(this, &AssignMusicians::BindUp);
        container->OnAnimationFinishedEvent.AddListener(this, &AssignMusicians::OnContainerAnimationFinished);
    }
    if (Gantry::Component* shines = RequireComponent(gShines))
        shines->OnAnimationFinishedEvent.AddListener(this, &AssignMusicians::OnShinesAnimationFinished);
    roleAttributes_.clear();
    // The same masks as JobMask gives, kept by job for lookup.
    for (const JobRow& row : kJobs) roleAttributes_[row.job] = MaskFromText(row.mask);
    SetBuilt(true);
}

// Resets what an earlier opening may have left, then works from the model outwards: phase and its
// jobs, title and cost, slots, hints. SetupSlots has to come before the first hint because it
// fills the queue of members without energy.
int AssignMusicians::OnOpened() {
    BandModel* model = BandModel::GetInstance();
    // Drops steps queued by an earlier opening; an old callback could otherwise close or change
    // the screen now being shown.
    sequence_->Clear();
    PopupSteps::SetEnabled(gRoot, true);
    PopupSteps::SetEnabled(gContainer, true);
    PopupSteps::StopAll(gRoot);
    SetInputEnabled(true);
    PopupSteps::SetEnabled(gDrinkButton, Tutorial() >= kTutorialDrinks);
    PopupSteps::SetEnabled(gDrinkPanel, false);
    drinkTargetsHiding_ = false;

    phase_ = model->GetPhase();
    phaseJobs_.clear();
    model->GetPhaseRoles(phaseJobs_);
    const BalanceSettings* balance = BalanceSettings::GetInstance();
    MainGameScreen* hub = PopupSteps::HubOf(*this);
    const char* title = nullptr;
    const char* caption = nullptr;
    const char* animation = "fadeIn";
    // Any phase but these three leaves the title null: no text or entry animation is set and
    // phaseCost_ keeps its former value.
    if (phase_ == kPhaseAssignWriters) {
        title = "PICK A WRITER", caption = "WRITE!", animation = "fadeInLightOn";
        phaseCost_ = balance->energyToWrite;
    } else if (phase_ == kPhaseAssignRecording) {
        title = "PICK MUSICIANS", caption = "RECORD!";
        phaseCost_ = balance->energyToRecord;
        if (Tutorial() == kTutorialWriting)
            EventBus::GetInstance()->Post("EndWriting2", reinterpret_cast<intptr_t>(this));
    } else if (phase_ == kPhaseAssignPolisher) {
        title = "PICK A MIXER", caption = "MIX IT!";
        phaseCost_ = balance->energyToPolish;
        if (Tutorial() == kTutorialWriting)
            EventBus::GetInstance()->Post("EndRecording", reinterpret_cast<intptr_t>(this));
    }
    if (title != nullptr) {
        PopupSteps::SetText(gTitle, title, false);
        PopupSteps::SetText(gNextCaption, caption, false);
        PopupSteps::Play(gContainer, animation);
        if (phase_ != kPhaseAssignWriters && hub != nullptr) hub->GetWidgets().ShowMenuSlider(false);
    }

    picked_ = -1;
    dragging_ = false;
    touchActive_ = false;
    // The hand's state is cleared before the slots are filled, because SetupSlots picks its source
    // and target anew.
    handTimer_ = Tutorial() == kTutorialWriting ? kHandStartTutorial : 0.0f;
    handCarrying_ = false;
    handHintsEnabled_ = true;
    SetupSlots(model->GetBand());
    zeroEnergyHintDismissals_ = 0;
    // Must be false before the hint call below: a value left over from an earlier Next press would
    // make it throw the whole queue away.
    committed_ = false;
    ShowNextZeroEnergyHint();
    RefreshDrinkCount();
    HighlightSlotBackground(-1);
    if (Tutorial() == kTutorialWriting)
        EventBus::GetInstance()->Post("FirstMuso", reinterpret_cast<intptr_t>(this));
    PopupSteps::Play(gShines, "continueShine");
    return 0;
}

// Hands out the phase's jobs in three passes: members keep what they did on the earlier song, the
// remaining jobs go to free members in band order, and the writing tutorial then overrides the
// result. After that each slot is drawn from the outcome. A member gets at most one job here, and
// jobs left over when the free members run out are not placed.
void AssignMusicians::SetupSlots(const std::vector<MusicianHandle*>& band) {
    BandModel* model = BandModel::GetInstance();
    // Until the tutorial reaches 13, a member without energy is passed over in both placing
    // passes; from then on they may hold a job and get a hint instead.
    const bool skipTired = Tutorial() < kTutorialOver;
    // Members beyond the number of slots are cut off, so an index into band_ is also a slot
    // number.
    band_.assign(band.begin(), band.begin() + std::min<size_t>(band.size(), kSlotCount));
    slotJobs_.assign(band_.size(), 0);
    std::vector<uint32_t> toPlace(phaseJobs_.begin(), phaseJobs_.end());

    // Jobs kept from the last song, on the member who did them.
    const std::vector<SongRecord*>& songs = model->GetSongs();
    // Reads the last song but one in the list, so at least two songs must exist. Its phaseExtra is
    // read here as job to musician id.
    if (songs.size() >= 2 && songs[songs.size() - 2] != nullptr) {
        const std::map<int32_t, int32_t>& held = songs[songs.size() - 2]->phaseExtra;
        for (auto it = toPlace.begin(); it != toPlace.end();) {
            auto found = held.find(static_cast<int32_t>(*it));
            bool placed = false;
            if (found != held.end()) {
                for (size_t i = 0; i < band_.size(); ++i) {
                    // The test for a job already held matters when one member did two of these
                    // jobs: the first stays with them and the second is left for the next pass.
                    if (band_[i] == nullptr || band_[i]->id != found->second || slotJobs_[i] != 0) continue;
                    if (skipTired && !(Energy(band_[i]) > 0.0f)) continue;
                    slotJobs_[i] = *it;
                    placed = true;
                    break;
                }
            }
            // Erasing returns the following element, so the iterator moves on by itself only when
            // the job was not placed.
            it = placed ? toPlace.erase(it) : it + 1;
        }
    }
    // next counts the jobs given out, not the slots visited, so passing over a busy or tired
    // member loses no job.
    size_t next = 0;
    for (size_t i = 0; i < band_.size() && next < toPlace.size(); ++i) {
        if (slotJobs_[i] != 0) continue;
        if (skipTired && !(Energy(band_[i]) > 0.0f)) continue;
        slotJobs_[i] = toPlace[next++];
    }

    // The default demonstration runs from slot 0 to slot 2; only the writing tutorial below
    // chooses others.
    handSource_ = 0;
    handTarget_ = 2;
    if (phase_ == kPhaseAssignWriters && Tutorial() == kTutorialWriting && !band_.empty()) {
        // Lyrics weigh three times as much as creativity: lyrics 10 with creativity 20 scores 50,
        // lyrics 15 with creativity 10 scores 55.
        auto writing = [](const MusicianHandle* m) {
            const MusicianRecord* r = m != nullptr ? m->GetRecord() : nullptr;
            return r != nullptr ? r->creativity + 3 * r->lyrics : 0;
        };
        int worst = 0, best = 0;
        // The comparisons are strict, so on a tie the lower slot stays chosen. If all score alike,
        // both end at 0 and the hand has nowhere to carry the badge.
        for (size_t i = 1; i < band_.size(); ++i) {
            if (writing(band_[i]) < writing(band_[worst])) worst = static_cast<int>(i);
            if (writing(band_[i]) > writing(band_[best])) best = static_cast<int>(i);
        }
        handSource_ = worst;
        handTarget_ = best;
        for (size_t i = 0; i < band_.size() && i < 4; ++i) slotJobs_[i] = 0;
        // The weakest writer starts with the job so that there is a move to show: OnHandReleased
        // hands it to the best one.
        slotJobs_[worst] = kJobWrite;
    }

    zeroEnergyMusicians_.clear();
    drinkTargets_.clear();
    int popOrder = 0;
    // Covers all the slots, not just those with a member, so that a smaller band also clears
    // portraits, badges and bars left from before.
    for (int i = 0; i < kSlotCount; ++i) {
        MusicianHandle* m = MusicianAt(i);
        ShowPortrait(i, m);
        if (m != nullptr) {
            // Empty slots get no entry, and OnDrinkTargetPressed ignores a target it can't find.
            if (Gantry::Component* target = RequireComponent(DrinkTargetPath(i))) drinkTargets_[target] = m;
        }
        auto* zone = dynamic_cast<ComponentMusicianDragDropArea*>(
            RequireComponent(SlotPath(i, ".InstrumentDragDropZone")));
        const uint32_t job = i < static_cast<int>(slotJobs_.size()) ? slotJobs_[i] : 0;
        // The order rises only for slots with a job, so the badges pop in at even steps whatever
        // gaps lie between them.
        PlaceBadge(i, job, job != 0 ? ++popOrder : 0);
        if (m != nullptr && job != 0 && !(Energy(m) > 0.0f)) zeroEnergyMusicians_.push_back(m);
        if (m == nullptr && zone != nullptr) zone->RemoveNode(true);
        if (Gantry::Component* placeholder = RequireComponent(SlotPath(i, ".InstrumentPlaceholder")))
            placeholder->SetEnabled(m != nullptr);
        auto* bar = dynamic_cast<ComponentEnergyBar*>(RequireComponent(SlotPath(i, "@EnergyBar")));
        if (bar != nullptr) {
            bar->SetEnabled(m != nullptr);
            // The fraction is cut off and the bar holds 0 to 7: energy 6.9 shows 6. Energy 0.4
            // shows 0, yet the member does not count as tired.
            if (m != nullptr) bar->SetValue(std::clamp(static_cast<int32_t>(Energy(m)), 0, 7), true);
        }
        SetAttributeLevels(i, m);
    }
    HighlightSlotAttributes();
}

void AssignMusicians::ShowPortrait(int slot, MusicianHandle* musician) {
    auto* muso = dynamic_cast<Gantry::ComponentTexture*>(RequireComponent(SlotPath(slot, "@Image.Muso")));
    if (muso == nullptr) return;
    if (musician == nullptr) {
        // The portrait box names no sheet of its own, so the silhouette is
        // taken from the loaded sheets as a face is; by name alone it drew nothing.
        muso->SetProperty<Gantry::AsciiString>("SpriteFrameName", Gantry::AsciiString(kSilhouette));
        muso->SetSpriteFrame(Gantry::SpriteFrameCache::GetInstance().GetSpriteFrame(kSilhouette).Get());
        return;
    }
    // A member without a look shows nothing rather than another's face.
    Gantry::SmartPtr<Gantry::SpriteFrame> frame =
        MusicianAppearance::Instance().GetMusicianTextureFrame(musician);
    muso->SetProperty<Gantry::AsciiString>("SpriteFrameName", Gantry::AsciiString(""));
    muso->SetSpriteFrame(frame.Get());
}

// Makes the slot's badge match `job`: 0 empties the zone, anything else puts in a new sprite. It
// does not touch slotJobs_, so callers change that as well. A popOrder of 0 shows the badge at
// once, without the pop.
void AssignMusicians::PlaceBadge(int slot, uint32_t job, int popOrder) {
    auto* zone = dynamic_cast<ComponentMusicianDragDropArea*>(
        RequireComponent(SlotPath(slot, ".InstrumentDragDropZone")));
    if (zone == nullptr) return;
    if (job == 0) {
        zone->RemoveNode(true);
        return;
    }
    // A fresh node carries none of the former badge's running actions or offset, so callers that
    // want a move from the old place must read that place first.
    badges_[slot] = new SpriteNode();
    SpriteNode* badge = badges_[slot].Get();
    badge->SetSpriteFrameByName(("badge_" + JobName(job) + ".png").c_str());
    zone->SetNode(badge);
    if (popOrder > 0) {
        // Scale 0 keeps the badge out of sight during the delay before its pop.
        badge->SetScale(0.0f);
        badge->RunAction(Sequence::CreateWithTwoActions(
            DelayTime::Create(kBadgePopDelay + kBadgePopStep * static_cast<float>(popOrder)),
            EaseElasticOut::Create(ScaleTo::Create(kBadgePopSeconds, 1.0f))));
    }
    // Has no tag, so stopping the settle or follow action by tag leaves the wobble running.
    badge->RunAction(RepeatForever::Create(Wobble::Create(kBadgeWobbleSeconds)));
}

// Asks the zone rather than badges_: PlaceBadge with job 0 takes the node out of the zone but
// leaves the old entry in badges_.
SceneNode* AssignMusicians::BadgeAt(int slot) {
    auto* zone = dynamic_cast<ComponentMusicianDragDropArea*>(
        RequireComponent(SlotPath(slot, ".InstrumentDragDropZone")));
    return zone != nullptr ? zone->GetNode() : nullptr;
}

// Moves the badge from `from` to 0, 0, its home in the zone. `from` is in the zone's own scaled
// units, as OnTouchMoved works them out. Nothing happens for a zone without a badge.
void AssignMusicians::SettleBadge(int slot, const Gantry::Vector2& from) {
    Gantry::Component* zone = RequireComponent(SlotPath(slot, ".InstrumentDragDropZone"));
    SceneNode* badge = BadgeAt(slot);
    if (zone == nullptr || badge == nullptr) return;
    // Two settling moves at once would both write the position, so the earlier one is stopped.
    badge->StopActionByTag(kTagBadgeSettle);
    badge->SetPosition(from);
    badge->RunActionWithTag(EaseBackOut::Create(MoveToAndSetLayer::Create(kBadgeSettleSeconds,
                                                                          Gantry::Vector2{0.0f, 0.0f}, zone)),
                            kTagBadgeSettle);
}

void AssignMusicians::SetAttributeLevels(int slot, MusicianHandle* musician) {
    int32_t values[5] = {};
    if (musician != nullptr) musician->GetAttributes(values);
    for (int a = 0; a < 5; ++a) {
        const std::string path = SlotPath(slot, ".Attributes.") + kAttributeNames[a] + ".Text";
        Gantry::Component* text = RequireComponent(path);
        if (text == nullptr) continue;
        char buffer[16] = "";
        // Levels go up every ten points: 1 to 10 show 1 and 11 shows 2. A value of 0 also shows 1,
        // because -1 / 10 is cut to 0. Without a member the text stays empty.
        if (musician != nullptr) std::snprintf(buffer, sizeof buffer, "%d", (values[a] - 1) / 10 + 1);
        // Switched off before the text is set, as the digits are not a text key.
        text->SetProperty<bool>("localiseText", false);
        text->SetProperty<Gantry::AsciiString>("text", Gantry::AsciiString(buffer));
    }
}

void AssignMusicians::HighlightAttributes(int slot, int32_t mask) {
    for (int a = 0; a < 5; ++a) {
        // Bit 16 is attribute 0 and bit 1 is attribute 4. Mask 20, the singer's, lights a = 0
        // (Lyrics) and a = 2 (Melody).
        const bool counts = (mask & (16 >> a)) != 0;
        const std::string base = SlotPath(slot, ".Attributes.") + kAttributeNames[a];
        SetColour(RequireComponent(base), counts ? kCounts : kDim);
        Gantry::Component* plate = RequireComponent(base + ".Background");
        if (plate == nullptr) continue;
        SetColour(plate, counts ? kPlateCounts : gPlateColours[a]);
        std::string lower = kAttributeNames[a];
        // Setting bit 0x20 lowers an ASCII capital and leaves small letters alone; it works
        // because the names hold nothing but letters.
        std::transform(lower.begin(), lower.end(), lower.begin(),
                       [](char c) { return static_cast<char>(c | 0x20); });
        // The frame name asked for uses this spelling, so it has to stay different from the
        // attribute's name.
        if (lower == "rhythm") lower = "rythem";
        ShowFrameNamed(plate, counts ? "rec_numberslot_" + lower + ".png" : "rec_numberslot_neutral.png");
    }
}

// The resting look: each slot lights what its own job needs, and a slot without a job is dimmed.
// It puts things back after HighlightAllAttributes has lit the same attributes everywhere.
void AssignMusicians::HighlightSlotAttributes() {
    for (int i = 0; i < kSlotCount; ++i) {
        const uint32_t job = i < static_cast<int>(slotJobs_.size()) ? slotJobs_[i] : 0;
        HighlightAttributes(i, JobMask(job));
    }
}

// Used while a badge is held, so that members can be compared on the attributes its job needs.
// Slots without a member are left alone.
void AssignMusicians::HighlightAllAttributes(int32_t mask) {
    for (int i = 0; i < kSlotCount; ++i)
        if (MusicianAt(i) != nullptr) HighlightAttributes(i, mask);
}

// An index of -1 matches no slot and so removes the highlight.
void AssignMusicians::HighlightSlotBackground(int index) {
    for (int i = 0; i < kSlotCount; ++i) {
        Gantry::Component* background = RequireComponent(SlotPath(i, ".Background"));
        if (background == nullptr) continue;
        SetColour(background, i == index ? kSlotHighlighted : kSlotPlain);
        // Every other column is shaded; the highlighted one always shows.
        background->SetEnabled(i == index || i % 2 == 0);
    }
}

// The flag is stored before the check for the button, so OnTouchDown obeys it even when the layout
// is not there.
void AssignMusicians::SetInputEnabled(bool enabled) {
    inputEnabled_ = enabled;
    if (!gNextButton.Exists()) return;
    PopupSteps::SetInput(gNextButton, enabled);
    PopupSteps::SetInput(gDrinkButton, enabled);
}

MusicianHandle* AssignMusicians::MusicianAt(int slot) const {
    // Accepts any index and gives null for -1 or a slot beyond the band, so SlotAt's result can be
    // passed in unchecked.
    return slot >= 0 && slot < static_cast<int>(band_.size()) ? band_[slot] : nullptr;
}

int32_t AssignMusicians::Tutorial() const {
    // Read afresh on each call, so the thresholds follow a tutorial that moves on while the screen
    // is open.
    return BandModel::GetInstance()->GetStat("tutorial");
}

void AssignMusicians::PlaySound(int32_t id, int32_t limit) {
    MainGameScreen* hub = PopupSteps::HubOf(*this);
    if (hub != nullptr && hub->GetSeams().audio != nullptr) hub->GetSeams().audio->PlaySound(id, limit);
}

void AssignMusicians::PlayRoleSound(uint32_t job) {
    const int32_t sound = JobSound(job);
    if (sound >= 0) PlaySound(sound, 1);
}

Gantry::Vector2 AssignMusicians::GetSlotCentre(int slot) {
    auto* c = dynamic_cast<Gantry::ComponentVisual*>(RequireComponent(SlotPath(slot, "")));
    if (c == nullptr) return {};
    const Gantry::UIRect r = c->GetWorldBounds();
    return Gantry::Vector2{(r.x0 + r.x1) * 0.5f, (r.y0 + r.y1) * 0.5f};
}

// Slots without a member are skipped, which makes them no drop target. Where two slots share an
// edge the lower one wins; -1 means no slot was hit.
int AssignMusicians::SlotAt(const Gantry::Vector2& point) {
    for (int i = 0; i < kSlotCount; ++i) {
        if (MusicianAt(i) == nullptr) continue;
        Gantry::Component* slot = RequireComponent(SlotPath(i, ""));
        if (slot != nullptr && Contains(slot->GetWorldBounds(), point)) return i;
    }
    return -1;
}

// ---- touches ----

namespace {

// The container's touch events carry points in its own space; the slots and
// zones are compared in world space.
Gantry::Vector2 ToWorld(Gantry::Component* sender, const Gantry::Vector2& local) {
    auto* visual = dynamic_cast<Gantry::ComponentVisual*>(sender);
    return visual != nullptr ? visual->LocalToWorld(local) : local;
}

}  // namespace

void AssignMusicians::BindTouch(Gantry::Component* c, const Gantry::Vector2& p, bool&) {
    OnTouchDown(ToWorld(c, p));
}
void AssignMusicians::BindMove(Gantry::Component* c, const Gantry::Vector2& p, bool&) {
    OnTouchMoved(ToWorld(c, p));
}
void AssignMusicians::BindUp(Gantry::Component* c, const Gantry::Vector2& p, bool&) {
    OnTouchUp(ToWorld(c, p));
}

// Picks the badge under the finger but does not start the drag; that waits for the first move, so
// OnTouchUp can tell a tap from a drop.
void AssignMusicians::OnTouchDown(const Gantry::Vector2& point) {
    if (!IsOpen() || !inputEnabled_ || !zeroEnergyMusicians_.empty()) return;
    // While a drag is running, another touch must not change which badge is held.
    if (!dragging_) {
        for (int i = 0; i < static_cast<int>(slotJobs_.size()); ++i) {
            Gantry::Component* zone = RequireComponent(SlotPath(i, ".InstrumentDragDropZone"));
            if (zone == nullptr || !zone->IsTouchable() || slotJobs_[i] == 0) continue;
            if (!Contains(zone->GetWorldBounds(), point)) continue;
            picked_ = i;
            // The UI sends a touch's moves and its release only to the focus.
            if (Gantry::Component* container = RequireComponent(gContainer)) container->RequestFocus();
            break;
        }
    }
    if (picked_ >= 0) {
        // The player takes the very badge the hand is showing. Clearing handCarrying_ makes
        // OnHandReleased return early, so the hand can't reassign a job the player now holds.
        if (picked_ == handSource_) {
            handCarrying_ = false;
            if (SceneNode* badge = BadgeAt(picked_)) badge->StopActionByTag(kTagHandFollow);
        }
        // A badge still settling from an earlier drop would otherwise keep pulling away from the
        // finger.
        if (SceneNode* badge = BadgeAt(picked_)) badge->StopActionByTag(kTagBadgeSettle);
        const uint32_t job = slotJobs_[picked_];
        PlayRoleSound(job);
        HighlightAllAttributes(JobMask(job));
        if (phase_ == kPhaseAssignRecording) {
            std::string name = JobName(job);
            for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
            PopupSteps::SetText(gTitle, name, false);
        }
    }
    touchActive_ = true;
}

void AssignMusicians::OnTouchMoved(const Gantry::Vector2& point) {
    if (!IsOpen() || picked_ < 0) return;
    if (!dragging_) {
        // Set on the first move. From here the hand's hints stay off until a new opening or until
        // the last child screen has closed.
        dragging_ = true;
        handHintsEnabled_ = false;
        // The badge in the player's hand no longer follows the demonstration.
        if (picked_ == handSource_)
            if (SceneNode* badge = BadgeAt(picked_)) badge->StopActionByTag(kTagHandFollow);
        if (Gantry::Component* zone = RequireComponent(SlotPath(picked_, ".InstrumentDragDropZone")))
            zone->SetProperty<int32_t>("layer", 1);
    }
    // The badge sits under the finger.
    Gantry::Component* zone = RequireComponent(SlotPath(picked_, ".InstrumentDragDropZone"));
    if (SceneNode* badge = BadgeAt(picked_); badge != nullptr && zone != nullptr) {
        const Gantry::Vector2 centre = CentreOf(zone), scale = ScaleOf(zone);
        // The distance from the zone's centre is divided by its scale, because the badge's
        // position is in the zone's units: finger at 260, centre at 200 and scale 2 give 30.
        badge->SetPosition({(point.x - centre.x) / scale.x, (point.y - centre.y) / scale.y});
    }
    // Between the slots SlotAt gives -1, which clears the highlight.
    HighlightSlotBackground(SlotAt(point));
}

// Ends a touch in one of four ways: a tap puts things back, a refused drop or one on the badge's
// own slot settles it at home, a drop on a member with a job swaps the two, and a drop on a free
// member moves the job.
void AssignMusicians::OnTouchUp(const Gantry::Vector2& point) {
    if (!IsOpen()) return;
    HighlightAllAttributes(MaskFromText("11111"));
    if (phase_ == kPhaseAssignRecording) PopupSteps::SetText(gTitle, "PICK MUSICIANS", false);
    if (!dragging_ || picked_ < 0) {
        // A tap on the badge the hand was carrying took it from the hand
        // mid-way: it goes home, or it would be drawn over another member,
        // and the slot the hand was over is lit no more.
        if (SceneNode* held = picked_ >= 0 ? BadgeAt(picked_) : nullptr) {
            const Gantry::Vector2 at = held->GetPosition();
            if (at.x != 0.0f || at.y != 0.0f) {
                SettleBadge(picked_, at);
                HighlightSlotBackground(-1);
            }
        }
        HighlightSlotAttributes();
        picked_ = -1;
        touchActive_ = false;
        return;
    }
    const int target = SlotAt(point);
    MusicianHandle* m = MusicianAt(target);
    // Asks for the hint even where the drop will be accepted. After two dismissals it is not asked
    // for again during this opening. The musician is set before the event is posted, so the hint's
    // subject is in place by then.
    if (m != nullptr && Energy(m) == 0.0f && zeroEnergyHintDismissals_ <= 1) {
        HintController::GetInstance().SetMusician(m);
        EventBus::GetInstance()->Post(
            Tutorial() > kTutorialHintAdult ? "recordZeroEnergy" : "recordZeroEnergyTute",
            reinterpret_cast<intptr_t>(this));
    }
    // Before tutorial 13 a member without energy can't be given a job; later they can. A drop
    // outside all members gives null and is refused at any time.
    const bool refused = m == nullptr || (!(Energy(m) > 0.0f) && Tutorial() < kTutorialOver);
    Gantry::Component* pickedZone = RequireComponent(SlotPath(picked_, ".InstrumentDragDropZone"));
    SceneNode* held = BadgeAt(picked_);
    // Read before the swap or move, because PlaceBadge replaces the badge and the dropped position
    // would be lost.
    const Gantry::Vector2 heldAt = held != nullptr ? held->GetPosition() : Gantry::Vector2{0.0f, 0.0f};
    if (!refused && target != picked_) {
        // Where the two zones lie from each other, in the badges' units.
        Gantry::Component* targetZone = RequireComponent(SlotPath(target, ".InstrumentDragDropZone"));
        const Gantry::Vector2 from = CentreOf(pickedZone), to = CentreOf(targetZone);
        const Gantry::Vector2 ps = ScaleOf(pickedZone), ts = ScaleOf(targetZone);
        // Turns the dropped place into the target zone's units, so the new badge starts where the
        // old one was let go. With zones at x 100 and 400, scale 1 and the badge held at 290, it
        // gives -10: ten units left of the target's centre.
        const Gantry::Vector2 dropped{heldAt.x + (from.x - to.x) / ts.x, heldAt.y + (from.y - to.y) / ts.y};
        if (slotJobs_[target] != 0) {
            SwapBadges(picked_, target);
            // The displaced badge starts from the target's place, seen from the source zone, and
            // slides over to its new home.
            SettleBadge(picked_, Gantry::Vector2{(to.x - from.x) / ps.x, (to.y - from.y) / ps.y});
        } else {
            MoveBadge(picked_, target);
            // No badge settles into the emptied source zone, so the layer raised for the drag is
            // put back here.
            if (pickedZone != nullptr) pickedZone->SetProperty<int32_t>("layer", -1);
        }
        SettleBadge(target, dropped);
    } else {
        SettleBadge(picked_, heldAt);
    }
    // Also heard when the badge is dropped back on its own slot, provided that the drop was not
    // refused.
    if (!refused) PlaySound(kSoundAssigned, -1);
    HighlightSlotAttributes();
    HighlightSlotBackground(-1);
    // Cleared last, since the steps above still use picked_ as an index.
    picked_ = -1;
    dragging_ = false;
    touchActive_ = false;
}

void AssignMusicians::SwapBadges(int a, int b) {
    std::swap(slotJobs_[a], slotJobs_[b]);
    PlaceBadge(a, slotJobs_[a]);
    PlaceBadge(b, slotJobs_[b]);
}

// The target must be free: the swap then leaves 0 in the source slot, in step with the zone being
// emptied.
void AssignMusicians::MoveBadge(int from, int to) {
    std::swap(slotJobs_[from], slotJobs_[to]);
    PlaceBadge(from, 0);
    PlaceBadge(to, slotJobs_[to]);
}

// ---- Next and closing ----

void AssignMusicians::OnNextButton(ComponentButtonPush*) {
    OnNextPressed();
}

void AssignMusicians::OnNextPressed() {
    // After a failed reply the hub asks again; once the screen is gone there
    // is no selection to send. A second press while leaving starts the leave
    // again.
    if (!IsOpen()) return;
    // Blocks further drags and presses during the fade. The assignments must not change once Next
    // has been pressed.
    SetInputEnabled(false);
    PopupSteps::Play(gNextButton, "hideButton");
    for (size_t i = 0; i < slotJobs_.size(); ++i) {
        if (slotJobs_[i] == 0) continue;
        if (auto* bar = dynamic_cast<ComponentEnergyBar*>(
                RequireComponent(SlotPath(static_cast<int>(i), "@EnergyBar"))))
            bar->ShowCost(phaseCost_);
    }
    handHintsEnabled_ = false;
    // Tells ShowNextZeroEnergyHint to stop, so a hint call already scheduled can't put a hint over
    // the leaving screen.
    committed_ = true;
    zeroEnergyMusicians_.clear();
    // The hub's slider goes, the screen fades out and closes once the fade
    // has played to its end.
    sequence_->Clear();
    // The returned index gives access to the queued action, whose delay is set on the next line.
    const size_t hide = QueueCallback(&AssignMusicians::HideHubSlider);
    sequence_->GetAction(hide).delay = kSliderDelay;
    QueuePlay(gRoot, "fadeOutContinue", true);
    QueueCallback(&AssignMusicians::CloseAfterFadeOut);
    sequence_->Start();
}

// Returns the new action's index so that the caller can adjust it before the sequence starts.
size_t AssignMusicians::QueueCallback(void (AssignMusicians::*method)()) {
    const size_t i = sequence_->AddAction(UISequenceActionType::Callback);
    sequence_->GetAction(i).callback = Gantry::Delegate0<void>(this, method);
    return i;
}

void AssignMusicians::QueuePlay(ComponentPath& path, const char* animation, bool untilEnded) {
    const size_t i = sequence_->AddAction(UISequenceActionType::PlayAnimation);
    UISequenceAction& action = sequence_->GetAction(i);
    // The path is resolved now, when the step is queued, not when it plays, so the component has
    // to exist by this point.
    action.SetComponent(path.Resolve());
    action.name = animation;
    action.time = untilEnded ? UISequenceAction::kUntilEnded : 0.0f;
}

void AssignMusicians::HideHubSlider() {
    if (MainGameScreen* hub = PopupSteps::HubOf(*this)) hub->GetWidgets().HideMenuSlider();
}

// Wraps Close, which returns a bool, because the sequence's callbacks take a method that returns
// nothing.
void AssignMusicians::CloseAfterFadeOut() {
    Close();
}

// Takes the same way out as Next. The jobs stay as they are, so GetAssignments still gives the
// player's choice.
void AssignMusicians::ResetSelection() {
    OnNextPressed();
}

// Returns false if the screen is not open, so a second call reports no step twice. The running
// actions and the queue are stopped before the screen is given up, because both can call back into
// this object.
bool AssignMusicians::Close() {
    if (!IsOpen()) return false;
    if (Tutorial() == kTutorialWriting) {
        // Each of the three assignment phases reports its own step; any other phase reports none.
        const char* step = phase_ == kPhaseAssignWriters     ? "T003"
                           : phase_ == kPhaseAssignRecording ? "T004"
                           : phase_ == kPhaseAssignPolisher  ? "T005"
                                                             : nullptr;
        if (step != nullptr) AnalyticsReporter::GetInstance().TrackTutorialStep(step);
    }
    // The hand's sequence ends in callbacks bound to this object, so it must not run on after the
    // screen has closed.
    if (Gantry::Component* hand = gPointingHand.Resolve())
        ComponentNodeAdapter::GetForComponent(hand)->StopAllActions();
    handCarrying_ = false;
    sequence_->Clear();
    // The badges wobble forever: their actions go with the screen.
    for (int i = 0; i < kSlotCount; ++i)
        if (SceneNode* badge = BadgeAt(i)) badge->StopAllActions();
    Gantry::UIManager::GetInstance().QueueScreenRemoval(kScreen);
    SetBuilt(false);
    AdvanceOpeningGeneration();
    return UIController::Close();
}

// Pairs each job with the member in the same slot, in slot order; members without a job are left
// out.
std::vector<std::pair<uint32_t, MusicianHandle*>> AssignMusicians::GetAssignments() const {
    std::vector<std::pair<uint32_t, MusicianHandle*>> out;
    for (size_t i = 0; i < slotJobs_.size() && i < band_.size(); ++i)
        if (slotJobs_[i] != 0) out.emplace_back(slotJobs_[i], band_[i]);
    return out;
}

// ---- children, hints and counters ----

void AssignMusicians::OnChildOpening(UIController* child) {
    handHintsEnabled_ = false;
    // Only the shop hides this screen; OnChildClosed shows it again for the same child.
    if (child != nullptr && child->GetScreenIdCode() == kScreenShop) PopupSteps::Play(gRoot, "hide");
}

void AssignMusicians::OnChildClosing(UIController* child) {
    // Undoes the block set when the shop was opened from the drink button, whichever child is
    // closing.
    SetInputEnabled(true);
    if (child == nullptr || child->GetScreenIdCode() != kScreenHintController) return;
    // Only the hint named "recordZeroEnergy" counts, and only if it was dismissed. The tutorial's
    // "recordZeroEnergyTute" leaves the counter alone.
    if (auto* hints = dynamic_cast<HintController*>(child);
        hints != nullptr && hints->GetLastHintName() == "recordZeroEnergy" && hints->IsDismissed())
        ++zeroEnergyHintDismissals_;
}

void AssignMusicians::OnChildClosed(UIController* child) {
    if (child != nullptr && child->GetScreenIdCode() == kScreenShop) {
        PopupSteps::SetEnabled(gRoot, true);
        PopupSteps::Play(gRoot, "unhide");
    }
    // With another child still open, the next hint and the hand both wait until that one has
    // closed too.
    if (!HasNoChildren()) return;
    ScheduleControllerCall(this, ControllerCall(this, &AssignMusicians::ShowNextZeroEnergyHintCall),
                           kZeroEnergyHintDelay, 0);
    handHintsEnabled_ = true;
}

// Shows one hint per call. OnChildClosed schedules the next call, so the members without energy
// come up one after another. Two dismissals or a press of Next drop the rest, and the emptied
// queue is what lets OnTouchDown accept drags again.
void AssignMusicians::ShowNextZeroEnergyHint() {
    if (zeroEnergyHintDismissals_ > 1 || committed_) zeroEnergyMusicians_.clear();
    if (zeroEnergyMusicians_.empty()) return;
    MusicianHandle* m = zeroEnergyMusicians_.front();
    // Taken off before the event is posted, so a later call goes on to the next member.
    zeroEnergyMusicians_.erase(zeroEnergyMusicians_.begin());
    HintController::GetInstance().SetMusician(m);
    EventBus::GetInstance()->Post(
        Tutorial() > kTutorialHintAdult ? "recordZeroEnergy" : "recordZeroEnergyTute",
        reinterpret_cast<intptr_t>(this));
}

void AssignMusicians::OnBandModelChanged(uint32_t mask, BandModel*, intptr_t) {
    // Changes without bit 8 in the mask are ignored, as is any change while the screen is closed.
    if (!IsOpen() || (mask & 8u) == 0) return;
    RefreshDrinkCount();
    RefreshEnergyBars();
}

void AssignMusicians::RefreshDrinkCount() {
    const int32_t drinks = BandModel::GetInstance()->GetStat("energy_drinks");
    PopupSteps::SetText(gDrinkCount, std::to_string(drinks), false);
    // The plus shows only when no drink is left, which is also when a press on the button leads to
    // the shop.
    PopupSteps::SetEnabled(gDrinkPlus, drinks < 1);
}

void AssignMusicians::OnContainerAnimationFinished(Gantry::Component*, const Gantry::AsciiString& name,
                                                   bool&) {
    const std::string_view finished = name;
    // Next appears after the entry animation has ended; other animations on the container don't
    // bring it in.
    if (finished == "fadeIn" || finished == "fadeInLightOn") PopupSteps::PopIn(gNextButton);
}

void AssignMusicians::OnShinesAnimationFinished(Gantry::Component*, const Gantry::AsciiString&, bool&) {
    // Starting the animation again each time it ends keeps the shine going without a break.
    PopupSteps::Play(gShines, "continueShine");
}

// ---- energy drinks ----

IDrinkActionStudio* AssignMusicians::Studio() {
    if (studio_ != nullptr) return studio_;
    IHubStudio* scene = FrontEnd::SeamsOf(this).studio;
    if (scene != liveScene_) {
        liveScene_ = scene;
        liveStudio_ = MakeStudioDrinkActionLink(scene);
    }
    return liveStudio_.get();
}

bool AssignMusicians::AreDrinkTargetsShown() const {
    Gantry::Component* panel = gDrinkPanel.Resolve();
    // A panel that is fading out counts as not shown, so a press on the drink button during the
    // fade brings the targets back.
    return panel != nullptr && panel->IsActive() && panel->IsEnabled() && !drinkTargetsHiding_;
}

// One button with three outcomes: it hides the targets if they are shown, shows them if there is a
// drink to give, and otherwise opens the shop.
void AssignMusicians::OnDrinkButtonPressed(ComponentButtonPush*) {
    if (!IsOpen()) return;
    if (AreDrinkTargetsShown()) {
        HideDrinkTargets();
        return;
    }
    if (BandModel::GetInstance()->GetStat("energy_drinks") >= 1) {
        // A hide still under way is dropped with the queue: the targets stay.
        sequence_->Clear();
        drinkTargetsHiding_ = false;
        PopupSteps::SetEnabled(gDrinkPanel, true);
        PopupSteps::Play(gRoot, kDrinkHighlight);
        return;
    }
    if (MainGameScreen* hub = PopupSteps::HubOf(*this)) hub->OpenShopDrinks(this);
    // Input stays off until a child closes; OnChildClosing turns it back on.
    SetInputEnabled(false);
}

void AssignMusicians::OnDrinkBackdropTouched(Gantry::Component*, const Gantry::Vector2&, bool&) {
    if (AreDrinkTargetsShown()) HideDrinkTargets();
}

void AssignMusicians::HideDrinkTargets() {
    // Set before the fade starts, so AreDrinkTargetsShown turns false at once and further presses
    // on targets are ignored.
    drinkTargetsHiding_ = true;
    sequence_->Clear();
    // The panel stays enabled while this plays and is switched off by the callback queued after
    // it.
    QueuePlay(gRoot, kDrinkRemoveHighlight, true);
    QueueCallback(&AssignMusicians::OnDrinkTargetsFaded);
    sequence_->Start();
}

void AssignMusicians::OnDrinkTargetsFaded() {
    // A highlight shown again before the fade ended keeps the panel.
    if (!drinkTargetsHiding_) return;
    drinkTargetsHiding_ = false;
    PopupSteps::SetEnabled(gDrinkPanel, false);
}

// Gives a drink to the member belonging to the pressed target. Full energy or an empty stock
// brings a remark in the studio instead, if there is one. The targets are hidden after each
// accepted press, whether or not a drink was given.
void AssignMusicians::OnDrinkTargetPressed(ComponentButtonPush* target) {
    auto found = drinkTargets_.find(target);
    if (!IsOpen() || !AreDrinkTargetsShown() || found == drinkTargets_.end()) return;
    MusicianHandle* m = found->second;
    IDrinkActionStudio* studio = Studio();
    // Full energy is compared exactly. At tutorial value 11 the test is bypassed and the drink is
    // given anyway.
    if (Energy(m) == GetMaxMusicianEnergy() && Tutorial() != kTutorialDrinkAlways) {
        if (studio != nullptr) studio->ShowBark(DrinkActionScreen::kFullEnergyBark, m);
    } else if (BandModel::GetInstance()->GetStat("energy_drinks") >= 1) {
        // The back end's count, not the hub's counter: that one waits while
        // this screen holds the HUD and would turn a paid-for drink away.
        BandModel::GetInstance()->GiveEnergyDrink(m);
        RefreshEnergyBars();
        // The back end may have refused a drink the counter still showed.
        RefreshDrinkCount();
    } else if (studio != nullptr) {
        studio->ShowBark(DrinkActionScreen::kNoDrinksBark, m);
    }
    HideDrinkTargets();
}

void AssignMusicians::RefreshEnergyBars() {
    for (int i = 0; i < kSlotCount; ++i) {
        MusicianHandle* m = MusicianAt(i);
        auto* bar = dynamic_cast<ComponentEnergyBar*>(RequireComponent(SlotPath(i, "@EnergyBar")));
        if (m != nullptr && bar != nullptr)
            bar->SetValue(std::clamp(static_cast<int32_t>(Energy(m)), 0, 7), false);
    }
}

// ---- the drag demonstration ----

void AssignMusicians::Update(float dt) {
    UIController::Update(dt);
    if (!IsOpen()) return;
    // The timer stands still while a hint pauses the game, but it goes on when the hand's hints
    // are merely disabled, so a demonstration may follow soon after they are enabled again.
    if ((BandModel::GetInstance()->GetPauseReasons() & kPauseHint) == 0) handTimer_ += dt;
    const float period = Tutorial() == kTutorialWriting ? kHandPeriodTutorial : kHandPeriod;
    // Guards the index as well: OnHandPressed reads slotJobs_ at handSource_ without a check of
    // its own.
    const bool sourceHoldsJob =
        handSource_ >= 0 && handSource_ < static_cast<int>(slotJobs_.size()) && slotJobs_[handSource_] != 0;
    if (handTimer_ > period && sourceHoldsJob && handHintsEnabled_) {
        PlayHandHint();
        handTimer_ = 0.0f;
    }
    if (!handCarrying_) return;
    // The slot under the hand's tip lights up.
    if (Gantry::Component* hand = gPointingHand.Resolve()) {
        const Gantry::UIRect r = hand->GetWorldBounds();
        // The hand's tip is taken as the corner with the smallest x and the largest y.
        const int under = SlotAt(Gantry::Vector2{std::min(r.x0, r.x1), std::max(r.y0, r.y1)});
        // Between slots the last highlight stays, so it doesn't flicker as the hand moves across.
        if (under >= 0) HighlightSlotBackground(under);
    }
}

bool AssignMusicians::IsHandRunning() {
    Gantry::Component* hand = gPointingHand.Resolve();
    return hand != nullptr &&
           ComponentNodeAdapter::GetForComponent(hand)->GetActionByTag(kTagHandHint) != nullptr;
}

// Starts one demonstration: the hand dips, presses, carries and fades, while the source badge
// follows it on a timeline of its own. The press and the release call back into this object, and
// the job itself changes in OnHandReleased, if at all.
void AssignMusicians::PlayHandHint() {
    // The hand starts beside the source zone: the zone's place in its own
    // parent, moved by the start offset, brought into the hand's parent.
    auto* zone = dynamic_cast<Gantry::ComponentVisual*>(
        RequireComponent(SlotPath(handSource_, ".InstrumentDragDropZone")));
    auto* zoneParent = zone != nullptr ? dynamic_cast<Gantry::ComponentVisual*>(zone->GetParent()) : nullptr;
    auto* hand = gPointingHand.ResolveVisual();
    auto* handParent = hand != nullptr ? dynamic_cast<Gantry::ComponentVisual*>(hand->GetParent()) : nullptr;
    if (hand == nullptr) return;
    Gantry::SmartPtr<ComponentNodeAdapter> node = ComponentNodeAdapter::GetForComponent(hand);
    // An earlier run still under way would add its moves to the new ones.
    node->StopAllActions();
    // Without the zone or one of the parents the hand starts from wherever it is.
    if (zone != nullptr && zoneParent != nullptr && handParent != nullptr) {
        const Gantry::Vector3 at = zone->GetPosition();
        const Gantry::Vector2 world =
            zoneParent->LocalToWorld(Gantry::Vector2{at.x + kHandStartOffset.x, at.y + kHandStartOffset.y});
        node->SetPosition(handParent->WorldToLocal(world));
    }
    // Rotation and opacity are put back because each run leaves the hand tilted by the dip and
    // faded out.
    node->SetRotation(0.0f);
    node->SetOpacity(255);
    // A target to the left of the source gives a negative distance, so the hand moves left.
    const Gantry::Vector2 carry{static_cast<float>(handTarget_ - handSource_) * kSlotPitch, 0.0f};
    // Ends the argument lists of Spawn and Sequence below; it is a typed null pointer because a
    // plain 0 in such a list need not have a pointer's size.
    TimedAction* none = nullptr;
    TimedAction* dip =
        Spawn::Create(EaseSineInOut::Create(MoveBy::Create(kHandDipSeconds, kHandDip)),
                      EaseSineInOut::Create(RotateBy::Create(kHandDipSeconds, kHandDipDegrees)), none);
    TimedAction* carryAndFade = Spawn::Create(
        Sequence::Create(DelayTime::Create(kHandFadeWait), FadeOut::Create(kHandFadeSeconds), none),
        EaseIn::Create(MoveBy::Create(kHandCarrySeconds, carry), kHandCarryRate), none);
    node->RunActionWithTag(
        Sequence::Create(dip, DelayTime::Create(kHandPressWait),
                         CallFunc::Create(NodeDelegate(this, &AssignMusicians::OnHandPressedAction)),
                         carryAndFade,
                         CallFunc::Create(NodeDelegate(this, &AssignMusicians::OnHandReleasedAction)), none),
        kTagHandHint);
    if (zone == nullptr) return;
    zone->SetProperty<int32_t>("layer", 1);
    if (SceneNode* badge = BadgeAt(handSource_)) {
        badge->StopActionByTag(kTagHandFollow);
        // The badge waits 0.4 s, as long as the dip and the press wait together, then follows the
        // hand for the 0.8 s of the carry.
        badge->RunActionWithTag(Sequence::Create(DelayTime::Create(kHandFadeWait),
                                                 FollowNode::Create(node.Get(), kHandCarrySeconds), none),
                                kTagHandFollow);
    }
}

void AssignMusicians::OnHandPressedAction(SceneNode*) {
    OnHandPressed();
}

void AssignMusicians::OnHandReleasedAction(SceneNode*) {
    OnHandReleased();
}

// Comes at the press, after the dip. If the player already holds a badge the demonstration is
// given up; otherwise the carry begins, which lets Update light the slots under the hand.
void AssignMusicians::OnHandPressed() {
    if (picked_ >= 0) {
        // The player took a badge before the hand pressed: the hand stops
        // where it is and fades out.
        if (SceneNode* badge = BadgeAt(handSource_)) badge->StopActionByTag(kTagHandFollow);
        if (Gantry::Component* hand = gPointingHand.Resolve()) {
            Gantry::SmartPtr<ComponentNodeAdapter> node = ComponentNodeAdapter::GetForComponent(hand);
            // Also drops the release callback still to come in the hand's sequence.
            node->StopAllActions();
            node->RunAction(FadeOut::Create(kHandFadeSeconds));
        }
        return;
    }
    handCarrying_ = true;
    PlayRoleSound(slotJobs_[handSource_]);
}

// Comes at the end of the carry. In the writing tutorial the job really moves to the best writer;
// in any other case the badge just goes home. If the player took the badge on the way,
// handCarrying_ is already false and nothing is changed.
void AssignMusicians::OnHandReleased() {
    if (!handCarrying_) return;
    handCarrying_ = false;
    HighlightSlotBackground(-1);
    Gantry::Component* sourceZone = RequireComponent(SlotPath(handSource_, ".InstrumentDragDropZone"));
    if (phase_ == kPhaseAssignWriters && Tutorial() == kTutorialWriting && handTarget_ != handSource_ &&
        handTarget_ < static_cast<int>(slotJobs_.size())) {
        // The tutorial's writer moves as a player's drop on a free member:
        // from where the hand left the badge into the target's zone.
        HighlightAllAttributes(MaskFromText("11111"));
        Gantry::Component* targetZone = RequireComponent(SlotPath(handTarget_, ".InstrumentDragDropZone"));
        SceneNode* held = BadgeAt(handSource_);
        const Gantry::Vector2 heldAt = held != nullptr ? held->GetPosition() : Gantry::Vector2{0.0f, 0.0f};
        const Gantry::Vector2 from = CentreOf(sourceZone), to = CentreOf(targetZone),
                              ts = ScaleOf(targetZone);
        // The same conversion as for a player's drop in OnTouchUp: the place where the hand let
        // go, in the target zone's units. It is worked out before PlaceBadge takes the held badge
        // away.
        const Gantry::Vector2 dropped{heldAt.x + (from.x - to.x) / ts.x, heldAt.y + (from.y - to.y) / ts.y};
        slotJobs_[handSource_] = 0;
        slotJobs_[handTarget_] = kJobWrite;
        PlaceBadge(handSource_, 0);
        PlaceBadge(handTarget_, kJobWrite);
        if (sourceZone != nullptr) sourceZone->SetProperty<int32_t>("layer", -1);
        SettleBadge(handTarget_, dropped);
        HighlightSlotAttributes();
        PlaySound(kSoundAssigned, -1);
        return;
    }
    // Only shown: the badge goes home.
    if (SceneNode* badge = BadgeAt(handSource_)) {
        badge->StopActionByTag(kTagBadgeSettle);
        // Runs under the settle tag, so a touch on the badge stops this return as it stops any
        // other settling move.
        badge->RunActionWithTag(
            EaseIn::Create(MoveTo::Create(kBadgeReturnSeconds, Gantry::Vector2{0.0f, 0.0f}), kHandCarryRate),
            kTagBadgeSettle);
    }
}

}  // namespace Tunemoor
