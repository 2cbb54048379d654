// The one sign-in or logout that may run at a time. Provider_Owui polls it
// every frame; its poll answers 1 when the operation is done. An operation
// begun with a time-out delegate and still waiting when its time is up is
// ended through that delegate: a wait nothing else ends (a sign-in left in
// the browser) does not block every later operation.
#pragma once

#include <cstdint>

#include "engine/core/events/Delegate.h"
#include "engine/core/text/AsciiString.h"

inline constexpr const char* kAsyncFacebookLogin = "ASYNC_FACEBOOK_LOGIN";
inline constexpr const char* kAsyncGoogleLogin = "ASYNC_GOOGLE_LOGIN";
inline constexpr const char* kAsyncLogout = "ASYNC_LOGOUT";

class ModalAsyncOperation {
public:
    enum PollResult : int32_t { kNotDone = 0, kDone = 1 };
    using PollDelegate = Gantry::Delegate0<int32_t>;
    using TimeoutDelegate = Gantry::Delegate0<void>;

    static ModalAsyncOperation& GetInstance();
    static void DestroyInstance();
    static bool HasInstance();

    // False, changing nothing, while another operation runs. The time-out
    // delegate, when given, runs once when the operation outlives the
    // time-out setting; an empty one means no time-out.
    bool Begin(const char* name, const PollDelegate& poll, const TimeoutDelegate& timedOut);
    // The wait the time-out guards is over: the operation runs until its poll ends it.
    void StopTimeout();
    // Asks the running operation; kNotDone when nothing runs.
    int32_t Poll();

    bool IsRunning() const { return running_; }
    const Gantry::AsciiString& GetName() const { return name_; }
    // Seconds from Begin until the running operation is given up.
    static int64_t GetTimeoutSeconds();

private:
    ModalAsyncOperation() = default;

    Gantry::AsciiString name_;
    PollDelegate poll_;
    TimeoutDelegate timedOut_;
    uint64_t deadline_ = 0;
    // Counts Begin calls: a poll that started another operation leaves it running.
    uint32_t generation_ = 0;
    bool running_ = false;
};
