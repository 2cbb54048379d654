/*
 * Turns binary sheet descriptions and single textures into named frames and finds them again by
 * the hash of their names. A sheet name is resolved to a file, the file is parsed whole into plain
 * structs, its texture is found or loaded, and then the frames and the sheet entry are registered.
 * Lookup also builds flipped or doubled copies on first request and stores them beside the
 * originals. Frames carry the key of their sheet, which removal uses when there is no texture to
 * match them by.
 */
#include "engine/render/SpriteFrameCache.h"

#include <cctype>
#include <cstring>
#include <string>

#include "engine/core/Debug.h"
#include "engine/core/LoadCosts.h"
#include "engine/core/Warning.h"
#include "engine/core/io/BinaryStream.h"
#include "engine/core/io/FileSystem.h"
#include "engine/core/text/HashName.h"
#include "engine/platform/os/DeviceInfo.h"
#include "engine/render/DownScaleTextureLoader.h"
#include "engine/render/TextureRegistry.h"

namespace Gantry {

namespace {

// Names are stored in 255 bytes and a terminator by the sheet tools.
constexpr uint32_t kMaxNameLength = 255;
// A frame record after its name: five field tags, two rectangles, the
// offset, the rotated word and the untrimmed size.
constexpr uint32_t kRecordFieldBytes = 72;

// rect holds two corners in sheet pixels and is divided by the sheet size at registration. The
// other values are copied as they are, apart from the swap made for rotated frames.
struct ParsedFrame {
    AsciiString name;
    float rect[4];
    float offset[2];
    uint32_t rotated;
    float sourceRect[4];
    float fullSize[2];
};

struct ParsedSheet {
    AsciiString textureName;
    int32_t width = 0, height = 0;
    std::vector<ParsedFrame> frames;
};

// Refused is the quiet answer: the version differs or no texture is named. Malformed comes with a
// reason and an offset for the warning.
enum class ParseResult { Ok, Refused, Malformed };

// Reads the whole description before anything is registered, so a bad file
// leaves the cache as it was.
class SheetParser {
public:
    SheetParser(const uint8_t* data, uint32_t size) : reader_(data, size, kEndianNative) {}

    // The layout is version, name length, texture name, width, height, then frame records up to
    // the end tag. The output may be partly filled when the result is not Ok, so the caller must
    // drop it then.
    ParseResult Parse(uint32_t expectedVersion, ParsedSheet& out) {
        uint32_t version = 0, nameLength = 0;
        if (!U32(version)) return Fail("truncated header");
        if (version != expectedVersion) return ParseResult::Refused;
        if (!U32(nameLength)) return Fail("truncated header");
        if (nameLength == 0) return ParseResult::Refused;
        if (nameLength > kMaxNameLength) return Fail("texture name too long");
        if (!Text(nameLength, out.textureName)) return Fail("truncated texture name");
        if (!reader_.ReadInt32(out.width) || !reader_.ReadInt32(out.height)) return Fail("truncated header");
        // A record opens with a tag; kEndTag ends the sheet and another value starts a frame.
        // Running out of data first is malformed, so a cut file is not taken for a shorter sheet.
        for (;;) {
            uint32_t tag = 0;
            if (!U32(tag)) return Fail("no end tag");
            if (tag == SpriteFrameCache::kEndTag) return ParseResult::Ok;
            ParsedFrame f{};
            uint32_t length = 0;
            if (!U32(length)) return Fail("truncated frame record");
            // The length word has been read by now, so stepping back 4 bytes makes the reported
            // offset point at it.
            if (length > kMaxNameLength) return Fail("lengthOfSpriteName < 256", 4);
            // The 72 bytes are five tags (20), eight rectangle floats (32), the offset (8), the
            // rotated word (4) and the full size (8). The length is at most 255 here, so the sum
            // cannot overflow.
            if (reader_.GetRemaining() < length + kRecordFieldBytes) return Fail("truncated frame record");
            uint32_t fieldTag = 0;
            // The chain fixes the reading order and stops at the first failed read. fieldTag is
            // read to step past the tags; their values are not compared.
            bool ok = Text(length, f.name) && U32(fieldTag) && Floats(f.rect, 4) && U32(fieldTag) &&
                      Floats(f.offset, 2) && U32(fieldTag) && U32(f.rotated) && U32(fieldTag) &&
                      Floats(f.sourceRect, 4) && U32(fieldTag) && Floats(f.fullSize, 2);
            if (!ok) return Fail("truncated frame record");
            out.frames.push_back(f);
        }
    }

    const char* Reason() const { return reason_; }
    uint32_t Offset() const { return offset_; }

private:
    bool U32(uint32_t& value) { return reader_.ReadUInt32(value); }
    bool Floats(float* values, int count) {
        for (int i = 0; i < count; ++i)
            if (!reader_.ReadFloat(values[i])) return false;
        return true;
    }
    bool Text(uint32_t length, AsciiString& out) {
        if (reader_.GetRemaining() < length) return false;
        std::string bytes(length, '\0');
        if (length > 0 && !reader_.ReadBytes(bytes.data(), length)) return false;
        // Stored names have no terminator; an embedded NUL ends the name.
        out = AsciiString(bytes.c_str());
        return true;
    }
    ParseResult Fail(const char* reason, uint32_t back = 0) {
        reason_ = reason;
        uint32_t position = reader_.GetPosition();
        offset_ = position >= back ? position - back : 0;
        return ParseResult::Malformed;
    }

    BinaryReader reader_;
    const char* reason_ = "";
    uint32_t offset_ = 0;
};

// "sheets/ui.hd.plist" gives "ui.hd": one extension is dropped, and either kind of slash ends the
// directory.
AsciiString FileNameWithoutDirectoryAndExtension(const AsciiString& path) {
    std::string_view text = path.View();
    size_t slash = text.find_last_of("/\\");
    std::string_view name = slash == std::string_view::npos ? text : text.substr(slash + 1);
    size_t dot = name.find_last_of('.');
    if (dot != std::string_view::npos) name = name.substr(0, dot);
    return AsciiString(name);
}

// A dot counts as an extension only after the last slash: "art/ui.png" becomes "art/ui.tex", while
// "v1.2/ui" becomes "v1.2/ui.tex".
AsciiString WithTexExtension(const AsciiString& path) {
    std::string_view text = path.View();
    size_t slash = text.find_last_of('/');
    size_t dot = text.find_last_of('.');
    if (dot != std::string_view::npos && (slash == std::string_view::npos || dot > slash))
        text = text.substr(0, dot);
    AsciiString out(text);
    out.Append(".tex");
    return out;
}

}  // namespace

SpriteFrameCache& SpriteFrameCache::GetInstance() {
    static SpriteFrameCache cache;
    return cache;
}

// Frames still held by callers outlive this through their own SmartPtr, and listeners of
// sheetLoaded stay attached.
void SpriteFrameCache::Clear() {
    frames.clear();
    sheets.clear();
    m_lowEnd = false;
    m_tabletOverride = -1;
}

bool SpriteFrameCache::IsTablet() const {
    return m_tabletOverride >= 0 ? m_tabletOverride == 1 : IsTabletDevice();
}

uint32_t SpriteFrameCache::AddSpriteFramesWithFile(const char* sheetName, Texture* texture,
                                                   const char* prefix) {
    ScopedLoadCost cost(LoadCost::kSpriteSheets);
    AsciiString name(sheetName);
    if (name.EndsWith(".plist", 6)) {
        AsciiString binary("binaries/");
        binary.Append(FileNameWithoutDirectoryAndExtension(name)).Append(".bin");
        name = binary;
    }
    // The last four characters are taken as the extension, so "binaries/shop.bin" is tried as
    // "binaries/shop~iPad.bin". The length check keeps the count from going negative. The sheet
    // key is hashed from the name chosen here.
    if (IsTablet() && name.Length() >= 4) {
        AsciiString candidate = name.Substring(0, static_cast<int32_t>(name.Length()) - 4);
        candidate.Append("~iPad.bin");
        if (FileSystem::GetInstance().Exists(candidate.CStr())) name = candidate;
    }
    return readSpriteFramesFromBinaryFile(name.CStr(), kSheetVersion, texture, prefix);
}

uint32_t SpriteFrameCache::readSpriteFramesFromBinaryFile(const char* fileName, uint32_t expectedVersion,
                                                          Texture* texture, const char* prefix) {
    AsciiString keyText(fileName);
    keyText.Append(prefix ? prefix : "");
    uint32_t key = HashName(keyText.CStr());
    // Checked before the file is opened, so a repeat costs no read. A sheet already registered
    // gives 0 and not its key, so the caller has to keep the key from the first load.
    if (sheets.count(key)) return 0;

    File file(fileName);
    if (!file.ReadAll()) return 0;
    return ReadSpriteFramesFromData(fileName, file.GetData(), file.GetSize(), expectedVersion, texture,
                                    prefix);
}

uint32_t SpriteFrameCache::ReadSpriteFramesFromData(const char* fileName, const uint8_t* data, uint32_t size,
                                                    uint32_t expectedVersion, Texture* texture,
                                                    const char* prefix) {
    // The key must be built just as in readSpriteFramesFromBinaryFile, or the check there would
    // miss sheets registered here.
    AsciiString keyText(fileName);
    keyText.Append(prefix ? prefix : "");
    uint32_t key = HashName(keyText.CStr());
    if (sheets.count(key)) return 0;
    ParsedSheet sheet;
    SheetParser parser(data, size);
    ParseResult result = parser.Parse(expectedVersion, sheet);
    if (result == ParseResult::Malformed)
        WarningPrint("Sprite sheet %s is malformed at offset %u: %s\n", fileName, parser.Offset(),
                     parser.Reason());
    if (result != ParseResult::Ok) return 0;

    FileSystem& fs = FileSystem::GetInstance();
    // A sheet naming "ui.png" tries that, then "ui.tex", then settles on "textures/ui.tex" without
    // checking that it exists.
    AsciiString textureName = sheet.textureName;
    if (!fs.Exists(textureName.CStr())) {
        textureName = WithTexExtension(textureName);
        if (!fs.Exists(textureName.CStr())) {
            AsciiString prefixed("textures/");
            prefixed.Append(textureName);
            textureName = prefixed;
        }
    }
    // A texture passed by the caller wins over the one the sheet names.
    SmartPtr<Texture> sheetTexture(texture);
    if (!sheetTexture)
        sheetTexture = DownScaleTextureLoader::LoadTexture(textureName.CStr(), m_lowEnd ? 1 : 0, 2);

    const float width = static_cast<float>(sheet.width), height = static_cast<float>(sheet.height);
    for (const ParsedFrame& f : sheet.frames) {
        SmartPtr<SpriteFrame> frame(new SpriteFrame());
        frame->texture = sheetTexture;
        frame->textureSize[0] = width;
        frame->textureSize[1] = height;
        frame->sheetKey = key;
        if (prefix && *prefix) {
            frame->name = prefix;
            frame->name.Append(f.name);
        } else {
            frame->name = f.name;
        }
        // A left edge at 256 on a sheet 1024 wide gives 0.25.
        frame->texCoords[0] = f.rect[0] / width;
        frame->texCoords[1] = f.rect[1] / height;
        frame->texCoords[2] = f.rect[2] / width;
        frame->texCoords[3] = f.rect[3] / height;
        frame->offset[0] = f.offset[0];
        frame->offset[1] = f.offset[1];
        frame->rotated = f.rotated != 0;
        for (int i = 0; i < 4; ++i) frame->sourceRect[i] = f.sourceRect[i];
        frame->fullSize[0] = f.fullSize[0];
        frame->fullSize[1] = f.fullSize[1];
        // A rotated frame has the sides of its source rectangle exchanged about its first corner:
        // {10, 20, 110, 60} becomes {10, 20, 50, 120}. The old x1 is saved because r[2] is
        // overwritten before r[3] needs it.
        if (frame->rotated) {
            float* r = frame->sourceRect;
            float oldX1 = r[2];
            r[2] = r[0] + (r[3] - r[1]);
            r[3] = r[1] + (oldX1 - r[0]);
        }
        // A frame registered earlier under the same name is replaced.
        frames[HashName(frame->name.CStr())] = frame;
    }
    // Stored even when the texture is null, so the sheet still counts as loaded. The event comes
    // after this so that listeners find the frames in place.
    sheets[key] = sheetTexture;
    sheetLoaded.Raise(std::vector<AsciiString>{AsciiString(fileName)});
    return key;
}

// A derived name such as "icon@flipX,2x" is built from the frame before the first "@" and cached
// under the hash of the full name, so the next request ends at the first lookup. The base frame is
// copied, not changed.
SmartPtr<SpriteFrame> SpriteFrameCache::GetSpriteFrame(const char* name) {
    if (!name) return nullptr;
    uint32_t key = HashName(name);
    auto found = frames.find(key);
    if (found != frames.end()) return found->second;
    const char* at = std::strchr(name, '@');
    if (!at) return Missed(name);
    AsciiString base(name, static_cast<size_t>(at - name));
    auto baseFrame = frames.find(HashName(base.CStr()));
    if (baseFrame == frames.end()) return Missed(name);

    SmartPtr<SpriteFrame> copy(new SpriteFrame());
    const SpriteFrame& b = *baseFrame->second;
    for (int i = 0; i < 4; ++i) copy->texCoords[i] = b.texCoords[i], copy->sourceRect[i] = b.sourceRect[i];
    copy->texture = b.texture;
    copy->rotated = b.rotated;
    copy->fullSize[0] = b.fullSize[0], copy->fullSize[1] = b.fullSize[1];
    copy->textureSize[0] = b.textureSize[0], copy->textureSize[1] = b.textureSize[1];
    copy->offset[0] = b.offset[0], copy->offset[1] = b.offset[1];
    copy->name = b.name;
    copy->sheetKey = b.sheetKey;

    bool flipX = false, flipY = false, doubled = false;
    // Modifiers are split at commas and matched without regard to case. Unknown words are ignored
    // and spaces are not trimmed. Flags are collected first, so the order of words does not matter
    // and "flipx,flipx" flips once.
    std::string modifiers(at + 1);
    for (char& c : modifiers) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    size_t start = 0;
    while (start <= modifiers.size()) {
        size_t comma = modifiers.find(',', start);
        std::string token =
            modifiers.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        if (token == "flipx")
            flipX = true;
        else if (token == "flipy")
            flipY = true;
        else if (token == "2x")
            doubled = true;
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    if (flipX) std::swap(copy->texCoords[0], copy->texCoords[2]);
    if (flipY) std::swap(copy->texCoords[1], copy->texCoords[3]);
    // The first corner stays and the sides double: {10, 20, 50, 40} becomes {10, 20, 90, 60}.
    // fullSize and offset keep the values of the base frame.
    if (doubled) {
        float* r = copy->sourceRect;
        r[2] = r[0] + 2.0f * (r[2] - r[0]);
        r[3] = r[1] + 2.0f * (r[3] - r[1]);
    }
    frames[key] = copy;
    return copy;
}

uint32_t SpriteFrameCache::AddTextureFile(const char* textureFileName) {
    SmartPtr<Texture> texture = DownScaleTextureLoader::LoadTexture(textureFileName, m_lowEnd ? 1 : 0, 2);
    if (!texture) return 0;
    return AddSingleTextureFrame(texture.Get(), textureFileName);
}

// The same hash serves as sheet key and frame key. Texture coordinates keep their defaults, which
// cover the whole texture; a null texture is accepted and gives zero sizes.
uint32_t SpriteFrameCache::AddSingleTextureFrame(Texture* texture, const char* name) {
    SmartPtr<SpriteFrame> frame(new SpriteFrame());
    frame->texture = texture;
    float w = texture ? static_cast<float>(texture->GetWidth()) : 0.0f;
    float h = texture ? static_cast<float>(texture->GetHeight()) : 0.0f;
    frame->fullSize[0] = frame->textureSize[0] = w;
    frame->fullSize[1] = frame->textureSize[1] = h;
    frame->sourceRect[2] = w;
    frame->sourceRect[3] = h;
    frame->name = name;
    uint32_t key = HashName(name);
    frame->sheetKey = key;
    sheets[key] = texture;
    frames[key] = frame;
    return key;
}

// Frames are matched by texture when the sheet has one, which also takes the derived copies. The
// sheet entry goes last because it keeps the compared texture alive during the loop.
void SpriteFrameCache::RemoveSpriteFramesFromSheet(uint32_t sheetKey) {
    auto sheet = sheets.find(sheetKey);
    Texture* texture = sheet == sheets.end() ? nullptr : sheet->second.Get();
    for (auto it = frames.begin(); it != frames.end();) {
        SpriteFrame& f = *it->second;
        // Frames of sheets without a texture are told apart by their sheet.
        bool mine = f.texture.Get() == texture && (texture || f.sheetKey == sheetKey);
        if (!mine) {
            ++it;
            continue;
        }
        // Callers may still hold this frame, so its texture is let go here and not when the last
        // holder drops the frame.
        f.texture = nullptr;
        it = frames.erase(it);
    }
    if (sheet != sheets.end()) sheets.erase(sheet);
}

}  // namespace Gantry
