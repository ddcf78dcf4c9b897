#pragma once
// A file in memory (memfd) with a path that opens it, for the readers that take a path:
// no disk is touched for each input.

#include <cstdint>
#include <filesystem>
#include <span>

#include "base/file_descriptor.h"

namespace zv::fuzz {

class MemoryFile {
 public:
  // A file holding `bytes`. Aborts when the kernel gives no memfd (nothing to fuzz then).
  explicit MemoryFile(std::span<const std::uint8_t> bytes);
  // "/proc/self/fd/N": opening it opens this file from its start.
  const std::filesystem::path& path() const { return path_; }

 private:
  FileDescriptor fd_;
  std::filesystem::path path_;
};

}  // namespace zv::fuzz
