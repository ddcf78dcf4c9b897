#pragma once
// Reading a firmware or configuration file chosen by the user: opened read-only, read
// once and whole, before anything is sent. What the adapter gets is exactly these bytes.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace zv {

enum class FileProblem {
  None,
  CannotOpen,  // missing, no permission, ...
  NotRegular,  // a folder, a device, a pipe
  TooShort,    // fewer bytes than the least the file type can hold
  TooLong,     // more than the most the file type can hold
  ReadFailed,  // a read error, or the file changed size while it was read
};

struct FirmwareFile {
  std::vector<std::uint8_t> bytes;
  FileProblem problem = FileProblem::None;
  std::string detail;  // the system's error text or the size found, for logs and the CLI

  bool ok() const { return problem == FileProblem::None; }
};

// Reads `path` whole when it is a regular file of `minimum` to `maximum` bytes. The size
// is taken from the open file; a read that ends early or finds more than that is an
// error. Never reads more than `maximum` + 1 bytes.
FirmwareFile read_firmware_file(const std::filesystem::path& path, std::size_t minimum,
                                std::size_t maximum);

}  // namespace zv
