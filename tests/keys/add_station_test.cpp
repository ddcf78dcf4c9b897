// Adding adapters by their device password, and the device password check.
#include "keys/add_station.h"

#include <gtest/gtest.h>

#include "discovery/station_table.h"
#include "keys/device_dialogs.h"
#include "keys/network_key.h"
#include "keys/station_keys.h"
#include "keys_fixture.h"
#include "security/key_derivation.h"

namespace zv {
namespace {

using test::av_with_password;
using test::hp10_with_password;

constexpr const char* kNewName = "Kitchen";

class AvAddTest : public test::KeysTest {
 protected:
  // A private network (local adapter and one member) and a new adapter still on the
  // default key, which takes keys `keyDelayMs` late.
  void bring_up_network(std::uint8_t chipCode, std::uint32_t keyDelayMs,
                        std::vector<sim::AdapterConfig> extra = {}) {
    auto local = av_with_password(1, "LOCA-LPAS-SWOR-DAAA", chipCode);
    local.networkKey = derive_nmk("MyHome2026");
    member = av_with_password(2, "MEMB-ERPA-SSWO-RD02", chipCode);
    member.networkKey = local.networkKey;
    fresh = av_with_password(9, "NEWA-DAPT-ERPA-SS09", chipCode);
    fresh.faults.keyDelayMs = keyDelayMs;
    std::vector<sim::AdapterConfig> remotes{member, fresh};
    remotes.insert(remotes.end(), extra.begin(), extra.end());
    bring_up({nic(0, local, remotes)});
    localMac = local.mac;
    privateKey = local.networkKey;
  }
  AddDeviceResult add(std::string_view password) {
    return add_device(ops, kNewName, password, {}, true);
  }
  std::size_t network_info_sent() { return vendor_requests_sent(mmtype::NETWORK_INFO); }

  sim::AdapterConfig member, fresh;
  MacAddress localMac{};
  sim::Key privateKey{};
};

struct HeaderCase {
  const char* name;
  std::uint8_t chipCode;
};

class AvAddFormTest : public AvAddTest, public ::testing::WithParamInterface<HeaderCase> {};

TEST_P(AvAddFormTest, LearnsTheNewStationInAFewPasses) {
  bring_up_network(GetParam().chipCode, 1500);
  d.state.avNetwork.nmk = {};  // stale: the final handover must use the NMK read now
  const std::size_t infoBefore = network_info_sent();
  const std::uint64_t start = net.clock.now_us();

  const AddDeviceResult result = add(fresh.devicePassword);

  ASSERT_EQ(result.outcome, DialogOutcome::Done);
  EXPECT_EQ(result.added, 1) << ::testing::PrintToString(notices());
  const std::uint64_t took = net.clock.now_us() - start;
  run_cycle(2000);  // the new adapter takes keys late
  EXPECT_EQ(key_of(fresh.mac), privateKey);
  EXPECT_EQ(key_of(localMac), privateKey);
  EXPECT_EQ(pageState.pendingMac, fresh.mac);
  EXPECT_EQ(pageState.pendingName, kNewName);
  EXPECT_EQ(pageState.pendingPasswordText, fresh.devicePassword);
  EXPECT_EQ(d.state.addingDevice, 1);  // until the main page makes the record
  EXPECT_LE(network_info_sent() - infoBefore, 20u);
  // Fixed delays: 2 s after the random key, 2 + 2 + 9 s around the restart.
  EXPECT_LT(took, 40'000'000u);
  EXPECT_EQ(progress.steps(ProgressDialog::AddDevice), 3);
  expect_cycle_running();
}

INSTANTIATE_TEST_SUITE_P(Forms, AvAddFormTest,
                         ::testing::Values(HeaderCase{"ShortHeader", 1}, HeaderCase{"LongHeader", 4}),
                         test::CaseName());

TEST_F(AvAddTest, AWrongPasswordLeavesTheLocalAdapterOnItsNetwork) {
  bring_up_network(1, 0);
  const AddDeviceResult result = add("WRON-GPAS-SWOR-DXXX");
  EXPECT_EQ(result.added, 0);
  EXPECT_TRUE(noticed("无法设置远程设备的NMK!"));
  EXPECT_EQ(key_of(localMac), privateKey);
  EXPECT_EQ(key_of(fresh.mac), kAvDefaultNmk);
  EXPECT_EQ(d.state.addingDevice, 0);
  EXPECT_EQ(set_keys_sent(0), 6u);
  expect_cycle_running();
}

TEST_F(AvAddTest, AnNmkThatCannotBeReadIsNeverWrittenBack) {
  bring_up_network(1, 0);
  // From now on every parameter block chunk is refused.
  sim::Faults& faults = local().faults();
  faults.errorOnChunk = 1;
  faults.errorRepeat = 100000;
  const std::size_t selfSetsBefore = set_keys_sent(15);

  EXPECT_EQ(add(fresh.devicePassword).added, 0);
  EXPECT_TRUE(noticed("读取NMK错误。"));
  EXPECT_EQ(set_keys_sent(15), selfSetsBefore);  // no key written back, least of all zeros
  EXPECT_EQ(key_of(localMac), privateKey);
  EXPECT_EQ(d.state.addingDevice, 0);
  expect_cycle_running();
}

// A local adapter that confirms the throw-away key but does not take it would still list
// its own network: none of its members may be taken for the new adapter.
TEST_F(AvAddTest, ALocalAdapterThatKeepsItsKeyEndsTheAdd) {
  bring_up_network(1, 0);
  local().faults().keyDelayMs = 600'000;

  const AddDeviceResult result = add(fresh.devicePassword);

  EXPECT_EQ(result.added, 0);
  EXPECT_TRUE(noticed("设置本地设备超时."));
  EXPECT_EQ(pageState.pendingMac, kZeroMac);
  EXPECT_NE(pageState.pendingName, kNewName);
  EXPECT_EQ(d.state.addingDevice, 0);
  EXPECT_EQ(key_of(member.mac), privateKey);
  expect_cycle_running();
}

TEST_F(AvAddTest, TwoStationsWithOneDeviceKeyEndAfterThreePasses) {
  auto twin = av_with_password(10, "NEWA-DAPT-ERPA-SS09");
  bring_up_network(1, 0, {twin});
  const AddDeviceResult result = add(fresh.devicePassword);
  EXPECT_EQ(result.added, 0);
  EXPECT_TRUE(noticed("发生未知错误！"));
  // One random key for the local adapter and one handover per pass.
  EXPECT_EQ(set_keys_sent(15), 3u + 1u);  // three passes, then the key read at the start
  EXPECT_EQ(set_keys_sent(0), 3u);
  EXPECT_EQ(key_of(localMac), privateKey);
  EXPECT_EQ(d.state.addingDevice, 0);
  EXPECT_EQ(pageState.pendingMac, kZeroMac);
  expect_cycle_running();
}

TEST_F(AvAddTest, TheDialogRefusesBadInputBeforeSendingAnything) {
  bring_up_network(1, 0);
  add_record("Taken", {0x00, 0x11, 0x22, 0x33, 0x44, 0x55});
  const std::size_t sent = net.backend.sent("sim0").size();
  const std::vector<std::string> listed{"LIST-EDPA-SSWO-RD01"};
  const struct {
    std::string name, password, text;
  } cases[] = {
      {"", "ABCD-EFGH", "请输入用户名."},
      {std::string(32, 'n'), "ABCD-EFGH", "设备名称由1-31个字符组成."},
      {"Taken", "ABCD-EFGH", "该用户名已经存在，请输入另外一个用户名."},
      {"Kitchen", std::string(kPasswordPlaceholder), "请输入密码."},
      {"Kitchen", "abc", "密码错误，请重新输入."},
      // a NUL would cut the password the key is made of
      {"Kitchen", std::string("ABCD-EFGH\0\0", 11), "密码错误，请重新输入."},
      {"Kitchen", "LIST-EDPA-SSWO-RD01", "设备已成功添加到您的网络中。"},
  };
  for (const auto& c : cases) {
    net.notice.shown.clear();
    EXPECT_EQ(add_device(ops, c.name, c.password, listed, true).outcome, DialogOutcome::Refused);
    EXPECT_EQ(notices(), std::vector<std::string>{c.text}) << c.name;
  }
  EXPECT_EQ(net.backend.sent("sim0").size(), sent);
  EXPECT_EQ(d.state.addingDevice, 0);
}

// A listed station (one on the network, which answers) is checked by handing it the
// network's key under the key of the typed password.
TEST_F(AvAddTest, PasswordCheckOfAListedDevice) {
  bring_up_network(1, 0);
  add_password_record(member.mac, "");
  const int index = d.state.deviceCount;

  EXPECT_EQ(enter_device_password(ops, index, "WRON-GPAS-SWOR-DXXX").check, 0);
  EXPECT_EQ(fixed_text(d.state.deviceRecords[index - 1].passwordText), "Not WRON-GPAS-SWOR-DXXX");
  // The station's own password followed by NULs is not taken for it.
  net.notice.shown.clear();
  EXPECT_EQ(enter_device_password(ops, index, member.devicePassword + std::string(2, '\0')).check, 0);
  EXPECT_EQ(notices(), std::vector<std::string>{"密码错误，请重新输入."});
  // A key remembered from an earlier read is no guide: the one the adapter holds now is
  // handed over, so the station stays on the network.
  block().networkKey = {};
  EXPECT_EQ(enter_device_password(ops, index, member.devicePassword).check, 1);
  EXPECT_EQ(fixed_text(d.state.deviceRecords[index - 1].passwordText), member.devicePassword);
  EXPECT_EQ(key_of(member.mac), privateKey);
  EXPECT_EQ(keys.passwordDialogJoin, 0);

  net.transport.captureSlots[0].mac = {};  // no source address: nothing can be checked
  EXPECT_EQ(enter_device_password(ops, index, "ABCD-EFGH").check, -1);
  EXPECT_EQ(fixed_text(d.state.deviceRecords[index - 1].passwordText), "CHECK ABCD-EFGH");
  expect_cycle_running();
}

class Hp10AddTest : public test::KeysTest {
 protected:
  void bring_up_network(sim::Family family) {
    auto local = hp10_with_password(family, 1, "LOCALPASSWORD001");
    local.networkKey = {};
    const Hp10Key key = derive_hp10_key("MyHome2026");
    std::copy(key.begin(), key.end(), local.networkKey.begin());
    fresh = hp10_with_password(family, 9, "QM4T-PV7W-DJ9N-HC2R");
    bring_up({nic(0, local, {fresh})});
    run_cycle();  // the local adapter's status block comes in
    localMac = local.mac;
    privateKey = local.networkKey;
  }
  sim::AdapterConfig fresh;
  MacAddress localMac{};
  sim::Key privateKey{};
};

struct VariantCase {
  const char* name;
  sim::Family family;
  const char* typed;
  int joined;
};

class Hp10VariantTest : public Hp10AddTest, public ::testing::WithParamInterface<VariantCase> {};

TEST_P(Hp10VariantTest, TriesUpperCaseThenDashes) {
  const VariantCase& c = GetParam();
  bring_up_network(c.family);
  d.state.addingDevice = 1;  // as the add-device dialog raises it
  std::string password = c.typed;
  const std::string name = kNewName;

  EXPECT_EQ(add_station(ops, kOwnerAddDialog, &name, password, nullptr), c.joined);

  EXPECT_EQ(key_of(localMac), privateKey);  // back on the network it was in
  if (c.joined == 1) {
    EXPECT_EQ(password, fresh.devicePassword);
    EXPECT_EQ(pageState.pendingPasswordText, fresh.devicePassword);
    EXPECT_EQ(key_of(fresh.mac), privateKey);
    EXPECT_TRUE(noticed("设备已成功添加到您的网络."));
  } else {
    EXPECT_EQ(password, c.typed);
    EXPECT_TRUE(noticed("未搜索到此密码的设备，请检查密码以及设备连接是否正确."));
    EXPECT_EQ(d.state.addingDevice, 0);
  }
  expect_cycle_running();
}

INSTANTIATE_TEST_SUITE_P(
    Passwords, Hp10VariantTest,
    ::testing::Values(VariantCase{"HP10AsTyped", sim::Family::HomePlug10, "QM4T-PV7W-DJ9N-HC2R", 1},
                      VariantCase{"HP10LowerCase", sim::Family::HomePlug10, "qm4t-pv7w-dj9n-hc2r", 1},
                      VariantCase{"HP10NoDashes", sim::Family::HomePlug10, "qm4tpv7wdj9nhc2r", 1},
                      VariantCase{"HP10Wrong", sim::Family::HomePlug10, "WRON-GPAS-SWOR-DXXX", 0},
                      VariantCase{"TurboNoDashes", sim::Family::Turbo, "qm4tpv7wdj9nhc2r", 1},
                      VariantCase{"TurboWrong", sim::Family::Turbo, "wrongpassword", 0}),
    test::CaseName());

TEST_F(Hp10AddTest, AnUpperCaseDashedPasswordIsTriedOnce) {
  bring_up_network(sim::Family::HomePlug10);
  d.state.addingDevice = 1;
  std::string password = "WRON-GPAS-SWOR-DXXX";
  EXPECT_EQ(add_station(ops, kOwnerAddDialog, nullptr, password, nullptr), 0);
  EXPECT_EQ(draws, 1u);  // one password test, one random key
  EXPECT_EQ(progress.steps(ProgressDialog::DevicePassword), 1);
}

TEST_F(Hp10AddTest, TurboStationJoiningFromTheBroadcastAddressIsPending) {
  bring_up_network(sim::Family::Turbo);
  d.state.addingDevice = 1;
  std::string password = fresh.devicePassword;
  ASSERT_EQ(add_station(ops, kOwnerAddDialog, nullptr, password, nullptr), 1);
  EXPECT_EQ(pageState.pendingMac, fresh.mac);
}

}  // namespace
}  // namespace zv
