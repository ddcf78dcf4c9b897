#pragma once
// What every subcommand shares: the global options, the wire (real or simulated), the
// notices on standard error, the data folder, and a Session with the main page's logic
// and the single-instance lock, made when a subcommand asks for one.

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "base/clock.h"
#include "base/wall_clock.h"
#include "cli_notice.h"
#include "discovery/scan_timer.h"
#include "session/instance_lock.h"
#include "session/main_page_core.h"
#include "session/session.h"
#include "sim/simulated_environment.h"
#include "state/device_list_seam.h"
#include "session/program_files.h"
#include "session/system_wire.h"

namespace zv {

// Exit statuses of every subcommand.
inline constexpr int kExitOk = 0;
inline constexpr int kExitFailed = 1;  // the operation failed or was refused
inline constexpr int kExitUsage = 2;   // bad usage or input

// Says on standard error that the state file `file` could not be read (`why`) and where
// the unreadable copy went (`keptAs`, empty when it could not be moved): the one sentence
// of every command that meets such a file.
void tell_unreadable_state(const std::filesystem::path& file, const char* why,
                           const std::filesystem::path& keptAs);

struct GlobalOptions {
  bool simulate = false;  // --simulate was given (an empty SCENARIO is refused, never the real wire)
  std::string scenario;  // --simulate: run on the simulated adapters of this file
  std::string data;      // --data: the state's folder
  bool json = false;     // one JSON document on standard output
  bool yes = false;      // answers the questions asked before irreversible steps
  bool verbose = false;  // internal traces on standard error
  // --simulated-since: the time of day a simulated run starts at (default now), so that a
  // counted monitor run can fill a link history that ends about now
  std::string simulatedSince;
  // --lang: chosen before the options are parsed (language_for_program); kept for the check
  std::string language;
};

// The command-line page: nothing to draw; the commands read the core's rows when they print.
class CliPageView final : public MainPageView {
 public:
  void show_device_rows() override {}
  void show_texts(const MainPageTexts&) override {}
  void fill_local_list() override {}
  void clear_local_list() override {}
  int selected_local_nic() const override { return selectedNic; }
  void end_add_dialog() override {}
  void advance_add_progress() override {}
  void enable_upgrade_button(bool) override {}
  void enable_reset_button(bool) override {}

  int selectedNic = -1;  // the NIC a command chose; -1: the first with an adapter
};

class CliContext {
 public:
  GlobalOptions options;
  int exitCode = kExitOk;

  // The wire of the options: the scenario's simulated network, or libpcap. False (told
  // on standard error, exit status 2) when the scenario or --simulated-since cannot be read.
  bool make_environment();
  // Checks the global options once they are parsed: an empty --simulate or a
  // --simulated-since without it is refused. The refusal's sentence; empty when fine.
  std::string global_options_problem() const;
  CaptureBackend& backend() {
    if (simulated_) return simulated_->backend;
    return wire_.backend();
  }
  Clock& clock() {
    if (simulated_) return simulated_->clock;
    return realClock_;
  }
  CliNotice& notice() {
    notice_.assumeYes = options.yes;
    return notice_;
  }
  bool simulated() const { return simulated_ != nullptr; }
  // The time of day: on simulated adapters it starts now (or at --simulated-since) and moves
  // with the virtual clock, so the link history of a simulated run is stamped in its own time.
  WallClock& wall_clock();

  // The data folder of the options (made when missing); empty, told, exit status 2 when
  // it cannot be had.
  std::filesystem::path data_folder();

  // A session on the environment with the single-instance lock held and the saved state
  // loaded, ready for the main page's start. Null (told, exit status set) when the
  // environment, the folder or the lock cannot be had. A state file that cannot be read is
  // told (tell_unreadable_state) as the window keeps it aside.
  Session* open_session();
  // open_session, then the main page's first scan with NIC `nic` chosen (-1: the first
  // with an adapter). Null, exit status set, told, nothing chosen: `nic` beyond the NICs
  // there are (2), or no local adapter on NIC `nic` (1). When the first scan ran on another
  // NIC than the one that became current, the page rescans, so the current NIC's network
  // is known before the cycle (else the cycle's first full scan clears what it found).
  Session* start_page(int nic);
  MainPageCore& page() { return *page_; }
  Session* session() { return session_.get(); }
  CliPageView& view() { return *view_; }
  ManualTimer& timer() { return timer_; }

  // Ticks the scan cycle on the period's deadlines until `cycles` more full scans have
  // refreshed the page (bounded by the ticks such cycles take). Returns the ticks run.
  long run_cycles(int cycles);
  // Saves the state; a failure is told on standard error. False when it failed.
  bool save();
  // When the session's wire could open no NIC for a reason the user can fix (the wire
  // helper's group, the helper missing or without its capability), says so on standard
  // error with the command that fixes it.
  void tell_missing_capture();

 private:
  RealClock realClock_;
  SystemWallClock systemWall_;
  std::unique_ptr<WallClock> simulatedWall_;
  std::int64_t simulatedStartMs_ = 0;
  SystemWire wire_{program_folder()};
  std::unique_ptr<sim::SimulatedEnvironment> simulated_;
  CliNotice notice_;
  ManualTimer timer_;
  StoredListLayout layout_;
  InstanceLock lock_;
  std::filesystem::path dataFolder_;
  std::unique_ptr<Session> session_;
  std::unique_ptr<CliPageView> view_;
  std::unique_ptr<MainPageCore> page_;
};

}  // namespace zv
