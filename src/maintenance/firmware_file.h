#pragma once
// Reading a firmware or configuration file chosen by the user: opened read-only, read
// once and whole, before anything is sent. What the adapter gets is exactly these bytes.

#include "base/bounded_file.h"

namespace zv {

using FirmwareFile = BoundedFile;

// Reads `path` whole when it is a regular file of `minimum` to `maximum` bytes (see
// read_bounded_file).
inline FirmwareFile read_firmware_file(const std::filesystem::path& path, std::size_t minimum,
                                       std::size_t maximum) {
  return read_bounded_file(path, minimum, maximum);
}

}  // namespace zv
