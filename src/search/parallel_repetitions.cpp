// Repetitions of a random series on worker threads. The calling thread draws every starting
// clustering in repetition order (so the generator gives the same draws as on one thread), the
// workers only search, each on its own copy of the state, and the calling thread files every
// result in repetition order with exactly the steps of the one-thread loop. Nothing a worker
// does is seen outside its copy, so every file and window line comes out as on one thread.
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

#include "environment/ui_operations.h"
#include "exact/series_rules.h"
#include "search/repetition_steps.h"
#include "search/search_engine.h"
#include "search/starting_clusterings.h"
#include "search/worker_threads.h"
#include "state/decl.h"

namespace karvelt {

namespace {

struct Job {
  int32_t repetition = 0;
  // The start, as the draw left the state.
  ByteArray start{}, startSize{};
  bool readStart = false;
  int32_t randomIndex = 0, swapCluster = 0;
  RandomGenerator random;
  // The search's result.
  ByteArray result{}, resultSize{};
  double error = 0.0, trialError = 0.0;
  int32_t moveCounter = 0;
  std::exception_ptr failure;
  bool done = false;
};

class WorkerPool {
 public:
  WorkerPool(const AnalysisState& s, int threads) {
    states_.reserve(threads);
    for (int t = 0; t < threads; ++t) states_.push_back(s.SearchCopy());
    try {
      StartWorkers(threads_, threads, [this](int t) { Work(states_[t]); });
    } catch (...) {
      Stop();  // the threads already started must not outlive the pool
      throw;
    }
  }
  ~WorkerPool() { Stop(); }
  int Workers() const { return static_cast<int>(threads_.size()); }
  WorkerPool(const WorkerPool&) = delete;
  WorkerPool& operator=(const WorkerPool&) = delete;

  void Stop() {
    {
      std::lock_guard lock(mutex_);
      stop_ = true;
      pending_.clear();
    }
    work_.notify_all();
    for (auto& t : threads_) {
      if (t.joinable()) t.join();
    }
  }

  void Submit(Job& job) {
    {
      std::lock_guard lock(mutex_);
      pending_.push_back(&job);
    }
    work_.notify_one();
  }
  // Waits for the job; the front end is given its turn now and then meanwhile, so that its
  // windows are repainted and a stop can be asked for.
  void Wait(Job& job, UiOperations& ui) {
    std::unique_lock lock(mutex_);
    while (!done_.wait_for(lock, std::chrono::milliseconds(50), [&] { return job.done; })) {
      lock.unlock();
      ui.RunWaiting();
      lock.lock();
    }
  }

 private:
  static void Search(AnalysisState& w, Job& job) {
    w.Repetition = job.repetition;
    w.Clustering = job.start;
    w.ClusterSize = job.startSize;
    w.CurrentClustering = job.start;
    w.CurrentClusterSize = job.startSize;
    w.CurrentClusterCount = w.ClusterCount;
    w.ReadStart = false;
    w.ShowClusters = false;
    DescendClustering(w);
    job.result = w.CurrentClustering;
    job.resultSize = w.CurrentClusterSize;
    job.error = w.Error;
    job.trialError = w.TrialError;
    job.moveCounter = w.MoveCounter;
  }

  void Work(AnalysisState& w) {
    for (;;) {
      Job* job = nullptr;
      {
        std::unique_lock lock(mutex_);
        work_.wait(lock, [&] { return stop_ || !pending_.empty(); });
        if (stop_) return;
        job = pending_.front();
        pending_.pop_front();
      }
      try {
        Search(w, *job);
      } catch (...) {
        job->failure = std::current_exception();
      }
      {
        std::lock_guard lock(mutex_);
        job->done = true;
      }
      done_.notify_all();
    }
  }

  std::vector<AnalysisState> states_;
  std::vector<std::thread> threads_;
  std::mutex mutex_;
  std::condition_variable work_, done_;
  std::deque<Job*> pending_;
  bool stop_ = false;
};

void Draw(AnalysisState& s, Job& job) {
  s.Repetition = job.repetition;
  for (int u = 1; u <= s.UnitCount; ++u) s.ClusterSize[u] = 0;
  MakeRandomClustering(s);
  job.start = s.Clustering;
  job.startSize = s.ClusterSize;
  job.readStart = s.ReadStart;
  job.randomIndex = s.RandomIndex;
  job.swapCluster = s.SwapCluster;
  job.random = s.Random;
}

// The state as the one-thread loop has it right after this job's draw; the generator stays
// ahead, with the later jobs' draws.
void RestoreDraw(AnalysisState& s, const Job& job) {
  s.Repetition = job.repetition;
  s.ReportDue = !s.AnaInput;
  s.Clustering = job.start;
  s.ClusterSize = job.startSize;
  s.ReadStart = job.readStart;
  s.RandomIndex = job.randomIndex;
  s.SwapCluster = job.swapCluster;
}

void File(AnalysisState& s, const Job& job) {
  PrepareRepetition(s);
  if (job.failure) std::rethrow_exception(job.failure);
  s.CurrentClustering = job.result;
  s.CurrentClusterSize = job.resultSize;
  s.Error = job.error;
  s.TrialError = job.trialError;
  s.MoveCounter = job.moveCounter;
  FileResult(s);
  FinishRepetition(s);
}

}  // namespace

int WorkerThreads(const AnalysisState& s) {
  if (s.Threads > 0) return s.Threads;
  return static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
}

bool CanRunInParallel(AnalysisState& s) {
  return s.ClustersWanted > 0 && !s.AnaInput && s.DebugLevel == 1 && !s.TraceMoves &&
         !s.TraceCriterion && !s.AskSave && s.Repetitions > s.Repetition && WorkerThreads(s) > 1 &&
         !s.Ui().TraceChecked();
}

bool RunRandomRepetitions(AnalysisState& s, int threads) {
  const int32_t first = s.Repetition;
  const int32_t last = std::max(first, s.Repetitions);
  // Declared before the pool, so that the workers are joined before the jobs they may still be
  // searching are freed; addresses stay put while jobs are added and removed at the ends.
  std::deque<Job> jobs;
  WorkerPool pool(s, WorkerCount(threads, int64_t{last} - first + 1));
  if (pool.Workers() == 0) return false;
  // Drawn and searching beyond the one being filed.
  const int64_t ahead = 2 * int64_t{pool.Workers()};

  int32_t next = first;
  for (int32_t rep = first; rep <= last; ++rep) {
    while (next <= last && next - int64_t{rep} < ahead) {
      jobs.emplace_back();
      jobs.back().repetition = next;
      Draw(s, jobs.back());
      pool.Submit(jobs.back());
      ++next;
    }
    Job& job = jobs.front();
    pool.Wait(job, s.Ui());
    RestoreDraw(s, job);
    try {
      File(s, job);
    } catch (...) {
      // The Run stops at this repetition: the generator goes back to where it stood after this
      // repetition's draw, as on one thread.
      s.Random = job.random;
      throw;
    }
    if (s.Stop.Requested() && rep < last) {
      // As on one thread with this repetition as the limit: the later draws are taken back and
      // their searches dropped.
      s.Random = job.random;
      NoteStoppedRun(s, rep);
      s.Repetition = rep + 1;
      s.ReportDue = !s.AnaInput;
      return true;
    }
    if (RuleEndsRun(s)) {
      // Decided at the filing, in repetition order, so the same repetition ends the series
      // whatever the threads.
      s.Random = job.random;
      s.Repetition = rep + 1;
      s.ReportDue = !s.AnaInput;
      return true;
    }
    jobs.pop_front();
  }
  // As the one-thread loop leaves it after its limit test.
  s.Repetition = last + 1;
  s.ReportDue = !s.AnaInput;
  return true;
}

}  // namespace karvelt
