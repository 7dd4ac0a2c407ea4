// Text files of the program: read as a stream of characters and integers, or written line by
// line with CR LF. A CR LF, a lone LF and a lone CR each count as one line end when read.
#pragma once

#include <cstdint>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <string_view>

namespace karvelt {

// A file whose contents or writing failed: the command in progress is abandoned and the user
// sees the message, which names the file.
class FileError : public std::runtime_error {
 public:
  FileError(const std::string& file, const std::string& message)
      : std::runtime_error(message), file_(file) {}
  const std::string& File() const { return file_; }

 private:
  std::string file_;
};

// A token that is not an integer, or an integer outside the signed 32-bit range.
class InputError : public FileError {
 public:
  InputError(const std::string& file, int line, int column, const std::string& token);
  const std::string& Token() const { return token_; }

 private:
  std::string token_;
};

// A file that cannot be opened, written or flushed; carries the system's reason.
class OutputError : public FileError {
 public:
  OutputError(const std::string& file, const std::string& reason);
  // With the role the file serves ("list file"), which the message names with the file:
  // "The list file out/p.lst cannot be written: reason". Without a role, as above.
  OutputError(const std::string& role, const std::string& file, const std::string& reason);
  const std::string& Reason() const { return reason_; }

 private:
  std::string reason_;
};

// What a file that is read serves as: the kind names it in messages and bounds how much of it
// is read, so that a wrong file (an endless device, a huge file) is refused at once.
enum class TextKind { Text, Information, Environment, Network, Model, Analysis };

// "network file" and so on; "file" for Text.
const char* KindName(TextKind kind);
// The most bytes a file of the kind may hold.
size_t ReadBound(TextKind kind);
// A device or a pipe cannot tell its size: it is read up to its kind's bound, but never beyond
// this, so that memory stays small.
constexpr size_t StreamBound = size_t(8) << 20;

// The encoding that the first bytes of a text point to when it is UTF-16 or UTF-32, by its
// byte-order mark or by the pattern of its NUL bytes ("UTF-16 LE" and so on); empty otherwise.
// `marked` tells whether a mark was found.
std::string ForeignEncoding(std::string_view text, bool& marked);

class TextFile {
 public:
  enum class State { Closed, Reading, Writing };

  TextFile() = default;
  TextFile(const TextFile&) = delete;
  TextFile& operator=(const TextFile&) = delete;
  TextFile(TextFile&& other) noexcept;
  TextFile& operator=(TextFile&& other) noexcept;
  ~TextFile();

  // Each returns false when the file cannot be opened. OpenRead throws FileError for a file
  // that opens but is no text of its kind: larger than the kind's bound, or in UTF-16 or
  // UTF-32. A UTF-8 byte-order mark at the start is skipped.
  bool OpenRead(const std::string& path, TextKind kind = TextKind::Text);
  bool OpenRewrite(const std::string& path);
  bool OpenAppend(const std::string& path);
  // Reads from a text held in memory (tests, fuzzing); `name` is used in messages. The same
  // checks as OpenRead, with the same FileError.
  void OpenText(std::string text, const std::string& name = "text", TextKind kind = TextKind::Text);
  // Flushes a written file; an error while flushing throws OutputError.
  void Close();
  // Closes without flushing checks (used while unwinding from an error).
  void CloseQuietly() noexcept;

  State GetState() const { return state_; }
  bool IsOpen() const { return state_ != State::Closed; }
  const std::string& Name() const { return name_; }
  // What the file serves as ("list file"), named with it when it cannot be written; kept across
  // closing and opening again.
  void SetRole(std::string role) { role_ = std::move(role); }
  const std::string& Role() const { return role_; }

  // --- Reading ---
  bool Eof() const { return pos_ >= text_.size(); }
  // Next character without consuming it; -1 at the end of the file.
  int Peek() const { return Eof() ? -1 : static_cast<unsigned char>(text_[pos_]); }
  // Next character, consumed; at the end of the file returns '\x1a' and consumes nothing.
  char ReadChar();
  // At a line end (CR or LF next) or at the end of the file.
  bool AtLineEnd() const;
  // Skips characters up to and including the next line end.
  void SkipLine();
  // The rest of the current line, its line end consumed.
  std::string ReadLine();
  // Up to n characters of the current line (not its line end); blanks stand for the missing ones.
  std::string ReadFixed(size_t n);
  // Skips characters with codes up to the blank, then reads a token up to the next such
  // character (not consumed). 0 at the end of the file. Throws InputError for a bad token.
  int32_t ReadInt();
  size_t Position() const { return pos_; }
  // The line (from 1) of the reading position, for messages about what was read there.
  int LineNumber() const;
  // The text not yet read, for readers that must look further than one character.
  std::string_view Ahead() const { return std::string_view(text_).substr(pos_); }
  // Line and column (from 1) of position `at`, counted as for a bad token.
  void Locate(size_t at, int& line, int& column) const { LineAndColumn(at, line, column); }

  // --- Writing ---
  void Write(std::string_view text);
  void WriteLn(std::string_view text = {});
  void Flush();

 private:
  void Fail(const char* what);
  void Accept(std::string text, const std::string& name, TextKind kind);
  void LineAndColumn(size_t at, int& line, int& column) const;

  State state_ = State::Closed;
  std::string name_;
  std::string role_;
  std::string text_;
  size_t pos_ = 0;
  std::FILE* out_ = nullptr;
  // Where the last line and column were worked out: bad tokens come in reading order, so each
  // count goes on from there instead of from the start of a long file.
  mutable size_t markPos_ = 0;
  mutable int markLine_ = 1, markColumn_ = 1;
};

}  // namespace karvelt
