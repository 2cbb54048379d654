/*
 * Loads compiled string files into memory and finds texts by key. A load copies the payload into
 * one heap block, checks every entry against it, and builds entries that point straight into that
 * block; only then is the table's id checked or bound and the block moved into the table. A lookup
 * goes from the key by binary search to an entry, and from its text index to a text of the loaded
 * language. Keys and texts are replaced separately, so a new language can be loaded over the same
 * keys. Entry pointers handed out last until the next load of their kind or Clear.
 */
#include "engine/core/text/StringTable.h"

#include <cstring>

#include "engine/core/Debug.h"
#include "engine/core/Warning.h"
#include "engine/core/io/FileSystem.h"
#include "engine/core/text/ArabicShaping.h"
#include "engine/core/text/Unicode.h"

namespace Gantry {

namespace {

// The bytes are widened before the shifts, since a promoted int could not hold a top byte of 0x80
// or more shifted by 24. Bytes 01 02 00 00 give 513 on any host.
uint32_t ReadLE32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
           static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}

bool IsAllZero(const uint8_t* p, size_t n) {
    for (size_t i = 0; i < n; ++i)
        if (p[i] != 0) return false;
    return true;
}

// Shared by every table in the process, and read when a language is loaded; changing it does not
// reshape texts already held.
StringTable::TextShaper g_textShaper = nullptr;

}  // namespace

void StringTable::SetTextShaper(TextShaper shaper) {
    g_textShaper = shaper;
}

// Replaces the entry's text with a shaped copy and recomputes both counts, as shaping can change
// them. On false the entry still points at its unshaped text in the language block, which is why
// the loader can ignore the result.
bool StringTable::ShapeText(TextEntry& entry) {
    std::string shaped;
    if (g_textShaper != nullptr)
        shaped = g_textShaper(entry.text);
    else if (!ArabicTextShaper::GetInstance().ShapeText(entry.text, shaped))
        return false;
    auto copy = std::make_unique<char[]>(shaped.size() + 1);
    std::memcpy(copy.get(), shaped.c_str(), shaped.size() + 1);
    entry.text = copy.get();
    entry.codePointCount = Utf8Text(copy.get()).CodePointCount();
    entry.byteLength = static_cast<uint32_t>(std::strlen(copy.get()) + 1);
    // The vector owns the characters from here on. When it grows it moves the pointers and not the
    // arrays, so entry.text stays valid.
    shapedTexts_.push_back(std::move(copy));
    return true;
}

StringTable::StringTable() = default;
StringTable::~StringTable() = default;

void StringTable::Clear() {
    // Zeroing the id unbinds the table, so the next accepted file may belong to any table. The
    // shaping switch and the last error are kept.
    std::memset(id_, 0, sizeof id_);
    keys_.clear();
    keyBlock_.reset();
    texts_.clear();
    textBlock_.reset();
    shapedTexts_.clear();
}

// Always returns false, so that a loader can record, print and return a refusal in one statement.
bool StringTable::Fail(const char* origin, const std::string& why) {
    lastError_ = std::string("string table '") + (origin ? origin : "?") + "': " + why;
    WarningPrint("%s\n", lastError_.c_str());
    return false;
}

// Binds an unbound table to the file's id, or requires the ids to match. As it can change id_, the
// loaders call it after all other checks; a file refused earlier then leaves no binding behind.
bool StringTable::CheckHeader(const FileHeader& header) {
    if (header.version != kVersion) return false;
    if (std::memcmp(header.id, id_, kIdSize) == 0) return true;
    if (!IsAllZero(id_, kIdSize)) return false;
    std::memcpy(id_, header.id, kIdSize);
    return true;
}

bool StringTable::ReadFileHeader(const uint8_t* data, size_t size, const char* origin, FileHeader& header,
                                 const uint8_t*& payload, uint32_t& payloadSize) {
    // The extra 4 bytes are the entry count that opens the payload. This check also keeps the
    // later `size - kFileHeaderSize` from wrapping.
    if (data == nullptr || size < kFileHeaderSize + 4)
        return Fail(origin, "file of " + std::to_string(size) + " bytes is shorter than its header");
    header.version = ReadLE32(data);
    std::memcpy(header.id, data + 4, kIdSize);
    header.payloadSize = ReadLE32(data + 68);
    if (header.version != kVersion)
        return Fail(origin, "version " + std::to_string(header.version) + " is not 1");
    // Compares without binding, to give a message that names both ids before the entries are read.
    if (!IsAllZero(id_, kIdSize) && std::memcmp(header.id, id_, kIdSize) != 0)
        return Fail(origin, "belongs to another table (id '" +
                                std::string(reinterpret_cast<const char*>(header.id),
                                            strnlen(reinterpret_cast<const char*>(header.id), kIdSize)) +
                                "', table is '" + GetId() + "')");
    if (header.payloadSize < 4)
        return Fail(origin,
                    "payload size " + std::to_string(header.payloadSize) + " has no room for its count");
    if (header.payloadSize > size - kFileHeaderSize)
        return Fail(origin, "payload of " + std::to_string(header.payloadSize) +
                                " bytes runs past the end of the " + std::to_string(size) + "-byte file");
    payload = data + kFileHeaderSize;
    payloadSize = header.payloadSize;
    return true;
}

bool StringTable::ReadPayload(const void* data, size_t size, const char* origin, uint32_t entrySize,
                              const char* entryNoun, Payload& out) {
    const uint8_t* payload = nullptr;
    uint32_t payloadSize = 0;
    if (!ReadFileHeader(static_cast<const uint8_t*>(data), size, origin, out.header, payload, payloadSize))
        return false;

    out.count = ReadLE32(payload);
    uint32_t blockSize = payloadSize - 4;
    // The product is taken in 64 bits because 107374183 entries of 40 bytes would wrap to 24 in 32
    // bits and pass. Once it fits the block, the 32-bit offset below is exact. A 104-byte payload
    // with 2 keys has a 100-byte block, 80 bytes of entries and a 20-byte area.
    if (static_cast<uint64_t>(out.count) * entrySize > blockSize)
        return Fail(origin, std::to_string(out.count) + " " + entryNoun + " do not fit in a payload of " +
                                std::to_string(payloadSize) + " bytes");
    uint32_t areaOffset = out.count * entrySize;
    out.areaSize = blockSize - areaOffset;

    out.block = std::make_unique<uint8_t[]>(blockSize ? blockSize : 1);
    // The copy frees the table from the caller's buffer, which in the path-based loaders goes away
    // with the File.
    std::memcpy(out.block.get(), payload + 4, blockSize);
    out.area = reinterpret_cast<const char*>(out.block.get() + areaOffset);
    return true;
}

bool StringTable::LoadHeaderData(const void* data, size_t size, const char* origin) {
    Payload payload;
    if (!ReadPayload(data, size, origin, kKeyEntrySize, "keys", payload)) return false;
    const char* area = payload.area;
    const uint32_t areaSize = payload.areaSize;
    // With the area's last byte a NUL, any offset inside it starts a terminated text.
    if (payload.count > 0 && (areaSize == 0 || area[areaSize - 1] != '\0'))
        return Fail(origin, "string area is empty or not terminated");

    std::vector<KeyEntry> keys(payload.count);
    for (uint32_t i = 0; i < payload.count; ++i) {
        const uint8_t* e = payload.block.get() + i * kKeyEntrySize;
        uint32_t keyOffset = ReadLE32(e);
        uint32_t keyLength = ReadLE32(e + 8);
        uint32_t second = ReadLE32(e + 12);
        uint32_t third = ReadLE32(e + 24);
        // The offset is tested first so that the subtraction cannot wrap. The length test is
        // strict to leave room for the NUL: in a 10-byte area a key at offset 6 may have 3
        // characters, ending at byte 9, but not 4.
        if (keyOffset >= areaSize || keyLength >= areaSize - keyOffset || area[keyOffset + keyLength] != '\0')
            return Fail(origin, "key " + std::to_string(i) + " lies outside the string area");
        if (second >= areaSize || third >= areaSize)
            return Fail(origin, "entry " + std::to_string(i) + " points outside the string area");
        KeyEntry& k = keys[i];
        k.key = area + keyOffset;
        k.reserved1 = ReadLE32(e + 4);
        k.keyLength = keyLength;
        k.secondText = area + second;
        k.reserved2[0] = ReadLE32(e + 16);
        k.reserved2[1] = ReadLE32(e + 20);
        k.thirdText = area + third;
        k.reserved3[0] = ReadLE32(e + 28);
        k.reserved3[1] = ReadLE32(e + 32);
        // Not checked here, because the texts come from a separate file and may be replaced later;
        // GetText checks it on each use.
        k.textIndex = ReadLE32(e + 36);
    }

    if (!CheckHeader(payload.header)) return Fail(origin, "refused by the table");
    // Moving the block keeps its heap address, so the pointers already stored in the entries
    // remain valid.
    keyBlock_ = std::move(payload.block);
    keys_ = std::move(keys);
    return true;
}

bool StringTable::LoadLanguageData(const void* data, size_t size, const char* origin) {
    Payload payload;
    if (!ReadPayload(data, size, origin, kTextEntrySize, "texts", payload)) return false;
    const char* area = payload.area;
    const uint32_t areaSize = payload.areaSize;

    std::vector<TextEntry> texts(payload.count);
    for (uint32_t i = 0; i < payload.count; ++i) {
        const uint8_t* e = payload.block.get() + i * kTextEntrySize;
        uint32_t offset = ReadLE32(e);
        uint32_t codePoints = ReadLE32(e + 4);
        uint32_t byteLength = ReadLE32(e + 8);
        if (offset >= areaSize || byteLength == 0 || byteLength > areaSize - offset ||
            area[offset + byteLength - 1] != '\0')
            return Fail(origin, "text " + std::to_string(i) + " lies outside the string area");
        // A character takes at least one byte and byteLength includes the NUL, so 6 bytes hold at
        // most 5 characters.
        if (codePoints >= byteLength)
            return Fail(origin, "text " + std::to_string(i) + " claims more characters than bytes");
        texts[i] = TextEntry{area + offset, codePoints, byteLength};
    }

    if (!CheckHeader(payload.header)) return Fail(origin, "refused by the table");
    textBlock_ = std::move(payload.block);
    texts_ = std::move(texts);
    // The previous language's shaped copies can go now that texts_ no longer holds entries
    // pointing at them.
    shapedTexts_.clear();
    if (shape_)
        for (TextEntry& t : texts_) ShapeText(t);
    return true;
}

bool StringTable::LoadHeader(const char* path) {
    File file(path);
    return file.ReadAll() ? LoadHeaderData(file.GetData(), file.GetSize(), path)
                          : Fail(path, "cannot be read");
}

bool StringTable::LoadLanguage(const char* path) {
    File file(path);
    return file.ReadAll() ? LoadLanguageData(file.GetData(), file.GetSize(), path)
                          : Fail(path, "cannot be read");
}

bool StringTable::Load(const char* folder, const char* name, const char* language,
                       const char* fallbackLanguage) {
    Clear();
    std::string base = std::string(folder) + "/" + name;
    if (!LoadHeader((base + "_header.str").c_str())) return false;
    // A language file that is refused leads to the fallback just as a missing one does, and its
    // error stays in lastError_ even if the fallback then loads. When both fail the keys remain,
    // and Lookup answers with "*" and the key.
    if (LoadLanguage((base + "_" + language + ".str").c_str())) return true;
    if (fallbackLanguage == nullptr || std::strcmp(fallbackLanguage, language) == 0) return false;
    return LoadLanguage((base + "_" + fallbackLanguage + ".str").c_str());
}

// Binary search over the half-open range [lo, hi). It needs keys sorted by unsigned byte value, an
// order the loader does not check, and it is case-sensitive.
const StringTable::KeyEntry* StringTable::Find(const char* key) const {
    if (key == nullptr) return nullptr;
    size_t length = std::strlen(key);
    size_t lo = 0, hi = keys_.size();
    while (lo != hi) {
        size_t mid = lo + (hi - lo) / 2;
        const KeyEntry& e = keys_[mid];
        // Comparing one byte past the shorter length brings in its NUL, which settles prefixes:
        // "AB" against "ABC" compares 3 bytes and sorts first by NUL < 'C'. A result of 0
        // therefore means equal lengths too.
        size_t n = (length < e.keyLength ? length : e.keyLength) + 1;
        int c = std::memcmp(key, e.key, n);
        if (c < 0)
            hi = mid;
        else if (c == 0)
            return &e;
        else
            lo = mid + 1;
    }
    return nullptr;
}

const StringTable::TextEntry* StringTable::GetText(const KeyEntry* entry) const {
    if (entry == nullptr || entry->textIndex >= texts_.size()) return nullptr;
    return &texts_[entry->textIndex];
}

std::string StringTable::Lookup(const char* key) const {
    const TextEntry* text = GetText(Find(key));
    // byteLength counts the NUL, which the returned string must not contain.
    if (text != nullptr) return std::string(text->text, text->byteLength - 1);
    return std::string("*") + (key ? key : "");
}

std::string StringTable::GetId() const {
    // An id may fill all 64 bytes with no NUL, so the scan is bounded.
    return std::string(reinterpret_cast<const char*>(id_),
                       strnlen(reinterpret_cast<const char*>(id_), kIdSize));
}

const StringTable::KeyEntry* StringTable::GetKeyAt(uint32_t index) const {
    return index < keys_.size() ? &keys_[index] : nullptr;
}

const StringTable::TextEntry* StringTable::GetTextAt(uint32_t index) const {
    return index < texts_.size() ? &texts_[index] : nullptr;
}

}  // namespace Gantry
