// Where the running game's texts go. Debug chatter ("Connecto!", reply dumps)
// is for developers: it goes to a log file in the cache folder, and to stderr
// as well while the engine's debug-logging flag is set, which --verbose does
// for as long as the log lives. Warnings (a file refused, a save that failed)
// go to stderr and to the file. The sinks the log replaced come back when it
// goes.
#pragma once

#include <cstdint>
#include <cstdio>
#include <mutex>
#include <string>

#include "engine/core/Warning.h"

namespace Tunemoor {

class DebugLog {
public:
    static constexpr const char* kFileName = "tunemoor.log";
    // OpenAL Soft's own messages, beside it (opened as safely, then written by OpenAL).
    static constexpr const char* kOpenALFileName = "openal.log";
    // Past this size the file takes no more debug texts (it starts afresh
    // at every launch); warnings still reach stderr.
    static constexpr uint64_t kMaxFileBytes = 8u * 1024u * 1024u;
    static constexpr unsigned kFileMode = 0644;

    // Creates the folder when missing and starts the file afresh. Anything
    // at the file's name but a plain file of this user with no other name
    // (a link, a pipe, a hard link to a save) is left alone and refused.
    // Without a file, debug texts are dropped (shown with verbose) and
    // warnings still reach stderr.
    DebugLog(const std::string& folder, bool verbose);
    ~DebugLog();
    DebugLog(const DebugLog&) = delete;
    DebugLog& operator=(const DebugLog&) = delete;

    bool HasFile() const { return file_ != nullptr; }
    const std::string& GetPath() const { return path_; }

private:
    static void OnDebugText(const char* text);
    static void OnWarningText(const char* text);
    void Write(const char* text);

    static DebugLog* active_;
    std::string path_;
    std::FILE* file_ = nullptr;
    uint64_t written_ = 0;
    bool full_ = false;
    bool previousDebugLogging_ = false;
    DebugLog* previous_ = nullptr;
    // The sound thread writes too (the sound libraries' messages).
    std::mutex mutex_;
    Gantry::DebugSink previousDebug_ = nullptr;
    Gantry::DebugSink previousWarning_ = nullptr;
};

}  // namespace Tunemoor
