// The song settings over the real hub and back end: the lists, New badges,
// what Next sends and refuses, the repeat warning, the match reveal, Back,
// and the label information and unlock hint.
#include <gtest/gtest.h>

#include <cstring>

#include "Source/Game/Content/ContentTables.h"
#include "Source/Game/Model/BandPhases.h"
#include "Source/Game/Rules/LocalScriptServer.h"
#include "Source/Game/Scene/Action.h"
#include "Source/Game/Screens/Hub/HintController.h"
#include "Source/Game/Screens/HubScreens.h"
#include "Source/Game/Screens/Song/SongSettings.h"
#include "Source/Game/State/PlayerState.h"
#include "Source/Game/UI/ComponentVEKList.h"
#include "engine/ui/Component.h"
#include "engine/ui/UIManager.h"
#include "engine/ui/components/ComponentText.h"
#include "engine/ui/components/ComponentTexture.h"
#include "engine/ui/components/ComponentVisual.h"
#include "tests/Source/Game/Screens/Common/ScreenHarness.h"
#include "tests/testing/ScopedScreenTexts.h"

namespace Tunemoor::ScreenTesting {

namespace {

constexpr const char* kContainer = ".SongSettings@FloatingContainer";
constexpr const char* kHintText = ".SongSettings.CenterAnchor@LabelUnlockHint@LabelUnlockHintText";
constexpr const char* kOverlay = ".SongSettings.CenterAnchor@LabelInfoOverlay";
constexpr int32_t kSoundPadlock = 175;
constexpr int32_t kSoundConfirm = 153;

std::string TextOf(Gantry::Component* c) {
    auto* text = c != nullptr ? c->FindProperty<Gantry::AsciiString>("text") : nullptr;
    return text != nullptr ? std::string(text->GetValue().CStr()) : std::string();
}

class SongSettingsTest : public ScreenHarness {
protected:
    void SetUp() override {
        ScreenHarness::SetUp();
        ASSERT_TRUE(StartHubWithBand());
        server->SetStat("tutorial", 13);
        Listen("goOnRepeatGenre");
        Listen("FirstSongSettings");
    }

    SongSettings* Screen() { return dynamic_cast<SongSettings*>(hub->GetChild(HubChild::SongSettings)); }

    void Open() {
        model->SetPhase(kPhaseIdle);
        hub->OpenChild(hub->GetChild(HubChild::SongSettings));
        ASSERT_TRUE(Screen()->IsOpen());
        scripts.clear();
        audio.sounds.clear();
        posted.clear();
    }
    void LoadListsAndOpen() {
        model->RequestContentLists(BandModel::ListsCompletion());
        ASSERT_FALSE(model->GetGenres().empty());
        Open();
    }

    ComponentVEKList* List(const char* id) {
        return dynamic_cast<ComponentVEKList*>(Find(std::string(kContainer) + "@" + id));
    }
    void Select(const char* list, int index) { List(list)->ScrollToItem(index, false, true); }
    Gantry::Component* Item(const char* list, int index) { return List(list)->GetItem(index); }
    bool ItemChildEnabled(const char* list, int index, const char* child) {
        Gantry::Component* c = Item(list, index)->FindComponent(child);
        return c != nullptr && c->IsEnabled();
    }

    int LabelIndex(bool unlocked, const char* notNamed = "") const {
        const auto& labels = model->GetRecordLabels();
        for (size_t i = 0; i < labels.size(); ++i)
            if (labels[i].unlocked == unlocked && labels[i].name != notNamed) return static_cast<int>(i);
        return -1;
    }
    int LabelIndexNamed(const std::string& name) const {
        const auto& labels = model->GetRecordLabels();
        for (size_t i = 0; i < labels.size(); ++i)
            if (labels[i].name == name) return static_cast<int>(i);
        return -1;
    }

    // Next, then the slide-out to its end; the hub goes on to the assign screen.
    void NextAndLeave() {
        Screen()->OnNextPressed();
        ASSERT_TRUE(StepUntilClosed(Screen()));
        UIController* assign = hub->GetChild(HubChild::AssignMusicians);
        if (assign->IsOpen()) assign->Close();
    }

    const ScriptCall* Script(const std::string& name) const {
        for (const ScriptCall& s : scripts)
            if (s.script == name) return &s;
        return nullptr;
    }
};

TEST_F(SongSettingsTest, ListsFollowTheModelAndOnlyLaterUnlocksAreNew) {
    // A genre unlocked during play, beside those unlocked from the start
    // (not Pop, whose listing unlocks Hip Hop too).
    const GenreRecord* genres = GetGenreTable();
    std::string later;
    for (int i = 0; i < GetGenreCount() && later.empty(); ++i) {
        const std::string stat = "unlock_genre_" + NameToKey(genres[i].name);
        if (std::strcmp(genres[i].name, "Pop") != 0 && server->GetDefaultStatValue(stat) != 1 &&
            server->GetStat(stat) == 0) {
            server->SetStat(stat, 1);
            later = genres[i].name;
        }
    }
    ASSERT_FALSE(later.empty());
    LoadListsAndOpen();
    EXPECT_EQ(CountPosted("FirstSongSettings"), 0);

    ASSERT_EQ(List("GenreList")->GetItemCount(), static_cast<int32_t>(model->GetGenres().size()));
    ASSERT_EQ(List("LyricsList")->GetItemCount(), static_cast<int32_t>(model->GetLyricalStyles().size()));
    ASSERT_EQ(List("LabelList")->GetItemCount(), static_cast<int32_t>(model->GetRecordLabels().size()));
    int newGenres = 0;
    for (int i = 0; i < List("GenreList")->GetItemCount(); ++i) {
        const std::string& name = model->GetGenres()[static_cast<size_t>(i)].name;
        EXPECT_EQ(Item("GenreList", i)->GetId().CStr(), "genre_entry_" + std::to_string(i));
        EXPECT_EQ(TextOf(Item("GenreList", i)->FindComponent("Label")), name);
        const bool isNew = ItemChildEnabled("GenreList", i, "@New");
        EXPECT_EQ(isNew, name == later) << name;
        newGenres += isNew ? 1 : 0;
    }
    EXPECT_EQ(newGenres, 1);
    // Themes unlocked from the start are never new.
    for (int i = 0; i < List("LyricsList")->GetItemCount(); ++i)
        EXPECT_FALSE(ItemChildEnabled("LyricsList", i, "@New")) << i;
    // A label is new until a song has gone out on it; a locked one never is.
    for (int i = 0; i < List("LabelList")->GetItemCount(); ++i) {
        const BandModel::LabelEntry& label = model->GetRecordLabels()[static_cast<size_t>(i)];
        const bool expectNew =
            label.unlocked && server->GetStat("unlock_label_" + NameToKey(label.name)) == 0;
        EXPECT_EQ(ItemChildEnabled("LabelList", i, "New"), expectNew) << label.name;
        EXPECT_EQ(ItemChildEnabled("LabelList", i, "Padlock"), !label.unlocked) << label.name;
        // A locked label shows no icon and no name: its padlock is all that
        // tells the player a label stands there.
        auto* padlock =
            dynamic_cast<Gantry::ComponentTexture*>(Item("LabelList", i)->FindComponent("Padlock"));
        ASSERT_NE(padlock, nullptr);
        if (!label.unlocked)
            EXPECT_NE(padlock->GetTexture(), nullptr) << label.name << "'s padlock draws nothing";
    }
}

// Genre and style items are filled before they finish loading, so a reset
// brings each back to its own name and colour, and each item's secret texts
// are built as it is filled, though they stay hidden.
TEST_F(SongSettingsTest, IconItemsKeepTheirFillAcrossAResetAndBuildTheirSecretTexts) {
    const Gantry::Testing::ScopedScreenTexts texts;  // text objects and a font for this test only
    LoadListsAndOpen();
    for (const char* id : {"GenreList", "LyricsList"}) {
        ASSERT_GT(List(id)->GetItemCount(), 1) << id;
        for (int i = 0; i < 2; ++i) {
            Gantry::Component* item = Item(id, i);
            const std::string name = TextOf(item->FindComponent("Label"));
            ASSERT_FALSE(name.empty()) << id << " " << i;
            auto* background = dynamic_cast<Gantry::ComponentVisual*>(item->FindComponent("Background"));
            ASSERT_NE(background, nullptr);
            const Gantry::Colour colour = background->GetColour();
            for (const char* secret : {"Secret1", "Secret2"}) {
                auto* text = dynamic_cast<Gantry::ComponentText*>(item->FindComponent(secret));
                ASSERT_NE(text, nullptr) << id << " " << secret;
                EXPECT_NE(text->GetTextBlock(), nullptr)
                    << id << " " << i << " " << secret << " was not built";
            }
            item->Reset();
            EXPECT_EQ(TextOf(item->FindComponent("Label")), name) << id << " " << i;
            EXPECT_EQ(background->GetColour(), colour) << id << " " << i;
        }
    }
}

TEST_F(SongSettingsTest, NextSendsTheChoiceAndBackRunsNoScript) {
    LoadListsAndOpen();
    const int label = LabelIndex(true);
    ASSERT_GE(label, 0);
    Select("GenreList", 1);
    Select("LyricsList", 2);
    Select("LabelList", label);
    const std::string genre = model->GetGenres()[1].name;
    const std::string style = model->GetLyricalStyles()[2].name;
    const std::string labelName = model->GetRecordLabels()[static_cast<size_t>(label)].name;
    // Scrolling stays silent until the opening fade has ended.
    EXPECT_EQ(audio.CountSound(176), 0);

    Screen()->OnNextPressed();
    EXPECT_EQ(audio.CountSound(kSoundConfirm), 1);
    EXPECT_TRUE(IsPlaying(std::string(kContainer) + "@NextButton", "hideButton"));
    EXPECT_EQ(CountScript("add_song"), 0);  // only once the slide-out has ended
    ASSERT_TRUE(StepUntilClosed(Screen()));
    const ScriptCall* set = Script("set_song_settings");
    ASSERT_NE(set, nullptr);
    EXPECT_NE(set->json.find("\"board\":\"4-track\""), std::string::npos) << set->json;
    EXPECT_NE(set->json.find("\"name\":\"Untitled\""), std::string::npos) << set->json;
    EXPECT_NE(set->json.find("\"genre\":\"" + genre + "\""), std::string::npos) << set->json;
    EXPECT_NE(set->json.find("\"lyrical_style\":\"" + style + "\""), std::string::npos) << set->json;
    EXPECT_NE(set->json.find("\"record_label\":\"" + labelName + "\""), std::string::npos) << set->json;
    EXPECT_EQ(model->GetCurrentSong()->genre, genre);

    hub->GetChild(HubChild::AssignMusicians)->Close();
    Open();
    ASSERT_TRUE(StepUntilAnimationEnded(kContainer, "fadeIn"));
    Press(std::string(kContainer) + "@BackButton");
    ASSERT_TRUE(StepUntilClosed(Screen()));
    EXPECT_EQ(CountScript("add_song") + CountScript("set_song_settings"), 0);
    EXPECT_TRUE(Screen()->WasCancelled());
    EXPECT_FALSE(hub->GetChild(HubChild::AssignMusicians)->IsOpen());
}

TEST_F(SongSettingsTest, ALockedLabelBlocksNextWithThePadlock) {
    LoadListsAndOpen();
    const int locked = LabelIndex(false);
    ASSERT_GE(locked, 0);
    Select("LabelList", locked);
    Screen()->OnNextPressed();
    StepFrames(3);
    EXPECT_TRUE(Screen()->IsOpen());
    EXPECT_EQ(audio.CountSound(kSoundPadlock), 1);
    EXPECT_TRUE(Item("LabelList", locked)->FindComponent("Padlock")->IsAnimationPlaying("pulse", true));
    EXPECT_EQ(Find(std::string(kContainer) + "@NextButton.ComponentCappedSprite")
                  ->FindProperty<Gantry::AsciiString>("SpriteFrameName")
                  ->GetValue()
                  .CStr(),
              std::string("btn_grey.png"));
    EXPECT_EQ(CountScript("add_song"), 0);
    // An unlocked label lets the same screen go on.
    Select("LabelList", LabelIndex(true));
    Screen()->OnNextPressed();
    EXPECT_TRUE(StepUntilClosed(Screen()));
}

// A first-time pair reveals its match with the sound of its level; the same
// pair again shows its face at once and warns on the first press only.
TEST_F(SongSettingsTest, MatchRevealOnceThenTheRepeatWarning) {
    LoadListsAndOpen();
    const std::string genre = model->GetGenres()[0].name;
    const std::string style = model->GetLyricalStyles()[0].name;
    EXPECT_TRUE(IsEnabled(std::string(kContainer) + "@MatchHiddenIcon"));
    EXPECT_FALSE(IsEnabled(std::string(kContainer) + "@MatchIcon"));
    NextAndLeave();
    const int level = GetGenreThemeRating(genre.c_str(), style.c_str());
    const int32_t sound = level > 2 ? 152 : level >= 1 ? 151 : 150;
    EXPECT_EQ(audio.CountSound(sound), 1);
    EXPECT_EQ(audio.CountSound(150) + audio.CountSound(151) + audio.CountSound(152), 1);

    Open();
    EXPECT_FALSE(IsEnabled(std::string(kContainer) + "@MatchHiddenIcon"));
    EXPECT_TRUE(IsEnabled(std::string(kContainer) + "@MatchIcon"));
    Screen()->OnNextPressed();
    StepFrames(3);
    EXPECT_EQ(CountPosted("goOnRepeatGenre"), 1);
    EXPECT_TRUE(Screen()->IsOpen());
    Screen()->OnNextPressed();
    ASSERT_TRUE(StepUntilClosed(Screen()));
    EXPECT_EQ(CountPosted("goOnRepeatGenre"), 1);
    // No reveal for a pair the band has made before.
    EXPECT_EQ(audio.CountSound(150) + audio.CountSound(151) + audio.CountSound(152), 0);
}

// A pair made in one of the last songs: the first press on NEXT shows the
// warning there and then, over the settings, and keeps the player on them
// (posted without an owner, the hint waited for the hub: the press seemed
// lost and the warning came over the next screen).
TEST_F(SongSettingsTest, TheRepeatWarningComesOverTheSettingsAtTheFirstPress) {
    // Scene actions run here: none left by an earlier test.
    ActionManager::GetInstance().Reset();
    HintController& hints = PlugHintController();
    LoadListsAndOpen();
    NextAndLeave();
    Open();
    const std::string next = std::string(kContainer) + "@NextButton";
    ASSERT_TRUE(StepUntilAnimationEnded(kContainer, "fadeIn"));
    // NEXT pops in, a scene action.
    for (int i = 0; i < 60; ++i) {
        Step(kFrame);
        ActionManager::GetInstance().Update(kFrame);
    }
    ASSERT_TRUE(Press(next)) << ExplainTouch(next) << "; hints queued " << hints.GetQueueLength();
    StepFrames(3);
    EXPECT_EQ(CountPosted("goOnRepeatGenre"), 1);
    EXPECT_TRUE(hints.IsOpen()) << "the warning waits unseen";
    EXPECT_EQ(hints.GetParent(), Screen());
    ASSERT_FALSE(hints.GetQueue().empty());
    EXPECT_EQ(hints.GetQueue().front()->name, "goOnRepeatGenre");
    EXPECT_TRUE(Screen()->IsOpen());
    EXPECT_EQ(CountScript("set_song_settings"), 0);
    ActionManager::GetInstance().Reset();
}

// BACK leaves the settings: the repeat warning the first NEXT raised, once
// dismissed, holds nothing, and the HUD's counters, slid out when the
// settings opened, are back in place.
TEST_F(SongSettingsTest, BackLeavesNoWarningBehindAndTheCountersBackInPlace) {
    ActionManager::GetInstance().Reset();
    HintController& hints = PlugHintController();
    LoadListsAndOpen();
    NextAndLeave();
    hub->ShowEnergyDrinkCounter();
    hub->ShowHud();
    StepFrames(30);
    const Gantry::UIRect restingFame =
        Find(".PlayerAttributes.BucketsContainer.FameButton")->GetWorldBounds();
    Open();
    ASSERT_TRUE(StepUntilAnimationEnded(kContainer, "fadeIn"));
    for (int i = 0; i < 60; ++i) {
        Step(kFrame);
        ActionManager::GetInstance().Update(kFrame);
    }
    const std::string next = std::string(kContainer) + "@NextButton";
    const std::string back = std::string(kContainer) + "@BackButton";
    ASSERT_TRUE(Press(next)) << ExplainTouch(next);
    StepFrames(3);
    ASSERT_EQ(CountPosted("goOnRepeatGenre"), 1);
    ASSERT_TRUE(hints.IsOpen());
    for (int i = 0; i < 60; ++i) {
        Step(kFrame);
        ActionManager::GetInstance().Update(kFrame);
    }
    // The warning holds every touch until its OK is pressed.
    ASSERT_TRUE(Press(".Hints.ScreenAnchor.AssBoxPanel.MainButton"));
    for (int i = 0; i < 60; ++i) {
        Step(kFrame);
        ActionManager::GetInstance().Update(kFrame);
    }
    ASSERT_TRUE(Press(back)) << ExplainTouch(back);
    ASSERT_TRUE(StepUntilClosed(Screen()));
    EXPECT_TRUE(Screen()->WasCancelled());
    for (int i = 0; i < 3 * 60; ++i) {
        Step(kFrame);
        ActionManager::GetInstance().Update(kFrame);
    }
    EXPECT_FALSE(hints.IsOpen()) << "the warning came over the hub";
    for (const auto& queued : hints.GetQueue()) EXPECT_NE(queued->name, "goOnRepeatGenre");
    EXPECT_FALSE(hub->HasOpenChild());
    for (const char* counter : {"FameButton", "CashButton", "InspiradoButton"}) {
        SCOPED_TRACE(counter);
        auto* button = dynamic_cast<Gantry::ComponentVisual*>(
            Find(std::string(".PlayerAttributes.BucketsContainer.") + counter));
        ASSERT_NE(button, nullptr);
        EXPECT_TRUE(button->IsActive());
        EXPECT_GE(button->GetWorldBounds().y0, restingFame.y0) << "slid out of sight";
        EXPECT_GT(button->GetWorldColour().a, 0);
    }

    // Settings that go while their warning is still up or waiting take it
    // with them: it is not handed to the hub.
    Open();
    ASSERT_TRUE(StepUntilAnimationEnded(kContainer, "fadeIn"));
    for (int i = 0; i < 60; ++i) {
        Step(kFrame);
        ActionManager::GetInstance().Update(kFrame);
    }
    ASSERT_TRUE(Press(next)) << ExplainTouch(next);
    StepFrames(3);
    ASSERT_EQ(CountPosted("goOnRepeatGenre"), 1);
    ASSERT_EQ(hints.GetParent(), Screen());
    Screen()->Close();
    for (int i = 0; i < 3 * 60; ++i) {
        Step(kFrame);
        ActionManager::GetInstance().Update(kFrame);
    }
    // The warning outlives them: its OK still takes it away and gives the
    // hub its touches back.
    if (hints.IsOpen()) {
        ASSERT_TRUE(Press(".Hints.ScreenAnchor.AssBoxPanel.MainButton"))
            << ExplainTouch(".Hints.ScreenAnchor.AssBoxPanel.MainButton");
        ASSERT_TRUE(StepUntilClosed(&hints));
    }
    EXPECT_FALSE(hints.IsOpen());
    EXPECT_EQ(Gantry::UIManager::GetInstance().GetModalLayer(), -1);
    ActionManager::GetInstance().Reset();
}

// Each row says what it asks, above its list and clear of the others, and
// marks its chosen item: the list keeps it in the middle, over the frame.
TEST_F(SongSettingsTest, EachRowHasItsTitleAndMarksItsChoice) {
    LoadListsAndOpen();
    ASSERT_TRUE(StepUntilAnimationEnded(kContainer, "fadeIn"));
    struct Row {
        const char* list;
        const char* title;
        const char* choice;
    };
    const Row rows[] = {{"GenreList", "GenreTitle", "GenreChoice"},
                        {"LyricsList", "LyricsTitle", "LyricsChoice"},
                        {"LabelList", "LabelTitle", "LabelChoice"}};
    float above = 0.0f;  // the bottom of the row above
    for (const Row& row : rows) {
        SCOPED_TRACE(row.list);
        const std::string title = std::string(kContainer) + "@" + row.title;
        ASSERT_TRUE(IsEnabled(title));
        EXPECT_FALSE(TextOf(Find(title)).empty());
        const Gantry::UIRect titleBox = Find(title)->GetWorldBounds();
        const Gantry::UIRect listBox = List(row.list)->GetWorldBounds();
        EXPECT_GE(titleBox.y0, above) << "the title lies over the row above";
        EXPECT_LE(titleBox.y1, listBox.y0) << "the title lies over its list";
        above = listBox.y1;

        const Gantry::UIRect frame = Find(std::string(kContainer) + "@" + row.choice)->GetWorldBounds();
        for (int index : {List(row.list)->GetItemCount() - 1, 0}) {
            Select(row.list, index);
            StepFrames(2);
            ASSERT_EQ(List(row.list)->GetCurrentIndex(), index);
            const Gantry::UIRect item = List(row.list)->GetCurrentItem()->GetWorldBounds();
            EXPECT_TRUE(item.x0 > frame.x0 && item.x1 < frame.x1 && item.y0 > frame.y0 && item.y1 < frame.y1)
                << "item " << index << " (" << item.x0 << "," << item.y0 << ".." << item.x1 << "," << item.y1
                << ") is not framed by " << frame.x0 << "," << frame.y0 << ".." << frame.x1 << ","
                << frame.y1;
        }
    }
}

// The model's lists empty (no content reply yet): Next has nothing to send
// and is refused; Back still leaves and the hub gets its view back.
TEST_F(SongSettingsTest, EmptyListsRefuseNextButBackLeaves) {
    ASSERT_TRUE(model->GetGenres().empty());
    Open();
    EXPECT_EQ(Screen()->GetSelectedGenre(), nullptr);
    EXPECT_EQ(Screen()->GetSelectedLyricalStyle(), nullptr);
    Screen()->OnNextPressed();
    StepFrames(30);
    EXPECT_TRUE(Screen()->IsOpen());
    EXPECT_EQ(CountScript("add_song") + CountScript("set_song_settings"), 0);
    EXPECT_EQ(audio.CountSound(kSoundPadlock), 1);
    Screen()->OnBackPressed();
    ASSERT_TRUE(StepUntilClosed(Screen()));
    EXPECT_TRUE(Screen()->WasCancelled());
    EXPECT_EQ(CountScript("add_song") + CountScript("set_song_settings"), 0);
    EXPECT_FALSE(hub->HasOpenChild());
}

// A second Back while the screen slides out starts the exit over; an opening
// over a container left disabled still fades it in (its end turns the
// buttons and scroll sounds on).
TEST_F(SongSettingsTest, ASecondBackRestartsTheExitAndTheContainerFadesIn) {
    LoadListsAndOpen();
    ASSERT_TRUE(StepUntilAnimationEnded(kContainer, "fadeIn"));
    Gantry::Component* root = Find(".SongSettings");
    Screen()->OnBackPressed();
    StepFrames(10);
    ASSERT_TRUE(root->IsAnimationPlaying("slideOutCancel", false));
    const float left = root->GetAnimationTimeRemaining("slideOutCancel", false);
    Screen()->OnBackPressed();
    StepFrames(3);
    EXPECT_GT(root->GetAnimationTimeRemaining("slideOutCancel", false), left);
    ASSERT_TRUE(StepUntilClosed(Screen()));
    EXPECT_TRUE(Screen()->WasCancelled());

    Open();
    Find(kContainer)->SetEnabled(false);
    Screen()->OnOpened();
    EXPECT_TRUE(IsPlaying(kContainer, "fadeIn"));
}

TEST(SongSettingsLabels, RemainingSongsFromUnlockProgress) {
    struct Case {
        float progress;
        int32_t remaining;
    };
    for (const Case& c : {Case{0.0f, 7}, Case{0.5f, 3}, Case{0.93f, 0}, Case{6.0f / 7.0f, 1}, Case{1.0f, 0}})
        EXPECT_EQ(SongSettings::RemainingSongsForLabel(c.progress), c.remaining) << c.progress;
    EXPECT_EQ(SongSettings::GenreGroupColour("World Music").b, 205);
    EXPECT_EQ(SongSettings::GenreGroupColour("polka").r, 255);
    EXPECT_EQ(SongSettings::GenreGroupColour("polka").g, 0);
}

TEST_F(SongSettingsTest, TappingTheSelectedLabelShowsItsInfoOrHowToUnlockIt) {
    UseTranslations();
    // The first locked label one song short of its unlock.
    model->RequestContentLists(BandModel::ListsCompletion());
    const int locked = LabelIndex(false);
    ASSERT_GE(locked, 0);
    const std::string lockedName = model->GetRecordLabels()[static_cast<size_t>(locked)].name;
    const LabelRecord* records = GetLabelTable();
    for (int i = 0; i < GetLabelCount(); ++i)
        if (lockedName == records[i].name) server->SetStat(records[i].statistic, records[i].unlockCount - 1);
    LoadListsAndOpen();
    const int lockedNow = LabelIndexNamed(lockedName);
    ASSERT_GE(lockedNow, 0);
    ASSERT_FALSE(model->GetRecordLabels()[static_cast<size_t>(lockedNow)].unlocked);

    struct Case {
        std::string label;
        std::string hint;  // empty: the information overlay
    };
    const int self = LabelIndexNamed(SongSettings::kSelfPublish);
    const int other = LabelIndex(true, SongSettings::kSelfPublish);
    std::vector<Case> cases = {{lockedName, "RELEASE"},
                               {SongSettings::kSelfPublish, "SELF PUBLISHING EARNS NO LABEL BONUS"}};
    if (other >= 0) cases.push_back({model->GetRecordLabels()[static_cast<size_t>(other)].name, ""});
    ASSERT_GE(self, 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const int index = LabelIndexNamed(c.label);
        Select("LabelList", index);
        Find(kHintText)->SetProperty<Gantry::AsciiString>("text", Gantry::AsciiString(""));
        Find(kOverlay)->SetEnabled(false);
        // Only the selected label answers.
        Screen()->OnLabelItemTapped(Item("LabelList", index == 0 ? 1 : 0));
        EXPECT_EQ(Text(kHintText), "");
        Screen()->OnLabelItemTapped(Item("LabelList", index));
        StepFrames(2);
        if (c.hint.empty()) {
            EXPECT_TRUE(IsEnabled(kOverlay));
            EXPECT_EQ(Text(std::string(kOverlay) + ".LabelInfo.LabelName"), c.label);
            EXPECT_EQ(Text(std::string(kOverlay) + ".LabelInfo.BonusesArea.Bonus_0"), c.label + "_secret1");
        } else {
            EXPECT_FALSE(IsEnabled(kOverlay));
            EXPECT_EQ(Text(kHintText).rfind(c.hint, 0), 0u) << Text(kHintText);
            EXPECT_TRUE(IsEnabled(".SongSettings.CenterAnchor@LabelUnlockHint"));
        }
    }
    // One song short: the single count, without a number to fill in.
    Select("LabelList", lockedNow);
    Screen()->OnLabelItemTapped(Item("LabelList", lockedNow));
    EXPECT_EQ(Text(kHintText), "RELEASE ROCK SONGS TO CATCH THEIR EAR. ONE MORE SONG NEEDED.");
}

}  // namespace

}  // namespace Tunemoor::ScreenTesting
