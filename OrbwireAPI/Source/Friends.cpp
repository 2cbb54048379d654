/*
 * Keeps a user's two friend lists, fetches them from the friends service, caches the replies on
 * disk and downloads the friends' pictures. FriendsProvider makes one FriendsList per user and
 * fills it from the cache files before handing it out. A refresh sends a request, and its reply
 * refills the list, rewrites the cache and then tells the listeners. Both lists draw their
 * FriendUser records from one map by id, so a friend found in both is a single object with a
 * single picture state.
 */
#include "OrbwireAPI/Public/Friends.h"

#include "OrbwireAPI/Public/Client.h"
#include "OrbwireAPI/Public/DataFile.h"
#include "OrbwireAPI/Public/DownloadManager.h"
#include "OrbwireAPI/Public/Request.h"
#include "OrbwireAPI/Public/User.h"
#include "OrbwireAPI/Source/TextOrEmpty.h"

namespace Orbwire {

namespace {

constexpr const char* kService = "friends";
constexpr const char* kGlobalCache = "globalFriends.json";
constexpr const char* kProductCache = "productFriends.json";
constexpr const char* kIdKey = "orbwireId";
constexpr const char* kPictureFolder = "profilePics/";
constexpr const char* kReplyFailed = "response failed";

// An id as text: strings as they are, numbers in decimal; "" otherwise.
std::string IdText(const Value* id) {
    if (id == nullptr || !(id->IsString() || id->IsInt() || id->IsUInt())) return std::string();
    return id->AsString("");
}

}  // namespace

// ---- FriendUser ----

FriendUser::FriendUser(Client* client) : client_(client) {}

// Null when there is no id under the key. The pointer leads into the stored string, so it must not
// be kept across a Fill that replaces that id.
const char* FriendUser::GetId(const char* key) const {
    auto it = ids_.find(Text(key));
    return it == ids_.end() ? nullptr : it->second.c_str();
}

void FriendUser::Fill(const Value& element) {
    // Any id is kept; only one that is a safe file name gets a picture on disk.
    if (const Value* id = element.FindMember(kIdKey); id != nullptr && id->IsString())
        ids_[kIdKey] = id->AsString("");
    if (const Value* name = element.FindMember("displayName"); name != nullptr && name->IsString())
        displayName_ = name->AsString("");
    if (const Value* image = element.FindMember("profileImage"); image != nullptr && image->IsString())
        imageUrl_ = image->AsString("");
    if (const Value* providers = element.FindMember("providerIds");
        providers != nullptr && providers->IsObject()) {
        auto* p = const_cast<Value*>(providers);
        for (int32_t i = 0; i < p->GetMemberCount(); ++i) {
            Value* name = p->GetMemberName(i);
            Value* value = p->GetMemberAt(i);
            if (!name->IsString() || value == nullptr || !value->IsString()) continue;
            ids_[name->AsString("")] = value->AsString("");
        }
    }
}

// Has to name the file that DownloadManager writes for the local name given in
// DownloadProfilePicture: for id 42 that is ota/profilePics/42 under the save folder.
std::string FriendUser::PicturePath() const {
    const std::string folder = Text(client_->PeekHost()->GetSaveFolder());
    return folder + "/ota/" + kPictureFolder + Text(GetId(kIdKey));
}

// Also records the path when the file exists, so a true answer leaves picturePath_ ready for the
// listeners. The id becomes a file name here, which is why one with a separator or two dots in a
// row is refused before the path is built.
bool FriendUser::HasCachedProfilePicture() {
    const char* id = GetId(kIdKey);
    if (id == nullptr || !IsSafeFileName(id)) return false;
    const std::string path = PicturePath();
    if (client_->PeekHost()->GetFileInfo(path.c_str()) != 0) return false;
    picturePath_ = path;
    return true;
}

void FriendUser::NotifyPictureChanged() {
    listeners_.Notify([this](IFriendUserListener* l) { l->OnProfilePictureChanged(this); });
}

void FriendUser::DownloadProfilePicture(bool force) {
    if (downloading_) return;
    if (imageUrl_.empty()) {
        downloading_ = false;
        NotifyPictureChanged();
        return;
    }
    // Listeners get the cached picture at once and the download is still requested, so one call
    // can notify them twice.
    if (!force && HasCachedProfilePicture()) NotifyPictureChanged();
    DownloadManager* downloads = client_->GetDownloadManager();
    if (downloads == nullptr) return;
    // Set before the call, because Download invokes the completion at once when the URL was
    // fetched before and its file exists. Set afterwards, the flag would overwrite the false from
    // OnPictureDownloaded and block later downloads.
    downloading_ = true;
    downloads->Download(imageUrl_, DownloadCompletion::Bind(this, &FriendUser::OnPictureDownloaded),
                        kPictureFolder + std::string(Text(GetId(kIdKey))), force);
}

void FriendUser::OnPictureDownloaded(const std::string& path) {
    downloading_ = false;
    if (!path.empty()) picturePath_ = path;
    NotifyPictureChanged();
}

// ---- FriendsList ----

FriendsList::FriendsList(Client* client, User* user, std::string guid)
    : client_(client), user_(user), guid_(std::move(guid)) {}

FriendsList::~FriendsList() {
    ClearFriends(global_, false);
    ClearFriends(product_, false);
    ClearKnownFriends();
}

IUser* FriendsList::GetUser() {
    if (user_) user_->AddRef();
    return user_.Get();
}

// An index out of range gives null; otherwise the caller receives a reference of its own to
// release.
FriendUser* FriendsList::GetProductFamilyFriend(int32_t index) {
    if (index < 0 || static_cast<size_t>(index) >= product_.size()) return nullptr;
    FriendUser* f = product_[static_cast<size_t>(index)].Get();
    f->AddRef();
    return f;
}

FriendUser* FriendsList::GetGlobalFriend(int32_t index) {
    if (index < 0 || static_cast<size_t>(index) >= global_.size()) return nullptr;
    FriendUser* f = global_[static_cast<size_t>(index)].Get();
    f->AddRef();
    return f;
}

// The parameters are positional: token, device id, then the build id if asked for. Without a user
// or a client nothing is sent and no listener hears of it.
void FriendsList::Send(const char* method, void (FriendsList::*handler)(Request&, Value*, Value*),
                       bool withBuildId) {
    if (!user_ || client_ == nullptr) return;
    Request request(kService, method);
    Value& params = request.GetParams();
    params.AppendString(Text(user_->GetAuthToken()));
    params.AppendString(client_->GetDeviceId());
    if (withBuildId) params.AppendString(client_->GetBuildId().c_str());
    request.Send(client_, this, handler, 0);
}

void FriendsList::RefreshGlobalFriends() {
    Send("getGlobalFriends", &FriendsList::OnGlobalFriendsReply, false);
}

void FriendsList::RefreshProductFamilyFriends() {
    Send("getProductFamilyFriends", &FriendsList::OnProductFamilyFriendsReply, true);
}

void FriendsList::OnGlobalFriendsReply(Request&, Value* error, Value* result) {
    OnReply(global_, kGlobalCache, true, error, result);
}

void FriendsList::OnProductFamilyFriendsReply(Request&, Value* error, Value* result) {
    OnReply(product_, kProductCache, false, error, result);
}

// A null error value means success, and the listeners then get a null text. A failure leaves the
// list and its cache file as they were.
void FriendsList::OnReply(Records& list, const char* cacheName, bool global, Value* error, Value* result) {
    const char* text = nullptr;
    if (error->IsNull()) {
        FillFriends(list, *result);
        SaveCache(*result, cacheName);
    } else {
        text = kReplyFailed;
    }
    listeners_.Notify([&](IFriendsListListener* l) {
        if (global) {
            l->OnGlobalFriendsLoaded(text, this);
        } else {
            l->OnProductFamilyFriendsLoaded(text, this);
        }
    });
    // The listeners hear of the failure before the account loses its token.
    if (text != nullptr && user_) user_->ClearTokenOnAuthError(error);
}

void FriendsList::FillFriends(Records& list, const Value& array) {
    if (!array.IsArray()) return;
    // Only the list is emptied. known_ keeps the records, so a friend who is in the new reply as
    // well stays the same object that callers already hold.
    ClearFriends(list, false);
    auto* elements = const_cast<Value*>(&array);
    const int32_t count = elements->GetMemberCount();
    for (int32_t i = 0; i < count; ++i) {
        const Value* element = elements->GetMemberAt(i);
        if (!element->IsObject()) continue;
        const std::string id = IdText(element->FindMember(kIdKey));
        auto known = known_.find(id);
        // A known id is not filled again: its record keeps the name and image it was first given.
        if (known != known_.end()) {
            list.push_back(known->second);
            continue;
        }
        RefPtr<FriendUser> record = new FriendUser(client_);
        record->Fill(*element);
        known_[id] = record;
        list.push_back(record);
    }
}

void FriendsList::ClearFriends(Records& list, bool forget) {
    if (forget)
        for (const RefPtr<FriendUser>& f : list)
            if (const char* id = f->GetId(kIdKey)) known_.erase(id);
    list.clear();
}

void FriendsList::SaveCache(const Value& value, const char* fileName) {
    // guid_ becomes part of the file path, so one that is not a plain file name gets no cache.
    if (!IsSafeFileName(guid_)) return;
    RefPtr<DataFile> file = new DataFile(client_, client_->BuildUserPath(fileName, guid_));
    file->GetData()->SetAsValue(&value);
    file->Save();
}

bool FriendsList::LoadCache(Value& out, const char* fileName) {
    if (!IsSafeFileName(guid_)) return false;
    RefPtr<DataFile> file = new DataFile(client_, client_->BuildUserPath(fileName, guid_));
    if (!file->Load()) return false;
    out.SetAsValue(file->GetData());
    return true;
}

void FriendsList::LoadCachedFriends() {
    Value cached;
    if (LoadCache(cached, kGlobalCache) && !cached.IsNull()) FillFriends(global_, cached);
    Value product;
    if (LoadCache(product, kProductCache) && !product.IsNull()) FillFriends(product_, product);
}

// ---- FriendsProvider ----

FriendsList* FriendsProvider::GetFriendsList(User* user, const std::string& guid) {
    if (user == nullptr) return nullptr;
    // guid matters only on the first call for a user; later calls return the stored list with the
    // guid it was made with.
    auto it = lists_.find(user);
    if (it == lists_.end()) {
        RefPtr<FriendsList> list = new FriendsList(client_, user, guid);
        list->LoadCachedFriends();
        it = lists_.emplace(user, list).first;
    }
    it->second->AddRef();
    return it->second.Get();
}

}  // namespace Orbwire
