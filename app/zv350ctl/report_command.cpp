// report: scans as the main page does, then writes the diagnostics report (the text the
// diagnostics page saves) on standard output or into a new file.

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

#include <CLI/CLI.hpp>
#include <nlohmann/json.hpp>

#include "commands.h"
#include "report/build_date.h"
#include "report/diagnostics_report.h"
#include "report/report_file.h"

namespace zv {
namespace {

struct ReportOptions {
  std::string out;  // empty: standard output
  bool redact = false;
  // Extra cycles after the first scan; --cycles limits the value to 0..10000.
  int cycles = 1;
  // -1 leaves the current NIC to the page; --nic limits the value to 0..7.
  int nic = -1;
};

// The column titles depend on the diagnostics level. Each history row's cells are written as one
// array.
nlohmann::json report_document(const DiagnosticsReport& report, std::int16_t diagnosticsLevel) {
  nlohmann::json columns = nlohmann::json::array();
  for (const ReportColumn& column : history_columns(diagnosticsLevel)) columns.push_back(column.title);
  nlohmann::json history = nlohmann::json::array();
  for (const HistoryRow& row : report.history) history.push_back(row.cells);
  return {{"technical", report.technical}, {"historyColumns", columns}, {"history", history}, {"text", report.text}};
}

bool write_stdout(const std::string& content) {
  // Success needs every byte written and the flush to succeed; errno is the failing call's.
  if (std::fwrite(content.data(), 1, content.size(), stdout) == content.size() && std::fflush(stdout) == 0)
    return true;
  std::fprintf(stderr, "zv350ctl: the report could not be written: %s\n", std::strerror(errno));
  return false;
}

int write_out_file(const std::string& path, const std::string& content) {
  std::string why;
  switch (write_new_private_file(path, content, &why)) {
    case NewFileResult::Written: return kExitOk;
    case NewFileResult::Exists:
      std::fprintf(stderr, "zv350ctl: %s already exists; the report is written only into a new file\n",
                   path.c_str());
      return kExitFailed;
    // Falls through to the shared message, which carries the reason the write gave.
    case NewFileResult::Failed: break;
  }
  std::fprintf(stderr, "zv350ctl: the report could not be written into %s: %s\n", path.c_str(), why.c_str());
  return kExitFailed;
}

int run_report(CliContext& c, const ReportOptions& o) {
  // Refused before the scan rather than after it; the file is made only by the write.
  std::error_code error;
  // symlink_status does not follow links, so a dangling symlink counts as existing. Any type other
  // than not_found refuses, including the result of a failed status check.
  if (!o.out.empty() && std::filesystem::symlink_status(o.out, error).type() != std::filesystem::file_type::not_found) {
    std::fprintf(stderr, "zv350ctl: %s already exists; the report is written only into a new file\n", o.out.c_str());
    return kExitFailed;
  }
  Session* session = c.start_page(o.nic);
  if (session == nullptr) return c.exitCode;
  c.run_cycles(o.cycles);
  // The scan timer is stopped, the state saved and the NICs closed before the report is built, so
  // the report reads the state the scan left.
  session->cycle.stop_scan_timer();
  c.save();
  session->transport.close_all_nics();

  std::string content;
  try {
    const DiagnosticsReport report = build_diagnostics_report(
        report_sources(*session), ReportSetting{read_host_facts(), system_report_clock(), build_date(), o.redact});
    content = c.options.json ? report_document(report, session->prefs.diagnosticsLevel).dump(2) + "\n" : report.text;
  } catch (const std::exception&) {
    c.notice().show({kReportFaultText, kReportFaultCaption, NoticeIcon::None, NoticeButtons::Ok, ""});
    return kExitFailed;
  }
  if (o.out.empty()) return write_stdout(content) ? kExitOk : kExitFailed;
  return write_out_file(o.out, content);
}

}  // namespace

void add_report_command(CLI::App& app, CliContext& context) {
  auto options = std::make_shared<ReportOptions>();
  CLI::App* report = app.add_subcommand(
      "report", "scan, run the scan cycle, and write the diagnostics report (host, adapters, device history)");
  CLI::Option* out = report->add_option("--out", options->out, "write it into FILE, a new file readable by its owner only");
  report->add_flag("--redact", options->redact,
                   "leave out network names, device passwords, device names, host and user names, MACs but "
                   "their vendor prefix, and times of day, so it can be shared");
  report->add_option("--cycles", options->cycles, "scan cycles to run after the first scan")
      ->check(CLI::Range(0, 10000));
  report->add_option("--nic", options->nic, "the current NIC, whose device history is listed")->check(CLI::Range(0, 7));
  report->callback([&context, options, out] {
    // An --out given with an empty value is refused here rather than falling back to standard
    // output.
    if (out->count() > 0 && options->out.empty()) {
      std::fprintf(stderr, "zv350ctl: --out needs a file name (without --out the report goes to standard output)\n");
      context.exitCode = kExitUsage;
      return;
    }
    context.exitCode = run_report(context, *options);
  });
}

}  // namespace zv
