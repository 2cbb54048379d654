/*
 * Gives each selling song a record from a fixed pool and drives that record's sliding panel from
 * first appearance to removal. The per-frame pass lets waiting panels in while there is room,
 * closes gaps between the rows and refreshes title, units and chart position. Slides run as
 * animations, and a panel's resting state is recorded when the finish event arrives rather than
 * when the slide starts. Timed steps come back through the event bus with the record's pool index,
 * so they must cope with a record that has changed hands. Removal slides the panel out first and
 * frees the record a second later, which is also when a queued song can take it.
 */
#include "Source/Game/Screens/Hub/SalesTickers.h"

#include <algorithm>
#include <cmath>

#include "Source/Game/EventBus.h"
#include "Source/Game/Model/BandModel.h"
#include "Source/Game/Model/MusicianHandle.h"
#include "Source/Game/Scene/Actions.h"
#include "Source/Game/Scene/ComponentNodeAdapter.h"
#include "Source/Game/Scene/EaseActions.h"
#include "Source/Game/Scene/MusicianTextures.h"
#include "Source/Game/Screens/Common/PopupSteps.h"
#include "Source/Game/Screens/Common/RequiredComponent.h"
#include "Source/Game/Screens/Common/ScreenSeams.h"
#include "Source/Game/Screens/Hub/HubPaths.h"
#include "Source/Game/Screens/Hub/HubPickups.h"
#include "Source/Game/State/SongRecord.h"
#include "Source/Game/TextFormat.h"
#include "Source/Game/UI/ComponentButtonPush.h"
#include "engine/core/text/Format.h"
#include "engine/ui/Component.h"
#include "engine/ui/UIManager.h"
#include "engine/ui/components/ComponentText.h"
#include "engine/ui/components/ComponentTexture.h"
#include "engine/ui/components/ComponentVisual.h"

namespace Tunemoor {

namespace {

enum TickerSound : int32_t {
    kSoundTickerUp = 157,
    kSoundTickerUpPromoted = 158,
    kSoundTickerDown = 159,
};

// The two ChartEvent types that matter to a ticker: a viral hit can give a new ticker its viral
// look at once, and a chart boost not yet triggered holds back the position label.
enum TickerSongEventType : int32_t {
    kTickerEventViralHit = 0,
    kTickerEventChartBoost = 8,
};

// Values of the game controls' "comment" property that suspend the whole per-frame pass.
constexpr const char* kSalesTickersControlsHidden = "hidden";
constexpr const char* kSalesTickersControlsHiding = "hiding";
constexpr float kAutoCollapseSeconds = 2.0f;
// Time between the start of a removed ticker's slide out and the moment its record is freed.
constexpr float kRecycleSeconds = 1.0f;
constexpr float kRestackSeconds = 0.3f;
constexpr float kBurstSeconds = 0.5f;
// Moved once per UpdateTickerStatus call, not per second, so the scroll speed follows the frame
// rate: 60 passes a second move the title 90 units.
constexpr float kTitleScrollStep = 1.5f;
constexpr float kTitleReentryGap = 10.0f;
// The star counts as visible once its x scale passes this value; the title then scrolls even if it
// would fit.
constexpr float kViralStarShown = 0.01f;
constexpr int32_t kParticleLayer = 2;
constexpr int32_t kSalesTickersEmitterOption = 1;

// Records get their particle names from a counter shared by every pool.
int32_t& TickerSerialCounter() {
    static int32_t counter = 0;
    return counter;
}

// Gives null both for a record without a panel and for a path that is not found. The text, frame
// and animation calls below are handed the result unchecked, so a ticker without a panel still
// runs through the same code.
Gantry::Component* SalesTickersChild(const TickerRecord& ticker, const char* path) {
    Gantry::Component* root = ticker.component.Get();
    return root != nullptr ? root->FindComponent(path) : nullptr;
}

// Off the screen's left edge, at the height it has.
void SalesTickersParkX(Gantry::Component* c) {
    auto* position = c->FindProperty<Gantry::Vector3>("position");
    // A component without a position property is parked at height 0.
    Gantry::Vector3 p = position != nullptr ? position->GetValue() : Gantry::Vector3{};
    p.x = SalesTickers::kParkedX;
    c->SetProperty<Gantry::Vector3>("position", p);
}

void SalesTickersPlay(Gantry::Component* c, const char* animation) {
    if (c != nullptr) c->PlayAnimation(animation, true);
}

void SalesTickersSetText(Gantry::Component* c, const std::string& text) {
    if (c == nullptr) return;
    // Song titles and numbers are shown as they stand, so localisation is switched off before the
    // text goes in.
    c->SetProperty<bool>("localiseText", false);
    c->SetProperty<Gantry::AsciiString>("text", Gantry::AsciiString(text.c_str()));
}

// Gives an empty string when there is no component or no text property; callers that parse the
// result as a chart position clamp it to at least 1.
std::string TextOf(Gantry::Component* c) {
    auto* text = c != nullptr ? c->FindProperty<Gantry::AsciiString>("text") : nullptr;
    return text != nullptr ? std::string(text->GetValue().CStr()) : std::string();
}

void SalesTickersShowFrame(Gantry::Component* c, const std::string& frameName) {
    PopupSteps::ShowSpriteFrame(c, frameName);
}

Gantry::Vector3 WorldPointOf(Gantry::Component* c, const Gantry::Vector2& local) {
    if (c == nullptr) return {};
    const Gantry::Vector2 p = c->LocalToWorld(local);
    return {p.x, p.y, 0.0f};
}

// Both edges are rounded down before subtracting, so bounds from 10.7 to 50.2 give 50 - 10 = 40. A
// component that is not a text has width 0, which keeps UpdateTickerStatus from centring it.
float TextWidth(Gantry::Component* c) {
    auto* text = dynamic_cast<Gantry::ComponentText*>(c);
    if (text == nullptr) return 0.0f;
    const Gantry::UIRect& bounds = text->GetTextBounds();
    return std::floor(bounds.x1) - std::floor(bounds.x0);
}

// The search starts at the parent, so the component's own width is never used, and it skips
// ancestors that are not visuals. Without a visual ancestor the width is 0.
float ParentWidth(Gantry::Component* c) {
    for (Gantry::Component* p = c != nullptr ? c->GetParent() : nullptr; p != nullptr; p = p->GetParent())
        if (auto* visual = dynamic_cast<Gantry::ComponentVisual*>(p)) return visual->GetWidth();
    return 0.0f;
}

std::string EventSlotName(bool good, int32_t index) {
    std::string name;
    Gantry::FormatString(name, good ? "tex_event_good_{0}" : "tex_event_bad_{0}", index);
    return name;
}

}  // namespace

SalesTickers::SalesTickers(IScreenAudio* audio, IScreenEffects* effects) : audio_(audio), effects_(effects) {
    // Serials differ between pools as well as within one: the first pool made gets 0 to 4, the
    // next 5 to 9. They stay with the record for life, so particle instance names built from them
    // do not clash.
    for (TickerRecord& ticker : pool_) ticker.serial = TickerSerialCounter()++;
    // Filled backwards because records are taken from the back: pool_[0] goes out first.
    for (size_t i = pool_.size(); i-- > 0;) free_.push_back(&pool_[i]);
}

SalesTickers::~SalesTickers() {
    if (auto* hack = HubPaths::HideTickersPush.ResolveAs<ComponentButtonPush>())
        hack->pushEvent.RemoveListener(
            ComponentButtonPush::PushListener(this, &SalesTickers::OnHideTickersHackPressed));
    EventBus* bus = EventBus::GetInstance();
    // The bus holds delegates bound to this object, so a call still pending after destruction
    // would reach freed memory.
    bus->CancelScheduled(EventBus::DelayedDelegate(this, &SalesTickers::OnAutoCollapseDue));
    bus->CancelScheduled(EventBus::DelayedDelegate(this, &SalesTickers::OnRecycleDue));
    bus->CancelScheduled(EventBus::DelayedDelegate(this, &SalesTickers::OnDrinkBurstArrived));
}

// ---- records ----

TickerRecord* SalesTickers::Find(const SongRecord* song) const {
    auto it = songs_.find(song);
    return it != songs_.end() ? it->second : nullptr;
}

const TickerRecord* SalesTickers::FindTicker(const SongRecord* song) const {
    return Find(song);
}

// The index in the pool, 0 to 4; the third record travels as 2. It stays valid when the record is
// recycled, unlike the song it serves.
intptr_t SalesTickers::CallArgument(const TickerRecord& ticker) const {
    return &ticker - pool_.data();
}

// Null comes back only for an index outside the pool. A valid index gives its record whatever song
// it serves by now, so a handler that cares must check the record's own flags, as
// OnAutoCollapseDue does.
TickerRecord* SalesTickers::FromCall(intptr_t argument) {
    if (argument < 0 || argument >= kPoolSize) return nullptr;
    return &pool_[static_cast<size_t>(argument)];
}

void SalesTickers::ResetRecord(TickerRecord& ticker) {
    StopParticles(ticker);
    // Matches the slider that ParkTickers has just moved off screen: the next ExpandTicker then
    // plays the full "slideIn".
    ticker.slideState = kTickerSlidOut;
    ticker.waiting = false;
    ticker.autoCollapsePending = false;
    ticker.trendUp = true;
    ticker.goodIcons = 0;
    ticker.badIcons = 0;
    ticker.viralLevel = kTickerNotViral;
    ticker.pendingBursts = 0;
    ticker.burstInFlight = false;
    ticker.glowing = false;
}

bool SalesTickers::CreateTickerComponent(TickerRecord& ticker) {
    Gantry::Component* prototype = RequireComponent(HubPaths::SalesTickerPrototype);
    Gantry::Component* area = RequireComponent(HubPaths::SalesTickersArea);
    if (prototype == nullptr || area == nullptr) return false;
    Gantry::Component* copy = prototype->Clone();
    if (copy == nullptr) return false;
    // Numbered 1 to 5 by the records in use, this one included (it is
    // still on the free stack here).
    const int32_t inUse = kPoolSize - static_cast<int32_t>(free_.size()) + 1;
    std::string id;
    Gantry::FormatString(id, "SalesTicker_{0}", inUse);
    copy->SetDefinitionFlag(0);
    copy->SetId(id.c_str());
    area->AddChild(copy);
    copy->FinishLoading();
    copy->SetEnabled(true);
    copy->OnAnimationFinishedEvent.AddListener(this, &SalesTickers::OnTickerAnimationFinished);
    // OnTickerAnimationFinished looks a ticker up by the parent of the component that reports, so
    // it is the slider's events that lead to this record. The root's own parent is the tickers
    // area, which is not in components_.
    if (Gantry::Component* slider = copy->FindComponent("SliderArea"))
        slider->OnAnimationFinishedEvent.AddListener(this, &SalesTickers::OnTickerAnimationFinished);
    if (auto* clickable =
            dynamic_cast<ComponentButtonPush*>(copy->FindComponent("SliderArea.Contents.ClickableArea")))
        clickable->pushEvent.AddListener(
            ComponentButtonPush::PushListener(this, &SalesTickers::OnTickerPressed));
    ticker.component = ComponentRef(copy);
    // Entries stay for as long as this object does, because a panel remains with its record and is
    // reused for later songs.
    components_[copy] = &ticker;
    return true;
}

void SalesTickers::AddSalesTicker(SongRecord* song) {
    if (song == nullptr || Find(song) != nullptr) return;
    if (std::find(queued_.begin(), queued_.end(), song) != queued_.end()) return;
    // Five records serve five songs; a sixth waits for one to free.
    if (free_.empty()) {
        queued_.push_back(song);
        return;
    }
    TakeRecord(song);
}

// free_ must not be empty. AddSalesTicker checks this first, and RecycleTicker makes sure its
// record is on the stack before it calls.
void SalesTickers::TakeRecord(SongRecord* song) {
    // Reuse takes over the song, waiting and auto-collapse flags and the icon
    // counts (below); the rest keeps the values of the record's last song.
    TickerRecord& ticker = *free_.back();
    // Registered before anything else is set up, because SetTickerViralLevel below finds the
    // ticker through this map.
    songs_[song] = &ticker;
    ticker.song = song;
    // Without a prototype to copy the record serves the song without a panel.
    if (!ticker.component) CreateTickerComponent(ticker);
    // Popped after the panel is made, since the panel's number is worked out with this record
    // still on the stack: with all five free it is 5 - 5 + 1 = 1, with four free it is 2. The last
    // record freed is the first reused, so a new panel is made when those already made are in use,
    // and the numbers do not repeat.
    free_.pop_back();

    if (auto* root = dynamic_cast<Gantry::ComponentVisual*>(ticker.component.Get())) {
        root->SetEnabled(true);
        root->StopAllAnimations(false);
        root->SetPosition({kTickerX, kFirstRowY, 0.0f});
    }
    if (Gantry::Component* title = SalesTickersChild(ticker, "@Title")) {
        SalesTickersSetText(title, "\"" + song->name + "\"");
        // Lays out the new title before its width is read. A title 120 wide in a parent 200 wide
        // then starts at (200 - 120) * 0.5 = 40.
        title->UpdateLayout(0.0f);
        if (auto* visual = dynamic_cast<Gantry::ComponentVisual*>(title))
            visual->SetPosition({(ParentWidth(title) - TextWidth(title)) * 0.5f, -0.5f, 0.0f});
    }
    // The label doubles as the memory of the last position shown. A song that entered at 40 and
    // now stands at 35 therefore plays a rise on its first status pass.
    SalesTickersSetText(SalesTickersChild(ticker, "@ChartPosLabel"),
                        std::to_string(song->chartDebutPosition));
    SalesTickersShowFrame(SalesTickersChild(ticker, "SliderArea.Contents.Icon"),
                          ChartIconForType(song->chartType));
    // Keeps the panel off screen until UpdateSalesTickers finds room for it. The flag below arms
    // the auto-collapse that ShowTicker schedules.
    ticker.waiting = true;
    ticker.autoCollapsePending = true;
    ticker.goodIcons = 0;
    ticker.badIcons = 0;
    // A reused panel may still show the last song's icons, so both kinds of slot are switched off
    // to match the zero counts.
    for (int32_t i = 0; i < kIconSlots; ++i) {
        if (Gantry::Component* c = EventSlot(ticker, true, i)) c->SetEnabled(false);
        if (Gantry::Component* c = EventSlot(ticker, false, i)) c->SetEnabled(false);
    }
    // A song can get its ticker after its viral event has passed, for instance after waiting in
    // the queue. With the song at week 3.5, an event at time 3 gives the look at once and one at
    // time 4 does not.
    if (song->isCritical) {
        for (const ChartEvent& event : song->events)
            if (event.type == kTickerEventViralHit && static_cast<float>(event.time) <= song->week)
                SetTickerViralLevel(song, song->promoted ? kTickerViralHit : kTickerHit);
    }
    // The place in active_ is the ticker's row. New tickers join at the end and waiting ones are
    // shown in order, so the shown tickers are the front of the list.
    active_.push_back(&ticker);
}

Gantry::Component* SalesTickers::EventSlot(TickerRecord& ticker, bool good, int32_t index) {
    const std::string path = std::string("SliderArea.Contents.Icon.IconEvents.") + (good ? "Good." : "Bad.") +
                             EventSlotName(good, index);
    return SalesTickersChild(ticker, path.c_str());
}

// ---- per frame ----

void SalesTickers::UpdateSalesTickers() {
    if (Gantry::Component* controls = HubPaths::GameControls.Resolve()) {
        // Missing controls or a missing property do not suspend the pass; the two hidden states
        // do.
        auto* comment = controls->FindProperty<Gantry::AsciiString>("comment");
        const std::string state = comment != nullptr ? comment->GetValue().CStr() : "";
        if (state == kSalesTickersControlsHidden || state == kSalesTickersControlsHiding) return;
    }
    int32_t shown = 0;
    for (const TickerRecord* ticker : active_) shown += ticker->waiting ? 0 : 1;
    // New tickers come in only while no other screen is open. Those already shown are still
    // restacked and updated.
    if (shown<kMaxShown&& static_cast<int32_t>(active_.size())> shown &&
        BandModel::GetInstance()->GetOpenScreens() == 0) {
        for (size_t i = 0; i < active_.size() && shown < kMaxShown; ++i) {
            TickerRecord& ticker = *active_[i];
            if (!ticker.waiting) continue;
            // Set straight to its row before sliding in, so it needs no restack: the third ticker
            // (i = 2) goes to 132 + 2 * 100 = 332.
            if (auto* root = dynamic_cast<Gantry::ComponentVisual*>(ticker.component.Get()))
                root->SetPosition({kTickerX, kFirstRowY + kRowHeight * static_cast<float>(i), 0.0f});
            ShowTicker(ticker);
            ++shown;
        }
    }
    for (size_t i = 0; i < active_.size(); ++i) {
        TickerRecord& ticker = *active_[i];
        auto* root = dynamic_cast<Gantry::ComponentVisual*>(ticker.component.Get());
        if (ticker.waiting || root == nullptr) continue;
        const float target = kFirstRowY + kRowHeight * static_cast<float>(i);
        const float y = root->GetPosition().y;
        // Compared in whole units, so a rounding remainder left by an earlier move does not start
        // another one.
        if (static_cast<int32_t>(y) == static_cast<int32_t>(target)) continue;
        Gantry::SmartPtr<ComponentNodeAdapter> node = ComponentNodeAdapter::GetForComponent(root);
        // The move is relative, so a second one started on top of a running one would overshoot.
        // If the row changes meanwhile, a later pass makes up the rest.
        if (!node || node->GetActionByTag(kRestackTag) != nullptr) continue;
        // When the top ticker leaves, the one at 232 has target 132 and moves by -100 over 0.3
        // seconds.
        node->RunActionWithTag(EaseQuadInOut::Create(MoveBy::Create(kRestackSeconds, {0.0f, target - y})),
                               kRestackTag);
    }
    // Walks a copy, so a change to active_ during the updates cannot upset the loop. Waiting
    // tickers are updated too.
    const std::vector<TickerRecord*> walk = active_;
    for (TickerRecord* ticker : walk) UpdateTickerStatus(*ticker);
}

void SalesTickers::UpdateTickerStatus(TickerRecord& ticker) {
    SongRecord* song = ticker.song;
    if (song == nullptr) return;
    if (Gantry::Component* title = SalesTickersChild(ticker, "@Title")) {
        auto* visual = dynamic_cast<Gantry::ComponentVisual*>(title);
        Gantry::Component* star = SalesTickersChild(ticker, "@ViralStar");
        auto* starScale = star != nullptr ? star->FindProperty<Gantry::Vector3>("scale") : nullptr;
        const float width = TextWidth(title);
        const float parentWidth = ParentWidth(title);
        if (visual != nullptr &&
            (width > parentWidth || (starScale != nullptr && starScale->GetValue().x > kViralStarShown))) {
            // The title runs left and comes back from the right once it is fully out. With a width
            // of 260 in a parent of 200, passing -260 puts it at 200 + 10 = 210.
            Gantry::Vector3 p = visual->GetPosition();
            p.x -= kTitleScrollStep;
            if (p.x < -width) p.x = parentWidth + kTitleReentryGap;
            visual->SetPosition(p);
        } else if (visual != nullptr && width > 0.0f) {
            // A title that fits stays centred: the one set when the ticker
            // came was measured before its text could be laid out, which
            // left it half past the clip's right edge.
            Gantry::Vector3 p = visual->GetPosition();
            const float centred = (parentWidth - width) * 0.5f;
            if (p.x != centred) {
                p.x = centred;
                visual->SetPosition(p);
            }
        }
    }
    // While a burst flies, units and position stand still, so the label changes when the burst
    // lands; the title above keeps moving.
    if (ticker.burstInFlight) return;

    SalesTickersSetText(SalesTickersChild(ticker, "SliderArea.Contents.UnitsSold"),
                        FormatNumberLocalized(static_cast<int32_t>(song->displayedUnits)).CStr());
    Gantry::Component* label = SalesTickersChild(ticker, "SliderArea.Contents.Icon.ChartPosLabel");
    // The previous position is read back from the label itself; text giving less than 1 counts as
    // position 1.
    const int32_t shownPosition = std::max(1, ParseIntC(TextOf(label)));
    bool holding = false;
    // An untriggered chart boost freezes the label at its old number, so the climb is not given
    // away before the event plays.
    for (const ChartEvent& event : song->events)
        holding = holding || (event.type == kTickerEventChartBoost && !event.triggered);

    // One burst at a time: the next starts on a pass after the last has landed, so three pending
    // bursts take at least 1.5 seconds.
    if (song->promoted && ticker.pendingBursts >= 1) {
        ticker.burstInFlight = true;
        --ticker.pendingBursts;
        LaunchDrinkBurst(ticker);
        return;
    }
    const int32_t position = song->currentPosition;
    // A smaller number is a better place: going from 12 to 9 is a rise.
    if (!holding && position < shownPosition) {
        PlayTrend(ticker, true);
        PlaySound(song->promoted ? kSoundTickerUpPromoted : kSoundTickerUp);
        ticker.trendUp = true;
    } else if (!holding && position > shownPosition) {
        PlayTrend(ticker, false);
        PlaySound(kSoundTickerDown);
        ticker.trendUp = false;
    }
    // Writing the new position also ends the trend: the next pass finds label and song equal and
    // plays no second animation or sound.
    if (!holding) SalesTickersSetText(label, std::to_string(position));
}

void SalesTickers::PlayTrend(TickerRecord& ticker, bool up) {
    Gantry::Component* root = ticker.component.Get();
    if (root == nullptr) return;
    // Both directions are stopped first, so a rise and a fall do not run together and a repeated
    // trend starts afresh.
    root->StopAnimation("down", true);
    root->StopAnimation("up", true);
    root->PlayAnimation(up ? "up" : "down", true);
}

// ---- sliding ----

void SalesTickers::ShowTicker(TickerRecord& ticker) {
    // Cleared first so the ticker counts as shown from the next pass on. The collapse scheduled
    // below is dropped when due if a press has cleared autoCollapsePending by then.
    ticker.waiting = false;
    ExpandTicker(ticker);
    EventBus::GetInstance()->Schedule(EventBus::DelayedDelegate(this, &SalesTickers::OnAutoCollapseDue),
                                      kAutoCollapseSeconds, CallArgument(ticker));
}

// Picks the animation by where the panel rests now. slideState is left alone;
// OnTickerAnimationFinished sets it to kTickerExpanded when the slide ends.
void SalesTickers::ExpandTicker(TickerRecord& ticker) {
    Gantry::Component* root = ticker.component.Get();
    if (root != nullptr) {
        if (ticker.slideState == kTickerSlidOut) {
            root->PlayAnimation("slideIn", true);
        } else if (ticker.slideState == kTickerCollapsed) {
            root->PlayAnimation("slideIn3", true);
        } else {
            // Already expanded or in the middle of collapsing: the panel jumps to the end of the
            // slide instead of starting it over.
            root->StopAllAnimations(true);
            root->SetAnimationToEnd("slideIn", true);
        }
    }
    PlaySound(kSoundWhooshIn);
}

void SalesTickers::OnAutoCollapseDue(intptr_t argument) {
    TickerRecord* ticker = FromCall(argument);
    if (ticker == nullptr || !ticker->autoCollapsePending) return;
    if (Gantry::Component* root = ticker->component.Get()) {
        root->StopAllAnimations(true);
        root->PlayAnimation("slideOut3", true);
    }
    // Set at once, not at the end of the animation. OnTickerPressed acts on the collapsed and
    // expanded states, so a press during this slide neither opens nor closes the panel;
    // "slideOut3" finishing makes it kTickerCollapsed.
    ticker->slideState = kTickerCollapsing;
    ticker->autoCollapsePending = false;
}

void SalesTickers::CollapseTicker(TickerRecord& ticker) {
    Gantry::Component* root = ticker.component.Get();
    if (root != nullptr) root->StopAllAnimations(true);
    // A panel in another state only has its animations stopped, with no sound and no slide.
    if (ticker.slideState != kTickerExpanded) return;
    PlaySound(kSoundWhooshOut);
    ticker.autoCollapsePending = false;
    SalesTickersPlay(root, "slideOut3");
}

void SalesTickers::ShowTickerCollapsed(TickerRecord& ticker) {
    Gantry::Component* root = ticker.component.Get();
    if (root == nullptr) return;
    root->StopAllAnimations(true);
    // "slideIn2" brings a slid-out panel straight to its collapsed place; a panel already in keeps
    // its state.
    if (ticker.slideState == kTickerSlidOut) root->PlayAnimation("slideIn2", true);
}

void SalesTickers::HideTicker(TickerRecord& ticker, bool keep) {
    if (Gantry::Component* root = ticker.component.Get()) {
        root->StopAllAnimations(true);
        if (ticker.slideState == kTickerExpanded) {
            root->PlayAnimation("slideOut", true);
        } else if (ticker.slideState == kTickerCollapsed) {
            root->PlayAnimation("slideOut2", true);
        } else {
            // Neither expanded nor collapsed at rest, so there is no matching slide to play and
            // the panel jumps to its hidden end.
            root->SetAnimationToEnd("slideOut", true);
        }
    }
    // With keep set, an auto-collapse still on its way does nothing when it comes due.
    ticker.autoCollapsePending = !keep;
}

void SalesTickers::ShowTickersCollapsed() {
    for (TickerRecord* ticker : active_)
        if (!ticker->waiting) ShowTickerCollapsed(*ticker);
}

void SalesTickers::HideTickers(bool keep) {
    for (TickerRecord* ticker : active_) HideTicker(*ticker, keep);
}

void SalesTickers::CollapseExpandedTickers() {
    for (TickerRecord* ticker : active_)
        if (ticker->slideState == kTickerExpanded) CollapseTicker(*ticker);
    if (Gantry::Component* hack = HubPaths::HideTickersHack.Resolve()) hack->SetEnabled(false);
}

void SalesTickers::OnTickerPressed(ComponentButtonPush* clicked) {
    Gantry::Component* c = clicked;
    // Three steps up from ClickableArea, through Contents and SliderArea, to the panel that
    // components_ is keyed by. A change to the panel's nesting must change this count.
    for (int i = 0; i < 3 && c != nullptr; ++i) c = c->GetParent();
    auto it = components_.find(c);
    if (it == components_.end() || it->second->song == nullptr) return;
    TickerRecord& ticker = *it->second;
    // A press takes over from the timer, so a panel the player has opened is not closed again by
    // the pending auto-collapse.
    ticker.autoCollapsePending = false;
    if (ticker.slideState == kTickerCollapsed) {
        ExpandTicker(ticker);
    } else if (ticker.slideState == kTickerExpanded) {
        CollapseTicker(ticker);
    }
}

void SalesTickers::OnTickerAnimationFinished(Gantry::Component* component, const Gantry::AsciiString& name,
                                             bool&) {
    if (component == nullptr) return;
    auto it = components_.find(component->GetParent());
    if (it == components_.end()) return;
    TickerRecord& ticker = *it->second;
    // One row per slide: the state the panel rests in afterwards, and whether the tap catcher
    // beside the tickers is on. It is on after a panel has expanded, so that a tap elsewhere can
    // collapse it.
    struct Step {
        const char* animation;
        int32_t state;
        bool hackEnabled;
    };
    static constexpr Step kSteps[] = {
        {"slideIn", kTickerExpanded, true},    {"slideIn3", kTickerExpanded, true},
        {"slideIn2", kTickerCollapsed, false}, {"slideOut3", kTickerCollapsed, false},
        {"slideOut", kTickerSlidOut, false},   {"slideOut2", kTickerSlidOut, false},
    };
    const std::string_view finished = name;
    for (const Step& step : kSteps) {
        if (finished != step.animation) continue;
        ticker.slideState = step.state;
        if (Gantry::Component* hack = HubPaths::HideTickersHack.Resolve()) hack->SetEnabled(step.hackEnabled);
        break;
    }
    // An animation outside the table leaves the state alone but still gets here, so the trend is
    // played again after it too. A recycled record has no song and stops here.
    if (ticker.song == nullptr) return;
    Gantry::Component* root = ticker.component.Get();
    if (root == nullptr) return;
    // A song at number one shows the rising arrow even if the last recorded trend was a fall.
    const bool up = ticker.trendUp || ticker.song->currentPosition == 1;
    root->StopAnimation(up ? "down" : "up", true);
    root->PlayAnimation(up ? "up" : "down", true);
}

// ---- removal ----

void SalesTickers::OnSongSalesFinished(SongRecord* song) {
    // Done while the song can still be found. The level stays on the record when it is reused, and
    // a leftover one would make SetTickerViralLevel return early for the next song. A song still
    // in the queue has no ticker, so nothing happens here.
    SetTickerViralLevel(song, kTickerNotViral);
    RemoveSalesTicker(song);
}

void SalesTickers::RemoveSalesTicker(SongRecord* song) {
    // A song still in the queue has no panel to slide out and no record to free, so it just leaves
    // the queue.
    auto queued = std::find(queued_.begin(), queued_.end(), song);
    if (queued != queued_.end()) {
        queued_.erase(queued);
        return;
    }
    TickerRecord* ticker = Find(song);
    if (ticker == nullptr) return;
    HideTicker(*ticker, false);
    // Until this call comes the song keeps its record and its row, which gives the slide time to
    // play; adding the same song again meanwhile is ignored.
    EventBus::GetInstance()->Schedule(EventBus::DelayedDelegate(this, &SalesTickers::OnRecycleDue),
                                      kRecycleSeconds, CallArgument(*ticker));
}

void SalesTickers::OnRecycleDue(intptr_t argument) {
    if (TickerRecord* ticker = FromCall(argument)) RecycleTicker(*ticker);
}

void SalesTickers::RecycleTicker(TickerRecord& ticker) {
    if (ticker.song != nullptr) songs_.erase(ticker.song);
    ticker.song = nullptr;
    // The tickers below move up one place in the list, and the next UpdateSalesTickers slides them
    // to their new rows.
    std::erase(active_, &ticker);
    // A recycle call can arrive after a reset has already freed the record. A second entry on the
    // stack would hand one record to two songs.
    if (std::find(free_.begin(), free_.end(), &ticker) == free_.end() && free_.size() < pool_.size())
        free_.push_back(&ticker);
    if (!queued_.empty()) {
        // The song that has waited longest goes first. It joins active_ as waiting, so it appears
        // on a later pass.
        SongRecord* next = queued_.front();
        queued_.pop_front();
        TakeRecord(next);
    }
}

void SalesTickers::Build() {
    if (auto* hack = HubPaths::HideTickersPush.ResolveAs<ComponentButtonPush>())
        hack->pushEvent.AddListener(
            ComponentButtonPush::PushListener(this, &SalesTickers::OnHideTickersHackPressed));
    if (Gantry::Component* hack = RequireComponent(HubPaths::HideTickersHack)) hack->SetEnabled(false);
}

void SalesTickers::ParkTickers() {
    for (TickerRecord* ticker : active_) {
        // A slide still running would bring the slider back on screen for a
        // record that no longer serves a song.
        if (Gantry::Component* root = ticker->component.Get()) root->StopAllAnimations(true);
        if (Gantry::Component* slider = SalesTickersChild(*ticker, "SliderArea")) SalesTickersParkX(slider);
    }
    // The first three places by name; the tickers are numbered from 1, so
    // only two of them are ever found.
    Gantry::Component* area = HubPaths::SalesTickersArea.Resolve();
    if (area == nullptr) return;
    for (int32_t i = 0; i < kMaxShown; ++i) {
        std::string id;
        Gantry::FormatString(id, "@SalesTicker_{0}", i);
        if (Gantry::Component* ticker = area->FindComponent(id.c_str())) SalesTickersParkX(ticker);
    }
}

void SalesTickers::ResetTickers() {
    // Must come before the lists are emptied, because it finds the panels through active_.
    ParkTickers();
    for (TickerRecord& ticker : pool_) ResetRecord(ticker);
    songs_.clear();
    active_.clear();
    queued_.clear();
    free_.clear();
    // The same order as at construction, so records that already have a panel are handed out
    // before those without.
    for (size_t i = pool_.size(); i-- > 0;) free_.push_back(&pool_[i]);
}

// ---- viral look and event icons ----

void SalesTickers::StopParticles(const TickerRecord& ticker) {
    if (effects_ == nullptr) return;
    std::string blue;
    std::string orange;
    Gantry::FormatString(blue, "blue_bubbles_{0}", ticker.serial);
    Gantry::FormatString(orange, "orange_bubbles_{0}", ticker.serial);
    effects_->StopEffect(blue.c_str());
    effects_->StopEffect(orange.c_str());
}

void SalesTickers::SetTickerViralLevel(SongRecord* song, int32_t level) {
    TickerRecord* ticker = Find(song);
    // Asking for the level already set does nothing, so a running look is not restarted.
    if (ticker == nullptr || ticker->viralLevel == level) return;
    // The anchors are kept on the record so that PlaceBubbles can move the particles without
    // searching the panel each time.
    ticker->blueSparks = ComponentRef(SalesTickersChild(*ticker, "SliderArea.Contents.LocatorBlueSparks"));
    ticker->orangeSparks =
        ComponentRef(SalesTickersChild(*ticker, "SliderArea.Contents.LocatorOrangeSparks"));
    StopParticles(*ticker);
    ticker->viralLevel = level;
    Gantry::Component* slider = SalesTickersChild(*ticker, "SliderArea");
    if (level == kTickerNotViral) {
        // Rewinds the viral animation to its first frame, which brings back the plain look.
        if (slider != nullptr) slider->SetAnimationTime("goViral", 0.0f, true);
        return;
    }
    SalesTickersPlay(slider, "goViral");
    SalesTickersSetText(SalesTickersChild(*ticker, "@HitText"), "HIT!");
    // A plain hit stops here with the animation and its text; the bubbles belong to a viral hit.
    if (level != kTickerViralHit) return;
    std::string blue;
    std::string orange;
    Gantry::FormatString(blue, "blue_bubbles_{0}", ticker->serial);
    Gantry::FormatString(orange, "orange_bubbles_{0}", ticker->serial);
    if (effects_ != nullptr) {
        // The first name picks the effect and the second names this ticker's own instance, which
        // StopParticles and PlaceBubbles later use to reach it.
        effects_->StartEffect("orange_bubbles_0", orange.c_str(), kParticleLayer,
                              WorldPointOf(ticker->orangeSparks.Get(), {-8.0f, 6.0f}), kEffectAgainstX);
        effects_->SetEffectOption(orange.c_str(), kSalesTickersEmitterOption);
        effects_->StartEffect("blue_bubbles_0", blue.c_str(), kParticleLayer,
                              WorldPointOf(ticker->blueSparks.Get(), {0.0f, 0.0f}), kEffectAgainstX);
        effects_->SetEffectOption(blue.c_str(), kSalesTickersEmitterOption);
    }
    SalesTickersPlay(slider, "goViral");
    SalesTickersSetText(SalesTickersChild(*ticker, "@HitText"), "VIRAL HIT!");
}

void SalesTickers::SetTickerGlow(SongRecord* song, bool on) {
    TickerRecord* ticker = Find(song);
    if (ticker == nullptr) return;
    ticker->glowing = on;
    Gantry::Component* root = ticker->component.Get();
    if (root == nullptr) return;
    if (on) {
        root->PlayAnimation("glow", true);
    } else {
        root->StopAnimation("glow", true);
        root->SetAnimationTime("glow", 0.0f, true);
    }
}

// Readies the next free slot and reports where it is without counting it, so AddTickerEventIcon
// fills the same slot afterwards.
bool SalesTickers::PrepareTickerEventSlot(SongRecord* song, bool good, Gantry::Vector3& worldPosition) {
    TickerRecord* ticker = Find(song);
    if (ticker == nullptr) return false;
    const int32_t count = good ? ticker->goodIcons : ticker->badIcons;
    if (count >= kIconSlots) return false;
    auto* slot = dynamic_cast<Gantry::ComponentVisual*>(EventSlot(*ticker, good, count));
    if (slot == nullptr) return false;
    slot->SetEnabled(true);
    // Alpha 1 of 255 leaves the slot enabled but practically unseen until AddTickerEventIcon makes
    // it opaque.
    slot->SetColour(Gantry::Colour(255, 255, 255, 1));
    const Gantry::Vector3 local = slot->GetPosition();
    Gantry::Component* parent = slot->GetParent();
    // The slot's position is relative to its parent, so the parent converts it to world
    // coordinates.
    const Gantry::Vector2 world =
        parent != nullptr ? parent->LocalToWorld({local.x, local.y}) : Gantry::Vector2{local.x, local.y};
    worldPosition = {world.x, world.y, 0.0f};
    return true;
}

void SalesTickers::AddTickerEventIcon(SongRecord* song, bool good, MusicianHandle* musician) {
    TickerRecord* ticker = Find(song);
    if (ticker == nullptr) return;
    int32_t& count = good ? ticker->goodIcons : ticker->badIcons;
    // Six slots a kind: later events of the kind show no icon.
    if (count >= kIconSlots) return;
    auto* slot = dynamic_cast<Gantry::ComponentVisual*>(EventSlot(*ticker, good, count));
    if (slot != nullptr) {
        slot->SetEnabled(true);
        slot->SetColour(Gantry::Colour(255, 255, 255, 255));
        // A musician with a texture shows as a 48 by 48 portrait; without one the icon is a 30 by
        // 30 thumb, up or down by kind.
        const char* sprite = musician != nullptr ? musician->LoadTexture() : nullptr;
        if (sprite != nullptr) {
            SalesTickersShowFrame(slot, MusicianTextures::PortraitFrameOf(sprite));
            slot->SetSize(48.0f, 48.0f);
        } else {
            SalesTickersShowFrame(slot, good ? "icon_thumbsup.png" : "icon_thumbdown.png");
            slot->SetSize(30.0f, 30.0f);
        }
    }
    // Counts the event even when the slot component was not found, so the next event moves on to
    // the next slot.
    ++count;
}

// ---- drink bursts ----

void SalesTickers::AddTickerDrinkBursts(SongRecord* song, int32_t count) {
    // Adds to what is still pending. UpdateTickerStatus launches bursts only for a promoted song,
    // so on any other song the count just stays.
    if (TickerRecord* ticker = Find(song)) ticker->pendingBursts += count;
}

void SalesTickers::LaunchDrinkBurst(TickerRecord& ticker) {
    if (pickups_ != nullptr) pickups_->FlyDrinkBurst(SalesTickersChild(ticker, "@Icon"), kBurstSeconds);
    // Uses the same time as the flight, so the label changes as the drinks land. It is scheduled
    // even without pickups, because its arrival is what clears burstInFlight and lets the ticker
    // update again.
    EventBus::GetInstance()->Schedule(EventBus::DelayedDelegate(this, &SalesTickers::OnDrinkBurstArrived),
                                      kBurstSeconds, CallArgument(ticker));
}

void SalesTickers::OnDrinkBurstArrived(intptr_t argument) {
    TickerRecord* ticker = FromCall(argument);
    if (ticker == nullptr) return;
    ticker->burstInFlight = false;
    PlayTrend(*ticker, true);
    PlaySound(kSoundTickerUpPromoted);
    Gantry::Component* label = SalesTickersChild(*ticker, "SliderArea.Contents.Icon.ChartPosLabel");
    // Each burst lifts the shown place by one and stops at 1: from 20, two bursts show 19 and then
    // 18. Once no burst or untriggered boost is left, UpdateTickerStatus writes the song's real
    // position.
    SalesTickersSetText(label, std::to_string(std::max(1, ParseIntC(TextOf(label)) - 1)));
    if (effects_ != nullptr)
        effects_->StartEffect("drinkExplossion", "drinkExplossion", kParticleLayer,
                              WorldPointOf(SalesTickersChild(*ticker, "@Icon"), {50.0f, 50.0f}),
                              kEffectAgainstX);
    ticker->trendUp = true;
}

void SalesTickers::PlaySound(int32_t id) {
    if (audio_ != nullptr) audio_->PlaySound(id, -1);
}

void SalesTickers::PlaceBubbles(bool hidden) {
    if (effects_ == nullptr) return;
    constexpr float kHiddenX = -1000.0f;
    for (TickerRecord* ticker : active_) {
        // Tickers below the viral hit level have no bubbles to move.
        if (ticker->viralLevel < kTickerViralHit) continue;
        const struct {
            const char* format;
            Gantry::Component* marker;
        } bubbles[] = {{"orange_bubbles_{0}", ticker->orangeSparks.Get()},
                       {"blue_bubbles_{0}", ticker->blueSparks.Get()}};
        for (const auto& b : bubbles) {
            std::string instance;
            Gantry::FormatString(instance, b.format, ticker->serial);
            Gantry::Vector3 at = WorldPointOf(b.marker, {0.0f, 0.0f});
            // The offset is in the marker's own coordinates: an unscaled marker at x 120 puts the
            // hidden bubbles at -880. The effect keeps running and returns on the next call with
            // hidden false.
            if (hidden) at = WorldPointOf(b.marker, {kHiddenX, 0.0f});
            effects_->MoveEffect(instance.c_str(), at);
        }
    }
}

}  // namespace Tunemoor
