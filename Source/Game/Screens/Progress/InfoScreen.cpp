/*
 * Runs a pop-up whose four pages, achievements, band figures, past songs and challenge ranks,
 * share one panel, title and back button. Build loads the screen and wires its events, OnOpened
 * fills the page named by page_ and starts the slide-in, and Close slides the screen out and
 * schedules OnUnload. Three pages clone a hidden prototype row into a list, while achievements
 * give a recycling list a row source. page_ has to name a page before opening, and unloadPending_
 * tells OnUnload whether its removal is still wanted.
 */
#include "Source/Game/Screens/Progress/InfoScreen.h"

#include <algorithm>
#include <cstdio>

#include "Source/Game/Content/BalanceSettings.h"
#include "Source/Game/Content/ContentTables.h"
#include "Source/Game/Model/BandModel.h"
#include "Source/Game/Model/PlayerProgress.h"
#include "Source/Game/Scene/ComponentNodeAdapter.h"
#include "Source/Game/Scene/MusicianAppearance.h"
#include "Source/Game/Screens/Common/PopupSteps.h"
#include "Source/Game/Screens/Common/RequiredComponent.h"
#include "Source/Game/Screens/Common/ScreenIds.h"
#include "Source/Game/Screens/Hub/MainGameScreen.h"
#include "Source/Game/Screens/Progress/InfoScreenAchievements.h"
#include "Source/Game/State/SongRecord.h"
#include "Source/Game/TextFormat.h"
#include "Source/Game/UI/ComponentButtonPush.h"
#include "Source/Game/UI/ComponentPath.h"
#include "Source/Game/UI/ComponentRecyclingList.h"
#include "Source/Game/UI/ComponentVEKList.h"
#include "Source/Game/UI/ComponentVEKListItem.h"
#include "Source/Game/UI/ControllerCalls.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/ui/Component.h"
#include "engine/ui/UIManager.h"
#include "engine/ui/components/ComponentText.h"
#include "engine/ui/components/ComponentTexture.h"
#include "engine/ui/components/ComponentVisual.h"

namespace Tunemoor {

namespace {

// Each path extends one declared above it, and globals in one source file are initialised from top
// to bottom, so a parent must stay above its children. gBandList, for example, comes out as
// "InfoScreen.InfoPanel.BandHistory@ComponentList".
ComponentPath gInfoScreenRoot("InfoScreen");
ComponentPath gPanel = ComponentPath::ComponentPathWithSuffix(gInfoScreenRoot, ".InfoPanel");
ComponentPath gInfoScreenBackButton = ComponentPath::ComponentPathWithSuffix(gPanel, "@BackButton");
ComponentPath gInfoScreenTitle = ComponentPath::ComponentPathWithSuffix(gPanel, "@Title");
ComponentPath gSongsPanel = ComponentPath::ComponentPathWithSuffix(gPanel, ".MySongs");
ComponentPath gBandPanel = ComponentPath::ComponentPathWithSuffix(gPanel, ".BandHistory");
ComponentPath gRankPanel = ComponentPath::ComponentPathWithSuffix(gPanel, ".FanRank");
ComponentPath gAchievementsPanel = ComponentPath::ComponentPathWithSuffix(gPanel, ".Achievements");
ComponentPath gBandList = ComponentPath::ComponentPathWithSuffix(gBandPanel, "@ComponentList");
ComponentPath gBandRow = ComponentPath::ComponentPathWithSuffix(gBandPanel, "@ComponentListItem");
ComponentPath gSongsList = ComponentPath::ComponentPathWithSuffix(gSongsPanel, "@ComponentList");
ComponentPath gSongRow = ComponentPath::ComponentPathWithSuffix(gSongsPanel, "@ComponentListItem");
// What the songs page says while it has no row.
ComponentPath gRankList = ComponentPath::ComponentPathWithSuffix(gRankPanel, "@ComponentList");
ComponentPath gRankRow = ComponentPath::ComponentPathWithSuffix(gRankPanel, "@ComponentListItem");
ComponentPath gAchievementsList =
    ComponentPath::ComponentPathWithSuffix(gAchievementsPanel, "@ComponentRecyclingList");
ComponentPath gAchievementItem =
    ComponentPath::ComponentPathWithSuffix(gAchievementsPanel, "@ComponentListItem");
ComponentPath gInfoScreenShines = ComponentPath::ComponentPathWithSuffix(gPanel, "@Shines");

// Ties a page to its panel and title. The panel is held by pointer, so it must refer to one of the
// global paths above.
struct PageRow {
    InfoPage page;
    ComponentPath* panel;
    const char* title;
};

// In page order; the panel of the page shown is the only one enabled.
const PageRow kPages[] = {
    {InfoPage::Achievements, &gAchievementsPanel, "ACHIEVEMENTS"},
    {InfoPage::BandInfo, &gBandPanel, "BAND INFO"},
    {InfoPage::Songs, &gSongsPanel, "SONGS"},
    {InfoPage::ChallengeRank, &gRankPanel, "CHALLENGE RANK"},
};

// Gives null for InfoPage::None and for numbers that match no row; ShowPage relies on this to
// reject them.
const PageRow* FindPage(int32_t page) {
    for (const PageRow& row : kPages)
        if (static_cast<int32_t>(row.page) == page) return &row;
    return nullptr;
}

const Gantry::Colour kInfoScreenWhite{255, 255, 255, 255};
const Gantry::Colour kBandRowOdd{190, 190, 190, 255};
const Gantry::Colour kSongRowOdd{190, 190, 190, 255};
const Gantry::Colour kRankRowEven{208, 208, 208, 255};
const Gantry::Colour kRankRowOdd{170, 170, 170, 255};
const Gantry::Colour kLowerRank{203, 101, 117, 255};
const Gantry::Vector3 kValueBesideIcon{485.0f, 33.0f, 0.0f};
const Gantry::Vector3 kLabelIconScale{0.35f, 0.35f, 1.0f};
constexpr const char* kSelfPublish = "Self publish";
constexpr int32_t kStarsPerRank = 6;
// Songs 0 and 1 show their profit after the label's royalty share.
constexpr int32_t kRoyaltyShareSongs = 2;

// The longest result, "-2147483648", needs 12 bytes with its terminator, so 16 are enough.
std::string Decimal(int32_t value) {
    char text[16];
    std::snprintf(text, sizeof text, "%d", value);
    return text;
}

std::string Formatted(int32_t value) {
    return std::string(FormatNumberLocalized(value).CStr());
}

// A null component, or one that is not a visual, is ignored. The other small setters below also
// accept null, so callers can pass the result of FindComponent straight in.
void InfoScreenSetColour(Gantry::Component* component, const Gantry::Colour& colour) {
    if (auto* visual = dynamic_cast<Gantry::ComponentVisual*>(component)) visual->SetColour(colour);
}

void InfoScreenSetEnabled(Gantry::Component* component, bool enabled) {
    if (component != nullptr) component->SetEnabled(enabled);
}

void InfoScreenSetText(Gantry::Component* component, const std::string& text) {
    if (component != nullptr)
        component->SetProperty<Gantry::AsciiString>("text", Gantry::AsciiString(text.c_str()));
}

void SetLocalised(Gantry::Component* component, bool localise) {
    if (component != nullptr) component->SetProperty<bool>("localiseText", localise);
}

// A null frame leaves the picture already on the texture in place.
void ShowFrame(Gantry::Component* component, Gantry::SpriteFrame* frame) {
    if (auto* texture = dynamic_cast<Gantry::ComponentTexture*>(component);
        texture != nullptr && frame != nullptr)
        texture->SetSpriteFrame(frame);
}

// The name is stored first because ApplySpriteFrameName takes no argument and works from the
// stored property.
void ShowFrameName(Gantry::Component* component, const char* frame) {
    if (component == nullptr) return;
    component->SetProperty<Gantry::AsciiString>("SpriteFrameName", Gantry::AsciiString(frame));
    if (auto* texture = dynamic_cast<Gantry::ComponentTexture*>(component)) texture->ApplySpriteFrameName();
}

std::string InfoScreenTranslate(const std::string& key) {
    return InfoScreen::TranslateText(key);
}

// A live row: a clone of the hidden prototype, appended to the list.
Gantry::Component* CloneRow(Gantry::Component* prototype, ComponentVEKList* list) {
    // The prototype itself stays untouched and hidden, so it can be cloned again for the next row.
    Gantry::Component* row = prototype->Clone();
    if (row == nullptr) return nullptr;
    row->SetDefinitionFlag(0);
    // The row joins the list twice: as a child component and as a list item. The item count used
    // for ids and row colours comes from the second.
    list->AddChild(row);
    list->AddItem(dynamic_cast<Gantry::ComponentVisual*>(row));
    return row;
}

// Called once the rows are in place, as the last step of filling a list.
void FinishList(ComponentVEKList* list, ComponentPath& panel) {
    list->FinishLoading();
    list->Refresh();
    // The panel is checked before it is searched. If the panel or its scrollbar is missing, the
    // list is given a null scrollbar.
    Gantry::Component* bar =
        RequireComponent(panel) != nullptr ? panel.Resolve()->FindComponent("Scrollbar") : nullptr;
    list->SetScrollbar(dynamic_cast<ComponentVEKListScrollbar*>(bar));
}

// Turns the numeric chart level of the player's records into the letter ChartIconForType takes.
// Levels other than 0, 1 and 2, negative ones included, give 'U'.
char ChartLetterForLevel(int32_t level) {
    switch (level) {
        case 0:
            return 'L';
        case 1:
            return 'N';
        case 2:
            return 'I';
        default:
            return 'U';
    }
}

}  // namespace

InfoScreen::InfoScreen() : UIController(kScreenInfo) {}

InfoScreen::~InfoScreen() = default;

// Without a text lookup the key comes back with a star in front, so "SONGS" becomes "*SONGS" and
// untranslated text is easy to spot on screen.
std::string InfoScreen::TranslateText(const std::string& key) {
    ITextLookup* texts = BandModel::GetInstance()->GetSeams().texts;
    return texts != nullptr ? texts->Translate(key) : "*" + key;
}

// This is the item Build switches off. It is resolved at each call, so no pointer is kept past the
// unloading of the screen.
Gantry::Component* InfoScreen::AchievementItemPrototype() {
    return gAchievementItem.Resolve();
}

// The hub's table of makers points at this function for HubChild::Info.
std::unique_ptr<UIController> InfoScreen::Create() {
    return std::make_unique<InfoScreen>();
}

void InfoScreen::Build() {
    Gantry::UIManager& ui = Gantry::UIManager::GetInstance();
    // A screen that is still loaded is used as it is instead of being displayed a second time.
    if (ui.FindLoadedScreen(kScreen) == nullptr) ui.DisplayScreen(kScreen);
    // The prototypes serve as patterns for cloning and must not show up as rows themselves, so the
    // code that clones one enables the copy.
    for (ComponentPath* prototype : {&gRankRow, &gBandRow, &gSongRow, &gAchievementItem})
        PopupSteps::SetEnabled(*prototype, false);
    if (auto* back = gInfoScreenBackButton.ResolveAs<ComponentButtonPush>())
        back->pushEvent.AddListener(ComponentButtonPush::PushListener(this, &InfoScreen::OnBackButton));
    // The screen stays hidden after building; OnOpened enables it once the page has been filled.
    PopupSteps::SetEnabled(gInfoScreenRoot, false);
    if (Gantry::Component* panel = RequireComponent(gPanel))
        panel->OnAnimationFinishedEvent.AddListener(this, &InfoScreen::OnPanelAnimationFinished);
    // Must exist before the achievements page is filled, since FillAchievements gives up without
    // it.
    achievementsSource_ = std::make_unique<AchievementsListSource>(this);
    SetBuilt(true);
}

int InfoScreen::OnOpened() {
    // Cancels the removal left over from an earlier Close, so that OnUnload cannot take away the
    // screen now being opened.
    unloadPending_ = false;
    // The page is filled while the root may still be hidden, before the lines below enable it.
    ShowPage();
    PopupSteps::SetEnabled(gInfoScreenRoot, true);
    PopupSteps::SetEnabled(gPanel, true);
    // Stops animations left running by an earlier opening or closing, so they do not compete with
    // the slide-in scheduled next.
    PopupSteps::StopAll(gInfoScreenRoot);
    ScheduleControllerCall(this, ControllerCall(this, &InfoScreen::OnSlideIn), kSlideInDelay, 0);
    // OnBackPressed switches this input off, so it has to be switched on again for each opening.
    PopupSteps::SetInput(gInfoScreenBackButton, true);
    return 0;
}

void InfoScreen::ShowPage() {
    const PageRow* shown = FindPage(page_);
    // Any other page leaves the panels as they were.
    if (shown == nullptr) return;
    // The page is filled before its panel is enabled. The fill methods disable their own panel
    // first, and the loop after this switch turns it back on, even when a fill returned early.
    switch (shown->page) {
        case InfoPage::BandInfo:
            FillBandInfo();
            break;
        case InfoPage::Songs:
            FillSongs();
            break;
        case InfoPage::ChallengeRank:
            FillChallengeRank();
            break;
        case InfoPage::Achievements:
            FillAchievements();
            break;
        case InfoPage::None:
            break;
    }
    // The rows are compared by address, so exactly one panel ends up enabled and the other three
    // are switched off.
    for (const PageRow& row : kPages) PopupSteps::SetEnabled(*row.panel, &row == shown);
    InfoScreenSetText(RequireComponent(gInfoScreenTitle), shown->title);
    // Puts the panel at the end state of its fade without playing it, as the entrance is made by
    // the slide-in on the root.
    if (Gantry::Component* panel = RequireComponent(gPanel)) panel->SetAnimationToEnd("fadeInPanel", true);
}

void InfoScreen::OnSlideIn(intptr_t) {
    PopupSteps::Play(gInfoScreenRoot, "slideIn");
    PopupSteps::Play(gInfoScreenShines, "continueShine");
    // HubOf can give null, in which case the screen slides in without touching the hub's menu
    // slider.
    if (MainGameScreen* hub = PopupSteps::HubOf(*this)) hub->GetWidgets().ShowMenuSlider(false);
}

void InfoScreen::OnPanelAnimationFinished(Gantry::Component*, const Gantry::AsciiString& name, bool&) {
    // Other animations that end on the panel are ignored, so the back button jiggles only after a
    // slide-in.
    if (std::string_view(name) != "slideIn") return;
    if (Gantry::Component* back = RequireComponent(gInfoScreenBackButton)) AnimateComponentJiggle(back, 0.0f);
}

// Does nothing unless the screen is open, so a repeated press while it slides out has no effect.
void InfoScreen::OnBackPressed() {
    if (!IsOpen()) return;
    PopupSteps::SetInput(gInfoScreenBackButton, false);
    PopupSteps::Play(gInfoScreenRoot, "slideOutCancel");
    Close();
    // Cleared after closing, so the next opening needs a page chosen anew. A direct call to Close
    // leaves page_ as it was, and reopening then shows the same page.
    page_ = static_cast<int32_t>(InfoPage::None);
}

bool InfoScreen::Close() {
    // The result tells the caller whether this call did the closing; a second call gives false and
    // schedules no second removal.
    if (!IsOpen()) return false;
    // Read before the base class closes, so the hub can still be reached below whatever that call
    // does to the parent link.
    UIController* hubParent = GetParent();
    UIController::Close();
    PopupSteps::Play(gInfoScreenRoot, "slideOut");
    if (auto* hub = dynamic_cast<MainGameScreen*>(hubParent)) hub->GetWidgets().HideMenuSlider();
    // Dropped by a reopening within the delay (the guard sees the new opening).
    ScheduleControllerCall(this, ControllerCall(this, &InfoScreen::OnUnload), kUnloadDelay, 0);
    // OnUnload does nothing unless this is set, and OnOpened clears it again.
    unloadPending_ = true;
    return true;
}

void InfoScreen::Update(float dt) {
    UIController::Update(dt);
    // The source exists from Build to OnUnload, while Update may also run outside that span.
    if (achievementsSource_ != nullptr) achievementsSource_->Update();
}

void InfoScreen::OnUnload(intptr_t) {
    // A reopening has cleared the flag, so a call that still arrives must leave the screen alone.
    if (!unloadPending_) return;
    Gantry::UIManager::GetInstance().QueueScreenRemoval(kScreen);
    // Its items go with the screen file; the next build makes a fresh source.
    achievementsSource_.reset();
    unloadPending_ = false;
    // The components and listeners set up by Build go with the screen, so the controller has to
    // count as unbuilt before it can be used again.
    SetBuilt(false);
    AdvanceOpeningGeneration();
}

// ---- band information ----

Gantry::Component* InfoScreen::AddStatRow(Gantry::Component* prototype, ComponentVEKList* list,
                                          const std::string& title, const std::string& value,
                                          Gantry::SpriteFrame* icon, bool valueIsRaw) {
    // Read before cloning, because CloneRow adds the row and raises the count. The first row gets
    // id 0 and a white background, the second id 1 and the grey one.
    const int32_t index = list->GetItemCount();
    Gantry::Component* row = CloneRow(prototype, list);
    if (row == nullptr) return nullptr;
    row->SetId(Decimal(index).c_str());
    row->SetEnabled(true);
    InfoScreenSetText(row->FindComponent("EntryTitle"), title);
    Gantry::Component* shown = row->FindComponent("Value");
    // A raw value, such as a formatted number or a song name, is shown as given; any other value
    // is treated as a text key.
    SetLocalised(shown, !valueIsRaw);
    InfoScreenSetText(shown, value);
    if (auto* text = dynamic_cast<Gantry::ComponentText*>(shown)) text->SetUpperCase(true);
    InfoScreenSetColour(row->FindComponent("Background"), index % 2 == 1 ? kBandRowOdd : kInfoScreenWhite);
    Gantry::Component* iconPart = row->FindComponent("Icon");
    // With an icon the value moves to a fixed position beside it. Without one the value keeps the
    // prototype's position and the icon part is switched off.
    if (icon != nullptr) {
        if (shown != nullptr) shown->SetProperty<Gantry::Vector3>("position", kValueBesideIcon);
        InfoScreenSetEnabled(iconPart, true);
        ShowFrame(iconPart, icon);
    } else {
        InfoScreenSetEnabled(iconPart, false);
    }
    row->FinishLoading();
    // Handed back so the caller can adjust parts that are special to one row, as the label and
    // chart rows do.
    return row;
}

void InfoScreen::FillBandInfo() {
    // Hidden while the rows are rebuilt; ShowPage enables the panel afterwards.
    PopupSteps::SetEnabled(gBandPanel, false);
    PopupSteps::SetEnabled(gBandList, true);
    auto* list = gBandList.ResolveAs<ComponentVEKList>();
    Gantry::Component* prototype = RequireComponent(gBandRow);
    if (list == nullptr || prototype == nullptr) return;
    IPlayerProgress& progress = BandModel::GetInstance()->Progress();
    PlayerInfo summary;
    progress.GetPlayerRecords(summary);
    // Removes the rows of an earlier opening. AddStatRow numbers and colours rows by the item
    // count, so the count has to start from zero.
    list->Clear(true);

    const bool selfPublish = summary.favouriteLabel == kSelfPublish;
    // Held in a smart pointer so the frame stays alive while the row is set up. It stays null for
    // a self-publishing band, and the row then has no icon.
    Gantry::SmartPtr<Gantry::SpriteFrame> labelIcon;
    if (!selfPublish) labelIcon = MusicianAppearance::Instance().GetLabelIconFrame(summary.favouriteLabel);
    Gantry::Component* label =
        AddStatRow(prototype, list, "FAVOURITE LABEL", selfPublish ? "~~~" : summary.favouriteLabel,
                   labelIcon.Get(), false);
    // "~~~" is no key: shown as it is.
    if (selfPublish && label != nullptr) SetLocalised(label->FindComponent("@Value"), false);
    AddStatRow(prototype, list, "FAVOURITE GENRE", summary.favouriteGenre, nullptr, false);
    AddStatRow(prototype, list, "FAVOURITE LYRICS", summary.favouriteStyle, nullptr, false);

    // The figures the hub's counters show now, not the back end's.
    int32_t fame = 0, cash = 0, inspirado = 0;
    // Without a hub the three figures stay at 0 and their rows are still added.
    if (MainGameScreen* hub = PopupSteps::HubOf(*this)) {
        fame = hub->GetCounters().Get(kCounterFame).shown;
        cash = hub->GetCounters().Get(kCounterCash).shown;
        inspirado = hub->GetCounters().GetSpendableInspirado();
    }
    AddStatRow(prototype, list, "FANS", Formatted(fame), nullptr, true);
    AddStatRow(prototype, list, "COINS", Formatted(cash), nullptr, true);
    AddStatRow(prototype, list, "INSPIRADO", Formatted(inspirado), nullptr, true);
    AddStatRow(prototype, list, "TOTAL COIN EARNED", Formatted(progress.GetStat("cash_earned")), nullptr,
               true);
    AddStatRow(prototype, list, "TOTAL COIN SPENT", Formatted(progress.GetStat("cash_spent")), nullptr, true);

    // The frame is held here until the row has taken it. A chart level of 1, for example, selects
    // the icon for the letter 'N'.
    Gantry::SmartPtr<Gantry::SpriteFrame> chartIcon = Gantry::SpriteFrameCache::GetInstance().GetSpriteFrame(
        ChartIconForType(ChartLetterForLevel(summary.bestChartType)));
    // The value holds just the song name in brackets, because the position is written to a
    // component of its own next to the icon.
    Gantry::Component* best = AddStatRow(prototype, list, "BEST CHART POSITION",
                                         " (" + summary.bestChartSong + ")", chartIcon.Get(), true);
    if (best != nullptr) {
        Gantry::Component* position = best->FindComponent("@ChartPosition");
        InfoScreenSetText(position, Decimal(summary.bestChartPosition));
        InfoScreenSetEnabled(position, true);
    }
    // The number and the song share one value here, so the text is marked raw to keep it from
    // being looked up as a key.
    AddStatRow(prototype, list, "HIGHEST SELLING SONG",
               Formatted(summary.highestSales) + " (" + summary.highestSalesSong + ")", nullptr, true);
    FinishList(list, gBandPanel);
}

// ---- songs and challenge rank ----

void InfoScreen::FillSongs() {
    PopupSteps::SetEnabled(gSongsPanel, false);
    auto* list = gSongsList.ResolveAs<ComponentVEKList>();
    Gantry::Component* prototype = RequireComponent(gSongRow);
    BandModel* model = BandModel::GetInstance();
    if (list == nullptr || prototype == nullptr) return;
    list->Clear(true);
    const std::vector<SongRecord*>& charting = model->GetChartedSongs();
    const std::vector<SongRecord*>& songs = model->GetSongs();
    // The part left after the label's percentage: a royalty of 25 gives (100 - 25) / 100 = 0.75.
    const float share =
        (100.0f - static_cast<float>(BalanceSettings::GetInstance()->royaltyPercentage)) / 100.0f;
    // Counts the rows really added and decides the stripe colour, so the stripes alternate even
    // where songs are skipped. With three songs and the middle one skipped, the rows have ids 0
    // and 2 but are coloured white, then grey.
    int32_t shownCount = 0;
    int32_t k = 0;
    // Newest first; k counts every song looked at, so the ids keep the gaps.
    for (auto it = songs.rbegin(); it != songs.rend(); ++it, ++k) {
        const SongRecord* song = *it;
        // A highest position below 1 means there is no chart place to show, so the song is left
        // out.
        if (song == nullptr || song->chartHighestPosition < 1) continue;
        // Songs in the charted list are left out as well. They are matched by id, not by address,
        // so two records of the same song still count as one.
        if (std::any_of(charting.begin(), charting.end(),
                        [song](const SongRecord* c) { return c != nullptr && c->id == song->id; }))
            continue;
        Gantry::Component* row = CloneRow(prototype, list);
        // A failed clone ends the loop, and the rows added so far are still finished below.
        if (row == nullptr) break;
        row->FinishLoading();
        row->SetId(Decimal(k).c_str());
        row->SetEnabled(true);
        InfoScreenSetColour(row->FindComponent("Background"),
                            shownCount % 2 == 1 ? kSongRowOdd : kInfoScreenWhite);
        ++shownCount;
        Gantry::Component* label = row->FindComponent("Label");
        ShowFrame(label, MusicianAppearance::Instance().GetLabelIconFrame(song->recordLabel).Get());
        if (label != nullptr) label->SetProperty<Gantry::Vector3>("scale", kLabelIconScale);
        // Unlike the player's records, a song already carries the type ChartIconForType expects,
        // so no conversion from a level is needed.
        ShowFrameName(row->FindComponent("Chart"), ChartIconForType(song->chartType));
        InfoScreenSetText(row->FindComponent("@ChartPosition"), Decimal(song->chartHighestPosition));
        InfoScreenSetText(row->FindComponent("GenreLyrics"),
                          InfoScreenTranslate(song->genre) + " / " + InfoScreenTranslate(song->style));
        InfoScreenSetText(row->FindComponent("Song"), song->name);
        // Units sold less the royalty still outstanding. With 1000 sold and 200 left the profit is
        // 800; for song 0 or 1 a share of 0.75 makes it 600. The conversion back to an integer
        // drops any fraction.
        int32_t profit =
            song->totalUnitsSold - model->Progress().GetRoyaltyLeftForSong(song->name, song->totalUnitsSold);
        // Only the first two songs of a band ever showed the share taken off.
        if (song->id >= 0 && song->id < kRoyaltyShareSongs)
            profit = static_cast<int32_t>(static_cast<float>(profit) * share);
        InfoScreenSetText(row->FindComponent("Profit"), Formatted(profit));
        InfoScreenSetEnabled(row->FindComponent("CriticalHitTexture"), song->critCount != 0);
    }
    FinishList(list, gSongsPanel);
}

void InfoScreen::FillChallengeRank() {
    PopupSteps::SetEnabled(gRankPanel, false);
    auto* list = gRankList.ResolveAs<ComponentVEKList>();
    Gantry::Component* prototype = RequireComponent(gRankRow);
    BandModel* model = BandModel::GetInstance();
    if (list == nullptr || prototype == nullptr) return;
    // A negative score counts as 0, both in the header and when the stars are lit.
    const int32_t score = std::max(0, model->Progress().GetProgressScore());
    Gantry::Component* panel = RequireComponent(gRankPanel);
    if (panel != nullptr) {
        // The score and the goal total sit in two header parts, so the slash is attached to the
        // score.
        InfoScreenSetText(panel->FindComponent("ColumnHeaders.Fans"), Decimal(score) + "/");
        InfoScreenSetText(panel->FindComponent("ColumnHeaders.MaxStars"),
                          Decimal(model->Progress().GetGoalTotal()));
    }
    const std::vector<BandModel::BandTitle>& ranks = model->GetBandTitles();
    const int32_t current = model->GetBandLevel();
    // The list reaches up to the current level, and one rank further when the score is exactly on
    // that level's threshold. Level 2 gives three rows, or four if the score equals
    // ranks[2].threshold. The range check comes before ranks is indexed.
    int32_t wanted = current + 1;
    if (current >= 0 && static_cast<size_t>(current) < ranks.size() && score == ranks[current].threshold)
        ++wanted;
    // Keeps the list within the titles there are: with ten titles, level 9 exactly on its
    // threshold asks for eleven rows and gets ten. A level of -1 gives none.
    const int32_t copied = std::min<int32_t>(wanted, static_cast<int32_t>(ranks.size()));
    // Rows are reused by index, highest copied rank first.
    for (int32_t k = 0; k < copied; ++k) {
        // Turns the row number round so the highest rank comes first. With four rows, row 0 shows
        // ranks[3] and row 3 shows ranks[0].
        const BandModel::BandTitle& rank = ranks[static_cast<size_t>(copied - 1 - k)];
        // This page does not clear its list as the songs and band pages do, so everything that
        // varies between ranks must be set again below on a reused row.
        Gantry::Component* row = k < list->GetItemCount() ? list->GetItem(k) : nullptr;
        if (row == nullptr) {
            row = CloneRow(prototype, list);
            if (row == nullptr) break;
            row->FinishLoading();
        }
        row->SetId(Decimal(k).c_str());
        row->SetEnabled(true);
        InfoScreenSetColour(row->FindComponent("Background"), k % 2 == 0 ? kRankRowEven : kRankRowOdd);
        Gantry::Component* level = row->FindComponent("Level");
        Gantry::Component* name = row->FindComponent("RankName");
        // Shown counting from 1: the rank at index 3 reads as level 4.
        InfoScreenSetText(level, Decimal(copied - k));
        InfoScreenSetText(name, rank.title);
        for (int32_t j = 0; j < kStarsPerRank; ++j) {
            char path[24];
            std::snprintf(path, sizeof path, "Rank.%d.Star", j);
            // The stars light one by one over the last points before the threshold. For a
            // threshold of 20, star 0 needs 15 and star 5 needs 20, so a score of 17 lights stars
            // 0 to 2.
            InfoScreenSetEnabled(row->FindComponent(path), score >= rank.threshold - (kStarsPerRank - 1) + j);
        }
        // The top row stands out in white, which replaces the stripe colour set above. Both
        // branches set the text colours, because a reused row may have held the other position
        // before.
        if (k == 0) {
            InfoScreenSetColour(level, kInfoScreenWhite);
            InfoScreenSetColour(name, kInfoScreenWhite);
            InfoScreenSetColour(row->FindComponent("Background"), kInfoScreenWhite);
        } else {
            InfoScreenSetColour(level, kLowerRank);
            InfoScreenSetColour(name, kLowerRank);
        }
    }
    // Rows of an earlier, longer build would keep showing their old ranks:
    // switched off and taken out of the layout, which would show them again.
    while (list->GetItemCount() > copied) {
        // Taken from the end, so the rows just filled keep their indexes. RemoveItem has to lower
        // the count, as the loop ends on it.
        Gantry::ComponentVisual* stale = list->GetItem(list->GetItemCount() - 1);
        list->RemoveItem(stale);
        InfoScreenSetEnabled(stale, false);
    }
    FinishList(list, gRankPanel);
}

// ---- achievements ----

void InfoScreen::FillAchievements() {
    PopupSteps::SetEnabled(gAchievementsPanel, false);
    // The count is passed along with the call and belongs to the returned array; a null result
    // resets it so the two members agree.
    achievements_ = BandModel::GetInstance()->Progress().UpdateAchievementProgress(achievementCount_);
    if (achievements_ == nullptr) achievementCount_ = 0;
    auto* list = gAchievementsList.ResolveAs<ComponentRecyclingList>();
    // The records above are refreshed even if there is no list to show them in.
    if (list == nullptr || achievementsSource_ == nullptr) return;
    // The source and the list are linked in both directions before any layout. The list gets a
    // plain pointer, and ownership of the source stays with this screen.
    achievementsSource_->SetList(list);
    list->SetRowProvider(achievementsSource_.get());
    Gantry::Component* panel = RequireComponent(gAchievementsPanel);
    Gantry::Component* bar = panel != nullptr ? panel->FindComponent("Scrollbar") : nullptr;
    if (auto* scrollbar = dynamic_cast<ComponentVEKListScrollbar*>(bar)) scrollbar->AttachScroller(list);
    // Comes last, when the row provider and the scrollbar are both attached.
    list->LayoutRows();
}

// Passes the toggled item to the row source, which handles it. A toggle that arrives after
// OnUnload has dropped the source is ignored.
void InfoScreen::OnAchievementToggled(ComponentVEKListItem* item, bool&) {
    if (achievementsSource_ != nullptr) achievementsSource_->OnItemToggled(item);
}

// Lists the components this screen needs, with their type and, where one is played, an animation
// name; null means no animation is asked for. A component with several animations has one entry
// for each. The paths are written out again here instead of being taken from the globals at the
// top, so a renamed component has to be changed in both places.
std::vector<ScreenUse> GetInfoScreenUses() {
    const char* s = InfoScreen::kScreen;
    return {
        {s, "InfoScreen", "ComponentVisual", "slideIn"},
        {s, "InfoScreen", "ComponentVisual", "slideOut"},
        {s, "InfoScreen", "ComponentVisual", "slideOutCancel"},
        {s, "InfoScreen.InfoPanel", "ComponentVisual", "fadeInPanel"},
        {s, "InfoScreen.InfoPanel@BackButton", "ComponentButtonPush", nullptr},
        {s, "InfoScreen.InfoPanel@Title", "ComponentText", nullptr},
        {s, "InfoScreen.InfoPanel@Shines", "ComponentVisual", "continueShine"},
        {s, "InfoScreen.InfoPanel.MySongs", "ComponentVisual", nullptr},
        {s, "InfoScreen.InfoPanel.BandHistory", "ComponentVisual", nullptr},
        {s, "InfoScreen.InfoPanel.FanRank", "ComponentVisual", nullptr},
        {s, "InfoScreen.InfoPanel.Achievements", "ComponentVisual", nullptr},
        {s, "InfoScreen.InfoPanel.BandHistory@ComponentList", "ComponentVEKList", nullptr},
        {s, "InfoScreen.InfoPanel.BandHistory@ComponentListItem", "ComponentVEKListItem", nullptr},
        {s, "InfoScreen.InfoPanel.BandHistory.Scrollbar", "ComponentVEKListScrollbar", nullptr},
        {s, "InfoScreen.InfoPanel.MySongs@ComponentList", "ComponentVEKList", nullptr},
        {s, "InfoScreen.InfoPanel.MySongs@ComponentListItem", "ComponentVEKListItem", nullptr},
        {s, "InfoScreen.InfoPanel.MySongs.Scrollbar", "ComponentVEKListScrollbar", nullptr},
        {s, "InfoScreen.InfoPanel.FanRank@ComponentList", "ComponentVEKList", nullptr},
        {s, "InfoScreen.InfoPanel.FanRank@ComponentListItem", "ComponentVEKListItem", nullptr},
        {s, "InfoScreen.InfoPanel.FanRank.Scrollbar", "ComponentVEKListScrollbar", nullptr},
        {s, "InfoScreen.InfoPanel.Achievements@ComponentRecyclingList", "ComponentRecyclingList", nullptr},
        {s, "InfoScreen.InfoPanel.Achievements@ComponentListItem", "ComponentVEKListItem", "expand"},
        {s, "InfoScreen.InfoPanel.Achievements@ComponentListItem", "ComponentVEKListItem", "collapse"},
        {s, "InfoScreen.InfoPanel.Achievements.Scrollbar", "ComponentVEKListScrollbar", nullptr},
        {s, "InfoScreen.InfoPanel.Achievements@ComponentListItem.Background", "ComponentTexture", nullptr},
        {s, "InfoScreen.InfoPanel.Achievements@ComponentListItem.Arrow", "ComponentTexture", nullptr},
        {s, "InfoScreen.InfoPanel.Achievements@ComponentListItem.AchieventBadge", "ComponentVisual", nullptr},
        {s, "InfoScreen.InfoPanel.Achievements@ComponentListItem.Name", "ComponentText", nullptr},
        {s, "InfoScreen.InfoPanel.Achievements@ComponentListItem@Description", "ComponentText", nullptr},
        {s, "InfoScreen.InfoPanel.Achievements@ComponentListItem.HiddenItems", "ComponentVisual", nullptr},
    };
}

}  // namespace Tunemoor
