// The record tree of a ".uiscreen" file: big-endian records without lengths,
// read field by field in file order. It mirrors the file exactly and lives
// only while one screen loads; definitions are copied out of it.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/AsciiString.h"
#include "engine/core/Colour.h"
#include "engine/core/Vector.h"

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

// The fixed string record of binary UI data: the stored size counts the
// terminating zero; texts of fewer than 256 bytes live inline.
class BinaryString {
public:
    static constexpr uint32_t kInlineSize = 256;

    BinaryString() = default;
    BinaryString(const BinaryString& other) { CopyFrom(other); }
    BinaryString& operator=(const BinaryString& other) {
        if (this != &other) CopyFrom(other);
        return *this;
    }
    ~BinaryString() = default;

    // A size running past the end of the data leaves the string empty.
    void Read(BinaryReader& reader);
    void Write(BinaryWriter& writer) const;

    const char* GetText() const { return m_text; }
    uint32_t GetLength() const;
    uint32_t GetSize() const { return m_size; }
    bool IsInline() const { return m_inline; }
    AsciiString ToAsciiString() const { return AsciiString(m_text, GetLength()); }

    void Clear();
    void CopyFrom(const BinaryString& other);
    void Assign(const char* text, uint32_t length);
    void Assign(const AsciiString& text) { Assign(text.CStr(), text.Length()); }

private:
    char* Allocate(uint32_t bytes);

    uint32_t m_size = 0;
    char* m_text = nullptr;
    bool m_inline = true;
    char m_buffer[kInlineSize] = {};
    std::unique_ptr<char[]> m_heap;
};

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
    std::vector<UISkuValueRecord<T>> skuValues;
    std::vector<T> values;
};

template <typename T>
struct UIPropertyListRecord {
    uint32_t marker = 0x0007AAA1;
    uint32_t reserved1 = 0;
    uint32_t reserved2 = 0;
    uint32_t listMarker = 0x0007BBB1;
    std::vector<UIPropertyRecord<T>> properties;
    uint32_t endMarker = 0x0007FFF1;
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
    std::vector<UIKeyframeRecord<T>> keyframes;
};

struct UICommandRecord {
    uint32_t tag = kScreenTagCommand;
    BinaryString name;
    std::vector<BinaryString> parameters;
    std::vector<BinaryString> extra;
    uint32_t endTag = kScreenTagCommandEnd;
};

struct UIEventRecord {
    uint32_t tag = kScreenTagEvent;
    BinaryString name;
    std::vector<UICommandRecord> commands;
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
    std::vector<UIEventKeyframeRecord> keyframes;
};

struct UIAnimationRecord {
    uint32_t tag = kScreenTagAnimation;
    uint32_t skuIndex = 0;
    uint32_t reserved = 0;
    int32_t loopCount = 0;
    BinaryString nextAnimation;
    uint32_t hasGhostFrame = 0;
    std::vector<UITrackRecord<uint32_t>> boolTracks;
    std::vector<UITrackRecord<BinaryString>> stringTracks;
    std::vector<UITrackRecord<UIVector3Record>> vector3Tracks;
    std::vector<UITrackRecord<UIVector2Record>> vector2Tracks;
    std::vector<UITrackRecord<float>> floatTracks;
    std::vector<UITrackRecord<UIVector3Record>> rotationTracks;
    std::vector<UITrackRecord<int32_t>> intTracks;
    std::vector<UITrackRecord<UIColourRecord>> colourTracks;
    UIEventTrackRecord eventTrack;
};

struct UIAnimationSetRecord {
    uint32_t tag = kScreenTagAnimSet;
    BinaryString name;
    std::vector<UIAnimationRecord> variants;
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
    std::vector<UIAnimationSetRecord> animations;
    uint32_t animBlockEndTag = kScreenTagAnimEnd;
    std::vector<UIEventRecord> events;
    uint32_t footerMarker = 0xCF980001;
};

class UIScreenFile {
public:
    // Reads a whole file from the reader's position. A file that ends early
    // reads as zeros from the break on; counts are bounded by the bytes left,
    // so a damaged count never allocates beyond the file's own size.
    void Read(BinaryReader& reader);
    // Writes the tree as it stands; the name vectors are not consulted.
    void Write(BinaryWriter& writer) const;

    // Empty for an index outside the list.
    AsciiString GetSkuName(uint32_t index) const;

    uint32_t fileTag = kScreenTagFile;
    uint32_t version = kScreenFileVersion;
    uint32_t reserved = 0;
    uint32_t bodyTag = kScreenTagBody;
    BinaryString versionText;
    std::vector<BinaryString> skuNameList;
    std::vector<BinaryString> typeNameList;
    std::vector<BinaryString> thirdNameList;
    uint32_t componentsTag = kScreenTagComponents;
    std::vector<std::unique_ptr<UIComponentRecord>> components;
    uint32_t endTag = kScreenTagEnd;

    std::vector<AsciiString> skuNames;
    std::vector<AsciiString> typeNames;
    std::vector<AsciiString> thirdNames;
};

class ComponentDefinition;

// The records of a definition tree: SKU and type lists, components in
// pre-order with parent indices, per-SKU values sorted by SKU name. Values
// stored without a SKU entry cannot be written and are left out.
void BuildScreenFile(const ComponentDefinition& root, UIScreenFile& file);

// File colour channels (0 to 255 as floats) truncated toward zero, low 8 bits.
uint8_t ColourChannelFromFloat(float value);

// File values to definition values.
inline void ConvertScreenValue(uint32_t from, bool& to) {
    to = from != 0;
}
inline void ConvertScreenValue(const BinaryString& from, AsciiString& to) {
    to = from.ToAsciiString();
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

}  // namespace Gantry
