// The bindings file: one binding per line,
//   name ':' input {',' input} ';' kind {',' kind} newline
// with spaces and tabs ignored everywhere.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace Gantry {

// Input code of an input name's hash ("Touch1" ...); 0 for an unknown name.
uint32_t LookupInputCode(uint32_t nameHash);
// Kind bit of an event-kind name's hash ("pressed" 1 ... "move" 16); 0 when unknown.
uint32_t LookupEventKind(uint32_t nameHash);

// One completed line of a bindings file.
struct BindingDeclaration {
    uint32_t id = 0;  // name hash of the binding's name
    std::vector<uint32_t> codes;
    uint32_t kinds = 0;
};

// Parses a whole bindings file. Lines that lack a name, an input or a known
// kind declare nothing; the binding name and its inputs carry over to the
// next line until a ':' replaces them, the kinds until the next ';'.
std::vector<BindingDeclaration> ParseBindings(const char* data, size_t size);

}  // namespace Gantry
