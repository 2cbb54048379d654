#include "engine/ui/definitions/UIScreenFile.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/core/BinaryStream.h"

namespace Gantry {

// ---- BinaryString ----------------------------------------------------------

uint32_t BinaryString::GetLength() const {
    if (m_text == nullptr || m_size == 0) return 0;
    // The stored size counts a terminating zero; a text without one (damaged
    // data) still never reads beyond its own block.
    const void* zero = std::memchr(m_text, 0, m_size);
    return zero ? static_cast<uint32_t>(static_cast<const char*>(zero) - m_text) : m_size;
}

void BinaryString::Clear() {
    m_heap.reset();
    m_size = 0;
    m_text = nullptr;
    m_inline = true;
}

char* BinaryString::Allocate(uint32_t bytes) {
    if (bytes < kInlineSize) {
        m_inline = true;
        return m_buffer;
    }
    m_inline = false;
    const uint32_t rounded = (bytes + 3u) & ~3u;
    m_heap = std::make_unique<char[]>(rounded);
    return m_heap.get();
}

void BinaryString::Assign(const char* text, uint32_t length) {
    Clear();
    if (length == 0 || text == nullptr) return;
    char* block = Allocate(length + 1);
    std::memcpy(block, text, length);
    block[length] = '\0';
    m_size = length + 1;
    m_text = block;
}

void BinaryString::CopyFrom(const BinaryString& other) {
    if (this == &other) return;
    const uint32_t length = other.GetLength();
    if (length == 0) {
        Clear();
        return;
    }
    // Copy through a temporary: Assign frees our block first.
    const std::string text(other.m_text, length);
    Assign(text.data(), length);
}

void BinaryString::Read(BinaryReader& reader) {
    Clear();
    uint32_t size = 0;
    reader.ReadUInt32(size);
    if (size == 0) return;
    if (size > reader.GetRemaining()) {
        reader.Skip(size);  // moves to the end and sets the end flag
        return;
    }
    char* block = Allocate(size);
    if (!reader.ReadBytes(block, size)) {
        Clear();
        return;
    }
    m_size = size;
    m_text = block;
}

void BinaryString::Write(BinaryWriter& writer) const {
    writer.WriteUInt32(m_size);
    if (m_size != 0) writer.WriteBytes(m_text, m_size);
}

// ---- values -----------------------------------------------------------------

namespace {

void ReadValue(BinaryReader& r, uint32_t& v) {
    r.ReadUInt32(v);
}
void ReadValue(BinaryReader& r, int32_t& v) {
    r.ReadInt32(v);
}
void ReadValue(BinaryReader& r, float& v) {
    r.ReadFloat(v);
}
void ReadValue(BinaryReader& r, BinaryString& v) {
    v.Read(r);
}
void ReadValue(BinaryReader& r, UIVector3Record& v) {
    r.ReadFloat(v.x);
    r.ReadFloat(v.y);
    r.ReadFloat(v.z);
}
void ReadValue(BinaryReader& r, UIVector2Record& v) {
    r.ReadFloat(v.x);
    r.ReadFloat(v.y);
}
void ReadValue(BinaryReader& r, UIColourRecord& v) {
    r.ReadFloat(v.r);
    r.ReadFloat(v.g);
    r.ReadFloat(v.b);
    r.ReadFloat(v.a);
}

void WriteValue(BinaryWriter& w, uint32_t v) {
    w.WriteUInt32(v);
}
void WriteValue(BinaryWriter& w, int32_t v) {
    w.WriteInt32(v);
}
void WriteValue(BinaryWriter& w, float v) {
    w.WriteFloat(v);
}
void WriteValue(BinaryWriter& w, const BinaryString& v) {
    v.Write(w);
}
void WriteValue(BinaryWriter& w, const UIVector3Record& v) {
    w.WriteFloat(v.x);
    w.WriteFloat(v.y);
    w.WriteFloat(v.z);
}
void WriteValue(BinaryWriter& w, const UIVector2Record& v) {
    w.WriteFloat(v.x);
    w.WriteFloat(v.y);
}
void WriteValue(BinaryWriter& w, const UIColourRecord& v) {
    w.WriteFloat(v.r);
    w.WriteFloat(v.g);
    w.WriteFloat(v.b);
    w.WriteFloat(v.a);
}

// Every record takes at least four bytes, so a count beyond a quarter of the
// bytes left is a lie; bounding it keeps allocation within the file's size.
uint32_t ReadCount(BinaryReader& r) {
    uint32_t count = 0;
    r.ReadUInt32(count);
    return std::min(count, r.GetRemaining() / 4u);
}

template <typename T, typename F>
void ReadList(BinaryReader& r, std::vector<T>& list, F readItem) {
    list.clear();
    const uint32_t count = ReadCount(r);
    if (count == 0) return;
    list.resize(count);
    for (T& item : list) readItem(r, item);
}

template <typename T, typename F>
void WriteList(BinaryWriter& w, const std::vector<T>& list, F writeItem) {
    w.WriteUInt32(static_cast<uint32_t>(list.size()));
    for (const T& item : list) writeItem(w, item);
}

template <typename T>
void ReadPlain(BinaryReader& r, T& v) {
    ReadValue(r, v);
}
template <typename T>
void WritePlain(BinaryWriter& w, const T& v) {
    WriteValue(w, v);
}

template <typename T>
void ReadPropertyList(BinaryReader& r, UIPropertyListRecord<T>& list) {
    r.ReadUInt32(list.marker);
    r.ReadUInt32(list.reserved1);
    r.ReadUInt32(list.reserved2);
    r.ReadUInt32(list.listMarker);
    ReadList(r, list.properties, [](BinaryReader& rr, UIPropertyRecord<T>& p) {
        p.name.Read(rr);
        rr.ReadUInt32(p.marker);
        rr.ReadInt32(p.reservedIndex);
        ReadValue(rr, p.value);
        ReadList(rr, p.skuValues, [](BinaryReader& r3, UISkuValueRecord<T>& s) {
            r3.ReadUInt32(s.skuIndex);
            ReadValue(r3, s.value);
        });
        ReadList(rr, p.values, ReadPlain<T>);
    });
    r.ReadUInt32(list.endMarker);
}

template <typename T>
void WritePropertyList(BinaryWriter& w, const UIPropertyListRecord<T>& list) {
    w.WriteUInt32(list.marker);
    w.WriteUInt32(list.reserved1);
    w.WriteUInt32(list.reserved2);
    w.WriteUInt32(list.listMarker);
    WriteList(w, list.properties, [](BinaryWriter& ww, const UIPropertyRecord<T>& p) {
        p.name.Write(ww);
        ww.WriteUInt32(p.marker);
        ww.WriteInt32(p.reservedIndex);
        WriteValue(ww, p.value);
        WriteList(ww, p.skuValues, [](BinaryWriter& w3, const UISkuValueRecord<T>& s) {
            w3.WriteUInt32(s.skuIndex);
            WriteValue(w3, s.value);
        });
        WriteList(ww, p.values, WritePlain<T>);
    });
    w.WriteUInt32(list.endMarker);
}

template <typename T>
void ReadTrack(BinaryReader& r, UITrackRecord<T>& track) {
    r.ReadUInt32(track.tag);
    track.propertyName.Read(r);
    ReadList(r, track.keyframes, [](BinaryReader& rr, UIKeyframeRecord<T>& k) {
        rr.ReadUInt32(k.tag);
        rr.ReadUInt32(k.time);
        rr.ReadUInt32(k.interpolation);
        ReadValue(rr, k.value);
    });
    r.ReadUInt32(track.ghostInterpolation);
}

template <typename T>
void WriteTrack(BinaryWriter& w, const UITrackRecord<T>& track) {
    w.WriteUInt32(track.tag);
    track.propertyName.Write(w);
    WriteList(w, track.keyframes, [](BinaryWriter& ww, const UIKeyframeRecord<T>& k) {
        ww.WriteUInt32(k.tag);
        ww.WriteUInt32(k.time);
        ww.WriteUInt32(k.interpolation);
        WriteValue(ww, k.value);
    });
    w.WriteUInt32(track.ghostInterpolation);
}

template <typename T>
void ReadTrackList(BinaryReader& r, std::vector<UITrackRecord<T>>& list) {
    ReadList(r, list, ReadTrack<T>);
}
template <typename T>
void WriteTrackList(BinaryWriter& w, const std::vector<UITrackRecord<T>>& list) {
    WriteList(w, list, WriteTrack<T>);
}

void ReadStringList(BinaryReader& r, std::vector<BinaryString>& list) {
    ReadList(r, list, ReadPlain<BinaryString>);
}
void WriteStringList(BinaryWriter& w, const std::vector<BinaryString>& list) {
    WriteList(w, list, WritePlain<BinaryString>);
}

void ReadEvent(BinaryReader& r, UIEventRecord& e) {
    r.ReadUInt32(e.tag);
    e.name.Read(r);
    ReadList(r, e.commands, [](BinaryReader& rr, UICommandRecord& c) {
        rr.ReadUInt32(c.tag);
        c.name.Read(rr);
        ReadStringList(rr, c.parameters);
        ReadStringList(rr, c.extra);
        rr.ReadUInt32(c.endTag);
    });
    r.ReadUInt32(e.endTag);
}

void WriteEvent(BinaryWriter& w, const UIEventRecord& e) {
    w.WriteUInt32(e.tag);
    e.name.Write(w);
    WriteList(w, e.commands, [](BinaryWriter& ww, const UICommandRecord& c) {
        ww.WriteUInt32(c.tag);
        c.name.Write(ww);
        WriteStringList(ww, c.parameters);
        WriteStringList(ww, c.extra);
        ww.WriteUInt32(c.endTag);
    });
    w.WriteUInt32(e.endTag);
}

void ReadAnimation(BinaryReader& r, UIAnimationRecord& a) {
    r.ReadUInt32(a.tag);
    r.ReadUInt32(a.skuIndex);
    r.ReadUInt32(a.reserved);
    r.ReadInt32(a.loopCount);
    a.nextAnimation.Read(r);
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
    t.name.Read(r);
    ReadList(r, t.keyframes, [](BinaryReader& rr, UIEventKeyframeRecord& k) {
        rr.ReadUInt32(k.tag);
        rr.ReadUInt32(k.time);
        rr.ReadUInt32(k.reserved);
        ReadEvent(rr, k.event);
    });
    r.ReadUInt32(t.unused);
}

void WriteAnimation(BinaryWriter& w, const UIAnimationRecord& a) {
    w.WriteUInt32(a.tag);
    w.WriteUInt32(a.skuIndex);
    w.WriteUInt32(a.reserved);
    w.WriteInt32(a.loopCount);
    a.nextAnimation.Write(w);
    w.WriteUInt32(a.hasGhostFrame);
    WriteTrackList(w, a.boolTracks);
    WriteTrackList(w, a.stringTracks);
    WriteTrackList(w, a.vector3Tracks);
    WriteTrackList(w, a.vector2Tracks);
    WriteTrackList(w, a.floatTracks);
    WriteTrackList(w, a.rotationTracks);
    WriteTrackList(w, a.intTracks);
    WriteTrackList(w, a.colourTracks);
    const UIEventTrackRecord& t = a.eventTrack;
    w.WriteUInt32(t.tag);
    t.name.Write(w);
    WriteList(w, t.keyframes, [](BinaryWriter& ww, const UIEventKeyframeRecord& k) {
        ww.WriteUInt32(k.tag);
        ww.WriteUInt32(k.time);
        ww.WriteUInt32(k.reserved);
        WriteEvent(ww, k.event);
    });
    w.WriteUInt32(t.unused);
}

void ReadComponent(BinaryReader& r, UIComponentRecord& c) {
    r.ReadUInt32(c.tag);
    r.ReadUInt32(c.reserved1);
    r.ReadUInt32(c.flags);
    r.ReadUInt32(c.reserved2);
    r.ReadUInt32(c.bodyMarker);
    c.id.Read(r);
    r.ReadInt32(c.parentIndex);
    r.ReadInt32(c.typeIndex);
    r.ReadInt32(c.reservedIndex);
    c.reservedText.Read(r);
    r.ReadUInt32(c.propertiesMarker);
    ReadPropertyList(r, c.boolProperties);
    ReadPropertyList(r, c.stringProperties);
    ReadPropertyList(r, c.vector3Properties);
    ReadPropertyList(r, c.vector2Properties);
    ReadPropertyList(r, c.floatProperties);
    ReadPropertyList(r, c.rotationProperties);
    ReadPropertyList(r, c.intProperties);
    ReadPropertyList(r, c.colourProperties);
    r.ReadUInt32(c.animBlockTag);
    r.ReadUInt32(c.animListTag);
    ReadList(r, c.animations, [](BinaryReader& rr, UIAnimationSetRecord& s) {
        rr.ReadUInt32(s.tag);
        s.name.Read(rr);
        ReadList(rr, s.variants, ReadAnimation);
    });
    r.ReadUInt32(c.animBlockEndTag);
    ReadList(r, c.events, ReadEvent);
    r.ReadUInt32(c.footerMarker);
}

void WriteComponent(BinaryWriter& w, const UIComponentRecord& c) {
    w.WriteUInt32(c.tag);
    w.WriteUInt32(c.reserved1);
    w.WriteUInt32(c.flags);
    w.WriteUInt32(c.reserved2);
    w.WriteUInt32(c.bodyMarker);
    c.id.Write(w);
    w.WriteInt32(c.parentIndex);
    w.WriteInt32(c.typeIndex);
    w.WriteInt32(c.reservedIndex);
    c.reservedText.Write(w);
    w.WriteUInt32(c.propertiesMarker);
    WritePropertyList(w, c.boolProperties);
    WritePropertyList(w, c.stringProperties);
    WritePropertyList(w, c.vector3Properties);
    WritePropertyList(w, c.vector2Properties);
    WritePropertyList(w, c.floatProperties);
    WritePropertyList(w, c.rotationProperties);
    WritePropertyList(w, c.intProperties);
    WritePropertyList(w, c.colourProperties);
    w.WriteUInt32(c.animBlockTag);
    w.WriteUInt32(c.animListTag);
    WriteList(w, c.animations, [](BinaryWriter& ww, const UIAnimationSetRecord& s) {
        ww.WriteUInt32(s.tag);
        s.name.Write(ww);
        WriteList(ww, s.variants, WriteAnimation);
    });
    w.WriteUInt32(c.animBlockEndTag);
    WriteList(w, c.events, WriteEvent);
    w.WriteUInt32(c.footerMarker);
}

void FillNames(const std::vector<BinaryString>& list, std::vector<AsciiString>& names) {
    names.clear();
    names.reserve(list.size());
    for (const BinaryString& s : list) names.push_back(s.ToAsciiString());
}

}  // namespace

uint8_t ColourChannelFromFloat(float value) {
    // Out-of-range values in a damaged file must not reach an undefined
    // float-to-int conversion.
    if (!std::isfinite(value)) return 0;
    double whole = std::fmod(std::trunc(static_cast<double>(value)), 256.0);
    if (whole < 0) whole += 256.0;
    return static_cast<uint8_t>(static_cast<uint32_t>(whole));
}

// ---- UIScreenFile ------------------------------------------------------------

void UIScreenFile::Read(BinaryReader& r) {
    r.ReadUInt32(fileTag);
    r.ReadUInt32(version);
    r.ReadUInt32(reserved);
    r.ReadUInt32(bodyTag);
    versionText.Read(r);
    ReadStringList(r, skuNameList);
    ReadStringList(r, typeNameList);
    ReadStringList(r, thirdNameList);
    r.ReadUInt32(componentsTag);
    components.clear();
    const uint32_t count = ReadCount(r);
    components.reserve(count);
    for (uint32_t i = 0; i < count; ++i) {
        auto record = std::make_unique<UIComponentRecord>();
        ReadComponent(r, *record);
        components.push_back(std::move(record));
    }
    r.ReadUInt32(endTag);
    FillNames(skuNameList, skuNames);
    FillNames(typeNameList, typeNames);
    FillNames(thirdNameList, thirdNames);
}

void UIScreenFile::Write(BinaryWriter& w) const {
    w.WriteUInt32(fileTag);
    w.WriteUInt32(version);
    w.WriteUInt32(reserved);
    w.WriteUInt32(bodyTag);
    versionText.Write(w);
    WriteStringList(w, skuNameList);
    WriteStringList(w, typeNameList);
    WriteStringList(w, thirdNameList);
    w.WriteUInt32(componentsTag);
    w.WriteUInt32(static_cast<uint32_t>(components.size()));
    for (const auto& c : components) WriteComponent(w, *c);
    w.WriteUInt32(endTag);
}

AsciiString UIScreenFile::GetSkuName(uint32_t index) const {
    return index < skuNames.size() ? skuNames[index] : AsciiString();
}

}  // namespace Gantry
