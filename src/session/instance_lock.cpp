/*
 * Picks the lock file for a data folder and holds an exclusive, non-blocking flock on it through
 * InstanceLock. The open descriptor is the lock: release or destruction closes it, and a move
 * hands it over and leaves the source at -1. acquire first drops any lock the object already held,
 * then tries again.
 */
#include "session/instance_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "base/filled_pattern.h"
#include "language/translation.h"
#include "state/preferences.h"

namespace zv {
namespace {

// FNV-1a: a stable, short name for a folder path.
std::uint64_t path_hash(const std::string& text) {
  std::uint64_t hash = 1469598103934665603ull;
  for (const unsigned char c : text) {
    hash ^= c;
    hash *= 1099511628211ull;
  }
  return hash;
}

}  // namespace

std::filesystem::path instance_lock_path(const std::filesystem::path& dataFolder) {
  return instance_lock_path(dataFolder, std::getenv("XDG_RUNTIME_DIR"));
}

// The runtime folder is used only when it is absolute and an existing directory. The data folder
// is canonicalised so that different spellings of one folder get one name; if that fails, the path
// is hashed as given. The name is 27 characters, within the 40-byte buffer.
std::filesystem::path instance_lock_path(const std::filesystem::path& dataFolder,
                                         const char* runtimeFolder) {
  std::error_code error;
  if (runtimeFolder != nullptr && runtimeFolder[0] == '/' &&
      std::filesystem::is_directory(runtimeFolder, error)) {
    std::filesystem::path canonical = std::filesystem::weakly_canonical(dataFolder, error);
    if (error) canonical = dataFolder;
    char name[40];
    std::snprintf(name, sizeof name, "zv350-%016llx.lock",
                  static_cast<unsigned long long>(path_hash(canonical.string())));
    return std::filesystem::path(runtimeFolder) / name;
  }
  return dataFolder / ".zv350.lock";
}

InstanceLock::~InstanceLock() { release(); }

InstanceLock::InstanceLock(InstanceLock&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}

InstanceLock& InstanceLock::operator=(InstanceLock&& other) noexcept {
  if (this != &other) {
    release();
    fd_ = std::exchange(other.fd_, -1);
  }
  return *this;
}

LockResult InstanceLock::acquire(const std::filesystem::path& file, std::string* error) {
  release();
  // O_NOFOLLOW makes the open fail when the lock path is a symbolic link. O_CLOEXEC keeps the
  // descriptor, and with it the lock, out of programs started by exec.
  const int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) {
    if (error) *error = file.string() + ": " + std::strerror(errno);
    return LockResult::Failed;
  }
  // The descriptor is closed on every failure. Only EWOULDBLOCK, meaning another process holds the
  // lock, returns HeldByAnother without an error text.
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    const int why = errno;
    ::close(fd);
    if (why == EWOULDBLOCK) return LockResult::HeldByAnother;
    if (error) *error = file.string() + ": " + std::strerror(why);
    return LockResult::Failed;
  }
  fd_ = fd;
  return LockResult::Acquired;
}

void InstanceLock::release() {
  if (fd_ < 0) return;
  ::close(fd_);  // drops the flock
  fd_ = -1;
}

std::string already_running_text() {
  return fill_pattern(translate("%s已经在运行."), translate(kAppCaption));
}

}  // namespace zv
