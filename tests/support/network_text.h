// Reading a network file's text in a test, in the order Load reads it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "files/network_file.h"
#include "state/decl.h"

namespace karvelt::test {

// Header, names, allocation for the units there are, ties.
inline void ReadNetworkText(AnalysisState& s, const std::string& name, const std::string& text) {
  s.NetFileName = name;
  s.NetFile.OpenText(text, s.NetFileName);
  ReadNetworkHeader(s);
  ReadNames(s);
  AllocateNetwork(s);
  ReadNetwork(s);
}

// The tie values in matrix order, without the unused position 0.
inline std::vector<int32_t> NetworkCells(const AnalysisState& s) {
  return std::vector<int32_t>(s.NetworkMatrix.begin() + 1, s.NetworkMatrix.end());
}

}  // namespace karvelt::test
