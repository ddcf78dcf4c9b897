/*
 * CliContext builds what subcommands need lazily and in a fixed order: the wire (a loaded scenario
 * or the system wire), the data folder, the instance lock, then a Session with a CliPageView and
 * MainPageCore over it. backend() and clock() choose the simulated pieces only once
 * make_environment has set simulated_, which is why open_session calls it before constructing the
 * Session. start_page runs the page's first scan, run_cycles then drives the ManualTimer on the
 * clock's deadlines, and save and tell_missing_capture report on standard error. run_cycles and
 * save use session_ and page_ unchecked, so they need a successful open_session or start_page
 * first.
 */
#include "cli_context.h"

#include <algorithm>

#include "base/printable_text.h"
#include "history/time_text.h"
#include "language/marked_text.h"
#include "records/device_records.h"
#include "records/fixed_text.h"
#include "session/capture_permission.h"
#include "session/program_files.h"
#include "state/data_folder.h"
#include "state/state_file.h"

namespace zv {

namespace {

// The time of day of a simulated run: it follows the virtual clock from its start (now or
// --simulated-since) but never runs ahead of the real time, so nothing is ever stamped in
// the future even when simulated cycles run faster than the wall.
class SimulatedWallClock final : public WallClock {
 public:
  SimulatedWallClock(Clock& clock, std::int64_t startMs) : following_(clock, startMs) {}
  // Taking the smaller time clamps the simulated day to the real one: if the virtual clock has
  // raced ahead of the wall, the system time wins.
  std::int64_t now_ms() override { return std::min(following_.now_ms(), system_.now_ms()); }

 private:
  FollowingWallClock following_;
  SystemWallClock system_;
};

// Each fault becomes the parenthesized clause of tell_unreadable_state; None gives an empty
// clause.
const char* state_fault_text(StateFileFault fault) {
  switch (fault) {
    case StateFileFault::None: return "";
    case StateFileFault::ShortRead: return "it ends too early";
    case StateFileFault::OldVersion: return "its version is older than 306";
    case StateFileFault::NegativeCurrentNic: return "its current NIC is negative";
    case StateFileFault::BadDeviceCount: return "its device count is outside 1..32";
  }
  return "";
}

}  // namespace

void tell_unreadable_state(const std::filesystem::path& file, const char* why,
                           const std::filesystem::path& keptAs) {
  // An empty keptAs means the unreadable file could not be moved aside.
  if (keptAs.empty())
    std::fprintf(stderr, "zv350ctl: the state file %s cannot be read (%s) and could not be moved aside\n",
                 file.c_str(), why);
  else
    std::fprintf(stderr,
                 "zv350ctl: the state file %s cannot be read (%s); it was kept as %s and the program goes on "
                 "with empty tables\n",
                 file.c_str(), why, keptAs.c_str());
}

std::string CliContext::global_options_problem() const {
  if (options.simulate && options.scenario.empty())
    return "--simulate needs a scenario: a file, or a name such as av-home";
  if (!options.simulate && !options.simulatedSince.empty()) return "--simulated-since needs --simulate";
  return "";
}

bool CliContext::make_environment() {
  // Nothing to do for the real wire or when a scenario is already loaded, so repeated calls load
  // it once.
  if (!options.simulate || simulated_) return true;
  const std::int64_t now = SystemWallClock().now_ms();
  simulatedStartMs_ = now;
  if (!options.simulatedSince.empty()) {
    const auto since = parse_time_text(options.simulatedSince, now);
    if (!since) {
      std::fprintf(stderr, "zv350ctl: --simulated-since: not a time: %s\n",
                   escape_for_terminal(options.simulatedSince).c_str());
      exitCode = kExitUsage;
      return false;
    }
    // parse_time_text reads the text relative to now, and the min clamps a future
    // --simulated-since to now, keeping simulated stamps out of the future.
    simulatedStartMs_ = std::min(*since, now);
  }
  if (const std::string missing = scenario_not_found_text(program_folder(), options.scenario); !missing.empty()) {
    std::fprintf(stderr, "zv350ctl: %s\n", escape_for_terminal(missing).c_str());
    exitCode = kExitUsage;
    return false;
  }
  const std::filesystem::path file = find_scenario_file(program_folder(), options.scenario);
  // Any exception from loading the scenario is reported as bad usage, exit status 2, rather than
  // escaping the command.
  try {
    simulated_ = std::make_unique<sim::SimulatedEnvironment>(sim::load_scenario_file(file.string()));
  } catch (const std::exception& e) {
    std::fprintf(stderr, "zv350ctl: %s\n", escape_for_terminal(e.what()).c_str());
    exitCode = kExitUsage;
    return false;
  }
  return true;
}

WallClock& CliContext::wall_clock() {
  if (!simulated_) return systemWall_;
  // Made on first use from the simulated clock and start time, then kept, so every caller shares
  // the same wall clock.
  if (!simulatedWall_) simulatedWall_ = std::make_unique<SimulatedWallClock>(simulated_->clock, simulatedStartMs_);
  return *simulatedWall_;
}

std::filesystem::path CliContext::data_folder() {
  // Cached only once non-empty; a failure leaves it empty, so a later call tries again and tells
  // the failure again.
  if (dataFolder_.empty())
    dataFolder_ = data_folder_for(options.data, options.simulate, notice_, "zv350ctl");
  if (dataFolder_.empty()) {
    std::fprintf(stderr, "zv350ctl: the data folder cannot be made\n");
    exitCode = kExitUsage;
  }
  return dataFolder_;
}

Session* CliContext::open_session() {
  if (session_) return session_.get();
  if (!make_environment()) return nullptr;
  const std::filesystem::path folder = data_folder();
  if (folder.empty()) return nullptr;
  std::string why;
  switch (lock_.acquire(instance_lock_path(folder), &why)) {
    case LockResult::Acquired: break;
    case LockResult::HeldByAnother:
      // A lock held by another instance is told through the notice with a translated caption,
      // while a failed lock call prints the system's reason directly.
      notice_.show({already_running_text(), N_("注意!"), NoticeIcon::Error, NoticeButtons::Ok, ""});
      exitCode = kExitFailed;
      return nullptr;
    case LockResult::Failed:
      std::fprintf(stderr, "zv350ctl: the instance lock cannot be taken: %s\n", why.c_str());
      exitCode = kExitFailed;
      return nullptr;
  }
  session_ = std::make_unique<Session>(backend(), clock(), notice(), timer_, layout_,
                                       SessionSetup{program_folder(), folder, &wall_clock()});
  // Internal traces only when asked for, and never on standard output (the result's).
  session_->discovery.trace = options.verbose ? stderr : nullptr;
  view_ = std::make_unique<CliPageView>();
  // The page holds the session and view, so both are made before it; load_state then runs with the
  // page already in place.
  page_ = std::make_unique<MainPageCore>(*session_, *view_);
  const LoadOutcome loaded = session_->load_state();
  if (loaded.result == LoadResult::KeptAside)
    tell_unreadable_state(session_->stateContext.stateFile, state_fault_text(loaded.fault), loaded.keptAsidePath);
  return session_.get();
}

Session* CliContext::start_page(int nic) {
  Session* session = open_session();
  if (session == nullptr) return nullptr;
  Transport& t = session->transport;
  if (nic >= 0) {
    // The NICs are opened only to count them and closed again, so a NIC number out of range is
    // refused before the page's first scan runs.
    t.open_all_nics();
    const int count = t.nicCount;
    t.close_all_nics();
    if (nic >= count) {
      if (count == 0)
        std::fprintf(stderr, "zv350ctl: there is no NIC %d: no Ethernet interface was found\n", nic);
      else
        std::fprintf(stderr, "zv350ctl: there is no NIC %d: the NICs are 0..%d (zv350ctl nics lists them)\n", nic,
                     count - 1);
      exitCode = kExitUsage;
      return nullptr;
    }
  }
  // The page starts as the window does; the chosen NIC is taken once it is known to have
  // an adapter, so a NIC without one never becomes current.
  view_->selectedNic = -1;
  // Remembers the NIC the first scan runs on, so a change of current NIC during start or selection
  // can be detected below.
  const int scannedOn = t.currentNic;
  page_->start();
  if (nic >= 0) {
    // nic is below nicCount here; a NIC without a local adapter stops the timer and closes every
    // NIC so the refused run leaves nothing going.
    if (t.nicRecords[static_cast<std::size_t>(nic)].present == 0) {
      session->cycle.stop_scan_timer();
      t.close_all_nics();
      std::fprintf(stderr, "zv350ctl: NIC %d has no local powerline adapter; the current NIC stays %d\n", nic,
                   t.currentNic);
      exitCode = kExitFailed;
      return nullptr;
    }
    view_->selectedNic = nic;
    page_->select_local_adapter();
  }
  if (t.currentNic != scannedOn && t.current_nic_record().present != 0) page_->rescan("");
  return session;
}

long CliContext::run_cycles(int cycles) {
  ScanCycle& cycle = session_->cycle;
  // The loop ends at whichever comes first: the target count of full scans, the tick limit, or the
  // timer stopping.
  const int target = page_->full_scans() + cycles;
  const std::int32_t unit = cycle.timerUnit;
  // A cycle without adapter lasts 7 units, one from phase 0 at most 2 × unit + 4 ticks.
  const long tickLimit = static_cast<long>(cycles) * (7L * unit + 8);
  Clock& c = clock();
  std::uint64_t nextTick = c.now_us();
  long ticks = 0;
  for (; page_->full_scans() < target && ticks < tickLimit && timer_.running(); ++ticks) {
    // Deadlines advance from the first tick rather than from each wake-up, so late wake-ups do not
    // drift the schedule; period_ms is read anew on every tick.
    nextTick += static_cast<std::uint64_t>(cycle.period_ms()) * 1000;
    while (const std::uint64_t step = c.left_until(nextTick, 1000)) c.sleep_us(step);
    timer_.tick();
  }
  return ticks;
}

bool CliContext::save() {
  // Any save result other than Failed counts as saved.
  if (session_->save_state() != SaveResult::Failed) return true;
  std::fprintf(stderr, "zv350ctl: the state could not be saved in %s\n", dataFolder_.c_str());
  return false;
}

void CliContext::tell_missing_capture() {
  // Skipped before a session exists and on simulated adapters.
  if (!session_ || simulated()) return;
  const std::string text = access_denied_text(session_->transport);
  if (!text.empty()) std::fprintf(stderr, "zv350ctl: %s\n", text.c_str());
}

}  // namespace zv
