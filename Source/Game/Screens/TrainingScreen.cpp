/*
 * Runs the screen on which a band member spends cash and energy to raise attributes. Opening
 * clones list entries from templates and picks a training and a musician; the selection handlers
 * then keep the price, energy, plus and button displays in step. A press sends the request, the
 * reply turns the gains into stars, and Update carries them through the states Idle, Stars, Bars
 * and Done. Named animations reaching their end move the panel on between those stages. Entries
 * are tied to names through their "comment" property, and closing advances the opening generation
 * so that scheduled calls from it are dropped.
 */
#include "Source/Game/Screens/TrainingScreen.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "Source/Game/Content/BalanceSettings.h"
#include "Source/Game/Content/GameRecords.h"
#include "Source/Game/EventBus.h"
#include "Source/Game/Model/MusicianHandle.h"
#include "Source/Game/Rules/LocalScriptServer.h"
#include "Source/Game/Scene/Action.h"
#include "Source/Game/Scene/Actions.h"
#include "Source/Game/Scene/AudioManager.h"
#include "Source/Game/Scene/BarkTexts.h"
#include "Source/Game/Scene/ComponentNodeAdapter.h"
#include "Source/Game/Scene/EaseActions.h"
#include "Source/Game/Scene/MusicianAppearance.h"
#include "Source/Game/Scene/MusicianTextures.h"
#include "Source/Game/Scene/SpriteNode.h"
#include "Source/Game/Screens/BandManager.h"
#include "Source/Game/Screens/ContextualMenu.h"
#include "Source/Game/Screens/HintController.h"
#include "Source/Game/Screens/MainGameScreen.h"
#include "Source/Game/Screens/PopupSteps.h"
#include "Source/Game/Screens/RequiredComponent.h"
#include "Source/Game/Screens/ScreenIds.h"
#include "Source/Game/Screens/TrainingScreenPaths.h"
#include "Source/Game/TextFormat.h"
#include "Source/Game/UI/ComponentButtonPush.h"
#include "Source/Game/UI/ComponentCappedSprite.h"
#include "Source/Game/UI/ComponentEnergyBar.h"
#include "Source/Game/UI/ComponentMusicianDragDropArea.h"
#include "Source/Game/UI/ComponentRollingText.h"
#include "Source/Game/UI/ComponentVEKList.h"
#include "Source/Game/UI/ComponentVEKListItem.h"
#include "Source/Game/UI/ControllerCalls.h"
#include "engine/core/Debug.h"
#include "engine/core/Warning.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/ui/Component.h"
#include "engine/ui/ScreenRegistry.h"
#include "engine/ui/UIManager.h"
#include "engine/ui/components/ComponentTexture.h"
#include "engine/ui/components/ComponentVisual.h"

namespace Tunemoor {

using namespace TrainingPaths;

namespace {

// The event subscribed to in the constructor and matched again in OnGameEvent, which treats it as
// the refusal of a training that is still waiting for its reply.
constexpr const char* kServerError = "serverError";
// Bits of the "tutorial2" stat. Each is tested before its hint event is posted, the first in
// OnOpened and the second in ShowDone.
constexpr int32_t kFirstTrainingIntroBit = 0x1;
constexpr int32_t kFirstTrainingGoodBit = 0x2;
constexpr int32_t kEnergyBarSegments = 7;

// Timings of the presentation, in seconds.
constexpr float kStarLandingDelay = 0.8f;
// Also the last part of the flight: a star's record waits 0.8 s in state 0 and 0.15 s in state 1,
// which together match the 0.95 s jump of the sprite. Changing one timing without the other would
// play the landing sound off the beat.
constexpr float kStarLandingStep = 0.15f;
constexpr float kStarPhaseDelay = 0.6f;
// How long the training stage stays up when there is no star to launch, before the result is
// shown.
constexpr float kNoStarSeconds = 3.0f;
constexpr float kBarsWait = 1.5f;
constexpr float kBarTimerAfterDone = 1.0f;
// Spaces both the stars leaving the row and their arrivals in the bar: star j starts at 0.12 * j
// and counts as arrived at 0.12 * (j + 1), so the next one starts as the last one arrives.
constexpr float kBurstStep = 0.12f;
constexpr float kBarSpeedScale = 1.4f;
// Floor for the fill speed. With the scale above, a bar moves at least 5 * 1.4 = 7 points a
// second, however few stars have arrived.
constexpr float kMinBarSpeed = 5.0f;
constexpr float kLevelUpParticleDelay = 0.383f;
constexpr float kDrinkFillSeconds = 1.0f;
// Counted from the press, like the fill time above, so input comes back 0.8 s after the energy bar
// fills.
constexpr float kDrinkDoneSeconds = 1.8f;
constexpr float kAlienFirstSound = 2.5f;
constexpr float kAlienNextSound = 1.8f;
constexpr float kLowEnergyBarkAfterTraining = 6.0f;
constexpr float kTrainingSoundFade = 0.6f;
constexpr float kLabelMoveDelay = 0.15f;
constexpr float kLabelMove = 0.25f;
// A star's flight: its head and two trail sprites leave a little apart,
// hop to the row and grow on the way; a burst hops them into the bar.
constexpr float kStarFlight = kStarLandingDelay + kStarLandingStep;
constexpr float kTrailLag = 0.005f;
// This array and the scales below are indexed by sprite: 0 is the head, 1 and 2 the fainter,
// smaller trail.
constexpr uint8_t kStarOpacity[3] = {255, 120, 80};
constexpr float kStarScale[3] = {0.5f, 0.45f, 0.4f};
// Indexed by bar, unlike the two arrays above, so that stars bound for different bars take
// different arcs.
constexpr float kStarHop[3] = {-600.0f, -750.0f, -900.0f};
constexpr float kStarGrow = 1.4f;
constexpr float kStarSettle = 1.1f;
constexpr float kRespaceMove = 0.08f;
constexpr float kRespaceTrailLag = 0.02f;
constexpr float kBurstTrailLag = 0.02f;
constexpr float kBurstHop = 0.15f;
constexpr float kBurstFade = 0.18f;
const char* const kStarSprites[3] = {"Star_0", "Star_1", "Star_2"};
// Bar widths: an empty bar shows its cap, a full one the cap and the span.
constexpr float kBarCap = 35.0f;
constexpr float kBarSpan = 350.0f;

// This order defines the attribute index used throughout: the star frames, the bar colours,
// GainOf, the bits of attributeMask, the "Att_N" labels and the rows of the gains table all follow
// it. The names also end the level-up effect ids.
const char* const kAttributeKeys[TrainingScreen::kAttributeCount] = {"Lyrics", "Creativity", "Melody", "Rhythm",
                                                                      "Polish"};
const char* const kStarFrames[TrainingScreen::kAttributeCount] = {
    "training_star_purple.png", "training_star_yellow.png", "training_star_green.png", "training_star_red.png",
    "training_star_blue.png"};
const Gantry::Colour kBarColours[TrainingScreen::kAttributeCount] = {
    {200, 77, 254, 255}, {227, 250, 38, 255}, {39, 250, 121, 255}, {245, 46, 17, 255}, {84, 254, 215, 255}};
const Gantry::Colour kWhite{255, 255, 255, 255};
const Gantry::Colour kDimmed{255, 255, 255, 80};
const Gantry::Colour kEntryName{250, 250, 250, 255};
const Gantry::Colour kEntryCost{220, 220, 0, 255};
const Gantry::Colour kLockedBox{150, 150, 150, 255};
const Gantry::Colour kUnlockedBox{74, 115, 168, 255};
const Gantry::Colour kCostPlain{249, 239, 93, 255};
const Gantry::Colour kCostShort{203, 29, 29, 255};
// Bar positions (y) by the number of raised attributes.
constexpr float kBarY3[3] = {-90.0f, 17.0f, 120.0f};
constexpr float kBarY2[2] = {-80.0f, 80.0f};
constexpr float kBarY1 = -30.0f;

// Bark keys by attribute, checked melody, lyrics, rhythm, creativity, polish.
struct LevelBark {
    // An index into the attribute order above, not the position of this row.
    int32_t attribute;
    const char* key;
    // Put in place of "[ATTRIBUTE]" in the chosen bark.
    const char* word;
};
// The order is a priority: FinishTraining stops at the first attribute whose level rose. If melody
// and polish both went up, the melody line is used.
constexpr LevelBark kLevelBarks[] = {{2, "barkMelodyUp", "MELODY"},
                                     {0, "barkLyricsUp", "LYRICS"},
                                     {3, "barkRhythmUp", "RHYTHM"},
                                     {1, "barkCreativityUp", "CREATIVITY"},
                                     {4, "barkPolishUp", "POLISH"}};

// The looping sound of each training, by name.
struct TrainingSound {
    // Compared with the training's name character for character, so a renamed training loses its
    // sound without any error.
    const char* training;
    const char* sound;
};
constexpr TrainingSound kTrainingSounds[] = {
    {"Sing in the Shower", "training_anim_singing_shower"},
    {"Hit the Club", "training_anim_dancing"},
    {"Go to a Festival", "training_anim_dancing"},
    {"Street Performance", "training_anim_singing_street"},
    {"Music Management Game", "training_anim_gaming"},
    {"Jamaican Holiday", "training_anim_travel_jamaican_holiday"},
    {"Meditate with the Guru", "training_anim_meditation"},
    {"Travel into Space", "training_anim_travel_space"},
    {"Travel to the Future", "training_anim_travel_future"},
};

// What plays beside a musician in training, by the training's animation:
// the front prop loops over the musician, the back prop stands behind; a
// speed of 0 holds the first frame.
struct FrameSound {
    int32_t frame;
    const char* sound;
};
struct TrainingLook {
    // Starts with an underscore because it is appended to the musician's sprite id to form the
    // full animation name. The table is searched by this field.
    const char* animation;
    // An animation name, played on a child sprite. Null means no prop in front.
    const char* front;
    // The name of a single sprite frame, not of an animation, hence the file ending. Null means no
    // prop behind.
    const char* back;
    float speed;
    // Frame and sound pairs attached to the musician's own animation, not to the props.
    std::vector<FrameSound> sounds;
    // Handed on unchanged with each of the sounds above.
    bool soundFlag;
};
// A training whose animation has no row here still plays, at the default speed and without props
// or frame sounds.
const TrainingLook kTrainingLooks[] = {
    {"_training_singing", "_training_singing", nullptr, 2.2f, {}, false},
    {"_training_metronome",
     "_training_metronome",
     nullptr,
     1.7f,
     {{0, "training_anim_metronome_1"},
      {4, "training_anim_metronome_1"},
      {2, "training_anim_metronome_234"},
      {6, "training_anim_metronome_234"}},
     false},
    {"_training_tv", "_training_television", "_prop_training_tv_back.png", 1.7f, {}, false},
    {"_training_studying",
     "_training_studying",
     "_prop_training_studying_back.png",
     1.7f,
     {{0, "training_anim_studying"}},
     false},
    {"_training_travelling", "_training_travelling", nullptr, 0.0f, {}, false},
    {"_training_gaming", "_training_gaming", nullptr, 1.7f, {}, false},
    {"_training_mixing",
     nullptr,
     "_prop_training_mixing_back.png",
     1.7f,
     {{0, "training_anim_boombox_rewind"}, {5, "training_anim_boombox_play"}},
     true},
    {"_training_photography",
     "_training_photography",
     nullptr,
     1.7f,
     {{3, "training_anim_photography_focus"},
      {6, "training_anim_photography_shutter_release"},
      {8, "training_anim_photography_shutter_release"}},
     false},
    {"_training_alienExperiments", nullptr, nullptr, 0.0f, {}, false},
    {"_training_dancing", nullptr, nullptr, 2.2f, {}, false},
};
constexpr float kDefaultTrainingSpeed = 1.7f;
// The television's frame 4 picks one of its four sounds.
constexpr int32_t kTvSoundFrame = 4;
const char* const kTvSounds[] = {"training_anim_tv_1", "training_anim_tv_2", "training_anim_tv_3",
                                 "training_anim_tv_4"};
// The tags let StopTrainingSprite find the props again without holding pointers to them. The z
// values below put the front prop over the musician (5) and the back prop behind it (-5).
constexpr int32_t kFrontPropTag = 502;
constexpr int32_t kBackPropTag = 503;
constexpr int32_t kFrontPropZ = 5;
constexpr int32_t kBackPropZ = -5;
constexpr float kTrainingSpriteFade = 0.5f;
constexpr const char* kTrainingTemplate = "training_mm";
constexpr const char* kPropsSheet = "props/trainingprops.plist";
constexpr const char* kPropsAnimations = "props/trainingprops.xml";
constexpr const char* kDrinkAnimation = "DrinkAnimation";
// Resting place of the training stage. It is restored before each training because the alien one
// shifts the stage upwards.
const Gantry::Vector3 kMusoTrainingAt{-548.0f, -67.0f, 0.0f};
constexpr float kAlienRaise = 6.0f;

// The training's name, which decides on the panel overlay. The constant below is its animation,
// which decides on the sounds and the raised stage, so the two must describe the same training.
constexpr const char* kAlienTraining = "Alien Experiments";
constexpr const char* kAlienAnimation = "_training_alienExperiments";

// Walks all sound ids and compares event names by content. An unknown name gives -1, which
// PlaySound and PlayKeptSound skip, so a misspelt name shows up as silence.
int32_t SoundId(const char* name) {
    for (int32_t id = 0; id < AudioManager::kSoundIdCount; ++id) {
        const char* event = AudioManager::SoundEventName(id);
        if (event != nullptr && std::string_view(event) == name) return id;
    }
    return -1;
}

// Ten points make a level, rounded up: 1 to 10 give level 1, 11 gives level 2, 27 gives (27 + 9) /
// 10 = 3, and 0 stays 0.
int32_t Level(int32_t value) {
    return (value + 9) / 10;
}

// "Hit the Club" becomes "unlock_hit_the_club". The stat key is derived from the display name, so
// renaming a training also moves its unlock state to another key. The cast to unsigned char
// matters because tolower is undefined for negative values.
std::string UnlockStat(const std::string& name) {
    std::string key = "unlock_";
    for (char c : name) key += c == ' ' ? '_' : static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return key;
}

// Maps an attribute index to the matching gain field. Anything outside 0 to 3 falls to polish, so
// callers must stay within the attribute count.
int32_t GainOf(const BandModel::TrainingType& t, int attribute) {
    switch (attribute) {
        case 0: return t.lyrics;
        case 1: return t.creativity;
        case 2: return t.melody;
        case 3: return t.rhythm;
        default: return t.polish;
    }
}

// The "comment" property serves as a tag: list entries carry the training's or musician's name in
// it, and the lookups by name start from here. A missing component or property gives an empty
// string, which simply finds no entry.
std::string Comment(Gantry::Component* c) {
    auto* p = c != nullptr ? c->FindProperty<Gantry::AsciiString>("comment") : nullptr;
    return p != nullptr ? std::string(p->GetValue().CStr()) : std::string();
}

void SetComment(Gantry::Component* c, const std::string& text) {
    if (c != nullptr) c->SetProperty<Gantry::AsciiString>("comment", Gantry::AsciiString(text.c_str()));
}

void SetColour(Gantry::Component* c, const Gantry::Colour& colour) {
    if (auto* v = dynamic_cast<Gantry::ComponentVisual*>(c)) v->SetColour(colour);
}

// Text is shown as given unless the caller asks for localisation, which keeps names and formatted
// numbers from being looked up as text keys.
void SetText(Gantry::Component* c, const std::string& text, bool localise = false) {
    if (c == nullptr) return;
    c->SetProperty<bool>("localiseText", localise);
    c->SetProperty<Gantry::AsciiString>("text", Gantry::AsciiString(text.c_str()));
}

void SetEnabled(Gantry::Component* c, bool on) {
    if (c != nullptr) c->SetEnabled(on);
}

void SetPosition(Gantry::Component* c, const Gantry::Vector3& p) {
    if (c != nullptr) c->SetProperty<Gantry::Vector3>("position", p);
}

// Gives zero for anything that isn't a visual, so OffsetIn can add it up without checking each
// parent.
Gantry::Vector3 PositionOf(Gantry::Component* c) {
    auto* v = dynamic_cast<Gantry::ComponentVisual*>(c);
    return v != nullptr ? v->GetPosition() : Gantry::Vector3{};
}

// Passes null through, so nested lookups can be written in one expression and end in null if any
// step is missing.
Gantry::Component* Child(Gantry::Component* c, const char* id) {
    return c != nullptr ? c->FindChild(id) : nullptr;
}

// Checked downcast through the engine's own type ids: null for a missing component or one of
// another type. Callers therefore need a single null test to cover both.
template <typename T>
T* As(Gantry::Component* c) {
    return c != nullptr && c->IsA(T::StaticTypeInfo().typeId) ? static_cast<T*>(c) : nullptr;
}

ComponentEnergyBar* EnergyBarOf(Gantry::Component* c) {
    return As<ComponentEnergyBar>(c);
}

// Whole energy segments, clamped before the conversion: a float past the
// int range has no int.
int32_t EnergySegments(float energy) {
    // Written as a negated comparison so that a NaN also ends here and gives 0.
    if (!(energy > 0.0f)) return 0;
    if (energy >= static_cast<float>(kEnergyBarSegments)) return kEnergyBarSegments;
    // Cuts off the fraction: 6.9 shows six segments.
    return static_cast<int32_t>(energy);
}

// The bar's own flag has the opposite sense, so animate is negated on the way in.
void ShowEnergy(ComponentEnergyBar* bar, float energy, bool animate) {
    if (bar != nullptr) bar->SetValue(EnergySegments(energy), !animate);
}

// Looks a numbered child up by its full path: the path of AttributeLabels with "Att_" and 3 ends
// in ".Att_3".
Gantry::Component* IndexedChild(ComponentPath& base, const char* prefix, int index) {
    return RequireComponent(base.GetPath() + "." + prefix + std::to_string(index));
}

void Jiggle(Gantry::Component* c) {
    if (c != nullptr) AnimateComponentJiggle(c, 0.0f);
}

// Where the component sits in an ancestor's coordinates.
Gantry::Vector2 OffsetIn(Gantry::Component* c, const Gantry::Component* ancestor) {
    Gantry::Vector2 sum{0.0f, 0.0f};
    // Adds the positions from the component up to, but not including, the ancestor. If the
    // ancestor isn't among its parents, the walk goes on to the root and the sum is in root
    // coordinates.
    for (; c != nullptr && c != ancestor; c = c->GetParent()) {
        const Gantry::Vector3 p = PositionOf(c);
        sum.x += p.x;
        sum.y += p.y;
    }
    return sum;
}

// The scene node over one of a star's sprites, its running moves stopped.
Gantry::SmartPtr<ComponentNodeAdapter> StarSprite(Gantry::Component* star, int s) {
    Gantry::Component* sprite = Child(star, kStarSprites[s]);
    if (sprite == nullptr) return {};
    Gantry::SmartPtr<ComponentNodeAdapter> node = ComponentNodeAdapter::GetForComponent(sprite);
    // Merely asking for the node halts it. LaunchStar and the respacing rely on this to start from
    // a still sprite, and ClearStars calls this function for that effect alone.
    if (node) node->StopAllActions();
    return node;
}

}  // namespace

// ---- life ----

TrainingScreen::TrainingScreen() : UIController(kScreenTraining) {
    EventBus::GetInstance()->AddListener(this, kServerError);
}

// Takes the listener off again, since the event bus must not be left with a pointer to a destroyed
// screen.
TrainingScreen::~TrainingScreen() {
    EventBus::GetInstance()->RemoveListener(this);
}

std::unique_ptr<UIController> TrainingScreen::Create() {
    return std::make_unique<TrainingScreen>();
}

MainGameScreen* TrainingScreen::Hub() const {
    return PopupSteps::HubOf(*this);
}

// Prefers the figure the hub's counter is showing, so that prices are judged against the cash the
// player sees. The model's stat stands in when there is no hub.
int32_t TrainingScreen::HubCash() const {
    if (MainGameScreen* hub = Hub()) return hub->GetCounters().Get(kCounterCash).shown;
    return BandModel::GetInstance()->GetStat("cash");
}

// Without a musician or a record the energy counts as 0, which makes any training with an energy
// cost read as too tiring.
float TrainingScreen::MusicianEnergy() const {
    const MusicianRecord* r = musician_ != nullptr ? musician_->GetRecord() : nullptr;
    return r != nullptr ? r->energy : 0.0f;
}

IScreenAudio* TrainingScreen::Audio() const {
    MainGameScreen* hub = Hub();
    return hub != nullptr ? hub->GetSeams().audio : nullptr;
}

void TrainingScreen::PlaySound(const char* name) {
    const int32_t id = SoundId(name);
    if (IScreenAudio* audio = Audio(); audio != nullptr && id >= 0) audio->PlaySound(id, -1);
}

// Remembers the id so that FadeOutTrainingSound can end it later. The id is kept even without
// audio, which does no harm because the fade checks for audio again.
void TrainingScreen::PlayKeptSound(const char* name) {
    const int32_t id = SoundId(name);
    if (id < 0) return;
    trainingSounds_.push_back(id);
    if (IScreenAudio* audio = Audio()) audio->PlaySoundMarked(id, -1);
}

// The pickers are looked up on each use and not cached, because the screen's file is unloaded on
// closing and loaded afresh on opening.
ComponentVEKList* TrainingScreen::TrainingPicker() const {
    return As<ComponentVEKList>(RequireComponent(TrainingPaths::TrainingPicker));
}

ComponentVEKList* TrainingScreen::MusicianPicker() const {
    return As<ComponentVEKList>(RequireComponent(TrainingPaths::MusicianPicker));
}

// Uses the picker's current item, and the entry at selectedIndex_ when the picker reports none.
Gantry::Component* TrainingScreen::CurrentTrainingEntry() const {
    ComponentVEKList* picker = TrainingPicker();
    if (picker == nullptr) return nullptr;
    if (Gantry::Component* current = picker->GetCurrentItem()) return current;
    return picker->GetItem(selectedIndex_);
}

std::vector<std::string> TrainingScreen::GetPickerNames() {
    std::vector<std::string> names;
    if (ComponentVEKList* picker = TrainingPicker())
        for (int32_t i = 0; i < picker->GetItemCount(); ++i) names.push_back(Comment(picker->GetItem(i)));
    return names;
}

// ---- opening ----

int32_t TrainingScreen::OpenForMusician(MusicianHandle* musician) {
    // An open screen keeps its pickers and selection untouched.
    if (musician_ != nullptr) return 0;
    // Cleared first: while it is false, the two selection handlers called below leave out the
    // scroll sound and the pluses, which belong to choices made by the player.
    slideInFinished_ = false;
    // Must come before the lists are filled, since it loads the screen, builds the training
    // entries and arms the default selection that is read a few lines down.
    Setup();
    barkMusician_ = nullptr;
    // Set before OnTrainingSelected runs, because that handler reads the musician's attributes and
    // energy. With a null argument it stays null until OnMusicianSelected picks the first entry.
    musician_ = musician;
    openedFor_ = musician;
    PopulateTrainingPicker();
    const int32_t index = GetDefaultTrainingIndex();
    if (index >= 0) selectedIndex_ = index;
    if (ComponentVEKList* picker = TrainingPicker()) picker->ScrollToItem(selectedIndex_, false, true);
    OnTrainingSelected(selectedIndex_);

    PopulateMusicianPicker();
    ComponentVEKList* picker = MusicianPicker();
    // No member is able to train. The musician is taken back because a non-null musician_ makes
    // the next call return at once, and the 0 tells OnOpened to leave again.
    if (picker == nullptr || picker->GetItemCount() == 0) {
        musician_ = nullptr;
        openedFor_ = nullptr;
        return 0;
    }
    picker->LayoutItems();
    int32_t wanted = 0;
    auto entry = musician != nullptr ? musicianEntryByName_.find(musician->name) : musicianEntryByName_.end();
    // A musician missing from the list, for instance one who is busy, falls back to the first
    // entry, and so does an index of -1.
    if (entry != musicianEntryByName_.end()) wanted = std::max(0, picker->GetIndexOf(entry->second));
    picker->ScrollToItem(wanted, false, true);
    // Takes the musician from the chosen entry, so from here musician_ is the member shown, even
    // if another one was asked for. openedFor_ keeps the original request.
    OnMusicianSelected(wanted);
    openedFromHub_ = true;
    return 1;
}

// Rebuilds everything that hangs on the loaded file: the training entries, the lookup maps, the
// handlers and the bars. The musician entries are not built here but in PopulateMusicianPicker.
void TrainingScreen::Setup() {
    Gantry::UIManager& ui = Gantry::UIManager::GetInstance();
    // A closing earlier this frame queued the file's unload: run it now, so
    // the entries are built on the fresh file and not removed with the old.
    if (ui.GetScreens().IsRemovalQueued(kScreen)) ui.ProcessScreenRemovals();
    if (ui.FindLoadedScreen(kScreen) == nullptr) ui.DisplayScreen(kScreen);
    // The two prototypes are only cloned from and must not show up in the lists themselves.
    SetEnabled(RequireComponent(MusicianOptionPrototype), false);
    SetEnabled(RequireComponent(TrainingOptionPrototype), false);

    // Refills the vector that trainingByName_ and selected_ point into. Both are therefore reset
    // below, and the vector must not change again until the next Setup.
    BandModel::GetInstance()->CopyTrainingTypes(trainings_);
    if (ComponentVEKList* picker = TrainingPicker()) picker->Clear(true);
    if (ComponentVEKList* picker = MusicianPicker()) picker->Clear(true);
    entryByName_.clear();
    trainingByName_.clear();
    unlockedNames_.clear();
    musicianByName_.clear();
    musicianEntryByName_.clear();
    shortfallEntry_ = nullptr;
    infoIcon_ = nullptr;
    selected_ = nullptr;

    Gantry::Component* prototype = RequireComponent(TrainingOptionPrototype);
    Gantry::Component* list = RequireComponent(TrainingPaths::TrainingPicker);
    for (size_t n = 0; n < trainings_.size() && prototype != nullptr && list != nullptr; ++n) {
        const BandModel::TrainingType& t = trainings_[n];
        Gantry::Component* entry = prototype->Clone();
        entry->SetId(("training_entry_" + std::to_string(n)).c_str());
        list->AddChild(entry, -1);
        entry->FinishLoading();
        // Stays hidden until PopulateTrainingPicker has decided whether it is locked. At this
        // point it is a child of the list but not yet one of its items.
        entry->SetEnabled(false);
        Gantry::Component* name = Child(entry, "Name");
        SetText(name, t.name);
        SetColour(name, kEntryName);
        Gantry::Component* cost = Child(entry, "Cost");
        SetText(cost, FormatNumberLocalized(t.cost).CStr());
        SetColour(cost, kEntryCost);
        entryByName_[t.name] = entry;
        // Stores a pointer to the element in trainings_, not a copy.
        trainingByName_[t.name] = &t;
    }
    BindHandlers();

    barCount_ = 0;
    for (Bar& bar : bars_) bar = Bar{};
    if (Gantry::Component* bubble = RequireComponent(SpeechBubbleText)) bubble->SetProperty<bool>("localiseText", false);
    // Needs the fresh trainings_, as it asks the model for the unlock stat of each one.
    RefreshUnlockedTrainings();
    alienSounds_.clear();
    for (int i = 1; i <= 6; ++i) alienSounds_.push_back("training_anim_alien_experiments_" + std::to_string(i));
}

// Runs on each Setup. Each listener is removed before it is added, so repeating the call on a
// screen that is still loaded doesn't make a press count twice.
void TrainingScreen::BindHandlers() {
    auto bindPush = [this](ComponentPath& path, void (TrainingScreen::*method)(ComponentButtonPush*)) {
        if (auto* button = As<ComponentButtonPush>(RequireComponent(path))) {
            const ComponentButtonPush::PushListener listener(this, method);
            button->pushEvent.RemoveListener(listener);
            button->pushEvent.AddListener(listener);
        }
    };
    bindPush(TrainButton, &TrainingScreen::OnTrainButton);
    bindPush(BackButton, &TrainingScreen::OnBackButton);
    bindPush(TrainAgainButton, &TrainingScreen::OnTrainAgainButton);
    bindPush(DrinkButton, &TrainingScreen::OnDrinkButton);
    bindPush(InfoFilter, &TrainingScreen::OnInfoFilterButton);
    // One handler serves all of these; it tells the events apart by the animation's name, not by
    // the sender. Two components here must not use the same animation name for different steps.
    for (ComponentPath* path : {&Root, &Panel, &TrainAgainButton, &SpeechBubble, &BarsArea}) {
        if (Gantry::Component* c = RequireComponent(*path)) {
            c->OnAnimationFinishedEvent.RemoveListener(this, &TrainingScreen::OnAnimationFinished);
            c->OnAnimationFinishedEvent.AddListener(this, &TrainingScreen::OnAnimationFinished);
        }
    }
    // Level_0 is left out because PlayLevelUp plays "levelUp" on the other two, and it is the end
    // of that animation that shakes the stage.
    for (int a = 0; a < kAttributeCount; ++a) {
        for (const char* level : {"Level_1", "Level_2"}) {
            Gantry::Component* c = Child(IndexedChild(AttributeLabels, "Att_", a), level);
            if (c == nullptr) continue;
            c->OnAnimationFinishedEvent.RemoveListener(this, &TrainingScreen::OnAnimationFinished);
            c->OnAnimationFinishedEvent.AddListener(this, &TrainingScreen::OnAnimationFinished);
        }
    }
    if (Gantry::Component* c = RequireComponent(SpeechBubbleClickable)) {
        c->OnTouchDownEvent.RemoveListener(this, &TrainingScreen::OnSpeechBubbleTouched);
        c->OnTouchDownEvent.AddListener(this, &TrainingScreen::OnSpeechBubbleTouched);
    }
    if (Gantry::Component* c = RequireComponent(Shines)) {
        c->OnAnimationFinishedEvent.RemoveListener(this, &TrainingScreen::OnShinesFinished);
        c->OnAnimationFinishedEvent.AddListener(this, &TrainingScreen::OnShinesFinished);
    }
}

void TrainingScreen::ResetForHub() {
    barkMusician_ = nullptr;
    // An open screen keeps its musician; a closed one drops any that was set without the screen
    // being shown.
    if (!IsOpen()) musician_ = openedFor_ = nullptr;
    RefreshUnlockedTrainings();
}

// Returns the choice to the first entry and arms the default selection again. A training counts as
// unlocked when its stat is anything but 0.
void TrainingScreen::RefreshUnlockedTrainings() {
    needsDefaultSelection_ = true;
    lastIndex_ = -1;
    selectedIndex_ = 0;
    unlockedNames_.clear();
    BandModel* model = BandModel::GetInstance();
    for (const BandModel::TrainingType& t : trainings_)
        if (model->GetStat(UnlockStat(t.name)) != 0) unlockedNames_.insert(t.name);
}

// Enters the unlocked trainings in their own order and appends the locked ones after them.
// GetDefaultTrainingIndex depends on this order, because it stops at the first locked entry.
void TrainingScreen::PopulateTrainingPicker() {
    ComponentVEKList* picker = TrainingPicker();
    if (picker == nullptr) return;
    BandModel* model = BandModel::GetInstance();
    std::vector<Gantry::ComponentVisual*> locked;
    for (const BandModel::TrainingType& t : trainings_) {
        // The index operator inserts a null for a name without an entry, which the check below
        // then skips.
        auto* entry = dynamic_cast<Gantry::ComponentVisual*>(entryByName_[t.name]);
        if (entry == nullptr) continue;
        entry->SetEnabled(true);
        // The tag by which the entry is matched to its training from now on; without it no lookup
        // by entry would succeed.
        SetComment(entry, t.name);
        auto* item = As<ComponentVEKListItem>(entry);
        const decltype(ComponentVEKListItem::Tapped)::Listener tap(this, &TrainingScreen::OnEntryTapped);
        // Removed from every entry first and added again for locked ones only, so a training
        // unlocked since the last fill no longer reacts to taps with the unlock hint.
        if (item != nullptr) item->Tapped.RemoveListener(tap);
        const std::string stat = UnlockStat(t.name);
        // Leaves the stat key on the icon; OnTrainingSelected reads it back to decide whether the
        // icon shows.
        SetComment(Child(entry, "InfoTex"), stat);
        entry->SetColour(kWhite);
        if (model->GetStat(stat) == 0) {
            SetColour(Child(entry, "BackgroundBox"), kLockedBox);
            if (item != nullptr) item->Tapped.AddListener(tap);
            SetEnabled(Child(entry, "LockTex"), true);
            for (const char* id : {"CoinTexture", "Cost", "GetCoin"}) SetEnabled(Child(entry, id), false);
            locked.push_back(entry);
        } else {
            SetColour(Child(entry, "BackgroundBox"), kUnlockedBox);
            for (const char* id : {"InfoTex", "LockTex", "GetCoin"}) SetEnabled(Child(entry, id), false);
            for (const char* id : {"CoinTexture", "Cost"}) SetEnabled(Child(entry, id), true);
            picker->AddItem(entry);
            unlockedNames_.insert(t.name);
        }
    }
    for (Gantry::ComponentVisual* entry : locked) picker->AddItem(entry);
    picker->Refresh();
}

void TrainingScreen::PopulateMusicianPicker() {
    Gantry::Component* prototype = RequireComponent(MusicianOptionPrototype);
    ComponentVEKList* picker = MusicianPicker();
    if (prototype == nullptr || picker == nullptr) return;
    const std::vector<MusicianHandle*> band = BandModel::GetInstance()->GetBand();
    for (size_t i = 0; i < band.size(); ++i) {
        MusicianHandle* m = band[i];
        if (m == nullptr) continue;
        const uint32_t state = m->stateCode;
        // A member may train when idle, or when either the practice bit or the 0x80000 bit is set
        // in the state. All others are left out of the list.
        if (state != kRoleIdle && (state & kRolePractice) == 0 && (state & 0x80000u) == 0) continue;
        auto* entry = dynamic_cast<Gantry::ComponentVisual*>(prototype->Clone());
        if (entry == nullptr) continue;
        // Numbered by position in the band, not in the list, so ids can have gaps where members
        // were skipped.
        entry->SetId(("muso_entry_" + std::to_string(i + 1)).c_str());
        picker->AddChild(entry, -1);
        entry->FinishLoading();
        picker->AddItem(entry);
        entry->SetEnabled(true);
        SetText(Child(entry, "MusicianName"), m->name);
        const MusicianRecord* r = m->GetRecord();
        ShowEnergy(EnergyBarOf(Child(entry, "EnergyBar")), r != nullptr ? r->energy : 0.0f, true);
        if (Gantry::SmartPtr<Gantry::SpriteFrame> frame = MusicianAppearance::Instance().GetMusicianTextureFrame(m))
            if (auto* image = dynamic_cast<Gantry::ComponentTexture*>(Child(entry, "MusicianImageArea")))
                image->SetSpriteFrame(frame.Get());
        SetComment(entry, m->name);
        // Both maps are keyed by name, so two members with the same name would share one slot and
        // the later one would win.
        musicianByName_[m->name] = m;
        musicianEntryByName_[m->name] = entry;
    }
}

// Picks the last entry of the leading run that is unlocked and affordable. With costs of 100, 200,
// 500 and 300 and 350 in cash it returns 1: the loop stops at 500 and never reaches 300. It
// answers once per arming and gives -1 after that, meaning the selection should stay.
int32_t TrainingScreen::GetDefaultTrainingIndex() {
    if (!needsDefaultSelection_) return -1;
    needsDefaultSelection_ = false;
    ComponentVEKList* picker = TrainingPicker();
    int32_t result = 0;
    const int32_t cash = HubCash();
    for (int32_t i = 0; picker != nullptr && i < picker->GetItemCount(); ++i) {
        const std::string name = Comment(picker->GetItem(i));
        auto t = trainingByName_.find(name);
        if (!IsUnlocked(name) || t == trainingByName_.end() || t->second->cost > cash) break;
        result = i;
    }
    return result;
}

int TrainingScreen::OnOpened() {
    // The hub's own button pushes the screen without choosing a musician:
    // it opens on the first member that can train, or leaves again.
    if (musician_ == nullptr && OpenForMusician(nullptr) != 1) {
        // Advanced before the call is scheduled, so that the call belongs to the new generation
        // and isn't dropped as a leftover of the previous opening.
        AdvanceOpeningGeneration();
        ScheduleControllerCall(this, ControllerCall(this, &TrainingScreen::OnNothingToTrain), 0.0f, 0);
        return 0;
    }
    // From here on, scheduled calls belong to this opening; Unload advances the generation again
    // to cancel them.
    AdvanceOpeningGeneration();
    // The props' frames and animations; the sheet is read once per run.
    Gantry::SpriteFrameCache::GetInstance().AddSpriteFramesWithFile(kPropsSheet, nullptr, "");
    AnimationManager::GetInstance().LoadFile(kPropsAnimations, "");
    Gantry::Component* root = RequireComponent(Root);
    if (root != nullptr) {
        root->SetEnabled(true);
        root->StopAllAnimations(true);
    }
    PopupSteps::SetEnabled(Panel, true);
    PopupSteps::SetEnabled(DuringTrainingArea, true);
    PopupSteps::SetEnabled(TrainAgainButton, false);
    PopupSteps::SetEnabled(ReplicaArea, false);

    if (auto* cash = As<ComponentRollingText>(RequireComponent(CashValue))) {
        const int32_t value = HubCash();
        cash->SetContentString(FormatNumberLocalized(value).CStr());
        cash->SetTargetValue(value, false);
        cash->SetRollDownSound(SoundId("coin_tally_down_lp"));
    }
    // A fresh opening starts with no training under way, whatever the last one left behind.
    state_ = TrainingState::Idle;
    trainingInProgress_ = false;
    for (Bar& bar : bars_) bar.speed = 0.0f;

    // Attached only now, after the lists have been scrolled to their starting entries, where
    // OpenForMusician called the selection handlers itself. Close takes both listeners off again.
    if (ComponentVEKList* picker = TrainingPicker()) {
        picker->CurrentItemChanged.RemoveListener(this, &TrainingScreen::OnTrainingPickerChanged);
        picker->CurrentItemChanged.AddListener(this, &TrainingScreen::OnTrainingPickerChanged);
    }
    if (ComponentVEKList* picker = MusicianPicker()) {
        picker->CurrentItemChanged.RemoveListener(this, &TrainingScreen::OnMusicianPickerChanged);
        picker->CurrentItemChanged.AddListener(this, &TrainingScreen::OnMusicianPickerChanged);
    }

    BandModel* model = BandModel::GetInstance();
    if ((model->GetStat("tutorial2") & kFirstTrainingIntroBit) == 0) {
        EventBus::GetInstance()->Post("firstTrainingIntro", reinterpret_cast<intptr_t>(this));
        model->SetStat("tutorial2", kFirstTrainingIntroBit);
    }
    // Counts towards training the whole band in one visit, and OnBackPressed uses its emptiness to
    // tell whether anything was trained.
    trainedThisOpening_.clear();
    // With no drinks left the button stays lit, because a press then leads to the shop; the plus
    // sign marks that.
    if (model->GetStat("energy_drinks") < 1) {
        SetComponentEnabledLook(RequireVisual(DrinkButton), true);
        PopupSteps::SetEnabled(DrinkPlus, true);
    } else {
        PopupSteps::SetEnabled(DrinkPlus, false);
    }
    PopupSteps::SetEnabled(PlusesArea, false);
    shown_ = true;
    infoIcon_ = nullptr;
    PopupSteps::Play(Shines, "continueShine");
    // The two slides belong to the two ways in: from the hub, where the menu slider is changed as
    // well, or over another screen. SlideOut makes the matching choice.
    if (openedFromHub_) {
        PopupSteps::Play(Root, "slideIn");
        if (MainGameScreen* hub = Hub()) hub->GetWidgets().ShowMenuSlider(false);
    } else {
        PopupSteps::Play(Root, "slideIn2");
    }
    HidePluses();
    return 0;
}

// ---- selection ----

void TrainingScreen::OnTrainingSelected(int32_t index) {
    // The outcome being played belongs to the current choice, so a late picker event must not
    // replace selected_ in the middle of it.
    if (trainingInProgress_) return;
    Gantry::Component* entry = CurrentTrainingEntry();
    auto found = trainingByName_.find(Comment(entry));
    selected_ = found != trainingByName_.end() ? found->second : nullptr;
    // Hides the icon of the entry being left, before the pointer moves on to the new one.
    SetEnabled(infoIcon_, false);
    infoIcon_ = Child(entry, "InfoTex");
    // The icon shows exactly when the unlock stat is 0. UpdateTrainButton reads its enabled state
    // back as the lock flag, so this has to run before that call.
    if (infoIcon_ != nullptr) infoIcon_->SetEnabled(BandModel::GetInstance()->GetStat(Comment(infoIcon_)) == 0);
    SetText(RequireComponent(ReplicaName), Comment(entry));
    // Copies the text already formatted on the entry, so the replica shows the same figure as the
    // list.
    if (entry != nullptr) {
        auto* cost = Child(entry, "Cost");
        auto* text = cost != nullptr ? cost->FindProperty<Gantry::AsciiString>("text") : nullptr;
        SetText(RequireComponent(ReplicaCost), text != nullptr ? text->GetValue().CStr() : "");
    }
    selectedIndex_ = index;
    if (musician_ != nullptr && selected_ != nullptr) {
        int32_t values[kAttributeCount] = {};
        musician_->GetAttributes(values);
        int raised = 0;
        for (int a = 0; a < kAttributeCount; ++a) {
            Gantry::Component* label = IndexedChild(AttributeLabels, "Att_", a);
            SetEnabled(Child(label, "MaxTex"), values[a] == kMaxAttributeValue);
            // Bit a of the mask stands for attribute a. A mask of 5 lights lyrics (bit 0) and
            // melody (bit 2), dims the other three labels and lays out two bars.
            const bool up = (selected_->attributeMask & (1u << a)) != 0;
            SetColour(label, up ? kWhite : kDimmed);
            raised += up ? 1 : 0;
        }
        LayOutBars(raised);
    }
    // From here the order matters: selected_ is settled first, then the button and the energy bars
    // are drawn from it, and the price is adjusted last.
    UpdateSelectedTraining();
    UpdateTrainButton();
    UpdateEnergyBars();
    ShowCashShortfall();
    if (slideInFinished_) {
        PlaySound("genre_lyrics_scroll");
        ShowPluses();
    }
}

void TrainingScreen::OnMusicianSelected(int32_t index) {
    ComponentVEKList* picker = MusicianPicker();
    // Ignored during a training, since the reply and the stars work on musician_.
    if (trainingInProgress_ || picker == nullptr || index < 0 || index >= picker->GetItemCount()) return;
    auto found = musicianByName_.find(Comment(picker->GetItem(index)));
    if (found == musicianByName_.end()) return;
    // Set ahead of the rest, as the levels, the energy and the portrait below are all read through
    // musician_.
    musician_ = found->second;
    ShowAttributeLevels();
    UpdateEnergyBars();
    SetText(RequireComponent(MusoName), BarkTexts::Translate(musician_->name));
    auto* header = EnergyBarOf(RequireComponent(HeaderEnergyBar));
    ShowEnergy(header, MusicianEnergy(), true);
    if (header != nullptr && selected_ != nullptr) header->ShowCost(selected_->energyCost);
    if (Gantry::SmartPtr<Gantry::SpriteFrame> frame = MusicianAppearance::Instance().GetMusicianTextureFrame(musician_))
        if (auto* image = dynamic_cast<Gantry::ComponentTexture*>(RequireComponent(MusoTex)))
            image->SetSpriteFrame(frame.Get());
    // With drinks in stock the button is lit only while the musician could use one. With none it
    // stays lit as the way to the shop.
    if (BandModel::GetInstance()->GetStat("energy_drinks") > 0) {
        SetComponentEnabledLook(RequireVisual(DrinkButton), MusicianEnergy() < kFullEnergy);
    } else {
        SetComponentEnabledLook(RequireVisual(DrinkButton), true);
        SetComponentEnabledLook(RequireVisual(DrinkPlus), true);
    }
    UpdateSelectedTraining();
    UpdateTrainButton();
    if (slideInFinished_) {
        PlaySound("genre_lyrics_scroll");
        ShowPluses();
    }
}

void TrainingScreen::UpdateSelectedTraining() {
    auto found = trainingByName_.find(Comment(CurrentTrainingEntry()));
    selected_ = found != trainingByName_.end() ? found->second : nullptr;
}

// Decides the button's colour from lock, energy and cash. Grey is only a look: the button still
// takes presses, and CanTrain then shows which condition failed.
void TrainingScreen::UpdateTrainButton() {
    const bool locked = infoIcon_ != nullptr && infoIcon_->IsEnabled();
    const bool energyShort = selected_ != nullptr && MusicianEnergy() < static_cast<float>(selected_->energyCost);
    const bool affordable = selected_ != nullptr && HubCash() >= selected_->cost && !locked && !energyShort;
    if (auto* sprite = As<ComponentCappedSprite>(RequireComponent(TrainButtonSprite)))
        PopupSteps::ShowSpriteFrame(sprite, affordable ? "btn_blue_off.png" : "btn_grey.png");
    auto* header = EnergyBarOf(RequireComponent(HeaderEnergyBar));
    // Stopped on every pass and started again below if energy is still short, so the pulse can't
    // outlive its cause.
    if (header != nullptr) header->StopEmptyPulse();
    if (energyShort) {
        if (Gantry::Component* drink = RequireComponent(DrinkButton)) Jiggle(drink);
        if (header != nullptr) header->StartEmptyPulse();
        // Starts the timer for the tired bark only on the change from enough to short. Restarting
        // it on each refresh would put the bark off again and again. Update compares the musician
        // and training noted here before it speaks.
        if (!energyWasShort_) {
            barkElapsed_ = 0.0f;
            barkThreshold_ = 1.0f;
            barkMusician_ = musician_;
            barkTraining_ = selected_;
        }
    } else if (energyWasShort_) {
        // Energy is sufficient again, so a bubble still on screen is sent away.
        Gantry::Component* bubble = RequireComponent(SpeechBubble);
        if (bubble != nullptr && bubble->IsEnabled()) {
            bubble->StopAllAnimations(true);
            bubble->PlayAnimation("shrink", false);
        }
    }
    // Kept for the next call; the two branches above react to the change, not to the state.
    energyWasShort_ = energyShort;
}

void TrainingScreen::UpdateEnergyBars() {
    auto* header = EnergyBarOf(RequireComponent(HeaderEnergyBar));
    const int32_t cost = selected_ != nullptr ? selected_->energyCost : 0;
    if (header != nullptr) header->ShowCost(cost);
    for (const auto& [name, entry] : musicianEntryByName_) {
        ComponentEnergyBar* bar = EnergyBarOf(Child(entry, "EnergyBar"));
        MusicianHandle* m = musicianByName_[name];
        const MusicianRecord* r = m != nullptr ? m->GetRecord() : nullptr;
        ShowEnergy(bar, r != nullptr ? r->energy : 0.0f, true);
        if (bar == nullptr) continue;
        // Only the chosen musician's bar previews the cost; the others are cleared so that an
        // earlier choice leaves no marks.
        if (m == musician_)
            bar->ShowCost(cost);
        else
            bar->ClearCost();
    }
}

void TrainingScreen::ShowPluses() {
    if (!slideInFinished_) return;
    HidePluses();
    if (selected_ == nullptr || musician_ == nullptr) return;
    int32_t values[kAttributeCount] = {};
    musician_->GetAttributes(values);
    for (int a = 0; a < kAttributeCount; ++a) {
        // An attribute at its maximum gets no pluses, whatever the training offers. HidePluses has
        // already cleared its row.
        if (values[a] >= kMaxAttributeValue) continue;
        Gantry::Component* row = IndexedChild(PlusesArea, "pluses_", a);
        const int32_t gain = GainOf(*selected_, a);
        // A gain of 2 lights plus_0 and plus_1. Three is the most that can show, so larger gains
        // look the same as 3.
        for (int k = 0; k < 3; ++k) SetEnabled(Child(row, ("plus_" + std::to_string(k)).c_str()), gain > k);
    }
    PopupSteps::StopAll(PlusesArea);
    PopupSteps::Play(PlusesArea, "pop");
}

void TrainingScreen::HidePluses() {
    for (int a = 0; a < kAttributeCount; ++a) {
        Gantry::Component* row = IndexedChild(PlusesArea, "pluses_", a);
        for (int k = 0; k < 3; ++k) SetEnabled(Child(row, ("plus_" + std::to_string(k)).c_str()), false);
    }
}

// Puts the entry back to its normal price layout. The positions, scales and shadow here undo the
// ones in ShowCashShortfall, so a property changed there needs its counterpart here.
void TrainingScreen::ClearCashShortfall() {
    if (shortfallEntry_ == nullptr) return;
    Gantry::Component* entry = shortfallEntry_;
    shortfallEntry_ = nullptr;
    SetEnabled(Child(entry, "GetCoin"), false);
    Gantry::Component* coin = Child(entry, "CoinTexture");
    SetPosition(coin, {55.0f, 96.0f, 0.0f});
    if (coin != nullptr) coin->SetProperty<Gantry::Vector3>("scale", {0.65f, 0.65f, 0.0f});
    Gantry::Component* cost = Child(entry, "Cost");
    SetPosition(cost, {190.0f, 96.0f, 0.0f});
    if (cost != nullptr) {
        cost->SetProperty<Gantry::Vector3>("scale", {1.0f, 1.0f, 1.0f});
        cost->SetProperty<float>("softShadowSize", 2.0f);
    }
    SetColour(cost, kCostPlain);
}

void TrainingScreen::ShowCashShortfall() {
    // The marked entry may not be the current one any more, or may be affordable by now, so the
    // old mark goes before a new one is considered.
    ClearCashShortfall();
    Gantry::Component* entry = CurrentTrainingEntry();
    // A locked training is left alone, because its price and coin are hidden anyway.
    if (selected_ == nullptr || entry == nullptr || selected_->cost <= HubCash() || !IsUnlocked(selected_->name))
        return;
    if (auto* getCoin = As<ComponentButtonPush>(Child(entry, "GetCoin"))) {
        const ComponentButtonPush::PushListener listener(this, &TrainingScreen::OnGetCoinButton);
        getCoin->pushEvent.RemoveListener(listener);
        getCoin->pushEvent.AddListener(listener);
        getCoin->SetEnabled(true);
    }
    Gantry::Component* coin = Child(entry, "CoinTexture");
    SetPosition(coin, {83.0f, 76.0f, 0.0f});
    if (coin != nullptr) coin->SetProperty<Gantry::Vector3>("scale", {0.45f, 0.45f, 0.0f});
    Gantry::Component* cost = Child(entry, "Cost");
    SetPosition(cost, {172.0f, 74.0f, 0.0f});
    if (cost != nullptr) {
        cost->SetProperty<Gantry::Vector3>("scale", {0.75f, 0.75f, 1.0f});
        cost->SetProperty<float>("softShadowSize", 1.0f);
    }
    SetColour(cost, kCostShort);
    // Remembered so that the next refresh can undo the layout. It points into the loaded file and
    // must be forgotten when that goes, as Unload does.
    shortfallEntry_ = entry;
}

void TrainingScreen::OnGetCoinButton(ComponentButtonPush*) {
    if (MainGameScreen* hub = Hub()) hub->OpenShopCoins(this);
}

void TrainingScreen::OnEntryTapped(ComponentVEKListItem* entry, const Gantry::Vector2&, bool&) {
    OnLockedTrainingTapped(entry);
}

void TrainingScreen::OnLockedTrainingTapped(Gantry::Component* entry) {
    ComponentVEKList* picker = TrainingPicker();
    // Only the entry the list currently rests on opens the hint; a tap on a neighbour is left to
    // the list.
    if (picker == nullptr || entry == nullptr || picker->GetCurrentItem() != entry) return;
    UpdateSelectedTraining();
    // The text key is the training's name with "_unlocked" appended, and it is localised, unlike
    // most texts on this screen.
    PopupSteps::SetText(UnlockHintText, Comment(entry) + "_unlocked", true);
    PopupSteps::StopAll(InfoPopup);
    PopupSteps::SetEnabled(InfoPopup, true);
    PopupSteps::Play(Root, "slideInInfo");
    PopupSteps::PopIn(InfoLocator);
}

void TrainingScreen::OnInfoFilterButton(ComponentButtonPush*) {
    PopupSteps::Play(Root, "slideOutInfo");
    PlaySound("ui_whoosh_out");
}

// ---- training ----

bool TrainingScreen::CanTrain() {
    if (selected_ == nullptr || musician_ == nullptr) return false;
    Gantry::Component* entry = CurrentTrainingEntry();
    // Checked in the order lock, energy, cash. The first failure gives its own sound and motion
    // and ends the check, so the player sees one reason at a time.
    if (!IsUnlocked(selected_->name)) {
        if (entry != nullptr) entry->PlayAnimation("pulse", false);
        PlaySound("button_not_available_padlock");
        Gantry::DebugPrint("TRAINING LOCKED!\n");
        return false;
    }
    if (MusicianEnergy() < static_cast<float>(selected_->energyCost)) {
        Jiggle(RequireComponent(DrinkButton));
        PlaySound("button_not_available");
        Gantry::DebugPrint("NOT ENOUGH ENERGY!\n");
        return false;
    }
    if (selected_->cost > HubCash()) {
        Jiggle(Child(entry, "GetCoin"));
        PlaySound("button_not_available");
        Gantry::DebugPrint("NOT ENOUGH CASH!\n");
        return false;
    }
    return true;
}

// Switches the pickers and buttons together. Each way out of a training must call it with true, or
// the screen stays deaf; the refusal and the end of "finishTraining" both do.
void TrainingScreen::SetControlsInput(bool on) {
    for (ComponentPath* path : {&TrainingPaths::TrainingPicker, &TrainingPaths::MusicianPicker, &TrainButton,
                                &TrainAgainButton, &BackButton})
        PopupSteps::SetInput(*path, on);
    SetComponentEnabledLook(RequireVisual(BackButton), on);
}

void TrainingScreen::OnTrainPressed() {
    if (!IsOpen() || trainingInProgress_) return;
    ComponentVEKList* trainings = TrainingPicker();
    ComponentVEKList* musicians = MusicianPicker();
    // While a list is still scrolling, the entry under the marker may not be the one the player is
    // aiming for.
    if ((trainings != nullptr && trainings->IsMoving()) || (musicians != nullptr && musicians->IsMoving())) return;
    UpdateSelectedTraining();
    if (!CanTrain()) return;
    // Both flags are set before the request goes out, because OnTrainReply ignores a reply unless
    // a training is in progress and still unanswered. A completion that ran inside the Train call
    // would otherwise be lost.
    trainingInProgress_ = true;
    replyHandled_ = false;
    // The values before the request, kept for FinishTraining to work out the gain and the risen
    // levels.
    musician_->GetAttributes(attributesBefore_);
    SetControlsInput(false);
    // Taken before the cost is deducted. It then drops by one segment with each batch of stars, so
    // the bar empties in step with the show.
    energyAtStart_ = EnergySegments(MusicianEnergy());
    // The sprite is built right away but stays fully transparent; BeginTrainingAnimation fades it
    // in once the panel has moved.
    SetUpTrainingAnimation(selected_->animation);
    BandModel::GetInstance()->Train(musician_, selected_->id,
                                    BandModel::TrainCompletion(this, &TrainingScreen::OnTrainReply));
}

void TrainingScreen::EndFailedTraining() {
    // The back end refused: nothing was paid, so nothing is shown.
    replyHandled_ = true;
    // Clearing this makes a reply that arrives later drop out at the top of OnTrainReply.
    trainingInProgress_ = false;
    state_ = TrainingState::Idle;
    FadeOutTrainingSound();
    ReleaseTrainingSprite();
    SetControlsInput(true);
    PopupSteps::SetInput(Panel, true);
    UpdateTrainButton();
}

void TrainingScreen::OnGameEvent(const GameEvent* event) {
    if (event == nullptr || event->name != kServerError) return;
    // Reacts only between the press and the reply. Once the reply has been handled the result
    // stands, and a server error from elsewhere must not break off the show.
    if (IsOpen() && trainingInProgress_ && state_ == TrainingState::Idle && !replyHandled_) EndFailedTraining();
}

void TrainingScreen::SetUpTrainingAnimation(const std::string& animation) {
    Gantry::Component* muso = RequireComponent(MusoTraining);
    SetComment(muso, "");
    SetPosition(muso, kMusoTrainingAt);
    alien_ = false;
    // Queues the loop sound for the selected training; it runs on until FadeOutTrainingSound.
    PlayTrainingSound();
    SpriteNode* sprite = BuildTrainingSprite(animation);
    if (animation == kAlienAnimation) {
        PlayKeptSound("training_anim_alien_experiments_initial");
        alienTimer_ = kAlienFirstSound;
        alien_ = true;
        // Has to follow BuildTrainingSprite, which sets the animation to loop.
        if (sprite != nullptr && sprite->GetAnimation() != nullptr) sprite->GetAnimation()->loop = false;
        SetComment(muso, "moved");
        SetPosition(muso, {kMusoTrainingAt.x, kMusoTrainingAt.y + kAlienRaise, kMusoTrainingAt.z});
    }
}

// Puts together the musician's training sprite with its props and hands it to the stage area. It
// returns null when the musician has no usable look, and the training then runs on with the
// portrait alone.
SpriteNode* TrainingScreen::BuildTrainingSprite(const std::string& animation) {
    ReleaseTrainingSprite();
    auto* area = As<ComponentMusicianDragDropArea>(RequireComponent(MusoTraining));
    const char* spriteId = musician_ != nullptr ? musician_->LoadTexture() : nullptr;
    // A musician without a look, or whose look has no such training, keeps
    // its portrait on the stage.
    if (area == nullptr || spriteId == nullptr || *spriteId == '\0' || musician_->GetTexture() == nullptr) {
        Gantry::WarningPrint("TrainingScreen: no training look for %s\n", musician_ != nullptr ? musician_->name.c_str() : "?");
        return nullptr;
    }
    // The texture handles land in trainingTexture_ and have to be released again, both on the
    // failure path below and in ReleaseTrainingSprite.
    MusicianTextures::Instance().LoadTemplate(spriteId, kTrainingTemplate, trainingTexture_);
    // The full name is the musician's sprite id followed by the training's animation, so each look
    // needs its own version of the animation.
    Gantry::SmartPtr<Animation> playing =
        AnimationManager::GetInstance().FindAnimation((std::string(spriteId) + animation).c_str());
    if (!playing || playing->frames.empty()) {
        Gantry::WarningPrint("TrainingScreen: %s has no animation %s\n", spriteId, animation.c_str());
        MusicianTextures::ReleaseHandles(trainingTexture_);
        return nullptr;
    }
    const TrainingLook* look = nullptr;
    for (const TrainingLook& row : kTrainingLooks)
        if (animation == row.animation) look = &row;
    playing->loop = true;
    // Set on each build; a row's speed of 0 freezes the musician on the first frame.
    playing->speed = look != nullptr ? look->speed : kDefaultTrainingSpeed;
    if (look != nullptr) {
        for (const FrameSound& fs : look->sounds)
            if (const int32_t id = SoundId(fs.sound); id >= 0) playing->SetFrameSound(fs.frame, id, look->soundFlag);
        // The television's sounds vary, so they are attached as a random set to one frame and not
        // through the table. Names without an id are left out of the set.
        if (look->front != nullptr && std::string_view(look->front) == "_training_television") {
            std::vector<int32_t> ids;
            for (const char* name : kTvSounds)
                if (const int32_t id = SoundId(name); id >= 0) ids.push_back(id);
            playing->SetFrameRandomSounds(kTvSoundFrame, ids);
        }
    }

    Gantry::SmartPtr<SpriteNode> sprite = new SpriteNode();
    sprite->SetAnimation(playing.Get());
    // Starts invisible because the portrait is still showing at this point.
    sprite->SetOpacity(0);
    if (look != nullptr && look->front != nullptr) {
        Gantry::SmartPtr<SpriteNode> front = new SpriteNode();
        // A missing prop animation leaves the musician on its own.
        if (front->PlayAnimation(look->front)) sprite->AddChild(front.Get(), kFrontPropZ, kFrontPropTag);
    }
    if (look != nullptr && look->back != nullptr) {
        if (Gantry::SmartPtr<Gantry::SpriteFrame> frame =
                Gantry::SpriteFrameCache::GetInstance().GetSpriteFrame(look->back)) {
            Gantry::SmartPtr<SpriteNode> back = new SpriteNode();
            back->SetSpriteFrame(frame.Get());
            sprite->AddChild(back.Get(), kBackPropZ, kBackPropTag);
        }
    }
    // The area gets the node while trainingSprite_ keeps its own reference, so the sprite can
    // still be stopped and compared after the area has let go of it.
    area->SetNode(sprite.Get());
    trainingSprite_ = sprite;
    return sprite.Get();
}

// Freezes the musician and both props but leaves the sprite on the stage. Taking it off is the job
// of ReleaseTrainingSprite.
void TrainingScreen::StopTrainingSprite() {
    if (!trainingSprite_) return;
    for (int32_t tag : {kBackPropTag, kFrontPropTag}) {
        if (SceneNode* prop = trainingSprite_->GetChildByTag(tag)) {
            prop->StopAllActions();
            if (auto* sprite = dynamic_cast<SpriteNode*>(prop)) sprite->SetAnimation(nullptr);
        }
    }
    trainingSprite_->StopAllActions();
    trainingSprite_->SetAnimation(nullptr);
}

void TrainingScreen::ReleaseTrainingSprite() {
    if (trainingSprite_) {
        StopTrainingSprite();
        // Removes the node only if the area still holds this very sprite, so a node put there
        // since then is left in place.
        if (auto* area = As<ComponentMusicianDragDropArea>(RequireComponent(MusoTraining));
            area != nullptr && area->GetNode() == trainingSprite_.Get())
            area->RemoveNode(true);
        trainingSprite_ = nullptr;
    }
    // Runs with or without a sprite and comes last, after the sprite that draws from the textures
    // has been stopped and detached.
    MusicianTextures::ReleaseHandles(trainingTexture_);
}

void TrainingScreen::FadeOutTrainingSprite() {
    // Without a look the portrait never left.
    if (!trainingSprite_) {
        // There is no sprite to fade, but the texture handles still need clearing.
        ReleaseTrainingSprite();
        return;
    }
    // Ends a fade-in that may still be running, so that two actions don't pull at the opacity at
    // once.
    trainingSprite_->StopAllActions();
    trainingSprite_->RunAction(FadeOut::Create(kTrainingSpriteFade));
    // The portrait comes back; once it has, the training look goes.
    if (Gantry::Component* holder = RequireComponent(MusoHolder)) {
        // The sprite is released from the end of the portrait's "fadeIn", not on a timer. The
        // remove and add pair keeps one listener through repeated trainings.
        holder->OnAnimationFinishedEvent.RemoveListener(this, &TrainingScreen::OnPropFadedIn);
        holder->OnAnimationFinishedEvent.AddListener(this, &TrainingScreen::OnPropFadedIn);
        holder->PlayAnimation("fadeIn", false);
    }
}

void TrainingScreen::OnPropFadedIn(Gantry::Component*, const Gantry::AsciiString& name, bool&) {
    if (std::string_view(name.CStr()) == "fadeIn") ReleaseTrainingSprite();
}

void TrainingScreen::PlayTrainingSound() {
    if (selected_ == nullptr) return;
    for (const TrainingSound& row : kTrainingSounds)
        if (selected_->name == row.training) PlayKeptSound(row.sound);
}

// The list is emptied even without audio, so ids from one training don't carry over to the next.
void TrainingScreen::FadeOutTrainingSound() {
    IScreenAudio* audio = Audio();
    for (int32_t id : trainingSounds_)
        if (audio != nullptr) audio->FadeOutSound(id, kTrainingSoundFade);
    trainingSounds_.clear();
}

// ---- the reply ----

void TrainingScreen::OnTrainReply(int success, MusicianHandle*, BandModel*, int status) {
    // Drops replies that come after closing, after a refusal, or a second time. What follows
    // spends the prepared state and must run once per request.
    if (!IsOpen() || !trainingInProgress_ || replyHandled_) return;
    if (success != 1 || status != kModelStatusOk) {
        EndFailedTraining();
        return;
    }
    replyHandled_ = true;
    // The reply means the price has been paid, so the figure now rolls to the new amount.
    if (auto* cash = As<ComponentRollingText>(RequireComponent(CashValue))) cash->SetTargetValue(HubCash(), true);

    int32_t after[kAttributeCount] = {};
    musician_->GetAttributes(after);
    int32_t change[kAttributeCount] = {};
    Gantry::DebugPrint("----------------------------------------\n");
    const char* const lines[kAttributeCount] = {"Lyrics before after    %d %d --- %d", "Cretivity before after %d %d --- %d",
                                                "Melody before after    %d %d --- %d", "Rhythm before after    %d %d --- %d",
                                                "Polish before after    %d %d --- %d"};
    for (int a = 0; a < kAttributeCount; ++a) {
        // Measured against the values on display, not those before the request, because the stars
        // have to carry the labels and bars from what is shown to what is true.
        change[a] = after[a] - shownValues_[a];
        char line[96];
        std::snprintf(line, sizeof line, lines[a], shownValues_[a], after[a], change[a]);
        Gantry::DebugPrint("%s%s\n", line, change[a] != 0 ? " <-----------" : "");
    }
    Gantry::DebugPrint("----------------------------------------\n");

    // A set, so training the same member twice counts once. The achievement is reported when as
    // many different members as the band has have trained during this opening.
    trainedThisOpening_.insert(musician_);
    if (trainedThisOpening_.size() >= BandModel::GetInstance()->GetBand().size())
        if (LocalScriptServer* server = LocalScriptServer::GetInstance()) server->SetAchievementStat("ac_train_all", 1);

    barCount_ = 0;
    barOfAttribute_.fill(-1);
    for (int a = 0; a < kAttributeCount && selected_ != nullptr; ++a) {
        // Bars go to the attributes with a gain, in attribute order and up to kMaxBars. A training
        // for lyrics and melody gives bar 0 to lyrics and bar 1 to melody; the other attributes
        // keep -1.
        if (GainOf(*selected_, a) <= 0 || barCount_ >= kMaxBars) continue;
        barOfAttribute_[a] = barCount_;
        bars_[barCount_] = Bar{};
        bars_[barCount_].attribute = a;
        ++barCount_;
    }
    // The rows must be known before a star is launched, and both this call and the next need the
    // bar assignment made above.
    MeasureStarRows();
    PrepareStars(change);

    batches_.clear();
    const int32_t* gains = LocalScriptServer::GetInstance() != nullptr
                               ? LocalScriptServer::GetInstance()->GetTrainingGains()
                               : nullptr;
    // One batch of stars per point of energy spent. The upper limit of 6 matches the row length of
    // the gains table, so the index below stays inside its row.
    const int32_t units = selected_ != nullptr ? std::clamp(selected_->energyCost, 0, 6) : 0;
    for (int32_t u = 0; u < units; ++u) {
        StarBatch batch{};
        for (int k = 0; k < barCount_ && gains != nullptr; ++k) {
            const int32_t a = bars_[k].attribute;
            // The table holds six units per attribute in a row: melody (2) in unit 3 is at 2 * 6 +
            // 3 = 15. Negative entries count as no stars.
            batch[a] = std::max(0, gains[a * 6 + u]);
        }
        batches_.push_back(batch);
    }
    // At zero, the first frame of the star phase takes it below zero and launches the first batch
    // at once.
    batchTimer_ = 0.0f;
    PopupSteps::Play(Panel, "startTraining");

    for (int k = 0; k < barCount_; ++k) {
        // Starts from the old displayed value. This must happen before shownValues_ takes the new
        // ones at the end, or the bars would begin already filled.
        bars_[k].value = static_cast<float>(shownValues_[bars_[k].attribute]);
        DrawBar(k);
    }

    // The queue takes the prepared stars, the last unit's first; a batch
    // holds only the stars that were prepared for it.
    spawnQueue_.clear();
    std::array<size_t, kAttributeCount> taken{};
    std::array<std::vector<Gantry::Component*>, kAttributeCount> byAttribute;
    for (const QueuedStar& s : prepared_) byAttribute[s.attribute].push_back(s.star);
    // Goes backwards because SpawnNextStarBatch takes batches from the back; the queue and the
    // batches have to run in the same order.
    for (auto batch = batches_.rbegin(); batch != batches_.rend(); ++batch) {
        for (int a = 0; a < kAttributeCount; ++a) {
            const size_t left = byAttribute[a].size() - taken[a];
            // If a batch asks for 3 stars and only 2 are left for that attribute, it gets 2 and
            // its count is rewritten. The counts then match the queue, and no batch takes stars
            // meant for another.
            const size_t count = std::min<size_t>(static_cast<size_t>((*batch)[a]), left);
            (*batch)[a] = static_cast<int32_t>(count);
            for (size_t i = 0; i < count; ++i) spawnQueue_.push_back({a, byAttribute[a][taken[a]++]});
        }
    }
    // An empty queue is a training without visible gain; UpdateStars then just waits and shows the
    // result.
    noStars_ = spawnQueue_.empty();
    noStarCountdown_ = kNoStarSeconds;
    for (int a = 0; a < kAttributeCount; ++a) shownValues_[a] = after[a];
    ShowEnergy(EnergyBarOf(RequireComponent(HeaderEnergyBar)), MusicianEnergy(), false);
}

void TrainingScreen::MeasureStarRows() {
    // Rows are measured in the training stage, from the star template: the
    // star sprites fly in their entry's coordinates, which start there.
    Gantry::Component* stage = RequireComponent(DuringTrainingArea);
    const Gantry::Vector2 origin = OffsetIn(RequireComponent(StarPrototype), stage);
    for (int k = 0; k < barCount_; ++k) {
        Gantry::Component* area = IndexedChild(BarsArea, "AttributeArea_", k);
        Gantry::Component* stars = Child(area, "StarsArea");
        const Gantry::Vector2 start = OffsetIn(Child(stars, "locator_0"), stage);
        const Gantry::Vector2 end = OffsetIn(Child(stars, "locator_1"), stage);
        // Subtracting the template's own offset turns stage coordinates into those of the star
        // sprites, whose zero point is where the template sits.
        bars_[k].startX = start.x - origin.x;
        bars_[k].startY = start.y - origin.y;
        bars_[k].endX = end.x - origin.x;
        bars_[k].endY = end.y - origin.y;
        Gantry::Component* holder = Child(Child(area, "ProgressBarHolder"), "ProgressBar");
        if (Gantry::Component* bar = Child(holder, "Bar"))
            bar->SetProperty<Gantry::Colour>("boxColor", kBarColours[bars_[k].attribute]);
        bars_[k].levelUps = 0;
    }
}

void TrainingScreen::PrepareStars(const int32_t change[kAttributeCount]) {
    ClearStars();
    Gantry::Component* prototype = RequireComponent(StarPrototype);
    Gantry::Component* area = RequireComponent(StarsArea2);
    if (prototype == nullptr || area == nullptr) return;
    for (int a = 0; a < kAttributeCount; ++a) {
        if (barOfAttribute_[a] < 0) continue;
        // One star stands for one point gained, up to kMaxStarsPerBar; a drop gives none.
        const int32_t count = std::clamp(change[a], 0, kMaxStarsPerBar);
        for (int32_t i = 0; i < count; ++i) {
            Gantry::Component* star = prototype->Clone();
            // The serial keeps counting through later trainings, so the ids of new stars don't
            // repeat those of earlier ones.
            star->SetId(("star_" + std::to_string(starSerial_++)).c_str());
            area->AddChild(star, -1);
            star->FinishLoading();
            star->SetEnabled(false);
            for (int s = 0; s < 3; ++s) {
                PopupSteps::ShowSpriteFrame(Child(star, kStarSprites[s]), kStarFrames[a]);
                // Made invisible and shrunk to nothing in advance, so enabling the star at launch
                // doesn't flash it at full size.
                if (Gantry::SmartPtr<ComponentNodeAdapter> node = StarSprite(star, s)) {
                    node->SetOpacity(0);
                    node->SetScale(0.0f);
                }
            }
            prepared_.push_back({a, star});
        }
    }
}

void TrainingScreen::ClearStars() {
    // The rows and the queue hold plain pointers to the stars destroyed below, so they are emptied
    // first.
    for (Bar& bar : bars_) bar.row.clear();
    spawnQueue_.clear();
    for (QueuedStar& s : prepared_) {
        if (s.star != nullptr && s.star->GetParent() != nullptr) {
            // Called only to stop the sprites' running moves before the component goes.
            for (int sprite = 0; sprite < 3; ++sprite) StarSprite(s.star, sprite);
            Gantry::Component* doomed = s.star;
            Gantry::UIManager::GetInstance().DestroyComponent(doomed);
        }
    }
    prepared_.clear();
}

// Arranges the bars by the number of raised attributes: three or more show them all, two use the
// wider pair of places, one sits alone near the middle, and none hides them. A bar's index is its
// place in the row, not an attribute.
void TrainingScreen::LayOutBars(int raised) {
    for (int k = 0; k < kMaxBars; ++k) {
        Gantry::Component* area = IndexedChild(BarsArea, "AttributeArea_", k);
        float y = 0.0f;
        bool shown = false;
        if (raised >= 3) {
            shown = true;
            y = kBarY3[k];
        } else if (raised == 2 && k < 2) {
            shown = true;
            y = kBarY2[k];
        } else if (raised == 1 && k == 0) {
            shown = true;
            y = kBarY1;
        }
        SetEnabled(area, shown);
        if (shown) SetPosition(area, {0.0f, y, 0.0f});
    }
}

void TrainingScreen::ShowAttributeLevels() {
    if (musician_ == nullptr) return;
    int32_t values[kAttributeCount] = {};
    musician_->GetAttributes(values);
    for (int a = 0; a < kAttributeCount; ++a) {
        Gantry::Component* label = IndexedChild(AttributeLabels, "Att_", a);
        // The three labels hold the current level and the next two. A value of 27 is level 3, so
        // they read 3, 4 and 5, and a level-up has just to swap labels without writing new text.
        const int32_t level = Level(values[a]);
        for (int k = 0; k < 3; ++k) {
            Gantry::Component* text = Child(label, ("Level_" + std::to_string(k)).c_str());
            if (text == nullptr) continue;
            SetText(text, std::to_string(level + k));
            text->StopAllAnimations(true);
            // Puts the current level in its fully shown pose and the two upcoming ones at the
            // start of their entrance, which undoes the swaps of an earlier training.
            if (k == 0)
                text->SetAnimationToEnd("levelUp", false);
            else
                text->SetAnimationTime("levelUp", 0.0f, false);
        }
        SetColour(Child(label, "Level_0"), kWhite);
        SetEnabled(Child(label, "MaxTex"), values[a] == kMaxAttributeValue);
        // From here the display matches the model; the next reply measures its change from these
        // values.
        shownValues_[a] = values[a];
    }
    Gantry::DebugPrint("MUSO LEVELS: L %d. C %d. M %d. R %d. P %d. \n", Level(values[0]), Level(values[1]),
                        Level(values[2]), Level(values[3]), Level(values[4]));
}

void TrainingScreen::MoveAttributeLabel(int attribute, int bar, bool toBar) {
    Gantry::Component* label = IndexedChild(AttributeLabels, "Att_", attribute);
    if (label == nullptr) return;
    // The way back is the stored way out, negated. The labels move by an offset, so they return to
    // their place without its being known.
    float dy = -labelMoves_[attribute];
    if (toBar) {
        auto* holder = dynamic_cast<Gantry::ComponentVisual*>(
            Child(IndexedChild(BarsArea, "AttributeArea_", bar), "AttHolder"));
        auto* own = dynamic_cast<Gantry::ComponentVisual*>(label);
        dy = holder != nullptr && own != nullptr ? holder->GetWorldPosition().y - own->GetWorldPosition().y : 0.0f;
        // Kept for the return. The return sets it to 0, so a second call back wouldn't push the
        // label past its place.
        labelMoves_[attribute] = dy;
        if (Gantry::Component* area = IndexedChild(BarsArea, "AttributeArea_", bar))
            area->PlayAnimation(("pop_" + std::to_string(bar)).c_str(), false);
    } else {
        labelMoves_[attribute] = 0.0f;
    }
    if (Gantry::SmartPtr<ComponentNodeAdapter> node = ComponentNodeAdapter::GetForComponent(label))
        node->RunAction(Sequence::Create(DelayTime::Create(kLabelMoveDelay),
                                         EaseSineInOut::Create(MoveBy::Create(kLabelMove, {0.0f, dy})), nullptr));
}

void TrainingScreen::BeginTrainingAnimation() {
    if (trainingSprite_) {
        trainingSprite_->RunAction(FadeIn::Create(kTrainingSpriteFade));
        PopupSteps::Play(MusoHolder, "fadeOut");
    }
    // Gives the musician 0.6 s to appear. Being a scheduled call, it is dropped if the screen
    // closes in the meantime.
    ScheduleControllerCall(this, ControllerCall(this, &TrainingScreen::OnStarPhaseBegins), kStarPhaseDelay, 0);
    if (selected_ != nullptr && selected_->name == kAlienTraining) PopupSteps::Play(PanelOverlay, "playAlienAnimation");
}

void TrainingScreen::OnStarPhaseBegins(intptr_t) {
    // The state is checked again because the training may have ended during the delay.
    if (trainingInProgress_ && state_ == TrainingState::Idle) state_ = TrainingState::Stars;
}

// ---- stars ----

void TrainingScreen::UpdateStars(float dt) {
    // ShowConfirmButton below moves the state to Done, so this ending runs once. The bar phase is
    // skipped, as there is nothing to fill.
    if (noStars_) {
        noStarCountdown_ -= dt;
        if (noStarCountdown_ > 0.0f) return;
        ShowEnergy(EnergyBarOf(RequireComponent(HeaderEnergyBar)), MusicianEnergy(), true);
        ShowConfirmButton();
        FadeOutTrainingSound();
        FadeOutTrainingSprite();
        PlaySound("generic_event_fail");
        return;
    }
    if (alien_ && alienTimer_ != 0.0f) {
        // First counts down from 2.5 s, then from 1.8 s, with a random one of the six sounds each
        // time it runs out.
        alienTimer_ -= dt;
        if (alienTimer_ <= 0.0f) {
            alienTimer_ = kAlienNextSound;
            if (!alienSounds_.empty()) PlaySound(alienSounds_[std::rand() % alienSounds_.size()].c_str());
        }
    }
    batchTimer_ -= dt;
    // The return value is the wait until the next batch. A batch without stars returns 0, so the
    // next frame moves straight on.
    if (batchTimer_ < 0.0f) batchTimer_ = SpawnNextStarBatch();
}

float TrainingScreen::SpawnNextStarBatch() {
    // All batches are out: the bars take over after barWait_, which leaves the last stars time to
    // land.
    if (batches_.empty()) {
        barWait_ = kBarsWait;
        state_ = TrainingState::Bars;
        EndStarPhase();
        return 0.5f;
    }
    // One batch stands for one point of energy, so the header bar loses one segment here.
    energyAtStart_ = std::max(0, energyAtStart_ - 1);
    ShowEnergy(EnergyBarOf(RequireComponent(HeaderEnergyBar)), static_cast<float>(energyAtStart_), false);
    StarBatch batch = batches_.back();
    batches_.pop_back();
    float delay = 0.0f;
    int k = 0;
    for (int a = 0; a < kAttributeCount; ++a) {
        const int32_t count = batch[a];
        if (count <= 0) continue;
        for (int32_t n = 0; n < count; ++n) SpawnStar(n);
        // Each attribute overwrites the delay, so the last one with stars decides. With 3 lyrics
        // and 2 melody stars, melody is k = 1 and gives 0.132 + 0.4 + 1.5 = 2.032 s.
        delay = 0.2f * 0.66f * static_cast<float>(k) + 0.2f * static_cast<float>(count) + 1.5f;
        Gantry::DebugPrint("\n --------------> Spawning %d stars of type %d <----------------- Delay: %f\n", count, a,
                            static_cast<double>(delay));
        ++k;
    }
    return delay;
}

// Takes the next star from the queue; the star itself says which attribute it belongs to, while
// number only sets its place in the launch rhythm.
void TrainingScreen::SpawnStar(int32_t number) {
    if (spawnQueue_.empty()) return;
    const QueuedStar star = spawnQueue_.front();
    spawnQueue_.erase(spawnQueue_.begin());
    const int k = barOfAttribute_[star.attribute];
    if (k < 0) return;
    Bar& bar = bars_[k];
    // Stars of a batch leave 0.2 s apart, with a small offset per bar so they don't start
    // together. The third star (number 2) of bar 1 leaves after 0.4 + 0.066 = 0.466 s.
    const float t = 0.2f * static_cast<float>(number) + (k == 1 ? 0.066f : k == 2 ? 0.132f : 0.0f);
    const int32_t slot = static_cast<int32_t>(bar.row.size());
    // The record starts in flight (state 0), with the launch delay and the first 0.8 s of the
    // flight on its timer. UpdateStarRecords follows this timer, not the sprite.
    bar.row.push_back({0, star.star, t + kStarLandingDelay, slot});
    // The first ten spread along the row; later ones land at its end until
    // the row is spaced again.
    const float f = slot < 10 ? static_cast<float>(slot) / 9.0f : 1.0f;
    // Slot 0 lands on the row's start and slot 9 on its end (9 / 9 = 1), with the others evenly
    // between.
    const Gantry::Vector2 landing{bar.startX + (bar.endX - bar.startX) * f, bar.startY + (bar.endY - bar.startY) * f};
    LaunchStar(star.star, landing, t, k);
    ScheduleControllerCall(this, ControllerCall(this, &TrainingScreen::OnStarLaunched), t, 0);
}

void TrainingScreen::LaunchStar(Gantry::Component* star, const Gantry::Vector2& landing, float t, int bar) {
    if (star == nullptr) return;
    star->SetEnabled(true);
    for (int s = 0; s < 3; ++s) {
        Gantry::SmartPtr<ComponentNodeAdapter> node = StarSprite(star, s);
        if (!node) continue;
        node->SetPosition({0.0f, 0.0f});
        node->SetOpacity(kStarOpacity[s]);
        node->SetScale(0.0f);
        const float scale = kStarScale[s];
        // The three steps take 0.05 + 0.4 + 0.45 = 0.9 s, slightly less than the jump they run
        // beside, so the star has settled in size before it touches down.
        TimedAction* grow = Sequence::Create(ScaleTo::Create(0.05f, scale), ScaleTo::Create(0.4f, scale * kStarGrow),
                                             ScaleTo::Create(0.45f, scale * kStarSettle), nullptr);
        TimedAction* flight = Spawn::Create(JumpTo::Create(kStarFlight, landing, kStarHop[bar], 1), grow, nullptr);
        // The trail sprites start 0.005 s and 0.01 s after the head, which draws them out behind
        // it along the same path.
        node->RunAction(Sequence::Create(DelayTime::Create(t + kTrailLag * static_cast<float>(s)), flight,
                                         ScaleTo::Create(0.05f, scale), nullptr));
    }
}

void TrainingScreen::OnStarLaunched(intptr_t) {
    PlaySound("training_star_spawn");
}

void TrainingScreen::UpdateStarRecords(float dt) {
    for (int k = 0; k < barCount_; ++k) {
        for (StarRecord& r : bars_[k].row) {
            // State 0 is in the air, 1 is touching down and 2 is at rest; the timer counts down in
            // the first two.
            if (r.state == 0) {
                r.timer -= dt;
                if (r.timer < 0.0f) {
                    r.timer = kStarLandingStep;
                    // Marked before the respacing, which counts stars by state and would otherwise
                    // leave this one out.
                    r.state = 1;
                    if (r.slot > 9) RespaceBarStars(k, r.slot);
                }
            } else if (r.state == 1) {
                r.timer -= dt;
                if (r.timer < 0.0f) {
                    r.state = 2;
                    r.timer = -1.0f;
                    PlaySound("training_star_lands");
                }
            }
        }
    }
}

void TrainingScreen::RespaceBarStars(int k, int32_t slot) {
    Bar& bar = bars_[k];
    const size_t from = slot > 20 ? 19 : 1;
    const size_t upTo = std::min(bar.row.size(), static_cast<size_t>(slot) + 1);
    size_t settled = 0;
    for (size_t i = from; i < upTo; ++i) settled += bar.row[i].state != 0 ? 1 : 0;
    // Worked example: slot 10 lands in a row of 11 with all down, so stars 1 to 10 are counted and
    // the spacing is the row length / 11. Star 10 then sits at 10/11 of the row, and star 0 keeps
    // the start.
    const float spacing = (bar.endX - bar.startX) / static_cast<float>(1 + settled);
    for (size_t i = 1; i < bar.row.size(); ++i) {
        // A star still in the air keeps its flight; it is placed when it lands.
        if (bar.row[i].state == 0) continue;
        for (int s = 0; s < 3; ++s) {
            Gantry::SmartPtr<ComponentNodeAdapter> node = StarSprite(bar.row[i].star, s);
            if (!node) continue;
            // Moves along the row only; the height stays as it is.
            const Gantry::Vector2 to{bar.startX + static_cast<float>(i) * spacing, node->GetPosition().y};
            node->RunAction(Sequence::Create(DelayTime::Create(kRespaceTrailLag * static_cast<float>(s)),
                                             MoveTo::Create(kRespaceMove, to), nullptr));
        }
    }
}

void TrainingScreen::EndStarPhase() {
    PopupSteps::SetEnabled(TrainingPaths::MusicianPicker, true);
    FadeOutTrainingSound();
    FadeOutTrainingSprite();
    // Zero lets UpdateBars feed the first bar as soon as barWait_ has run out.
    barTimer_ = 0.0f;
}

// ---- bars ----

void TrainingScreen::InitBarForTest(int bar, int32_t attribute, float value, int landedStars) {
    barCount_ = std::max(barCount_, bar + 1);
    bars_[bar] = Bar{};
    bars_[bar].attribute = attribute;
    bars_[bar].value = value;
    barOfAttribute_[attribute] = bar;
    for (int i = 0; i < landedStars; ++i) bars_[bar].row.push_back({2, nullptr, -1.0f, i});
    trainingInProgress_ = true;
    state_ = TrainingState::Bars;
    barWait_ = 0.0f;
    barTimer_ = 0.0f;
}

void TrainingScreen::DrawBar(int k) {
    // A level spans ten values and its first one shows an empty bar: 11 gives 1.0, fraction 0,
    // width 35. A value of 16 gives 1.5, so 35 + 350 * 0.5 = 210.
    const float fill = (bars_[k].value - 1.0f) / 10.0f;
    const float width = kBarCap + kBarSpan * (fill - std::floor(fill));
    Gantry::Component* area = IndexedChild(BarsArea, "AttributeArea_", k);
    Gantry::Component* holder = Child(Child(area, "ProgressBarHolder"), "ProgressBar");
    if (Gantry::Component* bar = Child(holder, "Bar")) bar->SetProperty<float>("width", width);
}

void TrainingScreen::UpdateBars(float dt) {
    barTimer_ = std::max(0.0f, barTimer_ - dt);
    bool moved = false;
    for (int k = 0; k < barCount_; ++k) {
        Bar& bar = bars_[k];
        // A speed of 0 means idle. OnStarReachedBar raises it by one per arriving star, so a bar
        // starts to move with its first star.
        if (bar.speed == 0.0f) continue;
        moved = true;
        const float s = std::max(kMinBarSpeed, std::trunc(bar.speed));
        bar.value += s * dt * kBarSpeedScale;
        // Clamped to the target, so a long frame can't push the bar beyond the points its stars
        // were worth.
        if (bar.value >= bar.target) {
            bar.value = bar.target;
            bar.speed = 0.0f;
            if (bar.levelUp) PlayLevelUp(k);
        }
        DrawBar(k);
    }
    // Nothing new is fed while a bar moves or the last burst is still playing out.
    if (moved || barTimer_ > 0.0f) return;
    // One bar at a time, the first with stars left. A bar that needs several rounds finishes them
    // all before the next one begins.
    for (int k = 0; k < barCount_; ++k) {
        if (bars_[k].row.empty()) continue;
        barTimer_ = FeedBar(k);
        return;
    }
    ShowDone();
}

// Spends stars up to the next level boundary at most, so that each level-up gets its own moment;
// stars left over wait for another round. Returns the time to hold back the next feeding.
float TrainingScreen::FeedBar(int k) {
    Bar& bar = bars_[k];
    bar.value = std::trunc(bar.value);
    const int32_t value = static_cast<int32_t>(bar.value);
    // Points to the first value of the next level. From 14: (10 - 4) % 10 + 1 = 7, reaching 21.
    // From 20: 0 + 1 = 1, also reaching 21. The inner % 10 handles the values that end in 0.
    const int32_t need = (10 - value % 10) % 10 + 1;
    const int32_t m = std::min<int32_t>(need, static_cast<int32_t>(bar.row.size()));
    bar.target = bar.value + static_cast<float>(m);
    bar.levelUp = static_cast<int32_t>(bar.row.size()) >= need;
    const float result = BurstStarsIntoBar(k, m);
    // Must follow the burst, which reads the same stars from the end of the row.
    bar.row.erase(bar.row.end() - m, bar.row.end());
    return result + (bar.levelUp ? 0.2f : 0.0f);
}

float TrainingScreen::BurstStarsIntoBar(int k, int32_t m) {
    Bar& bar = bars_[k];
    // Restarts the count of arrivals for this round.
    bar.speed = 0.0f;
    for (int32_t j = 0; j < m; ++j) {
        Gantry::Component* star = bar.row[bar.row.size() - 1 - static_cast<size_t>(j)].star;
        for (int s = 0; s < 3; ++s) {
            Gantry::SmartPtr<ComponentNodeAdapter> node = StarSprite(star, s);
            if (!node) continue;
            const float delay = kBurstStep * static_cast<float>(j) + kBurstTrailLag * static_cast<float>(s);
            TimedAction* hop = Spawn::Create(JumpBy::Create(kBurstHop, {0.0f, 30.0f}, -15.0f, 1),
                                             FadeOut::Create(kBurstFade), nullptr);
            node->RunAction(Sequence::Create(DelayTime::Create(delay), hop, nullptr));
        }
        // Each arrival speeds the bar up; the call is dropped if the screen goes.
        ScheduleControllerCall(this, ControllerCall(this, &TrainingScreen::OnStarReachedBar),
                               kBurstStep * static_cast<float>(j + 1), k);
    }
    // The time until the last star arrives plus half a second: three stars give 0.36 + 0.5 = 0.86
    // s.
    return kBurstStep * static_cast<float>(m) + 0.5f;
}

void TrainingScreen::PlayLevelUp(int k) {
    Bar& bar = bars_[k];
    ++bar.levelUps;
    // The label has prepared texts for two further levels. Any later level-up in the same training
    // passes without a show, and ShowAttributeLevels sets the true number at the end.
    if (bar.levelUps > 2) return;
    Gantry::Component* label = IndexedChild(AttributeLabels, "Att_", bar.attribute);
    const char* gone = bar.levelUps == 1 ? "Level_0" : "Level_1";
    const char* shown = bar.levelUps == 1 ? "Level_1" : "Level_2";
    if (Gantry::Component* c = Child(label, gone)) c->PlayAnimation("levelUpDisappear", false);
    if (Gantry::Component* c = Child(label, shown)) c->PlayAnimation("levelUp", false);
    PlaySound("training_level_up");
    ScheduleControllerCall(this, ControllerCall(this, &TrainingScreen::OnLevelUpParticle), kLevelUpParticleDelay,
                           bar.attribute);
}

void TrainingScreen::OnLevelUpParticle(intptr_t attribute) {
    // The value arrives through the scheduled call's plain integer and is used as an array index
    // below, so its range is checked first.
    if (attribute < 0 || attribute >= kAttributeCount) return;
    MainGameScreen* hub = Hub();
    auto* level = dynamic_cast<Gantry::ComponentVisual*>(
        Child(IndexedChild(AttributeLabels, "Att_", static_cast<int>(attribute)), "Level_0"));
    if (hub != nullptr && hub->GetSeams().effects != nullptr && level != nullptr) {
        const std::string effect = std::string("trainingLevelUp_") + kAttributeKeys[attribute];
        hub->GetSeams().effects->StartEffect(effect.c_str(), effect.c_str(), 0, level->GetWorldPosition());
    }
    PopupSteps::Play(Panel, "shake");
}

// The result stands; training again is the one way on, so its button takes
// the input the training's start took from it.
void TrainingScreen::ShowConfirmButton() {
    // Leaving the Stars or Bars state here stops Update from running the ending again, and
    // OnTrainAgainPressed accepts a press only in Done.
    state_ = TrainingState::Done;
    PopupSteps::Play(Panel, "showConfirmButton");
    PopupSteps::SetEnabled(TrainAgainButton, true);
    PopupSteps::SetInput(TrainAgainButton, true);
    PopupSteps::PopIn(TrainAgainButton);
}

void TrainingScreen::ShowDone() {
    ShowConfirmButton();
    // Replaces the animated labels with the model's real values, whatever the stars and level-ups
    // managed to show.
    ShowAttributeLevels();
    BandModel* model = BandModel::GetInstance();
    if ((model->GetStat("tutorial2") & kFirstTrainingGoodBit) == 0) {
        // The musician is handed over before the event is posted, so that the hint has one to work
        // with when it is raised.
        HintController::GetInstance().SetMusician(musician_);
        EventBus::GetInstance()->Post("firstTrainingGood", reinterpret_cast<intptr_t>(this));
        model->SetStat("tutorial2", kFirstTrainingGoodBit);
    }
    FinishTraining();
    barTimer_ = kBarTimerAfterDone;
}

void TrainingScreen::FinishTraining() {
    if (musician_ == nullptr) return;
    int32_t now[kAttributeCount] = {};
    musician_->GetAttributes(now);
    int32_t gained = 0;
    // Compared with the values from before the press. shownValues_ can't serve here because the
    // reply has already moved it on.
    for (int a = 0; a < kAttributeCount; ++a) gained += now[a] - attributesBefore_[a];
    std::string text;
    if (gained >= 1) {
        const LevelBark* rose = nullptr;
        for (const LevelBark& row : kLevelBarks) {
            // Compares levels, not points: going from 14 to 19 stays at level 2 and gives the
            // general success line, while 19 to 21 is a rise.
            if (Level(now[row.attribute]) > Level(attributesBefore_[row.attribute])) {
                rose = &row;
                break;
            }
        }
        text = PickBarkText(rose != nullptr ? rose->key : "barkTrainingSuccess");
        if (rose != nullptr) {
            auto replace = [&text](const std::string& token, const std::string& with) {
                // The search goes on behind the inserted text, so a band or musician name that
                // contains the token itself can't make the loop run forever.
                for (size_t at = text.find(token); at != std::string::npos; at = text.find(token, at + with.size()))
                    text.replace(at, token.size(), with);
            };
            replace("[MUSICIAN NAME]", musician_->name);
            replace("[ATTRIBUTE]", rose->word);
            replace("[PLAYER BAND NAME]", GetPlayerBandName());
        }
        for (int a = 0; a < kAttributeCount; ++a) shownValues_[a] = now[a];
    }
    ShowPluses();
    const int r = std::rand() % 100;
    // r runs from 0 to 99, so the setting reads as a percentage: at 30, the values 0 to 29 show
    // the bubble.
    if (!text.empty() && r < BalanceSettings::GetInstance()->trainingSuccessBarkChance) ShowBubble(text);
    PopupSteps::SetText(CashValue, FormatNumberLocalized(HubCash()).CStr(), false);
    UpdateSelectedTraining();
}

// The bubble closes itself: OnAnimationFinished answers the end of "grow" with "shrink". Running
// animations are stopped first so an earlier bubble's shrink doesn't take the new one away.
void TrainingScreen::ShowBubble(const std::string& text) {
    Gantry::Component* bubble = RequireComponent(SpeechBubble);
    if (bubble == nullptr) return;
    bubble->SetEnabled(true);
    PopupSteps::SetText(SpeechBubbleText, text, false);
    bubble->StopAllAnimations(true);
    bubble->PlayAnimation("grow", false);
    AnimateComponentPopIn(bubble, 0.0f);
}

// ---- per frame ----

void TrainingScreen::Update(float dt) {
    UIController::Update(dt);
    if (!IsOpen()) return;
    // Runs in any state, because the last stars are still landing when the Bars state has begun.
    UpdateStarRecords(dt);
    switch (state_) {
        case TrainingState::Idle:
            // Speaks only if the musician and training are the same as when the shortage began.
            // Clearing barkMusician_ afterwards keeps it to one bark per shortage.
            if (barkMusician_ != nullptr && barkMusician_ == musician_ && barkTraining_ == selected_) {
                barkElapsed_ += dt;
                if (barkElapsed_ > barkThreshold_) {
                    ShowBubble(PickBarkText("barkEnergyLow"));
                    barkMusician_ = nullptr;
                }
            }
            break;
        case TrainingState::Stars: UpdateStars(dt); break;
        case TrainingState::Bars:
            // The pause before the first bar fills, while the last stars come down.
            if (barWait_ > 0.0f) {
                barWait_ -= dt;
                break;
            }
            UpdateBars(dt);
            break;
        case TrainingState::Done: break;
    }
}

// ---- animation events ----

void TrainingScreen::OnAnimationFinished(Gantry::Component*, const Gantry::AsciiString& name, bool&) {
    const std::string_view n = name.CStr();
    // The names form a chain. "startTraining" leads to "startTraining2", which starts the
    // musician's animation and the stars; after the result, "finishTrainingEarly" leads to
    // "finishTraining", which hands the controls back. If an animation's name changes, the chain
    // stops at that point.
    if (n == "startTraining") {
        ShowEnergy(EnergyBarOf(RequireComponent(HeaderEnergyBar)), static_cast<float>(energyAtStart_), false);
        PopupSteps::SetEnabled(ReplicaArea, true);
        PopupSteps::SetEnabled(MusoHolder, true);
        PopupSteps::Play(Panel, "startTraining2");
        PlaySound("ui_whoosh_in");
        // Labels of raised attributes travel to their bars and the others fade out.
        // OnTrainAgainPressed makes the same split to bring them back.
        for (int a = 0; a < kAttributeCount; ++a) {
            if (barOfAttribute_[a] >= 0)
                MoveAttributeLabel(a, barOfAttribute_[a], true);
            else if (Gantry::Component* label = IndexedChild(AttributeLabels, "Att_", a))
                label->PlayAnimation("fadeOutDisabled", false);
        }
    } else if (n == "startTraining2") {
        // Hidden only now that the panel has moved, so they don't vanish in plain sight.
        PopupSteps::SetEnabled(TrainingPaths::TrainingPicker, false);
        PopupSteps::SetEnabled(TrainingPaths::MusicianPicker, false);
        BeginTrainingAnimation();
    } else if (n == "grow") {
        PopupSteps::Play(SpeechBubble, "shrink");
    } else if (n == "finishTraining") {
        // Acts only while leaving a training; from Idle there is nothing to finish, and the
        // controls are left as they are.
        if (state_ == TrainingState::Idle) return;
        SetControlsInput(true);
        PopupSteps::SetInput(Panel, true);
        PopupSteps::SetEnabled(TrainAgainButton, false);
        ShowAttributeLevels();
        UpdateTrainButton();
        barkThreshold_ = kLowEnergyBarkAfterTraining;
        UpdateEnergyBars();
        PopupSteps::PopIn(TrainButton);
        state_ = TrainingState::Idle;
    } else if (n == "finishTrainingEarly") {
        PopupSteps::Play(Panel, "finishTraining");
        PlaySound("ui_whoosh_out");
    } else if (n == "levelUp") {
        PopupSteps::Play(DuringTrainingArea, "shake1");
    } else if (n == "slideOut" || n == "slideOut2") {
        // The actual closing waits for the slide to end, since Close hides and unloads the
        // components being animated.
        Close();
    } else if (n == "slideIn" || n == "slideIn2") {
        PopupSteps::SetInput(Panel, true);
        PopupSteps::SetEnabled(PlusesArea, true);
        for (ComponentPath* path : {&TrainButton, &BackButton}) {
            if (Gantry::Component* c = RequireComponent(*path)) {
                // Straightens the buttons before the jiggle, so it starts from a level position.
                c->SetProperty<Gantry::Vector3>("rotation", {0.0f, 0.0f, 0.0f});
                Jiggle(c);
            }
        }
        // From now on selections make a sound and show their pluses.
        slideInFinished_ = true;
    }
}

void TrainingScreen::OnShinesFinished(Gantry::Component*, const Gantry::AsciiString&, bool&) {
    // Starts the same animation again each time it ends, which keeps the shine going for as long
    // as the screen is open.
    if (IsOpen()) PopupSteps::Play(Shines, "continueShine");
}

void TrainingScreen::OnSpeechBubbleTouched(Gantry::Component*, const Gantry::Vector2&, bool& handled) {
    PopupSteps::StopAll(SpeechBubble);
    PopupSteps::Play(SpeechBubble, "shrink");
    handled = true;
}

// ---- train again ----

void TrainingScreen::OnTrainAgainPressed() {
    if (state_ != TrainingState::Done) return;
    // The state stays Done until the closing animations end, so blocking the panel's input is what
    // keeps a second press out.
    PopupSteps::SetInput(Panel, false);
    ClearStars();
    // Stopped but not taken off: the sprite is released when the portrait has faded in, when the
    // next training is built, or on closing.
    StopTrainingSprite();
    trainingInProgress_ = false;
    PopupSteps::SetEnabled(TrainingPaths::TrainingPicker, true);
    PopupSteps::SetEnabled(TrainingPaths::MusicianPicker, true);
    // Its end starts "finishTraining", whose end in turn returns the state to Idle.
    PopupSteps::Play(Panel, "finishTrainingEarly");
    for (int a = 0; a < kAttributeCount; ++a) {
        if (barOfAttribute_[a] >= 0)
            MoveAttributeLabel(a, barOfAttribute_[a], false);
        else if (Gantry::Component* label = IndexedChild(AttributeLabels, "Att_", a))
            label->PlayAnimation("fadeInDisabled", false);
    }
    ShowCashShortfall();
}

// ---- energy drink ----

void TrainingScreen::OnDrinkPressed() {
    if (!IsOpen() || musician_ == nullptr) return;
    MainGameScreen* hub = Hub();
    BandModel* model = BandModel::GetInstance();
    const int32_t drinks = model->GetStat("energy_drinks");
    // Without drinks the button is the way to the shop, and nothing is spent.
    if (drinks == 0) {
        if (hub != nullptr) hub->OpenShopDrinks(this);
        return;
    }
    // Not dimmed when the last drink goes, because a press will then open the shop.
    if (drinks >= 2) SetComponentEnabledLook(RequireVisual(DrinkButton), false);
    if (auto* host = As<ComponentMusicianDragDropArea>(RequireComponent(AnimatedDrink))) {
        Gantry::SmartPtr<SpriteNode> can = new SpriteNode();
        if (can->PlayAnimation(kDrinkAnimation)) host->SetNode(can.Get());
    }
    model->GiveEnergyDrink(musician_);
    // The drink answers the tiredness, so a bark still waiting for this musician is dropped.
    if (barkMusician_ == musician_) barkMusician_ = nullptr;
    ShowEnergy(EnergyBarOf(RequireComponent(HeaderEnergyBar)), MusicianEnergy(), true);
    // Blocked until OnDrinkFinished, so a second drink or a training can't start during the
    // animation.
    PopupSteps::SetInput(Panel, false);
    ScheduleControllerCall(this, ControllerCall(this, &TrainingScreen::OnDrinkFilled), kDrinkFillSeconds, 0);
    ScheduleControllerCall(this, ControllerCall(this, &TrainingScreen::OnDrinkFinished), kDrinkDoneSeconds, 0);
}

void TrainingScreen::OnStarReachedBar(intptr_t bar) {
    const int k = static_cast<int>(bar);
    // The arrival was scheduled earlier, so the bar index is checked against the bars in use now.
    if (k < 0 || k >= barCount_) return;
    // Each star adds one to the speed. It takes more than five arrivals to exceed the minimum, so
    // short rounds all run at the same pace.
    bars_[k].speed += 1.0f;
    if (Gantry::Component* area = IndexedChild(BarsArea, "AttributeArea_", k)) area->PlayAnimation("flash", false);
    PlaySound("training_star_added_fill");
}

void TrainingScreen::OnDrinkFilled(intptr_t) {
    ShowEnergy(EnergyBarOf(RequireComponent(HeaderEnergyBar)), kFullEnergy, false);
}

void TrainingScreen::OnNothingToTrain(intptr_t) {
    Close();
}

void TrainingScreen::OnDrinkFinished(intptr_t) {
    if (auto* host = As<ComponentMusicianDragDropArea>(RequireComponent(AnimatedDrink))) host->RemoveNode(true);
    if (auto* header = EnergyBarOf(RequireComponent(HeaderEnergyBar)); header != nullptr && selected_ != nullptr)
        header->ShowCost(selected_->energyCost);
    if (BandModel::GetInstance()->GetStat("energy_drinks") < 1) PopupSteps::SetEnabled(DrinkPlus, true);
    PopupSteps::SetInput(Panel, true);
    // The energy has changed, so the button's colour and the low-energy pulse are judged again.
    UpdateTrainButton();
}

// ---- back and closing ----

void TrainingScreen::OnBackPressed() {
    if (!IsOpen()) return;
    // The remark about leaving needs a visit without any training, a musician the screen was
    // opened for who still has energy, and a lucky roll. Opened without a musician, openedFor_ is
    // null and nothing is said.
    if (trainedThisOpening_.empty()) {
        const int r = std::rand() % 100;
        const MusicianRecord* record = openedFor_ != nullptr ? openedFor_->GetRecord() : nullptr;
        if (r < BalanceSettings::GetInstance()->trainingCancelBarkChance && record != nullptr && record->energy > 0.0f)
            if (IContextualMenuStudio* studio = ContextualMenu::Instance().GetStudio())
                studio->ShowBark(PickBarkText("barkTrainingCancel"), openedFor_);
    }
    PopupSteps::SetEnabled(DuringTrainingArea, false);
    SlideOut();
}

// Only starts the way out; Close follows from OnAnimationFinished when the slide has ended. Input
// is blocked so nothing can be pressed on the way.
void TrainingScreen::SlideOut() {
    PopupSteps::SetInput(Panel, false);
    MainGameScreen* hub = Hub();
    // Over a band manager the store suspended, the screen goes back to the
    // hub the way it would had it opened from there.
    if (openedFromHub_ || BandManagerSuspended()) {
        PopupSteps::Play(Root, "slideOut");
        if (hub != nullptr) hub->GetWidgets().HideMenuSlider();
    } else {
        PopupSteps::Play(Root, "slideOut2");
    }
    PopupSteps::SetEnabled(SpeechBubble, false);
}

bool TrainingScreen::Close() {
    if (!IsOpen()) return false;
    infoIcon_ = nullptr;
    lastIndex_ = selectedIndex_;
    if (ComponentVEKList* picker = TrainingPicker())
        picker->CurrentItemChanged.RemoveListener(this, &TrainingScreen::OnTrainingPickerChanged);
    if (ComponentVEKList* picker = MusicianPicker())
        picker->CurrentItemChanged.RemoveListener(this, &TrainingScreen::OnMusicianPickerChanged);
    // Must be cleared, because OpenForMusician refuses to run while a musician is set.
    musician_ = nullptr;
    openedFor_ = nullptr;
    trainingInProgress_ = false;
    state_ = TrainingState::Idle;
    openedFromHub_ = true;
    FadeOutTrainingSound();
    // Comes before Unload, since it looks up the stage area in the loaded file to detach the
    // sprite.
    ReleaseTrainingSprite();
    PopupSteps::SetEnabled(Root, false);
    Unload();
    const bool closed = UIController::Close();
    shown_ = false;
    return closed;
}

void TrainingScreen::Unload() {
    // Pending drink, star and level-up steps belong to this opening, and so
    // do the flights and pop-ins on its components.
    AdvanceOpeningGeneration();
    ComponentNodeAdapter::StopAnimationsOfScreen(kScreen);
    // The stars are only forgotten here, not destroyed one by one as in ClearStars: they are
    // children of the screen that is queued for removal below.
    for (Bar& bar : bars_) bar.row.clear();
    spawnQueue_.clear();
    prepared_.clear();
    batches_.clear();
    barCount_ = 0;
    // The removal is queued, not immediate; Setup carries it out itself if the screen is opened
    // again before that.
    Gantry::UIManager::GetInstance().QueueScreenRemoval(kScreen);
    shortfallEntry_ = nullptr;
    SetBuilt(false);
    // These maps and the pointers above refer to components of the file that is going, so none may
    // survive it. trainingByName_ can stay, as it points into trainings_.
    musicianByName_.clear();
    musicianEntryByName_.clear();
    entryByName_.clear();
}

// ---- the shop over the screen ----

void TrainingScreen::OnChildOpening(UIController* child) {
    if (child == nullptr || child->GetScreenIdCode() != kScreenShop) return;
    PopupSteps::Play(Root, "hide");
    PlaySound("ui_whoosh_in");
    // Opened over the band manager, that screen is suspended too while the shop is up. SlideOut
    // later checks this to choose its direction.
    if (openedFromHub_) return;
    if (BandManager* manager = OpeningBandManager()) manager->SetSuspended(true);
}

BandManager* TrainingScreen::OpeningBandManager() const {
    MainGameScreen* hub = Hub();
    return hub != nullptr ? dynamic_cast<BandManager*>(hub->GetChild(HubChild::BandManager)) : nullptr;
}

bool TrainingScreen::BandManagerSuspended() const {
    const BandManager* manager = OpeningBandManager();
    return manager != nullptr && manager->IsSuspended();
}

void TrainingScreen::OnChildClosing(UIController* child) {
    if (child == nullptr || child->GetScreenIdCode() != kScreenShop) return;
    // The screen is going away itself, so the price layout isn't restored; only the pointer to the
    // entry is dropped.
    if (IsClosing() || !IsOpen()) {
        shortfallEntry_ = nullptr;
        return;
    }
    if (Gantry::UIManager::GetInstance().FindLoadedScreen(kScreen) == nullptr) return;
    PopupSteps::SetEnabled(Panel, true);
    PopupSteps::StopAll(Panel);
    if (BandModel::GetInstance()->GetStat("energy_drinks") < 1) PopupSteps::SetEnabled(DrinkPlus, true);
    // The shop may have changed cash or drinks, so the current choice is made again, which
    // refreshes the price, the button and the energy bars.
    OnTrainingSelected(selectedIndex_);
    PopupSteps::Play(Root, "unhide");
    PlaySound("ui_whoosh_out");
}

}  // namespace Tunemoor
