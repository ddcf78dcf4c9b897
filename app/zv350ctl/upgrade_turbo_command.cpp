// upgrade-turbo: the firmware upgrade of the current NIC's local HomePlug Turbo adapter
// with an .IMG image and, optionally, a .CFG configuration, as the main page's 软件升级
// button runs it for a Turbo adapter. It cannot be cancelled once it runs.

#include <memory>

#include <CLI/CLI.hpp>

#include "commands.h"
#include "maintenance/maintenance_texts.h"
#include "maintenance/turbo_upgrade.h"
#include "maintenance_cli.h"

namespace zv {
namespace {

struct TurboOptions {
  std::string image;
  std::string config;
  int nic = -1;
};

// Both files are checked before the scan, the question and any frame: a readable regular
// file whose size an image or configuration can have (kMinTurboImageSize..
// kMaxTurboImageSize, kMinTurboConfigSize..kMaxTurboConfigSize; see turbo_upgrade.h).
int check_turbo_files(const TurboOptions& o, std::string& why) {
  if (const int status = check_named_file("--img", o.image, kMinTurboImageSize, kMaxTurboImageSize, why))
    return status;
  if (o.config.empty()) return kExitOk;
  return check_named_file("--cfg", o.config, kMinTurboConfigSize, kMaxTurboConfigSize, why);
}

int run_upgrade_turbo(CliContext& c, const TurboOptions& o) {
  std::string why;
  if (const int status = check_turbo_files(o, why)) {
    print_outcome(c, {{"command", "upgrade-turbo"}, {"result", "refused"}, {"text", why}});
    return status;
  }
  Session* session = c.start_page(o.nic);
  if (session == nullptr) return c.exitCode;
  int status = kExitFailed;
  nlohmann::ordered_json outcome{{"command", "upgrade-turbo"}};
  bool rescan = false;
  {
    TurboUpgrade upgrade(session->discovery, session->cycle);
    outcome["nic"] = upgrade.nic();
    if (upgrade.possible() && !ask_before_acting(c, texts::kConfirmFiles, texts::kTurboDialogCaption)) {
      outcome["result"] = "not confirmed";
    } else {
      Clock& clock = c.clock();
      ProgressLine line(clock);
      const InterruptGuard guard;
      bool told = false;
      TurboProgress last;
      const std::uint64_t startUs = clock.now_us();
      const int result = upgrade.run(o.image, o.config, [&](const TurboProgress& p) {
        last = p;
        line.show(p.chunk, p.chunks, p.bytes, p.totalBytes);
        if (InterruptGuard::take() && !told) {
          told = true;
          std::fprintf(stderr, "\nzv350ctl: a Turbo upgrade cannot be cancelled; it runs to its end\n");
        }
      });
      line.finish();
      outcome["result"] = result != 0 ? "succeeded" : (upgrade.possible() ? "failed" : "refused");
      outcome["text"] = c.notice().lastMessage;  // "软件升级成功。" or the last failure text
      outcome["totalSeconds"] = seconds_between(startUs, clock.now_us());
      outcome["chunksConfirmed"] = last.chunk;
      outcome["bytesConfirmed"] = last.bytes;
      status = result != 0 ? kExitOk : kExitFailed;
      // The adapter restarted (and may be known by its loader's address now): find it again.
      rescan = upgrade.possible();
    }
  }
  if (rescan) c.page().rescan("");
  session->cycle.stop_scan_timer();
  c.save();
  session->transport.close_all_nics();
  print_outcome(c, outcome);
  return status;
}

}  // namespace

void add_upgrade_turbo_command(CLI::App& app, CliContext& context) {
  auto options = std::make_shared<TurboOptions>();
  CLI::App* upgrade = app.add_subcommand(
      "upgrade-turbo", "upgrade the local HomePlug Turbo adapter's firmware (asks first)");
  upgrade->add_option("--img", options->image, "the firmware image file (.IMG)")->required();
  upgrade->add_option("--cfg", options->config, "the configuration file (.CFG), if any");
  upgrade->add_option("--nic", options->nic, "the NIC of the adapter (default: the first with an adapter)")
      ->check(CLI::Range(0, 7));
  upgrade->callback([&context, options] { context.exitCode = run_upgrade_turbo(context, *options); });
}

}  // namespace zv
