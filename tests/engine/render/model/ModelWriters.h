// Test-side writers of model files: ".binmodel" chunks and object-tree nodes.
#pragma once

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

namespace ModelTest {

// Little-endian values appended to a byte array; calls chain on the derived writer.
template <typename Derived>
class ByteWriterBase {
public:
    Derived& U32(uint32_t v) { return Raw(&v, 4); }
    Derived& U16(uint16_t v) { return Raw(&v, 2); }
    Derived& U8(uint8_t v) { return Raw(&v, 1); }
    Derived& F(float v) { return Raw(&v, 4); }
    Derived& Fs(std::initializer_list<float> values) {
        for (float v : values) F(v);
        return Self();
    }
    Derived& Raw(const void* p, size_t n) {
        const auto* b = static_cast<const uint8_t*>(p);
        bytes.insert(bytes.end(), b, b + n);
        return Self();
    }
    Derived& Append(const std::vector<uint8_t>& more) { return Raw(more.data(), more.size()); }
    // A u16 length and the characters (object-tree texts).
    Derived& S16(const std::string& text) {
        U16(uint16_t(text.size()));
        return Raw(text.data(), text.size());
    }
    std::vector<uint8_t> bytes;

private:
    Derived& Self() { return static_cast<Derived&>(*this); }
};

class ByteWriter : public ByteWriterBase<ByteWriter> {};

// ".binmodel": keys and strings are a u32 length, the text and a NUL.
class BinModelWriter : public ByteWriterBase<BinModelWriter> {
public:
    BinModelWriter& Key(const std::string& name) {
        Text(name);
        return *this;
    }
    BinModelWriter& Str(const std::string& text) {
        Text(text);
        return *this;
    }
    BinModelWriter& Header(float version = 1.0f) {
        Key("CorvaleMesh");
        Key("Version");
        F(version);
        return *this;
    }
    // One triangle over three vertices with the given colour.
    BinModelWriter& Triangle(float colour = 1.0f) {
        Key("faces");
        Fs({1, 0, 1, 2, 0});
        Key("verts");
        Fs({3, 0});
        for (int v = 0; v < 3; ++v) Fs({float(v), 0, 0, 0, 0, 1, 0, 0.25f, colour, colour, colour, 1});
        return *this;
    }
    // The four bytes at the end that the reader never takes as a key.
    BinModelWriter& End() {
        U32(0xFFFFFFFFu);
        return *this;
    }

private:
    void Text(const std::string& s) {
        U32(uint32_t(s.size()));
        Raw(s.data(), s.size());
        U8(0);
    }
};

// One object-tree node: ignored word, child count, children each after its
// length word, then K ignored words, then the data length and the data.
inline std::vector<uint8_t> TreeNode(const std::vector<uint8_t>& data,
                                     const std::vector<std::vector<uint8_t>>& children = {}) {
    ByteWriter w;
    w.U32(0).U32(uint32_t(children.size()));
    for (const auto& child : children) {
        w.U32(uint32_t(child.size()));
        w.Append(child);
    }
    w.U32(0);  // K
    w.U32(uint32_t(data.size()));
    w.Append(data);
    return w.bytes;
}

}  // namespace ModelTest
