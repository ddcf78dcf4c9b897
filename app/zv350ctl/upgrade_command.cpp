// upgrade: the HomePlug AV firmware upgrade of the current NIC's local adapter with a .NVM
// image and a .PIB parameter block, as the main page's 软件升级 button runs it; --check
// stops after the pre-flight.

#include <chrono>
#include <memory>
#include <mutex>
#include <thread>

#include <CLI/CLI.hpp>

#include "commands.h"
#include "language/translation.h"
#include "maintenance/av_upgrade.h"
#include "maintenance/av_upgrade_plan.h"
#include "maintenance/maintenance_texts.h"
#include "maintenance_cli.h"

namespace zv {
namespace {

// Filled by CLI11 when parsing. nic stays -1 when --nic is not given.
struct UpgradeOptions {
  std::string nvm;
  std::string pib;
  bool check = false;
  int nic = -1;
};

// Failed, and any value not listed in the switch, fall through to "failed".
const char* result_name(AvUpgradeResult result) {
  switch (result) {
    case AvUpgradeResult::Succeeded: return "succeeded";
    case AvUpgradeResult::Cancelled: return "cancelled";
    case AvUpgradeResult::Failed: break;
  }
  return "failed";
}

// What the worker reported last, handed to the main thread.
struct Reports {
  std::mutex mutex;
  AvUpgradeProgress last;
  const char* shownText = nullptr;
  // Stays 0 unless a Settling report arrived, and transferSeconds is reported only when it is
  // non-zero.
  std::uint64_t transferEndUs = 0;
};

// Runs the prepared upgrade on its worker and follows it: the progress line, the dialog's
// lines, Ctrl-C as Cancel while Cancel is allowed.
AvUpgradeOutcome follow(CliContext& c, AvUpgrade& upgrade, nlohmann::ordered_json& outcome) {
  Clock& clock = c.clock();
  Reports reports;
  ProgressLine line(clock);
  const InterruptGuard guard;
  const std::uint64_t startUs = clock.now_us();
  std::fprintf(stderr, "[%s] %s %s\n", translate(texts::kProgressDialogCaption), translate(texts::kUpgrading),
               translate(texts::kPleaseWait));
  upgrade.start([&](const AvUpgradeProgress& report) {
    const std::lock_guard lock(reports.mutex);
    reports.last = report;
    // The worker's clock: reading it on the worker is what the transfer itself does.
    if (report.stage == AvUpgradeStage::Settling) reports.transferEndUs = clock.now_us();
  });
  // Starts at the text already printed above, so a first report carrying kUpgrading prints nothing
  // more. Texts are compared by pointer.
  const char* shown = texts::kUpgrading;
  for (;;) {
    // Read before copying the report, so the pass that sees the worker stopped still shows its
    // final report before the loop breaks.
    const bool running = upgrade.running();
    AvUpgradeProgress last;
    {
      const std::lock_guard lock(reports.mutex);
      last = reports.last;
    }
    line.show(last.transfer.frame, last.transfer.frames, last.transfer.bytes, last.transfer.totalBytes);
    if (last.text != nullptr && last.text != shown) {
      // Ends the progress line first, so the dialog line is not written over it.
      line.finish();
      shown = last.text;
      std::fprintf(stderr, "[%s] %s\n", translate(texts::kProgressDialogCaption), translate(shown));
    }
    if (InterruptGuard::take()) {
      // Returns false once the final request is sent. Ctrl-C is then only told, and the upgrade
      // continues.
      if (upgrade.cancel())
        std::fprintf(stderr, "\nzv350ctl: cancelling after the frame in flight\n");
      else
        std::fprintf(stderr, "\nzv350ctl: the final request is sent; the upgrade can no longer be cancelled\n");
    }
    if (!running) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  line.finish();
  const AvUpgradeOutcome result = upgrade.finish();
  const std::uint64_t endUs = clock.now_us();
  if (reports.transferEndUs != 0) outcome["transferSeconds"] = seconds_between(startUs, reports.transferEndUs);
  outcome["totalSeconds"] = seconds_between(startUs, endUs);
  outcome["framesConfirmed"] = reports.last.transfer.frame;
  outcome["bytesConfirmed"] = reports.last.transfer.bytes;
  return result;
}

// Steps run in order: file checks, session, adapter start, prepare, then --check or confirmation
// and the run. status stays kExitFailed unless --check passes or the upgrade succeeds.
int run_upgrade(CliContext& c, const UpgradeOptions& o) {
  // Files that cannot be read at all are bad input; what is in them the upgrade checks.
  std::string why;
  // A minimum size of 0 means only readability and the upper bound are checked here; prepare
  // judges the contents.
  int status = check_named_file("--nvm", o.nvm, 0, kMaxFirmwareFileSize, why);
  if (status == kExitOk) status = check_named_file("--pib", o.pib, 0, kMaxFirmwareFileSize, why);
  if (status != kExitOk) {
    print_outcome(c, {{"command", o.check ? "upgrade --check" : "upgrade"}, {"result", "refused"}, {"text", why}});
    return status;
  }
  Session* session = c.start_page(o.nic);
  // start_page has already set c.exitCode when it returns null.
  if (session == nullptr) return c.exitCode;
  status = kExitFailed;
  nlohmann::ordered_json outcome{{"command", o.check ? "upgrade --check" : "upgrade"}};
  {
    AvUpgrade upgrade(session->discovery, session->cycle);
    outcome["nic"] = session->transport.currentNic;
    if (!upgrade.start_av_upgrade()) {
      outcome["result"] = "refused";
      outcome["text"] = c.notice().lastMessage;
    } else {
      const AvAdapterFacts& a = upgrade.adapter();
      outcome["adapter"] = format_mac(a.adapterMac);
      outcome["chipName"] = a.chipName;
      outcome["hasFlash"] = a.hasFlash;
      if (!upgrade.prepare(o.nvm, o.pib)) {
        outcome["result"] = "refused";
        outcome["text"] = c.notice().lastMessage;
        if (!upgrade.refusal_detail().empty()) outcome["detail"] = upgrade.refusal_detail();
      } else {
        const AvUpgradePlan& plan = upgrade.plan();
        char options[8];
        std::snprintf(options, sizeof options, "0x%02X", plan.options);
        outcome["options"] = options;
        outcome["path"] = plan.module_path() ? "modules" : "memory";
        outcome["frames"] = plan.frames;
        outcome["bytes"] = plan.bytes;
        // --check stops after prepare: no question is asked and no frame is sent, and it exits
        // with kExitOk.
        if (o.check) {
          outcome["result"] = "checked";
          status = kExitOk;
        } else if (!ask_before_acting(c, texts::kConfirmFiles, texts::kPromptCaption)) {
          outcome["result"] = "not confirmed";
        } else {
          const AvUpgradeOutcome result = follow(c, upgrade, outcome);
          outcome["result"] = result_name(result.result);
          if (result.failure != nullptr) outcome["text"] = result.failure;
          if (result.result == AvUpgradeResult::Succeeded) status = kExitOk;
        }
      }
    }
  }
  // Runs on every path once a session exists, including refusals, so the records are saved and the
  // NICs are closed before the outcome is printed.
  session->cycle.stop_scan_timer();
  c.save();
  session->transport.close_all_nics();
  print_outcome(c, outcome);
  return status;
}

}  // namespace

// The options live in a shared_ptr captured by the callback, so they outlive this function.
// context is captured by reference and must outlive app.
void add_upgrade_command(CLI::App& app, CliContext& context) {
  auto options = std::make_shared<UpgradeOptions>();
  CLI::App* upgrade = app.add_subcommand(
      "upgrade", "upgrade the local HomePlug AV adapter's firmware (asks first; Ctrl-C cancels "
                 "until the final request is sent)");
  upgrade->add_option("--nvm", options->nvm, "the firmware image file (.NVM)")->required();
  upgrade->add_option("--pib", options->pib, "the parameter block file (.PIB)")->required();
  upgrade->add_flag("--check", options->check,
                    "run every check on the files and the adapter, change nothing");
  upgrade->add_option("--nic", options->nic, "the NIC of the adapter (default: the first with an adapter)")
      ->check(CLI::Range(0, 7));
  upgrade->callback([&context, options] { context.exitCode = run_upgrade(context, *options); });
}

}  // namespace zv
