#pragma once
// An owned POSIX file descriptor and the reading loop every whole-file reader needs.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace zv {

// Owns a file descriptor (negative: none); the destructor closes it. close() closes it
// early and reports whether that worked, which matters after writing.
class FileDescriptor {
 public:
  explicit FileDescriptor(int fd = -1) : fd_(fd) {}
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  FileDescriptor(FileDescriptor&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
  FileDescriptor& operator=(FileDescriptor&& other) noexcept;
  ~FileDescriptor();

  int get() const { return fd_; }
  bool close();

 private:
  int fd_;
};

// Reads until end of file or `limit` bytes, whichever comes first, into `bytes` (resized
// to what was read); interrupted reads are resumed. false on a read error.
bool read_up_to(int fd, std::size_t limit, std::vector<std::uint8_t>& bytes);

}  // namespace zv
