// Starts tools/orbwire-standin as a child on a free 127.0.0.1 port with a
// temporary state folder and test controls; stops it in the destructor.
#pragma once

#include <sys/types.h>

#include <string>

namespace OrbwireTesting {

class StandinProcess {
public:
    // An empty folder makes a fresh one under the test's temporary folder,
    // removed again with the stand-in.
    explicit StandinProcess(std::string stateFolder = "");
    StandinProcess(const StandinProcess&) = delete;
    StandinProcess& operator=(const StandinProcess&) = delete;
    ~StandinProcess();

    bool Start();
    // Closes the parent pipe and waits for the exit.
    void Stop();
    // SIGKILL, no chance to tidy up.
    void Kill();
    bool IsRunning() const { return pid_ > 0; }
    int GetPort() const { return port_; }
    std::string GetUniverse() const;
    const std::string& GetStateFolder() const { return stateFolder_; }

    // POSTs JSON to the control route and returns the answer ("" on failure).
    std::string Control(const std::string& json) const;
    // A raw POST to a service route: the reply body and content type.
    bool Post(const std::string& path, const std::string& contentType, const std::string& body,
              std::string& reply, long& status) const;

private:
    std::string stateFolder_;
    std::string ownedFolder_;
    std::string portFile_;
    pid_t pid_ = -1;
    int parentPipe_ = -1;
    int port_ = 0;
};

// A fresh folder under the system's temporary folder, removed by the caller.
std::string MakeTempFolder(const char* prefix);

}  // namespace OrbwireTesting
