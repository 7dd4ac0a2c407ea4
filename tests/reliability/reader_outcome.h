// What a reader did with a file: finished, ended the program, or refused the file.
#pragma once

#include <ostream>
#include <string>

#include "environment/messages.h"
#include "environment/text_file.h"

namespace karvelt::test {

struct Outcome {
  enum class Kind { Done, Exit, Refused, BadInput };
  Kind kind = Kind::Done;
  int status = 0;       // Exit
  std::string message;  // Refused, BadInput: the exception's text
};

inline const char* KindName(Outcome::Kind k) {
  switch (k) {
    case Outcome::Kind::Done: return "done";
    case Outcome::Kind::Exit: return "exit";
    case Outcome::Kind::Refused: return "refused";
    case Outcome::Kind::BadInput: return "bad input";
  }
  return "?";
}

inline std::ostream& operator<<(std::ostream& out, const Outcome& o) {
  return out << KindName(o.kind) << " " << o.status << " " << o.message;
}

// Runs a reader and classifies how it ended.
template <typename F>
Outcome RunReader(F&& read) {
  Outcome o;
  try {
    read();
  } catch (const ProgramExit& e) {
    o.kind = Outcome::Kind::Exit;
    o.status = e.status;
  } catch (const InputError& e) {
    o.kind = Outcome::Kind::BadInput;
    o.message = e.what();
  } catch (const FileError& e) {
    o.kind = Outcome::Kind::Refused;
    o.message = e.what();
  }
  return o;
}

// The same text with every line end written as `eol`.
inline std::string WithLineEnds(const std::string& lfText, const std::string& eol) {
  std::string out;
  for (char c : lfText) {
    if (c == '\n') out += eol;
    else out += c;
  }
  return out;
}

}  // namespace karvelt::test
