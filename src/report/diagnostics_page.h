#pragma once
// The diagnostics page without its widgets. While the page is shown the scan cycle is
// held, so the lists stand still; the report is built when the page is shown or
// refreshed (never on a paint), and the GUI keeps its history selection over a rebuild by
// the row's MAC.

#include <optional>
#include <string>

#include "report/diagnostics_report.h"

namespace zv {

class Session;

class DiagnosticsPage {
 public:
  // `host` is read once (read_host_facts); `buildDate` is normally build_date(). The
  // session must outlive the page.
  DiagnosticsPage(Session& session, HostFacts host, std::string buildDate);
  // Gives the held cycle back.
  ~DiagnosticsPage();
  DiagnosticsPage(const DiagnosticsPage&) = delete;
  DiagnosticsPage& operator=(const DiagnosticsPage&) = delete;

  // The page is shown: the cycle is held (a second call keeps the first hold) and the
  // report rebuilt.
  const DiagnosticsReport& activate(const ReportClock& clock);
  // The page is left: the cycle runs again as it did before activate.
  void deactivate();
  bool active() const { return token_.has_value(); }

  // Rebuilds the report from the state as it is now (after a delete, on request). Its
  // rows show control characters as symbols (ShownText::Pictures), for the page's lists.
  const DiagnosticsReport& refresh(const ReportClock& clock);
  // The report of the last activate or refresh.
  const DiagnosticsReport& report() const { return report_; }
  // The report text for saving or printing, built now, control characters escaped;
  // without the secrets on request.
  std::string text(const ReportClock& clock, bool redact) const;

  // The history row of the device with `mac` in the current report; -1 when none.
  int history_row_of(const MacAddress& mac) const;

 private:
  ReportSetting setting(const ReportClock& clock, bool redact, ShownText shown) const;

  Session& session_;
  HostFacts host_;
  std::string buildDate_;
  std::optional<int> token_;
  DiagnosticsReport report_;
};

}  // namespace zv
