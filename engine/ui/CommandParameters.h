// The text parameters of one command call. Almost every command a screen
// lists takes one or two, so the first two live inside the object and a
// screen load makes no heap block for them; a longer list moves to one
// vector that then holds them all.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/core/text/AsciiString.h"

namespace Gantry {

class CommandParameters {
public:
    static constexpr size_t kInlineCount = 2;
    using value_type = AsciiString;
    using iterator = AsciiString*;
    using const_iterator = const AsciiString*;

    CommandParameters() = default;
    CommandParameters(std::initializer_list<AsciiString> list) {
        reserve(list.size());
        for (const AsciiString& p : list) push_back(p);
    }
    CommandParameters(const CommandParameters&) = default;
    CommandParameters(CommandParameters&& other) noexcept
        : m_inline{std::move(other.m_inline[0]), std::move(other.m_inline[1])},
          m_spill(std::move(other.m_spill)),
          m_size(std::exchange(other.m_size, 0)) {
        static_assert(kInlineCount == 2, "the move constructor lists the inline slots");
        other.m_spill.clear();
    }
    CommandParameters& operator=(const CommandParameters&) = default;
    CommandParameters& operator=(CommandParameters&& other) noexcept {
        if (this != &other) {
            for (size_t i = 0; i < kInlineCount; ++i) m_inline[i] = std::move(other.m_inline[i]);
            m_spill = std::move(other.m_spill);
            m_size = std::exchange(other.m_size, 0);
            other.m_spill.clear();
        }
        return *this;
    }

    size_t size() const { return m_size; }
    bool empty() const { return m_size == 0; }
    bool IsInline() const { return m_size <= kInlineCount; }

    const AsciiString* data() const { return IsInline() ? m_inline : m_spill.data(); }
    AsciiString* data() { return IsInline() ? m_inline : m_spill.data(); }
    const AsciiString* begin() const { return data(); }
    const AsciiString* end() const { return data() + m_size; }
    AsciiString* begin() { return data(); }
    AsciiString* end() { return data() + m_size; }
    const AsciiString& operator[](size_t index) const { return data()[index]; }
    AsciiString& operator[](size_t index) { return data()[index]; }

    // Room for `count` without growing again; only a list past the inline
    // room needs any.
    void reserve(size_t count) {
        if (count > kInlineCount) m_spill.reserve(count);
    }

    template <typename... Args>
    AsciiString& emplace_back(Args&&... args) {
        if (m_size < kInlineCount) {
            AsciiString& slot = m_inline[m_size++];
            if constexpr (sizeof...(Args) == 1 &&
                          (std::is_same_v<std::decay_t<Args>, std::string_view> && ...)) {
                // Text straight into the empty slot: no string made and moved.
                slot.Assign(args.data()..., args.size()...);
            } else {
                slot = AsciiString(std::forward<Args>(args)...);
            }
            return slot;
        }
        if (m_size == kInlineCount) {
            if (m_spill.capacity() < 2 * kInlineCount) m_spill.reserve(2 * kInlineCount);
            for (AsciiString& p : m_inline) m_spill.push_back(std::exchange(p, AsciiString()));
        }
        ++m_size;
        return m_spill.emplace_back(std::forward<Args>(args)...);
    }
    void push_back(const AsciiString& text) { emplace_back(text); }
    void push_back(AsciiString&& text) { emplace_back(std::move(text)); }

    // Keeps the spill vector's block for the next list.
    void clear() {
        if (IsInline()) {
            for (size_t i = 0; i < m_size; ++i) m_inline[i] = AsciiString();
        }
        m_spill.clear();
        m_size = 0;
    }

    friend bool operator==(const CommandParameters& a, const CommandParameters& b) {
        if (a.m_size != b.m_size) return false;
        for (size_t i = 0; i < a.m_size; ++i) {
            if (AsciiString::Compare(a[i], b[i]) != 0) return false;
        }
        return true;
    }

private:
    // Unused inline slots stay empty, so copies and moves of them are cheap.
    AsciiString m_inline[kInlineCount];
    std::vector<AsciiString> m_spill;  // every parameter, once there are more than kInlineCount
    uint32_t m_size = 0;
};

}  // namespace Gantry
