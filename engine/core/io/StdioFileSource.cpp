#include "engine/core/io/StdioFileSource.h"

#include "engine/core/Debug.h"
#include "engine/core/Warning.h"
#include "engine/core/io/Path.h"
#include "engine/core/io/RegularFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string_view>
#include <system_error>
#include <thread>
#include <vector>

namespace Gantry {

namespace {

std::atomic<ReplaceStepHook> g_replaceStepHook{nullptr};

void ReachStep(ReplaceStep step) {
    if (ReplaceStepHook hook = g_replaceStepHook.load(std::memory_order_relaxed)) hook(step);
}

std::string FolderOf(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

// Makes a completed rename durable; best effort.
void SyncFolder(const std::string& folder) {
    const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

// A written file waiting for its batch's commit and the name it replaces:
// either its temporary, still open (written through a temporary stream),
// or its bytes alone, which the commit writes to a temporary of its own.
struct StagedFile {
    std::FILE* file = nullptr;
    std::string bytes;
    std::string temporary;
    std::string target;
};

struct OpenReplaceBatch {
    int32_t depth = 0;
    std::vector<StagedFile> staged;
};
thread_local OpenReplaceBatch t_replaceBatch;

// Puts a staged file's bytes on the disk and closes it; false (the temporary
// gone) when that fails.
bool SyncStaged(const StagedFile& staged) {
    int err = ::fsync(fileno(staged.file)) != 0 ? errno : 0;
    if (err == 0) ReachStep(ReplaceStep::Synced);
    if (std::fclose(staged.file) != 0 && err == 0) err = errno;
    if (err == 0) return true;
    WarningPrint("Gantry: writing %s failed (%s); kept the old file\n", staged.target.c_str(),
                 std::strerror(err));
    ::unlink(staged.temporary.c_str());
    return false;
}

// Replaces the target with a synced temporary; false (the temporary gone,
// the target untouched) when the rename fails.
bool RenameStaged(const StagedFile& staged) {
    if (std::rename(staged.temporary.c_str(), staged.target.c_str()) != 0) {
        // perror's line, through the warning sink.
        WarningPrint("Error renaming file: %s\nGantry: replacing %s failed; kept the old file\n",
                     std::strerror(errno), staged.target.c_str());
        ::unlink(staged.temporary.c_str());
        return false;
    }
    ReachStep(ReplaceStep::Renamed);
    return true;
}

// Drops a staged file that will not replace its target.
void DropStaged(const StagedFile& staged) {
    if (staged.file == nullptr) return;
    std::fclose(staged.file);
    ::unlink(staged.temporary.c_str());
}

int CreateTemporary(const std::string& target, std::string& name);
bool WriteAll(int fd, const uint8_t* bytes, size_t count);

// Gives a staged file kept as bytes its temporary: created, written and
// left open; false (nothing left behind) when that fails.
bool WriteStaged(StagedFile& staged) {
    if (staged.file != nullptr) return true;
    const int fd = CreateTemporary(staged.target, staged.temporary);
    int err = fd < 0 ? errno : 0;
    if (err == 0) {
        ReachStep(ReplaceStep::TemporaryCreated);
        if (!WriteAll(fd, reinterpret_cast<const uint8_t*>(staged.bytes.data()), staged.bytes.size()))
            err = errno != 0 ? errno : EIO;
    }
    if (err == 0) {
        ReachStep(ReplaceStep::PartWritten);
        staged.file = ::fdopen(fd, "wb");
        if (staged.file == nullptr) err = errno;
    }
    if (err != 0) {
        WarningPrint("Gantry: writing %s failed (%s); kept the old file\n", staged.target.c_str(),
                     std::strerror(err));
        if (fd >= 0) {
            ::close(fd);
            ::unlink(staged.temporary.c_str());
        }
        return false;
    }
    ReachStep(ReplaceStep::Flushed);
    std::string().swap(staged.bytes);
    return true;
}

// Before `target` is replaced here: a background replacer's file for it
// that still waits is dropped, and one being committed is waited for.
void SettleTarget(const std::string& target);

// Every file's bytes first, then the renames, then each folder once: a sync
// after a rename would wait for a disk commit of its own, while the syncs of
// files whose writes are under way together share the same few commits.
// Answers the targets that kept their old version.
std::vector<std::string> CommitStaged(std::vector<StagedFile>& staged, bool settle) {
    std::vector<std::string> failed;
    std::vector<bool> synced(staged.size());
    for (size_t i = 0; i < staged.size(); ++i) synced[i] = WriteStaged(staged[i]);
    // The disk writes of every file start together, so that the syncs find
    // them all under way.
    for (size_t i = 0; i < staged.size(); ++i)
        if (synced[i]) ::sync_file_range(fileno(staged[i].file), 0, 0, SYNC_FILE_RANGE_WRITE);
    for (size_t i = 0; i < staged.size(); ++i) synced[i] = synced[i] && SyncStaged(staged[i]);
    std::vector<std::string> folders;
    for (size_t i = 0; i < staged.size(); ++i) {
        if (synced[i] && settle) SettleTarget(staged[i].target);
        if (!synced[i] || !RenameStaged(staged[i])) {
            failed.push_back(staged[i].target);
            continue;
        }
        const std::string folder = FolderOf(staged[i].target);
        if (std::find(folders.begin(), folders.end(), folder) == folders.end()) folders.push_back(folder);
    }
    for (const std::string& folder : folders) SyncFolder(folder);
    return failed;
}

// A new empty file beside `target`, readable by its owner only; its name
// goes to `name`. The folder is created when it is missing.
int CreateTemporary(const std::string& target, std::string& name) {
    for (int attempt = 0; attempt < 2; ++attempt) {
        name = target + "tmpXXXXXX";
        const int fd = ::mkostemp(name.data(), O_CLOEXEC);
        if (fd >= 0) return fd;
        if (errno != ENOENT || attempt > 0 || !CreateDirectory(GetDirectory(target.c_str()).CStr())) break;
    }
    name.clear();
    return -1;
}

bool WriteAll(int fd, const uint8_t* bytes, size_t count) {
    while (count > 0) {
        const ssize_t put = ::write(fd, bytes, count);
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) return false;
        bytes += put;
        count -= static_cast<size_t>(put);
    }
    return true;
}

// Copies `in` from its start into `out`, leaving holes where the source has
// blocks of zeros, so a sparse file stays sparse.
bool CopyContents(int in, int out) {
    static constexpr size_t kBlock = 64 * 1024;
    std::unique_ptr<uint8_t[]> block(new uint8_t[kBlock]);
    off_t length = 0;
    for (;;) {
        const ssize_t got = ::read(in, block.get(), kBlock);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return false;
        if (got == 0) break;
        const auto n = static_cast<size_t>(got);
        const bool zeros = block[0] == 0 && std::memcmp(block.get(), block.get() + 1, n - 1) == 0;
        if (zeros) {
            if (::lseek(out, static_cast<off_t>(n), SEEK_CUR) < 0) return false;
        } else if (!WriteAll(out, block.get(), n)) {
            return false;
        }
        length += static_cast<off_t>(n);
    }
    return ::ftruncate(out, length) == 0;
}

// A file written while a replace batch is open on the thread: its bytes are
// kept here, and closing it stages them in the batch (or, with no batch open
// any more, replaces the file at once). Whoever commits the batch creates
// and writes the temporary, so the writing thread never waits for the file
// system.
class StagedBytesStream final : public FileStream {
public:
    StagedBytesStream(FileSource* source, std::string target)
        : FileStream(source), target_(std::move(target)) {}

    int32_t GetSize() const override { return 0; }
    bool Read(void* buffer, uint32_t count) override {
        if (closed_ || position_ > bytes_.size() || count > bytes_.size() - position_) return false;
        std::memcpy(buffer, bytes_.data() + position_, count);
        position_ += count;
        return true;
    }
    bool Write(const void* buffer, uint32_t count) override {
        if (closed_ || count > static_cast<size_t>(INT32_MAX) - position_) return false;
        // A write past the end (after a seek) leaves zeros in between.
        if (bytes_.size() < position_ + count) bytes_.resize(position_ + count);
        std::memcpy(bytes_.data() + position_, buffer, count);
        position_ += count;
        return true;
    }
    bool Seek(int origin, int32_t offset) override {
        if (origin < 0 || origin > 2) return false;
        const int64_t base = origin == 0   ? 0
                             : origin == 1 ? static_cast<int64_t>(position_)
                                           : static_cast<int64_t>(bytes_.size());
        const int64_t at = base + offset;
        if (at < 0 || at > INT32_MAX) return false;
        position_ = static_cast<size_t>(at);
        return true;
    }
    int32_t Tell() const override { return static_cast<int32_t>(position_); }
    bool Close() override {
        if (closed_) return true;
        closed_ = true;
        StagedFile staged;
        staged.bytes = std::move(bytes_);
        staged.target = std::move(target_);
        if (t_replaceBatch.depth > 0) {
            t_replaceBatch.staged.push_back(std::move(staged));
            return true;
        }
        std::vector<StagedFile> alone;
        alone.push_back(std::move(staged));
        return CommitStaged(alone, true).empty();
    }

private:
    std::string bytes_;
    std::string target_;
    size_t position_ = 0;
    bool closed_ = false;
};

}  // namespace

void SetReplaceStepHook(ReplaceStepHook hook) {
    g_replaceStepHook.store(hook, std::memory_order_relaxed);
}

// ---------------------------------------------------------------------------
// StdioFileSource

std::string StdioFileSource::ResolvePath(const char* path) const {
    if (basePath_.empty()) return path ? path : "";
    AsciiString out;
    JoinPathToBuffer(basePath_.c_str(), path, out);
    return out.ToStdString();
}

void StdioFileSource::SetBasePath(const char* folder, bool readOnly) {
    basePath_ = folder ? folder : "";
    readOnly_ = readOnly;
}

bool StdioFileSource::Exists(const char* path) {
    struct stat st;
    return ::stat(ResolvePath(path).c_str(), &st) == 0;
}

int64_t StdioFileSource::GetFileSize(const char* path) {
    struct stat st;
    if (::stat(ResolvePath(path).c_str(), &st) != 0) return -1;
    return static_cast<int64_t>(st.st_size);
}

bool StdioFileSource::ReadWholeFile(const char* path, FileBlock& block) {
    const int fd = OpenRegularFile(ResolvePath(path).c_str(), O_RDONLY);
    if (fd < 0) return false;
    struct stat st;
    // An empty file is a failed read: a source further down may hold the file.
    if (::fstat(fd, &st) != 0 || st.st_size == 0 || st.st_size > INT32_MAX) {
        ::close(fd);
        return false;
    }
    std::FILE* f = ::fdopen(fd, "rb");
    if (f == nullptr) {
        ::close(fd);
        return false;
    }
    uint8_t* data = block.Prepare(static_cast<uint32_t>(st.st_size));
    if (data == nullptr) {
        std::fclose(f);
        return false;
    }
    const uint32_t count = block.GetSize();
    const bool ok = count == 0 || std::fread(data, 1, count, f) == count;
    std::fclose(f);
    if (!ok) block.Discard();
    return ok;
}

FileStream* StdioFileSource::OpenStream(const char* path, int mode) {
    std::string target = ResolvePath(path);
    std::string name;
    std::FILE* f = nullptr;
    if (mode == kFileModeRead) {
        name = target;
        target.clear();
        f = OpenRegularFileStream(name.c_str(), O_RDONLY, "rb");
    } else {
        if (readOnly_) return nullptr;
        // Inside a batch a new file only gathers its bytes: the commit
        // writes them.
        if (mode == kFileModeWrite && t_replaceBatch.depth > 0)
            return new StagedBytesStream(this, std::move(target));
        const int fd = CreateTemporary(target, name);
        if (fd < 0) return nullptr;
        bool ok = true;
        // An update starts from the current file, when there is one.
        if (mode == kFileModeUpdate) {
            const int in = OpenRegularFile(target.c_str(), O_RDONLY);
            if (in >= 0) {
                ok = CopyContents(in, fd) && ::lseek(fd, 0, SEEK_SET) == 0;
                ::close(in);
            }
        }
        f = ok ? ::fdopen(fd, "w+b") : nullptr;
        if (f == nullptr) {
            ::close(fd);
            ::unlink(name.c_str());
            return nullptr;
        }
        ReachStep(ReplaceStep::TemporaryCreated);
    }
    if (f == nullptr) return nullptr;

    struct stat st;
    if (::fstat(fileno(f), &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > INT32_MAX) {
        std::fclose(f);
        if (mode != kFileModeRead) ::unlink(name.c_str());
        return nullptr;
    }
    return new StdioFileStream(this, f, static_cast<int32_t>(st.st_size), mode, std::move(name),
                               std::move(target));
}

bool StdioFileSource::DeleteFile(const char* path) {
    if (readOnly_) return false;
    const std::string name = ResolvePath(path);
    SettleTarget(name);
    if (std::remove(name.c_str()) == 0) return true;
    if (RemoveItem(name.c_str())) return true;
    std::perror("Error deleting file");
    return false;
}

bool StdioFileSource::CopyFile(const char* from, const char* to) {
    if (readOnly_) return false;
    const std::string source = ResolvePath(from);
    const std::string target = ResolvePath(to);
    const int in = OpenRegularFile(source.c_str(), O_RDONLY);
    if (in < 0) return false;
    struct stat st;
    std::string temporary;
    const int out = ::fstat(in, &st) == 0 ? CreateTemporary(target, temporary) : -1;
    if (out < 0) {
        ::close(in);
        return false;
    }
    // The name was only reserved: a hard link takes it over when it can. Only
    // a plain file is linked: a link to a symbolic link would keep none of
    // its bytes, so anything else is copied from what was opened.
    ::close(out);
    ::unlink(temporary.c_str());
    struct stat named;
    const bool plain = ::lstat(source.c_str(), &named) == 0 && S_ISREG(named.st_mode) &&
                       named.st_ino == st.st_ino && named.st_dev == st.st_dev;
    bool ok = plain && ::link(source.c_str(), temporary.c_str()) == 0;
    if (!ok) {
        const int copy = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        ok = copy >= 0 && CopyContents(in, copy) && ::fsync(copy) == 0;
        if (copy >= 0) ::close(copy);
    }
    ::close(in);
    if (ok) SettleTarget(target);
    ok = ok && std::rename(temporary.c_str(), target.c_str()) == 0;
    if (!ok) {
        ::unlink(temporary.c_str());
        return false;
    }
    SyncFolder(FolderOf(target));
    return true;
}

bool StdioFileSource::MoveFile(const char* from, const char* to) {
    if (readOnly_) return false;
    const std::string source = ResolvePath(from);
    const std::string target = ResolvePath(to);
    // rename() would replace the target; the kernel checks for it atomically.
    bool ok = ::renameat2(AT_FDCWD, source.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0;
    if (!ok && errno == EINVAL) {
        // A file system without that check: look first (a narrow race).
        struct stat st;
        ok = ::lstat(target.c_str(), &st) != 0 && errno == ENOENT &&
             std::rename(source.c_str(), target.c_str()) == 0;
    }
    if (!ok) return false;
    SyncFolder(FolderOf(target));
    return true;
}

// ---------------------------------------------------------------------------
// StdioFileStream

StdioFileStream::StdioFileStream(FileSource* source, std::FILE* file, int32_t size, int mode,
                                 std::string name, std::string target)
    : FileStream(source),
      size_(size),
      file_(file),
      mode_(mode),
      name_(std::move(name)),
      target_(std::move(target)) {}

StdioFileStream::~StdioFileStream() {
    // Never replace a file from here: a stream deleted without Close was
    // abandoned, so its temporary file is dropped.
    if (file_ != nullptr) {
        std::fclose(file_);
        if (mode_ != kFileModeRead) ::unlink(name_.c_str());
    }
}

bool StdioFileStream::Read(void* buffer, uint32_t count) {
    const size_t got = std::fread(buffer, 1, count, file_);
    position_ += static_cast<int32_t>(got);
    return got == count;
}

bool StdioFileStream::Write(const void* buffer, uint32_t count) {
    if (mode_ == kFileModeRead) return false;
    const size_t put = std::fwrite(buffer, 1, count, file_);
    position_ += static_cast<int32_t>(put);
    if (put != count && writeError_ == 0) writeError_ = errno != 0 ? errno : EIO;
    if (g_replaceStepHook.load(std::memory_order_relaxed) != nullptr) {
        std::fflush(file_);
        ReachStep(ReplaceStep::PartWritten);
    }
    return put == count;
}

bool StdioFileStream::Seek(int origin, int32_t offset) {
    static constexpr int kWhence[] = {SEEK_SET, SEEK_CUR, SEEK_END};
    if (origin < 0 || origin > 2) return false;
    if (std::fseek(file_, offset, kWhence[origin]) != 0) return false;
    const long at = std::ftell(file_);
    position_ = static_cast<int32_t>(at);
    return at >= 0;
}

bool StdioFileStream::Close() {
    if (file_ == nullptr) return true;
    std::FILE* f = file_;
    file_ = nullptr;
    position_ = 0;

    if (mode_ == kFileModeRead) {
        std::fclose(f);
        return true;
    }

    // Every byte must be on disk before the new file may replace the old one.
    int err = writeError_;
    if (std::fflush(f) != 0 && err == 0) err = errno;
    if (err != 0) {
        WarningPrint("Gantry: writing %s failed (%s); kept the old file\n", target_.c_str(),
                     std::strerror(err));
        std::fclose(f);
        ::unlink(name_.c_str());
        return false;
    }
    ReachStep(ReplaceStep::Flushed);
    StagedFile staged{f, {}, name_, target_};
    if (t_replaceBatch.depth > 0) {
        // The commit starts the disk writes of all its files at once (on
        // the thread that commits: a busy disk can make even that wait).
        t_replaceBatch.staged.push_back(std::move(staged));
        return true;
    }
    if (!SyncStaged(staged)) return false;
    SettleTarget(target_);
    if (!RenameStaged(staged)) return false;
    SyncFolder(FolderOf(target_));
    return true;
}

// ---------------------------------------------------------------------------

ReplaceBatch::ReplaceBatch() : outermost_(t_replaceBatch.depth++ == 0) {}

ReplaceBatch::~ReplaceBatch() {
    Commit();
    --t_replaceBatch.depth;
}

std::vector<std::string> ReplaceBatch::Commit() {
    if (!outermost_) return {};
    std::vector<StagedFile> staged;
    staged.swap(t_replaceBatch.staged);
    return CommitStaged(staged, true);
}

// ---------------------------------------------------------------------------
// BackgroundReplacer

struct BackgroundReplacer::State {
    std::mutex mutex;
    std::condition_variable wake;     // files to commit, or the end
    std::condition_variable settled;  // a commit finished
    std::vector<StagedFile> waiting;
    std::vector<std::string> committing;  // the targets of the batch on the thread
    uint64_t taken = 0;
    uint64_t finished = 0;
    std::vector<std::string> failed;
    bool stopping = false;
    std::thread thread;
};

namespace {

// The live replacers, so that a replacement on another road can settle its
// target with each. Made on first use and never destroyed.
std::mutex& ReplacersMutex() {
    static auto* mutex = new std::mutex;
    return *mutex;
}
std::vector<BackgroundReplacer::State*>& Replacers() {
    static auto* replacers = new std::vector<BackgroundReplacer::State*>;
    return *replacers;
}

void RunReplacer(BackgroundReplacer::State* state) {
    std::unique_lock<std::mutex> lock(state->mutex);
    for (;;) {
        state->wake.wait(lock, [state] { return state->stopping || !state->waiting.empty(); });
        // Stopping only once nothing waits: every taken file is committed.
        if (state->waiting.empty()) return;
        std::vector<StagedFile> batch;
        batch.swap(state->waiting);
        const uint64_t ticket = state->taken;
        for (const StagedFile& file : batch) state->committing.push_back(file.target);
        lock.unlock();
        std::vector<std::string> failed = CommitStaged(batch, false);
        lock.lock();
        state->committing.clear();
        // With nothing waiting, every ticket taken so far is done (a waiting
        // batch may have lost all its files to other replacements).
        state->finished = state->waiting.empty() ? state->taken : ticket;
        state->failed.insert(state->failed.end(), failed.begin(), failed.end());
        state->settled.notify_all();
    }
}

void SettleTarget(const std::string& target) {
    std::lock_guard<std::mutex> registry(ReplacersMutex());
    for (BackgroundReplacer::State* state : Replacers()) {
        std::unique_lock<std::mutex> lock(state->mutex);
        auto waiting = std::find_if(state->waiting.begin(), state->waiting.end(),
                                    [&](const StagedFile& file) { return file.target == target; });
        if (waiting != state->waiting.end()) {
            DropStaged(*waiting);
            state->waiting.erase(waiting);
            if (state->waiting.empty() && state->committing.empty()) state->finished = state->taken;
        }
        state->settled.wait(lock, [&] {
            return std::find(state->committing.begin(), state->committing.end(), target) ==
                   state->committing.end();
        });
    }
}

}  // namespace

BackgroundReplacer::BackgroundReplacer() : state_(new State) {
    {
        std::lock_guard<std::mutex> registry(ReplacersMutex());
        Replacers().push_back(state_);
    }
    state_->thread = std::thread(RunReplacer, state_);
}

BackgroundReplacer::~BackgroundReplacer() {
    {
        std::lock_guard<std::mutex> lock(state_->mutex);
        state_->stopping = true;
    }
    state_->wake.notify_one();
    state_->thread.join();
    {
        std::lock_guard<std::mutex> registry(ReplacersMutex());
        std::vector<State*>& replacers = Replacers();
        replacers.erase(std::remove(replacers.begin(), replacers.end(), state_), replacers.end());
    }
    delete state_;
}

uint64_t BackgroundReplacer::Take(ReplaceBatch& batch) {
    if (!batch.outermost_) return 0;
    std::vector<StagedFile> staged;
    staged.swap(t_replaceBatch.staged);
    if (staged.empty()) return 0;
    uint64_t ticket = 0;
    {
        std::lock_guard<std::mutex> lock(state_->mutex);
        for (StagedFile& file : staged) {
            auto older =
                std::find_if(state_->waiting.begin(), state_->waiting.end(),
                             [&](const StagedFile& waiting) { return waiting.target == file.target; });
            if (older != state_->waiting.end()) {
                DropStaged(*older);
                *older = std::move(file);
            } else {
                state_->waiting.push_back(std::move(file));
            }
        }
        ticket = ++state_->taken;
    }
    state_->wake.notify_one();
    return ticket;
}

void BackgroundReplacer::Drain() {
    std::unique_lock<std::mutex> lock(state_->mutex);
    state_->settled.wait(lock, [this] { return state_->waiting.empty() && state_->committing.empty(); });
}

uint64_t BackgroundReplacer::TakeFinished(std::vector<std::string>& failed) {
    std::lock_guard<std::mutex> lock(state_->mutex);
    failed.insert(failed.end(), state_->failed.begin(), state_->failed.end());
    state_->failed.clear();
    return state_->finished;
}

// ---------------------------------------------------------------------------

bool IsReplaceTemporaryName(const std::string& name) {
    static constexpr size_t kRandomCount = 6;
    static constexpr std::string_view kMark = "tmp";
    if (name.size() <= kMark.size() + kRandomCount) return false;
    const size_t random = name.size() - kRandomCount;
    if (name.compare(random - kMark.size(), kMark.size(), kMark) != 0) return false;
    return std::all_of(name.begin() + static_cast<std::ptrdiff_t>(random), name.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    });
}

int RemoveStaleTemporaries(const std::string& folder) {
    // Deeper than any folder the game writes.
    static constexpr int kMaxDepth = 8;
    namespace fs = std::filesystem;
    std::error_code error;
    fs::recursive_directory_iterator walk(folder, fs::directory_options::skip_permission_denied, error);
    int removed = 0;
    for (; !error && walk != fs::recursive_directory_iterator(); walk.increment(error)) {
        if (walk.depth() >= kMaxDepth) walk.disable_recursion_pending();
        const fs::path& path = walk->path();
        if (!IsReplaceTemporaryName(path.filename().string())) continue;
        // Unlinking removes the name only: a hard link's other names keep the bytes.
        struct stat info;
        if (::lstat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode) || info.st_uid != ::geteuid())
            continue;
        if (::unlink(path.c_str()) == 0) ++removed;
    }
    return removed;
}

bool CreateDirectory(const char* path) {
    if (path == nullptr || *path == '\0') return false;
    std::error_code ec;
    std::filesystem::create_directories(path, ec);
    return !ec && std::filesystem::is_directory(path, ec);
}

bool RemoveItem(const char* path) {
    if (path == nullptr || *path == '\0') return false;
    std::error_code ec;
    const auto n = std::filesystem::remove_all(path, ec);
    return !ec && n != static_cast<std::uintmax_t>(-1) && n > 0;
}

}  // namespace Gantry
