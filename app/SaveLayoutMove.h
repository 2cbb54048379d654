// Earlier builds wrote the save slots and the settings into the save folder
// ("<documents>/Tunemoor"); they belong in the documents folder, where every
// plain write lands and every plain read looks first.
#pragma once

#include <string>

namespace Tunemoor {

// Moves each such file of the save folder up into the documents folder. A
// file already standing there under the same name is an even older copy,
// which the earlier builds never read while the save folder held theirs: it
// is kept as "<name>.older" (".older.2", ...), never written over. Each step
// is one rename, so a start stopped part-way leaves every file under one of
// its names and the next start finishes the move. Only plain files move; a
// link or a folder stays where it is and is read there as before. Answers
// the number of files moved.
int MoveSavesUpFromTheSaveFolder(const std::string& saveFolder, const std::string& documents);

// The n-th name, from 1, that an older copy in the way is kept under.
std::string OlderCopyName(const std::string& name, int n);

}  // namespace Tunemoor
