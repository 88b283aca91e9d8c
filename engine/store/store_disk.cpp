#include "engine/store/store_disk.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <thread>

namespace sky {
namespace {

// A settings file is a few kilobytes; anything this big is junk, not something to load into memory.
constexpr off_t kMaxFileBytes = 16 << 20;

// Names already taken are skipped; this many in a row means something else is wrong.
constexpr int kTempNameTries = 64;

std::atomic<uint64_t> tempCounter{0};

std::string failure(const char* what, const std::filesystem::path& path) {
  return std::string(what) + " " + path.string() + ": " + std::strerror(errno);
}

class Fd {
 public:
  explicit Fd(int fd) : fd_(fd) {}
  ~Fd() {
    if (fd_ >= 0) ::close(fd_);
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int get() const { return fd_; }
  /// Closes now so that the caller sees the error.
  bool close() {
    const int fd = fd_;
    fd_ = -1;
    return ::close(fd) == 0;
  }

 private:
  int fd_ = -1;
};

bool readAll(int fd, std::string& out) {
  char buf[64 * 1024];
  for (;;) {
    const ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) return true;
    out.append(buf, size_t(n));
    if (out.size() > size_t(kMaxFileBytes)) {
      errno = EFBIG;
      return false;
    }
  }
}

bool writeAll(int fd, std::string_view text) {
  while (!text.empty()) {
    const ssize_t n = ::write(fd, text.data(), text.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    text.remove_prefix(size_t(n));
  }
  return true;
}

bool isRunning(long pid) { return ::kill(pid_t(pid), 0) == 0 || errno == EPERM; }

// Creates a temporary file no one else uses: the pid keeps copies apart, the counter keeps one
// process's stores apart, and O_EXCL makes a clash (another pid namespace, a leftover) a retry.
int createTempFile(const std::filesystem::path& file, std::filesystem::path& tmp) {
  for (int attempt = 0; attempt < kTempNameTries; ++attempt) {
    tmp = file;
    tmp += ".tmp-" + std::to_string(::getpid()) + "-" + std::to_string(tempCounter.fetch_add(1));
    const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  return -1;
}

void syncFolder(const std::filesystem::path& dir) {
  // The rename is only durable once the folder entry is; a failure here cannot be undone, so it is ignored.
  Fd fd(::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (fd.get() >= 0) ::fsync(fd.get());
}

}  // namespace

LoadResult loadStoreFile(const std::filesystem::path& file) {
  LoadResult result;
  Fd fd(::open(file.c_str(), O_RDONLY | O_CLOEXEC));
  if (fd.get() < 0) {
    if (errno == ENOENT || errno == ENOTDIR) return result;
    return {LoadStatus::Unreadable, {}, std::string("unreadable: ") + std::strerror(errno)};
  }
  std::string text;
  if (!readAll(fd.get(), text)) {
    if (errno == EFBIG) return {LoadStatus::Damaged, {}, "too large"};
    return {LoadStatus::Unreadable, {}, std::string("unreadable: ") + std::strerror(errno)};
  }
  ParsedStore parsed = parseStore(text);
  if (!parsed.ok()) return {LoadStatus::Damaged, {}, parsed.error};
  return {LoadStatus::Loaded, std::move(parsed.data), {}};
}

std::filesystem::path moveAside(const std::filesystem::path& file, std::string& error) {
  for (int n = 1;; ++n) {
    std::filesystem::path aside = file;
    aside += ".damaged-" + std::to_string(n);
    struct stat st;
    if (::lstat(aside.c_str(), &st) == 0) continue;
    if (::rename(file.c_str(), aside.c_str()) == 0) return aside;
    error = failure("cannot rename", file);
    return {};
  }
}

std::filesystem::path lockFileFor(const std::filesystem::path& file) {
  std::filesystem::path lock = file;
  lock += ".lock";
  return lock;
}

FileLock::FileLock(const std::filesystem::path& lockFile, std::chrono::milliseconds patience) {
  fd_ = ::open(lockFile.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  if (fd_ < 0) return;  // no folder, or a read-only one: the write that follows says what failed
  const auto deadline = std::chrono::steady_clock::now() + patience;
  auto pause = std::chrono::microseconds(100);
  for (;;) {
    if (::flock(fd_, LOCK_EX | LOCK_NB) == 0) {
      held_ = true;
      return;
    }
    if (errno == EINTR) continue;
    if (errno != EWOULDBLOCK) return;  // a file system without locks: one copy is all it can serve
    if (std::chrono::steady_clock::now() >= deadline) {
      timedOut_ = true;
      return;
    }
    std::this_thread::sleep_for(pause);
    pause = std::min(pause * 2, std::chrono::microseconds(2000));
  }
}

FileLock::~FileLock() {
  if (fd_ >= 0) ::close(fd_);  // closing releases the lock
}

long tempFileOwner(const std::filesystem::path& file, std::string_view name) {
  const std::string prefix = file.filename().string() + ".tmp";
  if (!name.starts_with(prefix)) return -1;
  name.remove_prefix(prefix.size());
  if (name.empty()) return 0;
  if (name[0] != '-') return -1;
  name.remove_prefix(1);
  long pid = 0;
  const auto pidEnd = std::from_chars(name.data(), name.data() + name.size(), pid);
  if (pidEnd.ec != std::errc() || pid <= 0 || pid != long(pid_t(pid))) return -1;
  name.remove_prefix(size_t(pidEnd.ptr - name.data()));
  if (name.size() < 2 || name[0] != '-') return -1;
  uint64_t counter = 0;
  const auto counterEnd = std::from_chars(name.data() + 1, name.data() + name.size(), counter);
  if (counterEnd.ec != std::errc() || counterEnd.ptr != name.data() + name.size()) return -1;
  return pid;
}

int removeStaleTempFiles(const std::filesystem::path& file) {
  const std::filesystem::path dir = file.parent_path().empty() ? "." : file.parent_path();
  std::error_code ec;
  int removed = 0;
  for (auto it = std::filesystem::directory_iterator(dir, ec);
       !ec && it != std::filesystem::directory_iterator(); it.increment(ec)) {
    const long owner = tempFileOwner(file, it->path().filename().string());
    if (owner < 0 || (owner > 0 && isRunning(owner))) continue;
    if (::unlink(it->path().c_str()) == 0) ++removed;
  }
  return removed;
}

std::string writeFileAtomically(const std::filesystem::path& file, std::string_view text) {
  const std::filesystem::path dir = file.parent_path();
  if (!dir.empty()) {
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    if (ec) return "cannot create folder " + dir.string() + ": " + ec.message();
  }
  std::filesystem::path tmp;
  Fd fd(createTempFile(file, tmp));
  if (fd.get() < 0) return failure("cannot create", tmp);
  std::string error;
  if (!writeAll(fd.get(), text)) error = failure("cannot write", tmp);
  if (error.empty() && ::fsync(fd.get()) != 0) error = failure("cannot sync", tmp);
  if (!fd.close() && error.empty()) error = failure("cannot close", tmp);
  if (error.empty() && ::rename(tmp.c_str(), file.c_str()) != 0) error = failure("cannot replace", file);
  if (!error.empty()) {
    ::unlink(tmp.c_str());
    return error;
  }
  syncFolder(dir);
  return {};
}

}  // namespace sky
