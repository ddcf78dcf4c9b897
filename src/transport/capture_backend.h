#pragma once
// The wire seam: list interfaces, open one with the management filter, send a frame,
// take one waiting frame without blocking, and wait until a frame may be waiting.
// Implementations: libpcap (pcap_backend.h), the privileged wire helper zv350-wire
// (helper_backend.h) and in memory (memory_backend.h).

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "base/mac.h"

namespace zv {

struct InterfaceInfo {
  std::string name;
  std::string description;
};

// Why an interface could not be opened; kept so the user can be told exactly that. The
// Helper* reasons are the wire helper's: it is not installed, the user may not run it
// (not in its group, or joined but not logged in again since), it lacks its capability,
// or it broke off.
enum class OpenFailure {
  None,
  NotListed,
  NoPermission,
  NoSuchDevice,
  FilterRejected,
  Other,
  HelperMissing,
  HelperNotInGroup,
  HelperNeedsNewLogin,
  HelperWithoutCapability,
  HelperFailed,
  InterfaceDown,
};

const char* open_failure_text(OpenFailure failure);

// Whether an interface carries frames now. Anything but Up, for an open handle, is for
// good: the handle sends and delivers nothing more, and the interface is opened anew once
// it is back (Transport::watch_links).
enum class LinkState : std::uint8_t {
  Up,
  Down,    // taken down
  Gone,    // removed (or not there at all)
  Failed,  // the way to it broke: its socket failed, or the wire helper ended
};

const char* link_state_text(LinkState state);

class CaptureHandle {
 public:
  virtual ~CaptureHandle() = default;
  // true when the library accepted the whole frame.
  virtual bool send(std::span<const std::uint8_t> frame) = 0;
  // One waiting frame into `frame` (resized to its length): 1 delivered, 0 nothing
  // waiting, -1 the library reported an error (or the interface is lost). Never blocks.
  virtual int receive(std::vector<std::uint8_t>& frame) = 0;
  // Up while the interface the handle was opened on carries frames; otherwise why not.
  virtual LinkState link_state() { return LinkState::Up; }
};

class CaptureBackend {
 public:
  virtual ~CaptureBackend() = default;
  // The interfaces to manage, in the library's order; false when listing failed.
  virtual bool list_interfaces(std::vector<InterfaceInfo>& out) = 0;
  // The interface's current hardware address; false when it cannot be read.
  virtual bool read_address(const std::string& name, MacAddress& mac) = 0;
  // Opens `name` for raw frames with the management filter installed; null and a
  // reason on failure.
  virtual std::unique_ptr<CaptureHandle> open(const std::string& name, OpenFailure& why,
                                              std::string& detail) = 0;
  // Returns when a frame may be waiting on one of `handles` (or one of them was lost) or
  // after `timeout_us`, whichever comes first.
  virtual void wait_readable(std::span<CaptureHandle* const> handles,
                             std::uint64_t timeout_us) = 0;
  // Whether interface `name` is there and up now (Up, Down or Gone), as any process may
  // ask the system: how the return of a lost interface is noticed.
  virtual LinkState interface_state(const std::string& name);
  // Whether a frame goes out only with the interface's own address as its source (the
  // wire helper's rule); a road that would send in another station's name sends from
  // the interface's address instead.
  virtual bool sends_only_own_source() const { return false; }
};

}  // namespace zv
