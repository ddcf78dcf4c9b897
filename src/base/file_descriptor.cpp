/*
 * The close paths of the owning descriptor and the whole-file read loop.
 */
#include "base/file_descriptor.h"

#include <unistd.h>

#include <cerrno>

namespace zv {

FileDescriptor::~FileDescriptor() {
  if (fd_ >= 0) ::close(fd_);
}

FileDescriptor& FileDescriptor::operator=(FileDescriptor&& other) noexcept {
  if (this != &other) {
    // The descriptor held is closed before taking the other's; a self-move changes nothing.
    if (fd_ >= 0) ::close(fd_);
    fd_ = other.fd_;
    other.fd_ = -1;
  }
  return *this;
}

bool FileDescriptor::close() {
  const int fd = fd_;
  // Cleared before closing so the destructor never closes it again, even when ::close fails.
  fd_ = -1;
  return ::close(fd) == 0;
}

bool read_up_to(int fd, std::size_t limit, std::vector<std::uint8_t>& bytes) {
  // Sized to the limit first so reads land in place; the final resize trims to what arrived.
  bytes.resize(limit);
  std::size_t done = 0;
  while (done < limit) {
    const ssize_t n = ::read(fd, bytes.data() + done, limit - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) break;
    done += static_cast<std::size_t>(n);
  }
  bytes.resize(done);
  return true;
}

}  // namespace zv
