// musician-list: the rules' musician catalogue as text, one musician a line:
//   <sprite id> <name>          e.g. "_019 Goliath Hairjaw"
//
//   musician-list OUT.txt
// OUT is rewritten only when the catalogue changed, so the art made from it
// is drawn again only then.
#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

#include "Source/Game/Content/ContentTables.h"
#include "Source/Game/Content/GameRecords.h"

namespace {

std::string CatalogueText() {
    std::ostringstream out;
    const Tunemoor::MusicianRecord* rows = Tunemoor::GetMusicianTable();
    for (int i = 0; i < Tunemoor::kMusicianCount; ++i) out << rows[i].sprite << ' ' << rows[i].name << '\n';
    return out.str();
}

bool SameAsFile(const std::string& path, const std::string& text) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    const std::string old((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return old == text;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: musician-list OUT.txt\n");
        return 2;
    }
    const std::string path = argv[1];
    const std::string text = CatalogueText();
    if (SameAsFile(path, text)) return 0;
    const std::string temporary = path + ".tmp";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out << text;
        if (!out.flush()) {
            std::fprintf(stderr, "musician-list: cannot write %s\n", temporary.c_str());
            return 1;
        }
    }
    if (std::rename(temporary.c_str(), path.c_str()) != 0) {
        std::fprintf(stderr, "musician-list: cannot write %s\n", path.c_str());
        std::remove(temporary.c_str());
        return 1;
    }
    return 0;
}
