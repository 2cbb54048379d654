/*
 * Keeps a first-in, first-out list of owned texture jobs; the forced finish works on the front
 * job, which is destroyed when it leaves the list.
 */
#include "Source/Game/Scene/DownscaledTextureCache.h"

namespace Tunemoor {

DownscaledTextureCache& DownscaledTextureCache::Instance() {
    static DownscaledTextureCache* cache = new DownscaledTextureCache;
    return *cache;
}

void DownscaledTextureCache::ResetForTests() {
    Instance().entries_.clear();
}

void DownscaledTextureCache::Add(std::unique_ptr<DownscaledTextureEntry> entry) {
    if (entry) entries_.push_back(std::move(entry));
}

DownscaledTextureEntry* DownscaledTextureCache::GetFirst() const {
    return entries_.empty() ? nullptr : entries_.front().get();
}

void DownscaledTextureCache::ProcessPending() {
    DownscaledTextureEntry* first = GetFirst();
    // A front job that is not ready or not started blocks this call: jobs behind it are not looked
    // at.
    if (first == nullptr || !first->IsReady() || !first->IsStarted()) return;
    if (first->RunStep(true)) RemoveFirst();
}

void DownscaledTextureCache::RemoveFirst() {
    if (!entries_.empty()) entries_.pop_front();
}

}  // namespace Tunemoor
