// Records back to bytes, in the order the reader takes them: the screen
// compiler's side of the format.
#include "engine/ui/definitions/UIScreenFile.h"

#include "engine/core/io/BinaryStream.h"

namespace Gantry {

namespace {

// One overload for each value type a property or keyframe can hold, so the templates below serve
// every type list with the same code. The argument's type picks the overload: bools travel as
// uint32_t and take this one. The overloads must stay above the templates, because a call in a
// template would not find one declared later in this unnamed namespace.
void WriteValue(BinaryWriter& w, uint32_t v) {
    w.WriteUInt32(v);
}
void WriteValue(BinaryWriter& w, int32_t v) {
    w.WriteInt32(v);
}
void WriteValue(BinaryWriter& w, float v) {
    w.WriteFloat(v);
}
// The size goes first, then the stored bytes with their terminator: an assigned "OK" takes 4 + 3
// bytes, an empty text just the zero size.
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

// The count is taken from the list itself, so it matches the items that follow; an empty list is a
// lone zero count.
template <typename T, typename F>
void WriteList(BinaryWriter& w, const RecordList<T>& list, F writeItem) {
    w.WriteUInt32(static_cast<uint32_t>(list.size()));
    for (const T& item : list) writeItem(w, item);
}

// Gives WriteList one function to take per type: the bare name WriteValue is an overload set, from
// which F cannot be deduced.
template <typename T>
void WritePlain(BinaryWriter& w, const T& v) {
    WriteValue(w, v);
}

// Markers and counts are written even without properties, so an empty list still takes 24 bytes:
// four words, a zero count and the end marker.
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
        // Both lists follow the value even when empty. A float property with one SKU value and no
        // further values takes 28 bytes after its name.
        WriteList(ww, p.skuValues, [](BinaryWriter& w3, const UISkuValueRecord<T>& s) {
            w3.WriteUInt32(s.skuIndex);
            WriteValue(w3, s.value);
        });
        WriteList(ww, p.values, WritePlain<T>);
    });
    w.WriteUInt32(list.endMarker);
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
    // Comes after the keyframes, although the struct declares it before them. With no lengths in
    // the format, writing it earlier would make a reader take it for the keyframe count.
    w.WriteUInt32(track.ghostInterpolation);
}

template <typename T>
void WriteTrackList(BinaryWriter& w, const RecordList<UITrackRecord<T>>& list) {
    WriteList(w, list, WriteTrack<T>);
}

void WriteStringList(BinaryWriter& w, const RecordList<BinaryString>& list) {
    WriteList(w, list, WritePlain<BinaryString>);
}

// Shared by a component's event list and the keyframes of an animation's event track.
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

void WriteAnimation(BinaryWriter& w, const UIAnimationRecord& a) {
    w.WriteUInt32(a.tag);
    w.WriteUInt32(a.skuIndex);
    w.WriteUInt32(a.reserved);
    w.WriteInt32(a.loopCount);
    a.nextAnimation.Write(w);
    w.WriteUInt32(a.hasGhostFrame);
    // The file stores no type per list, only its position, so this order is part of the format.
    // Vector3 and rotation tracks share a record type: swapping them would still compile.
    WriteTrackList(w, a.boolTracks);
    WriteTrackList(w, a.stringTracks);
    WriteTrackList(w, a.vector3Tracks);
    WriteTrackList(w, a.vector2Tracks);
    WriteTrackList(w, a.floatTracks);
    WriteTrackList(w, a.rotationTracks);
    WriteTrackList(w, a.intTracks);
    WriteTrackList(w, a.colourTracks);
    // A single record, not a list: it has no count before it and is written even without
    // keyframes.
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
    // As with tracks, position alone tells the eight lists apart, and all are written, empty or
    // not.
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

}  // namespace

void UIScreenFile::Write(BinaryWriter& w) const {
    // Tags and version come from the fields, not the constants, so a changed value is written as
    // it stands.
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
    // The components are held by pointer, so WriteList does not fit here; each pointer must be
    // non-null. Their order must be kept, since parentIndex refers to it.
    for (const auto& c : components) WriteComponent(w, *c);
    w.WriteUInt32(endTag);
}

}  // namespace Gantry
