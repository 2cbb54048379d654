/*
 * Runs the screen on which the player picks a record label, a genre and a lyrical style for a
 * song. Build connects the listeners, then OnOpened refills the three lists from BandModel and
 * starts a fade-in whose end brings up the buttons and scroll sounds. Next or Back copies the
 * selection into choice_ and queues a slide-out followed by FinishCall. A selected entry is found
 * by its list index, so the lists must keep the order of the model's vectors. Next, Back and the
 * unlock hint share sequence_, and each clears it before queueing its own steps.
 */
#include "Source/Game/Screens/Song/SongSettings.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <map>

#include "Source/Game/Content/ContentTables.h"
#include "Source/Game/EventBus.h"
#include "Source/Game/Model/BandModel.h"
#include "Source/Game/Model/PlayerProgress.h"
#include "Source/Game/Scene/ComponentNodeAdapter.h"
#include "Source/Game/Scene/MusicianAppearance.h"
#include "Source/Game/Screens/Common/PopupSteps.h"
#include "Source/Game/Screens/Common/RequiredComponent.h"
#include "Source/Game/Screens/Common/ScreenIds.h"
#include "Source/Game/Screens/Hub/MainGameScreen.h"
#include "Source/Game/State/PlayerState.h"
#include "Source/Game/State/SongRecord.h"
#include "Source/Game/UI/ComponentButtonPush.h"
#include "Source/Game/UI/ComponentPath.h"
#include "Source/Game/UI/ComponentVEKList.h"
#include "Source/Game/UI/ComponentVEKListItem.h"
#include "Source/Game/UI/UISequence.h"
#include "engine/ui/Component.h"
#include "engine/ui/UIManager.h"
#include "engine/ui/components/ComponentText.h"
#include "engine/ui/components/ComponentTexture.h"
#include "engine/ui/components/ComponentVisual.h"

namespace Tunemoor {

namespace {

// These paths are built from one another during static initialisation, which runs from top to
// bottom within a source file. A path must therefore stay below the one it extends.
ComponentPath gSongSettingsRoot(".SongSettings");
ComponentPath gSongSettingsContainer =
    ComponentPath::ComponentPathWithSuffix(gSongSettingsRoot, "@FloatingContainer");
ComponentPath gSongSettingsNextButton =
    ComponentPath::ComponentPathWithSuffix(gSongSettingsContainer, "@NextButton");
ComponentPath gNextSprite =
    ComponentPath::ComponentPathWithSuffix(gSongSettingsNextButton, ".ComponentCappedSprite");
ComponentPath gSongSettingsBackButton =
    ComponentPath::ComponentPathWithSuffix(gSongSettingsContainer, "@BackButton");
ComponentPath gGenreList = ComponentPath::ComponentPathWithSuffix(gSongSettingsContainer, "@GenreList");
ComponentPath gLyricsList = ComponentPath::ComponentPathWithSuffix(gSongSettingsContainer, "@LyricsList");
ComponentPath gLabelList = ComponentPath::ComponentPathWithSuffix(gSongSettingsContainer, "@LabelList");
ComponentPath gGenrePrototype =
    ComponentPath::ComponentPathWithSuffix(gSongSettingsContainer, "@GenrePrototype");
ComponentPath gLyricsPrototype =
    ComponentPath::ComponentPathWithSuffix(gSongSettingsContainer, "@LyricsPrototype");
ComponentPath gLabelPrototype =
    ComponentPath::ComponentPathWithSuffix(gSongSettingsContainer, "@LabelPrototype");
ComponentPath gSongSettingsMatchIcon =
    ComponentPath::ComponentPathWithSuffix(gSongSettingsContainer, "@MatchIcon");
ComponentPath gMatchHiddenIcon =
    ComponentPath::ComponentPathWithSuffix(gSongSettingsContainer, "@MatchHiddenIcon");
ComponentPath gSongSettingsShines = ComponentPath::ComponentPathWithSuffix(gSongSettingsRoot, "@Shines");

// The label information and the unlock hint are separate overlays under the same anchor. The
// information panel, its blackout and the label's character all hang off this one, so enabling it
// is enough to bring up the group.
ComponentPath gInfoOverlay =
    ComponentPath::ComponentPathWithSuffix(gSongSettingsRoot, ".CenterAnchor@LabelInfoOverlay");
ComponentPath gLabelInfo = ComponentPath::ComponentPathWithSuffix(gInfoOverlay, ".LabelInfo");
ComponentPath gSongSettingsBlackout = ComponentPath::ComponentPathWithSuffix(gInfoOverlay, ".blackout");
ComponentPath gInfoName = ComponentPath::ComponentPathWithSuffix(gLabelInfo, ".LabelName");
// Used just as the stem of the two indexed paths below; the same goes for gBioBullet and gBonus.
ComponentPath gLabelBio = ComponentPath::ComponentPathWithSuffix(gLabelInfo, ".LabelBio_");
ComponentPath gLabelBio0 = ComponentPath::ComponentPathWithIndex(gLabelBio, 0);
ComponentPath gLabelBio1 = ComponentPath::ComponentPathWithIndex(gLabelBio, 1);
ComponentPath gBioBullet = ComponentPath::ComponentPathWithSuffix(gLabelInfo, ".LabelBioBullet_");
ComponentPath gBioBullet0 = ComponentPath::ComponentPathWithIndex(gBioBullet, 0);
ComponentPath gBioBullet1 = ComponentPath::ComponentPathWithIndex(gBioBullet, 1);
ComponentPath gBonuses = ComponentPath::ComponentPathWithSuffix(gLabelInfo, ".BonusesArea");
ComponentPath gBonus = ComponentPath::ComponentPathWithSuffix(gBonuses, ".Bonus_");
ComponentPath gBonus0 = ComponentPath::ComponentPathWithIndex(gBonus, 0);
ComponentPath gBonus1 = ComponentPath::ComponentPathWithIndex(gBonus, 1);
ComponentPath gLabelCharacter = ComponentPath::ComponentPathWithSuffix(gInfoOverlay, "@LabelCharacter");
ComponentPath gUnlockHint =
    ComponentPath::ComponentPathWithSuffix(gSongSettingsRoot, ".CenterAnchor@LabelUnlockHint");
ComponentPath gFilter = ComponentPath::ComponentPathWithSuffix(gUnlockHint, ".Filter");
ComponentPath gUnlockHintText = ComponentPath::ComponentPathWithSuffix(gUnlockHint, "@LabelUnlockHintText");

constexpr int32_t kSongSettingsTutorialFirstSong = 3;
// How far back OnNextPressed looks for the same genre and style, counted from the newest song.
constexpr int32_t kRecentSongsChecked = 5;
constexpr int32_t kSoundMatchBad = 150;
constexpr int32_t kSoundMatchAverage = 151;
constexpr int32_t kSongSettingsSoundMatchGood = 152;
constexpr int32_t kSoundConfirm = 153;
constexpr int32_t kSoundPadlock = 175;
constexpr int32_t kSoundScroll = 176;
// Hold of the match icon's reveal step, which keeps the slide-out queued behind it waiting while
// the player sees the result.
constexpr float kMatchRevealSeconds = 1.25f;
// Hold between the start of the hint's last slide-out step and the step that disables it.
constexpr float kHintSlideOutSeconds = 0.5f;
constexpr const char* kCountToken = "[COUNT]";

// Zero alpha: hides a component by colour while it stays enabled and keeps its text.
const Gantry::Colour kTransparent{0, 0, 0, 0};
const Gantry::Colour kSongSettingsWhite{255, 255, 255, 255};
const Gantry::Colour kStyleEven{215, 215, 220, 255};
const Gantry::Vector3 kNewBadgePosition{29.0f, 21.0f, 0.0f};

// The cast to unsigned char matters: std::tolower is undefined for negative values, which a plain
// char can hold for bytes outside ASCII. The parameter is a copy, so the caller's string is
// unchanged.
std::string SongSettingsLower(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

std::string SongSettingsUpper(std::string text) {
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

// The game's texts; a missing key shows as "*" and the key.
std::string SongSettingsTranslate(const std::string& key) {
    ITextLookup* texts = BandModel::GetInstance()->GetSeams().texts;
    return texts != nullptr ? texts->Translate(key) : "*" + key;
}

// The cast gives null both for a null component and for one that is not a visual, so callers can
// pass the result of FindComponent unchecked.
void SongSettingsSetColour(Gantry::Component* component, const Gantry::Colour& colour) {
    if (auto* visual = dynamic_cast<Gantry::ComponentVisual*>(component)) visual->SetColour(colour);
}

void SongSettingsSetEnabled(Gantry::Component* component, bool enabled) {
    if (component != nullptr) component->SetEnabled(enabled);
}

// localise tells the component whether the text is a key to look up or finished text. The callers
// in this screen pass false, because they hand over a label's name or a string that is already
// translated.
void SongSettingsSetText(Gantry::Component* component, const std::string& text, bool localise) {
    if (component == nullptr) return;
    component->SetProperty<bool>("localiseText", localise);
    component->SetProperty<Gantry::AsciiString>("text", Gantry::AsciiString(text.c_str()));
}

void SongSettingsSetFrameName(Gantry::Component* component, const std::string& frame) {
    if (component != nullptr)
        component->SetProperty<Gantry::AsciiString>("SpriteFrameName", Gantry::AsciiString(frame.c_str()));
}

// A null frame leaves the present picture in place instead of blanking it.
void SongSettingsSetFrame(Gantry::Component* component, const Gantry::SmartPtr<Gantry::SpriteFrame>& frame) {
    if (auto* texture = dynamic_cast<Gantry::ComponentTexture*>(component); texture != nullptr && frame)
        texture->SetSpriteFrame(frame.Get());
}

// A missing component or property reads as 0, so the layout sums in ShowLabelInfo still work out,
// with that part counted as zero.
float FloatProperty(Gantry::Component* component, const char* name) {
    Gantry::BindableProperty<float>* property =
        component != nullptr ? component->FindProperty<float>(name) : nullptr;
    return property != nullptr ? property->GetValue() : 0.0f;
}

// Statistics: an unlock counts from 1; a default of 1 was there from the start.
int32_t SongSettingsStat(const std::string& name) {
    return BandModel::GetInstance()->Progress().GetStat(name);
}

// True for a statistic of exactly 1 that did not start at 1. With a default of 0, a value of 1 is
// new and a value of 2 no longer is; with a default of 1, a value of 1 is not new either.
bool IsNewUnlock(const std::string& prefix, const std::string& name) {
    const IPlayerProgress& progress = BandModel::GetInstance()->Progress();
    const std::string stat = prefix + NameToKey(name);
    return progress.GetStat(stat) == 1 && progress.GetDefaultStatValue(stat) != 1;
}

// Reads back the model name that BuildGenreItems and BuildStyleItems store in the item's "comment"
// property. An item without that property gives an empty string.
std::string Comment(Gantry::Component* item) {
    Gantry::BindableProperty<Gantry::AsciiString>* comment =
        item != nullptr ? item->FindProperty<Gantry::AsciiString>("comment") : nullptr;
    return comment != nullptr ? std::string(comment->GetValue().CStr()) : std::string();
}

// Maps the list's current item to the model entry at the same index. This holds because the build
// loops add one item per entry in order and stop at the first failed clone, never skipping one.
// The result points into the model's vector, so use it at once and do not keep it across a change
// to that vector.
template <typename Entry>
const Entry* EntryAt(const std::vector<Entry>& entries, ComponentPath& listPath) {
    auto* list = listPath.ResolveAs<ComponentVEKList>();
    // An empty list has no current item, and its index would mean nothing.
    if (list == nullptr || list->GetCurrentItem() == nullptr) return nullptr;
    const int32_t index = list->GetCurrentIndex();
    return index >= 0 && static_cast<size_t>(index) < entries.size() ? &entries[static_cast<size_t>(index)]
                                                                     : nullptr;
}

}  // namespace

// The sequence is created once and reused by each opening, which is why OnOpened has to clear it
// before anything is queued.
SongSettings::SongSettings() : UIController(kScreenSongSettings) {
    sequence_ = UISequenceRegistry::GetInstance().CreateSequence(kScreen);
}

SongSettings::~SongSettings() {}

std::unique_ptr<UIController> SongSettings::Create() {
    return std::make_unique<SongSettings>();
}

// Group names match whatever their case, since the keys are lower case and the argument is lowered
// first: "Rock" and "rock" both give 182, 29, 33. An unknown group comes out as pure red, which
// stands out on screen.
Gantry::Colour SongSettings::GenreGroupColour(const std::string& group) {
    static const std::map<std::string, Gantry::Colour> kColours = {
        {"metal", {17, 38, 13, 255}},         {"urban", {143, 147, 154, 255}},
        {"rock", {182, 29, 33, 255}},         {"pop", {229, 81, 172, 255}},
        {"electronica", {19, 210, 62, 255}},  {"jazz", {104, 113, 142, 255}},
        {"punk", {76, 84, 37, 255}},          {"country", {72, 52, 20, 255}},
        {"world music", {42, 115, 205, 255}},
    };
    auto found = kColours.find(SongSettingsLower(group));
    return found != kColours.end() ? found->second : Gantry::Colour{255, 0, 0, 255};
}

// progress is the unlocked share of kSongsToUnlockLabel, 0 to 1, and is rounded to whole songs.
// Adding 0.5 absorbs float error: if ten songs were needed, 0.7f times 10 is slightly under 7, and
// a bare floor would give 6 done and 4 to go. With the 0.5 it gives 7 done and 3 to go.
int32_t SongSettings::RemainingSongsForLabel(float progress) {
    const double reached = std::floor(static_cast<double>(progress) * kSongsToUnlockLabel + 0.5);
    return static_cast<int32_t>(kSongsToUnlockLabel - reached);
}

// ---- build and opening ----

void SongSettings::Build() {
    Gantry::UIManager& ui = Gantry::UIManager::GetInstance();
    // The screen is displayed just when it is not loaded yet, so a preloaded one is reused. The
    // listeners below need its components to exist, hence this comes first.
    if (ui.FindLoadedScreen(kScreen) == nullptr) ui.DisplayScreen(kScreen);
    if (auto* next = gSongSettingsNextButton.ResolveAs<ComponentButtonPush>())
        next->pushEvent.AddListener(ComponentButtonPush::PushListener(this, &SongSettings::OnNextButton));
    if (auto* back = gSongSettingsBackButton.ResolveAs<ComponentButtonPush>())
        back->pushEvent.AddListener(ComponentButtonPush::PushListener(this, &SongSettings::OnBackButton));
    if (auto* blackout = gSongSettingsBlackout.ResolveAs<ComponentButtonPush>())
        blackout->pushEvent.AddListener(
            ComponentButtonPush::PushListener(this, &SongSettings::OnBlackoutButton));
    if (auto* filter = gFilter.ResolveAs<ComponentButtonPush>())
        filter->pushEvent.AddListener(ComponentButtonPush::PushListener(this, &SongSettings::OnFilterButton));
    if (auto* labels = gLabelList.ResolveAs<ComponentVEKList>())
        labels->CurrentItemChanged.AddListener(
            ComponentVEKList::CurrentItemListener(this, &SongSettings::OnLabelSelectionChanged));
    // Both lists share one listener because the match icon depends on the pair, whichever half has
    // changed.
    for (ComponentPath* path : {&gGenreList, &gLyricsList})
        if (auto* list = path->ResolveAs<ComponentVEKList>())
            list->CurrentItemChanged.AddListener(
                ComponentVEKList::CurrentItemListener(this, &SongSettings::OnGenreOrStyleSelectionChanged));
    // The end of this container's fade-in is the signal that the screen is ready for input; see
    // OnContainerAnimationFinished.
    if (Gantry::Component* container = RequireComponent(gSongSettingsContainer))
        container->OnAnimationFinishedEvent.AddListener(this, &SongSettings::OnContainerAnimationFinished);
    if (Gantry::Component* shines = RequireComponent(gSongSettingsShines))
        shines->OnAnimationFinishedEvent.AddListener(this, &SongSettings::OnShinesAnimationFinished);
    SetBuilt(true);
}

// The order matters: old animations and pointers are dropped first, then the lists are filled, and
// the fade-in starts last, over finished content.
int SongSettings::OnOpened() {
    // Filling and scrolling the lists below can change their current item, and that must not play
    // scroll sounds. The end of the fade-in turns them on.
    scrollSoundsOn_ = false;
    Gantry::Component* root = RequireComponent(gSongSettingsRoot);
    if (root != nullptr) {
        root->SetEnabled(true);
        root->StopAllAnimations(true);
        root->SetAnimationTime("fadeIn", 0.0f, true);
    }
    // Puts the hint back to the start of its slide, whatever position an earlier showing left it
    // in.
    if (Gantry::Component* hint = RequireComponent(gUnlockHint))
        hint->SetAnimationTime("slideInOverlay", 0.0f, false);
    // A layout pass with a zero time step gives the container and the lists their sizes before
    // items are added and scrolled to.
    for (ComponentPath* path : {&gSongSettingsContainer, &gGenreList, &gLyricsList, &gLabelList}) {
        if (Gantry::Component* c = RequireComponent(*path)) c->UpdateLayout(0.0f);
    }
    for (ComponentPath* path : {&gGenreList, &gLyricsList, &gLabelList}) PopupSteps::SetInput(*path, true);

    // Points at a child of a label item. BuildLabelItems clears that list, so the pointer has to
    // go first, or the next selection change would use it after its item was removed.
    infoMarker_ = nullptr;
    // Lets Next work again and makes a Close from outside take the selection itself.
    chosen_ = false;
    choice_ = SongSettingsChoice{};
    BuildLabelItems();
    BuildGenreItems();
    BuildStyleItems();
    SettleIconLists();

    // The warning about a repeated genre is due again in each opening.
    repeatWarned_ = false;
    cancelled_ = false;
    sequence_->Clear();
    if (root != nullptr) root->StopAllAnimations(true);
    // Enabled first: a disabled container would not play its fade, and its
    // end is what turns the scroll sounds and the buttons on.
    PopupSteps::SetEnabled(gSongSettingsContainer, true);
    if (root != nullptr) {
        root->SetAnimationTime("fadeIn", 0.0f, true);
        root->PlayAnimation("fadeIn", true);
    }
    SetComponentEnabledLook(RequireVisual(gSongSettingsNextButton), true);
    SetComponentEnabledLook(RequireVisual(gSongSettingsBackButton), true);
    if (MainGameScreen* hub = PopupSteps::HubOf(*this)) hub->GetWidgets().ShowMenuSlider(false);
    // Starts the first link of the shine; when it ends, OnShinesAnimationFinished continues it on
    // the root.
    PopupSteps::Play(gSongSettingsShines, "continueShine");
    // Posted once the lists are filled and the fade is running, with this screen as the event's
    // argument.
    if (BandModel::GetInstance()->GetStat("tutorial") == kSongSettingsTutorialFirstSong)
        EventBus::GetInstance()->Post("FirstSongSettings", reinterpret_cast<intptr_t>(this));
    return 0;
}

// Makes one list item from the hidden prototype and attaches it as a child. Registering it with
// AddItem is left to the caller, which does that once the item is ready. idFormat needs exactly
// one %d: index 12 with "label_entry_%d" gives "label_entry_12". Null means the clone failed, and
// the callers then stop filling their list.
Gantry::Component* SongSettings::ClonePrototype(Gantry::Component* prototype, ComponentVEKList* list,
                                                const char* idFormat, int index) {
    Gantry::Component* item = prototype->Clone();
    if (item == nullptr) return nullptr;
    char id[48];
    std::snprintf(id, sizeof id, idFormat, index);
    item->SetId(id);
    item->SetDefinitionFlag(0);
    list->AddChild(item);
    return item;
}

void SongSettings::BuildLabelItems() {
    BandModel* model = BandModel::GetInstance();
    auto* list = gLabelList.ResolveAs<ComponentVEKList>();
    Gantry::Component* prototype = RequireComponent(gLabelPrototype);
    if (list == nullptr) return;
    // A copy, since ClearSettingsText below empties the original. It names the label to scroll to,
    // if another part of the game asked for one.
    const std::string focus = model->settingsText;
    list->Clear(true);
    // Stays -1 when no label has the requested name; the list is then not scrolled.
    int32_t focusIndex = -1;
    const std::vector<BandModel::LabelEntry>& labels = model->GetRecordLabels();
    for (size_t i = 0; prototype != nullptr && i < labels.size(); ++i) {
        const BandModel::LabelEntry& label = labels[i];
        Gantry::Component* item = ClonePrototype(prototype, list, "label_entry_%d", static_cast<int>(i));
        // Ends the loop instead of skipping the entry: a gap would shift later items against the
        // model's vector, and EntryAt would return the wrong label.
        if (item == nullptr) break;
        // Label items are loaded first and filled afterwards, the reverse of the genre and style
        // items.
        item->FinishLoading();
        // The name is still written into "Label" by SetItemText, but the player sees it in
        // "LabelName", which is filled further down.
        SongSettingsSetColour(item->FindComponent("Label"), kTransparent);
        SetItemText(item, label.name, false);
        list->AddItem(dynamic_cast<Gantry::ComponentVisual*>(item));
        item->SetEnabled(true);
        // The first item keeps the prototype's own background.
        if (i > 0)
            SongSettingsSetColour(item->FindComponent("Background"), GenreGroupColour(label.superGenre));
        Gantry::Component* icon = item->FindComponent("LabelIcon");
        const MusicianAppearance& looks = MusicianAppearance::Instance();
        SongSettingsSetFrame(
            icon, label.unlocked ? looks.GetLabelIconFrame(label.name) : looks.GetLabelMaskFrame(label.name));
        // The mask frame of a locked label takes the colour of its genre group, while the real
        // icon is drawn in white and so keeps its own colours.
        SongSettingsSetColour(icon, label.unlocked ? kSongSettingsWhite : GenreGroupColour(label.superGenre));
        // A locked label shows its padlock and unlock progress in place of the icon.
        SongSettingsSetEnabled(icon, label.unlocked);
        SongSettingsSetEnabled(item->FindComponent("Padlock"), !label.unlocked);
        // The information marker belongs to the current item alone, so items start without it and
        // OnLabelSelectionChanged turns it on.
        SongSettingsSetEnabled(item->FindComponent("InfoTex"), false);
        if (Gantry::Component* progress = item->FindComponent("UnlockProgress")) {
            progress->SetEnabled(!label.unlocked);
            progress->SetProperty<float>("completionProgress", label.unlockProgress);
        }
        if (label.name == focus) focusIndex = static_cast<int32_t>(i);
        // Labels use another rule than IsNewUnlock: the model says whether the label is unlocked,
        // and a statistic still at 0 means it is new. An unlocked label with a statistic of 1 gets
        // no badge.
        const bool isNew = label.unlocked && SongSettingsStat("unlock_label_" + NameToKey(label.name)) == 0;
        if (Gantry::Component* badge = item->FindComponent("New")) {
            badge->SetProperty<Gantry::Vector3>("position", kNewBadgePosition);
            badge->SetEnabled(isNew);
        }
        if (Gantry::Component* name = item->FindComponent("LabelName")) {
            name->SetEnabled(label.unlocked);
            // Already translated and in capitals, so localising is off; otherwise the component
            // would look the finished text up as a key.
            SongSettingsSetText(name, SongSettingsUpper(SongSettingsTranslate(label.name)), false);
        }
        if (auto* listItem = dynamic_cast<ComponentVEKListItem*>(item))
            listItem->Tapped.AddListener(
                GuardedEvent<ComponentVEKListItem*, const Gantry::Vector2&, bool&>::Listener(
                    this, &SongSettings::OnItemTapped));
    }
    // Refreshed after the last item is in, so that the scroll below works on the complete list.
    list->Refresh();
    if (focusIndex >= 0) list->ScrollToItem(focusIndex, false, true);
    // The request counts for one opening; left in place, it would pull the list to the same label
    // next time as well.
    model->ClearSettingsText();
}

// Fills the genre list in the order of the model's genres, with each background in the colour of
// the genre's group.
void SongSettings::BuildGenreItems() {
    auto* list = gGenreList.ResolveAs<ComponentVEKList>();
    Gantry::Component* prototype = RequireComponent(gGenrePrototype);
    if (list == nullptr) return;
    list->Clear(true);
    const std::vector<BandModel::GenreEntry>& genres = BandModel::GetInstance()->GetGenres();
    for (size_t i = 0; prototype != nullptr && i < genres.size(); ++i) {
        Gantry::Component* item = ClonePrototype(prototype, list, "genre_entry_%d", static_cast<int>(i));
        if (item == nullptr) break;
        // Keeps the model's own name on the item, apart from the visible text, so that
        // OnGenreOrStyleSelectionChanged can compare it with the songs' genres.
        item->SetProperty<Gantry::AsciiString>("comment", Gantry::AsciiString(genres[i].name.c_str()));
        item->SetEnabled(true);
        SetIconItem(item, genres[i].name, GenreGroupColour(genres[i].group),
                    IsNewUnlock("unlock_genre_", genres[i].name));
        // Loaded once filled: a reset of the item comes back to its genre.
        item->FinishLoading();
        list->AddItem(dynamic_cast<Gantry::ComponentVisual*>(item));
    }
}

// Styles have no group to take a colour from, so their backgrounds alternate by index: 0, 2 and 4
// are light grey, 1 and 3 are white.
void SongSettings::BuildStyleItems() {
    auto* list = gLyricsList.ResolveAs<ComponentVEKList>();
    Gantry::Component* prototype = RequireComponent(gLyricsPrototype);
    if (list == nullptr) return;
    list->Clear(true);
    const std::vector<BandModel::LyricalStyleEntry>& styles = BandModel::GetInstance()->GetLyricalStyles();
    for (size_t i = 0; prototype != nullptr && i < styles.size(); ++i) {
        Gantry::Component* item = ClonePrototype(prototype, list, "lyrics_entry_%d", static_cast<int>(i));
        if (item == nullptr) break;
        item->SetProperty<Gantry::AsciiString>("comment", Gantry::AsciiString(styles[i].name.c_str()));
        SetIconItem(item, styles[i].name, i % 2 == 0 ? kStyleEven : kSongSettingsWhite,
                    IsNewUnlock("unlock_lyrics_", styles[i].name));
        item->SetEnabled(true);
        item->FinishLoading();
        list->AddItem(dynamic_cast<Gantry::ComponentVisual*>(item));
    }
}

// Refreshes both icon lists and puts them on their first item, so each opening starts from the
// same pair. The label list is left out because BuildLabelItems refreshes it and may have scrolled
// it to a requested label.
void SongSettings::SettleIconLists() {
    for (ComponentPath* path : {&gGenreList, &gLyricsList}) {
        auto* list = path->ResolveAs<ComponentVEKList>();
        if (list == nullptr) continue;
        list->Refresh();
        list->ScrollToItem(0, false, true);
        list->FinishLoading();
    }
}

// Writes the name and the badge shared by the three kinds of item. An empty name leaves the
// prototype's text as it is.
void SongSettings::SetItemText(Gantry::Component* item, const std::string& name, bool isNew) {
    if (!name.empty()) {
        if (Gantry::Component* label = item->FindComponent("Label")) {
            label->SetProperty<Gantry::AsciiString>("text", Gantry::AsciiString(name.c_str()));
            // The new text can have another width, so the layout is marked stale and redone at
            // once instead of on a later frame.
            label->InvalidateLayout();
            label->UpdateLayout(0.0f);
        }
    }
    // BuildLabelItems passes false here and sets the badge itself afterwards, by its own rule.
    SongSettingsSetEnabled(item->FindComponent("@New"), isNew);
    // Items without a first secret are taken to have none, which ends the work early for them.
    if (item->FindComponent("Secret1") == nullptr) return;
    for (const char* secret : {"Secret1", "Secret2", "Secret3"})
        if (auto* text = dynamic_cast<Gantry::ComponentText*>(item->FindComponent(secret)))
            text->RebuildText();
}

// Serves genres and styles alike; both get their icon's file name from GenreIconFileName.
void SongSettings::SetIconItem(Gantry::Component* item, const std::string& name, const Gantry::Colour& colour,
                               bool isNew) {
    SongSettingsSetColour(item->FindComponent("Background"), colour);
    SongSettingsSetFrameName(item->FindComponent("@Icon"), GenreIconFileName(name.c_str()));
    SetItemText(item, name, isNew);
}

// ---- selections ----

const BandModel::LabelEntry* SongSettings::GetSelectedLabel() const {
    return EntryAt(BandModel::GetInstance()->GetRecordLabels(), gLabelList);
}

const BandModel::GenreEntry* SongSettings::GetSelectedGenre() const {
    return EntryAt(BandModel::GetInstance()->GetGenres(), gGenreList);
}

const BandModel::LyricalStyleEntry* SongSettings::GetSelectedLyricalStyle() const {
    return EntryAt(BandModel::GetInstance()->GetLyricalStyles(), gLyricsList);
}

// Moves the information marker to the new current item and recolours the Next button. The marker
// also tells OnLabelItemTapped which item is current.
void SongSettings::OnLabelSelectionChanged(ComponentVEKList* list, int32_t) {
    if (!IsOpen() || list == nullptr) return;
    // The old marker goes off before the pointer is replaced, or two items would show it. On the
    // first selection the pointer is null, which the helper accepts.
    SongSettingsSetEnabled(infoMarker_, false);
    infoMarker_ =
        list->GetCurrentItem() != nullptr ? list->GetCurrentItem()->FindComponent("InfoTex") : nullptr;
    SongSettingsSetEnabled(infoMarker_, true);
    const BandModel::LabelEntry* label = GetSelectedLabel();
    // Grey is just a look: Next can still be pressed on a locked label, and OnNextPressed answers
    // with the padlock.
    if (label != nullptr)
        SongSettingsSetFrameName(RequireComponent(gNextSprite),
                                 label->unlocked ? "btn_blue_off.png" : "btn_grey.png");
    if (scrollSoundsOn_) PlaySound(kSoundScroll);
}

void SongSettings::OnGenreOrStyleSelectionChanged(ComponentVEKList*, int32_t) {
    if (!IsOpen()) return;
    auto* genres = gGenreList.ResolveAs<ComponentVEKList>();
    auto* styles = gLyricsList.ResolveAs<ComponentVEKList>();
    // With no current item in either list there is no pair to rate, so the icon for an unknown
    // match is shown.
    if (genres == nullptr || styles == nullptr || genres->GetCurrentItem() == nullptr ||
        styles->GetCurrentItem() == nullptr) {
        PopupSteps::SetEnabled(gSongSettingsMatchIcon, false);
        PopupSteps::SetEnabled(gMatchHiddenIcon, true);
    } else {
        const std::string genre = Comment(genres->GetCurrentItem());
        const std::string style = Comment(styles->GetCurrentItem());
        // The face is set even for a pair the player has not tried yet. It stays hidden then, but
        // OnNextPressed can reveal it without working it out again.
        SongSettingsSetFrameName(RequireComponent(gSongSettingsMatchIcon),
                                 GenreStyleFaceIcon(genre.c_str(), style.c_str()));
        // The player sees how well a pair fits just after having released a song with it; until
        // then the hidden icon takes its place.
        const bool known = BandModel::GetInstance()->CountSongsMatching(genre, style) > 0;
        PopupSteps::SetEnabled(gSongSettingsMatchIcon, known);
        PopupSteps::SetEnabled(gMatchHiddenIcon, !known);
    }
    // A changed genre or style is a new choice, so the warning may come again. Changing the label
    // does not reset it.
    repeatWarned_ = false;
    if (scrollSoundsOn_) PlaySound(kSoundScroll);
}

void SongSettings::OnContainerAnimationFinished(Gantry::Component*, const Gantry::AsciiString& name, bool&) {
    // The event fires for every animation of the container, so others are filtered out by name.
    if (!IsOpen() || std::string_view(name) != "fadeIn") return;
    if (Gantry::Component* back = RequireComponent(gSongSettingsBackButton))
        AnimateComponentJiggle(back, 0.0f);
    PopupSteps::PopIn(gSongSettingsNextButton);
    scrollSoundsOn_ = true;
}

void SongSettings::OnShinesAnimationFinished(Gantry::Component*, const Gantry::AsciiString&, bool&) {
    if (IsOpen()) PopupSteps::Play(gSongSettingsRoot, "continueShine");
}

// ---- Next and Back ----

void SongSettings::OnNextPressed() {
    // chosen_ swallows further presses while the reveal and the slide-out are playing, so a choice
    // is finished once.
    if (!IsOpen() || chosen_) return;
    const BandModel::LabelEntry* label = GetSelectedLabel();
    const BandModel::GenreEntry* genre = GetSelectedGenre();
    const BandModel::LyricalStyleEntry* style = GetSelectedLyricalStyle();
    // Nothing to send while a list is empty: the player can only go back.
    if (label == nullptr || genre == nullptr || style == nullptr) {
        PlaySound(kSoundPadlock);
        return;
    }
    if (!label->unlocked) {
        // No null checks are needed on the list or its item: GetSelectedLabel returned an entry,
        // which it does just when both exist.
        auto* labels = gLabelList.ResolveAs<ComponentVEKList>();
        if (Gantry::Component* padlock = labels->GetCurrentItem()->FindComponent("Padlock"))
            padlock->PlayAnimation("pulse", true);
        PlaySound(kSoundPadlock);
        return;
    }
    BandModel* model = BandModel::GetInstance();
    // Warns once when one of the last five songs has the same genre and the same style. With 8
    // songs it looks at indices 7 down to 3; an empty slot counts as one of the five. A match on
    // one of the two alone does not warn.
    if (!repeatWarned_) {
        const std::vector<SongRecord*>& songs = model->GetSongs();
        int checked = 0;
        for (auto it = songs.rbegin(); it != songs.rend() && checked < kRecentSongsChecked; ++it, ++checked) {
            if (*it == nullptr || (*it)->genre != genre->name || (*it)->style != style->name) continue;
            // Over this screen, now: a hint without an owner would wait for
            // the hub, so the press would seem lost and the warning come later.
            EventBus::GetInstance()->Post("goOnRepeatGenre", reinterpret_cast<intptr_t>(this));
            // Pressing Next again without changing the pair now skips the check and goes through.
            repeatWarned_ = true;
            return;
        }
    }
    // From here the press is final: the flag blocks another Next, and input goes off so that the
    // lists cannot be scrolled during the slide-out.
    chosen_ = true;
    for (ComponentPath* path : {&gLyricsList, &gLabelList, &gGenreList, &gSongSettingsRoot})
        PopupSteps::SetInput(*path, false);
    sequence_->Clear();
    // A pair tried for the first time reveals its rating before the screen leaves; a known pair
    // has shown it all along.
    if (BandModel::GetInstance()->CountSongsMatching(genre->name, style->name) == 0) {
        if (Gantry::Component* icon = RequireComponent(gSongSettingsMatchIcon)) {
            // The icon has to be enabled to play its reveal, and time 0 puts it in the starting
            // pose so that it does not flash up finished.
            icon->SetEnabled(true);
            icon->SetAnimationTime("showGenreLyricsMatch", 0.0f, true);
        }
        // The hidden icon's step holds for 0 seconds, so the match icon's reveal starts right with
        // it. The 1.25 second hold on the second step then delays the slide-out that Finish adds
        // to the same queue.
        QueueAnimation(RequireComponent(gMatchHiddenIcon), "showGenreLyricsMatch", 0.0f);
        QueueAnimation(RequireComponent(gSongSettingsMatchIcon), "showGenreLyricsMatch", kMatchRevealSeconds);
        sequence_->Start();
        const int level = GetGenreThemeRating(genre->name.c_str(), style->name.c_str());
        // A rating of 3 or more plays the good sound, 1 or 2 the average one, and 0 or less the
        // bad one.
        PlaySound(level > 2 ? kSongSettingsSoundMatchGood : level >= 1 ? kSoundMatchAverage : kSoundMatchBad);
    }
    PopupSteps::Play(gSongSettingsNextButton, "hideButton");
    PlaySound(kSoundConfirm);
    // Finish adds to the sequence without clearing it, so a reveal queued above stays ahead of the
    // slide-out.
    Finish();
}

void SongSettings::OnBackPressed() {
    if (!IsOpen()) return;
    // Drops steps of the unlock hint that are still queued, so they do not hold up the slide-out.
    sequence_->Clear();
    cancelled_ = true;
    // Set for a cancel as well: Next stays dead during the slide-out, and Close keeps the
    // selection that Finish has taken.
    chosen_ = true;
    Finish();
}

// Copies the names out of the model, so choice_ stays valid after the lists are gone. A list
// without a selection gives an empty string, never a leftover from before. A cancelled visit is
// filled in too; cancelled_ tells the two apart.
void SongSettings::TakeSelection() {
    const BandModel::LabelEntry* label = GetSelectedLabel();
    const BandModel::GenreEntry* genre = GetSelectedGenre();
    const BandModel::LyricalStyleEntry* style = GetSelectedLyricalStyle();
    choice_.name = kSongName;
    choice_.recordLabel = label != nullptr ? label->name : std::string();
    choice_.genre = genre != nullptr ? genre->name : std::string();
    choice_.lyricalStyle = style != nullptr ? style->name : std::string();
}

// Takes the selection while the lists are still loaded, then queues the slide-out and FinishCall
// behind it. Leaving by Back differs in its animation and in hiding the hub's menu slider first.
void SongSettings::Finish() {
    TakeSelection();
    if (cancelled_) {
        QueueCall(&SongSettings::HideHubMenuSlider, 0.0f);
        QueueAnimation(RequireComponent(gSongSettingsRoot), "slideOutCancel", UISequenceAction::kUntilEnded);
    } else {
        // Held until the animation has ended, so that FinishCall does not run while the screen is
        // still sliding.
        QueueAnimation(RequireComponent(gSongSettingsRoot), "slideOut", UISequenceAction::kUntilEnded);
    }
    QueueCall(&SongSettings::FinishCall, 0.0f);
    sequence_->Start();
    SetComponentEnabledLook(RequireVisual(gSongSettingsBackButton), false);
}

void SongSettings::HideHubMenuSlider() {
    if (MainGameScreen* hub = PopupSteps::HubOf(*this)) hub->GetWidgets().HideMenuSlider();
}

// Appends a step that calls a method of this screen; hold is the step's time within the sequence.
void SongSettings::QueueCall(void (SongSettings::*method)(), float hold) {
    const size_t index = sequence_->AddAction(UISequenceActionType::Callback);
    UISequenceAction& action = sequence_->GetAction(index);
    // The delegate binds this object, so a queued step must not outlive the opening. Close clears
    // the sequence for that reason.
    action.callback = Gantry::Delegate0<void>(this, method);
    action.time = hold;
}

// Appends an animation step. A hold of 0 lets the next step start at once, so two such steps in a
// row play together; kUntilEnded makes the sequence wait for the animation.
void SongSettings::QueueAnimation(Gantry::Component* component, const char* animation, float hold) {
    const size_t index = sequence_->AddAction(UISequenceActionType::PlayAnimation);
    UISequenceAction& action = sequence_->GetAction(index);
    action.SetComponent(component);
    action.name = animation;
    action.time = hold;
}

void SongSettings::PlaySound(int32_t id) {
    MainGameScreen* hub = PopupSteps::HubOf(*this);
    // Without a hub or an audio seam the sound is dropped silently, and the rest of the screen
    // works as before.
    if (hub != nullptr && hub->GetSeams().audio != nullptr) hub->GetSeams().audio->PlaySound(id, -1);
}

// ---- closing ----

void SongSettings::Unload() {
    Gantry::UIManager::GetInstance().QueueScreenRemoval(kScreen);
    // Build's listeners sit on components that go with the screen, so it must run again, on the
    // new components, before the next use.
    SetBuilt(false);
}

// Returns false when the screen is not open, so a second call changes nothing. Otherwise it stops
// the queue, removes the screen and lets the base class finish.
bool SongSettings::Close() {
    if (!IsOpen()) return false;
    // Closed from outside, without Next or Back, the selection has not been taken yet. It has to
    // be read before Unload, as it comes from the lists. After Next or Back the earlier choice is
    // kept.
    if (!chosen_) TakeSelection();
    sequence_->Clear();
    infoMarker_ = nullptr;
    Unload();
    AdvanceOpeningGeneration();
    return UIController::Close();
}

// ---- label information and unlock hint ----

void SongSettings::OnItemTapped(ComponentVEKListItem* item, const Gantry::Vector2&, bool&) {
    OnLabelItemTapped(item);
}

void SongSettings::OnLabelItemTapped(Gantry::Component* item) {
    // Reacts to the current item alone: the marker is a child of that item, so a tap on a
    // neighbour fails the parent test and opens nothing.
    if (!IsOpen() || infoMarker_ == nullptr || item == nullptr || infoMarker_->GetParent() != item) return;
    const BandModel::LabelEntry* label = GetSelectedLabel();
    if (label == nullptr) return;
    // Self-publishing has no label page, so it gets the hint even though it may be unlocked.
    if (label->unlocked && label->name != kSelfPublish)
        ShowLabelInfo(*label);
    else
        ShowUnlockHint(*label);
}

void SongSettings::ShowLabelInfo(const BandModel::LabelEntry& label) {
    SongSettingsSetText(RequireComponent(gInfoName), label.name, false);
    if (Gantry::Component* character = RequireComponent(gLabelCharacter)) {
        SongSettingsSetFrame(character, MusicianAppearance::Instance().GetLabelPortraitFrame(label.name));
        const float height = FloatProperty(character, "height");
        // Centres the portrait across its parent and sets it at the parent's full height, with the
        // origin at half its own. A portrait 200 high in a parent of 400 by 300 gets origin (0,
        // 100, 0) and position (200, 300, 0).
        character->SetProperty<Gantry::Vector3>("origin", Gantry::Vector3{0.0f, height * 0.5f, 0.0f});
        Gantry::Component* parent = character->GetParent();
        character->SetProperty<Gantry::Vector3>(
            "position",
            Gantry::Vector3{FloatProperty(parent, "width") * 0.5f, FloatProperty(parent, "height"), 0.0f});
    }
    for (ComponentPath* path : {&gBioBullet0, &gBioBullet1, &gBonus1}) PopupSteps::SetEnabled(*path, true);
    // Text keys, not texts: a label called "Foo" uses "Foo_secret1" and "Foo_secret2". They are
    // passed with localising on, and the same two fill both the bonus lines and the biography
    // lines.
    const std::string secret1 = label.name + "_secret1";
    const std::string secret2 = label.name + "_secret2";
    PopupSteps::SetText(gBonus0, secret1, true);
    PopupSteps::SetText(gBonus1, secret2, true);
    PopupSteps::SetText(gLabelBio0, secret1, true);
    PopupSteps::SetText(gLabelBio1, secret2, true);
    PopupSteps::SetEnabled(gLabelBio1, true);
    // Enabled before the slide starts, because a disabled component would not be seen moving in.
    // The animation itself belongs to the root.
    PopupSteps::SetEnabled(gInfoOverlay, true);
    PopupSteps::Play(gSongSettingsRoot, "slideInOverlay");
}

// Explains in one text why there is nothing to open: self-publishing has no bonus, and a locked
// label needs a number of further songs.
void SongSettings::ShowUnlockHint(const BandModel::LabelEntry& label) {
    std::string text;
    if (label.name == kSelfPublish) {
        text = SongSettingsTranslate("no_label_bonus");
    } else {
        const int32_t remaining = RemainingSongsForLabel(label.unlockProgress);
        // The singular text is used as it stands, without a number put in; every other count, 0
        // included, takes the plural with its token replaced.
        std::string count = SongSettingsTranslate(remaining == 1 ? "SongCountSingle" : "SongCountPlural");
        if (remaining != 1) {
            const std::string value = std::to_string(remaining);
            // Replaces each token and goes on searching behind the inserted number. With 12 left,
            // "[COUNT] songs" becomes "12 songs" and the search resumes at position 2.
            for (size_t at = count.find(kCountToken); at != std::string::npos;
                 at = count.find(kCountToken, at + value.size()))
                count.replace(at, std::char_traits<char>::length(kCountToken), value);
        }
        text = SongSettingsTranslate(label.name + "_info") + " " + count;
    }
    PopupSteps::SetText(gUnlockHintText, SongSettingsUpper(text), false);
    Gantry::Component* hint = RequireComponent(gUnlockHint);
    // Also cancels a hide still in progress from OnFilterButton, whose last step would otherwise
    // disable the hint just shown.
    sequence_->Clear();
    // The enable step comes first, so that the hint is active when its animations start. The fade
    // and the slide then run together, both having a hold of 0.
    const size_t show = sequence_->AddAction(UISequenceActionType::Enable);
    sequence_->GetAction(show).SetComponent(hint);
    QueueAnimation(hint, "fadeIn", 0.0f);
    QueueAnimation(hint, "slideInOverlay", 0.0f);
    sequence_->Start();
    Gantry::Component* textComponent = RequireComponent(gUnlockHintText);
    // The pop-in belongs two levels above the text, so both parents are checked before it is
    // played.
    Gantry::Component* panel = textComponent != nullptr ? textComponent->GetParent() : nullptr;
    if (panel != nullptr && panel->GetParent() != nullptr) AnimateComponentPopIn(panel->GetParent(), 0.0f);
    SetComponentEnabledLook(RequireVisual(gSongSettingsNextButton), true);
}

void SongSettings::OnBlackoutButton(ComponentButtonPush*) {
    // The way back from ShowLabelInfo, played on the root like its slideInOverlay.
    if (IsOpen()) PopupSteps::Play(gSongSettingsRoot, "slideOutOverlay");
}

void SongSettings::OnFilterButton(ComponentButtonPush*) {
    if (!IsOpen()) return;
    Gantry::Component* hint = RequireComponent(gUnlockHint);
    // Stops a showing that is still under way, so that its remaining steps do not compete with the
    // hide.
    sequence_->Clear();
    QueueAnimation(hint, "slideOutOverlay", 0.0f);
    QueueAnimation(hint, "slideOutCancel", kHintSlideOutSeconds);
    // Comes after the half-second hold of the step before; disabling the hint at once would cut
    // its slide-out short.
    const size_t hide = sequence_->AddAction(UISequenceActionType::Disable);
    sequence_->GetAction(hide).SetComponent(hint);
    sequence_->Start();
}

}  // namespace Tunemoor
