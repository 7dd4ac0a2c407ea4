// What `run` checks before it creates anything: inputs that exist, hold something and are
// valid, outputs that can be written and are none of the inputs. Each check throws
// std::runtime_error with the message for the user (without the program's name).
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace karvelt {

// A file that is read: it must exist, be no folder, be readable and, when a regular file, not
// be empty. `role` is "network file" and the like.
void CheckInputFile(const std::string& role, const std::string& path);

// A regular file (links followed), whose contents can be read before the Load reads them again.
bool IsRegularFile(const std::string& path);

// The number of units that the network file's header gives, read as a Load reads it.
// A network of another format (by its extension) is read whole, its values from the edge
// attribute `weight` (empty: the default), so that what would refuse its Load refuses it here.
int NetworkUnitCount(const std::string& path, const std::string& weight = "");
// The number of clusters of the model file, as a Load reads it (50 when it gives none in 2..50).
int ModelClusterCount(const std::string& path);
// The clusters of a partition file: a "*Vertices n" line (n up to `maxUnits`, by default a
// session's), then n cluster numbers, each read as written and within 1..50.
std::vector<int> ReadStartPartition(const std::string& path,
                                    const std::string& role = "start partition file",
                                    int maxUnits = -1);
// An analysis file to be optimised must hold a clustering record.
void CheckAnalysisRecords(const std::string& path);

// The clustering records of an analysis file for a problem of `units` units, as a Run takes them
// when every one is chosen for optimisation: the cluster (1..50) of each unit, one vector a
// record, sized by the problem, not by the state. A record that cannot be used is passed over and
// its reason added to `skipped`, in the words of the Run's message.
std::vector<std::vector<int>> ReadAnalysisRecords(const std::string& path, int units,
                                                  std::vector<std::string>& skipped);

// The folder of the run's files: an existing folder that takes files, or one that can be created.
void CheckOutputFolder(const std::string& dir);
// A file written whole (JSON, script): its folder takes a file, or is `outDir`, which the run
// creates. "-" is standard output.
void CheckOutputFile(const std::string& role, const std::string& path, const std::string& outDir);

// A setting that the problem's files refuse: a bad value of its option (exit status 2).
struct SettingRefused : std::runtime_error {
  using std::runtime_error::runtime_error;
};
// Every number of --clusters within the model's clusters and, for random series, the network's
// units (each not checked when below 0: not known); throws SettingRefused.
void CheckClusterCounts(const std::vector<int32_t>& clusters, int modelClusters,
                        const std::string& model, int units, const std::string& network,
                        bool random);

// One file of the run in its role; `writes` when the run writes it.
struct RunFile {
  std::string role, path;
  bool writes = false;
};
// Refuses, naming both roles, a file that serves two roles of which one writes it.
void CheckFileRoles(const std::vector<RunFile>& files);

}  // namespace karvelt
