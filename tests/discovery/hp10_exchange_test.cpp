// HomePlug 1.0 and Turbo monitoring against the simulated adapters: requests out, the
// answers drained as the scan cycle does.
#include <gtest/gtest.h>

#include "discovery/hp10_answers.h"
#include "discovery/hp10_frames.h"
#include "discovery/rate_update.h"
#include "discovery/station_table.h"
#include "packed_field.h"
#include "records/fixed_text.h"
#include "sim_fixture.h"

namespace zv {
namespace {

using test::field;

// Fixture for the HomePlug 1.0 and Turbo exchanges. Its helpers build adapters whose MACs differ
// only in the last byte. broadcast_statistics sends a statistics request and then drains the
// answers the way the scan cycle does.
class Hp10ExchangeTest : public test::SimulatedDiscoveryTest {
 protected:
  // Gives MAC 00:50:C2:00:20:<last>. For example, last 3 gives 00:50:C2:00:20:03, so each adapter
  // in a test has its own address and can be looked up by it.
  static sim::AdapterConfig adapter(sim::Family family, std::uint8_t last) {
    return sim::default_adapter(family, {0x00, 0x50, 0xC2, 0x00, 0x20, last});
  }
  // Requests go out from capture slot 0's MAC, the NIC at index 0.
  MacAddress nic_mac() const { return net.transport.captureSlots[0].mac; }
  // Station entries exist only after process_answers_100ms has drained the answers. Checks on the
  // station table must therefore come after this call.
  void broadcast_statistics() {
    send_statistics_request(net.transport, 0, nic_mac().data(), kBroadcastMac.data());
    process_answers_100ms(d);
  }
};

TEST_F(Hp10ExchangeTest, StationsAnswerStatisticsAndTheLocalAdapterTheirRates) {
  auto fast = adapter(sim::Family::HomePlug10, 1);
  fast.phyRateMbps = 14;
  auto foreign = adapter(sim::Family::HomePlug10, 3);
  foreign.networkKey[0] ^= 0xFF;  // another network: does not answer
  start(adapter(sim::Family::HomePlug10, 0), {fast, adapter(sim::Family::HomePlug10, 2), foreign});
  // Counts onRefresh calls on the recorded main page. The network statistics answer must cause
  // exactly one refresh.
  int refreshes = 0;
  RecordingMainPage page;
  page.onRefresh = [&](int) { refreshes += 1; };
  d.mainPage = &page;

  broadcast_statistics();
  StationEntry* first = find_station_by_mac(d, fast.mac.data());
  ASSERT_NE(first, nullptr);
  EXPECT_NE(find_station_by_mac(d, adapter(sim::Family::HomePlug10, 2).mac.data()), nullptr);
  EXPECT_EQ(find_station_by_mac(d, foreign.mac.data()), nullptr);
  EXPECT_EQ(field(first->deviceType), kDeviceHomePlug10);

  // A rate shows only after this second exchange: the statistics answer added the entries, and
  // this one gives rates to both the station and the local adapter.
  send_network_stats_request(net.transport, 0, nic_mac().data(), kBroadcastMac.data());
  process_answers_100ms(d);
  EXPECT_EQ(refreshes, 1);
  EXPECT_GT(field(first->rate.current), 0);
  EXPECT_GT(field(block().nicRate.current), 0);
}

// The local adapter is marked as Turbo by hand, and its NIC record's MAC is zeroed. The
// identification answer must supply that MAC, the manufacturer, and each station's type change and
// model.
TEST_F(Hp10ExchangeTest, TurboIdentificationRatesAndQueries) {
  auto local = adapter(sim::Family::Turbo, 0);
  local.versionText = "PLT-TURBO-FW  1.6.0";
  local.manufacturer = "";
  auto station = adapter(sim::Family::Turbo, 1);
  station.model = "PLT-200";
  start(local, {station});
  d.state.local_adapter_is_turbo = 1;
  net.transport.nicRecords[0].localMac = kZeroMac;  // learnt from the identification

  broadcast_statistics();
  StationEntry* entry = find_station_by_mac(d, station.mac.data());
  ASSERT_NE(entry, nullptr);
  // A single zero byte as the payload, sent with length 1.
  const std::uint8_t none[] = {0};
  send_turbo_request(net.transport, kBroadcastMac.data(), kTurboIdentification, none, 1);
  process_answers_100ms(d);
  EXPECT_EQ(d.state.turboFound, 1);
  EXPECT_EQ(net.transport.nicRecords[0].localMac, local.mac);
  // An empty manufacturer string is stored as a single space.
  EXPECT_EQ(fixed_text(d.state.turboManufacturer), " ");
  EXPECT_EQ(field(entry->deviceType), kDeviceTurbo);
  EXPECT_EQ(entry->typeChanged, 1);
  EXPECT_EQ(fixed_text(entry->model), "PLT-200");

  // Asks for rates from the local adapter's MAC. The station's rate is positive only after the
  // answers are drained.
  turbo_rates_round(d, local.mac.data());
  process_answers_100ms(d);
  EXPECT_GT(field(entry->rate.current), 0);

  send_turbo_query(net.transport, kTurboQueryFirmware);
  process_answers_100ms(d);
  EXPECT_EQ(fixed_text(d.state.turboFirmwareText), "PLT-TURBO-FW  1.6.0");
  // The test expects firmware text "1.6.0" to be flagged as too old.
  EXPECT_EQ(d.state.turboFirmwareTooOld, 1);
  send_turbo_query(net.transport, kTurboQueryKey);
  process_answers_100ms(d);
  // The key query fills hp10Network.key from the local adapter's network key. The comparison runs
  // over the width of hp10Network.key only.
  EXPECT_TRUE(std::equal(d.state.hp10Network.key.begin(), d.state.hp10Network.key.end(),
                         local.networkKey.begin()));
}

}  // namespace
}  // namespace zv
