// igraph's error handler, warning handler and attribute table belong to the whole process: one
// call of the library at a time, its errors returned (with their reason) instead of aborting.
#pragma once

#include <string>

namespace karvelt {

class IgraphSession {
 public:
  IgraphSession();
  ~IgraphSession();
  IgraphSession(const IgraphSession&) = delete;
  IgraphSession& operator=(const IgraphSession&) = delete;
  // Why the last failed call failed, as igraph says it.
  static const std::string& Reason();
};

}  // namespace karvelt
