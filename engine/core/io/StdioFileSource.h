// A file source over a host folder, read and written through stdio. Every
// write goes to a temporary file of its own beside the target (the path with
// "tmp" and six random characters appended, created 0600, so two writers of
// one file never share it); closing the stream checks that every byte reached
// the disk and then replaces the real file with one rename, so the file under
// its final name is always either the complete old version or the complete
// new one. A file written while a replace batch is open gathers its bytes
// in memory instead; whoever commits the batch writes its temporary.
#pragma once

#include "engine/core/io/FileStream.h"
#include "engine/core/io/FileSystem.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace Gantry {

// The steps of replacing a file, in order.
enum class ReplaceStep {
    TemporaryCreated,  // the temporary exists, nothing written yet
    PartWritten,       // after each write call, its bytes flushed to the temporary
    Flushed,           // every byte handed to the system
    Synced,            // every byte on the disk
    Renamed,           // the new file stands under the final name
};
using ReplaceStepHook = void (*)(ReplaceStep step);
// Called at each step of every replacement; null (the default) calls
// nothing. Crash tests install one that stops the process at a chosen step.
void SetReplaceStepHook(ReplaceStepHook hook);

// Replaces several files together at the cost of about one disk commit
// instead of one per file. While one lives on this thread, a file opened
// for writing keeps its bytes in memory (no temporary is made) and closing
// it only stages them; a stream opened for update, or before the batch,
// stages its temporary with every byte handed to the system. Commit (or the
// end of the batch) then writes each staged file's temporary, starts the
// disk writes of all of them, syncs each, renames each over its target in
// the order they were closed, and syncs each folder once; a file whose
// temporary cannot be made or written is named among the failed ones. A
// file is renamed only once its bytes are on the disk, so a crash at any
// point leaves every target whole, old or new. A batch opened inside another
// joins it: only the outermost one commits.
class ReplaceBatch {
public:
    ReplaceBatch();
    ~ReplaceBatch();
    ReplaceBatch(const ReplaceBatch&) = delete;
    ReplaceBatch& operator=(const ReplaceBatch&) = delete;
    // The host paths of the staged files that could not replace their
    // target (each keeps its old version); empty when all landed, and
    // always for a joined batch.
    std::vector<std::string> Commit();

private:
    friend class BackgroundReplacer;
    bool outermost_;
};

// Commits replace batches on a thread of its own, so that the thread that
// wrote the files never waits for the file system. Take ends the open batch
// of the calling thread: its staged files get their temporaries made and
// written, and are synced, renamed and their folders synced by the
// replacer's thread, one batch after another in the order taken, with the crash
// guarantee of Commit. A batch taken while an earlier one still waits joins
// it, a newer file for the same target taking the waiting one's place; the
// batch being committed is never touched. Any other replacement of a target
// (a close outside a batch, a batch committed in place, a copy, a delete)
// first drops a file still waiting for that target and waits for one being
// committed, so an older version never lands after a newer one.
class BackgroundReplacer {
public:
    BackgroundReplacer();
    // Commits everything taken, then stops its thread.
    ~BackgroundReplacer();
    BackgroundReplacer(const BackgroundReplacer&) = delete;
    BackgroundReplacer& operator=(const BackgroundReplacer&) = delete;

    // The ticket of the commit that lands the batch's files, counting from
    // 1; 0 when the batch staged nothing or is joined to an outer one (whose
    // own end commits it).
    uint64_t Take(ReplaceBatch& batch);
    // Returns once every file taken so far has landed or failed.
    void Drain();
    // The highest ticket whose commit has finished (every lower one has
    // too); `failed` gets the host paths of the taken files that could not
    // replace their target since the last call (each kept its old version).
    uint64_t TakeFinished(std::vector<std::string>& failed);

    struct State;

private:
    State* state_;
};

// Whether a name is one of the temporaries that replacements write: the
// target's name with "tmp" and six random letters or digits appended.
bool IsReplaceTemporaryName(const std::string& name);

// Removes the temporaries that writers killed mid-write left in `folder` and
// the folders below it (links to folders are not followed): regular files of
// this user with a temporary's name. Only while no other copy of the game
// writes there. Answers how many went.
int RemoveStaleTemporaries(const std::string& folder);

class StdioFileSource : public FileSource {
public:
    StdioFileSource() = default;
    ~StdioFileSource() override = default;

    bool Exists(const char* path) override;
    int64_t GetFileSize(const char* path) override;
    bool ReadWholeFile(const char* path, FileBlock& block) override;
    FileStream* OpenStream(const char* path, int mode) override;
    bool DeleteFile(const char* path) override;
    // A hard link where the folder allows one and `from` is a plain file
    // (this source never writes a file in place, so the link keeps the old
    // bytes), else a copy that skips runs of zeros; the copy replaces `to`
    // like any write.
    bool CopyFile(const char* from, const char* to) override;
    // Gives an entry (a file, a folder, or a link itself, never what it
    // points to) another name in this folder. Never replaces an existing
    // `to`; false when the source is read-only or `to` is taken.
    bool MoveFile(const char* from, const char* to);

    // The host path of a request: the base folder joined with the path, or
    // the path as given when there is no base folder. An absolute base
    // folder stays absolute.
    virtual std::string ResolvePath(const char* path) const;
    // A null or empty folder serves paths as given. A read-only source
    // refuses every mode but read, and deletes.
    virtual void SetBasePath(const char* folder, bool readOnly);

    const std::string& GetBasePath() const { return basePath_; }
    bool IsReadOnly() const { return readOnly_; }
    bool TakesWrites() const override { return !readOnly_; }

private:
    std::string basePath_;
    bool readOnly_ = false;
};

class StdioFileStream : public FileStream {
public:
    // `name` is the host name actually opened (the temporary name for
    // writes); `target` the name a write replaces when it closes.
    StdioFileStream(FileSource* source, std::FILE* file, int32_t size, int mode, std::string name,
                    std::string target = std::string());
    ~StdioFileStream() override;

    int32_t GetSize() const override { return size_; }
    bool Close() override;
    bool Read(void* buffer, uint32_t count) override;
    bool Write(const void* buffer, uint32_t count) override;
    bool Seek(int origin, int32_t offset) override;
    int32_t Tell() const override { return position_; }

    const std::string& GetName() const { return name_; }

private:
    int32_t size_;
    int32_t position_ = 0;
    std::FILE* file_;
    int mode_;
    std::string name_;
    std::string target_;
    int writeError_ = 0;  // first failed write's errno
};

// Creates a folder and any missing parents.
bool CreateDirectory(const char* path);
// Removes a file or a whole folder tree.
bool RemoveItem(const char* path);

}  // namespace Gantry
