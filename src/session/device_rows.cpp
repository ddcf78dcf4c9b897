/*
 * Builds the device list's rows from the current NIC's station block. refresh asks each station in
 * use once whether it answers and keeps the answering MACs in alive_. update then matches rows_ to
 * the station table by MAC: it adds, drops and refreshes rows and takes the name and password text
 * from the device records. Between refreshes, update, reread_records, remove and clear work on the
 * stored rows and alive_ without sending anything. sorted and the row_*_text functions turn the
 * rows into what the front ends show.
 */
#include "session/device_rows.h"

#include <algorithm>
#include <numeric>

#include "base/filled_pattern.h"
#include "discovery/discovery.h"
#include "discovery/quality_band.h"
#include "discovery/station_liveness.h"
#include "language/translation.h"
#include "records/device_records.h"
#include "records/fixed_text.h"
#include "session/device_row_order.h"
#include "state/cp936_text.h"

namespace zv {

int row_icon(std::int32_t deviceType) {
  switch (deviceType) {
    case 2: return 1;
    case 4: return 2;
    case 5: return 3;
    default: return 0;
  }
}

DeviceRows::DeviceRows(Discovery& d, std::function<std::int64_t()> now, bool rateColumnShown)
    : d_(d), now_(std::move(now)), rateColumnShown_(rateColumnShown) {}

void DeviceRows::refresh() {
  // Cleared first, so a station that does not answer in this pass loses its row at the next
  // update. With no adapter, rows_ is left as it was.
  alive_.clear();
  if (d_.current_nic().present == 0) return;
  const MacAddress localMac = d_.current_nic().localMac;
  Clock& clock = d_.transport.clock();
  for (const StationEntry& entry : d_.current_block().stations) {
    const MacAddress mac = entry.mac;
    if (entry.inUse == 0 || is_zero_mac(mac.data()) || mac == localMac) continue;
    // A MAC listed twice in the station block is asked only once per refresh.
    if (std::find(alive_.begin(), alive_.end(), mac) != alive_.end()) continue;  // asked already
    // Only AV-family adapters count as probes. The wait is measured on the transport's clock in
    // microseconds, so a simulated clock adds virtual time.
    const bool probed = d_.current_nic().adapterKind >= kAdapterAvFirstFamily;
    const std::uint64_t start = clock.now_us();
    const bool answers = station_alive(d_, entry);
    if (probed) {
      ++probesSent_;
      probeWaitUs_ += static_cast<std::int64_t>(clock.now_us() - start);
    }
    if (answers) alive_.push_back(mac);
  }
  update();
}

bool DeviceRows::alive(const MacAddress& mac) const {
  return std::find(alive_.begin(), alive_.end(), mac) != alive_.end();
}

// find_device_by_mac gives a 1-based record index, or 0 for none. Clearing the texts drops a
// deleted record's name from the row.
void DeviceRows::take_record(DeviceRow& row) {
  const int record = find_device_by_mac(d_.state, row.mac.data());
  row.hasRecord = record > 0;
  if (!row.hasRecord) {
    row.name.clear();
    row.passwordText.clear();
    return;
  }
  const DeviceRecord& r = d_.state.deviceRecords[static_cast<std::size_t>(record - 1)];
  row.name = std::string(fixed_text(r.name));
  row.passwordText = std::string(fixed_text(r.passwordText));
}

// Rows are matched by MAC, not by entry index; row->station is rewritten on each pass, so a
// station that moved keeps its row.
void DeviceRows::update() {
  if (d_.current_nic().present == 0) return;
  StationBlock& block = d_.current_block();
  const MacAddress localMac = d_.current_nic().localMac;
  const std::int64_t now = now_ ? now_() : 0;
  std::int32_t count = 0;
  for (int i = 0; i < kStationsPerNic; ++i) {
    StationEntry& entry = block.stations[static_cast<std::size_t>(i)];
    const MacAddress mac = entry.mac;
    auto row = std::find_if(rows_.begin(), rows_.end(), [&](const DeviceRow& r) { return r.mac == mac; });
    const bool shown = entry.inUse != 0 && !is_zero_mac(mac.data()) && mac != localMac && alive(mac);
    if (row == rows_.end()) {
      if (!shown) continue;
      DeviceRow added;
      added.mac = mac;
      added.deviceType = entry.deviceType;
      // Numbers are handed out by the current row count and never renumbered: with two rows the
      // third gets N = 3, and it keeps 3 after the first row is removed.
      added.defaultNumber = static_cast<int>(rows_.size()) + 1;
      entry.rate.changed = 1;  // a new row shows the rate at once
      rows_.push_back(std::move(added));
      row = rows_.end() - 1;
    } else if (!shown) {
      rows_.erase(row);
      continue;
    }
    ++count;
    row->station = i;
    take_record(*row);
    // Each update stamps the record's lastSeen and network name for every shown station that has a
    // record.
    if (row->hasRecord) {
      const int record = find_device_by_mac(d_.state, mac.data());
      note_device_seen(d_.state.deviceRecords[static_cast<std::size_t>(record - 1)],
                       fixed_text(block.networkName), now);
    }
    if (entry.typeChanged != 0) {
      row->deviceType = entry.deviceType;
      entry.typeChanged = 0;
    }
    if (entry.rate.changed == 0) continue;  // rate and band change only with a new rate
    row->rate = entry.rate.current;
    row->band = quality_text(row->rate, entry.deviceType);
    // With the rate column hidden the flag stays set, so every later update takes the rate and
    // band again.
    if (rateColumnShown_) entry.rate.changed = 0;
  }
  // A row whose station left the table (entries moved or were removed) goes too.
  std::erase_if(rows_, [&](const DeviceRow& r) {
    return std::none_of(block.stations.begin(), block.stations.end(),
                        [&](const StationEntry& e) { return e.inUse != 0 && MacAddress(e.mac) == r.mac; });
  });
  // Counts only the shown stations; the page's device-count label reads it.
  block.stationCount = count;
}

void DeviceRows::reread_records() {
  for (DeviceRow& row : rows_) take_record(row);
}

void DeviceRows::clear() { rows_.clear(); }

void DeviceRows::remove(const MacAddress& mac) {
  std::erase_if(rows_, [&](const DeviceRow& r) { return r.mac == mac; });
}

const DeviceRow* DeviceRows::find(const MacAddress& mac) const {
  const auto row = std::find_if(rows_.begin(), rows_.end(), [&](const DeviceRow& r) { return r.mac == mac; });
  return row == rows_.end() ? nullptr : &*row;
}

std::vector<std::string> DeviceRows::password_texts() const {
  std::vector<std::string> texts;
  // Texts without a record are converted to CP936 too, so every entry compares byte-wise with
  // CP936 input.
  for (const DeviceRow& row : rows_) texts.push_back(row.hasRecord ? row.passwordText : utf8_to_cp936(kNoPasswordText));
  return texts;
}

// Keys are built once per call. stable_sort keeps rows with equal keys in row order. Example:
// rates 5, 0, 5 by column 2, direction 0 give [1, 0, 2]. rows_ itself is not reordered.
std::vector<std::size_t> DeviceRows::sorted(int column, int direction) const {
  std::vector<std::size_t> order(rows_.size());
  std::iota(order.begin(), order.end(), std::size_t{0});
  std::vector<RowSortKey> keys;
  for (const DeviceRow& row : rows_) keys.push_back(sort_key(row));
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    return row_goes_first(keys[a], keys[b], column, direction);
  });
  return order;
}

std::string row_name_text(const DeviceRow& row) {
  if (row.hasRecord) return cp936_to_utf8(row.name);
  // A row without a record is named from the translated pattern and its defaultNumber.
  return fill_pattern(translate("设备 %d"), row.defaultNumber);
}

std::string row_password_text(const DeviceRow& row) {
  return row.hasRecord ? cp936_to_utf8(row.passwordText) : std::string(translate(kNoPasswordText));
}

// A rate of 0 means none measured yet and shows "?"; 12.5 shows "12.50".
std::string row_rate_text(const DeviceRow& row) { return row.rate == 0 ? "?" : fill_pattern("%.2f", row.rate); }

}  // namespace zv
