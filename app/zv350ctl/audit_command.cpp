// audit: the security check of the current NIC's network after a scan and one scan cycle.
// Only the scan's own queries go out: nothing that changes an adapter.

#include <cstdio>
#include <memory>
#include <string>

#include <CLI/CLI.hpp>
#include <nlohmann/json.hpp>

#include "audit/network_audit.h"
#include "base/printable_text.h"
#include "commands.h"
#include "maintenance_cli.h"

namespace zv {
namespace {

// The zv350ctl command that does what a finding's fix does in the window; empty when no
// command can (other adapters are needed).
std::string fix_command(const AuditFinding& f) {
  switch (f.fix) {
    case AuditFix::PrivateNetworkPage: return "zv350ctl set-network NAME --all";
    case AuditFix::DevicePasswordDialog:
      // The device-password command names the finding's first listed device, or the placeholder
      // MAC when the finding lists none; any further devices in the finding get no command line
      // here.
      return "zv350ctl device-password " + (f.devices.empty() ? std::string("MAC") : format_mac(f.devices.front())) +
             " PASSWORD";
    case AuditFix::FirmwareUpgrade: return "zv350ctl upgrade-turbo --img FILE";
    case AuditFix::HomePlugAvAdapters: break;
  }
  return "";
}

// ordered_json keeps keys in insertion order, so each finding prints id, title, reason, action,
// fix, command and devices in that order, with devices as formatted MAC strings.
nlohmann::ordered_json audit_document(int nic, bool adapter, const std::vector<AuditFinding>& findings) {
  nlohmann::ordered_json list = nlohmann::ordered_json::array();
  for (const AuditFinding& f : findings) {
    nlohmann::ordered_json devices = nlohmann::ordered_json::array();
    for (const MacAddress& mac : f.devices) devices.push_back(format_mac(mac));
    list.push_back({{"id", f.id},
                    {"title", f.title},
                    {"reason", f.reason},
                    {"action", f.action},
                    {"fix", audit_fix_name(f.fix)},
                    {"command", fix_command(f)},
                    {"devices", devices}});
  }
  return {{"nic", nic}, {"adapter", adapter}, {"findings", list}};
}

// Order matters: the scan timer is stopped, the state saved and every NIC closed before the audit
// reads the records, so the analysis and printing send nothing more on the wire.
int run_audit(CliContext& c, int nic) {
  Session* session = c.start_page(nic);
  if (session == nullptr) return c.exitCode;
  // The stations and their records come with the first cycle's full scan.
  if (c.timer().running()) c.run_cycles(1);
  session->cycle.stop_scan_timer();
  c.save();
  session->transport.close_all_nics();
  const int current = session->transport.currentNic;
  const bool adapter = session->current_block().localPresent != 0;
  const std::vector<AuditFinding> findings = audit_network(session->records(), current);
  if (c.options.json) {
    // The replace handler swaps bytes that are not valid UTF-8 for a replacement character instead
    // of letting dump throw.
    std::printf("%s\n", audit_document(current, adapter, findings)
                            .dump(2, ' ', false, nlohmann::json::error_handler_t::replace)
                            .c_str());
  } else if (adapter) {
    std::printf("%s\n", audit_status_line(true, findings).c_str());
    for (const AuditFinding& f : findings) {
      std::printf("\n[%s] %s\n  %s\n  -> %s\n", f.id.c_str(), escape_for_terminal(f.title).c_str(),
                  escape_for_terminal(f.reason).c_str(), escape_for_terminal(f.action).c_str());
      if (const std::string command = fix_command(f); !command.empty()) std::printf("     %s\n", command.c_str());
    }
  }
  // The missing-adapter sentence goes to standard error in both modes, so standard output keeps
  // only the result; a NIC count of zero picks the no-interface wording.
  if (!adapter)
    std::fprintf(stderr, "zv350ctl: nothing to check: %s\n",
                 session->transport.nicCount == 0
                     ? "no Ethernet interface was found"
                     : "no NIC has a local powerline adapter (zv350ctl nics lists the NICs)");
  return adapter ? kExitOk : kExitFailed;
}

}  // namespace

void add_audit_command(CLI::App& app, CliContext& context) {
  // Held through a shared_ptr so the option's storage outlives this function and stays reachable
  // from the callback; -1 lets start_page pick the first NIC with an adapter.
  auto nic = std::make_shared<int>(-1);
  CLI::App* audit = app.add_subcommand(
      "audit", "check the security of the powerline network after a scan: public network, weak network name, "
               "devices without a known password, HomePlug 1.0 keys, old firmware; each finding with its fix "
               "(sends nothing that changes an adapter; exit status 1 when no adapter was found)");
  audit->add_option("--nic", *nic, "the current NIC (default: the first with an adapter)")->check(CLI::Range(0, 7));
  // context is captured by reference, so it must outlive the parsing of the app.
  audit->callback([&context, nic] { context.exitCode = run_audit(context, *nic); });
}

}  // namespace zv
