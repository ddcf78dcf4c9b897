/*
 * Turns OpenFailure and LinkState values into short English texts for messages. It also provides
 * the base CaptureBackend's interface_state, which asks the system through
 * wire::read_interface_state.
 */
#include "transport/capture_backend.h"

#include "wire/interface_list.h"

namespace zv {

// Every enumerator has its own case. The trailing return covers a value outside the enum, with the
// same text as Other.
const char* open_failure_text(OpenFailure failure) {
  switch (failure) {
    case OpenFailure::None:
      return "open";
    case OpenFailure::NotListed:
      return "not listed";
    case OpenFailure::NoPermission:
      return "no permission to capture raw frames (CAP_NET_RAW missing)";
    case OpenFailure::NoSuchDevice:
      return "no such device";
    case OpenFailure::FilterRejected:
      return "the management filter could not be installed";
    case OpenFailure::Other:
      return "could not be opened";
    case OpenFailure::HelperMissing:
      return "the wire helper zv350-wire is not installed";
    case OpenFailure::HelperNotInGroup:
      return "not a member of the group zv350, which may run the wire helper";
    case OpenFailure::HelperNeedsNewLogin:
      return "joined the group zv350, but this login session predates it";
    case OpenFailure::HelperWithoutCapability:
      return "the wire helper lacks its capability CAP_NET_RAW";
    case OpenFailure::HelperFailed:
      return "the wire helper broke off";
    case OpenFailure::InterfaceDown:
      return "the interface is down";
  }
  return "could not be opened";
}

// A value outside the enum reads as "failed".
const char* link_state_text(LinkState state) {
  switch (state) {
    case LinkState::Up:
      return "up";
    case LinkState::Down:
      return "down";
    case LinkState::Gone:
      return "gone";
    case LinkState::Failed:
      return "failed";
  }
  return "failed";
}

// No handle is needed here. Absent maps to Gone, and so does a value outside the wire enum.
LinkState CaptureBackend::interface_state(const std::string& name) {
  switch (wire::read_interface_state(name)) {
    case wire::InterfaceState::Up:
      return LinkState::Up;
    case wire::InterfaceState::Down:
      return LinkState::Down;
    case wire::InterfaceState::Absent:
      break;
  }
  return LinkState::Gone;
}

}  // namespace zv
