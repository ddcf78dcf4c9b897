// The HomePlug AV upgrade on the simulated adapters with the virtual clock: the module
// and memory paths end with the adapter holding exactly the files' bytes, every refusal
// comes before the first frame that changes the adapter, and faults on the wire end in
// the failure text or are passed over.
#include "maintenance/av_upgrade.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "base/bytes.h"
#include "hpav/vendor_checksum.h"
#include "maintenance/maintenance_texts.h"
#include "maintenance/pib_test_block.h"
#include "maintenance_fixture.h"
#include "support/firmware_images.h"

namespace zv {
namespace {

using Bytes = std::vector<std::uint8_t>;

// This is the load address of the second image in nvm. On the memory path that image is the one
// started, so its bytes are read back here.
constexpr std::uint32_t kLastLoadAddress = 0x01100000;

class AvUpgradeTest : public test::MaintenanceTest {
 protected:
  // What one run of the road reported.
  struct Run {
    // When prepare or a probe refuses, run_upgrade returns this value-initialised outcome with no
    // reports.
    AvUpgradeOutcome outcome;
    std::vector<AvUpgradeProgress> reports;
    // Starts true and is ANDed on each report, so a single report seen while the suspend count is
    // not exactly 1 clears it for good. With no reports it stays true.
    bool heldWhileRunning = true;
  };

  // The road as the main page runs it: probe, files, OK, the worker, its end. `during`
  // sees every report on the worker thread.
  Run run_upgrade(const std::function<void(AvUpgrade&, const AvUpgradeProgress&)>& during = {}) {
    Run run;
    AvUpgrade upgrade(d, cycle);
    // Returns a Run with no reports and the default outcome when the probe or the files are
    // refused, so callers check outcome.result.
    if (!upgrade.start_av_upgrade() || !upgrade.prepare(nvmPath, pibPath)) return run;
    // The callback runs on the worker thread and writes into run by reference. run is returned
    // only after finish(), which the test expects to leave the upgrade not running.
    const bool started = upgrade.start([&](const AvUpgradeProgress& report) {
      run.reports.push_back(report);
      run.heldWhileRunning = run.heldWhileRunning && cycle.autoScanSuspended == 1;
      if (during) during(upgrade, report);
    });
    EXPECT_TRUE(started);
    run.outcome = upgrade.finish();
    EXPECT_FALSE(upgrade.running());
    return run;
  }

  void write_files() {
    // Writes whatever nvm and pib hold now, so a test must change them before calling this.
    nvmPath = write_file("firmware.nvm", nvm);
    pibPath = write_file("block.pib", pib);
  }
  // The parameter block as the adapter must receive it: its MAC at 12, sealed.
  Bytes stamped_pib(const MacAddress& mac) const {
    Bytes block = pib;
    std::copy(mac.begin(), mac.end(), block.begin() + 12);
    // Zeroing the checksum word first keeps the stale value out of the sum. The test below then
    // expects the checksum over the sealed block to come out 0.
    put_le32(block.data() + 8, 0);
    put_le32(block.data() + 8, vendor_checksum(block.data(), block.size() / 4, 0));
    return block;
  }
  std::size_t sent_of(std::uint16_t type, int nic = 0) {
    std::size_t n = 0;
    for (const auto& frame : sent(nic))
      if (frame.size() > 16 && frame[12] == 0x88 && frame[13] == 0xE1 && get_le16(frame.data() + 15) == type) ++n;
    return n;
  }
  // Looks the adapter up by localConfig's MAC, so reassigning localConfig before start() decides
  // which adapter this is.
  sim::SimulatedAdapter& local() { return adapter(localConfig.mac); }

  sim::AdapterConfig localConfig = av(1);
  // Builds two images of 3000 and 5000 bytes. The second image's last two values are expected back
  // as word4 and word5 of the memory path's start record.
  Bytes nvm = test::image_file({{0x01000000, 3000, 0x11, 0x22}, {kLastLoadAddress, 5000, 0x33, 0x44}});
  Bytes pib = test::make_valid_pib();
  std::filesystem::path nvmPath, pibPath;
};

// --- the paths ---

struct PathCase {
  const char* name;
  std::uint8_t chipCode;
  std::uint8_t deviceBlockCode;  // the flash probe's answer
  bool memoryPath;
  // Expected as the only byte in the adapter's commit record.
  std::uint8_t commitSet;        // module path: what COMMIT_MODULES carries
  std::size_t probes;            // READ_DEVICE_BLOCK requests sent
};

class AvUpgradePaths : public AvUpgradeTest, public ::testing::WithParamInterface<PathCase> {};

TEST_P(AvUpgradePaths, AdapterEndsWithExactlyTheFiles) {
  const PathCase& c = GetParam();
  // Replaces the whole default config, so deviceBlockCode is set again afterwards.
  localConfig = av(1, c.chipCode);
  localConfig.deviceBlockCode = c.deviceBlockCode;
  start({nic(0, localConfig)});
  write_files();
  // Read on the virtual clock, so the fixed waits are measured without real delay.
  const std::uint64_t begin = net.clock.now_us();
  const Run run = run_upgrade();

  ASSERT_EQ(run.outcome.result, AvUpgradeResult::Succeeded);
  EXPECT_TRUE(net.notice.shown.empty());
  const sim::WriteRecord& w = local().writes();
  const Bytes block = stamped_pib(localConfig.mac);
  if (c.memoryPath) {
    // The second image's payload ends the file, so its bytes are the file's last 5000.
    const Bytes lastImage(nvm.end() - 5000, nvm.end());
    EXPECT_EQ(sim::read_memory(w, kLastLoadAddress, lastImage.size()), lastImage);
    EXPECT_EQ(sim::read_memory(w, 0x01F00000, block.size()), block);
    ASSERT_EQ(w.started.size(), 1u);
    EXPECT_EQ(w.started[0].loadAddress, kLastLoadAddress);
    EXPECT_EQ(w.started[0].length, 5000u);
    EXPECT_EQ(w.started[0].word4, 0x33u);
    EXPECT_EQ(w.started[0].word5, 0x44u);
    EXPECT_TRUE(w.commits.empty());
  } else {
    // On the module path the adapter holds the whole firmware file as module 1, not only one
    // image, and the sealed block as module 2.
    EXPECT_EQ(w.modules.at(1), nvm);
    EXPECT_EQ(w.modules.at(2), block);
    EXPECT_EQ(w.commits, Bytes{c.commitSet});
    EXPECT_TRUE(w.started.empty());
  }
  EXPECT_EQ(vendor_checksum(block.data(), block.size() / 4, 0), 0u);
  // The probe count is 0 for chip code 4, which goes to the module path without asking.
  EXPECT_EQ(sent_of(0xA058), c.probes);
  // 20 s for the adapter, the factory reset, 6 s more.
  EXPECT_EQ(w.restoreDefaults, 1u);
  EXPECT_GE(net.clock.now_us() - begin, 26'000'000u);
  // Every frame reported, the last one the final request; the line changes for the reset.
  ASSERT_FALSE(run.reports.empty());
  const AvUpgradeProgress& last = run.reports.back();
  EXPECT_EQ(last.stage, AvUpgradeStage::Restoring);
  EXPECT_STREQ(last.text, texts::kResetRunning);
  // Equal counts show that the final request was counted as a frame and reported.
  EXPECT_EQ(last.transfer.frame, last.transfer.frames);
  EXPECT_EQ(last.transfer.bytes, last.transfer.totalBytes);
  EXPECT_TRUE(run.heldWhileRunning);
  // This is checked after finish(), so the suspension was given back by the worker's end, not by
  // destroying the upgrade.
  EXPECT_EQ(cycle.autoScanSuspended, 0);  // given back when the road ended
}

INSTANTIATE_TEST_SUITE_P(
    Chips, AvUpgradePaths,
    ::testing::Values(PathCase{"qa1000_flash", 1, 0, false, 0x03, 1},
                      PathCase{"qa1000_no_flash", 1, 16, false, 0x03, 1},
                      PathCase{"qa1400_flash", 3, 0, false, 0x13, 1},
                      PathCase{"qb2400_is_not_asked", 4, 16, false, 0x03, 0},
                      PathCase{"qa1300_no_flash_memory_path", 2, 16, true, 0, 1}),
    test::CaseName());

TEST_F(AvUpgradeTest, ChipIsThatOfTheNicBeingUpgraded) {
  // The scan identifies NIC 1's QA-1000 last; NIC 0's QA-1300 without flash is upgraded.
  localConfig = av(1, 2);
  localConfig.deviceBlockCode = 16;
  start({nic(0, localConfig), nic(1, av(2, 1))});
  // The scanned state names NIC 1's chip, which would pick the module path if the upgrade trusted
  // it.
  ASSERT_EQ(fixed_text(d.state.chipName), "QA-1000");
  d.transport.currentNic = 0;
  write_files();
  const std::size_t otherNic = sent(1).size();
  EXPECT_EQ(run_upgrade().outcome.result, AvUpgradeResult::Succeeded);
  EXPECT_EQ(local().writes().started.size(), 1u);  // the memory path
  // No 0xA020 frames means no module chunks, as expected on the memory path.
  EXPECT_EQ(sent_of(0xA020), 0u);
  // NIC 1 receives nothing during the run.
  EXPECT_EQ(sent(1).size(), otherNic);
}

// --- refusals before the first frame that changes the adapter ---

struct ProbeCase {
  const char* name;
  std::uint8_t deviceBlockCode;
  bool silenceAfterScan;
  const char* text;
};

class AvUpgradeProbe : public AvUpgradeTest, public ::testing::WithParamInterface<ProbeCase> {};

// After a failed probe, prepare and start refuse too, and the refusal shows exactly one notice.
TEST_P(AvUpgradeProbe, UnknownSoftwareTypeStopsTheRoad) {
  const ProbeCase& c = GetParam();
  localConfig.deviceBlockCode = c.deviceBlockCode;
  start({nic(0, localConfig)});
  if (c.silenceAfterScan) local().go_silent();
  {
    // The braces end the upgrade before the checks, so they see what is left once it is destroyed.
    AvUpgrade upgrade(d, cycle);
    EXPECT_FALSE(upgrade.start_av_upgrade());
    EXPECT_FALSE(upgrade.prepare(write_file("a.nvm", nvm), write_file("a.pib", pib)));
    EXPECT_FALSE(upgrade.start({}));
  }
  EXPECT_EQ(notices(), std::vector<std::string>{c.text});
  // Neither 0xA020 nor 0xA004 frames may go out after a refused probe.
  EXPECT_EQ(sent_of(0xA020) + sent_of(0xA004), 0u);
  EXPECT_EQ(cycle.autoScanSuspended, 0);
}

INSTANTIATE_TEST_SUITE_P(Answers, AvUpgradeProbe,
                         ::testing::Values(ProbeCase{"code_1", 1, false, texts::kNoSoftwareType},
                                           ProbeCase{"unknown_code", 7, false, texts::kNoSoftwareType},
                                           ProbeCase{"no_answer", 0, true, texts::kNoSoftwareType}),
                         test::CaseName());

TEST_F(AvUpgradeTest, TurboAdapterCannotBeUpgradedHere) {
  start({nic(0, hp10(sim::Family::Turbo, 1))});
  AvUpgrade upgrade(d, cycle);
  EXPECT_FALSE(upgrade.start_av_upgrade());
  EXPECT_EQ(notices(), std::vector<std::string>{texts::kCannotUpgrade});
  // The caption separates this refusal from the failures captioned "错误".
  EXPECT_EQ(net.notice.shown[0].caption, "Stop");
}

struct BadFiles {
  const char* name;
  // Spoil runs before write_files: changed bytes are written as they are, while a changed path
  // leaves the written file unused.
  void (*spoil)(Bytes& nvm, Bytes& pib, std::filesystem::path& nvmPath, std::filesystem::path& pibPath);
  const char* text;
};

// Seals the block the same way stamped_pib does.
void seal_pib(Bytes& pib) {
  put_le32(pib.data() + 8, 0);
  put_le32(pib.data() + 8, vendor_checksum(pib.data(), pib.size() / 4, 0));
}

// The lambdas capture nothing, so each generic lambda converts to the function pointer spoil
// expects.
const BadFiles kBadFiles[] = {
    {"image_missing", [](Bytes&, Bytes&, auto& n, auto&) { n += ".gone"; }, texts::kCannotOpenFile},
    {"image_is_a_folder", [](Bytes&, Bytes&, auto& n, auto&) { n = n.parent_path(); }, texts::kCannotOpenFile},
    {"image_shorter_than_a_header", [](Bytes& n, Bytes&, auto&, auto&) { n.resize(43); }, texts::kCannotOpenFile},
    {"single_image", [](Bytes& n, Bytes&, auto&, auto&) { n = test::image_file({{0x01000000, 3000, 0, 0}}); },
     texts::kInternalDataError},
    {"chain_steps_back", [](Bytes& n, Bytes&, auto&, auto&) { test::set_header_word(n, 44 + 3000, 9, 4); },
     texts::kInternalDataError},
    {"second_header_checksum", [](Bytes& n, Bytes&, auto&, auto&) { n[44 + 3000 + 8] ^= 1; }, texts::kInternalDataError},
    {"image_cut_short", [](Bytes& n, Bytes&, auto&, auto&) { n.resize(n.size() - 1); }, texts::kInternalDataError},
    {"block_missing", [](Bytes&, Bytes&, auto&, auto& p) { p += ".gone"; }, texts::kCannotOpenPib},
    {"block_too_short", [](Bytes&, Bytes& p, auto&, auto&) { p.resize(100); }, texts::kCannotOpenPib},
    {"block_too_long", [](Bytes&, Bytes& p, auto&, auto&) { p.resize(16385); }, texts::kCannotOpenPib},
    {"block_value_check", [](Bytes&, Bytes& p, auto&, auto&) { p[244] = 9; }, texts::kPibInternalError},
    {"block_length_field_4_4", [](Bytes&, Bytes& p, auto&, auto&) { put_le16(p.data() + 4, 15559); }, texts::kPibInternalError},
    {"block_shorter_than_its_length_field", [](Bytes&, Bytes& p, auto&, auto&) { p[1] = 3; p.resize(8000); seal_pib(p); },
     texts::kPibInternalError},
    {"block_version_1_3", [](Bytes&, Bytes& p, auto&, auto&) { p[0] = 1; p[1] = 3; }, texts::kPibInternalError},
    {"image_path_empty", [](Bytes&, Bytes&, auto& n, auto&) { n.clear(); }, texts::kChooseBothFiles},
};

class AvUpgradeRefusal : public AvUpgradeTest, public ::testing::WithParamInterface<BadFiles> {};

TEST_P(AvUpgradeRefusal, SendsNothingAfterTheProbe) {
  start({nic(0, localConfig)});
  AvUpgrade upgrade(d, cycle);
  ASSERT_TRUE(upgrade.start_av_upgrade());
  const std::size_t before = sent().size();
  // Spoil may redirect these paths; write_files still writes nvmPath and pibPath, so a redirected
  // path names a missing file or a folder.
  std::filesystem::path nvmFile = files / "firmware.nvm", pibFile = files / "block.pib";
  GetParam().spoil(nvm, pib, nvmFile, pibFile);
  write_files();
  // prepare must refuse before it sends anything, and start must then refuse without its callback.
  EXPECT_FALSE(upgrade.prepare(nvmFile, pibFile));
  EXPECT_FALSE(upgrade.start({}));
  EXPECT_EQ(notices(), std::vector<std::string>{GetParam().text});
  // Only the probe's frames, sent before `before` was read, may appear.
  EXPECT_EQ(sent().size(), before);
  EXPECT_TRUE(local().writes().modules.empty());
}

INSTANTIATE_TEST_SUITE_P(Files, AvUpgradeRefusal, ::testing::ValuesIn(kBadFiles), test::CaseName());

TEST_F(AvUpgradeTest, AdapterAddressThatCannotGoIntoTheBlockIsRefused) {
  start({nic(0, localConfig)});
  write_files();
  // prepare refuses this address before any module is written.
  d.transport.nicRecords[0].localMac = kAvLocalManagementMac;  // as if learnt wrongly
  AvUpgrade upgrade(d, cycle);
  ASSERT_TRUE(upgrade.start_av_upgrade());
  EXPECT_FALSE(upgrade.prepare(nvmPath, pibPath));
  EXPECT_EQ(notices(), std::vector<std::string>{texts::kUpgradeFailed});
  EXPECT_TRUE(local().writes().modules.empty());
}

// --- the wire misbehaves ---

TEST_F(AvUpgradeTest, RefusedChunkIsSentAgain) {
  // The adapter counts the scan's 16 chunks of its parameter block too: the upgrade's
  // third chunk is refused once.
  localConfig.faults.errorOnChunk = 16 + 3;
  start({nic(0, localConfig)});
  ASSERT_EQ(sent_of(0xA024), 16u);
  write_files();
  // The refused chunk is sent again, and the upgrade still ends with the file's exact bytes.
  EXPECT_EQ(run_upgrade().outcome.result, AvUpgradeResult::Succeeded);
  EXPECT_EQ(local().writes().modules.at(1), nvm);
  // Each 1024-byte chunk or part of one is a frame. The fixture's firmware is 44 + 3000 + 44 +
  // 5000 = 8088 bytes, so it takes 8 chunks. The single resend adds one frame.
  const std::size_t chunks = (nvm.size() + 1023) / 1024 + (pib.size() + 1023) / 1024;
  EXPECT_EQ(sent_of(0xA020), chunks + 1);
}

TEST_F(AvUpgradeTest, StrayConfirmationsOfAnotherStationArePassedOver) {
  sim::AdapterConfig stray = av(2);
  stray.faults.transfer.strayConfirmations = true;
  // The stray adapter shares NIC 0 with the local one.
  start({nic(0, localConfig, {stray})});
  write_files();
  EXPECT_EQ(run_upgrade().outcome.result, AvUpgradeResult::Succeeded);
  EXPECT_EQ(local().writes().modules.at(1), nvm);
  EXPECT_EQ(local().writes().modules.at(2), stamped_pib(localConfig.mac));
  // A stray confirmation taken for the local adapter's answer would leave the modules or the
  // commit record different.
  EXPECT_EQ(local().writes().commits, Bytes{0x03});
}

TEST_F(AvUpgradeTest, LateConfirmationIsWaitedFor) {
  localConfig.faults.transfer.lateRequest = 3;
  localConfig.faults.transfer.lateMs = 300;
  start({nic(0, localConfig)});
  write_files();
  // The third request is answered 300 ms late and is still waited for, not sent again.
  EXPECT_EQ(run_upgrade().outcome.result, AvUpgradeResult::Succeeded);
  EXPECT_EQ(local().writes().modules.at(1), nvm);
}

TEST_F(AvUpgradeTest, LateRepeatOfAnEarlierChunkIsNotTakenForTheChunkInFlight) {
  // 30000- and 60000-byte images make the transfer long enough for a repeat that lands 50 ms later
  // to arrive dozens of chunks on.
  nvm = test::image_file({{0x01000000, 30000, 0, 0}, {kLastLoadAddress, 60000, 0, 0}});
  localConfig.faults.delayMs = 2;  // every answer: the repeat lands some 25 chunks later
  localConfig.faults.transfer.repeatRequest = 3;
  localConfig.faults.transfer.lateMs = 50;
  start({nic(0, localConfig)});
  write_files();
  EXPECT_EQ(run_upgrade().outcome.result, AvUpgradeResult::Succeeded);
  EXPECT_EQ(local().writes().modules.at(1), nvm);
  // An exact count proves no chunk was resent because of the stale repeat.
  EXPECT_EQ(sent_of(0xA020), (nvm.size() + 1023) / 1024 + (pib.size() + 1023) / 1024);
}

TEST_F(AvUpgradeTest, SilentAdapterEndsInTheFailureTextWithinABound) {
  localConfig.faults.transfer.silentAfter = 4;
  start({nic(0, localConfig)});
  write_files();
  const std::uint64_t begin = net.clock.now_us();
  const Run run = run_upgrade();
  EXPECT_EQ(run.outcome.result, AvUpgradeResult::Failed);
  EXPECT_EQ(notices(), std::vector<std::string>{texts::kUpgradeFailed});
  EXPECT_EQ(net.notice.shown[0].caption, "错误");
  // The whole failure, including every wait for the silent adapter, stays under 2 s of virtual
  // time.
  EXPECT_LE(net.clock.now_us() - begin, 2'000'000u);
  // Neither the commit nor the factory reset follows a failed transfer.
  EXPECT_EQ(sent_of(0xA028), 0u);
  EXPECT_EQ(sent_of(0xA07C), 0u);
  EXPECT_EQ(cycle.autoScanSuspended, 0);
}

// --- the adapter refuses the final request ---

struct FinalCase {
  const char* name;
  std::uint8_t chipCode;
  std::uint8_t deviceBlockCode;
  std::uint16_t finalRequest;  // COMMIT_MODULES or START_IMAGE
};

class AvUpgradeFinalRefused : public AvUpgradeTest, public ::testing::WithParamInterface<FinalCase> {};

TEST_P(AvUpgradeFinalRefused, RoadFailsSaysSoAndGoesNoFurther) {
  const FinalCase& c = GetParam();
  localConfig = av(1, c.chipCode);
  localConfig.deviceBlockCode = c.deviceBlockCode;
  localConfig.faults.transfer.refuseFinal = true;
  start({nic(0, localConfig)});
  write_files();
  const Run run = run_upgrade();
  EXPECT_EQ(run.outcome.result, AvUpgradeResult::Failed);
  EXPECT_EQ(notices(), std::vector<std::string>{texts::kUpgradeFailed});
  EXPECT_EQ(net.notice.shown.at(0).caption, "错误");
  // The final request goes out exactly once and is not retried after the refusal.
  EXPECT_EQ(sent_of(c.finalRequest), 1u);
  // Neither the wait for the adapter nor the factory reset of a finished upgrade follows.
  EXPECT_EQ(sent_of(0xA07C), 0u);
  for (const AvUpgradeProgress& report : run.reports) {
    EXPECT_NE(report.stage, AvUpgradeStage::Settling);
    EXPECT_NE(report.stage, AvUpgradeStage::Restoring);
  }
  ASSERT_FALSE(run.reports.empty());
  // Last frame below total: frames counts the final request, but a refused final is not reported
  // as done.
  EXPECT_LT(run.reports.back().transfer.frame, run.reports.back().transfer.frames) << "the final request counted";
  EXPECT_EQ(cycle.autoScanSuspended, 0);
}

INSTANTIATE_TEST_SUITE_P(Paths, AvUpgradeFinalRefused,
                         ::testing::Values(FinalCase{"commit_modules", 1, 0, 0xA028},
                                           FinalCase{"start_image", 2, 16, 0xA00C}),
                         test::CaseName());

// --- cancel ---

TEST_F(AvUpgradeTest, CancelMidTransferSendsNothingMore) {
  start({nic(0, localConfig)});
  write_files();
  std::vector<bool> accepted;
  const Run run = run_upgrade([&](AvUpgrade& upgrade, const AvUpgradeProgress& report) {
    // Only one report carries frame 5, so cancel is called once.
    if (report.transfer.frame == 5) accepted.push_back(upgrade.cancel());
  });
  EXPECT_EQ(run.outcome.result, AvUpgradeResult::Cancelled);
  EXPECT_EQ(accepted, std::vector<bool>{true});
  // No chunk goes out after the fifth.
  EXPECT_EQ(sent_of(0xA020), 5u);
  EXPECT_EQ(sent_of(0xA028), 0u);
  EXPECT_EQ(sent_of(0xA07C), 0u);
  EXPECT_TRUE(local().writes().commits.empty());
  EXPECT_TRUE(net.notice.shown.empty());
  EXPECT_EQ(cycle.autoScanSuspended, 0);
}

TEST_F(AvUpgradeTest, CancelIsRefusedOnceTheFinalRequestIsQueued) {
  start({nic(0, localConfig)});
  write_files();
  std::vector<bool> accepted;
  const Run run = run_upgrade([&](AvUpgrade& upgrade, const AvUpgradeProgress& report) {
    // Asks to cancel on every report after the transfer stage; the test expects none of these
    // requests to be accepted.
    if (report.stage != AvUpgradeStage::Transferring) accepted.push_back(upgrade.cancel());
  });
  EXPECT_EQ(run.outcome.result, AvUpgradeResult::Succeeded);
  EXPECT_FALSE(accepted.empty());
  EXPECT_EQ(std::count(accepted.begin(), accepted.end(), true), 0);
  // The upgrade runs to its commit despite the refused cancels.
  EXPECT_EQ(local().writes().commits, Bytes{0x03});
}

}  // namespace
}  // namespace zv
