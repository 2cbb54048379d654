// XML documents (pugixml nodes underneath, read and printed by TinyXML's
// rules) loaded and saved through the virtual file system. A buffer beginning with "bxml" is a binary XML
// image and is turned into the same nodes without text parsing. Failures are reported with TinyXML's error
// numbers and texts, which the engine's logs and callers know.
#pragma once

#include <pugixml.hpp>

#include <cstddef>
#include <cstdint>
#include <string>

namespace Gantry {

class File;
class FileSource;

enum XmlErrorId : int {
    kXmlNoError = 0,
    kXmlError = 1,
    kXmlErrorOpeningFile = 2,
    kXmlErrorOutOfMemory = 3,
    kXmlErrorParsingElement = 4,
    kXmlErrorFailedToReadElementName = 5,
    kXmlErrorReadingElementValue = 6,
    kXmlErrorReadingAttributes = 7,
    kXmlErrorParsingEmpty = 8,
    kXmlErrorReadingEndTag = 9,
    kXmlErrorParsingUnknown = 10,
    kXmlErrorParsingComment = 11,
    kXmlErrorParsingDeclaration = 12,
    kXmlErrorDocumentEmpty = 13,
    kXmlErrorEmbeddedNull = 14,
    kXmlErrorParsingCdata = 15,
    kXmlErrorDocumentTopOnly = 16,
};

// The text reported for an error number.
const char* XmlErrorText(int id);

enum class XmlEncoding { Unknown, Utf8, Legacy };

class XmlDocument : public pugi::xml_document {
public:
    XmlDocument() = default;

    // Reads the file through Gantry::File (mount key 0: every mount and the
    // data archive). The name is kept as the document's file name.
    bool LoadFile(const char* fileName, XmlEncoding encoding = XmlEncoding::Unknown);
    bool LoadFile(File& file, XmlEncoding encoding = XmlEncoding::Unknown);
    // Text (line ends normalised, cut at the first NUL; white space inside
    // text squeezed to single spaces) or a binary image.
    bool LoadBuffer(const void* bytes, size_t length, XmlEncoding encoding = XmlEncoding::Unknown);
    // A NUL-terminated text.
    bool Parse(const char* text, XmlEncoding encoding = XmlEncoding::Unknown);

    // Writes through a Gantry::File opened for writing, so the old file is
    // replaced only by a complete new one. False when the file could not be
    // opened or any part of the write failed (the old file is then kept).
    bool SaveFile(const char* fileName, uint32_t mountKey = 0) const;
    // The same, into that source alone: a source that refuses the file is a
    // failure, not a turn to the next one.
    bool SaveFile(const char* fileName, FileSource& source) const;
    // The text SaveFile writes.
    std::string Print() const;

    // Removes every node and clears the error.
    void Clear();

    bool Error() const { return errorId_ != kXmlNoError; }
    int ErrorId() const { return errorId_; }
    const char* ErrorDesc() const { return XmlErrorText(errorId_); }
    // More about the error: the element's name for a nesting error, what was
    // wrong for a damaged binary image.
    const std::string& ErrorDetail() const { return errorDetail_; }
    // 1-based position of a text parse error; 0 when unknown.
    int ErrorRow() const { return errorRow_; }
    int ErrorCol() const { return errorCol_; }
    void SetError(int id, const char* detail = nullptr, int row = 0, int col = 0);
    void ClearError();

    const std::string& GetFileName() const { return fileName_; }

private:
    bool Write(File& file) const;
    bool ParseText(const char* text, size_t length, XmlEncoding encoding);

    std::string fileName_;
    std::string errorDetail_;
    int errorId_ = kXmlNoError;
    int errorRow_ = 0;
    int errorCol_ = 0;
};

// The length is more than 4 and the bytes begin with "bxml".
bool IsBinaryXmlData(const void* bytes, size_t length);
// A NUL-terminated buffer begins with "bxml".
bool IsBinaryXml(const char* text);

// Builds the image's nodes into the document (appended after any existing
// children). Returns the position after the last record, or null on failure
// with the document's error set; nodes read before a failure stay. Every
// count and reference is checked against the `length` bytes present.
const uint8_t* ReadBinaryXml(XmlDocument& document, const uint8_t* image, size_t length);

}  // namespace Gantry
