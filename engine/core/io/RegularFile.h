// Opening a host file that must be a plain file. A named pipe, a device or a
// socket put under a file's name would make an ordinary open wait (for a
// writer or a reader that never comes) or read from something that is not a
// file at all: every file the game reads or writes by a host path is opened
// here, without waiting, and kept only when it is a regular file.
#pragma once

#include <sys/types.h>

#include <cstdio>
#include <string>

namespace Gantry {

struct RegularFileRules {
    // A symbolic link under the name is refused instead of followed.
    bool noFollow = false;
    // Only a file of this user with no other name is taken: a file that is
    // about to be cut short must be one the game made, not a hard link to a
    // save or someone else's file.
    bool ownedAlone = false;
};

// Opens `path` with the open(2) `flags` (close-on-exec added, and the open
// never waits) and answers the descriptor, in blocking mode, when the name
// holds a regular file that passes the rules. Otherwise -1 with errno set,
// and the reason in words in `why` when given. O_TRUNC is refused: a file is
// cut only once it passed the rules (TruncateRegularFile).
int OpenRegularFile(const char* path, int flags, mode_t mode = 0, const RegularFileRules& rules = {},
                    std::string* why = nullptr);

// The same as a C library stream; `streamMode` is fdopen's ("rb", "wb" ...).
std::FILE* OpenRegularFileStream(const char* path, int flags, const char* streamMode, mode_t mode = 0,
                                 const RegularFileRules& rules = {}, std::string* why = nullptr);

// Opens for writing from empty: created when missing, else cut to nothing
// once it passed the rules.
int CreateOrTruncateRegularFile(const char* path, mode_t mode, const RegularFileRules& rules = {},
                                std::string* why = nullptr);

}  // namespace Gantry
