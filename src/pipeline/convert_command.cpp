#include "pipeline/convert_command.h"

#include <cctype>
#include <cmath>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <vector>

#include "environment/messages.h"
#include "environment/replace_file.h"
#include "environment/text_file.h"
#include "environment/ui_operations.h"
#include "files/network_file.h"
#include "files/network_text.h"
#include "formats/network_formats.h"
#include "formats/network_writers.h"
#include "pipeline/command_line.h"
#include "pipeline/output_file.h"
#include "pipeline/run_checks.h"
#include "search/engine_search.h"
#include "state/decl.h"

namespace karvelt {

namespace {

class KeptMessages : public SilentUi {
 public:
  void ShowMessage(const std::string& text) override { messages.push_back(text); }
  std::vector<std::string> messages;
};

bool SameFile(const std::string& a, const std::string& b) {
  std::error_code ec;
  if (std::filesystem::equivalent(a, b, ec)) return true;
  return std::filesystem::weakly_canonical(a, ec) == std::filesystem::weakly_canonical(b, ec);
}

std::string LowerExtension(const std::string& path) {
  std::string e = std::filesystem::path(path).extension().string();
  for (char& c : e) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return e;
}

// As run reads it: networks of other formats and network files beyond a session's units up to
// the library's limit, the others as a Load reads them. With `anyForm` two-mode networks and
// missing cells too.
ForeignNetwork ReadAny(const ConvertOptions& o, bool anyForm) {
  CheckInputFile("network file", o.in);
  if (IsForeignNetworkFile(o.in)) {
    TextFile f;
    if (!f.OpenRead(o.in, TextKind::Text)) {
      throw std::runtime_error("the network file " + o.in + " cannot be opened");
    }
    if (!anyForm) return ReadForeignNetwork(f.Ahead(), o.in, o.weight, problem::UnitLimit);
    return ReadNetworkOfAnyForm(f.Ahead(), o.in, o.weight, problem::UnitLimit, o.twoMode);
  }
  if (IsRegularFile(o.in) &&
      (files::HeaderUnits(o.in) > MaxUnits || (anyForm && files::NeedsFormReading(o.in)))) {
    files::NetworkText text =
        anyForm ? files::ReadNetworkFile(o.in) : files::ReadLargeNetwork(o.in);
    ForeignNetwork net;
    net.names = std::move(text.names);
    net.values = std::move(text.realValues);
    net.rows = text.rows;
    return net;
  }
  KeptMessages ui;
  auto s = std::make_unique<AnalysisState>();
  s->SetUi(&ui);
  s->NetFileName = o.in;
  s->LstFileName = "/dev/null";
  if (!s->LstFile.OpenRewrite(s->LstFileName)) {
    throw std::runtime_error("/dev/null cannot be opened for writing");
  }
  if (!s->NetFile.OpenRead(o.in, TextKind::Network)) {
    throw std::runtime_error("the network file " + o.in + " cannot be opened");
  }
  try {
    ReadNetworkHeader(*s);
    ReadNames(*s);
    AllocateNetwork(*s);
    ReadNetwork(*s);
  } catch (const ProgramExit&) {
    std::string text = "the network file " + o.in + " cannot be read";
    for (const std::string& m : ui.messages) text += ": " + m;
    throw std::runtime_error(text);
  }
  if (s->UnitCount < 1) throw std::runtime_error("the network file " + o.in + " has no units");
  return NetworkOf(*s);
}

}  // namespace

ForeignNetwork ReadNetworkAsRunDoes(const std::string& in, const std::string& weight) {
  ConvertOptions o;
  o.in = in;
  o.weight = weight;
  return ReadAny(o, false);
}

int Convert(const ConvertOptions& o, std::ostream& out, std::ostream& err) {
  if (o.out != "-" && SameFile(o.in, o.out)) {
    err << "karvelt-console: convert " << o.in << " " << o.out
        << ": the output would replace the input; name another file\n";
    return ExitUsage;
  }
  if (o.out != "-" && IsForeignNetworkFile(o.out)) {
    const std::string e = LowerExtension(o.out);
    if (e != ".graphml" && e != ".csv" && e != ".gml" && e != ".dl") {
      err << "karvelt-console: convert writes a network file (.net), .graphml, .gml, .csv or "
             ".dl, not "
          << o.out << "\n";
      return ExitUsage;
    }
  }
  ForeignNetwork net;
  try {
    net = ReadAny(o, true);
  } catch (const std::exception& e) {
    err << "karvelt-console: " << e.what() << "\n";
    return ExitFailure;
  }
  std::string text;
  try {
    text = NetworkText(net, o.out == "-" ? "-.net" : o.out);
  } catch (const FileError& e) {
    err << "karvelt-console: " << e.what() << "\n";
    return ExitFailure;
  }
  if (o.out == "-") {
    out << text;
    out.flush();
    return ExitOk;
  }
  if (!WriteOutput(text, o.out, err, "output file")) return ExitFailure;
  if (IsStandardOutput(o.out)) return ExitOk;
  size_t ties = 0, missing = 0;
  for (double v : net.values) {
    ties += v != 0 && !std::isnan(v);
    missing += std::isnan(v);
  }
  out << o.in << ": " << net.Units() << " units";
  if (net.TwoMode()) out << " (" << net.rows << " x " << net.Columns() << ")";
  out << ", " << ties << " nonzero values";
  if (missing > 0) out << ", " << missing << " missing";
  out << "; written to " << o.out << "\n";
  return ExitOk;
}

}  // namespace karvelt
