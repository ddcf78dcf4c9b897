/*
 * Drives the main page for both front ends. MainPageCore installs itself as the discovery's main
 * page so that scans call back into it, owns the device rows and sends everything to draw through
 * MainPageView. A refresh asked for during a scan or during another refresh is kept in
 * deferredPhase_ and runs afterwards. Each refresh probes the stations, turns new stations into
 * device records, finishes or times out a pending add, and on a NIC table change refills the local
 * list, reselects the current NIC and clears the station table.
 */
#include "session/main_page_core.h"

#include <cstdio>
#include <exception>

#include "base/filled_pattern.h"
#include "discovery/scan_cycle.h"
#include "discovery/scan_stations.h"
#include "records/device_records.h"
#include "records/fixed_text.h"
#include "security/key_derivation.h"
#include "session/session.h"
#include "state/cp936_text.h"
#include "state/known_devices.h"

namespace zv {
namespace {

constexpr const char* kStatusAdding = N_("正在添加设备，请耐心等待...");
constexpr const char* kStatusScanning = N_(" 正在扫描，请稍候...");

bool nic_has_adapter(const NicRecord& record) {
  return record.present != 0 && !is_zero_mac(record.localMac.data());
}

}  // namespace

MainPageTexts main_page_texts(const Session& session, int phase) {
  const DiscoveryState& s = session.records();
  const Transport& t = session.transport;
  const StationBlock& block = session.current_block();
  MainPageTexts texts;
  // Status priority: a pending add beats scanning, any phase below 3 shows scanning, and otherwise
  // the auto-scan state shows; phase 5 with no add shows the auto-scan text.
  if (s.addingDevice != 0)
    texts.status = translate(kStatusAdding);
  else if (phase < 3)
    texts.status = translate(kStatusScanning);
  else
    texts.status = translate(session.prefs.autoScan != 0 ? kStatusAutoScanOn : kStatusAutoScanOff);
  texts.deviceCount = fill_pattern(translate("%d 台电力线以太网适配器:"), block.stationCount);
  const int nic = t.currentNic;
  // A currentNic of -1 or out of range counts as no adapter.
  const bool adapter = nic >= 0 && nic < kMaxNics && t.nicRecords[static_cast<std::size_t>(nic)].present != 0;
  if (adapter) {
    texts.connection = fill_pattern(translate("连接到 %s"),
                                    translate(adapter_kind_name(t.nicRecords[static_cast<std::size_t>(nic)].adapterKind)));
    // The network counts as public when the block's network name equals the default network
    // password for the local adapter's family.
    const bool isPublic =
        fixed_text(block.networkName) == default_network_password(s.local_adapter_is_av != 0);
    texts.networkType = fill_pattern(translate("网络类型: %s"), translate(isPublic ? N_("公共网络") : N_("私有网络")));
  } else {
    // No adapter, no network: its type is not known.
    texts.connection = translate(kNoAdapterText);
    texts.noAdapter = true;
  }
  return texts;
}

MainPageCore::MainPageCore(Session& session, MainPageView& view)
    : s_(session),
      view_(view),
      rows_(session.discovery, [&session] { return session.wall_clock().now_ms() / 1000; },
            session.prefs.showRateColumn != 0) {
  s_.discovery.mainPage = this;
}

MainPageCore::~MainPageCore() {
  // Cleared only if still pointing here, so a page installed later is kept.
  if (s_.discovery.mainPage == this) s_.discovery.mainPage = nullptr;
}

void MainPageCore::start() {
  begin_scan();
  s_.cycle.suspend_auto_scan(s_.prefs.autoScan);
  select_local_adapter();
  refresh_main_page(5);
}

void MainPageCore::activate() {
  update_status_texts(3);
  s_.cycle.restart_scan_timer();
  MainPageState& page = s_.page;
  // The first activation only notes that an adapter was present. A later one, with auto-scan on
  // and the private network page allowing it, rescans instead.
  if (s_.prefs.autoScan != 0 && page.adapterSeenAtActivation != 0 && page.activationRescanAllowed != 0) {
    rescan("");
    return;
  }
  for (int n = 0; n < s_.transport.nicCount && n < kMaxNics; ++n)
    if (s_.transport.nicRecords[static_cast<std::size_t>(n)].present != 0) page.adapterSeenAtActivation = 1;
}

void MainPageCore::deactivate() { s_.save_state(); }

int MainPageCore::begin_scan() {
  clear_station_table(s_.discovery);
  // != 0 turns start_scan's result into 0 or 1. A refresh deferred during the scan runs right
  // after it.
  const int found = s_.cycle.start_scan(static_cast<std::uint16_t>(timer_unit(s_.prefs)), kMainPageScanRetries,
                                        s_.prefs.autoScan) != 0;
  if (deferredPhase_ >= 0) {
    const int phase = deferredPhase_;
    deferredPhase_ = -1;
    refresh_main_page(phase);
  }
  return found;
}

int MainPageCore::rescan(const std::string& owner) {
  s_.cycle.refreshRequested = 1;
  s_.page.rescanPendingSinceStart = 0;
  try {
    const int found = begin_scan();
    if (found == 0 && s_.page.suppressNoAdapterMessage == 0) {
      s_.notice().show({kNoAdapterRescanText, kNoAdapterText, NoticeIcon::Error, NoticeButtons::Ok, owner});
      s_.transport.close_all_nics();
    }
    view_.show_texts(main_page_texts(s_, lastPhase_));
    view_.clear_local_list();
    if (found != 0) view_.fill_local_list();
    clear_station_table(s_.discovery);
    return found;
  } catch (const std::exception&) {
    s_.notice().show({N_("发生未知错误！"), N_("错误"), NoticeIcon::None, NoticeButtons::Ok, ""});
    return 0;
  }
}

void MainPageCore::select_local_adapter() {
  Transport& t = s_.transport;
  const int chosen = view_.selected_local_nic();
  int row = 0;
  for (int n = 0; n < t.nicCount && n < kMaxNics; ++n) {
    const NicRecord& record = t.nicRecords[static_cast<std::size_t>(n)];
    if (record.present == 0) continue;
    // With no selected row, the first present NIC is taken. row counts only NICs with an adapter,
    // as the local list does. Example: NIC 0 present with a zero MAC, NIC 1 with an adapter, NIC 2
    // chosen: selectedLocalItem becomes 1.
    if (chosen < 0 || chosen == n) {
      t.currentNic = n;
      s_.page.selectedLocalItem = row;
      s_.records().local_adapter_is_turbo =
          s_.records().stationBlocks[static_cast<std::size_t>(n)].localKind == kAdapterTurbo;
      break;
    }
    if (nic_has_adapter(record)) ++row;
  }
  view_.show_texts(main_page_texts(s_, lastPhase_));
}

void MainPageCore::update_status_texts(int phase) {
  lastPhase_ = phase;
  view_.show_texts(main_page_texts(s_, phase));
}

void MainPageCore::enable_upgrade_button() { view_.enable_upgrade_button(true); }
void MainPageCore::enable_reset_button() { view_.enable_reset_button(true); }

void MainPageCore::station_table_cleared() {
  s_.save_state();
  clear_device_rows();
}

void MainPageCore::update_device_rows() {
  rows_.update();
  view_.show_device_rows();
}

void MainPageCore::reread_device_records() {
  rows_.reread_records();
  view_.show_device_rows();
}

void MainPageCore::clear_device_rows() {
  rows_.clear();
  view_.show_device_rows();
}

void MainPageCore::remove_device_row(const MacAddress& mac) {
  rows_.remove(mac);
  view_.show_device_rows();
}

void MainPageCore::refresh_main_page(int phase) {
  // Only the last deferred phase is kept: phases 5 and then 7 asked during a scan run just 7.
  if (refreshing_ || s_.discovery.scanDepth > 0) {
    deferredPhase_ = phase;
    return;
  }
  refreshing_ = true;
  deferredPhase_ = -1;
  try {
    run_refresh(phase);
  } catch (...) {
    // Reset before rethrowing; otherwise every later refresh would stay deferred.
    refreshing_ = false;
    throw;
  }
  refreshing_ = false;
  ++refreshes_;
  if (phase == kPhaseFullScan) {
    ++fullScans_;
    s_.history.record_cycle(s_.current_block());
  }
  if (deferredPhase_ >= 0 && s_.discovery.scanDepth == 0) {
    const int again = deferredPhase_;
    deferredPhase_ = -1;
    // The replay recurses, so it is deferred again if a scan has started meanwhile.
    refresh_main_page(again);
  }
}

void MainPageCore::run_refresh(int phase) {
  DiscoveryState& s = s_.records();
  MainPageState& page = s_.page;
  // The stations are asked once per refresh; the second update below only takes in the
  // records made meanwhile.
  rows_.refresh();
  view_.show_device_rows();
  update_status_texts(phase);
  bool changed = take_over_stations();
  // note_nic_changes is called first so that || cannot skip it; every NIC's snapshot is updated on
  // each refresh.
  changed = note_nic_changes() || changed;
  if (changed) {
    const NicRecord& current = s_.transport.current_nic_record();
    // The message appears only when the current NIC has lost its adapter. It also cancels a
    // pending add and closes its dialog.
    if (current.present == 0 && page.noAdapterMessageShown == 0) {
      page.noAdapterMessageShown = 1;
      s_.notice().show({kNoAdapterText, N_("错误"), NoticeIcon::Error, NoticeButtons::Ok, kMainPageWindow});
      page.noAdapterMessageShown = 0;
      s.addingDevice = 0;
      update_status_texts(phase);
      view_.end_add_dialog();
    }
    view_.fill_local_list();
    select_local_adapter();
    clear_station_table(s_.discovery);
  }
  // Pre-increment with kAddWaitLimit 10: the add is given up on the tenth refresh that waits.
  if (s.addingDevice != 0 && ++page.addWaitCount >= kAddWaitLimit) {
    page.addWaitCount = 0;
    s.addingDevice = 0;
    update_status_texts(phase);
    view_.end_add_dialog();
  }
  update_device_rows();
  view_.show_texts(main_page_texts(s_, lastPhase_));
  // Only AV adapters move the add dialog's progress on.
  if (s.local_adapter_is_av != 0) view_.advance_add_progress();
}

// New stations become device records; the station an add-device operation waits for
// takes the typed name and password text. True when an added device arrived.
bool MainPageCore::take_over_stations() {
  // Nothing is taken over while the block has no local adapter.
  DiscoveryState& s = s_.records();
  MainPageState& page = s_.page;
  const StationBlock& block = s_.current_block();
  if (block.localPresent == 0) return false;
  bool changed = false;
  for (const StationEntry& entry : block.stations) {
    const MacAddress mac = entry.mac;
    if (entry.inUse == 0 || is_zero_mac(mac.data())) continue;
    const int record = find_device_by_mac(s, mac.data());
    const bool pendingKnown = !is_zero_mac(page.pendingMac.data());
    // While a pending MAC is known, the only station with a record that is considered is the one
    // with that MAC.
    if (record > 0 && pendingKnown && mac != page.pendingMac) continue;
    if (record == 0) {
      const int created = create_device_record(s, mac);
      if (created == 0) continue;  // the record table is full: the station stays nameless
      // The typed name and password belong to the station the add learned, when it
      // learned one; any other new station keeps its default name.
      if (s.addingDevice != 0 && (!pendingKnown || mac == page.pendingMac)) {
        DeviceRecord& r = s.deviceRecords[static_cast<std::size_t>(created - 1)];
        set_fixed_text(r.name, page.pendingName);
        set_fixed_text(r.passwordText, page.pendingPasswordText);
        finish_add(true);
        changed = true;
      }
      continue;
    }
    // An existing record is renamed only during an add with a known pending MAC, and never for the
    // local adapter. finish_add clears both flags, so at most one record is renamed per refresh.
    if (s.addingDevice == 0) continue;
    if (mac == MacAddress(block.localMac) || !pendingKnown) continue;
    DeviceRecord& r = s.deviceRecords[static_cast<std::size_t>(record - 1)];
    set_fixed_text(r.name, page.pendingName);
    set_fixed_text(r.passwordText, page.pendingPasswordText);
    finish_add(true);
    changed = true;
  }
  return changed;
}

void MainPageCore::finish_add(bool endDialog) {
  // All pending add state is reset; pendingName and pendingPasswordText stay until the next add
  // sets them.
  s_.records().addingDevice = 0;
  s_.page.addWaitCount = 0;
  s_.page.pendingMac = MacAddress{};
  if (endDialog) view_.end_add_dialog();
}

// Snapshots start at zero, so the first refresh counts every present NIC as a change and fills the
// local list.
bool MainPageCore::note_nic_changes() {
  bool changed = false;
  for (int k = 0; k < kMaxNics; ++k) {
    const NicRecord& record = s_.transport.nicRecords[static_cast<std::size_t>(k)];
    const NicSnapshot now{record.present, record.adapterKind, record.localMac};
    NicSnapshot& seen = s_.page.nicSnapshot[static_cast<std::size_t>(k)];
    if (seen == now) continue;
    seen = now;
    changed = true;
  }
  return changed;
}

}  // namespace zv
