// The record tree of a ".uiscreen" file: big-endian records without lengths,
// read field by field in file order. It mirrors the file exactly; the screen
// compiler writes it and tools read it whole. Loading a screen reads the same
// fields one component at a time (ReadEach) and keeps none of them.
#pragma once

#include <cstdint>
#include <memory>
#include <new>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/core/math/Colour.h"
#include "engine/core/math/Vector.h"
#include "engine/core/text/AsciiString.h"
#include "engine/ui/EventCommand.h"
#include "engine/ui/animation/InterpolationCurves.h"

namespace Gantry {

class BinaryReader;
class BinaryWriter;

inline constexpr uint32_t kScreenTagFile = 0x55495346;        // "UISF"
inline constexpr uint32_t kScreenTagBody = 0x55495342;        // "UISB"
inline constexpr uint32_t kScreenTagComponents = 0x434F4D50;  // "COMP"
inline constexpr uint32_t kScreenTagEnd = 0x55495345;         // "UISE"
inline constexpr uint32_t kScreenTagComponent = 0x55494348;   // "UICH"
inline constexpr uint32_t kScreenTagAnimBlock = 0x5549414D;   // "UIAM"
inline constexpr uint32_t kScreenTagAnimList = 0x55494142;    // "UIAB"
inline constexpr uint32_t kScreenTagAnimEnd = 0x55494D45;     // "UIME"
inline constexpr uint32_t kScreenTagAnimSet = 0x5553414D;     // "USAM"
inline constexpr uint32_t kScreenTagAnimation = 0x55495341;   // "UISA"
inline constexpr uint32_t kScreenTagTrack = 0x55494154;       // "UIAT"
inline constexpr uint32_t kScreenTagKeyframe = 0x55494B46;    // "UIKF"
inline constexpr uint32_t kScreenTagEvent = 0x45565448;       // "EVTH"
inline constexpr uint32_t kScreenTagEventEnd = 0x45565446;    // "EVTF"
inline constexpr uint32_t kScreenTagCommand = 0x55494543;     // "UIEC"
inline constexpr uint32_t kScreenTagCommandEnd = 0x55494546;  // "UIEF"
inline constexpr uint32_t kScreenFileVersion = 0x01010301;
inline constexpr uint32_t kPropertyListMarker = 0x0007AAA1;
inline constexpr uint32_t kPropertyListBodyMarker = 0x0007BBB1;
inline constexpr uint32_t kPropertyListEndMarker = 0x0007FFF1;

// The string record of binary UI data: the stored size counts the
// terminating zero. A text of fewer than 256 bytes read from a block in
// memory stays in that block (inline, no allocation): the block must outlive
// the string and its copies. Longer texts, texts read through a file and
// assigned texts get a block of their own.
class BinaryString {
public:
    static constexpr uint32_t kInlineSize = 256;

    BinaryString() = default;
    BinaryString(const BinaryString& other) { CopyFrom(other); }
    BinaryString(BinaryString&& other) noexcept { MoveFrom(other); }
    BinaryString& operator=(const BinaryString& other) {
        if (this != &other) CopyFrom(other);
        return *this;
    }
    BinaryString& operator=(BinaryString&& other) noexcept {
        if (this != &other) MoveFrom(other);
        return *this;
    }
    ~BinaryString() = default;

    // A size running past the end of the data leaves the string empty.
    void Read(BinaryReader& reader);
    void Write(BinaryWriter& writer) const;
    // A stored block of `size` bytes (its terminator included), which the
    // caller has checked lies within its data.
    void SetStored(const char* block, uint32_t size);
    // SetStored for a caller that has checked what it needs: the string is
    // inline, 0 < size < kInlineSize, the last byte is a zero and the first
    // zero is at `length`; or size 0 with a null block, the empty text.
    void SetStoredInline(const char* block, uint32_t size, uint32_t length) {
        m_text = block;
        m_size = size;
        m_length = length;
    }

    // Always terminated, even when damaged data stored none.
    const char* GetText() const { return m_text; }
    // Up to the first zero.
    uint32_t GetLength() const { return m_length; }
    uint32_t GetSize() const { return m_size; }
    bool IsInline() const { return m_heap == nullptr; }
    std::string_view View() const { return std::string_view(m_text ? m_text : "", m_length); }
    AsciiString ToAsciiString() const { return AsciiString(m_text, m_length); }

    void Clear();
    void CopyFrom(const BinaryString& other);
    void Assign(const char* text, uint32_t length);
    void Assign(const AsciiString& text) { Assign(text.CStr(), text.Length()); }

private:
    void MoveFrom(BinaryString& other);
    // Copies `size` stored bytes to a block of our own, with a zero after them.
    void CopyStored(const char* block, uint32_t size);

    const char* m_text = nullptr;
    uint32_t m_size = 0;
    uint32_t m_length = 0;
    std::unique_ptr<char[]> m_heap;
};

// Bump allocation in blocks freed together when the arena goes.
class RecordArena {
public:
    RecordArena() = default;
    ~RecordArena() { Release(); }
    RecordArena(const RecordArena&) = delete;
    RecordArena& operator=(const RecordArena&) = delete;

    // `alignment` is a power of two.
    void* Allocate(size_t bytes, size_t alignment) {
        const uintptr_t at = (reinterpret_cast<uintptr_t>(m_at) + alignment - 1) & ~(alignment - 1);
        if (m_at && bytes <= static_cast<size_t>(reinterpret_cast<uintptr_t>(m_end) - at)) {
            m_at = reinterpret_cast<char*>(at + bytes);
            m_taken += bytes;
            return reinterpret_cast<void*>(at);
        }
        return AllocateInNewBlock(bytes, alignment);
    }
    // Frees every block; nothing allocated before may be used after. The
    // largest block is kept for the thread's next arena: screens are loaded
    // one after another, each needing about as much as the last.
    void Release();

private:
    void* AllocateInNewBlock(size_t bytes, size_t alignment);

    struct Block {
        Block* next;
        size_t size;
    };
    Block* m_blocks = nullptr;
    char* m_at = nullptr;
    char* m_end = nullptr;
    size_t m_taken = 0;
};

// The arena new record lists use on this thread; null for the heap.
inline RecordArena*& CurrentRecordArena() noexcept {
    thread_local RecordArena* current = nullptr;
    return current;
}

// Lists of records. While UIScreenFile::Read runs they take their memory
// from the file's own arena (thousands of small lists, freed all at once);
// anywhere else, from the heap. A list keeps the source it was made with, so
// lists read from a file must not outlive it.
template <typename T>
class RecordAllocator {
public:
    using value_type = T;
    using propagate_on_container_move_assignment = std::true_type;
    using propagate_on_container_swap = std::true_type;

    RecordAllocator() noexcept : m_arena(CurrentRecordArena()) {}
    template <typename U>
    RecordAllocator(const RecordAllocator<U>& other) noexcept : m_arena(other.GetArena()) {}

    T* allocate(size_t n) {
        if (m_arena) return static_cast<T*>(m_arena->Allocate(n * sizeof(T), alignof(T)));
        return std::allocator<T>().allocate(n);
    }
    void deallocate(T* block, size_t n) noexcept {
        if (!m_arena) std::allocator<T>().deallocate(block, n);
    }
    // Records are default-initialised: every field has its own initialiser,
    // and zeroing each record before running them costs more than reading it.
    template <typename U, typename... Args>
    void construct(U* at, Args&&... args) {
        if constexpr (sizeof...(Args) == 0 && std::is_class_v<U>) {
            ::new (static_cast<void*>(at)) U;
        } else {
            ::new (static_cast<void*>(at)) U(std::forward<Args>(args)...);
        }
    }
    // A copy takes its memory from wherever new lists do at that moment.
    RecordAllocator select_on_container_copy_construction() const { return RecordAllocator(); }

    RecordArena* GetArena() const noexcept { return m_arena; }
    template <typename U>
    bool operator==(const RecordAllocator<U>& other) const noexcept {
        return m_arena == other.GetArena();
    }

private:
    RecordArena* m_arena;
};

template <typename T>
using RecordList = std::vector<T, RecordAllocator<T>>;

struct UIVector3Record {
    float x = 0, y = 0, z = 0;
};
struct UIVector2Record {
    float x = 0, y = 0;
};
// Channels on the scale 0 to 255, in the order red, green, blue, alpha.
struct UIColourRecord {
    float r = 0, g = 0, b = 0, a = 0;
};

template <typename T>
struct UISkuValueRecord {
    uint32_t skuIndex = 0;
    T value{};
};

template <typename T>
struct UIPropertyRecord {
    BinaryString name;
    uint32_t marker = 0x0007DEE1;
    int32_t reservedIndex = -1;
    T value{};
    RecordList<UISkuValueRecord<T>> skuValues;
    RecordList<T> values;
};

template <typename T>
struct UIPropertyListRecord {
    uint32_t marker = kPropertyListMarker;
    uint32_t reserved1 = 0;
    uint32_t reserved2 = 0;
    uint32_t listMarker = kPropertyListBodyMarker;
    RecordList<UIPropertyRecord<T>> properties;
    uint32_t endMarker = kPropertyListEndMarker;
};

template <typename T>
struct UIKeyframeRecord {
    uint32_t tag = kScreenTagKeyframe;
    uint32_t time = 0;
    uint32_t interpolation = 0;
    T value{};
};

template <typename T>
struct UITrackRecord {
    uint32_t tag = kScreenTagTrack;
    BinaryString propertyName;
    uint32_t ghostInterpolation = 0;
    RecordList<UIKeyframeRecord<T>> keyframes;
};

struct UICommandRecord {
    uint32_t tag = kScreenTagCommand;
    BinaryString name;
    RecordList<BinaryString> parameters;
    RecordList<BinaryString> extra;
    uint32_t endTag = kScreenTagCommandEnd;
};

struct UIEventRecord {
    uint32_t tag = kScreenTagEvent;
    BinaryString name;
    RecordList<UICommandRecord> commands;
    uint32_t endTag = kScreenTagEventEnd;
};

struct UIEventKeyframeRecord {
    uint32_t tag = kScreenTagKeyframe;
    uint32_t time = 0;
    uint32_t reserved = 0;
    UIEventRecord event;
};

struct UIEventTrackRecord {
    uint32_t tag = kScreenTagTrack;
    BinaryString name;
    uint32_t unused = 0;
    RecordList<UIEventKeyframeRecord> keyframes;
};

struct UIAnimationRecord {
    uint32_t tag = kScreenTagAnimation;
    uint32_t skuIndex = 0;
    uint32_t reserved = 0;
    int32_t loopCount = 0;
    BinaryString nextAnimation;
    uint32_t hasGhostFrame = 0;
    RecordList<UITrackRecord<uint32_t>> boolTracks;
    RecordList<UITrackRecord<BinaryString>> stringTracks;
    RecordList<UITrackRecord<UIVector3Record>> vector3Tracks;
    RecordList<UITrackRecord<UIVector2Record>> vector2Tracks;
    RecordList<UITrackRecord<float>> floatTracks;
    RecordList<UITrackRecord<UIVector3Record>> rotationTracks;
    RecordList<UITrackRecord<int32_t>> intTracks;
    RecordList<UITrackRecord<UIColourRecord>> colourTracks;
    UIEventTrackRecord eventTrack;
};

struct UIAnimationSetRecord {
    uint32_t tag = kScreenTagAnimSet;
    BinaryString name;
    RecordList<UIAnimationRecord> variants;
};

struct UIComponentRecord {
    uint32_t tag = kScreenTagComponent;
    uint32_t reserved1 = 0;
    uint32_t flags = 0;
    uint32_t reserved2 = 0;
    uint32_t bodyMarker = 0xCB980001;
    BinaryString id;
    int32_t parentIndex = -1;
    int32_t typeIndex = -1;
    int32_t reservedIndex = -1;
    BinaryString reservedText;
    uint32_t propertiesMarker = 0xCB980B91;
    UIPropertyListRecord<uint32_t> boolProperties;
    UIPropertyListRecord<BinaryString> stringProperties;
    UIPropertyListRecord<UIVector3Record> vector3Properties;
    UIPropertyListRecord<UIVector2Record> vector2Properties;
    UIPropertyListRecord<float> floatProperties;
    UIPropertyListRecord<UIVector3Record> rotationProperties;
    UIPropertyListRecord<int32_t> intProperties;
    UIPropertyListRecord<UIColourRecord> colourProperties;
    uint32_t animBlockTag = kScreenTagAnimBlock;
    uint32_t animListTag = kScreenTagAnimList;
    RecordList<UIAnimationSetRecord> animations;
    uint32_t animBlockEndTag = kScreenTagAnimEnd;
    RecordList<UIEventRecord> events;
    uint32_t footerMarker = 0xCF980001;
};

// Records read from a file live in its arena; records made in code come from
// the heap (std::make_unique converts to this).
struct UIComponentRecordDelete {
    UIComponentRecordDelete() noexcept = default;
    explicit UIComponentRecordDelete(bool arena) noexcept : inArena(arena) {}
    UIComponentRecordDelete(std::default_delete<UIComponentRecord>) noexcept {}
    void operator()(UIComponentRecord* record) const noexcept {
        if (inArena) {
            record->~UIComponentRecord();
        } else {
            delete record;
        }
    }
    bool inArena = false;
};
using UIComponentRecordPtr = std::unique_ptr<UIComponentRecord, UIComponentRecordDelete>;

// The arena of a file's lists, as a base so that it goes after them.
class ScreenRecordStorage {
public:
    ScreenRecordStorage() = default;
    ScreenRecordStorage(ScreenRecordStorage&&) noexcept = default;
    // Bases are assigned before members: our old arena goes to the source,
    // which outlives the assignment of the lists still using it.
    ScreenRecordStorage& operator=(ScreenRecordStorage&& other) noexcept {
        m_arena.swap(other.m_arena);
        return *this;
    }

protected:
    std::unique_ptr<RecordArena> m_arena;  // made by the first read
};

class UIScreenFile;
class UIAnimationDefinition;

// Takes a screen file's components one at a time as UIScreenFile::ReadEach
// reads them, for callers that turn each into something else at once (a
// screen being loaded): no record tree is kept.
class ScreenComponentSink {
public:
    virtual ~ScreenComponentSink() = default;

    // The header and name lists are read (in `file`); `count` components
    // follow, each as BeginComponent, its properties, EndComponent.
    virtual void BeginComponents(const UIScreenFile& file, uint32_t count) = 0;
    // The component's own fields are read; its lists hold nothing yet.
    virtual void BeginComponent(uint32_t index, const UIComponentRecord& record) = 0;
    // Its properties in file order, one type list after another.
    virtual void Property(const UIPropertyRecord<uint32_t>& property) = 0;
    virtual void Property(const UIPropertyRecord<BinaryString>& property) = 0;
    virtual void Property(const UIPropertyRecord<UIVector3Record>& property, bool rotation) = 0;
    virtual void Property(const UIPropertyRecord<UIVector2Record>& property) = 0;
    virtual void Property(const UIPropertyRecord<float>& property) = 0;
    virtual void Property(const UIPropertyRecord<int32_t>& property) = 0;
    virtual void Property(const UIPropertyRecord<UIColourRecord>& property) = 0;
    // Then its animation sets in file order, each read straight into what
    // the sink hands out: the set of that name starts over empty, and its
    // variants follow one by one.
    virtual void BeginAnimationSet(std::string_view name) = 0;
    // The variant of the set begun last for that SKU index, fresh (a later
    // variant of a SKU starts over in the earlier one's place), for the reader
    // to fill; null to leave the variant out (it is read past).
    virtual UIAnimationDefinition* AnimationVariant(uint32_t skuIndex) = 0;
    // Then its events in file order: the command list of the event of that
    // name, emptied, for the reader to append the event's commands to.
    virtual EventCommandList& Event(std::string_view name) = 0;
    // The component's last fields are read. Its property, animation and
    // event lists stay empty: their entries went to the calls above.
    virtual void EndComponent(uint32_t index, const UIComponentRecord& record) = 0;
};

class UIScreenFile : private ScreenRecordStorage {
public:
    // Reads a whole file from the reader's position. A file that ends early
    // reads as zeros from the break on; counts are bounded by the bytes left,
    // so a damaged count never allocates beyond the file's own size. Over a
    // block in memory, the block must outlive the records (texts stay in it).
    void Read(BinaryReader& reader);
    // Reads the header and name lists into this file and hands the
    // components to the sink instead of keeping them: what Read reads, the
    // same bounds, but `components` stays empty.
    void ReadEach(BinaryReader& reader, ScreenComponentSink& sink);
    // Writes the tree as it stands; the name vectors are not consulted.
    void Write(BinaryWriter& writer) const;

    // Empty for an index outside the list.
    AsciiString GetSkuName(uint32_t index) const;

    uint32_t fileTag = kScreenTagFile;
    uint32_t version = kScreenFileVersion;
    uint32_t reserved = 0;
    uint32_t bodyTag = kScreenTagBody;
    BinaryString versionText;
    RecordList<BinaryString> skuNameList;
    RecordList<BinaryString> typeNameList;
    RecordList<BinaryString> thirdNameList;
    uint32_t componentsTag = kScreenTagComponents;
    std::vector<UIComponentRecordPtr> components;
    uint32_t endTag = kScreenTagEnd;

    std::vector<AsciiString> skuNames;
    std::vector<AsciiString> typeNames;
    std::vector<AsciiString> thirdNames;

private:
    // The start of both reads: the bytes to read from (a copy kept here when
    // reading through a file), the arena made current for the lists.
    const uint8_t* BeginRead(BinaryReader& reader, uint32_t& size);

    // A copy of the bytes when reading through a file: texts stay in them.
    std::vector<uint8_t> m_fileBytes;
};

class ComponentDefinition;

// The records of a definition tree: SKU and type lists, components in
// pre-order with parent indices, per-SKU values sorted by SKU name. Values
// stored without a SKU entry cannot be written and are left out.
void BuildScreenFile(const ComponentDefinition& root, UIScreenFile& file);

// Appends a file's commands (names and parameters) to a definition's list.
void AppendScreenCommands(const RecordList<UICommandRecord>& records, EventCommandList& out);

// File colour channels (0 to 255 as floats) truncated toward zero, low 8 bits.
uint8_t ColourChannelFromFloat(float value);

// File values to definition values.
inline void ConvertScreenValue(uint32_t from, bool& to) {
    to = from != 0;
}
inline void ConvertScreenValue(const BinaryString& from, AsciiString& to) {
    to = from.View();
}
inline void ConvertScreenValue(const UIVector3Record& from, Vector3& to) {
    to = {from.x, from.y, from.z};
}
inline void ConvertScreenValue(const UIVector3Record& from, Rotation& to) {
    to = {from.x, from.y, from.z};
}
inline void ConvertScreenValue(const UIVector2Record& from, Vector2& to) {
    to = {from.x, from.y};
}
inline void ConvertScreenValue(float from, float& to) {
    to = from;
}
inline void ConvertScreenValue(int32_t from, int32_t& to) {
    to = from;
}
inline void ConvertScreenValue(const UIColourRecord& from, Colour& to) {
    to = Colour(ColourChannelFromFloat(from.r), ColourChannelFromFloat(from.g),
                ColourChannelFromFloat(from.b), ColourChannelFromFloat(from.a));
}

// A file keyframe to its definition: a curve number no curve has becomes the
// invalid curve.
template <typename R, typename Frame>
void ConvertScreenKeyframe(const UIKeyframeRecord<R>& from, Frame& to) {
    to.timeMs = from.time;
    to.interpolation = from.interpolation < static_cast<uint32_t>(kInterpolationCurveCount)
                           ? from.interpolation
                           : 0xFFFFFFFFu;
    ConvertScreenValue(from.value, to.value);
}

}  // namespace Gantry
