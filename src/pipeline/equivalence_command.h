// karvelt-console equivalence: how alike the units of a network are, by structural equivalence
// (distances) or regular equivalence (REGE similarities).
#pragma once

#include <ostream>
#include <string>

namespace karvelt {

struct EquivalenceOptions {
  std::string network;
  std::string weight;                 // the edge attribute of a network of another format
  std::string method = "se";          // se or rege
  std::string interaction = "switch";  // under se
  int iterations = 3;                 // under rege
  bool json = false;                  // the matrix as JSON on standard output
};

// Prints the matrix; returns the exit status (1 when the network cannot be read).
int Equivalence(const EquivalenceOptions& o, std::ostream& out, std::ostream& err);

}  // namespace karvelt
