/*
 * Spawns the crash writer with its stdout on a pipe, gathers its output as text and turns that
 * into a list of generations plus a wait status. awaitReport() and finish() both read through
 * readMore() into got_, so text taken by the first still counts in the second. A pid_ above 0
 * means a child that is not yet reaped.
 */
#include "tools/store_crash/writer_process.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <sstream>

extern char** environ;

namespace sky::store_crash {

std::string writerPath() {
  if (const char* build = std::getenv("SKYHOP_BUILD_DIR")) {
    const std::filesystem::path candidate =
        std::filesystem::path(build) / "tools/store_crash/store_crash_writer";
    // A build folder without the writer falls through to the compiled-in path.
    if (std::filesystem::exists(candidate)) return candidate.string();
  }
  return STORE_CRASH_WRITER;
}

std::string describe(int status) {
  // Takes the raw wait status, not an exit code: on Linux, exit code 6 arrives as 1536.
  if (WIFSIGNALED(status)) return "killed by signal " + std::to_string(WTERMSIG(status));
  if (WIFEXITED(status))
    return "exited with " + std::to_string(WEXITSTATUS(status)) +
           " (3: did not load, 4: mixed generations, 6: a write failed)";
  return "status " + std::to_string(status);
}

WriterProcess::WriterProcess(const std::string& exe, const std::filesystem::path& file,
                             const std::string& copy) {
  int fds[2] = {-1, -1};
  if (::pipe2(fds, O_CLOEXEC) != 0) return;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);  // the copy is not close-on-exec
  const std::string fileArg = file.string();
  std::vector<char*> argv = {const_cast<char*>(exe.c_str()), const_cast<char*>(fileArg.c_str())};
  if (!copy.empty()) argv.push_back(const_cast<char*>(copy.c_str()));
  argv.push_back(nullptr);
  if (posix_spawn(&pid_, exe.c_str(), &actions, nullptr, argv.data(), environ) != 0) pid_ = -1;
  // The parent's write end must be closed too, or read() would never see the end of the pipe.
  posix_spawn_file_actions_destroy(&actions);
  ::close(fds[1]);
  out_ = fds[0];
}

WriterProcess::~WriterProcess() {
  if (pid_ > 0) {
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
  }
  if (out_ >= 0) ::close(out_);
}

void WriterProcess::signal(int sig) {
  if (pid_ > 0) ::kill(pid_, sig);
}

bool WriterProcess::readMore() {
  char buf[4096];
  for (;;) {
    const ssize_t n = ::read(out_, buf, sizeof buf);
    if (n > 0) {
      got_.append(buf, size_t(n));
      return true;
    }
    // A read interrupted by a signal is retried; other errors count as the end.
    if (n == 0 || errno != EINTR) return false;
  }
}

bool WriterProcess::awaitReport() {
  // Returns at once if got_ already holds a full line, so a second call does not wait for a second
  // report.
  while (pid_ > 0 && got_.find('\n') == std::string::npos)
    if (!readMore()) return false;
  return pid_ > 0;
}

WriterEnd WriterProcess::finish() {
  WriterEnd end;
  if (pid_ <= 0) return end;
  // Read to the end first: a writer blocked on a full pipe would never exit.
  while (readMore()) {
  }
  ::waitpid(pid_, &end.status, 0);
  // The pid may be reused once reaped; this keeps signal() and the destructor off it.
  pid_ = -1;
  std::istringstream lines(got_);
  // "3\n4\n" gives {3, 4}; parsing stops at the first non-number.
  for (int g = 0; lines >> g;) end.reported.push_back(g);
  return end;
}

}  // namespace sky::store_crash
