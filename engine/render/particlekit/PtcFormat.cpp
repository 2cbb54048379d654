/*
 * Turns the bytes of an effects file into images and emitters, and back. ReadPtc pulls fields
 * through a cursor that refuses to step past the end, and holds lengths and counts against the
 * bytes left before sizing memory by them. WritePtc appends the same fields in the same order to a
 * growing buffer, with no checks of its own. The two must change together, and a new layout also
 * changes the minimum record sizes.
 */
#include "engine/render/particlekit/PtcFormat.h"

#include <cmath>
#include <cstring>

namespace Gantry {

namespace {

constexpr char kMagic[4] = {'G', 'P', 'T', 'C'};
// The smallest emitter record: two empty texts and the fixed fields.
constexpr size_t kMinEmitterBytes = 2 + 2 + 4 + 4 * 3 + 4 + 4 * 7 + 8 + 4;
constexpr size_t kMinImageBytes = 2 + 4;

class Reader {
public:
    Reader(const uint8_t* data, size_t size) : data_(data), size_(size) {}
    // pos_ never passes size_, so the subtraction cannot wrap.
    size_t Left() const { return size_ - pos_; }
    bool Bytes(void* out, size_t n) {
        if (n > Left()) return false;
        std::memcpy(out, data_ + pos_, n);
        pos_ += n;
        return true;
    }
    bool U16(uint16_t* v) { return Bytes(v, 2); }
    bool U32(uint32_t* v) { return Bytes(v, 4); }
    // Infinities and NaN count as a failed read, which lets the range tests in ReadPtc rely on
    // plain comparisons.
    bool F(float* v) { return Bytes(v, 4) && std::isfinite(*v); }
    bool Text(std::string* out) {
        uint16_t n;
        if (!U16(&n) || n > Left()) return false;
        out->assign(reinterpret_cast<const char*>(data_ + pos_), n);
        pos_ += n;
        return true;
    }

private:
    const uint8_t* data_;
    size_t size_;
    size_t pos_ = 0;
};

class Writer {
public:
    void Bytes(const void* p, size_t n) {
        const auto* b = static_cast<const uint8_t*>(p);
        out.insert(out.end(), b, b + n);
    }
    void U16(uint16_t v) { Bytes(&v, 2); }
    void U32(uint32_t v) { Bytes(&v, 4); }
    void F(float v) { Bytes(&v, 4); }
    void Text(const std::string& s) {
        U16(uint16_t(s.size()));
        Bytes(s.data(), s.size());
    }
    std::vector<uint8_t> out;
};

bool FailPtc(std::string* error, const char* why) {
    if (error != nullptr) *error = why;
    return false;
}

}  // namespace

bool ReadPtc(const uint8_t* data, size_t size, PtcFile* out, std::string* error) {
    Reader r(data, size);
    char magic[4];
    uint16_t version = 0, reserved = 0;
    if (!r.Bytes(magic, 4) || std::memcmp(magic, kMagic, 4) != 0) return FailPtc(error, "not a GPTC file");
    if (!r.U16(&version) || !r.U16(&reserved) || version != kPtcVersion)
        return FailPtc(error, "unsupported version");
    // Filled locally and moved out at the end, so a failed read leaves *out as it was.
    PtcFile file;
    uint32_t count = 0;
    if (!r.U32(&count) || count > r.Left() / kMinImageBytes)
        return FailPtc(error, "image count larger than the file");
    file.images.resize(count);
    for (PtcImage& image : file.images) {
        if (!r.Text(&image.name) || !r.U16(&image.width) || !r.U16(&image.height))
            return FailPtc(error, "truncated image");
        if (image.width == 0 || image.height == 0 || image.width > kPtcMaxImageSide ||
            image.height > kPtcMaxImageSide)
            return FailPtc(error, "image size out of range");
        // At most 1024 x 1024 x 4 = 4194304 bytes, given the side limits just tested.
        const size_t bytes = size_t(image.width) * image.height * 4;
        if (bytes > r.Left()) return FailPtc(error, "image pixels past the end");
        image.rgba.resize(bytes);
        r.Bytes(image.rgba.data(), bytes);
    }
    // An emitter takes at least 64 bytes, so 130 bytes left allow 2 and refuse 3. Dividing the
    // bytes left, rather than multiplying the count, cannot overflow.
    if (!r.U32(&count) || count > r.Left() / kMinEmitterBytes)
        return FailPtc(error, "emitter count larger than the file");
    file.emitters.resize(count);
    for (PtcEmitter& e : file.emitters) {
        uint8_t tail[4];
        // The chain follows the file's field order and stops at the first field that fails.
        const bool ok = r.Text(&e.folder) && r.Text(&e.name) && r.U32(&e.image) && r.F(&e.rate) &&
                        r.F(&e.lifetime) && r.F(&e.duration) && r.U32(&e.maxParticles) && r.F(&e.speedMin) &&
                        r.F(&e.speedMax) && r.F(&e.direction) && r.F(&e.spread) && r.F(&e.gravity) &&
                        r.F(&e.sizeStart) && r.F(&e.sizeEnd) && r.Bytes(e.colourStart, 4) &&
                        r.Bytes(e.colourEnd, 4) && r.Bytes(tail, 4);
        if (!ok) return FailPtc(error, "truncated or non-finite emitter");
        e.additive = tail[0] != 0;
        if (e.name.empty()) return FailPtc(error, "emitter without a name");
        // Images come before emitters in the file, so the index can be tested here. A file without
        // images can hold no emitters.
        if (e.image >= file.images.size()) return FailPtc(error, "emitter image out of range");
        if (e.maxParticles > kPtcMaxParticles || e.rate < 0 || e.lifetime <= 0 || e.duration < 0)
            return FailPtc(error, "emitter values out of range");
    }
    *out = std::move(file);
    return true;
}

// ReadPtc works out the pixel length from the sides, so each rgba must hold exactly width x height
// x 4 bytes for the fields after it to line up.
std::vector<uint8_t> WritePtc(const PtcFile& file) {
    Writer w;
    w.Bytes(kMagic, 4);
    w.U16(kPtcVersion);
    w.U16(0);
    w.U32(uint32_t(file.images.size()));
    for (const PtcImage& image : file.images) {
        w.Text(image.name);
        w.U16(image.width);
        w.U16(image.height);
        w.Bytes(image.rgba.data(), image.rgba.size());
    }
    w.U32(uint32_t(file.emitters.size()));
    for (const PtcEmitter& e : file.emitters) {
        w.Text(e.folder);
        w.Text(e.name);
        w.U32(e.image);
        for (float f : {e.rate, e.lifetime, e.duration}) w.F(f);
        w.U32(e.maxParticles);
        for (float f : {e.speedMin, e.speedMax, e.direction, e.spread, e.gravity, e.sizeStart, e.sizeEnd})
            w.F(f);
        w.Bytes(e.colourStart, 4);
        w.Bytes(e.colourEnd, 4);
        const uint8_t tail[4] = {uint8_t(e.additive ? 1 : 0), 0, 0, 0};
        w.Bytes(tail, 4);
    }
    // out is a member, not a local, so without the move the return would copy the buffer.
    return std::move(w.out);
}

}  // namespace Gantry
