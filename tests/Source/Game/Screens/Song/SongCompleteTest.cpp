// The song results over the real hub and back end: a song from the settings
// to its results, the line-up, the match bonus, the match hints, naming and
// Next, sharing, and the "Custom" commands of its reveals.
#include <gtest/gtest.h>

#include <optional>

#include "RelayingCustomCommand.h"
#include "Source/Game/Model/BandPhases.h"
#include "Source/Game/Model/MusicianHandle.h"
#include "Source/Game/Rules/LocalScriptServer.h"
#include "Source/Game/Scene/Action.h"
#include "Source/Game/Screens/HubScreens.h"
#include "Source/Game/Screens/Song/SongComplete.h"
#include "Source/Game/Screens/Song/SongSettings.h"
#include "Source/Game/UI/ComponentRollingText.h"
#include "Source/Game/UI/CustomCommandRelay.h"
#include "engine/ui/Component.h"
#include "engine/ui/UIManager.h"
#include "engine/ui/components/ComponentTextInput.h"
#include "engine/ui/components/ComponentTexture.h"
#include "tests/Source/Game/FakeLoginProvider.h"
#include "tests/Source/Game/Screens/Common/ScreenHarness.h"

namespace Tunemoor::ScreenTesting {

namespace {

constexpr const char* kSongCompletePanel = ".SongComplete.CenterAnchor@FloatingContainer";

std::string At(const char* suffix) {
    return std::string(kSongCompletePanel) + suffix;
}

struct SharedPost {
    std::string network;
    const SongRecord* song;
    std::optional<std::string> name;  // nullopt: the song's own name
    bool operator==(const SharedPost&) const = default;
};

class RecordingSharing : public IScreenSharing {
public:
    void PostToFacebook(const SongRecord* song, const char* name) override { Record("facebook", song, name); }
    void PostToTwitter(const SongRecord* song, const char* name) override { Record("twitter", song, name); }
    std::vector<SharedPost> posts;

private:
    void Record(const char* network, const SongRecord* song, const char* name) {
        posts.push_back({network, song, name != nullptr ? std::optional<std::string>(name) : std::nullopt});
    }
};

class SongCompleteTest : public ScreenHarness {
protected:
    void SetUp() override {
        ScreenHarness::SetUp();
        RelayingCustomCommand::Register();
        ASSERT_TRUE(StartHubWithBand());
        server->SetStat("tutorial", 13);
        model->RequestContentLists(BandModel::ListsCompletion());
        ASSERT_FALSE(model->GetGenres().empty());
        for (MusicianHandle* m : model->GetBand()) m->GetRecord()->energy = 7.0f;
        for (const char* name : {"genreLyricsPerfectFirstTime", "genreLyricsBad", "genreLyricsBadRepeated",
                                 "genreLyricsAverageRepeated", "genreLyricsPerfectRepeated", "LookCharts"})
            Listen(name);
        song.genre = "Rock";
        song.style = "Love";
        song.chartType = 'N';
        // Next names the model's song in the making, as after a recording.
        model->AddSong(BandModel::SongCompletion());
        ASSERT_NE(model->GetCurrentSong(), nullptr);
        model->SetPhase(kPhaseIdle);
    }

    SongComplete* Screen() { return dynamic_cast<SongComplete*>(hub->GetChild(HubChild::SongComplete)); }
    // What the keyboard leaves in the name entry.
    void Type(const std::string& text) {
        auto* entry = dynamic_cast<Gantry::ComponentTextInput*>(Find(At("@NameSongTextInput")));
        ASSERT_NE(entry, nullptr);
        entry->SetTypedText(text);
    }
    MusicianHandle* Member(size_t i) { return model->GetBand()[i]; }

    // Opens the results on the test's song and runs the reveal until Next shows.
    void OpenOn(SongRecord& s) {
        Screen()->SetSong(&s);
        hub->OpenChild(Screen());
        ASSERT_TRUE(Screen()->IsOpen());
        for (int i = 0; i < kStepCap && !IsEnabled(At("@NextButton")); ++i) Step(0.05f);
        ASSERT_TRUE(IsEnabled(At("@NextButton")));
        StepFrames(80);  // the last shakes and rolls
    }
    void CloseNow() {
        Screen()->Close();
        ASSERT_TRUE(StepUntilClosed(Screen()));
        if (hub->GetChild(HubChild::SongCharts)->IsOpen()) hub->GetChild(HubChild::SongCharts)->Close();
    }

    std::string Frame(const std::string& path) const {
        Gantry::Component* c = Find(path);
        auto* p = c != nullptr ? c->FindProperty<Gantry::AsciiString>("SpriteFrameName") : nullptr;
        return p != nullptr ? std::string(p->GetValue().CStr()) : std::string();
    }
    double Shown(const char* attribute) {
        auto* text = dynamic_cast<ComponentRollingText*>(Find(At("@AttributeLabels.") + attribute + "@Text"));
        return text != nullptr ? text->GetTargetValue() : -1.0;
    }

    // The share buttons pop in through scene actions, which the harness
    // does not step.
    void PopInShareButtons() {
        for (int i = 0; i < 90; ++i) ActionManager::GetInstance().Update(kFrame);
    }

    SongRecord song;
};

// One song over the real back end, from the record button to its results
// and on to the charts.
TEST_F(SongCompleteTest, ARecordedSongShowsItsResultsAndNextNamesIt) {
    Press(".mainscreen@GameControls.RecordSongButtonSlot.Slider.RecordButton");
    auto* settings = dynamic_cast<SongSettings*>(hub->GetChild(HubChild::SongSettings));
    ASSERT_TRUE(settings->IsOpen());
    settings->OnNextPressed();
    ASSERT_TRUE(StepUntilClosed(settings));
    for (int i = 0; i < kStepCap && !Screen()->IsOpen(); ++i) {
        UIController* assign = hub->GetChild(HubChild::AssignMusicians);
        if (assign->IsOpen()) assign->Close();
        Step(model->GetPhase() == kPhasePolishingDone ? kFrame : 0.5f);
    }
    ASSERT_TRUE(Screen()->IsOpen());
    SongRecord* recorded = model->GetCurrentSong();
    EXPECT_EQ(Text(At("@Clipper@MatchText")), "*" + recorded->genre + " + *" + recorded->style + " =");
    EXPECT_EQ(Frame(At("@Clipper@MatchIcon2")), QualityFaceIcon(*recorded));
    audio.sounds.clear();
    for (int i = 0; i < kStepCap && !IsEnabled(At("@NextButton")); ++i) Step(0.05f);
    // Each shown musician's reveal asked for its own sound, in turn.
    int revealed = 0;
    for (const char* slot : {"@Singer", "@Spare1", "@Spare2", "@Spare3", "@Spare4", "@Drummer"})
        revealed += Find(At(slot))->IsActive() ? 1 : 0;
    ASSERT_GT(revealed, 0);
    for (int i = 0; i < revealed; ++i)
        EXPECT_EQ(audio.CountSound(SongComplete::kSoundFirstMusoReveal + i), 1) << i;
    EXPECT_EQ(audio.CountSound(104), 1);
    EXPECT_EQ(audio.CountSound(109), 1);

    scripts.clear();
    Type("Blue Monday");
    Screen()->OnNextPressed();
    ASSERT_EQ(CountScript("set_song_name"), 1);
    EXPECT_NE(scripts.back().json.find("\"name\":\"Blue Monday\""), std::string::npos) << scripts.back().json;
    Step();
    EXPECT_TRUE(IsPlaying(".SongComplete", "slideOut"));
    ASSERT_TRUE(StepUntilClosed(Screen()));
    EXPECT_TRUE(hub->GetChild(HubChild::SongCharts)->IsOpen());
}

TEST_F(SongCompleteTest, TheLineUpGivesEachMemberOneSlotWithTheirBadges) {
    struct Case {
        const char* name;
        std::map<int32_t, int> roles;               // role flag -> band member
        std::map<std::string, std::string> badge1;  // slot -> badge frame, "" when off
        std::map<std::string, std::pair<bool, bool>> writerPolisher;
        std::vector<std::string> hidden;
    };
    const std::vector<Case> cases = {
        {"writer who polished and played nothing else",
         {{kRoleWrite, 0}, {kRolePolish, 0}, {kRoleGuitar, 1}, {kRoleDrums, 2}},
         {{"@Spare1", "badge_guitar.png"}, {"@Drummer", "badge_drums.png"}, {"@Spare2", ""}},
         {{"@Spare2", {true, true}}, {"@Spare1", {false, false}}},
         {"@Spare3", "@Spare4"}},
        {"singer who drums",
         {{kRoleWrite, 1}, {kRoleSinger, 0}, {kRoleDrums, 0}, {kRoleGuitar, 1}, {kRolePolish, 2}},
         {{"@Drummer", "badge_drums.png"}, {"@Spare1", "badge_guitar.png"}, {"@Spare2", ""}},
         {{"@Spare1", {true, false}}, {"@Spare2", {false, true}}},
         {"@Singer", "@Spare4"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        song.phaseExtra.clear();
        for (const auto& [role, member] : c.roles)
            song.phaseExtra[role] = Member(static_cast<size_t>(member))->id;
        OpenOn(song);
        for (const auto& [slot, frame] : c.badge1) {
            SCOPED_TRACE(slot);
            EXPECT_TRUE(IsEnabled(At(slot.c_str())));
            // Drawn, not only switched on: the line-up's own pose once hid every
            // slot; and clear of the points' rows.
            EXPECT_GT(Find(At(slot.c_str()) + ".Pose")->GetWorldColour().a, 0);
            const Gantry::UIRect r = Find(At(slot.c_str()))->GetWorldBounds();
            const Gantry::UIRect points = Find(At("@AttributeLabels"))->GetWorldBounds();
            EXPECT_FALSE(r.x0 < points.x1 && points.x0 < r.x1 && r.y0 < points.y1 && points.y0 < r.y1)
                << "the slot lies over the points";
            EXPECT_EQ(IsEnabled(At(slot.c_str()) + "@Badge1"), !frame.empty());
            if (!frame.empty()) {
                EXPECT_EQ(Frame(At(slot.c_str()) + "@Badge1.Icon"), frame);
            }
        }
        for (const auto& [slot, badges] : c.writerPolisher) {
            SCOPED_TRACE(slot);
            EXPECT_EQ(IsEnabled(At(slot.c_str()) + "@Badge2"), badges.first);
            EXPECT_EQ(IsEnabled(At(slot.c_str()) + "@Badge3"), badges.second);
            // The badges keep the screen file's places, whichever are shown.
            for (const auto& [badge, x] :
                 {std::pair{"@Badge1", 37.0f}, std::pair{"@Badge2", 5.0f}, std::pair{"@Badge3", 77.0f}}) {
                auto* at = Find(At(slot.c_str()) + badge)->FindProperty<Gantry::Vector3>("position");
                ASSERT_NE(at, nullptr);
                EXPECT_EQ(at->GetValue().x, x) << badge;
            }
        }
        for (const std::string& slot : c.hidden) EXPECT_FALSE(IsEnabled(At(slot.c_str()))) << slot;
        CloseNow();
    }
}

// The results say what they show: their title, the name of each of the
// five points, and a name field that prompts until a name is in it and
// keeps the name off its border. The prompt is never taken for the name.
TEST_F(SongCompleteTest, TheTitleNamesAndPromptSayWhatTheResultsShow) {
    UseTranslations();
    OpenOn(song);
    auto* title = dynamic_cast<Gantry::ComponentText*>(Find(At("@TitleRelease.Text")));
    ASSERT_NE(title, nullptr);
    EXPECT_TRUE(title->IsActive());
    EXPECT_GT(title->GetWorldColour().a, 0);
    EXPECT_EQ(std::string(title->GetDisplayText().CStr()), "SONG COMPLETE!");
    for (const char* skill : {"Lyrics", "Creativity", "Melody", "Rhythm", "Polish"}) {
        SCOPED_TRACE(skill);
        const std::string row = At("@AttributeLabels.") + skill;
        auto* name = dynamic_cast<Gantry::ComponentText*>(Find(row + ".Name"));
        Gantry::Component* points = Find(row + "@Text");
        ASSERT_TRUE(name != nullptr && points != nullptr);
        EXPECT_TRUE(name->IsActive());
        EXPECT_GT(name->GetWorldColour().a, 0);
        EXPECT_EQ(std::string(name->GetDisplayText().CStr()), skill);
        const Gantry::UIRect n = name->GetWorldBounds(), p = points->GetWorldBounds();
        EXPECT_LE(n.x1, p.x0) << "the name runs into its points";
        EXPECT_TRUE(n.y0 < p.y1 && p.y0 < n.y1) << "the name is not on its points' row";
    }

    auto* entry = dynamic_cast<Gantry::ComponentTextInput*>(Find(At("@NameSongTextInput")));
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(std::string(entry->GetDisplayText().CStr()), "NAME YOUR SONG");
    EXPECT_TRUE(entry->GetTypedText().empty());
    // A name in the field starts clear of its left border.
    Screen()->OnRandomPressed();
    ASSERT_FALSE(entry->GetTypedText().empty());
    StepFrames(2);
    EXPECT_GE(entry->GetTextOffset().x, 8.0f);
    // Emptied again, the field prompts, and Next names the song with nothing.
    entry->Clear();
    scripts.clear();
    Screen()->OnNextPressed();
    ASSERT_EQ(CountScript("set_song_name"), 1);
    for (const ScriptCall& call : scripts)
        if (call.script == "set_song_name")
            EXPECT_EQ(call.json.find("NAME YOUR SONG"), std::string::npos) << call.json;
    ASSERT_TRUE(StepUntilClosed(Screen()));
    CloseNow();
}

TEST_F(SongCompleteTest, TheMatchBonusRollsThePointsOnlyWithABoost) {
    const int32_t counters[5] = {3, 4, 5, 6, 7};
    for (int i = 0; i < 5; ++i) hub->GetCounters().SetSongAttribute(i, counters[i], false);
    const int32_t totals[5] = {30, 40, 50, 60, 70};
    std::copy(std::begin(totals), std::end(totals), song.attributeTotals);
    for (int32_t boost : {0, 1}) {
        SCOPED_TRACE(boost);
        song.attributeBoost = boost;
        audio.sounds.clear();
        OpenOn(song);
        const int32_t* expected = boost >= 1 ? totals : counters;
        EXPECT_EQ(Shown("Lyrics"), expected[0]);
        EXPECT_EQ(Shown("Polish"), expected[4]);
        EXPECT_EQ(audio.CountSound(165), boost);
        EXPECT_EQ(Frame(At("@ChartIcon")), "chart_icon_national.png");
        CloseNow();
    }
}

TEST_F(SongCompleteTest, MatchHintsByQualityAndRepeat) {
    struct Case {
        float quality;
        bool repeat;
        const char* hint;  // null: none
    };
    const Case cases[] = {
        {0.0f, false, "genreLyricsBad"},
        {0.0f, true, "genreLyricsBadRepeated"},
        {1.0f / 3.0f, false, nullptr},
        {1.0f / 3.0f, true, "genreLyricsAverageRepeated"},
        {2.0f / 3.0f, false, nullptr},
        {2.0f / 3.0f, true, "genreLyricsAverageRepeated"},
        {1.0f, true, "genreLyricsPerfectFirstTime"},
        // Only the first perfect match ever is told.
        {1.0f, false, nullptr},
        {1.0f, true, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.quality << (c.repeat ? " repeated" : " new"));
        song.genreStyleMatch = c.quality;
        song.repeat = c.repeat ? 1 : 0;
        posted.clear();
        OpenOn(song);
        EXPECT_EQ(posted, c.hint != nullptr ? std::vector<std::string>{c.hint} : std::vector<std::string>{});
        CloseNow();
    }
    EXPECT_NE(model->GetStat("tutorial2") & 0x800000, 0);
}

TEST_F(SongCompleteTest, RandomNamesAndTheLazyFingersAchievement) {
    struct Case {
        int randoms;
        bool typed;
        int32_t lazy;
    };
    for (const Case& c : {Case{1, false, 1}, Case{2, false, 0}, Case{1, true, 0}}) {
        SCOPED_TRACE(testing::Message() << c.randoms << (c.typed ? " typed" : ""));
        server->SetAchievementStat("ac_lazy_fingers", 0);
        const int32_t before = server->GetStat("ac_random");
        OpenOn(song);
        scripts.clear();
        for (int i = 0; i < c.randoms; ++i) Screen()->OnRandomPressed();
        EXPECT_EQ(CountScript("get_random_song_name"), c.randoms);
        EXPECT_EQ(server->GetStat("ac_random"), before + c.randoms);
        EXPECT_FALSE(Text(At("@NameSongTextInput")).empty());
        if (c.typed) Type(Text(At("@NameSongTextInput")) + "x");
        Screen()->OnNextPressed();
        EXPECT_EQ(CountScript("set_song_name"), 1);
        EXPECT_EQ(server->GetStat("ac_lazy_fingers"), c.lazy);
        ASSERT_TRUE(StepUntilClosed(Screen()));
        hub->GetChild(HubChild::SongCharts)->Close();
    }
}

TEST_F(SongCompleteTest, TheTutorialsNextAsksForTheChartsHintAndStaysOpen) {
    server->SetStat("tutorial", 3);
    OpenOn(song);
    Screen()->OnNextPressed();
    StepFrames(30);
    EXPECT_EQ(CountScript("set_song_name"), 1);
    EXPECT_EQ(CountPosted("LookCharts"), 1);
    EXPECT_TRUE(Screen()->IsOpen());
}

// Whoever closes the results, they slide out before they leave, and the
// hub's menu slider is asked to hide each time.
TEST_F(SongCompleteTest, ACloseFromOutsideSlidesOutFirst) {
    OpenOn(song);
    audio.sounds.clear();
    const auto input = [&](const char* part) {
        auto* p = Find(At(part))->FindProperty<bool>("inputEnabled");
        return p != nullptr && p->GetValue();
    };
    ASSERT_TRUE(Screen()->Close());
    EXPECT_TRUE(Screen()->IsOpen());
    EXPECT_FALSE(input("@NextButton"));
    EXPECT_FALSE(input("@RandomButton"));
    EXPECT_EQ(audio.CountSound(kSoundWhooshOut), 1) << "the menu slider was not asked to hide";
    Step();
    EXPECT_TRUE(IsPlaying(".SongComplete", "slideOut"));
    ASSERT_TRUE(StepUntilClosed(Screen()));
    EXPECT_EQ(Gantry::UIManager::GetInstance().FindLoadedScreen(SongComplete::kScreen), nullptr);
    if (hub->GetChild(HubChild::SongCharts)->IsOpen()) hub->GetChild(HubChild::SongCharts)->Close();
}

// Each press shares once, under what the entry holds at that moment; the
// Facebook button posts only when the player is already signed in.
TEST_F(SongCompleteTest, TheShareButtonsPostTheSongUnderTheTypedNameOnEveryPress) {
    RecordingSharing sharing;
    ScreenSeams seams = hub->GetSeams();
    seams.sharing = &sharing;
    hub->SetSeams(seams);
    FakeLoginProvider login;
    login.user.linked = {"facebook"};
    const std::string twitter = At("@PostToTwitterButton");
    const std::string facebook = At("@PostToFaceBookButton");

    Screen()->OnTwitterPressed();  // not open yet
    EXPECT_TRUE(sharing.posts.empty());

    OpenOn(song);
    PopInShareButtons();
    Type("Blue Monday");
    ASSERT_TRUE(Press(twitter)) << ExplainTouch(twitter);
    ASSERT_TRUE(Press(twitter));
    ASSERT_TRUE(Press(facebook)) << ExplainTouch(facebook);
    Type("");
    Press(twitter);
    const std::vector<SharedPost> expected = {
        {"twitter", &song, "Blue Monday"},
        {"twitter", &song, "Blue Monday"},
        {"facebook", &song, "Blue Monday"},
        {"twitter", &song, ""},
    };
    EXPECT_EQ(sharing.posts, expected);

    // Signed out, the button signs in instead; a finished sign-in posts nothing.
    login.user.linked.clear();
    sharing.posts.clear();
    Press(facebook);
    ASSERT_EQ(login.logins.size(), 1u);
    login.Deliver(kLoginFailed);
    EXPECT_TRUE(sharing.posts.empty());

    // Reopened, a press still shares exactly once.
    CloseNow();
    login.user.linked = {"facebook"};
    OpenOn(song);
    PopInShareButtons();
    Press(twitter);
    Press(facebook);
    EXPECT_EQ(sharing.posts.size(), 2u);
    CloseNow();
    Screen()->OnFacebookPost();
    EXPECT_EQ(sharing.posts.size(), 2u);

    ActionManager::GetInstance().Reset();
}

// The share buttons read as buttons: the Twitter pill carries its word, and
// the Facebook button, pressed while signed out, shows its sign-in working
// and then its outcome beside it, inside the window (it showed nothing).
TEST_F(SongCompleteTest, TheShareButtonsShowWhatTheyAreAndWhatAPressDoes) {
    FakeLoginProvider login;
    const std::string twitter = At("@PostToTwitterButton");
    const std::string facebook = At("@PostToFaceBookButton");
    OpenOn(song);
    PopInShareButtons();
    auto bounds = [this](const std::string& path) {
        auto* visual = dynamic_cast<Gantry::ComponentVisual*>(Find(path));
        EXPECT_NE(visual, nullptr) << path;
        return visual != nullptr ? visual->GetWorldBounds() : Gantry::UIRect{};
    };
    auto inside = [](const Gantry::UIRect& in, const Gantry::UIRect& out) {
        return in.x0 >= out.x0 && in.x1 <= out.x1 && in.y0 >= out.y0 && in.y1 <= out.y1;
    };
    EXPECT_FALSE(Text(twitter + ".Text").empty());
    EXPECT_TRUE(inside(bounds(twitter + ".Text"), bounds(twitter)));
    auto* picture = dynamic_cast<Gantry::ComponentTexture*>(Find(facebook + "@FacebookButtonDummy"));
    ASSERT_NE(picture, nullptr);
    EXPECT_NE(picture->GetTexture(), nullptr) << "the Facebook button draws no picture";

    ASSERT_TRUE(Press(facebook)) << ExplainTouch(facebook);
    ASSERT_EQ(login.logins.size(), 1u);
    EXPECT_EQ(Text(facebook + "@Message"), "Connecting");
    for (const char* shown : {"@MessageWindow", "@LoadingSpinner", "@blackout"})
        EXPECT_TRUE(IsEnabled(facebook + shown)) << shown;
    StepFrames(2);  // the message's new place laid out
    const Gantry::UIRect window{0.0f, 0.0f, 960.0f, 640.0f};
    EXPECT_TRUE(inside(bounds(facebook + "@Message"), window)) << "the message leaves the window";
    EXPECT_GE(bounds(facebook + "@Message").x0, bounds(facebook + "@FacebookButtonDummy").x1)
        << "the message runs over the button's picture";
    EXPECT_TRUE(inside(window, bounds(facebook + "@blackout")))
        << "the blackout leaves part of the window lit";

    login.Deliver(kLoginFailed);
    StepFrames(30);
    EXPECT_EQ(Text(facebook + "@Message"), "Error logging in!");
    EXPECT_TRUE(IsEnabled(facebook)) << "the button went away with its outcome";
    CloseNow();
    ActionManager::GetInstance().Reset();
}

// The relay serves the whole program: the results screen answers every
// screen's commands, open or not; each reveal of an opening plays the next
// reveal sound, from the first again at the next opening.
TEST_F(SongCompleteTest, CustomCommandsOfAnyScreenAreAnsweredAndRevealSoundsCountPerOpening) {
    OpenOn(song);
    audio.sounds.clear();
    for (int i = 0; i < 6; ++i) CustomCommandRelay::Raise(nullptr, "PlaySound", "MusoReveal");
    CustomCommandRelay::Raise(nullptr, "PlaySound", "Unknown");
    std::vector<int32_t> ids;
    for (const SoundCall& s : audio.sounds) ids.push_back(s.id);
    EXPECT_EQ(ids, (std::vector<int32_t>{97, 98, 99, 100, 101, 102}));

    CloseNow();
    audio.sounds.clear();
    CustomCommandRelay::Raise(nullptr, "PlaySound", "LyricsMatch");
    CustomCommandRelay::Raise(Find(".mainscreen@GameControls"), "PlayAnimation", "slideOut");
    ASSERT_EQ(audio.sounds.size(), 1u);
    EXPECT_EQ(audio.sounds[0].id, 109);
    EXPECT_TRUE(IsPlaying(".mainscreen@GameControls", "slideOut"));

    OpenOn(song);
    audio.sounds.clear();
    CustomCommandRelay::Raise(nullptr, "PlaySound", "MusoReveal");
    ASSERT_EQ(audio.sounds.size(), 1u);
    EXPECT_EQ(audio.sounds[0].id, 97);
    CloseNow();
}

}  // namespace

}  // namespace Tunemoor::ScreenTesting
