// The KARVELT library: blockmodeling problems as objects, without dialogs or global state.
//
// A Problem joins a Network, a Model and the criterion Settings. It evaluates a clustering as the
// list file prints it, and runs the console's search with the console's results for the same
// seed. Bad input throws InvalidInput, other failures Error; both carry the program's message.
// Several problems may be worked on at once from several threads; one problem serves one thread
// at a time (RequestStop excepted).
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace karvelt::api {

// Something the program could not do (a file that cannot be read, a search that was refused).
class Error : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Input that the program refuses: a wrong shape, a value out of range, a code that is no type.
class InvalidInput : public Error {
 public:
  using Error::Error;
};

// The present limits, as run-time values: callers never build them into their own types.
int UnitLimit();     // units of a network
int ClusterLimit();  // clusters of a model and of a clustering
std::string Version();

// A seed drawn for a search given none lies within 0 .. ExactSeedLimit, which every JSON reader
// keeps exact (many read numbers as doubles); a given seed may be any 64-bit number.
inline constexpr uint64_t ExactSeedLimit = (uint64_t{1} << 53) - 1;
uint64_t DrawSeed();

// Block types 0..12 by number, their list-file codes ("-", "com", "rdo", ...) and names
// ("null", "complete", ...).
int BlockTypeCount();
std::string BlockTypeCode(int type);
std::string BlockTypeName(int type);
// The number of a type given by number ("9"), code or name; throws InvalidInput for another text.
int BlockTypeNumber(const std::string& text);

class Network {
 public:
  // An n x n matrix, row by row, of finite values whose nearest whole numbers lie in the 32-bit
  // range. The valued and homogeneity approaches read them as given; the binary criterion reads
  // ties at the tie threshold, as for a file with real values. Names are whole UTF-8 texts; none
  // given: the unit numbers.
  Network(int units, std::vector<double> matrix, std::vector<std::string> names = {});
  // Throws InvalidInput for a number of units no network may have: a front end asks before it
  // builds the matrix of so many units.
  static void CheckUnits(int64_t units);
  // Any network file the console reads, in its format or another one by the extension (.graphml,
  // .gml, .dl, .ncol, .csv). `weight` names the edge attribute that gives the values of ties
  // (empty: "weight" when there is one, else 1).
  static Network Read(const std::string& path, const std::string& weight = "",
                      bool twoMode = false);
  // A two-mode network: `rows` row units (people, firms) by `columns` column units (events,
  // boards), the rows x columns matrix row by row, checked as the n x n one is. Names of each
  // mode; none given: the unit numbers of the mode. Read gives one for a file of two modes (the
  // program's own with rows on its *Vertices line, GraphML and GML with a node attribute that
  // marks the mode, DL with NR= and NC=, and with `twoMode` a CSV incidence matrix or edge list).
  static Network TwoMode(int rows, int columns, std::vector<double> matrix,
                         std::vector<std::string> rowNames = {},
                         std::vector<std::string> columnNames = {});

  // All units (of a two-mode network, its row and column units together).
  int Units() const { return units_; }
  bool IsTwoMode() const { return rows_ > 0; }
  // Of a two-mode network its row and column units, whose values Value, Values and RealValues
  // give (from a row unit to a column unit), with Names the row names and then the column
  // names. Of a one-mode network both are Units().
  int Rows() const { return rows_ > 0 ? rows_ : units_; }
  int Columns() const { return rows_ > 0 ? units_ - rows_ : units_; }
  // The file it was read from; empty for a network from memory.
  const std::string& File() const { return file_; }
  int32_t Value(int from, int to) const {  // 0-based units
    return values_[static_cast<size_t>(from) * Columns() + to];
  }
  const std::vector<int32_t>& Values() const { return values_; }
  // The values as given or read, reals (the whole values above are these, rounded to the
  // nearest whole number, a half to the even one, for a file with real values).
  double RealValue(int from, int to) const {
    return realValues_[static_cast<size_t>(from) * Columns() + to];
  }
  const std::vector<double>& RealValues() const { return realValues_; }
  const std::vector<std::string>& Names() const { return names_; }

 private:
  Network() = default;
  int units_ = 0;
  int rows_ = 0;  // 0: one mode
  std::vector<int32_t> values_;
  std::vector<double> realValues_;
  std::vector<std::string> names_;
  std::string file_;
};

struct Constraint {
  int kind = 0;  // 1..6, as in a model file
  int32_t weight = 0;
  int first = 0;
  int second = 0;
};

class Model {
 public:
  // k x k blocks row by row: each a set of allowed types (bit t for type t) and a penalty
  // (none given: 1 each).
  Model(int clusters, std::vector<uint16_t> allowed, std::vector<int32_t> penalties = {},
        std::vector<Constraint> constraints = {});
  // One set of allowed types and one penalty for every block, of as many clusters as the
  // clustering evaluated or searched has (Clusters() is 0 until then).
  static Model EveryBlock(uint16_t allowed, int32_t penalty = 1,
                          std::vector<Constraint> constraints = {});
  // A model of a two-mode network: rowClusters x columnClusters blocks row by row, block (r, s)
  // of row cluster r by column cluster s, each a set of allowed types without "symmetric" (a
  // block of row by column units has no mirror) and a penalty (none given: 1 each). A model of
  // every block serves two-mode networks too.
  static Model TwoMode(int rowClusters, int columnClusters, std::vector<uint16_t> allowed,
                       std::vector<int32_t> penalties = {});
  // A model file as Load reads it; what the reader took in an unexpected way is in Warnings().
  static Model Read(const std::string& path);
  // Every block null or complete; every block null or regular.
  static Model Structural(int clusters);
  static Model Regular(int clusters);

  // Of a two-mode model, Clusters() are its row clusters.
  int Clusters() const { return clusters_; }
  bool IsTwoMode() const { return columnClusters_ > 0; }
  int ColumnClusters() const { return columnClusters_; }
  bool ForEveryBlock() const { return clusters_ == 0; }
  // The model of k clusters: this one, or for a model of every block its k x k blocks.
  Model ForClusters(int k) const;
  uint16_t Allowed(int r, int c) const { return allowed_[Block(r, c)]; }
  int32_t Penalty(int r, int c) const { return penalties_[Block(r, c)]; }
  const std::vector<Constraint>& Constraints() const { return constraints_; }
  const std::vector<std::string>& Warnings() const { return warnings_; }
  // The file it was read from and the SHA-256 of that file's bytes (as run's results give it);
  // both empty for a model from memory.
  const std::string& File() const { return file_; }
  const std::string& Digest() const { return digest_; }

 private:
  Model() = default;
  size_t Block(int r, int c) const {
    return clusters_ ? static_cast<size_t>(r) * (columnClusters_ ? columnClusters_ : clusters_) + c
                     : 0;
  }
  int clusters_ = 0;
  int columnClusters_ = 0;  // 0: a one-mode model
  std::vector<uint16_t> allowed_;
  std::vector<int32_t> penalties_;
  std::vector<Constraint> constraints_;
  std::vector<std::string> warnings_;
  std::string file_, digest_;
};

// The settings of the criterion; unset ones keep the values a Load gives them.
struct Settings {
  enum class ErrorType { Constant, Size };
  ErrorType errorType = ErrorType::Constant;
  bool averages = false;  // the values rule: block values computed and printed
  int minimalSize = 1;
  std::vector<std::pair<int, double>> weights;   // type, weight 0..999999, set in turn
  std::vector<std::pair<int, int>> priorities;   // type, priority, set in turn as the list does
  std::optional<double> diaDensity, outDensity;  // 0.00001..1
  int32_t tieThreshold = 1;                      // a value of at least this is a tie
  // How a block's deviation is measured: ties at the tie threshold (binary), the shortfall of
  // values below m (valued), or the spread of the values (homogeneity, as sums of squares or
  // absolute deviations).
  enum class Approach { Binary, Valued, Homogeneity };
  enum class Homogeneity { SumsOfSquares, AbsoluteDeviations };
  Approach approach = Approach::Binary;
  double m = 1.0;  // valued: the value at which a tie counts fully, above 0
  Homogeneity homogeneity = Homogeneity::SumsOfSquares;
};

// A clustering's evaluation, as the list file prints it. Matrices are k x k, row by row; of a
// two-mode network clusters x columnClusters, a row cluster by a column cluster.
struct Evaluation {
  double error = 0.0;
  int clusters = 0;
  int columnClusters = 0;  // 0: one mode
  std::vector<int> blockTypes;  // type numbers; -1 where no type could be chosen
  std::vector<int32_t> blockErrors;
  std::vector<double> blockValues;  // empty unless the values rule is averages
  // The block errors as reals: blockErrors under the binary approach; the deviations, which
  // blockErrors rounds, under the others. -1 where no type could be chosen.
  std::vector<double> blockRealErrors;
  bool hasValues = false;
  double constraintPenalty = 0.0;
};

struct FoundClustering {
  double error = 0.0;
  // Cluster numbers 1..k, one per unit; of a two-mode network the row units' 1..k1, then the
  // column units' k1 + 1..k1 + k2 (OptimizeResult::bestTenModes gives them 1..k1 and 1..k2).
  std::vector<int> partition;
  int32_t repetition = 0;
};

// The partitions of a two-mode network's row units and column units, each numbered from 1.
struct TwoPartitions {
  std::vector<int> rows, columns;
};

struct DistinctClustering {
  // Clusters numbered in the order their first units appear (of a two-mode network, in each
  // mode, as the partition of FoundClustering holds them).
  std::vector<int> partition;
  double error = 0.0;
  int64_t found = 0;
  int inBestTen = 0;
};

struct OptimizeOptions {
  int clusters = 2;  // of a random series; of a two-mode network, its row clusters
  int columnClusters = 0;  // of a two-mode network's random series
  int32_t repetitions = 50;
  std::optional<uint64_t> seed;  // none: one is drawn (DrawSeed), and returned
  int threads = 0;               // 0: all hardware threads
  // Starting clusterings, one repetition each, in place of random ones.
  std::vector<std::vector<int>> starts;
  // Asked between repetitions (and while waiting for worker threads): true ends the search
  // after the repetition in progress.
  std::function<bool()> stop;
  // After every filed repetition: the repetitions done and planned.
  std::function<void(int32_t done, int32_t planned)> progress;
  // Every clustering into exactly `clusters` non-empty clusters searched instead of random
  // starts: the optimum, certified, with every optimal clustering. Refused (Error) for more
  // clusterings than exactLimit.
  bool exact = false;
  double exactLimit = 3e8;
  // A random series ends once its best was found this often (0: never), or after the
  // repetition that passes timeLimit seconds (0: never); repetitions is then the most it runs.
  int32_t untilFound = 0;
  double timeLimit = 0.0;
  // How random starts are drawn: "mix" (the desktop program's and the scripts' rule), "profiles"
  // or "uniform"; with "+indirect" (e.g. "mix+indirect") the starts from equivalence of the
  // units' ties (structural distances or REGE up to 1,000 units, and the leading singular
  // vectors of the tie matrix) take the first repetitions, and "indirect" is a series of those
  // starts alone (as many repetitions as there are such starts, at most `repetitions`).
  std::string startRule = "mix";
};

// What the picture of a result's best clustering is drawn from.
struct Drawing;

struct OptimizeResult {
  uint64_t seed = 0;
  int clusters = 0;  // of a two-mode network, the row clusters
  int columnClusters = 0;  // 0: one mode
  int32_t repetitions = 0;  // repetitions run
  bool stopped = false;     // a stop request ended the search
  double error = 0.0;
  std::vector<int> partition;
  std::vector<int> rows, columns;  // of a two-mode network: the best partition of each mode
  std::vector<FoundClustering> bestTen;
  std::vector<TwoPartitions> bestTenModes;  // of a two-mode network: each of bestTen's
  int64_t equivalentOptima = 0;
  std::vector<DistinctClustering> distinct;
  Evaluation evaluation;
  // "repetitions", "until-found", "time-limit", "stop" or, for an exact search, "exact".
  std::string endedBy;
  // Where the result may be no optimum: the best found only once.
  std::vector<std::string> warnings;
  // An exact search's: the best is the optimum, and these are the optimal clusterings (the
  // first 1000 of optimaCount, clusters numbered in the order of their first units when
  // renumbering them changes nothing).
  bool certified = false;
  std::vector<std::vector<int>> optima;
  int64_t optimaCount = 0;
  // The results document, as run --json writes it (empty for a two-mode network, for now).
  std::string json;
  std::shared_ptr<const Drawing> drawing;  // null where this build draws no pictures
};

// True when this build draws pictures (it had Qt 6 Gui and Svg).
bool CanDrawPictures();
// Writes the picture of the result's best clustering as the console's picture of that series
// would be, as PNG or SVG by the extension of `path`. Throws InvalidInput for another extension,
// Error when this build cannot draw pictures or the file cannot be written. Any thread may call
// it; pictures are drawn one at a time.
void WritePicture(const OptimizeResult& result, const std::string& path);

// One series of a search at several numbers of clusters, for the plot of the error against k.
struct KSummaryRow {
  int clusters = 0;
  double bestError = 0;                // an infinite one has no point
  std::optional<double> relativeFit;   // given for every row or none; NaN: none could be had
};
// Writes the plot of the best error (and the relative fit, when given) against k as the console's
// run --k-plot draws it, PNG, SVG or PDF by the extension of `path`. Throws InvalidInput for
// another extension or fewer than two numbers of clusters, Error as WritePicture does.
void WriteKPlot(const std::vector<KSummaryRow>& rows, const std::string& path);

// What that picture shows, for a front end that draws it itself: the units in the order drawn
// (1..n), where each cluster begins in that order (k + 1 entries, 0..n), 1 for each cell (row by
// row in that order) that misfits its block's type, and 1 for each block (row by row) that
// misfits as a whole. Throws Error where the result holds no drawing.
struct PictureCells {
  std::vector<int> order;
  std::vector<int> start;
  std::vector<uint8_t> misfits;
  std::vector<uint8_t> markedBlocks;
};
PictureCells CellsOfPicture(const OptimizeResult& result);

// How far two partitions of the same units agree, whatever their cluster labels: the adjusted
// Rand index (Hubert and Arabie; 1 for identical partitions, also where it is 0/0: both one
// cluster, or both all singletons), the Rand index, the normalised mutual information
// 2 I(A;B) / (H(A) + H(B)) (Danon et al.; 1 when both are one cluster) and the variation of
// information H(A) + H(B) - 2 I(A;B) in natural logarithms. Throws InvalidInput for partitions
// of different lengths or of no units.
struct Agreement {
  double ari = 0, rand = 0, nmi = 0, vi = 0;
};
Agreement Compare(const std::vector<int>& a, const std::vector<int>& b);

// The network with its values relocated at random among its cells, the diagonal (loops) kept in
// place: randomisation `index` (0, 1, ...) of `seed`. The rule, fixed so that a seed repeats it
// anywhere: a 64-bit Mersenne Twister (std::mt19937_64) seeded with std::seed_seq of the seed's
// low and high 32 bits and the index shuffles the cells off the diagonal, row by row, from the
// last down: cell i trades places with cell (draw mod (i + 1)). Names are kept.
Network Randomised(const Network& network, uint64_t seed, int index);

// Relative fit (Cugmas and Ziberna): 1 - error / the mean of the best errors of the same search
// on randomised networks (Randomised, indexes 0 .. randomisations - 1), as blockmodeling's RF
// gives it in expectation. rf is NaN where it has no value (a mean of 0 under an error above 0).
struct RelativeFit {
  double rf = 1.0;
  double error = 0.0;
  int randomisations = 0;
  double meanError = 0.0, sd = 0.0, min = 0.0, max = 0.0;  // sd with n - 1
  std::vector<double> randomErrors;                        // by index
};

// How alike units are from their ties alone. Matrices are n x n, row by row, of the network's
// real values.
// Structural equivalence: the corrected Euclidean distances of Burt and Minor, 0 on the
// diagonal. `interaction` says how the ties of a pair to each other and their loops count:
// "switch" (or "switch2", the default: i's tie to j against j's tie to i, loop against loop),
// "switch1" (the same, over 2n - 2 columns), "ignore" (loops left out, the sum scaled up to 2n
// columns; NaN for a network of two units) or "none" (the plain Euclidean distance of the rows
// joined to the columns). Throws InvalidInput for another text.
std::vector<double> StructuralEquivalence(const Network& network,
                                          const std::string& interaction = "switch");
// Regular equivalence: White's REGE similarities (1 on the diagonal, 1 for a pair without
// ties), each round from the last one's, from `initial` (n x n, one value for all, or empty:
// 1), at most `iterations` rounds, ended early with `untilChange` once a round changes nothing;
// without `useDiagonal` loops count as 0. Throws InvalidInput for iterations below 1 or an
// initial matrix of another size.
struct RegularEquivalence {
  std::vector<double> similarity;
  int iterations = 0;  // rounds computed
};
RegularEquivalence RegularSimilarities(const Network& network, int iterations = 3,
                                       bool untilChange = true, bool useDiagonal = true,
                                       const std::vector<double>& initial = {});
// Ward's hierarchical clustering of a symmetric n x n dissimilarity matrix cut at k clusters,
// merging as R's hclust does, ties included: method "ward.D" (Lance and Williams' update of the
// dissimilarities as given) or "ward.D2" (of their squares). Clusters 1..k in the order of their
// first unit. Throws InvalidInput for k outside 1..n, a matrix of another size or another method.
std::vector<int> WardClusters(const std::vector<double>& dissimilarity, int units, int k,
                              const std::string& method = "ward.D");

class Problem {
 public:
  Problem(Network network, Model model, Settings settings = {});
  ~Problem();
  Problem(Problem&&) noexcept;
  Problem& operator=(Problem&&) noexcept;

  const Network& GetNetwork() const { return network_; }
  const Model& GetModel() const { return model_; }
  const Settings& GetSettings() const { return settings_; }

  // `partition` gives every unit a cluster 1..clusters; clusters 0: the largest number given.
  // A model of every block takes this number of clusters.
  Evaluation Evaluate(const std::vector<int>& partition, int clusters = 0) const;
  // A two-mode network's pair of partitions, of as many clusters as each gives (a two-mode model
  // must have those).
  Evaluation Evaluate(const TwoPartitions& partitions) const;
  OptimizeResult Optimize(const OptimizeOptions& options);
  // One random series for each number of clusters in turn, all from the one seed (given or
  // drawn), as run --clusters runs them: every number is checked before the first series runs,
  // each number once. A stop request ends the series in progress and leaves out the rest.
  std::vector<OptimizeResult> Optimize(const OptimizeOptions& options,
                                       const std::vector<int>& clusters);
  // The relative fit of `error`, the best error of the search `options` on this problem: the same
  // search (its seed; one is drawn when none is given) on `randomisations` randomised networks,
  // run side by side on options.threads threads (0: all), each search on one. The result is the
  // same for any number of threads. A stop request ends it (InvalidInput: nothing to report).
  RelativeFit RelativeFitOf(double error, const OptimizeOptions& options, int randomisations);
  // From any thread: the search in progress ends after its repetition.
  void RequestStop() { stopRequested_.store(true); }
  // The messages the program showed during the last call (refusals, warnings).
  const std::vector<std::string>& Messages() const { return messages_; }

 private:
  Network network_;
  Model model_;
  Settings settings_;
  // The checks of a search, before anything runs; the model of its number of clusters.
  Model CheckedSearch(const OptimizeOptions& options) const;
  OptimizeResult Search(const OptimizeOptions& options, const Model& model);
  // A two-mode network's search and evaluation, on the engine.
  OptimizeResult OptimizeTwoMode(const OptimizeOptions& options);
  // The model of a two-mode network's k1 x k2 clusters; throws InvalidInput where it has none.
  Model TwoModeModelOf(int rowClusters, int columnClusters) const;
  mutable std::vector<std::string> messages_;
  std::atomic<bool> stopRequested_{false};
};

}  // namespace karvelt::api
