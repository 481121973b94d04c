#pragma once
// File-system operations the core needs. Paths are byte strings: the native
// ones on Linux, UTF-8 on Windows (converted to the wide functions' form
// there, so any character of any install folder works).
#include <span>
#include <string>

// Whether any entry has this name: a file, a directory, a symbolic link even
// when it leads nowhere. Nothing is followed, opened or changed.
bool PathEntryExists(const std::string& path);

enum class NewFileOutcome {
  Written,        // the file now exists, holding exactly the bytes
  AlreadyExists,  // an entry of that name was there first; it is untouched
  Failed,         // nothing was created, and nothing is left behind
};

// Creates `path` holding `bytes`, all or nothing: the bytes go to a temporary
// file beside it, are flushed to disk, and the file then takes the name only
// if no entry has it, so a failed or interrupted write never leaves a short
// file under the name, and two writers never overwrite each other. The file
// is readable by all and writable by its owner, within the umask.
NewFileOutcome WriteNewFileAtomically(const std::string& path, std::span<const unsigned char> bytes);

// Removes the temporary files that writes of `path` by processes no longer
// running left beside it (a crash, a power cut, between the write and the
// rename). What cannot be removed stays; nothing else is touched. On Linux the
// writers' temporary names carry nothing to tell a live writer's from a dead
// one's, and hidden by their dot they are left there.
void RemoveStrandedTemporaries(const std::string& path);

// Hides the file. On Windows its attributes become exactly the hidden one.
// On Linux, the way file managers there hide it: its name is listed as a line
// of the `.hidden` file in its directory, which is created if missing. Other
// lines are kept, and a name already listed is not added again.
bool MarkHidden(const std::string& path);
