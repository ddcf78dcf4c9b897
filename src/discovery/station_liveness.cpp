/*
 * Decides whether a station entry counts as alive: AV kinds must answer GET_VERSION, and older
 * kinds pass on inUse alone.
 */
#include "discovery/station_liveness.h"

#include "discovery/vendor_request.h"
#include "hpav/vendor_layer.h"

namespace zv {
bool station_answers_version(Discovery& d, const MacAddress& station) {
  // A request that could not be sent counts as no answer, with no wait.
  if (send_vendor_request(d, station.data(), mmtype::GET_VERSION) == 0) return false;
  // The wait takes answers only from the station the request went to.
  VendorResult result;
  return d.vendor.wait_confirmation(mmtype::GET_VERSION, result);
}

bool station_alive(Discovery& d, const StationEntry& entry) {
  if (entry.inUse == 0) return false;
  if (d.current_nic().adapterKind < kAdapterAvFirstFamily) return true;
  return station_answers_version(d, entry.mac);
}

bool station_listed(Discovery& d, const StationEntry& entry) {
  const MacAddress mac = entry.mac;
  // These checks come first, so the zero MAC and the local adapter are never sent GET_VERSION.
  if (entry.inUse == 0 || is_zero_mac(mac.data()) || mac == MacAddress(d.current_nic().localMac)) return false;
  return station_alive(d, entry);
}

}  // namespace zv
