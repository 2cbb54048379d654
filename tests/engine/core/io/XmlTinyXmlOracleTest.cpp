// The engine's documents read and print as TinyXML reads and prints them:
// each text is parsed and printed by both, and the bytes must agree.
#include "engine/core/io/XmlDocument.h"

#include <gtest/gtest.h>
#include <tinyxml.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

// TinyXML's own file output of the text, or its error's text (the library
// numbers its errors one lower from 3 on: it has no out-of-memory error).
std::string TinyXmlFileOutput(const std::string& text, std::string* error) {
    TiXmlDocument doc;
    doc.Parse(text.c_str());
    *error = doc.Error() ? std::string(doc.ErrorDesc()) + " at " + std::to_string(doc.ErrorRow()) + ":" +
                               std::to_string(doc.ErrorCol())
                         : "";
    if (doc.Error()) return {};
    std::FILE* file = std::tmpfile();
    if (file == nullptr) return "(no temporary file)";
    doc.Print(file);
    std::string out(static_cast<size_t>(std::ftell(file)), '\0');
    std::rewind(file);
    const size_t read = std::fread(out.data(), 1, out.size(), file);
    std::fclose(file);
    out.resize(read);
    return out;
}

TEST(XmlAsTinyXml, PrintsAndParsesAsTinyXmlDoes) {
    const std::string texts[] = {
        "<a/>",
        "<root><child x=\"1\" y='2'/><child>text</child></root>",
        // No declaration unless the document has one; one is kept as read.
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?><r/>",
        "<?xml version=\"1.0\"?>\n<!-- top --><r>x</r>",
        // Escapes: quotes, apostrophes, '>', tab and newline; a value with a
        // double quote is printed between single ones.
        "<a b=\"x\ty\nz\" c='q\"r' d=\"it's &gt; &lt; &amp;\" e=\"&#x41;&#66;\">1 &gt; 0 &apos;&quot;</a>",
        // Text squeezed; text runs on after the line before it.
        "<a>  t1 &amp;\r\n <i/>  t2\t x <j>in</j> tail </a>",
        // Unknown tags and declarations inside elements.
        "<a><!DOCTYPE inner><?pi some value?><!ELEMENT x ANY><b/></a>",
        "<a><?xml version=\"1.0\"?><b/></a>",
        "<!DOCTYPE x><?other?><r><!--c--><![CDATA[ raw <>\n]]></r>",
        "<a><![CDATA[only]]></a>",
        // Unknown entities lose their '&'; references are decoded.
        "<a v='&bogus;'>&#x41;&#66;&unknown; x &#233;</a>",
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><a>&#233; \xc3\xa9</a>",
        // Values without quotes; end tags with space before '>'.
        "<a x=1 y=two>v</a >",
        "<r/> trailing words",
        "<a>\n  <b>one</b>\n  <!-- between -->\n  <c d=\"\"/>\n</a>",
        "<_n.a-m:e/>",
    };
    for (const std::string& text : texts) {
        std::string tinyError;
        const std::string expected = TinyXmlFileOutput(text, &tinyError);
        ASSERT_EQ(tinyError, "") << text;
        Gantry::XmlDocument doc;
        ASSERT_TRUE(doc.Parse(text.c_str())) << text << ": " << doc.ErrorDesc();
        EXPECT_EQ(doc.Print(), expected) << text;
        // What was printed reads back to the same text.
        Gantry::XmlDocument again;
        ASSERT_TRUE(again.Parse(expected.c_str())) << expected;
        EXPECT_EQ(again.Print(), TinyXmlFileOutput(expected, &tinyError)) << expected;
    }
}

TEST(XmlAsTinyXml, FailsWhereTinyXmlFailsWithItsError) {
    const std::string texts[] = {
        "",
        " \n\t ",
        "not xml",
        "<a>",
        "<a>\n<b></c>\n</a>",
        "<a>\r\n\t<b x=\"1\"\ty='2'\r\n\t\t z></b>\n</a>",
        "<a x=1/>",
        "<a x=\"1\" x=\"2\"/>",
        "<a><!-- open",
        "<a>text",
        "<a / >",
        "<a x='1></a>",
        "<a x=\"a\"b/>",
        "<a x=y\"/>",
        "<a>&#xZZ;</a>",
        "<a>&#12</a>",
        "<a><?xml version=\"1.0\"</a>",
        "<a><![CDATA[x",
        "<a></ab>",
        "<a></a",
        "<",
        "<1/>",
        "<a><b/></a><c>",
    };
    for (const std::string& text : texts) {
        std::string tinyError;
        const std::string tinyOutput = TinyXmlFileOutput(text, &tinyError);
        Gantry::XmlDocument doc;
        const bool ok = doc.Parse(text.c_str());
        EXPECT_EQ(ok ? ""
                     : std::string(doc.ErrorDesc()) + " at " + std::to_string(doc.ErrorRow()) + ":" +
                           std::to_string(doc.ErrorCol()),
                  tinyError)
            << text;
        if (ok) {
            EXPECT_EQ(doc.Print(), tinyOutput) << text;
        }
    }
}

// Every XML file the game ships reads and prints as TinyXML has it.
TEST(XmlAsTinyXml, TheGamesOwnFilesReadAsTinyXmlReadsThem) {
    int files = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(TUNEMOOR_SOURCE_DIR "/data")) {
        if (!entry.is_regular_file() || entry.path().extension() != ".xml") continue;
        std::ifstream in(entry.path(), std::ios::binary);
        std::ostringstream bytes;
        bytes << in.rdbuf();
        const std::string text = bytes.str();
        TiXmlDocument tiny;
        tiny.LoadFile(entry.path().c_str());
        std::string expected;
        if (!tiny.Error()) {
            std::FILE* file = std::tmpfile();
            ASSERT_NE(file, nullptr);
            tiny.Print(file);
            expected.resize(static_cast<size_t>(std::ftell(file)));
            std::rewind(file);
            expected.resize(std::fread(expected.data(), 1, expected.size(), file));
            std::fclose(file);
        }
        Gantry::XmlDocument doc;
        EXPECT_EQ(doc.LoadBuffer(text.data(), text.size()), !tiny.Error()) << entry.path();
        if (!tiny.Error()) EXPECT_EQ(doc.Print(), expected) << entry.path();
        ++files;
    }
    EXPECT_GT(files, 0);
}

}  // namespace
