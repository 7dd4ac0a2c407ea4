#include <string>

#include "api/api_state.h"
#include "criterion/block_error.h"
#include "environment/messages.h"
#include "files/model_file.h"
#include "problem/problem.h"
#include "results/block_type_names.h"
#include "results/results.h"

namespace karvelt::api {

namespace {

constexpr uint16_t Bit(int t) { return static_cast<uint16_t>(1u << t); }

Model Uniform(int clusters, uint16_t types) {
  if (clusters < 1) throw InvalidInput("A model needs at least one cluster.");
  const size_t blocks = static_cast<size_t>(clusters) * static_cast<size_t>(clusters);
  return Model(clusters, std::vector<uint16_t>(blocks, types));
}

}  // namespace

int BlockTypeCount() { return static_cast<int>(DefaultTypeCode.size()); }

std::string BlockTypeCode(int type) {
  if (type < 0 || type >= BlockTypeCount()) return {};
  std::string code = DefaultTypeCode[static_cast<size_t>(type)];
  const size_t b = code.find_first_not_of(' '), e = code.find_last_not_of(' ');
  return code.substr(b, e - b + 1);
}

std::string BlockTypeName(int type) {
  if (type < 0 || type >= BlockTypeCount()) return {};
  return DefaultTypeName[static_cast<size_t>(type)];
}

int BlockTypeNumber(const std::string& text) {
  const int t = karvelt::BlockTypeNumber(text);
  if (t < 0) {
    throw InvalidInput("\"" + text + "\" is no block type: give a number from 0 to " +
                       std::to_string(BlockTypeCount() - 1) + ", a name or a code.");
  }
  return t;
}

Model::Model(int clusters, std::vector<uint16_t> allowed, std::vector<int32_t> penalties,
             std::vector<Constraint> constraints)
    : clusters_(clusters),
      allowed_(std::move(allowed)),
      penalties_(std::move(penalties)),
      constraints_(std::move(constraints)) {
  if (clusters < 1 || clusters > ClusterLimit()) {
    throw InvalidInput("A model has from 1 to " + std::to_string(ClusterLimit()) +
                       " clusters, not " + std::to_string(clusters) + ".");
  }
  const size_t blocks = static_cast<size_t>(clusters) * static_cast<size_t>(clusters);
  if (allowed_.size() != blocks) {
    throw InvalidInput("A model of " + std::to_string(clusters) + " clusters needs " +
                       std::to_string(blocks) + " blocks, not " + std::to_string(allowed_.size()) +
                       ".");
  }
  for (uint16_t types : allowed_) {
    if (types >> BlockTypeCount()) {
      throw InvalidInput("A block allows a type above " + std::to_string(BlockTypeCount() - 1) +
                         ": there is none.");
    }
  }
  if (penalties_.empty()) penalties_.assign(blocks, 1);
  if (penalties_.size() != blocks) {
    throw InvalidInput("A model of " + std::to_string(clusters) + " clusters needs " +
                       std::to_string(blocks) + " penalties, not " +
                       std::to_string(penalties_.size()) + ".");
  }
  if (constraints_.size() > static_cast<size_t>(MaxConstraints)) {
    throw InvalidInput("A model has at most " + std::to_string(MaxConstraints) +
                       " constraints, not " + std::to_string(constraints_.size()) + ".");
  }
  for (const Constraint& c : constraints_) {
    if (c.kind < 1 || c.kind > 6) {
      throw InvalidInput("A constraint is of kind 1 to 6, not " + std::to_string(c.kind) + ".");
    }
    if (c.first < 0 || c.first > UnitLimit() || c.second < 0 || c.second > UnitLimit()) {
      throw InvalidInput("A constraint names units or clusters from 0 to " +
                         std::to_string(UnitLimit()) + ".");
    }
  }
}

Model Model::EveryBlock(uint16_t allowed, int32_t penalty, std::vector<Constraint> constraints) {
  // Checked as a model of one cluster, which has one block.
  Model m(1, {allowed}, {penalty}, std::move(constraints));
  m.clusters_ = 0;
  return m;
}

Model Model::TwoMode(int rowClusters, int columnClusters, std::vector<uint16_t> allowed,
                     std::vector<int32_t> penalties) {
  if (rowClusters < 1 || columnClusters < 1 || rowClusters + columnClusters > ClusterLimit()) {
    throw InvalidInput("A two-mode model has at least one cluster of each mode and at most " +
                       std::to_string(ClusterLimit()) + " in all, not " +
                       std::to_string(rowClusters) + " x " + std::to_string(columnClusters) + ".");
  }
  const size_t blocks = static_cast<size_t>(rowClusters) * static_cast<size_t>(columnClusters);
  if (allowed.size() != blocks || (!penalties.empty() && penalties.size() != blocks)) {
    throw InvalidInput("A two-mode model of " + std::to_string(rowClusters) + " x " +
                       std::to_string(columnClusters) + " clusters needs " +
                       std::to_string(blocks) + " blocks and as many penalties or none.");
  }
  for (uint16_t types : allowed) {
    if (types >> BlockTypeCount()) {
      throw InvalidInput("A block allows a type above " + std::to_string(BlockTypeCount() - 1) +
                         ": there is none.");
    }
    if (types & Bit(TypeSymmetric)) throw InvalidInput(problem::TwoModeSymmetricMessage());
  }
  Model m;
  m.clusters_ = rowClusters;
  m.columnClusters_ = columnClusters;
  m.allowed_ = std::move(allowed);
  m.penalties_ = penalties.empty() ? std::vector<int32_t>(blocks, 1) : std::move(penalties);
  return m;
}

Model Model::ForClusters(int k) const {
  if (!ForEveryBlock()) return *this;
  if (k < 1 || k > ClusterLimit()) {
    throw InvalidInput("A model has from 1 to " + std::to_string(ClusterLimit()) +
                       " clusters, not " + std::to_string(k) + ".");
  }
  const size_t blocks = static_cast<size_t>(k) * static_cast<size_t>(k);
  return Model(k, std::vector<uint16_t>(blocks, allowed_[0]),
               std::vector<int32_t>(blocks, penalties_[0]), constraints_);
}

Model Model::Structural(int clusters) {
  return Uniform(clusters, Bit(TypeNull) | Bit(TypeComplete));
}

Model Model::Regular(int clusters) { return Uniform(clusters, Bit(TypeNull) | Bit(TypeRegular)); }

Model Model::Read(const std::string& path) {
  Model m;
  detail::RecordingUi ui(m.warnings_);
  AnalysisState s;
  s.SetUi(&ui);
  detail::OpenDiscardedOutputs(s);
  s.MdlFileName = path;
  try {
    if (!s.MdlFile.OpenRead(path, TextKind::Model)) {
      throw Error("The model file " + path + " cannot be opened.");
    }
    ReadModel(s);
  } catch (const ProgramExit&) {
    detail::FailWithMessages(m.warnings_, "The model file " + path + " cannot be read.");
  } catch (const Error&) {
    throw;
  } catch (const std::exception& e) {
    throw Error(e.what());
  }
  const int k = s.ModelClusterCount;
  m.clusters_ = k;
  for (int r = 1; r <= k; ++r) {
    for (int c = 1; c <= k; ++c) {
      m.allowed_.push_back(s.AllowedTypes[r][c]);
      m.penalties_.push_back(s.BlockPenalty[r][c]);
    }
  }
  for (int i = 1; i <= s.ConstraintCount; ++i) {
    m.constraints_.push_back(
        {s.ConstraintKind[i], s.ConstraintWeight[i], s.ConstraintFirst[i], s.ConstraintSecond[i]});
  }
  m.file_ = path;
  m.digest_ = FileDigest(path);
  return m;
}

}  // namespace karvelt::api
