/*
 * Returns the linked libpcap's own version text, or empty when it gives none.
 */
#include "transport/capture_library.h"

#include <pcap/pcap.h>

namespace zv {

std::string capture_library_version() {
  const char* text = pcap_lib_version();
  return text != nullptr ? text : "";
}

}  // namespace zv
