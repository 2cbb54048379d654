/*
 * Shows a newly released song climbing a scrolling chart to its debut place, then runs the
 * follow-up work due when the screen closes. Setup fills a small pool of row components from the
 * built chart; Update scrolls them past the fixed player row and reuses each row that leaves the
 * far end. Land then opens a gap for the song. A state value moves from climbing, through an
 * optional bonus place, to revealed, leaving and finished, with OnStepTimer making the timed
 * changes. Build must run before OnOpened, and Detach finishes what Close starts.
 */
#include "Source/Game/Screens/Song/SongCharts.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <numbers>

#include "Source/Game/EventBus.h"
#include "Source/Game/Model/BandModel.h"
#include "Source/Game/Model/PlayerProgress.h"
#include "Source/Game/Scene/Actions.h"
#include "Source/Game/Scene/ComponentNodeAdapter.h"
#include "Source/Game/Scene/EaseActions.h"
#include "Source/Game/Screens/Common/PopupSteps.h"
#include "Source/Game/Screens/Common/RequiredComponent.h"
#include "Source/Game/Screens/Common/ScreenIds.h"
#include "Source/Game/Screens/Hub/MainGameScreen.h"
#include "Source/Game/State/SongRecord.h"
#include "Source/Game/UI/ComponentPath.h"
#include "Source/Game/UI/ControllerCalls.h"
#include "Source/Game/UI/UISequence.h"
#include "engine/core/math/Colour.h"
#include "engine/ui/Component.h"
#include "engine/ui/UIManager.h"
#include "engine/ui/components/ComponentText.h"
#include "engine/ui/components/ComponentVisual.h"

namespace Tunemoor {

namespace {

// These paths are built from one another during static initialisation, which runs top to bottom
// within a source file, so a parent path must stay declared above the paths that extend it.
ComponentPath gSongChartsRoot(".SongCharts");
ComponentPath gSongChartsAnchor = ComponentPath::ComponentPathWithSuffix(gSongChartsRoot, ".ScreenAnchor");
ComponentPath gSongChartsBlackout = ComponentPath::ComponentPathWithSuffix(gSongChartsAnchor, ".blackout");
ComponentPath gPrototype =
    ComponentPath::ComponentPathWithSuffix(gSongChartsAnchor, ".SongChartEntryPrototype");
ComponentPath gCriticalStar = ComponentPath::ComponentPathWithSuffix(gSongChartsAnchor, ".CriticalHitStar");
ComponentPath gCriticalText =
    ComponentPath::ComponentPathWithSuffix(gSongChartsAnchor, ".CriticalTextClipContainer");
ComponentPath gMainTitle = ComponentPath::ComponentPathWithSuffix(gSongChartsAnchor, "@MainTitle");
ComponentPath gChartsIcon = ComponentPath::ComponentPathWithSuffix(gSongChartsAnchor, "@ChartsIcon");
ComponentPath gChartsIcon2 = ComponentPath::ComponentPathWithSuffix(gSongChartsAnchor, "@ChartsIcon2");
ComponentPath gChartsIcon2Label = ComponentPath::ComponentPathWithSuffix(gChartsIcon2, ".ChartPosLabel");
ComponentPath gFrameHolder = ComponentPath::ComponentPathWithSuffix(gSongChartsAnchor, "@FrameHolder");
ComponentPath gFrameBackground = ComponentPath::ComponentPathWithSuffix(gFrameHolder, "@Background");

// Row geometry: slots run from 0 to 1 over the anchor's height plus the margin, less the lift. The
// lift is half the margin, so slot 0.5 falls exactly on the middle of the anchor, where the
// player's row sits. Changing one without the other breaks that.
constexpr float kRowScale = 0.87f;
constexpr float kRowMargin = 150.0f;
constexpr float kRowLift = 75.0f;
// A row counts as passed by the player's song from this slot on, just before the exact middle at
// 0.5.
constexpr float kCentreSlot = 0.49f;
// Longest time step in seconds that the climb accepts, about one frame at 60 per second.
constexpr float kMaxStep = 0.016666f;
// Extra places scrolled on top of the distance between start and target in the first climb.
constexpr float kStartOffset = 1.51f;
constexpr float kClimbDelay = 2.0f;
constexpr float kBonusDelay = 0.75f;
constexpr float kRevealTime = 2.5f;
constexpr float kLeaveTime = 2.5f;
constexpr float kOfferDelay = 5.0f;
constexpr float kRowEntryX = 1480.0f;
constexpr float kRowRestX = 480.0f;
// The limit counts bytes: a name of 23 is shown whole, while one of 24 is cut to its first 22 and
// given three dots.
constexpr size_t kTitleLimit = 24;
constexpr size_t kTitleKept = 22;

constexpr int32_t kSoundShuffle = 3;
constexpr int32_t kSoundClose = 4;
constexpr int32_t kSoundReveal = 36;

constexpr int32_t kTutorialFirstCharting = 6;
constexpr int32_t kTutorialFirstRelease = 3;
constexpr int32_t kLocalTopTenBit = 0x40;
constexpr int32_t kChartLevelIntergalactic = 3;
constexpr int32_t kSaleSongCount = 3;
constexpr const char* kSaleItem = "inap_drinks_01";
constexpr int32_t kSaleHours = 1;

const Gantry::Colour kMyRowTint{179, 255, 187, 255};
const Gantry::Colour kHiddenRowColour{200, 200, 200, 255};

// Ties a chart type letter to its display colour and to the word used in the sprite file names, so
// the words must match the names of the images.
struct ChartStyle {
    char type;
    const char* word;
    Gantry::Colour colour;
};
constexpr ChartStyle kStyles[] = {
    {'L', "local", {0, 235, 255, 255}},
    {'N', "national", {238, 0, 255, 255}},
    {'I', "global", {1, 251, 45, 255}},
};
constexpr ChartStyle kOtherStyle{0, "intergalactic", {158, 178, 255, 255}};

// Falls back to the intergalactic style for a letter not in the table, so callers get a valid
// reference for any type. The reference points at static data and stays valid.
const ChartStyle& StyleFor(char type) {
    for (const ChartStyle& style : kStyles)
        if (style.type == type) return style;
    return kOtherStyle;
}

// A hint to post when the band has exactly this many songs as the screen closes. Closing with 11
// songs posts nothing, and the counts 15 and 20 share a hint.
struct SongMilestone {
    int32_t songs;
    const char* hint;
};
constexpr SongMilestone kMilestones[] = {
    {10, "thetinklerUnlock"}, {15, "technicalspecialsUnlock"}, {20, "technicalspecialsUnlock"},
    {30, "stingerUnlock"},    {40, "stildgenzhollowsUnlock"},
};

// A hint to post for a song of this genre, with the bit in the tutorial2 stat that marks it as
// already given.
struct GenreReward {
    const char* genre;
    int32_t bit;
    const char* hint;
};
constexpr GenreReward kGenreRewards[] = {
    {"Brit Pop", 0x40000, "shadowmanUnlock"},
    {"Techno", 0x80000, "rainbowspinnersUnlock"},
};

SongCharts::Roll gRoll = &std::rand;
// Shared by all instances and kept outside the screen, so reopening or rebuilding it does not
// allow a second bonus climb in the same run of the program.
bool gBonusPlaceUsed = false;

void SongChartsSetText(Gantry::Component* c, const std::string& text) {
    if (c != nullptr) c->SetProperty<Gantry::AsciiString>("text", Gantry::AsciiString(text.c_str()));
}

// A null component and a missing property both give an empty string, so a caller comparing two
// results must first rule out null, or two absent texts would look equal.
std::string SongChartsTextOf(Gantry::Component* c, const char* property = "text") {
    auto* p = c != nullptr ? c->FindProperty<Gantry::AsciiString>(property) : nullptr;
    return p != nullptr ? std::string(p->GetValue().CStr()) : std::string();
}

Gantry::Component* Part(Gantry::Component* row, const char* path) {
    return row != nullptr ? row->FindComponent(path) : nullptr;
}

void SongChartsSetColour(Gantry::Component* c, const Gantry::Colour& colour) {
    if (auto* visual = dynamic_cast<Gantry::ComponentVisual*>(c)) visual->SetColour(colour);
}

// The frame's name is kept on the component, shown when the bundle has it.
void SetFrame(Gantry::Component* c, const std::string& frame) {
    if (c == nullptr) return;
    c->SetProperty<Gantry::AsciiString>("frameName", Gantry::AsciiString(frame.c_str()));
    PopupSteps::ShowSpriteFrame(c, frame);
}

// Gives a default vector when the component or its position is missing, so callers need no check
// of their own before reading it.
Gantry::Vector3 PositionOf(Gantry::Component* c) {
    auto* p = c != nullptr ? c->FindProperty<Gantry::Vector3>("position") : nullptr;
    return p != nullptr ? p->GetValue() : Gantry::Vector3{};
}

void SetPosition(Gantry::Component* c, const Gantry::Vector3& position) {
    if (c != nullptr) c->SetProperty<Gantry::Vector3>("position", position);
}

void RunOnComponent(Gantry::Component* c, TimedAction* action) {
    if (c == nullptr || action == nullptr) return;
    ComponentNodeAdapter::GetForComponent(c)->RunAction(action);
}

std::string SongChartsUpper(std::string text) {
    // The cast to unsigned char is needed because toupper is undefined for negative values other
    // than EOF, which bytes above 127 become where char is signed. Conversion is byte by byte,
    // following the C locale.
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

}  // namespace

SongCharts::SongCharts() : UIController(kScreenSongCharts) {
    sequence_ = UISequenceRegistry::GetInstance().CreateSequence(kScreen);
}

// The offer is scheduled with a delegate that holds this object and can still be waiting after the
// screen has closed. Without the cancel, the bus would call into a destroyed screen.
SongCharts::~SongCharts() {
    EventBus::GetInstance()->CancelScheduled(
        EventBus::DelayedDelegate(this, &SongCharts::PostIntergalacticOffer));
}

std::unique_ptr<UIController> SongCharts::Create() {
    return std::make_unique<SongCharts>();
}

void SongCharts::SetRollForTests(Roll roll) {
    // Null restores the standard generator, so a test can undo its own override.
    gRoll = roll != nullptr ? roll : &std::rand;
}

void SongCharts::ResetBonusPlaceForTests() {
    gBonusPlaceUsed = false;
}

std::string SongCharts::RowTitle(const std::string& name) {
    if (name.size() < kTitleLimit) return name;
    return name.substr(0, kTitleKept) + "...";
}

void SongCharts::StepTimeForDistance(int32_t d, float& stepTime, int32_t& easingMode) {
    easingMode = 0;
    if (d >= 61) {
        stepTime = 0.35f;
    } else if (d >= 41) {
        stepTime = 0.55f;
    } else if (d >= 13) {
        stepTime = 0.75f;
    } else {
        stepTime = 2.0f;
        easingMode = 1;
    }
}

// ---- build and setup ----

void SongCharts::Build() {
    PopupSteps::LoadDisabled(kScreen, gSongChartsRoot);
    rows_.clear();
    myRow_ = RowView{};
    Gantry::Component* prototype = RequireComponent(gPrototype);
    Gantry::Component* anchor = RequireComponent(gSongChartsAnchor);
    if (prototype != nullptr && anchor != nullptr) {
        for (int i = 0; i <= kPooledRows; ++i) {
            Gantry::Component* row = prototype->Clone();
            if (row == nullptr) continue;
            row->SetDefinitionFlag(0);
            const bool mine = i == kPooledRows;
            const std::string id = mine ? "my_song" : "component_" + std::to_string(i);
            row->SetId(id.c_str());
            if (!mine) {
                row->SetEnabled(true);
                row->SetProperty<Gantry::Vector3>("scale", {kRowScale, kRowScale, kRowScale});
            }
            anchor->AddChild(row);
            // Rows hidden below the chart's end still carry their texts.
            for (const char* text : {"@Title", "@BandName", "Icon.ChartPosLabel"})
                if (auto* label = dynamic_cast<Gantry::ComponentText*>(Part(row, text))) label->RebuildText();
            if (Gantry::Component* shadow = Part(row, "Shadow")) shadow->SetEnabled(mine);
            if (mine) {
                const Gantry::Vector3 at = PositionOf(row);
                auto* height = anchor->FindProperty<float>("height");
                // Half the anchor's height matches slot 0.5 in PlaceRow, so the scrolling rows
                // pass exactly behind this one.
                SetPosition(row, {at.x, height != nullptr ? height->GetValue() * 0.5f : 0.0f, at.z});
                row->SetEnabled(true);
                row->SetProperty<Gantry::Colour>("boxColor", kMyRowTint);
            }
            row->FinishLoading();
            if (mine) {
                myRow_.row.Set(row);
            } else {
                RowView view;
                view.row.Set(row);
                rows_.push_back(view);
            }
        }
    }
    sequence_->Clear();
    if (Gantry::Component* blackout = RequireComponent(gSongChartsBlackout))
        blackout->OnTouchDownEvent.AddListener(this, &SongCharts::OnBlackoutTouch);
    if (Gantry::Component* icon = RequireComponent(gChartsIcon2))
        icon->OnAnimationFinishedEvent.AddListener(this, &SongCharts::OnChartsIcon2Finished);
    PopupSteps::SetEnabled(gSongChartsRoot, false);
    elapsed_ = 0.0f;
    SetBuilt(true);
}

void SongCharts::OnChartsIcon2Finished(Gantry::Component* icon, const Gantry::AsciiString&, bool&) {
    // The animation's name is not looked at, so the title pops in after whichever animation of
    // this icon ends.
    if (Gantry::Component* title = Part(icon, "Title")) AnimateComponentPopIn(title, 0.0f);
}

// Shows the 1-based chart place p in a pooled row. The comment property receives the same number
// as the visible label; Update relies on the two being equal to recognise a row that has not been
// passed yet.
void SongCharts::SetRow(RowView& view, int32_t p, const std::vector<ChartRow>& entries, char type) {
    // Stored before the range check, because Land sorts and renumbers by position even for rows
    // that have no entry to show.
    view.position = p;
    // Past the chart's end the row keeps what it showed before.
    if (p <= 0 || static_cast<size_t>(p) > entries.size()) return;
    const ChartRow& e = entries[static_cast<size_t>(p - 1)];
    view.isCharting = e.fromSecondList != 0;
    Gantry::Component* row = view.row.Get();
    if (row == nullptr) return;
    const std::string position = std::to_string(p);
    row->SetProperty<Gantry::AsciiString>("comment", Gantry::AsciiString(position.c_str()));
    const char* word = e.isPlayer ? StyleFor(type).word : kOtherStyle.word;
    SetFrame(Part(row, "@Background"), std::string("charts_songtitle_bucket_") + word + ".png");
    SongChartsSetText(Part(row, "@Title"), RowTitle(e.name));
    SongChartsSetText(Part(row, "@BandName"), e.band);
    SongChartsSetText(Part(row, "Icon.ChartPosLabel"), position);
}

// Resets the climb for a song and lays the rows out at the bottom of its chart, with nothing
// moving yet. A null song stops early with the state at 0, and OnOpened then schedules no climb.
void SongCharts::Setup(SongRecord* song) {
    shown_ = song;
    state_ = 0;
    running_ = false;
    if (song == nullptr) return;
    BandModel* model = BandModel::GetInstance();
    chartType_ = song->chartType;
    targetPosition_ = song->chartDebutPosition;
    bonusPlace_ = false;
    criticalPlace_ = false;
    // Rolls 0 to 4 out of 100 win, a five per cent chance. Once the bonus has been used, the short
    // circuit means no further roll is drawn.
    if (!gBonusPlaceUsed && gRoll() % 100 < 5) {
        bonusPlace_ = true;
        gBonusPlaceUsed = true;
    }
    // The climb first lands one place short.
    if (bonusPlace_) targetPosition_ += 1;

    std::vector<SongRecord*> others;
    // The song being shown and those already charting are left out here; the charting ones are
    // passed to the chart builder separately, in chart order.
    for (SongRecord* s : model->GetSongs()) {
        if (s == song || IsSongCharting(s)) continue;
        others.push_back(s);
    }
    std::vector<SongRecord*> charting = model->GetChartedSongs();
    std::stable_sort(charting.begin(), charting.end(), CompareSongsByCurrentChart);
    entries_ = ChartTableLoader::GetInstance()->BuildChart(chartType_, others, charting);

    startOffset_ = kStartOffset;
    timeScale_ = 1.0f;
    startPosition_ = ChartSizeForType(chartType_);
    // Measured to the debut place rather than to the target, so a bonus place does not change the
    // speed of the climb.
    StepTimeForDistance(startPosition_ - song->chartDebutPosition, stepTime_, easingMode_);

    if (Gantry::Component* mine = myRow_.row.Get()) {
        mine->StopAllAnimations(true);
        mine->SetAnimationTime("moveToScreenCenter", 0.0f, true);
        mine->SetProperty<Gantry::Vector3>("scale", {kRowScale, kRowScale, kRowScale});
    }
    ChartRow own;
    own.name = song->name;
    own.band = GetPlayerBandName();
    own.isPlayer = 1;
    // A one-entry chart lets the player's row go through the same filling code. The place 1 it
    // writes is only temporary, since the label is replaced at the end of this method.
    SetRow(myRow_, 1, {own}, chartType_);

    SetFrame(RequireComponent(gChartsIcon), ChartIconForType(chartType_));
    SetFrame(RequireComponent(gChartsIcon2), ChartIconForType(chartType_));
    SongChartsSetText(RequireComponent(gChartsIcon2Label), std::to_string(song->chartDebutPosition));
    if (Gantry::Component* title = RequireComponent(gMainTitle)) {
        SongChartsSetText(title, SongChartsUpper(ChartDisplayName(chartType_)));
        title->SetProperty<bool>("localiseText", false);
    }
    const ChartStyle& style = StyleFor(chartType_);
    SetFrame(RequireComponent(gFrameBackground), std::string("charts_bg_") + style.word + ".png");
    if (Gantry::Component* holder = RequireComponent(gFrameHolder)) {
        for (const char* part : {"@Blender", "@BackRingLeft", "@BackRingRight"})
            SongChartsSetColour(holder->FindComponent(part), style.colour);
    }
    if (Gantry::Component* title = RequireComponent(gMainTitle)) {
        // The title's outline is the style colour at 70 per cent with its alpha kept; a channel of
        // 235 becomes 164, as the cast drops the fraction.
        const auto dim = [](uint8_t c) { return static_cast<uint8_t>(static_cast<float>(c) * 0.7f); };
        title->SetProperty<Gantry::Colour>(
            "strokeColour",
            Gantry::Colour{dim(style.colour.r), dim(style.colour.g), dim(style.colour.b), style.colour.a});
    }

    const int32_t half = kPooledRows / 2;
    // The first row below shows the place half a pool above the start plus one, so the next one to
    // scroll in is exactly one less. SetRow calls in Update depend on this number following on
    // from the front of the list.
    nextPosition_ = startPosition_ - half;
    int i = 0;
    for (RowView& view : rows_) {
        Gantry::Component* row = view.row.Get();
        if (row != nullptr) row->SetEnabled(true);
        SetRow(view, startPosition_ - half + i + 1, entries_, chartType_);
        // Rows from the middle on would show places past the chart's end, so they stay hidden
        // until they are reused for a real entry.
        if (row != nullptr && i >= half) row->SetEnabled(false);
        ++i;
    }
    state_ = kClimbing;
    int k = 0;
    // Puts each row at the centre of its share of the 0 to 1 range, in list order, so the front of
    // the list has the lowest slot and the best place.
    for (RowView& view : rows_) view.slot = (static_cast<float>(k++) + 0.5f) / kPooledRows;
    elapsed_ = 0.0f;
    // Update does nothing unless running, so the flag is raised for one zero-length step that only
    // positions the rows. With elapsed_ at 0 that step makes no sound, and the flag is lowered
    // again so that the rows wait for StartClimb.
    running_ = true;
    Update(0.0f);
    running_ = false;
    // Written after the zero step, which may already have copied a place number into this label.
    SongChartsSetText(Part(myRow_.row.Get(), "Icon.ChartPosLabel"), "-");
}

// ---- opening ----

int SongCharts::OnOpened() {
    Setup(song_);
    sequence_->Clear();
    if (Gantry::Component* root = RequireComponent(gSongChartsRoot)) {
        root->SetEnabled(true);
        root->PlayAnimation("reveal", true);
    }
    PopupSteps::PopIn(gChartsIcon);
    PopupSteps::Play(gSongChartsBlackout, "slideIn");
    if (Gantry::Component* icon = RequireComponent(gChartsIcon2)) icon->SetAnimationTime("hide", 0.0f, true);
    PopupSteps::SetEnabled(gCriticalStar, false);
    PopupSteps::SetEnabled(gCriticalText, false);

    // Active rows slide in from the right, the last in the list first. The first one moves at 1.2
    // seconds and rests at 1.45, each further one 0.1 later, so the sixth rests at 1.95, just
    // ahead of the climb at 2.0. Once running, Update sets the same rows' positions every frame.
    float delay = 0.2f;
    for (auto it = rows_.rbegin(); it != rows_.rend(); ++it) {
        Gantry::Component* row = it->row.Get();
        if (row == nullptr) continue;
        const Gantry::Vector3 at = PositionOf(row);
        if (row->IsActive()) {
            row->PlayAnimation("darken", true);
            SetPosition(row, {kRowEntryX, at.y, at.z});
            RunOnComponent(
                row, Sequence::Create(DelayTime::Create(1.0f + delay),
                                      MoveTo::Create(0.25f, Gantry::Vector2{kRowRestX, at.y}), nullptr));
            delay += 0.1f;
        } else {
            SongChartsSetColour(row, kHiddenRowColour);
            SetPosition(row, {kRowRestX, at.y, at.z});
        }
    }
    if (shown_ != nullptr)
        ScheduleControllerCall(this, ControllerCall(this, &SongCharts::StartClimbCall), kClimbDelay, 0);
    return 0;
}

// ---- the climb ----

void SongCharts::StartClimb() {
    Gantry::Component* mine = myRow_.row.Get();
    auto* scale = mine != nullptr ? mine->FindProperty<Gantry::Vector3>("scale") : nullptr;
    // Skipped when the row is already at full size, as it may be when a second climb follows the
    // first.
    if (scale != nullptr && scale->GetValue().x < 1.0f) mine->PlayAnimation("zoomIn", true);
    running_ = true;
    elapsed_ = 0.0f;
}

float SongCharts::ParentHeight(Gantry::Component* row) const {
    Gantry::Component* parent = row != nullptr ? row->GetParent() : nullptr;
    auto* height = parent != nullptr ? parent->FindProperty<float>("height") : nullptr;
    return height != nullptr ? height->GetValue() : 0.0f;
}

// Turns a slot into a vertical position and leaves x and z alone. For a parent 720 high, slot 0
// gives -75, 0.5 gives 360 and 1 gives 795, so rows are swapped 75 units outside either edge.
void SongCharts::PlaceRow(RowView& view, float slot) {
    Gantry::Component* row = view.row.Get();
    if (row == nullptr) return;
    const Gantry::Vector3 at = PositionOf(row);
    SetPosition(row, {at.x, slot * (ParentHeight(row) + kRowMargin) - kRowLift, at.z});
}

// Advances the climb by one frame: scrolls all the rows, copies the place just passed into the
// player's label, recycles rows at the far end and calls Land when the time is up.
void SongCharts::Update(float dt) {
    // No catching up: a slow frame makes the climb take longer.
    if (dt > kMaxStep) dt = kMaxStep;
    if (!running_) return;
    const float rows = startOffset_ + static_cast<float>(startPosition_ - targetPosition_);
    // One slot unit is a whole pool of rows, so the places to travel are divided by the pool size
    // before being turned into time.
    const float total = rows / kPooledRows * stepTime_ * timeScale_;
    // The last step is cut short so that the easing never runs past its end, where the speed would
    // turn negative.
    if (elapsed_ + dt > total) dt = total - elapsed_;
    elapsed_ += dt;
    const float u = total > 0.0f ? elapsed_ / total : 1.0f;
    const float half = std::numbers::pi_v<float> * 0.5f;
    // Both easings slow down to zero at the end and average 1 over the climb, so the total scroll
    // stays close to the planned number of places whichever is used. Changing one formula without
    // keeping that average would land the rows in the wrong spot.
    const float step = easingMode_ == 1 ? dt * half * std::cos(u * half) : dt * (2.0f - 2.0f * u);
    const float s = step / (stepTime_ * timeScale_);

    Gantry::Component* label = Part(myRow_.row.Get(), "Icon.ChartPosLabel");
    for (auto it = rows_.begin(); it != rows_.end();) {
        // Taken before the row may be spliced to the front; stepping on from the moved row would
        // walk over the list again.
        auto next = std::next(it);
        RowView& view = *it;
        Gantry::Component* row = view.row.Get();
        view.slot += s;
        PlaceRow(view, view.slot);
        Gantry::Component* rowLabel = Part(row, "Icon.ChartPosLabel");
        const std::string comment = SongChartsTextOf(row, "comment");
        // A row not passed yet still shows the place its comment holds.
        if (view.slot >= kCentreSlot && rowLabel != nullptr && SongChartsTextOf(rowLabel) == comment) {
            SongChartsSetText(label, comment);
            if (elapsed_ != 0.0f) PlaySound(kSoundShuffle);
            // The passed entry drops one place; its label keeps the old
            // place until the landing, so no row reads past the chart's end.
            const std::string dropped = std::to_string(std::atoi(comment.c_str()) + 1);
            row->SetProperty<Gantry::AsciiString>("comment", Gantry::AsciiString(dropped.c_str()));
        }
        if (view.slot >= 1.0f) {
            if (nextPosition_ >= 1) {
                // Subtracting 1 keeps the overshoot, so the spacing to the neighbouring rows is
                // preserved.
                view.slot -= 1.0f;
                if (row != nullptr) row->SetEnabled(true);
                SetRow(view, nextPosition_, entries_, chartType_);
                --nextPosition_;
            } else {
                // The top of the chart: nothing comes in any more.
                view.slot = 0.0f;
                view.position = -1;
                if (row != nullptr) row->SetEnabled(false);
            }
            // Moving the row to the front keeps the list ordered from the best place to the worst,
            // which the renumbering in Land needs when it looks at the rows that follow.
            rows_.splice(rows_.begin(), rows_, it);
        }
        it = next;
    }
    if (elapsed_ >= total) Land();
}

// Ends a climb. With a bonus pending it only pauses, and the timer starts the last place;
// otherwise it reveals the final place and moves the other rows aside to make room.
void SongCharts::Land() {
    running_ = false;
    if (bonusPlace_) {
        state_ = kBonusPending;
        ScheduleControllerCall(this, ControllerCall(this, &SongCharts::StepTimerCall), kBonusDelay, 0);
        return;
    }
    state_ = kRevealed;
    sequence_->Clear();
    {
        UISequenceAction& zoom =
            sequence_->GetAction(sequence_->AddAction(UISequenceActionType::PlayAnimation));
        zoom.SetComponent(myRow_.row.Get());
        zoom.name = "zoomOut";
        UISequenceAction& shake =
            sequence_->GetAction(sequence_->AddAction(UISequenceActionType::PlayAnimation));
        shake.SetComponent(RequireComponent(gSongChartsAnchor));
        shake.name = "shake";
        shake.delay = 0.5f;
    }
    sequence_->Start();
    PlaySound(kSoundReveal);
    ScheduleControllerCall(this, ControllerCall(this, &SongCharts::StepTimerCall), kRevealTime, 0);
    SongChartsSetText(Part(myRow_.row.Get(), "Icon.ChartPosLabel"), std::to_string(targetPosition_));

    // Entries at or below the new song drop one place; the band's charting
    // songs keep theirs and are skipped over.
    for (auto it = rows_.begin(); it != rows_.end(); ++it) {
        if (it->position < targetPosition_) continue;
        // Counts the charting rows directly behind this one, so that it jumps over them. With
        // target 5 and rows 5, 6 (charting) and 7, row 5 becomes 7, row 6 stays and row 7 becomes
        // 8.
        int32_t k = 1;
        for (auto after = std::next(it); after != rows_.end() && after->isCharting; ++after) ++k;
        if (!it->isCharting) it->position += k;
    }
    // Needed because a row that jumped over charting songs is now out of order, and the layout
    // below goes by list order.
    rows_.sort([](const RowView& a, const RowView& b) { return a.position < b.position; });
    const int32_t size = ChartSizeForType(chartType_);
    int k = 0;
    for (RowView& view : rows_) {
        Gantry::Component* row = view.row.Get();
        float slot = (static_cast<float>(k) + 0.5f) / kPooledRows;
        if (view.position >= targetPosition_) {
            // Rows from the target on sit one place further along, which leaves the gap for the
            // player's song: with the split between indexes 4 and 5, they rest at 4.5 and 6.5
            // places and 5.5 stays free. Only the components move; view.slot is left as it was,
            // since Setup assigns it afresh.
            slot = (static_cast<float>(k) + 1.5f) / kPooledRows;
            const std::string position = std::to_string(view.position);
            SongChartsSetText(Part(row, "Icon.ChartPosLabel"), position);
            if (row != nullptr)
                row->SetProperty<Gantry::AsciiString>("comment", Gantry::AsciiString(position.c_str()));
        }
        ++k;
        if (row == nullptr) continue;
        const Gantry::Vector3 at = PositionOf(row);
        const Gantry::Vector2 to{at.x, slot * (ParentHeight(row) + kRowMargin) - kRowLift};
        // An entry pushed off the chart's end first makes room like the others, then slides a
        // further 300 units and is hidden.
        if (view.position > size) {
            RunOnComponent(row, Sequence::Create(MoveTo::Create(0.25f, to), DelayTime::Create(0.18f),
                                                 MoveTo::Create(0.25f, Gantry::Vector2{to.x, to.y + 300.0f}),
                                                 Hide::Create(), nullptr));
        } else {
            RunOnComponent(row, MoveTo::Create(0.25f, to));
        }
    }
}

// Moves to the next state when a delay is over or the blackout is touched. States without a case,
// such as climbing and finished, ignore the call.
void SongCharts::OnStepTimer() {
    switch (state_) {
        case kCriticalPending:
        case kBonusPending:
            if (state_ == kCriticalPending) criticalPlace_ = false;
            if (state_ == kBonusPending) bonusPlace_ = false;
            // The bonus climb covers a single place from where the first one stopped. For a debut
            // at 5, the first climb aims for 6, and this one runs from 6 to 5 over 1.05 places
            // with the slow easing. nextPosition_ is not reset, so the rows carry on from where
            // they are.
            startPosition_ = targetPosition_;
            targetPosition_ -= 1;
            easingMode_ = 1;
            stepTime_ = 2.5f;
            startOffset_ = 0.05f;
            state_ = kClimbing;
            StartClimb();
            break;
        case kRevealed: {
            PopupSteps::Play(gSongChartsAnchor, "Hide");
            if (Gantry::Component* mine = myRow_.row.Get()) mine->PlayAnimation("transform", true);
            PlaySound(kSoundClose);
            for (RowView& view : rows_) {
                Gantry::Component* row = view.row.Get();
                if (row == nullptr) continue;
                const Gantry::Vector3 at = PositionOf(row);
                RunOnComponent(
                    row, EaseIn::Create(MoveTo::Create(0.2f, Gantry::Vector2{at.x + 1000.0f, at.y}), 0.8f));
            }
            state_ = kLeaving;
            ScheduleControllerCall(this, ControllerCall(this, &SongCharts::StepTimerCall), kLeaveTime, 0);
            break;
        }
        case kLeaving:
            shown_ = nullptr;
            state_ = kFinished;
            Close();
            break;
        default:
            break;
    }
}

void SongCharts::OnBlackoutTouched() {
    // Touches during the climb, the bonus pause or the exit do nothing; only the revealed result
    // can be dismissed early.
    if (state_ == kRevealed) OnStepTimer();
}

// ---- closing ----

bool SongCharts::Close() {
    if (!IsOpen()) return false;
    BandModel* model = BandModel::GetInstance();
    EventBus* bus = EventBus::GetInstance();
    if (model->GetStat("tutorial") == kTutorialFirstCharting) {
        // The tutorial's first sales come now: the first charting song is
        // moved to a second before the end of its run.
        model->FastForwardChartSong();
        model->SetStat("tutorial", kTutorialFirstCharting + 1);
    }

    const int32_t songs = static_cast<int32_t>(model->GetSongs().size());
    if (songs == kSaleSongCount) {
        model->Economy().UnlockSpecialSale(kSaleItem, kSaleHours);
        model->Account().SaveNow();
    }
    for (const SongMilestone& m : kMilestones)
        if (m.songs == songs) bus->Post(m.hint, 0);

    // Taken from the model rather than from shown_, which OnStepTimer has already cleared by the
    // time it calls this.
    const SongRecord* song = model->GetCurrentSong();
    if (song != nullptr) {
        for (const GenreReward& reward : kGenreRewards) {
            if (song->genre != reward.genre || (model->GetStat("tutorial2") & reward.bit)) continue;
            bus->Post(reward.hint, 0);
            model->SetStat("tutorial2", reward.bit);
        }
    }

    sequence_->Clear();
    UISequenceAction& hide = sequence_->GetAction(sequence_->AddAction(UISequenceActionType::PlayAnimation));
    hide.SetComponent(RequireComponent(gSongChartsAnchor));
    hide.name = "Hide2";
    // Holds the sequence until the animation has ended, so the root is disabled and the screen
    // detached only after it has played out.
    hide.time = UISequenceAction::kUntilEnded;
    UISequenceAction& off = sequence_->GetAction(sequence_->AddAction(UISequenceActionType::Disable));
    off.SetComponent(RequireComponent(gSongChartsRoot));
    off.delay = 1.0f;
    UISequenceAction& done = sequence_->GetAction(sequence_->AddAction(UISequenceActionType::Callback));
    done.callback = Gantry::Delegate0<void>(this, &SongCharts::FinishCloseStep);
    sequence_->Start();

    if (model->GetStat("tutorial") == kTutorialFirstRelease) {
        bus->Post("ReleaseFirst", 0);
        model->SetStat("tutorial", kTutorialFirstRelease + 1);
    }
    // A debut at first place does not count here: only places 2 to 10 on the local chart post
    // this, and only while the bit is unset.
    if (song != nullptr && song->chartType == 'L' && song->chartDebutPosition >= 2 &&
        song->chartDebutPosition <= 10 && !(model->GetStat("tutorial2") & kLocalTopTenBit)) {
        bus->Post("localTopTen", 0);
        model->SetStat("tutorial2", kLocalTopTenBit);
    }
    // Posted after the screen has gone; not tied to its opening.
    if (model->GetStat("chart_type") == kChartLevelIntergalactic)
        bus->Schedule(EventBus::DelayedDelegate(this, &SongCharts::PostIntergalacticOffer), kOfferDelay, 0);
    return true;
}

void SongCharts::PostIntergalacticOffer(intptr_t) {
    EventBus::GetInstance()->Post("intergalacticOffer", 0);
}

void SongCharts::FinishCloseStep() {
    Detach();
}

void SongCharts::Detach() {
    running_ = false;
    // The song pointer is dropped along with the screen, so nothing here keeps referring to a
    // record the model owns.
    shown_ = nullptr;
    PopupSteps::SetEnabled(gSongChartsRoot, false);
    // The base class version is named explicitly, because a plain Close would call this class's
    // override and run the rewards and hide sequence again.
    UIController::Close();
    UIController::FinishClose();
    Unload();
}

// Clears the built flag and the row views along with queueing the screen's removal, since the
// views refer to components of that screen. Build has to run again before the next opening.
void SongCharts::Unload() {
    Gantry::UIManager::GetInstance().QueueScreenRemoval(kScreen);
    SetBuilt(false);
    AdvanceOpeningGeneration();
    sequence_->Clear();
    running_ = false;
    rows_.clear();
    myRow_ = RowView{};
}

void SongCharts::PlaySound(int32_t id) {
    MainGameScreen* hub = PopupSteps::HubOf(*this);
    // Silent when there is no hub or it has no audio, so the climb can run without either.
    if (hub != nullptr && hub->GetSeams().audio != nullptr) hub->GetSeams().audio->PlaySound(id, -1);
}

}  // namespace Tunemoor
