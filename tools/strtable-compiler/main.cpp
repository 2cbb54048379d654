// strtable-compiler [-q] TABLE SOURCE OUTDIR
//
// SOURCE is plain UTF-8 text, one entry per line:  key <TAB> language <TAB> text
// Blank lines and lines starting with '#' are skipped; in the text "\n", "\t"
// and "\\" stand for a newline, a tab and a backslash. Writes
// OUTDIR/TABLE_header.str and OUTDIR/TABLE_<language>.str for every language.
// A key that a language lacks gets the text of the first language listed,
// with a warning unless -q is given.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace {

// Reads the whole source into a sorted map and only then writes files, so a malformed line ends
// the run before any output exists. The header file holds the keys and each language file holds
// the texts; both are produced by walking the same map, so entry i means the same key in every
// file. Nothing else links a text to its key, so the walks must keep the same order and skip no
// key. All files share one outer frame, built in memory before it is written.
constexpr size_t kIdSize = 64;

// Shifts rather than copies memory, so the bytes come out low first on any host: 260 gives 04 01
// 00 00.
void PutLE32(std::string& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

// Counts each byte that is not a UTF-8 continuation byte (binary 10xxxxxx), so the two bytes C3 A9
// count as one.
uint32_t CountCodePoints(const std::string& text) {
    uint32_t n = 0;
    for (unsigned char c : text)
        if ((c & 0xC0) != 0x80) ++n;
    return n;
}

// Returns false on an unknown escape or a lone backslash at the end; out then holds only the part
// decoded so far.
bool Unescape(const std::string& in, std::string& out) {
    out.clear();
    for (size_t i = 0; i < in.size(); ++i) {
        if (in[i] != '\\') {
            out.push_back(in[i]);
            continue;
        }
        // Steps onto the escaped character, so it is consumed here and not looked at again: two
        // backslashes followed by n give a backslash and an n, not a newline.
        if (++i == in.size()) return false;
        switch (in[i]) {
            case 'n':
                out.push_back('\n');
                break;
            case 't':
                out.push_back('\t');
                break;
            case '\\':
                out.push_back('\\');
                break;
            default:
                return false;
        }
    }
    return true;
}

// version, id, payload size, then the payload (count, entries, string area).
std::string MakeFile(const std::string& table, uint32_t count, const std::string& entries,
                     const std::string& area) {
    std::string out;
    PutLE32(out, 1);
    // Cutting to 63 bytes leaves room for at least one closing zero in the fixed 64-byte field.
    std::string id = table.substr(0, kIdSize - 1);
    id.resize(kIdSize, '\0');
    out += id;
    // The size covers the count field, the entries and the string area, but not the version, the
    // id or itself. A header with the single key "OK" has 4 + 40 + 4 = 48.
    PutLE32(out, static_cast<uint32_t>(4 + entries.size() + area.size()));
    PutLE32(out, count);
    out += entries;
    out += area;
    return out;
}

bool WriteFile(const std::string& path, const std::string& bytes) {
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Closing before the test flushes buffered data, so this one check catches a failed open,
    // write or flush.
    f.close();
    if (!f) {
        std::fprintf(stderr, "strtable-compiler: cannot write %s\n", path.c_str());
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    bool quiet = false;
    if (argc == 5 && std::strcmp(argv[1], "-q") == 0) {
        quiet = true;
        // Shifts the arguments so that the three positional ones have the same indices with and
        // without -q.
        ++argv;
        --argc;
    }
    if (argc != 4) {
        std::fprintf(stderr, "usage: strtable-compiler [-q] TABLE SOURCE OUTDIR\n");
        return 2;
    }
    const std::string table = argv[1];
    const std::string sourcePath = argv[2];
    const std::string outDir = argv[3];

    std::ifstream in(sourcePath, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "strtable-compiler: cannot read %s\n", sourcePath.c_str());
        return 1;
    }

    // key -> language -> text; std::map orders keys as memcmp does.
    std::map<std::string, std::map<std::string, std::string>> texts;
    // Kept in order of first appearance, which the map would lose; the front one is the fallback
    // language.
    std::vector<std::string> languages;
    std::string line;
    int lineNumber = 0;
    while (std::getline(in, line)) {
        ++lineNumber;
        // The stream is binary, so the carriage return of a CRLF line end is still there and would
        // otherwise end up in the text.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line[0] == '#') continue;
        size_t t1 = line.find('\t');
        size_t t2 = t1 == std::string::npos ? t1 : line.find('\t', t1 + 1);
        // A missing first tab also leaves t2 at npos. An empty key or language is refused, while
        // an empty text is accepted; later tabs belong to the text.
        if (t2 == std::string::npos || t1 == 0 || t2 == t1 + 1) {
            std::fprintf(stderr, "%s:%d: expected key<TAB>language<TAB>text\n", sourcePath.c_str(),
                         lineNumber);
            return 1;
        }
        std::string key = line.substr(0, t1);
        std::string language = line.substr(t1 + 1, t2 - t1 - 1);
        std::string text;
        // Texts are stored zero-terminated, so one with a zero byte inside is refused.
        if (!Unescape(line.substr(t2 + 1), text) || text.find('\0') != std::string::npos) {
            std::fprintf(stderr, "%s:%d: bad escape in text\n", sourcePath.c_str(), lineNumber);
            return 1;
        }
        // emplace leaves an existing entry alone and reports it, which makes a repeated key and
        // language pair an error rather than an overwrite.
        if (!texts[key].emplace(language, text).second) {
            std::fprintf(stderr, "%s:%d: '%s' given twice for %s\n", sourcePath.c_str(), lineNumber,
                         key.c_str(), language.c_str());
            return 1;
        }
        bool known = false;
        for (const std::string& l : languages) known = known || l == language;
        if (!known) languages.push_back(language);
    }
    if (languages.empty()) {
        std::fprintf(stderr, "strtable-compiler: %s holds no entries\n", sourcePath.c_str());
        return 1;
    }

    // Header: the string area starts with an empty text that the two unused
    // text offsets point at.
    std::string entries, area(1, '\0');
    uint32_t index = 0;
    for (const auto& [key, perLanguage] : texts) {
        // The offset is taken before the key is appended. The area already holds one zero byte, so
        // keys "A" and "BCD" start at 1 and 3. Each entry is ten 32-bit words, 40 bytes.
        PutLE32(entries, static_cast<uint32_t>(area.size()));
        PutLE32(entries, 0);
        // The key length leaves out the closing zero, unlike the byte size in the language files.
        PutLE32(entries, static_cast<uint32_t>(key.size()));
        PutLE32(entries, 0);
        PutLE32(entries, 0);
        PutLE32(entries, 0);
        PutLE32(entries, 0);
        PutLE32(entries, 0);
        PutLE32(entries, 0);
        PutLE32(entries, index++);
        area += key;
        area.push_back('\0');
    }
    if (!WriteFile(outDir + "/" + table + "_header.str",
                   MakeFile(table, static_cast<uint32_t>(texts.size()), entries, area)))
        return 1;

    for (const std::string& language : languages) {
        std::string textEntries, textArea;
        for (const auto& [key, perLanguage] : texts) {
            auto it = perLanguage.find(language);
            if (it == perLanguage.end()) {
                it = perLanguage.find(languages.front());
                // The key may lack the first language too; then the lowest language name in byte
                // order is used. With en listed first and a key that has only fr and de, the en
                // file gets the de text. The inner map is never empty, because a key is created
                // together with its first text.
                if (it == perLanguage.end()) it = perLanguage.begin();
                if (!quiet)
                    std::fprintf(stderr, "strtable-compiler: warning: '%s' has no %s text, using %s\n",
                                 key.c_str(), language.c_str(), it->first.c_str());
            }
            const std::string& text = it->second;
            PutLE32(textEntries, static_cast<uint32_t>(textArea.size()));
            // Each entry is three words: offset, length in code points without the closing zero,
            // and size in bytes with it. A text of the bytes C3 A9 gives 1 and 3.
            PutLE32(textEntries, CountCodePoints(text));
            PutLE32(textEntries, static_cast<uint32_t>(text.size() + 1));
            textArea += text;
            textArea.push_back('\0');
        }
        if (!WriteFile(outDir + "/" + table + "_" + language + ".str",
                       MakeFile(table, static_cast<uint32_t>(texts.size()), textEntries, textArea)))
            return 1;
    }
    return 0;
}
