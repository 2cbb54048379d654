// Reduced copies of textures being generated a few lines per frame, for
// low-end devices. The cache lists the jobs under way; the game can force
// the first one to finish (ProcessPending, the game's ClearTextureCache)
// before a screen needs memory: the training screen does as it opens.
#pragma once

#include <cstddef>
#include <list>
#include <memory>

namespace Tunemoor {

class DownscaledTextureEntry {
public:
    virtual ~DownscaledTextureEntry() = default;

    bool IsReady() const { return ready_; }
    void SetReady(bool ready) { ready_ = ready; }
    bool IsStarted() const { return started_; }
    // One generation step; with `finish` all remaining lines, then the reduced
    // texture is saved into the "cache" mount. True when the texture is done.
    bool RunStep(bool finish) {
        started_ = true;
        return GenerateLines(finish);
    }

protected:
    virtual bool GenerateLines(bool finish) = 0;

private:
    bool ready_ = false;
    bool started_ = false;
};

class DownscaledTextureCache {
public:
    // Created empty on first use; lives for the process.
    static DownscaledTextureCache& Instance();
    static void ResetForTests();

    void Add(std::unique_ptr<DownscaledTextureEntry> entry);
    // Null when the list is empty.
    DownscaledTextureEntry* GetFirst() const;
    void RemoveFirst();
    size_t GetCount() const { return entries_.size(); }
    // Finishes the first job when it is ready and already under way (all its
    // remaining lines at once) and drops it once done; otherwise nothing.
    void ProcessPending();

private:
    std::list<std::unique_ptr<DownscaledTextureEntry>> entries_;
};

}  // namespace Tunemoor
