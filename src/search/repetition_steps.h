// The steps of one repetition around its optimisation, shared by the one-thread loop and the
// parallel one, so both do exactly the same before and after the search.
#pragma once

#include <cstdint>

namespace karvelt {

struct AnalysisState;

// After the starting clustering is in place: ShowClusters, the repetition line and progress of
// the Result window, the start listing and Order, the copy to CurrentClustering, and the
// network print when the repetition is listed.
void PrepareRepetition(AnalysisState& s);
// After the optimisation: the save question and the save.
void FinishRepetition(AnalysisState& s);
// A stop that ended the Run after repetition `after`, before its limit: StoppedAfter and the
// list file's line that says so.
void NoteStoppedRun(AnalysisState& s, int32_t after);
// 100 * repetition / repetitions as a whole number, exact halves to the even neighbour.
int ProgressPercent(int32_t repetition, int32_t repetitions);

// Worker threads a Run may use: Threads, or all hardware threads when it is 0.
int WorkerThreads(const AnalysisState& s);
// At the first repetition of a random series, after its start: true when nothing interleaves
// with the optimisations (debug level 1, the "Trace" box clear, no save question) and more
// than one thread and one repetition are there.
bool CanRunInParallel(AnalysisState& s);
// Runs repetitions Repetition..Repetitions (at least one) of the random series, optimised on
// worker threads and filed in repetition order; leaves Repetition one past the last. Where the
// system gives no thread at all it does nothing and returns false: the one-thread loop runs them.
bool RunRandomRepetitions(AnalysisState& s, int threads);

}  // namespace karvelt
