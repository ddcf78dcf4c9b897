#pragma once
// The diagnostics page: the technical list (computer, NICs, local adapters) and the
// history list (the known devices seen through the current NIC), saving and printing the
// report, and deleting a device record. The report is built when the page is shown and
// after a delete, never on a paint; while the page is shown the scan cycle is held, so
// what it lists stands still. The history selection is kept by the device's MAC.

#include <QWidget>

#include <memory>

#include "base/user_notice.h"
#include "report/diagnostics_page.h"
#include "ui/report_printing.h"

class QTableWidget;

namespace zv {
class Session;
}

namespace zv::ui {

class CoreCalls;

// The owner name of the page's message boxes.
inline constexpr const char* kDiagnosticsPageWindow = "diagnostics page";

class DiagnosticsPage final : public QWidget {
  Q_OBJECT

 public:
  // The session outlives the page. The host facts are read once, here.
  DiagnosticsPage(Session& session, CoreCalls& calls, ReportPrinting printing, HostFacts host,
                  QWidget* parent = nullptr);
  ~DiagnosticsPage() override;

  // The sheet shows the page: the cycle is held and both lists are rebuilt.
  void activate();
  // The sheet leaves the page or closes: the cycle runs as before.
  void deactivate();

 private:
  void refresh();
  void fill_lists(const DiagnosticsReport& report);
  void on_save();
  void on_print();
  void on_delete();
  // The report text to save or print; empty after a fault (then told).
  std::string report_text();
  void tell(const std::string& text, const char* caption, NoticeIcon icon);

  Session& s_;
  CoreCalls& calls_;
  ReportPrinting printing_;
  zv::DiagnosticsPage core_;
  QTableWidget* technicalList_ = nullptr;
  QTableWidget* historyList_ = nullptr;
  int sortColumn_ = -1;  // none: the report's order
  Qt::SortOrder sortOrder_ = Qt::AscendingOrder;
};

}  // namespace zv::ui
