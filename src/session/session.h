#pragma once
// The running system: one object of every subsystem, wired together, as both front ends
// and the integration tests use it. The front end gives the wire (capture backend), the
// clock, the notices, the periodic tick and the device list's layout; everything else is
// owned here, so a test starts from a fresh system by making a new Session.

#include <filesystem>

#include "base/clock.h"
#include "base/wall_clock.h"
#include "base/user_notice.h"
#include "discovery/discovery.h"
#include "discovery/scan_cycle.h"
#include "discovery/scan_timer.h"
#include "history/link_history.h"
#include "hpav/vendor_layer.h"
#include "session/main_page_state.h"
#include "state/device_list_seam.h"
#include "state/oui_list.h"
#include "state/preferences.h"
#include "state/state_file.h"
#include "transport/capture_backend.h"
#include "transport/diagnostic_logs.h"
#include "transport/transport.h"

namespace zv {

struct SessionSetup {
  // Where Prefs.dat and OUIList.txt are looked up (find_program_file).
  std::filesystem::path programFolder;
  // The folder of the state file and the logs; chosen by the front end.
  std::filesystem::path dataFolder;
  // The time of day the link history is stamped with; null: the system clock.
  WallClock* wallClock = nullptr;
};

class Session {
 public:
  // Loads the preferences and the OUI list; the state file is read by load_state. Every
  // reference must outlive the session.
  Session(CaptureBackend& backend, Clock& clock, UserNotice& notice, PeriodicTimer& timer,
          DeviceListSeam& deviceList, SessionSetup setup);
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  const SessionSetup setup;
  PrefsRecord prefs;
  VendorTable oui;
  Transport transport;
  VendorLayer vendor;
  DiagnosticLogs logs;
  Discovery discovery;
  ScanCycle cycle;
  StateContext stateContext;
  MainPageState page;
  SystemWallClock systemWallClock;  // when the setup gives none
  // The current NIC's station rates, one record per scan cycle.
  LinkHistory history;

  LoadOutcome load_state() { return zv::load_state(stateContext); }
  SaveResult save_state() { return zv::save_state(stateContext); }
  UserNotice& notice() { return transport.notice(); }
  // The time of day: the setup's wall clock, else the system's.
  WallClock& wall_clock() { return setup.wallClock != nullptr ? *setup.wallClock : systemWallClock; }
  DiscoveryState& records() { return discovery.state; }
  const DiscoveryState& records() const { return discovery.state; }
  StationBlock& current_block() { return discovery.current_block(); }
  const StationBlock& current_block() const;
};

}  // namespace zv
