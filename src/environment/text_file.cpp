#include "environment/text_file.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <utility>
#include <vector>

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

}  // namespace

InputError::InputError(const std::string& file, int line, int column, const std::string& token)
    : FileError(file, Describe(file, line, column, token)), token_(token) {}

OutputError::OutputError(const std::string& file, const std::string& reason)
    : FileError(file, "Cannot write file " + file + ": " + reason) {}

TextFile::TextFile(TextFile&& other) noexcept { *this = std::move(other); }

TextFile& TextFile::operator=(TextFile&& other) noexcept {
  if (this != &other) {
    CloseQuietly();
    state_ = std::exchange(other.state_, State::Closed);
    name_ = std::move(other.name_);
    text_ = std::move(other.text_);
    pos_ = std::exchange(other.pos_, 0);
    out_ = std::exchange(other.out_, nullptr);
  }
  return *this;
}

TextFile::~TextFile() { CloseQuietly(); }

bool TextFile::OpenRead(const std::string& path) {
  CloseQuietly();
  // A folder opens as a stream on some systems; it is no text file.
  struct stat info {};
  if (::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) {
    errno = EISDIR;
    return false;
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  // A device may never end (/dev/zero): no file of the program is anywhere near this size.
  constexpr size_t MaxTextSize = size_t(1) << 28;
  std::string text;
  std::vector<char> chunk(1 << 16);
  while (in.read(chunk.data(), static_cast<std::streamsize>(chunk.size())) || in.gcount() > 0) {
    text.append(chunk.data(), static_cast<size_t>(in.gcount()));
    if (text.size() > MaxTextSize) {
      errno = EFBIG;
      return false;
    }
  }
  if (in.bad()) return false;
  text_ = std::move(text);
  pos_ = 0;
  name_ = path;
  state_ = State::Reading;
  return true;
}

void TextFile::OpenText(std::string text, const std::string& name) {
  CloseQuietly();
  text_ = std::move(text);
  pos_ = 0;
  name_ = name;
  state_ = State::Reading;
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
  throw OutputError(name_, reason);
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
