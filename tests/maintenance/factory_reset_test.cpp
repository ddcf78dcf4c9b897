// The factory reset dialog's exchange on the simulated adapters with the virtual clock.
#include "maintenance/factory_reset.h"

#include <gtest/gtest.h>

#include "base/bytes.h"
#include "maintenance/maintenance_texts.h"
#include "maintenance_fixture.h"

namespace zv {
namespace {

using Bytes = std::vector<std::uint8_t>;

class FactoryResetTest : public test::MaintenanceTest {
 protected:
  // The "确认" button of a dialog opened now; the lines it showed.
  int confirm(std::vector<std::string>* lines = nullptr) {
    // While this object lives, auto-scan is expected to be suspended exactly once.
    FactoryReset reset(d, cycle);
    EXPECT_EQ(cycle.autoScanSuspended, 1);
    std::vector<std::string> shown;
    // Returns 1 on success and 0 on failure; the callback collects each line the dialog shows.
    const int result = reset.confirm([&](const char* text) { shown.push_back(text); });
    if (lines != nullptr) *lines = shown;
    return result;
  }
  std::vector<Bytes> resets_sent(int nic = 0) {
    std::vector<Bytes> found;
    for (const Bytes& f : sent(nic))
      if (f.size() > 16 && f[12] == 0x88 && f[13] == 0xE1 && get_le16(f.data() + 15) == 0xA07C) found.push_back(f);
    return found;
  }
  sim::AdapterConfig localConfig = av(1);
};

TEST_F(FactoryResetTest, ConfirmedResetSucceeds) {
  start({nic(0, localConfig)});
  const std::uint64_t begin = net.clock.now_us();
  std::vector<std::string> lines;
  EXPECT_EQ(confirm(&lines), 1);
  EXPECT_EQ(lines, (std::vector<std::string>{texts::kResetRunning, texts::kResetSucceeded}));
  EXPECT_EQ(adapter(localConfig.mac).writes().restoreDefaults, 1u);
  // A successful reset takes at least 7 s of virtual time.
  EXPECT_GE(net.clock.now_us() - begin, 7'000'000u);
  // 20 bytes on the wire as 60: the adapter, the NIC, 88 E1, MMV 0, 7C A0, the OUI, zeros.
  const auto resets = resets_sent();
  ASSERT_EQ(resets.size(), 1u);
  Bytes expected(60, 0);
  std::copy(localConfig.mac.begin(), localConfig.mac.end(), expected.begin());
  // The nullopt call is used here only for NIC 0's MAC address.
  const MacAddress nicMac = nic(0, std::nullopt).mac;
  std::copy(nicMac.begin(), nicMac.end(), expected.begin() + 6);
  // Bytes 12–19 are 88 E1, MMV 0, type A07C little-endian and the OUI. Bytes 20–59 stay zero.
  const std::uint8_t header[] = {0x88, 0xE1, 0x00, 0x7C, 0xA0, 0x00, 0xB0, 0x52};
  std::copy(std::begin(header), std::end(header), expected.begin() + 12);
  EXPECT_EQ(resets[0], expected);
  EXPECT_EQ(cycle.autoScanSuspended, 0);
}

// A RESTORE_DEFAULTS confirmation from `from` to NIC 0 with `status`.
Bytes restore_confirmation(const MacAddress& to, const MacAddress& from, std::uint8_t status) {
  Bytes frame = test::make_frame(to, from, 0x88E1);
  // Written from byte 14: MMV 0, type A07D little-endian, the OUI, then the status at byte 20.
  const std::uint8_t header[] = {0x00, 0x7D, 0xA0, 0x00, 0xB0, 0x52, status};
  std::copy(std::begin(header), std::end(header), frame.begin() + 14);
  return frame;
}

TEST_F(FactoryResetTest, AnswerASecondLateStillCounts) {
  start({nic(0, localConfig)});
  adapter(localConfig.mac).go_silent();
  // The adapter is silent, so the only confirmation is this one, delivered 1 s after the
  // scheduling.
  net.clock.schedule_after_us(1'000'000, [&] {
    net.backend.deliver("sim0", restore_confirmation(nic(0, std::nullopt).mac, localConfig.mac, 0));
  });
  EXPECT_EQ(confirm(), 1);
}

TEST_F(FactoryResetTest, NoAnswerOrOnlyOthersAnswersFails) {
  start({nic(0, localConfig, {av(2)})});
  adapter(localConfig.mac).go_silent();
  // A confirmation with status 0 from another station, and a failed one from the adapter.
  const Bytes stranger = restore_confirmation(nic(0, std::nullopt).mac, av(2).mac, 0);
  const Bytes refused = restore_confirmation(nic(0, std::nullopt).mac, localConfig.mac, 1);
  FactoryReset reset(d, cycle);
  std::vector<std::string> lines;
  // Both frames arrive at 2 s; neither the other station's 0 nor the adapter's status 1 counts as
  // success.
  net.clock.schedule_after_us(2'000'000, [&] {
    net.backend.deliver("sim0", stranger);
    net.backend.deliver("sim0", refused);
  });
  EXPECT_EQ(reset.confirm([&](const char* text) { lines.push_back(text); }), 0);
  EXPECT_EQ(lines.back(), texts::kResetFailed);
  // The reset request is not repeated while waiting for an answer.
  EXPECT_EQ(resets_sent().size(), 1u);
}

TEST_F(FactoryResetTest, ActsOnTheNicCurrentWhenTheDialogOpened) {
  const sim::AdapterConfig other = av(2);
  start({nic(0, localConfig), nic(1, other)});
  d.transport.currentNic = 1;
  FactoryReset reset(d, cycle);
  // The reset keeps the NIC chosen at construction; this later change must not redirect it.
  d.transport.currentNic = 0;  // the main page's selection moves meanwhile
  EXPECT_EQ(reset.confirm([](const char*) {}), 1);
  EXPECT_EQ(adapter(other.mac).writes().restoreDefaults, 1u);
  EXPECT_EQ(adapter(localConfig.mac).writes().restoreDefaults, 0u);
  EXPECT_TRUE(resets_sent(0).empty());
}

TEST_F(FactoryResetTest, RefusesWhatIsNoHomePlugAvAdapter) {
  start({nic(0, hp10(sim::Family::Turbo, 1))});
  std::vector<std::string> lines;
  EXPECT_EQ(confirm(&lines), 0);
  EXPECT_EQ(lines.back(), texts::kResetFailed);
  EXPECT_TRUE(resets_sent().empty());
}

TEST_F(FactoryResetTest, RefusesAZeroAddress) {
  start({nic(0, localConfig)});
  // Either a zero capture address or a zero adapter address alone refuses the reset before
  // anything is sent.
  d.transport.captureSlots[0].mac = {};
  EXPECT_EQ(confirm(), 0);
  d.transport.captureSlots[0].mac = nic(0, std::nullopt).mac;
  d.transport.nicRecords[0].localMac = {};
  EXPECT_EQ(confirm(), 0);
  EXPECT_TRUE(resets_sent().empty());
  // Both refusals give the suspension back once their dialogs are destroyed.
  EXPECT_EQ(cycle.autoScanSuspended, 0);
}

TEST_F(FactoryResetTest, ClosingWithoutConfirmingSendsNothing) {
  start({nic(0, localConfig)});
  const std::size_t before = sent().size();
  { FactoryReset reset(d, cycle); }
  EXPECT_EQ(sent().size(), before);
  EXPECT_EQ(cycle.autoScanSuspended, 0);
}

}  // namespace
}  // namespace zv
