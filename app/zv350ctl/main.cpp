// zv350ctl: the command-line front end over the same core as the GUI.

#include <CLI/CLI.hpp>

#include <cstdio>
#include <string>

#include "base/printable_text.h"
#include "cli_context.h"
#include "commands.h"
#include "language/translation.h"
#include "report/build_date.h"
#include "session/program_files.h"

namespace {

// The first word on the command line that is neither an option nor an option's value, when
// no subcommand took it: what the user meant as the command.
std::string typed_command(const CLI::App& app) {
  const std::vector<std::string> extras = app.remaining();
  for (const std::string& word : extras)
    if (!word.starts_with("-")) return word;
  return "";
}

}  // namespace

int main(int argc, char** argv) {
  // Before the first text: the options' descriptions are read in it too.
  zv::use_language(zv::language_for_program(argc, argv), zv::catalogue_folders(zv::program_folder()));
  zv::CliContext context;
  CLI::App app{"zv350ctl: HomePlug powerline adapters from the command line"};
  app.require_subcommand(0, 1);  // none is told below, with the unknown command typed
  app.fallthrough();  // the global options may also follow the subcommand
  // Bad usage is one line on standard error.
  app.failure_message([](const CLI::App*, const CLI::Error& e) {
    return "zv350ctl: " + std::string(e.what()) + " (see zv350ctl --help)\n";
  });
  app.set_version_flag("--version", std::string("zv350ctl ") + ZV_VERSION + ", built " + zv::build_date());
  CLI::Option* simulate = app.add_option(
      "--simulate", context.options.scenario,
      "run on the simulated adapters of a scenario: a file, or the name of an installed one such as av-home "
      "(no privileges needed; never touches the real network)");
  app.add_option("--simulated-since", context.options.simulatedSince,
                 "with --simulate: the simulated time of day starts at this time, e.g. 1h (an hour ago) or "
                 "2024-05-01T20:00, instead of now");
  app.add_option("--data", context.options.data, "keep the saved state in this folder");
  app.add_flag("--json", context.options.json, "print one JSON document");
  app.add_option("--lang", context.options.language,
                 zv::translate("the language of what is printed: zh (Chinese) or en (English); by default the "
                               "locale's (LANGUAGE, LC_ALL, LC_MESSAGES, LANG), Chinese when it is unset, C or "
                               "POSIX"))
      ->check(CLI::IsMember({"zh", "en"}));
  app.add_flag("--verbose", context.options.verbose, "show internal traces on standard error");
  app.add_flag("--yes", context.options.yes,
               "answer yes to the question asked before a step that cannot be undone");
  for (const zv::AddCommand add : zv::kCommands) add(app, context);
  // Words no command takes end up here, so that an unknown command is told in our words.
  app.allow_extras();
  // Before any command runs: the global options must make sense together.
  app.parse_complete_callback([&context, &app, simulate] {
    context.options.simulate = simulate->count() > 0;
    if (const std::string problem = context.global_options_problem(); !problem.empty())
      throw CLI::ValidationError(problem);
    if (app.get_subcommands().empty()) {
      const std::string word = typed_command(app);
      if (word.empty()) throw CLI::ValidationError("a command is needed");
      throw CLI::ValidationError("unknown command " + zv::escape_for_terminal(word));
    }
    if (!app.remaining().empty()) throw CLI::ExtrasError(app.remaining());
  });
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    return app.exit(e) == 0 ? zv::kExitOk : zv::kExitUsage;
  }
  context.tell_missing_capture();
  return context.exitCode;
}
