// The per-interface collections the service manager keeps. A list holds the
// registered services of one interface in registration order; for most
// interfaces it is itself an implementation of the interface that forwards
// calls to its enabled services, so it can stand wherever one service can.
#pragma once

#include <algorithm>
#include <cstddef>
#include <map>
#include <string>
#include <vector>

#include "engine/services/ISettingService.h"
#include "engine/services/ITimeService.h"
#include "engine/services/Service.h"
#include "engine/services/ServiceInterfaces.h"

namespace Gantry {

// Keeps the registered services of one interface as plain pointers and fans calls out to them.
// ServiceListBase holds the vector and the walks over it, and each specialisation of ServiceList
// implements one interface on top of that. Calls that tell services something go through
// ForEachEnabled and reach the children enabled at that moment; queries such as IsSending,
// GetServiceForCurrency or GetUpdateState scan the children by index and stop at the first one
// that suits, so registration order decides who wins. The lists own nothing: ServiceManager fills
// them in RegisterService, and a service has to be taken out before it is deleted.
template <typename I, typename Base>
class ServiceListBase : public Base {
public:
    // The list has nothing of its own to set up, and it does not pass the call on to its children.
    bool Configure() override { return true; }
    void Update() override {
        for (size_t i = 0; i < m_children.size(); ++i)
            if (m_children[i]->IsEnabled()) m_children[i]->Update();
    }
    // Disabled children count too, so indexes do not move when a service is switched on or off.
    int32_t GetChildCount() const override { return static_cast<int32_t>(m_children.size()); }
    // An index outside 0 to count - 1 gives null. The negative check has to come before the cast
    // to size_t, which would turn -1 into a huge index.
    Service* GetChild(int32_t index) const override {
        if (index < 0 || index >= GetChildCount()) return nullptr;
        return m_children[static_cast<size_t>(index)];
    }
    // A live reference, not a snapshot: it changes with every add and remove.
    // ServiceManager::RemoveProvider also edits the vector through it.
    const std::vector<Service*>& GetChildren() const override { return m_children; }

    // Checks neither for null nor for duplicates. RegisterService does both, and takes the
    // registration key, before it calls this.
    void AddChild(I* service) { m_children.push_back(service); }
    // A provider takes its services out before it deletes them.
    void RemoveChild(const Service* service) {
        for (size_t i = 0; i < m_children.size(); ++i)
            if (m_children[i] == service) {
                // Erasing keeps the order of the rest, so the next service moves up. If child 0
                // goes, the old child 1 becomes the default that GetService returns for a null
                // name.
                m_children.erase(m_children.begin() + static_cast<std::ptrdiff_t>(i));
                return;
            }
    }
    // Compares addresses only; two services with equal names are still two children.
    bool HasChild(const Service* service) const {
        for (const Service* s : m_children)
            if (s == service) return true;
        return false;
    }
    I* GetTypedChild(int32_t index) const { return static_cast<I*>(GetChild(index)); }

protected:
    // Calls f on every enabled child, in registration order. Children added
    // during the walk are reached too.
    template <typename F>
    void ForEachEnabled(F f) const {
        // An index and a fresh size on each turn, because a callback that registers a service can
        // make the vector reallocate, which would invalidate iterators.
        for (size_t i = 0; i < m_children.size(); ++i) {
            I* child = static_cast<I*>(m_children[i]);
            if (child != nullptr && child->IsEnabled()) f(child);
        }
    }

    // Borrowed pointers in registration order. They are stored as Service so that GetChildren has
    // one type for all interfaces.
    std::vector<Service*> m_children;
};

// Lists of interfaces that forward nothing.
template <typename I>
class ServiceList final : public ServiceListBase<I, Service> {};

template <>
class ServiceList<IDeepLinkService> final : public ServiceListBase<IDeepLinkService, IDeepLinkService> {
public:
    // The list keeps no copy of the handler, so a service that is registered or enabled later does
    // not get it from here.
    void SetLinkHandler(const DeepLinkHandler& handler) override {
        ForEachEnabled([&](IDeepLinkService* s) { s->SetLinkHandler(handler); });
    }
};

template <>
class ServiceList<IPushService> final : public ServiceListBase<IPushService, IPushService> {
public:
    void StartSession() override {
        ForEachEnabled([](IPushService* s) { s->StartSession(); });
    }
    void EndSession() override {
        ForEachEnabled([](IPushService* s) { s->EndSession(); });
    }
    void Register() override {
        ForEachEnabled([](IPushService* s) { s->Register(); });
    }
    void Unregister() override {
        ForEachEnabled([](IPushService* s) { s->Unregister(); });
    }
    void SendEvent(const char* type, const char* name) override {
        ForEachEnabled([&](IPushService* s) { s->SendEvent(type, name); });
    }
    void SendUserPush(const char* recipient, const char* message) override {
        ForEachEnabled([&](IPushService* s) { s->SendUserPush(recipient, message); });
    }
    void SendUserPushWithOptions(const User* recipient, const NotificationPayload& payload) override {
        ForEachEnabled([&](IPushService* s) { s->SendUserPushWithOptions(recipient, payload); });
    }
    // Asks every child, enabled or not.
    bool IsSending() override {
        // The first child that is sending ends the scan and the rest are not asked. An empty list
        // gives false.
        for (size_t i = 0; i < m_children.size(); ++i)
            if (GetTypedChild(static_cast<int32_t>(i))->IsSending()) return true;
        return false;
    }
    void SetNotificationHandler(const NotificationHandler& handler) override {
        ForEachEnabled([&](IPushService* s) {
            // Each child is handed its own copy, which lives only for this call; a child that
            // needs the handler later has to copy it.
            NotificationHandler copy(handler);
            s->SetNotificationHandler(copy);
        });
    }
};

template <>
class ServiceList<IAnalyticsService> final : public ServiceListBase<IAnalyticsService, IAnalyticsService> {
public:
    void TrackInstall() override {
        ForEachEnabled([](IAnalyticsService* s) { s->TrackInstall(); });
    }
    // The children are asked; their answers are not combined.
    bool IsTracking() override {
        ForEachEnabled([](IAnalyticsService* s) { s->IsTracking(); });
        return false;
    }
    void TrackUserInfo() override {
        ForEachEnabled([](IAnalyticsService* s) { s->TrackUserInfo(); });
    }
};

template <>
class ServiceList<ILeaderboardService> final
    : public ServiceListBase<ILeaderboardService, ILeaderboardService> {
public:
    // The same callback goes to every enabled child, so one submit can report several times: three
    // enabled services are handed it three times, and with none enabled nobody receives it.
    void SubmitScore(User* user, const char* board, int64_t score, const ScoreCallback& done) override {
        ForEachEnabled([&](ILeaderboardService* s) { s->SubmitScore(user, board, score, done); });
    }
    void SubmitScoreWithText(User* user, const char* board, int64_t score, const char* text,
                             const ScoreCallback& done) override {
        ForEachEnabled(
            [&](ILeaderboardService* s) { s->SubmitScoreWithText(user, board, score, text, done); });
    }
};

template <>
class ServiceList<IAchievementService> final
    : public ServiceListBase<IAchievementService, IAchievementService> {
public:
    void SetAchievementHandler(const AchievementHandler& handler) override {
        // The list remembers the handler as well, whether or not a child is enabled to receive it.
        m_handler = handler;
        ForEachEnabled([&](IAchievementService* s) { s->SetAchievementHandler(handler); });
    }
    // Every enabled child gets the best value any loaded child reports.
    void SyncAchievements(User* user) override {
        // Best value per achievement id. If one loaded child reports 40 for an id and another 70,
        // the map ends with 70 and every enabled child is set to 70.
        std::map<std::string, int32_t> best;
        for (size_t i = 0; i < m_children.size(); ++i) {
            IAchievementService* child = GetTypedChild(static_cast<int32_t>(i));
            // Reading depends on being loaded, writing below on being enabled. A loaded but
            // disabled child therefore adds its values without receiving any.
            if (!child->IsLoaded()) continue;
            int32_t count = child->GetAchievementCount();
            for (int32_t a = 0; a < count; ++a) {
                const Achievement* achievement = child->GetAchievementAt(a);
                // Entries without an id cannot be matched between services and are left out.
                if (achievement == nullptr || achievement->GetId() == nullptr) continue;
                std::string id = achievement->GetId();
                auto found = best.find(id);
                // An id not seen yet starts at 0 and the test below is >=, so a reported 0 is
                // still recorded and passed on, while a negative value is dropped.
                int32_t current = found != best.end() ? found->second : 0;
                int32_t value = 0;
                if (child->GetAchievementProgress(user, id.c_str(), value) && value >= current)
                    best[id] = value;
            }
        }
        // Writing starts only after all children have been read, so no child's answer can be
        // affected by a value set here.
        for (const auto& entry : best)
            ForEachEnabled([&](IAchievementService* s) {
                // The id pointer belongs to the local map and is valid only until this method
                // returns.
                s->SetAchievementProgress(user, entry.first.c_str(), entry.second);
            });
    }
    // The amount is added in each service separately, so services that differ before the call are
    // not brought level; SyncAchievements does that.
    void AddAchievementProgress(User* user, const char* id, int32_t amount) override {
        ForEachEnabled([&](IAchievementService* s) { s->AddAchievementProgress(user, id, amount); });
    }
    void SetAchievementProgress(User* user, const char* id, int32_t value) override {
        ForEachEnabled([&](IAchievementService* s) { s->SetAchievementProgress(user, id, value); });
    }
    void UnlockAchievement(User* user, const char* id, bool announce) override {
        ForEachEnabled([&](IAchievementService* s) { s->UnlockAchievement(user, id, announce); });
    }
    void AddAchievementListener(const AchievementHandler& listener) override {
        ForEachEnabled([&](IAchievementService* s) { s->AddAchievementListener(listener); });
    }
    // Reaches the children enabled now, which need not be the ones AddAchievementListener reached.
    void RemoveAchievementListener(const AchievementHandler& listener) override {
        ForEachEnabled([&](IAchievementService* s) { s->RemoveAchievementListener(listener); });
    }
};

// Inventory, bank and store lists forward their listener operations.
template <typename I>
class ListenerServiceList : public ServiceListBase<I, I> {
public:
    void AddListener(const ServiceChangeListener& listener) override {
        // The "this->" is required: the base depends on I, and the compiler does not look up plain
        // names in such a base.
        this->ForEachEnabled([&](I* s) { s->AddListener(listener); });
    }
    void RemoveListener(const ServiceChangeListener& listener) override {
        this->ForEachEnabled([&](I* s) { s->RemoveListener(listener); });
    }
};
// The general ServiceList derives from Service and is not an I, so an interface whose list must
// stand in for a service needs its own specialisation, declared before anything instantiates that
// list.
template <>
class ServiceList<IInventoryService> final : public ListenerServiceList<IInventoryService> {};
template <>
class ServiceList<IBankService> final : public ListenerServiceList<IBankService> {};
template <>
class ServiceList<IStoreService> final : public ListenerServiceList<IStoreService> {};
template <>
class ServiceList<ISettingService> final : public ServiceListBase<ISettingService, ISettingService> {
public:
    void AddSettingsListener(const Delegate0<void>& listener) override {
        ForEachEnabled([&](ISettingService* s) { s->AddSettingsListener(listener); });
    }
    void RemoveSettingsListener(const Delegate0<void>& listener) override {
        ForEachEnabled([&](ISettingService* s) { s->RemoveSettingsListener(listener); });
    }
};

template <>
class ServiceList<IPurchaseService> final : public ServiceListBase<IPurchaseService, IPurchaseService> {
public:
    // The first child, enabled or not, that takes the currency.
    IPurchaseService* GetServiceForCurrency(const char* currency) override {
        for (size_t i = 0; i < m_children.size(); ++i) {
            IPurchaseService* s = GetTypedChild(static_cast<int32_t>(i));
            // Earlier registration means higher priority when several services take the same
            // currency.
            if (s->SupportsCurrency(currency)) return s;
        }
        return nullptr;
    }
    // One service has to accept the whole set. The currencies are never split between services,
    // and null means that no single child takes them all.
    IPurchaseService* GetServiceForCurrencies(const std::vector<AsciiString>& currencies) override {
        for (size_t i = 0; i < m_children.size(); ++i) {
            IPurchaseService* s = GetTypedChild(static_cast<int32_t>(i));
            if (s->SupportsCurrencies(currencies)) return s;
        }
        return nullptr;
    }
};

template <>
class ServiceList<IAuthenticationService> final
    : public ServiceListBase<IAuthenticationService, IAuthenticationService> {
public:
    void Request(const char* what) override {
        ForEachEnabled([&](IAuthenticationService* s) { s->Request(what); });
    }
    // Each enabled child gets the callback, so it may be called by more than one service for a
    // single request.
    void RequestWithCallback(const char* what, const char* argument,
                             const AuthenticationCallback& done) override {
        ForEachEnabled([&](IAuthenticationService* s) { s->RequestWithCallback(what, argument, done); });
    }
    // The first answer other than 3 (no answer), enabled or not.
    int32_t QueryStatus(const char* what, const char* argument) override {
        for (size_t i = 0; i < m_children.size(); ++i) {
            IAuthenticationService* s = GetTypedChild(static_cast<int32_t>(i));
            if (s == nullptr) continue;
            int32_t status = s->QueryStatus(what, argument);
            // With answers 3, 3, 1 the result is 1 and any later child is not asked. With 3 from
            // everyone, or no children, the result is 3.
            if (status != 3) return status;
        }
        return 3;
    }
};

template <>
class ServiceList<IFriendsService> final : public ServiceListBase<IFriendsService, IFriendsService> {
public:
    void SetFriendsHandler(const FriendsHandler& handler) override {
        m_friendsHandler = handler;
        ForEachEnabled([&](IFriendsService* s) { s->SetFriendsHandler(handler); });
    }
    // Kept apart from the friends handler although both have the same type; setting one leaves the
    // other alone.
    void SetFriendRequestHandler(const FriendsHandler& handler) override {
        m_requestHandler = handler;
        ForEachEnabled([&](IFriendsService* s) { s->SetFriendRequestHandler(handler); });
    }
};

template <>
class ServiceList<INewsService> final : public ServiceListBase<INewsService, INewsService> {
public:
    void SetNewsHandler(const NewsHandler& handler) override {
        ForEachEnabled([&](INewsService* s) { s->SetNewsHandler(handler); });
    }
    void RequestNews(User* user) override {
        ForEachEnabled([&](INewsService* s) { s->RequestNews(user); });
    }
    void RequestUnreadCount(User* user) override {
        ForEachEnabled([&](INewsService* s) { s->RequestUnreadCount(user); });
    }
    void MarkNewsRead(User* user) override {
        ForEachEnabled([&](INewsService* s) { s->MarkNewsRead(user); });
    }
};

// The first service (the engine's update check) answers for the build; when
// it has no answer the others are asked, in registration order.
template <>
class ServiceList<IVersionService> final : public ServiceListBase<IVersionService, IVersionService> {
public:
    // Asks the other services only when the first one has just lost its answer.
    void Check() override {
        // Child 0 acts as the leading service, so the order of registration matters here.
        // ServiceManagerConfig::OnConfigChanged calls this after each new configuration.
        IVersionService* first = GetTypedChild(0);
        if (first == nullptr) return;
        // Acts only on the change into "no answer", so a lasting lack of one does not start the
        // checks again on each call. The walk begins at child 0, so the first service is checked
        // too if it is enabled.
        if (first->GetUpdateState() == kUpdateNoAnswer && m_lastState != kUpdateNoAnswer)
            ForEachEnabled([](IVersionService* s) { s->Check(); });
        // Read again, because the checks above may have changed the state.
        m_lastState = first->GetUpdateState();
    }
    // The first answer; kUpdateNone when no service answers.
    int32_t GetUpdateState() override {
        // Callers of the interface never see kUpdateNoAnswer; GetFirstAnswer is there for those
        // who must tell it from kUpdateNone.
        const int32_t state = GetFirstAnswer();
        return state != kUpdateNoAnswer ? state : kUpdateNone;
    }
    // The first answer other than kUpdateNoAnswer, or kUpdateNoAnswer.
    int32_t GetFirstAnswer() {
        for (size_t i = 0; i < m_children.size(); ++i) {
            int32_t state = GetTypedChild(static_cast<int32_t>(i))->GetUpdateState();
            if (state != kUpdateNoAnswer) return state;
        }
        return kUpdateNoAnswer;
    }
    const char* GetUpdateUrl() override {
        for (size_t i = 0; i < m_children.size(); ++i) {
            const char* url = GetTypedChild(static_cast<int32_t>(i))->GetUpdateUrl();
            // Chosen independently of the state, so the address may come from another service than
            // the one that answered GetUpdateState. An empty string counts as an answer.
            if (url != nullptr) return url;
        }
        return nullptr;
    }

private:
    // The first service's state at the end of the last Check; unchanged while the list is empty.
    int32_t m_lastState = 0;
};

}  // namespace Gantry
