#include "formats/igraph_session.h"

#include <igraph.h>

#include <mutex>

namespace karvelt {

namespace {

std::recursive_mutex lock;
std::string reason;
igraph_error_handler_t* oldError = nullptr;
igraph_warning_handler_t* oldWarning = nullptr;
int depth = 0;

void KeepReason(const char* why, const char*, int, igraph_error_t) {
  reason = why ? why : "";
  IGRAPH_FINALLY_FREE();
}

void NoWarning(const char*, const char*, int) {}

}  // namespace

IgraphSession::IgraphSession() {
  lock.lock();
  if (depth++ == 0) {
    static std::once_flag attributes;
    std::call_once(attributes, [] { igraph_set_attribute_table(&igraph_cattribute_table); });
    oldError = igraph_set_error_handler(KeepReason);
    oldWarning = igraph_set_warning_handler(NoWarning);
  }
  reason.clear();
}

IgraphSession::~IgraphSession() {
  if (--depth == 0) {
    igraph_set_error_handler(oldError);
    igraph_set_warning_handler(oldWarning);
  }
  lock.unlock();
}

const std::string& IgraphSession::Reason() { return reason; }

}  // namespace karvelt
