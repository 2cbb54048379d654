// Definition trees to screen-file records, for the screen compiler and for
// tests that need files. The engine itself only reads screen files.
#include <algorithm>
#include <map>
#include <string>

#include "engine/ui/ComponentDefinition.h"
#include "engine/ui/definitions/UIScreenFile.h"

namespace Gantry {

namespace {

BinaryString Text(const AsciiString& text) {
    BinaryString s;
    s.Assign(text);
    return s;
}

// The ToRecord overloads let the templates below convert a value without knowing its type. The
// target is a non-const reference and must match exactly, so a bool cannot slip into the int or
// float overload.
void ToRecord(bool from, uint32_t& to) {
    to = from ? 1u : 0u;
}
void ToRecord(const AsciiString& from, BinaryString& to) {
    to = Text(from);
}
void ToRecord(const Vector3& from, UIVector3Record& to) {
    to = {from.x, from.y, from.z};
}
// Shares the vector's record type: only the list a rotation is put in tells it from a vector on
// reading.
void ToRecord(const Rotation& from, UIVector3Record& to) {
    to = {from.x, from.y, from.z};
}
void ToRecord(const Vector2& from, UIVector2Record& to) {
    to = {from.x, from.y};
}
void ToRecord(float from, float& to) {
    to = from;
}
void ToRecord(int32_t from, int32_t& to) {
    to = from;
}
// Channels are cast, not scaled: 128 is stored as 128.0.
void ToRecord(const Colour& from, UIColourRecord& to) {
    to = {static_cast<float>(from.r), static_cast<float>(from.g), static_cast<float>(from.b),
          static_cast<float>(from.a)};
}

// Index of a name in a list, appended when new.
class NameList {
public:
    explicit NameList(RecordList<BinaryString>& list) : list_(list) {}
    // The names A, B, A give 0, 1, 0 and leave two entries in the list. Names differing only in
    // case are separate entries.
    uint32_t IndexOf(const AsciiString& name) {
        std::string key(name.CStr(), name.Length());
        auto it = index_.find(key);
        if (it != index_.end()) return it->second;
        // Taken before the append, so it is the position the name is about to get.
        const auto index = static_cast<uint32_t>(list_.size());
        list_.push_back(Text(name));
        index_.emplace(std::move(key), index);
        return index;
    }

private:
    RecordList<BinaryString>& list_;
    // Mirrors list_ from empty, so the list must start empty and grow only through IndexOf.
    std::map<std::string, uint32_t> index_;
};

struct Builder {
    UIScreenFile& file;
    NameList skus;
    NameList types;

    // Writes the node's properties of type T, one call per type. A property left with no SKU
    // values is still written, and CopyProperty skips it on reading.
    template <typename T, typename R>
    void Properties(const ComponentDefinition& node, UIPropertyListRecord<R>& list) {
        for (const PropertyEntry& entry : node.properties) {
            // This check is what makes the cast below valid.
            if (entry.holder->GetTypeNumber() != PropertyTraits<T>::kType) continue;
            const auto& holder = static_cast<const SkuValueHolder<T>&>(*entry.holder);
            // Points at values inside the holder, which must not change until the record is
            // filled.
            std::vector<std::pair<std::string, const T*>> values;
            holder.ForEachValue([&values](const SkuEntry* sku, const T& value) {
                if (sku) values.emplace_back(std::string(sku->name.CStr(), sku->name.Length()), &value);
            });
            // Sorting by SKU name makes the output independent of the order the holder visits its
            // values. It also fixes which new SKU is numbered first: values visited as b, a are
            // written as a, b.
            std::sort(values.begin(), values.end(),
                      [](const auto& a, const auto& b) { return a.first < b.first; });
            UIPropertyRecord<R> record;
            record.name = Text(entry.name);
            for (const auto& [sku, value] : values) {
                UISkuValueRecord<R> v;
                v.skuIndex = skus.IndexOf(AsciiString(sku.c_str()));
                ToRecord(*value, v.value);
                record.skuValues.push_back(std::move(v));
            }
            // The plain value repeats that of the first SKU by name; CopyProperty reads only the
            // SKU values.
            if (!record.skuValues.empty()) record.value = record.skuValues.front().value;
            list.properties.push_back(std::move(record));
        }
    }

    // Tracks and keyframes keep the definition's order. A track without keyframes is written too,
    // but ReadTracksOf makes no track from it.
    template <typename T, typename R>
    void Tracks(const UIAnimationDefinition& definition, RecordList<UITrackRecord<R>>& out) {
        for (const UIAnimationTrackDefinition<T>& track : definition.GetTracks<T>()) {
            UITrackRecord<R> record;
            record.propertyName = Text(track.propertyName);
            record.ghostInterpolation = track.ghostInterpolation;
            for (const UIKeyframeDefinition<T>& k : track.keyframes) {
                UIKeyframeRecord<R> frame;
                frame.time = k.timeMs;
                frame.interpolation = k.interpolation;
                ToRecord(k.value, frame.value);
                record.keyframes.push_back(std::move(frame));
            }
            out.push_back(std::move(record));
        }
    }

    static void Commands(const EventCommandList& commands, RecordList<UICommandRecord>& out) {
        for (const EventCommand& c : commands) {
            UICommandRecord record;
            record.name = Text(c.name);
            for (const AsciiString& p : c.parameters) record.parameters.push_back(Text(p));
            out.push_back(std::move(record));
        }
    }

    void Animation(const UIAnimationDefinition& d, UIAnimationRecord& a) {
        // The SKU name is taken as it stands, even when empty; ScreenLookup resolves an empty name
        // to null, so such a variant is dropped on reading.
        a.skuIndex = skus.IndexOf(d.skuName);
        a.loopCount = d.loopCount;
        a.nextAnimation = Text(d.nextAnimation);
        a.hasGhostFrame = d.hasGhostFrame;
        Tracks<bool>(d, a.boolTracks);
        Tracks<AsciiString>(d, a.stringTracks);
        Tracks<Vector3>(d, a.vector3Tracks);
        Tracks<Vector2>(d, a.vector2Tracks);
        Tracks<float>(d, a.floatTracks);
        Tracks<Rotation>(d, a.rotationTracks);
        Tracks<int32_t>(d, a.intTracks);
        Tracks<Colour>(d, a.colourTracks);
        for (const UIEventKeyframeDefinition& e : d.eventKeyframes) {
            UIEventKeyframeRecord record;
            record.time = e.timeMs;
            // Only the commands are filled in: ReadEventKeyframesInto reads the event's name and
            // discards it.
            Commands(e.commands, record.event.commands);
            a.eventTrack.keyframes.push_back(std::move(record));
        }
    }

    // Writes the node, then its children depth first, so a parent always comes before its
    // children, the order LinkNodes handles without walking chains. A root with children A and B,
    // where A has a child C, gives root 0, A 1, C 2, B 3, with parents -1, 0, 1, 0.
    void Component(const ComponentDefinition& node, int32_t parentIndex) {
        auto record = std::make_unique<UIComponentRecord>();
        record->flags = node.instanceFlag;
        record->id = Text(node.id);
        record->parentIndex = parentIndex;
        // ReadFields takes -1 as no type, so an empty name needs no entry in the type list.
        record->typeIndex = node.typeName.IsEmpty() ? -1 : static_cast<int32_t>(types.IndexOf(node.typeName));
        Properties<bool>(node, record->boolProperties);
        Properties<AsciiString>(node, record->stringProperties);
        Properties<Vector3>(node, record->vector3Properties);
        Properties<Vector2>(node, record->vector2Properties);
        Properties<float>(node, record->floatProperties);
        Properties<Rotation>(node, record->rotationProperties);
        Properties<int32_t>(node, record->intProperties);
        Properties<Colour>(node, record->colourProperties);
        for (const auto& [name, variants] : node.animations) {
            UIAnimationSetRecord set;
            set.name = Text(name);
            for (const UIAnimationDefinition& d : variants) {
                // Made in the list and filled there; the reference is done with before the next
                // variant can move it.
                set.variants.emplace_back();
                Animation(d, set.variants.back());
            }
            record->animations.push_back(std::move(set));
        }
        for (const auto& [name, commands] : node.events) {
            UIEventRecord event;
            event.name = Text(name);
            Commands(commands, event.commands);
            record->events.push_back(std::move(event));
        }
        // Kept in a local because the recursion below grows the list, while every child needs this
        // same index.
        const auto index = static_cast<int32_t>(file.components.size());
        file.components.push_back(std::move(record));
        for (const auto& child : node.children) Component(*child, index);
    }
};

}  // namespace

void BuildScreenFile(const ComponentDefinition& root, UIScreenFile& file) {
    // Must come before the builder is made: its name lists hold references into this file and
    // expect them empty. Only the record lists of names are filled here; skuNames and typeNames,
    // which ScreenLookup uses, are filled by ReadHeader when a file is read.
    file = UIScreenFile();
    file.versionText = Text(root.version);
    Builder builder{file, NameList(file.skuNameList), NameList(file.typeNameList)};
    builder.Component(root, -1);
}

}  // namespace Gantry
