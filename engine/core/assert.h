#pragma once
#include <string>

namespace sky {

/// What a failed engine assertion does. Tests and debug runs (SKYHOP_ASSERT=abort in the
/// environment, or a debug build) stop at once; a release game writes an error line and goes on.
using AssertHandler = void (*)(const char* where, const std::string& message);

/// Replaces the handler; returns the one it replaced (tests capture failures with it).
AssertHandler setAssertHandler(AssertHandler handler);
/// Calls the handler; the default one prints the message and aborts when assertions are fatal.
void assertionFailed(const char* where, const std::string& message);

}  // namespace sky

#define SKY_ASSERT_STR2(x) #x
#define SKY_ASSERT_STR(x) SKY_ASSERT_STR2(x)
/// Checks a rule of the platform contract (a call made in a phase where it is not allowed).
#define SKY_ASSERT(cond, message)                                                        \
  do {                                                                                   \
    if (!(cond)) ::sky::assertionFailed(__FILE__ ":" SKY_ASSERT_STR(__LINE__), message); \
  } while (0)
