#include "files/network_file.h"

#include <string>
#include <string_view>

#include "environment/messages.h"
#include "environment/ui_operations.h"
#include "files/network_lists.h"
#include "state/decl.h"

namespace karvelt {

void ReadNetworkHeader(AnalysisState& s) {
  TextFile& f = s.NetFile;
  if (f.Eof()) {
    s.Ui().ShowMessage("Empty NET file");
    throw ProgramExit{1};
  }
  SkipNetworkLine(f);
  for (;;) {
    if (f.Eof()) {
      throw FileError(f.Name(), "Network file " + f.Name() +
                                    ": the header line has no blank before the number of units");
    }
    s.Ch = f.ReadChar();
    if (s.Ch == ' ') break;
  }
  int32_t n = f.ReadInt();
  f.SkipLine();
  if (n > MaxUnits) FatalError(s, 5);
  s.UnitCount = n;
  s.Title = Cut(s.NetFileName, TitleLength);
  s.Ui().AddAnalysisLine(s.Title);
}

void ReadNames(AnalysisState& s) {
  TextFile& f = s.NetFile;
  auto unterminated = [&](int i) {
    return FileError(f.Name(), "Network file " + f.Name() + ": the name of unit " +
                                   std::to_string(i) + " has no closing double quote");
  };
  for (int i = 1; i <= s.UnitCount; ++i) {
    if (f.Eof()) {
      s.Ui().ShowMessage("Error in NAMES");
      throw ProgramExit{1};
    }
    f.ReadInt();
    // Writers quote only names with blanks: a line without any double quote names its unit by
    // the rest of the line.
    const std::string_view ahead = f.Ahead();
    const std::string_view line = ahead.substr(0, ahead.find_first_of("\r\n"));
    const size_t first = line.find_first_not_of(" \t");
    if (first != std::string_view::npos && line.find('"') == std::string_view::npos) {
      std::string whole(line.substr(first, line.find_last_not_of(" \t") + 1 - first));
      std::string name = whole.substr(0, NameLength);
      name.resize(NameLength, ' ');
      s.UnitName[i] = name;
      s.WholeUnitName[i] = std::move(whole);
      f.SkipLine();
      continue;
    }
    do {
      if (f.Eof()) throw unterminated(i);
      s.Ch = f.ReadChar();
    } while (s.Ch == ' ' || s.Ch == '"');
    std::string whole(1, s.Ch);
    for (;;) {
      if (f.Eof()) throw unterminated(i);
      s.Ch = f.ReadChar();
      if (s.Ch == '"') break;
      whole += s.Ch;
    }
    std::string name = whole.substr(0, NameLength);
    name.resize(NameLength, ' ');
    s.UnitName[i] = name;
    s.WholeUnitName[i] = std::move(whole);
    f.SkipLine();
  }
}

void AllocateNetwork(AnalysisState& s) {
  const int n = s.UnitCount;
  for (int i = 1; i <= n; ++i) s.Order[i] = static_cast<uint8_t>(i);
  // A count below 1 leaves a problem without units, and without cells.
  s.CellCount = n >= 1 ? n * n + 1 : 1;
  s.NetworkMatrix.assign(static_cast<size_t>(s.CellCount), 0);
  s.TieMatrix.assign(static_cast<size_t>(s.CellCount), 0);
  s.ValueMatrix.assign(static_cast<size_t>(s.CellCount), 0.0);
}

void ReadNetwork(AnalysisState& s) {
  TextFile& f = s.NetFile;
  while (!f.Eof()) {
    s.Ch = f.ReadChar();
    if (s.Ch == '*') break;
  }
  const std::optional<TieList> list = TieListOf(TieListWord(f));
  f.SkipLine();
  // A unit count below 1 gives a problem without units (the matrices hold one unused cell).
  const int n = s.UnitCount > 0 ? s.UnitCount : 0;
  if (list) {
    ReadTieLists(f, *list, n, s.NetworkMatrix);
  } else {
    for (int i = 1; i <= n; ++i) {
      for (int j = 1; j <= n; ++j) s.NetworkMatrix[(i - 1) * n + j] = f.ReadInt();
    }
  }
  s.LstFile.WriteLn();
  for (int p = 1; p <= n * n; ++p) {
    s.TieMatrix[p] = s.NetworkMatrix[p] >= s.TieThreshold ? 1 : 0;
    s.ValueMatrix[p] = s.NetworkMatrix[p];
  }
  for (int i = 1; i <= n; ++i) s.Order[i] = static_cast<uint8_t>(i);
}

}  // namespace karvelt
