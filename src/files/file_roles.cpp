#include "files/file_roles.h"

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "environment/text_file.h"

namespace karvelt {

namespace {

namespace fs = std::filesystem;

// Where a file that does not exist yet will be created: symbolic links in its last part are
// followed (a dangling link creates its target), its folder made canonical.
std::string WhereCreated(const std::string& name) {
  fs::path p(name);
  std::error_code ec;
  for (int hop = 0; hop < 40; ++hop) {
    struct stat link {};
    if (::lstat(p.c_str(), &link) != 0 || !S_ISLNK(link.st_mode)) break;
    const fs::path to = fs::read_symlink(p, ec);
    if (ec) break;
    p = to.is_absolute() ? to : p.parent_path() / to;
  }
  const fs::path parent = p.parent_path().empty() ? fs::path(".") : p.parent_path();
  const fs::path folder = fs::weakly_canonical(fs::absolute(parent, ec), ec);
  return (folder / p.filename()).lexically_normal().string();
}

}  // namespace

ProblemFiles::Entry ProblemFiles::Identify(const std::string& role, const std::string& name,
                                           bool writes) {
  Entry e;
  e.role = role;
  e.name = name;
  e.writes = writes;
  struct stat info {};
  if (name.empty()) {
    e.exempt = true;
  } else if (::stat(name.c_str(), &info) == 0) {
    e.existed = true;
    e.exempt = !S_ISREG(info.st_mode);
    e.device = info.st_dev;
    e.inode = info.st_ino;
  } else {
    e.where = WhereCreated(name);
  }
  return e;
}

bool ProblemFiles::Same(const Entry& a, const Entry& b) {
  if (a.exempt || b.exempt || !(a.writes || b.writes)) return false;
  if (a.existed && b.existed) return a.device == b.device && a.inode == b.inode;
  return !a.existed && !b.existed && a.where == b.where;
}

void ProblemFiles::Refuse(const Entry& first, const Entry& second) const {
  throw FileError(second.name, "The " + first.role + " " + first.name + " and the " + second.role +
                                   " " + second.name +
                                   " are one file: choose another file for one of them. " +
                                   consequence_);
}

// Each file is identified anew: one that was missing may have been created since by its role.
void ProblemFiles::Add(const std::string& role, const std::string& name, bool writes) {
  const Entry e = Identify(role, name, writes);
  for (const Entry& before : entries_) {
    if (Same(Identify(before.role, before.name, before.writes), e)) Refuse(before, e);
  }
  entries_.push_back(e);
}

void ProblemFiles::Recheck() const {
  std::vector<Entry> now;
  for (const Entry& e : entries_) now.push_back(Identify(e.role, e.name, e.writes));
  for (size_t j = 0; j < now.size(); ++j) {
    for (size_t i = 0; i < j; ++i) {
      if (Same(now[i], now[j])) Refuse(now[i], now[j]);
    }
  }
}

void ProblemFiles::RemoveCreated() const {
  for (const Entry& e : entries_) {
    if (e.existed || e.exempt) continue;
    struct stat info {};
    if (::stat(e.where.c_str(), &info) == 0 && S_ISREG(info.st_mode) && info.st_size == 0) {
      ::unlink(e.where.c_str());
    }
  }
}

}  // namespace karvelt
