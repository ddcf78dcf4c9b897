/*
 * Copies the given bytes into a close-on-exec anonymous memory file and keeps a /proc path through
 * which path-taking readers open it.
 */
#include "memory_file.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

namespace zv::fuzz {

MemoryFile::MemoryFile(std::span<const std::uint8_t> bytes)
    : fd_(memfd_create("zv-fuzz", MFD_CLOEXEC)) {
  if (fd_.get() < 0) std::abort();
  std::size_t written = 0;
  // A write may take fewer bytes than asked, so it loops until all are in; a zero or failing write
  // aborts.
  while (written < bytes.size()) {
    const ssize_t n = ::write(fd_.get(), bytes.data() + written, bytes.size() - written);
    if (n <= 0) std::abort();
    written += static_cast<std::size_t>(n);
  }
  path_ = "/proc/self/fd/" + std::to_string(fd_.get());
}

}  // namespace zv::fuzz
