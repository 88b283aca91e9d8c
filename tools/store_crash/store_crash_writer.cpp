// Rewrites a settings file as fast as it can until it is killed: the crash tests' victim.
// Each round sets every key of this copy to generation g, saves, waits for the disk, then reports
// "g" on stdout. On SIGTERM it quits as the game does: one more generation, written by close(),
// reported, exit 0. Exits 3 when the file it starts from did not load, 4 when its keys held a mix of
// generations, 6 when a write failed.
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "engine/platform/log.h"
#include "engine/store/store.h"
#include "tools/store_crash/crash_keys.h"

namespace {

using sky::store_crash::floatFor;
using sky::store_crash::keyName;
using sky::store_crash::kKeyCount;

volatile sig_atomic_t quitRequested = 0;

void requestQuit(int) { quitRequested = 1; }

bool noWarnings(const sky::Log& log) {
  for (const sky::LogLine& line : log.pending()) {
    if (line.level == sky::LogLevel::Info) continue;
    std::fprintf(stderr, "store_crash_writer: %s\n", line.text.c_str());
    return false;
  }
  return true;
}

// The generation this copy's keys hold (0 when it has none yet), or -1 when they disagree.
int loadedGeneration(const sky::Store& store, const std::string& copy) {
  const int g = store.getInt(keyName(0, copy), 0);  // generations start at 1
  const float expected = g == 0 ? -1.0f : floatFor(g);
  for (int i = 0; i < kKeyCount; ++i)
    if (store.getInt(keyName(i, copy), 0) != g || store.getFloat(keyName(i, copy), -1.0f) != expected)
      return -1;
  return g;
}

void setGeneration(sky::Store& store, const std::string& copy, int g) {
  for (int i = 0; i < kKeyCount; ++i) {
    store.setInt(keyName(i, copy), g);
    store.setFloat(keyName(i, copy), floatFor(g));
  }
}

void report(int generation) {
  const std::string line = std::to_string(generation) + "\n";
  // One write per line: a kill lands between lines, never inside one.
  if (::write(STDOUT_FILENO, line.data(), line.size()) < 0) _exit(5);
}

}  // namespace

int main(int argc, char** argv) {
  struct sigaction quit = {};
  quit.sa_handler = requestQuit;
  quit.sa_flags = SA_RESTART;
  ::sigaction(SIGTERM, &quit, nullptr);
  if (argc != 2 && argc != 3) {
    std::fprintf(stderr, "usage: store_crash_writer <settings file> [<copy name>]\n");
    return 2;
  }
  const std::string copy = argc == 3 ? argv[2] : "";
  sky::Log log;
  log.setEcho(false);
  sky::Store store;
  store.open(argv[1], log);
  if (!noWarnings(log)) return 3;
  int g = loadedGeneration(store, copy);
  if (g < 0) {
    std::fprintf(stderr, "store_crash_writer: %s holds a mix of generations\n", argv[1]);
    return 4;
  }
  while (!quitRequested) {
    setGeneration(store, copy, ++g);
    store.saveSoon();
    store.waitIdle();
    if (!noWarnings(log)) return 6;  // a failed write must not be reported as on disk
    report(g);
  }
  setGeneration(store, copy, ++g);
  store.close();
  if (!noWarnings(log)) return 6;
  report(g);
  return 0;
}
