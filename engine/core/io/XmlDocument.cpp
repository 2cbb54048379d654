/*
 * Reads XML text and a compact binary form into a pugixml tree, and prints the tree back in
 * TinyXML's layout. LoadFile and LoadBuffer choose the reader by the leading "bxml" mark:
 * TextParser walks a NUL-terminated text with a moving pointer, ImageReader walks counted records
 * that refer to a string pool. Both report through XmlDocument's error fields and leave the nodes
 * read before an error in the tree. Saving prints each top-level node through PrintTree and hands
 * it to a File. Reading and printing keep open elements on explicit lists, so deep nesting does
 * not use up the call stack.
 */
#include "engine/core/io/XmlDocument.h"

#include "engine/core/io/FileSystem.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace Gantry {

namespace {

// Indexed by the error id in XmlErrorText, so the order has to follow the ids; entry 1 also serves
// for ids out of range.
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

// What a declaration prints between "<?xml " and "?>".
std::string DeclarationBody(const char* version, const char* encoding, const char* standalone) {
    // Empty parts are left out, and each part written ends in a space: version "1.0" alone gives
    // version="1.0" and one space, with the closing "?>" then added by the printer. Values are
    // written as they are, without escaping.
    std::string body;
    for (const auto& [name, value] : {std::pair{"version", version}, std::pair{"encoding", encoding},
                                      std::pair{"standalone", standalone}}) {
        if (*value == 0) continue;
        body += name;
        body += "=\"";
        body += value;
        body += "\" ";
    }
    return body;
}

// --- text parsing ---------------------------------------------------------
//
// Text is read by TinyXML's rules, which the game's files were written for:
// white space in text condensed, attribute values kept as written, unknown
// tags ("<!...>", "<?...>") and declarations allowed anywhere, the first
// error the one reported. Unknown tags are kept as processing instructions
// named by their whole text; a declaration inside an element (which pugixml
// holds only at the top) as one named "?xml" whose value is its printed body.

constexpr const char* kDeclarationInElement = "?xml";

// Reads one text once. The reading methods take a position and return the next one, with null for
// an error or, in places, the end of the text, so callers test both for null and for the
// terminating NUL. Nodes are appended to the document as they are met, and only the first error is
// kept until Parse turns its position into a row and column.
class TextParser {
public:
    TextParser(XmlDocument& doc, const char* text, XmlEncoding encoding)
        : doc_(doc), start_(text), encoding_(encoding) {}

    void Parse();

private:
    bool Utf8() const { return encoding_ == XmlEncoding::Utf8; }
    static bool IsWhite(char c) {
        return std::isspace(static_cast<unsigned char>(c)) != 0 || c == '\n' || c == '\r';
    }
    // Bytes from 127 up count as letters, so names may hold UTF-8 sequences or legacy accented
    // letters without being decoded.
    static bool IsAlpha(unsigned char c) { return c >= 127 || std::isalpha(c) != 0; }
    static bool IsAlphaNum(unsigned char c) { return c >= 127 || std::isalnum(c) != 0; }
    // A prefix test: true once tag runs out, whatever follows in p. It stops at the NUL of p, so
    // it may be used near the end of the text.
    static bool Equal(const char* p, const char* tag, bool ignoreCase) {
        for (; *tag; ++p, ++tag) {
            if (*p == 0) return false;
            const bool same = ignoreCase ? std::tolower(static_cast<unsigned char>(*p)) ==
                                               std::tolower(static_cast<unsigned char>(*tag))
                                         : *p == *tag;
            if (!same) return false;
        }
        return true;
    }

    // The first error in a chain is the one kept.
    void Error(int id, const char* at) {
        if (errorId_ != kXmlNoError) return;
        errorId_ = id;
        errorAt_ = at;
    }

    const char* SkipWhite(const char* p) const;
    const char* ReadName(const char* p, std::string* name) const;
    const char* GetChar(const char* p, std::string* out) const;
    const char* GetEntity(const char* p, std::string* out) const;
    const char* ReadText(const char* p, std::string* text, bool trim, const char* end) const;

    // Each returns the position after what it read, or null after an error.
    const char* Node(const char* p, pugi::xml_node parent, bool* made);
    static bool StartsElement(const char* p);
    const char* OpenTag(const char* p, pugi::xml_node parent, pugi::xml_node* element, bool* closed);
    const char* Element(const char* p, pugi::xml_node parent);
    const char* Attribute(const char* p, std::string* name, std::string* value, bool report);
    const char* Text(const char* p, pugi::xml_node parent);
    const char* Cdata(const char* p, pugi::xml_node parent);
    const char* Comment(const char* p, pugi::xml_node parent);
    const char* Unknown(const char* p, pugi::xml_node parent);
    const char* Declaration(const char* p, pugi::xml_node parent);

    XmlDocument& doc_;
    const char* start_;
    XmlEncoding encoding_;
    int errorId_ = kXmlNoError;
    const char* errorAt_ = nullptr;
};

const char* TextParser::SkipWhite(const char* p) const {
    // Null is returned only when there is nothing to look at. White space that runs to the end
    // gives a pointer to the NUL instead, and Element reports the two differently.
    if (p == nullptr || *p == 0) return nullptr;
    if (Utf8()) {
        while (*p) {
            const auto* u = reinterpret_cast<const unsigned char*>(p);
            // Byte order marks and the two non-characters read as nothing.
            if (u[0] == 0xEF &&
                ((u[1] == 0xBB && u[2] == 0xBF) || (u[1] == 0xBF && (u[2] == 0xBE || u[2] == 0xBF)))) {
                p += 3;
                continue;
            }
            if (!IsWhite(*p)) break;
            ++p;
        }
        return p;
    }
    while (*p && IsWhite(*p)) ++p;
    return p;
}

const char* TextParser::ReadName(const char* p, std::string* name) const {
    name->clear();
    if (p == nullptr || *p == 0 || !(IsAlpha(static_cast<unsigned char>(*p)) || *p == '_')) return nullptr;
    const char* start = p;
    while (*p &&
           (IsAlphaNum(static_cast<unsigned char>(*p)) || *p == '_' || *p == '-' || *p == '.' || *p == ':'))
        ++p;
    name->assign(start, static_cast<size_t>(p - start));
    return p;
}

const char* TextParser::GetEntity(const char* p, std::string* out) const {
    if (p[1] == '#' && p[2] != 0) {
        unsigned long ucs = 0;
        unsigned long mult = 1;
        const bool hex = p[2] == 'x';
        if (hex && p[3] == 0) return nullptr;
        const char* q = std::strchr(p + (hex ? 3 : 2), ';');
        if (q == nullptr) return nullptr;
        const char* const after = q + 1;
        // Digits are read from the ';' back to the marker, each worth mult. For "&#x41;" the 1
        // adds 1, mult becomes 16, the 4 adds 64, and the sum 65 is 'A'. A character that is no
        // digit of the base makes the reference an error.
        for (--q; *q != (hex ? 'x' : '#'); --q) {
            int digit;
            if (*q >= '0' && *q <= '9') {
                digit = *q - '0';
            } else if (hex && *q >= 'a' && *q <= 'f') {
                digit = *q - 'a' + 10;
            } else if (hex && *q >= 'A' && *q <= 'F') {
                digit = *q - 'A' + 10;
            } else {
                return nullptr;
            }
            ucs += mult * static_cast<unsigned long>(digit);
            mult *= hex ? 16 : 10;
        }
        if (!Utf8()) {
            *out += static_cast<char>(ucs);
        } else if (ucs < 0x80) {
            *out += static_cast<char>(ucs);
        } else if (ucs < 0x200000) {
            // Each round takes the lowest six bits into a continuation byte, and the lead byte
            // gets what is left. For 0xE9 the length is 2: bytes[1] becomes 0xA9, ucs drops to 3
            // and bytes[0] becomes 0xC3. Values of 0x200000 and up add nothing to the text.
            const int length = ucs < 0x800 ? 2 : ucs < 0x10000 ? 3 : 4;
            static const unsigned char kFirst[5] = {0, 0, 0xC0, 0xE0, 0xF0};
            char bytes[4];
            for (int i = length - 1; i > 0; --i) {
                bytes[i] = static_cast<char>((ucs | 0x80) & 0xBF);
                ucs >>= 6;
            }
            bytes[0] = static_cast<char>(ucs | kFirst[length]);
            out->append(bytes, static_cast<size_t>(length));
        }
        return after;
    }
    static const struct {
        const char* text;
        char c;
    } kEntities[] = {{"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}, {"&apos;", '\''}};
    for (const auto& e : kEntities) {
        if (std::strncmp(e.text, p, std::strlen(e.text)) == 0) {
            *out += e.c;
            return p + std::strlen(e.text);
        }
    }
    // Not an entity: the '&' itself is dropped.
    return p + 1;
}

const char* TextParser::GetChar(const char* p, std::string* out) const {
    int length = 1;
    if (Utf8()) {
        // The lead byte gives the length of the sequence: 0xC2 to 0xDF two bytes, 0xE0 to 0xEF
        // three, 0xF0 to 0xF4 four. Other bytes are taken one at a time, as are all bytes when the
        // text is not read as UTF-8.
        const auto c = static_cast<unsigned char>(*p);
        length = c >= 0xF0 && c <= 0xF4 ? 4 : c >= 0xE0 && c < 0xF0 ? 3 : c >= 0xC2 && c < 0xE0 ? 2 : 1;
    }
    if (length == 1) {
        if (*p == '&') return GetEntity(p, out);
        *out += *p;
        return p + 1;
    }
    // A sequence cut by the end of the text ends there.
    int n = 0;
    while (n < length && p[n] != 0) ++n;
    out->append(p, static_cast<size_t>(n));
    return p + n;
}

const char* TextParser::ReadText(const char* p, std::string* text, bool trim, const char* end) const {
    text->clear();
    if (!trim) {
        while (p != nullptr && *p && !Equal(p, end, false)) p = GetChar(p, text);
    } else {
        // A run of white space is only remembered, and written as one space when a further
        // character comes. So "  a \n b  " before the end mark gives "a b": leading space is
        // skipped and trailing space is never written.
        bool white = false;
        p = SkipWhite(p);
        while (p != nullptr && *p && !Equal(p, end, false)) {
            if (IsWhite(*p)) {
                white = true;
                ++p;
                continue;
            }
            if (white) {
                *text += ' ';
                white = false;
            }
            p = GetChar(p, text);
        }
    }
    // The end mark is stepped over. Null then means that the mark was missing or that nothing
    // follows it, so callers cannot read on from a text that stops there.
    if (p != nullptr && *p) p += std::strlen(end);
    return p != nullptr && *p ? p : nullptr;
}

const char* TextParser::Node(const char* p, pugi::xml_node parent, bool* made) {
    *made = false;
    p = SkipWhite(p);
    // Anything but '<' is left unread with made false, which ends Parse quietly at stray text on
    // the top level.
    if (p == nullptr || *p != '<') return p;
    *made = true;
    if (Equal(p, "<?xml", true)) return Declaration(p, parent);
    // The order matters: "<!--" and "<![CDATA[" also begin with "<!", and would end up in Unknown
    // if that were tested first.
    if (Equal(p, "<!--", false)) return Comment(p, parent);
    if (Equal(p, "<![CDATA[", false)) return Cdata(p, parent);
    if (Equal(p, "<!", false)) return Unknown(p, parent);
    if (IsAlpha(static_cast<unsigned char>(p[1])) || p[1] == '_') return Element(p, parent);
    return Unknown(p, parent);
}

void TextParser::Parse() {
    doc_.ClearError();
    const char* p = start_;
    if (p == nullptr || *p == 0) {
        doc_.SetError(kXmlErrorDocumentEmpty);
        return;
    }
    // Settled before SkipWhite, which steps over a byte order mark only when reading UTF-8.
    if (encoding_ == XmlEncoding::Unknown && Equal(p, "\xEF\xBB\xBF", false)) encoding_ = XmlEncoding::Utf8;
    p = SkipWhite(p);
    while (p != nullptr && *p) {
        bool made = false;
        const pugi::xml_node last = doc_.last_child();
        p = Node(p, doc_, &made);
        if (!made) break;
        // A declaration at the top says how the rest is encoded.
        const pugi::xml_node added = doc_.last_child();
        // Only a declaration met while the encoding is still open decides; comparing with last
        // makes sure this round added it. No encoding attribute means UTF-8, and the names are
        // matched as prefixes, ignoring case.
        if (encoding_ == XmlEncoding::Unknown && added != last && added.type() == pugi::node_declaration) {
            const char* name = added.attribute("encoding").value();
            encoding_ = *name == 0 || Equal(name, "UTF-8", true) || Equal(name, "UTF8", true)
                            ? XmlEncoding::Utf8
                            : XmlEncoding::Legacy;
        }
        p = SkipWhite(p);
    }
    // Text of nothing but white space, or that does not begin with a node, is an empty document;
    // row and column stay 0 for it.
    if (errorId_ == kXmlNoError && !doc_.first_child()) Error(kXmlErrorDocumentEmpty, nullptr);
    if (errorId_ == kXmlNoError) return;
    // Rows and columns counted from 1, a tab to the next multiple of four.
    int row = 0, col = 0;
    if (errorAt_ != nullptr) {
        // For "a\n\tb" with the error at b: 'a' makes col 1, the newline makes row 1 and col 0,
        // the tab makes col 4, and the final step gives row 2, column 5. CR LF counts as one row.
        for (const char* c = start_; c < errorAt_; ++c) {
            if (*c == '\n' || *c == '\r') {
                ++row;
                col = 0;
                if (*c == '\r' && c + 1 < errorAt_ && c[1] == '\n') ++c;
            } else if (*c == '\t') {
                col = (col / 4 + 1) * 4;
            } else {
                ++col;
            }
        }
        ++row, ++col;
    }
    doc_.SetError(errorId_, nullptr, row, col);
}

bool TextParser::StartsElement(const char* p) {
    // Must agree with the tests in Node. Element opens these tags itself; one that slipped through
    // to Node would call Element again and nest on the call stack.
    return *p == '<' && !Equal(p, "<?xml", true) && !Equal(p, "<!", false) &&
           (IsAlpha(static_cast<unsigned char>(p[1])) || p[1] == '_');
}

const char* TextParser::OpenTag(const char* p, pugi::xml_node parent, pugi::xml_node* element, bool* closed) {
    const char* const open = p;
    p = SkipWhite(p + 1);
    std::string name;
    p = ReadName(p, &name);
    *element = parent.append_child(pugi::node_element);
    // The element joins the tree before its name is checked, so a tag that fails stays behind with
    // what was read of it.
    element->set_name(name.c_str());
    if (p == nullptr || *p == 0) {
        Error(kXmlErrorFailedToReadElementName, open);
        return nullptr;
    }
    std::string attributeName, attributeValue;
    while (p != nullptr && *p) {
        const char* at = p;
        p = SkipWhite(p);
        if (p == nullptr || *p == 0) {
            Error(kXmlErrorReadingAttributes, at);
            return nullptr;
        }
        if (*p == '/') {
            if (p[1] != '>') {
                Error(kXmlErrorParsingEmpty, p + 1);
                return nullptr;
            }
            *closed = true;
            return p + 2;
        }
        if (*p == '>') {
            *closed = false;
            return p + 1;
        }
        at = p;
        p = Attribute(p, &attributeName, &attributeValue, true);
        // When Attribute has already reported a failure, that one stands, so this error shows for,
        // say, a repeated name, an unclosed quoted value or a text that stops after the value.
        // ImageReader lets a repeated name replace the value instead.
        if (p == nullptr || *p == 0 || element->attribute(attributeName.c_str())) {
            Error(kXmlErrorParsingElement, at);
            return nullptr;
        }
        element->append_attribute(attributeName.c_str()).set_value(attributeValue.c_str());
    }
    return p;
}

// An element and everything inside it. Open elements are kept on a list of
// their own, not on the call stack: nesting is as deep as the file says.
const char* TextParser::Element(const char* p, pugi::xml_node parent) {
    pugi::xml_node element;
    bool closed = false;
    p = OpenTag(p, parent, &element, &closed);
    if (p == nullptr || closed) return p;
    // The last entry is the innermost open element. Each outer round reads content up to an end
    // tag and closes that entry; a child opened on the way is pushed and its content read by the
    // same inner loop.
    std::vector<pugi::xml_node> open{element};
    while (!open.empty()) {
        // The element's content, up to its end tag.
        p = SkipWhite(p);
        while (p != nullptr && *p) {
            if (*p != '<') {
                p = Text(p, open.back());
            } else if (Equal(p, "</", false)) {
                break;
            } else if (StartsElement(p)) {
                p = OpenTag(p, open.back(), &element, &closed);
                if (p == nullptr) return nullptr;
                if (!closed) open.push_back(element);
            } else {
                bool made = false;
                // Only comments, CDATA, declarations and unknown tags reach Node from here, none
                // of which calls Element.
                p = Node(p, open.back(), &made);
            }
            p = SkipWhite(p);
        }
        // Reached when the text ran out or a nested call failed. An error that the nested call
        // recorded is kept; otherwise this one is, without a position.
        if (p == nullptr) {
            Error(kXmlErrorReadingElementValue, nullptr);
            return nullptr;
        }
        const std::string endTag = std::string("</") + open.back().name();
        // Equal is a prefix test, so the '>' check below completes it: for an element "a", the end
        // tag "</ab>" passes here but then has 'b' where '>' must be.
        if (!Equal(p, endTag.c_str(), false)) {
            Error(kXmlErrorReadingEndTag, p);
            return nullptr;
        }
        p = SkipWhite(p + endTag.size());
        if (p == nullptr || *p != '>') {
            Error(kXmlErrorReadingEndTag, p);
            return nullptr;
        }
        ++p;
        open.pop_back();
    }
    return p;
}

const char* TextParser::Attribute(const char* p, std::string* name, std::string* value, bool report) {
    name->clear();
    value->clear();
    p = SkipWhite(p);
    if (p == nullptr || *p == 0) return nullptr;
    auto fail = [&](const char* at) {
        if (report) Error(kXmlErrorReadingAttributes, at);
        return nullptr;
    };
    const char* const start = p;
    p = ReadName(p, name);
    if (p == nullptr || *p == 0) return fail(start);
    p = SkipWhite(p);
    if (p == nullptr || *p != '=') return fail(p);
    p = SkipWhite(p + 1);
    if (p == nullptr || *p == 0) return fail(p);
    if (*p == '\'' || *p == '"') {
        // The value ends only at the same kind of quote that opened it, so it may hold the other
        // kind as it stands.
        const char end[2] = {*p, 0};
        return ReadText(p + 1, value, false, end);
    }
    // Without quotes the value runs to white space, '/' or '>'.
    value->clear();
    while (*p && !IsWhite(*p) && *p != '/' && *p != '>') {
        if (*p == '\'' || *p == '"') return fail(p);
        *value += *p++;
    }
    return p;
}

const char* TextParser::Text(const char* p, pugi::xml_node parent) {
    std::string value;
    p = ReadText(p, &value, true, "<");
    if (!value.empty()) parent.append_child(pugi::node_pcdata).set_value(value.c_str());
    // ReadText stepped over the '<'; going one back returns to it, since it begins the next tag.
    return p != nullptr && *p ? p - 1 : nullptr;
}

const char* TextParser::Cdata(const char* p, pugi::xml_node parent) {
    p += 9;
    const char* const start = p;
    while (*p && !Equal(p, "]]>", false)) ++p;
    parent.append_child(pugi::node_cdata)
        .set_value(std::string(start, static_cast<size_t>(p - start)).c_str());
    std::string rest;
    // p already stands on the end mark, so this only steps over it and rest stays empty. A missing
    // mark gives null.
    return ReadText(p, &rest, false, "]]>");
}

const char* TextParser::Comment(const char* p, pugi::xml_node parent) {
    p += 4;
    const char* const start = p;
    while (*p && !Equal(p, "-->", false)) ++p;
    parent.append_child(pugi::node_comment)
        .set_value(std::string(start, static_cast<size_t>(p - start)).c_str());
    return *p ? p + 3 : p;
}

const char* TextParser::Unknown(const char* p, pugi::xml_node parent) {
    // The name starts after '<' and runs to the first '>', so "<!DOCTYPE a>" becomes an
    // instruction named "!DOCTYPE a", and PrintLeaf only has to put the brackets back.
    const char* const start = ++p;
    while (*p && *p != '>') ++p;
    parent.append_child(pugi::node_pi).set_name(std::string(start, static_cast<size_t>(p - start)).c_str());
    return *p == '>' ? p + 1 : p;
}

const char* TextParser::Declaration(const char* p, pugi::xml_node parent) {
    p += 5;
    std::string version, encoding, standalone, name, value;
    const char* result = nullptr;
    // Words that are none of the three fields are skipped up to white space or '>', which is also
    // how the '?' before the closing '>' is passed over.
    while (p != nullptr && *p) {
        if (*p == '>') {
            result = p + 1;
            break;
        }
        p = SkipWhite(p);
        std::string* field = nullptr;
        if (p != nullptr && Equal(p, "version", true)) {
            field = &version;
        } else if (p != nullptr && Equal(p, "encoding", true)) {
            field = &encoding;
        } else if (p != nullptr && Equal(p, "standalone", true)) {
            field = &standalone;
        }
        if (field != nullptr) {
            p = Attribute(p, &name, &value, false);
            *field = value;
        } else {
            while (p != nullptr && *p && *p != '>' && !IsWhite(*p)) ++p;
        }
    }
    if (parent.type() == pugi::node_document) {
        pugi::xml_node d = parent.append_child(pugi::node_declaration);
        if (!version.empty()) d.append_attribute("version").set_value(version.c_str());
        if (!encoding.empty()) d.append_attribute("encoding").set_value(encoding.c_str());
        if (!standalone.empty()) d.append_attribute("standalone").set_value(standalone.c_str());
    } else {
        pugi::xml_node d = parent.append_child(pugi::node_pi);
        d.set_name(kDeclarationInElement);
        d.set_value(DeclarationBody(version.c_str(), encoding.c_str(), standalone.c_str()).c_str());
    }
    return result;
}

// --- printing -------------------------------------------------------------
//
// TinyXML's file output: four spaces a level, an element without children
// as "<a />", one with a single text child on one line, every other child on
// a line of its own (text runs on after the line before it).

bool IsText(pugi::xml_node n) {
    return n.type() == pugi::node_pcdata || n.type() == pugi::node_cdata;
}

void Encode(const char* s, std::string& out) {
    const size_t n = std::strlen(s);
    // The loop head has no step: each branch moves i by as much as it used.
    for (size_t i = 0; i < n;) {
        const auto c = static_cast<unsigned char>(s[i]);
        // Without this branch "&#xE9;" would come out as "&amp;#xE9;". Copying stops before the
        // ';', which the next round writes as an ordinary character; with no ';' all that is left
        // is copied.
        if (c == '&' && i + 2 < n && s[i + 1] == '#' && s[i + 2] == 'x') {
            // A hexadecimal reference passes through as written.
            while (i + 1 < n) {
                out += s[i++];
                if (s[i] == ';') break;
            }
        } else if (c == '&') {
            out += "&amp;", ++i;
        } else if (c == '<') {
            out += "&lt;", ++i;
        } else if (c == '>') {
            out += "&gt;", ++i;
        } else if (c == '"') {
            out += "&quot;", ++i;
        } else if (c == '\'') {
            out += "&apos;", ++i;
        } else if (c < 32) {
            char buf[8];
            std::snprintf(buf, sizeof(buf), "&#x%02X;", c);
            out += buf, ++i;
        } else {
            out += static_cast<char>(c), ++i;
        }
    }
}

void Indent(int depth, std::string& out) {
    for (int i = 0; i < depth; ++i) out += "    ";
}

// Everything but an element with children.
void PrintLeaf(pugi::xml_node n, int depth, std::string& out) {
    switch (n.type()) {
        case pugi::node_pcdata:
            Encode(n.value(), out);
            break;
        case pugi::node_cdata:
            // The line breaks belong to the CDATA block itself, since PrintTree adds none before
            // text. The value is written raw, as entities are not read inside CDATA.
            out += '\n';
            Indent(depth, out);
            out += "<![CDATA[";
            out += n.value();
            out += "]]>\n";
            break;
        case pugi::node_comment:
            Indent(depth, out);
            out += "<!--";
            out += n.value();
            out += "-->";
            break;
        case pugi::node_declaration:
            out += "<?xml ";
            out += DeclarationBody(n.attribute("version").value(), n.attribute("encoding").value(),
                                   n.attribute("standalone").value());
            out += "?>";
            break;
        case pugi::node_pi:
            // Stands for a declaration inside an element; its value is the body that
            // DeclarationBody built when it was read.
            if (std::strcmp(n.name(), kDeclarationInElement) == 0) {
                out += "<?xml ";
                out += n.value();
                out += "?>";
                break;
            }
            // For a tag kept by Unknown the name is its whole text, with any '?' or '!' included,
            // so only the angle brackets are added.
            Indent(depth, out);
            out += '<';
            out += n.name();
            if (*n.value()) {
                out += ' ';
                out += n.value();
            }
            out += '>';
            break;
        case pugi::node_doctype:
            Indent(depth, out);
            out += "<!DOCTYPE ";
            out += n.value();
            out += '>';
            break;
        default:
            break;
    }
}

void PrintStartTag(pugi::xml_node n, int depth, std::string& out) {
    // The tag is left open: PrintTree ends it with " />" or '>' once it knows whether children
    // follow.
    Indent(depth, out);
    out += '<';
    out += n.name();
    for (pugi::xml_attribute a = n.first_attribute(); a; a = a.next_attribute()) {
        out += ' ';
        Encode(a.name(), out);
        // A value holding a double quote is put in single quotes, and Encode still turns the quote
        // inside into "&quot;".
        const char quote = std::strchr(a.value(), '"') == nullptr ? '"' : '\'';
        out += '=';
        out += quote;
        Encode(a.value(), out);
        out += quote;
    }
}

// One node of the document and all below it. Open elements are kept on a
// list, not on the call stack.
void PrintTree(pugi::xml_node top, std::string& out) {
    std::vector<std::pair<pugi::xml_node, int>> open;
    pugi::xml_node n = top;
    int depth = 0;
    for (;;) {
        if (n.type() == pugi::node_element) {
            PrintStartTag(n, depth, out);
            const pugi::xml_node first = n.first_child();
            if (!first) {
                out += " />";
            } else if (first == n.last_child() && IsText(first)) {
                // A single text or CDATA child is printed here and not pushed, so n stays the
                // element and the search for a sibling below goes on from it.
                out += '>';
                PrintLeaf(first, depth + 1, out);
                out += "</";
                out += n.name();
                out += '>';
            } else {
                out += '>';
                open.emplace_back(n, depth);
                n = first;
                ++depth;
                if (!IsText(n)) out += '\n';
                continue;
            }
        } else {
            PrintLeaf(n, depth, out);
        }
        // The next sibling inside the open element, or its end tag.
        for (;;) {
            // Checked before the siblings: with no open element left n is top again, and its
            // siblings are the caller's to print.
            if (open.empty()) return;
            if (const pugi::xml_node next = n.next_sibling()) {
                n = next;
                depth = open.back().second + 1;
                if (!IsText(n)) out += '\n';
                break;
            }
            // No sibling is left, so the parent ends. The loop then looks for the parent's own
            // sibling, closing as many levels as end here: "<a><b/></a>" prints as "<a>", an
            // indented "<b />" and "</a>" on three lines.
            n = open.back().first;
            depth = open.back().second;
            open.pop_back();
            out += '\n';
            Indent(depth, out);
            out += "</";
            out += n.name();
            out += '>';
        }
    }
}

// --- binary XML -----------------------------------------------------------

enum : uint8_t { kRecElement = 1, kRecComment = 2, kRecUnknown = 3, kRecText = 4, kRecDeclaration = 5 };

// Four bytes "bxml", a 16-bit version, a 16-bit depth limit and a 32-bit size of the string pool.
// The pool follows, then the node records.
constexpr size_t kXmlHeaderSize = 12;

uint16_t GetU16(const uint8_t* p) {
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

uint32_t GetU32(const uint8_t* p) {
    // Least significant byte first: 01 02 00 00 is 513. The casts come before the shifts because a
    // byte of 0x80 or more shifted 24 places would not fit an int.
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
           (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

// Reads an image whose offsets, string references and counts are checked against the bytes at hand
// before they are used. pos_ moves through the records while pool_ stays at the start of the
// strings. A failing helper sets the document's error and returns false, which its callers pass
// straight up. The reader points into the image, so the bytes must outlive it; the tree does not,
// as pugixml copies the strings it is given.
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
        // unit is the fewest bytes one item can take: 5 for a record, 8 for an attribute's two
        // references. With 20 bytes left and unit 5, a count of 4 passes and 5 is refused.
        // Dividing avoids the overflow that multiplying the count could bring.
        if (out > static_cast<size_t>(end_ - pos_) / unit) return Truncated("count larger than the image");
        return true;
    }

    bool ReadRecord();

    // One open element, or the document at the bottom: how many child records are still to come,
    // and where to append them.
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
    // The length is tested first so that the mark and the header fields can be read without
    // leaving the image.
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
    // The subtraction cannot wrap, as the header is known to fit. The offset counts from the end
    // of the header and so is also the pool's size: 20 puts the strings in bytes 12 to 31 and the
    // first count at 32.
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
        // Counted down before the call, because ReadRecord may push a level and back() would then
        // be another one.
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
            // The document is the first level, so the stack has size 1 for a top-level element: a
            // limit of 1 allows only those, and a limit of 0 refuses every element.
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
        case kRecUnknown:
            if (!Str(text)) return false;
            parent.append_child(pugi::node_pi).set_name(text);
            return true;
        case kRecDeclaration: {
            const char* version = nullptr;
            const char* encoding = nullptr;
            const char* standalone = nullptr;
            if (!Str(version) || !Str(encoding) || !Str(standalone)) return false;
            if (!atTop) {
                pugi::xml_node d = parent.append_child(pugi::node_pi);
                d.set_name(kDeclarationInElement);
                d.set_value(DeclarationBody(version, encoding, standalone).c_str());
                return true;
            }
            pugi::xml_node d = parent.append_child(pugi::node_declaration);
            if (*version) d.append_attribute("version").set_value(version);
            if (*encoding) d.append_attribute("encoding").set_value(encoding);
            if (*standalone) d.append_attribute("standalone").set_value(standalone);
            return true;
        }
        default:
            // A record carries no length, so one of an unknown type cannot be skipped.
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

// Clears an earlier error but not the tree: nodes are added to what document already holds, so a
// caller that wants a fresh one calls Clear first, as LoadBuffer does. Returns the position after
// the last record, or null with the error set.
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
    // The file's data has to stay until parsing ends, so Reset comes after it.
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
    // Up to the first NUL, CR LF and lone CR made LF, as a file is read.
    const char* text = static_cast<const char*>(bytes);
    std::string normal;
    normal.reserve(length);
    // "a\r\nb\rc" becomes "a\nb\nc". Anything from the first NUL on is dropped, even when length
    // says there is more.
    for (size_t i = 0; i < length && text[i] != 0; ++i) {
        if (text[i] == '\r') {
            normal += '\n';
            if (i + 1 < length && text[i + 1] == '\n') ++i;
        } else {
            normal += text[i];
        }
    }
    // A local string is enough here, since pugixml keeps its own copies of names and values.
    return ParseText(normal.c_str(), normal.size(), encoding);
}

bool XmlDocument::Parse(const char* text, XmlEncoding encoding) {
    // Frees the old nodes, so text must not point into this document.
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

// The parser stops at the NUL, so text must be terminated; the length is not used.
bool XmlDocument::ParseText(const char* text, size_t /*length*/, XmlEncoding encoding) {
    TextParser(*this, text, encoding).Parse();
    return !Error();
}

std::string XmlDocument::Print() const {
    std::string out;
    for (pugi::xml_node n = first_child(); n; n = n.next_sibling()) {
        PrintTree(n, out);
        out += '\n';
    }
    return out;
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
    // Node by node, as TinyXML prints into its file.
    bool written = true;
    std::string text;
    auto put = [&](const std::string& piece) {
        // Once one piece has failed the rest are skipped, though the tree is still walked to its
        // end. The count passed to the file has 32 bits, hence the limit on a piece.
        written = written && piece.size() <= UINT32_MAX &&
                  (piece.empty() || file.Write(piece.data(), static_cast<uint32_t>(piece.size())));
    };
    for (pugi::xml_node n = first_child(); n; n = n.next_sibling()) {
        text.clear();
        PrintTree(n, text);
        put(text);
        put("\n");
    }
    // After a failed write Close drops the temporary and keeps the old file.
    const bool closed = file.Close();
    // Both results count: every write may succeed and the closing still fail.
    return written && closed;
}

}  // namespace Gantry
