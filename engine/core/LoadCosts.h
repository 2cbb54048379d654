// Where start-up time goes: the wall time spent in each kind of loading work,
// summed over the process's life, read by the game's --timings report and
// the boot benchmark. Reads the system's monotonic clock directly (not the
// engine's Clock, which a headless run steps per frame). Nested scopes of one
// kind count once, so a sheet that loads its texture is not counted twice.
#pragma once

#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>

namespace Gantry {

enum class LoadCost : uint8_t {
    kArchiveOpen,
    kSpriteSheets,
    kSounds,
    kScreens,
    kGLPrograms,
    kParticles,
    kCount,
};

inline constexpr std::array<const char*, static_cast<size_t>(LoadCost::kCount)> kLoadCostNames = {
    "archive_open", "sprite_sheets", "sounds", "screens", "gl_programs", "particles",
};

class LoadCosts {
public:
    static LoadCosts& GetInstance() {
        static LoadCosts costs;
        return costs;
    }
    void Add(LoadCost kind, int64_t nanoseconds) {
        totals_[Index(kind)].fetch_add(nanoseconds, std::memory_order_relaxed);
    }
    int64_t GetNanoseconds(LoadCost kind) const {
        return totals_[Index(kind)].load(std::memory_order_relaxed);
    }
    void ResetForTests() {
        for (auto& total : totals_) total.store(0, std::memory_order_relaxed);
    }
    // Monotonic nanoseconds as every process on this machine reads them
    // (CLOCK_MONOTONIC), so a parent can compare them with its own.
    static int64_t Now() {
        return std::chrono::duration_cast<std::chrono::nanoseconds>(
                   std::chrono::steady_clock::now().time_since_epoch())
            .count();
    }

private:
    static size_t Index(LoadCost kind) { return static_cast<size_t>(kind); }
    std::array<std::atomic<int64_t>, static_cast<size_t>(LoadCost::kCount)> totals_{};
};

// Counts the scope's wall time to one kind, unless an outer scope of the same
// kind on this thread already does.
class ScopedLoadCost {
public:
    explicit ScopedLoadCost(LoadCost kind) : kind_(kind), outer_(Depth(kind)++ == 0) {
        if (outer_) start_ = LoadCosts::Now();
    }
    ~ScopedLoadCost() {
        --Depth(kind_);
        if (outer_) LoadCosts::GetInstance().Add(kind_, LoadCosts::Now() - start_);
    }
    ScopedLoadCost(const ScopedLoadCost&) = delete;
    ScopedLoadCost& operator=(const ScopedLoadCost&) = delete;

private:
    static int& Depth(LoadCost kind) {
        thread_local std::array<int, static_cast<size_t>(LoadCost::kCount)> depths{};
        return depths[static_cast<size_t>(kind)];
    }
    LoadCost kind_;
    bool outer_;
    int64_t start_ = 0;
};

}  // namespace Gantry
