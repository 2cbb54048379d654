// A real host for library tests: files in a temporary save folder, written
// as the engine writes (temporary file, fsync, rename, mode 0600), and HTTP
// through the engine's libcurl client.
#pragma once

#include <map>
#include <memory>
#include <string>

#include "OrbwireAPI/Public/Host.h"
#include "engine/platform/net/Http.h"

namespace OrbwireTesting {

class TestHost : public Orbwire::IHost {
public:
    // Relative paths are looked up in the application folder (the shipped
    // ".offline" files); absolute ones as they are.
    TestHost(std::string saveFolder, std::string applicationFolder);

    bool IsReachable() override { return true; }
    const char* GetDeviceString(Orbwire::DeviceString index) override;
    const char* GetApplicationFolder() override { return applicationFolder_.c_str(); }
    const char* GetSaveFolder() override { return saveFolder_.c_str(); }
    int GetFileInfo(const char* path) override;
    bool DeleteFile(const char* path) override;
    bool MoveFile(const char* from, const char* to) override;
    Orbwire::IHostFile* OpenFile(const char* path, Orbwire::FileMode mode) override;
    Orbwire::IHostHttpRequest* CreateHttpRequest(const char* url, Orbwire::HttpMethod method) override;

    // Lets finished transfers complete (the provider's frame step).
    void Update() { http_->Update(); }
    bool HasPendingRequests() const { return http_->HasPendingRequests(); }
    // Drops the kept-alive connections (with no transfer pending): a forked
    // child must not share a socket with its parent, or one reads the
    // other's reply.
    void DropConnections() { http_ = Gantry::HttpClient::Create(); }
    // Null makes GetDeviceString give null.
    void SetDeviceString(Orbwire::DeviceString index, const char* text);
    void SetTimeoutSeconds(int32_t seconds) { timeoutSeconds_ = seconds; }
    // With it, no HTTP request can be made: sends fail at once.
    void SetRefuseHttp(bool refuse) { refuseHttp_ = refuse; }
    std::string Resolve(const char* path) const;

private:
    std::string saveFolder_;
    std::string applicationFolder_;
    std::map<Orbwire::DeviceString, std::unique_ptr<std::string>> strings_;
    std::unique_ptr<Gantry::HttpClient> http_;
    int32_t timeoutSeconds_;
    bool refuseHttp_ = false;
};

}  // namespace OrbwireTesting
