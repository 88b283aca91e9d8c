#include "engine/store/store_disk.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace sky {
namespace {

// A settings file is a few kilobytes; anything this big is junk, not something to load into memory.
constexpr off_t kMaxFileBytes = 16 << 20;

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
    return {LoadStatus::Damaged, {}, std::string("unreadable: ") + std::strerror(errno)};
  }
  std::string text;
  if (!readAll(fd.get(), text))
    return {LoadStatus::Damaged, {}, std::string("unreadable: ") + std::strerror(errno)};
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

std::filesystem::path tempFileFor(const std::filesystem::path& file) {
  std::filesystem::path tmp = file;
  tmp += ".tmp";
  return tmp;
}

std::string writeFileAtomically(const std::filesystem::path& file, std::string_view text) {
  const std::filesystem::path dir = file.parent_path();
  if (!dir.empty()) {
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    if (ec) return "cannot create folder " + dir.string() + ": " + ec.message();
  }
  const std::filesystem::path tmp = tempFileFor(file);
  Fd fd(::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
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
