// Files written whole, by every front end (run, merge, convert, the environment and information
// files, pictures). A regular file is replaced through a temporary file beside it and a rename,
// so a reader or a crash never meets a half-written file and an existing one stays as it was on
// failure. A symbolic link is followed: the file it leads to is replaced and the link stays. A
// device, a pipe or a terminal is written in place. A new file gets the permissions the umask
// gives; a replaced one keeps its own.
#pragma once

#include <string>

namespace karvelt {

// The text of an errno value.
std::string SystemReason(int err);
// Replaces the file by `bytes`; throws OutputError naming the file when it cannot.
void ReplaceFile(const std::string& path, const std::string& bytes);
// The file that ReplaceFile(path) replaces or creates: the end of the chain of symbolic links
// that `path` names (`path` itself when it is no link). Throws OutputError for a loop of links.
std::string LinkTarget(const std::string& path);
// True when `path` is the program's standard output under another name (/dev/stdout, a link to
// it, the file standard output was sent to).
bool IsStandardOutput(const std::string& path);

}  // namespace karvelt
