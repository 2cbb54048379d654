// The band manager's tests share this: the hub over the real back end with a
// starter band of four, the hint names recorded, and small steps that give
// the player band members, lounge musicians and contacts.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "Source/Game/Content/ContentTables.h"
#include "Source/Game/Content/GameRecords.h"
#include "Source/Game/Model/BandPhases.h"
#include "Source/Game/Model/MusicianHandle.h"
#include "Source/Game/Rules/LocalScriptServer.h"
#include "Source/Game/Screens/Band/BandManager.h"
#include "Source/Game/Screens/Hub/PendingScreen.h"
#include "Source/Game/Screens/HubScreens.h"
#include "Source/Game/State/PlayerState.h"
#include "Source/Game/UI/ComponentButtonPush.h"
#include "engine/ui/Component.h"
#include "tests/Source/Game/Screens/Common/ScreenHarness.h"

namespace Tunemoor::ScreenTesting {

class BandManagerFixture : public ScreenHarness {
protected:
    void SetUp() override {
        ScreenHarness::SetUp();
        StartHub();
        hub->GetChild(HubChild::Start)->Close();
        ASSERT_TRUE(FormBandAndWaitForHud());
        server->SetStat("tutorial", 13);
        UseTranslations();
        for (const char* hint :
             {"lessThanFourError", "basementRecordingError", "vipLoungeInstructions", "auditionStart",
              "hire_timer_tutorial", "MyBandPost", "canUnlockVipLounge", "hireNoBasementError",
              "hireBasementFullError", "hireBasementFullNoDrinksError", "notenoughcash", "basementFourError",
              "fireFourError"})
            Listen(hint);
    }

    BandManager* Screen() { return dynamic_cast<BandManager*>(hub->GetChild(HubChild::BandManager)); }
    static std::string Path(const std::string& suffix) { return ".BandManager" + suffix; }

    // Raises the button's push as a release inside it does; false when the
    // path finds no push button.
    bool Push(const std::string& path) {
        Gantry::Component* c = Find(path);
        if (c == nullptr || !c->IsA(ComponentButtonPush::StaticTypeInfo().typeId)) {
            ADD_FAILURE() << "no push button at " << path;
            return false;
        }
        auto* button = static_cast<ComponentButtonPush*>(c);
        button->pushEvent.Raise(button);
        return true;
    }

    // The hub's counters take the back end's values, as after a load.
    void SyncCounters() { hub->GetCounters().OnCountersChanged(kCounterMaskAll, false); }
    void SetCounters(int32_t cash, int32_t drinks) {
        server->SetStat("cash", cash);
        server->SetStat("energy_drinks", drinks);
        SyncCounters();
    }

    // Opens the screen as the hub does; with `settle`, through its intro.
    void Open(bool settle = true) {
        SyncCounters();
        ASSERT_NE(Screen(), nullptr);
        hub->OpenChild(Screen());
        ASSERT_TRUE(Screen()->IsOpen());
        if (settle) StepFrames(60);
    }
    void Close() {
        if (Screen()->IsOpen()) Screen()->Close();
        StepFrames(2);
    }

    // A name no band member, lounge musician or contact has.
    std::string FreeName() {
        for (int c = 0; c < GetAuditionCampaignCount(); ++c) {
            std::vector<std::string> names = server->GetAuditionCandidates(c);
            if (!names.empty()) return names.front();
        }
        ADD_FAILURE() << "no free musician";
        return "Tiny Huge";
    }
    MusicianRecord* AddBandMember() {
        MusicianRecord* m = NewMusicianRecord(FreeName().c_str());
        server->GetPlayer().band.push_back(m);
        model->PollEnergy();
        model->RefreshRoster();
        return m;
    }
    // Band members from index `keep` on go to the lounge.
    void SendToLounge(size_t keep) {
        while (model->GetBand().size() > keep) model->RemoveBandMember(model->GetBand().back()->id);
    }
    void RetrieveFromLounge() {
        std::vector<MusicianHandle*> lounge = BandManager::LoungeMusicians();
        ASSERT_FALSE(lounge.empty());
        model->HireMusician(lounge.front()->name);
    }
    MusicianRecord* AddContact(int32_t cost, float secondsLeft) {
        MusicianRecord* m = NewMusicianRecord(FreeName().c_str());
        m->cost = cost;
        server->GetPlayer().vipLounge.insert(server->GetPlayer().vipLounge.begin(), m);
        HireEntry entry(m->spriteId, 0);
        entry.countdown = secondsLeft;
        server->GetPlayer().hires.push_back(entry);
        model->RefreshRoster();
        return m;
    }
    void RemoveContacts() {
        std::vector<MusicianRecord*>& lounge = server->GetPlayer().vipLounge;
        for (auto it = lounge.begin(); it != lounge.end();) {
            if ((*it)->cost > 0) {
                delete *it;
                it = lounge.erase(it);
            } else {
                ++it;
            }
        }
        server->GetPlayer().hires.clear();
        model->RefreshRoster();
    }
    // Every audition candidate already sits in the lounge.
    void TakeEveryCandidate() {
        for (int c = 0; c < GetAuditionCampaignCount(); ++c)
            for (const std::string& name : server->GetAuditionCandidates(c)) {
                MusicianRecord* m = NewMusicianRecord(name.c_str());
                m->cost = 0;
                server->GetPlayer().vipLounge.push_back(m);
            }
        model->RefreshRoster();
    }
};

}  // namespace Tunemoor::ScreenTesting
