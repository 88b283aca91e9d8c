#pragma once
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "tests/common/temp_dir.h"

// The real game program run as a player or a tool runs it, for tests that must see what the whole
// program does: its exit status, its answers, what it says on standard error.
namespace sky::test {

/// How to start the game.
struct GameLaunch {
  std::vector<std::string> args;                         // after the program's name
  std::vector<std::pair<std::string, std::string>> env;  // set (an empty value unsets)
  std::function<void()> inChild;                         // runs in the child just before exec
};

/// How a run ended.
struct GameExit {
  int status = -1;  // exit status, or -1 when a signal ended it
  int signal = 0;   // the signal that ended it, else 0
  bool clean() const { return status == 0; }
  std::string describe() const {
    return signal ? "killed by signal " + std::to_string(signal) : "exit status " + std::to_string(status);
  }
};

/// The driver on a data folder, the usual launch of tests; more flags may follow.
inline GameLaunch driverOn(const std::filesystem::path& dataDir) {
  GameLaunch launch;
  launch.args = {"--driver", "--data-dir", dataDir.string()};
  return launch;
}

namespace detail {

[[noreturn]] inline void execGame(const std::string& binary, const GameLaunch& launch) {
  for (const auto& [name, value] : launch.env) {
    if (value.empty())
      ::unsetenv(name.c_str());
    else
      ::setenv(name.c_str(), value.c_str(), 1);
  }
  if (launch.inChild) launch.inChild();
  std::vector<char*> argv{const_cast<char*>(binary.c_str())};
  for (const std::string& a : launch.args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  ::execv(binary.c_str(), argv.data());
  std::perror("exec");
  ::_exit(127);
}

inline GameExit decode(int raw) {
  GameExit e;
  if (WIFEXITED(raw)) e.status = WEXITSTATUS(raw);
  if (WIFSIGNALED(raw)) e.signal = WTERMSIG(raw);
  return e;
}

inline void redirect(const std::filesystem::path& file, int fd, int flags) {
  const int f = ::open(file.c_str(), flags, 0644);
  if (f < 0) ::_exit(126);
  ::dup2(f, fd);
  ::close(f);
}

inline std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> lines;
  size_t pos = 0;
  while (pos < text.size()) {
    const size_t nl = text.find('\n', pos);
    lines.push_back(text.substr(pos, nl == std::string::npos ? std::string::npos : nl - pos));
    if (nl == std::string::npos) break;
    pos = nl + 1;
  }
  return lines;
}

}  // namespace detail

/// One run of the game fed `script` on standard input, to its end.
struct GameRun {
  GameExit exit;
  std::vector<std::string> answers;  // standard output, by line
  std::string errors;                // standard error
};

/// Standard output and error come through pipes, not files: a limit on file sizes set for the
/// game (a full disk) must not cut what it says.
inline GameRun runGame(const std::string& binary, const GameLaunch& launch, const std::string& script = "") {
  TempDir io;
  const auto in = io / "in";
  writeFile(in, script);
  int out[2], err[2];
  if (::pipe2(out, O_CLOEXEC) != 0 || ::pipe2(err, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
  const pid_t pid = ::fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) {
    detail::redirect(in, 0, O_RDONLY);
    ::dup2(out[1], 1);
    ::dup2(err[1], 2);
    detail::execGame(binary, launch);
  }
  ::close(out[1]);
  ::close(err[1]);
  std::string text[2];
  pollfd fds[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
  for (int open = 2; open > 0;) {
    if (::poll(fds, 2, -1) < 0) continue;
    for (int i = 0; i < 2; ++i) {
      if (fds[i].fd < 0 || !fds[i].revents) continue;
      char buf[65536];
      const ssize_t n = ::read(fds[i].fd, buf, sizeof buf);
      if (n > 0) {
        text[i].append(buf, size_t(n));
        continue;
      }
      ::close(fds[i].fd);
      fds[i].fd = -1;
      --open;
    }
  }
  int raw = 0;
  ::waitpid(pid, &raw, 0);
  return {detail::decode(raw), detail::linesOf(text[0]), text[1]};
}

/// The game's driver in conversation: one command, one answer, while the game keeps running. The
/// launch names --driver.
class DriverSession {
 public:
  DriverSession(const std::string& binary, const GameLaunch& launch) {
    std::signal(SIGPIPE, SIG_IGN);  // a game that died is seen in its answers, not as a signal here
    int toGame[2], fromGame[2];
    if (::pipe2(toGame, O_CLOEXEC) != 0 || ::pipe2(fromGame, O_CLOEXEC) != 0)
      throw std::runtime_error("pipe failed");
    pid_ = ::fork();
    if (pid_ < 0) throw std::runtime_error("fork failed");
    if (pid_ == 0) {
      ::dup2(toGame[0], 0);
      ::dup2(fromGame[1], 1);
      for (int fd : {toGame[0], toGame[1], fromGame[0], fromGame[1]}) ::close(fd);
      detail::redirect(errors_ / "err", 2, O_WRONLY | O_CREAT | O_TRUNC);
      detail::execGame(binary, launch);
    }
    ::close(toGame[0]);
    ::close(fromGame[1]);
    in_ = ::fdopen(toGame[1], "w");
    out_ = ::fdopen(fromGame[0], "r");
  }
  ~DriverSession() {
    if (pid_ > 0 && !finished_) {
      ::kill(pid_, SIGKILL);
      finish();
    }
  }
  DriverSession(const DriverSession&) = delete;
  DriverSession& operator=(const DriverSession&) = delete;

  /// Sends one command and waits for its answer; "" when the game gave none (it ended).
  std::string ask(const std::string& command) {
    std::fputs((command + "\n").c_str(), in_);
    std::fflush(in_);
    std::string line;
    for (int c; (c = std::fgetc(out_)) != EOF && c != '\n';) line += char(c);
    return line;
  }

  /// Ends the input, as a script's end does, and waits for the game to quit.
  GameExit finish() {
    if (finished_) return exit_;
    finished_ = true;
    std::fclose(in_);
    for (int c; (c = std::fgetc(out_)) != EOF;) trailing_ += char(c);
    std::fclose(out_);
    int raw = 0;
    ::waitpid(pid_, &raw, 0);
    exit_ = detail::decode(raw);
    return exit_;
  }

  /// Sends `sig` to the game.
  void signal(int sig) { ::kill(pid_, sig); }
  /// Waits for the game to end by itself, its input left open (a signal, say).
  GameExit wait() {
    if (finished_) return exit_;
    finished_ = true;
    for (int c; (c = std::fgetc(out_)) != EOF;) trailing_ += char(c);
    int raw = 0;
    ::waitpid(pid_, &raw, 0);
    std::fclose(in_);
    std::fclose(out_);
    exit_ = detail::decode(raw);
    return exit_;
  }

  /// Standard error so far.
  std::string errors() const { return readFile(errors_ / "err"); }
  /// Whatever the game wrote after the last answer was read (should be nothing).
  const std::string& trailing() const { return trailing_; }

 private:
  TempDir errors_;
  pid_t pid_ = -1;
  FILE* in_ = nullptr;
  FILE* out_ = nullptr;
  bool finished_ = false;
  GameExit exit_;
  std::string trailing_;
};

}  // namespace sky::test
