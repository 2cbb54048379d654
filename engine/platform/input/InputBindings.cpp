/*
 * Turns the text of a bindings file into declarations made of a name hash, input codes and a mask
 * of kinds. ParseBindings walks the bytes once, gathers characters into a token and hashes the
 * token at each separator. Input and kind hashes are then looked up in two tables, each built on
 * first use. Names are compared by hash alone, and an unknown input or kind comes back as 0.
 */
#include "engine/platform/input/InputBindings.h"

#include <string>
#include <unordered_map>

#include "engine/core/text/HashName.h"

namespace Gantry {

namespace {

using NameTable = std::unordered_map<uint32_t, uint32_t>;

// Names count from 1 while codes count from their base: MouseButton8 is 126 + 7 = 133 and Touch16
// is 137 + 15 = 152. The codes must agree with the constants in InputEvent.h, because an event
// finds its bindings by the same number.
const NameTable& InputCodes() {
    static const NameTable table = [] {
        NameTable t;
        auto add = [&t](const std::string& name, uint32_t code) { t.emplace(HashName(name.c_str()), code); };
        for (uint32_t i = 0; i < 8; ++i) add("MouseButton" + std::to_string(i + 1), 126 + i);
        add("MouseAxisX", 134);
        add("MouseAxisY", 135);
        add("MouseAxisZ", 136);
        for (uint32_t i = 0; i < 16; ++i) {
            add("Touch" + std::to_string(i + 1), 137 + i);
            add("TouchAxisX" + std::to_string(i + 1), 153 + i);
            add("TouchAxisY" + std::to_string(i + 1), 169 + i);
        }
        add("AccelAxisX", 185);
        add("AccelAxisY", 186);
        add("AccelAxisZ", 187);
        add("Pointer", 219);
        return t;
    }();
    return table;
}

// Each value is a single bit, equal to kInputPressed up to kInputMoved, so the kinds of one line
// can be OR-ed into a mask.
const NameTable& EventKinds() {
    static const NameTable table = {
        {HashName("pressed"), 1}, {HashName("down"), 2},  {HashName("released"), 4},
        {HashName("up"), 8},      {HashName("move"), 16},
    };
    return table;
}

uint32_t Lookup(const NameTable& table, uint32_t hash) {
    auto it = table.find(hash);
    return it == table.end() ? 0 : it->second;
}

}  // namespace

uint32_t LookupInputCode(uint32_t nameHash) {
    return Lookup(InputCodes(), nameHash);
}

uint32_t LookupEventKind(uint32_t nameHash) {
    return Lookup(EventKinds(), nameHash);
}

// For example "Fire: Touch1, MouseButton1; pressed, up" and a newline give the hash of "Fire",
// codes 137 and 126, and kinds 1 | 8 = 9.
std::vector<BindingDeclaration> ParseBindings(const char* data, size_t size) {
    std::vector<BindingDeclaration> out;
    std::string token;  // grows as needed: no name is too long
    uint32_t bindingId = 0;
    std::vector<uint32_t> codes;
    uint32_t kinds = 0;
    // 0 before the ':', 1 among the inputs, 2 after the ';'. It decides whether a comma ends an
    // input or a kind.
    int part = 0;

    auto endToken = [&token]() {
        uint32_t hash = HashName(token.c_str());
        token.clear();
        return hash;
    };
    auto completeLine = [&]() {
        // No comma follows the last kind of a line, so that name is still waiting in the token.
        kinds |= LookupEventKind(endToken());
        if (bindingId != 0 && !codes.empty() && kinds != 0) out.push_back({bindingId, codes, kinds});
        part = 0;
    };

    for (size_t i = 0; i < size; ++i) {
        auto c = static_cast<unsigned char>(data[i]);
        switch (c) {
            case ' ':
            case '\t':
                break;
            case ':':
                bindingId = endToken();
                codes.clear();
                ++part;
                break;
            case ',':
                if (part == 1)
                    codes.push_back(LookupInputCode(endToken()));
                else
                    kinds |= LookupEventKind(endToken());
                break;
            case ';':
                kinds = 0;
                codes.push_back(LookupInputCode(endToken()));
                ++part;
                break;
            case '\n':
                completeLine();
                break;
            default:
                // Control bytes (the CR of CR LF among them) and bytes from 176 up are dropped.
                if (c >= 32 && c <= 175) token.push_back(static_cast<char>(c));
                break;
        }
    }
    // A last line without a newline still counts, provided its ';' was reached.
    if (part == 2) completeLine();
    return out;
}

}  // namespace Gantry
