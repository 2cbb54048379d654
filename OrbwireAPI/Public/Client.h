// The root of the online client: host, configuration (game family, service
// address, build id), the request queue, static data and the member services.
// The provider creates it, starts it once and updates it every frame.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "OrbwireAPI/Public/Host.h"
#include "OrbwireAPI/Public/RefCounted.h"
#include "OrbwireAPI/Public/Request.h"
#include "OrbwireAPI/Public/Value.h"

namespace Orbwire {

class AchievementProvider;
class AsyncProvider;
class Auth;
class BankProvider;
struct Catalogues;
class Client;
class InventoryProvider;
class LeaderboardProvider;
class NewsProvider;
class StoreProvider;
class CloudObjectProvider;
class DataFile;
class DownloadManager;
class FriendsProvider;
class Leagues;
class LuaScriptRegistry;
class LuaVM;
class ServerTime;
class Settings;
class StaticData;
class User;

// Codes of OnClientEvent.
enum class ClientEventCode : int32_t { kDone = 0, kNoConnection = 2, kFailed = 4 };

class IClientListener : public RefCounted {
public:
    virtual void OnClientEvent(Client* client, ClientEventCode code, const char* message) = 0;
};

struct ClientConfig {
    std::string gameFamily;
    std::string universe;
    std::string buildId;
};

// The idle service's listeners; it has no notices of its own yet.
class IIdleServiceListener : public RefCounted {};

// A member service of the client holding only its listeners.
class IdleService : public RefCounted {
public:
    virtual void AddListener(IIdleServiceListener* l) { listeners_.Add(l); }
    virtual void RemoveListener(IIdleServiceListener* l) { listeners_.Remove(l); }
    virtual void Start() {}
    virtual void Update() {}

private:
    ~IdleService() override = default;
    ListenerSet<IIdleServiceListener> listeners_;
};

// Settings sent by the server with the static data.
class ISettingsListener : public RefCounted {
public:
    virtual void OnSettingsChanged(Value* settings) = 0;
};

class Settings : public RefCounted {
public:
    Settings();
    virtual void AddListener(ISettingsListener* l) { listeners_.Add(l); }
    virtual void RemoveListener(ISettingsListener* l) { listeners_.Remove(l); }
    virtual void Update() {}
    // Reference added; a null value until static data brought settings.
    virtual Value* GetValues();
    virtual void Initialise() {}
    void Apply(const Value* settings);

private:
    ~Settings() override;
    ListenerSet<ISettingsListener> listeners_;
    Value* values_;
};

class Client : public RefCounted {
public:
    // One reference for the caller; null without a host. With an empty game
    // family the client holds its texts only: it has no services and must
    // not be started.
    static Client* Create(const ClientConfig& config, IHost* host);

    virtual void AddListener(IClientListener* l) { listeners_.Add(l); }
    virtual void RemoveListener(IClientListener* l) { listeners_.Remove(l); }
    virtual void Start();
    virtual void Update();
    virtual IHost* GetHost();               // reference added
    virtual IdleService* GetIdleService();  // reference added
    virtual Settings* GetSettings();
    virtual Leagues* GetLeagues();
    virtual ServerTime* GetServerTime();
    virtual Auth* GetAuth();  // reference added
    // The users: each result carries a reference for the caller.
    // A loaded user of that account id, else the one "UserList.json" names, else null.
    virtual User* FindUser(const char* orbwireId);
    // The loaded user of that GUID, or a new record for it; null for a text
    // that is not a GUID (32 lowercase hexadecimal digits).
    virtual User* GetUserByGuid(const std::string& guid);
    virtual User* CreateUser();
    virtual CloudObjectProvider* GetCloudObjectProvider();  // reference added
    virtual FriendsProvider* GetFriendsProvider();          // reference added
    // The catalogue areas; each result carries a reference for the caller.
    virtual BankProvider* GetBankProvider();
    virtual InventoryProvider* GetInventoryProvider();
    virtual StoreProvider* GetStoreProvider();
    virtual AchievementProvider* GetAchievementProvider();
    virtual LeaderboardProvider* GetLeaderboardProvider();
    virtual AsyncProvider* GetAsyncProvider();
    virtual NewsProvider* GetNewsProvider();
    // Feeds the catalogue areas from a verified static-data set.
    void ApplyCatalogues(const StaticData& data, bool isV3);
    // Stores both unless they equal the current ones. The universe is outside
    // input: it must be https, or http to a loopback host; any other text
    // leaves the client without a service (requests fail at once).
    virtual void SetUniverse(const std::string& universe, const std::string& buildId);
    virtual const std::string& GetBuildId() const { return buildId_; }
    virtual const std::string& GetUniverse() const { return universe_; }
    virtual const std::string& GetGameFamily() const { return gameFamily_; }
    virtual int32_t GetUpdateState() const { return updateState_; }
    // Sends "game"/"update"; listeners hear OnClientEvent.
    virtual void CheckForUpdate();

    const char* GetLanguage();
    const char* GetDeviceId();
    uint32_t GetServerTimeNow();
    IHost* PeekHost() const { return host_.Get(); }
    RequestQueue& GetRequestQueue() { return *queue_; }
    StaticData* GetStaticData() const { return staticData_.get(); }
    // Made with the client; null only for a client without a game family.
    DownloadManager* GetDownloadManager() const { return downloads_.get(); }
    const Value& GetDeviceRecord() const { return deviceRecord_; }
    // The script host (no reference added) and the script tables by script id.
    LuaVM* GetLuaVM() const { return lua_.Get(); }
    LuaScriptRegistry* GetScriptRegistry() const { return scripts_.get(); }

    // Records the GUID of an account in "UserList.json" and saves it.
    void RegisterUserGuid(const std::string& guid, const std::string& orbwireId);

    std::string BuildSavePath(const std::string& name) const;
    std::string BuildGamePath(const std::string& name) const;
    std::string BuildUserPath(const std::string& name, const std::string& guid) const;

    static bool IsAcceptableUniverse(const std::string& universe);

private:
    Client(const ClientConfig& config, IHost* host);
    ~Client() override;
    void OnUpdateReply(Request& request, Value* error, Value* result);
    void Notify(ClientEventCode code, const char* message);

    ListenerSet<IClientListener> listeners_;
    RefPtr<IHost> host_;
    RefPtr<LuaVM> lua_;
    std::unique_ptr<LuaScriptRegistry> scripts_;
    std::string gameFamily_;
    std::string universe_;
    std::string buildId_;
    int32_t updateState_ = 0;
    RefPtr<IdleService> idle_;
    RefPtr<Settings> settings_;
    RefPtr<Leagues> leagues_;
    RefPtr<ServerTime> serverTime_;
    RefPtr<Auth> auth_;
    // By GUID, so that their scheduled work runs in GUID order.
    std::map<std::string, RefPtr<User>> users_;
    RefPtr<CloudObjectProvider> cloudObjects_;
    std::unique_ptr<RequestQueue> queue_;
    RefPtr<DataFile> userList_;
    std::unique_ptr<StaticData> staticData_;
    RefPtr<FriendsProvider> friends_;
    std::unique_ptr<DownloadManager> downloads_;
    Value deviceRecord_;
    std::unique_ptr<Catalogues> catalogues_;
};

}  // namespace Orbwire
