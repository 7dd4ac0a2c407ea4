// CSV edge lists and adjacency matrices, through libcsv.
#include <csv.h>

#include <algorithm>
#include <charconv>
#include <map>

#include "formats/reader_support.h"

namespace karvelt::formats {

namespace {

// Turns the text of a CSV file into a ForeignNetwork. ReadCsv has CsvParse split the text through
// libcsv, whose callbacks CsvField and CsvRowEnd gather fields into a row and rows into one
// CsvRows, and then picks a reader by the shape of the table: a matrix with an empty first cell,
// or an edge list under a header. The matrix readers index cells without checks and rely on the
// shape ReadCsv has tested. Each reader gives its NetworkBuilder the units before the ties and
// ends with Take. Malformed input ends in Refuse, which does not return.
struct CsvRows {
  std::vector<std::vector<std::string>> rows;
  std::vector<std::string> row;
  bool tooMany = false;
  size_t rowLimit = 0;
};

// libcsv hands over a field as bytes and a length, so line ends inside quotes are kept as they
// are; a null pointer is taken as an empty field whatever the size says.
void CsvField(void* data, size_t size, void* target) {
  auto* t = static_cast<CsvRows*>(target);
  t->row.emplace_back(static_cast<const char*>(data), data ? size : 0);
}

// Called at the end of a row, and from csv_fini for a last row without a line end; the int, which
// tells what ended the row, is not used.
void CsvRowEnd(int, void* target) {
  auto* t = static_cast<CsvRows*>(target);
  // A file far beyond the largest network is refused before it fills the memory.
  if (t->rows.size() > t->rowLimit) {
    // The callback cannot stop csv_parse, so parsing goes on, but each further row is dropped and
    // memory stays bounded until CsvParse refuses the file by this flag.
    t->tooMany = true;
    t->row.clear();
    return;
  }
  t->rows.push_back(std::move(t->row));
  // The move leaves row in an unspecified state; clear() makes it empty again for the next field.
  t->row.clear();
}

// The line (from 1) of byte `at`; CR LF, LF and CR each end a line.
size_t LineOf(std::string_view text, size_t at) {
  size_t line = 1;
  for (size_t i = 0; i < at && i < text.size(); ++i) {
    if (text[i] == '\n' || (text[i] == '\r' && (i + 1 >= text.size() || text[i + 1] != '\n'))) {
      ++line;
    }
  }
  return line;
}

// Where the quoted field that is still open at the end of the text began.
size_t OpenQuoteAt(std::string_view text) {
  // fieldStart holds while only blanks have come since the last comma or line end, and a quote
  // opens a field only there. Each opening overwrites opened, so the last one remains. That is the
  // open field only if the text does end inside quotes, which CsvParse knows from csv_fini before
  // it asks.
  bool quoted = false, fieldStart = true;
  size_t opened = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (quoted) {
      if (c == '"') {
        if (i + 1 < text.size() && text[i + 1] == '"') {
          // A doubled quote is content: both characters are stepped over, or the second would seem
          // to open a new field.
          ++i;
        } else {
          quoted = false;
        }
      }
    } else if (c == '"' && fieldStart) {
      quoted = true;
      opened = i;
    } else if (c == ',' || c == '\n' || c == '\r') {
      fieldStart = true;
    } else if (c != ' ' && c != '\t') {
      fieldStart = false;
    }
  }
  return opened;
}

std::vector<std::vector<std::string>> CsvParse(std::string_view text, const std::string& path,
                                               int limit) {
  csv_parser parser;
  // Strict: a quote out of place, or a quoted field the file ends in, is no CSV.
  if (csv_init(&parser, CSV_APPEND_NULL | CSV_STRICT | CSV_STRICT_FINI) != 0) {
    Refuse(path, "the CSV reader cannot start.");
  }
  // The row limit is multiplied in size_t, as the product would overflow a 32-bit int from a limit
  // of 46341 on. A limit of 100 gives 17500.
  CsvRows rows;
  // All cells of the largest network, and some more.
  rows.rowLimit = static_cast<size_t>(limit) * static_cast<size_t>(limit) + 7500;
  // When strict parsing stops early, read is the offset of the byte it stopped at, which LineOf
  // turns into a line.
  const size_t read = csv_parse(&parser, text.data(), text.size(), CsvField, CsvRowEnd, &rows);
  // csv_fini delivers the last field and row when the file lacks a final line end. After a failed
  // parse it is skipped, so the error read next is still that of csv_parse.
  const bool cut = read == text.size() && csv_fini(&parser, CsvField, CsvRowEnd, &rows) != 0;
  const int error = csv_error(&parser);
  const std::string reason = csv_strerror(error);
  // Refuse does not return and csv_parser has no destructor, so the error is taken and the parser
  // freed before the checks below.
  csv_free(&parser);
  if (read != text.size() && error == CSV_EPARSE) {
    Refuse(path, "line " + std::to_string(LineOf(text, read)) +
                     ": a double quote stands inside a field or after its closing quote: quote "
                     "a field that holds commas, quotes or line ends whole, its quotes doubled.");
  }
  // Here the whole text was consumed, so a parse error means that it ended inside quotes; the
  // useful place to name is the opening quote, not the last line.
  if (cut && error == CSV_EPARSE) {
    Refuse(path, "line " + std::to_string(LineOf(text, OpenQuoteAt(text))) +
                     " opens a quoted field that the file never closes: the file is cut short "
                     "or a closing quote is missing.");
  }
  if (read != text.size() || cut) {
    Refuse(path, "it cannot be read as CSV (" + reason + "): " + CsvForm + ".");
  }
  if (rows.tooMany)
    Refuse(path, "the file has far more rows than a network of " + std::to_string(limit) +
                     " units: keep a part of the network in a file of its own.");
  // Blank lines are no rows.
  std::erase_if(rows.rows, [](const std::vector<std::string>& r) {
    // Row numbers in later messages count the rows left after this, not the lines of the file. A
    // row of a single comma has two empty fields and stays.
    return r.empty() || (r.size() == 1 && r[0].empty());
  });
  // A plain return does not move a member of a local; without std::move the whole table would be
  // copied.
  return std::move(rows.rows);
}

// The whole text must be an integer within long long. from_chars takes a leading minus but no plus
// or blank, and 12a or 1.0 fails for the characters left over. value may have changed even then,
// so it counts only on true.
bool WholeNumber(const std::string& text, long long& value) {
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  return !text.empty() && ec == std::errc() && end == text.data() + text.size();
}

// row and column are indexes from 0 into the parsed table, names included, and are shown from 1:
// the first value of a matrix, rows[1][1], is row 2, column 2.
[[noreturn]] void RefuseCell(const std::string& path, size_t row, size_t column,
                             const std::string& text, const char* what) {
  Refuse(path, "row " + std::to_string(row + 1) + ", column " + std::to_string(column + 1) +
                   ": \"" + text + "\" " + what + ".");
}

// Cell j of matrix row i (both from 0), the tie from unit i to unit `to`: NaN, NA or an empty
// cell is missing.
void AddCell(NetworkBuilder& builder, const std::string& path, const std::vector<std::string>& row,
             size_t i, size_t j, int to) {
  // Cell 0 of a row is its name, hence j + 1.
  const std::string& text = row[j + 1];
  double value = 0;
  if (text.empty() || MissingWord(text)) {
    builder.SetMissing(static_cast<int>(i), to, false);
    return;
  }
  if (!ParseNumber(text, value)) {
    RefuseCell(path, i + 1, j + 1, text,
               "is no number: give each cell a number, 0 for no tie (NA or nothing where it is "
               "missing)");
  }
  // A 0 is a known absence and adds nothing, in contrast to a missing cell, which the builder is
  // told of.
  if (value != 0) builder.Add(static_cast<int>(i), to, value, false);
}

// Needs n + 1 rows of n + 1 cells, as ReadCsv has checked. The units take their names from the
// columns, so row i must bear exactly the name of column i; with rows in another order the ties
// would land on the wrong units.
ForeignNetwork ReadCsvMatrix(const std::vector<std::vector<std::string>>& rows,
                             const std::string& path, int limit) {
  const size_t n = rows[0].size() - 1;
  NetworkBuilder builder(path, limit);
  builder.SetUnits(std::vector<std::string>(rows[0].begin() + 1, rows[0].end()));
  for (size_t i = 0; i < n; ++i) {
    const std::vector<std::string>& row = rows[i + 1];
    if (row[0] != rows[0][i + 1]) {
      Refuse(path, "row " + std::to_string(i + 2) + " is named \"" + row[0] + "\", column " +
                       std::to_string(i + 2) + " \"" + rows[0][i + 1] +
                       "\": an adjacency matrix names its rows as its columns.");
    }
    for (size_t j = 0; j < n; ++j) AddCell(builder, path, row, i, j, static_cast<int>(j));
  }
  return builder.Take();
}

// A rows x columns incidence matrix: column names across the first row, row names down the
// first column.
ForeignNetwork ReadCsvIncidence(const std::vector<std::vector<std::string>>& rows,
                                const std::string& path, int limit) {
  // Units are numbered rows first, then columns, so cell (i, j) is the tie from i to r + j: with 2
  // rows and 3 columns the last cell, (1, 2), ties unit 1 to unit 4.
  const size_t r = rows.size() - 1, c = rows[0].size() - 1;
  std::vector<std::string> names;
  std::vector<int> mode;
  for (size_t i = 0; i < r; ++i) {
    names.push_back(rows[i + 1][0]);
    mode.push_back(0);
  }
  for (size_t j = 0; j < c; ++j) {
    names.push_back(rows[0][j + 1]);
    mode.push_back(1);
  }
  NetworkBuilder builder(path, limit);
  builder.SetModes(std::move(names), mode);
  for (size_t i = 0; i < r; ++i) {
    for (size_t j = 0; j < c; ++j) {
      AddCell(builder, path, rows[i + 1], i, j, static_cast<int>(r + j));
    }
  }
  return builder.Take();
}

// Goes over the rows several times: for their field counts, for whether the nodes are numbers, for
// the list of units, and last for the ties, so the units are complete before the first tie is
// added.
ForeignNetwork ReadCsvEdges(const std::vector<std::vector<std::string>>& rows,
                            const std::string& path, const std::string& weight, int limit,
                            bool twoMode) {
  const std::vector<std::string>& header = rows[0];
  if (header.size() < 2) Refuse(path, std::string(CsvForm) + ".");
  // Gives the first header cell that matches one of the words in upper or lower case, or else the
  // fallback index.
  auto column = [&](std::initializer_list<const char*> words, size_t otherwise) {
    for (size_t c = 0; c < header.size(); ++c) {
      for (const char* w : words) {
        if (Lower(header[c]) == w) return c;
      }
    }
    return otherwise;
  };
  const size_t from = column({"from", "source"}, 0);
  // The fallback moves to column 0 when the sources are in column 1: a header of name,source reads
  // its targets from name.
  const size_t to = column({"to", "target"}, from == 1 ? 0 : 1);
  std::vector<std::string> others;
  std::vector<size_t> otherColumns;
  for (size_t c = 0; c < header.size(); ++c) {
    if (c != from && c != to) {
      others.push_back(header[c]);
      otherColumns.push_back(c);
    }
  }
  const std::optional<std::string> key = WeightOf(path, weight, others, others, "column");
  size_t weightColumn = 0;
  // others and otherColumns run in step, which leads from the chosen name back to its column in
  // the file. weightColumn has a meaning only while key is set; of two columns with that name the
  // last is taken.
  for (size_t i = 0; i < others.size(); ++i) {
    if (key && others[i] == *key) weightColumn = otherColumns[i];
  }
  // This must precede the passes below, which index each row by the header's columns without a
  // check.
  for (size_t r = 1; r < rows.size(); ++r) {
    if (rows[r].size() != header.size()) {
      Refuse(path, "row " + std::to_string(r + 1) + " has " + std::to_string(rows[r].size()) +
                       " fields, the header " + std::to_string(header.size()) +
                       ": give every row a field for each column of the header.");
    }
  }
  // Numbers name units by number, from the lowest to the highest; names in order of appearance.
  // Two modes: the first column names the row units, the second the column units, each in
  // order of appearance.
  bool numbered = rows.size() > 1 && !twoMode;
  long long lowest = 0, highest = 0;
  for (size_t r = 1; r < rows.size() && numbered; ++r) {
    for (size_t c : {from, to}) {
      long long v = 0;
      // One node that is no whole number makes all of them names, compared as text: 1 and 01 are
      // one unit in a numbered file but two in a named one.
      if (!WholeNumber(rows[r][c], v)) {
        numbered = false;
        break;
      }
      // The first node seeds both bounds; starting from 0, a file numbered 5 to 9 would seem to
      // begin at 0.
      if (r == 1 && c == from) lowest = highest = v;
      lowest = std::min(lowest, v);
      highest = std::max(highest, v);
    }
  }
  std::vector<std::string> names;
  std::vector<int> modes;
  std::map<std::string, int> unit;
  if (numbered) {
    // The units needed are highest - lowest + 1, hence >=: with a limit of 100, nodes 1 to 100
    // differ by 99 and pass, 1 to 101 are refused.
    if (highest - lowest >= limit) {
      Refuse(path, "the nodes are numbered from " + std::to_string(lowest) + " to " +
                       std::to_string(highest) + "; at most " + std::to_string(limit) +
                       " can be analysed: keep a part of the network in a file of its own.");
    }
    // Numbers that no row mentions become units too: edges 5,7 and 6,9 give the five units 5 to 9,
    // and 8 has no tie.
    for (long long v = lowest; v <= highest; ++v) names.push_back(std::to_string(v));
  } else if (twoMode) {
    std::map<std::string, size_t> rowOf[2];  // the row that first names each unit
    std::vector<std::string> named[2];
    for (size_t r = 1; r < rows.size(); ++r) {
      for (int m = 0; m < 2; ++m) {
        const std::string& name = rows[r][m == 0 ? from : to];
        // emplace leaves an existing entry alone, so rowOf keeps the first row of a name and named
        // lists it once. The other mode is searched after this, so a row that gives one name twice
        // finds its own entry and is reported as a single row.
        if (rowOf[m].emplace(name, r).second) named[m].push_back(name);
        auto other = rowOf[1 - m].find(name);
        if (other != rowOf[1 - m].end()) {
          const size_t first = std::min(other->second, r), second = std::max(other->second, r);
          Refuse(path, "\"" + name + "\" names a row unit and a column unit (" +
                           (first == second ? "row " + std::to_string(first + 1)
                                            : "rows " + std::to_string(first + 1) + " and " +
                                                  std::to_string(second + 1)) +
                           "): in a two-mode edge list the first column names the row units, "
                           "the second the column units, and no unit is of both.");
        }
      }
      // The remaining rows need no look: the names already exceed the limit that the builder is
      // given.
      if (named[0].size() + named[1].size() > static_cast<size_t>(limit)) break;
    }
    for (int m = 0; m < 2; ++m) {
      for (const std::string& name : named[m]) {
        // All row units get their index before the first column unit. One map serves both modes
        // because the check above lets no name be in both.
        unit.emplace(name, static_cast<int>(names.size()));
        names.push_back(name);
        modes.push_back(m);
      }
    }
  } else {
    for (size_t r = 1; r < rows.size(); ++r) {
      for (size_t c : {from, to}) {
        // unit.size() is taken before the insertion, so a new name gets the next index, which is
        // also its place in names: rows a,b and b,c give a 0, b 1 and c 2.
        if (unit.emplace(rows[r][c], static_cast<int>(unit.size())).second) {
          names.push_back(rows[r][c]);
          if (names.size() > static_cast<size_t>(limit)) break;
        }
      }
    }
  }
  NetworkBuilder builder(path, limit);
  if (twoMode) {
    builder.SetModes(names, modes);
  } else {
    builder.SetUnits(names);
  }
  // Repeats the numbering above: with nodes from 5 on, the text 7 is unit 2. unit.at throws for an
  // unknown name and so relies on the pass that collected them.
  auto unitOf = [&](const std::string& text) {
    long long v = 0;
    if (numbered && WholeNumber(text, v)) return static_cast<int>(v - lowest);
    return unit.at(text);
  };
  for (size_t r = 1; r < rows.size(); ++r) {
    // Without a weight column this 1 is the value of each edge.
    double value = 1;
    if (key && MissingWord(rows[r][weightColumn])) {
      builder.SetMissing(unitOf(rows[r][from]), unitOf(rows[r][to]), false);
      continue;
    }
    if (key && !ParseNumber(rows[r][weightColumn], value)) {
      RefuseCell(path, r, weightColumn, rows[r][weightColumn],
                 "is no number: give each edge a number as its weight (NA where it is missing)");
    }
    // A weight of 0 goes to the builder too, unlike a 0 in a matrix, and a pair listed twice goes
    // there twice.
    builder.Add(unitOf(rows[r][from]), unitOf(rows[r][to]), value, false);
  }
  return builder.Take();
}

}  // namespace

ForeignNetwork ReadCsv(std::string_view text, const std::string& path, const std::string& weight,
                       int limit, bool twoMode) {
  const std::vector<std::vector<std::string>> rows = CsvParse(text, path, limit);
  if (rows.empty()) Refuse(path, "the file is empty: " + std::string(CsvForm) + ".");
  // CsvParse has dropped rows without fields, so rows[0][0] exists from here on.
  const size_t width = rows[0].size();
  // R's write.csv: an empty first cell, names across the first row and down the first column.
  const bool matrix = rows[0][0].empty() && width >= 2 && rows.size() == width &&
                      std::all_of(rows.begin(), rows.end(), [&](const std::vector<std::string>& r) {
                        return r.size() == width;
                      });
  // A square matrix is a rectangle as well, so the order of the tests below decides: 4 rows of 4
  // cells are 3 row units by 3 column units when two modes are asked for, and otherwise an
  // adjacency matrix of 3 units. weight plays no part in either.
  const bool rectangle =
      rows[0][0].empty() && width >= 2 && rows.size() >= 2 &&
      std::all_of(rows.begin(), rows.end(),
                  [&](const std::vector<std::string>& r) { return r.size() == width; });
  if (twoMode && rectangle) return ReadCsvIncidence(rows, path, limit);
  if (matrix) return ReadCsvMatrix(rows, path, limit);
  if (rectangle) {
    Refuse(path, "the file is a matrix of " + std::to_string(rows.size() - 1) + " rows and " +
                     std::to_string(width - 1) +
                     " columns, which is no adjacency matrix: read it as a two-mode network "
                     "(karvelt-console run --two-mode), or give n + 1 rows of n + 1 cells.");
  }
  // What is left with an empty first cell has rows of uneven length or is a lone first row; it is
  // refused and not tried as an edge list.
  if (rows[0][0].empty()) {
    Refuse(path,
           "the first row begins with an empty cell as that of an adjacency matrix, but "
           "the rows and columns do not make a square with names in the first row and "
           "column: give n + 1 rows of n + 1 cells, or an edge list with a header "
           "(from,to[,weight]).");
  }
  return ReadCsvEdges(rows, path, weight, limit, twoMode);
}

}  // namespace karvelt::formats
