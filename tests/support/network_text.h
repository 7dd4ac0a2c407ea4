// Reading a network file's text in a test, in the order Load reads it.
#pragma once

#include <cstdint>
#include <random>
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

// Planted clusters (u - 1) % k + 1: ties inside a cluster with probability `inside`, between
// clusters with `between`; as arcs, with names in quotes.
inline std::string PlantedNetwork(int n, int k, double inside, double between, uint64_t seed) {
  std::mt19937_64 g(seed);
  std::uniform_real_distribution<double> u(0, 1);
  std::string text = "*Vertices " + std::to_string(n) + "\r\n";
  for (int i = 1; i <= n; ++i) text += std::to_string(i) + " \"u" + std::to_string(i) + "\"\r\n";
  text += "*Arcs\r\n";
  for (int i = 1; i <= n; ++i) {
    for (int j = 1; j <= n; ++j) {
      if (i == j) continue;
      const bool same = (i - 1) % k == (j - 1) % k;
      if (u(g) < (same ? inside : between)) {
        text += std::to_string(i) + " " + std::to_string(j) + " 1\r\n";
      }
    }
  }
  return text;
}

}  // namespace karvelt::test
