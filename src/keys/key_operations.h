#pragma once
// What the network-key and add-device operations work with. Operations are free functions
// taking a KeyOperations; they act on the current NIC and run on the caller's thread,
// blocking it for their waits (polling on the transport's clock).
//
// Every operation that sends holds the scan cycle (ScanHold) while it runs and gives the
// hold back on every way out. Message boxes, the wait cursor and the dialogs' progress
// lines go through the transport's user notice; message texts are the system's own
// (UTF-8), texts kept in records (names, passwords) are CP936.

#include <functional>
#include <string>

#include "discovery/discovery.h"
#include "discovery/scan_cycle.h"
#include "keys/dialog_progress.h"
#include "keys/join_request.h"
#include "session/main_page_state.h"
#include "security/random_network_key.h"

namespace zv {

// The windows that own message boxes (Notice::owner); empty: no owner window.
inline constexpr const char* kOwnerMainPage = "main page";
inline constexpr const char* kOwnerNetworkPage = "private network page";
inline constexpr const char* kOwnerPasswordDialog = "password dialog";
inline constexpr const char* kOwnerAddDialog = "add device dialog";

// What the operations ask of the main page and the program around it.
class KeyOperationsHost {
 public:
  virtual ~KeyOperationsHost() = default;
  // Writes the persistent state (device records, station table).
  virtual void save_state() = 0;
  // The main page's rescan; its message boxes are owned by `owner` ("" none).
  virtual void rescan(const std::string& owner) = 0;
  // Deletes every row of the main page's device list.
  virtual void empty_device_list() = 0;
  // An add raised or lowered addingDevice: the main page's status line shows it now
  // (the add runs for a minute with the scan cycle, which redraws it, held).
  virtual void adding_device_changed() {}
};

struct KeyOperations {
  Discovery& d;
  ScanCycle& cycle;
  MainPageState& page;
  KeysState& keys;
  DialogProgress& progress;
  KeyOperationsHost& host;
  // Where random network keys come from; empty: the system's cryptographic source.
  RandomBytesSource random;

  Transport& transport() { return d.transport; }
  UserNotice& notice() { return d.transport.notice(); }
  DiscoveryState& state() { return d.state; }
  bool is_av() const { return d.state.local_adapter_is_av != 0; }
  bool is_turbo() const { return d.state.local_adapter_is_turbo != 0; }
  LocalAdapterTechnology technology() const { return {is_av(), is_turbo()}; }
  // A notice with one button; returns the answer.
  NoticeAnswer tell(const char* text, const char* caption, NoticeIcon icon,
                    const std::string& owner = "");
};

}  // namespace zv
