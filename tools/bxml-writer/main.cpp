// bxml-writer: XML in, binary XML image out.
//
//   bxml-writer input.xml output.bxml
//
// Image layout (little-endian, packed): "bxml", u16 version 1, u16 depth
// limit, u32 node-stream offset from byte 12; then a pool of NUL-terminated
// strings (references are offsets from byte 12); then the node stream: a u32
// top-level count and depth-first records, each starting with a type byte
// (1 element, 2 comment, 3 unknown, 4 text, 5 declaration).
#include <pugixml.hpp>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

// Converts an XML file into one binary image. ImageWriter walks the parsed tree once, filling a
// node stream and a string pool side by side; the records hold pool offsets in place of text. Only
// after the walk is the pool's size known, so the header is made last and the two buffers are
// appended to it. The caller checks the depth flag and the total size before the image goes to a
// temporary file, which is then renamed over the output.
enum : uint8_t { kElement = 1, kComment = 2, kUnknown = 3, kText = 4, kDeclaration = 5 };

class ImageWriter {
public:
    // For a document holding just <a x="1"/>, the pool is "a", "x", "1" at offsets 0, 2 and 4, 6
    // bytes in all. The element record takes 1 + 4 + 4 + 8 + 4 = 21 bytes, so the image is 12 + 6
    // + 4 + 21 = 43 bytes long.
    std::vector<uint8_t> Write(const pugi::xml_document& doc) {
        nodes_.clear();
        pool_.clear();
        offsets_.clear();
        maxDepth_ = 0;
        PutU32(nodes_, CountChildren(doc));
        for (pugi::xml_node n : doc.children()) WriteNode(n, 1);

        std::vector<uint8_t> image = {'b', 'x', 'm', 'l'};
        PutU16(image, 1);
        // The cast would wrap a depth of 65536 to 0; tooDeep is set in that case, and main then
        // discards the image.
        PutU16(image, static_cast<uint16_t>(maxDepth_ > 0 ? maxDepth_ : 1));
        // The pool starts at byte 12, right after the header, so its size is also the node
        // stream's offset from there.
        PutU32(image, static_cast<uint32_t>(pool_.size()));
        image.insert(image.end(), pool_.begin(), pool_.end());
        image.insert(image.end(), nodes_.begin(), nodes_.end());
        return image;
    }

    // Set during Write when an element lies deeper than 65535 levels; look at it before using the
    // returned image.
    bool tooDeep = false;

private:
    static void PutU16(std::vector<uint8_t>& v, uint16_t x) {
        v.push_back(static_cast<uint8_t>(x));
        v.push_back(static_cast<uint8_t>(x >> 8));
    }
    static void PutU32(std::vector<uint8_t>& v, uint32_t x) {
        // Shifting puts the low byte first whatever the host's byte order: 0x01020304 is stored as
        // 04 03 02 01.
        for (int i = 0; i < 4; ++i) v.push_back(static_cast<uint8_t>(x >> (8 * i)));
    }

    static std::string Condensed(const char* text) {
        std::string out;
        bool space = false;
        for (const char* p = text; *p; ++p) {
            const char c = *p;
            if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f') {
                space = true;
                continue;
            }
            // A run of blanks is only remembered, and becomes a space when another character
            // follows. Blanks at either end therefore vanish: " a \n b " gives "a b", and text of
            // blanks alone gives an empty string.
            if (space && !out.empty()) out += ' ';
            space = false;
            out += c;
        }
        return out;
    }

    // Kinds the image cannot hold (processing instructions other than the
    // declaration keep their text as an unknown node, as TinyXML does).
    static bool Stored(pugi::xml_node n) {
        // These must be the same kinds that WriteNode has a case for. A kind accepted in only one
        // of the two places would make a stored child count disagree with the records after it.
        switch (n.type()) {
            case pugi::node_element:
            case pugi::node_comment:
            case pugi::node_pcdata:
            case pugi::node_cdata:
            case pugi::node_declaration:
            case pugi::node_doctype:
            case pugi::node_pi:
                return true;
            default:
                return false;
        }
    }

    static uint32_t CountChildren(pugi::xml_node n) {
        uint32_t c = 0;
        for (pugi::xml_node k : n.children())
            if (Stored(k)) ++c;
        return c;
    }

    // Returns the pool offset of s, adding it on first use; equal strings share one copy. The
    // terminating zero counts, so after "abc" at 0 the next string starts at 4. An empty string
    // takes one byte.
    uint32_t Ref(const std::string& s) {
        auto it = offsets_.find(s);
        if (it != offsets_.end()) return it->second;
        const auto off = static_cast<uint32_t>(pool_.size());
        pool_.insert(pool_.end(), s.begin(), s.end());
        pool_.push_back(0);
        offsets_.emplace(s, off);
        return off;
    }

    // Appends the record of n and, for an element, those of its whole subtree, one level of
    // recursion for each level of nesting. Top-level nodes have depth 1, and only elements raise
    // the recorded maximum.
    void WriteNode(pugi::xml_node n, int depth) {
        switch (n.type()) {
            case pugi::node_element: {
                if (depth > maxDepth_) maxDepth_ = depth;
                if (depth > 0xFFFF) tooDeep = true;
                nodes_.push_back(kElement);
                PutU32(nodes_, Ref(n.name()));
                uint32_t attrs = 0;
                // Counted in a pass of its own because the number precedes the name and value
                // pairs in the stream.
                for (pugi::xml_attribute a = n.first_attribute(); a; a = a.next_attribute()) ++attrs;
                PutU32(nodes_, attrs);
                for (pugi::xml_attribute a = n.first_attribute(); a; a = a.next_attribute()) {
                    PutU32(nodes_, Ref(a.name()));
                    PutU32(nodes_, Ref(a.value()));
                }
                PutU32(nodes_, CountChildren(n));
                for (pugi::xml_node k : n.children()) WriteNode(k, depth + 1);
                break;
            }
            case pugi::node_comment:
                nodes_.push_back(kComment);
                PutU32(nodes_, Ref(n.value()));
                break;
            case pugi::node_pcdata:
                // As the engine reads text: runs of white space are one space.
                nodes_.push_back(kText);
                PutU32(nodes_, Ref(Condensed(n.value())));
                break;
            case pugi::node_cdata:
                // CDATA shares the text type but keeps its white space as it stands; the image
                // does not tell the two apart.
                nodes_.push_back(kText);
                PutU32(nodes_, Ref(n.value()));
                break;
            case pugi::node_doctype:
                nodes_.push_back(kUnknown);
                // pugixml's value leaves out the keyword, so it is put back: <!DOCTYPE note> is
                // stored as "!DOCTYPE note".
                PutU32(nodes_, Ref(std::string("!DOCTYPE ") + n.value()));
                break;
            case pugi::node_pi: {
                // Rebuilds what stood between the angle brackets: <?go now?> becomes "?go now?",
                // and without data <?go?> becomes "?go?".
                std::string text = std::string("?") + n.name();
                if (*n.value()) text += std::string(" ") + n.value();
                text += "?";
                nodes_.push_back(kUnknown);
                PutU32(nodes_, Ref(text));
                break;
            }
            case pugi::node_declaration:
                nodes_.push_back(kDeclaration);
                // The record has three references in this fixed order. pugixml gives an empty
                // string for a missing attribute, so an absent one still fills its place; other
                // attributes are not stored.
                PutU32(nodes_, Ref(n.attribute("version").value()));
                PutU32(nodes_, Ref(n.attribute("encoding").value()));
                PutU32(nodes_, Ref(n.attribute("standalone").value()));
                break;
            default:
                break;
        }
    }

    std::vector<uint8_t> nodes_;
    std::vector<uint8_t> pool_;
    // Offset in pool_ of each string already there. The two must be cleared together, or Ref would
    // return offsets into a pool that no longer holds the text.
    std::unordered_map<std::string, uint32_t> offsets_;
    int maxDepth_ = 0;
};

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: bxml-writer input.xml output.bxml\n");
        return 2;
    }
    pugi::xml_document doc;
    // The flags the engine parses text with, so an image loads as its text would.
    const unsigned flags = pugi::parse_default | pugi::parse_comments | pugi::parse_declaration |
                           pugi::parse_doctype | pugi::parse_pi | pugi::parse_trim_pcdata;
    const pugi::xml_parse_result r = doc.load_file(argv[1], flags);
    if (!r) {
        std::fprintf(stderr, "bxml-writer: %s: %s at offset %td\n", argv[1], r.description(), r.offset);
        return 1;
    }
    ImageWriter writer;
    const std::vector<uint8_t> image = writer.Write(doc);
    if (writer.tooDeep) {
        std::fprintf(stderr, "bxml-writer: %s nests deeper than an image can say\n", argv[1]);
        return 1;
    }
    // References and the stream offset are 32 bits wide. The pool is part of the image, so this
    // limit also catches a pool whose offsets would have wrapped in Ref.
    if (image.size() > 0xFFFFFFFFu) {
        std::fprintf(stderr, "bxml-writer: %s is too large for an image\n", argv[1]);
        return 1;
    }
    // Placed beside the output so that the rename stays within one folder; until it happens, an
    // earlier output file remains untouched.
    const std::string tmp = std::string(argv[2]) + ".tmp";
    {
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(image.data()), static_cast<std::streamsize>(image.size()));
        // Closing flushes the buffered bytes, so the stream is tested only afterwards; a full disk
        // may not show before that.
        out.close();
        if (!out) {
            std::fprintf(stderr, "bxml-writer: cannot write %s\n", tmp.c_str());
            std::remove(tmp.c_str());
            return 1;
        }
    }
    if (std::rename(tmp.c_str(), argv[2]) != 0) {
        // Printed before the temporary file is removed, since that call could overwrite errno.
        std::perror("bxml-writer: rename");
        std::remove(tmp.c_str());
        return 1;
    }
    return 0;
}
