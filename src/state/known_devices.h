#pragma once
// Deleting known devices and stations: the table operations that reach the device list
// and the current NIC. Indexes are 1-based, 0 meaning none. The callers save the state.

#include <string>
#include <string_view>

#include "base/mac.h"
#include "records/device_records.h"
#include "state/state_file.h"

namespace zv {

// Removes record `index`, its station entry on the current NIC and its device-list row;
// the later records move down. Nothing for an index outside 1..deviceCount.
void delete_device_record(StateContext& context, int index);

// Deletes the device of `list`'s selected row (its MAC in column 1). A device whose
// password was entered is deleted only when the user answers Yes to
// "确定要删除已输入密码的设备?" (caption "注意!", owned by the main page).
void delete_selected_device(StateContext& context, const SelectableList& list);

// Removes the current NIC's first station entry with `mac`; the later entries move down
// and entry 31 is cleared. Nothing for the zero MAC.
void remove_station_by_mac(StateContext& context, const MacAddress& mac);

}  // namespace zv
