/*
 * Ties the services of one client together: it builds them, starts them, drives them and takes
 * them down in a fixed order. Create makes the client, Start loads the stored state and the static
 * data, and each Update lets the queue, the services and then the users do their pending work.
 * Users are kept by GUID in memory, while UserList.json maps an Orbwire ID to its GUID so that a
 * user from an earlier run can be found again. Getters that return a service or a user add a
 * reference, which the caller must release.
 */
#include "OrbwireAPI/Public/Client.h"

#include <cstring>
#include <vector>

#include "OrbwireAPI/Public/Auth.h"
#include "OrbwireAPI/Public/Catalogues.h"
#include "OrbwireAPI/Public/CloudObject.h"
#include "OrbwireAPI/Public/DataFile.h"
#include "OrbwireAPI/Public/DownloadManager.h"
#include "OrbwireAPI/Public/Friends.h"
#include "OrbwireAPI/Public/Leagues.h"
#include "OrbwireAPI/Public/LuaExports.h"
#include "OrbwireAPI/Public/LuaScripts.h"
#include "OrbwireAPI/Public/LuaVM.h"
#include "OrbwireAPI/Public/ServerTime.h"
#include "OrbwireAPI/Public/StaticData.h"
#include "OrbwireAPI/Public/User.h"
#include "OrbwireAPI/Source/TextOrEmpty.h"
#include "engine/core/Warning.h"

namespace Orbwire {

namespace {

// The service knows its players' devices by this name, desktop ones too.
constexpr const char* kDevicePlatform = "iOS";

// Searching backwards from position 0 can match only at the start, so the rest of the text is not
// scanned.
bool ClientStartsWith(const std::string& s, const char* prefix) {
    return s.rfind(prefix, 0) == 0;
}

// A user's GUID names its folder: 32 lowercase hexadecimal digits only, so
// that an edited index cannot point outside the users' folder.
bool IsGuidText(const std::string& guid) {
    if (guid.size() != 32) return false;
    for (char c : guid)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    return true;
}

bool IsLoopbackHost(const std::string& host) {
    if (host == "localhost" || host == "[::1]") return true;
    if (!ClientStartsWith(host, "127.")) return false;
    for (char c : host)
        if (!(c == '.' || (c >= '0' && c <= '9'))) return false;
    return true;
}

}  // namespace

Settings::Settings() : values_(Value::Create()) {}
Settings::~Settings() {
    values_->Release();
}

// The caller gets a reference of its own and must release it.
Value* Settings::GetValues() {
    values_->AddRef();
    return values_;
}

// The values object stays the same and only its content changes, so a holder of GetValues sees the
// new settings too. Listeners are told after the change and can read it at once.
void Settings::Apply(const Value* settings) {
    values_->SetAsValue(settings);
    listeners_.Notify([this](ISettingsListener* l) { l->OnSettingsChanged(values_); });
}

// A null host gives no client, as the constructor already asks the host for its save folder. The
// reference added here belongs to the caller.
Client* Client::Create(const ClientConfig& config, IHost* host) {
    if (host == nullptr) return nullptr;
    auto* client = new Client(config, host);
    client->AddRef();
    return client;
}

Client::Client(const ClientConfig& config, IHost* host)
    : host_(host), gameFamily_(config.gameFamily), buildId_(config.buildId) {
    SetUniverse(config.universe, config.buildId);
    // Without a game family there is nothing to build the services for: such
    // a client holds its texts only and is never started.
    if (gameFamily_.empty()) return;
    // The VM comes first because the exports and the script registry are both built on it.
    lua_ = RefPtr<LuaVM>::Adopt(LuaVM::Create());
    // Files that scripts include come from the client's own script folder only.
    lua_->SetScriptFolder(BuildSavePath("scripts"));
    lua_->SetScriptFileHost(host);
    RegisterLuaExports(lua_.Get(), this);
    scripts_ = std::make_unique<LuaScriptRegistry>(lua_.Get());
    idle_ = new IdleService();
    settings_ = new Settings();
    // The services receive this client while it is still being built, so their constructors can
    // use only the members set above them.
    leagues_ = new Leagues(this);
    serverTime_ = new ServerTime(this);
    auth_ = new Auth(this);
    cloudObjects_ = new CloudObjectProvider(this);
    friends_ = new FriendsProvider(this);
    downloads_ = std::make_unique<DownloadManager>(this);
    queue_ = std::make_unique<RequestQueue>();
    catalogues_ = std::make_unique<Catalogues>(this);
}

Client::~Client() {
    // Objects that scripts still hold are released while the client is whole.
    scripts_.reset();
    // Closes the VM but keeps the object until the services are gone. The test is for a client
    // without a game family, which has no VM.
    if (lua_) lua_->Close();
    // The queue fails what is still in flight; a handler that sends again
    // then fails at once instead of reaching the queue being destroyed.
    universe_.clear();
    // Before the queue: a running download's answer then finds no manager.
    downloads_.reset();
    queue_.reset();
    // The stores write their files as they go.
    if (cloudObjects_) cloudObjects_->Clear();
    cloudObjects_.Reset();
    staticData_.reset();
    catalogues_.reset();
    // Each user saves its files as it goes.
    for (const auto& entry : users_) entry.second->DropListeners();
    users_.clear();
    auth_.Reset();
    if (friends_) friends_->Clear();
    friends_.Reset();
    userList_.Reset();
    serverTime_.Reset();
    leagues_.Reset();
    settings_.Reset();
    idle_.Reset();
    listeners_.Clear();
    lua_.Reset();
    host_.Reset();
}

bool Client::IsAcceptableUniverse(const std::string& universe) {
    if (universe.empty()) return true;
    if (ClientStartsWith(universe, "https://")) return universe.size() > 8;
    if (!ClientStartsWith(universe, "http://")) return false;
    std::string rest = universe.substr(7);
    const size_t slash = rest.find('/');
    std::string authority = rest.substr(0, slash);
    if (authority.find('@') != std::string::npos) return false;
    std::string host = authority;
    // An IPv6 host contains colons, so it is cut after its bracket: "[::1]:8080" gives "[::1]".
    // Without a closing bracket, npos + 1 wraps to 0 and the host becomes empty, which is refused.
    if (!host.empty() && host[0] == '[') {
        host = host.substr(0, host.find(']') + 1);
    } else {
        host = host.substr(0, host.find(':'));
    }
    return IsLoopbackHost(host);
}

// A refused address becomes the empty one, so the client then has no service instead of keeping
// its former one.
void Client::SetUniverse(const std::string& universe, const std::string& buildId) {
    std::string u = universe;
    if (!IsAcceptableUniverse(u)) {
        Gantry::WarningPrint("Orbwire: refusing the service address (https, or http to this machine only)\n");
        u.clear();
    }
    if (!u.empty() && u.back() != '/') u += '/';
    if (u == universe_ && buildId == buildId_) return;
    universe_ = u;
    buildId_ = buildId;
}

// Uses the services without testing them, so it needs a client that was built with a game family.
void Client::Start() {
    const std::pair<const char*, DeviceString> fields[] = {
        {"devicetype", DeviceString::kDeviceType},
        {"language", DeviceString::kLanguage},
        {"model", DeviceString::kModel},
        {"manufacturer", DeviceString::kManufacturer},
        {"localecountry", DeviceString::kLocaleCountry},
        {"platformVersion", DeviceString::kSystemVersion},
    };
    for (const auto& [name, index] : fields) {
        const char* text = Text(host_->GetDeviceString(index));
        // Texts the host does not know are left out of the record instead of being sent empty.
        if (text[0] != '\0') deviceRecord_.GetMemberByString(name)->SetAsString(text);
    }
    deviceRecord_.GetMemberByString("platform")->SetAsString(kDevicePlatform);
    downloads_->Load();
    // The services' own start work; the others have none.
    auth_->Initialise();
    leagues_->Start();
    serverTime_->Start();
    // RegisterUserGuid may have opened the list already. A second DataFile would drop what that
    // one holds in memory.
    if (!userList_) {
        userList_ = new DataFile(this, BuildSavePath("UserList.json"));
        userList_->Load();
    }
    staticData_ = std::make_unique<StaticData>(this);
    staticData_->LoadCurrent();
}

void Client::Update() {
    queue_->Update();
    auth_->PurgeFinished();
    leagues_->Update();
    serverTime_->Update();
    downloads_->Step();
    // A user's work may add users (a login reply), so walk a snapshot.
    std::vector<RefPtr<User>> users;
    users.reserve(users_.size());
    for (const auto& entry : users_) users.push_back(entry.second);
    // The references in the snapshot also keep a user alive if its own update, or that of another,
    // removes it from the map.
    for (const RefPtr<User>& user : users) user->Update();
}

Auth* Client::GetAuth() {
    auth_->AddRef();
    return auth_.Get();
}

// Users in memory are searched first, by the ID they have now. Otherwise the stored list gives the
// GUID, and GetUserByGuid builds the user from it. An empty ID, an unknown one or a malformed GUID
// gives nullptr.
User* Client::FindUser(const char* orbwireId) {
    if (orbwireId == nullptr || orbwireId[0] == '\0') return nullptr;
    for (const auto& entry : users_) {
        const char* id = entry.second->GetOrbwireID();
        if (id != nullptr && std::strcmp(id, orbwireId) == 0) {
            entry.second->AddRef();
            return entry.second.Get();
        }
    }
    if (!userList_) return nullptr;
    const Value* listed = userList_->GetData()->FindMember(orbwireId);
    const Value* guid = listed != nullptr ? listed->FindMember("guid") : nullptr;
    if (guid == nullptr || !guid->IsString() || !IsGuidText(guid->AsString(""))) return nullptr;
    return GetUserByGuid(guid->AsString(""));
}

User* Client::GetUserByGuid(const std::string& guid) {
    // The GUID names the user's folder: a stored one of any other form
    // would steer the user's files elsewhere.
    if (!IsGuidText(guid)) return nullptr;
    auto it = users_.find(guid);
    // The first request for a GUID builds the user, and later ones get the same object, so a
    // user's files have one owner in memory.
    if (it == users_.end()) it = users_.emplace(guid, RefPtr<User>(new User(this, guid))).first;
    it->second->AddRef();
    return it->second.Get();
}

// The new user picks its own GUID, which becomes its key in the map. It enters UserList.json only
// through RegisterUserGuid, when its Orbwire ID is known.
User* Client::CreateUser() {
    RefPtr<User> user = new User(this);
    users_[user->GetGUID()] = user;
    user->AddRef();
    return user.Get();
}

void Client::RegisterUserGuid(const std::string& guid, const std::string& orbwireId) {
    if (!userList_) {
        userList_ = new DataFile(this, BuildSavePath("UserList.json"));
        userList_->Load();
    }
    Value* list = userList_->GetData();
    // A new or damaged list may hold something other than an object, so it is replaced by an empty
    // one before members are added. An entry then has the form {"<orbwireId>": {"guid":
    // "<guid>"}}.
    if (!list->IsObject()) list->Parse("{}");
    list->GetMemberByString(orbwireId)->GetMemberByString("guid")->SetAsString(guid.c_str());
    userList_->Save();
}

CloudObjectProvider* Client::GetCloudObjectProvider() {
    cloudObjects_->AddRef();
    return cloudObjects_.Get();
}

IHost* Client::GetHost() {
    host_->AddRef();
    return host_.Get();
}

IdleService* Client::GetIdleService() {
    idle_->AddRef();
    return idle_.Get();
}

Settings* Client::GetSettings() {
    settings_->AddRef();
    return settings_.Get();
}

Leagues* Client::GetLeagues() {
    leagues_->AddRef();
    return leagues_.Get();
}

FriendsProvider* Client::GetFriendsProvider() {
    friends_->AddRef();
    return friends_.Get();
}

ServerTime* Client::GetServerTime() {
    serverTime_->AddRef();
    return serverTime_.Get();
}

// The fallback covers a host that returns null.
const char* Client::GetLanguage() {
    const char* language = host_->GetDeviceString(DeviceString::kLanguage);
    return language != nullptr ? language : "en";
}

const char* Client::GetDeviceId() {
    return Text(host_->GetDeviceString(DeviceString::kDeviceId));
}

uint32_t Client::GetServerTimeNow() {
    return serverTime_->GetServerTimeSeconds32();
}

// Adds the separator only if the host's folder lacks one: "/saves" and "/saves/" both give
// "/saves/UserList.json".
std::string Client::BuildSavePath(const std::string& name) const {
    std::string folder = Text(host_->GetSaveFolder());
    if (folder.empty() || folder.back() != '/') folder += '/';
    return folder + name;
}

std::string Client::BuildGamePath(const std::string& name) const {
    return BuildSavePath("Game/" + gameFamily_ + "/" + name);
}

// The paths nest: for the game family "demo", the name "a.json" becomes
// "Game/demo/Users/<guid>/a.json" below the save folder.
std::string Client::BuildUserPath(const std::string& name, const std::string& guid) const {
    return BuildGamePath("Users/" + guid + "/" + name);
}

// The parameters are matched by position: device ID first, then build ID. The outcome reaches the
// listeners through OnUpdateReply.
void Client::CheckForUpdate() {
    Request request("game", "update");
    request.GetParams().AppendString(GetDeviceId());
    request.GetParams().AppendString(buildId_.c_str());
    request.Send(this, this, &Client::OnUpdateReply, 0);
}

void Client::Notify(ClientEventCode code, const char* message) {
    listeners_.Notify([&](IClientListener* l) { l->OnClientEvent(this, code, message); });
}

// Success is an error value of JSON null together with a number as the result. A result of another
// type is reported as a failure and leaves updateState_ as it was.
void Client::OnUpdateReply(Request&, Value* error, Value* result) {
    if (!error->IsNull()) {
        // The local string keeps the text alive while the listeners are called.
        const std::string message = ReplyErrorText(error);
        Notify(ClientEventCode::kFailed, message.c_str());
    } else if (result->IsNumber()) {
        updateState_ = result->AsInt(0);
        Notify(ClientEventCode::kDone, nullptr);
    } else {
        Notify(ClientEventCode::kFailed, "error");
    }
}

}  // namespace Orbwire
