// Musician handles, roster, recovery, training types and statistics in the
// game model.
#include <cctype>

#include <gtest/gtest.h>

#include "Source/Game/Content/ContentTables.h"
#include "Source/Game/Content/MusicianLooks.h"
#include "Source/Game/Content/StoreCatalogue.h"
#include "Source/Game/State/PlayerState.h"
#include "engine/core/Debug.h"
#include "tests/Source/Game/ModelFakes.h"

namespace Tunemoor {

namespace {

using ModelTesting::ModelFixture;

MusicianRecord* Own(std::vector<MusicianRecord*>& list, const char* name, int32_t cost = 0) {
    MusicianRecord* r = NewMusicianRecord(name);
    r->cost = cost;
    list.push_back(r);
    return r;
}

TEST(BandModelMusicians, StarterBandThenBandHandlesFromThePlayer) {
    ModelFixture f;
    f.model->RequestStarterCandidates();
    ASSERT_EQ(f.hub.starterShown.size(), 2u);  // from the reply, then once more
    EXPECT_GT(f.hub.starterShown[0], 0u);
    const std::vector<MusicianHandle*>& starters = f.model->GetStarterCandidates();
    ASSERT_FALSE(starters.empty());
    EXPECT_NE(FindMusicianTemplate(starters[0]->name.c_str()), nullptr);

    std::string args = "{";
    for (size_t i = 0; i < 4 && i < starters.size(); ++i)
        args += (i ? "," : "") + std::string("\"name") + std::to_string(i + 1) + "\":\"" + starters[i]->name +
                "\"";
    args += "}\n";
    ASSERT_TRUE(f.server->RunScript("choose_starter_band", args.c_str(), ScriptReplyTarget()));
    f.model->PollEnergy();
    const auto& band = f.model->GetBand();
    ASSERT_EQ(band.size(), f.server->GetPlayer().band.size());
    for (size_t i = 0; i < band.size(); ++i) {
        EXPECT_EQ(band[i]->name, f.server->GetPlayer().band[i]->name);
        EXPECT_EQ(f.model->FindBandMemberById(band[i]->id), band[i]);
        EXPECT_EQ(band[i]->inBand, 1);
    }
    EXPECT_FALSE(f.model->IsBandFull());
    EXPECT_FALSE(f.model->IsBasementFull());
}

// A swap reuses the band member's handle for the lounge musician: the handle
// takes the newcomer's look too, so the studio builds the newcomer's actor.
TEST(BandModelMusicians, SwappedInMusicianBringsItsOwnLook) {
    ModelFixture f;
    PlayerState& player = f.server->GetPlayer();
    MusicianRecord* leaving = Own(player.band, "Zeke Zodiac");
    Own(player.band, "Con Kwest");
    MusicianRecord* entering = Own(player.vipLounge, "Kiki Steelcap");
    ASSERT_NE(leaving->sprite, entering->sprite);
    f.model->PollEnergy();
    MusicianHandle* handle = f.model->FindBandMemberById(leaving->spriteId);
    ASSERT_NE(handle, nullptr);
    handle->LoadTexture();
    ASSERT_EQ(handle->texture, &MusicianTextureSlot::ForSprite(leaving->sprite));

    f.model->SwapBandMember(leaving->spriteId, entering->spriteId);
    EXPECT_EQ(f.model->FindBandMemberById(entering->spriteId), handle);
    EXPECT_EQ(handle->name, "Kiki Steelcap");
    EXPECT_EQ(handle->texture, &MusicianTextureSlot::ForSprite(entering->sprite));
    // The lounge's handles come with their looks loaded.
    ASSERT_EQ(f.model->GetRoster().size(), 1u);
    EXPECT_EQ(f.model->GetRoster()[0]->texture, &MusicianTextureSlot::ForSprite(leaving->sprite));
}

// A second start while an audition runs gets no answer from the back end:
// no server error and no completion.
TEST(BandModelMusicians, AuditionStartedTwiceIsNoServerError) {
    ModelFixture f;
    f.server->SetStat("cash", 1000000);
    ModelTesting::BusRecorder bus({"serverError"});
    struct Result {
        std::vector<int> statuses;
        void On(const std::vector<MusicianHandle*>&, BandModel*, int status) { statuses.push_back(status); }
    } result;
    f.model->StartAudition(0, BandModel::AuditionCompletion(&result, &Result::On));
    const int32_t cash = f.server->GetStat("cash");
    f.model->StartAudition(1, BandModel::AuditionCompletion(&result, &Result::On));
    EXPECT_EQ(result.statuses, (std::vector<int>{kModelStatusOk}));
    EXPECT_EQ(bus.Count("serverError"), 0);
    EXPECT_EQ(f.server->GetStat("audition_type"), 0);
    EXPECT_EQ(f.server->GetStat("cash"), cash);
}

// With the starting debug mask (12) the add-song reply (bit 4) is printed to
// the console in every build, and never into the debug log; bit 2 logs stay
// quiet.
TEST(BandModelMusicians, RepliesUnderTheDebugMaskGoToTheConsoleOnly) {
    ModelFixture f;
    ASSERT_EQ(BandModel::DebugMask(), 12);
    static std::string logged;
    logged.clear();
    const Gantry::DebugSink previous = Gantry::SetDebugSink([](const char* text) { logged += text; });
    testing::internal::CaptureStdout();
    f.model->AddSong(BandModel::SongCompletion());
    f.model->SetBasementViewed("Nobody");
    const std::string printed = testing::internal::GetCapturedStdout();
    Gantry::SetDebugSink(previous);
    EXPECT_EQ(printed.rfind("<reply><scripts><run status=\"ok\">", 0), 0u) << printed;
    EXPECT_EQ(printed.find("<reply>", 1), std::string::npos) << printed;
    EXPECT_EQ(logged.find("<reply>"), std::string::npos) << logged;
}

TEST(BandModelMusicians, RosterSortedStablyByCost) {
    ModelFixture f;
    PlayerState& player = f.server->GetPlayer();
    Own(player.vipLounge, "Zeke Zodiac", 500);
    Own(player.vipLounge, "Con Kwest", 100);
    Own(player.vipLounge, "Cass Single", 500);
    Own(player.vipLounge, "Goliath Hairjaw", 100);
    f.model->RefreshRoster();
    std::vector<std::string> names;
    for (const MusicianHandle* h : f.model->GetRoster()) names.push_back(h->name);
    EXPECT_EQ(names,
              (std::vector<std::string>{"Con Kwest", "Goliath Hairjaw", "Zeke Zodiac", "Cass Single"}));
    EXPECT_EQ(f.model->FindRosterMusician("Cass Single")->name, "Cass Single");
    EXPECT_EQ(f.model->FindRosterMusician("Nobody"), nullptr);
}

TEST(BandModelMusicians, RecoveryTimes) {
    ModelFixture f;
    PlayerState& player = f.server->GetPlayer();
    MusicianRecord* spa = Own(player.band, "Zeke Zodiac");
    spa->energy = 4.0f;
    spa->state = 0x480000;
    MusicianRecord* idle = Own(player.band, "Con Kwest");
    idle->energy = 6.999f;
    MusicianRecord* tired = Own(player.band, "Cass Single");
    tired->energy = 6.0f;
    f.server->SetStat("recspalevel", 2);
    for (MusicianRecord* r : player.band) BandModelTestAccess::AddBandHandle(*f.model, r->name, r->spriteId);
    std::vector<BandModel::RecoveryEntry> out;
    f.model->GetRecoveryTimes(out);
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[0].musician->name, "Zeke Zodiac");
    EXPECT_EQ(out[0].seconds, 120);
    EXPECT_EQ(out[1].musician->name, "Cass Single");
    EXPECT_EQ(out[1].seconds, 600);

    // A level that names no setting gives no time.
    f.server->SetStat("recspalevel", 7);
    f.model->GetRecoveryTimes(out);
    EXPECT_EQ(out.size(), 1u);
}

TEST(BandModelMusicians, TrainingTypesAndMask) {
    ModelFixture f;
    BandModelTestAccess::ReadTrainingTypes(
        *f.model,
        "<reply><scripts><run status=\"ok\"><result>"
        "<value id=\"t1\" name=\"Practice\" animation=\"_a\" cost=\"500\" energy_cost=\"3\" cr=\"2\" "
        "ly=\"0\" po=\"1\" "
        "me=\"0\" rh=\"0\"/><value id=\"t2\" name=\"Sing\" ly=\"1\"/></result></run></scripts></reply>");
    std::vector<BandModel::TrainingType> types;
    f.model->CopyTrainingTypes(types);
    ASSERT_EQ(types.size(), 2u);
    EXPECT_EQ(types[0].attributeMask, 0x12u);  // "10010": polish and creativity
    EXPECT_EQ(types[0].cost, 500);
    EXPECT_EQ(types[0].energyCost, 3);
    EXPECT_EQ(types[1].attributeMask, 0x1u);

    // The real back end's list reads too.
    f.sent.clear();
    f.model->OnGameLoadedFromStore(0);
    types.clear();
    f.model->CopyTrainingTypes(types);
    EXPECT_EQ(types.size(), static_cast<size_t>(GetTrainingCount()));
}

TEST(BandModelStats, TutorialStatisticsOnlyGrowBits) {
    ModelFixture f;
    f.model->SetStat("tutorial2", 1);
    f.model->SetStat("tutorial2", 16);
    EXPECT_EQ(f.model->GetStat("tutorial2"), 17);
    f.model->SetStat("TUTORIAL2", 0x400000);
    EXPECT_EQ(f.model->GetStat("tutorial2"), 0x400011);
    f.model->SetStat("tutorial3", 4);
    f.model->SetStat("tutorial3", 1);
    EXPECT_EQ(f.model->GetStat("tutorial3"), 5);
    f.model->SetStat("cash", 99999);
    EXPECT_NE(f.model->GetStat("cash"), 99999);
    f.model->SetStat("tutorial", 9);
    EXPECT_EQ(f.model->GetStat("tutorial"), 9);
}

TEST(BandModelStats, IncrementStatAndInspiradoSources) {
    ModelFixture f;
    f.model->IncrementStat("cash", 250, false, false);
    EXPECT_EQ(f.sent.back().script, "increment_stat");
    EXPECT_EQ(f.sent.back().args, "{\"challenge\":false,\"delta\":250,\"stat\":\"cash\"}\n");
    EXPECT_EQ(f.model->GetStat("cash"), 250);

    f.server->SetStat("inspirado", 100);
    const size_t before = f.sent.size();
    f.model->IncrementStat("inspirado", -30, false, false);
    EXPECT_EQ(f.sent.size(), before);  // straight to the back end
    EXPECT_EQ(f.model->GetStat("inspirado"), 70);
}

TEST(BandModelStats, UserValuesCompleteOnceOnSuccess) {
    ModelFixture f;
    struct Done {
        std::vector<std::pair<int, int>> calls;
        void On(int ok, BandModel*, int status) { calls.push_back({ok, status}); }
    } done;
    f.model->SetUserValues("nick", "The Band", BandModel::NameCompletion(&done, &Done::On));
    EXPECT_EQ(done.calls, (std::vector<std::pair<int, int>>{{1, 0}}));
    EXPECT_EQ(f.server->GetPlayer().bandName, "The Band");
    EXPECT_EQ(f.server->GetPlayer().nickname, "nick");
}

}  // namespace

namespace {

TEST(BandModelStore, PurchasesCompleteWithTheirStatus) {
    ModelTesting::ModelFixture f;
    struct Done {
        std::vector<int> statuses;
        std::vector<int32_t> values;
        std::string display;
        void On(const std::string&, const std::string& d, int32_t value, int status) {
            statuses.push_back(status);
            values.push_back(value);
            display = d;
        }
    } done;
    struct Bought {
        int count = 0;
        void On(const std::string&, const std::string&, int32_t) { ++count; }
    } bought;
    f.model->OnItemPurchased.AddListener(&bought, &Bought::On);
    f.server->SetStat("cash", 100000000);
    const StoreItemDef& item = StoreCatalogue::GetItemTable()[0];
    f.model->PurchaseItem(item.name, BandModel::PurchaseCompletion(&done, &Done::On));
    f.model->PurchaseItem("no_such_item", BandModel::PurchaseCompletion(&done, &Done::On));
    // An unknown item is answered (an empty document, nothing bought): the
    // call completes, with the value 0.
    EXPECT_EQ(done.statuses, (std::vector<int>{kModelStatusOk, kModelStatusOk}));
    EXPECT_EQ(done.values, (std::vector<int32_t>{1, 0}));
}

// The purchase that takes in a delivered import announces its arrival,
// whoever asked for the delivery: the tick, or the open store, which buys
// what it is handed itself. A purchase with nothing delivered announces
// nothing. The names are compared as they are.
TEST(BandModelStore, ThePurchaseOfADeliveredImportAnnouncesItsArrival) {
    ModelTesting::ModelFixture f;
    f.server->SetStat("cash", 100000000);
    const std::string item = StoreCatalogue::GetItemTable()[0].name;
    f.model->PurchaseItem(item, BandModel::PurchaseCompletion());
    EXPECT_TRUE(f.hub.imports.empty());

    f.server->GetPlayer().imports.push_back(ImportEntry(item, 1, 2));
    f.model->Tick(0.5f);
    EXPECT_TRUE(f.hub.imports.empty());
    f.model->Tick(0.6f);
    EXPECT_EQ(f.hub.imports, std::vector<std::string>{item});

    f.server->GetPlayer().imports.push_back(ImportEntry(item, 1, 2));
    const ImportEntry* delivered = f.model->UpdateImports(2.0f, false);
    ASSERT_NE(delivered, nullptr);
    const std::string deliveredName = delivered->item;
    std::string upper = deliveredName;
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    f.model->PurchaseItem(upper, BandModel::PurchaseCompletion());
    EXPECT_EQ(f.hub.imports.size(), 1u);
    f.model->PurchaseItem(deliveredName, BandModel::PurchaseCompletion());
    EXPECT_EQ(f.hub.imports, (std::vector<std::string>{item, item}));
    // The delivery stands until the next import update: a purchase of the
    // same item before it is announced again, and none after it.
    f.model->PurchaseItem(item, BandModel::PurchaseCompletion());
    EXPECT_EQ(f.hub.imports.size(), 3u);
    f.model->UpdateImports(0.1f, false);
    f.model->PurchaseItem(item, BandModel::PurchaseCompletion());
    EXPECT_EQ(f.hub.imports.size(), 3u);
}

// An import that arrives in the tick (the store shut, another screen open)
// raises the change event once its statistic is bought, so the studio shows
// its prop; a tick that hands nothing over raises nothing.
TEST(BandModelStore, AnImportArrivingInTheTickRaisesTheChangeEvent) {
    ModelTesting::ModelFixture f;
    struct Changed {
        BandModel* model = nullptr;
        std::vector<int32_t> levels;
        void On(BandModel*, intptr_t) { levels.push_back(model->GetStat("recgamelevel")); }
    } changed{f.model};
    f.model->OnChanged.AddListener(&changed, &Changed::On);
    f.server->GetPlayer().imports.push_back(ImportEntry("arcade_machine", 7200, 4));
    f.model->Tick(7000.0f);
    EXPECT_TRUE(changed.levels.empty());
    f.model->Tick(300.0f);
    EXPECT_EQ(changed.levels, std::vector<int32_t>{1});
    f.model->Tick(1.0f);
    EXPECT_EQ(changed.levels.size(), 1u);
    f.model->OnChanged.RemoveListener(&changed, &Changed::On);
}

// A delivery left untaken when the player's state is reset (a new game, a
// load, a reload after a cloud conflict) goes with the import list: the next
// purchase of that item is an ordinary one, charged and not announced.
TEST(BandModelStore, AResetDropsADeliveredImport) {
    ModelTesting::ModelFixture f;
    const StoreItemDef* item = StoreCatalogue::GetInstance().FindItem("orchard_blade_arcade");
    ASSERT_NE(item, nullptr);
    ASSERT_NE(item->cost, 0);
    f.server->GetPlayer().imports.push_back(ImportEntry(item->name, 1, 2));
    ASSERT_NE(f.model->UpdateImports(2.0f, false), nullptr);

    f.server->GetPlayer().Reset();
    EXPECT_EQ(f.server->GetFinishedImport(), nullptr);
    f.server->SetStat("cash", 100000000);
    f.model->PurchaseItem(item->name, BandModel::PurchaseCompletion());
    EXPECT_TRUE(f.hub.imports.empty());
    EXPECT_EQ(f.server->GetStat("cash"), 100000000 - item->cost);
}

}  // namespace

}  // namespace Tunemoor
