#pragma once
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <random>

namespace sky::test {

/// A seed for a test that draws its cases at random: SKYHOP_TEST_SEED when set (to replay a
/// failure), else a fresh one. Printed either way, so any run can be played again.
inline unsigned testSeed() {
  unsigned seed = 0;
  const char* given = std::getenv("SKYHOP_TEST_SEED");
  char* end = nullptr;
  errno = 0;
  const unsigned long parsed = given ? std::strtoul(given, &end, 10) : 0;
  if (given && *given >= '0' && *given <= '9' && *end == '\0' && errno == 0 && parsed <= 0xffffffffUL) {
    seed = unsigned(parsed);
  } else {
    if (given) std::fprintf(stderr, "SKYHOP_TEST_SEED='%s' is no 32-bit number: drawing a seed\n", given);
    seed = std::random_device{}();
  }
  std::fprintf(stderr, "seed %u (SKYHOP_TEST_SEED=%u plays this run again)\n", seed, seed);
  return seed;
}

}  // namespace sky::test
