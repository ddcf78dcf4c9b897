// The link history tab and the main page's security line, through the real window on the
// simulated network.

#include <gtest/gtest.h>

#include <QApplication>
#include <QChartView>
#include <QXYSeries>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTest>

#include <fstream>
#include <sstream>

#include "gui_fixture.h"
#include "sim/simulated_adapter.h"
#include "ui/history/link_history_page.h"

namespace zv::test {
namespace {

// The station the first test slows to 20 and then brings back to 120, so its graph gets at least
// one marked drop.
const MacAddress kLivingRoom{0x00, 0xB0, 0x52, 0x0A, 0x00, 0x02};

// Gathers the object names of every child widget whose name starts with "chart ", sorted so the
// comparison does not depend on the order the page created its graphs.
QStringList chart_names(QWidget& page) {
  QStringList names;
  for (QWidget* w : page.findChildren<QWidget*>())
    if (w->objectName().startsWith("chart ")) names.push_back(w->objectName());
  names.sort();
  return names;
}

// Returns nullptr without touching the tabs when the window has no history page; otherwise makes
// it the current tab, and callers assert on the result.
ui::LinkHistoryPage* show_history_tab(GuiOnSim& gui) {
  auto* page = gui.find<ui::LinkHistoryPage>("linkHistoryPage");
  if (page != nullptr) gui.gui->sheet().tabs().setCurrentWidget(page);
  return page;
}

TEST(LinkHistoryTab, GraphsEachStationWithItsDropsAndExportsTheSpan) {
  GuiOnSim gui("av-home");
  gui.start();
  gui.run_cycles(4);
  // Two cycles at the low rate, then three back at the high one: 4 + 2 + 3 = 9 cycles recorded in
  // all, which is why the sample count below can be held to at least 16.
  gui.env().network->find(kLivingRoom)->set_phy_rate(20);
  gui.run_cycles(2);
  gui.env().network->find(kLivingRoom)->set_phy_rate(120);
  gui.run_cycles(3);

  ui::LinkHistoryPage* page = show_history_tab(gui);
  ASSERT_NE(page, nullptr);
  // A graph per station, named after its MAC; the summary counts the drops marked in them.
  const QStringList charts = chart_names(*page);
  EXPECT_EQ(charts, (QStringList{"chart 00:B0:52:0A:00:02", "chart 00:B0:52:0A:00:03", "chart 00:B0:52:0A:00:04"}));
  const QString summary = page->findChild<QLabel*>("summaryText")->text();
  // Three stations are counted even though only two report a rate; the first group captures the
  // samples and the second the drops.
  const auto counted = QRegularExpression("^3 台设备, (\\d+) 个样本, 掉速 (\\d+) 次$").match(summary);
  ASSERT_TRUE(counted.hasMatch()) << summary.toStdString();
  EXPECT_GE(counted.captured(1).toInt(), 16) << "two stations with a rate, eight cycles and more";
  EXPECT_GE(counted.captured(2).toInt(), 1);
  // One slowdown is expected, but the bound allows up to three so the test does not hang on
  // exactly how drops are counted at the edges.
  EXPECT_LE(counted.captured(2).toInt(), 3);

  // The export button writes the CSV of the span to the chosen file.
  ScratchFolder out;
  const QString file = QString::fromStdString((out.path / "history.csv").string());
  page->set_file_chooser([file] { return file; });
  QTest::mouseClick(page->findChild<QPushButton*>("exportButton"), Qt::LeftButton);
  std::ifstream in(file.toStdString());
  std::string header;
  std::getline(in, header);
  // The trailing carriage return shows the CSV uses CRLF line ends, and std::getline strips only
  // the newline.
  EXPECT_EQ(header, "time,mac,name,type,rate_mbps,low_mbps,high_mbps,counter_a,counter_b\r");
  int rows = 0;
  for (std::string line; std::getline(in, line);) ++rows;
  // One row per station per recorded cycle: 3 stations times, for example, 9 cycles gives 27 rows.
  EXPECT_EQ(rows, static_cast<int>(3 * gui.session().history.cycles().size()));

  // A file that cannot be written is told; nothing else happens.
  EXPECT_FALSE(page->export_csv(QString::fromStdString((out.path / "missing" / "x.csv").string())));
  ASSERT_FALSE(gui.notice.shown.empty());
  EXPECT_EQ(gui.notice.shown.back().caption, "错误");
}

// The median is drawn over the time the samples cover, not over the whole span shown.
TEST(LinkHistoryTab, TheMedianSpansTheSamplesOnly) {
  GuiOnSim gui("av-home");
  gui.start();
  gui.run_cycles(4);
  ui::LinkHistoryPage* page = show_history_tab(gui);
  ASSERT_NE(page, nullptr);
  auto* view = page->findChild<QChartView*>("chart 00:B0:52:0A:00:02");
  ASSERT_NE(view, nullptr);
  const QXYSeries* rate = nullptr;
  const QXYSeries* median = nullptr;
  for (QAbstractSeries* series : view->chart()->series()) {
    if (series->name() == "速率") rate = qobject_cast<QXYSeries*>(series);
    if (series->name() == "中位") median = qobject_cast<QXYSeries*>(series);
  }
  ASSERT_NE(rate, nullptr);
  ASSERT_NE(median, nullptr);
  ASSERT_GE(rate->count(), 2);
  // A median drawn as a single segment: two points, whose x values must equal those of the first
  // and last rate samples.
  ASSERT_EQ(median->count(), 2);
  EXPECT_EQ(median->at(0).x(), rate->at(0).x());
  EXPECT_EQ(median->at(1).x(), rate->at(rate->count() - 1).x());
}

TEST(LinkHistoryTab, WithoutHistoryItSaysSo) {
  // With no adapter nothing is recorded, so there are no graphs and the summary falls back to its
  // empty-span sentence.
  GuiOnSim gui("no-adapter");
  gui.start();
  ui::LinkHistoryPage* page = show_history_tab(gui);
  ASSERT_NE(page, nullptr);
  EXPECT_TRUE(chart_names(*page).isEmpty());
  EXPECT_EQ(page->findChild<QLabel*>("summaryText")->text(), "这段时间没有记录");
}

TEST(SecurityLine, NamesThePublicNetworkAndItsFixOpensThePrivateNetworkPage) {
  GuiOnSim gui("av-home");
  gui.start();
  gui.run_cycles(1);
  auto* line = gui.find<QLabel>("securityText");
  ASSERT_NE(line, nullptr);
  EXPECT_TRUE(line->text().startsWith("安全检查: 公共网络")) << line->text().toStdString();
  EXPECT_TRUE(line->toolTip().contains("输入密码")) << "every finding with its action";
  auto* fix = gui.find<QPushButton>("securityFixButton");
  ASSERT_NE(fix, nullptr);
  ASSERT_TRUE(fix->isVisible());
  EXPECT_EQ(fix->text(), "设置私有网络...");
  QTest::mouseClick(fix, Qt::LeftButton);
  // The fix button is checked by where it leads: the current tab's title after the click.
  EXPECT_EQ(gui.gui->sheet().tabs().tabText(gui.gui->sheet().tabs().currentIndex()), "私有网络");
}

TEST(SecurityLine, NoAdapterNoLine) {
  GuiOnSim gui("no-adapter");
  gui.start();
  // Without an adapter the security line is left empty and its fix button hidden.
  EXPECT_EQ(gui.find<QLabel>("securityText")->text(), "");
  EXPECT_FALSE(gui.find<QPushButton>("securityFixButton")->isVisible());
}

}  // namespace
}  // namespace zv::test
