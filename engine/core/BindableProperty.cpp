#include "engine/core/BindableProperty.h"

#include <mutex>
#include <string_view>
#include <unordered_map>

#include "engine/core/Atomic.h"

#if defined(__SANITIZE_ADDRESS__)
#define GANTRY_PROPERTY_STORAGE_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define GANTRY_PROPERTY_STORAGE_ASAN 1
#endif
#endif

#if defined(GANTRY_PROPERTY_STORAGE_ASAN)
#include <sanitizer/asan_interface.h>
#endif

namespace Gantry {

namespace {

constexpr size_t kPropertyHeaderSize = PropertyStorage::SlotSize(sizeof(PropertyStorage));

struct NamePool {
    std::mutex mutex;
    std::unordered_multimap<uint32_t, const AsciiString*> names;
};

// Never freed: properties may outlive the program's static objects.
NamePool& Names() {
    static NamePool* pool = new NamePool();
    return *pool;
}

const AsciiString* InternInPool(std::string_view text, uint32_t hash) {
    NamePool& pool = Names();
    std::lock_guard<std::mutex> lock(pool.mutex);
    auto [first, last] = pool.names.equal_range(hash);
    for (auto it = first; it != last; ++it)
        if (it->second->View() == text) return it->second;
    auto* interned = new AsciiString(text.data(), text.size());
    interned->GetHash();  // cached now, read without the lock later
    pool.names.emplace(hash, interned);
    return interned;
}

// The thread's last names by hash, looked at before the shared pool and its
// lock: components ask for the same few dozen names every time one is made.
struct RecentName {
    uint32_t hash;
    const AsciiString* name;
};
constexpr size_t kRecentNames = 256;
constinit thread_local RecentName t_recentNames[kRecentNames] = {};

}  // namespace

const AsciiString* InternPropertyName(const char* name, size_t length, uint32_t hash) {
    if (length == 0) return &AsciiString::EmptyString;
    const std::string_view text(name, length);
    RecentName& recent = t_recentNames[(hash ^ (hash >> 8)) % kRecentNames];
    if (recent.name && recent.hash == hash && recent.name->View() == text) return recent.name;
    const AsciiString* interned = InternInPool(text, hash);
    recent = {hash, interned};
    return interned;
}

PropertyStorage* PropertyStorage::Create(size_t bytes) {
    bytes = SlotSize(bytes);
    // A clone's block is mostly a few kilobytes, made and freed with each
    // screen: kept by size like the components themselves.
    void* block = AllocateCachedBlock(kPropertyHeaderSize + bytes);
    GANTRY_ASSERT(block != nullptr);
    auto* storage = new (block) PropertyStorage(bytes);
#if defined(GANTRY_PROPERTY_STORAGE_ASAN)
    // Room not handed out yet is out of bounds for the address checker.
    ASAN_POISON_MEMORY_REGION(storage->Slots(), bytes);
#endif
    return storage;
}

void PropertyStorage::Release(void* object, size_t objectSize) {
    MarkReleased(object, objectSize);
    ReleaseHolds(1);
}

void PropertyStorage::ReleaseHolds(int32_t count) {
    if (__atomic_sub_fetch(&users_, count, __ATOMIC_SEQ_CST) != 0) return;
#if defined(GANTRY_PROPERTY_STORAGE_ASAN)
    ASAN_UNPOISON_MEMORY_REGION(Slots(), size_);
#endif
    const size_t size = size_;
    this->~PropertyStorage();
    FreeCachedBlock(this, kPropertyHeaderSize + size);
}

}  // namespace Gantry
