// Setting network keys on the simulated adapters of all three families.
#include "keys/network_key.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "keys/network_page.h"
#include "keys/station_keys.h"
#include "keys_fixture.h"
#include "security/key_derivation.h"

namespace zv {
namespace {

using test::av_with_password;
using test::hp10_with_password;

// A ten-character name, inside the 4 to 24 limit that the refused-name test checks, so every road
// in this file accepts it.
constexpr const char* kName = "MyHome2026";

// Puts the HomePlug 1.0 derivation of a password into a zero-filled KeyBuffer. Bytes past the
// derived key stay zero, so the result can be compared whole with what key_of reports for a
// HomePlug 1.0 or Turbo adapter.
KeyBuffer hp10_key(std::string_view password) {
  KeyBuffer key{};
  const Hp10Key k = derive_hp10_key(password);
  std::copy(k.begin(), k.end(), key.begin());
  return key;
}

// Six AV adapters on NIC 0, told apart by MAC last bytes 1 to 6. Each stands for one outcome of
// setting all devices: the local adapter, a station whose record holds its real password, one
// whose record holds another password, one that never answers, one whose record text carries a
// marker before the password, and one whose record has no password.
class AvNetworkKeyTest : public test::KeysTest {
 protected:
  const sim::AdapterConfig localAdapter = av_with_password(1, "LOCA-LPAS-SWOR-DAAA");
  const sim::AdapterConfig known = av_with_password(2, "KNOW-NPAS-SWOR-D002");
  const sim::AdapterConfig wrong = av_with_password(3, "REAL-PASS-WORD-0003");
  // Not const, since SetUp gives it its fault.
  sim::AdapterConfig silent = av_with_password(4, "SILE-NTPA-SSWO-RD04");
  const sim::AdapterConfig marked = av_with_password(5, "MARK-EDPA-SSWO-RD05");
  const sim::AdapterConfig unknown = av_with_password(6, "UNKN-OWNP-ASSW-ORD6");

  // The fault goes in before bring_up hands the configs to load and the first scan starts.
  void SetUp() override {
    silent.faults.silent = true;
    bring_up({nic(0, localAdapter, {known, wrong, silent, marked, unknown})});
  }
};

TEST_F(AvNetworkKeyTest, SetAllJoinsTheStationsWhosePasswordIsKnown) {
  add_password_record(known.mac, known.devicePassword);
  add_password_record(wrong.mac, "WRON-GPAS-SWOR-D003");
  add_password_record(silent.mac, silent.devicePassword);
  // This station still joins, so the marker before the password does not stop the join, while the
  // record keeps its text unchanged.
  add_password_record(marked.mac, "CHECK " + marked.devicePassword);
  // An empty password text gives the NoPassword outcome and puts this record's name in the skipped
  // notice, instead of counting it as refused.
  add_password_record(unknown.mac, "");

  const NetworkPageResult result = apply_network_name(ops, kName, NetworkScope::AllDevices);

  const KeyBuffer nmk = derive_nmk(kName);
  EXPECT_EQ(key_of(localAdapter.mac), nmk);
  EXPECT_EQ(key_of(known.mac), nmk);
  EXPECT_EQ(key_of(marked.mac), nmk);
  EXPECT_NE(key_of(wrong.mac), nmk);
  EXPECT_NE(key_of(silent.mac), nmk);
  EXPECT_NE(key_of(unknown.mac), nmk);
  std::vector<RecordOutcome> outcomes;
  for (const RecordResult& r : result.records) outcomes.push_back(r.outcome);
  // One outcome per record, in record order: the local adapter's record comes first, then the five
  // added above. The wrong password and the silent station both end as Refused.
  EXPECT_EQ(outcomes, (std::vector<RecordOutcome>{RecordOutcome::Local, RecordOutcome::Joined,
                                                  RecordOutcome::Refused, RecordOutcome::Refused,
                                                  RecordOutcome::Joined, RecordOutcome::NoPassword}));
  // Refused stations are told apart from the one skipped for want of a password, by name.
  const std::string unknownName(fixed_text(d.state.deviceRecords[5].name));
  // The notice joins the refused text with the skipped text around the name of record 5, the one
  // added without a password.
  EXPECT_TRUE(noticed(std::string("某些设备是被禁止添加到您的网络.\n") + kSkippedForPasswordText + unknownName +
                      kSkippedForPasswordEnd))
      << ::testing::PrintToString(notices());
  // A joined record takes the name and key; a marked password text is left as it was.
  const DeviceRecord& markedRecord = d.state.deviceRecords[4];
  EXPECT_EQ(fixed_text(markedRecord.networkName), kName);
  EXPECT_EQ(NetworkKey(markedRecord.key), nmk);
  EXPECT_EQ(fixed_text(markedRecord.passwordText), "CHECK " + marked.devicePassword);
  // The rescans after it show the new network under its name.
  EXPECT_EQ(fixed_text(block().networkName), kName);
  // Once the road ends, the pending name is cleared and the scan cycle is handed back.
  EXPECT_EQ(d.state.pendingNetworkName, 0);
  expect_cycle_running();
}

// With a record only for the known station, no record is refused or skipped, so the road reports
// all devices added. Stations without a record are not counted.
TEST_F(AvNetworkKeyTest, SetAllWithEveryPasswordKnownSaysSo) {
  add_password_record(known.mac, known.devicePassword);
  const std::uint64_t start = net.clock.now_us();
  apply_network_name(ops, kName, NetworkScope::AllDevices);
  EXPECT_TRUE(noticed("所有设备都已添加到您的网络."));
  // The first frame after the request is the answer (no echo of our own frame comes
  // first here): the station joins at the first attempt, well inside one 7.4 s wait.
  EXPECT_EQ(set_keys_sent(0), 1u);
  EXPECT_LT(net.clock.now_us() - start, 7'000'000u);
}

TEST_F(AvNetworkKeyTest, CancelledSetAllSendsNothingAndKeepsTheOldName) {
  add_password_record(known.mac, known.devicePassword);
  const auto nameBefore = std::string(fixed_text(block().networkName));
  const NetworkKey keyBefore = block().networkKey;
  // The first confirmation notice is answered with Cancel, which ends the road before any key is
  // sent.
  net.notice.scriptedAnswers = {NoticeAnswer::Cancel};
  // Frames of both selectors, 0 and 15, are counted, so a SET_KEY of either kind sent after the
  // cancel would change the sum.
  const std::size_t setKeysBefore = set_keys_sent(0) + set_keys_sent(15);

  const NetworkPageResult result = apply_network_name(ops, kName, NetworkScope::AllDevices);

  EXPECT_TRUE(result.cancelled);
  EXPECT_EQ(set_keys_sent(0) + set_keys_sent(15), setKeysBefore);
  EXPECT_EQ(fixed_text(block().networkName), nameBefore);
  EXPECT_EQ(NetworkKey(block().networkKey), keyBefore);
  EXPECT_EQ(d.state.pendingNetworkName, 0);
  // The cancel also allows activation rescans again.
  EXPECT_EQ(pageState.activationRescanAllowed, 1);
  expect_cycle_running();
}

TEST_F(AvNetworkKeyTest, SetLocalThenBackToThePublicNetwork) {
  // With local scope only the local adapter takes the derived key; the stations keep the default
  // key.
  ASSERT_EQ(apply_network_name(ops, kName, NetworkScope::LocalOnly).status, kStationAvKey);
  EXPECT_EQ(key_of(localAdapter.mac), derive_nmk(kName));
  EXPECT_EQ(key_of(known.mac), kAvDefaultNmk);
  EXPECT_TRUE(noticed("本地网络设置 成 'MyHome2026'"));
  EXPECT_EQ(pageState.suppressNoAdapterMessage, 1);
  EXPECT_EQ(fixed_text(block().networkName), kName);

  // The default AV name from default_network_password(true) derives back to the default key, and
  // the page then shows that name.
  ASSERT_EQ(apply_network_name(ops, default_network_password(true), NetworkScope::LocalOnly).status,
            kStationAvKey);
  EXPECT_EQ(key_of(localAdapter.mac), kAvDefaultNmk);
  EXPECT_TRUE(noticed("本地网络设置 成 'HomePlugAV'"));
  EXPECT_EQ(fixed_text(block().networkName), "HomePlugAV");
  expect_cycle_running();
}

TEST_F(AvNetworkKeyTest, RefusedNamesStoreAndSendNothing) {
  const std::size_t sentBefore = net.backend.sent("sim0").size();
  // The first name is one character short of the limit and the second one too long. The third
  // passes the length test but fails the character test, as the owners checked below show.
  for (const char* name : {"abc", "abcdefghijklmnopqrstuvwxy", "\xCB\xBD\xD3\xD0\xCD\xF8\xC2\xE7"}) {
    EXPECT_NE(apply_network_name(ops, name, NetworkScope::AllDevices).check, NameCheck::Accepted);
  }
  // No frame at all leaves NIC 0 for a refused name.
  EXPECT_EQ(net.backend.sent("sim0").size(), sentBefore);
  EXPECT_EQ(notices(), std::vector<std::string>(3, "网络名称长度限制为4-24个字符，请重新输入."));
  // The same text comes from two owners: the main page for the length test, the network page for
  // the character test.
  EXPECT_EQ(net.notice.shown[0].owner, kOwnerMainPage);     // the length test
  EXPECT_EQ(net.notice.shown[2].owner, kOwnerNetworkPage);  // the character test
}

TEST_F(AvNetworkKeyTest, AJoinNeedsNoSourceAddressToFailQuietly) {
  // Clearing the MAC of capture slot 0 leaves the join without a source address. join_station then
  // returns 0, sends no SET_KEY and still gives the scan cycle back.
  net.transport.captureSlots[0].mac = {};
  JoinRequest request = make_join_request(known.devicePassword, known.mac);
  const std::string name = kName;
  EXPECT_EQ(join_station(ops, request, &name, false), 0);
  EXPECT_EQ(set_keys_sent(0), 0u);
  expect_cycle_running();
}

// Tests for HomePlug 1.0 and Turbo adapters, whose failed key sets are written to the dump log.
class Hp10NetworkKeyTest : public test::KeysTest {
 protected:
  // Reads the whole dump log into a string. A log that cannot be opened reads as empty, so a
  // search in it finds nothing.
  std::string dump_log() {
    std::ifstream in(logs.dump_log_path());
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
};

TEST_F(Hp10NetworkKeyTest, LocalSetVerifiesAgainstTheStatusBlocksKeyField) {
  const auto localAdapter = hp10_with_password(sim::Family::HomePlug10, 1, "HP10LOCALPASS001");
  bring_up({nic(0, localAdapter, {hp10_with_password(sim::Family::HomePlug10, 2, "HP10STATION00002")})});
  // The check after the set reads the local adapter's status block, so NIC 0 must hold a valid one
  // first.
  ASSERT_NE(net.transport.nicRecords[0].statusValid, 0);

  EXPECT_EQ(apply_network_name(ops, kName, NetworkScope::LocalOnly).status, 1);
  EXPECT_EQ(key_of(localAdapter.mac), hp10_key(kName));
  const Hp10Key expected = derive_hp10_key(kName);
  // The status block holds the key field from byte 14 on; after the set it must equal the derived
  // key.
  EXPECT_TRUE(std::equal(expected.begin(), expected.end(), d.state.statusBlock50.begin() + 14));
  EXPECT_TRUE(noticed("本地网络设置 成 'MyHome2026'"));
  // A successful set writes no **SETNEK** marker to the log.
  EXPECT_EQ(dump_log().find("**SETNEK**"), std::string::npos);
  expect_cycle_running();
}

TEST_F(Hp10NetworkKeyTest, AnAdapterStillReportingTheOldKeyFailsAndIsLogged) {
  auto localAdapter = hp10_with_password(sim::Family::HomePlug10, 1, "HP10LOCALPASS001");
  localAdapter.faults.keyDelayMs = 60'000;  // takes the key long after the verification
  bring_up({nic(0, localAdapter)});

  // The adapter still reports the old key when it is checked. The result is status 0, a failure
  // notice, and the **SETNEK** marker in the dump log.
  EXPECT_EQ(apply_network_name(ops, kName, NetworkScope::LocalOnly).status, 0);
  EXPECT_TRUE(noticed("执行失败."));
  EXPECT_NE(dump_log().find("**SETNEK**"), std::string::npos);
  expect_cycle_running();
}

TEST_F(Hp10NetworkKeyTest, SetAllWithEveryPasswordKnownSaysSo) {
  const auto localAdapter = hp10_with_password(sim::Family::HomePlug10, 1, "HP10LOCALPASS001");
  const auto first = hp10_with_password(sim::Family::HomePlug10, 2, "HP10STATION00002");
  const auto second = hp10_with_password(sim::Family::HomePlug10, 3, "HP10STATION00003");
  bring_up({nic(0, localAdapter, {first, second})});
  add_password_record(first.mac, first.devicePassword);
  add_password_record(second.mac, second.devicePassword);
  run_cycle();  // the local adapter's record is told apart once the cycle has listed it

  const NetworkPageResult result = apply_network_name(ops, kName, NetworkScope::AllDevices);

  EXPECT_EQ(key_of(localAdapter.mac), hp10_key(kName));
  EXPECT_EQ(key_of(first.mac), hp10_key(kName));
  EXPECT_EQ(key_of(second.mac), hp10_key(kName));
  // Three results: the local adapter first, then the two stations with records.
  ASSERT_EQ(result.records.size(), 3u);
  EXPECT_EQ(result.records[0].outcome, RecordOutcome::Local);
  EXPECT_TRUE(noticed("所有设备都已添加到您的网络."));
  expect_cycle_running();
}

// With no records no station is refused, so after setting the local adapter the road still says
// all devices were added.
TEST_F(Hp10NetworkKeyTest, TurboSetAllWithoutPasswordsStillSetsTheLocalAdapter) {
  const auto localAdapter = hp10_with_password(sim::Family::Turbo, 1, "TURBOLOCALPASS01");
  bring_up({nic(0, localAdapter, {hp10_with_password(sim::Family::Turbo, 2, "TURBOSTATIONPW02")})});
  apply_network_name(ops, kName, NetworkScope::AllDevices);
  EXPECT_EQ(key_of(localAdapter.mac), hp10_key(kName));
  EXPECT_TRUE(noticed("所有设备都已添加到您的网络."));
}

TEST_F(Hp10NetworkKeyTest, TurboSetAllSetsTheStationsAndTheLocalAdapter) {
  const auto localAdapter = hp10_with_password(sim::Family::Turbo, 1, "TURBOLOCALPASS01");
  const auto first = hp10_with_password(sim::Family::Turbo, 2, "TURBOSTATIONPW02");
  const auto second = hp10_with_password(sim::Family::Turbo, 3, "TURBOSTATIONPW03");
  const auto stranger = hp10_with_password(sim::Family::Turbo, 4, "TURBOSTATIONPW04");
  bring_up({nic(0, localAdapter, {first, second, stranger})});
  ASSERT_EQ(d.state.local_adapter_is_turbo, 1);
  add_password_record(first.mac, first.devicePassword);
  // A wrong password for the second station. The fourth station has no record at all and is not
  // counted.
  add_password_record(second.mac, "not" + second.devicePassword);

  const NetworkPageResult result = apply_network_name(ops, kName, NetworkScope::AllDevices);

  EXPECT_EQ(key_of(localAdapter.mac), hp10_key(kName));
  EXPECT_EQ(key_of(first.mac), hp10_key(kName));
  EXPECT_NE(key_of(second.mac), hp10_key(kName));
  EXPECT_NE(key_of(stranger.mac), hp10_key(kName));
  EXPECT_TRUE(noticed("某些设备是被禁止添加到您的网络."));
  // The record keeps the key of the HomePlug 1.0 derivation.
  const NetworkKey recordKey = d.state.deviceRecords[1].key;
  // Record 1 belongs to the first station; only its first 8 bytes are compared with the derived
  // key.
  EXPECT_TRUE(std::equal(recordKey.begin(), recordKey.begin() + 8, hp10_key(kName).begin()));
  // Three results, for the local adapter and the two records; the stranger, with no record, has
  // none.
  ASSERT_EQ(result.records.size(), 3u);
  EXPECT_EQ(result.records[1].outcome, RecordOutcome::Joined);
  expect_cycle_running();
}

}  // namespace
}  // namespace zv
