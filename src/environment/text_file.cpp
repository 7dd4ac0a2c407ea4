#include "environment/text_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

namespace karvelt {

namespace {

std::string Describe(const std::string& file, int line, int column, const std::string& token) {
  std::string shown;
  for (char c : token.substr(0, 40)) {
    unsigned char u = static_cast<unsigned char>(c);
    if (u < 32 || u == 127) {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\x%02X", u);
      shown += buf;
    } else {
      shown += c;
    }
  }
  if (token.size() > 40) shown += "...";
  return "Input error in file " + file + ", line " + std::to_string(line) + ", column " +
         std::to_string(column) + ": \"" + shown + "\" is not an integer";
}

bool IsLineEnd(int c) { return c == '\r' || c == '\n'; }

std::string SizeText(size_t bytes) {
  if (bytes >= (size_t(1) << 20)) return std::to_string(bytes >> 20) + " MiB";
  return std::to_string(bytes >> 10) + " KiB";
}

FileError TooLarge(const std::string& name, TextKind kind, bool stream = false) {
  const std::string what = KindName(kind);
  const std::string most =
      stream && StreamBound < ReadBound(kind)
          ? SizeText(StreamBound) + ", the most that is read from a device or a pipe"
          : SizeText(ReadBound(kind)) + ", the most that a " + what + " may hold";
  return FileError(name,
                   "The " + what + " " + name + " is larger than " + most + "; it is not read.");
}

void CheckEncoding(std::string_view head, const std::string& name, TextKind kind) {
  bool marked = false;
  const std::string encoding = ForeignEncoding(head, marked);
  if (encoding.empty()) return;
  const std::string why = marked ? "it begins with the byte-order mark of " + encoding
                                 : "by the NUL bytes at its start, it is " + encoding;
  throw FileError(name, "The " + std::string(KindName(kind)) + " " + name + " is not read: " + why +
                            " text. Save it as ASCII or UTF-8 text and choose it again.");
}

// Reads until `text` holds `upto` bytes or the file ends; false on a read error (errno set).
bool ReadUpTo(int fd, std::string& text, size_t upto) {
  constexpr size_t Chunk = size_t(1) << 16;
  while (text.size() < upto) {
    const size_t had = text.size();
    const size_t want = std::min(Chunk, upto - had);
    text.resize(had + want);
    const ssize_t got = ::read(fd, text.data() + had, want);
    if (got < 0) {
      text.resize(had);
      if (errno == EINTR) continue;
      return false;
    }
    text.resize(had + static_cast<size_t>(got));
    if (got == 0) break;
  }
  return true;
}

constexpr std::string_view Utf8Mark = "\xEF\xBB\xBF";

}  // namespace

const char* KindName(TextKind kind) {
  switch (kind) {
    case TextKind::Information:
      return "information file";
    case TextKind::Environment:
      return "environment file";
    case TextKind::Network:
      return "network file";
    case TextKind::Model:
      return "model file";
    case TextKind::Analysis:
      return "analysis file";
    case TextKind::Text:
      break;
  }
  return "file";
}

size_t ReadBound(TextKind kind) {
  constexpr size_t KiB = size_t(1) << 10, MiB = size_t(1) << 20;
  switch (kind) {
    // One line naming the environment file.
    case TextKind::Information:
      return 64 * KiB;
    // 23 short lines.
    case TextKind::Environment:
      return 1 * MiB;
    // 250 units: names and 62500 ties, as a matrix or as lists, stay near 1 MiB.
    case TextKind::Network:
      return 8 * MiB;
    // At most 50 clusters and 50 constraints.
    case TextKind::Model:
      return 1 * MiB;
    // Records pile up, one per saved clustering of every Run.
    case TextKind::Analysis:
      return 256 * MiB;
    case TextKind::Text:
      break;
  }
  return 256 * MiB;
}

std::string ForeignEncoding(std::string_view t, bool& marked) {
  auto at = [&t](size_t i) { return static_cast<unsigned char>(t[i]); };
  marked = true;
  if (t.size() >= 4 && at(0) == 0 && at(1) == 0 && at(2) == 0xFE && at(3) == 0xFF) {
    return "UTF-32 BE";
  }
  if (t.size() >= 4 && at(0) == 0xFF && at(1) == 0xFE && at(2) == 0 && at(3) == 0) {
    return "UTF-32 LE";
  }
  if (t.size() >= 2 && at(0) == 0xFE && at(1) == 0xFF) return "UTF-16 BE";
  if (t.size() >= 2 && at(0) == 0xFF && at(1) == 0xFE) return "UTF-16 LE";
  marked = false;
  // Without a mark: the first 16 bytes. Text of one byte per character holds no NUL, so NULs
  // in a steady place in every unit betray the wider encodings. A file whose first ten bytes
  // hold no NUL is never taken for one, so a file written from fields after a fixed first line
  // (the environment file) reads back.
  const size_t n32 = std::min<size_t>(t.size(), 16) / 4, n16 = std::min<size_t>(t.size(), 16) / 2;
  if (n16 < 4) return {};
  bool le32 = true, be32 = true;
  size_t le32Chars = 0, be32Chars = 0;
  for (size_t u = 0; u < n32; ++u) {
    const size_t b = 4 * u;
    le32 = le32 && at(b + 2) == 0 && at(b + 3) == 0;
    be32 = be32 && at(b) == 0 && at(b + 1) == 0;
    le32Chars += (at(b) | at(b + 1)) != 0;
    be32Chars += (at(b + 2) | at(b + 3)) != 0;
  }
  if (le32 && 2 * le32Chars >= n32) return "UTF-32 LE";
  if (be32 && 2 * be32Chars >= n32) return "UTF-32 BE";
  size_t evenNul = 0, oddNul = 0;
  for (size_t u = 0; u < n16; ++u) {
    evenNul += at(2 * u) == 0;
    oddNul += at(2 * u + 1) == 0;
  }
  if (evenNul == 0 && 2 * oddNul >= n16) return "UTF-16 LE";
  if (oddNul == 0 && 2 * evenNul >= n16) return "UTF-16 BE";
  return {};
}

InputError::InputError(const std::string& file, int line, int column, const std::string& token)
    : FileError(file, Describe(file, line, column, token)), token_(token) {}

OutputError::OutputError(const std::string& file, const std::string& reason)
    : FileError(file, "Cannot write file " + file + ": " + reason), reason_(reason) {}

namespace {

std::string CannotWrite(const std::string& role, const std::string& file,
                        const std::string& reason) {
  if (role.empty()) return "Cannot write file " + file + ": " + reason;
  // A file box cancelled before any name was chosen leaves none.
  if (file.empty()) return "The " + role + " cannot be written: no file name was given";
  return "The " + role + " " + file + " cannot be written: " + reason;
}

}  // namespace

OutputError::OutputError(const std::string& role, const std::string& file,
                         const std::string& reason)
    : FileError(file, CannotWrite(role, file, reason)), reason_(reason) {}

TextFile::TextFile(TextFile&& other) noexcept { *this = std::move(other); }

TextFile& TextFile::operator=(TextFile&& other) noexcept {
  if (this != &other) {
    CloseQuietly();
    state_ = std::exchange(other.state_, State::Closed);
    name_ = std::move(other.name_);
    role_ = std::move(other.role_);
    text_ = std::move(other.text_);
    pos_ = std::exchange(other.pos_, 0);
    out_ = std::exchange(other.out_, nullptr);
  }
  return *this;
}

TextFile::~TextFile() { CloseQuietly(); }

bool TextFile::OpenRead(const std::string& path, TextKind kind) {
  CloseQuietly();
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  struct Closer {
    int fd;
    ~Closer() {
      const int err = errno;
      ::close(fd);
      errno = err;
    }
  } closer{fd};
  struct stat info {};
  if (::fstat(fd, &info) != 0) return false;
  // A folder opens on this system; it is no text file.
  if (S_ISDIR(info.st_mode)) {
    errno = EISDIR;
    return false;
  }
  // The size of a regular file is known before a byte is read; a device or a pipe (or a file
  // that claims no size) is read until it passes its bound.
  const size_t bound = ReadBound(kind);
  const bool sized = S_ISREG(info.st_mode) && info.st_size > 0;
  const size_t limit = sized ? bound : std::min(bound, StreamBound);
  std::string text;
  if (!ReadUpTo(fd, text, 16)) return false;
  CheckEncoding(text, path, kind);
  if (sized && static_cast<uintmax_t>(info.st_size) > bound) throw TooLarge(path, kind);
  if (sized) text.reserve(static_cast<size_t>(info.st_size) + 1);
  if (!ReadUpTo(fd, text, limit + 1)) return false;
  if (text.size() > limit) throw TooLarge(path, kind, !sized);
  Accept(std::move(text), path, kind);
  return true;
}

void TextFile::Accept(std::string text, const std::string& name, TextKind kind) {
  if (text.size() > ReadBound(kind)) throw TooLarge(name, kind);
  CheckEncoding(text, name, kind);
  if (std::string_view(text).substr(0, Utf8Mark.size()) == Utf8Mark) {
    text.erase(0, Utf8Mark.size());
  }
  text_ = std::move(text);
  pos_ = 0;
  name_ = name;
  state_ = State::Reading;
}

void TextFile::OpenText(std::string text, const std::string& name, TextKind kind) {
  CloseQuietly();
  Accept(std::move(text), name, kind);
}

bool TextFile::OpenRewrite(const std::string& path) {
  CloseQuietly();
  out_ = std::fopen(path.c_str(), "wb");
  if (!out_) return false;
  name_ = path;
  state_ = State::Writing;
  return true;
}

bool TextFile::OpenAppend(const std::string& path) {
  CloseQuietly();
  out_ = std::fopen(path.c_str(), "ab");
  if (!out_) return false;
  name_ = path;
  state_ = State::Writing;
  return true;
}

void TextFile::Fail(const char* what) {
  int err = errno;
  std::string reason = err ? std::strerror(err) : what;
  throw OutputError(role_, name_, reason);
}

void TextFile::Close() {
  if (out_) {
    std::FILE* f = std::exchange(out_, nullptr);
    state_ = State::Closed;
    errno = 0;
    bool bad = std::fflush(f) != 0 || std::ferror(f);
    int err = errno;
    bad = (std::fclose(f) != 0) || bad;
    if (bad) {
      errno = err ? err : errno;
      Fail("write failed");
    }
  }
  state_ = State::Closed;
  text_.clear();
  pos_ = 0;
}

void TextFile::CloseQuietly() noexcept {
  if (out_) std::fclose(std::exchange(out_, nullptr));
  state_ = State::Closed;
  text_.clear();
  pos_ = 0;
  markPos_ = 0;
  markLine_ = markColumn_ = 1;
}

char TextFile::ReadChar() {
  if (Eof()) return '\x1a';
  return text_[pos_++];
}

bool TextFile::AtLineEnd() const { return Eof() || IsLineEnd(Peek()); }

void TextFile::SkipLine() {
  while (!Eof() && !IsLineEnd(Peek())) ++pos_;
  if (Eof()) return;
  if (text_[pos_] == '\r') {
    ++pos_;
    if (!Eof() && text_[pos_] == '\n') ++pos_;
  } else {
    ++pos_;
  }
}

std::string TextFile::ReadLine() {
  size_t start = pos_;
  while (!Eof() && !IsLineEnd(Peek())) ++pos_;
  std::string line = text_.substr(start, pos_ - start);
  SkipLine();
  return line;
}

std::string TextFile::ReadFixed(size_t n) {
  std::string out;
  while (out.size() < n && !AtLineEnd()) out += text_[pos_++];
  out.resize(n, ' ');
  return out;
}

void TextFile::LineAndColumn(size_t at, int& line, int& column) const {
  if (at < markPos_ || markPos_ > text_.size()) {
    markPos_ = 0;
    markLine_ = 1;
    markColumn_ = 1;
  }
  line = markLine_;
  column = markColumn_;
  size_t i = markPos_;
  for (; i < at && i < text_.size(); ++i) {
    char c = text_[i];
    if (c == '\n' || (c == '\r' && (i + 1 >= text_.size() || text_[i + 1] != '\n'))) {
      ++line;
      column = 1;
    } else if (c != '\r') {
      ++column;
    }
  }
  markPos_ = i;
  markLine_ = line;
  markColumn_ = column;
}

int TextFile::LineNumber() const {
  int line = 0, column = 0;
  LineAndColumn(pos_, line, column);
  return line;
}

int32_t TextFile::ReadInt() {
  while (!Eof() && static_cast<unsigned char>(text_[pos_]) <= ' ') ++pos_;
  if (Eof()) return 0;
  size_t start = pos_;
  while (!Eof() && static_cast<unsigned char>(text_[pos_]) > ' ') ++pos_;
  std::string_view token(text_.data() + start, pos_ - start);
  size_t i = 0;
  bool negative = false;
  if (token[0] == '+' || token[0] == '-') {
    negative = token[0] == '-';
    i = 1;
  }
  bool ok = i < token.size();
  int64_t value = 0;
  for (; ok && i < token.size(); ++i) {
    char c = token[i];
    if (c < '0' || c > '9') {
      ok = false;
      break;
    }
    value = value * 10 + (c - '0');
    if (value > 2147483648LL) ok = false;
  }
  if (ok) {
    if (negative) value = -value;
    if (value > INT32_MAX || value < INT32_MIN) ok = false;
  }
  if (!ok) {
    int line, column;
    LineAndColumn(start, line, column);
    throw InputError(name_, line, column, std::string(token));
  }
  return static_cast<int32_t>(value);
}

void TextFile::Write(std::string_view text) {
  if (!out_) throw OutputError(name_.empty() ? "(no file)" : name_, "file is not open for writing");
  if (!text.empty() && std::fwrite(text.data(), 1, text.size(), out_) != text.size()) {
    Fail("write failed");
  }
}

void TextFile::WriteLn(std::string_view text) {
  Write(text);
  Write("\r\n");
}

void TextFile::Flush() {
  if (!out_) return;
  errno = 0;
  if (std::fflush(out_) != 0) Fail("write failed");
}

}  // namespace karvelt
