/*
 * Runs the real model, rules server and UI over the built bundle, with recorders taking the place
 * of sound, effects, studio, links and dialogs. SetUp resets the process-wide singletons and wires
 * the model to the fixture; StartHub creates the hub and hands it to the model; FormBand then
 * takes the game through the starter choice to the idle phase. After that a test moves time with
 * Step and sends touches through the UI manager, and reads the outcome from the component tree or
 * the recorded calls. TearDown destroys the hub before the UI, model and server are reset.
 */
#include "ScreenHarness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>

#include "Source/Game/AnalyticsReporter.h"
#include "Source/Game/Rules/ScriptReply.h"
#include "Source/Game/Scene/MusicianTextures.h"
#include "Source/Game/Scene/SceneNode.h"
#include "Source/Game/Screens/Band/ContextualMenuOptions.h"
#include "Source/Game/Screens/Common/RequiredComponent.h"
#include "Source/Game/Screens/HubScreens.h"
#include "Source/Game/UI/ComponentButtonPush.h"
#include "Source/Game/UI/ComponentCappedSprite.h"
#include "Source/Game/UI/ControllerCalls.h"
#include "Source/Game/UI/GameComponents.h"
#include "Source/Game/UI/UISequence.h"
#include "config/Deployment.h"
#include "engine/core/Debug.h"
#include "engine/core/events/EventDispatcher.h"
#include "engine/core/io/FileSystem.h"
#include "engine/core/io/ZipFileSource.h"
#include "engine/core/text/HashName.h"
#include "engine/core/text/StringTable.h"
#include "engine/platform/events/Dialog_Linux.h"
#include "engine/platform/input/InputEvent.h"
#include "engine/platform/input/InputManager.h"
#include "engine/platform/input/Keyboard.h"
#include "engine/platform/os/PlatformHelpers.h"
#include "engine/render/RenderDevice.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/render/particlekit/PtcFormat.h"
#include "engine/render/particles/ParticleEffectManager.h"
#include "engine/services/ServiceManager.h"
#include "engine/ui/Component.h"
#include "engine/ui/UIManager.h"
#include "engine/ui/components/ComponentSprite.h"
#include "engine/ui/components/ComponentText.h"
#include "engine/ui/components/ComponentVisual.h"
#include "engine/ui/components/WidgetRegistration.h"

namespace Tunemoor::ScreenTesting {

// Static because the hooks that fill them are plain functions with no fixture to point at. SetUp
// empties them, so one test's entries do not reach the next.
std::vector<std::string> ScreenHarness::log;
std::vector<std::string> ScreenHarness::urls;
std::vector<std::string> ScreenHarness::dialogs;

namespace {

// A null text is still recorded, as an empty entry, so the number of entries matches the number of
// calls.
void LogSink(const char* text) {
    ScreenHarness::log.push_back(text != nullptr ? text : "");
}

// Reports success while opening nothing, so a test that follows a link stays inside the process.
bool RecordUrl(const char* url) {
    ScreenHarness::urls.push_back(url != nullptr ? url : "");
    return true;
}

// Answers at once with index 0, so no test waits on a dialog. Only the fact that one was shown is
// kept: the size of the list is the count, and its texts are not recorded.
int32_t AnswerFirstButton(const Gantry::Dialog&) {
    ScreenHarness::dialogs.push_back("dialog");
    return 0;
}

Gantry::InputEvent PointerEvent(uint32_t type, uint32_t code, float value) {
    Gantry::InputEvent e;
    e.type = type;
    e.code = code;
    e.value = value;
    return e;
}

}  // namespace

int RecordingAudio::CountSound(int32_t id) const {
    int n = 0;
    for (const SoundCall& s : sounds) n += s.id == id ? 1 : 0;
    return n;
}

// Indexing the map makes an empty slot on the first request, which is then filled; later requests
// for the same musician get the same node. The map keeps the owning pointer, so the returned one
// is good only while its entry stays.
SpriteNode* RecordingStudio::AddFigure(MusicianHandle* musician) {
    Gantry::SmartPtr<SpriteNode>& figure = figures[musician];
    if (!figure) figure = Gantry::SmartPtr<SpriteNode>(new SpriteNode());
    return figure.Get();
}

int RecordingStudio::CountAsked(const std::string& prefix) const {
    int n = 0;
    // Searching backwards from position 0 can match only at the very start, so this is a
    // starts-with test: "walk" counts "walk left" but not "catwalk". An empty prefix counts every
    // call.
    for (const std::string& call : asked) n += call.rfind(prefix, 0) == 0 ? 1 : 0;
    return n;
}

const std::set<std::string>& ShippedEffectNames() {
    // Read once per process, at the first call, so the bundle must be mounted by then. If reading
    // fails, the empty set is kept too: the failure is reported in the first test that asks, and
    // later lookups simply miss.
    static const std::set<std::string> names = [] {
        std::set<std::string> out;
        Gantry::File file(Gantry::ParticleEffectManager::kEffectsFile);
        Gantry::PtcFile effects;
        std::string why;
        // The parse runs only after the file has been read. When the read itself fails, the reason
        // in the message stays empty.
        if (!file.ReadAll() || !Gantry::ReadPtc(file.GetData(), file.GetSize(), &effects, &why)) {
            ADD_FAILURE() << "the bundle's effects file does not read: " << why;
            return out;
        }
        for (const Gantry::PtcEmitter& e : effects.emitters) out.insert(e.name);
        return out;
    }();
    return names;
}

// Compares the whole name, where CountAsked takes a prefix.
int RecordingEffects::Count(const std::string& what) const {
    int n = 0;
    for (const EffectCall& c : calls) n += c.what == what ? 1 : 0;
    return n;
}

void ScreenHarness::SetUp() {
    GameTesting::SaveFixture::SetUp();
    log.clear();
    urls.clear();
    dialogs.clear();
    // The hooks go in before the bundle, UI and model are set up, so what those steps log is
    // recorded as well.
    Gantry::SetDebugSink(&LogSink);
    Gantry::SetExternalUrlOpener(&RecordUrl);
    Gantry::Dialog_Linux::SetResponder(&AnswerFirstButton);

    // The built bundle, mounted as the game mounts it.
    auto* zip = new Gantry::ZipFileSource;
    // A failed assertion leaves SetUp at once, before the server and model are made, and
    // GoogleTest still calls TearDown. A derived set-up has to look for the failure itself before
    // it goes on.
    ASSERT_TRUE(zip->OpenArchive(TUNEMOOR_SCREENS_BUNDLE "/DataIOS.zip", "DataIOS/",
                                 Config::Get("ARCHIVE_PASSWORD").c_str()));
    Gantry::FileSystem::GetInstance().AddSource(zip, Gantry::HashName("data"), 6);

    // Singletons and caches a screen test may have left behind.
    EventBus::GetInstance()->ResetForTests();
    // Has to stay ahead of the OnMainMenu subscription at the end of SetUp, which a later reset
    // would drop.
    Gantry::EventDispatcher::ResetForTests();
    AnalyticsReporter::ResetForTests();
    UISequenceRegistry::GetInstance().ClearAll();
    MainGameScreen::ResetFrameCounterForTests();
    ResetMissingComponentPathsForTests();
    ResetControllerCallsForTests();

    // The UI on "~iPhone", with the engine's and the game's component types.
    Gantry::UIManager& ui = Gantry::UIManager::GetInstance();
    ui.ResetForTests();
    Gantry::RenderDevice::GetInstance().SetViewSize(960, 640);
    Gantry::RegisterWidgetComponents();
    Gantry::UISettings settings;
    settings.projectFolder = "xml/ui";
    settings.baseSku = "~iPhone";
    // The view, the SKU, the design size and the screen size all say 960 by 640, so layout units
    // and screen pixels agree. MovePointerTo divides by the same two numbers; change them
    // together.
    settings.skus["~iPhone"] = Gantry::SkuEntry{"~iPhone", "~iPhone", 960, 640};
    settings.useSpriteBatch = 0;
    settings.loadDefaultTextures = 0;
    settings.designWidth = 960;
    settings.designHeight = 640;
    ui.Init(settings, "~iPhone");
    ui.SetScreenSize(960.0f, 640.0f);
    RegisterGameComponents();
    // Pointer events carry fractions of the screen, not pixels: x 480 is sent as 0.5.
    Gantry::InputManager::GetInstance().SetPointerRange(0.0f, 0.0f, 1.0f, 1.0f);

    // The model over the real rules back end, saving into the temporary folder.
    LocalScriptServer::ResetForTests();
    server = LocalScriptServer::GetInstance();
    server->SetServices(RulesServices());
    server->Initialise();
    // A fixed seed makes the draws from rand() repeat from run to run. It is set just before the
    // model is created, so extra draws added after this point shift those that follow.
    std::srand(41);
    BandModel::ResetForTests();
    model = BandModel::GetInstance();
    BandModelSeams seams;
    // The fixture's own hints object stands in until PlugHintController puts the real controller
    // in its place.
    seams.hints = &hints;
    model->SetSeams(seams);
    // The observer, like the subscription below, holds a pointer to this fixture. TearDown resets
    // the model and the dispatcher, so neither can call a fixture that is gone.
    model->SetScriptObserver(BandModel::ScriptObserver(this, &ScreenHarness::OnScript));
    leaderboard.SetEnabled(true);
    // Registered by address and owned by the fixture; the service manager is reset in TearDown
    // before the fixture's members die.
    Gantry::ServiceManager::GetInstance().RegisterService<Gantry::ILeaderboardService>(&leaderboard);
    Gantry::EventDispatcher::GetInstance().Subscribe("OnMainMenu", this, &ScreenHarness::OnNamedEvent);
}

void ScreenHarness::TearDown() {
    // The sprite frames and the musicians' textures go together: a test
    // that empties the frame cache left the musicians marked as loaded, and
    // every later test in the process drew them with no frames.
    Gantry::SpriteFrameCache::GetInstance().Clear();
    MusicianTextures::ResetForTests();
    HintController::ResetForTests();
    ContextualMenu::DestroyInstance();
    // Destroyed while the UI manager, model and server still stand. The model's seams keep a raw
    // pointer to the hub until the model is reset below, so nothing in between may step the model.
    hub.reset();
    Gantry::UIManager::GetInstance().ResetForTests();
    UISequenceRegistry::GetInstance().ClearAll();
    Gantry::ServiceManager::ResetForTests();
    Gantry::EventDispatcher::ResetForTests();
    BandModel::ResetForTests();
    LocalScriptServer::ResetForTests();
    EventBus::GetInstance()->ResetForTests();
    ResetControllerCallsForTests();
    // The hooks are taken out last, so text logged during the resets above still lands in the log.
    Gantry::Dialog_Linux::SetResponder(nullptr);
    Gantry::SetExternalUrlOpener(nullptr);
    Gantry::SetDebugSink(nullptr);
    GameTesting::SaveFixture::TearDown();
}

// One frame in a fixed order: the clock first, so code that asks for the time sees the new one,
// then the model, delayed events, sequences and the hub, and the UI last, so components update
// after the logic that changes them. Without a hub the rest still runs, which lets a test use the
// model alone. Scene actions are not stepped here.
void ScreenHarness::Step(float dt) {
    clock.AdvanceSeconds(dt);
    model->Tick(dt);
    EventBus::GetInstance()->UpdateDelayed(dt);
    UISequenceRegistry::GetInstance().UpdateAll(dt);
    if (hub) {
        hub->Update(dt);
        hub->GetWidgets().FollowSliderWithCamera();
    }
    Gantry::UIManager::GetInstance().Update(dt);
}

void ScreenHarness::StepFrames(int frames) {
    for (int i = 0; i < frames; ++i) Step();
}

// Looks before it steps, so an animation that has not started yet, or a path that finds no
// component, counts as ended at once. A caller that has just triggered an animation may need one
// Step first.
bool ScreenHarness::StepUntilAnimationEnded(const std::string& path, const char* animation) {
    for (int i = 0; i < kStepCap; ++i) {
        if (!IsPlaying(path, animation)) return true;
        Step();
    }
    ADD_FAILURE() << path << " still plays " << animation << " after " << kStepCap << " steps";
    return false;
}

// An already closed controller returns true with no time passed. The pointer is read again after
// each step, so the controller must outlive the wait.
bool ScreenHarness::StepUntilClosed(UIController* controller) {
    for (int i = 0; i < kStepCap; ++i) {
        if (!controller->IsOpen()) return true;
        Step();
    }
    ADD_FAILURE() << "still open after " << kStepCap << " steps";
    return false;
}

namespace {

// The two axes travel as separate events, each scaled to a fraction: the point (480, 160) becomes
// 0.5 across and 0.25 down.
void MovePointerTo(Gantry::UIManager& ui, const Gantry::Vector2& p) {
    ui.HandleInputEvent(
        PointerEvent(Gantry::kInputAxis | Gantry::kInputMoved, Gantry::kInputMouseAxisX, p.x / 960.0f));
    ui.HandleInputEvent(
        PointerEvent(Gantry::kInputAxis | Gantry::kInputMoved, Gantry::kInputMouseAxisY, p.y / 640.0f));
}

// A touch down at the component's centre, then up, moved by delta first
// when one is given; true when the touch-down reached the component or
// either was handled. A push button without "holdsInput" handles nothing,
// yet a touch that reaches it pushes it.
bool TouchComponent(Gantry::Component* component, const std::string& path, const Gantry::Vector2* delta,
                    const std::function<void()>& whileHeld = {}) {
    // The cast of a null component gives null, so a wrong path and a component with nothing to
    // draw fail in the same way.
    auto* visual = dynamic_cast<Gantry::ComponentVisual*>(component);
    if (visual == nullptr) {
        ADD_FAILURE() << "nothing to press at " << path;
        return false;
    }
    Gantry::UIManager& ui = Gantry::UIManager::GetInstance();
    // An update of zero seconds lets the tree settle without moving time on, before the bounds are
    // read. The centre is worked out in local units and then converted: bounds of 0 to 200 by 0 to
    // 60 give (100, 30), which LocalToWorld places on the screen.
    ui.Update(0.0f);
    const Gantry::UIRect bounds = visual->GetLocalBounds();
    const Gantry::Vector2 centre =
        visual->LocalToWorld(Gantry::Vector2{(bounds.x0 + bounds.x1) * 0.5f, (bounds.y0 + bounds.y1) * 0.5f});
    ui.BeginInput();
    MovePointerTo(ui, centre);
    const bool down = ui.HandleInputEvent(
        PointerEvent(Gantry::kInputButton | Gantry::kInputPressed, Gantry::kInputMouseButton1, 1.0f));
    // Read between the touch-down and the release, while the pressed state still tells whether the
    // touch arrived.
    const bool reached = visual->IsPressed();
    ui.EndInput();
    ui.BeginInput();
    if (delta != nullptr) MovePointerTo(ui, Gantry::Vector2{centre.x + delta->x, centre.y + delta->y});
    // The callback may run a whole Step, with a UI update of its own, so the input frame is closed
    // around it and a new one opened for the release.
    if (whileHeld) {
        ui.EndInput();
        whileHeld();
        ui.BeginInput();
    }
    const bool up = ui.HandleInputEvent(
        PointerEvent(Gantry::kInputButton | Gantry::kInputReleased, Gantry::kInputMouseButton1, 0.0f));
    ui.EndInput();
    // True says that the touch got somewhere, not that the button's action ran; a test should
    // check the effect as well.
    return reached || down || up;
}

}  // namespace

// The move and the release share one input frame, so no game step sees the pointer at its new
// place while it is held.
bool ScreenHarness::PressAndRelease(const std::string& path, const Gantry::Vector2& delta) {
    return TouchComponent(Find(path), path, &delta);
}

// Runs one Step with the pointer moved and still down, so code that follows a drag in its update
// gets a frame to do so before the release.
bool ScreenHarness::DragAndRelease(const std::string& path, const Gantry::Vector2& delta) {
    return TouchComponent(Find(path), path, &delta, [this] { Step(); });
}

// With no delta the pointer stays at the centre and the release lands where the touch began.
bool ScreenHarness::Press(const std::string& path) {
    return TouchComponent(Find(path), path, nullptr);
}

void ScreenHarness::TypeText(const std::string& text) {
    Gantry::UIManager& ui = Gantry::UIManager::GetInstance();
    ui.BeginInput();
    for (char c : text) {
        // Each byte is sent as a press with no release. The cast to an unsigned byte matters where
        // char is signed: the byte 0xE9 goes out as 233, while a direct widening would give
        // 4294967273.
        Gantry::InputEvent e =
            PointerEvent(Gantry::kInputButton | Gantry::kInputPressed, static_cast<uint8_t>(c), 1.0f);
        ui.HandleInputEvent(e);
    }
    ui.EndInput();
}

MainGameScreen& ScreenHarness::StartHub() {
    return StartHub(GetHubChildMakers());
}

// The makers decide what each child of the hub is, so a test can swap in its own. The seams hold
// addresses of the fixture's recorders, which therefore have to outlive the hub.
MainGameScreen& ScreenHarness::StartHub(const std::array<HubChildMaker, kHubChildCount>& makers) {
    ScreenSeams seams;
    seams.audio = &audio;
    seams.effects = &effects;
    seams.studio = &studio;
    hub = std::make_unique<MainGameScreen>(seams, makers);
    // The seams are read, changed in one field and written back, which keeps the hints set
    // earlier. The model learns of the hub before the hub builds and opens, since either may make
    // the model call it.
    BandModelSeams modelSeams = model->GetSeams();
    modelSeams.hub = hub.get();
    model->SetSeams(modelSeams);
    hub->EnsureBuilt();
    hub->OnOpened();
    return *hub;
}

bool ScreenHarness::StartHubWithBand() {
    StartHub();
    // The start screen is closed first, so it does not stand over the hub while the band is
    // formed.
    hub->GetChild(HubChild::Start)->Close();
    return FormBandAndWaitForHud();
}

// Takes a song from creation to release through the model's own calls, passing empty completions
// because the caller only wants the end state. It needs a started model, and returns whatever the
// model then holds as its current song.
SongRecord* ScreenHarness::ReleaseSongThroughScripts(const std::string& name) {
    model->AddSong(BandModel::SongCompletion());
    // Uses the first style the model offers, or an empty one when it offers none.
    const std::string style = model->GetLyricalStyles().empty() ? "" : model->GetLyricalStyles().front().name;
    model->SetSongSettings(name, "Self publish", "Rock", style, BandModel::SongCompletion());
    // The writing is filled in directly on the server instead of being played: slot 0 gets the
    // first band member, or null for an empty band, and 60 points, all of them lyrics, so the
    // total and its one part agree.
    PhaseSlot& writer = server->GetSongWork().slots[0];
    writer.musician = server->GetPlayer().band.empty() ? nullptr : server->GetPlayer().band[0];
    writer.total = writer.lyrics = 60.0f;
    model->CompleteSongPost(BandModel::SongCompletion());
    model->ReleaseSong(BandModel::SongCompletion());
    // Puts the phase back to idle by hand, so a test can go on from the same phase FormBand
    // leaves.
    model->SetPhase(kPhaseIdle);
    return model->GetCurrentSong();
}

bool ScreenHarness::FormBandAndWaitForHud() {
    FormBand();
    // One step gives the hub a frame to start the slide-in. Without it the wait could find nothing
    // playing and return before the controls had moved.
    Step();
    return StepUntilAnimationEnded(".mainscreen@GameControls", "slideIn");
}

// Returns void because the fatal assertions need it. Works with or without a hub: the phase is
// moved on by closing the hub's login screen if that is open, and by hand otherwise.
void ScreenHarness::FormBand() {
    model->BeginPlay();
    const auto& starters = model->GetStarterCandidates();
    ASSERT_GE(starters.size(), 4u);
    // Builds a JSON object with the keys name1 to name4, numbered from 1 while the loop counts
    // from 0, and a comma before each entry but the first.
    std::string args = "{";
    for (size_t i = 0; i < 4; ++i)
        args += (i ? "," : "") + std::string("\"name") + std::to_string(i + 1) + "\":\"" + starters[i]->name +
                "\"";
    args += "}\n";
    // Goes straight to the server with an empty reply target, so no reply handler moves the game
    // on; the phase changes below do that.
    ASSERT_TRUE(server->RunScript("choose_starter_band", args.c_str(), ScriptReplyTarget()));
    // The starter choice opened on the hub finishes the forming phase as it closes.
    UIController* login = hub ? hub->GetChild(HubChild::Login) : nullptr;
    if (login != nullptr && login->IsOpen())
        login->Close();
    else
        model->SetPhase(kPhaseAdvance);
    // The hub finishes the band-formed phase itself as it shows the counters.
    if (model->GetPhase() == kPhaseBandFormed) model->SetPhase(kPhaseAdvance);
    // Both ways through the phases must meet here; a stop in another phase ends the set-up before
    // the studio is marked as set up.
    ASSERT_EQ(model->GetPhase(), static_cast<uint32_t>(kPhaseIdle));
    model->PollEnergy();
    model->SetStudioSetUp(true);
}

Gantry::Component* ScreenHarness::Find(const std::string& path) const {
    return Gantry::UIManager::GetInstance().FindComponent(path.c_str());
}

bool ScreenHarness::IsPlaying(const std::string& path, const char* animation) const {
    Gantry::Component* c = Find(path);
    return c != nullptr && c->IsAnimationPlaying(animation, true);
}

// A component that is not found reads as disabled, just as it reads as not playing above and as
// empty text below. Where false is the expected answer, make sure that the path exists.
bool ScreenHarness::IsEnabled(const std::string& path) const {
    Gantry::Component* c = Find(path);
    return c != nullptr && c->IsEnabled();
}

// Reads the raw text property. The label checks below ask for the display text instead, so the two
// can differ for the same component.
std::string ScreenHarness::Text(const std::string& path) const {
    Gantry::Component* c = Find(path);
    auto* text = c != nullptr ? c->FindProperty<Gantry::AsciiString>("text") : nullptr;
    return text != nullptr ? std::string(text->GetValue().CStr()) : std::string();
}

// Walks the drawn components under the path and expects a readable text inside each push button
// that has a face. The result is the number of buttons checked; it is 0 for a missing or hidden
// root, so a caller should expect more than that.
int ScreenHarness::ExpectShownButtonsLabelled(const std::string& path) const {
    auto drawn = [](Gantry::Component* c) {
        return c != nullptr && c->IsActive() && c->GetWorldColour().a > 0;
    };
    // A button counts as having a face when it has a sprite frame itself or a direct, enabled
    // capped sprite child with one. Buttons without a face are skipped, as they show the player
    // nothing that needs a label.
    auto hasFace = [](ComponentButtonPush* button) {
        if (button->GetSpriteFrameName().Length() > 0) return true;
        for (Gantry::Component* child = button->GetFirstChild(); child != nullptr;
             child = child->GetNextSibling())
            if (auto* face = dynamic_cast<ComponentCappedSprite*>(child);
                face != nullptr && face->IsEnabled() && face->GetSpriteFrameName().Length() > 0)
                return true;
        return false;
    };
    int checked = 0;
    // Searches depth first and stops at the first fit. It is a std::function because a plain
    // lambda cannot call itself by name.
    std::function<bool(Gantry::Component*, const Gantry::UIRect&)> labelIn = [&](Gantry::Component* c,
                                                                                 const Gantry::UIRect& box) {
        for (Gantry::Component* child = c->GetFirstChild(); child != nullptr;
             child = child->GetNextSibling()) {
            if (!drawn(child)) continue;
            if (auto* text = dynamic_cast<Gantry::ComponentText*>(child)) {
                const std::string shown = text->GetDisplayText().CStr();
                const Gantry::UIRect r = text->GetWorldBounds();
                // A text that holds ".png" is taken for an image name, not a label. One unit of
                // overhang is allowed on each side: a button from 100 to 300 accepts a text from
                // 99 to 301.
                if (!shown.empty() && shown.find(".png") == std::string::npos && r.x0 >= box.x0 - 1 &&
                    r.x1 <= box.x1 + 1 && r.y0 >= box.y0 - 1 && r.y1 <= box.y1 + 1)
                    return true;
            }
            if (labelIn(child, box)) return true;
        }
        return false;
    };
    std::function<void(Gantry::Component*)> visit = [&](Gantry::Component* c) {
        // An undrawn component ends the walk for its whole branch, so buttons on hidden panels are
        // neither checked nor counted.
        if (!drawn(c)) return;
        if (auto* button = dynamic_cast<ComponentButtonPush*>(c); button != nullptr && hasFace(button)) {
            ++checked;
            EXPECT_TRUE(labelIn(button, button->GetWorldBounds()))
                << button->GetPath().CStr() << " (" << button->GetSpriteFrameName().CStr()
                << ") carries no label";
        }
        for (Gantry::Component* child = c->GetFirstChild(); child != nullptr; child = child->GetNextSibling())
            visit(child);
    };
    visit(Find(path));
    return checked;
}

// Compares the area the laid-out lines really cover with the text's own box, and with the
// enclosing button if there is one. The room is the margin the lines must keep from the button's
// left and right edges; up and down only the slack applies. Returns the number of texts checked.
int ScreenHarness::ExpectTextsInsideTheirBoxes(const std::string& path, float room) const {
    constexpr float kSlack = 1.0f;
    auto drawn = [](Gantry::Component* c) {
        return c != nullptr && c->IsActive() && c->GetWorldColour().a > 0;
    };
    auto describe = [](const Gantry::UIRect& r) {
        char out[80];
        std::snprintf(out, sizeof out, "(%.0f,%.0f)-(%.0f,%.0f)", r.x0, r.y0, r.x1, r.y1);
        return std::string(out);
    };
    int checked = 0;
    std::function<void(Gantry::Component*, Gantry::Component*)> visit = [&](Gantry::Component* c,
                                                                            Gantry::Component* button) {
        if (!drawn(c)) return;
        // The nearest enclosing button is passed down by value, so a nested button replaces it for
        // its own branch only.
        if (dynamic_cast<ComponentButtonPush*>(c) != nullptr) button = c;
        auto* text = dynamic_cast<Gantry::ComponentText*>(c);
        Gantry::ITextBlock* block = text != nullptr ? text->GetTextBlock() : nullptr;
        const std::string shown = text != nullptr ? text->GetDisplayText().CStr() : std::string();
        // Leaves out texts with no lines laid out or nothing to draw, since their bounds would say
        // nothing.
        if (block != nullptr && block->GetLineCount() > 0 && !shown.empty() && text->IsDrawable()) {
            ++checked;
            const Gantry::Matrix4 world = text->GetWorldTransform();
            const Gantry::UIRect lines = text->GetTextBounds();
            float a[4], b[4];
            // Two opposite corners are enough under moves, scales and flips; the minimum and
            // maximum below put them back in order when a flip swaps them.
            Gantry::Matrix4::TransformPoint(lines.x0, lines.y0, 0.0f, world.m, a);
            Gantry::Matrix4::TransformPoint(lines.x1, lines.y1, 0.0f, world.m, b);
            // The outline is drawn around the lines' ink.
            const auto* outline = text->FindProperty<float>("strokeSize");
            // A missing or negative stroke size counts as no outline.
            const float stroke = outline != nullptr ? std::max(0.0f, outline->GetValue()) : 0.0f;
            // Lines from 10 to 90 with a stroke of 2 give ink from 8 to 92. A box from 10 to 90
            // allows only 9 to 91, so that text fails even though its lines alone would fit.
            const Gantry::UIRect ink{std::min(a[0], b[0]) - stroke, std::min(a[1], b[1]) - stroke,
                                     std::max(a[0], b[0]) + stroke, std::max(a[1], b[1]) + stroke};
            const Gantry::UIRect box = text->GetWorldBounds();
            EXPECT_TRUE(ink.x0 >= box.x0 - kSlack && ink.x1 <= box.x1 + kSlack && ink.y0 >= box.y0 - kSlack &&
                        ink.y1 <= box.y1 + kSlack)
                << c->GetPath().CStr() << " \"" << shown << "\": its lines " << describe(ink)
                << " leave its box " << describe(box);
            if (button != nullptr) {
                const Gantry::UIRect face = button->GetWorldBounds();
                // With a button from 100 to 300 and a room of 10, the ink has to lie between 110
                // and 290.
                EXPECT_TRUE(ink.x0 >= face.x0 + room && ink.x1 <= face.x1 - room &&
                            ink.y0 >= face.y0 - kSlack && ink.y1 <= face.y1 + kSlack)
                    << c->GetPath().CStr() << " \"" << shown << "\": its lines " << describe(ink)
                    << " reach the edges of its button " << describe(face);
            }
        }
        for (Gantry::Component* child = c->GetFirstChild(); child != nullptr; child = child->GetNextSibling())
            visit(child, button);
    };
    visit(Find(path), nullptr);
    return checked;
}

int ScreenHarness::CountScript(const std::string& script) const {
    int n = 0;
    for (const ScriptCall& c : scripts) n += c.script == script ? 1 : 0;
    return n;
}

int ScreenHarness::CountPosted(const std::string& name) const {
    int n = 0;
    for (const std::string& p : posted) n += p == name ? 1 : 0;
    return n;
}

// ---- the hint controller and the game's texts ----

HintController& ScreenHarness::PlugHintController() {
    HintController& hints = HintController::GetInstance();
    if (hub) {
        hints.SetHub(hub.get());
        // Hands the hub a null contextual menu along with the hints. A test that wants both should
        // call this first and PlugContextualMenu with hints afterwards.
        hub->SetUnownedControllers(nullptr, &hints);
    }
    BandModelSeams modelSeams = model->GetSeams();
    modelSeams.hints = &hints;
    model->SetSeams(modelSeams);
    // The server keeps its own set of services, apart from the model's seams, so the controller
    // has to be put into both.
    RulesServices rules = server->GetServices();
    rules.hints = &hints;
    server->SetServices(rules);
    // Prebuilt only once the hub, model and server all know the controller.
    if (hub) hub->PrebuildScreen(0);
    return hints;
}

// ---- the contextual menu ----

ContextualMenu& ScreenHarness::PlugContextualMenu(IContextualMenuStudio* menuStudio, bool withHints) {
    // The qualified name reaches the free function; unqualified, the call would find this member
    // instead.
    ContextualMenu& menu = Tunemoor::PlugContextualMenu(hub.get(), menuStudio);
    if (hub) hub->SetUnownedControllers(&menu, withHints ? &HintController::GetInstance() : nullptr);
    return menu;
}

void ScreenHarness::UseTranslations() {
    Gantry::UIManager& ui = Gantry::UIManager::GetInstance();
    // The table is loaded only if it is not there yet, so a test may call this more than once.
    if (ui.FindStringTable("translations") == nullptr) {
        auto* table = new Gantry::StringTable();
        ASSERT_TRUE(table->LoadHeader("stringtables/translations_header.str"));
        ASSERT_TRUE(table->LoadLanguage("stringtables/translations_english_us.str"));
        ui.AddStringTable("translations", table, true);
    }
    // The screens' texts read the default table, as the game's do.
    if (ui.GetDefaultStringTable() == nullptr) ui.SetDefaultStringTable(ui.FindStringTable("translations"));
    BandModelSeams modelSeams = model->GetSeams();
    modelSeams.texts = &bundleTexts_;
    model->SetSeams(modelSeams);
}

// Looks up the key, then its text. If the table, the key or the text is missing, the key comes
// back with a star in front, "*shop_title" for "shop_title", so a gap shows in the screen's text
// instead of passing as empty.
std::string ScreenHarness::BundleTexts::Translate(const std::string& key) {
    Gantry::StringTable* table = Gantry::UIManager::GetInstance().FindStringTable("translations");
    const Gantry::StringTable::KeyEntry* entry = table != nullptr ? table->Find(key.c_str()) : nullptr;
    const Gantry::StringTable::TextEntry* text = entry != nullptr ? table->GetText(entry) : nullptr;
    return text != nullptr && text->text != nullptr ? std::string(text->text) : "*" + key;
}

// ---- touch diagnosis ----

std::string ScreenHarness::ExplainTouch(const std::string& path) const {
    auto* visual = dynamic_cast<Gantry::ComponentVisual*>(Find(path));
    if (visual == nullptr) return "no visual component at " + path;
    Gantry::UIManager& ui = Gantry::UIManager::GetInstance();
    const Gantry::UIRect bounds = visual->GetLocalBounds();
    // The same point TouchComponent presses, so the report describes the touch that failed.
    const Gantry::Vector2 centre =
        visual->LocalToWorld(Gantry::Vector2{(bounds.x0 + bounds.x1) * 0.5f, (bounds.y0 + bounds.y1) * 0.5f});
    std::string out = path + " at (" + std::to_string(centre.x) + ", " + std::to_string(centre.y) + ")";
    // Each check adds words only when it refuses the touch; a first line with nothing after the
    // position means that none of these three did.
    out += visual->HitTest(centre) ? "" : " misses its own hit test";
    out += visual->IsInputEligible() ? "" : " not eligible";
    out += visual->BarredByModalLayer() ? " barred by modal layer " + std::to_string(ui.GetModalLayer()) : "";
    // Climbs through the parents, as a parent that is inactive or has its input turned off can
    // keep a touch from its children. The root, which has no parent, is not reported.
    for (Gantry::Component* c = visual; c != nullptr; c = c->GetParent()) {
        auto* input = c->FindProperty<bool>("inputEnabled");
        const bool refuses = !c->IsActive() || (input != nullptr && !input->GetValue());
        if (refuses && c->GetParent() != nullptr)
            out += "\n  refuses: " + std::string(c->GetPath().CStr()) + (c->IsActive() ? "" : " (inactive)");
    }
    std::vector<Gantry::Component*> hits;
    if (ui.GetRoot() != nullptr) ui.GetRoot()->CollectTouchTargets(centre, hits);
    // Lists what lies under the point, last collected first, to show which other component may
    // have taken the touch.
    for (auto it = hits.rbegin(); it != hits.rend(); ++it)
        out += "\n  hit: " + std::string((*it)->GetPath().CStr()) + " layer " +
               std::to_string((*it)->GetEffectiveLayer()) + ((*it)->AcceptsTouch() ? " takes touches" : "");
    return out;
}

// True when a single quad in the panel, with an alpha of 240 or more, covers the element's whole
// box. Two quads that cover half each do not count, and unlike the text checks there is no slack.
// A missing element or panel gives false.
bool StandsOnOpaquePanel(const std::string& element, const std::string& panel) {
    Gantry::UIManager& ui = Gantry::UIManager::GetInstance();
    Gantry::Component* shown = ui.FindComponent(element.c_str());
    Gantry::Component* root = ui.FindComponent(panel.c_str());
    if (shown == nullptr || root == nullptr) return false;
    const Gantry::UIRect box = shown->GetWorldBounds();
    std::function<bool(Gantry::Component*)> covered = [&](Gantry::Component* c) {
        // A disabled component rules out its whole branch.
        if (!c->IsEnabled()) return false;
        if (dynamic_cast<Gantry::ComponentQuad*>(c) != nullptr && c->GetWorldColour().a >= 240) {
            const Gantry::UIRect q = c->GetWorldBounds();
            if (q.x0 <= box.x0 && q.y0 <= box.y0 && q.x1 >= box.x1 && q.y1 >= box.y1) return true;
        }
        // The element itself is passed over with all its children, so its own background cannot
        // count as the panel behind it.
        for (Gantry::Component* child = c->GetFirstChild(); child != nullptr; child = child->GetNextSibling())
            if (child != shown && covered(child)) return true;
        return false;
    };
    return covered(root);
}

}  // namespace Tunemoor::ScreenTesting
