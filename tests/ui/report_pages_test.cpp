// The about page and the diagnostics page, driven through their widgets on the simulated
// home network.

#include <QCheckBox>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QPrinter>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QUrl>

#include <gtest/gtest.h>

#include <map>

#include <sys/stat.h>

#include "gui_fixture.h"
#include "records/fixed_text.h"
#include "report/build_date.h"
#include "report/release_texts.h"
#include "state/cp936_text.h"
#include "state/known_devices.h"
#include "ui/device_list.h"
#include "support/text_file.h"
#include "window_driver.h"

namespace zv::ui {
namespace {

using test::GuiOnSim;

// Finds a button by object name and clicks it with the left mouse button. ASSERT inside a void
// helper only returns from the helper, so a missing button is reported under its name and the
// calling test goes on.
void click(GuiOnSim& s, const char* name) {
  auto* button = s.find<QAbstractButton>(name);
  ASSERT_NE(button, nullptr) << name;
  QTest::mouseClick(button, Qt::LeftButton);
}

// Makes the page whose object name matches the current tab of the sheet. Changing the current tab
// is the "shown" that the diagnostics tests depend on. With no match the current page stays and
// the assertion fails.
void show_page(GuiOnSim& s, const char* name) {
  QTabWidget& tabs = s.gui->sheet().tabs();
  for (int i = 0; i < tabs.count(); ++i)
    if (tabs.widget(i)->objectName() == name) tabs.setCurrentIndex(i);
  ASSERT_EQ(tabs.currentWidget()->objectName(), name);
}

// Copies column c of every row as text. A row with no item there gives an empty string, so the
// list always has rowCount entries and can be compared whole. Test 174 relies on this when it
// compares it with a list of "无" as long as the table.
QStringList column(QTableWidget& list, int c) {
  QStringList cells;
  for (int r = 0; r < list.rowCount(); ++r) cells << (list.item(r, c) ? list.item(r, c)->text() : QString());
  return cells;
}

// selectedRows(1) gives, for each fully selected row, the index in column 1, which the tests treat
// as the MAC. An empty string means no row is selected.
QString selected_mac(QTableWidget& list) {
  const auto rows = list.selectionModel()->selectedRows(1);
  return rows.isEmpty() ? QString() : rows.first().data().toString();
}

// Selects every row whose column-1 text equals mac, then checks that the selection reads back as
// that MAC. The check fails when no row matched.
void select_mac(QTableWidget& list, const QString& mac) {
  for (int r = 0; r < list.rowCount(); ++r)
    if (list.item(r, 1)->text() == mac) list.selectRow(r);
  ASSERT_EQ(selected_mac(list), mac);
}

DeviceRecord& record_of(GuiOnSim& s, const char* mac) {
  const int index = find_device_by_mac_text(s.session().records(), mac);
  if (index == 0) throw std::runtime_error(std::string("no record of ") + mac);
  return s.session().records().deviceRecords[static_cast<std::size_t>(index - 1)];
}

// --- about page ---

TEST(AboutPage, TextsPictureAndTheAutomaticScanningSwitch) {
  GuiOnSim s("av-home");
  s.start();
  show_page(s, "aboutPage");
  EXPECT_EQ(s.find<QLabel>("captionText")->text(), "ZV350 应用软件");
  EXPECT_EQ(s.find<QLabel>("versionText")->text().toStdString(), version_text(build_date()));
  EXPECT_EQ(s.find<QPushButton>("webLink")->text(), "https://zv350.example.org/");
  // A non-empty size shows the picture was laid out with room on the page.
  EXPECT_FALSE(s.find<QWidget>("aboutPicture")->size().isEmpty());

  auto* box = s.find<QCheckBox>("autoScanBox");
  ASSERT_TRUE(box->isChecked());
  click(s, "autoScanBox");
  EXPECT_EQ(s.session().prefs.autoScan, 0);
  EXPECT_EQ(s.find<QLabel>("statusText")->text(), " 自动扫描已关闭 ");
  // Full scans are counted before the two cycles. An unchanged count proves the switch stops
  // scanning at once, not after a cycle already due.
  const int scans = s.page().core().full_scans();
  s.run_cycles(2);
  EXPECT_EQ(s.page().core().full_scans(), scans);  // held at once

  click(s, "autoScanBox");
  EXPECT_EQ(s.find<QLabel>("statusText")->text(), " 自动扫描已开启 ");
  s.run_cycles(1);
  // After re-checking the box, a single cycle is enough for a new full scan.
  EXPECT_GT(s.page().core().full_scans(), scans);
}

// One case of the link test: the instance's name, whether the window runs as root, and the
// expected outcome.
struct LinkCase {
  const char* what;
  bool asRoot;
  bool opens;          // what the desktop answers
  bool browserAsked;   // the desktop was asked to open the address
  bool told;           // a box says how to open it
};

class AboutLink : public testing::TestWithParam<LinkCase> {};

// The stubbed openLink records every address it is asked to open and answers c.opens. As a user
// with a working desktop it is asked and no box appears. As root it is never asked and a box gives
// the address. When the desktop fails, it is asked and a box follows.
TEST_P(AboutLink, OpensAsTheDesktopUserOrSaysHow) {
  const LinkCase c = GetParam();
  QStringList asked;
  GuiOnSim s("no-adapter", default_preferences(), {}, [&](GuiSetup& setup) {
    setup.asRoot = c.asRoot;
    setup.openLink = [&asked, opens = c.opens](const QUrl& url) {
      asked << url.toString();
      return opens;
    };
  });
  s.start();
  show_page(s, "aboutPage");
  click(s, "webLink");
  EXPECT_EQ(asked, c.browserAsked ? QStringList{"https://zv350.example.org/"} : QStringList{});
  ASSERT_EQ(s.notice.shown.size(), c.told ? 1u : 0u);
  if (c.told) {
    EXPECT_NE(s.notice.shown[0].text.find("https://zv350.example.org/"), std::string::npos);
    // The box is owned by the about page's window, not left without a parent.
    EXPECT_EQ(s.notice.shown[0].owner, kAboutPageWindow);
  }
}

// The `what` strings become the instance names, so they must stay letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Cases, AboutLink,
                         testing::Values(LinkCase{"as_user", false, true, true, false},
                                         LinkCase{"as_root", true, true, false, true},
                                         LinkCase{"no_browser", false, false, true, true}),
                         [](const auto& param) { return std::string(param.param.what); });

// --- diagnostics page ---

class DiagnosticsPageTest : public testing::Test {
 protected:
  // Builds each test on av-home with the printing seam replaced. hasPrinter reports the member.
  // choose acts as the print dialog: it cancels while pdf is empty, otherwise it sends the output
  // to a PDF file at pdf. Both lambdas read the members when called, so a test may change them
  // between clicks.
  explicit DiagnosticsPageTest(PrefsRecord prefs = default_preferences())
      : s("av-home", prefs, {}, [this](GuiSetup& setup) {
          setup.printing.hasPrinter = [this] { return hasPrinter; };
          setup.printing.choose = [this](QPrinter& printer, QWidget*) {
            if (pdf.isEmpty()) return false;
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(pdf);
            return true;
          };
        }) {
    // Starting and running one cycle means the lists have stations before any test body runs.
    s.start();
    s.run_cycles(1);
  }

  QTableWidget& technical() { return *s.find<QTableWidget>("technicalList"); }
  QTableWidget& history() { return *s.find<QTableWidget>("historyList"); }
  // Every test file goes under the fixture's scratch folder.
  std::filesystem::path scratch(const char* name) { return files.path / name; }

  bool hasPrinter = true;
  QString pdf;  // empty: the user cancels the print dialog
  test::ScratchFolder files;
  // Declared last, so hasPrinter, pdf and files are built before the window whose lambdas read
  // them. The window is also destroyed before the scratch folder goes.
  GuiOnSim s;
};

TEST_F(DiagnosticsPageTest, ShownItListsTheReportAndHoldsTheCycle) {
  show_page(s, "diagnosticsPage");
  // Column 0 of the technical list holds the report's lines. Lines about a station on a NIC are
  // indented by three spaces under the NIC's line.
  const QStringList rows = column(technical(), 0);
  EXPECT_EQ(rows.first(), "On NIC #0 MAC = 02:5A:56:00:00:01");
  EXPECT_TRUE(rows.contains("   电力线以太网适配器 #1 MAC = 00:B0:52:0A:00:01"));
  EXPECT_TRUE(rows.contains("   版本: QA-1000-MAC-3-3-3312-01-20110801-FINAL "));
  EXPECT_TRUE(rows.last().startsWith("库文件: "));
  // Seven columns at the default diagnostics level. DiagnosticsLevelTwo below expects 13.
  EXPECT_EQ(history().columnCount(), 7);
  EXPECT_EQ(history().horizontalHeaderItem(5)->text(), "最后一次连接时间");
  EXPECT_TRUE(column(history(), 1).contains("00:B0:52:0A:00:02"));
  EXPECT_EQ(column(history(), 2), QStringList(history().rowCount(), "无"));

  // While the diagnostics page is shown, cycles run no full scan. Leaving for the main page lets
  // the next cycle scan again.
  const int scans = s.page().core().full_scans();
  s.run_cycles(2);
  EXPECT_EQ(s.page().core().full_scans(), scans);
  show_page(s, "mainPage");
  s.run_cycles(1);
  EXPECT_GT(s.page().core().full_scans(), scans);
}

// The main page and the history tell the same facts of each listed station: the record's
// name, the rate, the network it was seen on and when (this run, not "never").
TEST_F(DiagnosticsPageTest, HistoryAgreesWithTheMainPage) {
  // Runs two further cycles before the main page is read, so its rows are compared after more than
  // one scan.
  s.run_cycles(2);
  DeviceList& list = s.list();
  ASSERT_GE(list.rowCount(), 2);
  struct Row {
    QString name, rate;
  };
  // Keyed by the MAC text in column 1. Each entry holds the row's name and the text of the rate
  // column.
  std::map<QString, Row> shown;
  for (int r = 0; r < list.rowCount(); ++r)
    shown[list.text(r, 1)] = {list.text(r, 0), list.text(r, list.columns().rate_column())};
  // The block keeps the network name as fixed CP936 text. It is converted to UTF-8 to compare with
  // the history's column 4.
  const QString network = QString::fromStdString(cp936_to_utf8(fixed_text(s.session().current_block().networkName)));
  show_page(s, "diagnosticsPage");
  int matched = 0;
  for (int r = 0; r < history().rowCount(); ++r) {
    const auto row = shown.find(history().item(r, 1)->text());
    // History rows for stations not on the main page are skipped. `matched` must still reach the
    // main page's row count at the end.
    if (row == shown.end()) continue;
    ++matched;
    const QString mac = row->first;
    EXPECT_EQ(history().item(r, 0)->text(), row->second.name) << mac.toStdString();
    const QString rate = history().item(r, 3)->text();
    if (row->second.rate == "?")
      EXPECT_EQ(rate, "?") << mac.toStdString();
    else
      EXPECT_EQ(rate.toInt(), static_cast<int>(row->second.rate.toDouble())) << mac.toStdString() << " " << rate.toStdString();
    EXPECT_EQ(history().item(r, 4)->text(), network) << mac.toStdString();
    const QString seen = history().item(r, 5)->text();
    EXPECT_NE(seen, "无") << mac.toStdString();
    // A time of zero prints as Jan 1 or Dec 31 depending on the time zone. Either start would mean
    // the seen-time was never set.
    EXPECT_FALSE(seen.startsWith("Jan  1") || seen.startsWith("Dec 31")) << seen.toStdString();
  }
  EXPECT_EQ(matched, list.rowCount());
}

TEST_F(DiagnosticsPageTest, BuiltWhenShownNotWhenPainted) {
  show_page(s, "diagnosticsPage");
  set_fixed_text(record_of(s, "00:B0:52:0A:00:02").name, "Renamed");
  // grab() paints each list into a pixmap. If the lists were rebuilt on painting, the new name
  // would appear here.
  history().grab();
  technical().grab();
  EXPECT_FALSE(column(history(), 0).contains("Renamed"));
  show_page(s, "aboutPage");
  show_page(s, "diagnosticsPage");
  EXPECT_TRUE(column(history(), 0).contains("Renamed"));
}

// Control characters in texts from stations are shown as their Unicode control pictures (U+2400
// plus the code). For example ESC 0x1B becomes U+241B, CR U+240D, LF U+240A and BEL U+2407, while
// printable characters stay as they are.
TEST_F(DiagnosticsPageTest, TextsFromTheWireCannotSteerTheDisplay) {
  StationBlock& block = s.session().current_block();
  set_fixed_text(block.firmwareVersion, "FW\x1B[2J\r\n1.0");
  set_fixed_text(block.stations[0].firmwareVersion, "QA\x07\x1B]0;x");
  show_page(s, "diagnosticsPage");
  EXPECT_TRUE(column(technical(), 0).contains("   版本: FW\u241B[2J\u240D\u240A1.0 "));
  // Column 6 of the history holds each station's firmware version.
  EXPECT_TRUE(column(history(), 6).contains("QA\u2407\u241B]0;x"));
}

TEST_F(DiagnosticsPageTest, SelectionSurvivesARefreshAndAReorder) {
  show_page(s, "diagnosticsPage");
  select_mac(history(), "00:B0:52:0A:00:03");
  // Two clicks 5 px inside the header section of column 1. The test expects the MACs in descending
  // order after the second click.
  QTest::mouseClick(history().horizontalHeader()->viewport(), Qt::LeftButton, {},
                    QPoint(history().horizontalHeader()->sectionViewportPosition(1) + 5, 5));
  QTest::mouseClick(history().horizontalHeader()->viewport(), Qt::LeftButton, {},
                    QPoint(history().horizontalHeader()->sectionViewportPosition(1) + 5, 5));
  QStringList descending = column(history(), 1);
  // Checking the reversed range is ascending proves the column reads in descending order.
  EXPECT_TRUE(std::is_sorted(descending.rbegin(), descending.rend())) << descending.join(' ').toStdString();
  EXPECT_EQ(selected_mac(history()), "00:B0:52:0A:00:03");
  show_page(s, "mainPage");
  show_page(s, "diagnosticsPage");
  // A rebuild on showing keeps both the user's sort and the selected MAC.
  EXPECT_EQ(column(history(), 1), descending);  // the order the user chose stays
  EXPECT_EQ(selected_mac(history()), "00:B0:52:0A:00:03");
}

// Gives :02 a password, so deleting it must first ask whether to go on.
TEST_F(DiagnosticsPageTest, DeleteAsksForADeviceAndBeforeLosingAPassword) {
  set_fixed_text(record_of(s, "00:B0:52:0A:00:02").passwordText, "ZXCV-BNMA-SDFG-HJKL");
  show_page(s, "diagnosticsPage");
  const int rows = history().rowCount();
  history().clearSelection();
  click(s, "deleteButton");
  ASSERT_EQ(s.notice.shown.size(), 1u);
  EXPECT_EQ(s.notice.shown[0].text, "请选中一个设备.");
  EXPECT_EQ(s.notice.shown[0].caption, "注意!");

  select_mac(history(), "00:B0:52:0A:00:02");
  // The scripted fake notice gives this answer to the next question. No keeps both the row and its
  // selection.
  s.notice.scriptedAnswers = {NoticeAnswer::No};
  click(s, "deleteButton");
  ASSERT_EQ(s.notice.shown.size(), 2u);
  EXPECT_EQ(s.notice.shown[1].text, "确定要删除已输入密码的设备?");
  EXPECT_EQ(history().rowCount(), rows);
  EXPECT_EQ(selected_mac(history()), "00:B0:52:0A:00:02");

  s.notice.scriptedAnswers = {NoticeAnswer::Yes};
  click(s, "deleteButton");
  EXPECT_EQ(history().rowCount(), rows - 1);
  EXPECT_FALSE(column(history(), 1).contains("00:B0:52:0A:00:02"));
  EXPECT_EQ(find_device_by_mac_text(s.session().records(), "00:B0:52:0A:00:02"), 0);

  select_mac(history(), "00:B0:52:0A:00:03");  // no password: no question
  click(s, "deleteButton");
  // Still three boxes: deleting :03, which has no password, asked nothing.
  EXPECT_EQ(s.notice.shown.size(), 3u);
  EXPECT_EQ(history().rowCount(), rows - 2);

  // Saved: a window started on the same data has lost both.
  GuiOnSim again("av-home", default_preferences(), s.data.path);
  EXPECT_EQ(find_device_by_mac_text(again.session().records(), "00:B0:52:0A:00:03"), 0);
  EXPECT_EQ(again.session().records().deviceCount, s.session().records().deviceCount);
}

TEST_F(DiagnosticsPageTest, SaveWritesTheReportAsPrivateUtf8Text) {
  show_page(s, "diagnosticsPage");
  const std::filesystem::path file = scratch("report.txt");
  QStringList filters;
  // The dialog runs its own event loop, so its answer is arranged before the button that opens it
  // is clicked.
  test::answer_file_dialog("saveReportDialog", QString::fromStdString(file.string()), &filters);
  click(s, "saveReportButton");
  EXPECT_EQ(filters, (QStringList{"Diagnostics (*.TXT *.txt)", "All (*)"}));
  const std::string text = test::read_text_file(file);
  EXPECT_TRUE(text.starts_with("诊断信息报告:\t\t\t\t\t")) << text;
  EXPECT_NE(text.find("\n主机信息:\n"), std::string::npos);
  // The technical list's last line appears in the file as a whole line.
  EXPECT_NE(text.find("\n" + column(technical(), 0).last().toStdString() + "\n"), std::string::npos);
  EXPECT_NE(text.find("00:B0:52:0A:00:02\t无\t"), std::string::npos);
  struct stat st{};
  ASSERT_EQ(stat(file.c_str(), &st), 0);
  // Masking with 07777 keeps every permission bit, so any group, other or special bit makes the
  // value differ from 0600.
  EXPECT_EQ(st.st_mode & 07777, 0600u);
  EXPECT_TRUE(s.notice.shown.empty());

  // A folder that cannot exist (a file stands in its place, which stops root too): the
  // failure is told, not swallowed.
  const std::string unwritable = (file / "zv-report.txt").string();
  test::answer_file_dialog("saveReportDialog", QString::fromStdString(unwritable));
  click(s, "saveReportButton");
  ASSERT_EQ(s.notice.shown.size(), 1u);
  // The box gives the path, then ": ", then the reason for the failure.
  EXPECT_TRUE(s.notice.shown[0].text.starts_with("无法保存报告 " + unwritable + ": ")) << s.notice.shown[0].text;
  EXPECT_EQ(s.notice.shown[0].caption, "错误");
}

TEST_F(DiagnosticsPageTest, PrintsFromMemoryOrSaysWhyNot) {
  show_page(s, "diagnosticsPage");
  // With no printer the button warns and never opens the print dialog.
  hasPrinter = false;
  click(s, "printReportButton");
  ASSERT_EQ(s.notice.shown.size(), 1u);
  EXPECT_EQ(s.notice.shown[0].text, "只有安装打印机后才能执行打印相关的操作.");
  EXPECT_EQ(s.notice.shown[0].caption, "注意!");
  EXPECT_EQ(s.notice.shown[0].icon, NoticeIcon::Warning);

  hasPrinter = true;
  click(s, "printReportButton");  // the user cancels: nothing printed, nothing said
  EXPECT_EQ(s.notice.shown.size(), 1u);

  pdf = QString::fromStdString(scratch("report.pdf").string());
  click(s, "printReportButton");
  EXPECT_EQ(s.notice.shown.size(), 1u);
  EXPECT_TRUE(test::read_text_file(scratch("report.pdf")).starts_with("%PDF"));
  // Only the PDF is in the scratch folder, so printing went from memory without writing a report
  // file first.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(files.path), std::filesystem::directory_iterator()),
            1);  // no report file was written for the printer

  // The folder does not exist, so the printer cannot write its file and an error box follows.
  pdf = QString::fromStdString(scratch("missing/report.pdf").string());
  click(s, "printReportButton");
  ASSERT_EQ(s.notice.shown.size(), 2u);
  EXPECT_EQ(s.notice.shown[1].text, "无法打印报告。");
  EXPECT_EQ(s.notice.shown[1].caption, "错误");
}

class DiagnosticsLevelTwo : public DiagnosticsPageTest {
 protected:
  // Static because it runs before the base class is built, to hand the base its preferences.
  static PrefsRecord level_two() {
    PrefsRecord prefs = default_preferences();
    prefs.diagnosticsLevel = 2;
    return prefs;
  }
  DiagnosticsLevelTwo() : DiagnosticsPageTest(level_two()) {}
};

TEST_F(DiagnosticsLevelTwo, HistoryHasTheCounterColumnsAndNicsTheirTraffic) {
  show_page(s, "diagnosticsPage");
  EXPECT_EQ(history().columnCount(), 13);
  EXPECT_EQ(history().horizontalHeaderItem(12)->text(), "最低速率");
  EXPECT_EQ(history().columnWidth(12), 60);
  bool traffic = false;
  // At level two at least one NIC line gives its traffic, under the read-data label.
  for (const QString& row : column(technical(), 0)) traffic = traffic || row.startsWith("   读数据: ");
  EXPECT_TRUE(traffic);
}

}  // namespace
}  // namespace zv::ui
