#include "engine/core/io/XmlDocument.h"

#include "engine/core/io/FileSystem.h"

#include <cstring>
#include <sstream>
#include <vector>

namespace Gantry {

namespace {

constexpr unsigned kParseFlags = pugi::parse_default | pugi::parse_comments | pugi::parse_declaration |
                                 pugi::parse_doctype | pugi::parse_pi | pugi::parse_trim_pcdata;

const char* const kErrorTexts[] = {
    "No error",
    "Error",
    "Failed to open file",
    "Memory allocation failed.",
    "Error parsing Element.",
    "Failed to read Element name",
    "Error reading Element value.",
    "Error reading Attributes.",
    "Error: empty tag.",
    "Error reading end tag.",
    "Error parsing Unknown.",
    "Error parsing Comment.",
    "Error parsing Declaration.",
    "Error document empty.",
    "Error null (0) or unexpected EOF found in input stream.",
    "Error parsing CDATA.",
    "Error when TiXmlDocument added to document, because TiXmlDocument can only be at the root.",
};

int ErrorFromStatus(pugi::xml_parse_status status) {
    switch (status) {
        case pugi::status_ok:
            return kXmlNoError;
        case pugi::status_file_not_found:
        case pugi::status_io_error:
            return kXmlErrorOpeningFile;
        case pugi::status_out_of_memory:
            return kXmlErrorOutOfMemory;
        case pugi::status_bad_pi:
            return kXmlErrorParsingDeclaration;
        case pugi::status_bad_comment:
            return kXmlErrorParsingComment;
        case pugi::status_bad_cdata:
            return kXmlErrorParsingCdata;
        case pugi::status_bad_doctype:
            return kXmlErrorParsingUnknown;
        case pugi::status_bad_pcdata:
            return kXmlErrorReadingElementValue;
        case pugi::status_bad_start_element:
            return kXmlErrorParsingElement;
        case pugi::status_bad_attribute:
            return kXmlErrorReadingAttributes;
        case pugi::status_bad_end_element:
        case pugi::status_end_element_mismatch:
            return kXmlErrorReadingEndTag;
        case pugi::status_append_invalid_root:
            return kXmlErrorDocumentTopOnly;
        case pugi::status_no_document_element:
            return kXmlErrorDocumentEmpty;
        default:
            return kXmlError;
    }
}

pugi::xml_encoding ToPugi(XmlEncoding e) {
    // Legacy text passes through byte for byte, as UTF-8 does.
    return e == XmlEncoding::Unknown ? pugi::encoding_auto : pugi::encoding_utf8;
}

bool IsXmlSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

// Text read from XML text keeps no run of white space longer than one space
// and none at either end. CDATA stays as written. A walker, not recursion:
// nesting is as deep as the file says.
class TextCondenser : public pugi::xml_tree_walker {
public:
    bool for_each(pugi::xml_node& node) override {
        if (node.type() != pugi::node_pcdata) return true;
        const char* value = node.value();
        out_.clear();
        bool space = false;
        for (const char* p = value; *p; ++p) {
            if (IsXmlSpace(*p)) {
                space = true;
                continue;
            }
            if (space && !out_.empty()) out_ += ' ';
            space = false;
            out_ += *p;
        }
        if (out_ != value) node.set_value(out_.c_str());
        return true;
    }

private:
    std::string out_;
};

class FileWriter : public pugi::xml_writer {
public:
    explicit FileWriter(File& file) : file_(file) {}
    void write(const void* data, size_t size) override {
        if (ok && size > 0) ok = size <= UINT32_MAX && file_.Write(data, static_cast<uint32_t>(size));
    }
    bool ok = true;

private:
    File& file_;
};

// --- binary XML -----------------------------------------------------------

enum : uint8_t { kRecElement = 1, kRecComment = 2, kRecUnknown = 3, kRecText = 4, kRecDeclaration = 5 };

constexpr size_t kXmlHeaderSize = 12;

uint16_t GetU16(const uint8_t* p) {
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

uint32_t GetU32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
           (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

class ImageReader {
public:
    ImageReader(XmlDocument& doc, const uint8_t* image, size_t length)
        : doc_(doc), image_(image), end_(image + length) {}

    const uint8_t* Read();

private:
    bool Fail(int id, const std::string& detail) {
        doc_.SetError(id, detail.c_str());
        return false;
    }
    bool Truncated(const char* what) {
        return Fail(kXmlErrorEmbeddedNull, std::string("binary XML: ") + what);
    }

    bool U32(uint32_t& out) {
        if (end_ - pos_ < 4) return Truncated("record runs past the end of the image");
        out = GetU32(pos_);
        pos_ += 4;
        return true;
    }

    // A string reference: an offset into the pool whose NUL lies inside it.
    bool Str(const char*& out) {
        uint32_t ref = 0;
        if (!U32(ref)) return false;
        if (ref >= poolSize_) return Truncated("string reference outside the string pool");
        const uint8_t* s = pool_ + ref;
        if (std::memchr(s, 0, poolSize_ - ref) == nullptr)
            return Truncated("unterminated string in the pool");
        out = reinterpret_cast<const char*>(s);
        return true;
    }

    // Each record takes at least five bytes, so a count larger than the
    // bytes left can say is a lie.
    bool Count(uint32_t& out, size_t unit) {
        if (!U32(out)) return false;
        if (out > static_cast<size_t>(end_ - pos_) / unit) return Truncated("count larger than the image");
        return true;
    }

    bool ReadRecord();

    struct Level {
        uint32_t left;
        pugi::xml_node parent;
    };

    XmlDocument& doc_;
    const uint8_t* image_;
    const uint8_t* end_;
    const uint8_t* pos_ = nullptr;
    const uint8_t* pool_ = nullptr;
    uint32_t poolSize_ = 0;
    uint32_t depthLimit_ = 0;
    std::vector<Level> stack_;
};

const uint8_t* ImageReader::Read() {
    doc_.ClearError();
    if (end_ - image_ < static_cast<ptrdiff_t>(kXmlHeaderSize) || std::memcmp(image_, "bxml", 4) != 0) {
        Truncated("image shorter than its header");
        return nullptr;
    }
    if (GetU16(image_ + 4) != 1) {
        Fail(kXmlErrorOpeningFile, "binary XML: unsupported version");
        return nullptr;
    }
    depthLimit_ = GetU16(image_ + 6);
    const uint32_t nodeOffset = GetU32(image_ + 8);
    if (nodeOffset > static_cast<size_t>(end_ - image_) - kXmlHeaderSize) {
        Truncated("node stream outside the image");
        return nullptr;
    }
    pool_ = image_ + kXmlHeaderSize;
    poolSize_ = nodeOffset;
    pos_ = pool_ + nodeOffset;

    uint32_t top = 0;
    if (!Count(top, 5)) return nullptr;
    stack_.push_back({top, doc_});
    while (!stack_.empty()) {
        if (stack_.back().left == 0) {
            stack_.pop_back();
            continue;
        }
        --stack_.back().left;
        if (!ReadRecord()) return nullptr;
    }
    return pos_;
}

bool ImageReader::ReadRecord() {
    if (pos_ >= end_) return Truncated("fewer records than counted");
    const uint8_t type = *pos_++;
    pugi::xml_node parent = stack_.back().parent;
    const bool atTop = parent.type() == pugi::node_document;
    const char* text = nullptr;

    switch (type) {
        case kRecElement: {
            const char* name = nullptr;
            if (!Str(name)) return false;
            // The element is linked before the depth check, so one that is
            // too deep stays in the document with the nodes read before it.
            pugi::xml_node e = parent.append_child(pugi::node_element);
            e.set_name(name);
            uint32_t attrs = 0;
            if (!Count(attrs, 8)) return false;
            for (uint32_t i = 0; i < attrs; ++i) {
                const char* an = nullptr;
                const char* av = nullptr;
                if (!Str(an) || !Str(av)) return false;
                // A repeated name replaces the earlier value.
                pugi::xml_attribute a = e.attribute(an);
                if (!a) a = e.append_attribute(an);
                a.set_value(av);
            }
            if (stack_.size() > depthLimit_) return Fail(kXmlErrorParsingElement, name);
            uint32_t children = 0;
            if (!Count(children, 5)) return false;
            if (children > 0) stack_.push_back({children, e});
            return true;
        }
        case kRecComment:
            if (!Str(text)) return false;
            parent.append_child(pugi::node_comment).set_value(text);
            return true;
        case kRecText:
            if (!Str(text)) return false;
            parent.append_child(pugi::node_pcdata).set_value(text);
            return true;
        case kRecUnknown: {
            if (!Str(text)) return false;
            const size_t n = std::strlen(text);
            const bool instruction = n >= 2 && text[0] == '?' && text[n - 1] == '?';
            if (atTop && !instruction) {
                const char* value = std::strncmp(text, "!DOCTYPE ", 9) == 0 ? text + 9 : text;
                parent.append_child(pugi::node_doctype).set_value(value);
                return true;
            }
            // pugixml holds no doctype inside an element, so an unknown tag
            // there is kept as a processing instruction: its first word names
            // it, the rest is its value.
            const std::string body = instruction ? std::string(text + 1, n - 2) : std::string(text, n);
            const size_t space = body.find(' ');
            pugi::xml_node pi = parent.append_child(pugi::node_pi);
            pi.set_name(body.substr(0, space).c_str());
            if (space != std::string::npos) pi.set_value(body.substr(space + 1).c_str());
            return true;
        }
        case kRecDeclaration: {
            const char* version = nullptr;
            const char* encoding = nullptr;
            const char* standalone = nullptr;
            if (!Str(version) || !Str(encoding) || !Str(standalone)) return false;
            pugi::xml_node d = parent.append_child(pugi::node_declaration);
            if (!d) return Fail(kXmlErrorParsingDeclaration, "binary XML: declaration inside an element");
            if (*version) d.append_attribute("version").set_value(version);
            if (*encoding) d.append_attribute("encoding").set_value(encoding);
            if (*standalone) d.append_attribute("standalone").set_value(standalone);
            return true;
        }
        default:
            return Fail(kXmlError, "binary XML: unknown record type " + std::to_string(type));
    }
}

}  // namespace

const char* XmlErrorText(int id) {
    if (id < 0 || id >= static_cast<int>(sizeof(kErrorTexts) / sizeof(kErrorTexts[0]))) return kErrorTexts[1];
    return kErrorTexts[id];
}

bool IsBinaryXmlData(const void* bytes, size_t length) {
    return bytes != nullptr && length > 4 && std::memcmp(bytes, "bxml", 4) == 0;
}

bool IsBinaryXml(const char* text) {
    return text != nullptr && std::strncmp(text, "bxml", 4) == 0;
}

const uint8_t* ReadBinaryXml(XmlDocument& document, const uint8_t* image, size_t length) {
    if (image == nullptr) {
        document.SetError(kXmlErrorEmbeddedNull, "binary XML: no image");
        return nullptr;
    }
    return ImageReader(document, image, length).Read();
}

// ---------------------------------------------------------------------------
// XmlDocument

void XmlDocument::SetError(int id, const char* detail, int row, int col) {
    errorId_ = id;
    errorDetail_ = detail ? detail : "";
    errorRow_ = row;
    errorCol_ = col;
}

void XmlDocument::ClearError() {
    SetError(kXmlNoError);
}

void XmlDocument::Clear() {
    reset();
    ClearError();
}

bool XmlDocument::LoadFile(const char* fileName, XmlEncoding encoding) {
    fileName_ = fileName ? fileName : "";
    File file(fileName_.c_str(), kFileModeRead, 0);
    return LoadFile(file, encoding);
}

bool XmlDocument::LoadFile(File& file, XmlEncoding encoding) {
    Clear();
    if (!file.ReadAll()) {
        SetError(kXmlErrorOpeningFile, file.GetPath().CStr());
        return false;
    }
    if (file.GetSize() == 0) {
        SetError(kXmlErrorDocumentEmpty, file.GetPath().CStr());
        file.Reset();
        return false;
    }
    const bool ok = LoadBuffer(file.GetData(), file.GetSize(), encoding);
    file.Reset();
    return ok;
}

bool XmlDocument::LoadBuffer(const void* bytes, size_t length, XmlEncoding encoding) {
    Clear();
    if (IsBinaryXmlData(bytes, length)) {
        ReadBinaryXml(*this, static_cast<const uint8_t*>(bytes), length);
        return !Error();
    }
    const char* text = static_cast<const char*>(bytes);
    const void* nul = length > 0 ? std::memchr(text, 0, length) : nullptr;
    if (nul != nullptr) length = static_cast<size_t>(static_cast<const char*>(nul) - text);
    return ParseText(text, length, encoding);
}

bool XmlDocument::Parse(const char* text, XmlEncoding encoding) {
    Clear();
    if (text == nullptr) {
        SetError(kXmlErrorDocumentEmpty);
        return false;
    }
    if (IsBinaryXml(text)) {
        // An image holds NULs, so a NUL-terminated text cannot say where it ends.
        SetError(kXmlErrorEmbeddedNull, "binary XML needs its length; use LoadBuffer");
        return false;
    }
    return ParseText(text, std::strlen(text), encoding);
}

bool XmlDocument::ParseText(const char* text, size_t length, XmlEncoding encoding) {
    size_t start = 0;
    while (start < length && std::strchr(" \t\r\n", text[start]) != nullptr) ++start;
    if (start == length) {
        SetError(kXmlErrorDocumentEmpty);
        return false;
    }
    // parse_eol turns CR LF and lone CR into LF.
    const pugi::xml_parse_result r = load_buffer(text, length, kParseFlags, ToPugi(encoding));
    if (r) {
        TextCondenser condenser;
        traverse(condenser);
        return true;
    }

    int row = 1, col = 1;
    const size_t at =
        r.offset > 0 && static_cast<size_t>(r.offset) < length ? static_cast<size_t>(r.offset) : 0;
    for (size_t i = 0; i < at; ++i) {
        if (text[i] == '\n' || (text[i] == '\r' && (i + 1 >= length || text[i + 1] != '\n'))) {
            ++row;
            col = 1;
        } else if (text[i] != '\r') {
            ++col;
        }
    }
    SetError(ErrorFromStatus(r.status), r.description(), row, col);
    return false;
}

std::string XmlDocument::Print() const {
    std::ostringstream out;
    save(out, "    ", pugi::format_default, pugi::encoding_utf8);
    return out.str();
}

bool XmlDocument::SaveFile(const char* fileName, uint32_t mountKey) const {
    if (fileName == nullptr) return false;
    File file(fileName, kFileModeWrite, mountKey);
    return file.Open() && Write(file);
}

bool XmlDocument::SaveFile(const char* fileName, FileSource& source) const {
    if (fileName == nullptr) return false;
    File file(fileName, kFileModeWrite);
    return file.Open(&source) && Write(file);
}

bool XmlDocument::Write(File& file) const {
    FileWriter writer(file);
    save(writer, "    ", pugi::format_default, pugi::encoding_utf8);
    // After a failed write Close drops the temporary and keeps the old file.
    const bool closed = file.Close();
    return writer.ok && closed;
}

}  // namespace Gantry
