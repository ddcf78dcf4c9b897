// The device list widget on the simulated networks.

#include "ui/device_list.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

#include "gui_fixture.h"
#include "discovery/quality_band.h"
#include "records/fixed_text.h"
#include "state/cp936_text.h"
#include "state/known_devices.h"

// Readable failures.
inline void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }
inline void PrintTo(const QStringList& texts, std::ostream* out) { *out << "[" << texts.join(", ").toStdString() << "]"; }

namespace zv::ui {
namespace {

using SimSystem = test::GuiOnSim;

// Reads column `c` of every row, top to bottom as shown.
QStringList column(const DeviceList& list, int c) {
  QStringList texts;
  for (int row = 0; row < list.rowCount(); ++row) texts << list.text(row, c);
  return texts;
}

QStringList headers(const DeviceList& list) {
  QStringList texts;
  for (int c = 0; c < list.model()->columnCount(); ++c)
    texts << list.model()->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
  return texts;
}

// The scan and one whole scan cycle.
bool scan(SimSystem& s) {
  s.start();
  s.run_cycles(1);
  // True when the transport's current NIC record is marked present after the cycle, so callers can
  // ASSERT that the scan found an adapter.
  return s.session().transport.current_nic_record().present != 0;
}

struct NetworkCase {
  const char* scenario;
  QStringList macs;  // shown, in MAC order
};

void PrintTo(const NetworkCase& row, std::ostream* out) { *out << row.scenario; }

class Networks : public ::testing::TestWithParam<NetworkCase> {};

TEST_P(Networks, ShowTheAliveStationsInUse) {
  SimSystem s(GetParam().scenario);
  ASSERT_TRUE(scan(s));
  const DeviceList& list = s.list();
  // With the default preferences, all five columns are shown in this order.
  EXPECT_EQ(headers(list), (QStringList{"设备名称", "MAC地址", "速率(Mbps)", "质量", "密码"}));
  EXPECT_EQ(column(list, 1), GetParam().macs);
  // Each row's band is its station's rate on its type's scale.
  for (int row = 0; row < list.rowCount(); ++row) {
    // station_of_row maps a row to its station's index, so each row is checked against its own
    // entry whatever the display order.
    const StationEntry& entry = s.session().current_block().stations[static_cast<std::size_t>(
        list.station_of_row(row))];
    const double rate = entry.rate.current;
    // The rate column shows the current rate with two decimals; 85.5 becomes "85.50".
    EXPECT_EQ(list.text(row, 2), QString::asprintf("%.2f", rate));
    EXPECT_EQ(list.text(row, 3).toStdString(), quality_text(rate, entry.deviceType));
  }
  const std::int32_t stationCount = s.session().current_block().stationCount;  // packed: copied
  // Every station in the block has a row, so the count equals the number of expected MACs.
  EXPECT_EQ(stationCount, GetParam().macs.size());
  for (const QString& name : column(list, 0)) EXPECT_TRUE(name.startsWith("设备 ")) << name.toStdString();
  // Every row's station has its record by now, and the row shows its (empty) password text.
  EXPECT_EQ(column(list, 4), QStringList(GetParam().macs.size(), ""));
}

INSTANTIATE_TEST_SUITE_P(
    Scenarios, Networks,
    ::testing::Values(
        // The garage station is listed by the local adapter but never answers: not shown.
        NetworkCase{"av-home", {"00:B0:52:0A:00:02", "00:B0:52:0A:00:03"}},
        // HomePlug 1.0 and Turbo stations never answer GET_VERSION; in use is alive there.
        NetworkCase{"hp10-network", {"02:48:50:0C:00:02", "02:48:50:0C:00:03"}},
        NetworkCase{"turbo-network",
                    {"02:48:50:0D:00:02", "02:48:50:0D:00:03", "02:48:50:0D:00:04"}}),
    [](const auto& row) {
      // gtest test names allow only letters, digits and underscores, so "av-home" becomes
      // "avhome".
      std::string name = row.param.scenario;
      std::erase(name, '-');
      return name;
    });

TEST(DeviceList, PasswordColumnFollowsTheColumnsShown) {
  PrefsRecord prefs = default_preferences();
  // With the rate column hidden, quality moves to column 2 and password to column 3.
  prefs.showRateColumn = 0;
  SimSystem s("av-home", prefs);
  ASSERT_TRUE(scan(s));
  // find_device_by_mac_text returns a 1-based index, hence the - 1.
  DeviceRecord& record = s.session().discovery.state.deviceRecords[static_cast<std::size_t>(
      find_device_by_mac_text(s.session().discovery.state, "00:B0:52:0A:00:03") - 1)];
  // The record holds CP936 text, so the UTF-8 literal is converted before it is stored.
  set_fixed_text(record.passwordText, utf8_to_cp936("密码ABCD"));
  // The rows are cleared and rebuilt so the new password text is read from the record.
  s.page().core().clear_device_rows();
  s.page().core().update_device_rows();
  EXPECT_EQ(headers(s.list()), (QStringList{"设备名称", "MAC地址", "质量", "密码"}));
  EXPECT_EQ(s.list().columns().password_column(), 3);
  EXPECT_EQ(column(s.list(), 3), (QStringList{"", "密码ABCD"}));
  ASSERT_EQ(s.list().rowPasswordTexts().size(), 2u);
  // rowPasswordTexts keeps the CP936 bytes, while the cell shows them decoded.
  EXPECT_EQ(s.list().rowPasswordTexts()[1], utf8_to_cp936("密码ABCD"));
}

TEST(DeviceList, StationThatLeavesLeavesTheList) {
  SimSystem s("av-home");
  ASSERT_TRUE(scan(s));
  ASSERT_EQ(s.list().rowCount(), 2);
  // Removing the adapter from segment 0 silences the station; one more cycle drops its row.
  auto& adapters = s.env().network->segment(0).adapters();
  std::erase_if(adapters, [](const sim::SimulatedAdapter& a) {
    return a.config().mac == MacAddress{0x00, 0xB0, 0x52, 0x0A, 0x00, 0x03};
  });
  s.run_cycles(1);
  EXPECT_EQ(column(s.list(), 1), QStringList{"00:B0:52:0A:00:02"});
}

TEST(DeviceList, RowsFollowTheirStationByMac) {
  SimSystem s("hp10-network");
  ASSERT_TRUE(scan(s));
  ASSERT_EQ(s.list().rowCount(), 2);
  StationBlock& block = s.session().discovery.current_block();
  // The first station's entry goes; the second moves into its place.
  remove_station_by_mac(s.session().stateContext, MacAddress{0x02, 0x48, 0x50, 0x0C, 0x00, 0x02});
  ASSERT_EQ(format_mac(MacAddress(block.stations[0].mac)), "02:48:50:0C:00:03");
  // The refresh matches rows to stations by MAC, so the remaining row now points at index 0.
  s.page().core().update_device_rows();
  EXPECT_EQ(column(s.list(), 1), QStringList{"02:48:50:0C:00:03"});
  EXPECT_EQ(s.list().station_of_row(0), 0);
}

void click_header(DeviceList& list, int c) {
  QHeaderView* header = list.horizontalHeader();
  // Clicks 5 pixels into the section, halfway down the header.
  QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                    QPoint(header->sectionViewportPosition(c) + 5, header->height() / 2));
}

TEST(DeviceList, SortsByTheClickedColumn) {
  SimSystem s("turbo-network");
  ASSERT_TRUE(scan(s));
  DeviceList& list = s.list();
  EXPECT_EQ(column(list, 1), (QStringList{"02:48:50:0D:00:02", "02:48:50:0D:00:03", "02:48:50:0D:00:04"}));
  const QStringList rates = column(list, 2);
  // Compares the rate texts as numbers, because as text "100.00" sorts before "85.00".
  auto sorted_rates = [&](bool ascending) {
    QStringList texts = column(list, 2);
    return std::is_sorted(texts.begin(), texts.end(), [&](const QString& a, const QString& b) {
      return ascending ? a.toDouble() < b.toDouble() : a.toDouble() > b.toDouble();
    });
  };
  click_header(list, 2);  // first click on the rate: ascending
  EXPECT_TRUE(sorted_rates(true)) << column(list, 2).join(' ').toStdString();
  click_header(list, 2);
  EXPECT_TRUE(sorted_rates(false)) << column(list, 2).join(' ').toStdString();
  int n = 0;
  for (const char* name : {"b", "c", "a"})
    set_fixed_text(s.session().discovery.state.deviceRecords[static_cast<std::size_t>(++n)].name, name);
  click_header(list, 0);  // first click on the name: descending bytes
  const QStringList macs = column(list, 1);
  EXPECT_EQ(macs, (QStringList{"02:48:50:0D:00:03", "02:48:50:0D:00:02", "02:48:50:0D:00:04"}));
  EXPECT_EQ(list.sortColumn(), 0);
  // Here 0 is the descending direction chosen by the first click on the name column.
  EXPECT_EQ(list.sortDirection(), 0);
}

TEST(DeviceList, LayoutIsSavedAndRestoredAndCheckedBeforeItIsApplied) {
  SimSystem s("av-home");
  ListLayout layout;
  layout.columnOrder = {0, 1, 2, 4, 3};
  layout.columnWidths = {200, 30, 90, 100, 60};
  layout.sortColumn = 2;
  layout.sortDirection = 0;
  s.list().apply_list_layout(layout);
  ListLayout back = s.list().list_layout();
  layout.columnWidths[1] = 51;  // narrower than 50 springs back to 51
  EXPECT_EQ(back.columnOrder, layout.columnOrder);
  EXPECT_EQ(back.columnWidths, layout.columnWidths);
  EXPECT_EQ(back.sortColumn, 2);
  EXPECT_EQ(back.sortDirection, 0);
  // Column 4 sits at visual position 3 because columnOrder lists it fourth.
  EXPECT_EQ(s.list().horizontalHeader()->logicalIndex(3), 4);

  ListLayout bad;
  // Column 1 listed twice and a column 9 make the order invalid, so the whole order falls back to
  // the default.
  bad.columnOrder = {0, 1, 1, 3, 9};
  bad.columnWidths = {-5, 100000, 90, 0, 60};
  bad.sortColumn = 7;
  bad.sortDirection = 3;
  s.list().apply_list_layout(bad);
  back = s.list().list_layout();
  EXPECT_EQ(back.columnOrder, (std::array<std::int32_t, 5>{0, 4, 3, 2, 1}));
  // Each width outside the accepted range is replaced by that column's default (140, 120, 80),
  // while 90 and 60 are kept.
  EXPECT_EQ(back.columnWidths, (std::array<std::int32_t, 5>{140, 120, 90, 80, 60}));
  // Sort column 7 and direction 3 are out of range; both come back as 1.
  EXPECT_EQ(back.sortColumn, 1);
  EXPECT_EQ(back.sortDirection, 1);
}

class Rename : public ::testing::Test {
 protected:
  // The member `s` is built before this body runs, so each test starts after a full scan of
  // av-home.
  Rename() {
    EXPECT_TRUE(scan(s));
    }
  // Opens the editor on row `row` as the rename button does.
  QLineEdit* edit_row(int row) {
    // These are EXPECT checks, so a failure still returns and a missing editor reaches the caller
    // as nullptr.
    s.list().selectRow(row);
    EXPECT_TRUE(s.list().start_rename());
    auto* editor = s.list().findChild<QLineEdit*>("renameEditor");
    EXPECT_NE(editor, nullptr);
    EXPECT_TRUE(s.list().renameHeld());
    // Opening the editor sets the hold and suspends the automatic scan; the tests below check that
    // both are undone afterwards.
    EXPECT_EQ(s.session().cycle.autoScanSuspended, 1);
    return editor;
  }
  void type_and_enter(QLineEdit* editor, const QString& text) {
    editor->setText(text);  // typed Chinese, which key clicks cannot spell
    QTest::keyClick(editor, Qt::Key_Return);
    // The name is applied once the editor is gone.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !s.list().renameHeld(); }, 5000));
    // The extra 20 ms lets the events queued after the hold's release run before the test reads
    // the record.
    QTest::qWait(20);
  }
  std::string record_name(const char* mac) {
    const int index = find_device_by_mac_text(s.session().discovery.state, mac);
    // An index of 0 means the MAC has no record and gives an empty name; otherwise the 1-based
    // index picks the record and its CP936 name is decoded.
    return index == 0 ? "" : cp936_to_utf8(fixed_text(s.session().discovery.state.deviceRecords[static_cast<std::size_t>(index - 1)].name));
  }
  SimSystem s{"av-home"};
};

TEST_F(Rename, AcceptedNameIsStoredSavedAndShown) {
  // Renaming the second row stores the name in its record, shows it, writes the state file and
  // raises no notice.
  type_and_enter(edit_row(1), "书房");
  EXPECT_FALSE(s.list().renameHeld());
  EXPECT_EQ(s.session().cycle.autoScanSuspended, 0);
  EXPECT_EQ(record_name("00:B0:52:0A:00:03"), "书房");
  EXPECT_EQ(s.list().text(1, 0), "书房");
  EXPECT_TRUE(std::filesystem::exists(s.session().stateContext.stateFile));
  EXPECT_TRUE(s.notice.shown.empty());
}

TEST_F(Rename, RefusedNameKeepsTheOldOne) {
  const std::string old = record_name("00:B0:52:0A:00:03");
  const QString shown = s.list().text(1, 0);
  // Giving row 1 the name of the other station's record is refused with a notice.
  type_and_enter(edit_row(1), QString::fromStdString(record_name("00:B0:52:0A:00:02")));
  ASSERT_EQ(s.notice.shown.size(), 1u);
  EXPECT_EQ(s.notice.shown[0].text, "该用户名已经存在，请输入另外一个用户名.");
  EXPECT_EQ(record_name("00:B0:52:0A:00:03"), old);
  EXPECT_EQ(s.list().text(1, 0), shown);
  EXPECT_EQ(s.session().cycle.autoScanSuspended, 0);
}

TEST_F(Rename, EscapeChangesNothingAndReleasesTheHold) {
  const std::string old = record_name("00:B0:52:0A:00:02");
  QLineEdit* editor = edit_row(0);
  editor->setText("新名字");
  QTest::keyClick(editor, Qt::Key_Escape);
  EXPECT_TRUE(QTest::qWaitFor([&] { return !s.list().renameHeld(); }, 5000));
  EXPECT_EQ(s.session().cycle.autoScanSuspended, 0);
  EXPECT_EQ(record_name("00:B0:52:0A:00:02"), old);
  EXPECT_TRUE(s.notice.shown.empty());
}

TEST_F(Rename, RowWithoutRecordKeepsItsNameAndRecordOneIsUntouched) {
  s.session().discovery.state.deviceCount = 0;  // no row has a record any more
  // With every record dropped and one made for a MAC not in the list, record 0 belongs to neither
  // row.
  create_device_record(s.session().discovery.state, MacAddress{0x02, 0, 0, 0, 0, 9});
  const std::string first = cp936_to_utf8(fixed_text(s.session().discovery.state.deviceRecords[0].name));
  const QString shown = s.list().text(0, 0);
  type_and_enter(edit_row(0), "客厅");
  EXPECT_EQ(s.list().text(0, 0), shown);
  EXPECT_EQ(cp936_to_utf8(fixed_text(s.session().discovery.state.deviceRecords[0].name)), first);
  EXPECT_EQ(s.session().cycle.autoScanSuspended, 0);
}

// A click on the selected row's name, then elsewhere: nothing was renamed, nothing to say.
TEST_F(Rename, AnUnchangedNameIsACancelledEdit) {
  const std::string old = record_name("00:B0:52:0A:00:03");
  QLineEdit* editor = edit_row(1);
  // Submitting the editor's own text counts as a cancelled edit: no notice and no change.
  type_and_enter(editor, editor->text());
  EXPECT_TRUE(s.notice.shown.empty()) << s.notice.shown.front().text;
  EXPECT_EQ(record_name("00:B0:52:0A:00:03"), old);
  EXPECT_EQ(s.session().cycle.autoScanSuspended, 0);
}

TEST_F(Rename, WithoutASelectedRowItSaysSo) {
  s.list().clearSelection();
  EXPECT_FALSE(s.list().start_rename());
  ASSERT_EQ(s.notice.shown.size(), 1u);
  EXPECT_EQ(s.notice.shown[0].text, "请选中一个设备.");
  EXPECT_FALSE(s.list().renameHeld());
}

// A row made before its station's record shows the record's name once it exists, as the
// diagnostics page, the report and zv350ctl do.
TEST_F(Rename, RowsShowTheirRecordsNames) {
  const DiscoveryState& state = s.session().discovery.state;
  for (int row = 0; row < s.list().rowCount(); ++row) {
    const std::string mac = s.list().text(row, 1).toStdString();
    const int index = find_device_by_mac_text(state, mac);
    ASSERT_GT(index, 0) << mac;
    EXPECT_EQ(s.list().text(row, 0).toStdString(), record_name(mac.c_str()));
    const std::int64_t seen = state.deviceRecords[static_cast<std::size_t>(index - 1)].lastSeen;  // packed: copied
    EXPECT_NE(seen, 0) << mac;
  }
}

TEST_F(Rename, HoldIsReleasedWhenTheRowGoesWhileEditing) {
  edit_row(1);
  // Clearing the rows under an open editor must still release the hold and resume the scan.
  s.page().core().clear_device_rows();
  EXPECT_TRUE(QTest::qWaitFor([&] { return !s.list().renameHeld(); }, 5000));
  EXPECT_EQ(s.session().cycle.autoScanSuspended, 0);
}

TEST_F(Rename, RenameEditsTheRowSelectedNow) {
  // Selecting row 0 and then row 1 checks that the rename uses the selection current when the edit
  // starts.
  s.list().selectRow(0);
  s.list().selectRow(1);
  type_and_enter(edit_row(1), "卧室");
  EXPECT_EQ(record_name("00:B0:52:0A:00:03"), "卧室");
  EXPECT_NE(record_name("00:B0:52:0A:00:02"), "卧室");
}

}  // namespace
}  // namespace zv::ui
