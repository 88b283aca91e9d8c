/*
 * Sends failed checks through one replaceable function pointer; the default target prints first,
 * then aborts if fatal() agrees.
 */
#include "engine/core/assert.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace sky {

namespace {

bool fatal() {
#ifndef NDEBUG
  return true;
#else
  // Evaluated once, at the first call; later environment changes go unnoticed.
  static const bool on = [] {
    const char* v = std::getenv("SKYHOP_ASSERT");
    return v && std::strcmp(v, "abort") == 0;
  }();
  return on;
#endif
}

void defaultHandler(const char* where, const std::string& message) {
  std::fprintf(stderr, "[error] engine assertion at %s: %s\n", where, message.c_str());
  if (fatal()) std::abort();
}

AssertHandler handler = defaultHandler;

}  // namespace

AssertHandler setAssertHandler(AssertHandler h) {
  AssertHandler old = handler;
  // Null restores the default, so assertionFailed() can call without checking.
  handler = h ? h : defaultHandler;
  return old;
}

void assertionFailed(const char* where, const std::string& message) { handler(where, message); }

}  // namespace sky
