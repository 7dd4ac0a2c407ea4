#include "criterion/model_defaults.h"

#include <algorithm>

#include "criterion/block_error.h"
#include "environment/format.h"
#include "environment/list_paging.h"
#include "environment/ui_operations.h"
#include "state/decl.h"

namespace karvelt {

void ResetModelParameters(AnalysisState& s) {
  s.ErrorType = 1;
  s.MinimalSize = 1;
  s.AveragingRule = 0;
  s.DiaDensity = 0.75;
  s.OutDensity = 0.5;
  for (int t = 0; t <= TypeSymmetric; ++t) {
    s.TypeWeight[t] = 1.0;
    s.TypeCode[t] = DefaultTypeCode[t];
    s.TypeName[t] = DefaultTypeName[t];
  }
  s.LastTypeIndex = TypeSymmetric;
  for (int t = 0; t <= TypeSymmetric; ++t) {
    s.TypePriority[t] = static_cast<uint8_t>(t + 1);
    s.TypeSequence[t + 1] = t;
  }
}

void SetModelDefaults(AnalysisState& s) {
  ResetModelParameters(s);
  TextFile& lst = s.LstFile;
  lst.WriteLn(s.ErrorType == 2 ? "error type = size" : "error type = constant");
  lst.WriteLn("minimal dom/fun/par size  = " + IntW(s.MinimalSize, 5));
  lst.WriteLn("averaging rule no/ave/med = " + IntW(s.AveragingRule, 5));
  lst.WriteLn();
  CheckPage(s, 4);

  s.Ui().FillWeightList(WeightListTexts(s));

  CheckPage(s, 3);
  lst.WriteLn();
  lst.WriteLn("Weights, Priorities, Sequence");
  lst.WriteLn();
  for (int i = 0; i <= s.LastTypeIndex; ++i) {
    CheckPage(s, 1);
    lst.WriteLn(IntW(i, 5) + " : " + RealText(s.TypeWeight[i]) + IntW(s.TypePriority[i], 5) +
                IntW(s.TypeSequence[i + 1], 5));
  }
  lst.WriteLn("density = " + RealW(s.DiaDensity, 8, 5) + RealW(s.OutDensity, 9, 5));
  lst.WriteLn();
}

std::vector<std::string> WeightListTexts(const AnalysisState& s) {
  std::vector<std::string> items;
  const int last = std::min<int>(s.LastTypeIndex, TypeSlots - 1);
  for (int t = 0; t <= last; ++t) {
    std::string item = (t < 9 ? "  " : "") + IntText(t + 1) + RealText(s.TypeWeight[t]) + "  " +
                       s.TypeName[t];
    if (t == TypeDensity) item += " = " + RealText(s.DiaDensity) + RealText(s.OutDensity);
    items.push_back(std::move(item));
  }
  return items;
}

std::vector<std::string> PriorityListTexts(const AnalysisState& s) {
  std::vector<std::string> items;
  const int last = std::min<int>(s.LastTypeIndex, TypeSlots - 1);
  for (int t = 0; t <= last; ++t) {
    const int p = s.TypePriority[t];
    items.push_back((p < 10 ? "  " : "") + IntText(p));
  }
  return items;
}

}  // namespace karvelt
