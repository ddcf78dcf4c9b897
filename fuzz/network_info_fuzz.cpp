// NETWORK_INFO registration, short and long form: the station list of an answer is
// registered directly from a payload, or asked of the local adapter on the wire; every
// GET_VERSION that follows is answered from the input as well.
// Input: mode byte, [payload piece when direct], then answers (see FuzzWire).

#include <cstdint>

#include "discovery/av_discovery.h"
#include "fuzz_discovery.h"
#include "station_table_checks.h"

namespace {

enum Mode : std::uint8_t {
  kLongForm = 0x01,  // header version 4: the long header and the long list
  kDirect = 0x02,    // register_av_stations on a payload from the input
  kChipFive = 0x04,  // header version 5 (short form) in place of 0 when not long
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  zv::fuzz::FuzzInput input({data, size});
  const std::uint8_t mode = input.byte();
  zv::fuzz::FuzzDiscovery world(input);
  zv::Discovery& d = world.d;
  zv::NicRecord& record = world.wire.transport.nicRecords[0];
  record.localMac = zv::fuzz::kAdapterMac;
  record.present = 1;
  d.state.local_adapter_is_av = 1;
  world.vendor.header_version = (mode & kLongForm) ? 4 : (mode & kChipFive) ? 5 : 0;

  if (mode & kDirect) {
    const auto payload = input.piece();
    zv::register_av_stations(d, payload,
                             (mode & kLongForm) ? zv::NetworkInfoForm::Long : zv::NetworkInfoForm::Short);
  } else {
    zv::discover_av_stations(d, zv::fuzz::kAdapterMac.data());
  }
  zv::fuzz::check_station_table(d);
  return 0;
}
