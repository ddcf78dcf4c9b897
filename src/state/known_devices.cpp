/*
 * Deletes device records and station entries from fixed-size tables by compacting them. Later
 * entries move down one slot and the last used slot is reset to a default value. Deleting a device
 * first removes its station on the current NIC and its list row, by MAC, and only then compacts
 * the device table.
 */
#include "state/known_devices.h"

#include <algorithm>

#include "language/translation.h"
#include "records/device_records.h"
#include "records/fixed_text.h"

namespace zv {
namespace {

// deviceCount may come from a loaded file, so it is clamped before being used as a bound.
int records_in_use(const RecordTables& s) { return std::clamp(s.deviceCount, 0, kMaxDeviceRecords); }

// Removes entry `index` (0-based) of the first `count`, moving the later ones down and
// clearing the one freed at the end.
template <class Table>
void remove_at(Table& table, int index, int count) {
  // This needs 0 <= index < count. For example, count 3 and index 0: entries 1 and 2 move to 0 and
  // 1, and slot 2 is cleared.
  const auto first = table.begin() + index;
  const auto end = table.begin() + count;
  std::move(first + 1, end, first);
  *(end - 1) = typename Table::value_type{};
}

}  // namespace

void delete_device_record(StateContext& context, int index) {
  RecordTables& s = context.records;
  const int count = records_in_use(s);
  if (index < 1 || index > count) return;
  // The MAC is copied because remove_at below overwrites this slot.
  const MacAddress mac = s.deviceRecords[index - 1].mac;
  remove_station_by_mac(context, mac);
  context.deviceList.remove_device_row(mac);
  remove_at(s.deviceRecords, index - 1, count);
  s.deviceCount = count - 1;
}

void delete_selected_device(StateContext& context, const SelectableList& list) {
  std::string text;
  // A zero result ends the call with nothing deleted.
  if (list.selected_row_text(1, text) == 0) return;
  const int index = find_device_by_mac_text(context.records, text);
  // Zero means no record has that MAC text.
  if (index == 0) return;
  if (!fixed_text(context.records.deviceRecords[index - 1].passwordText).empty()) {
    const NoticeAnswer answer = context.transport.notice().show(
        Notice{N_("确定要删除已输入密码的设备?"), N_("注意!"), NoticeIcon::None, NoticeButtons::YesNo,
               kMainPageOwner});
    // Only No cancels; any other answer goes on to delete.
    if (answer == NoticeAnswer::No) return;
  }
  delete_device_record(context, index);
}

void remove_station_by_mac(StateContext& context, const MacAddress& mac) {
  if (is_zero_mac(mac.data())) return;
  const int nic = context.transport.currentNic;
  if (nic < 0 || nic >= kMaxNics) return;
  auto& stations = context.records.stationBlocks[nic].stations;
  const auto found = std::find_if(stations.begin(), stations.end(),
                                  [&mac](const StationEntry& e) { return e.mac == mac; });
  if (found == stations.end()) return;
  // All kStationsPerNic slots are compacted. stationCount is not changed here.
  remove_at(stations, static_cast<int>(found - stations.begin()), kStationsPerNic);
}

}  // namespace zv
