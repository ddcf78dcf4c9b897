#pragma once
// The wire of a program on real interfaces: libpcap directly when the process may open
// packet sockets itself (root, or a build-tree program a developer gave CAP_NET_RAW),
// otherwise the wire helper zv350-wire, which holds the capability in its stead.

#include <filesystem>
#include <memory>
#include <vector>

#include "transport/capture_backend.h"

namespace zv {

// Where the helper of a program in `programFolder` is looked for, in order: beside the
// program, in the build tree's helper folder beside the program's, in the lib/zv350
// folder of the tree the program is installed in, and in the installed one.
std::vector<std::filesystem::path> helper_candidates(const std::filesystem::path& programFolder);

// The backend chosen for this process (made when first asked for; the helper itself
// starts when the backend is first used).
class SystemWire {
 public:
  explicit SystemWire(std::filesystem::path programFolder) : programFolder_(std::move(programFolder)) {}
  CaptureBackend& backend();
  // True when the helper is in use.
  bool through_helper();

 private:
  std::filesystem::path programFolder_;
  std::unique_ptr<CaptureBackend> backend_;
  bool helper_ = false;
};

}  // namespace zv
