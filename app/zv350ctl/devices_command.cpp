#include "commands.h"

#include <ctime>
#include <memory>
#include <string>

#include <CLI/CLI.hpp>
#include <nlohmann/json.hpp>

#include "base/printable_text.h"
#include "cli_context.h"

#include "base/mac.h"
#include "records/fixed_text.h"
#include "state/cp936_text.h"
#include "state/data_folder.h"
#include "state/state_file.h"

namespace zv {
namespace {

// Local time "YYYY-MM-DD HH:MM:SS"; empty for a device never shown.
std::string time_text(std::int64_t seconds) {
  if (seconds <= 0) return "";
  const auto t = static_cast<std::time_t>(seconds);
  std::tm local{};
  if (!::localtime_r(&t, &local)) return "";
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
  return text;
}

std::string utf8(std::span<const char> field) { return cp936_to_utf8(fixed_text(field)); }

// What stands in a listing for a password that is not shown.
constexpr const char* kHiddenPassword = "(hidden)";

// Lists the device records of the state file in `dataFolder`: index, name, MAC, password
// text (only with `showPasswords`), network name and when each was last seen. Reads only;
// a missing file lists nothing. A file that cannot be read is handled as every command
// that loads the state handles it (kept aside, told), with exit status 1.
int run_devices_command(CliContext& c, bool showPasswords, std::FILE* out) {
  const std::filesystem::path dataFolder = c.data_folder();
  if (dataFolder.empty()) return kExitUsage;
  const bool json = c.options.json;
  const std::filesystem::path file = state_file_path(dataFolder);
  auto state = std::make_unique<StateFile>();
  const auto fault = read_state_file(file, *state);
  if (fault && *fault != StateFileFault::None) {
    // Loading keeps the file aside and says so; the tables are empty then.
    c.open_session();
    return kExitFailed;
  }
  const int count = fault ? state->deviceCount : 0;

  nlohmann::json devices = nlohmann::json::array();
  if (!json && count > 0)
    std::fprintf(out, "%2s  %-20s %-17s  %-24s %-24s %s\n", "#", "name", "MAC", "password", "network", "last seen");
  for (int i = 0; i < count; ++i) {
    const DeviceRecord& r = state->deviceRecords[i];
    const std::int64_t lastSeen = r.lastSeen;
    const std::string password = showPasswords ? utf8(r.passwordText) : std::string();
    if (json) {
      nlohmann::json device{{"index", i + 1},
                            {"name", utf8(r.name)},
                            {"mac", format_mac(r.mac)},
                            {"networkName", utf8(r.networkName)},
                            {"lastSeen", lastSeen},
                            {"lastSeenText", time_text(lastSeen)}};
      if (showPasswords) device["passwordText"] = password;
      devices.push_back(std::move(device));
    } else {
      // Names come from a file anyone may have written: escaped for the terminal.
      const auto cell = [](const std::string& text) {
        return text.empty() ? std::string("-") : escape_for_terminal(text);
      };
      std::fprintf(out, "%2d  %-20s %s  %-24s %-24s %s\n", i + 1, cell(utf8(r.name)).c_str(),
                   format_mac(r.mac).c_str(), showPasswords ? cell(password).c_str() : kHiddenPassword,
                   cell(utf8(r.networkName)).c_str(), cell(time_text(lastSeen)).c_str());
    }
  }
  if (json) {
    const nlohmann::json document{{"dataFolder", dataFolder.string()},
                                  {"stateFile", file.string()},
                                  {"deviceCount", count},
                                  {"passwordsShown", showPasswords},
                                  {"devices", devices}};
    std::fprintf(out, "%s\n",
                 document.dump(2, ' ', false, nlohmann::json::error_handler_t::replace).c_str());
  } else if (count == 0) {
    std::fprintf(out, "no device records in %s\n", file.c_str());
  }
  return kExitOk;
}

}  // namespace

void add_devices_command(CLI::App& app, CliContext& context) {
  auto showPasswords = std::make_shared<bool>(false);
  CLI::App* devices = app.add_subcommand("devices", "list the device records of the saved state");
  devices->add_flag("--show-passwords", *showPasswords,
                    "also print the device passwords the records keep (hidden otherwise)");
  devices->callback([&context, showPasswords] {
    context.exitCode = run_devices_command(context, *showPasswords, stdout);
  });
}

}  // namespace zv
