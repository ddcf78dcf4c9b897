// What the key roads report is what the adapters hold: a local adapter that does not
// confirm its key, a set-key confirmation arriving after its wait, a local key that
// cannot be read and a station that answers nothing, each on the simulated adapters.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "keys/add_station.h"
#include "keys/device_dialogs.h"
#include "keys/network_page.h"
#include "keys/station_keys.h"
#include "keys_fixture.h"
#include "records/device_records.h"
#include "security/key_derivation.h"
#include "sim/sim_keys.h"

namespace zv {
namespace {

using test::av_with_password;
using test::hp10_with_password;

constexpr const char* kOldName = "MyHome2026";
constexpr const char* kNewName = "Elsewhere77";

sim::AdapterConfig with_password(sim::Family family, std::uint8_t last, std::string password) {
  return family == sim::Family::HomePlugAv ? av_with_password(last, std::move(password))
                                           : hp10_with_password(family, last, std::move(password));
}

// A private network "MyHome2026": the local adapter, a member whose password the records
// hold and a stranger; every record as a scan and a cycle made them.
class KeyOutcomes : public test::KeysTest {
 protected:
  void bring_up_family(sim::Family family) {
    localConfig = with_password(family, 1, "LOCA-LPAS-SWOR-DAAA");
    member = with_password(family, 2, "MEMB-ERPA-SSWO-RD02");
    other = with_password(family, 3, "OTHE-RPAS-SWOR-DD03");
    for (sim::AdapterConfig* a : {&localConfig, &member, &other}) a->networkKey = sim::network_key_of(family, kOldName);
    bring_up({nic(0, localConfig, {member, other})});
    run_cycle();
    // The local adapter's record names the network as the page stored it.
    apply_network_name(ops, kOldName, NetworkScope::LocalOnly);
    run_cycle();
    ASSERT_EQ(fixed_text(block().networkName), kOldName);
    add_password_record(member.mac, member.devicePassword);
    net.notice.shown.clear();
  }
  const DeviceRecord& record_of(const MacAddress& mac) {
    return d.state.deviceRecords[static_cast<std::size_t>(find_device_by_mac(d.state, mac.data()) - 1)];
  }
  sim::Key old_key() const { return sim::network_key_of(family_of(localConfig), kOldName); }
  static sim::Family family_of(const sim::AdapterConfig& a) { return a.family; }

  sim::AdapterConfig localConfig, member, other;
};

struct LocalFault {
  const char* name;
  sim::Family family;
  std::function<void(sim::Faults&)> apply;
};

class LocalAdapterKeepsItsKey : public KeyOutcomes, public ::testing::WithParamInterface<LocalFault> {};

// Setting every device ends with the local adapter; when it does not take the key the
// operation failed, however many stations moved: "执行失败.", a failing exit, and the
// local adapter's network keeps its name in the records and on the page.
TEST_P(LocalAdapterKeepsItsKey, SetAllFailsAndKeepsTheOldName) {
  bring_up_family(GetParam().family);
  GetParam().apply(local().faults());

  const NetworkPageResult result = apply_network_name(ops, kNewName, NetworkScope::AllDevices);

  EXPECT_EQ(result.localStatus, 0);
  EXPECT_EQ(key_of(localConfig.mac), old_key());
  EXPECT_TRUE(noticed(kSetFailedText));
  EXPECT_FALSE(noticed("所有设备都已添加到您的网络."));
  run_cycle();
  EXPECT_EQ(fixed_text(block().networkName), kOldName);
  EXPECT_EQ(fixed_text(record_of(localConfig.mac).networkName), kOldName);
  EXPECT_EQ(NetworkKey(record_of(localConfig.mac).key), NetworkKey(old_key()));
  EXPECT_EQ(d.state.pendingNetworkName, 0);
  expect_cycle_running();
}

// Setting the local adapter alone: the same failure leaves the name where it was, also
// after the rescan a HomePlug 1.0 or Turbo adapter gets.
TEST_P(LocalAdapterKeepsItsKey, SetLocalFailsAndTheRescanKeepsTheOldName) {
  bring_up_family(GetParam().family);
  GetParam().apply(local().faults());

  const NetworkPageResult result = apply_network_name(ops, kNewName, NetworkScope::LocalOnly);

  EXPECT_EQ(result.status, 0);
  EXPECT_TRUE(noticed(kSetFailedText));
  EXPECT_EQ(key_of(localConfig.mac), old_key());
  run_cycle();
  EXPECT_EQ(fixed_text(block().networkName), kOldName);
  EXPECT_EQ(fixed_text(record_of(localConfig.mac).networkName), kOldName);
  expect_cycle_running();
}

INSTANTIATE_TEST_SUITE_P(
    Faults, LocalAdapterKeepsItsKey,
    ::testing::Values(
        LocalFault{"av_unanswered", sim::Family::HomePlugAv, [](sim::Faults& f) { f.setKeySilent = true; }},
        LocalFault{"av_failure_status", sim::Family::HomePlugAv, [](sim::Faults& f) { f.setKeyStatus = 1; }},
        LocalFault{"hp10_unanswered", sim::Family::HomePlug10, [](sim::Faults& f) { f.setKeySilent = true; }},
        LocalFault{"turbo_unanswered", sim::Family::Turbo, [](sim::Faults& f) { f.setKeySilent = true; }}),
    test::CaseName{});

// A confirmation later than its wait is not the next request's answer: the station whose
// password is wrong is never counted as joined, nor does its record claim the network.
TEST_F(KeyOutcomes, ALateConfirmationIsNotTheNextStationsAnswer) {
  bring_up_family(sim::Family::HomePlugAv);
  add_password_record(other.mac, "WRON-GPAS-SWOR-D003");
  local().faults().setKeyLateMs = 8000;  // past the 7.4 s wait and the probe after it

  const NetworkPageResult result = apply_network_name(ops, kNewName, NetworkScope::AllDevices);

  ASSERT_EQ(result.records.size(), 3u);
  EXPECT_EQ(result.records[2].mac, other.mac);
  EXPECT_EQ(result.records[2].outcome, RecordOutcome::Refused);
  EXPECT_NE(fixed_text(record_of(other.mac).networkName), kNewName);
  EXPECT_NE(key_of(other.mac), sim::network_key_of(sim::Family::HomePlugAv, kNewName));
  // The local adapter's own late confirmation is no failure: it holds the key.
  EXPECT_EQ(key_of(localConfig.mac), sim::network_key_of(sim::Family::HomePlugAv, kNewName));
  EXPECT_NE(result.localStatus, 0);
  expect_cycle_running();
}

// The password check hands over the key the local adapter holds, read for the check:
// when it cannot be read, nothing is sent and the record keeps its text.
TEST_F(KeyOutcomes, AnUnreadableLocalKeyLeavesThePasswordUnchecked) {
  bring_up_family(sim::Family::HomePlugAv);
  set_fixed_text(d.state.deviceRecords[static_cast<std::size_t>(find_device_by_mac(d.state, member.mac.data()) - 1)].passwordText,
                 "Not OLDP-ASSW-ORDX-XXXX");
  local().faults().readSilent = true;
  const std::size_t handedOver = set_keys_sent(0);
  const int index = find_device_by_mac(d.state, member.mac.data());

  const PasswordEntryResult result = enter_device_password(ops, index, member.devicePassword);

  EXPECT_EQ(result.outcome, DialogOutcome::Done);
  EXPECT_EQ(result.check, kPasswordNotChecked);
  EXPECT_EQ(set_keys_sent(0), handedOver);
  EXPECT_EQ(fixed_text(record_of(member.mac).passwordText), "Not OLDP-ASSW-ORDX-XXXX");
  EXPECT_EQ(key_of(member.mac), old_key());
  EXPECT_EQ(notices(), std::vector<std::string>{kLocalKeyUnreadText});
  expect_cycle_running();
}

class SilentStation : public KeyOutcomes, public ::testing::WithParamInterface<sim::Family> {};

// A station that answers nothing has refused nothing: its password is not checked and
// its record keeps the text it had.
TEST_P(SilentStation, IsNotCheckedNorRefused) {
  bring_up_family(GetParam());
  adapter(member.mac).faults().silent = true;
  const int index = find_device_by_mac(d.state, member.mac.data());

  const PasswordEntryResult result = enter_device_password(ops, index, member.devicePassword);

  EXPECT_EQ(result.check, kPasswordNotChecked);
  EXPECT_EQ(fixed_text(record_of(member.mac).passwordText), member.devicePassword);
  EXPECT_EQ(notices(), std::vector<std::string>{kStationSilentText});
  EXPECT_EQ(key_of(localConfig.mac), old_key());
  expect_cycle_running();
}

INSTANTIATE_TEST_SUITE_P(Families, SilentStation,
                         ::testing::Values(sim::Family::HomePlugAv, sim::Family::HomePlug10, sim::Family::Turbo),
                         [](const auto& family) { return std::string(sim::family_name(family.param)); });

// The local adapter is no remote device: its password is not asked for, nothing is sent.
TEST_F(KeyOutcomes, TheLocalAdapterIsNoRemoteDevice) {
  bring_up_family(sim::Family::HomePlugAv);
  const int index = find_device_by_mac(d.state, localConfig.mac.data());
  ASSERT_GT(index, 0);
  const std::string before(fixed_text(record_of(localConfig.mac).passwordText));
  const std::size_t sent = net.backend.sent("sim0").size();

  const PasswordEntryResult result = enter_device_password(ops, index, localConfig.devicePassword);

  EXPECT_EQ(result.outcome, DialogOutcome::Refused);
  EXPECT_EQ(notices(), std::vector<std::string>{kLocalAdapterPasswordText});
  EXPECT_EQ(net.backend.sent("sim0").size(), sent);
  EXPECT_EQ(fixed_text(record_of(localConfig.mac).passwordText), before);
  expect_cycle_running();
}

// Devices skipped for want of a password are named, and are not called refused.
TEST_F(KeyOutcomes, SkippedDevicesAreNamedNotRefused) {
  bring_up_family(sim::Family::HomePlugAv);
  add_record("Garage", other.mac);  // no password known

  apply_network_name(ops, kNewName, NetworkScope::AllDevices);

  EXPECT_FALSE(noticed("某些设备是被禁止添加到您的网络."));
  EXPECT_TRUE(noticed(std::string(kSkippedForPasswordText) + "Garage" + kSkippedForPasswordEnd));
  EXPECT_EQ(key_of(member.mac), sim::network_key_of(sim::Family::HomePlugAv, kNewName));
}

}  // namespace
}  // namespace zv
