#include "files/model_file.h"

#include <string>
#include <vector>

#include "environment/format.h"
#include "environment/ui_operations.h"
#include "files/model_warnings.h"
#include "state/decl.h"

namespace karvelt {

namespace {

// Bits of the types null, complete and regular.
constexpr uint16_t NullBit = 1u << 0;
constexpr uint16_t DefaultTypes = NullBit | (1u << 1) | (1u << 4);

bool IsLineEndChar(char c) { return c == '\r' || c == '\n'; }

// Every block of the matrices, also those beyond the model's clusters, starts without types so
// that nothing of an earlier model survives.
void ClearBlocks(AnalysisState& s) {
  for (auto& row : s.AllowedTypes) row.fill(0);
  for (auto& row : s.BlockPenalty) row.fill(0);
}

void FillBlocks(AnalysisState& s, int k, uint16_t types, int32_t penalty) {
  for (int r = 1; r <= k; ++r) {
    for (int c = 1; c <= k; ++c) {
      s.AllowedTypes[r][c] = types;
      s.BlockPenalty[r][c] = penalty;
    }
  }
}

void AssignBlock(AnalysisState& s, int r, int c) {
  s.AllowedTypes[r][c] = s.TypeSet;
  s.BlockPenalty[r][c] = s.LinePenalty;
}

// Gives the set and penalty of a definition line to the block or class of blocks it names.
// A block outside the model's clusters does not exist, so such a line changes nothing.
void AssignDefinition(AnalysisState& s, uint16_t r, int32_t col, int k) {
  if (r > 0) {
    if (r <= k && col >= 1 && col <= k) AssignBlock(s, r, col);
    return;
  }
  for (int i = 1; i <= k; ++i) {
    for (int j = 1; j <= k; ++j) {
      bool named = (col == 0 && i == j) || (col == 1 && i < j) || (col == 2 && i > j) || col == 3;
      if (named) AssignBlock(s, i, j);
    }
  }
}

void ReadDefinitionLines(AnalysisState& s, int k, std::vector<std::string>& warnings) {
  TextFile& in = s.MdlFile;
  TextFile& out = s.LstFile;
  while (!in.Eof() && s.Ch == ' ') {
    s.Ch = in.ReadChar();
    if (s.Ch != ' ') break;
    DefinitionLineCheck check(in);
    uint16_t r = static_cast<uint16_t>(check.ReadInt());
    int32_t col = check.ReadInt();
    s.LinePenalty = check.ReadInt();
    s.LineColumn = col;
    // The echo follows the reading, so a bad token leaves the line echoed up to it.
    out.Write(IntW(r, 5) + IntW(col, 5) + IntW(s.LinePenalty, 7));
    s.TypeSet = 0;
    // A blank before the line end lets the list run on into the next line.
    while (!in.AtLineEnd()) {
      int32_t t = check.ReadInt();
      check.Type(t);
      out.Write(IntW(t, 3));
      uint8_t b = static_cast<uint8_t>(t);
      if (b <= 15) s.TypeSet = static_cast<uint16_t>(s.TypeSet | (1u << b));
    }
    in.SkipLine();
    out.WriteLn();
    AssignDefinition(s, r, col, k);
    for (std::string& warning : check.Messages(r, col, s.LinePenalty, k))
      warnings.push_back(std::move(warning));
  }
}

void ReadDefinitions(AnalysisState& s, int k) {
  TextFile& out = s.LstFile;
  out.WriteLn();
  out.WriteLn("Model matrix definition");
  // The warnings are shown together once the definitions are read, and also when a bad token
  // ends the reading: then they come before its error, the ones shown before it always were
  // and without the count of the rest, which only a whole reading gives.
  std::vector<std::string> warnings;
  try {
    ReadDefinitionLines(s, k, warnings);
  } catch (...) {
    if (warnings.size() > UiOperations::ShownWarnings) warnings.resize(UiOperations::ShownWarnings);
    if (!warnings.empty()) s.Ui().ShowWarnings(s.MdlFile.Name(), warnings);
    throw;
  }
  if (!warnings.empty()) s.Ui().ShowWarnings(s.MdlFile.Name(), warnings);
  out.WriteLn();
}

void ReadConstraints(AnalysisState& s) {
  TextFile& in = s.MdlFile;
  TextFile& out = s.LstFile;
  in.SkipLine();
  out.WriteLn();
  out.WriteLn("Constraints");
  s.Ch = ' ';
  while (!in.Eof() && s.Ch == ' ') {
    s.Ch = in.ReadChar();
    if (s.Ch != ' ') break;
    if (s.ConstraintCount >= MaxConstraints) {
      out.WriteLn("To many constraints (>" + std::to_string(MaxConstraints) + ")");
      out.Flush();
      s.Ch = '*';
      break;
    }
    int i = ++s.ConstraintCount;
    s.ConstraintKind[i] = static_cast<uint8_t>(in.ReadInt());
    s.ConstraintWeight[i] = in.ReadInt();
    s.ConstraintFirst[i] = static_cast<uint8_t>(in.ReadInt());
    s.ConstraintSecond[i] = static_cast<uint8_t>(in.ReadInt());
    in.SkipLine();
    out.WriteLn(IntW(i, 5) + IntW(s.ConstraintKind[i], 5) + IntW(s.ConstraintWeight[i], 5) +
                IntW(s.ConstraintFirst[i], 3) + IntW(s.ConstraintSecond[i], 3));
    out.Flush();
  }
}

}  // namespace

void ReadModel(AnalysisState& s) {
  TextFile& in = s.MdlFile;
  s.ConstraintCount = 0;
  ClearBlocks(s);
  if (in.Eof()) {
    s.ModelClusterCount = MaxClusters;
    FillBlocks(s, MaxClusters, DefaultTypes, 1);
    return;
  }
  in.SkipLine();
  int32_t k = in.ReadInt();
  in.SkipLine();
  if (k < 2 || k > MaxClusters) k = MaxClusters;
  s.ModelClusterCount = k;
  FillBlocks(s, k, NullBit, 1);
  s.Ch = ' ';
  ReadDefinitions(s, k);

  if (in.Eof()) return;
  // The line that ended the definitions has had its first character read; an empty line has
  // no second character, whichever line end it uses.
  if (IsLineEndChar(s.Ch)) {
    if (s.Ch == '\r' && in.Peek() == '\n') s.Ch = in.ReadChar();
    return;
  }
  s.Ch = in.ReadChar();
  if (s.Ch == 'c' || s.Ch == 'C') ReadConstraints(s);
}

}  // namespace karvelt
