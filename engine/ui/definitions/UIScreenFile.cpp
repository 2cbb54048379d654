#include "engine/ui/definitions/UIScreenFile.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <new>
#include <tuple>
#include <type_traits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "engine/core/io/BinaryStream.h"
#include "engine/ui/animation/UIAnimationDefinition.h"

namespace Gantry {

// ---- values -----------------------------------------------------------------

namespace {

// The reading side of BinaryReader over a block in memory, inline: a screen
// is thousands of small fields. Past the end every read gives 0 and leaves
// the cursor at the end, as BinaryReader does. The byte order is part of the
// type: a file is read with one order throughout, and a field read is then a
// load and at most a swap, with no test of a flag per field.
template <bool kSwaps>
class ScreenCursor {
public:
    ScreenCursor(const uint8_t* data, uint32_t size) : m_begin(data), m_at(data), m_end(data + size) {}

    uint32_t GetRemaining() const { return static_cast<uint32_t>(m_end - m_at); }
    uint32_t GetPosition() const { return static_cast<uint32_t>(m_at - m_begin); }
    bool IsAtEnd() const { return m_hitEnd; }

    // Forced inline: the compiler's size heuristics left this out of line in
    // most readers, a call per field.
    [[gnu::always_inline]] void ReadUInt32(uint32_t& value) {
        if (GetRemaining() < 4) [[unlikely]] {
            HitEnd();
            value = 0;
            return;
        }
        uint32_t raw;
        std::memcpy(&raw, m_at, 4);
        m_at += 4;
        if constexpr (kSwaps) {
            value = __builtin_bswap32(raw);
        } else {
            value = raw;
        }
    }
    // A record's fixed fields: one bounds check for all of them, then plain
    // loads. A record cut short reads field by field, as ReadUInt32 does, so
    // the fields before the break keep their bytes.
    template <typename... Fields>
    [[gnu::always_inline]] void ReadFields(Fields&... fields) {
        static_assert(((sizeof(Fields) == 4) && ...), "32-bit fields");
        // The position in a local: a store to a field is then never taken
        // for one that may move the cursor, which would load it again after
        // every field.
        const uint8_t* const at = m_at;
        if (static_cast<size_t>(m_end - at) >= 4 * sizeof...(Fields)) [[likely]] {
            size_t offset = 0;
            ((LoadInto(at + offset, fields), offset += 4), ...);
            m_at = at + 4 * sizeof...(Fields);
        } else {
            (ReadField(fields), ...);
        }
    }
    [[gnu::always_inline]] void ReadInt32(int32_t& value) {
        uint32_t v;
        ReadUInt32(v);
        value = static_cast<int32_t>(v);
    }
    [[gnu::always_inline]] void ReadFloat(float& value) {
        uint32_t v;
        ReadUInt32(v);
        value = std::bit_cast<float>(v);
    }
    // Past the next bytes when they are exactly `bytes`.
    template <size_t N>
    [[gnu::always_inline]] bool SkipIfNext(const uint8_t (&bytes)[N]) {
        if (GetRemaining() < N || std::memcmp(m_at, bytes, N) != 0) return false;
        m_at += N;
        return true;
    }
    static constexpr bool Swaps() { return kSwaps; }

    // For a reader that checks the bounds of a whole run of fields itself:
    // where the cursor is, where the data ends, and a move to a place in
    // between once the run is taken.
    const uint8_t* Position() const { return m_at; }
    const uint8_t* End() const { return m_end; }
    void MoveTo(const uint8_t* at) { m_at = at; }
    // A field at `at`, which the caller has checked lies within the data.
    [[gnu::always_inline]] static uint32_t Load(const uint8_t* at) {
        uint32_t raw;
        std::memcpy(&raw, at, 4);
        if constexpr (kSwaps) raw = __builtin_bswap32(raw);
        return raw;
    }
    // Stored as the field's own type (not copied as bytes, which could be
    // any object's), so the compiler keeps the position in a register.
    template <typename Field>
    [[gnu::always_inline]] static void LoadInto(const uint8_t* at, Field& field) {
        static_assert(sizeof(Field) == 4, "32-bit field");
        field = std::bit_cast<Field>(Load(at));
    }
    // The usual text at `at` (empty, or terminated and no longer than the
    // zero window, with the whole window within the data) into a string
    // holding no block of its own: the position after it, or null for any
    // other text, which the caller then reads the general way.
    [[gnu::always_inline]] static const uint8_t* TakeUsualText(const uint8_t* at, const uint8_t* end,
                                                               BinaryString& text) {
        if constexpr (kZeroWindow == 0) {
            return nullptr;
        } else {
            if (static_cast<size_t>(end - at) < 4 + kZeroWindow) return nullptr;
            const uint32_t size = Load(at);
            const char* block = reinterpret_cast<const char*>(at + 4);
            if (size == 0) {
                text.SetStoredInline(nullptr, 0, 0);
                return at + 4;
            }
            if (size > kZeroWindow || block[size - 1] != '\0') return nullptr;
            text.SetStoredInline(block, size, FirstZeroInWindow(block));
            return at + 4 + size;
        }
    }
    // The usual text (empty, or short and terminated with a few bytes after
    // it, read over a string holding no block of its own) is taken where it
    // is read; any other goes to ReadStringSlow, which starts over from the
    // same place. Inline: a call per text made the cursor go through memory
    // and back at every one, and the text's length is the next read's address.
    [[gnu::always_inline]] void ReadString(BinaryString& text) {
        const uint8_t* at = m_at;
        const size_t remaining = static_cast<size_t>(m_end - at);
        if (remaining < 4 || !text.IsInline()) [[unlikely]]
            return ReadStringSlow(text);
        uint32_t size;
        std::memcpy(&size, at, 4);
        if constexpr (kSwaps) size = __builtin_bswap32(size);
        const char* block = reinterpret_cast<const char*>(at + 4);
        if (size == 0) {  // every component's reserved text, for one
            text.SetStoredInline(nullptr, 0, 0);
            m_at = at + 4;
            return;
        }
        // FirstZero reads up to seven bytes past the text.
        if (size - 1 >= BinaryString::kInlineSize - 1 || remaining - 4 < size + size_t{7} ||
            block[size - 1] != '\0') [[unlikely]] {
            return ReadStringSlow(text);
        }
        // Names and values are mostly shorter than a window: one look at it,
        // with no loop whose exit depends on the text's length.
        const uint32_t length = (size <= kZeroWindow && remaining - 4 >= kZeroWindow)
                                    ? FirstZeroInWindow(block)
                                    : FirstZero(block);
        text.SetStoredInline(block, size, length);
        m_at = at + 4 + size;
    }
    [[gnu::noinline]] void ReadStringSlow(BinaryString& text) {
        uint32_t size;
        ReadUInt32(size);
        if (size > GetRemaining()) {
            HitEnd();
            text.Clear();
            return;
        }
        text.SetStored(reinterpret_cast<const char*>(m_at), size);
        m_at += size;
    }

private:
    template <typename Field>
    [[gnu::always_inline]] void ReadField(Field& field) {
        uint32_t raw;
        ReadUInt32(raw);
        field = std::bit_cast<Field>(raw);
    }

    // The offset of the first zero byte of a text known to hold one, eight
    // bytes at a time: a text is a few words long, and a call to strlen costs
    // more than the scan.
    static uint32_t FirstZero(const char* text) {
        constexpr uint64_t kOnes = 0x0101010101010101ull;
        constexpr uint64_t kHighs = 0x8080808080808080ull;
        // The borrow below flags bytes above a zero too: only the flag of
        // the lowest byte in memory order is sure, found from the low end.
        if constexpr (std::endian::native != std::endian::little) {
            return static_cast<uint32_t>(std::strlen(text));
        }
        for (uint32_t at = 0;; at += 8) {
            uint64_t word;
            std::memcpy(&word, text + at, 8);
            const uint64_t zeros = (word - kOnes) & ~word & kHighs;
            if (zeros != 0) return at + static_cast<uint32_t>(std::countr_zero(zeros)) / 8;
        }
    }

#if defined(__SSE2__)
    static constexpr uint32_t kZeroWindow = 32;
    // The offset of the first zero byte among the 32 at `text`, which holds
    // one there.
    [[gnu::always_inline]] static uint32_t FirstZeroInWindow(const char* text) {
        const __m128i zero = _mm_setzero_si128();
        const __m128i low = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text));
        const __m128i high = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + 16));
        const uint32_t zeros = static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(low, zero))) |
                               (static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(high, zero))) << 16);
        return static_cast<uint32_t>(std::countr_zero(zeros));
    }
#else
    static constexpr uint32_t kZeroWindow = 0;
    static uint32_t FirstZeroInWindow(const char* text) {
        return FirstZero(text);
    }
#endif

    [[gnu::cold, gnu::noinline]] void HitEnd() {
        m_at = m_end;
        m_hitEnd = true;
    }

    const uint8_t* m_begin;
    const uint8_t* m_at;
    const uint8_t* m_end;
    bool m_hitEnd = false;
};

// A value's 32-bit fields, handed to `use` as one pack (a text has none), so
// that a record's fixed fields and its value take one bounds check.
template <typename F>
[[gnu::always_inline]] inline void WithValueFields(uint32_t& v, F&& use) {
    use(v);
}
template <typename F>
[[gnu::always_inline]] inline void WithValueFields(int32_t& v, F&& use) {
    use(v);
}
template <typename F>
[[gnu::always_inline]] inline void WithValueFields(float& v, F&& use) {
    use(v);
}
template <typename F>
[[gnu::always_inline]] inline void WithValueFields(UIVector3Record& v, F&& use) {
    use(v.x, v.y, v.z);
}
template <typename F>
[[gnu::always_inline]] inline void WithValueFields(UIVector2Record& v, F&& use) {
    use(v.x, v.y);
}
template <typename F>
[[gnu::always_inline]] inline void WithValueFields(UIColourRecord& v, F&& use) {
    use(v.r, v.g, v.b, v.a);
}

// Fixed fields followed by a value: one bounds check for the lot, or for
// the fields alone before a text.
template <typename Cursor, typename T, typename... Fields>
[[gnu::always_inline]] inline void ReadFieldsAndValue(Cursor& r, T& value, Fields&... fields) {
    if constexpr (std::is_same_v<T, BinaryString>) {
        r.ReadFields(fields...);
        r.ReadString(value);
    } else {
        WithValueFields(value, [&](auto&... valueFields) { r.ReadFields(fields..., valueFields...); });
    }
}

template <typename Cursor>
void ReadValue(Cursor& r, uint32_t& v) {
    r.ReadUInt32(v);
}
template <typename Cursor>
void ReadValue(Cursor& r, int32_t& v) {
    r.ReadInt32(v);
}
template <typename Cursor>
void ReadValue(Cursor& r, float& v) {
    r.ReadFloat(v);
}
template <typename Cursor>
void ReadValue(Cursor& r, BinaryString& v) {
    r.ReadString(v);
}
template <typename Cursor>
void ReadValue(Cursor& r, UIVector3Record& v) {
    r.ReadFields(v.x, v.y, v.z);
}
template <typename Cursor>
void ReadValue(Cursor& r, UIVector2Record& v) {
    r.ReadFields(v.x, v.y);
}
template <typename Cursor>
void ReadValue(Cursor& r, UIColourRecord& v) {
    r.ReadFields(v.r, v.g, v.b, v.a);
}

// Every record takes at least four bytes, so a count beyond a quarter of the
// bytes left is a lie; bounding it keeps allocation within the file's size.
template <typename Cursor>
inline __attribute__((always_inline)) uint32_t ReadCount(Cursor& r) {
    uint32_t count = 0;
    r.ReadUInt32(count);
    return std::min(count, r.GetRemaining() / 4u);
}

// A list's items once its count is read. Items a reused record kept from its
// last component are read over, not made again: every reader sets each field
// of its item, past the end too.
template <typename Cursor, typename T, typename F>
[[gnu::always_inline]] inline void ReadItems(Cursor& r, RecordList<T>& list, uint32_t count, F readItem) {
    // Lists made before the read move to its arena.
    if (list.get_allocator().GetArena() != CurrentRecordArena()) list = RecordList<T>();
    // A reused list mostly keeps its length: no call to resize it then.
    if (list.size() != count) list.resize(count);
    for (T& item : list) readItem(r, item);
}

template <typename Cursor, typename T, typename F>
void ReadList(Cursor& r, RecordList<T>& list, F readItem) {
    const uint32_t count = ReadCount(r);
    // Most lists are empty, and stay so: no call to resize them.
    if (count == 0 && list.empty()) return;
    ReadItems(r, list, count, readItem);
}

// The items of a list whose count is read, out of line: see ReadRareList.
template <typename Cursor, typename T, typename F>
[[gnu::noinline]] void ReadListItems(Cursor& r, RecordList<T>& list, uint32_t count, F readItem) {
    ReadItems(r, list, count, readItem);
}

// ReadList for a list nearly every record leaves empty (an animation's
// track lists but one or two, a property's plain values, a command's extra
// texts): only the count is read inline, a few bytes of code where the whole
// reader would be tens, so that the readers around such lists stay small.
template <typename Cursor, typename T, typename F>
[[gnu::always_inline]] inline void ReadRareList(Cursor& r, RecordList<T>& list, F readItem) {
    const uint32_t count = ReadCount(r);
    if (count == 0 && list.empty()) [[likely]]
        return;
    ReadListItems(r, list, count, readItem);
}

template <typename Cursor, typename T>
void ReadPlain(Cursor& r, T& v) {
    ReadValue(r, v);
}

// An empty property list as writers leave it: its markers, no entries. Most
// components leave most of their eight lists empty.
struct EmptyPropertyListBytes {
    uint8_t bytes[24];
};
constexpr EmptyPropertyListBytes MakeEmptyPropertyListBytes(bool bigEndian) {
    EmptyPropertyListBytes out{};
    const uint32_t fields[6] = {kPropertyListMarker,     0, 0,
                                kPropertyListBodyMarker, 0, kPropertyListEndMarker};
    for (int i = 0; i < 6; ++i)
        for (int b = 0; b < 4; ++b)
            out.bytes[4 * i + b] = static_cast<uint8_t>(fields[i] >> (bigEndian ? 24 - 8 * b : 8 * b));
    return out;
}
constexpr EmptyPropertyListBytes kEmptyListBigEndian = MakeEmptyPropertyListBytes(true);
constexpr EmptyPropertyListBytes kEmptyListLittleEndian = MakeEmptyPropertyListBytes(false);

// The property nearly every record holds (a short name, one SKU value and no
// plain values, a text value short too), read over an entry that kept its
// one SKU slot from the property before: every size and count is checked
// before the cursor moves, with one bounds check for a run of fixed fields.
// Anything else returns false with the cursor where it was, and the general
// reader, which sets every field again, reads the property from there.
template <typename Cursor, typename T>
[[gnu::always_inline]] inline bool ReadUsualProperty(Cursor& r, UIPropertyRecord<T>& p) {
    if (p.skuValues.size() != 1 || !p.values.empty() || !p.name.IsInline() ||
        p.skuValues.get_allocator().GetArena() != CurrentRecordArena()) [[unlikely]] {
        return false;
    }
    UISkuValueRecord<T>& sku = p.skuValues.front();
    const uint8_t* const end = r.End();
    const uint8_t* at = Cursor::TakeUsualText(r.Position(), end, p.name);
    if (!at) [[unlikely]]
        return false;
    if constexpr (std::is_same_v<T, BinaryString>) {
        if (!p.value.IsInline() || !sku.value.IsInline()) [[unlikely]]
            return false;
        // marker, index; then the SKU count and index after the value.
        if (static_cast<size_t>(end - at) < 8) [[unlikely]]
            return false;
        Cursor::LoadInto(at, p.marker);
        Cursor::LoadInto(at + 4, p.reservedIndex);
        at = Cursor::TakeUsualText(at + 8, end, p.value);
        if (!at || static_cast<size_t>(end - at) < 8 || Cursor::Load(at) != 1) [[unlikely]]
            return false;
        Cursor::LoadInto(at + 4, sku.skuIndex);
        at = Cursor::TakeUsualText(at + 8, end, sku.value);
        if (!at || static_cast<size_t>(end - at) < 4 || Cursor::Load(at) != 0) [[unlikely]]
            return false;
        r.MoveTo(at + 4);
    } else {
        // marker, index, value, SKU count, SKU index, value, plain count.
        constexpr size_t kValueBytes = sizeof(T);
        constexpr size_t kSkuCountAt = 8 + kValueBytes;
        constexpr size_t kBytes = kSkuCountAt + 8 + kValueBytes + 4;
        if (static_cast<size_t>(end - at) < kBytes || Cursor::Load(at + kSkuCountAt) != 1 ||
            Cursor::Load(at + kBytes - 4) != 0) [[unlikely]] {
            return false;
        }
        Cursor::LoadInto(at, p.marker);
        Cursor::LoadInto(at + 4, p.reservedIndex);
        size_t offset = 8;
        WithValueFields(
            p.value, [&](auto&... fields) { ((Cursor::LoadInto(at + offset, fields), offset += 4), ...); });
        Cursor::LoadInto(at + kSkuCountAt + 4, sku.skuIndex);
        offset = kSkuCountAt + 8;
        WithValueFields(
            sku.value, [&](auto&... fields) { ((Cursor::LoadInto(at + offset, fields), offset += 4), ...); });
        r.MoveTo(at + kBytes);
    }
    return true;
}

template <typename Cursor, typename T>
void ReadProperty(Cursor& r, UIPropertyRecord<T>& p) {
    r.ReadString(p.name);
    ReadFieldsAndValue(r, p.value, p.marker, p.reservedIndex);
    ReadList(r, p.skuValues,
             [](auto& rr, UISkuValueRecord<T>& s) { ReadFieldsAndValue(rr, s.value, s.skuIndex); });
    ReadRareList(r, p.values, ReadPlain<Cursor, T>);
}

// The list's own fields around its entries; `entries` reads those (into the
// list, or one by one elsewhere). An empty list leaves `entries` uncalled and
// the record's entries untouched: a reader of entries into the list clears
// them first (ReadPropertyList), one handing them elsewhere has none there.
template <typename Cursor, typename T, typename Entries>
[[gnu::always_inline]] inline void ReadPropertyListWith(Cursor& r, UIPropertyListRecord<T>& list,
                                                        Entries&& entries) {
    // The cursor swaps when the file's order is not ours.
    constexpr bool kLittleHost = __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__;
    constexpr bool kFileBigEndian = Cursor::Swaps() == kLittleHost;
    if (r.SkipIfNext(kFileBigEndian ? kEmptyListBigEndian.bytes : kEmptyListLittleEndian.bytes)) {
        list.marker = kPropertyListMarker;
        list.reserved1 = list.reserved2 = 0;
        list.listMarker = kPropertyListBodyMarker;
        list.endMarker = kPropertyListEndMarker;
        return;
    }
    r.ReadFields(list.marker, list.reserved1, list.reserved2, list.listMarker);
    entries(r, list);
    r.ReadUInt32(list.endMarker);
}

template <typename Cursor, typename T>
void ReadPropertyList(Cursor& r, UIPropertyListRecord<T>& list) {
    list.properties.clear();
    ReadPropertyListWith(r, list, [](auto& rr, UIPropertyListRecord<T>& l) {
        ReadList(rr, l.properties, ReadProperty<std::remove_reference_t<decltype(rr)>, T>);
    });
}

template <typename Cursor, typename T>
void ReadTrack(Cursor& r, UITrackRecord<T>& track) {
    r.ReadUInt32(track.tag);
    r.ReadString(track.propertyName);
    ReadList(r, track.keyframes, [](auto& rr, UIKeyframeRecord<T>& k) {
        ReadFieldsAndValue(rr, k.value, k.tag, k.time, k.interpolation);
    });
    r.ReadUInt32(track.ghostInterpolation);
}

template <typename Cursor, typename T>
void ReadTrackList(Cursor& r, RecordList<UITrackRecord<T>>& list) {
    ReadRareList(r, list, ReadTrack<Cursor, T>);
}

template <typename Cursor>
void ReadStringList(Cursor& r, RecordList<BinaryString>& list) {
    ReadList(r, list, ReadPlain<Cursor, BinaryString>);
}

template <typename Cursor>
void ReadEvent(Cursor& r, UIEventRecord& e) {
    r.ReadUInt32(e.tag);
    r.ReadString(e.name);
    ReadList(r, e.commands, [](auto& rr, UICommandRecord& c) {
        rr.ReadUInt32(c.tag);
        rr.ReadString(c.name);
        ReadStringList(rr, c.parameters);
        ReadRareList(rr, c.extra, ReadPlain<std::remove_reference_t<decltype(rr)>, BinaryString>);
        rr.ReadUInt32(c.endTag);
    });
    r.ReadUInt32(e.endTag);
}

template <typename Cursor>
void ReadAnimation(Cursor& r, UIAnimationRecord& a) {
    r.ReadFields(a.tag, a.skuIndex, a.reserved, a.loopCount);
    r.ReadString(a.nextAnimation);
    r.ReadUInt32(a.hasGhostFrame);
    ReadTrackList(r, a.boolTracks);
    ReadTrackList(r, a.stringTracks);
    ReadTrackList(r, a.vector3Tracks);
    ReadTrackList(r, a.vector2Tracks);
    ReadTrackList(r, a.floatTracks);
    ReadTrackList(r, a.rotationTracks);
    ReadTrackList(r, a.intTracks);
    ReadTrackList(r, a.colourTracks);
    UIEventTrackRecord& t = a.eventTrack;
    r.ReadUInt32(t.tag);
    r.ReadString(t.name);
    ReadRareList(r, t.keyframes, [](auto& rr, UIEventKeyframeRecord& k) {
        rr.ReadFields(k.tag, k.time, k.reserved);
        ReadEvent(rr, k.event);
    });
    r.ReadUInt32(t.unused);
}

template <typename Cursor>
void ReadAnimationSet(Cursor& r, UIAnimationSetRecord& s) {
    r.ReadUInt32(s.tag);
    r.ReadString(s.name);
    ReadList(r, s.variants, ReadAnimation<Cursor>);
}

// ---- animations and events straight into their definitions ----------------
//
// The same fields as ReadAnimationSet and ReadEvent, read into the
// definitions a sink hands out rather than into records: no record is made
// and copied, and lists are sized from the counts read.

// The fewest bytes a command takes (tag, name size, two counts, end tag), and
// a keyframe (tag, time, curve): a damaged count reserves no more than the
// bytes left could hold.
constexpr uint32_t kMinCommandBytes = 20;
constexpr uint32_t kMinKeyframeBytes = 12;

// A command's texts, appended to `out`.
template <typename Cursor>
void ReadCommandsInto(Cursor& r, EventCommandList& out) {
    const uint32_t count = ReadCount(r);
    if (count == 0) return;
    out.reserve(out.size() + std::min(count, r.GetRemaining() / kMinCommandBytes + 1));
    BinaryString text;
    for (uint32_t i = 0; i < count; ++i) {
        EventCommand& command = out.emplace_back();
        uint32_t tag;
        r.ReadUInt32(tag);
        r.ReadString(text);
        command.name = text.View();
        const uint32_t parameters = ReadCount(r);
        command.parameters.reserve(std::min(parameters, r.GetRemaining() / 4 + 1));
        for (uint32_t p = 0; p < parameters; ++p) {
            r.ReadString(text);
            command.parameters.emplace_back(text.View());
        }
        // Extra texts are kept by no definition.
        const uint32_t extra = ReadCount(r);
        for (uint32_t e = 0; e < extra; ++e) r.ReadString(text);
        r.ReadUInt32(tag);
    }
}

// The tracks of one list into the definition: tracks of one name gather in
// one track, whose ghost curve the later wins; a track with no keyframes
// leaves none. Out of line: an animation fills one or two of its eight lists.
template <typename T, typename R, typename Cursor>
[[gnu::noinline]] void ReadTracksOf(Cursor& r, UIAnimationDefinition& definition, uint32_t count) {
    BinaryString name;
    UIKeyframeRecord<R> k;
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t tag;
        r.ReadUInt32(tag);
        r.ReadString(name);
        const uint32_t keyframes = ReadCount(r);
        UIAnimationTrackDefinition<T>* track = nullptr;
        if (keyframes != 0) {
            track = &definition.EnsureTrack<T>(name.View());
            track->keyframes.reserve(track->keyframes.size() +
                                     std::min(keyframes, r.GetRemaining() / kMinKeyframeBytes + 1));
        }
        for (uint32_t f = 0; f < keyframes; ++f) {
            ReadFieldsAndValue(r, k.value, k.tag, k.time, k.interpolation);
            ConvertScreenKeyframe(k, track->keyframes.emplace_back());
        }
        uint32_t ghost;
        r.ReadUInt32(ghost);
        if (track) track->SetGhostInterpolation(ghost);
    }
}

template <typename T, typename R, typename Cursor>
[[gnu::always_inline]] inline void ReadTracksInto(Cursor& r, UIAnimationDefinition& definition) {
    const uint32_t count = ReadCount(r);
    if (count != 0) [[unlikely]]
        ReadTracksOf<T, R>(r, definition, count);
}

// An animation's event keyframes, appended in file order. Out of line: most
// animations have none.
template <typename Cursor>
[[gnu::noinline]] void ReadEventKeyframesInto(Cursor& r, UIAnimationDefinition& definition, uint32_t count) {
    definition.eventKeyframes.reserve(definition.eventKeyframes.size() +
                                      std::min(count, r.GetRemaining() / kMinKeyframeBytes + 1));
    BinaryString name;
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t tag, time, reserved;
        r.ReadFields(tag, time, reserved);
        UIEventKeyframeDefinition& event = definition.eventKeyframes.emplace_back();
        event.timeMs = time;
        r.ReadUInt32(tag);
        r.ReadString(name);
        ReadCommandsInto(r, event.commands);
        r.ReadUInt32(tag);
    }
}

// An animation variant after its fixed fields, into a fresh definition.
template <typename Cursor>
void ReadAnimationInto(Cursor& r, UIAnimationDefinition& definition, int32_t loopCount) {
    definition.loopCount = loopCount;
    BinaryString text;
    r.ReadString(text);
    definition.nextAnimation = text.View();
    r.ReadUInt32(definition.hasGhostFrame);
    ReadTracksInto<bool, uint32_t>(r, definition);
    ReadTracksInto<AsciiString, BinaryString>(r, definition);
    ReadTracksInto<Vector3, UIVector3Record>(r, definition);
    ReadTracksInto<Vector2, UIVector2Record>(r, definition);
    ReadTracksInto<float, float>(r, definition);
    ReadTracksInto<Rotation, UIVector3Record>(r, definition);
    ReadTracksInto<int32_t, int32_t>(r, definition);
    ReadTracksInto<Colour, UIColourRecord>(r, definition);
    uint32_t tag;
    r.ReadUInt32(tag);
    r.ReadString(text);
    const uint32_t events = ReadCount(r);
    if (events != 0) [[unlikely]]
        ReadEventKeyframesInto(r, definition, events);
    r.ReadUInt32(tag);
}

// A variant the sink leaves out, read past into a definition thrown away.
template <typename Cursor>
[[gnu::noinline, gnu::cold]] void SkipAnimation(Cursor& r, int32_t loopCount) {
    UIAnimationDefinition skipped;
    ReadAnimationInto(r, skipped, loopCount);
}

template <typename Cursor>
void ReadAnimationSetsInto(Cursor& r, ScreenComponentSink& sink) {
    const uint32_t sets = ReadCount(r);
    BinaryString name;
    for (uint32_t s = 0; s < sets; ++s) {
        uint32_t tag;
        r.ReadUInt32(tag);
        r.ReadString(name);
        sink.BeginAnimationSet(name.View());
        const uint32_t variants = ReadCount(r);
        for (uint32_t v = 0; v < variants; ++v) {
            uint32_t skuIndex, reserved;
            int32_t loopCount;
            r.ReadFields(tag, skuIndex, reserved, loopCount);
            if (UIAnimationDefinition* definition = sink.AnimationVariant(skuIndex)) {
                ReadAnimationInto(r, *definition, loopCount);
            } else {
                SkipAnimation(r, loopCount);
            }
        }
    }
}

template <typename Cursor>
void ReadEventsInto(Cursor& r, ScreenComponentSink& sink) {
    const uint32_t events = ReadCount(r);
    BinaryString name;
    for (uint32_t e = 0; e < events; ++e) {
        uint32_t tag;
        r.ReadUInt32(tag);
        r.ReadString(name);
        ReadCommandsInto(r, sink.Event(name.View()));
        r.ReadUInt32(tag);
    }
}

// One component in file order; `lists` reads the eight property lists, as
// lists(r, list, isRotation), after lists.Begin(c) has seen the fields
// before them, and the animation and event lists, as lists.Animations(r,
// list) and lists.Events(r, list).
template <typename Cursor, typename Lists>
void ReadComponentWith(Cursor& r, UIComponentRecord& c, Lists& lists) {
    r.ReadFields(c.tag, c.reserved1, c.flags, c.reserved2, c.bodyMarker);
    r.ReadString(c.id);
    r.ReadFields(c.parentIndex, c.typeIndex, c.reservedIndex);
    r.ReadString(c.reservedText);
    r.ReadUInt32(c.propertiesMarker);
    lists.Begin(c);
    lists(r, c.boolProperties, false);
    lists(r, c.stringProperties, false);
    lists(r, c.vector3Properties, false);
    lists(r, c.vector2Properties, false);
    lists(r, c.floatProperties, false);
    lists(r, c.rotationProperties, true);
    lists(r, c.intProperties, false);
    lists(r, c.colourProperties, false);
    r.ReadFields(c.animBlockTag, c.animListTag);
    lists.Animations(r, c.animations);
    r.ReadUInt32(c.animBlockEndTag);
    lists.Events(r, c.events);
    r.ReadUInt32(c.footerMarker);
}

// Property lists into the record.
struct RecordLists {
    void Begin(const UIComponentRecord&) {}
    template <typename Cursor, typename T>
    void operator()(Cursor& r, UIPropertyListRecord<T>& list, bool) {
        ReadPropertyList(r, list);
    }
    template <typename Cursor>
    void Animations(Cursor& r, RecordList<UIAnimationSetRecord>& list) {
        ReadList(r, list, ReadAnimationSet<Cursor>);
    }
    template <typename Cursor>
    void Events(Cursor& r, RecordList<UIEventRecord>& list) {
        ReadList(r, list, ReadEvent<Cursor>);
    }
};

// Property entries to a sink one by one, through one reused entry per type.
class SinkLists {
public:
    SinkLists(ScreenComponentSink& sink, uint32_t index) : m_sink(sink), m_index(index) {}

    void Begin(const UIComponentRecord& c) { m_sink.BeginComponent(m_index, c); }
    // The list's own fields inline, each in its place: most lists are empty.
    template <typename Cursor, typename T>
    [[gnu::always_inline]] void operator()(Cursor& r, UIPropertyListRecord<T>& list, bool rotation) {
        ReadPropertyListWith(r, list, [&](Cursor& rr, UIPropertyListRecord<T>&) {
            // Vectors and rotations share one reader: one copy, called.
            if constexpr (std::is_same_v<T, UIVector3Record>) {
                ReadEntriesApart<Cursor, T>(rr, rotation);
            } else {
                ReadEntries<Cursor, T>(rr, rotation);
            }
        });
    }
    // Straight into the sink's definitions: the record's lists stay empty.
    template <typename Cursor>
    void Animations(Cursor& r, RecordList<UIAnimationSetRecord>&) {
        ReadAnimationSetsInto(r, m_sink);
    }
    template <typename Cursor>
    void Events(Cursor& r, RecordList<UIEventRecord>&) {
        ReadEventsInto(r, m_sink);
    }
    void SetIndex(uint32_t index) { m_index = index; }

private:
    template <typename Cursor, typename T>
    [[gnu::always_inline]] void ReadEntries(Cursor& r, bool rotation) {
        UIPropertyRecord<T>& entry = std::get<UIPropertyRecord<T>>(m_entries);
        const uint32_t count = ReadCount(r);
        for (uint32_t i = 0; i < count; ++i) {
            if (!ReadUsualProperty(r, entry)) [[unlikely]]
                ReadProperty(r, entry);
            if constexpr (std::is_same_v<T, UIVector3Record>) {
                m_sink.Property(entry, rotation);
            } else {
                m_sink.Property(entry);
            }
        }
    }
    template <typename Cursor, typename T>
    [[gnu::noinline]] void ReadEntriesApart(Cursor& r, bool rotation) {
        ReadEntries<Cursor, T>(r, rotation);
    }

    ScreenComponentSink& m_sink;
    uint32_t m_index;
    std::tuple<UIPropertyRecord<uint32_t>, UIPropertyRecord<BinaryString>, UIPropertyRecord<UIVector3Record>,
               UIPropertyRecord<UIVector2Record>, UIPropertyRecord<float>, UIPropertyRecord<int32_t>,
               UIPropertyRecord<UIColourRecord>>
        m_entries;
};

template <typename Cursor>
void ReadComponent(Cursor& r, UIComponentRecord& c) {
    RecordLists lists;
    ReadComponentWith(r, c, lists);
}

void FillNames(const RecordList<BinaryString>& list, std::vector<AsciiString>& names) {
    names.clear();
    names.reserve(list.size());
    for (const BinaryString& s : list) names.push_back(s.ToAsciiString());
}

}  // namespace

// ---- UIScreenFile ------------------------------------------------------------

namespace {

class ArenaScope {
public:
    explicit ArenaScope(RecordArena* arena) : m_saved(CurrentRecordArena()) { CurrentRecordArena() = arena; }
    ~ArenaScope() { CurrentRecordArena() = m_saved; }
    ArenaScope(const ArenaScope&) = delete;
    ArenaScope& operator=(const ArenaScope&) = delete;

private:
    RecordArena* m_saved;
};

}  // namespace

const uint8_t* UIScreenFile::BeginRead(BinaryReader& reader, uint32_t& size) {
    // Lists of an earlier read hold memory from the arena: they go first.
    components.clear();
    RecordList<BinaryString>().swap(skuNameList);
    RecordList<BinaryString>().swap(typeNameList);
    RecordList<BinaryString>().swap(thirdNameList);
    if (m_arena) {
        m_arena->Release();
    } else {
        m_arena = std::make_unique<RecordArena>();
    }

    // Texts stay in the bytes they were read from: through a file, those are
    // a copy kept here.
    const uint8_t* data = reader.GetCursor();
    size = reader.GetRemaining();
    m_fileBytes.clear();
    if (!data && size != 0) {
        m_fileBytes.resize(size);
        if (reader.ReadBytes(m_fileBytes.data(), size)) {
            data = m_fileBytes.data();
        } else {
            m_fileBytes.clear();
        }
    }
    if (!data) size = 0;
    return data;
}

namespace {

// The fields before the components, and their count.
template <typename Cursor>
uint32_t ReadHeader(Cursor& r, UIScreenFile& file) {
    r.ReadUInt32(file.fileTag);
    r.ReadUInt32(file.version);
    r.ReadUInt32(file.reserved);
    r.ReadUInt32(file.bodyTag);
    r.ReadString(file.versionText);
    ReadStringList(r, file.skuNameList);
    ReadStringList(r, file.typeNameList);
    ReadStringList(r, file.thirdNameList);
    FillNames(file.skuNameList, file.skuNames);
    FillNames(file.typeNameList, file.typeNames);
    FillNames(file.thirdNameList, file.thirdNames);
    r.ReadUInt32(file.componentsTag);
    return ReadCount(r);
}

// Where the read stopped, for the caller's reader: just after the end tag.
// Bytes after it are not the screen's; a file read took them whole and gives
// them back.
template <typename Cursor>
void EndRead(Cursor& r, UIScreenFile& file, BinaryReader& reader, const uint8_t* data, uint32_t size,
             bool copied) {
    r.ReadUInt32(file.endTag);
    if (r.IsAtEnd() || !data) {
        reader.Skip(UINT32_MAX);  // sets the end flag
    } else if (copied) {
        if (!reader.StepBack(size - r.GetPosition())) reader.Skip(UINT32_MAX);
    } else {
        reader.Skip(r.GetPosition());
    }
}

}  // namespace

void UIScreenFile::Read(BinaryReader& reader) {
    uint32_t size = 0;
    const uint8_t* data = BeginRead(reader, size);
    ArenaScope scope(m_arena.get());
    auto read = [&](auto r) {
        const uint32_t count = ReadHeader(r, *this);
        components.reserve(count);
        for (uint32_t i = 0; i < count; ++i) {
            // Default-initialised: every field has its own initialiser, and
            // zeroing the whole record first costs more than reading it.
            void* at = m_arena->Allocate(sizeof(UIComponentRecord), alignof(UIComponentRecord));
            UIComponentRecordPtr record(new (at) UIComponentRecord, UIComponentRecordDelete(true));
            ReadComponent(r, *record);
            components.push_back(std::move(record));
        }
        EndRead(r, *this, reader, data, size, !m_fileBytes.empty());
    };
    if (reader.GetEndianMark() != kEndianNative) {
        read(ScreenCursor<true>(data, size));
    } else {
        read(ScreenCursor<false>(data, size));
    }
}

void UIScreenFile::ReadEach(BinaryReader& reader, ScreenComponentSink& sink) {
    uint32_t size = 0;
    const uint8_t* data = BeginRead(reader, size);
    ArenaScope scope(m_arena.get());
    auto read = [&](auto r) {
        const uint32_t count = ReadHeader(r, *this);
        sink.BeginComponents(*this, count);
        {
            // One record for every component in turn: its lists keep their
            // memory from one component to the next.
            UIComponentRecord record;
            SinkLists lists(sink, 0);
            for (uint32_t i = 0; i < count; ++i) {
                lists.SetIndex(i);
                ReadComponentWith(r, record, lists);
                sink.EndComponent(i, record);
            }
        }
        EndRead(r, *this, reader, data, size, !m_fileBytes.empty());
    };
    if (reader.GetEndianMark() != kEndianNative) {
        read(ScreenCursor<true>(data, size));
    } else {
        read(ScreenCursor<false>(data, size));
    }
}

AsciiString UIScreenFile::GetSkuName(uint32_t index) const {
    return index < skuNames.size() ? skuNames[index] : AsciiString();
}

}  // namespace Gantry
