// reset: the factory reset of the current NIC's local HomePlug AV adapter, as the main
// page's 恢复出厂设置 button runs it.

#include <algorithm>
#include <memory>
#include <string>

#include <CLI/CLI.hpp>

#include "commands.h"
#include "language/translation.h"
#include "maintenance/factory_reset.h"
#include "maintenance/maintenance_texts.h"
#include "maintenance_cli.h"

namespace zv {
namespace {

// The question in a terminal's words (the window's asks to click its OK button).
std::string reset_question(const std::string& adapter, int nic) {
  return "this restores the factory settings of the local adapter " + adapter + " on NIC " + std::to_string(nic) +
         ": its network name and keys go back to the public network's";
}

int run_reset(CliContext& c, int nic) {
  // -1 leaves the choice of NIC to the page's first scan.
  Session* session = c.start_page(nic);
  if (session == nullptr) return c.exitCode;
  // Only a confirmed reset sets kExitOk. Refused, unconfirmed and failed resets all exit as
  // failures.
  int status = kExitFailed;
  // ordered_json keeps the keys in insertion order, so the document reads command, nic, adapter,
  // then result and text.
  nlohmann::ordered_json outcome{{"command", "reset"}};
  {
    FactoryReset reset(session->discovery, session->cycle);
    Transport& t = session->transport;
    outcome["nic"] = reset.nic();
    // nic() is clamped into 0..kMaxNics-1 before indexing, so an out-of-range value reads an edge
    // record instead of going past the array.
    outcome["adapter"] = format_mac(t.nicRecords[static_cast<std::size_t>(std::clamp(reset.nic(), 0, kMaxNics - 1))].localMac);
    const int resetNic = std::clamp(reset.nic(), 0, kMaxNics - 1);
    const NicRecord& record = t.nicRecords[static_cast<std::size_t>(resetNic)];
    if (!reset.possible()) {
      // The window offers no reset for these; say why rather than that a reset failed.
      const std::string why = record.present == 0
                                  ? "NIC " + std::to_string(reset.nic()) + " has no local powerline adapter"
                                  : std::string("a factory reset is not supported for this adapter (") +
                                        t.adapter_kind_text(resetNic) + "); only HomePlug AV adapters can be reset";
      std::fprintf(stderr, "zv350ctl: %s\n", why.c_str());
      outcome["result"] = "refused";
      outcome["text"] = why;
    } else if (!ask_before_acting(c, reset_question(format_mac(record.localMac), reset.nic()).c_str(),
                                  texts::kResetDialogCaption)) {
      outcome["result"] = "not confirmed";
    } else {
      // The guard holds off an interrupt during the reset. take() afterwards tells whether one
      // arrived, and the run is not cut short.
      const InterruptGuard guard;
      std::string last;
      // Each progress text is printed under the dialog caption, and the last one becomes the
      // outcome's text.
      const int confirmed = reset.confirm([&](const char* text) {
        last = text;
        std::fprintf(stderr, "[%s] %s\n", translate(texts::kResetDialogCaption), translate(text));
      });
      if (InterruptGuard::take())
        std::fprintf(stderr, "zv350ctl: a factory reset cannot be cancelled; it ran to its end\n");
      outcome["result"] = confirmed ? "succeeded" : "failed";
      outcome["text"] = last;
      status = confirmed ? kExitOk : kExitFailed;
    }
  }
  session->cycle.stop_scan_timer();
  c.save();
  session->transport.close_all_nics();
  // The outcome is printed only after the NICs are closed and the state saved.
  print_outcome(c, outcome);
  return status;
}

}  // namespace

void add_reset_command(CLI::App& app, CliContext& context) {
  auto nic = std::make_shared<int>(-1);
  CLI::App* reset = app.add_subcommand(
      "reset", "restore the factory settings of the local HomePlug AV adapter (asks first)");
  reset->add_option("--nic", *nic, "the NIC of the adapter (default: the first with an adapter)")
      ->check(CLI::Range(0, 7));
  reset->callback([&context, nic] { context.exitCode = run_reset(context, *nic); });
}

}  // namespace zv
