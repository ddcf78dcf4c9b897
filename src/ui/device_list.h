#pragma once
// The powerline device list of the main page: one row per remote station of the current
// NIC that is in use and alive, with name, MAC, rate, quality band and password text.
// Rows follow their station by MAC (a row's station index is refreshed when entries move;
// a row whose MAC no entry in use holds is removed). Sorting by any column, in-place
// rename of a device (the scan cycle is held while the editor is open, and released
// whichever way the editor goes), the saved column layout (checked before it is applied),
// and the row helpers the dialogs use.

#include <QPointer>
#include <QTableWidget>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "discovery/discovery.h"
#include "discovery/scan_cycle.h"
#include "state/device_list_seam.h"
#include "state/preferences.h"
#include "state/state_file.h"
#include "ui/core_calls.h"
#include "ui/device_list_rules.h"

namespace zv::ui {

class DeviceList final : public QTableWidget, public DeviceListSeam, public SelectableList {
  Q_OBJECT

 public:
  struct Context {
    Discovery& discovery;
    ScanCycle& cycle;
    const PrefsRecord& prefs;
    CoreCalls& calls;
    // Seconds since 1970, for a record's lastSeen.
    std::function<std::int64_t()> now;
    // Where the list icons are looked up (the program's files).
    std::function<std::filesystem::path(std::string_view name)> programFile;
  };

  // init_device_list: columns by the preferences, icons when iconSize is not 0, colour,
  // grid lines without icons; then update_device_list.
  DeviceList(Context context, QWidget* parent = nullptr);

  // The state the rename saves into; set once the state context exists.
  void attach_state(StateContext& state) { state_ = &state; }

  // update_device_list: nothing when the current NIC has no local adapter; else adds a row
  // for each alive station in use without one (not the local adapter), refreshes or
  // removes the rows, recounts the NIC's station count, keeps the rows' password texts
  // and sorts.
  void update_device_list();
  // Removes every row.
  void clear_rows();

  // --- DeviceListSeam ---
  ListLayout list_layout() const override;
  void apply_list_layout(const ListLayout& layout) override;
  void remove_device_row(const MacAddress& mac) override;
  // --- SelectableList ---
  int selected_row_text(int column, std::string& text) const override;
  // Column index 4's place (the password column) of the selected row gets `text` (UTF-8).
  void set_selected_row_password(const std::string& text);

  // The row of `mac`, or -1 (always -1 for the zero MAC).
  int find_device_row(const MacAddress& mac) const;
  // Starts editing the selected row's name, as the rename button does. Without a selected
  // row, or on a row whose station has no record while the table is full, says why
  // instead (kSelectDeviceText, kRecordTableFullText) and returns false.
  bool start_rename();
  // Why the name of `row` cannot be edited; null when it can.
  const char* rename_refusal(int row) const;
  // Sort as a click on header column `column` does.
  void sort_by_column(int column);

  const DeviceListColumns& columns() const { return columns_; }
  int sortColumn() const { return sortColumn_; }
  int sortDirection() const { return sortDirection_; }
  // After every update: the rows' password texts (CP936), in row order.
  const std::vector<std::string>& rowPasswordTexts() const { return rowPasswordTexts_; }
  bool renameHeld() const { return savedAutoScan_.has_value(); }

 private:
  friend class RenameDelegate;

  void add_device_row(int station);
  // Name and password text of the station's record, when it has one; the record notes it
  // was seen now on the current NIC's network.
  void show_record(int row, const MacAddress& mac);
  void update_device_cells(int row, int station);
  void set_cell(int row, int column, const QString& text);
  // The password cell of `row` reads `shown` and keeps `written` for rowPasswordTexts().
  void set_password_cell(int row, const QString& shown, const QString& written);
  int station_of_row(int row) const;
  void sort_rows();
  RowSortKey sort_key(int station) const;
  void make_device_image_list();
  // The editor's life: begin_rename holds the cycle; end_rename restores it once,
  // whatever closed the editor, and then applies a committed name.
  void begin_rename(int row);
  void end_rename();
  void apply_rename(const std::string& name, const std::string& macText, int record);
  // A refusal as a box owned by the main page: now, or once the current event is over
  // (not from inside the making of an editor).
  void tell(const char* text);
  void tell_later(const char* text);

  Context c_;
  StateContext* state_ = nullptr;
  DeviceListColumns columns_;
  int sortColumn_ = 1;
  int sortDirection_ = 1;
  std::uint8_t columnSortMemory_[kDeviceListColumns] = {};
  std::vector<std::string> rowPasswordTexts_;
  std::vector<QIcon> icons_;
  // Rename state.
  std::optional<int> savedAutoScan_;
  std::string renameMacText_;
  std::string renameFrom_;  // the name shown when editing began
  int renameRecordIndex_ = 0;
  std::optional<std::string> committedName_;
};

}  // namespace zv::ui
