/*
 * Durable file writes. Content goes into a temporary file beside the target, is flushed through
 * flush_to_disk, closed, then renamed over the target. sync_folder flushes a folder after such a
 * rename, and keep_aside moves an unreadable file out of the way under a timestamped name.
 * flushCall holds the test replacement for ::fsync, and nullptr selects ::fsync.
 */
#include "base/file_writes.h"

#include <fcntl.h>
#include <unistd.h>

#include <sys/stat.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <string>
#include <system_error>

#include "base/file_descriptor.h"

namespace zv {
namespace {

std::atomic<FlushCall> flushCall{nullptr};

}  // namespace

int flush_to_disk(int fd) {
  const FlushCall call = flushCall.load();
  return call != nullptr ? call(fd) : ::fsync(fd);
}

FlushCall replace_flush_call_for_testing(FlushCall call) { return flushCall.exchange(call); }

bool write_all(int fd, std::span<const std::uint8_t> bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    // A write that took nothing would loop forever, so it fails with EIO and errno is always set.
    if (n == 0) errno = EIO;
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

bool write_all(int fd, std::string_view text) {
  return write_all(fd, std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

int write_temporary_beside(const std::filesystem::path& path, std::string_view content, mode_t mode,
                           std::string& temporary) {
  // mkostemp replaces the X's in place, so `temporary` ends up holding the real name.
  temporary = path.string() + ".XXXXXX";
  FileDescriptor file(::mkostemp(temporary.data(), O_CLOEXEC));  // O_EXCL, mode 0600
  if (file.get() < 0) return errno;
  // mkostemp creates mode 0600, and fchmod applies `mode` exactly, with no umask.
  int error = ::fchmod(file.get(), mode) == 0 ? 0 : errno;
  errno = 0;  // a write of nothing leaves it alone
  if (error == 0 && !write_all(file.get(), content)) error = errno != 0 ? errno : EIO;
  // Some file systems cannot flush a single file (EINVAL); the rename still keeps it whole.
  if (error == 0 && flush_to_disk(file.get()) != 0 && errno != EINVAL) error = errno;
  // Some write errors surface only at close, so its result counts too.
  if (error == 0 && !file.close()) error = errno;
  if (error != 0) ::unlink(temporary.c_str());
  return error;
}

int replace_file(const std::filesystem::path& path, std::string_view content, mode_t mode) {
  std::string temporary;
  int error = write_temporary_beside(path, content, mode, temporary);
  // When the rename fails, the temporary is removed and the old file at `path` is left as it was.
  if (error == 0 && ::rename(temporary.c_str(), path.c_str()) != 0) {
    error = errno;
    ::unlink(temporary.c_str());
  }
  return error;
}

void sync_folder(const std::filesystem::path& folder) {
  // An empty folder means the current directory.
  FileDescriptor fd(::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (fd.get() >= 0) flush_to_disk(fd.get());
}

std::filesystem::path keep_aside(const std::filesystem::path& file, std::string_view infix) {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  ::localtime_r(&now, &local);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
  const std::string base = file.string() + std::string(infix) + stamp;
  // Tries the names base, base-2 and so on up to base-999, then gives up with an empty path.
  for (int n = 1; n < 1000; ++n) {
    const std::filesystem::path target = n == 1 ? base : base + "-" + std::to_string(n);
    // link + unlink never replaces a file that is already there; where the file system
    // has no hard links, rename after a look.
    if (::link(file.c_str(), target.c_str()) == 0) {
      ::unlink(file.c_str());
      return target;
    }
    if (errno == EEXIST) continue;
    std::error_code error;
    // When link fails for another reason, a name that already exists is passed over; otherwise
    // rename is tried once, and its failure ends the search.
    if (std::filesystem::exists(target, error)) continue;
    if (::rename(file.c_str(), target.c_str()) == 0) return target;
    break;
  }
  return {};
}

}  // namespace zv
