// Rewrites a settings file as fast as it can until it is killed: the crash test's victim.
// Each round sets every key to generation g, saves, waits for the disk, then reports "g" on stdout.
// Exits 3 when the file it starts from did not load, 4 when it held a mix of generations, 6 when a
// write failed.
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

bool noWarnings(const sky::Log& log) {
  for (const sky::LogLine& line : log.pending()) {
    if (line.level == sky::LogLevel::Info) continue;
    std::fprintf(stderr, "store_crash_writer: %s\n", line.text.c_str());
    return false;
  }
  return true;
}

// The generation the file holds (0 when fresh), or -1 when its keys disagree.
int loadedGeneration(const sky::Store& store) {
  if (store.intKeys().empty() && store.floatKeys().empty()) return 0;
  if (store.intKeys().size() != kKeyCount || store.floatKeys().size() != kKeyCount) return -1;
  const int g = store.getInt(keyName(0), -1);
  for (int i = 0; i < kKeyCount; ++i)
    if (store.getInt(keyName(i), -1) != g || store.getFloat(keyName(i), -1.0f) != floatFor(g)) return -1;
  return g;
}

void report(int generation) {
  const std::string line = std::to_string(generation) + "\n";
  // One write per line: a kill lands between lines, never inside one.
  if (::write(STDOUT_FILENO, line.data(), line.size()) < 0) _exit(5);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: store_crash_writer <settings file>\n");
    return 2;
  }
  sky::Log log;
  log.setEcho(false);
  sky::Store store;
  store.open(argv[1], log);
  if (!noWarnings(log)) return 3;
  int g = loadedGeneration(store);
  if (g < 0) {
    std::fprintf(stderr, "store_crash_writer: %s holds a mix of generations\n", argv[1]);
    return 4;
  }
  for (;;) {
    ++g;
    for (int i = 0; i < kKeyCount; ++i) {
      store.setInt(keyName(i), g);
      store.setFloat(keyName(i), floatFor(g));
    }
    store.saveSoon();
    store.waitIdle();
    if (!noWarnings(log)) return 6;  // a failed write must not be reported as on disk
    report(g);
  }
}
