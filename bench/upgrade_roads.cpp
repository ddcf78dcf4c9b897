// The firmware upgrades through a veth pair against plcsim, timed: a 1 MiB .NVM with a
// 15,560-byte parameter block on the AV road (its transfer phase against the stop-and-wait
// floor of the same frames on a raw socket in the same run, both best of three, and the
// whole road against its fixed waits), and a 1 MiB Turbo image with a 960-byte
// configuration against its fixed waits. Needs root: it makes its own namespaces and veth
// pair and removes them.
// Usage: upgrade_roads

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "base/bytes.h"
#include "base/clock.h"
#include "discovery/discovery.h"
#include "discovery/scan_cycle.h"
#include "hpav/vendor_checksum.h"
#include "maintenance/av_upgrade.h"
#include "maintenance/pib_test_block.h"
#include "maintenance/turbo_upgrade.h"
#include "support/background_process.h"
#include "support/firmware_images.h"
#include "support/veth_network.h"
#include "transport/pcap_backend.h"

using namespace zv;
using Bytes = std::vector<std::uint8_t>;
using Steady = std::chrono::steady_clock;

namespace {

const MacAddress kAvAdapter{0x00, 0xB0, 0x52, 0x0A, 0x00, 0x01};

double seconds(Steady::duration d) { return std::chrono::duration<double>(d).count(); }

void write_file(const std::filesystem::path& path, const Bytes& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

std::unique_ptr<test::BackgroundProcess> simulator(const test::VethNetwork& veth,
                                                   const std::filesystem::path& scenario) {
  auto process = std::make_unique<test::BackgroundProcess>(std::vector<std::string>{
      "ip", "netns", "exec", veth.peerNamespace, ZV_BINARY_DIR "/sim/plcsim", "--iface",
      veth.peerInterface, "--scenario", scenario.string()});
  if (!process->wait_for("ready", 10000)) throw std::runtime_error("plcsim: " + process->output());
  return process;
}

// One WRITE_MODULE frame as the transfer sends it (module, offset, chunk, its checksum).
Bytes write_module_frame(const test::VethNetwork& veth, std::uint8_t module, std::uint32_t offset,
                         std::span<const std::uint8_t> chunk) {
  Bytes frame(32 + chunk.size(), 0);
  std::copy(kAvAdapter.begin(), kAvAdapter.end(), frame.begin());
  std::copy(veth.programMac.begin(), veth.programMac.end(), frame.begin() + 6);
  const std::uint8_t header[] = {0x88, 0xE1, 0x00, 0x20, 0xA0, 0x00, 0xB0, 0x52};
  std::copy(std::begin(header), std::end(header), frame.begin() + 12);
  frame[20] = module;
  put_le16(frame.data() + 22, static_cast<std::uint16_t>(chunk.size()));
  put_le32(frame.data() + 24, offset);
  put_le32(frame.data() + 28, vendor_checksum(chunk.data(), chunk.size() / 4, 0));
  std::copy(chunk.begin(), chunk.end(), frame.begin() + 32);
  return frame;
}

// The same chunks, each sent when the previous one's confirmation came back, on a plain
// AF_PACKET socket: what no stop-and-wait transfer can beat on this link.
double stop_and_wait_floor(const test::VethNetwork& veth, const Bytes& nvm, const Bytes& pib,
                           std::size_t& frames) {
  const int fd = veth.open_program_socket();
  Bytes answer(2048);
  frames = 0;
  const auto start = Steady::now();
  for (const auto& [module, bytes] : {std::pair{std::uint8_t{1}, &nvm}, std::pair{std::uint8_t{2}, &pib}}) {
    for (std::size_t offset = 0; offset < bytes->size(); offset += 1024) {
      const auto chunk = std::span(*bytes).subspan(offset, std::min<std::size_t>(1024, bytes->size() - offset));
      const Bytes frame = write_module_frame(veth, module, static_cast<std::uint32_t>(offset), chunk);
      test::raw_send(fd, frame.data(), frame.size());
      ++frames;
      for (;;) {
        const long n = test::raw_receive(fd, answer.data(), answer.size(), 1000);
        if (n < 0) throw std::runtime_error("the floor run lost an answer");
        if (n >= 29 && answer[12] == 0x88 && answer[13] == 0xE1 && get_le16(answer.data() + 15) == 0xA021 &&
            get_le32(answer.data() + 25) == offset)
          break;
      }
    }
  }
  const double elapsed = seconds(Steady::now() - start);
  ::close(fd);
  return elapsed;
}

// Lets every frame go: the transfer alone, without an owner that could cancel it.
class Unstoppable final : public AvTransferControl {
 public:
  bool may_send(bool) override { return true; }
  bool stop_requested() override { return false; }
  void progress(const AvTransferProgress&) override {}
};

// A program side on the wire: transport, vendor layer, discovery and its cycle.
struct Program {
  explicit Program(const std::filesystem::path& logs) : logs_(logs, "bench") {}
  RealClock clock;
  RecordingNotice notice;
  PcapBackend backend;
  Transport transport{backend, clock, notice};
  VendorLayer vendor{transport};
  DiagnosticLogs logs_;
  Discovery d{transport, vendor, logs_};
  ManualTimer timer;
  ScanCycle cycle{d, timer};
};

void av_road(const test::VethNetwork& veth, const std::filesystem::path& folder) {
  std::ofstream(folder / "av.json") << R"({"nics": [{"mac": "02:00:00:00:00:01", "local": {"mac": "00:B0:52:0A:00:01", "family": "av", "chipCode": 1}}]})";
  const auto plcsim = simulator(veth, folder / "av.json");
  const Bytes nvm = test::image_file({{0x01000000, 64 * 1024 - 44, 1, 2}, {0x01100000, 960 * 1024 - 44, 3, 4}});
  const Bytes pib = test::make_valid_pib();
  write_file(folder / "fw.nvm", nvm);
  write_file(folder / "fw.pib", pib);

  // The best of three floor runs (the first one also warms the path up).
  std::size_t floorFrames = 0;
  double floor = stop_and_wait_floor(veth, nvm, pib, floorFrames);
  for (int run = 0; run < 2; ++run) floor = std::min(floor, stop_and_wait_floor(veth, nvm, pib, floorFrames));

  Program p(folder);
  p.d.trace = nullptr;
  if (p.cycle.start_scan(kDefaultTimerUnit, kMainPageScanRetries, 0) != 1) throw std::runtime_error("no AV adapter");
  AvUpgrade upgrade(p.d, p.cycle);
  if (!upgrade.start_av_upgrade() || !upgrade.prepare(folder / "fw.nvm", folder / "fw.pib"))
    throw std::runtime_error("the AV upgrade was refused");
  // The transfer phase alone twice more, so that it is compared best of three with the
  // floor's best of three: a stall of a few ms on a loaded machine is as long as the phase.
  double bestTransfer = 1e9;
  for (int run = 0; run < 2; ++run) {
    Unstoppable control;
    const auto began = Steady::now();
    if (run_av_upgrade(p.transport, p.vendor, upgrade.plan(), control) != AvTransferResult::Done)
      throw std::runtime_error("a transfer alone failed");
    bestTransfer = std::min(bestTransfer, seconds(Steady::now() - began));
  }
  Steady::time_point transferEnd{};
  const auto start = Steady::now();
  upgrade.start([&](const AvUpgradeProgress& report) {
    if (report.stage == AvUpgradeStage::Settling && transferEnd == Steady::time_point{}) transferEnd = Steady::now();
  });
  const AvUpgradeOutcome outcome = upgrade.finish();
  const double total = seconds(Steady::now() - start);
  const double transfer = seconds(transferEnd - start);
  bestTransfer = std::min(bestTransfer, transfer);
  const double fixed = (2.0 * kUpgradeSettleMs + kUpgradeResetPauseMs) / 1000.0;
  std::printf("HomePlug AV upgrade, %zu-byte .NVM + %zu-byte .PIB (%u frames)\n", nvm.size(), pib.size(),
              upgrade.plan().frames);
  std::printf("  result              : %s\n", outcome.result == AvUpgradeResult::Succeeded ? "succeeded" : "FAILED");
  std::printf("  stop-and-wait floor : %8.3f s (%zu chunks, raw socket, best of 3)\n", floor, floorFrames);
  std::printf("  transfer phase      : %8.3f s (%.2f x the floor; best of 3, the road's own %.3f s)\n",
              bestTransfer, bestTransfer / floor, transfer);
  std::printf("  whole road          : %8.3f s (fixed waits %.0f s, %.3f s beyond them)\n", total, fixed,
              total - fixed);
}

void turbo_road(const test::VethNetwork& veth, const std::filesystem::path& folder) {
  std::ofstream(folder / "turbo.json") << R"({"nics": [{"mac": "02:00:00:00:00:01", "local": {"mac": "02:48:50:0D:00:01", "family": "turbo"}}]})";
  const auto plcsim = simulator(veth, folder / "turbo.json");
  Bytes image(1024 * 1024), config(960);
  for (std::size_t i = 0; i < image.size(); ++i) image[i] = static_cast<std::uint8_t>(i * 5 + 1);
  for (std::size_t i = 0; i < config.size(); ++i) config[i] = static_cast<std::uint8_t>(i * 3 + 2);
  write_file(folder / "fw.img", image);
  write_file(folder / "fw.cfg", config);

  Program p(folder);
  p.d.trace = nullptr;
  if (p.cycle.start_scan(kDefaultTimerUnit, kMainPageScanRetries, 0) != 1) throw std::runtime_error("no Turbo adapter");
  TurboUpgrade upgrade(p.d, p.cycle);
  std::uint32_t chunks = 0;
  const auto start = Steady::now();
  const int result = upgrade.run(folder / "fw.img", folder / "fw.cfg", [&](const TurboProgress& r) { chunks = r.chunks; });
  const double total = seconds(Steady::now() - start);
  // Loader reset, a pause after every chunk and section, commit and verify, four checksums,
  // the hardware reset.
  const double fixed = (kLoaderResetPauseMs + chunks * (kChunkReplyPauseMs + 5.0) +
                        2.0 * (kCommandReplyPauseMs + 5.0) + 4.0 * (kChecksumReplyPauseMs + 5.0) +
                        kHardwareResetPauseMs) / 1000.0;
  std::printf("Turbo upgrade, %zu-byte .IMG + %zu-byte .CFG (%u module writes)\n", image.size(), config.size(), chunks);
  std::printf("  result              : %s\n", result != 0 ? "succeeded" : "FAILED");
  std::printf("  whole road          : %8.3f s (fixed waits %.3f s, %.3f s beyond them)\n", total, fixed,
              total - fixed);
}

}  // namespace

int main() {
  const std::string why = test::VethNetwork::unavailable_reason();
  if (!why.empty()) {
    std::printf("skipped: %s\n", why.c_str());
    return 0;
  }
  try {
    test::VethNetwork veth;
    const auto folder = std::filesystem::temp_directory_path() / ("zv-upgrade-roads-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    veth.enter_program_side();
    av_road(veth, folder);
    turbo_road(veth, folder);
    std::filesystem::remove_all(folder);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "upgrade_roads: %s\n", e.what());
    return 1;
  }
  return 0;
}
