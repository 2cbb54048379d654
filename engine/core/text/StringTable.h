// Localised texts from compiled ".str" files: a header file with the sorted
// keys shared by every language and one language file with the texts.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Gantry {

class StringTable {
public:
    static constexpr uint32_t kVersion = 1;
    static constexpr size_t kIdSize = 64;
    static constexpr size_t kFileHeaderSize = 72;
    static constexpr uint32_t kKeyEntrySize = 40;
    static constexpr uint32_t kTextEntrySize = 12;

    // The 72 bytes in front of both kinds of file.
    struct FileHeader {
        uint32_t version = 0;
        uint8_t id[kIdSize] = {};
        uint32_t payloadSize = 0;  // the entry count field included
    };

    struct KeyEntry {
        const char* key = nullptr;
        uint32_t reserved1 = 0;
        uint32_t keyLength = 0;
        const char* secondText = nullptr;
        uint32_t reserved2[2] = {};
        const char* thirdText = nullptr;
        uint32_t reserved3[2] = {};
        uint32_t textIndex = 0;
    };

    struct TextEntry {
        const char* text = nullptr;
        uint32_t codePointCount = 0;
        uint32_t byteLength = 0;  // counts the terminating NUL
    };

    StringTable();
    ~StringTable();
    StringTable(const StringTable&) = delete;
    StringTable& operator=(const StringTable&) = delete;

    void Clear();

    // False for a file that cannot be read or is refused; a refused file
    // leaves the table as it was.
    bool LoadHeader(const char* path);
    bool LoadLanguage(const char* path);
    // The same from a whole file already in memory; `origin` names it in errors.
    bool LoadHeaderData(const void* data, size_t size, const char* origin = "header");
    bool LoadLanguageData(const void* data, size_t size, const char* origin = "language");

    // Clear, then "<folder>/<name>_header.str" and "<folder>/<name>_<language>.str",
    // or the fallback language's file when the language has none.
    bool Load(const char* folder, const char* name, const char* language, const char* fallbackLanguage);

    bool CheckHeader(const FileHeader& header);

    const KeyEntry* Find(const char* key) const;
    // The entry's text in the loaded language; null when the index lies past them.
    const TextEntry* GetText(const KeyEntry* entry) const;
    // The key's text, or "*" followed by the key when there is none.
    std::string Lookup(const char* key) const;

    // Texts loaded while shaping is on go through the engine's text shaper
    // (Arabic), or through the shaper given here instead.
    using TextShaper = std::string (*)(const char* text);
    static void SetTextShaper(TextShaper shaper);
    void SetShapeTexts(bool shape) { shape_ = shape; }
    bool GetShapeTexts() const { return shape_; }

    // The bound table id (empty until a file was accepted).
    std::string GetId() const;
    uint32_t GetKeyCount() const { return static_cast<uint32_t>(keys_.size()); }
    uint32_t GetTextCount() const { return static_cast<uint32_t>(texts_.size()); }
    const KeyEntry* GetKeyAt(uint32_t index) const;
    const TextEntry* GetTextAt(uint32_t index) const;
    // Why the last refused file was refused.
    const std::string& GetLastError() const { return lastError_; }

private:
    bool Fail(const char* origin, const std::string& why);
    // Both file kinds: a header, then a payload of a count, `count` entries of
    // `entrySize` bytes and a string area. The payload is copied into `block`.
    struct Payload {
        FileHeader header;
        uint32_t count = 0;
        std::unique_ptr<uint8_t[]> block;
        const char* area = nullptr;
        uint32_t areaSize = 0;
    };
    bool ReadFileHeader(const uint8_t* data, size_t size, const char* origin, FileHeader& header,
                        const uint8_t*& payload, uint32_t& payloadSize);
    bool ReadPayload(const void* data, size_t size, const char* origin, uint32_t entrySize,
                     const char* entryNoun, Payload& out);
    bool ShapeText(TextEntry& entry);

    uint8_t id_[kIdSize] = {};
    std::unique_ptr<uint8_t[]> keyBlock_;
    std::vector<KeyEntry> keys_;
    std::unique_ptr<uint8_t[]> textBlock_;
    std::vector<TextEntry> texts_;
    std::vector<std::unique_ptr<char[]>> shapedTexts_;
    bool shape_ = false;
    std::string lastError_;
};

}  // namespace Gantry
