// rename and delete: the device records' own actions, on the saved state.

#include <memory>
#include <string>

#include <CLI/CLI.hpp>

#include "commands.h"
#include "session/device_rename.h"
#include "state/known_devices.h"

namespace zv {
namespace {

// The record of a MAC typed in any case with ':' or '-'; 0 when none (told).
int record_of(Session& session, const std::string& typed) {
  const std::optional<MacAddress> mac = parse_mac(typed);
  if (!mac) {
    std::fprintf(stderr, "zv350ctl: %s is not a MAC address\n", typed.c_str());
    return -1;
  }
  const int record = find_device_by_mac_text(session.records(), format_mac(*mac));
  if (record == 0) std::fprintf(stderr, "zv350ctl: no device record has the MAC %s\n", format_mac(*mac).c_str());
  return record;
}

int run_rename(CliContext& c, const std::string& mac, const std::string& name) {
  Session* session = c.open_session();
  if (session == nullptr) return c.exitCode;
  const int record = record_of(*session, mac);
  if (record <= 0) return record < 0 ? kExitUsage : kExitFailed;
  if (rename_device(session->records(), record, name, c.notice(), kMainPageWindow) != RenameResult::Renamed)
    return kExitFailed;
  return c.save() ? kExitOk : kExitFailed;
}

// A list whose selected row is the device to delete.
class ChosenRow final : public SelectableList {
 public:
  explicit ChosenRow(std::string macText) : macText_(std::move(macText)) {}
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
  const int before = session->records().deviceCount;
  delete_selected_device(session->stateContext, ChosenRow(format_mac(session->records().deviceRecords[static_cast<std::size_t>(record - 1)].mac)));
  if (session->records().deviceCount == before) return kExitFailed;  // not confirmed
  return c.save() ? kExitOk : kExitFailed;
}

}  // namespace

void add_record_commands(CLI::App& app, CliContext& context) {
  auto rename = std::make_shared<std::pair<std::string, std::string>>();
  CLI::App* renameCommand = app.add_subcommand("rename", "rename the device record of MAC");
  renameCommand->add_option("MAC", rename->first, "the device's MAC address")->required();
  renameCommand->add_option("NAME", rename->second, "the new name, 1-31 bytes in the records' code page")->required();
  renameCommand->callback([&context, rename] { context.exitCode = run_rename(context, rename->first, rename->second); });

  auto mac = std::make_shared<std::string>();
  CLI::App* deleteCommand = app.add_subcommand(
      "delete", "delete the device record of MAC (asks first when its password was entered)");
  deleteCommand->add_option("MAC", *mac, "the device's MAC address")->required();
  deleteCommand->callback([&context, mac] { context.exitCode = run_delete(context, *mac); });
}

}  // namespace zv
