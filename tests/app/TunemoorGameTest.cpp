#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "Source/Game/AnalyticsReporter.h"
#include "Source/Game/FakeServices.h"
#include "Source/Game/Model/BandModel.h"
#include "Source/Game/Rules/LocalScriptServer.h"
#include "Source/Game/State/BoolSettingsStore.h"
#include "Source/Game/State/PlayerSaveFile.h"
#include "Source/Game/State/PlayerState.h"
#include "Source/Game/State/SaveBackends.h"
#include "app/TunemoorGame.h"
#include "engine/core/Debug.h"
#include "engine/core/events/EventDispatcher.h"
#include "engine/core/events/NamedEvent.h"
#include "engine/core/io/FileSystem.h"
#include "engine/core/io/FolderLock.h"
#include "engine/core/io/StdioFileSource.h"
#include "engine/core/text/HashName.h"
#include "engine/platform/app/SystemInfo.h"
#include "engine/platform/audio/SoundManager.h"
#include "engine/platform/events/ApplicationEvents.h"
#include "engine/platform/events/Dialog.h"
#include "engine/platform/events/Notifications.h"
#include "engine/platform/input/InputManager.h"
#include "testing/ManualClock.h"
#include "tests/app/AppFakes.h"
#include "tests/app/ScopedGame.h"

namespace Tunemoor {

namespace {

std::vector<std::string> g_dialogs;

std::string GameTestUpper(std::string text) {
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

int32_t AnswerDialog(const Gantry::Dialog& dialog) {
    g_dialogs.push_back(dialog.GetTitle());
    return 0;
}

// What the recording parts see of the loading stages, in order.
const std::vector<std::string> kLoadingStageLog = {
    "sheet _PROPS_fixed_instruments.plist",
    "sheet spritesheets/_ui_label_bonus.plist",
    "sheet spritesheets/energybar.plist",
    "sheet spritesheets/environment_fire_ios_hd.plist",
    "sheet spritesheets/environment_ios_hd.plist",
    "sheet spritesheets/ui_generic_ios_hd.plist",
    "sheet spritesheets/ui_store_icons_ios_hd.plist",
    "sheet spritesheets/ui_tutorial.plist",
    "sheet _SHADOW_anims.plist",
    "layout Studios/Studio1_ios_hd.json Studios/Studio1Nodes_ios_hd.json",
    "scene",
    "hub",
    "prebuild 0",
    "prebuild 1",
    "prebuild 2",
    "prebuild 3",
    "prebuild 4",
    "prebuild 5",
    "build hub",
    "start hub",
};

// A game without the engine's start-up: what Update and the handlers do.
class GameLogicTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_dialogs.clear();
        scoped = std::make_unique<AppTest::ScopedGame>(parts, ui, &AnswerDialog, "tunemoor-app-");
        game = scoped->game;
        folder = scoped->folder;
        time.status = 0;
    }
    void TearDown() override { scoped.reset(); }
    void Updates(int n, float dt = 1.0f / 60.0f) {
        for (int i = 0; i < n; ++i) game->Update(dt);
    }
    // Runs the loading stages with the server time known.
    void Load() {
        time.status = 1;
        while (!game->IsLoaded()) game->Update(1.0f / 60.0f);
    }

    std::filesystem::path folder;
    GameTesting::ScopedTimeService time;
    AppTest::RecordingParts parts;
    AppTest::RecordingUI ui;
    std::unique_ptr<AppTest::ScopedGame> scoped;
    TunemoorGame* game = nullptr;
};

TEST_F(GameLogicTest, MountsInTheirPrioritiesAtTheFoldersGiven) {
    const std::string docs = (folder / "docs").string(), cache = (folder / "cache").string();
    game->MountFileSystems("/b", docs.c_str(), cache.c_str());
    struct Mount {
        const char* name;
        int32_t priority;
        std::string base;
    };
    const Mount expected[] = {
        {"data", 6, ""}, {"base", 5, docs}, {"save", 2, docs + "/Tunemoor"}, {"cache", 1, cache}};
    const auto& sources = Gantry::FileSystem::GetInstance().GetSources();
    ASSERT_EQ(sources.size(), 4u);
    for (size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(expected[i].name);
        EXPECT_EQ(sources[i]->GetMountKey(), Gantry::HashName(expected[i].name));
        EXPECT_EQ(sources[i]->GetPriority(), expected[i].priority);
        if (!expected[i].base.empty()) {
            auto* folderSource = dynamic_cast<Gantry::StdioFileSource*>(sources[i]);
            ASSERT_NE(folderSource, nullptr);
            EXPECT_EQ(folderSource->GetBasePath().rfind(expected[i].base, 0), 0u)
                << folderSource->GetBasePath();
        }
    }
    game->MountFileSystems("/b", docs.c_str(), nullptr);  // caches default under documents
    auto* caches = dynamic_cast<Gantry::StdioFileSource*>(Gantry::FileSystem::GetInstance().GetSources()[3]);
    ASSERT_NE(caches, nullptr);
    EXPECT_EQ(caches->GetBasePath().rfind(docs + "/caches", 0), 0u) << caches->GetBasePath();

    // A plain write lands in the documents folder.
    Gantry::File out("written.txt", Gantry::kFileModeWrite);
    ASSERT_TRUE(out.Open());
    ASSERT_TRUE(out.Close());
    EXPECT_TRUE(std::filesystem::is_regular_file(std::filesystem::path(docs) / "written.txt"));
}

namespace {

void WriteText(const std::filesystem::path& path, const std::string& text) {
    std::filesystem::create_directories(path.parent_path());
    std::FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr) << path;
    std::fputs(text.c_str(), f);
    std::fclose(f);
}

std::string ReadText(const std::filesystem::path& path) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (f == nullptr) return "<none>";
    std::string text;
    char buffer[256];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, f)) > 0;) text.append(buffer, n);
    std::fclose(f);
    return text;
}

std::string ReadThroughMounts(const char* path, const char* mount = nullptr) {
    Gantry::File file(path, Gantry::kFileModeRead, mount != nullptr ? Gantry::HashName(mount) : 0);
    return file.ReadAll() ? std::string(reinterpret_cast<const char*>(file.GetData()), file.GetSize())
                          : std::string("<none>");
}

}  // namespace

// A player of an earlier build keeps everything in the save folder: the
// slots and settings move up to the documents folder, where plain reads look
// first and plain writes land; the online client's and the user store's
// files stay where their readers look. Nothing is lost, whether a file of an
// even older build stands in the way, or a start stopped part-way left one
// file aside and another not yet moved.
TEST_F(GameLogicTest, AnEarlierBuildsSaveFolderIsFoundAndKeptAfterTheMove) {
    namespace fs = std::filesystem;
    const fs::path docs = folder / "upgraded";
    const fs::path saves = docs / "Tunemoor";
    struct Kept {
        const char* path;   // under the save folder
        const char* mount;  // the mount its reader names; null: a plain read
    };
    const Kept kept[] = {
        {"tunemoor1.xml", nullptr},
        {"tunemoor2.xml", nullptr},
        {"tunemoor3.xml", nullptr},
        {"tunemoor2.xml.bad", nullptr},
        {"settings.xml", nullptr},
        {"KeyStore.Users.txt", "save"},
        {"LocalKeyStore.LocalUsers.txt", "save"},
        {"apple_credited.dat", "save"},
        {"save/Time.json", "save"},
        {"save/UserList.json", "save"},
        {"save/Game/tunemoor/Users/0a1b/UserData.json", "save"},
    };
    for (const Kept& file : kept) WriteText(saves / file.path, std::string("today's ") + file.path);
    WriteText(docs / "tunemoor1.xml", "older build");
    // A start stopped between keeping the older copy and moving the slot.
    WriteText(docs / "tunemoor3.xml.older", "older build's third");
    // An older copy already kept from an earlier move.
    WriteText(docs / "tunemoor1.xml.older", "kept before");
    // A link stays where it is.
    fs::create_symlink(saves / "tunemoor2.xml", saves / "tunemoor0.xml");

    for (int start = 1; start <= 2; ++start) {
        SCOPED_TRACE(start);
        game->MountFileSystems("/nonexistent-bundle", docs.c_str(), nullptr);
        for (const Kept& file : kept) {
            SCOPED_TRACE(file.path);
            EXPECT_EQ(ReadThroughMounts(file.path, file.mount), std::string("today's ") + file.path);
        }
        EXPECT_EQ(ReadText(docs / "tunemoor1.xml.older"), "kept before");
        EXPECT_EQ(ReadText(docs / "tunemoor1.xml.older.2"), "older build");
        EXPECT_EQ(ReadText(docs / "tunemoor3.xml.older"), "older build's third");
        EXPECT_TRUE(fs::is_symlink(saves / "tunemoor0.xml"));
    }
    for (const char* moved :
         {"tunemoor1.xml", "tunemoor2.xml", "tunemoor3.xml", "tunemoor2.xml.bad", "settings.xml"}) {
        SCOPED_TRACE(moved);
        EXPECT_FALSE(fs::exists(saves / moved));
        EXPECT_EQ(ReadText(docs / moved), std::string("today's ") + moved);
    }

    // The next save replaces the moved slot where the next start reads it.
    Gantry::File out("tunemoor1.xml", Gantry::kFileModeWrite);
    ASSERT_TRUE(out.Open());
    ASSERT_TRUE(out.Write("saved now", 9));
    ASSERT_TRUE(out.Close());
    EXPECT_EQ(ReadText(docs / "tunemoor1.xml"), "saved now");
    EXPECT_EQ(ReadThroughMounts("tunemoor1.xml"), "saved now");
}

// A save folder that is a link out of the documents folder gives nothing up.
TEST_F(GameLogicTest, ASaveFolderLinkedOutMovesNothingIn) {
    namespace fs = std::filesystem;
    const fs::path docs = folder / "linked", outside = folder / "outside";
    WriteText(outside / "tunemoor1.xml", "not the player's");
    fs::create_directories(docs);
    fs::create_directory_symlink(outside, docs / "Tunemoor");
    game->MountFileSystems("/nonexistent-bundle", docs.c_str(), nullptr);
    EXPECT_FALSE(fs::exists(fs::symlink_status(docs / "tunemoor1.xml")));
    EXPECT_EQ(ReadText(outside / "tunemoor1.xml"), "not the player's");
}

// A second copy of the game on the same save folder is told so and saves nothing.
TEST_F(GameLogicTest, ASecondCopyOnTheSaveFolderIsToldAndDoesNotSave) {
    EXPECT_EQ(game->GetSaveFolderClaim(), SaveFolderLock::Result::Saving);
    EXPECT_TRUE(g_dialogs.empty());

    const std::filesystem::path other = folder / "other";
    std::filesystem::create_directories(other / "Tunemoor");
    Gantry::FolderLock firstCopy;
    ASSERT_EQ(firstCopy.Acquire((other / "Tunemoor").c_str()), Gantry::FolderLock::Status::Held);
    game->MountFileSystems("/nonexistent-bundle", other.c_str(), nullptr);
    EXPECT_EQ(game->GetSaveFolderClaim(), SaveFolderLock::Result::AlreadyRunning);
    ASSERT_EQ(g_dialogs.size(), 1u);
    EXPECT_EQ(g_dialogs[0], "Tunemoor");
    EXPECT_TRUE(PlayerSaveFile::AreSavesBlocked());
}

// One stage per update, however fast the machine; stages 0 and 1 load nothing.
TEST_F(GameLogicTest, LoadsOnTheTwentyFifthUpdateWithTheBarEndingAt302) {
    time.status = 1;
    Updates(2);
    EXPECT_TRUE(parts.log.empty());
    Updates(22);
    EXPECT_FALSE(game->IsLoaded());
    Updates(1);
    EXPECT_TRUE(game->IsLoaded());
    ASSERT_EQ(ui.barWidths.size(), 25u);
    EXPECT_FLOAT_EQ(ui.barWidths[0], 15.0f);  // no 0 / 0 on the first update
    for (int k = 2; k <= 25; ++k) {
        SCOPED_TRACE(k);
        EXPECT_FLOAT_EQ(ui.barWidths[k - 1], 15.0f + 287.0f * (static_cast<float>(k - 1) / 24.0f));
    }
    EXPECT_FLOAT_EQ(ui.barWidths.back(), 302.0f);
    EXPECT_EQ(parts.log, kLoadingStageLog);
    const std::vector<std::string> uiLog = {"display ConnectionScreen", "connection off", "release loading"};
    EXPECT_EQ(ui.log, uiLog);
}

// Without the service loading never finishes: the game waits at the last
// stage, and the connection error comes back every 45 s for as long as it
// takes; the connection coming back ends the wait.
TEST_F(GameLogicTest, WithoutServerTimeLoadingNeverFinishesAndTheDialogRepeats) {
    Updates(23);
    EXPECT_EQ(game->GetLoadingStage(), 23);
    Updates(100);
    EXPECT_FALSE(game->IsLoaded());
    EXPECT_EQ(game->GetLoadingStage(), 23);
    EXPECT_EQ(ui.connectionShown, 100);

    // The watchdog: 45 s exactly is not enough, more is; then again 45 s
    // later. Steps of 1/32 s add up exactly.
    GameLogicTest::TearDown();
    GameLogicTest::SetUp();
    const float step = 1.0f / 32.0f;
    const int perWatchdog = 45 * 32;
    Updates(perWatchdog, step);
    EXPECT_TRUE(g_dialogs.empty());
    EXPECT_EQ(game->GetConnectionWatchdog(), 45.0f);
    Updates(1, step);
    ASSERT_EQ(g_dialogs.size(), 1u);
    EXPECT_EQ(g_dialogs[0], "Connection error");
    Updates(perWatchdog, step);
    EXPECT_EQ(g_dialogs.size(), 1u);
    Updates(1, step);
    EXPECT_EQ(g_dialogs.size(), 2u);
    // Ten minutes on: still loading, still told.
    Updates(600 * 32, step);
    EXPECT_FALSE(game->IsLoaded());
    EXPECT_EQ(game->GetLoadingStage(), 23);
    EXPECT_EQ(g_dialogs.size(), 15u);
    EXPECT_EQ(std::count(g_dialogs.begin(), g_dialogs.end(), "Connection error"), 15);
    EXPECT_EQ(std::count(parts.log.begin(), parts.log.end(), "start hub"), 0);
    // Reconnecting resets the watchdog, hides the connection screen once and
    // lets loading finish.
    Updates(1, step);
    time.status = 1;
    ui.log.clear();
    Updates(3);
    EXPECT_EQ(game->GetConnectionWatchdog(), 0.0f);
    EXPECT_EQ(std::count(ui.log.begin(), ui.log.end(), "connection off"), 1);
    EXPECT_TRUE(game->IsLoaded());
}

TEST_F(GameLogicTest, StepsAreClampedAndNegativeStepsAdvanceNothing) {
    game->Update(-1.0f);
    EXPECT_EQ(game->GetConnectionWatchdog(), 0.0f);
    game->Update(0.2f);
    EXPECT_FLOAT_EQ(game->GetConnectionWatchdog(), 0.05f);
}

// A slow frame, its clock moved as far as its dt, still steps the model's
// countdowns by the capped step: 0.05 s a frame, twice.
TEST_F(GameLogicTest, ASlowFrameStepsTheCountdownsByTheCappedStep) {
    Load();
    Gantry::Testing::ScopedManualClock clock;
    LocalScriptServer* server = LocalScriptServer::GetInstance();
    server->GetPlayer().imports.push_back(ImportEntry("guitar_skin", 3600, 0));
    for (int i = 0; i < 2; ++i) {
        clock.AdvanceSeconds(0.2);
        game->Update(0.2f);
    }
    ASSERT_EQ(server->GetPlayer().imports.size(), 1u);
    EXPECT_NEAR(server->GetPlayer().imports.front().countdown, 3600.0f - 0.1f, 0.001f);
    server->GetPlayer().imports.clear();
}

struct MainMenuListener {
    void On(const Gantry::NamedEvent&) { ++count; }
    int count = 0;
};

TEST_F(GameLogicTest, OnlyOncePendingWorkAndOneKindPerUpdate) {
    EXPECT_EQ(game->RequestStateRefresh(), 0);  // not loaded: nothing
    EXPECT_FALSE(game->IsRefreshPending());
    Load();
    parts.log.clear();
    game->SetPendingSaveName("tunemoor3.xml");
    game->RequestReload();
    game->Update(0.01f);
    EXPECT_TRUE(game->GetPendingSaveName().empty());
    EXPECT_TRUE(game->IsReloadPending());  // waits for a later update
    EXPECT_EQ(std::count(parts.log.begin(), parts.log.end(), "close front end"), 1);
    game->Update(0.01f);
    EXPECT_FALSE(game->IsReloadPending());
    EXPECT_EQ(game->RequestStateRefresh(), 1);
    EXPECT_TRUE(game->IsRefreshPending());
    time.status = 0;  // refreshes wait for the connection
    game->Update(0.01f);
    EXPECT_TRUE(game->IsRefreshPending());
    time.status = 1;
    game->Update(0.01f);
    EXPECT_FALSE(game->IsRefreshPending());
    EXPECT_EQ(parts.log.back(), "sync");
}

TEST_F(GameLogicTest, SoundAndMusicSettingsFollowTheStore) {
    Gantry::SoundManager& sound = Gantry::SoundManager::GetInstance();
    BoolSettingsStore* settings = BoolSettingsStore::GetInstance();
    game->Start(0, 0);  // subscribes the setting handler
    parts.log.clear();
    struct Case {
        const char* setting;
        bool value;
        const char* partsCall;
    };
    const Case cases[] = {
        {"music_mute", true, "mute music"}, {"music_mute", false, "unmute music"}, {"other", true, nullptr}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.setting);
        parts.log.clear();
        settings->Set(c.setting, c.value);
        if (c.partsCall != nullptr) {
            ASSERT_EQ(parts.log.size(), 1u);
            EXPECT_EQ(parts.log[0], c.partsCall);
        } else {
            EXPECT_TRUE(parts.log.empty());
        }
    }
    settings->Set("sound_mute", true);
    EXPECT_EQ(sound.GetSoundEffectsVolume(), 0.0f);
    // With the sound muted, pausing leaves the music volume alone.
    sound.SetMusicVolume(0.5f);
    Gantry::ApplicationEvents::GetInstance().OnAnimationStopped.Raise();
    EXPECT_EQ(sound.GetMusicVolume(), 0.5f);
    settings->Set("sound_mute", false);
    EXPECT_EQ(sound.GetSoundEffectsVolume(), 1.0f);
    Gantry::ApplicationEvents::GetInstance().OnAnimationStopped.Raise();
    EXPECT_EQ(sound.GetMusicVolume(), 0.0f);
    Gantry::ApplicationEvents::GetInstance().OnAnimationStarted.Raise();
    EXPECT_EQ(sound.GetMusicVolume(), 1.0f);
}

TEST_F(GameLogicTest, DeepLinksWaitForTheHubAndNeedAScreen) {
    game->OnDeepLink({{"openScreen", "Store"}, {"highlightItem", "drums"}});
    EXPECT_TRUE(parts.log.empty());  // no hub yet: held
    EXPECT_EQ(game->GetDeepLinkParameters().size(), 2u);
    parts.hub = true;
    game->ApplyDeepLink();
    game->OnDeepLink({{"openScreen", "Charts"}});
    game->OnDeepLink({{"somethingElse", "x"}});  // dropped when applied
    const std::vector<std::string> expected = {"deep link Store drums", "deep link Charts (none)"};
    EXPECT_EQ(parts.log, expected);
    EXPECT_TRUE(game->GetDeepLinkParameters().empty());
}

// A link that arrives while loading reaches the hub right after it is built.
TEST_F(GameLogicTest, ALinkHeldWhileLoadingIsAppliedOnceTheHubIsBuilt) {
    time.status = 1;
    game->OnDeepLink({{"openScreen", "Store"}, {"highlightItem", "drums"}});
    while (!game->IsLoaded()) game->Update(1.0f / 60.0f);
    auto built = std::find(parts.log.begin(), parts.log.end(), "build hub");
    ASSERT_NE(built, parts.log.end());
    ASSERT_NE(built + 1, parts.log.end());
    EXPECT_EQ(*(built + 1), "deep link Store drums");
    EXPECT_EQ(std::count(parts.log.begin(), parts.log.end(), "deep link Store drums"), 1);
}

TEST_F(GameLogicTest, TranslationsAndTheirUntranslatedMarkers) {
    ui.translations = {{"A", "Hello"}, {"B", "none"}, {"C", "Do Not Translate"},
                       {"D", "None "}, {"E", "NONE"}, {"F", "DO NOT TRANSLATE"}};
    struct Case {
        const char* key;
        bool has;
    };
    const Case cases[] = {{"A", true},  {"B", false}, {"C", false},      {"D", true},
                          {"E", false}, {"F", false}, {"missing", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(game->HasTranslation(c.key), c.has);
    }
    std::string key = "MISSING_KEY";
    EXPECT_EQ(game->Translate(key.c_str()), "*MISSING_KEY");
    EXPECT_EQ(key, "MISSING_KEY");  // the caller's text is left alone
    EXPECT_EQ(game->Translate("A"), "Hello");
}

TEST_F(GameLogicTest, StartWiresTheModelsTextsAndTheRulesServicesUntilTheGameGoes) {
    ui.translations = {{"HELLO", "Hi"}};
    game->Start(0, 0);
    ITextLookup* texts = BandModel::GetInstance()->GetSeams().texts;
    ASSERT_NE(texts, nullptr);
    EXPECT_EQ(texts->Translate("HELLO"), "Hi");
    EXPECT_EQ(texts->Translate("MISSING"), "*MISSING");
    EXPECT_NE(LocalScriptServer::GetInstance()->GetServices().model, nullptr);
    EXPECT_NE(LocalScriptServer::GetInstance()->GetServices().achievements, nullptr);
    EXPECT_NE(LocalScriptServer::GetInstance()->GetServices().analytics, nullptr);
    EXPECT_NE(LocalScriptServer::GetInstance()->GetServices().giftCodes, nullptr);
    TunemoorGame::DestroyForTests();
    game = TunemoorGame::GetInstance();  // TearDown destroys this one
    EXPECT_EQ(BandModel::GetInstance()->GetSeams().texts, nullptr);
    EXPECT_EQ(LocalScriptServer::GetInstance()->GetServices().model, nullptr);
    EXPECT_EQ(LocalScriptServer::GetInstance()->GetServices().achievements, nullptr);
    EXPECT_EQ(LocalScriptServer::GetInstance()->GetServices().analytics, nullptr);
    EXPECT_EQ(LocalScriptServer::GetInstance()->GetServices().giftCodes, nullptr);
}

// Without its parts or the model's key bindings (the engine's start-up has
// the game install them) Start says what is missing and the game neither
// starts nor loads.
TEST_F(GameLogicTest, AStartWithoutItsPartsOrKeyBindingsSaysSoAndRunsNothing) {
    struct Case {
        bool bindings;
        bool parts;
        const char* said;
    };
    const Case cases[] = {
        {false, true, "tunemoor: the game has no key bindings installed and does not start\n"},
        {true, false, "tunemoor: the game has no parts plugged in and does not start\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.said);
        GameLogicTest::TearDown();
        GameLogicTest::SetUp();
        if (!c.bindings) BandModel::SetKeyBindings(nullptr);
        if (!c.parts) game->SetParts(nullptr);
        ::testing::internal::CaptureStderr();
        game->Start(0, 0);
        EXPECT_EQ(::testing::internal::GetCapturedStderr(), c.said);
        EXPECT_EQ(BandModel::GetInstance()->GetSeams().texts, nullptr);
        time.status = 1;
        Updates(30);
        EXPECT_EQ(game->GetLoadingStage(), 0);
        EXPECT_TRUE(parts.log.empty());
        EXPECT_TRUE(ui.log.empty());
    }
}

// The model binds the fast-mode key when it is made, or, made before the
// bindings are installed, when they are; the key toggles the model of the
// moment's fast mode.
TEST_F(GameLogicTest, TheFastModeKeyTogglesTheModelsFastMode) {
    Gantry::InputManager& input = Gantry::InputManager::GetInstance();
    input.ResetForTests();
    input.CreateTouchDevices(15);
    const std::string bindings = "FastMode : MouseButton3 ; pressed\n";
    input.LoadBindingsData(bindings.data(), bindings.size(), Gantry::HashName("test"));
    // The pointer's third button, on the devices of the moment.
    auto press = [&] { input.GetDevices().front()->SendButtonEvent(128, 1, 1.0f, 0, 0); };
    // A model made before the bindings are handed over binds its key then.
    BandModel::SetKeyBindings(nullptr);
    BandModel::ResetForTests();
    press();
    ASSERT_FALSE(BandModel::GetInstance()->IsFastMode());
    TunemoorGame::InstallKeyBindings();
    press();
    EXPECT_TRUE(BandModel::GetInstance()->IsFastMode());
    press();
    EXPECT_FALSE(BandModel::GetInstance()->IsFastMode());
    // A model made after binds it itself.
    input.ResetForTests();
    input.CreateTouchDevices(15);
    input.LoadBindingsData(bindings.data(), bindings.size(), Gantry::HashName("test"));
    BandModel::ResetForTests();
    BandModel::GetInstance();
    press();
    EXPECT_TRUE(BandModel::GetInstance()->IsFastMode());
    press();
    EXPECT_FALSE(BandModel::GetInstance()->IsFastMode());
    BandModel::SetKeyBindings(nullptr);
    input.ResetForTests();
}

TEST_F(GameLogicTest, ShareTextsUpperCaseTheirNamesAndKeepHigherPlaceholders) {
    ui.translations = {{"POST_MESSAGE_TWITTER", "Hear {0} by {1} {2}"},
                       {"POST_MESSAGE_FACEBOOK", "{0} rocks {1}"},
                       {"POST_MESSAGE_URL", "https://tunemoor.example"}};
    const std::string band = GameTestUpper(GetPlayerBandName());
    EXPECT_EQ(game->GetTwitterText("Moor Song"), "Hear MOOR SONG by " + band + " {2}");
    EXPECT_EQ(game->GetFacebookText(), band + " rocks {1}");
    EXPECT_EQ(game->GetShareUrl(), "https://tunemoor.example");
}

// Launched from one of its reminders, the game reports the answer whatever
// the application state; a notification not of the game's making is left
// alone; a plain launch is logged.
TEST(LocalNotificationHandler, ALaunchFromAReminderIsReportedAndAPlainOneLogged) {
    AnalyticsReporter::ResetForTests();
    Gantry::SetApplicationState(Gantry::kApplicationActive);
    static std::string printed;
    printed.clear();
    Gantry::DebugSink previous = Gantry::SetDebugSink([](const char* text) { printed += text; });
    Json::Value reminder;
    reminder["delay"] = 3600;
    reminder["data"] = "come_back";
    LocalNotificationHandler::DidFinishLaunching(&reminder);
    EXPECT_EQ(AnalyticsReporter::GetInstance().GetQueuedCount(), 1u);
    Json::Value foreign;
    foreign["delay"] = 5;
    LocalNotificationHandler::DidFinishLaunching(&foreign);
    EXPECT_EQ(AnalyticsReporter::GetInstance().GetQueuedCount(), 1u);
    EXPECT_EQ(printed, "");
    LocalNotificationHandler::DidFinishLaunching(nullptr);
    Gantry::SetDebugSink(previous);
    EXPECT_EQ(printed, "application Launched normally\n");
    EXPECT_EQ(AnalyticsReporter::GetInstance().GetQueuedCount(), 1u);
    AnalyticsReporter::ResetForTests();
}

TEST_F(GameLogicTest, OnlyLandscapeIsAllowed) {
    for (int32_t orientation = 0; orientation < 4; ++orientation) {
        bool allow = true;
        Gantry::ApplicationEvents::GetInstance().OnShouldAutorotate.Raise(orientation, &allow);
        EXPECT_EQ(allow, orientation >= 2) << orientation;
    }
}

TEST_F(GameLogicTest, MainMenuEventAfterTwentySecondsOnlyWhileLoaded) {
    MainMenuListener listener;
    Gantry::EventDispatcher::GetInstance().Subscribe("OnMainMenu", &listener, &MainMenuListener::On);
    Updates(600, 1.0f);  // 30 s of clamped steps, still loading
    EXPECT_EQ(listener.count, 0);
    Load();
    Updates(399, 1.0f);  // 19.95 s
    EXPECT_EQ(listener.count, 0);
    Updates(2, 1.0f);
    EXPECT_EQ(listener.count, 1);
    Gantry::EventDispatcher::GetInstance().Unsubscribe("OnMainMenu", &listener, &MainMenuListener::On);
}

}  // namespace

}  // namespace Tunemoor
