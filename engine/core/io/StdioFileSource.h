// A file source over a host folder, read and written through stdio. Every
// write goes to a temporary file of its own beside the target (the path with
// "tmp" and six random characters appended, created 0600, so two writers of
// one file never share it); closing the stream checks that every byte reached
// the disk and then replaces the real file with one rename, so the file under
// its final name is always either the complete old version or the complete
// new one.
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
