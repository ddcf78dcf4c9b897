/*
 * Checks station_alive on a simulated network. Under an AV-family adapter kind, a station in use
 * is alive only when it answers a probe sent to it, and these probes are counted as vendor frames
 * of type 0xA000. Under the Turbo and HomePlug 1.0 kinds, a station in use is alive and nothing is
 * sent.
 */
#include "discovery/station_liveness.h"

#include <gtest/gtest.h>

#include "sim_fixture.h"

namespace zv {
namespace {

class StationLivenessTest : public test::SimulatedDiscoveryTest {
 protected:
  // An in-use entry whose last MAC byte is the one the tests also give av_adapter, so that
  // entry_for(n) and av_adapter(n) are meant as the same station.
  StationEntry entry_for(std::uint8_t last) {
    StationEntry entry;
    entry.inUse = 1;
    entry.mac = {0x00, 0xB0, 0x52, 0x00, 0x10, last};
    return entry;
  }
};

TEST_F(StationLivenessTest, AvStationsMustAnswerTheirOwnProbe) {
  auto silent = av_adapter(3);
  silent.faults.silent = true;
  start(av_adapter(1), {av_adapter(2), silent});
  d.current_nic().adapterKind = kAdapterAvFirstFamily;
  EXPECT_TRUE(station_alive(d, entry_for(2)));
  EXPECT_FALSE(station_alive(d, entry_for(3)));
  StationEntry unused = entry_for(2);
  unused.inUse = 0;
  EXPECT_FALSE(station_alive(d, unused));
  EXPECT_EQ(sent_vendor(0xA000).size(), 2u);  // one probe each for the stations in use
}

TEST_F(StationLivenessTest, HomePlug10AndTurboStationsInUseAreAliveUnprobed) {
  start(av_adapter(1), {});
  for (const std::int32_t kind : {kAdapterTurbo, kAdapterHomePlug10}) {
    d.current_nic().adapterKind = kind;
    EXPECT_TRUE(station_alive(d, entry_for(7)));
  }
  EXPECT_TRUE(sent_vendor(0xA000).empty());
}

}  // namespace
}  // namespace zv
