/*
 * Keeps one slot for the running operation and drives it by polling. Begin fills the slot with a
 * poll, an optional time-out and a deadline on the monotonic clock, and is refused while the slot
 * is taken. Each Poll asks the operation once: kDone frees the slot, and otherwise a deadline that
 * has passed frees it and calls the time-out.
 */
#include "providers/Provider_Owui/ModalAsyncOperation.h"

#include <cstdlib>
#include <memory>

#include "config/Deployment.h"
#include "engine/core/Clock.h"

namespace {

constexpr uint64_t kTicksPerSecond = 1000000000ull;
constexpr int64_t kDefaultTimeoutSeconds = 120;

std::unique_ptr<ModalAsyncOperation>& Instance() {
    static std::unique_ptr<ModalAsyncOperation> instance;
    return instance;
}

}  // namespace

ModalAsyncOperation& ModalAsyncOperation::GetInstance() {
    std::unique_ptr<ModalAsyncOperation>& instance = Instance();
    if (!instance) instance.reset(new ModalAsyncOperation);
    return *instance;
}

void ModalAsyncOperation::DestroyInstance() {
    Instance().reset();
}

bool ModalAsyncOperation::HasInstance() {
    return Instance() != nullptr;
}

int64_t ModalAsyncOperation::GetTimeoutSeconds() {
    const std::string text = Tunemoor::Config::Get("OWUI_OPERATION_TIMEOUT_SECONDS");
    char* end = nullptr;
    const long long seconds = std::strtoll(text.c_str(), &end, 10);
    // Text that is not wholly a positive number falls back to the default: "90s" stops at the s,
    // "0" and "-5" are out of range, and empty text holds no number.
    if (text.empty() || end == nullptr || *end != '\0' || seconds <= 0) return kDefaultTimeoutSeconds;
    return seconds;
}

bool ModalAsyncOperation::Begin(const char* name, const PollDelegate& poll, const TimeoutDelegate& timedOut) {
    if (running_) return false;
    name_.Assign(name != nullptr ? name : "");
    poll_ = poll;
    timedOut_ = timedOut;
    deadline_ =
        Gantry::GetClock().MonotonicTicks() + static_cast<uint64_t>(GetTimeoutSeconds()) * kTicksPerSecond;
    running_ = true;
    ++generation_;
    return true;
}

void ModalAsyncOperation::StopTimeout() {
    timedOut_.Reset();
}

int32_t ModalAsyncOperation::Poll() {
    if (!running_ || poll_.IsEmpty()) return kNotDone;
    const uint32_t generation = generation_;
    const PollDelegate poll = poll_;  // the poll may begin the next operation
    const int32_t answer = poll();
    if (generation != generation_) return kNotDone;
    if (answer == kDone) {
        running_ = false;
        return kNotDone;
    }
    if (running_ && !timedOut_.IsEmpty() && Gantry::GetClock().MonotonicTicks() >= deadline_) {
        // The slot is freed first, so the time-out may begin the next operation; the local copy
        // stays whole when that Begin replaces timedOut_.
        running_ = false;
        const TimeoutDelegate timedOut = timedOut_;
        timedOut();
    }
    return answer;
}
