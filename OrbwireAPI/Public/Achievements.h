// The achievement catalogue with each user's progress, and the leaderboard
// catalogue with friend leaderboards: a user's friends' scores on one board
// over one time span, fetched from the service and cached in the user's folder.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "OrbwireAPI/Public/RefCounted.h"
#include "OrbwireAPI/Public/Value.h"

namespace Orbwire {

class AchievementProvider;
class Client;
class FriendLeaderboard;
class FriendUser;
class LeaderboardProvider;
class Request;
class User;
class UserAchievements;

class IAchievementListener : public RefCounted {};

class IAchievementProviderListener : public RefCounted {
public:
    virtual void OnAchievementsLoaded(AchievementProvider*) {}
    virtual void OnAchievementsChanged(UserAchievements*) {}
};

class IUserAchievementsListener : public RefCounted {
public:
    virtual void OnAchievementsChanged(UserAchievements*) {}
};

class ILeaderboardProviderListener : public RefCounted {
public:
    virtual void OnScoreSubmitted(const char* /*error*/) {}
    virtual void OnLeaderboardsLoaded(LeaderboardProvider*) {}
};

class IFriendLeaderboardListener : public RefCounted {
public:
    virtual void OnFriendLeaderboardLoaded(const char* /*error*/, FriendLeaderboard*) {}
};

class Achievement : public RefCounted {
public:
    // An achievement's record is all it answers from; it needs no client.
    explicit Achievement(Client* /*client*/) {}
    virtual void AddListener(IAchievementListener* l) { listeners_.Add(l); }
    virtual void RemoveListener(IAchievementListener* l) { listeners_.Remove(l); }
    virtual const char* GetAchievementId() const { return achievementId_.c_str(); }
    virtual const char* GetName() const { return name_.c_str(); }
    virtual Value* GetMetaData() { return metadata_.Get(); }  // no reference added
    virtual int32_t GetMaxProgress() const { return maxProgress_; }
    virtual bool IsVisible() const { return visible_; }
    void Fill(const Value& record, bool v3);

private:
    ~Achievement() override = default;
    ListenerSet<IAchievementListener> listeners_;
    std::string achievementId_;
    std::string name_;
    bool visible_ = false;
    int32_t maxProgress_ = 0;
    RefPtr<Value> metadata_ = RefPtr<Value>::Adopt(Value::Create());
};

class UserAchievements : public RefCounted {
public:
    UserAchievements(Client* client, User* user);
    virtual void AddListener(IUserAchievementsListener* l) { listeners_.Add(l); }
    virtual void RemoveListener(IUserAchievementsListener* l) { listeners_.Remove(l); }
    virtual User* GetUser();  // reference added
    virtual int32_t GetProgressById(const char* id);
    virtual int32_t GetProgress(Achievement* achievement);
    // Records the change and returns the new progress; progress never goes
    // below 0 and is not capped at the maximum.
    virtual int32_t ModifyProgressById(const char* id, int32_t delta);
    virtual int32_t ModifyProgress(Achievement* achievement, int32_t delta);

private:
    ~UserAchievements() override;
    ListenerSet<IUserAchievementsListener> listeners_;
    Client* client_;
    RefPtr<User> user_;
};

class AchievementProvider : public RefCounted {
public:
    explicit AchievementProvider(Client* client);
    virtual void AddListener(IAchievementProviderListener* l) { listeners_.Add(l); }
    virtual void RemoveListener(IAchievementProviderListener* l) { listeners_.Remove(l); }
    virtual void Update() {}
    virtual UserAchievements* GetAchievements(User* user);  // reference added
    virtual int32_t GetAchievementCount() const { return static_cast<int32_t>(order_.size()); }
    virtual Achievement* GetAchievement(int32_t index);       // reference added
    virtual Achievement* GetAchievementById(const char* id);  // reference added
    virtual void Initialise() {}
    void LoadAchievements(const Value& file, bool v3);
    void Clear();

private:
    class Relay;
    ~AchievementProvider() override;
    ListenerSet<IAchievementProviderListener> listeners_;
    Client* client_;
    std::map<std::string, RefPtr<Achievement>> byId_;
    std::vector<RefPtr<Achievement>> order_;
    std::map<User*, RefPtr<UserAchievements>> users_;
    RefPtr<Relay> relay_;
};

class LeaderboardEntry : public RefCounted {
public:
    LeaderboardEntry(FriendUser* user, int32_t score, const Value* metadata);
    virtual FriendUser* GetUser();  // reference added
    virtual int32_t GetScore() const { return score_; }
    virtual Value* GetMetaData() { return metadata_.Get(); }  // no reference added

private:
    ~LeaderboardEntry() override;
    RefPtr<FriendUser> user_;
    int32_t score_;
    // On the heap: a caller may keep its own reference.
    RefPtr<Value> metadata_ = RefPtr<Value>::Adopt(Value::Create());
};

class FriendLeaderboard : public RefCounted {
public:
    // Reads the cache file; a cached array makes it loaded at once.
    FriendLeaderboard(Client* client, User* user, std::string leaderboardId, std::string timeSpan,
                      bool option);
    virtual void AddListener(IFriendLeaderboardListener* l) { listeners_.Add(l); }
    virtual void RemoveListener(IFriendLeaderboardListener* l) { listeners_.Remove(l); }
    virtual int32_t GetEntryCount() const { return static_cast<int32_t>(entries_.size()); }
    virtual LeaderboardEntry* GetEntry(int32_t index);  // no reference added
    virtual User* GetUser();                            // reference added
    virtual const char* GetTimeSpan() const { return timeSpan_.c_str(); }
    virtual bool IsLoaded() const { return loaded_; }
    // Drops the entries and asks the service again.
    virtual void Refresh();
    // "Leaderboards/<id>_<span>.json" in the user's folder, or "" when the
    // ids would not make a plain file name there.
    std::string CachePath() const;

private:
    ~FriendLeaderboard() override;
    void ReadEntries(const Value& array);
    void OnReply(Request& request, Value* error, Value* result);
    ListenerSet<IFriendLeaderboardListener> listeners_;
    std::vector<RefPtr<LeaderboardEntry>> entries_;
    Client* client_;
    RefPtr<User> user_;
    bool loaded_ = false;
    std::string leaderboardId_;
    std::string timeSpan_;
    bool option_;
};

class Leaderboard : public RefCounted {
public:
    explicit Leaderboard(Client* client) : client_(client) {}
    virtual const char* GetName() const { return name_.c_str(); }
    virtual const char* GetReferenceId() const { return referenceId_.c_str(); }
    // Null for a null user; made once per user and time span. Reference added.
    virtual FriendLeaderboard* GetFriendLeaderboard(User* user, const char* timeSpan, bool refreshNow,
                                                    bool option);
    void Fill(const Value& record);
    void Clear() { friends_.clear(); }

private:
    ~Leaderboard() override = default;
    Client* client_;
    std::string referenceId_;
    std::string name_;
    bool option_ = false;
    std::map<User*, std::map<std::string, RefPtr<FriendLeaderboard>>> friends_;
};

class LeaderboardProvider : public RefCounted {
public:
    explicit LeaderboardProvider(Client* client) : client_(client) {}
    virtual void AddListener(ILeaderboardProviderListener* l) { listeners_.Add(l); }
    virtual void RemoveListener(ILeaderboardProviderListener* l) { listeners_.Remove(l); }
    virtual void Update() {}
    virtual void SubmitScoreFriendLeaderboard(User* user, const char* leaderboardId, int32_t score,
                                              const Value* metadata);
    virtual Leaderboard* GetLeaderboard(const char* referenceId);  // reference added
    virtual void Initialise() {}
    virtual void OnSubmitScoreReply(Request& request, Value* error, Value* result);
    void LoadLeaderboards(const Value& file);
    void Clear();
    // Submissions are numbered from 1 in the order they are made. While a
    // reply is told to the listeners, GetReplyingSubmission names the
    // submission it answers; 0 at any other time.
    int32_t GetLastSubmission() const { return lastSubmission_; }
    int32_t GetReplyingSubmission() const { return replying_; }

private:
    ~LeaderboardProvider() override = default;
    ListenerSet<ILeaderboardProviderListener> listeners_;
    Client* client_;
    int32_t lastSubmission_ = 0;
    int32_t replying_ = 0;
    std::map<std::string, RefPtr<Leaderboard>> boards_;
};

}  // namespace Orbwire
