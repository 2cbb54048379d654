/*
 * Checks that XML documents load the same way from text and from the binary form, report errors by
 * number, and save without harming an older file. The binary tests build small images with the
 * Image helper, load them from memory and compare the printed nodes; damaged copies must fail with
 * a given error. The text tests cover line ends, white space and error rows. The last tests go
 * through the shared FileSystem, which a fixture fills with a writable temporary folder and a
 * read-only fixture folder and clears again afterwards.
 */
#include "engine/core/io/FileSystem.h"
#include "engine/core/io/StdioFileSource.h"
#include "engine/core/io/XmlDocument.h"
#include "engine/core/text/HashName.h"

#include "engine/core/FileTestUtil.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>

#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

namespace {

using FilesTest::Fixture;
using FilesTest::ReadHostFile;
using FilesTest::TempDir;
using FilesTest::WriteHostFile;

// Assembles binary XML images by hand, including damaged ones.
class Image {
public:
    explicit Image(uint16_t depthLimit = 8, uint16_t version = 1) : depth_(depthLimit), version_(version) {}

    // Appends the string with its NUL to the pool and returns the offset where it starts, counted
    // from the start of the pool. Records hold these offsets instead of text. Equal strings are
    // stored again each time.
    uint32_t Str(const std::string& s) {
        const auto at = static_cast<uint32_t>(pool_.size());
        pool_.insert(pool_.end(), s.begin(), s.end());
        pool_.push_back(0);
        return at;
    }
    Image& U8(uint8_t v) {
        nodes_.push_back(v);
        return *this;
    }
    // Writes the lowest byte first, whatever the byte order of the host.
    Image& U32(uint32_t v) {
        for (int i = 0; i < 4; ++i) nodes_.push_back(static_cast<uint8_t>(v >> (8 * i)));
        return *this;
    }
    // Writes one element record: type 1, name offset, attribute count, a key and value offset for
    // each attribute, then the child count. The children are simply the records that follow, and
    // the count is not checked against them, so a test can make it lie. A document starts with a
    // bare U32 for the number of top-level nodes.
    Image& Element(const std::string& name, uint32_t children,
                   const std::vector<std::pair<std::string, std::string>>& attrs = {}) {
        U8(1).U32(Str(name)).U32(static_cast<uint32_t>(attrs.size()));
        for (const auto& [k, v] : attrs) U32(Str(k)).U32(Str(v));
        return U32(children);
    }
    Image& Text(const std::string& t) { return U8(4).U32(Str(t)); }
    Image& Comment(const std::string& t) { return U8(2).U32(Str(t)); }
    Image& Unknown(const std::string& t) { return U8(3).U32(Str(t)); }

    // Puts the image together: "bxml", two bytes of version, two of depth limit and four giving
    // the start of the nodes, 12 bytes in all, then the pool and the nodes. That start is counted
    // from the pool, so it equals the pool's size.
    std::string Bytes() const {
        std::string out = "bxml";
        out += static_cast<char>(version_ & 0xFF);
        out += static_cast<char>(version_ >> 8);
        out += static_cast<char>(depth_ & 0xFF);
        out += static_cast<char>(depth_ >> 8);
        const auto off = static_cast<uint32_t>(pool_.size());
        for (int i = 0; i < 4; ++i) out += static_cast<char>(off >> (8 * i));
        out.append(pool_.begin(), pool_.end());
        out.append(nodes_.begin(), nodes_.end());
        return out;
    }

private:
    uint16_t depth_;
    uint16_t version_;
    std::vector<char> pool_;
    std::vector<uint8_t> nodes_;
};

// Passes the length along because an image contains NUL bytes and cannot be measured as a C
// string.
bool Load(Gantry::XmlDocument& doc, const std::string& bytes) {
    return doc.LoadBuffer(bytes.data(), bytes.size());
}

// Prints without indentation or line breaks, so that an expected value fits in one short literal.
std::string Compact(const pugi::xml_node& n) {
    std::ostringstream out;
    n.print(out, "", pugi::format_raw);
    return out.str();
}

TEST(BinaryXml, BuildsTheSameNodesAsTheText) {
    // The text load is the reference here: both documents must print alike, and the checks after
    // that look at single nodes.
    Gantry::XmlDocument text, image;
    ASSERT_TRUE(text.LoadBuffer(ReadHostFile(TUNEMOOR_TEST_DATA_DIR "/xml/sample.xml").data(),
                                ReadHostFile(TUNEMOOR_TEST_DATA_DIR "/xml/sample.xml").size()))
        << text.ErrorDesc();
    const std::string bytes = ReadHostFile(Fixture("sample.bxml"));
    ASSERT_TRUE(Gantry::IsBinaryXmlData(bytes.data(), bytes.size()));
    ASSERT_TRUE(Load(image, bytes)) << image.ErrorDesc() << " " << image.ErrorDetail();
    EXPECT_EQ(image.Print(), text.Print());
    EXPECT_STREQ(image.select_node("/services/provider/service[2]").node().child_value(), "text & more");
    EXPECT_EQ(image.first_child().type(), pugi::node_declaration);
    // The writer squeezes white space in text as the text load does.
    EXPECT_STREQ(image.child("services").child_value("padded"), "spaced out twice");
}

TEST(BinaryXml, DepthLimitAndSiblings) {
    // Builds a root with one child, which needs two levels. A limit of 1 therefore stops at the
    // child, 2 loads, and 0 refuses even the root.
    auto nested = [](uint16_t limit) {
        Image img(limit);
        img.U32(1).Element("root", 1).Element("child", 0);
        return img.Bytes();
    };
    Gantry::XmlDocument doc;
    EXPECT_FALSE(Load(doc, nested(1)));
    EXPECT_EQ(doc.ErrorId(), Gantry::kXmlErrorParsingElement);
    EXPECT_STREQ(doc.ErrorDesc(), "Error parsing Element.");
    EXPECT_EQ(doc.ErrorDetail(), "child");
    // Nodes read so far stay, the element that was too deep among them.
    EXPECT_EQ(Compact(doc), "<root><child/></root>");
    EXPECT_TRUE(Load(doc, nested(2)));
    EXPECT_FALSE(Load(doc, nested(0)));

    // A child count of 0 closes the element at once.
    Image img(2);
    // The root's three children are "empty", "next" and the comment; "hi" fills the single place
    // in "next", which closes it. The attribute given twice ends up once, with the later value.
    img.U32(1)
        .Element("root", 3, {{"a", "1"}, {"a", "2"}})
        .Element("empty", 0)
        .Element("next", 1)
        .Text("hi")
        .Comment(" c ");
    ASSERT_TRUE(Load(doc, img.Bytes())) << doc.ErrorDetail();
    EXPECT_EQ(Compact(doc), "<root a=\"2\"><empty/><next>hi</next><!-- c --></root>");
}

TEST(BinaryXml, KeepsEveryNodeItReads) {
    struct Case {
        const char* what;
        std::string image;
        bool loads;
        const char* nodes;
    };
    auto image = [](uint16_t limit, auto build) {
        Image img(limit);
        build(img);
        return img.Bytes();
    };
    const Case cases[] = {
        {"too deep after a sibling",
         image(1,
               [](Image& i) {
                   // "deep" lies on level 2 with a limit of 1. It is still kept, with its
                   // attribute, although the load fails.
                   i.U32(1).Element("root", 2).Text("before").Element("deep", 1, {{"k", "v"}});
               }),
         false, "<root>before<deep k=\"v\"/></root>"},
        {"text beside the root",
         image(1, [](Image& i) { i.U32(3).Text("lead").Element("root", 0).Text("tail"); }), true,
         "lead<root/>tail"},
        {"unknown tags at the top and inside",
         image(2,
               [](Image& i) {
                   i.U32(2)
                       .Unknown("!DOCTYPE note")
                       .Element("root", 3)
                       .Unknown("!ELEMENT x ANY")
                       .Unknown("?pi a=1?");
                   // The third child of "root", which completes its count; the DOCTYPE and the
                   // root itself are the two top-level nodes.
                   i.Unknown("!ENTITY");
               }),
         true, "<!DOCTYPE note>\n<root>\n    <!ELEMENT x ANY>\n    <?pi a=1?>\n    <!ENTITY>\n</root>\n"},
    };
    for (const Case& c : cases) {
        Gantry::XmlDocument doc;
        EXPECT_EQ(Load(doc, c.image), c.loads) << c.what;
        // Expected text that starts with "<!" is compared with the indented Print, the rest with
        // the compact form.
        EXPECT_EQ(c.nodes[0] == '<' && c.nodes[1] == '!' ? doc.Print() : Compact(doc), c.nodes) << c.what;
    }
}

TEST(BinaryXml, AnUnknownRecordTypeIsAnError) {
    Image img;
    // The first of the two promised nodes is sound and must survive the failure on the second,
    // whose type byte is 9.
    img.U32(2).Element("first", 0).U8(9).U32(0);
    Gantry::XmlDocument doc;
    EXPECT_FALSE(Load(doc, img.Bytes()));
    EXPECT_EQ(doc.ErrorId(), Gantry::kXmlError);
    EXPECT_NE(doc.ErrorDetail().find("unknown record type 9"), std::string::npos);
    EXPECT_TRUE(doc.child("first"));
}

TEST(BinaryXml, DamagedImagesFailCleanly) {
    // A small sound image that the damaged ones below are copied from. The document is reused
    // throughout, so each failed load also has to cope with what the one before it left.
    Image good(3);
    good.U32(1).Element("root", 2, {{"k", "v"}}).Text("t").Element("leaf", 0);
    const std::string bytes = good.Bytes();
    Gantry::XmlDocument doc;
    ASSERT_TRUE(Load(doc, bytes));

    // Every truncation fails with an error.
    for (size_t n = 0; n < bytes.size(); ++n) {
        EXPECT_FALSE(doc.LoadBuffer(bytes.data(), n)) << n;
        EXPECT_TRUE(doc.Error()) << n;
    }

    // Returns a copy of the image with four bytes at the given offset overwritten, lowest byte
    // first.
    auto patched = [&](size_t at, uint32_t value) {
        std::string b = bytes;
        for (int i = 0; i < 4; ++i) b[at + i] = static_cast<char>(value >> (8 * i));
        return b;
    };
    const size_t pool = 12;
    // The pool is 16 bytes long ("root", "k", "v", "t" and "leaf", each with a NUL), so the low
    // byte of its size is enough and the nodes start at 28. A longer image of 256 pool bytes or
    // more would need the other size bytes too.
    const size_t nodes = pool + (bytes[8] & 0xFF);
    struct Case {
        const char* what;
        std::string image;
        int error;
    };
    // Offsets from the start of the nodes: the top-level count is at 0, the root's type at 4, its
    // name at 5, its attribute count at 9, the one key and value at 13 and 17, and its child count
    // at 21. Adding an attribute to the root moves the last of these. The attribute count
    // 0x20000000 is chosen at 8 bytes a pair: the product is 2^32, which becomes 0 in 32-bit
    // arithmetic and would slip past a size check done that way.
    const Case cases[] = {
        {"version 2",
         [&] {
             std::string b = bytes;
             b[4] = 2;
             return b;
         }(),
         Gantry::kXmlErrorOpeningFile},
        {"node stream past the end", patched(8, 0xFFFFFFF0u), Gantry::kXmlErrorEmbeddedNull},
        {"top-level count lies", patched(nodes, 0x7FFFFFFFu), Gantry::kXmlErrorEmbeddedNull},
        {"name outside the pool", patched(nodes + 5, 0xFFFFFFFFu), Gantry::kXmlErrorEmbeddedNull},
        {"name points into the node stream", patched(nodes + 5, static_cast<uint32_t>(nodes - pool)),
         Gantry::kXmlErrorEmbeddedNull},
        {"attribute count lies", patched(nodes + 9, 0x20000000u), Gantry::kXmlErrorEmbeddedNull},
        {"child count lies", patched(nodes + 21, 0xFFFFFFFFu), Gantry::kXmlErrorEmbeddedNull},
        {"one child too many", patched(nodes + 21, 3), Gantry::kXmlErrorEmbeddedNull},
        {"pool string without its NUL",
         [&] {
             std::string b = bytes;
             // Overwrites the NUL of "leaf", the last byte of the pool, so the string would run on
             // into the nodes.
             b[nodes - 1] = 'x';
             return b;
         }(),
         Gantry::kXmlErrorEmbeddedNull},
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(Load(doc, c.image)) << c.what;
        EXPECT_EQ(doc.ErrorId(), c.error) << c.what;
    }
    // The last string lies at the end of the pool: the test above cut its NUL.
    EXPECT_EQ(bytes[nodes - 1], '\0');

    // Parse of a NUL-terminated text cannot bound an image.
    EXPECT_FALSE(doc.Parse("bxml\x01"));
    EXPECT_TRUE(doc.Error());
}

TEST(XmlText, LineEndsNulAndErrors) {
    Gantry::XmlDocument lf, crlf;
    ASSERT_TRUE(lf.Parse("<a>\n<b x=\"1\">one\ntwo</b>\n</a>\n"));
    const std::string dos = "<a>\r\n<b x=\"1\">one\r\ntwo</b>\r\n</a>\r\n";
    ASSERT_TRUE(crlf.LoadBuffer(dos.data(), dos.size()));
    EXPECT_EQ(crlf.Print(), lf.Print());
    // A lone CR becomes LF; CDATA shows it, as plain text squeezes it away.
    const std::string cr = "<a>x\ry<b><![CDATA[x\ry]]></b></a>";
    ASSERT_TRUE(crlf.LoadBuffer(cr.data(), cr.size()));
    EXPECT_STREQ(crlf.child("a").child_value(), "x y");
    EXPECT_STREQ(crlf.child("a").child("b").child_value(), "x\ny");

    // The length is given, 11 + 1 + 14 = 26, because a string made from the bare literal would end
    // at the NUL. Loading stops there without an error, and the second element does not appear.
    const std::string withNul("<a>kept</a>\0<b>dropped</b>", 26);
    ASSERT_TRUE(lf.LoadBuffer(withNul.data(), withNul.size()));
    EXPECT_FALSE(lf.child("b"));

    struct Case {
        const char* text;
        int error;
        int row;
    };
    const Case cases[] = {
        {"", Gantry::kXmlErrorDocumentEmpty, 0},
        {" \r\n\t", Gantry::kXmlErrorDocumentEmpty, 0},
        {"<a>\n<b></c>\n</a>", Gantry::kXmlErrorReadingEndTag, 2},
        {"<a><!-- open", Gantry::kXmlErrorReadingElementValue, 0},
        {"<a>", Gantry::kXmlErrorReadingElementValue, 0},
    };
    for (const Case& c : cases) {
        Gantry::XmlDocument doc;
        EXPECT_FALSE(doc.Parse(c.text)) << c.text;
        EXPECT_EQ(doc.ErrorId(), c.error) << c.text;
        EXPECT_STREQ(doc.ErrorDesc(), Gantry::XmlErrorText(c.error));
        // A row of 0 in the table means that the row is not compared.
        if (c.row != 0) {
            EXPECT_EQ(doc.ErrorRow(), c.row) << c.text;
        }
    }
    EXPECT_STREQ(Gantry::XmlErrorText(13), "Error document empty.");
    EXPECT_STREQ(Gantry::XmlErrorText(2), "Failed to open file");
}

TEST(XmlText, RunsOfWhiteSpaceInTextAreOneSpace) {
    Gantry::XmlDocument doc;
    ASSERT_TRUE(
        doc.Parse("<a x=\"two  spaces\">  one \n\t two\r\n three  <b>\v deep \f  text </b>"
                  "<c><![CDATA[  kept   as is ]]></c>tail   end </a>"));
    // Runs of white space, vertical tab and form feed included, shrink to one space and vanish at
    // the ends of a text. CDATA and attribute values keep theirs.
    const pugi::xml_node a = doc.child("a");
    EXPECT_STREQ(a.first_child().value(), "one two three");
    EXPECT_STREQ(a.child("b").child_value(), "deep text");
    EXPECT_STREQ(a.child("c").child_value(), "  kept   as is ");
    EXPECT_STREQ(a.last_child().value(), "tail end");
    EXPECT_STREQ(a.attribute("x").value(), "two  spaces");

    // A binary image holds its strings as they are to appear.
    Image img;
    img.U32(1).Element("t", 1).Text("a  b ");
    ASSERT_TRUE(Load(doc, img.Bytes()));
    EXPECT_STREQ(doc.child("t").child_value(), "a  b ");
}

class XmlFileTest : public ::testing::Test {
protected:
    // The file system is one instance shared by the whole process, so it is cleared first in case
    // sources from elsewhere are still in it. The flag passed to SetBasePath makes a source
    // read-only: the temporary folder takes writes and the fixture folder does not.
    void SetUp() override {
        fs.Clear();
        auto* docs = new Gantry::StdioFileSource;
        docs->SetBasePath(dir.Path().c_str(), false);
        fs.AddSource(docs, Gantry::HashName("base"), 5);
        auto* bxml = new Gantry::StdioFileSource;
        bxml->SetBasePath(Fixture("").c_str(), true);
        fs.AddSource(bxml, Gantry::HashName("data"), 6);
    }
    // Runs before the members are destroyed, so the sources are gone by the time the temporary
    // folder is.
    void TearDown() override { fs.Clear(); }

    Gantry::FileSystem& fs = Gantry::FileSystem::GetInstance();
    TempDir dir;
};

TEST_F(XmlFileTest, LoadsTextAndImagesThroughTheFileSystem) {
    WriteHostFile(dir / "xml/config.xml", "<config><v>7</v></config>");
    WriteHostFile(dir / "xml/empty.xml", "");
    Gantry::XmlDocument doc;
    ASSERT_TRUE(doc.LoadFile("xml/config.xml"));
    EXPECT_EQ(doc.GetFileName(), "xml/config.xml");
    EXPECT_EQ(doc.select_node("/config/v").node().text().as_int(), 7);
    // Found through the second source, as the temporary folder holds no such file.
    ASSERT_TRUE(doc.LoadFile("sample.bxml")) << doc.ErrorDetail();
    EXPECT_TRUE(doc.child("services"));
    EXPECT_FALSE(doc.child("config"));  // the previous content is gone

    EXPECT_FALSE(doc.LoadFile("xml/missing.xml"));
    EXPECT_EQ(doc.ErrorId(), Gantry::kXmlErrorOpeningFile);
    // An empty file in a folder cannot be read whole at all.
    EXPECT_FALSE(doc.LoadFile("xml/empty.xml"));
    EXPECT_EQ(doc.ErrorId(), Gantry::kXmlErrorOpeningFile);
}

TEST_F(XmlFileTest, SaveReplacesTheFileOrKeepsTheOldOne) {
    Gantry::XmlDocument doc;
    ASSERT_TRUE(doc.Parse("<save slot=\"1\"><cash>100</cash></save>"));
    // 'save/' does not exist yet; the first writable source takes it.
    ASSERT_TRUE(doc.SaveFile("save/new.xml"));
    // Kept as the reference for the failed save further down, which has to leave exactly these
    // bytes.
    const std::string saved = ReadHostFile(dir / "save/new.xml");
    EXPECT_NE(saved.find("<cash>100</cash>"), std::string::npos);
    Gantry::XmlDocument back;
    ASSERT_TRUE(back.LoadFile("save/new.xml"));
    EXPECT_EQ(back.Print(), doc.Print());

    // A save that cannot be written whole leaves the old save in place.
    std::string big(200000, 'x');
    // Makes the document far larger than the 8192 bytes a file may have below, so the write has to
    // fail part of the way.
    doc.child("save").append_child("blob").text().set(big.c_str());
    {
        // Going over the limit raises SIGXFSZ, which ends the process by default. Once ignored,
        // the write returns an error instead and SaveFile can report it.
        sighandler_t old = signal(SIGXFSZ, SIG_IGN);
        rlimit was;
        getrlimit(RLIMIT_FSIZE, &was);
        rlimit lim = was;
        // Only the soft limit is lowered, since a process without privileges could not raise the
        // hard one again.
        lim.rlim_cur = 8192;
        setrlimit(RLIMIT_FSIZE, &lim);
        EXPECT_FALSE(doc.SaveFile("save/new.xml"));
        // The limit goes back before the signal handler does, and before anything else in this
        // process writes a large file.
        setrlimit(RLIMIT_FSIZE, &was);
        signal(SIGXFSZ, old);
    }
    EXPECT_EQ(ReadHostFile(dir / "save/new.xml"), saved);
    // A failed save must also clean up after itself and leave no temporary file beside the target.
    EXPECT_TRUE(FilesTest::TemporariesOf(dir / "save/new.xml").empty());

    // Only a read-only source matches: nothing is written.
    EXPECT_FALSE(doc.SaveFile("x.xml", Gantry::HashName("data")));
}

}  // namespace
