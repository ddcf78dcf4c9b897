/*
 * Tests audit_network on hand-built discovery states. A parameterized suite maps family, network
 * name and key to the expected finding ids in order. Separate tests cover the
 * unknown-device-passwords finding, the status line and is_common_network_name. network_of puts
 * the local adapter in station block 0, stores a default or password-derived key, and adds two
 * device records with a known password. Every finding is also checked to carry a title, a reason
 * and an action.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "audit/network_audit.h"
#include "keys/join_request.h"
#include "records/fixed_text.h"
#include "security/key_derivation.h"

namespace zv {
namespace {

// The addresses differ only in their last byte, so each station role is easy to tell apart in
// failure output.
const MacAddress kLocal{0x00, 0xB0, 0x52, 0x0A, 0x00, 0x01};
const MacAddress kKnown{0x00, 0xB0, 0x52, 0x0A, 0x00, 0x02};
const MacAddress kNoPassword{0x00, 0xB0, 0x52, 0x0A, 0x00, 0x03};
const MacAddress kRefused{0x00, 0xB0, 0x52, 0x0A, 0x00, 0x04};
const MacAddress kUnchecked{0x00, 0xB0, 0x52, 0x0A, 0x00, 0x05};
const MacAddress kNoRecord{0x00, 0xB0, 0x52, 0x0A, 0x00, 0x06};

// Av sets the AV flag, Turbo sets the turbo flag and Hp10 sets neither.
enum class Family { Av, Hp10, Turbo };

struct AuditCase {
  const char* what;
  Family family;
  const char* networkName;
  bool defaultKey;               // the key read back is the family's default key
  const char* turboFirmware;     // "" when none
  std::vector<std::string> ids;  // the findings, in order
  const char* keyFrom = nullptr;  // unless the default key: the key's password, when not the name
};

// gtest prints each parameter by its description instead of its raw bytes.
void PrintTo(const AuditCase& c, std::ostream* out) { *out << c.what; }

std::unique_ptr<DiscoveryState> network_of(const AuditCase& c) {
  auto s = std::make_unique<DiscoveryState>();
  s->local_adapter_is_av = c.family == Family::Av;
  s->local_adapter_is_turbo = c.family == Family::Turbo;
  StationBlock& block = s->stationBlocks[0];
  block.localPresent = 1;
  block.localMac = kLocal;
  set_fixed_text(block.networkName, c.networkName);
  // The default case sets both the AV NMK and the first HomePlug 1.0 default key, so one case
  // serves any family.
  if (c.defaultKey) {
    s->avNetwork.nmk = kAvDefaultNmk;
    std::copy(kHp10DefaultKeys[0].begin(), kHp10DefaultKeys[0].end(), s->hp10Network.key.begin());
  } else {
    // Without keyFrom the network name doubles as the password, so "Xq7!m" derives its keys from
    // "Xq7!m".
    const char* password = c.keyFrom != nullptr ? c.keyFrom : c.networkName;
    s->avNetwork.nmk = derive_nmk(password);
    s->hp10Network.key = derive_hp10_key(password);
  }
  set_fixed_text(s->turboFirmwareText, c.turboFirmware);
  // The local adapter and one station, both with a known password.
  for (const MacAddress& mac : {kLocal, kKnown}) {
    DeviceRecord& r = s->deviceRecords[static_cast<std::size_t>(s->deviceCount++)];
    r.mac = mac;
    set_fixed_text(r.passwordText, "ABCD-EFGH-IJKL-MNOP");
  }
  // Only kKnown fills a station slot; the local adapter is known through localMac.
  block.stations[0].inUse = 1;
  block.stations[0].mac = kKnown;
  return s;
}

std::vector<std::string> ids_of(const std::vector<AuditFinding>& findings) {
  std::vector<std::string> ids;
  for (const AuditFinding& f : findings) ids.push_back(f.id);
  return ids;
}

class NetworkAudit : public ::testing::TestWithParam<AuditCase> {};

TEST_P(NetworkAudit, FindsWhatIsWeak) {
  const AuditCase& c = GetParam();
  const auto s = network_of(c);
  const auto findings = audit_network(*s, 0);
  EXPECT_EQ(ids_of(findings), c.ids);
  for (const AuditFinding& f : findings) {
    // The failing finding's id is streamed so that the failure message names it.
    EXPECT_FALSE(f.title.empty() || f.reason.empty() || f.action.empty()) << f.id;
  }
}

// The HP10 cases add weak-keys after public-network. The turbo case with firmware 1.6 adds
// old-firmware, while 1.8 does not.
INSTANTIATE_TEST_SUITE_P(
    Networks, NetworkAudit,
    ::testing::Values(
        AuditCase{"av public by name and key", Family::Av, "HomePlugAV", true, "", {"public-network"}},
        // A name typed over the default key still leaves the network open.
        AuditCase{"av default key under another name", Family::Av, "Xq7!mPz2Lw", true, "", {"public-network"}},
        AuditCase{"av strong private name", Family::Av, "Xq7!mPz2Lw", false, "", {}},
        // The default name alone makes the network public, whatever key the adapter holds.
        AuditCase{"av default name over a private key", Family::Av, "HomePlugAV", false, "", {"public-network"},
                  "Xq7!mPz2Lw"},
        AuditCase{"hp10 default name over a private key", Family::Hp10, "HomePlug", false, "",
                  {"public-network", "weak-keys"}, "Xq7!mPz2Lw"},
        AuditCase{"av short name", Family::Av, "Xq7!m", false, "", {"short-network-name"}},
        AuditCase{"av common word with digits", Family::Av, "Password2024", false, "", {"common-network-name"}},
        AuditCase{"short and common", Family::Av, "home1", false, "", {"short-network-name", "common-network-name"}},
        AuditCase{"unknown name is not judged", Family::Av, "Unknown Networkname", false, "", {}},
        AuditCase{"hp10 public", Family::Hp10, "HomePlug", true, "", {"public-network", "weak-keys"}},
        AuditCase{"turbo private, firmware 1.6", Family::Turbo, "Xq7!mPz2Lw", false,
                  "HomePlugTurbo 1.6 build 77", {"weak-keys", "old-firmware"}},
        AuditCase{"turbo private, firmware 1.8", Family::Turbo, "Xq7!mPz2Lw", false,
                  "HomePlugTurbo 1.8 build 91", {"weak-keys"}}));

TEST(NetworkAuditPasswords, StationsTheAllDevicesRoadWouldSkipOrFailOnAreNamed) {
  // A private key under a strong name, so the only finding expected comes from the stations added
  // below.
  const auto s = network_of({"", Family::Av, "Xq7!mPz2Lw", false, "", {}});
  struct Station {
    MacAddress mac;
    const char* passwordText;  // nullptr: no record
    const char* name;
  };
  // The stations have an empty password text, one prefixed Not, one prefixed CHECK, and no record.
  // The expectation below lists the first, second and fourth, so the CHECK station is not
  // reported.
  const Station stations[] = {{kNoPassword, "", "\xBF\xCD\xCC\xFC"},  // 客厅 in CP936
                              {kRefused, "Not ABCD-EFGH-IJKL-MNOP", ""},
                              {kUnchecked, "CHECK ABCD-EFGH-IJKL-MNOP", ""},
                              {kNoRecord, nullptr, ""}};
  StationBlock& block = s->stationBlocks[0];
  // Slot 0 already holds kKnown from network_of.
  int slot = 1;
  for (const Station& st : stations) {
    block.stations[static_cast<std::size_t>(slot)].inUse = 1;
    block.stations[static_cast<std::size_t>(slot++)].mac = st.mac;
    // kNoRecord fills a station slot but gets no device record.
    if (st.passwordText == nullptr) continue;
    DeviceRecord& r = s->deviceRecords[static_cast<std::size_t>(s->deviceCount++)];
    r.mac = st.mac;
    set_fixed_text(r.passwordText, st.passwordText);
    set_fixed_text(r.name, st.name);
  }
  // A station no longer listed does not count.
  block.stations[9].mac = MacAddress{0x00, 0xB0, 0x52, 0x0A, 0x00, 0x09};

  const auto findings = audit_network(*s, 0);
  ASSERT_EQ(ids_of(findings), std::vector<std::string>{"unknown-device-passwords"});
  // The devices are listed in station slot order.
  EXPECT_EQ(findings[0].devices, (std::vector<MacAddress>{kNoPassword, kRefused, kNoRecord}));
  EXPECT_EQ(findings[0].fix, AuditFix::DevicePasswordDialog);
  // The reason names a station by its record name followed by its address in colon-separated
  // upper-case hex.
  EXPECT_NE(findings[0].reason.find("客厅 (00:B0:52:0A:00:03)"), std::string::npos) << findings[0].reason;
  // With an adapter present, the status line reports the single finding's topic.
  EXPECT_EQ(audit_status_line(true, findings), "安全检查: 部分设备的密码未知");
}

TEST(NetworkAuditStatus, LineWithoutAdapterNothingFoundAndMore) {
  DiscoveryState none;
  // An empty state yields no findings for either second argument.
  EXPECT_TRUE(audit_network(none, 0).empty());
  EXPECT_TRUE(audit_network(none, 8).empty());
  // Without an adapter the line is empty; with one and nothing found, it carries a fixed all-clear
  // text.
  EXPECT_EQ(audit_status_line(false, {}), "");
  EXPECT_EQ(audit_status_line(true, {}), "安全检查: 未发现问题");
  const auto s = network_of({"", Family::Hp10, "HomePlug", true, "", {}});
  // The HP10 public network has two findings, so the line names the first and counts the one
  // other.
  EXPECT_EQ(audit_status_line(true, audit_network(*s, 0)), "安全检查: 公共网络（另有 1 项）");
}

TEST(NetworkAuditNames, CommonNames) {
  struct Case {
    const char* name;
    bool common;
  };
  // Matching ignores case and allows trailing digits (PassWord123, homeplug1), and aaaaaaaa counts
  // as common. A plural, a leading digit or an empty name does not.
  for (const Case& c : {Case{"password", true}, Case{"PassWord123", true}, Case{"12345678", true},
                        Case{"aaaaaaaa", true}, Case{"HomePlugAV", true}, Case{"homeplug1", true},
                        Case{"passwords", false}, Case{"Xq7!mPz2Lw", false}, Case{"1password", false},
                        Case{"", false}}) {
    EXPECT_EQ(is_common_network_name(c.name), c.common) << c.name;
  }
}

}  // namespace
}  // namespace zv
