// set-network, device-password and add-device: the private network page and the two
// device dialogs, over the same key operations as the GUI. Keys and passwords are never
// printed.

#include <memory>
#include <string>
#include <vector>

#include <CLI/CLI.hpp>
#include <nlohmann/json.hpp>

#include "commands.h"
#include "keys/device_dialogs.h"
#include "keys/network_page.h"
#include "language/translation.h"
#include "records/device_records.h"
#include "records/fixed_text.h"
#include "security/key_derivation.h"
#include "state/cp936_text.h"
#include "state/known_devices.h"
#include "typed_names.h"

namespace zv {
namespace {

// What the key operations ask of the page, played by the command-line page.
class CliKeysHost final : public KeyOperationsHost {
 public:
  // Holds the context by reference, so the context must outlive the host. Each callback forwards
  // to the command-line context or its page, which take the GUI page's place.
  explicit CliKeysHost(CliContext& context) : c_(context) {}
  void save_state() override { c_.save(); }
  void rescan(const std::string& owner) override { c_.page().rescan(owner); }
  void empty_device_list() override { c_.page().clear_device_rows(); }

 private:
  CliContext& c_;
};

// The key operations on an open session, after the page's first scan.
struct KeysRun {
  // Members are initialized in declaration order, so keys, progress and host exist before ops is
  // built from them. Moving ops above them would hand it unconstructed members. The trailing {}
  // value-initializes ops's last member.
  explicit KeysRun(CliContext& context, Session& session)
      : host(context), ops{session.discovery, session.cycle, session.page, keys, progress, host, {}} {}
  KeysState keys;
  DialogProgress progress;
  CliKeysHost host;
  KeyOperations ops;
};

// The AV flag is tested first, so an adapter flagged both AV and Turbo reads as AV. With neither
// flag set it is HomePlug 1.0.
const char* family_text(const DiscoveryState& s) {
  return s.local_adapter_is_av != 0 ? "HomePlug AV" : s.local_adapter_is_turbo != 0 ? "HomePlug Turbo" : "HomePlug 1.0";
}

// The switch has no default, so a new enumerator can be warned about. A value outside the four
// returns "?".
const char* outcome_text(RecordOutcome outcome) {
  switch (outcome) {
    case RecordOutcome::Local: return "local";
    case RecordOutcome::Joined: return "joined";
    case RecordOutcome::Refused: return "refused";
    case RecordOutcome::NoPassword: return "no password";
  }
  return "?";
}

// find_device_by_mac gives a 1-based index, with 0 for none, so index 3 reads deviceRecords[2]. No
// record gives an empty name. The stored CP936 name is converted to UTF-8.
std::string record_name(const DiscoveryState& s, const MacAddress& mac) {
  const int index = find_device_by_mac(s, mac.data());
  return index == 0 ? "" : cp936_to_utf8(fixed_text(s.deviceRecords[static_cast<std::size_t>(index - 1)].name));
}

// Milliseconds of the transport's clock since `startUs`: how long an operation took.
long elapsed_ms(Session& session, std::uint64_t startUs) {
  // Integer division truncates: 2,499,999 µs gives 2499 ms.
  return static_cast<long>((session.transport.clock().now_us() - startUs) / 1000);
}

// With --json the document goes out indented by two, followed by a newline. Otherwise text is
// written as is, so it must carry its own newlines, and an empty text prints nothing.
void print(CliContext& c, const nlohmann::json& doc, const std::string& text) {
  if (c.options.json)
    std::fprintf(stdout, "%s\n", doc.dump(2).c_str());
  else
    std::fputs(text.c_str(), stdout);
}

// Opens the session and runs the page's first scan and one cycle, so that the listed
// stations have their records as on the page the user acts from; null (exit status set)
// when there is no session or no local adapter to work with.
Session* start_page(CliContext& c) {
  // -1 asks for no particular NIC; it is the same value the --nic options default to.
  Session* session = c.start_page(-1);
  if (session == nullptr) return nullptr;
  c.run_cycles(1);
  // Checked after the cycle, on the current NIC. The exit status set here is what callers return
  // as c.exitCode.
  if (session->transport.current_nic_record().present == 0) {
    std::fprintf(stderr, "[%s] %s\n", translate("错误"), translate(kNoAdapterRescanText));
    c.exitCode = kExitFailed;
    return nullptr;
  }
  return session;
}

// An empty name means none was typed. run_set_network reads only all for the scope. local matters
// only to the callback's check that exactly one of the two flags is given.
struct SetNetworkOptions {
  std::string name;
  bool useDefault = false;
  bool local = false;
  bool all = false;
};

int run_set_network(CliContext& c, const SetNetworkOptions& o) {
  Session* session = start_page(c);
  if (session == nullptr) return c.exitCode;
  DiscoveryState& s = session->records();
  // The default name depends on the adapter family. A typed name is converted to CP936, the
  // records' code page.
  const std::string name =
      o.useDefault ? std::string(default_network_password(s.local_adapter_is_av != 0)) : utf8_to_cp936(o.name);
  // Built only after start_page, so the key operations see the first scan's records.
  KeysRun run(c, *session);
  const std::uint64_t start = session->transport.clock().now_us();
  const NetworkPageResult result =
      apply_network_name(run.ops, name, o.all ? NetworkScope::AllDevices : NetworkScope::LocalOnly);
  const long operationMs = elapsed_ms(*session, start);
  // A name the operation refuses ends with a usage exit before anything is printed.
  if (result.check != NameCheck::Accepted) return kExitUsage;
  // One more cycle, so that the new network shows under its name.
  if (!result.cancelled) c.run_cycles(1);
  // The scan timer is stopped before the state is saved.
  session->cycle.stop_scan_timer();
  c.save();

  // Starts true, so --all with no records counts as all joined.
  bool allJoined = true;
  nlohmann::json records = nlohmann::json::array();
  // The network the adapter is on now, as the scan after the operation named it: the
  // name applied, or the one it kept when the local adapter did not take the key.
  const std::string shownName = cp936_to_utf8(fixed_text(session->current_block().networkName));
  std::string text = std::string("family ") + family_text(s) + ", NIC " +
                     std::to_string(session->transport.currentNic) + ", network \"" + shownName + "\"\n";
  // A nonzero localStatus means the local adapter took the key.
  const bool localSet = result.localStatus != 0;
  for (const RecordResult& r : result.records) {
    // Only Refused clears it; NoPassword does not count against --all.
    allJoined = allJoined && r.outcome != RecordOutcome::Refused;
    const std::string recordName = record_name(s, r.mac);
    // A Local row is shown as "local failed" when the local adapter did not take the key.
    const char* outcome = r.outcome == RecordOutcome::Local && !localSet ? "local failed" : outcome_text(r.outcome);
    records.push_back({{"mac", format_mac(r.mac)}, {"name", recordName}, {"outcome", outcome}});
    text += "  " + format_mac(r.mac) + "  " + outcome + "  " + recordName + "\n";
  }
  // For example, --local with the key taken succeeds whatever the records say. --all with one
  // Refused record fails. A cancelled run always fails.
  const bool done = !result.cancelled && localSet && (!o.all || allJoined);
  if (result.cancelled) text += "cancelled: nothing was sent\n";
  else if (!localSet) text += "the local adapter did not take the key of \"" + cp936_to_utf8(name) + "\"\n";
  nlohmann::json doc{{"family", family_text(s)},
                     {"nic", session->transport.currentNic},
                     {"name", cp936_to_utf8(name)},
                     {"scope", o.all ? "all" : "local"},
                     {"cancelled", result.cancelled},
                     {"status", result.status},
                     {"localSet", localSet},
                     {"operationMs", operationMs},
                     {"shownName", shownName}};
  // The per-record list goes into the document only with --all.
  if (o.all) doc["records"] = records;
  print(c, doc, text);
  session->transport.close_all_nics();
  return done ? kExitOk : kExitFailed;
}

// The MAC is parsed before the session opens, so a malformed MAC costs no scan.
int run_device_password(CliContext& c, const std::string& macText, const std::string& password) {
  const std::optional<MacAddress> mac = parse_mac(macText);
  if (!mac) {
    std::fprintf(stderr, "zv350ctl: %s is not a MAC address\n", macText.c_str());
    return kExitUsage;
  }
  Session* session = start_page(c);
  if (session == nullptr) return c.exitCode;
  // Looking up the formatted text makes the typed case and separator irrelevant. The result is a
  // 1-based record index, 0 for none.
  const int record = find_device_by_mac_text(session->records(), format_mac(*mac));
  if (record == 0) {
    std::fprintf(stderr, "zv350ctl: no device record has the MAC %s\n", format_mac(*mac).c_str());
    return kExitFailed;
  }
  KeysRun run(c, *session);
  const std::uint64_t start = session->transport.clock().now_us();
  const PasswordEntryResult result = enter_device_password(run.ops, record, utf8_to_cp936(password));
  const long operationMs = elapsed_ms(*session, start);
  session->cycle.stop_scan_timer();
  session->transport.close_all_nics();
  // These two outcomes return before any result is printed: Refused as a usage error,
  // FirmwareTooOld as a failure.
  if (result.outcome == DialogOutcome::Refused) return kExitUsage;
  if (result.outcome == DialogOutcome::FirmwareTooOld) return kExitFailed;
  // A positive check means accepted, zero means refused and a negative value means not checked.
  // They map onto kExitOk, kExitFailed and 3 below.
  const char* verdict = result.check > 0 ? "accepted" : result.check == 0 ? "refused" : "not checked";
  print(c, {{"mac", format_mac(*mac)}, {"result", verdict}, {"operationMs", operationMs}},
        format_mac(*mac) + "  " + verdict + "\n");
  return result.check > 0 ? kExitOk : result.check == 0 ? kExitFailed : 3;
}

// The password column of the device list: the records of the current NIC's listed stations.
std::vector<std::string> listed_passwords(Session& session) {
  std::vector<std::string> passwords;
  const DiscoveryState& s = session.records();
  for (const StationEntry& entry : session.current_block().stations) {
    if (entry.inUse == 0) continue;
    const MacAddress mac = entry.mac;
    if (const int index = find_device_by_mac(s, mac.data()))
      passwords.emplace_back(fixed_text(s.deviceRecords[static_cast<std::size_t>(index - 1)].passwordText));
  }
  return passwords;
}

// The name is checked before the session opens, so a bad name costs no scan.
int run_add_device(CliContext& c, const std::string& utf8Name, const std::string& password) {
  if (const std::string problem = device_name_problem(utf8Name); !problem.empty()) {
    std::fprintf(stderr, "zv350ctl: %s\n", problem.c_str());
    return kExitUsage;
  }
  Session* session = start_page(c);
  if (session == nullptr) return c.exitCode;
  DiscoveryState& s = session->records();
  KeysRun run(c, *session);
  const std::string name = utf8_to_cp936(utf8Name);
  const std::uint64_t start = session->transport.clock().now_us();
  // The add operation gets the listed stations' passwords and the autoScan preference along with
  // the CP936 name and password.
  const AddDeviceResult result = add_device(run.ops, name, utf8_to_cp936(password), listed_passwords(*session),
                                            session->prefs.autoScan != 0);
  const long operationMs = elapsed_ms(*session, start);
  // Starts as a failure, so an outcome that is neither Refused nor added == 1 ends failed.
  int exit = kExitFailed;
  if (result.outcome == DialogOutcome::Refused) {
    // A full record table refuses the operation, not the input.
    exit = device_records_full(s) ? kExitFailed : kExitUsage;
  } else if (result.added == 1) {
    // The page's refresh makes the record once the station shows; it gives up after ten.
    for (int cycle = 0; cycle <= kAddWaitLimit && s.addingDevice != 0; ++cycle) c.run_cycles(1);
    run.progress.close();
    // The record is looked up by its CP936 name, the form the records keep.
    const int index = find_device_by_name(s, name);
    if (index != 0) {
      const MacAddress mac = s.deviceRecords[static_cast<std::size_t>(index - 1)].mac;
      print(c, {{"name", utf8Name}, {"mac", format_mac(mac)}, {"operationMs", operationMs}},
            utf8Name + "  " + format_mac(mac) + "\n");
      exit = kExitOk;
    } else {
      std::fprintf(stderr, "zv350ctl: the new device did not show up in the list\n");
    }
  }
  // The failure document carries the notice's last message. Its plain text is empty, so without
  // --json only stderr says anything.
  if (exit != kExitOk)
    print(c, {{"name", utf8Name}, {"result", "failed"}, {"text", c.notice().lastMessage}, {"operationMs", operationMs}},
          "");
  // Stopping the timer, saving and closing run on every path that reached the session, whether it
  // succeeded or not.
  session->cycle.stop_scan_timer();
  c.save();
  session->transport.close_all_nics();
  return exit;
}

}  // namespace

// The option values live in shared_ptrs captured by each callback, so they outlive this function.
// CLI11 fills them while parsing, before the callback runs.
void add_network_commands(CLI::App& app, CliContext& context) {
  auto network = std::make_shared<SetNetworkOptions>();
  CLI::App* setNetwork = app.add_subcommand(
      "set-network", "apply a network name (the network password) to the local adapter only (--local) "
                     "or to every adapter whose device password is known (--all; asks first)");
  setNetwork->add_option("NAME", network->name, "the network name, 4-24 bytes of ASCII 0x20..0x7F");
  setNetwork->add_flag("--default", network->useDefault, "the public network: the standard's default name");
  CLI::Option* local = setNetwork->add_flag("--local", network->local, "set the local adapter only");
  CLI::Option* all = setNetwork->add_flag("--all", network->all, "set every adapter whose password is known");
  // Giving both flags is a parse error from CLI11; the callback below catches giving neither.
  local->excludes(all);
  setNetwork->callback([&context, network] {
    const bool named = !network->name.empty();
    // named == useDefault is true for both or neither of NAME and --default. local == all is true
    // when neither flag is given.
    if (named == network->useDefault || network->local == network->all) {
      std::fprintf(stderr, "zv350ctl: set-network needs NAME or --default, and --local or --all\n");
      context.exitCode = kExitUsage;
      return;
    }
    if (named) {
      // Only a typed name is checked; the default name is taken as it comes.
      if (const std::string problem = network_name_problem(network->name); !problem.empty()) {
        std::fprintf(stderr, "zv350ctl: %s\n", problem.c_str());
        context.exitCode = kExitUsage;
        return;
      }
    }
    context.exitCode = run_set_network(context, *network);
  });

  // first holds the MAC, second the password.
  auto entry = std::make_shared<std::pair<std::string, std::string>>();
  CLI::App* devicePassword = app.add_subcommand(
      "device-password", "check the device password of a listed device and keep it in its record "
                         "(exit 0 accepted, 1 refused, 3 not checked)");
  devicePassword->add_option("MAC", entry->first, "the device's MAC address")->required();
  devicePassword->add_option("PASSWORD", entry->second, "the password printed on the device")->required();
  devicePassword->callback(
      [&context, entry] { context.exitCode = run_device_password(context, entry->first, entry->second); });

  auto add = std::make_shared<std::pair<std::string, std::string>>();
  CLI::App* addDevice = app.add_subcommand(
      "add-device", "bring a new adapter into the network by the device password printed on it");
  addDevice->add_option("--name", add->first,
                        "the name the new device gets, 1-31 bytes in CP936 (a Chinese character takes two)")
      ->required();
  addDevice->add_option("--password", add->second, "the password printed on the device")->required();
  addDevice->callback([&context, add] { context.exitCode = run_add_device(context, add->first, add->second); });
}

}  // namespace zv
