/*
 * Reads files whole, replaces them in one step through a temporary file and a rename, and holds
 * the lock that copies of the game take in turn. Loading goes from readStoreFile, which sorts
 * failures into missing, unreadable and damaged, to parseStore, whose refusal also counts as
 * damaged. Writing fills a temporary file beside the target, syncs it and then renames it, so a
 * reader sees the old file or the new one. The temporary names carry the writer's pid, which lets
 * removeStaleTempFiles tell a dead process's leftovers from a file still being written. Errors
 * travel as text, empty for success, and are built from errno straight after the failing call.
 */
#include "engine/store/store_disk.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <climits>
#include <cstring>
#include <thread>

namespace sky {
namespace {

// Names already taken are skipped; this many in a row means something else is wrong.
constexpr int kTempNameTries = 64;

std::atomic<uint64_t> tempCounter{0};

std::string failure(const char* what, std::string_view path) {
  // Saved first, because building the strings below may allocate and change errno.
  const int error = errno;
  return std::string(what) + " " + std::string(path) + ": " + std::strerror(error);
}

// Owns one descriptor and closes it at scope end; a negative number means there is none.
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
    // Cleared before the close and whatever its result: the number may be reused at once, and the
    // destructor must not close it again.
    fd_ = -1;
    return ::close(fd) == 0;
  }

 private:
  int fd_ = -1;
};

// Reads straight into `out`'s room, growing it only for a file larger than any before.
bool readAll(int fd, std::string& out) {
  constexpr size_t kChunk = 4096;
  out.clear();
  for (;;) {
    const size_t used = out.size();
    // A full buffer at least doubles: 100 bytes ask for room for 4196, 10000 for 20000.
    if (out.capacity() == used) out.reserve(used + std::max(used, kChunk));
    // read() may only fill bytes inside the string's size, so the size is stretched over all the
    // room and cut back afterwards to what really arrived.
    out.resize(out.capacity());
    const ssize_t n = ::read(fd, out.data() + used, out.size() - used);
    out.resize(used + size_t(std::max<ssize_t>(n, 0)));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) return true;
    // Checked on the bytes read, not on a size asked for beforehand, so a file that grows
    // meanwhile is caught too. readStoreFile turns EFBIG into Damaged.
    if (out.size() > kMaxStoreFileBytes) {
      errno = EFBIG;
      return false;
    }
  }
}

// write() may take only part of the text, so the rest is offered again until none is left.
bool writeAll(int fd, std::string_view text) {
  while (!text.empty()) {
    const ssize_t n = ::write(fd, text.data(), text.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    text.remove_prefix(size_t(n));
  }
  return true;
}

// Signal 0 sends nothing and only asks whether the process exists; EPERM means it does, but
// belongs to another user.
bool isRunning(long pid) { return ::kill(pid_t(pid), 0) == 0 || errno == EPERM; }

// Creates a temporary file no one else uses: the pid keeps copies apart, the counter keeps one
// process's stores apart, and O_EXCL makes a clash (another pid namespace, a leftover) a retry.
int createTempFile(const std::filesystem::path& file, std::string& tmp) {
  for (int attempt = 0; attempt < kTempNameTries; ++attempt) {
    // The longest content is 41 characters: 20 for a long, a dash and 20 digits for the counter.
    char numbers[64];
    char* p = std::to_chars(numbers, numbers + 24, long(::getpid())).ptr;
    *p++ = '-';
    p = std::to_chars(p, numbers + sizeof numbers, tempCounter.fetch_add(1)).ptr;
    tmp.assign(file.native());
    tmp += ".tmp-";
    tmp.append(numbers, p);
    const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    // Only a taken name is worth another try, which draws a new counter value. Other errors go
    // back at once with errno intact for the caller's message.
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

// When set and returning true, readStoreFile skips the open and acts on the errno the hook left:
// ENOENT reads as missing, EIO as unreadable.
bool (*readFailureHook)(const std::filesystem::path& file) = nullptr;

// Returns an empty string when a rename may put a new file here, which includes nothing being
// there yet; otherwise the reason why not.
std::string checkReplaceable(const std::filesystem::path& file) {
  struct stat st;
  if (::lstat(file.c_str(), &st) != 0) {
    if (errno == ENOENT) return {};
    return failure("cannot look at", file.native());
  }
  // A link is replaced by the rename, never written through; a device, FIFO or folder is not ours.
  if (S_ISREG(st.st_mode) || S_ISLNK(st.st_mode)) return {};
  return file.string() + " is not a regular file; not replaced";
}

bool isSymlink(const std::filesystem::path& file) {
  struct stat st;
  return ::lstat(file.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

LoadResult loadStoreFile(const std::filesystem::path& file) {
  LoadResult result;
  result.status = readStoreFile(file, result.text, result.reason);
  if (result.status == LoadStatus::Loaded && !parseStore(result.text, result.data, result.reason))
    result.status = LoadStatus::Damaged;
  // A failed parse may have filled part of the data; callers get either everything or nothing,
  // with the reason kept.
  if (result.status != LoadStatus::Loaded) {
    result.data = {};
    result.text.clear();
  }
  return result;
}

LoadStatus readStoreFile(const std::filesystem::path& file, std::string& text, std::string& reason) {
  reason.clear();
  // Non-blocking, so that a FIFO or a device in its place cannot hold the game at the open.
  Fd fd(readFailureHook && readFailureHook(file) ? -1
                                                 : ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
  if (fd.get() < 0) {
    // ENOTDIR means a parent in the path is a plain file, so the settings file cannot exist
    // either.
    if (errno == ENOENT || errno == ENOTDIR) return LoadStatus::Missing;
    reason = std::string("unreadable: ") + std::strerror(errno);
    return LoadStatus::Unreadable;
  }
  struct stat st;
  // Asks about the opened descriptor rather than the path, so the file checked is the one read
  // even if another copy renames a new one into place.
  if (::fstat(fd.get(), &st) != 0) {
    reason = std::string("unreadable: ") + std::strerror(errno);
    return LoadStatus::Unreadable;
  }
  if (!S_ISREG(st.st_mode)) {
    reason = "not a regular file";
    return LoadStatus::Unreadable;
  }
  if (readAll(fd.get(), text)) return LoadStatus::Loaded;
  if (errno == EFBIG) {
    reason = "too large";
    return LoadStatus::Damaged;
  }
  reason = std::string("unreadable: ") + std::strerror(errno);
  return LoadStatus::Unreadable;
}

std::filesystem::path moveAside(const std::filesystem::path& file, std::string& error) {
  for (int n = 1;; ++n) {
    std::filesystem::path aside = file;
    aside += ".damaged-" + std::to_string(n);
    struct stat st;
    // rename() would replace an earlier damaged file, so the first free number is looked for.
    // lstat also counts a dangling link as taken.
    if (::lstat(aside.c_str(), &st) == 0) continue;
    if (::rename(file.c_str(), aside.c_str()) == 0) return aside;
    error = failure("cannot rename", file.native());
    return {};
  }
}

// The lock needs a file of its own: each save replaces the settings file, and a lock on the
// replaced one would not hold off a copy that opens the new one.
std::filesystem::path lockFileFor(const std::filesystem::path& file) {
  std::filesystem::path lock = file;
  lock += ".lock";
  return lock;
}

// Ends in one of three states: held, timed out, or neither when locking is impossible here. The
// lock is tried at least once, even with no patience.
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
    // The waits run 100, 200, 400, 800, 1600 and then 2000 microseconds, so a short save is
    // followed quickly and a long one polled gently.
    pause = std::min(pause * 2, std::chrono::microseconds(2000));
  }
}

FileLock::~FileLock() {
  if (fd_ >= 0) ::close(fd_);  // closing releases the lock
}

// Gives the pid in a temporary file's name, 0 for a bare ".tmp" name without one, and -1 for a
// name that is not ours. For "settings", "settings.tmp-812-3" gives 812, while "settings.tmp-812"
// and "settings.tmp-812-3x" give -1.
long tempFileOwner(const std::filesystem::path& file, std::string_view name) {
  std::string_view base = file.native();
  base.remove_prefix(std::min(base.size(), base.rfind('/') + 1));  // npos + 1 is 0
  constexpr std::string_view kTmp = ".tmp";
  if (!name.starts_with(base) || !name.substr(base.size()).starts_with(kTmp)) return -1;
  name.remove_prefix(base.size() + kTmp.size());
  if (name.empty()) return 0;
  if (name[0] != '-') return -1;
  name.remove_prefix(1);
  long pid = 0;
  const auto pidEnd = std::from_chars(name.data(), name.data() + name.size(), pid);
  // The pid goes to kill(), where zero and negative numbers mean process groups; one too large for
  // pid_t would be cut down to some other process's.
  if (pidEnd.ec != std::errc() || pid <= 0 || pid != long(pid_t(pid))) return -1;
  name.remove_prefix(size_t(pidEnd.ptr - name.data()));
  if (name.size() < 2 || name[0] != '-') return -1;
  uint64_t counter = 0;
  const auto counterEnd = std::from_chars(name.data() + 1, name.data() + name.size(), counter);
  if (counterEnd.ec != std::errc() || counterEnd.ptr != name.data() + name.size()) return -1;
  return pid;
}

int removeStaleTempFiles(const StoreFiles& files) {
  DIR* dir = ::opendir(files.dir.empty() ? "." : files.dir.c_str());
  if (!dir) return 0;
  int removed = 0;
  while (const dirent* entry = ::readdir(dir)) {
    const long owner = tempFileOwner(files.file, entry->d_name);
    // Files of running processes stay, this one's included; a name without a pid has no owner to
    // ask and is removed.
    if (owner < 0 || (owner > 0 && isRunning(owner))) continue;
    if (::unlinkat(::dirfd(dir), entry->d_name, 0) == 0) ++removed;
  }
  ::closedir(dir);
  return removed;
}

StoreFiles::StoreFiles(std::filesystem::path settings)
    : file(std::move(settings)), dir(file.parent_path()), lock(lockFileFor(file)) {
  // Room for the longest suffix, 46 characters, so building a temporary name in a save need not
  // allocate.
  temp.reserve(file.native().size() + 64);
}

bool isFolder(const char* path) {
  struct stat st;
  return ::stat(path, &st) == 0 && S_ISDIR(st.st_mode);
}

std::string makeFolder(const std::filesystem::path& dir) {
  if (dir.empty() || isFolder(dir.c_str())) return {};
  // Each missing parent in turn, in a buffer of its own: the path object is left as it is.
  const std::string& path = dir.native();
  char partial[PATH_MAX];
  if (path.size() < sizeof partial) {
    std::copy(path.begin(), path.end(), partial);
    partial[path.size()] = '\0';
    // Starts at 1 so that a leading slash is not cut to an empty path. "/a/b" is cut at 2 and 4,
    // making "/a" and then "/a/b".
    for (size_t i = 1; i <= path.size(); ++i) {
      if (i < path.size() && partial[i] != '/') continue;
      partial[i] = '\0';
      ::mkdir(partial, 0755);  // an existing part is no error; the final check says what failed
      if (i < path.size()) partial[i] = '/';
    }
    if (isFolder(path.c_str())) return {};
  }
  std::error_code ec;
  // Reached when the path is too long for the buffer or a part could not be made; it also supplies
  // the error text.
  std::filesystem::create_directories(dir, ec);
  if (!ec && isFolder(path.c_str())) return {};
  return "cannot create folder " + dir.string() + ": " +
         (ec ? ec.message() : std::string(std::strerror(ENOTDIR)));
}

std::string writeFileAtomically(StoreFiles& files, std::string_view text,
                                const std::function<void()>& beforeRename) {
  if (std::string error = makeFolder(files.dir); !error.empty()) return error;
  if (std::string error = checkReplaceable(files.file); !error.empty()) return error;
  std::string& tmp = files.temp;
  Fd fd(createTempFile(files.file, tmp));
  if (fd.get() < 0) return failure("cannot create", tmp);
  std::string error;
  if (!writeAll(fd.get(), text)) error = failure("cannot write", tmp);
  // Synced before the rename; otherwise a power cut could leave the settings name on a file whose
  // bytes never reached the disk.
  if (error.empty() && ::fsync(fd.get()) != 0) error = failure("cannot sync", tmp);
  // The close comes first in the test so that it also runs after an earlier error, whose message
  // is kept.
  if (!fd.close() && error.empty()) error = failure("cannot close", tmp);
  if (error.empty() && beforeRename) beforeRename();
  if (error.empty() && ::rename(tmp.c_str(), files.file.c_str()) != 0)
    error = failure("cannot replace", files.file.native());
  // The target still has its old content here; only the temporary file has to go.
  if (!error.empty()) {
    ::unlink(tmp.c_str());
    return error;
  }
  syncFolder(files.dir);
  return {};
}

}  // namespace sky

namespace sky {

// The first error stays in error_ and turns the later steps into no-ops, so a caller may check
// once at the end. The target's folder must already exist.
ReplacingFile::ReplacingFile(std::filesystem::path target) : target_(std::move(target)) {
  error_ = checkReplaceable(target_);
  if (!error_.empty()) return;
  fd_ = createTempFile(target_, temp_);
  if (fd_ < 0) error_ = failure("cannot create", temp_);
}

ReplacingFile::~ReplacingFile() {
  if (fd_ < 0) return;
  ::close(fd_);
  if (!published_) ::unlink(temp_.c_str());
}

bool ReplacingFile::write(std::string_view bytes) {
  if (!error_.empty()) return false;
  // After publish() the descriptor still leads to the same file, now under the target's name, so
  // more bytes can be added there.
  if (!writeAll(fd_, bytes)) error_ = failure("cannot write", published_ ? target_.native() : temp_);
  return error_.empty();
}

bool ReplacingFile::publish() {
  // A repeated call, such as the one from finish(), does nothing once the file has its final name.
  if (!error_.empty() || published_) return error_.empty();
  if (::rename(temp_.c_str(), target_.c_str()) != 0) {
    error_ = failure("cannot replace", target_.native());
    return false;
  }
  published_ = true;
  return true;
}

bool ReplacingFile::finish() {
  // No descriptor means the constructor failed or finish() already ran; the earlier outcome is
  // reported again.
  if (fd_ < 0) return error_.empty();
  const char* where = published_ ? target_.c_str() : temp_.c_str();
  if (error_.empty() && ::fsync(fd_) != 0) error_ = failure("cannot sync", where);
  const int fd = fd_;
  fd_ = -1;
  if (::close(fd) != 0 && error_.empty()) error_ = failure("cannot close", where);
  // Unless published earlier, the file gets its name only now, after its bytes were synced and the
  // close succeeded.
  if (error_.empty()) publish();
  if (!error_.empty() && !published_) ::unlink(temp_.c_str());
  finished_ = true;
  if (error_.empty()) syncFolder(target_.parent_path());
  return error_.empty();
}

std::string replaceFile(const std::filesystem::path& file, std::string_view bytes) {
  ReplacingFile out(file);
  out.write(bytes);
  out.finish();
  return out.error();
}

}  // namespace sky
