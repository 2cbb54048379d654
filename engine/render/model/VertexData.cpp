/*
 * Holds index and vertex arrays and copies them out whole. IndexData and PackedVertexData own
 * their bytes and pad short input with zeros, so that CopyTo stays inside the array. VertexData
 * keeps a raw pointer that it may or may not own, and raises an event when its data or format is
 * set. The destination given to CopyTo must have room for the full size.
 */
#include "engine/render/model/VertexData.h"

#include <cstring>
#include <utility>

namespace Gantry {

IndexData::IndexData(std::vector<uint8_t> indices, int32_t count, int32_t indexSize, int32_t primitiveType)
    : indices_(std::move(indices)), count_(count), indexSize_(indexSize), primitiveType_(primitiveType) {
    // Never hand out more indices than the array holds.
    const size_t needed = size_t(count_ < 0 ? 0 : count_) * size_t(indexSize_ < 0 ? 0 : indexSize_);
    // Six 2-byte indices need 12 bytes; if 10 are given, the last index becomes 0.
    if (indices_.size() < needed) indices_.resize(needed, 0);
}

void IndexData::CopyTo(void* destination) const {
    if (count_ > 0 && indexSize_ > 0)
        std::memcpy(destination, indices_.data(), size_t(count_) * size_t(indexSize_));
}

int32_t GetPackedVertexSize(const VertexFormat& format) {
    int32_t size = 0;
    for (const VertexElement& element : format) size += element.GetByteSize();
    return size;
}

VertexData::VertexData(const VertexFormat& format, uint8_t* data, bool owns, int32_t count, uint8_t flag,
                       bool interleaved)
    : format_(format), interleaved_(interleaved) {
    SetData(data, owns, count, flag);
}

VertexData::~VertexData() {
    FreeData();
}

void VertexData::FreeData() {
    // An owned array must come from new[].
    if (ownsData_) delete[] data_;
    data_ = nullptr;
    ownsData_ = false;
}

void VertexData::SetData(uint8_t* data, bool owns, int32_t count, uint8_t flag) {
    // Passing the current pointer again changes the count or ownership without freeing the array.
    // The event comes last, so handlers see the new state.
    if (data != data_) FreeData();
    data_ = data;
    ownsData_ = owns;
    count_ = count;
    flag_ = flag;
    DataChangedEvent.Raise(this);
}

void VertexData::SetFormat(const VertexFormat& format) {
    format_ = format;
    FormatChangedEvent.Raise(this);
}

void VertexData::CopyTo(void* destination) const {
    const size_t size = GetByteSize();
    if (size > 0 && data_ != nullptr) std::memcpy(destination, data_, size);
}

PackedVertexData::PackedVertexData(std::vector<uint8_t> data, int32_t count, const VertexFormat& format,
                                   int32_t stride)
    : data_(std::move(data)), count_(count), format_(format), stride_(stride) {
    if (data_.size() < GetByteSize()) data_.resize(GetByteSize(), 0);
}

void PackedVertexData::CopyTo(void* destination) const {
    // An empty vector may give a null pointer, which memcpy must not get even for 0 bytes.
    if (!data_.empty()) std::memcpy(destination, data_.data(), GetByteSize());
}

}  // namespace Gantry
