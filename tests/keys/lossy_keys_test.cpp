// The key roads on a lossy wire: with 30 % of every adapter's answers lost and as many
// others late, setting a network on all devices, adding a device and checking a device
// password end in bounded time, and whatever they report as done did happen: a station
// counted as joined holds the key, an added station is on the network, an accepted
// password is the station's own. What failed says so.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <tuple>

#include "keys/device_dialogs.h"
#include "keys/network_page.h"
#include "keys_fixture.h"
#include "records/device_records.h"
#include "sim/sim_keys.h"

namespace zv {
namespace {

// No key road takes longer on the virtual clock, whatever is lost (the longest passes
// hold fixed waits of about 70 s).
constexpr std::uint64_t kRoadBoundUs = 900'000'000;
constexpr std::uint32_t kSeeds = 6;

sim::Faults lossy() {
  sim::Faults f;
  f.dropShare = 0.3;
  f.lateShare = 0.3;
  f.lateMs = 150;
  return f;
}

class LossyKeys : public test::KeysTest,
                  public ::testing::WithParamInterface<std::tuple<sim::Family, std::uint32_t>> {
 protected:
  sim::Family family() const { return std::get<0>(GetParam()); }
  std::uint32_t seed() const { return std::get<1>(GetParam()); }
  sim::AdapterConfig with_password(std::uint8_t last, std::string password) const {
    return family() == sim::Family::HomePlugAv ? test::av_with_password(last, std::move(password))
                                               : test::hp10_with_password(family(), last, std::move(password));
  }
  // The local adapter and two stations whose passwords the device records hold, found on
  // a clean wire; then every adapter loses and delays its answers.
  void bring_up_lossy(std::vector<sim::AdapterConfig> extra = {}) {
    localConfig = with_password(1, "LOCA-LPAS-SWOR-DAAA");
    members = {with_password(2, "MEMB-ERPA-SSWO-RD02"), with_password(3, "MEMB-ERPA-SSWO-RD03")};
    std::vector<sim::AdapterConfig> remotes = members;
    remotes.insert(remotes.end(), extra.begin(), extra.end());
    load({nic(0, localConfig, remotes)}, seed());
    ASSERT_EQ(cycle.start_scan(kDefaultTimerUnit, kMainPageScanRetries, 1), 1);
    for (const sim::AdapterConfig& m : members) add_password_record(m.mac, m.devicePassword);
    run_cycle();  // a whole cycle lists the local adapter, whose record set-all tells apart
    for (auto& adapter : simulated->segment(0).adapters()) adapter.faults() = lossy();
    firstNotice = net.notice.shown.size();
    begin = net.clock.now_us();
  }
  std::vector<std::string> shown_since_start() const {
    std::vector<std::string> texts;
    for (std::size_t i = firstNotice; i < net.notice.shown.size(); ++i) texts.push_back(net.notice.shown[i].text);
    return texts;
  }
  void expect_ended() {
    EXPECT_LT(net.clock.now_us() - begin, kRoadBoundUs);
    expect_cycle_running();
  }
  void report(const char* road, const std::string& outcome) {
    std::printf("%s (%s), 30 %% lost, 30 %% late, seed %u: %s\n", road, sim::family_name(family()), seed(),
                outcome.c_str());
  }

  sim::AdapterConfig localConfig;
  std::vector<sim::AdapterConfig> members;
  std::size_t firstNotice = 0;
  std::uint64_t begin = 0;
};

TEST_P(LossyKeys, SetAllCountsOnlyStationsThatTookTheKey) {
  bring_up_lossy();
  const std::string name = "LossyNet01";
  const NetworkPageResult result = apply_network_name(ops, name, NetworkScope::AllDevices);
  expect_ended();
  EXPECT_EQ(result.check, NameCheck::Accepted);
  const sim::Key key = sim::network_key_of(family(), name);
  int joined = 0;
  for (const RecordResult& record : result.records) {
    if (record.outcome != RecordOutcome::Joined) continue;
    ++joined;
    run_cycle(2000);
    EXPECT_EQ(key_of(record.mac), key) << format_mac(record.mac) << " counted as joined";
  }
  EXPECT_FALSE(shown_since_start().empty());  // the road always says how it went
  report("set all devices", std::to_string(joined) + " of 2 stations joined, \"" + shown_since_start().back() + "\"");
}

TEST_P(LossyKeys, AddDeviceJoinsOrSaysWhy) {
  const sim::AdapterConfig fresh = with_password(9, "NEWA-DAPT-ERPA-SS09");
  bring_up_lossy({fresh});
  const AddDeviceResult result = add_device(ops, "new", fresh.devicePassword, {}, true);
  expect_ended();
  ASSERT_EQ(result.outcome, DialogOutcome::Done);
  if (result.added == 1) {
    run_cycle(2000);
    EXPECT_EQ(key_of(fresh.mac), key_of(localConfig.mac));
    report("add device", "added");
    return;
  }
  EXPECT_EQ(d.state.addingDevice, 0);
  const auto shown = shown_since_start();
  ASSERT_FALSE(shown.empty()) << "a failed add must say so";
  report("add device", "\"" + shown.back() + "\"");
}

TEST_P(LossyKeys, PasswordCheckAcceptsOnlyWhatTheStationTook) {
  bring_up_lossy();
  const sim::AdapterConfig& member = members[0];
  const int record = find_device_by_mac(d.state, member.mac.data());
  ASSERT_GT(record, 0);
  const PasswordEntryResult result = enter_device_password(ops, record, member.devicePassword);
  expect_ended();
  ASSERT_EQ(result.outcome, DialogOutcome::Done);
  if (result.check == 1) {
    run_cycle(2000);
    EXPECT_EQ(key_of(member.mac), key_of(localConfig.mac));
    report("device password check", "accepted");
    return;
  }
  const auto shown = shown_since_start();
  ASSERT_FALSE(shown.empty()) << "a refused password must say so";
  report("device password check", "\"" + shown.back() + "\"");
}

INSTANTIATE_TEST_SUITE_P(
    Seeds, LossyKeys,
    ::testing::Combine(::testing::Values(sim::Family::HomePlugAv, sim::Family::HomePlug10, sim::Family::Turbo),
                       ::testing::Range(1u, kSeeds + 1)),
    [](const auto& param) {
      return std::string(sim::family_name(std::get<0>(param.param))) + "_seed" + std::to_string(std::get<1>(param.param));
    });

}  // namespace
}  // namespace zv
