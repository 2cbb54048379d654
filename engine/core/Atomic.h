// 32-bit and pointer atomics; each one is a full barrier before and after.
// Values that these touch are read elsewhere only through AtomicLoad.
#pragma once

#include <cstdint>

namespace Gantry {

inline int32_t AtomicLoad(const int32_t* address) {
    return __atomic_load_n(address, __ATOMIC_SEQ_CST);
}
inline int32_t AtomicIncrement(int32_t* address) {
    return __atomic_add_fetch(address, 1, __ATOMIC_SEQ_CST);
}
inline int32_t AtomicDecrement(int32_t* address) {
    return __atomic_sub_fetch(address, 1, __ATOMIC_SEQ_CST);
}
// Returns the old value.
inline int32_t AtomicExchange(int32_t* address, int32_t value) {
    return __atomic_exchange_n(address, value, __ATOMIC_SEQ_CST);
}
// Stores `exchange` only when the value equals `comparand`; returns the old value.
inline int32_t AtomicCompareExchange(int32_t* address, int32_t exchange, int32_t comparand) {
    __atomic_compare_exchange_n(address, &comparand, exchange, false, __ATOMIC_SEQ_CST, __ATOMIC_SEQ_CST);
    return comparand;
}

template <typename T>
inline T* AtomicLoadPointer(T* const* address) {
    return __atomic_load_n(address, __ATOMIC_SEQ_CST);
}
template <typename T>
inline T* AtomicExchangePointer(T** address, T* value) {
    return __atomic_exchange_n(address, value, __ATOMIC_SEQ_CST);
}
template <typename T>
inline T* AtomicCompareExchangePointer(T** address, T* exchange, T* comparand) {
    __atomic_compare_exchange_n(address, &comparand, exchange, false, __ATOMIC_SEQ_CST, __ATOMIC_SEQ_CST);
    return comparand;
}

}  // namespace Gantry
