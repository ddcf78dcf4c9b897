/*
 * Holds the scan cycle while the diagnostics page is shown and builds its report from the session.
 * activate takes one hold and keeps the token; deactivate, which the destructor also runs, returns
 * it. refresh keeps a report for the lists; text builds a separate one for files.
 */
#include "report/diagnostics_page.h"

#include "session/session.h"

namespace zv {

DiagnosticsPage::DiagnosticsPage(Session& session, HostFacts host, std::string buildDate)
    : session_(session), host_(std::move(host)), buildDate_(std::move(buildDate)) {}

DiagnosticsPage::~DiagnosticsPage() { deactivate(); }

const DiagnosticsReport& DiagnosticsPage::activate(const ReportClock& clock) {
  // Only when none is held, so a second activate keeps the first token.
  if (!token_) token_ = session_.cycle.suspend_auto_scan(0);
  return refresh(clock);
}

void DiagnosticsPage::deactivate() {
  if (!token_) return;
  session_.cycle.suspend_auto_scan(*token_);
  // Cleared, so a second deactivate does nothing.
  token_.reset();
}

const DiagnosticsReport& DiagnosticsPage::refresh(const ReportClock& clock) {
  report_ = build_diagnostics_report(report_sources(session_), setting(clock, false, ShownText::Pictures));
  return report_;
}

std::string DiagnosticsPage::text(const ReportClock& clock, bool redact) const {
  return build_diagnostics_report(report_sources(session_), setting(clock, redact, ShownText::Escaped)).text;
}

int DiagnosticsPage::history_row_of(const MacAddress& mac) const {
  for (std::size_t i = 0; i < report_.history.size(); ++i)
    if (report_.history[i].mac == mac) return static_cast<int>(i);
  return -1;
}

ReportSetting DiagnosticsPage::setting(const ReportClock& clock, bool redact, ShownText shown) const {
  return ReportSetting{host_, clock, buildDate_, redact, shown};
}

}  // namespace zv
