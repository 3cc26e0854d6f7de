#pragma once

#include <string>
#include <string_view>
#include <sys/types.h>

// Saving a file whole or not at all: the new content goes to a temporary file beside the file it
// replaces and is renamed over it only when complete, so a kill, a full disk or a failed write
// leaves the old file as it was. Temporary names are "." + the file's name + ".tmp" + 8 hex
// digits; a writer holds a lock on its temporary file, so a leftover of a killed save (no lock)
// can be told from a save in progress in another instance of the program.
namespace FileReplace {

// The file a save of name replaces: name itself, or for a symbolic link the file it finally
// leads to, so that a linked file stays a link and its target gets the new content.
std::string SaveTarget(const std::string& name);

// Whether entry (a name without folder) is a temporary name of ours: of the file fileName, or of
// any file when fileName is empty.
bool IsTemporaryName(std::string_view entry, std::string_view fileName = {});

// Creates and locks a fresh temporary file for target (in target's folder) with the given
// permission bits. Returns the descriptor and sets tempName, or -1 with errno set.
int CreateTemporary(const std::string& target, mode_t mode, std::string& tempName);

// Makes the temporary file durable, renames it over target and closes it. Returns 0, or the
// errno of the step that failed; on failure the temporary file is removed. fd is closed either way.
int Commit(int fd, const std::string& tempName, const std::string& target);

// Closes and removes the temporary file.
void Discard(int fd, const std::string& tempName);

// Removes the leftovers of killed saves of target (temporary files of its name that no writer
// holds). Returns how many were removed.
int RemoveLeftovers(const std::string& target);
// The same for the saves of every file in folder.
int RemoveLeftoversIn(const std::string& folder);

}  // namespace FileReplace
