// The property sheet and the main page, driven through their widgets.

#include "ui/main_page.h"

#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>

#include <gtest/gtest.h>

#include "gui_fixture.h"
#include "transport/memory_backend.h"

namespace zv::ui {
namespace {

using test::GuiOnSim;

// Assumes the label exists; the result of find is used without a check.
QString text_of(GuiOnSim& s, const char* label) { return s.find<QLabel>(label)->text(); }

void click(GuiOnSim& s, const char* button) {
  QPushButton* b = s.find<QPushButton>(button);
  // The streamed name makes a failed lookup report which button was missing.
  ASSERT_NE(b, nullptr) << button;
  QTest::mouseClick(b, Qt::LeftButton);
}

QStringList tab_names(GuiOnSim& s) {
  QStringList names;
  QTabWidget& tabs = s.gui->sheet().tabs();
  // Reads object names, not tab titles, in tab order.
  for (int i = 0; i < tabs.count(); ++i) names << tabs.widget(i)->objectName();
  return names;
}

TEST(PropertySheet, PagesButtonAndCaption) {
  GuiOnSim s("av-home");
  EXPECT_EQ(tab_names(s), (QStringList{"mainPage", "privateNetworkPage", "linkHistoryPage", "diagnosticsPage", "aboutPage"}));
  EXPECT_EQ(s.gui->sheet().windowTitle(), "ZV350 应用软件");
  EXPECT_TRUE(s.gui->sheet().windowFlags() & Qt::WindowMinimizeButtonHint);
  const auto buttons = s.gui->sheet().findChildren<QPushButton*>("closeButton");
  ASSERT_EQ(buttons.size(), 1);
  EXPECT_EQ(buttons[0]->text(), "关闭");

  // A diagnostics level of 0 drops the diagnostics tab and leaves the other four in the same
  // order.
  PrefsRecord noDiagnostics = default_preferences();
  noDiagnostics.diagnosticsLevel = 0;
  GuiOnSim four("av-home", noDiagnostics);
  EXPECT_EQ(tab_names(four), (QStringList{"mainPage", "privateNetworkPage", "linkHistoryPage", "aboutPage"}));
}

TEST(PropertySheet, ClosingSavesAndTheLayoutComesBack) {
  test::ScratchFolder data;
  {
    GuiOnSim s("av-home", default_preferences(), data.path);
    s.start();
    s.run_cycles(1);
    ListLayout layout = s.list().list_layout();
    layout.columnOrder = {0, 1, 2, 3, 4};
    layout.columnWidths = {150, 130, 75, 85, 115};
    layout.sortColumn = 2;
    layout.sortDirection = 0;
    s.list().apply_list_layout(layout);
    click(s, "closeButton");
  }
  GuiOnSim again("av-home", default_preferences(), data.path);
  const ListLayout back = again.list().list_layout();
  EXPECT_EQ(back.columnOrder, (std::array<std::int32_t, 5>{0, 1, 2, 3, 4}));
  EXPECT_EQ(back.columnWidths, (std::array<std::int32_t, 5>{150, 130, 75, 85, 115}));
  EXPECT_EQ(back.sortColumn, 2);
  EXPECT_EQ(back.sortDirection, 0);
}

TEST(MainPage, FirstScanWaitsForTheWindowAndFillsTheLists) {
  GuiOnSim s("av-home");
  // The spy is attached before show() so a first scan that finishes quickly is not missed; wait()
  // runs the event loop for up to 5 s.
  QSignalSpy done(&s.page(), &MainPage::firstScanDone);
  s.gui->show();
  EXPECT_FALSE(s.page().started());  // shown first; the scan comes from the event loop
  ASSERT_TRUE(done.wait(5000));
  auto* local = s.find<QTableWidget>("localList");
  ASSERT_EQ(local->rowCount(), 1);
  EXPECT_EQ(local->item(0, 1)->text(), "00:B0:52:0A:00:01");
  EXPECT_TRUE(text_of(s, "connectionText").startsWith("连接到 "));
  // The local list is filled by the first scan, but the adapter list needs one cycle before its
  // two rows appear.
  s.run_cycles(1);
  EXPECT_EQ(s.list().rowCount(), 2);
  EXPECT_EQ(text_of(s, "deviceCountText"), "2 台电力线以太网适配器:");
  EXPECT_EQ(text_of(s, "networkTypeText"), "网络类型: 公共网络");
  EXPECT_EQ(text_of(s, "statusText"), " 自动扫描已开启 ");
  EXPECT_TRUE(s.find<QPushButton>("resetButton")->isEnabled());
  EXPECT_TRUE(s.find<QPushButton>("upgradeButton")->isEnabled());
  for (const char* name : {"renameButton", "passwordButton", "addButton", "scanButton", "connectButton"})
    EXPECT_TRUE(s.find<QPushButton>(name)->isEnabled()) << name;
}

TEST(MainPage, ConnectActsOnTheNicOfTheRowClicked) {
  GuiOnSim s("two-nics");
  s.start();
  auto* local = s.find<QTableWidget>("localList");
  // Row 0 of the local list belongs to NIC index 1, so the check on currentNic proves the connect
  // used the row's NIC and not the row number.
  ASSERT_EQ(local->rowCount(), 1);  // only the second NIC has an adapter
  local->selectRow(0);
  click(s, "connectButton");
  EXPECT_EQ(s.session().transport.currentNic, 1);
  s.run_cycles(1);
  EXPECT_EQ(s.list().rowCount(), 1);
  EXPECT_EQ(s.list().text(0, 1), "00:B0:52:0E:00:02");
  EXPECT_TRUE(s.notice.shown.empty());
}

TEST(MainPage, ScanWithoutAdapterSaysSoEachTime) {
  GuiOnSim s("no-adapter");
  s.start();
  EXPECT_TRUE(s.notice.shown.empty());  // nothing until the scan button is pressed
  EXPECT_EQ(text_of(s, "connectionText"), "未搜索到本地电力线以太网适配器");
  EXPECT_EQ(text_of(s, "networkTypeText"), "");  // no adapter: no network type to tell
  click(s, "scanButton");
  // Two clicks must give two notices: the message is not suppressed after the first time.
  click(s, "scanButton");
  ASSERT_EQ(s.notice.shown.size(), 2u);
  EXPECT_EQ(s.notice.shown[0].text, "未搜索到本地电力线以太网适配器，请检查连接是否正常.");
  EXPECT_EQ(s.notice.shown[0].caption, "未搜索到本地电力线以太网适配器");
  EXPECT_EQ(s.notice.shown[0].owner, kMainPageWindow);
}

// Each reason a NIC cannot be opened that the user can fix gets its own sentence, naming
// what is missing and the command that fixes it, in place of "no adapter found".
TEST(MainPage, WithoutAccessToTheWireSaysWhatIsMissingAndTheFix) {
  struct Case {
    OpenFailure failure;
    std::vector<std::string> words;
  };
  // Both interfaces get the same failure so the sentence cannot come from a mix of reasons.
  const std::string helper = "/usr/lib/zv350/zv350-wire";
  const std::vector<Case> cases = {
      {OpenFailure::HelperNotInGroup, {"不在 zv350 组中", helper, "sudo usermod -aG zv350 $USER", "重新登录"}},
      {OpenFailure::HelperNeedsNewLogin, {"已加入 zv350 组", "重新登录"}},
      {OpenFailure::HelperMissing, {"找不到", helper, "sudo apt install --reinstall zv350"}},
      {OpenFailure::HelperWithoutCapability, {"CAP_NET_RAW", "sudo setcap cap_net_raw+ep " + helper}},
      {OpenFailure::NoPermission, {"CAP_NET_RAW"}},
  };
  for (const Case& c : cases) {
    VirtualClock clock;
    MemoryBackend backend(clock);
    backend.add_interface("eth0", {0x02, 0, 0, 0, 0, 1}, c.failure, helper);
    backend.add_interface("eth1", {0x02, 0, 0, 0, 0, 2}, c.failure, helper);
    GuiOnSim s(backend, clock);
    s.start();
    const std::string text = text_of(s, "connectionText").toStdString();
    for (const std::string& word : c.words) EXPECT_NE(text.find(word), std::string::npos) << text;
    // Every case must also leave out the generic no-adapter sentence.
    EXPECT_EQ(text.find("未搜索到本地电力线以太网适配器"), std::string::npos) << text;
  }
  // A NIC that failed for another reason: no adapter found, as before.
  VirtualClock clock;
  MemoryBackend backend(clock);
  // A fixable failure on eth0 alongside a NoSuchDevice on eth1 still gives only the generic
  // sentence.
  backend.add_interface("eth0", {0x02, 0, 0, 0, 0, 1}, OpenFailure::HelperNotInGroup, helper);
  backend.add_interface("eth1", {0x02, 0, 0, 0, 0, 2}, OpenFailure::NoSuchDevice);
  GuiOnSim s(backend, clock);
  s.start();
  EXPECT_EQ(text_of(s, "connectionText"), "未搜索到本地电力线以太网适配器");
}

TEST(MainPage, UpgradeOfAnAdapterThatCannotBeUpgradedIsRefused) {
  GuiOnSim s("no-adapter");
  s.start();
  // Enabled by hand so the click reaches the upgrade handler even though no adapter is connected.
  s.find<QPushButton>("upgradeButton")->setEnabled(true);
  click(s, "upgradeButton");
  ASSERT_EQ(s.notice.shown.size(), 1u);
  EXPECT_EQ(s.notice.shown[0].text, "此类设备无法进行升级。");
  EXPECT_EQ(s.notice.shown[0].caption, "Stop");
}

TEST(MainPage, RenameButtonEditsTheSelectedRow) {
  GuiOnSim s("hp10-network");
  s.start();
  s.run_cycles(1);
  ASSERT_EQ(s.list().rowCount(), 2);
  s.list().selectRow(1);
  click(s, "renameButton");
  auto* editor = s.list().findChild<QLineEdit*>("renameEditor");
  ASSERT_NE(editor, nullptr);
  editor->setText("阁楼");
  // Return commits the new name; the check waits up to 5 s because the list text changes only
  // after the rename has gone through.
  QTest::keyClick(editor, Qt::Key_Return);
  ASSERT_TRUE(QTest::qWaitFor([&] { return s.list().text(1, 0) == "阁楼"; }, 5000));
  // Editing must not leave automatic scanning held once the rename is done.
  EXPECT_EQ(s.session().cycle.autoScanSuspended, 0);
}

TEST(MainPage, AStationThatGoesSilentLeavesTheList) {
  GuiOnSim s("hp10-network");
  s.start();
  s.run_cycles(1);
  ASSERT_EQ(s.list().rowCount(), 2);
  auto& adapters = s.env().network->segment(0).adapters();
  // Removing the station from the simulated segment makes it stop answering without touching the
  // window.
  std::erase_if(adapters, [](const sim::SimulatedAdapter& a) {
    return a.config().mac == MacAddress{0x02, 0x48, 0x50, 0x0C, 0x00, 0x03};
  });
  s.run_cycles(4);  // ageing drops it: HomePlug 1.0 stations are never probed
  EXPECT_EQ(s.list().rowCount(), 1);
  // The station that is still present is the one left in the list.
  EXPECT_EQ(s.list().text(0, 1), "02:48:50:0C:00:02");
}

TEST(MainPage, AddDialogIsEndedByARefreshOnlyWhileOpen) {
  GuiOnSim s("av-home");
  s.start();
  auto* dialog = new QDialog(&s.page());
  dialog->open();
  // The page is told about a dialog that is open, so the next call must close it.
  s.page().set_add_dialog(dialog);
  s.page().end_add_dialog();
  EXPECT_FALSE(dialog->isVisible());
  delete dialog;
  // Called again after the dialog was deleted; the test fails if this call touches it.
  s.page().end_add_dialog();  // closed and gone: untouched
}

}  // namespace
}  // namespace zv::ui
