// The files of a problem compared as files, not as names: one file in two roles, where one of
// them writes it, would be emptied or overwritten by that role, so it is refused before any of
// them is written. Devices (/dev/null and the like) hold nothing to lose and may serve any role.
#pragma once

#include <sys/types.h>

#include <string>
#include <utility>
#include <vector>

namespace karvelt {

class ProblemFiles {
 public:
  // `consequence` closes the message of a refusal: what becomes of the command.
  explicit ProblemFiles(std::string consequence = "The Load is abandoned.")
      : consequence_(std::move(consequence)) {}

  // Adds the file chosen for `role` ("list file"); throws FileError naming both roles and the
  // file when it is the file of a role added before and one of the two writes it.
  void Add(const std::string& role, const std::string& name, bool writes);
  // Compares every pair again by the files themselves, now that the missing ones are created
  // (until then a missing file was known by its folder and name only).
  void Recheck() const;
  // Removes the files that were missing when they were added and are there now, still empty:
  // created since, by the opening of a Load that is abandoned.
  void RemoveCreated() const;

 private:
  struct Entry {
    std::string role, name;
    bool writes = false;
    bool existed = false;
    bool exempt = false;  // no regular file: a device, a folder, an empty name
    dev_t device = 0;
    ino_t inode = 0;
    std::string where;  // a missing file: its canonical folder and name, links followed
  };
  static Entry Identify(const std::string& role, const std::string& name, bool writes);
  static bool Same(const Entry& a, const Entry& b);
  void Refuse(const Entry& first, const Entry& second) const;

  std::string consequence_;
  std::vector<Entry> entries_;
};

}  // namespace karvelt
