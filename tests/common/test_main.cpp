// The main of every suite: the environment a test run needs, then every test.
#include <gtest/gtest.h>

#include <cstdlib>

int main(int argc, char** argv) {
  // No real sound or video device, and an engine assertion stops the run; a caller's setting wins.
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  setenv("SDL_VIDEODRIVER", "dummy", 0);
  setenv("SKYHOP_ASSERT", "abort", 0);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
