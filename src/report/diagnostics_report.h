#pragma once
// The diagnostics report: the computer, every NIC with its local adapter, and the history
// of the known devices seen through the current NIC. One build gives both what the
// diagnostics page lists (the technical list's rows, the history list's rows) and the
// text that is saved, printed or written by `zv350ctl report`, so they carry the same
// lines. Texts are UTF-8; record texts are converted from their code page.
//
// Values read from the state are untrusted: a time that cannot be represented, a rate
// that is not a finite number, prints "?"; control characters in a stored or received text
// print escaped or as their symbols (ShownText), so no value can start a line or a cell of
// its own.

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "base/mac.h"
#include "discovery/discovery_state.h"
#include "language/translation.h"
#include "report/host_facts.h"
#include "report/report_clock.h"
#include "state/oui_list.h"
#include "state/preferences.h"
#include "transport/nic_record.h"

namespace zv {

class Session;

// What the report reads; all owned by the running system.
struct ReportSources {
  const PrefsRecord& prefs;  // diagnosticsLevel, twelveHourTime, appCaption, noticeText
  const VendorTable& oui;
  const DiscoveryState& discovery;  // station blocks, device records, Turbo texts
  const std::array<NicRecord, kMaxNics>& nicRecords;  // traffic counters
  std::int32_t nicCount = 0;
  std::int32_t currentNic = 0;  // whose stations the history lists
};

// The sources of a running session.
ReportSources report_sources(const Session& session);

// How a text from outside (the wire, the state file, the system) is made safe to show.
enum class ShownText {
  Escaped,   // control characters as "\x1B" (escape_for_terminal): text files, terminals
  Pictures,  // control characters as their symbols, "␛" (control_pictures): a window's lists
};

struct ReportSetting {
  HostFacts host;
  ReportClock clock;
  std::string buildDate;  // build_date(), "Mmm dd yyyy"
  bool redact = false;    // see ReportRedaction
  ShownText shown = ShownText::Escaped;
};

struct ReportColumn {
  const char* title;  // as written, the same in every language (--json); shown through translate()
  int width;          // pixels
};

// The technical list's one column.
inline constexpr ReportColumn kTechnicalColumn{N_("系统信息"), 520};
// The history list's columns: 7, and 13 when diagnosticsLevel is above 1.
std::span<const ReportColumn> history_columns(std::int16_t diagnosticsLevel);

struct HistoryRow {
  MacAddress mac{};  // the device's own MAC, also in a redacted report (to keep a selection)
  std::vector<std::string> cells;  // one per history column
};

struct DiagnosticsReport {
  std::vector<std::string> technical;  // the technical list's rows; "" for a blank row
  std::vector<HistoryRow> history;
  std::string text;  // the whole report as a text file: header, both parts
};

// Builds the report in the program's language (translate()); values from the state, the
// wire and the system stay as they are. Never reads the wire or the clock beyond
// `setting`. May throw only std::bad_alloc; the page then shows kReportFaultText.
DiagnosticsReport build_diagnostics_report(const ReportSources& sources, const ReportSetting& setting);

// What the page shows when building the report failed (caption "错误", OK button).
inline constexpr const char* kReportFaultText = N_("内部未知错误！");
inline constexpr const char* kReportFaultCaption = N_("错误");

}  // namespace zv
