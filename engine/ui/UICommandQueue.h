// Command lists deferred to the end of the UI update, run in the order
// queued. The source tags a list so that it can be dropped when what queued
// it goes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace Gantry {

class Component;
class UICommandList;

class UICommandQueue {
public:
    UICommandQueue() = default;
    UICommandQueue(const UICommandQueue&) = delete;
    UICommandQueue& operator=(const UICommandQueue&) = delete;
    ~UICommandQueue() { Clear(); }

    // An owned list is deleted after it ran or was dropped.
    void Queue(UICommandList* list, bool owned, const void* source);
    // Runs the lists queued so far; lists queued meanwhile wait for the next run.
    void Run();
    bool IsRunning() const { return runningIndex_ != SIZE_MAX; }
    void Cancel(const void* source);
    // A list left behind by its owner would run its commands on freed memory.
    void DropListsOwnedBy(const Component* owner);
    // The same for every owner `owned` answers true for, in one pass.
    void DropListsOwnedBy(bool (*owned)(const Component* owner, const void* context), const void* context);
    void Clear();
    size_t GetCount() const { return pending_.size(); }

private:
    struct Entry {
        UICommandList* list = nullptr;
        bool owned = false;
        const void* source = nullptr;
    };
    // Drops queued lists matching the test; one that is running is deleted after it ran.
    template <typename Match>
    void Drop(Match match);

    std::vector<Entry> pending_;
    std::vector<Entry> running_;
    size_t runningIndex_ = SIZE_MAX;
};

}  // namespace Gantry
