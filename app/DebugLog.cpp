#include "app/DebugLog.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "engine/core/DebugLogging.h"
#include "engine/core/io/RegularFile.h"

namespace Tunemoor {

DebugLog* DebugLog::active_ = nullptr;

DebugLog::DebugLog(const std::string& folder, bool verbose) {
    std::error_code ignored;
    std::filesystem::create_directories(folder, ignored);
    path_ = (std::filesystem::path(folder) / kFileName).string();
    // The cache folder is not the game's alone: whatever stands under the
    // log's name is written over only when it is a plain file of this user
    // with no other name, never through a link or into a pipe.
    Gantry::RegularFileRules rules;
    rules.noFollow = true;
    rules.ownedAlone = true;
    std::string why;
    const int fd = Gantry::CreateOrTruncateRegularFile(path_.c_str(), kFileMode, rules, &why);
    if (fd >= 0) {
        file_ = ::fdopen(fd, "w");
        if (file_ == nullptr) {
            why = std::strerror(errno);
            ::close(fd);
        }
    }
    previous_ = active_;
    active_ = this;
    previousDebug_ = Gantry::SetDebugSink(&DebugLog::OnDebugText);
    previousWarning_ = Gantry::SetWarningSink(&DebugLog::OnWarningText);
    // Verbose runs print the engine's diagnostic lines too.
    previousDebugLogging_ = Gantry::IsDebugLogging();
    Gantry::SetDebugLogging(verbose);
    if (file_ == nullptr)
        Gantry::WarningPrint("tunemoor: the log %s cannot be written (%s); debug texts are dropped\n",
                             path_.c_str(), why.c_str());
}

DebugLog::~DebugLog() {
    Gantry::SetDebugSink(previousDebug_);
    Gantry::SetWarningSink(previousWarning_);
    Gantry::SetDebugLogging(previousDebugLogging_);
    active_ = previous_;
    if (file_ != nullptr) std::fclose(file_);
}

void DebugLog::Write(const char* text) {
    const std::lock_guard<std::mutex> lock(mutex_);
    if (file_ == nullptr || full_) return;
    const size_t length = std::strlen(text);
    if (written_ + length > kMaxFileBytes) {
        full_ = true;
        std::fputs("tunemoor: the log is full; later debug texts are dropped\n", file_);
        std::fflush(file_);
        return;
    }
    std::fwrite(text, 1, length, file_);
    written_ += length;
    // Kept current: the file is what is left to read after a crash.
    std::fflush(file_);
}

void DebugLog::OnDebugText(const char* text) {
    if (active_ == nullptr) return;
    active_->Write(text);
    // One switch: --verbose sets the engine's flag, and whoever sets the flag
    // later sees the chatter on the terminal as well.
    if (Gantry::IsDebugLogging()) std::fputs(text, stderr);
}

void DebugLog::OnWarningText(const char* text) {
    if (active_ == nullptr) return;
    active_->Write(text);
    std::fputs(text, stderr);
}

}  // namespace Tunemoor
