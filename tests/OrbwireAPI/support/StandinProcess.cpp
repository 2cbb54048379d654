#include "support/StandinProcess.h"

#include <curl/curl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

namespace OrbwireTesting {

namespace {

// How long a starting stand-in may take to write its port (start-up, not a
// timed assertion).
constexpr int kStartPolls = 500;
// 500 polls of 20 ms allow about 10 seconds for the start.
constexpr int kPollMilliseconds = 20;

// Write callback for libcurl, which treats a returned count other than the one it passed as an
// error and ends the transfer.
size_t Collect(char* data, size_t size, size_t count, void* out) {
    static_cast<std::string*>(out)->append(data, size * count);
    return size * count;
}

}  // namespace

std::string MakeTempFolder(const char* prefix) {
    std::string pattern =
        (std::filesystem::temp_directory_path() / (std::string(prefix) + "XXXXXX")).string();
    // mkdtemp overwrites the six X characters in place, so it needs a writable buffer.
    char* made = mkdtemp(pattern.data());
    return made != nullptr ? std::string(made) : std::string();
}

StandinProcess::StandinProcess(std::string stateFolder) : stateFolder_(std::move(stateFolder)) {
    if (stateFolder_.empty()) {
        ownedFolder_ = MakeTempFolder("orbwire-standin-");
        stateFolder_ = ownedFolder_ + "/state";
    }
    // The port file sits beside the state folder: "/tmp/a/state" gives "/tmp/a/port".
    portFile_ = std::filesystem::path(stateFolder_).parent_path().string() + "/port";
}

StandinProcess::~StandinProcess() {
    Stop();
    if (!ownedFolder_.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(ownedFolder_, ignored);
    }
}

bool StandinProcess::Start() {
    // A port file left from an earlier run would be taken for the new child's answer in the loop
    // below.
    std::filesystem::remove(portFile_);
    int fds[2];
    if (pipe(fds) != 0) return false;
    // Spawned, not forked: a fork of a large sanitised test process copies
    // its page tables and leaves every page it writes afterwards to a
    // copy-on-write fault, seconds of CPU for a process of a few hundred MB.
    const std::string fd = std::to_string(fds[0]);
    const char* const argv[] = {TUNEMOOR_ORBWIRE_STANDIN,
                                "--port",
                                "0",
                                "--port-file",
                                portFile_.c_str(),
                                "--state",
                                stateFolder_.c_str(),
                                "--parent-fd",
                                fd.c_str(),
                                "--test-controls",
                                nullptr};
    // The child gets its own ASAN_OPTIONS; an inherited one is skipped, 13 being the length of
    // "ASAN_OPTIONS=".
    std::vector<std::string> env = {"ASAN_OPTIONS=detect_leaks=0"};
    for (char** e = environ; *e != nullptr; ++e)
        if (std::strncmp(*e, "ASAN_OPTIONS=", 13) != 0) env.emplace_back(*e);
    std::vector<char*> envp;
    // Pointers are taken only once env is complete, since a growing vector moves its strings.
    for (std::string& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // If the child kept a copy of the write end, closing the parent's would never show up as end
    // of file on the read end.
    posix_spawn_file_actions_addclose(&actions, fds[1]);
    pid_t pid = -1;
    const int spawned = posix_spawn(&pid, TUNEMOOR_ORBWIRE_STANDIN, &actions, nullptr,
                                    const_cast<char* const*>(argv), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        close(fds[0]);
        close(fds[1]);
        return false;
    }
    close(fds[0]);
    parentPipe_ = fds[1];
    pid_ = pid;
    for (int i = 0; i < kStartPolls; ++i) {
        std::ifstream f(portFile_);
        if (f >> port_ && port_ > 0) return true;
        // An exit during start-up is reaped here, and pid_ is cleared so that Stop and Kill leave
        // that process id alone.
        if (waitpid(pid_, nullptr, WNOHANG) == pid_) {
            pid_ = -1;
            return false;
        }
        poll(nullptr, 0, kPollMilliseconds);
    }
    Kill();
    return false;
}

// The pipe is closed before the wait, because its closing is what tells the child to exit. Both
// fields are reset, so a repeated call, such as the destructor's after an explicit Stop, does
// nothing.
void StandinProcess::Stop() {
    if (parentPipe_ >= 0) {
        close(parentPipe_);
        parentPipe_ = -1;
    }
    if (pid_ > 0) {
        waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }
}

void StandinProcess::Kill() {
    if (pid_ > 0) kill(pid_, SIGKILL);
    Stop();
}

std::string StandinProcess::GetUniverse() const {
    return "http://127.0.0.1:" + std::to_string(port_) + "/";
}

// True means only that the transfer completed: a 404 also returns true, with the code in status.
// The body is appended to reply, so a caller passes an empty string.
bool StandinProcess::Post(const std::string& path, const std::string& contentType, const std::string& body,
                          std::string& reply, long& status) const {
    CURL* curl = curl_easy_init();
    if (curl == nullptr) return false;
    const std::string url = GetUniverse() + path;
    curl_slist* headers = curl_slist_append(nullptr, ("Content-Type: " + contentType).c_str());
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(curl, CURLOPT_POSTFIELDS, body.data());
    // The explicit size lets a body hold zero bytes, which would otherwise end it early.
    curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE, static_cast<long>(body.size()));
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &Collect);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &reply);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, 30L);
    const CURLcode rc = curl_easy_perform(curl);
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    curl_slist_free_all(headers);
    curl_easy_cleanup(curl);
    return rc == CURLE_OK;
}

std::string StandinProcess::Control(const std::string& json) const {
    std::string reply;
    long status = 0;
    if (!Post("_control", "application/json", json, reply, status) || status != 200) return "";
    return reply;
}

}  // namespace OrbwireTesting
