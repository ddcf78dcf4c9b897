// autoscan on|off: the about page's automatic scanning switch. The switch lasts for the
// run only (the preferences file is never written), so the command scans, sets it, and
// runs the scan cycle's time to show what it does: with it off, no timed scan happens.

#include <memory>
#include <string>

#include <CLI/CLI.hpp>
#include <nlohmann/json.hpp>

#include "commands.h"
#include "report/about_page.h"

namespace zv {
namespace {

int run_autoscan(CliContext& c, bool on, int cycles) {
  Session* session = c.start_page(-1);
  if (session == nullptr) return c.exitCode;
  const int before = c.page().full_scans();
  const std::string status = set_auto_scan(session->prefs, session->cycle, on);
  const long ticks = c.run_cycles(cycles);
  const int scans = c.page().full_scans() - before;
  session->cycle.stop_scan_timer();
  c.save();
  session->transport.close_all_nics();
  std::fprintf(stderr, "zv350ctl: automatic scanning is %s for this run; the next start reads %s again\n",
               on ? "on" : "off", kPrefsFileName);
  if (c.options.json)
    std::fprintf(stdout, "%s\n",
                 nlohmann::json{{"autoScan", on}, {"status", status}, {"cycles", scans}, {"ticks", ticks}}.dump(2).c_str());
  else
    std::fprintf(stdout, "%s\n%d timed scan cycles in %ld ticks\n", status.c_str(), scans, ticks);
  return kExitOk;
}

}  // namespace

void add_autoscan_command(CLI::App& app, CliContext& context) {
  struct Options {
    std::string state;
    int cycles = 1;
  };
  auto options = std::make_shared<Options>();
  CLI::App* autoscan = app.add_subcommand(
      "autoscan", "switch automatic scanning on or off for this run, then run the scan cycle's time");
  autoscan->add_option("STATE", options->state, "on or off")->required()->check(CLI::IsMember({"on", "off"}));
  autoscan->add_option("--cycles", options->cycles, "scan cycles' time to run after the switch")
      ->check(CLI::Range(0, 10000));
  autoscan->callback(
      [&context, options] { context.exitCode = run_autoscan(context, options->state == "on", options->cycles); });
}

}  // namespace zv
