/*
 * Holds command lists until Run takes the pending batch and executes it in order. Each way of
 * removing lists goes through Drop, which searches both the batch being run and the lists still
 * waiting, so commands can cancel other lists mid-run. Whichever of Run and Drop deletes an owned
 * list also nulls its entry, so the other skips it.
 */
#include "engine/ui/UICommandQueue.h"

#include <algorithm>

#include "engine/ui/UIEvent.h"

namespace Gantry {

void UICommandQueue::Queue(UICommandList* list, bool owned, const void* source) {
    if (list) pending_.push_back({list, owned, source});
}

void UICommandQueue::Run() {
    if (IsRunning()) return;  // a list's commands asked for a run: the outer one goes on
    // running_ is empty here, so commands that queue more lists append to an emptied pending_ and
    // never resize the vector being walked.
    running_.swap(pending_);
    pending_.clear();
    for (runningIndex_ = 0; runningIndex_ < running_.size(); ++runningIndex_) {
        Entry entry = running_[runningIndex_];
        if (!entry.list) continue;
        entry.list->RunCommands();
        if (entry.owned) delete entry.list;
        running_[runningIndex_].list = nullptr;
    }
    runningIndex_ = SIZE_MAX;
    running_.clear();
}

void UICommandQueue::Cancel(const void* source) {
    // Null would match every list queued without a source.
    if (!source) return;
    Drop([source](const Entry& e) { return e.source == source; });
}

void UICommandQueue::DropListsOwnedBy(const Component* owner) {
    Drop([owner](const Entry& e) { return e.list->GetOwner() == owner; });
}

void UICommandQueue::DropListsOwnedBy(bool (*owned)(const Component*, const void*), const void* context) {
    Drop([owned, context](const Entry& e) { return owned(e.list->GetOwner(), context); });
}

void UICommandQueue::Clear() {
    Drop([](const Entry&) { return true; });
}

template <typename Match>
void UICommandQueue::Drop(Match match) {
    auto drop = [&match](std::vector<Entry>& queue, size_t keep) {
        for (size_t i = 0; i < queue.size(); ++i) {
            Entry& e = queue[i];
            if (!e.list || !match(e)) continue;
            if (i == keep) continue;  // running now; freed when it returns
            if (e.owned) delete e.list;
            // Nulled, not erased, because Run may be indexing running_: with entry 1 of 0 to 2
            // running, Clear frees entry 2 and leaves 1 to Run.
            e.list = nullptr;
        }
    };
    drop(running_, runningIndex_);
    drop(pending_, SIZE_MAX);
    pending_.erase(std::remove_if(pending_.begin(), pending_.end(), [](const Entry& e) { return !e.list; }),
                   pending_.end());
}

}  // namespace Gantry
