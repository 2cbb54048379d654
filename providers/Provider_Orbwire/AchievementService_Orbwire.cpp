/*
 * Carries out the engine's achievement calls on the Orbwire client library. Calls that need the
 * library fetch its provider anew from client_, and progress is read and changed through the
 * library user behind the engine's user. Changes run inside the user's transaction, are capped at
 * the achievement's maximum and never lower progress; the change that reaches the maximum calls
 * the completion handler. Achievement records are cached in records_, and all engine listeners
 * share one relay registered with the library. Without a client, changes do nothing and queries
 * give zero, false or null, apart from records already cached.
 */
#include "providers/Provider_Orbwire/AchievementService_Orbwire.h"

#include <algorithm>
#include <cstring>

#include "OrbwireAPI/Public/Client.h"
#include "OrbwireAPI/Public/User.h"
#include "engine/services/ServiceManager.h"
#include "engine/services/ServiceManagerConfig.h"
#include "engine/services/users/UserStore.h"
#include "providers/Provider_Orbwire/CloudService_Orbwire.h"
#include "providers/Provider_Orbwire/Provider_Orbwire.h"
#include "providers/Provider_Orbwire/UserComponent_Orbwire.h"

namespace {

constexpr const char* kIsMasterElement = "isMaster";

// What a progress change needs, each held for the length of the call.
struct ProgressContext {
    Orbwire::RefPtr<Orbwire::AchievementProvider> provider;
    Orbwire::RefPtr<Orbwire::UserAchievements> achievements;
    Orbwire::RefPtr<Orbwire::Achievement> record;

    // Stops at the first thing missing and leaves the rest null, so IsComplete must be checked
    // before any member is used. Adopt takes over the reference the library getter added; a plain
    // extra reference would never be released.
    ProgressContext(Orbwire::Client* client, Gantry::User* user, const char* id) {
        if (client == nullptr || id == nullptr) return;
        provider = Orbwire::RefPtr<Orbwire::AchievementProvider>::Adopt(client->GetAchievementProvider());
        Orbwire::User* libraryUser = LibraryUserOf(user);
        if (!provider || libraryUser == nullptr) return;
        achievements =
            Orbwire::RefPtr<Orbwire::UserAchievements>::Adopt(provider->GetAchievements(libraryUser));
        record = Orbwire::RefPtr<Orbwire::Achievement>::Adopt(provider->GetAchievementById(id));
    }
    bool IsComplete() const { return provider && achievements && record; }
};

// Changes progress inside the user's transaction, opening one when none is open.
int32_t ModifyInTransaction(Gantry::User* user, Orbwire::UserAchievements* achievements, const char* id,
                            int32_t delta) {
    // Only a transaction opened here is ended here. When the caller already has one open, the
    // change joins it and the caller decides when it ends.
    const bool begun = !user->IsInTransaction();
    if (begun) user->BeginTransaction();
    const int32_t now = achievements->ModifyProgressById(id, delta);
    if (begun) user->EndTransaction();
    return now;
}

}  // namespace

// Drops every entry equal to the handler, so one that was added twice is gone after a single call.
void AchievementListenerRelay::Remove(const Gantry::AchievementHandler& listener) {
    std::erase_if(listeners_, [&](const Gantry::AchievementHandler& l) { return l == listener; });
}

// Because the walk uses a copy, a listener removed during a round can still be called in that
// round, and one added during it waits for the next.
void AchievementListenerRelay::CallAll() {
    // A copy: a listener that adds or removes listeners does not upset the walk.
    const std::vector<Gantry::AchievementHandler> listeners = listeners_;
    for (const Gantry::AchievementHandler& listener : listeners) listener("");
}

// Takes the relay away from the library, which could otherwise go on calling engine listeners
// after the service is gone.
AchievementService_Orbwire::~AchievementService_Orbwire() {
    if (listenerRelay_ && client_ != nullptr) {
        auto provider =
            Orbwire::RefPtr<Orbwire::AchievementProvider>::Adopt(client_->GetAchievementProvider());
        if (provider) provider->RemoveListener(listenerRelay_.Get());
    }
}

const Gantry::AsciiString& AchievementService_Orbwire::GetProviderName() const {
    static const Gantry::AsciiString name(Provider_Orbwire::kName);
    return name;
}

// A missing configuration, element or attribute leaves isMaster_ false and is not a failure. The
// comparison is case-sensitive: "true", "yes" and "1" count, "True" does not.
bool AchievementService_Orbwire::Configure() {
    isMaster_ = false;
    Gantry::ServiceManagerConfig* config = Gantry::ServiceManager::GetInstance().GetConfig();
    if (config == nullptr) return true;
    pugi::xml_node element = config->LoadProviderDocument(Provider_Orbwire::kName).child(kIsMasterElement);
    pugi::xml_attribute value = element ? element.attribute("value") : pugi::xml_attribute();
    if (value) {
        const char* text = value.value();
        isMaster_ =
            std::strcmp(text, "true") == 0 || std::strcmp(text, "yes") == 0 || std::strcmp(text, "1") == 0;
    }
    return true;
}

void AchievementService_Orbwire::Update() {
    if (client_ == nullptr) return;
    auto provider = Orbwire::RefPtr<Orbwire::AchievementProvider>::Adopt(client_->GetAchievementProvider());
    if (!provider) return;
    Gantry::ServiceManager& manager = Gantry::ServiceManager::GetInstance();
    Gantry::UserStore* store = manager.GetUserStore();
    if (store == nullptr) return;
    Gantry::SmartPtr<Gantry::UserSlot> slot = store->GetSlot(0);
    if (!slot || !slot->user) return;
    Gantry::User* user = slot->user.Get();
    Orbwire::User* libraryUser = LibraryUserOf(user);
    if (libraryUser == nullptr) return;
    // Asked every frame: whoever holds the primary slot now, after a switch
    // too, has its progress object, whose changes reach the listeners.
    auto achievements =
        Orbwire::RefPtr<Orbwire::UserAchievements>::Adopt(provider->GetAchievements(libraryUser));
    // The sync is asked for once, and only after all the checks above have passed, so that it is
    // not used up on a frame where the primary user has no library user yet.
    if (syncRequested_) return;
    // Raised before the call, so that an Update reached from within the sync would not start
    // another.
    syncRequested_ = true;
    if (auto* list = manager.GetServiceList<Gantry::IAchievementService>()) list->SyncAchievements(user);
}

void AchievementService_Orbwire::AddAchievementProgress(Gantry::User* user, const char* id, int32_t amount) {
    if (amount < 1 || id == nullptr || client_ == nullptr) return;
    // Leaves early when the achievement is complete. GetPercent also gives 1 for a maximum of 0,
    // so such an achievement never gets as far as a change or a completion call.
    if (GetPercent(user, id) >= 1.0f) return;
    ProgressContext context(client_, user, id);
    if (!context.IsComplete()) return;
    const int32_t max = context.record->GetMaxProgress();
    const int32_t current = context.achievements->GetProgressById(id);
    // Compares with what is left instead of adding first, so a huge amount cannot overflow. With a
    // maximum of 10, progress 8 and amount 5 the step is 2, which completes it.
    const int32_t step = std::min(amount, max - current);
    if (step < 1) return;
    if (ModifyInTransaction(user, context.achievements.Get(), id, step) >= max) OnAchievementCompleted(id);
}

// Shared by setting and unlocking; toMax ignores the target given. With a maximum of 10 and
// progress 4, a target of 25 becomes 10 and the change is 6, while a target of -3 becomes 0 and
// changes nothing.
void AchievementService_Orbwire::RaiseProgress(Gantry::User* user, const char* id, int32_t target,
                                               bool toMax) {
    if (id == nullptr || user == nullptr || client_ == nullptr) return;
    ProgressContext context(client_, user, id);
    if (!context.IsComplete()) return;
    const int32_t max = context.record->GetMaxProgress();
    if (toMax) target = max;
    target = target < 1 ? 0 : std::min(target, max);
    const int32_t current = context.achievements->GetProgressById(id);
    // Keeps progress from going down, and keeps an achievement already at its maximum from
    // reporting completion again.
    if (current >= target) return;
    if (ModifyInTransaction(user, context.achievements.Get(), id, target - current) >= max)
        OnAchievementCompleted(id);
}

void AchievementService_Orbwire::SetAchievementProgress(Gantry::User* user, const char* id, int32_t value) {
    RaiseProgress(user, id, value, false);
}

// The target of 0 is a placeholder that RaiseProgress replaces with the record's maximum.
void AchievementService_Orbwire::UnlockAchievement(Gantry::User* user, const char* id, bool /*announce*/) {
    RaiseProgress(user, id, 0, true);
}

void AchievementService_Orbwire::AddAchievementListener(const Gantry::AchievementHandler& listener) {
    if (listener.IsEmpty() || client_ == nullptr) return;
    // The relay is made on first use. The library knows only this object, and the engine's
    // handlers are kept inside it.
    if (!listenerRelay_)
        listenerRelay_ = Orbwire::RefPtr<AchievementListenerRelay>(new AchievementListenerRelay());
    auto provider = Orbwire::RefPtr<Orbwire::AchievementProvider>::Adopt(client_->GetAchievementProvider());
    if (provider) provider->AddListener(listenerRelay_.Get());
    listenerRelay_->Add(listener);
}

void AchievementService_Orbwire::RemoveAchievementListener(const Gantry::AchievementHandler& listener) {
    if (listener.IsEmpty() || !listenerRelay_) return;
    // Only the handler goes; the relay stays registered with the library, even when empty, until
    // the destructor removes it.
    listenerRelay_->Remove(listener);
}

int32_t AchievementService_Orbwire::GetAchievementCount() {
    if (client_ == nullptr) return 0;
    auto provider = Orbwire::RefPtr<Orbwire::AchievementProvider>::Adopt(client_->GetAchievementProvider());
    return provider ? provider->GetAchievementCount() : 0;
}

// The value is cleared first, so it is 0 whenever the result is false. True says only that the
// user's progress object was there; the id is not checked here.
bool AchievementService_Orbwire::GetAchievementProgress(Gantry::User* user, const char* id, int32_t& value) {
    value = 0;
    if (user == nullptr || id == nullptr || client_ == nullptr) return false;
    auto provider = Orbwire::RefPtr<Orbwire::AchievementProvider>::Adopt(client_->GetAchievementProvider());
    Orbwire::User* libraryUser = LibraryUserOf(user);
    if (!provider || libraryUser == nullptr) return false;
    auto achievements =
        Orbwire::RefPtr<Orbwire::UserAchievements>::Adopt(provider->GetAchievements(libraryUser));
    if (!achievements) return false;
    value = achievements->GetProgressById(id);
    return true;
}

const Gantry::Achievement* AchievementService_Orbwire::GetAchievementAt(int32_t index) {
    if (client_ == nullptr) return nullptr;
    auto provider = Orbwire::RefPtr<Orbwire::AchievementProvider>::Adopt(client_->GetAchievementProvider());
    if (!provider) return nullptr;
    auto achievement = Orbwire::RefPtr<Orbwire::Achievement>::Adopt(provider->GetAchievement(index));
    if (!achievement) return nullptr;
    // Goes back through the lookup by id, so that index and id give the same cached record, which
    // the service owns and the caller must not free.
    return GetAchievement(achievement->GetAchievementId());
}

const OrbwireAchievement* AchievementService_Orbwire::GetAchievement(const char* id) {
    if (id == nullptr) return nullptr;
    // The cache is asked before the client, so known records are found even without one. A failed
    // lookup is not stored and is tried again at the next call.
    auto cached = records_.find(id);
    if (cached != records_.end()) return cached->second.get();
    if (client_ == nullptr) return nullptr;
    auto provider = Orbwire::RefPtr<Orbwire::AchievementProvider>::Adopt(client_->GetAchievementProvider());
    if (!provider) return nullptr;
    Orbwire::Achievement* achievement = provider->GetAchievementById(id);  // reference added
    if (achievement == nullptr) return nullptr;
    auto record = std::make_unique<OrbwireAchievement>(achievement);
    achievement->Release();  // the record holds its own
    // The map holds the record through a unique_ptr, so the pointer returned stays valid when
    // later records are added.
    return records_.emplace(id, std::move(record)).first->second.get();
}

// Despite the name, the result is a fraction from 0 to 1: progress 3 of 4 gives 0.75, 12 of 10
// gives 1, and a negative value gives 0. An unknown id or a missing user also gives 0.
float AchievementService_Orbwire::GetPercent(Gantry::User* user, const char* id) {
    const OrbwireAchievement* record = GetAchievement(id);
    if (user == nullptr || record == nullptr) return 0.0f;
    const int32_t max = record->GetMaxProgress();
    // Has to come before the division. With nothing to achieve, the achievement counts as
    // complete.
    if (max == 0) return 1.0f;
    int32_t value = 0;
    if (!GetAchievementProgress(user, id, value)) return 0.0f;
    const float ratio = static_cast<float>(value) / static_cast<float>(max);
    return ratio > 0.0f ? std::min(ratio, 1.0f) : 0.0f;
}

// Called after ModifyInTransaction has returned, so a transaction opened there has already ended
// when the handler runs.
void AchievementService_Orbwire::OnAchievementCompleted(const char* id) {
    if (m_handler) m_handler(id);
}
