/*
 * Chooses the capture backend on first request and keeps it for the life of the object: libpcap
 * when direct capture is possible, else the helper, which is given an ordered list of candidate
 * paths.
 */
#include "session/system_wire.h"

#include "transport/helper_backend.h"
#include "transport/pcap_backend.h"
#include "transport/raw_capability.h"

namespace zv {

std::vector<std::filesystem::path> helper_candidates(const std::filesystem::path& programFolder) {
  std::vector<std::filesystem::path> candidates;
  if (!programFolder.empty()) {
    candidates.push_back(programFolder / "zv350-wire");
    // This is the build-tree layout, where the helper is built in a sibling zv350-wire folder.
    candidates.push_back(programFolder.parent_path() / "zv350-wire" / "zv350-wire");
    candidates.push_back(programFolder.parent_path() / "lib" / "zv350" / "zv350-wire");
  }
  candidates.push_back(ZV_INSTALLED_HELPER);
  return candidates;
}

CaptureBackend& SystemWire::backend() {
  if (!backend_) {
    helper_ = !can_capture_directly();
    if (helper_)
      backend_ = std::make_unique<HelperBackend>(helper_candidates(programFolder_));
    else
      backend_ = std::make_unique<PcapBackend>();
  }
  return *backend_;
}

bool SystemWire::through_helper() {
  // Called for its side effect: helper_ is only decided when the backend is first made.
  backend();
  return helper_;
}

}  // namespace zv
