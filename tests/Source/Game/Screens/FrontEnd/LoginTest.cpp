// The new-band screen from the start screen's first slot to the band's
// reveal: picks, the line-up, the name (with characters that would break a
// hand-built argument text), the script call, the reveal's timing and the
// save; then the random band, a fifth pick and a refused choice.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>

#include "Source/Game/AnalyticsReporter.h"
#include "Source/Game/Model/MusicianHandle.h"
#include "Source/Game/Rules/LocalScriptServer.h"
#include "Source/Game/Scene/Action.h"
#include "Source/Game/Scene/AudioManager.h"
#include "Source/Game/Scene/MusicianAppearance.h"
#include "Source/Game/Scene/SpriteNode.h"
#include "Source/Game/Screens/FrontEnd/Login.h"
#include "Source/Game/Screens/FrontEnd/LoginPaths.h"
#include "Source/Game/Screens/FrontEnd/StartScreen.h"
#include "Source/Game/UI/ComponentButtonPush.h"
#include "Source/Game/UI/ComponentMusicianDragDropArea.h"
#include "Source/Game/UI/GameUIStartup.h"
#include "engine/core/events/EventDispatcher.h"
#include "engine/core/io/XmlDocument.h"
#include "engine/platform/input/Keyboard.h"
#include "engine/render/Font.h"
#include "engine/ui/Component.h"
#include "engine/ui/UIManager.h"
#include "engine/ui/components/ComponentTextInput.h"
#include "engine/ui/components/ComponentTexture.h"
#include "tests/Source/Game/Scene/RecordingSoundOutput.h"
#include "tests/Source/Game/Screens/Common/ScreenHarness.h"

namespace Tunemoor::ScreenTesting {

namespace {

constexpr const char* kGo = ".Login@GoButton";
constexpr const char* kStart = ".Login@ChooseBand@StartGameButton";
constexpr const char* kAction = ".Login@ChooseBand@MusicianDetailsArea.MusicianDetailsPane@ActionButton";
constexpr const char* kActionLabel =
    ".Login@ChooseBand@MusicianDetailsArea.MusicianDetailsPane@ActionButton@ComponentCappedSprite."
    "ComponentText";
constexpr const char* kDetails = ".Login@ChooseBand@MusicianDetailsArea";
constexpr const char* kDetailsBlackout = ".Login@ChooseBand@blackout_0";
constexpr const char* kField = ".Login@ChooseBand.NameBandArea@CapsuleBandName.bandnameField";
// Characters a hand-built JSON or XML text would break on, and UTF-8.
// Within the field's 24 bytes.
constexpr const char* kTrickyName =
    "The \"Moor\" & {B} \xC3\x9C"
    "ber";

std::string LoginSlot(int i) {
    return ".Login@ChooseBand.CandidateMusiciansArea.Slot_" + std::to_string(i);
}

class PendingSaveHost : public GameTesting::FakeSaveHost {
public:
    void SetPendingSaveName(const std::string& name) override { pending = name; }
    std::string pending;
};

class LoginTest : public ScreenHarness {
protected:
    void SetUp() override {
        ScreenHarness::SetUp();
        ActionManager::GetInstance().Reset();
        GameServices::SetSaveHost(&host);
        AnalyticsReporter::GetInstance().EnableSending();
        Gantry::EventDispatcher::GetInstance().Subscribe("hire", this, &LoginTest::OnHire);
        Listen("newAccountNoBandName");
        Listen("BillyIntro");
        Listen("serverError");
    }
    void TearDown() override {
        Gantry::EventDispatcher::GetInstance().Unsubscribe("hire", this, &LoginTest::OnHire);
        GameServices::SetSaveHost(&cloud.host);
        ActionManager::GetInstance().Reset();
        ScreenHarness::TearDown();
    }
    // The game's frame, scene actions included.
    void Frame(float dt = kFrame) {
        Step(dt);
        ActionManager::GetInstance().Update(dt);
    }
    void Frames(float seconds) {
        for (float t = 0.0f; t < seconds; t += kFrame) Frame();
    }
    Login& Screen() { return *static_cast<Login*>(hub->GetChild(HubChild::Login)); }

    // The start screen's first slot, then what the game's update does with it.
    void OpenNewGameOnSlot1(float settle = 1.8f) {
        StartHub();
        Press(".StartScreen.StartScreenPanel@PlayButton");
        Press(".StartScreen.StartScreenPanel.SlotsPanel.SlotButton_1");
        ASSERT_EQ(host.pending, "tunemoor1.xml");
        model->LoadGame(1, 0);
        hub->CloseFrontEnd();
        if (!Screen().IsOpen()) model->BeginPlay();
        ASSERT_TRUE(Screen().IsOpen());
        Frames(settle);  // the candidates drop in
    }
    void Pick(int candidate) {
        Press(LoginSlot(candidate));
        ASSERT_TRUE(IsEnabled(kDetails));
        EXPECT_EQ(Text(kActionLabel), "PICK");
        EXPECT_EQ(Gantry::UIManager::GetInstance().GetModalLayer(), 1);
        Press(kAction);
        EXPECT_EQ(Gantry::UIManager::GetInstance().GetModalLayer(), -1);
        Frames(0.8f);
    }
    float X(const std::string& path) {
        auto* p = Find(path)->FindProperty<Gantry::Vector3>("position");
        return p != nullptr ? p->GetValue().x : -1.0f;
    }
    // A tap on the field opens the keyboard; what the keyboard then holds is
    // the whole typed text.
    void TypeName(const std::string& name) {
        auto* field = dynamic_cast<Gantry::ComponentTextInput*>(Find(kField));
        ASSERT_NE(field, nullptr);
        if (!field->HasFocus()) field->RequestFocus();
        const Gantry::Keyboard::TextChangedCallback& keyboard =
            Gantry::Keyboard::GetInstance().GetTextChangedCallback();
        ASSERT_TRUE(static_cast<bool>(keyboard)) << "the field opened no keyboard";
        keyboard(name.c_str());
    }
    void PushStart() {
        auto* start = dynamic_cast<ComponentButtonPush*>(Find(kStart));
        ASSERT_NE(start, nullptr);
        start->pushEvent.Raise(start);
    }
    void OnHire(const Gantry::NamedEvent& event) {
        hires.push_back(std::string(event.GetString("musician_name").CStr()) + "/" +
                        event.GetString("hire_type").CStr());
    }

    PendingSaveHost host;
    std::vector<std::string> hires;
};

TEST_F(LoginTest, ANewBandIsPickedNamedChosenRevealedAndSaved) {
    OpenNewGameOnSlot1();
    Login& login = Screen();
    for (int i = 0; i < Login::kSlotCount; ++i) EXPECT_NE(login.GetCandidate(i), nullptr) << i;

    for (int i = 0; i < 4; ++i) Pick(i);
    for (int star = 0; star < 4; ++star) EXPECT_EQ(login.GetBandPosition(star), star);

    // A fifth pick with the stars taken: PICK shows, invisible and without input.
    Press(LoginSlot(6));
    EXPECT_EQ(Text(kActionLabel), "PICK");
    auto* input = Find(kAction)->FindProperty<bool>("inputEnabled");
    EXPECT_FALSE(input->GetValue());
    EXPECT_EQ(Find(kAction)->FindProperty<Gantry::Colour>("colour")->GetValue().a, 0);
    Press(kDetailsBlackout);
    EXPECT_EQ(Gantry::UIManager::GetInstance().GetModalLayer(), -1);
    Frames(0.8f);

    ASSERT_TRUE(StepUntilAnimationEnded(kGo, "slideOKIn"));
    Press(kGo);
    EXPECT_EQ(login.GetState(), Login::kStateNaming);
    Frames(0.6f);
    for (int star = 0; star < 4; ++star) EXPECT_FLOAT_EQ(X(LoginSlot(star)), 160.0f + 170.0f * star) << star;

    PushStart();
    EXPECT_EQ(CountPosted("newAccountNoBandName"), 1);
    EXPECT_EQ(CountScript("choose_starter_band"), 0);

    TypeName(kTrickyName);
    audio.sounds.clear();
    effects.calls.clear();
    PushStart();

    ASSERT_EQ(CountScript("choose_starter_band"), 1);
    std::string expected = "{";
    for (int i = 0; i < 4; ++i) {
        expected += std::string(i ? "," : "") + "\"name" + std::to_string(i + 1) + "\":\"" +
                    login.GetCandidate(i)->name + "\"";
        EXPECT_EQ(hires[static_cast<size_t>(i)], login.GetCandidate(i)->name + "/starter_band");
    }
    for (const ScriptCall& c : scripts) {
        if (c.script == "choose_starter_band") {
            EXPECT_EQ(c.json, expected + "}\n");
        }
    }
    EXPECT_EQ(hires.size(), 4u);
    EXPECT_EQ(model->GetStat("tutorial"), 1);
    EXPECT_EQ(std::count(audio.music.begin(), audio.music.end(), "fade out"), 1)
        << "the music fades for the reveal";

    // The reveal, by the clock.
    std::map<int32_t, float> heardAt;
    std::vector<std::pair<float, EffectCall>> fireworks;
    float clearedAt = -1.0f;
    std::string bandName;
    float t = 0.0f;
    size_t seenSounds = 0, seenEffects = 0;
    while (login.IsOpen() && t < 20.0f) {
        Frame(0.01f);
        t += 0.01f;
        for (; seenSounds < audio.sounds.size(); ++seenSounds)
            heardAt.emplace(audio.sounds[seenSounds].id, t);
        for (; seenEffects < effects.calls.size(); ++seenEffects) {
            const EffectCall& e = effects.calls[seenEffects];
            if (e.what == "start starburst_back") fireworks.push_back({t, e});
            if (e.what == "stop" && e.instance == "starburst_back") clearedAt = t;
        }
        if (bandName.empty()) bandName = Text(".Login@CenterAnchor@BandName");
    }
    ASSERT_FALSE(login.IsOpen());
    // The whole reveal: 3.5 s to the first hit, the three texts (0.4 s each
    // in the screen file) with 0.3 s between, 0.5 s to the spot lights, 2.75 s
    // of fireworks and the 1.5 s final transition, and the sequence's step
    // per action (31 actions).
    EXPECT_GE(t, 9.75f);
    EXPECT_LE(t, 10.75f);
    for (int i = 0; i < 200 && clearedAt < 0.0f; ++i) {
        Frame(0.01f);
        t += 0.01f;
        for (; seenEffects < effects.calls.size(); ++seenEffects)
            if (effects.calls[seenEffects].what == "stop" &&
                effects.calls[seenEffects].instance == "starburst_back")
                clearedAt = t;
    }
    // To within the sequence's step per action.
    EXPECT_NEAR(heardAt[141], 0.75f, 0.05f);
    EXPECT_NEAR(heardAt[143], 2.5f, 0.08f);
    EXPECT_NEAR(heardAt[144], 3.5f, 0.12f);  // the reveal's first hit
    ASSERT_EQ(fireworks.size(), 4u);
    const float spots[4][2] = {{510, 100}, {110, 500}, {780, 300}, {510, 100}};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(fireworks[i].second.position.x, spots[i][0]);
        EXPECT_EQ(fireworks[i].second.position.y, spots[i][1]);
        EXPECT_EQ(fireworks[i].second.direction.x, 1.0f);
        EXPECT_EQ(fireworks[i].second.direction.y, 0.0f);
    }
    for (int s : {147, 148, 149}) EXPECT_EQ(audio.CountSound(s), s == 147 ? 2 : 1);
    EXPECT_NEAR(clearedAt - fireworks[3].first, 1.6f, 0.05f);
    EXPECT_EQ(login.GetReveal().GetShownMembers(), 4);

    EXPECT_EQ(CountPosted("BillyIntro"), 1);
    EXPECT_EQ(CountPosted("serverError"), 0);
    EXPECT_EQ(Gantry::UIManager::GetInstance().GetModalLayer(), -1);
    EXPECT_EQ(bandName,
              "THE \"MOOR\" & {B} \xC3\x9C"
              "BER");

    std::ifstream file(Path("tunemoor1.xml"));
    std::stringstream saved;
    saved << file.rdbuf();
    EXPECT_EQ(server->GetSaveSlotBandName(1), kTrickyName);
    // A value holding a double quote is written between single quotes.
    EXPECT_NE(saved.str().find("bandname='The &quot;Moor&quot; &amp; {B} \xC3\x9C"
                               "ber'"),
              std::string::npos);
}

// The reveal's voices through the live audio manager: the drum roll is one
// held voice whose volume swells by a quarter a second to 1 and dies by 1 a
// second, then stops; each chant is louder than the last. The lights and
// fog turn their own ways.
class VolumeLog : public RecordingSoundOutput {
public:
    void SetVoiceVolume(SoundVoice* voice, float volume) override {
        RecordingSoundOutput::SetVoiceVolume(voice, volume);
        log.push_back({reinterpret_cast<Voice*>(voice)->lastEvent, volume});
    }
    std::vector<std::pair<std::string, float>> log;
};

TEST_F(LoginTest, TheRevealRampsItsDrumRollAndSwellsItsChants) {
    OpenNewGameOnSlot1();
    for (int i = 0; i < 4; ++i) Pick(i);
    ASSERT_TRUE(StepUntilAnimationEnded(kGo, "slideOKIn"));
    Press(kGo);
    Frames(0.6f);
    TypeName("Moor");
    VolumeLog output;
    ScreenSeams live = hub->GetSeams();
    live.audio = &GetLiveScreenAudio();
    hub->SetSeams(live);
    effects.calls.clear();
    PushStart();

    const std::string drum = AudioManager::SoundEventName(143);
    const std::string chant = AudioManager::SoundEventName(145);
    RecordingSoundOutput::Voice* drumVoice = nullptr;
    float peak = 0.0f, stoppedAt = -1.0f, t = 0.0f;
    for (; Screen().IsOpen() && t < 20.0f; t += 0.01f) {
        Frame(0.01f);
        for (auto& v : output.voices)
            if (v->lastEvent == drum) drumVoice = v.get();
        if (drumVoice == nullptr) continue;
        peak = std::max(peak, drumVoice->volume);
        if (stoppedAt < 0.0f && !drumVoice->playing) stoppedAt = t;
    }
    live.audio = &audio;
    hub->SetSeams(live);
    ASSERT_NE(drumVoice, nullptr) << "no drum roll";
    EXPECT_EQ(std::count(output.played.begin(), output.played.end(), drum), 1);
    // The fade starts before the swell could reach 1.
    EXPECT_GT(peak, 0.5f);
    EXPECT_LE(peak, 1.0f);
    EXPECT_GT(stoppedAt, 0.0f) << "the faded drum roll still plays";
    std::vector<float> drumVolumes, chantVolumes;
    for (const auto& [event, volume] : output.log)
        (event == drum ? drumVolumes : chantVolumes).push_back(volume);
    // Swelling by dt/4 a frame, then falling by dt a frame, to 0.
    ASSERT_GT(drumVolumes.size(), 100u);
    EXPECT_EQ(drumVolumes.front(), 0.0f);
    const size_t top =
        static_cast<size_t>(std::max_element(drumVolumes.begin(), drumVolumes.end()) - drumVolumes.begin());
    ASSERT_GT(top, 2u);
    EXPECT_NEAR(drumVolumes[2] - drumVolumes[1], 0.0025f, 1e-4f);
    EXPECT_NEAR(drumVolumes[top] - drumVolumes[top + 1], 0.01f, 1e-4f);
    EXPECT_NEAR(drumVolumes.back(), 0.0f, 0.011f);
    EXPECT_NEAR(drumVolumes[drumVolumes.size() - 2] - drumVolumes.back(), 0.01f, 1e-4f);
    // Three hits and three scheduled chants.
    ASSERT_EQ(chantVolumes.size(), 6u);
    for (size_t n = 0; n < chantVolumes.size(); ++n)
        EXPECT_NEAR(chantVolumes[n], std::min(1.0f, 1.0f / 3.0f + n * 2.0f / 15.0f), 1e-5f) << n;
    EXPECT_EQ(std::count(output.played.begin(), output.played.end(), chant), 6);

    std::map<std::string, Gantry::Vector2> turned;
    for (const EffectCall& e : effects.calls)
        if (e.what.rfind("start ", 0) == 0) turned[e.instance] = e.direction;
    ASSERT_EQ(turned.count("spot_lights"), 1u);
    EXPECT_EQ(turned["spot_lights"].x, 1.0f);
    EXPECT_EQ(turned["spot_lights"].y, 0.17f);
    for (const char* fog : {"introFogBack", "introFogFront"}) {
        EXPECT_EQ(turned[fog].x, -1.0f) << fog;
        EXPECT_EQ(turned[fog].y, 0.0f) << fog;
    }
}

int Fixed() {
    static int next = 0;
    return next++ * 7;
}

// The candidates drop in silently; the thud comes 0.9 s after the screen
// opens, once, through the game's audio.
TEST_F(LoginTest, TheBandDropSoundsAfterTheCandidatesFall) {
    RecordingSoundOutput output;
    OpenNewGameOnSlot1(0.0f);
    const std::string drop = AudioManager::SoundEventName(140);
    EXPECT_EQ(audio.CountSound(140), 0);
    float heardAt = -1.0f;
    for (float t = kFrame; t < 1.5f && heardAt < 0.0f; t += kFrame) {
        Frame();
        if (std::count(output.played.begin(), output.played.end(), drop) > 0) heardAt = t;
    }
    // The sequence starts its sound on the step after the delay ends.
    EXPECT_GE(heardAt, 0.9f - 0.5f * kFrame);
    EXPECT_LE(heardAt, 0.9f + 2.5f * kFrame);
    Frames(1.0f);
    EXPECT_EQ(std::count(output.played.begin(), output.played.end(), drop), 1);
}

// Each picked member stands on its star, its middle over the star and its
// feet on it (the line-up once stood the band 128 px left of its stars).
// Back from the naming, each steps to a full slot's width left of its star
// position instead, its feet still on the star.
TEST_F(LoginTest, PickedMembersStandOnTheirStars) {
    OpenNewGameOnSlot1();
    Login& login = Screen();
    for (int i = 0; i < 4; ++i) Pick(i);
    auto expectOnStars = [&](const char* when) {
        for (int star = 0; star < 4; ++star) {
            const int candidate = login.GetBandPosition(star);
            ASSERT_GE(candidate, 0) << when;
            const Gantry::UIRect member = Find(LoginSlot(candidate))->GetWorldBounds();
            const Gantry::UIRect mark = LoginPaths::Star(star).Resolve()->GetWorldBounds();
            const float middle = (member.x0 + member.x1) * 0.5f;
            EXPECT_TRUE(middle >= mark.x0 && middle <= mark.x1)
                << when << ": star " << star << " spans " << mark.x0 << ".." << mark.x1
                << ", its member's middle is at " << middle;
            EXPECT_TRUE(member.y1 >= mark.y0 && member.y1 <= mark.y1)
                << when << ": star " << star << " spans " << mark.y0 << ".." << mark.y1
                << ", its member's feet are at " << member.y1;
        }
    };
    Frames(1.0f);
    expectOnStars("picked");
    ASSERT_TRUE(StepUntilAnimationEnded(kGo, "slideOKIn"));
    Press(kGo);
    ASSERT_EQ(login.GetState(), Login::kStateNaming);
    Frames(0.6f);
    Press(".Login@BackButton");
    Frames(1.0f);
    ASSERT_EQ(login.GetState(), Login::kStateChoosing);
    for (int star = 0; star < 4; ++star) {
        Gantry::Component* slot = Find(LoginSlot(login.GetBandPosition(star)));
        Gantry::Component* mark = LoginPaths::Star(star).Resolve();
        const Gantry::Vector3 at = mark->FindProperty<Gantry::Vector3>("position")->GetValue();
        const Gantry::Vector3 stands = slot->FindProperty<Gantry::Vector3>("position")->GetValue();
        EXPECT_FLOAT_EQ(stands.x, at.x - slot->FindProperty<float>("width")->GetValue()) << star;
        EXPECT_FLOAT_EQ(stands.y, at.y - slot->FindProperty<float>("height")->GetValue()) << star;
    }
    // Looked at again, a member goes back to its place over its star.
    Press(LoginSlot(login.GetBandPosition(2)));
    Press(kDetailsBlackout);
    Frames(1.0f);
    const int again = login.GetBandPosition(2);
    const Gantry::UIRect member = Find(LoginSlot(again))->GetWorldBounds();
    const Gantry::UIRect mark = LoginPaths::Star(2).Resolve()->GetWorldBounds();
    const float middle = (member.x0 + member.x1) * 0.5f;
    EXPECT_TRUE(middle >= mark.x0 && middle <= mark.x1) << middle;
}

// A member on its star stands clear of the roster: its figure covers no
// unpicked candidate's figure or shadow.
TEST_F(LoginTest, AMemberOnItsStarCoversNoCandidateLeftInTheRoster) {
    OpenNewGameOnSlot1();
    Login& login = Screen();
    // The figure or its shadow as drawn: the frame's size at the slot's
    // scale, about the slot's middle (the shadow 110 below it).
    auto drawn = [&](int candidate, bool shadow) {
        auto* area = dynamic_cast<ComponentMusicianDragDropArea*>(Find(LoginSlot(candidate)));
        EXPECT_NE(area, nullptr);
        if (area == nullptr) return Gantry::UIRect{};
        auto* node = dynamic_cast<SpriteNode*>(shadow ? area->GetBackNode() : area->GetNode());
        EXPECT_TRUE(node != nullptr && node->GetSpriteFrame() != nullptr);
        if (node == nullptr || node->GetSpriteFrame() == nullptr) return Gantry::UIRect{};
        const Gantry::UIRect box = area->GetWorldBounds();
        const float scale = (box.x1 - box.x0) / area->GetWidth();
        const float x = (box.x0 + box.x1) * 0.5f,
                    y = (box.y0 + box.y1) * 0.5f + (shadow ? 110.0f * scale : 0.0f);
        const float* size = node->GetSpriteFrame()->fullSize;
        return Gantry::UIRect{x - size[0] * scale * 0.5f, y - size[1] * scale * 0.5f,
                              x + size[0] * scale * 0.5f, y + size[1] * scale * 0.5f};
    };
    auto apart = [](const Gantry::UIRect& a, const Gantry::UIRect& b) {
        return a.x1 <= b.x0 || b.x1 <= a.x0 || a.y1 <= b.y0 || b.y1 <= a.y0;
    };
    for (int i = 0; i < 4; ++i) Pick(i);
    Frames(1.0f);
    for (int star = 0; star < 4; ++star) {
        const int member = login.GetBandPosition(star);
        ASSERT_GE(member, 0);
        const Gantry::UIRect figure = drawn(member, false);
        for (int other = 0; other < static_cast<int>(login.GetCandidateSlots().size()); ++other) {
            if (login.IsPicked(other)) continue;
            EXPECT_TRUE(apart(figure, drawn(other, false)))
                << "star " << star << " covers candidate " << other;
            EXPECT_TRUE(apart(figure, drawn(other, true)))
                << "star " << star << " covers candidate " << other << "'s shadow";
        }
    }
}

// The slots draw in their order under one parent, each with its shadow:
// a member on the floor is drawn after every roster slot, or the lower row's
// shadows lie over the members' feet.
TEST_F(LoginTest, TheBandOnTheStarsIsDrawnAfterEveryRosterShadow) {
    OpenNewGameOnSlot1();
    Login& login = Screen();
    auto expectBandDrawnLast = [&](const char* when) {
        Frame();  // the reorder lands at the end of the UI frame
        const Gantry::Component* parent = Find(LoginSlot(0))->GetParent();
        ASSERT_NE(parent, nullptr);
        bool bandStarted = false;
        for (const Gantry::Component* c = parent->GetFirstChild(); c != nullptr; c = c->GetNextSibling()) {
            const int candidate =
                std::find(login.GetCandidateSlots().begin(), login.GetCandidateSlots().end(), c) -
                login.GetCandidateSlots().begin();
            if (candidate >= static_cast<int>(login.GetCandidateSlots().size())) continue;
            if (login.IsPicked(candidate))
                bandStarted = true;
            else
                EXPECT_FALSE(bandStarted)
                    << when << ": roster slot " << candidate << " is drawn over a band member";
        }
        EXPECT_TRUE(bandStarted) << when;
    };
    // The upper row stands on the stars, in front of the lower row's shadows.
    for (int i = 0; i < 4; ++i) Pick(i);
    expectBandDrawnLast("picked");
    login.SetRandomSource(&Fixed);
    Press(".Login@ChooseBand.RandomButton");
    expectBandDrawnLast("the random band");
}

TEST_F(LoginTest, TheRandomBandDrawsFourWithTheInjectedGenerator) {
    OpenNewGameOnSlot1();
    Login& login = Screen();
    login.SetRandomSource(&Fixed);
    Press(".Login@ChooseBand.RandomButton");
    std::array<bool, 10> seen{};
    for (int star = 0; star < 4; ++star) {
        const int c = login.GetBandPosition(star);
        ASSERT_GE(c, 0);
        EXPECT_FALSE(seen[static_cast<size_t>(c)]);
        seen[static_cast<size_t>(c)] = true;
        EXPECT_TRUE(login.IsPicked(c));
    }
    // The OK button comes once the band has settled (1.7 s).
    Frames(1.6f);
    EXPECT_FALSE(IsPlaying(kGo, "slideOKIn"));
    Frames(0.2f);
    EXPECT_TRUE(IsPlaying(kGo, "slideOKIn"));
}

// A failed choice says so and leaves the player at naming with input on;
// nothing is revealed and the tutorial does not move.
TEST_F(LoginTest, AFailedChoiceReportsAndGoesBackToNamingWithInput) {
    OpenNewGameOnSlot1();
    Login& login = Screen();
    for (int i = 0; i < 4; ++i) Pick(i);
    ASSERT_TRUE(StepUntilAnimationEnded(kGo, "slideOKIn"));
    Press(kGo);
    auto inputOn = [this](const char* path) {
        return Find(path)->FindProperty<bool>("inputEnabled")->GetValue();
    };

    // A failed "choose_starter_band" reply.
    Gantry::XmlDocument failed;
    failed.load_string("<reply><scripts><run status=\"error\"><result/></run></scripts></reply>");
    ScriptReply reply;
    reply.document = &failed;
    reply.errorFlag = 1;
    login.OnStarterBandChosen(reply);
    EXPECT_EQ(CountPosted("serverError"), 1);
    EXPECT_EQ(login.GetState(), Login::kStateNaming);
    EXPECT_TRUE(inputOn(kField));
    EXPECT_TRUE(inputOn(kStart));
    EXPECT_EQ(model->GetStat("tutorial"), 0);
    EXPECT_EQ(std::count(audio.music.begin(), audio.music.end(), "fade out"), 0);
    audio.sounds.clear();
    Frames(4.0f);
    EXPECT_EQ(audio.CountSound(141), 0);
    EXPECT_TRUE(login.IsOpen());
}

// A band that came back with no members reveals no silhouettes and still ends.
TEST_F(LoginTest, TheRevealShowsOnlyMembersThatExist) {
    OpenNewGameOnSlot1();
    Login& login = Screen();
    server->SetStat("default_band", 1);  // the back end then keeps no members
    for (int i = 0; i < 4; ++i) Pick(i);
    ASSERT_TRUE(StepUntilAnimationEnded(kGo, "slideOKIn"));
    Press(kGo);
    TypeName("Short Band");
    PushStart();
    for (float t = 0.0f; login.IsOpen() && t < 20.0f; t += 0.05f) Frame(0.05f);
    EXPECT_FALSE(login.IsOpen());
    EXPECT_EQ(login.GetReveal().GetShownMembers(), static_cast<int32_t>(model->GetBand().size()));
    EXPECT_LE(login.GetReveal().GetShownMembers(), 4);
}

// The candidates and the revealed band show each musician's own texture
// frame, the one every other screen shows for the musician.
TEST_F(LoginTest, TheCandidatesAndTheRevealShowEachMusiciansTextureFrame) {
    OpenNewGameOnSlot1();
    Login& login = Screen();
    for (int i = 0; i < Login::kSlotCount; ++i) {
        SCOPED_TRACE(i);
        auto* area =
            dynamic_cast<ComponentMusicianDragDropArea*>(login.GetCandidateSlots()[static_cast<size_t>(i)]);
        ASSERT_NE(area, nullptr);
        auto* figure = dynamic_cast<SpriteNode*>(area->GetNode());
        ASSERT_NE(figure, nullptr);
        Gantry::SmartPtr<Gantry::SpriteFrame> frame =
            MusicianAppearance::Instance().GetMusicianTextureFrame(login.GetCandidate(i));
        ASSERT_TRUE(frame) << login.GetCandidate(i)->name;
        EXPECT_EQ(figure->GetSpriteFrame(), frame.Get());
    }
    for (int i = 0; i < 4; ++i) Pick(i);
    ASSERT_TRUE(StepUntilAnimationEnded(kGo, "slideOKIn"));
    Press(kGo);
    TypeName("Figures");
    PushStart();
    for (float t = 0.0f; login.GetReveal().GetShownMembers() == 0 && t < 10.0f; t += 0.05f) Frame(0.05f);
    ASSERT_EQ(login.GetReveal().GetShownMembers(), 4);
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        auto* pose = dynamic_cast<Gantry::ComponentTexture*>(
            Find(".Login@CenterAnchor@BandSilhoutte@Muso_" + std::to_string(i) + "@Pose"));
        ASSERT_NE(pose, nullptr);
        Gantry::SmartPtr<Gantry::SpriteFrame> frame =
            MusicianAppearance::Instance().GetMusicianTextureFrame(model->GetBand()[static_cast<size_t>(i)]);
        ASSERT_TRUE(frame);
        EXPECT_NE(pose->GetTexture(), nullptr);
        EXPECT_EQ(pose->GetTexture(), frame->texture.Get());
    }
}

TEST_F(LoginTest, TypingANameShowsStartAndDeletingItHidesItAgain) {
    OpenNewGameOnSlot1();
    for (int i = 0; i < 4; ++i) Pick(i);
    ASSERT_TRUE(StepUntilAnimationEnded(kGo, "slideOKIn"));
    Press(kGo);
    ASSERT_FALSE(IsEnabled(kStart));
    TypeName("A");
    Frames(0.5f);
    EXPECT_TRUE(IsEnabled(kStart));
    TypeName("");
    Frames(0.5f);
    EXPECT_FALSE(IsEnabled(kStart));
}

// The longest name the field takes, in capitals, laid out in the game's
// font, reads whole inside the field's margins: none of it scrolls out on
// the left. The field stands clear of the dice and of the member on the
// third star, which a touch there must still reach.
class LoginNameField : public LoginTest {
protected:
    void SetUp() override {
        ASSERT_TRUE(Gantry::FontManager::GetInstance().Init(1.0f, 1.0f, 1, false));
        LoginTest::SetUp();
        Gantry::UIManager::GetInstance().SetDefaultFontPath(GameUIStartup::kDefaultFont);
    }
    void TearDown() override {
        LoginTest::TearDown();
        Gantry::FontManager::GetInstance().Shutdown();
    }
};

TEST_F(LoginNameField, TheLongestNameReadsWhole) {
    OpenNewGameOnSlot1();
    for (int i = 0; i < 4; ++i) Pick(i);
    ASSERT_TRUE(StepUntilAnimationEnded(kGo, "slideOKIn"));
    Press(kGo);
    const std::string name = "MOON OF GIRAFFE WARRIORS";
    auto* field = dynamic_cast<Gantry::ComponentTextInput*>(Find(kField));
    ASSERT_NE(field, nullptr);
    ASSERT_EQ(static_cast<size_t>(field->FindProperty<int32_t>("charsLimit")->GetValue()), name.size());
    TypeName(name);
    Frames(0.5f);
    ASSERT_EQ(field->GetTypedText(), name);
    Gantry::ITextBlock* block = field->GetTextBlock();
    ASSERT_NE(block, nullptr);
    const Gantry::UIRect ink = block->GetBounds();
    const float room =
        field->GetWidth() - static_cast<float>(field->FindProperty<int32_t>("marginsLeft")->GetValue() +
                                               field->FindProperty<int32_t>("marginsRight")->GetValue());
    EXPECT_GT(ink.x1 - ink.x0, 0.0f);
    EXPECT_LE(ink.x1 - ink.x0, room) << "the typed name runs out of the field";
    const Gantry::UIRect capsule = Find(".Login@ChooseBand.NameBandArea@CapsuleBandName")->GetWorldBounds();
    const Gantry::UIRect dice = Find(".Login@ChooseBand.NameBandArea@RandomButton")->GetWorldBounds();
    const Gantry::UIRect box = field->GetWorldBounds();
    EXPECT_TRUE(box.x0 >= capsule.x0 && box.x1 <= capsule.x1);
    EXPECT_LT(capsule.x1, dice.x0);
}

// The candidates' cards as drawn: each figure is its frame's size at its
// slot's scale, centred on the slot. Cards that overlap hide the names
// written along their lower part.
struct DrawnCard {
    float x0 = 0.0f, y0 = 0.0f, x1 = 0.0f, y1 = 0.0f;
    bool Overlaps(const DrawnCard& o) const { return x0 < o.x1 && o.x0 < x1 && y0 < o.y1 && o.y0 < y1; }
};
DrawnCard DrawnCardOf(Gantry::Component* slot) {
    auto* area = dynamic_cast<ComponentMusicianDragDropArea*>(slot);
    auto* figure = area != nullptr ? dynamic_cast<SpriteNode*>(area->GetNode()) : nullptr;
    if (figure == nullptr || figure->GetSpriteFrame() == nullptr) return {};
    const Gantry::UIRect r = slot->GetWorldBounds();
    auto* width = slot->FindProperty<float>("width");
    const float scale =
        width != nullptr && width->GetValue() > 0.0f ? (r.x1 - r.x0) / width->GetValue() : 1.0f;
    const float halfW = figure->GetSpriteFrame()->fullSize[0] * scale * 0.5f;
    const float halfH = figure->GetSpriteFrame()->fullSize[1] * scale * 0.5f;
    const float cx = (r.x0 + r.x1) * 0.5f, cy = (r.y0 + r.y1) * 0.5f;
    return {cx - halfW, cy - halfH, cx + halfW, cy + halfH};
}

// Every candidate's card is drawn whole, as the candidates first stand and
// after one was looked at and put back; the one on show pops to full size.
TEST_F(LoginTest, EveryCandidateIsDrawnWhole) {
    OpenNewGameOnSlot1();
    Login& login = Screen();
    auto expectWhole = [&](const char* when) {
        for (int i = 0; i < Login::kSlotCount; ++i) {
            const DrawnCard a = DrawnCardOf(login.GetCandidateSlots()[static_cast<size_t>(i)]);
            ASSERT_GT(a.x1, a.x0) << when << ": candidate " << i << " draws no figure";
            EXPECT_TRUE(a.x0 >= 0.0f && a.x1 <= 960.0f)
                << when << ": candidate " << i << " runs off the screen";
            for (int j = i + 1; j < Login::kSlotCount; ++j) {
                const DrawnCard b = DrawnCardOf(login.GetCandidateSlots()[static_cast<size_t>(j)]);
                EXPECT_FALSE(a.Overlaps(b)) << when << ": candidates " << i << " (" << a.x0 << "," << a.y0
                                            << ".." << a.x1 << "," << a.y1 << ") and " << j << " (" << b.x0
                                            << "," << b.y0 << ".." << b.x1 << "," << b.y1 << ") overlap";
            }
        }
    };
    expectWhole("dropped in");
    Press(LoginSlot(3));
    Frames(0.5f);
    const Gantry::UIRect shown = Find(LoginSlot(3))->GetWorldBounds();
    EXPECT_FLOAT_EQ(shown.x1 - shown.x0, Find(LoginSlot(3))->FindProperty<float>("width")->GetValue())
        << "the card in the details pane stands full size";
    Press(kDetailsBlackout);
    Frames(0.8f);
    expectWhole("looked at and put back");
}

// The naming says what it asks: a title over the field and a prompt in it
// while nothing is typed. The prompt is no name: START with it asks for one.
// The dice's name is the band's name as a typed one would be.
TEST_F(LoginTest, TheNamingPromptsAndThePromptIsNoName) {
    OpenNewGameOnSlot1();
    for (int i = 0; i < 4; ++i) Pick(i);
    ASSERT_TRUE(StepUntilAnimationEnded(kGo, "slideOKIn"));
    Press(kGo);
    Frames(0.5f);
    const std::string prompt = Text(kField);
    EXPECT_FALSE(prompt.empty()) << "the empty field shows no prompt";
    EXPECT_TRUE(IsEnabled(".Login@ChooseBand.NameBandArea.NameBandTitle"));
    EXPECT_FALSE(Text(".Login@ChooseBand.NameBandArea.NameBandTitle").empty());
    PushStart();
    EXPECT_EQ(CountPosted("newAccountNoBandName"), 1);
    EXPECT_EQ(CountScript("choose_starter_band"), 0);

    // Typed and taken back: the prompt returns once the keyboard closes.
    TypeName("Gone");
    TypeName("");
    Find(kField)->ReleaseFocus();
    EXPECT_EQ(Text(kField), prompt);
    PushStart();
    EXPECT_EQ(CountPosted("newAccountNoBandName"), 2);

    Press(".Login@ChooseBand.NameBandArea@RandomButton");
    auto* field = dynamic_cast<Gantry::ComponentTextInput*>(Find(kField));
    ASSERT_NE(field, nullptr);
    const std::string drawn = field->GetTypedText();
    ASSERT_FALSE(drawn.empty()) << "the dice gave no name";
    EXPECT_EQ(Text(kField), drawn);
    Frames(0.5f);
    EXPECT_TRUE(IsEnabled(kStart));
    PushStart();
    EXPECT_EQ(CountScript("choose_starter_band"), 1);
    EXPECT_EQ(server->GetSaveSlotBandName(1), drawn);
}

// Back to choosing, the faded naming area takes no touch: its field opens no
// keyboard, its dice draw no name and a tap where START stood leaves the
// band to be chosen. Forward again, all of it answers.
TEST_F(LoginTest, TheFadedNamingAreaTakesNoTouchWhileChoosing) {
    OpenNewGameOnSlot1();
    Login& login = Screen();
    for (int i = 0; i < 4; ++i) Pick(i);
    ASSERT_TRUE(StepUntilAnimationEnded(kGo, "slideOKIn"));
    Press(kGo);
    Frames(0.6f);
    TypeName("Kept");
    Find(kField)->ReleaseFocus();
    Frames(0.6f);
    ASSERT_TRUE(IsEnabled(kStart));
    Press(".Login@BackButton");
    Frames(1.0f);
    ASSERT_EQ(login.GetState(), Login::kStateChoosing);
    const std::string dice = ".Login@ChooseBand.NameBandArea@RandomButton";
    Press(kField);
    EXPECT_FALSE(Find(kField)->HasFocus()) << ExplainTouch(kField);
    Press(dice);
    EXPECT_EQ(CountScript("get_random_song_name"), 0);
    Press(kStart);
    EXPECT_EQ(login.GetState(), Login::kStateChoosing);

    ASSERT_TRUE(StepUntilAnimationEnded(kGo, "slideOKIn"));
    Press(kGo);
    Frames(0.6f);
    ASSERT_EQ(login.GetState(), Login::kStateNaming);
    Press(kField);
    EXPECT_TRUE(Find(kField)->HasFocus()) << ExplainTouch(kField);
    Find(kField)->ReleaseFocus();
    Press(dice);
    EXPECT_EQ(CountScript("get_random_song_name"), 1);
}

// Closing with the details pane up gives the touch layer back.
TEST_F(LoginTest, ClosingWithTheDetailsPaneUpPutsTheTouchLayerBack) {
    OpenNewGameOnSlot1();
    Press(LoginSlot(2));
    ASSERT_EQ(Gantry::UIManager::GetInstance().GetModalLayer(), 1);
    Screen().Close();
    EXPECT_EQ(Gantry::UIManager::GetInstance().GetModalLayer(), -1);
}

}  // namespace

}  // namespace Tunemoor::ScreenTesting
