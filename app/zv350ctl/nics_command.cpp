#include "commands.h"

#include <CLI/CLI.hpp>
#include <nlohmann/json.hpp>

#include "cli_context.h"
#include "session/capture_permission.h"
#include "transport/transport.h"

namespace zv {
namespace {

// Lists the interfaces and whether each could be opened; when not, why, in the words the
// main page uses when it is something the user can fix (the wire helper's group, the
// helper missing or without its capability), with the command that fixes it.
int run_nics_command(Transport& transport, bool json, std::FILE* out) {
  transport.open_all_nics();
  nlohmann::json list = nlohmann::json::array();
  for (int i = 0; i < transport.nicCount; ++i) {
    const InterfaceInfo* entry = transport.nic_list_entry(i);
    const CaptureSlot& slot = transport.captureSlots[i];
    const bool open = slot.handle != nullptr;
    std::string why;
    WireAccessText access;
    if (!open) {
      access = wire_access_text(slot.openFailure, slot.openDetail);
      why = access.sentence;
      if (why.empty()) {
        why = open_failure_text(slot.openFailure);
        if (!slot.openDetail.empty() && slot.openDetail != why) why += " (" + slot.openDetail + ")";
      }
    }
    if (json) {
      list.push_back({{"index", i},
                      {"name", entry ? entry->name : ""},
                      {"mac", format_mac(slot.mac)},
                      {"open", open},
                      {"openFailure", open ? "" : open_failure_text(slot.openFailure)},
                      {"detail", why},
                      {"fixCommand", access.command}});
    } else {
      std::fprintf(out, "%d  %-16s %s  %s\n", i, entry ? entry->name.c_str() : "",
                   format_mac(slot.mac).c_str(), open ? "open" : why.c_str());
    }
  }
  if (json)
    std::fprintf(out, "%s\n", nlohmann::json{{"nicCount", transport.nicCount}, {"nics", list}}.dump(2).c_str());
  else if (transport.nicCount == 0)
    std::fprintf(out, "no Ethernet interface found\n");
  const std::string denied = access_denied_text(transport);
  if (!denied.empty()) std::fprintf(stderr, "zv350ctl: %s\n", denied.c_str());
  transport.close_all_nics();
  return 0;
}

}  // namespace

void add_nics_command(CLI::App& app, CliContext& context) {
  app.add_subcommand("nics", "list the network interfaces and whether they could be opened")->callback([&context] {
    if (!context.make_environment()) return;
    Transport transport(context.backend(), context.clock(), context.notice());
    context.exitCode = run_nics_command(transport, context.options.json, stdout);
  });
}

}  // namespace zv
