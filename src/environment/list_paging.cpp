#include "environment/list_paging.h"

#include <cstdlib>

#include "environment/format.h"
#include "state/decl.h"

namespace karvelt {

namespace {
constexpr const char* Fixed = "***  V A R N O  -  Network analysis  - ";
}

std::string PageHeader(const AnalysisState& s) {
  std::string h = "\f";
  h += Fixed;
  if (s.PageWidth <= 120) {
    h += PadLeft(Cut(s.ProgramLabel, 7), 7);
    h += PadLeft(s.StartLabel, 12);
    h += std::string(10, ' ');
    h += "Page -";
    h += IntW(s.PageNo, 5);
    h += "\r\n";
    if (s.Title.size() <= 60) {
      h += s.Title + std::string(62 - s.Title.size(), ' ');
    } else {
      h += s.Title.substr(0, 60) + "  ";
    }
    h += std::string(6, ' ');
    h += PadLeft(s.RunDate, 11);
    h += "\r\n";
  } else {
    h += PadLeft(s.ProgramBanner, 30);
    h += PadLeft(s.ProgramLabel, 13);
    h += PadLeft(s.StartLabel, 12);
    h += std::string(17, ' ');
    h += "Page -";
    h += IntW(s.PageNo, 10);
    h += "\r\n";
    h += PadLeft(s.Title, 70);
    h += std::string(41, ' ');
    h += "Date: ";
    h += PadLeft(s.RunDate, 11);
    h += "\r\n";
  }
  h += "\r\n\r\n";
  return h;
}

void CheckPage(AnalysisState& s, int32_t n) {
  if (n < 0) {
    int64_t need = static_cast<int64_t>(s.PageLine) - static_cast<int64_t>(n);
    n = need > s.PageLength ? 100 : 0;
  }
  s.PageLine += n;
  if (s.PageLine <= s.PageLength) return;
  ++s.PageNo;
  s.PageLine = n <= s.PageLength ? n : 0;
  s.LstFile.Write(PageHeader(s));
}

}  // namespace karvelt
