// The engine's side of the online client's host interface: network state,
// device texts, the client's folders and files (through the virtual file
// system; writes only ever land in the save file system) and HTTP requests
// (through one engine HTTP client, delivered when the provider updates it).
#pragma once

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "OrbwireAPI/Public/Host.h"
#include "engine/platform/net/Http.h"

namespace Gantry {
class FileStream;
class ServiceManagerConfig;
}  // namespace Gantry

class OrbwireHost;

class OrbwireHostFile final : public Orbwire::IHostFile {
public:
    // Takes the stream (null when the open failed).
    explicit OrbwireHostFile(Gantry::FileStream* stream) : stream_(stream) {}

    bool Close() override;
    bool IsOpen() const override { return stream_ != nullptr; }
    int64_t GetSize() override;
    // The library's origins: 0 the current position, 2 the end, any other
    // the start.
    bool Seek(int64_t offset, int origin) override;
    int64_t Tell() override;
    size_t Read(size_t capacity, void* buffer, size_t count) override;
    size_t Write(size_t size, const void* data) override;

private:
    ~OrbwireHostFile() override;
    Gantry::FileStream* stream_;
};

class OrbwireHttpRequest final : public Orbwire::IHostHttpRequest {
public:
    OrbwireHttpRequest(OrbwireHost* host, const std::string& url, Orbwire::HttpMethod method);

    // Drops the request and any reply. A request on its way is detached
    // first: its completion then only lets go of it.
    void Cancel() override;
    void AddHeader(const char* name, const char* value) override;
    // Empty until a reply arrives, and for a reply without the header.
    const char* GetResponseContentType() override { return contentType_.c_str(); }
    void Send(const void* body, size_t length) override;
    Orbwire::HttpState GetState() override { return state_; }
    size_t GetResponseRemaining() override { return body_.size() - position_; }
    size_t ReadResponse(void* buffer, size_t length) override;

    void OnComplete(Gantry::HttpRequest* request, Gantry::HttpResponse* response);
    // The host is going: one send's completion will not come.
    void Abandon();

private:
    ~OrbwireHttpRequest() override;

    OrbwireHost* host_;
    std::unique_ptr<Gantry::HttpRequest> request_;
    Orbwire::HttpState state_ = Orbwire::HttpState::kCreated;
    std::string contentType_;
    std::vector<uint8_t> body_;
    size_t position_ = 0;
    int32_t inFlight_ = 0;  // sends still waiting for their completion
    bool detached_ = false;
};

class OrbwireHost final : public Orbwire::IHost {
public:
    // Reads the "filesystem" element of the provider document when a
    // configuration is given.
    explicit OrbwireHost(Gantry::ServiceManagerConfig* config);

    bool IsReachable() override;
    const char* GetDeviceString(Orbwire::DeviceString index) override;
    const char* GetApplicationFolder() override { return applicationDirectory_.c_str(); }
    const char* GetSaveFolder() override { return saveFilesystem_.c_str(); }
    int GetFileInfo(const char* path) override;
    bool DeleteFile(const char* path) override;
    bool MoveFile(const char* from, const char* to) override;
    Orbwire::IHostFile* OpenFile(const char* path, Orbwire::FileMode mode) override;
    Orbwire::IHostHttpRequest* CreateHttpRequest(const char* url, Orbwire::HttpMethod method) override;

    // Delivers finished requests; the provider calls it every frame.
    void UpdateHttp();
    Gantry::HttpClient* GetHttpClient() const { return httpClient_.get(); }
    void SetHttpClient(std::unique_ptr<Gantry::HttpClient> client) { httpClient_ = std::move(client); }

    void OnRequestSent(OrbwireHttpRequest* request);
    void OnRequestFinished(OrbwireHttpRequest* request);

private:
    ~OrbwireHost() override;
    uint32_t SaveMountKey() const;
    // Whether the path would reach past the folder of a file source: a ".."
    // step, or a link on its way (or, read, the file itself) that leads out.
    // Such a path is refused, and said once.
    bool LeadsOut(const char* path, bool reading);

    std::set<std::string> refusedPaths_;

    std::string applicationDirectory_;
    std::string saveFilesystem_ = "save";
    std::unique_ptr<Gantry::HttpClient> httpClient_;
    std::vector<OrbwireHttpRequest*> inFlight_;
};
