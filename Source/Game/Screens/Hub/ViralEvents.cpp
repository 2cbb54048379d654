/*
 * Runs one popup with two faces, picked by the event's type: a good or bad event, or a viral hit.
 * Setup must come first, because opening reads the song, event and musician pointers it stores.
 * Closing takes two steps: Close marks the event applied and starts the slide-out, and
 * FinishClosing later ends the controller, gives input back to the main screen and unloads. After
 * OK on a good or bad event, the second step waits for the icon to land in the ticker, not for the
 * slide-out.
 */
#include "Source/Game/Screens/Hub/ViralEvents.h"

#include <algorithm>
#include <cctype>

#include "Source/Game/Content/BalanceSettings.h"
#include "Source/Game/Content/GameRecords.h"
#include "Source/Game/EventBus.h"
#include "Source/Game/Model/BandModel.h"
#include "Source/Game/Model/MusicianHandle.h"
#include "Source/Game/Model/PlayerProgress.h"
#include "Source/Game/Scene/Actions.h"
#include "Source/Game/Scene/ComponentNodeAdapter.h"
#include "Source/Game/Scene/MusicianTextures.h"
#include "Source/Game/Screens/Common/HintTokens.h"
#include "Source/Game/Screens/Common/PopupSteps.h"
#include "Source/Game/Screens/Common/RequiredComponent.h"
#include "Source/Game/Screens/Common/ScreenIds.h"
#include "Source/Game/Screens/Hub/HintController.h"
#include "Source/Game/Screens/Hub/HubPaths.h"
#include "Source/Game/Screens/Hub/MainGameScreen.h"
#include "Source/Game/Screens/Hub/SalesTickers.h"
#include "Source/Game/State/SongRecord.h"
#include "Source/Game/UI/ComponentButtonPush.h"
#include "Source/Game/UI/ControllerCalls.h"
#include "engine/ui/Component.h"
#include "engine/ui/UIManager.h"
#include "engine/ui/components/ComponentVisual.h"

namespace Tunemoor {

namespace {

// Each path is built from one declared above it. Objects in one source file are initialised from
// top to bottom, so a parent path must stay ahead of its children.
ComponentPath gViralEventsRoot("ViralEvents");
ComponentPath gReplica = ComponentPath::ComponentPathWithSuffix(gViralEventsRoot, "@replicaIcon");
ComponentPath gViralEventsPopup =
    ComponentPath::ComponentPathWithSuffix(gViralEventsRoot, ".ViralEventPopup");
ComponentPath gViralEventsBlackout = ComponentPath::ComponentPathWithSuffix(gViralEventsPopup, ".Blackout");
ComponentPath gViralEventsFilter =
    ComponentPath::ComponentPathWithSuffix(gViralEventsPopup, ".ViralEventFilterClickable");
ComponentPath gEventPanel =
    ComponentPath::ComponentPathWithSuffix(gViralEventsPopup, ".ViralEventPopupPanel");
ComponentPath gEventLabel = ComponentPath::ComponentPathWithSuffix(gEventPanel, "@ViralEventLabel");
ComponentPath gEventOk = ComponentPath::ComponentPathWithSuffix(gEventPanel, ".OkButton");
ComponentPath gCharImage = ComponentPath::ComponentPathWithSuffix(gEventPanel, "@charImage");
ComponentPath gAssImage = ComponentPath::ComponentPathWithSuffix(gEventPanel, "@assImage");
ComponentPath gThumbsImage = ComponentPath::ComponentPathWithSuffix(gEventPanel, "@thumbsImage");
ComponentPath gHitPanel =
    ComponentPath::ComponentPathWithSuffix(gViralEventsPopup, ".ViralHitEventPopupPanel");
ComponentPath gSlamIt = ComponentPath::ComponentPathWithSuffix(gHitPanel, ".SlamItButton");
ComponentPath gSlamItPlus = ComponentPath::ComponentPathWithSuffix(gSlamIt, ".plus");
ComponentPath gSlamItText1 = ComponentPath::ComponentPathWithSuffix(gSlamIt, ".ComponentText1");
ComponentPath gSlamItText2 = ComponentPath::ComponentPathWithSuffix(gSlamIt, ".ComponentText2");
ComponentPath gHitOk = ComponentPath::ComponentPathWithSuffix(gHitPanel, ".OkButton");
ComponentPath gHitLabel = ComponentPath::ComponentPathWithSuffix(gHitPanel, "@ViralEventLabel");

// IsGood tests for kEventGood alone, so any type other than 0 and 6 is shown as a bad event.
enum ChartEventType : int32_t {
    kEventViralHit = 0,
    kEventGood = 6,
    kEventBad = 7,
};

enum ViralSound : int32_t {
    kSoundViralPopupShown = 154,
    kSoundViralDecline = 155,
    kSoundViralAccept = 156,
    kSoundEventGood = 160,
    kSoundEventBad = 161,
};

// The tutorial3 bit of the viral-hit hint.
constexpr int32_t kViralHitHintBit = 0x10000000;
constexpr const char* kElectronica = "Electronica";
// Slightly shorter than kLandingSeconds (0.45 against 0.46), so the moving copy has arrived when
// the ticker gets its icon.
constexpr float kFlightSeconds = 0.45f;

void ViralEventsSetColour(ComponentPath& path, const Gantry::Colour& colour) {
    if (auto* visual = dynamic_cast<Gantry::ComponentVisual*>(RequireComponent(path)))
        visual->SetColour(colour);
}

// Switches the holder around a picture rather than the picture itself, so whatever else sits in
// that holder appears and disappears with it.
void SetParentEnabled(ComponentPath& path, bool enabled) {
    Gantry::Component* c = RequireComponent(path);
    if (c != nullptr && c->GetParent() != nullptr) c->GetParent()->SetEnabled(enabled);
}

void ViralEventsReplaceAll(std::string& text, const std::string& token, const std::string& by) {
    // The search resumes behind the inserted text, so a replacement that contains the token is not
    // expanded again. The token must not be empty, since an empty one matches everywhere and the
    // loop would never end.
    for (size_t at = text.find(token); at != std::string::npos; at = text.find(token, at + by.size()))
        text.replace(at, token.size(), by);
}

std::string ViralEventsUpper(std::string text) {
    // The cast to unsigned char matters: std::toupper is undefined for negative values, which a
    // plain char can hold for bytes above 127.
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

bool EqualsIgnoringCase(const std::string& a, const char* b) {
    const std::string other = b;
    return a.size() == other.size() && ViralEventsUpper(a) == ViralEventsUpper(other);
}

Gantry::Vector2 ViralEventsWorldOf(Gantry::Component* c) {
    // The cast also yields null for a null component, so the caller gets a default vector both for
    // a missing component and for one that is not a visual.
    auto* visual = dynamic_cast<Gantry::ComponentVisual*>(c);
    if (visual == nullptr) return {};
    return {visual->GetWorldPosition().x, visual->GetWorldPosition().y};
}

// OnOpened turns the input off and FinishClosing turns it back on; a way out that skips
// FinishClosing would leave the hub without input.
void SetMainScreenInput(bool enabled) {
    if (Gantry::Component* main = HubPaths::MainScreen.Resolve())
        main->SetProperty<bool>("inputEnabled", enabled);
}

}  // namespace

ViralEvents::ViralEvents() : UIController(kScreenViralEvents) {
    // Listens from construction on, before any screen is loaded, which is why RefreshSlamIt checks
    // that the popup is built.
    BandModel::GetInstance()->OnCurrencyChanged.AddListener(this, &ViralEvents::RefreshSlamItButton);
}

ViralEvents::~ViralEvents() {
    // Must mirror the constructor's call, or the model would go on calling a destroyed object.
    BandModel::GetInstance()->OnCurrencyChanged.RemoveListener(this, &ViralEvents::RefreshSlamItButton);
}

std::unique_ptr<UIController> ViralEvents::Create() {
    return std::make_unique<ViralEvents>();
}

bool ViralEvents::IsViralHit() const {
    // A missing event counts as a viral hit. Code that runs after this returned false can
    // therefore read event_ without its own null check.
    return event_ == nullptr || event_->type == kEventViralHit;
}

bool ViralEvents::NamesMusician() const {
    // Both halves are needed: the event must name a musician and Setup must have been given the
    // handle. Otherwise the popup falls back to the thumb.
    return event_ != nullptr && !event_->musician.empty() && musician_ != nullptr;
}

bool ViralEvents::IsGood() const {
    return event_ != nullptr && event_->type == kEventGood;
}

void ViralEvents::Sound(int32_t id) const {
    MainGameScreen* hub = PopupSteps::HubOf(*this);
    if (hub != nullptr && hub->GetSeams().audio != nullptr) hub->GetSeams().audio->PlaySound(id, -1);
}

SalesTickers* ViralEvents::Tickers() const {
    MainGameScreen* hub = PopupSteps::HubOf(*this);
    return hub != nullptr ? &hub->GetSalesTickers() : nullptr;
}

// Keeps the raw pointers without owning them. Song, event and musician must outlive the popup, up
// to the icon's landing, where they are read for the last time. Without a song, genre and song
// name go into the text as empty strings.
void ViralEvents::Setup(const std::string& textKey, SongRecord* song, MusicianHandle* musician,
                        ChartEvent* event) {
    song_ = song;
    event_ = event;
    musician_ = musician;
    text_.clear();
    const std::string genre = song != nullptr ? song->genre : std::string();
    const std::string songName = song != nullptr ? song->name : std::string();
    // The event's text expands as a hint's does, with the event's own values.
    text_ = HintController::GetInstance().FormatText(textKey, musician, genre, songName);
}

void ViralEvents::Build() {
    PopupSteps::LoadDisabled(kScreen, gViralEventsRoot);
    for (ComponentPath* panel : {&gEventPanel, &gHitPanel})
        if (Gantry::Component* c = RequireComponent(*panel))
            c->OnAnimationFinishedEvent.AddListener(this, &ViralEvents::OnPanelAnimationFinished);
    if (auto* ok = gEventOk.ResolveAs<ComponentButtonPush>())
        ok->pushEvent.AddListener(ComponentButtonPush::PushListener(this, &ViralEvents::OnEventOkPressed));
    if (auto* slam = gSlamIt.ResolveAs<ComponentButtonPush>())
        slam->pushEvent.AddListener(ComponentButtonPush::PushListener(this, &ViralEvents::OnSlamItPressed));
    if (auto* ok = gHitOk.ResolveAs<ComponentButtonPush>())
        ok->pushEvent.AddListener(ComponentButtonPush::PushListener(this, &ViralEvents::OnViralHitOkPressed));
}

int ViralEvents::OnOpened() {
    // The same object can be opened again, so flags left from the last closing are reset; an old
    // closing_ would let a "slideOut" end the new popup.
    closing_ = false;
    landingPending_ = false;
    PopupSteps::SetEnabled(gViralEventsRoot, true);
    SetMainScreenInput(false);
    PopupSteps::SetEnabled(gViralEventsPopup, true);
    PopupSteps::SetInput(gViralEventsPopup, true);
    if (!IsViralHit()) {
        ShowEventPanel();
        PopupSteps::SetEnabled(gReplica, true);
        // Alpha runs to 255 here, so 1 makes the replica all but invisible while it follows the
        // picture; SendToTicker gives it its real opacity.
        ViralEventsSetColour(gReplica, Gantry::Colour(255, 255, 255, 1));
        if (auto* replica = dynamic_cast<Gantry::ComponentVisual*>(RequireComponent(gReplica))) {
            if (NamesMusician()) {
                replica->SetSize(128.0f, 128.0f);
            } else {
                replica->SetSize(116.0f, 123.0f);
            }
        }
        // The position is not used yet. SendToTicker asks for the slot again and takes the
        // flight's target from that call.
        Gantry::Vector3 slot;
        if (SalesTickers* tickers = Tickers()) tickers->PrepareTickerEventSlot(song_, IsGood(), slot);
    } else {
        PopupSteps::SetEnabled(gReplica, false);
        ShowViralHitPanel();
    }
    // Stops whatever still plays on the popup, such as a "slideOut" from the last closing, before
    // the new slide starts.
    PopupSteps::StopAll(gViralEventsPopup);
    PopupSteps::Play(gViralEventsPopup, "slideIn");
    RefreshSlamIt();
    return 0;
}

void ViralEvents::ShowEventPanel() {
    PopupSteps::SetEnabled(gHitPanel, false);
    PopupSteps::SetEnabled(gEventPanel, true);
    const bool good = IsGood();
    if (NamesMusician()) {
        const char* sprite = musician_->LoadTexture();
        // A musician without a texture name gives an empty id rather than building a string from
        // null.
        const std::string id = sprite != nullptr ? sprite : "";
        PopupSteps::ShowSpriteFrame(RequireComponent(gReplica), MusicianTextures::PortraitFrameOf(id));
        // The portrait takes the thumb's place only if its big frame could be shown; otherwise
        // both holders stay as they were.
        if (PopupSteps::ShowSpriteFrame(RequireComponent(gCharImage), MusicianTextures::BigTextureOf(id))) {
            SetParentEnabled(gCharImage, true);
            SetParentEnabled(gThumbsImage, false);
        }
    } else {
        const char* frame = good ? "icon_thumbsup_big.png" : "icon_thumbdown_big.png";
        // Good and bad sounds belong to the thumb; an event with a musician's portrait plays
        // neither of them.
        Sound(good ? kSoundEventGood : kSoundEventBad);
        PopupSteps::ShowSpriteFrame(RequireComponent(gThumbsImage), frame);
        PopupSteps::ShowSpriteFrame(RequireComponent(gReplica), frame);
        SetParentEnabled(gThumbsImage, true);
        SetParentEnabled(gCharImage, false);
    }
    if (Gantry::Component* ass = RequireComponent(gAssImage)) {
        ass->SetProperty<Gantry::AsciiString>(
            "SpriteFrameName", Gantry::AsciiString(good ? "ass_excited.png" : "ass_embarrassed.png"));
        PopupSteps::ShowSpriteFrame(ass, good ? "ass_excited.png" : "ass_embarrassed.png");
    }
    PopupSteps::SetText(gEventLabel, text_, false);
}

void ViralEvents::ShowViralHitPanel() {
    PopupSteps::SetEnabled(gEventPanel, false);
    const int32_t cost = BalanceSettings::GetInstance()->promoteViralHitCost;
    // The setting holds the cost as a negative change in drinks, so it is negated for display: -5
    // reads "x5".
    PopupSteps::SetText(gSlamItText2, "x" + std::to_string(-cost), false);
    BandModel* model = BandModel::GetInstance();
    // The viral-hit hint is given once per player.
    if ((model->GetStat("tutorial3") & kViralHitHintBit) == 0) {
        // The event carries this popup's address as its number, so a listener that casts it back
        // may use it only while the popup exists.
        EventBus::GetInstance()->Post("viralHit", reinterpret_cast<intptr_t>(this));
        model->SetStat("tutorial3", kViralHitHintBit);
    }
    PopupSteps::SetEnabled(gHitPanel, true);
    std::string label = TranslateHintText("HitSongText");
    if (song_ != nullptr) ViralEventsReplaceAll(label, "[SONG NAME]", ViralEventsUpper(song_->name));
    PopupSteps::SetText(gHitLabel, label, false);
    // The glow stays on while the player decides; both ways of answering, promoting and OK, turn
    // it off again.
    if (SalesTickers* tickers = Tickers()) tickers->SetTickerGlow(song_, true);
    IPlayerProgress& progress = BandModel::GetInstance()->Progress();
    // An Electronica hit counts for two quests, the genre's own and the general one below.
    if (song_ != nullptr && EqualsIgnoringCase(song_->genre, kElectronica))
        progress.SetQuestStat("quest_jp_critical", 1);
    progress.SetQuestStat("quest_song_critical", 1);
    Sound(kSoundViralPopupShown);
}

// With a cost of -5 the player needs at least 5 drinks. The free promotion is open as long as its
// stat is 0, whatever the number of drinks.
bool ViralEvents::CanPromote() const {
    BandModel* model = BandModel::GetInstance();
    const int32_t cost = BalanceSettings::GetInstance()->promoteViralHitCost;
    const bool affordable = model->GetStat("energy_drinks") >= -cost;
    const bool free = model->GetStat("freeViralPromotion") == 0;
    return affordable || free;
}

// Only adapts the currency event's signature; the arguments are ignored because RefreshSlamIt
// reads the model afresh.
void ViralEvents::RefreshSlamItButton(uint32_t, BandModel*, intptr_t) {
    RefreshSlamIt();
}

void ViralEvents::RefreshSlamIt() {
    // Only while the popup's screen is loaded.
    if (!IsBuilt() || !gSlamItPlus.Exists()) return;
    const bool canPromote = CanPromote();
    // The plus and "BUY DRINKS" appear together when the player cannot promote, matching the
    // press, which then leads to the store.
    PopupSteps::SetEnabled(gSlamItPlus, !canPromote);
    PopupSteps::SetText(gSlamItText1, canPromote ? "VIRAL HIT" : "BUY DRINKS", false);
}

void ViralEvents::OnSlamItPressed(ComponentButtonPush*) {
    if (song_ == nullptr) return;
    // Asked again at the press instead of trusting the button's text. Coming back from the store
    // needs no extra step, since a currency change refreshes the button.
    if (!CanPromote()) {
        // The popup stays; the store opens over it on the drinks.
        if (MainGameScreen* hub = PopupSteps::HubOf(*this)) hub->OpenShopDrinks(this);
        return;
    }
    SalesTickers* tickers = Tickers();
    if (tickers != nullptr) tickers->SetTickerViralLevel(song_, kTickerViralHit);
    // The promotion itself does not depend on the ticker: without a hub the ticker calls are
    // skipped, yet the song is still promoted.
    BandModel::GetInstance()->Economy().PromoteViral(*song_);
    if (tickers != nullptr) tickers->SetTickerGlow(song_, false);
    Sound(kSoundViralAccept);
    Close();
}

// Turning the offer down still marks the song as a hit in the ticker, one level setting apart from
// the promoted case, and leaves the economy alone.
void ViralEvents::OnViralHitOkPressed(ComponentButtonPush*) {
    if (SalesTickers* tickers = Tickers()) {
        tickers->SetTickerViralLevel(song_, kTickerHit);
        tickers->SetTickerGlow(song_, false);
    }
    Sound(kSoundViralDecline);
    Close();
}

void ViralEvents::OnEventOkPressed(ComponentButtonPush*) {
    if (IsViralHit()) return;
    // Must come before Close. It sets landingPending_, which keeps the end of the slide-out from
    // unloading the popup while the icon is in the air.
    SendToTicker(NamesMusician());
    Close();
}

void ViralEvents::SendToTicker(bool portrait) {
    auto* replica = dynamic_cast<Gantry::ComponentVisual*>(RequireComponent(gReplica));
    // A portrait starts clear and fades in during the flight, while a thumb is fully visible at
    // once and takes over from the big thumb hidden below.
    ViralEventsSetColour(gReplica, Gantry::Colour(255, 255, 255, portrait ? 0 : 255));
    PopupSteps::SetEnabled(gThumbsImage, false);
    Gantry::Vector3 target;
    SalesTickers* tickers = Tickers();
    const bool slot = tickers != nullptr && tickers->PrepareTickerEventSlot(song_, IsGood(), target);
    if (replica != nullptr && slot) {
        Gantry::SmartPtr<ComponentNodeAdapter> node = ComponentNodeAdapter::GetForComponent(replica);
        const Gantry::Vector2 from = ViralEventsWorldOf(replica);
        // The move is relative, so it is the difference of two positions: from (400, 300) to a
        // slot at (120, 560) gives (-280, 260).
        const Gantry::Vector2 by{target.x - from.x, target.y - from.y};
        if (node && portrait) {
            node->SetOpacity(0);
            node->RunAction(Spawn::Create(MoveBy::Create(kFlightSeconds, by), FadeIn::Create(0.1f), nullptr));
        } else if (node) {
            node->RunAction(MoveBy::Create(kFlightSeconds, by));
        }
        replica->PlayAnimation(portrait ? "scaleToTickerSizeWithMuso" : "scaleToTickerSizeWithThumbs", true);
    }
    // Set and scheduled even when there was no slot or replica to fly, so the ticker still gets
    // its icon and the popup still finishes.
    landingPending_ = true;
    ScheduleControllerCall(this, ControllerCall(this, &ViralEvents::OnIconLanded), kLandingSeconds, 0);
}

void ViralEvents::OnIconLanded(intptr_t) {
    landingPending_ = false;
    // The real icon replaces the flown copy here; a null musician asks for an icon without a
    // portrait.
    if (SalesTickers* tickers = Tickers())
        tickers->AddTickerEventIcon(song_, IsGood(), NamesMusician() ? musician_ : nullptr);
    FinishClosing();
}

// Does not call the base class yet, so the controller stays open while the popup slides out.
// FinishClosing makes the base calls.
bool ViralEvents::Close() {
    closing_ = true;
    // Also stops Update from pulling the replica back to the picture, which would undo its flight
    // to the ticker.
    if (event_ != nullptr) event_->applied = 1;
    PopupSteps::SetInput(gViralEventsPopup, false);
    PopupSteps::Play(gViralEventsPopup, "slideOut");
    return true;
}

void ViralEvents::OnPanelAnimationFinished(Gantry::Component*, const Gantry::AsciiString& name, bool&) {
    // A good or bad event finishes when its icon lands; closed without OK,
    // nothing lands and the slide-out ends it.
    if (std::string_view(name) != "slideOut" || !closing_ || landingPending_) return;
    FinishClosing();
}

void ViralEvents::FinishClosing() {
    // The landing and the slide-out can both arrive here; once the controller is no longer open,
    // the later one does nothing.
    if (!IsOpen()) return;
    UIController::Close();
    UIController::FinishClose();
    SetMainScreenInput(true);
    Unload();
}

void ViralEvents::Update(float dt) {
    UIController::Update(dt);
    // The type check goes first because it also covers a null event, which the second test would
    // otherwise dereference.
    if (IsViralHit() || event_->applied) return;
    // The replica rides along with the picture while the panel slides in.
    auto* replica = dynamic_cast<Gantry::ComponentVisual*>(gReplica.Resolve());
    Gantry::Component* source = NamesMusician() ? gCharImage.Resolve() : gThumbsImage.Resolve();
    auto* sourceVisual = dynamic_cast<Gantry::ComponentVisual*>(source);
    if (replica == nullptr || sourceVisual == nullptr) return;
    const Gantry::Vector3& from = replica->GetWorldPosition();
    const Gantry::Vector3& to = sourceVisual->GetWorldPosition();
    const Gantry::Vector3 p = replica->GetPosition();
    // Shifts the local position by the distance between the two world positions. With the replica
    // at world x 100, the picture at 140 and a local x of 10, the result is 10 - (100 - 140) = 50.
    replica->SetPosition({p.x - (from.x - to.x), p.y - (from.y - to.y), p.z - (from.z - to.z)});
}

void ViralEvents::Unload() {
    // The removal is queued, not done on the spot, as this can run from inside a panel's own
    // animation callback.
    Gantry::UIManager::GetInstance().QueueScreenRemoval(kScreen);
    // From here on a currency change no longer touches the popup's components, because
    // RefreshSlamIt returns early.
    SetBuilt(false);
    AdvanceOpeningGeneration();
}

}  // namespace Tunemoor
