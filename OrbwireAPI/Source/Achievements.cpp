/*
 * Keeps the achievement and leaderboard catalogues, a user's achievement progress, and friend
 * leaderboards fetched from the service. The load methods take parsed catalogue files, create or
 * refill one object per id, then tell the listeners. Progress is not stored here: it is read from
 * the user's data and changed through a transaction, and the notice travels from the per-user
 * object through a relay to the provider's listeners. A friend leaderboard starts from its cached
 * file if there is one, and Refresh replaces the entries with the service's reply. Getters that
 * return through Hand give the caller its own reference to release.
 */
#include "OrbwireAPI/Public/Achievements.h"

#include "OrbwireAPI/Public/Client.h"
#include "OrbwireAPI/Public/DataFile.h"
#include "OrbwireAPI/Public/DownloadManager.h"
#include "OrbwireAPI/Public/Friends.h"
#include "OrbwireAPI/Public/Request.h"
#include "OrbwireAPI/Public/User.h"
#include "OrbwireAPI/Source/CatalogueRead.h"
#include "OrbwireAPI/Source/CountChange.h"
#include "OrbwireAPI/Source/HandOut.h"
#include "OrbwireAPI/Source/TextOrEmpty.h"

namespace Orbwire {

namespace {

using namespace CatalogueRead;

constexpr const char* kSection = "achievements";
constexpr const char* kProgress = "progress";
constexpr const char* kCacheFolder = "Leaderboards/";
// Goes to the listeners when a reply carries no error but its result is not an array.
constexpr const char* kMalformedReply = "internal server error";

// Parameters are read by position: token, device id and build id come first and callers append
// their own after them, so this order must not change. A null user gives an empty token, whereas
// client is dereferenced and must not be null.
Request BeginLeaderboardRequest(Client* client, User* user, const char* method) {
    Request request("leaderboards", method);
    Value& params = request.GetParams();
    params.AppendString(Text(user != nullptr ? user->GetAuthToken() : nullptr));
    params.AppendString(client->GetDeviceId());
    params.AppendString(client->GetBuildId().c_str());
    return request;
}

}  // namespace

// ---- achievements -------------------------------------------------------------

void Achievement::Fill(const Value& record, bool v3) {
    // The two layouts differ in more than key names: v3 records give visibility as a number and
    // metadata as an object, the others a boolean and a plain description text.
    if (v3) {
        String(record, "referenceId", achievementId_);
        String(record, "achievementName", name_);
        // Any non-zero number means visible; a missing or non-numeric member leaves visible_ as it
        // was.
        if (const Value* v = Find(&record, "achievementVisible"); v != nullptr && v->IsNumber())
            visible_ = v->AsInt(0) != 0;
        Int(record, "achievementMaxProgress", maxProgress_);
        // Points at the object inside the loaded file instead of building a new one, so a write
        // through metadata_ would also show up in that file's value tree.
        if (const Value* meta = Object(record, "achievementMetaData")) metadata_ = const_cast<Value*>(meta);
        return;
    }
    String(record, "achievementId", achievementId_);
    String(record, "name", name_);
    std::string description;
    if (String(record, "description", description)) {
        // Wrapping the description in an object gives metadata_ the same kind of value in both
        // layouts. Adopt takes over the reference that Create returns rather than adding another.
        metadata_ = RefPtr<Value>::Adopt(Value::Create());
        metadata_->GetMemberByString("description")->SetAsString(description.c_str());
    }
    Bool(record, "visible", visible_);
    Int(record, "maxProgress", maxProgress_);
}

UserAchievements::UserAchievements(Client* client, User* user) : client_(client), user_(user) {}
UserAchievements::~UserAchievements() = default;

User* UserAchievements::GetUser() {
    return Hand(user_);
}

// Looked up in the user's data at each call, so there is no second copy to keep in step. A missing
// id or user gives 0.
int32_t UserAchievements::GetProgressById(const char* id) {
    if (id == nullptr || !user_) return 0;
    return Amount(user_->GetData(), kSection, id, kProgress);
}

int32_t UserAchievements::GetProgress(Achievement* achievement) {
    return achievement != nullptr ? GetProgressById(achievement->GetAchievementId()) : 0;
}

// Wraps the delta in a one-item transaction, records it against the user and then tells the
// listeners. The result is read back last, so it also covers a change that a listener made during
// the notice.
int32_t UserAchievements::ModifyProgressById(const char* id, int32_t delta) {
    if (id == nullptr || !user_) return 0;
    RefPtr<AchievementTransaction> change = new AchievementTransaction(client_);
    change->SetItem(id, delta);
    RecordCountChange(*user_, change.Get());
    listeners_.Notify([this](IUserAchievementsListener* l) { l->OnAchievementsChanged(this); });
    return GetProgressById(id);
}

int32_t UserAchievements::ModifyProgress(Achievement* achievement, int32_t delta) {
    return achievement != nullptr ? ModifyProgressById(achievement->GetAchievementId(), delta) : 0;
}

// Passes a user's achievement notice on to the provider's listeners. Being a counted object of its
// own, it can outlive the provider; once owner_ is null, a late notice is dropped.
class AchievementProvider::Relay : public IUserAchievementsListener {
public:
    void OnAchievementsChanged(UserAchievements* a) override {
        if (owner_ != nullptr)
            owner_->listeners_.Notify([a](IAchievementProviderListener* l) { l->OnAchievementsChanged(a); });
    }
    AchievementProvider* owner_ = nullptr;
};

AchievementProvider::AchievementProvider(Client* client) : client_(client) {}
AchievementProvider::~AchievementProvider() {
    Clear();
}

void AchievementProvider::Clear() {
    // Callers may still hold UserAchievements objects after this, so the link back is cut first: a
    // later notice from one of them must not reach a provider that is being destroyed.
    if (relay_) relay_->owner_ = nullptr;
    for (auto& [user, achievements] : users_)
        if (relay_) achievements->RemoveListener(relay_.Get());
    users_.clear();
}

// Creates the object on a user's first request and stores it, so later calls hand out the same one
// with its listeners.
UserAchievements* AchievementProvider::GetAchievements(User* user) {
    if (user == nullptr) return nullptr;
    auto it = users_.find(user);
    if (it == users_.end()) {
        RefPtr<UserAchievements> achievements = new UserAchievements(client_, user);
        if (!relay_) {
            relay_ = new Relay();
            relay_->owner_ = this;
        }
        // Attached before the object is handed out, so the caller's first change is already
        // relayed.
        achievements->AddListener(relay_.Get());
        it = users_.emplace(user, achievements).first;
    }
    return Hand(it->second);
}

Achievement* AchievementProvider::GetAchievement(int32_t index) {
    // The index follows the order in which ids first appeared in the loaded files.
    if (index < 0 || index >= GetAchievementCount()) return nullptr;
    return Hand(order_[static_cast<size_t>(index)]);
}

Achievement* AchievementProvider::GetAchievementById(const char* id) {
    if (id == nullptr) return nullptr;
    auto it = byId_.find(id);
    return it != byId_.end() ? Hand(it->second) : nullptr;
}

// Loading again refills known achievements in place, so pointers already handed out show the new
// data and indexes do not move. A repeated id shares one object: records a, b, a loaded into an
// empty provider give two entries, with a at index 0. Ids absent from a later file stay.
void AchievementProvider::LoadAchievements(const Value& file, bool v3) {
    if (file.IsArray()) {
        for (int32_t i = 0; i < file.GetMemberCount(); ++i) {
            const Value& record = *At(file, i);
            std::string id;
            // The check comes before byId_[id], because that lookup inserts an empty slot for an
            // unknown id.
            if (record.IsNull() || !String(record, v3 ? "referenceId" : "achievementId", id)) continue;
            RefPtr<Achievement>& achievement = byId_[id];
            if (!achievement) {
                achievement = new Achievement(client_);
                order_.push_back(achievement);
            }
            achievement->Fill(record, v3);
        }
    }
    // Sent even when the file is not an array, so listeners waiting for the load still hear of its
    // end.
    listeners_.Notify([this](IAchievementProviderListener* l) { l->OnAchievementsLoaded(this); });
}

// ---- leaderboards -------------------------------------------------------------

LeaderboardEntry::LeaderboardEntry(FriendUser* user, int32_t score, const Value* metadata)
    : user_(user), score_(score) {
    // The pointer is null when the reply's element has no metaData member.
    metadata_->SetAsValue(metadata);
}
LeaderboardEntry::~LeaderboardEntry() = default;

FriendUser* LeaderboardEntry::GetUser() {
    return Hand(user_);
}

FriendLeaderboard::FriendLeaderboard(Client* client, User* user, std::string leaderboardId,
                                     std::string timeSpan, bool option)
    : client_(client),
      user_(user),
      leaderboardId_(std::move(leaderboardId)),
      timeSpan_(std::move(timeSpan)),
      option_(option) {
    // Offers the last saved entries before any Refresh. An empty path means this board has no
    // cache file, and it starts without entries.
    const std::string path = CachePath();
    if (path.empty()) return;
    RefPtr<DataFile> cache = new DataFile(client_, path);
    if (cache->Load() && cache->GetData()->IsArray()) {
        ReadEntries(*cache->GetData());
        loaded_ = true;
    }
}

FriendLeaderboard::~FriendLeaderboard() = default;

std::string FriendLeaderboard::CachePath() const {
    // The ids come from the catalogue and the caller: they name a file in the
    // user's folder only when the joined name cannot climb out of it.
    const std::string name = leaderboardId_ + "_" + timeSpan_ + ".json";
    // The empty string tells both callers to leave the cache alone. Otherwise id "daily" and span
    // "week" give the file daily_week.json.
    if (!user_ || !IsSafeFileName(name) || !IsSafeFileName(user_->GetGUID())) return std::string();
    return client_->BuildUserPath(kCacheFolder + name, user_->GetGUID());
}

LeaderboardEntry* FriendLeaderboard::GetEntry(int32_t index) {
    if (index < 0 || index >= GetEntryCount()) return nullptr;
    // Lends the pointer without adding a reference, unlike the getters that use Hand. It holds
    // only as long as entries_ keeps the entry, and Refresh empties that list.
    return entries_[static_cast<size_t>(index)].Get();
}

User* FriendLeaderboard::GetUser() {
    return Hand(user_);
}

void FriendLeaderboard::ReadEntries(const Value& array) {
    for (int32_t i = 0; i < array.GetMemberCount(); ++i) {
        const Value* element = At(array, i);
        // Skipped elements leave no gap, so an entry's index can be lower than its place in the
        // array.
        if (!element->IsObject()) continue;
        RefPtr<FriendUser> record = new FriendUser(client_);
        record->Fill(*element);  // an id that is no safe file name is left out
        int32_t score = 0;
        Int(*element, "score", score);
        const Value* meta = Find(element, "metaData");
        entries_.push_back(RefPtr<LeaderboardEntry>(new LeaderboardEntry(record.Get(), score, meta)));
    }
}

void FriendLeaderboard::Refresh() {
    if (client_ == nullptr || !user_) return;
    // The old entries go before the request is sent; if it fails they do not come back.
    entries_.clear();
    loaded_ = false;
    Request request = BeginLeaderboardRequest(client_, user_.Get(), "getFriendLeaderboard");
    request.GetParams().AppendString(leaderboardId_.c_str());
    request.GetParams().AppendString(timeSpan_.c_str());
    request.GetParams().AppendBool(option_);
    request.Send(client_, this, &FriendLeaderboard::OnReply, 0);
}

void FriendLeaderboard::OnReply(Request&, Value* error, Value* result) {
    if (!error->IsNull()) {
        // Kept in a local so that the text stays valid while the listeners run.
        const std::string message = ReplyErrorText(error);
        listeners_.Notify(
            [&](IFriendLeaderboardListener* l) { l->OnFriendLeaderboardLoaded(message.c_str(), this); });
        // Done after the notice, so the token is still in place while the listeners run.
        if (user_) user_->ClearTokenOnAuthError(error);
        return;
    }
    loaded_ = true;
    if (!result->IsArray()) {
        listeners_.Notify(
            [&](IFriendLeaderboardListener* l) { l->OnFriendLeaderboardLoaded(kMalformedReply, this); });
        return;
    }
    // Saves the array as received, which is the form the constructor later passes to ReadEntries.
    if (const std::string path = CachePath(); !path.empty()) {
        RefPtr<DataFile> cache = new DataFile(client_, path);
        cache->GetData()->SetAsValue(result);
        cache->Save();
    }
    ReadEntries(*result);
    listeners_.Notify([&](IFriendLeaderboardListener* l) { l->OnFriendLeaderboardLoaded(nullptr, this); });
}

FriendLeaderboard* Leaderboard::GetFriendLeaderboard(User* user, const char* timeSpan, bool refreshNow,
                                                     bool option) {
    if (user == nullptr) return nullptr;
    option_ = option;
    // Boards are kept per user and time span, and a null span shares the slot of the empty one.
    RefPtr<FriendLeaderboard>& board = friends_[user][Text(timeSpan)];
    if (!board) board = new FriendLeaderboard(client_, user, referenceId_, Text(timeSpan), option_);
    // board refers to a map slot that might change while Refresh runs, so the rest works on a
    // reference of its own.
    RefPtr<FriendLeaderboard> keep = board;
    if (refreshNow) keep->Refresh();
    return Hand(keep);
}

void Leaderboard::Fill(const Value& record) {
    String(record, "referenceId", referenceId_);
    String(record, "leaderboardName", name_);
}

void LeaderboardProvider::SubmitScoreFriendLeaderboard(User* user, const char* leaderboardId, int32_t score,
                                                       const Value* metadata) {
    Request request = BeginLeaderboardRequest(client_, user, "submitScoreFriendLeaderboard");
    request.GetParams().AppendString(Text(leaderboardId));
    request.GetParams().AppendInt(score);
    request.GetParams().AppendValue(metadata);
    // Each submission takes the next number as its context, which OnSubmitScoreReply reads back.
    request.Send(client_, this, &LeaderboardProvider::OnSubmitScoreReply, ++lastSubmission_);
}

void LeaderboardProvider::OnSubmitScoreReply(Request& request, Value* error, Value*) {
    const std::string message = error->IsNull() ? std::string() : ReplyErrorText(error);
    const char* text = error->IsNull() ? nullptr : message.c_str();
    // A listener may release the last outside reference, yet replying_ is still written after the
    // notice.
    RefPtr<LeaderboardProvider> keep(this);
    // Saved because replies can nest: if a listener for submission 5 causes reply 6 to arrive
    // within its call, replying_ goes 5, 6 and back to 5.
    const int32_t outer = replying_;
    replying_ = request.GetContext();
    listeners_.Notify([&](ILeaderboardProviderListener* l) { l->OnScoreSubmitted(text); });
    replying_ = outer;
}

Leaderboard* LeaderboardProvider::GetLeaderboard(const char* referenceId) {
    if (referenceId == nullptr) return nullptr;
    auto it = boards_.find(referenceId);
    return it != boards_.end() ? Hand(it->second) : nullptr;
}

// Known boards are refilled in place, so pointers handed out by GetLeaderboard stay current.
void LeaderboardProvider::LoadLeaderboards(const Value& file) {
    if (file.IsArray()) {
        for (int32_t i = 0; i < file.GetMemberCount(); ++i) {
            const Value& record = *At(file, i);
            std::string id;
            if (record.IsNull() || !String(record, "referenceId", id)) continue;
            RefPtr<Leaderboard>& board = boards_[id];
            if (!board) board = new Leaderboard(client_);
            board->Fill(record);
        }
    }
    listeners_.Notify([this](ILeaderboardProviderListener* l) { l->OnLeaderboardsLoaded(this); });
}

void LeaderboardProvider::Clear() {
    // The boards themselves stay in the map and can still be found by id.
    for (auto& [id, board] : boards_) board->Clear();
}

}  // namespace Orbwire
