// Definition lines of a model file that the reader takes in a way the user may not expect: a
// line that runs on into the next one, a type number that is no block type, a block or class of
// blocks that does not exist. The reading itself is unchanged; these only say what was read.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace karvelt {

class TextFile;

class DefinitionLineCheck {
 public:
  // `in` is positioned on the definition line, after its leading blank.
  explicit DefinitionLineCheck(TextFile& in);

  // The next integer, as TextFile::ReadInt reads it, noting where it came from.
  int32_t ReadInt();
  // A type number as read from the list.
  void Type(int32_t t) { types_.push_back(t); }

  // One message per problem of the whole line; `k` is the model's number of clusters.
  std::vector<std::string> Messages(uint16_t r, int32_t s, int32_t p, int k) const;

 private:
  TextFile& in_;
  int line_;
  std::vector<int32_t> types_;
  // Numbers taken from lines after line_, with their lines; whether the end of the file was read.
  std::vector<std::pair<int, int32_t>> runOn_;
  bool readEnd_ = false;
};

}  // namespace karvelt
