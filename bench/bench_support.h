// What the benchmark programs share: the answers a Run reads from its window, and a console
// report that keeps every case's time for ratios of two evaluators.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "environment/ui_operations.h"

namespace karvelt::bench {

// Answers the Run's reads of the window: the number of repetitions, save "No", trace clear.
class BenchUi : public SilentUi {
 public:
  explicit BenchUi(int repetitions) : text_("Number of repetitions: ") {
    text_ += std::to_string(repetitions);
  }
  std::string GetRepetitionsText() override { return text_; }

 private:
  std::string text_;
};

// The console report, and the time of every case kept; PrintRatios prints, case by case, the
// time of the benchmark `slow` over that of `fast`.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  RatioReporter(std::string slow, std::string fast, std::string label)
      : slow_(std::move(slow)), fast_(std::move(fast)), label_(std::move(label)) {}
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      // With repetitions the median stands for the case; the other aggregates are left out.
      if (run.run_type == Run::RT_Aggregate && run.aggregate_name != "median") continue;
      times_[run.run_name.args][run.run_name.function_name] = run.GetAdjustedRealTime();
    }
  }
  void PrintRatios() const {
    for (const auto& [args, byName] : times_) {
      auto slow = byName.find(slow_);
      auto fast = byName.find(fast_);
      if (slow == byName.end() || fast == byName.end()) continue;
      std::printf("%s %s: %.1f\n", label_.c_str(), args.c_str(), slow->second / fast->second);
    }
  }

 private:
  std::string slow_, fast_, label_;
  std::map<std::string, std::map<std::string, double>> times_;
};

}  // namespace karvelt::bench
