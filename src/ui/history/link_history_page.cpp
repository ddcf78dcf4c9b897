/*
 * Draws one chart per station from the session's link history over the span chosen in the combo
 * box, and exports the same span as CSV. refresh deletes the previous charts, builds station
 * series from the history's cycles between now minus the span and now, names stations from the
 * device records, and sums samples and drops for the summary line. It runs when the page is shown,
 * when the span changes and on the refresh button. Export asks chooseFile_ for a path and writes
 * through QSaveFile, so the file is replaced only by a complete write.
 */
#include "ui/history/link_history_page.h"

#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QDateTime>
#include <QDateTimeAxis>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineSeries>
#include <QPushButton>
#include <QSaveFile>
#include <QScatterSeries>
#include <QScrollArea>
#include <QValueAxis>

#include <algorithm>

#include "history/device_names.h"
#include "history/history_csv.h"
#include "history/history_thinning.h"
#include "history/link_series.h"
#include "ui/translated_text.h"

namespace zv::ui {
namespace {

// One choice of the span box: its untranslated label, its length in milliseconds and the label
// format of the time axis.
struct Span {
  const char* text;
  std::int64_t ms;
  const char* timeFormat;  // of the time axis
};

constexpr Span kSpans[] = {
    {N_("最近一小时"), kHourMs, "HH:mm"},
    {N_("最近一天"), kDayMs, "HH:mm"},
    {N_("最近一周"), 7 * kDayMs, "MM-dd HH:mm"},
};

const Span& span_at(int index) {
  // The index is clamped into kSpans, so -1 (the combo box with no current item) selects the first
  // span, one hour, and any index past the end selects the last, one week.
  return kSpans[static_cast<std::size_t>(std::clamp(index, 0, static_cast<int>(std::size(kSpans)) - 1))];
}

constexpr int kChartHeight = 190;
constexpr std::size_t kFewSamples = 10;

// The station shows as its name with the MAC in parentheses, or as the MAC alone when the records
// have no name; then either its rate figures and drop count, or a note that it has no rates.
QString station_title(const StationSeries& s, const std::string& name) {
  const QString mac = QString::fromStdString(format_mac(s.mac));
  const QString who = name.empty() ? mac : QString::fromStdString(name) + " (" + mac + ")";
  if (s.points.empty()) return who + qtr("  没有速率");
  return who + qtr("  最低 %1 · 中位 %2 · 最高 %3 Mbps · 掉速 %4 次")
                   .arg(s.minMbps)
                   .arg(s.medianMbps)
                   .arg(s.maxMbps)
                   .arg(s.drops);
}

// The rate as a line, the lows of thinned points under it, the median dashed, drops red.
QChartView* station_chart(const StationSeries& s, const std::string& name, std::int64_t fromMs, std::int64_t toMs,
                          const Span& span, QWidget* parent) {
  auto* chart = new QChart;
  chart->setTitle(station_title(s, name));
  chart->legend()->hide();
  chart->setMargins(QMargins(4, 4, 4, 4));
  auto* rate = new QLineSeries(chart);
  rate->setName(qtr("速率"));
  // A few samples in a long span make no visible line: each is marked.
  rate->setPointsVisible(s.points.size() < kFewSamples);
  auto* low = new QLineSeries(chart);
  low->setName(qtr("最低"));
  low->setPen(QPen(QColor(0x90, 0xB0, 0xE0), 1));
  auto* drops = new QScatterSeries(chart);
  drops->setName(qtr("掉速"));
  drops->setColor(Qt::red);
  drops->setBorderColor(Qt::red);
  drops->setMarkerSize(7);
  for (const SeriesPoint& p : s.points) {
    const auto t = static_cast<qreal>(p.timeMs);
    rate->append(t, p.rateMbps);
    low->append(t, p.lowMbps);
    // A drop is marked at the low value of its point, so the red marker sits on the low line.
    if (p.drop) drops->append(t, p.lowMbps);
  }
  // The median of the samples, over the time they cover: not claimed where none were taken.
  auto* median = new QLineSeries(chart);
  median->setName(qtr("中位"));
  median->setPen(QPen(QColor(0x30, 0x90, 0x30), 1, Qt::DashLine));
  // The median line is two points, at the first and last sample times; with no samples it stays
  // empty.
  if (!s.points.empty()) {
    median->append(static_cast<qreal>(s.points.front().timeMs), s.medianMbps);
    median->append(static_cast<qreal>(s.points.back().timeMs), s.medianMbps);
  }
  for (QAbstractSeries* series : {static_cast<QAbstractSeries*>(low), static_cast<QAbstractSeries*>(median),
                                  static_cast<QAbstractSeries*>(rate), static_cast<QAbstractSeries*>(drops)})
    chart->addSeries(series);

  auto* time = new QDateTimeAxis(chart);
  time->setFormat(QString::fromLatin1(span.timeFormat));
  // The axis covers the whole span rather than only the samples, so all charts of one refresh
  // share one time scale.
  time->setRange(QDateTime::fromMSecsSinceEpoch(fromMs), QDateTime::fromMSecsSinceEpoch(toMs));
  time->setTickCount(7);
  auto* mbps = new QValueAxis(chart);
  // The rate axis reaches 15% above the highest rate, with 10 as its floor: a maximum of 40 gives
  // 46, a maximum of 5 gives 10.
  mbps->setRange(0, std::max(10.0, s.maxMbps * 1.15));
  mbps->setLabelFormat("%d");
  mbps->setTitleText("Mbps");
  chart->addAxis(time, Qt::AlignBottom);
  chart->addAxis(mbps, Qt::AlignLeft);
  // The axes must be on the chart before a series can attach to them; each of the four series gets
  // both.
  for (QAbstractSeries* series : chart->series()) {
    series->attachAxis(time);
    series->attachAxis(mbps);
  }
  auto* view = new QChartView(chart, parent);
  // The MAC in the object name lets a test find a given station's chart.
  view->setObjectName(QStringLiteral("chart ") + QString::fromStdString(format_mac(s.mac)));
  view->setRenderHint(QPainter::Antialiasing);
  view->setMinimumHeight(kChartHeight);
  return view;
}

}  // namespace

LinkHistoryPage::LinkHistoryPage(Session& session, QWidget* parent) : QWidget(parent), s_(session) {
  setObjectName("linkHistoryPage");
  spanBox_ = new QComboBox(this);
  spanBox_->setObjectName("spanBox");
  for (const Span& span : kSpans) spanBox_->addItem(qtr(span.text));
  auto* refreshButton = new QPushButton(qtr("刷新"), this);
  refreshButton->setObjectName("refreshButton");
  auto* exportButton = new QPushButton(qtr("导出 CSV..."), this);
  exportButton->setObjectName("exportButton");
  summaryText_ = new QLabel(this);
  summaryText_->setObjectName("summaryText");

  // charts_ has no parent until setWidget gives it to the scroll area, which then owns it.
  charts_ = new QWidget;
  chartsLayout_ = new QVBoxLayout(charts_);
  chartsLayout_->setContentsMargins(0, 0, 0, 0);
  auto* scroll = new QScrollArea(this);
  scroll->setObjectName("chartsArea");
  scroll->setWidgetResizable(true);
  scroll->setWidget(charts_);

  auto* controls = new QHBoxLayout;
  controls->addWidget(new QLabel(qtr("时间范围:"), this));
  controls->addWidget(spanBox_);
  controls->addWidget(refreshButton);
  controls->addSpacing(16);
  controls->addWidget(summaryText_, 1);
  controls->addWidget(exportButton);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(controls);
  layout->addWidget(scroll, 1);

  // The default chooser; set_file_chooser replaces it.
  chooseFile_ = [this] {
    return QFileDialog::getSaveFileName(this, qtr("导出链路历史"), QStringLiteral("link-history.csv"),
                                        qtr("CSV 文件 (*.csv *.CSV)"));
  };
  connect(spanBox_, &QComboBox::currentIndexChanged, this, [this] { refresh(); });
  connect(refreshButton, &QPushButton::clicked, this, [this] { refresh(); });
  connect(exportButton, &QPushButton::clicked, this, [this] { on_export(); });
}

std::int64_t LinkHistoryPage::span_ms() const { return span_at(spanBox_->currentIndex()).ms; }

void LinkHistoryPage::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  refresh();
}

void LinkHistoryPage::refresh() {
  // takeAt(0) until it returns null empties the layout, the stretch from the previous refresh
  // included; the stretch has no widget, and deleting its null pointer does nothing.
  while (QLayoutItem* item = chartsLayout_->takeAt(0)) {
    delete item->widget();
    delete item;
  }
  const Span& span = span_at(spanBox_->currentIndex());
  // The span ends at the history's own clock, not the wall clock, so charts and export agree with
  // the times it recorded.
  const std::int64_t now = s_.history.now_ms();
  const std::int64_t from = now - span.ms;
  const auto all = station_series(s_.history.cycles(), from, now);
  const NameOf nameOf = names_of_records(s_.records());
  std::size_t samples = 0, drops = 0;
  for (const StationSeries& series : all) {
    chartsLayout_->addWidget(station_chart(series, nameOf(series.mac), from, now, span, charts_));
    samples += series.points.size();
    drops += series.drops;
  }
  // The stretch keeps a few charts at the top of the scroll area instead of spreading them out.
  chartsLayout_->addStretch();
  summaryText_->setText(all.empty() ? qtr("这段时间没有记录")
                                    : qtr("%1 台设备, %2 个样本, 掉速 %3 次")
                                          .arg(all.size())
                                          .arg(samples)
                                          .arg(drops));
}

bool LinkHistoryPage::export_csv(const QString& file) {
  const std::int64_t now = s_.history.now_ms();
  const NameOf nameOf = names_of_records(s_.records());
  // The CSV starts at the same point as the shown span, now minus span_ms().
  const std::string csv = history_csv(s_.history.cycles(), now - span_ms(), {}, nameOf);
  QSaveFile out(file);
  // A failed open or a short write returns before commit, and QSaveFile then discards its
  // temporary file, leaving any existing file unchanged.
  if (out.open(QIODevice::WriteOnly) &&
      out.write(csv.data(), static_cast<qint64>(csv.size())) == static_cast<qint64>(csv.size()) && out.commit())
    return true;
  // The error text includes the path and QSaveFile's own error string.
  s_.notice().show(Notice{translate("无法保存文件 ") + file.toStdString() + ": " + out.errorString().toStdString(), N_("错误"),
                          NoticeIcon::Error, NoticeButtons::Ok, ""});
  return false;
}

void LinkHistoryPage::on_export() {
  // With no chooser set, the export behaves as if the user cancelled.
  const QString file = chooseFile_ ? chooseFile_() : QString();
  if (file.isEmpty()) return;
  if (export_csv(file)) summaryText_->setText(qtr("已导出到 %1").arg(file));
}

}  // namespace zv::ui
