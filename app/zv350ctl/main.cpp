// zv350ctl: the command-line front end over the same core as the GUI.

#include <CLI/CLI.hpp>

#include "cli_context.h"
#include "commands.h"

int main(int argc, char** argv) {
  zv::CliContext context;
  CLI::App app{"zv350ctl: HomePlug powerline adapters from the command line"};
  app.require_subcommand(1);
  app.fallthrough();  // the global options may also follow the subcommand
  app.add_option("--simulate", context.options.scenario,
                 "run on the simulated adapters of a scenario: a file, or the name of an installed one "
                 "such as av-home (no privileges needed)");
  app.add_option("--simulated-since", context.options.simulatedSince,
                 "with --simulate: the simulated time of day starts at this time, e.g. 1h (an hour ago) or "
                 "2024-05-01T20:00, instead of now");
  app.add_option("--data", context.options.data, "keep the saved state in this folder");
  app.add_flag("--json", context.options.json, "print one JSON document");
  app.add_flag("--verbose", context.options.verbose, "show internal traces on standard error");
  app.add_flag("--yes", context.options.yes,
               "answer yes to the question asked before a step that cannot be undone");
  for (const zv::AddCommand add : zv::kCommands) add(app, context);
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    return app.exit(e) == 0 ? zv::kExitOk : zv::kExitUsage;
  }
  context.tell_missing_capture();
  return context.exitCode;
}
