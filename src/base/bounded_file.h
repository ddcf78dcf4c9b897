#pragma once
// Reading a whole file that someone named (a firmware image, a scenario): only a regular
// file, opened read-only without waiting (a FIFO or a device never hangs the reader), its
// size checked against the bounds of what such a file can be before a byte is read.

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

struct BoundedFile {
  std::vector<std::uint8_t> bytes;
  FileProblem problem = FileProblem::None;
  std::string detail;  // the system's error text or the size found, for logs and the CLI

  bool ok() const { return problem == FileProblem::None; }
};

// Reads `path` whole when it is a regular file of `minimum` to `maximum` bytes. The size
// is taken from the open file; a read that ends early or finds more than that is an
// error. Never reads more than `maximum` + 1 bytes.
BoundedFile read_bounded_file(const std::filesystem::path& path, std::size_t minimum, std::size_t maximum);

// The end of a sentence that begins with the file's name: "cannot be opened (No such
// file or directory)", "is not a regular file", "has 6 bytes; it must have 1024 to 16777216
// bytes", ...; empty for None.
std::string file_problem_text(const BoundedFile& file, std::size_t minimum, std::size_t maximum);

}  // namespace zv
