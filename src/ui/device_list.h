#pragma once
// The powerline device list of the main page: the core's device rows (MainPageCore::rows)
// through a table model and a sort proxy, with name, MAC, rate, quality band and password
// text. Sorting by any column, in-place rename of a device (the scan cycle is held while
// the editor is open, and released whichever way the editor goes), the saved column layout
// (checked before it is applied), and the row helpers the dialogs use. The list sends no
// frame and decides nothing about the rows; it shows them.

#include <QTableView>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "discovery/scan_cycle.h"
#include "session/main_page_core.h"
#include "state/device_list_seam.h"
#include "state/preferences.h"
#include "state/state_file.h"
#include "ui/core_calls.h"
#include "ui/device_list_rules.h"

namespace zv::ui {

class DeviceRowsModel;
class DeviceSortProxy;

class DeviceList final : public QTableView, public DeviceListSeam, public SelectableList {
  Q_OBJECT

 public:
  struct Context {
    MainPageCore& core;
    ScanCycle& cycle;
    const PrefsRecord& prefs;
    CoreCalls& calls;
    // Where the list icons are looked up (the program's files).
    std::function<std::filesystem::path(std::string_view name)> programFile;
  };

  // Columns by the preferences, icons when iconSize is not 0, colour, grid lines without
  // icons; then the rows the core has.
  DeviceList(Context context, QWidget* parent = nullptr);

  // The state the rename saves into; set once the state context exists.
  void attach_state(StateContext& state) { state_ = &state; }

  // Shows the core's rows now, sorted (not while a name is being edited).
  void show_rows();

  // --- DeviceListSeam ---
  ListLayout list_layout() const override;
  void apply_list_layout(const ListLayout& layout) override;
  void remove_device_row(const MacAddress& mac) override;
  // --- SelectableList ---
  int selected_row_text(int column, std::string& text) const override;

  // Rows as shown (sorted): their count, the row of `mac` (-1 when none, always for the
  // zero MAC), a cell's text and a row's station index.
  int rowCount() const;
  int find_device_row(const MacAddress& mac) const;
  QString text(int row, int column) const;
  int station_of_row(int row) const;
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
  // Each row's password text as written (CP936): what a new device password is compared with.
  std::vector<std::string> rowPasswordTexts() const { return c_.core.rows().password_texts(); }
  bool renameHeld() const { return savedAutoScan_.has_value(); }

 private:
  friend class RenameDelegate;

  void sort_rows();
  int selected_row() const;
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
  DeviceRowsModel* model_ = nullptr;
  DeviceSortProxy* proxy_ = nullptr;
  int sortColumn_ = 1;
  int sortDirection_ = 1;
  std::uint8_t columnSortMemory_[kDeviceListColumns] = {};
  // Rename state.
  std::optional<int> savedAutoScan_;
  std::string renameMacText_;
  std::string renameFrom_;  // the name shown when editing began
  int renameRecordIndex_ = 0;
  std::optional<std::string> committedName_;
};

}  // namespace zv::ui
