// A host for the online client inside a fuzz target: files live in memory
// (nothing touches the disk, nothing outlives the process), and every HTTP
// request succeeds at once with the reply body the target set.
#pragma once

#include <algorithm>
#include <cstring>
#include <map>
#include <string>

#include "OrbwireAPI/Public/Host.h"

namespace FuzzHost {

// One open file over the host's map of paths to bytes. A reader works on a copy taken when it
// opens, so later changes to the stored file don't reach it; a writer starts empty and gathers its
// bytes until Close stores them.
class MemoryFile final : public Orbwire::IHostFile {
public:
    MemoryFile(std::map<std::string, std::string>& files, std::string path, bool writing)
        : files_(files), path_(std::move(path)), writing_(writing) {
        if (!writing_) bytes_ = files_[path_];
    }
    bool Close() override {
        // Only here do written bytes reach the map, replacing what the path held. Until then other
        // opens see the old content, and a second Close stores nothing.
        if (writing_ && open_) files_[path_] = bytes_;
        open_ = false;
        return true;
    }
    bool IsOpen() const override { return open_; }
    int64_t GetSize() override { return static_cast<int64_t>(bytes_.size()); }
    bool Seek(int64_t offset, int origin) override {
        // Origin 0 counts from the current position, 2 from the end, and other values from the
        // start. In a 10-byte file at position 4, offset 3 with origin 0 gives 7, as does offset
        // -3 with origin 2.
        const int64_t base = origin == 0 ? at_ : origin == 2 ? GetSize() : 0;
        // Keeps at_ between 0 and the size, the end included, so the subtraction in Read can't
        // wrap.
        if (base + offset < 0 || base + offset > GetSize()) return false;
        at_ = base + offset;
        return true;
    }
    int64_t Tell() override { return at_; }
    size_t Read(size_t capacity, void* buffer, size_t count) override {
        // With 10 bytes, position 7, capacity 16 and count 5, this gives 3; at the end it gives 0.
        const size_t n = std::min({capacity, count, bytes_.size() - static_cast<size_t>(at_)});
        std::memcpy(buffer, bytes_.data() + at_, n);
        at_ += static_cast<int64_t>(n);
        return n;
    }
    size_t Write(size_t size, const void* data) override {
        if (!writing_) return 0;
        bytes_.append(static_cast<const char*>(data), size);
        return size;
    }

private:
    // Refers to the host's own map, so the host must outlive its files.
    std::map<std::string, std::string>& files_;
    std::string path_;
    std::string bytes_;
    int64_t at_ = 0;
    bool writing_;
    bool open_ = true;
};

// A request that has succeeded from construction, whether or not Send was called. It owns its
// body, so a later SetReply doesn't alter it.
class AnsweredRequest final : public Orbwire::IHostHttpRequest {
public:
    AnsweredRequest(std::string body, const char* contentType)
        : body_(std::move(body)), contentType_(contentType) {}
    void Cancel() override {}
    void AddHeader(const char*, const char*) override {}
    const char* GetResponseContentType() override { return contentType_; }
    void Send(const void*, size_t) override {}
    Orbwire::HttpState GetState() override { return Orbwire::HttpState::kSucceeded; }
    size_t GetResponseRemaining() override { return body_.size() - at_; }
    size_t ReadResponse(void* buffer, size_t length) override {
        const size_t n = std::min(length, body_.size() - at_);
        std::memcpy(buffer, body_.data() + at_, n);
        at_ += n;
        return n;
    }

private:
    std::string body_;
    size_t at_ = 0;
    const char* contentType_;
};

class Host final : public Orbwire::IHost {
public:
    // Every later request answers these bytes as a plain JSON reply.
    void SetReply(std::string body) { reply_ = std::move(body); }
    size_t GetRequestCount() const { return requests_; }

    bool IsReachable() override { return true; }
    const char* GetDeviceString(Orbwire::DeviceString) override { return "fuzz"; }
    const char* GetApplicationFolder() override { return "/fuzz-app"; }
    const char* GetSaveFolder() override { return "/fuzz-save"; }
    int GetFileInfo(const char* path) override { return files_.count(path) != 0 ? 0 : -1; }
    bool DeleteFile(const char* path) override { return files_.erase(path) != 0; }
    bool MoveFile(const char* from, const char* to) override {
        auto found = files_.find(from);
        // An existing target is never overwritten, and a refused move changes nothing.
        if (found == files_.end() || files_.count(to) != 0) return false;
        files_[to] = std::move(found->second);
        files_.erase(from);
        return true;
    }
    Orbwire::IHostFile* OpenFile(const char* path, Orbwire::FileMode mode) override {
        const bool writing = mode == Orbwire::FileMode::kCreateReplace;
        // Must come before the MemoryFile is made: its constructor's map lookup would add an empty
        // entry for a missing path, which GetFileInfo would then find.
        if (!writing && files_.count(path) == 0) return nullptr;
        auto* file = new MemoryFile(files_, path, writing);
        file->AddRef();
        return file;
    }
    Orbwire::IHostHttpRequest* CreateHttpRequest(const char*, Orbwire::HttpMethod) override {
        // Counts requests created, sent or not.
        ++requests_;
        auto* request = new AnsweredRequest(reply_, "application/json");
        request->AddRef();
        return request;
    }

private:
    std::map<std::string, std::string> files_;
    std::string reply_;
    size_t requests_ = 0;
};

}  // namespace FuzzHost
