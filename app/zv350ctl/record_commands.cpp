// rename and delete: the device records' own actions, on the saved state.

#include <memory>
#include <string>

#include <CLI/CLI.hpp>
#include <nlohmann/json.hpp>

#include "base/printable_text.h"
#include "commands.h"
#include "session/device_rename.h"
#include "state/known_devices.h"
#include "typed_names.h"

namespace zv {
namespace {

// The record of a MAC typed in any case with ':' or '-'; 0 when none (told).
int record_of(Session& session, const std::string& typed) {
  const std::optional<MacAddress> mac = parse_mac(typed);
  if (!mac) {
    std::fprintf(stderr, "zv350ctl: %s is not a MAC address\n", escape_for_terminal(typed).c_str());
    // Returns -1 for text that is not a MAC and 0 for a MAC with no record. Callers map -1 to a
    // usage exit and 0 to a failure.
    return -1;
  }
  const int record = find_device_by_mac_text(session.records(), format_mac(*mac));
  if (record == 0) std::fprintf(stderr, "zv350ctl: no device record has the MAC %s\n", format_mac(*mac).c_str());
  return record;
}

// The outcome document of rename and delete, printed with --json.
void print_outcome(const CliContext& c, const char* command, const std::string& mac, const char* result,
                   const std::string& name = "") {
  // Without --json nothing is printed, so plain-mode results show only in the exit status and on
  // stderr.
  if (!c.options.json) return;
  nlohmann::json doc{{"command", command}, {"mac", mac}, {"result", result}};
  if (!name.empty()) doc["name"] = name;
  // The replace handler substitutes invalid UTF-8 in names instead of letting dump throw.
  std::printf("%s\n", doc.dump(2, ' ', false, nlohmann::json::error_handler_t::replace).c_str());
}

int run_rename(CliContext& c, const std::string& mac, const std::string& name) {
  // Both inputs are checked before a session is opened, so bad input returns early.
  if (!parse_mac(mac)) {
    std::fprintf(stderr, "zv350ctl: %s is not a MAC address\n", escape_for_terminal(mac).c_str());
    return kExitUsage;
  }
  if (const std::string problem = device_name_problem(name); !problem.empty()) {
    std::fprintf(stderr, "zv350ctl: %s\n", problem.c_str());
    return kExitUsage;
  }
  Session* session = c.open_session();
  if (session == nullptr) return c.exitCode;
  const int record = record_of(*session, mac);
  if (record <= 0) return record < 0 ? kExitUsage : kExitFailed;
  const std::string macText = format_mac(*parse_mac(mac));
  if (rename_device(session->records(), record, name, c.notice(), kMainPageWindow) != RenameResult::Renamed) {
    print_outcome(c, "rename", macText, "refused", name);
    return kExitFailed;
  }
  // A failed save fails the command with no outcome document.
  if (!c.save()) return kExitFailed;
  print_outcome(c, "rename", macText, "renamed", name);
  return kExitOk;
}

// A list whose selected row is the device to delete.
class ChosenRow final : public SelectableList {
 public:
  explicit ChosenRow(std::string macText) : macText_(std::move(macText)) {}
  // Column 1 carries the MAC and every other column is empty. Returning 1 reports a selected row.
  int selected_row_text(int column, std::string& text) const override {
    text = column == 1 ? macText_ : "";
    return 1;
  }

 private:
  std::string macText_;
};

int run_delete(CliContext& c, const std::string& mac) {
  Session* session = c.open_session();
  if (session == nullptr) return c.exitCode;
  const int record = record_of(*session, mac);
  if (record <= 0) return record < 0 ? kExitUsage : kExitFailed;
  // The count is compared afterwards because a declined confirmation leaves the records unchanged.
  // An equal count is reported as not confirmed.
  const int before = session->records().deviceCount;
  // The MAC is taken from the record itself, so the row text matches the record's own form.
  const std::string macText = format_mac(session->records().deviceRecords[static_cast<std::size_t>(record - 1)].mac);
  delete_selected_device(session->stateContext, ChosenRow(macText));
  if (session->records().deviceCount == before) {
    print_outcome(c, "delete", macText, "not confirmed");
    return kExitFailed;
  }
  if (!c.save()) return kExitFailed;
  print_outcome(c, "delete", macText, "deleted");
  return kExitOk;
}

}  // namespace

void add_record_commands(CLI::App& app, CliContext& context) {
  auto rename = std::make_shared<std::pair<std::string, std::string>>();
  CLI::App* renameCommand = app.add_subcommand("rename", "rename the device record of MAC");
  renameCommand->add_option("MAC", rename->first, "the device's MAC address")->required();
  renameCommand->add_option("NAME", rename->second, "the new name, 1-31 bytes in the records' code page CP936 (a Chinese character takes two)")->required();
  renameCommand->callback([&context, rename] { context.exitCode = run_rename(context, rename->first, rename->second); });

  auto mac = std::make_shared<std::string>();
  CLI::App* deleteCommand = app.add_subcommand(
      "delete", "delete the device record of MAC (asks first when its password was entered)");
  deleteCommand->add_option("MAC", *mac, "the device's MAC address")->required();
  deleteCommand->callback([&context, mac] { context.exitCode = run_delete(context, *mac); });
}

}  // namespace zv
