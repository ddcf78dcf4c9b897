#include "session/capture_permission.h"

#include "transport/transport.h"

namespace zv {

bool capture_denied_everywhere(const Transport& transport) {
  if (transport.nicCount <= 0) return false;
  for (int n = 0; n < transport.nicCount && n < kMaxNics; ++n) {
    const CaptureSlot& slot = transport.captureSlots[static_cast<std::size_t>(n)];
    if (slot.handle || slot.openFailure != OpenFailure::NoPermission) return false;
  }
  return true;
}

std::string grant_capture_command(const std::filesystem::path& program) {
  return "sudo setcap cap_net_raw+ep " + program.string();
}

std::string missing_capture_text(const std::filesystem::path& program) {
  return program.filename().string() +
         ": no network card can be opened: capturing raw Ethernet frames needs the capability "
         "CAP_NET_RAW, which this program lacks. Grant it once with: " +
         grant_capture_command(program);
}

}  // namespace zv
