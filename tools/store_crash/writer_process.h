#pragma once
#include <sys/types.h>

#include <filesystem>
#include <string>
#include <vector>

// Runs the crash writer as a real process and collects what it reported.
namespace sky::store_crash {

/// The crash writer built with this program; SKYHOP_BUILD_DIR points at another build folder.
std::string writerPath();

/// How a writer ended: its wait status and the generations it reported on disk, in order.
struct WriterEnd {
  int status = -1;
  std::vector<int> reported;
};

/// "killed by signal 9", "exited with 6 (...)": a wait status for a message.
std::string describe(int status);

/// One crash writer on `file`, as copy `copy` (empty: the only copy). Killed and reaped if the owner
/// forgets to finish() it.
class WriterProcess {
 public:
  WriterProcess(const std::string& exe, const std::filesystem::path& file, const std::string& copy = {});
  ~WriterProcess();
  WriterProcess(const WriterProcess&) = delete;
  WriterProcess& operator=(const WriterProcess&) = delete;

  bool started() const { return pid_ > 0; }
  pid_t pid() const { return pid_; }
  void signal(int sig);
  /// Waits until the writer has reported a generation on disk: true, or false when it ended first.
  bool awaitReport();
  /// Waits until the process ends and reads its reports.
  WriterEnd finish();

 private:
  /// Reads what the writer wrote next; false at its end.
  bool readMore();

  pid_t pid_ = -1;
  int out_ = -1;     // the read end of its stdout
  std::string got_;  // what it reported so far
};

}  // namespace sky::store_crash
