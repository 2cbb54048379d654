/*
 * Gives the Orbwire library files, HTTP, device strings and network status through the engine.
 * File calls that take a path first pass LeadsOut, which refuses paths leaving the mounted
 * folders, and writes go to the configured save mount. An HTTP request holds a reference to itself
 * from Send until its completion; the host lists it meanwhile, and either OnComplete or, when the
 * host is destroyed, Abandon gives that reference back. UpdateHttp has to be called regularly to
 * drive the client.
 */
#include "providers/Provider_Orbwire/OrbwireHost.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "config/Deployment.h"
#include "engine/core/Warning.h"
#include "engine/core/io/FileStream.h"
#include "engine/core/io/FileSystem.h"
#include "engine/core/io/StdioFileSource.h"
#include "engine/core/text/HashName.h"
#include "engine/platform/os/DeviceInfo.h"
#include "engine/platform/os/PlatformHelpers.h"
#include "engine/services/ServiceManagerConfig.h"

namespace {

constexpr const char* kProviderName = "Provider_Orbwire";
// Used when the deployment setting holds no positive number.
constexpr int32_t kFallbackTimeoutSeconds = 10;
// The library's seek origins.
constexpr int kLibraryOriginCurrent = 0;
constexpr int kLibraryOriginEnd = 2;
// The engine stream's (the C library's) origins.
constexpr int kFileOriginStart = 0;
constexpr int kFileOriginCurrent = 1;
constexpr int kFileOriginEnd = 2;

// The library's device-string index -> the engine's device-information key.
int32_t DeviceKeyFor(Orbwire::DeviceString index) {
    switch (static_cast<int32_t>(index)) {
        case 1:
            return Gantry::DeviceInfo::kHardwareModel;
        case 2:
            return 2;
        case 3:
            return Gantry::DeviceInfo::kSystemVersion;
        case 4:
            return 4;
        case 5:
            return Gantry::DeviceInfo::kLanguage;
        case 6:
            return Gantry::DeviceInfo::kModel;
        case 7:
            return Gantry::DeviceInfo::kManufacturer;
        case 8:
            return Gantry::DeviceInfo::kCountryCode;
        // Any other index, 0 included, yields the device id.
        default:
            return Gantry::DeviceInfo::kDeviceId;
    }
}

// The library's open flags, bit by bit, onto the engine's open mode: 2 is an
// update (engine 1), 8 and 4 make it a new file; 1 (read) adds nothing.
constexpr int32_t kFlagUpdate = 2;
constexpr int32_t kFlagCreate = 4;
constexpr int32_t kFlagTruncate = 8;

// Flags 6 (update and create) become 1 | 4 = 5, and flags 14 become 1 | 2 | 4 = 7. A plain read,
// 1, becomes 0.
int32_t EngineOpenMode(Orbwire::FileMode mode) {
    const int32_t flags = static_cast<int32_t>(mode);
    return ((flags & kFlagUpdate) != 0 ? 1 : 0) | ((flags & kFlagTruncate) != 0 ? 2 : 0) |
           ((flags & kFlagCreate) != 0 ? 4 : 0);
}

bool IsWriteMode(Orbwire::FileMode mode) {
    return (static_cast<int32_t>(mode) & (kFlagUpdate | kFlagCreate | kFlagTruncate)) != 0;
}

// Compares whole path components, not text: with base /data/save, /data/save/a is inside and
// /data/saves/a is not. The base itself counts as inside.
bool IsWithin(const std::filesystem::path& base, const std::filesystem::path& path) {
    const auto [end, unused] = std::mismatch(base.begin(), base.end(), path.begin(), path.end());
    return end == base.end();
}

// Looks at components, so "a/../b" is caught although it would end up inside, while "a..b" passes.
bool HasParentStep(const char* path) {
    for (const std::filesystem::path& part : std::filesystem::path(path))
        if (part == "..") return true;
    return false;
}

int32_t RequestTimeoutSeconds() {
    // atoi gives 0 for text that does not start with a number, so "abc", "0" and "-5" all end at
    // the fallback, while "25" is used as it is.
    const int32_t seconds = std::atoi(Tunemoor::Config::Get("ORBWIRE_HTTP_TIMEOUT_SECONDS").c_str());
    return seconds > 0 ? seconds : kFallbackTimeoutSeconds;
}

}  // namespace

// ---- files ---------------------------------------------------------------

OrbwireHostFile::~OrbwireHostFile() {
    Close();
}

bool OrbwireHostFile::Close() {
    // A second close, or closing a file whose open failed, counts as success. The destructor
    // relies on this when the library has already closed the file.
    if (stream_ == nullptr) return true;
    const bool ok = stream_->Close();
    delete stream_;
    stream_ = nullptr;
    return ok;
}

int64_t OrbwireHostFile::GetSize() {
    return stream_ != nullptr ? stream_->GetSize() : 0;
}

bool OrbwireHostFile::Seek(int64_t offset, int origin) {
    if (stream_ == nullptr) return false;
    // The numbers do not line up: the library's 0 means the current position, which is 1 for the
    // engine. The library's 2 stays the end, and any other origin counts from the start.
    const int engineOrigin = origin == kLibraryOriginCurrent ? kFileOriginCurrent
                             : origin == kLibraryOriginEnd   ? kFileOriginEnd
                                                             : kFileOriginStart;
    return stream_->Seek(engineOrigin, static_cast<int32_t>(offset));
}

int64_t OrbwireHostFile::Tell() {
    return stream_ != nullptr ? stream_->Tell() : 0;
}

size_t OrbwireHostFile::Read(size_t capacity, void* buffer, size_t count) {
    if (stream_ == nullptr || buffer == nullptr) return 0;
    // The smaller of the two limits wins: a capacity of 64 and a count of 100 ask for 64 bytes.
    // The answer is then that whole number or 0.
    const size_t n = std::min(capacity, count);
    return stream_->Read(buffer, static_cast<uint32_t>(n)) ? n : 0;
}

size_t OrbwireHostFile::Write(size_t size, const void* data) {
    if (stream_ == nullptr || (data == nullptr && size != 0)) return 0;
    return stream_->Write(data, static_cast<uint32_t>(size)) ? size : 0;
}

// ---- HTTP ----------------------------------------------------------------

OrbwireHttpRequest::OrbwireHttpRequest(OrbwireHost* host, const std::string& url, Orbwire::HttpMethod method)
    : host_(host),
      request_(std::make_unique<Gantry::HttpRequest>(
          url, method == Orbwire::HttpMethod::kPost ? Gantry::kHttpPost : Gantry::kHttpGet)) {
    request_->SetTimeout(RequestTimeoutSeconds());
}

OrbwireHttpRequest::~OrbwireHttpRequest() = default;

void OrbwireHttpRequest::Cancel() {
    // The HTTP client holds its own copy: cut its way back to us first.
    if (inFlight_ != 0) detached_ = true;
    // From here on AddHeader and Send do nothing. A completion for the client's copy still arrives
    // and gives back the reference taken in Send, but its response is dropped because of
    // detached_.
    request_.reset();
    body_.clear();
    position_ = 0;
}

void OrbwireHttpRequest::AddHeader(const char* name, const char* value) {
    if (!request_ || name == nullptr || value == nullptr) return;
    // Joined without a space: "Accept" and "text/xml" become "Accept:text/xml".
    request_->AddHeader(std::string(name) + ":" + value);
}

void OrbwireHttpRequest::Send(const void* body, size_t length) {
    // Without a request or a client nothing is sent, no reference is taken and the state stays as
    // it was.
    if (!request_ || host_->GetHttpClient() == nullptr) return;
    AddRef();  // held until the completion
    if (body != nullptr && length != 0) request_->AppendBody(body, length);
    // Set before the client takes its copy of the request, as a callback set later would not be in
    // that copy.
    request_->SetCallback(Gantry::HttpCallback(this, &OrbwireHttpRequest::OnComplete));
    ++inFlight_;
    state_ = Orbwire::HttpState::kInProgress;
    // Listed before the client gets the request, so that a completion raised inside its Send finds
    // the entry to remove.
    host_->OnRequestSent(this);
    host_->GetHttpClient()->Send(*request_);
}

size_t OrbwireHttpRequest::ReadResponse(void* buffer, size_t length) {
    const size_t n = std::min(length, GetResponseRemaining());
    // A null buffer skips the bytes: the position still moves on. With 10 bytes left and a length
    // of 32, 10 is returned, and the next call returns 0.
    if (n != 0 && buffer != nullptr) std::memcpy(buffer, body_.data() + position_, n);
    position_ += n;
    return n;
}

void OrbwireHttpRequest::OnComplete(Gantry::HttpRequest* /*request*/, Gantry::HttpResponse* response) {
    // Nothing is waiting any more, for instance after Abandon, so the reference has already been
    // given back and must not be released again.
    if (inFlight_ == 0) return;
    --inFlight_;
    host_->OnRequestFinished(this);
    if (!detached_ && response != nullptr) {
        // Only status 200 counts as success; 204, for example, is a failure. Body and content type
        // are kept in both cases.
        state_ =
            response->GetStatusCode() == 200 ? Orbwire::HttpState::kSucceeded : Orbwire::HttpState::kFailed;
        body_.swap(response->body);
        response->body.clear();
        position_ = 0;
        contentType_ = response->contentType.CStr();
    }
    if (request_) request_->SetCallback(Gantry::HttpCallback());
    // Must stay last, since it may destroy this object.
    Release();
}

// Gives back the reference from Send when no completion will come. It does not report to the host,
// whose destructor has already emptied the list.
void OrbwireHttpRequest::Abandon() {
    if (inFlight_ == 0) return;
    --inFlight_;
    if (!detached_) state_ = Orbwire::HttpState::kFailed;
    Release();
}

// ---- host ----------------------------------------------------------------

OrbwireHost::OrbwireHost(Gantry::ServiceManagerConfig* config) : httpClient_(Gantry::HttpClient::Create()) {
    // Without a configuration, a filesystem node or one of its attributes, the matching members
    // keep their initial values.
    if (config == nullptr) return;
    pugi::xml_node root = config->LoadProviderDocument(kProviderName);
    pugi::xml_node filesystem = root.child("filesystem");
    if (!filesystem) return;
    if (pugi::xml_attribute a = filesystem.attribute("saveFilesystem")) saveFilesystem_ = a.value();
    if (pugi::xml_attribute a = filesystem.attribute("applicationDirectory"))
        applicationDirectory_ = a.value();
}

OrbwireHost::~OrbwireHost() {
    // The client's copies go with it, without completions: let go of the
    // requests that were waiting for one.
    httpClient_.reset();
    // Walks a copy and empties the list first, so nothing that runs during Abandon can change the
    // vector being iterated.
    const std::vector<OrbwireHttpRequest*> waiting = inFlight_;
    inFlight_.clear();
    for (OrbwireHttpRequest* request : waiting) request->Abandon();
}

uint32_t OrbwireHost::SaveMountKey() const {
    // Writes, moves and deletes are bound to the mount with this key, so the configured name has
    // to hash to the key of a mounted source.
    return Gantry::HashName(saveFilesystem_.c_str());
}

bool OrbwireHost::IsReachable() {
    return Gantry::GetNetworkStatus() != Gantry::kNotReachable;
}

const char* OrbwireHost::GetDeviceString(Orbwire::DeviceString index) {
    const char* text = Gantry::DeviceInfo::Get(DeviceKeyFor(index));
    return text != nullptr ? text : "";
}

// Tells whether a path would leave the mounted folders, by a parent step or through a link. A read
// is checked against every folder source with a base path, a write only against those of the save
// mount, and a single folder that the path leaves is enough to refuse it.
bool OrbwireHost::LeadsOut(const char* path, bool reading) {
    namespace fs = std::filesystem;
    bool out = HasParentStep(path);
    for (Gantry::FileSource* source : Gantry::FileSystem::GetInstance().GetSources()) {
        if (out) break;
        const auto* folder = dynamic_cast<const Gantry::StdioFileSource*>(source);
        if (folder == nullptr || folder->GetBasePath().empty()) continue;
        if (!reading && source->GetMountKey() != SaveMountKey()) continue;
        std::error_code error;
        const fs::path base = fs::canonical(folder->GetBasePath(), error);
        // A base folder that cannot be resolved, such as one that does not exist, is passed over
        // and does not refuse the path.
        if (error) continue;
        // A written file replaces whatever stands under its name, a link
        // too: only the folders on its way are followed.
        const fs::path host = folder->ResolvePath(path);
        const fs::path way = reading ? host : host.parent_path();
        // The weak form accepts a path whose last parts do not exist yet, as with a new file. If
        // resolving fails all the same, the next line treats the path as leading out.
        const fs::path real = fs::weakly_canonical(way, error);
        out = error || !IsWithin(base, real);
    }
    // insert reports true only the first time, so each refused path is warned about once.
    if (out && refusedPaths_.insert(path).second)
        Gantry::WarningPrint("Orbwire: %s leads out of the game's folders; it is neither read nor written\n",
                             path);
    return out;
}

int OrbwireHost::GetFileInfo(const char* path) {
    if (path == nullptr || LeadsOut(path, true)) return -1;
    return Gantry::FileSystem::GetInstance().Exists(path) ? 0 : -1;
}

bool OrbwireHost::MoveFile(const char* from, const char* to) {
    if (from == nullptr || to == nullptr || LeadsOut(from, false) || LeadsOut(to, false)) return false;
    for (Gantry::FileSource* source : Gantry::FileSystem::GetInstance().GetSources()) {
        auto* folder = dynamic_cast<Gantry::StdioFileSource*>(source);
        if (folder == nullptr || source->GetMountKey() != SaveMountKey()) continue;
        std::error_code error;
        // symlink_status does not follow links, so a link counts as present even when its target
        // is missing.
        if (!std::filesystem::exists(std::filesystem::symlink_status(folder->ResolvePath(from), error)))
            continue;
        // The first save folder that holds the source decides the result; later ones are not tried
        // even if its move fails.
        return folder->MoveFile(from, to);
    }
    return false;
}

bool OrbwireHost::DeleteFile(const char* path) {
    if (path == nullptr || LeadsOut(path, false) || !Gantry::FileSystem::GetInstance().Exists(path))
        return false;
    Gantry::FileStream* stream =
        Gantry::FileSystem::GetInstance().OpenStream(path, Gantry::kFileModeWrite, SaveMountKey());
    if (stream == nullptr) return false;
    const bool ok = stream->Close();
    delete stream;
    return ok;
}

Orbwire::IHostFile* OrbwireHost::OpenFile(const char* path, Orbwire::FileMode mode) {
    Gantry::FileStream* stream = nullptr;
    if (path != nullptr && !LeadsOut(path, !IsWriteMode(mode))) {
        Gantry::FileSystem& files = Gantry::FileSystem::GetInstance();
        stream = files.OpenStream(path, EngineOpenMode(mode), IsWriteMode(mode) ? SaveMountKey() : 0);
    }
    // The library gets a file object even when the path was refused or the open failed. Its stream
    // is then null, so reads and writes return 0 and seeks return false. The reference added below
    // belongs to the caller.
    auto* file = new OrbwireHostFile(stream);
    file->AddRef();
    return file;
}

Orbwire::IHostHttpRequest* OrbwireHost::CreateHttpRequest(const char* url, Orbwire::HttpMethod method) {
    // A null address becomes an empty one, and the caller owns the reference added below.
    auto* request = new OrbwireHttpRequest(this, url != nullptr ? url : "", method);
    request->AddRef();
    return request;
}

void OrbwireHost::UpdateHttp() {
    if (httpClient_) httpClient_->Update();
}

void OrbwireHost::OnRequestSent(OrbwireHttpRequest* request) {
    // Plain pointers are enough here because each listed request holds a reference to itself until
    // OnComplete or Abandon.
    inFlight_.push_back(request);
}

void OrbwireHost::OnRequestFinished(OrbwireHttpRequest* request) {
    auto found = std::find(inFlight_.begin(), inFlight_.end(), request);
    // Removes one entry per completion, so a request sent twice stays listed until its second one.
    if (found != inFlight_.end()) inFlight_.erase(found);
}
