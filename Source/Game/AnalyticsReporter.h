// Turns the game's notable moments into named analytics events. The event
// and argument names are the contract with the providers' event-builder
// configurations. Events made before the UI starts wait in a queue.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "engine/core/events/NamedEvent.h"

namespace Tunemoor {

// What the reporter reads of the running game, answered by the rules back
// end and the game model. Until the game installs it, the reporter reads a
// game where nothing runs and nothing has charted.
class AnalyticsGameInfo {
public:
    virtual ~AnalyticsGameInfo() = default;
    // 0 local, 1 national, 2 international; position 1000 when never charted.
    virtual int32_t GetBestChartType() const = 0;
    virtual int32_t GetBestChartPosition() const = 0;
    virtual int32_t GetChallengeCount() const = 0;
    virtual int32_t GetRecordedSongCount() const = 0;
    // The game model's song list size, state flags and active songs.
    virtual int32_t GetSongListSize() const = 0;
    virtual uint32_t GetStateFlags() const = 0;
    virtual int32_t GetActiveSongCount() const = 0;
    // -1 when nothing runs.
    virtual float GetNextImportTime() const = 0;
    virtual float GetRoyaltyTimeRemaining() const = 0;
    virtual float GetAuditionTimeRemaining() const = 0;
};

class AnalyticsReporter {
public:
    static AnalyticsReporter& GetInstance();
    // Tests only: a fresh, disabled reporter.
    static void ResetForTests();

    // Null restores the defaults. Not owned.
    void SetGameInfo(const AnalyticsGameInfo* info);

    void TrackTutorialStep(const char* step);
    void TrackBillyBark(int32_t number);
    void TrackDrinkTransaction(int32_t balanceBefore, int32_t change, int32_t kind);
    void TrackCoinTransaction(int32_t balanceBefore, int32_t change, int32_t kind);
    void TrackInspiradoTransaction(int32_t balanceBefore, int32_t change, int32_t kind);
    void BeginInspiradoTransaction(int32_t balance, int32_t kind);
    void FlushInspiradoTransaction(int32_t kind);
    bool IsInspiradoTransactionOpen(int32_t kind) const;
    void SendSessionEvent();
    void TrackSongRecorded();
    void TrackHire(const char* musicianName, int32_t starter);
    void TrackVirtualPurchase(const char* itemName, const char* category);
    // An achievement the player just earned, by its shown title.
    void TrackAchievement(const char* achievementName);
    void TrackStoreHurry(const char* itemName);
    void TrackNotificationResponse(const char* notificationName, int32_t delay);
    void TrackEnergyEvent(int32_t change, int32_t kind);
    void TrackChartComplete(char chartType, int32_t trainingCount, int32_t hireCount);
    void TrackStoryEvent(const char* /*text*/) {}
    void TrackPhaseEvent() {}
    // The latest value of each breadcrumb, for what a crash report would carry.
    void SetBreadcrumb(const char* key, int32_t value);
    int32_t GetBreadcrumb(const char* key) const;
    // What the band is doing ("idle", "writing", ...), kept like the
    // breadcrumbs; no event is sent.
    void SetActivity(const char* activity, const char* detail);
    const std::string& GetActivity() const { return m_activity; }

    void EnableSending();
    bool IsSendingEnabled() const { return m_enabled; }
    size_t GetQueuedCount() const { return m_queue.size(); }

    int32_t GetChartLevel() const;
    int32_t GetSongNumber() const;

    // Written by the main hub as it opens screens.
    int32_t exitScreen = 0;

private:
    struct PendingTransaction {
        int32_t balanceBefore = 0;
        int32_t change = 0;
    };

    void Send(const Gantry::NamedEvent& event);
    void SendInspirado(int32_t balanceBefore, int32_t change, const std::string& kindText);
    const AnalyticsGameInfo& Info() const;

    bool m_enabled = false;
    std::vector<Gantry::NamedEvent> m_queue;
    std::map<std::string, PendingTransaction> m_openInspirado;
    const AnalyticsGameInfo* m_info = nullptr;
    std::map<std::string, int32_t> m_breadcrumbs;
    std::string m_activity;
};

}  // namespace Tunemoor
