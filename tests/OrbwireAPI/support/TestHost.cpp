/*
 * Implements the library's host interface on real files and the engine's HTTP client. Files live
 * in memory while open and reach the disk when they are closed; HTTP requests finish through a
 * callback that stores the response for the library to poll and read. Files and requests are
 * handed out with a reference already added for the caller.
 */
#include "support/TestHost.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "config/Deployment.h"
#include "engine/core/io/FileSystem.h"
#include "engine/core/io/StdioFileSource.h"

namespace OrbwireTesting {

namespace {

// In read mode the constructor loads the whole file, and open_ stays false if it cannot be opened.
// In create mode the bytes gather in memory and the old file stays untouched until Close.
class HostFile : public Orbwire::IHostFile {
public:
    HostFile(std::string path, Orbwire::FileMode mode) : path_(std::move(path)), mode_(mode) {
        if (mode_ == Orbwire::FileMode::kRead) {
            FILE* f = std::fopen(path_.c_str(), "rb");
            if (f == nullptr) return;
            char buffer[65536];
            size_t n;
            while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0)
                bytes_.insert(bytes_.end(), buffer, buffer + n);
            std::fclose(f);
        }
        open_ = true;
    }
    ~HostFile() override { Close(); }

    // Only a created file that saw a Write is committed, even one of zero bytes; without a Write
    // the path is left as it was. A second Close returns true and saves nothing again.
    bool Close() override {
        if (!open_) return true;
        open_ = false;
        return mode_ != Orbwire::FileMode::kCreateReplace || !wrote_ || Commit();
    }
    bool IsOpen() const override { return open_; }
    int64_t GetSize() override { return static_cast<int64_t>(bytes_.size()); }
    // Any origin other than SEEK_SET and SEEK_CUR counts from the end. A target outside 0 to the
    // size is refused and the position kept: with 10 bytes and position 4, SEEK_CUR with 3 gives
    // 7, and with 7 it fails.
    bool Seek(int64_t offset, int origin) override {
        const int64_t base = origin == SEEK_SET ? 0 : origin == SEEK_CUR ? position_ : GetSize();
        if (base + offset < 0 || base + offset > GetSize()) return false;
        position_ = base + offset;
        return true;
    }
    int64_t Tell() override { return position_; }
    size_t Read(size_t capacity, void* buffer, size_t count) override {
        if (!open_) return 0;
        // The smallest of the three limits wins: capacity 8, count 16 and 10 bytes at position 4
        // give 6.
        size_t n = std::min({capacity, count, bytes_.size() - static_cast<size_t>(position_)});
        std::copy_n(bytes_.begin() + position_, n, static_cast<char*>(buffer));
        position_ += static_cast<int64_t>(n);
        return n;
    }
    size_t Write(size_t size, const void* data) override {
        if (!open_ || mode_ != Orbwire::FileMode::kCreateReplace) return 0;
        const auto* p = static_cast<const char*>(data);
        bytes_.insert(bytes_.end(), p, p + size);
        wrote_ = true;
        return size;
    }

private:
    // As the engine saves: a temporary file (mode 0600) synced and renamed over the old one.
    // Folders under the save folder ("ota/profilePics/", user folders) come with their first
    // file, made by whoever writes it.
    bool Commit() {
        Gantry::StdioFileSource files;
        std::unique_ptr<Gantry::FileStream> stream(files.OpenStream(path_.c_str(), Gantry::kFileModeWrite));
        if (!stream) return false;
        const bool written = stream->Write(bytes_.data(), static_cast<uint32_t>(bytes_.size()));
        // Close stands first so that it runs even after a failed write.
        return stream->Close() && written;
    }

    std::string path_;
    Orbwire::FileMode mode_;
    std::vector<char> bytes_;
    int64_t position_ = 0;
    bool open_ = false;
    bool wrote_ = false;
};

// The engine's request is a member and its callback points back at this object, so the object must
// live until the transfer completes. Send takes a reference for that time and OnComplete gives it
// back, on the cancelled path too.
class HostHttpRequest : public Orbwire::IHostHttpRequest {
public:
    HostHttpRequest(Gantry::HttpClient* client, const char* url, Orbwire::HttpMethod method, int32_t timeout)
        : client_(client),
          request_(url, method == Orbwire::HttpMethod::kPost ? Gantry::kHttpPost : Gantry::kHttpGet) {
        request_.SetTimeout(timeout);
        request_.SetCallback(Gantry::HttpCallback(this, &HostHttpRequest::OnComplete));
    }

    // The transfer may still finish; its answer is no longer looked at.
    void Cancel() override {
        cancelled_ = true;
        state_ = Orbwire::HttpState::kFailed;
    }
    void AddHeader(const char* name, const char* value) override {
        request_.AddHeader(std::string(name) + ":" + value);
    }
    const char* GetResponseContentType() override { return contentType_.c_str(); }
    // The state is set before the client gets the request, so a result stored by OnComplete cannot
    // be overwritten with kInProgress.
    void Send(const void* body, size_t length) override {
        if (length > 0) request_.AppendBody(body, length);
        state_ = Orbwire::HttpState::kInProgress;
        // The transfer holds this object until it completes.
        AddRef();
        client_->Send(request_);
    }
    Orbwire::HttpState GetState() override { return state_; }
    size_t GetResponseRemaining() override { return body_.size() - read_; }
    size_t ReadResponse(void* buffer, size_t length) override {
        const size_t n = std::min(length, GetResponseRemaining());
        std::copy_n(body_.begin() + static_cast<std::ptrdiff_t>(read_), n, static_cast<uint8_t*>(buffer));
        read_ += n;
        return n;
    }

private:
    // Release may drop the last reference and destroy this object, so nothing may touch a member
    // after it. A null response counts as failed, and so does any status but 200, though the body
    // and content type are kept then.
    void OnComplete(Gantry::HttpRequest*, Gantry::HttpResponse* response) {
        if (cancelled_) {
            Release();
            return;
        }
        if (response != nullptr) {
            body_ = response->body;
            contentType_ = response->contentType.CStr();
            state_ = response->GetStatusCode() == 200 ? Orbwire::HttpState::kSucceeded
                                                      : Orbwire::HttpState::kFailed;
        } else {
            state_ = Orbwire::HttpState::kFailed;
        }
        Release();
    }

    // Borrowed from the host: a request made before TestHost::DropConnections must not be sent
    // after it, as that call replaces the client.
    Gantry::HttpClient* client_;
    Gantry::HttpRequest request_;
    Orbwire::HttpState state_ = Orbwire::HttpState::kCreated;
    std::vector<uint8_t> body_;
    size_t read_ = 0;
    std::string contentType_;
    bool cancelled_ = false;
};

}  // namespace

TestHost::TestHost(std::string saveFolder, std::string applicationFolder)
    : saveFolder_(std::move(saveFolder)),
      applicationFolder_(std::move(applicationFolder)),
      http_(Gantry::HttpClient::Create()),
      timeoutSeconds_(std::atoi(Tunemoor::Config::Get("ORBWIRE_HTTP_TIMEOUT_SECONDS").c_str())) {
    // atoi gives 0 for an empty or non-numeric setting, which ends up as 30 seconds here.
    if (timeoutSeconds_ <= 0) timeoutSeconds_ = 30;
    SetDeviceString(Orbwire::DeviceString::kDeviceId, "test-device");
    SetDeviceString(Orbwire::DeviceString::kLanguage, "en");
}

// Null is stored as an entry of its own, so GetDeviceString can tell a string set to null,
// answered with null, from one never set, answered with "".
void TestHost::SetDeviceString(Orbwire::DeviceString index, const char* text) {
    strings_[index] = text != nullptr ? std::make_unique<std::string>(text) : nullptr;
}

const char* TestHost::GetDeviceString(Orbwire::DeviceString index) {
    auto it = strings_.find(index);
    if (it == strings_.end()) return "";
    return it->second ? it->second->c_str() : nullptr;
}

std::string TestHost::Resolve(const char* path) const {
    if (path != nullptr && path[0] == '/') return path;
    return applicationFolder_ + "/" + (path != nullptr ? path : "");
}

// Gives 0 for a regular file and -1 for a folder or a missing path.
int TestHost::GetFileInfo(const char* path) {
    struct stat st;
    return ::stat(Resolve(path).c_str(), &st) == 0 && S_ISREG(st.st_mode) ? 0 : -1;
}

// The file is emptied rather than unlinked, so its path still exists afterwards.
bool TestHost::DeleteFile(const char* path) {
    const std::string p = Resolve(path);
    if (GetFileInfo(path) != 0) return false;
    FILE* f = std::fopen(p.c_str(), "wb");
    if (f != nullptr) std::fclose(f);
    return true;
}

bool TestHost::MoveFile(const char* from, const char* to) {
    if (from == nullptr || to == nullptr) return false;
    // RENAME_NOREPLACE makes the move fail when the target already exists, instead of replacing
    // it.
    return ::renameat2(AT_FDCWD, Resolve(from).c_str(), AT_FDCWD, Resolve(to).c_str(), RENAME_NOREPLACE) == 0;
}

Orbwire::IHostFile* TestHost::OpenFile(const char* path, Orbwire::FileMode mode) {
    const std::string p = Resolve(path);
    if (mode == Orbwire::FileMode::kRead && GetFileInfo(path) != 0) return nullptr;
    auto* f = new HostFile(p, mode);
    f->AddRef();
    return f;
}

// The timeout is copied into the request here, so SetTimeoutSeconds affects only requests created
// later.
Orbwire::IHostHttpRequest* TestHost::CreateHttpRequest(const char* url, Orbwire::HttpMethod method) {
    if (refuseHttp_) return nullptr;
    auto* r = new HostHttpRequest(http_.get(), url, method, timeoutSeconds_);
    r->AddRef();
    return r;
}

}  // namespace OrbwireTesting
