// The analysis state: every shared variable of the program in one object.
// Arrays by unit, cluster or constraint number are 1-based (index 0 unused).
#pragma once

#include <array>
#include <bitset>
#include <chrono>
#include <cstdint>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "environment/text_file.h"
#include "state/run_stop.h"

namespace karvelt {

class UiOperations;

constexpr int MaxUnits = 250;
constexpr int UnitSlots = 255;   // per-unit arrays hold 1..255
constexpr int MaxClusters = 50;  // block matrices and cluster sets
constexpr int TypeSlots = 15;    // block types 0..14
constexpr int MaxConstraints = 50;
constexpr int NameLength = 10;
constexpr int TitleLength = 70;

constexpr double EmptyError = 2e30;   // an empty best-ten entry, the start of a series
constexpr double EmptyLimit = 1e30;   // errors from here up count as empty when shown
constexpr double ZeroError = 1e-6;    // below this an error is an exact fit
constexpr double NotAllowed = 999999.0;
constexpr double NoTypeError = 999998.0;

constexpr int32_t ApproachBinary = 0;
constexpr int32_t ApproachValued = 1;
constexpr int32_t ApproachHomogeneity = 2;
constexpr int32_t HomogeneitySquares = 0;
constexpr int32_t HomogeneityDeviations = 1;

using ByteArray = std::array<uint8_t, UnitSlots + 1>;  // [1..255]
using ClusterSet = std::bitset<256>;                    // unit numbers 0..255
using ClusterSetArray = std::array<ClusterSet, MaxClusters + 1>;  // [1..50]

template <typename T>
using BlockMatrix = std::array<std::array<T, MaxClusters + 1>, MaxClusters + 1>;  // [r][s]

struct TopTenEntry {
  int32_t Count = 0;
  double Error = 0.0;
  ClusterSetArray Sets{};
};

// The settings that, with the loaded problem, decide the criterion of a clustering. A series
// ranks the errors of one criterion only, so it is run under one set of them.
struct CriterionSettings {
  int32_t ErrorType = 0;
  int32_t MinimalSize = 0;
  double DiaDensity = 0.0;
  double OutDensity = 0.0;
  std::array<double, TypeSlots> TypeWeight{};
  std::array<uint8_t, TypeSlots> TypePriority{};
  std::array<int32_t, TypeSlots + 1> TypeSequence{};
  int32_t Approach = 0;
  double ValuedM = 1.0;
  int32_t Homogeneity = 0;
  bool operator==(const CriterionSettings&) const = default;
};

// The uniform generator of reals in [0, 1): 53 random bits of a 64-bit Mersenne Twister.
class RandomGenerator {
 public:
  void Seed(uint64_t seed) { engine_.seed(seed); }
  double Next() { return static_cast<double>(engine_() >> 11) * 0x1.0p-53; }
  // An integer in 1..m: the integer part of draw * m, plus 1.
  int32_t Below(int32_t m) { return static_cast<int32_t>(Next() * m) + 1; }

 private:
  std::mt19937_64 engine_{5489u};
};

enum class OpenMode { Read, Rewrite, Append };

// A file of the state. A copy of the state (a worker thread's search state) gets closed files,
// so no two states ever share an open file.
class StateFile : public TextFile {
 public:
  StateFile() = default;
  StateFile(const StateFile&) : TextFile() {}
  StateFile& operator=(const StateFile&) = delete;
  StateFile(StateFile&&) noexcept = default;
  StateFile& operator=(StateFile&&) noexcept = default;
  StateFile& operator=(TextFile&& other) noexcept {
    TextFile::operator=(std::move(other));
    return *this;
  }
};

// How the starting clusterings of a random series are drawn: the mix of three shapes that the
// desktop program and the scripts use, size profiles with one-unit clusters, or every unit's
// cluster drawn alike.
enum class StartRule : uint8_t { Mix, Profiles, Uniform };
// Whether the starts from equivalence take the first repetitions of a random series before the
// start rule's draws (Lead), or are the whole series (Only).
enum class IndirectRule : uint8_t { None, Lead, Only };

// What an exact search of a series found.
struct ExactSummary {
  bool certified = false;    // every clustering was covered (none left by a stop)
  bool labelled = false;     // clusters told apart by their numbers (the model is not symmetric)
  bool pruned = false;       // a bound cut branches
  double clusterings = 0.0;  // what the search covers: S(n, k), or k! S(n, k) when labelled
  uint64_t nodes = 0, leaves = 0;
  double error = 0.0;
  int64_t optimaCount = 0;
  std::vector<std::vector<int>> optima;  // the first ones found, clusters 1..k by unit
};

// What only the one-command run and the library ask of a random series. The desktop program
// and the scripts never change it, so their files stay as they were.
struct SeriesRules {
  StartRule starts = StartRule::Mix;
  IndirectRule indirect = IndirectRule::None;
  // The starts from equivalence of the series in progress, worked out at its first draw.
  std::vector<std::vector<uint8_t>> indirectStarts;
  int32_t untilFound = 0;  // end once the best was found this often; 0: never
  double timeLimit = 0.0;  // seconds; end after the repetition that passes it; 0: never
  bool warnFoundOnce = false;
  bool exact = false;       // search every clustering instead of random starts
  double exactLimit = 3e8;  // the most clusterings an exact search takes on
  // The series in progress.
  std::string endedBy;        // "until-found" or "time-limit" when a rule ended the last Run
  double least = EmptyError;  // the least error so far and how many repetitions ended near it
  int64_t leastFound = 0;
  std::map<double, int64_t> nearLeast;  // the errors near the least, with their repetitions
  std::chrono::steady_clock::time_point begun{};
  std::optional<ExactSummary> exactResult;
};

struct AnalysisState {
  AnalysisState();

  // The user-interface operations; never null (a silent stand-in until a front end sets one).
  UiOperations& Ui() const { return *ui_; }
  void SetUi(UiOperations* ui);
  // A copy for a search on another thread: everything but the files (closed) and the user
  // interface (silent).
  AnalysisState SearchCopy() const {
    AnalysisState copy(*this);
    copy.SetUi(nullptr);
    return copy;
  }

  // Starting values of their own.
  int32_t Repetitions = 50;
  int32_t ClustersWanted = 2;
  bool ProblemLoaded = false;

  // Sizes and counts.
  int32_t UnitCount = 0;
  int32_t CellCount = 0;
  int32_t ClusterCount = 0;
  int32_t CurrentClusterCount = 0;
  int32_t ModelClusterCount = 0;
  int32_t MaxGivenCluster = 0;
  int32_t LastTypeIndex = 0;

  // Network and units. Cell (i, j) is at (i - 1) * UnitCount + j.
  std::vector<int32_t> NetworkMatrix;
  // The values as read, reals, same layout: what criteria on tie values work from.
  std::vector<double> ValueMatrix;
  std::vector<uint8_t> TieMatrix;
  std::array<std::string, UnitSlots + 1> UnitName{};  // 10 characters each once read
  // The names as the network file writes them, whole: what a reader of the JSON must tell apart.
  std::array<std::string, UnitSlots + 1> WholeUnitName{};
  ByteArray Order{};
  int32_t OrderPos = 0;

  // Model.
  BlockMatrix<uint16_t> AllowedTypes{};
  BlockMatrix<int32_t> BlockPenalty{};
  int32_t ConstraintCount = 0;
  std::array<uint8_t, 257> ConstraintKind{};
  std::array<int32_t, 256> ConstraintWeight{};
  std::array<uint8_t, 257> ConstraintFirst{};
  std::array<uint8_t, 257> ConstraintSecond{};
  uint16_t TypeSet = 0;
  int32_t LinePenalty = 0;
  int32_t LineColumn = 0;

  // Block-type tables and criterion parameters.
  std::array<double, TypeSlots> TypeWeight{};
  std::array<uint8_t, TypeSlots> TypePriority{};
  std::array<int32_t, TypeSlots + 1> TypeSequence{};
  std::array<std::string, TypeSlots> TypeName{};
  std::array<std::string, TypeSlots> TypeCode{};
  std::array<bool, TypeSlots + 1> TypeAllowed{};
  int32_t ErrorType = 0;
  int32_t MinimalSize = 0;
  int32_t AveragingRule = 0;
  double DiaDensity = 0.0;
  double OutDensity = 0.0;
  double Density = 0.0;
  // The approach of the criterion (ApproachBinary, the default, reads TieMatrix; the others read
  // ValueMatrix), the value a tie must reach to count fully under the valued approach, and the
  // measure of variability under homogeneity (HomogeneitySquares or HomogeneityDeviations).
  int32_t Approach = 0;
  double ValuedM = 1.0;
  int32_t Homogeneity = 0;

  // Clusterings.
  ByteArray Clustering{};
  ByteArray ClusterSize{};
  ByteArray CurrentClustering{};
  ByteArray CurrentClusterSize{};
  ByteArray GivenClustering{};
  ByteArray GivenClusterSize{};
  ClusterSetArray ClusterSets{};

  // Results of an evaluation.
  BlockMatrix<int32_t> BlockTypeMatrix{};
  BlockMatrix<int32_t> BlockErrorMatrix{};
  BlockMatrix<double> BlockValueMatrix{};
  // The block errors of the approaches on tie values (-1 where no type was chosen); under the
  // binary approach BlockErrorMatrix holds the counts and this is not written.
  BlockMatrix<double> BlockRealErrorMatrix{};
  double ConstraintPenalty = 0.0;
  double Error = 0.0;
  double TrialError = 0.0;
  double BestError = 0.0;

  // Best ten: entries 1..10, entry 0 takes the candidate.
  std::array<TopTenEntry, 11> TopTen{};
  // What the series of the best ten was run under.
  CriterionSettings SeriesCriterion{};

  // Run control.
  int32_t Repetition = 0;
  bool ReadStart = false;
  bool ShowClusters = false;
  bool TraceMoves = false;
  bool TraceCriterion = false;
  bool ComputeValues = false;
  int32_t MoveCounter = 0;
  bool EquivHeaderDone = false;
  bool ReportDue = false;
  int32_t LineUnits = 0;
  int32_t RandomIndex = 0;
  int32_t SwapCluster = 0;
  // Set by a front end to end the Run after the repetition in progress.
  RunStop Stop;
  // The repetition after which a stop ended the last Run before its limit; 0 when it was not cut
  // short.
  int32_t StoppedAfter = 0;

  // Saving and the analysis file.
  int32_t SaveMode = 0;
  bool AskSave = false;
  bool SaveThis = false;
  std::string SaveTitle;
  std::string ProblemTitle;
  std::string ProgramField;
  std::string ClusteringTag;
  std::string AnaTag;
  bool AnaInput = false;
  int32_t AnaUnitCount = 0;
  int32_t AnaClusterCount = 0;
  int32_t AnaChoice = 0;
  // Saves decided while the analysis file was still being read; appended once it is open for
  // appending, so no saved clustering is lost.
  std::vector<std::string> HeldRecords;

  // Titles.
  std::string Title;
  std::string MatrixTitle;

  // Files.
  StateFile LstFile, NetFile, MdlFile, CluFile, AnaFile, EnvFile, InfoFile;
  std::string LstFileName, NetFileName, MdlFileName, CluFileName, AnaFileName, EnvFileName;
  std::string RawFileName, NamFileName, VarFileName, DbgFileName;
  std::array<std::string, 10> DisFileName{};  // [1..9]
  // The folder of the information file; empty for the current directory.
  std::string InfoFolder;
  bool CreateMissing = false;
  char Ch = ' ';

  // Environment and list output.
  uint16_t PageLength = 0;
  uint16_t PageWidth = 0;
  uint16_t DebugLevel = 0;
  uint16_t FileDialogMode = 0;
  int32_t PageNo = 0;
  int32_t PageLine = 0;
  std::string ProgramLabel;
  std::string StartLabel;
  std::string ProgramBanner;
  std::string RunDate;
  std::string RunTime;
  std::string FileStem;
  std::string InfoHeader;
  std::string EnvDate;
  std::string EnvTime;
  std::array<std::string, 10> ErrorText{};  // [1..9]
  int32_t EnvNumber1 = 0;
  uint16_t EnvNumber2 = 0, EnvNumber3 = 0, EnvNumber4 = 0, EnvNumber5 = 0, EnvNumber6 = 0,
           EnvNumber7 = 0, EnvNumber10 = 0, EnvNumber12 = 0;

  // The random generator, seeded at every Load; FixedSeed (console --seed) makes runs repeatable.
  RandomGenerator Random;
  std::optional<uint64_t> FixedSeed;

  // A value of at least this is a tie (the network reader fills TieMatrix with it); 1 makes
  // every positive value a tie.
  int32_t TieThreshold = 1;
  // The edge attribute (or CSV column) whose numbers are the tie values of a network read from
  // another format; empty: "weight" when there is one, else 1.
  std::string EdgeWeightName;

  // Worker threads for repetitions that nothing interleaves with (0: all hardware threads).
  int32_t Threads = 0;
  // The search's trials by the direct evaluator instead of the faster one (benchmarks compare
  // the two; the results are the same).
  bool DirectTrials = false;

  SeriesRules Rules;

 private:
  UiOperations* ui_;
};

// Cuts a text to at most n characters.
std::string Cut(const std::string& text, size_t n);

}  // namespace karvelt
