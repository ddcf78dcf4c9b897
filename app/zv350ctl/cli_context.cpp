#include "cli_context.h"


#include "base/printable_text.h"
#include "history/time_text.h"
#include "records/device_records.h"
#include "records/fixed_text.h"
#include "session/capture_permission.h"
#include "session/program_files.h"
#include "state/data_folder.h"

namespace zv {

void CliPageView::update_device_list() {
  StationBlock& block = s_.current_block();
  if (block.localPresent == 0) return;
  const std::int64_t now = s_.wall_clock().now_ms() / 1000;
  for (const StationEntry& entry : block.stations) {
    const MacAddress mac = entry.mac;
    if (entry.inUse == 0 || is_zero_mac(mac.data())) continue;
    const int record = find_device_by_mac(s_.records(), mac.data());
    if (record == 0) continue;
    note_device_seen(s_.records().deviceRecords[static_cast<std::size_t>(record - 1)],
                     fixed_text(block.networkName), now);
  }
}

bool CliContext::make_environment() {
  if (options.scenario.empty() || simulated_) return true;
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
    simulatedStartMs_ = *since;
  }
  try {
    simulated_ = std::make_unique<sim::SimulatedEnvironment>(sim::load_scenario_file(find_scenario_file(program_folder(), options.scenario).string()));
  } catch (const std::exception& e) {
    std::fprintf(stderr, "zv350ctl: %s\n", e.what());
    exitCode = kExitUsage;
    return false;
  }
  return true;
}

WallClock& CliContext::wall_clock() {
  if (!simulated_) return systemWall_;
  if (!simulatedWall_) simulatedWall_ = std::make_unique<FollowingWallClock>(simulated_->clock, simulatedStartMs_);
  return *simulatedWall_;
}

std::filesystem::path CliContext::data_folder() {
  if (dataFolder_.empty())
    dataFolder_ = data_folder_for(options.data, !options.scenario.empty(), notice_, "zv350ctl");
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
      notice_.show({already_running_text(), "注意!", NoticeIcon::Error, NoticeButtons::Ok, ""});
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
  view_ = std::make_unique<CliPageView>(*session_);
  page_ = std::make_unique<MainPageCore>(*session_, *view_);
  session_->load_state();
  return session_.get();
}

long CliContext::run_cycles(int cycles) {
  ScanCycle& cycle = session_->cycle;
  const int target = page_->full_scans() + cycles;
  const std::int32_t unit = cycle.timerUnit;
  // A cycle without adapter lasts 7 units, one from phase 0 at most 2 × unit + 4 ticks.
  const long tickLimit = static_cast<long>(cycles) * (7L * unit + 8);
  Clock& c = clock();
  std::uint64_t nextTick = c.now_us();
  long ticks = 0;
  for (; page_->full_scans() < target && ticks < tickLimit && timer_.running(); ++ticks) {
    nextTick += static_cast<std::uint64_t>(cycle.period_ms()) * 1000;
    while (const std::uint64_t step = c.left_until(nextTick, 1000)) c.sleep_us(step);
    timer_.tick();
  }
  return ticks;
}

bool CliContext::save() {
  if (session_->save_state() != SaveResult::Failed) return true;
  std::fprintf(stderr, "zv350ctl: the state could not be saved in %s\n", dataFolder_.c_str());
  return false;
}

void CliContext::tell_missing_capture() {
  if (session_ && !simulated() && capture_denied_everywhere(session_->transport))
    std::fprintf(stderr, "%s\n", missing_capture_text(program_folder() / "zv350ctl").c_str());
}

}  // namespace zv
