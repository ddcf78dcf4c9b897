// The main page's logic on the simulated network: records for new stations, the
// add-device operation's end, the no-adapter message, texts and deferred refreshes.

#include <gtest/gtest.h>

#include "records/device_records.h"
#include "records/fixed_text.h"
#include "session_fixture.h"
#include "state/cp936_text.h"

namespace zv::test {
namespace {

// Converts a record's CP936 name back to UTF-8 for comparison with typed literals.
std::string name_of(const DeviceRecord& r) { return cp936_to_utf8(fixed_text(r.name)); }

TEST_F(SessionTest, NewStationsBecomeRecordsWithDefaultNames) {
  open("av-home");
  page->start();
  run_cycles(1);
  const DiscoveryState& s = session->records();
  ASSERT_EQ(s.deviceCount, 4);  // the local adapter and three stations, the silent one too
  // Default names number the records from 1 in the order they were created.
  for (int i = 0; i < 4; ++i) EXPECT_EQ(name_of(s.deviceRecords[i]), "设备 " + std::to_string(i + 1));
  // With the scenario's network name, the network type shown is public.
  EXPECT_EQ(view.texts.networkType, "网络类型: 公共网络");
  EXPECT_EQ(view.texts.connection.rfind("连接到 ", 0), 0u) << view.texts.connection;
  EXPECT_TRUE(notice.shown.empty());
}

// A station table prepared by hand: the local adapter present, stations in use, the NIC
// snapshot already equal to the NIC table so that only the record-taking acts.
class AddDeviceFinish : public SessionTest {
 protected:
  // Opens every NIC and marks NIC 0 present with the local MAC. It then copies each NIC's present,
  // kind and MAC into the page's snapshot, so a refresh sees no NIC change and only takes records.
  void SetUp() override {
    open("av-home");
    Transport& t = session->transport;
    t.open_all_nics();
    t.nicRecords[0].present = 1;
    t.nicRecords[0].localMac = local;
    for (int k = 0; k < kMaxNics; ++k)
      session->page.nicSnapshot[k] = {t.nicRecords[k].present, t.nicRecords[k].adapterKind, t.nicRecords[k].localMac};
    StationBlock& block = session->current_block();
    block.localPresent = 1;
    block.localMac = local;
  }
  // Puts a station into the current block and marks it in use, without a real scan.
  void put_station(int i, const MacAddress& mac) {
    StationEntry& e = session->current_block().stations[i];
    e.mac = mac;
    e.inUse = 1;
  }
  // Sets the state the add dialog leaves: the adding flag, plus the pending name and password in
  // CP936.
  void start_adding(const std::string& name, const std::string& password) {
    session->records().addingDevice = 1;
    session->page.pendingName = utf8_to_cp936(name);
    session->page.pendingPasswordText = utf8_to_cp936(password);
  }

  const MacAddress local{0x00, 0xB0, 0x52, 0, 0, 1};
  const MacAddress known{0x00, 0xB0, 0x52, 0, 0, 2};
  const MacAddress fresh{0x00, 0xB0, 0x52, 0, 0, 3};
};

TEST_F(AddDeviceFinish, FirstStationWithoutRecordTakesTheTypedNameAndPassword) {
  put_station(0, known);
  session->page.nicSnapshot[0].present = 1;
  // The snapshot's present flag is set again here. This first refresh gives the already-known
  // station its default record before the add starts.
  page->refresh_main_page(1);  // `known` gets its default record
  ASSERT_EQ(session->records().deviceCount, 1);
  start_adding("客厅", "ABCD-EFGH-IJKL-MNOP");
  put_station(1, fresh);
  page->refresh_main_page(1);
  const DiscoveryState& s = session->records();
  ASSERT_EQ(s.deviceCount, 2);
  EXPECT_EQ(name_of(s.deviceRecords[1]), "客厅");
  EXPECT_EQ(cp936_to_utf8(fixed_text(s.deviceRecords[1].passwordText)), "ABCD-EFGH-IJKL-MNOP");
  EXPECT_EQ(s.addingDevice, 0);
  EXPECT_GE(view.addDialogEnded, 1);
}

// pendingMac names a station that already has a record, so that record is renamed instead of a new
// one being made, and pendingMac is then zeroed.
TEST_F(AddDeviceFinish, PendingKnownStationIsRenamedOthersAreLeft) {
  put_station(0, known);
  put_station(1, fresh);
  page->refresh_main_page(1);
  ASSERT_EQ(session->records().deviceCount, 2);
  start_adding("书房", "PASS-WORD");
  session->page.pendingMac = fresh;
  page->refresh_main_page(1);
  const DiscoveryState& s = session->records();
  EXPECT_EQ(name_of(s.deviceRecords[0]), "设备 1");
  EXPECT_EQ(name_of(s.deviceRecords[1]), "书房");
  EXPECT_EQ(s.addingDevice, 0);
  EXPECT_TRUE(is_zero_mac(session->page.pendingMac.data()));
}

// The add learned its station's MAC: another station that shows up meanwhile is a
// stranger to it and gets a default name; the learned one takes the typed name.
TEST_F(AddDeviceFinish, OnlyTheLearnedStationTakesTheTypedName) {
  start_adding("书房", "PASS-WORD-0001");
  session->page.pendingMac = fresh;
  put_station(0, known);
  page->refresh_main_page(1);
  const DiscoveryState& s = session->records();
  ASSERT_EQ(s.deviceCount, 1);
  EXPECT_EQ(name_of(s.deviceRecords[0]), "设备 1");
  EXPECT_EQ(fixed_text(s.deviceRecords[0].passwordText), "");
  // The learned station has not appeared yet, so the add stays open and the dialog is not ended.
  EXPECT_EQ(s.addingDevice, 1);
  EXPECT_EQ(view.addDialogEnded, 0);
  put_station(1, fresh);
  page->refresh_main_page(1);
  ASSERT_EQ(s.deviceCount, 2);
  EXPECT_EQ(name_of(s.deviceRecords[1]), "书房");
  EXPECT_EQ(fixed_text(s.deviceRecords[1].passwordText), "PASS-WORD-0001");
  EXPECT_EQ(s.addingDevice, 0);
  EXPECT_GE(view.addDialogEnded, 1);
}

// The add ends on the kAddWaitLimit-th refresh without its station: one refresh earlier it is
// still open. Ending clears the flag and the wait count, closes the dialog once and creates no
// record.
TEST_F(AddDeviceFinish, GivesUpAfterTenRefreshesWithoutItsStation) {
  start_adding("新设备", "");
  for (int i = 0; i < kAddWaitLimit - 1; ++i) page->refresh_main_page(1);
  EXPECT_EQ(session->records().addingDevice, 1);
  page->refresh_main_page(1);
  EXPECT_EQ(session->records().addingDevice, 0);
  EXPECT_EQ(session->page.addWaitCount, 0);
  EXPECT_EQ(view.addDialogEnded, 1);
  EXPECT_EQ(session->records().deviceCount, 0);
}

TEST_F(AddDeviceFinish, FullRecordTableLeavesNewStationWithoutRecord) {
  DiscoveryState& s = session->records();
  // Fills the table with distinct MACs of the form 02:00:00:00:01:i, none equal to the fresh
  // station's.
  for (int i = 0; i < kMaxDeviceRecords; ++i) s.deviceRecords[i].mac = MacAddress{0x02, 0, 0, 0, 1, static_cast<std::uint8_t>(i)};
  s.deviceCount = kMaxDeviceRecords;
  put_station(0, fresh);
  page->refresh_main_page(1);
  EXPECT_EQ(s.deviceCount, kMaxDeviceRecords);
  // A result of 0 here means the fresh station has no record.
  EXPECT_EQ(find_device_by_mac(s, fresh.data()), 0);
}

// While scanDepth is nonzero, the refresh shows no rows and takes no records; the next refresh
// after the scan ends does both.
TEST_F(AddDeviceFinish, RefreshInsideAScanWaitsForItsEnd) {
  put_station(0, fresh);
  session->discovery.scanDepth = 1;
  page->refresh_main_page(1);
  EXPECT_EQ(view.rowsShown, 0);
  EXPECT_EQ(session->records().deviceCount, 0);
  session->discovery.scanDepth = 0;
  page->refresh_main_page(1);
  EXPECT_EQ(session->records().deviceCount, 1);
}

TEST_F(SessionTest, RescanWithoutAdapterTellsOnceUnlessSuppressed) {
  open("no-adapter");
  page->start();
  EXPECT_TRUE(notice.shown.empty());  // the first scan says nothing
  EXPECT_EQ(view.texts.connection, kNoAdapterText);
  // Only a rescan with no adapter shows the error notice, with the no-adapter text as its caption.
  // Once suppressNoAdapterMessage is set, a later rescan adds no notice.
  EXPECT_EQ(page->rescan(kMainPageWindow), 0);
  EXPECT_EQ(view.texts.networkType, "");  // no adapter: no network to tell the type of
  ASSERT_EQ(notice.shown.size(), 1u);
  EXPECT_EQ(notice.shown[0].text, kNoAdapterRescanText);
  EXPECT_EQ(notice.shown[0].caption, kNoAdapterText);
  EXPECT_EQ(notice.shown[0].icon, NoticeIcon::Error);
  session->page.suppressNoAdapterMessage = 1;
  page->rescan(kMainPageWindow);
  EXPECT_EQ(notice.shown.size(), 1u);
}

struct StatusCase {
  int adding;
  int phase;
  int autoScan;
  const char* status;
};

// Adding takes priority over phase. Phase 1 shows the scanning text, and other phases show whether
// auto scan is on. The leading and trailing spaces are part of the expected texts.
TEST_F(SessionTest, StatusTextFollowsAddingPhaseAndAutoScan) {
  open("av-home");
  page->start();
  const StatusCase cases[] = {
      {1, 7, 1, "正在添加设备，请耐心等待..."},
      {0, 1, 1, " 正在扫描，请稍候..."},
      {0, 3, 1, " 自动扫描已开启 "},
      {0, 5, 0, " 自动扫描已关闭 "},
  };
  for (const StatusCase& c : cases) {
    session->records().addingDevice = c.adding;
    session->prefs.autoScan = static_cast<std::int16_t>(c.autoScan);
    EXPECT_EQ(main_page_texts(*session, c.phase).status, c.status) << c.phase;
  }
  // A network name set by the user turns the type from public to private.
  set_fixed_text(session->current_block().networkName, "MyHome2026");
  EXPECT_EQ(main_page_texts(*session, 3).networkType, "网络类型: 私有网络");
}

}  // namespace
}  // namespace zv::test
