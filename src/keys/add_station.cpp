/*
 * Adds a station by its device password along one of two roads, chosen by is_av, and checks a
 * listed station's password. On the AV road, the local adapter and every station keyed by the
 * password move to a random key. The road then polls NETWORK_INFO until exactly one station has
 * joined, puts the local adapter back on its NMK and joins that station with it. On the other
 * road, the password is tried as typed, then in upper case, then with dashes, and the station is
 * joined with the network name on the first variant that works. Failed adds clear addingDevice and
 * take the pointed-at station out of use.
 */
#include "keys/add_station.h"

#include <algorithm>
#include <exception>
#include <stdexcept>
#include <vector>

#include "discovery/av_discovery.h"
#include "discovery/local_adapter_nmk.h"
#include "discovery/station_liveness.h"
#include "discovery/station_table.h"
#include "discovery/vendor_request.h"
#include "hpav/vendor_frame.h"
#include "keys/network_key.h"
#include "keys/station_keys.h"

namespace zv {

namespace {

// Up to six broadcasts of the random key, two seconds apart, stopping at the first that reports
// success.
constexpr int kRandomKeyAttempts = 6;
constexpr std::uint32_t kRandomKeyPauseMs = 2000;
// The local NMK is read back up to 201 times, 100 ms apart, which is about 20 s.
constexpr int kReadBackReads = 201;
constexpr std::uint32_t kReadBackPauseMs = 100;
// Up to 501 rounds, each asking NETWORK_INFO twice.
constexpr int kNetworkInfoPasses = 501;
constexpr std::uint32_t kNetworkInfoPauseMs = 100;
constexpr std::uint32_t kJoinedPauseMs = 2000;
constexpr std::uint32_t kRejoinPauseMs = 9000;
constexpr std::size_t kMaxPasswordLength = 24;

constexpr const char* kNotFoundText =
    N_("未搜索到此密码的设备，请检查密码以及设备连接是否正确.");
constexpr const char* kWrongPasswordText = N_("密码错误，请重新输入.");

// One NETWORK_INFO answer as the add-device road reads it: the station count and first
// station of the first network, at the positions of the header form it came in.
struct NetworkReply {
  std::int32_t count = 0;  // 0 also when no answer came
  MacAddress firstStation{};
};

// `registering`: the header form in which this answer's stations are registered, as the
// scan would register them (the first answer of a pass short, the second long).
NetworkReply ask_network(KeyOperations& ops, const MacAddress& localMac, NetworkInfoForm registering) {
  NetworkReply reply;
  send_vendor_request(ops.d, localMac.data(), mmtype::NETWORK_INFO);
  VendorResult answer;
  NetworkInfoForm form;
  // No answer in either header form leaves count 0 and a zero MAC.
  if (!wait_network_info(ops.d, answer, form)) return reply;
  ops.transport().delay_ms(kNetworkInfoPauseMs);
  const auto payload = received_network_info(ops.d, answer, form);
  const NetworkInfoLayout& layout = form == NetworkInfoForm::Long ? kLongNetworkInfo : kShortNetworkInfo;
  // The count and the first station are read only when the payload reaches their positions, so a
  // short answer keeps the defaults.
  if (payload.size() > layout.countAt) reply.count = payload[layout.countAt];
  if (payload.size() >= layout.entriesAt + reply.firstStation.size())
    reply.firstStation = mac_at(payload.data() + layout.entriesAt);
  // Of the two answers in a round, each is registered only when it came in the form the caller
  // names.
  if (form == registering) register_av_stations(ops.d, payload, form);
  return reply;
}

void take_station_out_of_use(KeyOperations& ops, const MacAddress& mac) {
  // A MAC that is not found leaves the list as it is.
  if (StationEntry* entry = find_station_by_mac(ops.d, mac.data())) entry->inUse = 0;
}

// The end of a failed add: the station the operation pointed at leaves the list and no
// add is pending any more.
void abandon_add(KeyOperations& ops, const MacAddress& station) {
  take_station_out_of_use(ops, station);
  ops.state().addingDevice = 0;
  ops.page.pendingMac = kZeroMac;
}

KeyBuffer random_network_key(KeyOperations& ops) {
  KeyBuffer key{};
  // The operations' own random source is used when set, otherwise the default one.
  const bool made = ops.random ? make_random_network_key(key, ops.technology(), ops.random)
                               : make_random_network_key(key, ops.technology());
  // The exception is caught by av_road's handler, which clears addingDevice.
  if (!made) throw std::runtime_error("no random source for a network key");
  return key;
}

bool read_nmk(KeyOperations& ops, const MacAddress& localMac, KeyBuffer& nmk) {
  // Any outcome other than NmkRead::Read counts as a failed read.
  return read_local_nmk_checked(ops.d, localMac.data(), nmk) == NmkRead::Read;
}

int av_road(KeyOperations& ops, const std::string& owner, const std::string* userName,
            std::string& password, const MacAddress* stationMac) {
  ScanHold hold(ops.cycle);
  Transport& t = ops.transport();
  MacAddress localMac{}, source{};
  t.local_adapter_mac(localMac.data());
  t.nic_source_mac(source.data());
  const bool addressUnknown = stationMac == nullptr;
  KeyBuffer previousNmk{};
  // The current NMK is read first so that the key to return to is known. If it cannot be read, the
  // road stops before any key is changed.
  if (!read_nmk(ops, localMac, previousNmk)) {
    ops.tell(N_("读取NMK错误。"), N_("错误"), NoticeIcon::None, owner);
    ops.state().addingDevice = 0;
    return 0;
  }
  int result = 0;
  try {
    NetworkReply chosen;
    // Each pass picks a new random key. A pass ends the loop only when exactly one station answers
    // in the random network.
    for (int pass = 1;; ++pass) {
      const KeyBuffer randomKey = random_network_key(ops);
      set_local_key(ops, &source, randomKey);
      const KeyBuffer dak = derive_dak(password);
      int code = 0;
      // The pause follows every attempt, the successful one included.
      for (int attempt = 0; attempt < kRandomKeyAttempts && code == 0; ++attempt) {
        MacAddress everyone = kBroadcastMac;
        code = set_remote_key(ops, dak, randomKey, everyone, false, false);
        t.delay_ms(kRandomKeyPauseMs);
      }
      if (code == 0) {
        ops.tell(N_("无法设置远程设备的NMK!"), N_("注意!"), NoticeIcon::Warning, kOwnerMainPage);
        ops.state().addingDevice = 0;
        return 0;
      }
      bool reported = false;
      // Reading the random key back proves the local adapter has moved into the random network.
      for (int read = 0; read < kReadBackReads && !reported; ++read) {
        KeyBuffer nmk{};
        reported = read_nmk(ops, localMac, nmk) && nmk == randomKey;
        if (!reported) t.delay_ms(kReadBackPauseMs);
      }
      if (!reported) {
        ops.tell(N_("设置本地设备超时."), N_("错误"), NoticeIcon::Warning, owner);
        ops.state().addingDevice = 0;
        return 0;
      }
      NetworkReply first, second;
      for (int round = 0; round < kNetworkInfoPasses; ++round) {
        first = ask_network(ops, localMac, NetworkInfoForm::Short);
        second = ask_network(ops, localMac, NetworkInfoForm::Long);
        // Two listings that both name a station end the polling early.
        if (first.count != 0 && second.count != 0) break;
      }
      // The long-header answer is trusted only when the last NETWORK_INFO header seen was the long
      // one.
      chosen = ops.state().lastNetworkInfoHeader == kLongHeaderVersion ? second : first;
      // A count of 0 gives up at once. A count of 2 starts a new pass, unless this is pass
      // kAddPassLimit: with the limit at 3, a count of 2 on pass 3 gives up.
      if (chosen.count < 1 || (chosen.count > 1 && pass == kAddPassLimit)) {
        ops.tell(N_("发生未知错误！"), N_("注意!"), NoticeIcon::Warning, kOwnerMainPage);
        abandon_add(ops, first.firstStation);
        return 0;
      }
      // The one station in the random network is taken as the new one.
      if (chosen.count == 1) break;
    }

    const MacAddress newMac = chosen.firstStation;
    t.delay_ms(kJoinedPauseMs);
    ops.progress.step(ops.notice(), ProgressDialog::AddDevice, 1);
    t.delay_ms(kJoinedPauseMs);
    // A result of 0 means the local adapter did not take its previous NMK back.
    if (set_local_key(ops, &source, previousNmk) == 0) {
      // Still in the throw-away network: the caller puts the adapter back once more.
      ops.tell(N_("设置本地设备超时."), N_("错误"), NoticeIcon::Warning, owner);
      abandon_add(ops, newMac);
      return 0;
    }
    ops.progress.step(ops.notice(), ProgressDialog::AddDevice, 1);
    t.delay_ms(kRejoinPauseMs);
    // pendingMac is set before the join, so a failed join's abandon_add removes this station.
    ops.page.pendingMac = newMac;

    ops.progress.step(ops.notice(), ProgressDialog::AddDevice, 1);
    // The join hands over the NMK read at the start, not whatever the last scan saw.
    ops.state().avNetwork.nmk = previousNmk;
    JoinRequest request = make_join_request(password, stationMac != nullptr ? *stationMac : kZeroMac);
    const std::string name = current_network_name(ops);
    if (join_station(ops, request, &name, addressUnknown) == 1) {
      if (userName != nullptr) ops.page.pendingName = *userName;
      ops.page.pendingPasswordText = password;
      result = 1;
    } else {
      ops.tell(addressUnknown ? kNotFoundText : kWrongPasswordText, N_("注意!"), NoticeIcon::Warning,
               kOwnerMainPage);
      abandon_add(ops, ops.page.pendingMac);
    }
  } catch (const std::exception&) {
    ops.state().addingDevice = 0;
    ops.tell(N_("发生未知错误，请重新尝试添加设备!"), N_("错误"), NoticeIcon::None);
    return 0;
  }
  // Only the paths that reach here rescan: a joined station or a failed join. Earlier returns do
  // not.
  ops.host.rescan(kOwnerMainPage);
  return result;
}

// The next password variant not tried yet: 1 upper case, 2 upper case with dashes.
bool next_variant(int& variant, std::string& working, const std::vector<std::string>& tried) {
  // An already upper-case password makes variant 1 equal to a tried text; it is skipped, and the
  // dashes are then put into the unchanged text. For example, "abcd1234efgh5678" gives
  // "ABCD1234EFGH5678" and then "ABCD-1234-EFGH-5678".
  while (variant < 2) {
    ++variant;
    std::string candidate = variant == 1 ? password_upper_case(working) : insert_password_dashes(working);
    if (std::find(tried.begin(), tried.end(), candidate) != tried.end()) continue;
    working = std::move(candidate);
    return true;
  }
  return false;
}

int hp10_road(KeyOperations& ops, const std::string& owner, const std::string* userName,
              std::string& password, const MacAddress* stationMac) {
  WaitCursor cursor(ops.notice());
  const bool addressUnknown = stationMac == nullptr;
  std::string working = password.substr(0, kMaxPasswordLength);
  std::vector<std::string> tried{working};
  int result = 0;
  try {
    int variant = 0;
    for (;;) {
      // The first join, without a name, is the password test. Only when it succeeds does the join
      // with the network name follow.
      JoinRequest request = make_join_request(working, stationMac != nullptr ? *stationMac : kZeroMac);
      if (join_station(ops, request, nullptr, addressUnknown) == 1) {
        const std::string name = current_network_name(ops);
        if (join_station(ops, request, &name, false) == 1) {
          if (userName != nullptr) ops.page.pendingName = *userName;
          // The record keeps the variant that worked, so a later set-all reaches it.
          ops.page.pendingPasswordText = working;
          result = 1;
        }
        // Once the test succeeds, no further variant is tried, even when the named join fails.
        break;
      }
      if (!next_variant(variant, working, tried)) break;
      tried.push_back(working);
      // One progress step is made for each variant tried.
      ops.progress.step(ops.notice(), ProgressDialog::DevicePassword, 1);
    }
  } catch (const std::exception&) {
    result = 0;
  }
  ops.progress.step(ops.notice(), ProgressDialog::DevicePassword, 1);
  try {
    // The saved network is applied after every outcome. Its exceptions are swallowed so that the
    // result notice still appears.
    apply_saved_network(ops);
  } catch (const std::exception&) {
  }
  if (result == 1) {
    // The caller's password takes the variant that worked only on success.
    password = working;
    ops.tell(addressUnknown ? N_("设备已成功添加到您的网络.") : N_("密码正确."), N_("成功"),
             NoticeIcon::Information, owner);
  } else {
    ops.tell(addressUnknown ? kNotFoundText : kWrongPasswordText, N_("注意!"), NoticeIcon::Warning, owner);
    abandon_add(ops, ops.page.pendingMac);
  }
  return result;
}

}  // namespace

std::string password_upper_case(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return out;
}

std::string insert_password_dashes(std::string_view text) {
  std::string out(text.substr(0, std::min(text.size(), kMaxPasswordLength)));
  // The positions are checked in order against the growing text. For "ABCD1234EFGH5678", a dash
  // goes in at 4, then at 9, then at 14, each counting the dashes already put in:
  // "ABCD-1234-EFGH-5678".
  for (const std::size_t at : {4u, 9u, 14u}) {
    if (at >= out.size() || out[at] == '-' || out.size() >= kMaxPasswordLength) continue;
    out.insert(at, 1, '-');
  }
  return out;
}

int add_station(KeyOperations& ops, const std::string& owner, const std::string* userName,
                std::string& password, const MacAddress* stationMac) {
  ScanHold hold(ops.cycle);
  // hp10_road sets up its own wait cursor, so only the AV road gets one here.
  if (ops.is_av()) {
    WaitCursor cursor(ops.notice());
    return av_road(ops, owner, userName, password, stationMac);
  }
  return hp10_road(ops, owner, userName, password, stationMac);
}

int check_device_password(KeyOperations& ops, const std::string& owner, JoinRequest& request) {
  ScanHold hold(ops.cycle);
  MacAddress source{};
  ops.transport().nic_source_mac(source.data());
  // Without a source MAC nothing is sent and no notice is shown.
  if (is_zero_mac(source.data())) return kPasswordNoSource;
  MacAddress station = request.stationMac;
  if (ops.is_av()) {
    // The key the station must take is the one the local adapter holds now; a key read
    // earlier (or none) would cut the station off the network.
    KeyBuffer networkKey{};
    MacAddress localMac{};
    ops.transport().local_adapter_mac(localMac.data());
    if (!read_nmk(ops, localMac, networkKey)) {
      ops.tell(kLocalKeyUnreadText, N_("注意!"), NoticeIcon::Warning, owner);
      return kPasswordNotChecked;
    }
    if (!station_answers_version(ops.d, station)) {
      ops.tell(kStationSilentText, N_("注意!"), NoticeIcon::Warning, owner);
      return kPasswordNotChecked;
    }
    const KeyBuffer dak = derive_dak(join_password(request));
    // The answer comes from the local adapter; the request keeps the station's address.
    if (set_remote_key(ops, dak, networkKey, station, false, true) == kStationAvKey) return kPasswordAccepted;
    ops.tell(kWrongPasswordText, N_("注意!"), NoticeIcon::Warning, kOwnerMainPage);
    return kPasswordRefused;
  }
  int code = 0;
  if (!probe_station(ops, station, code, false)) {
    ops.tell(kStationSilentText, N_("注意!"), NoticeIcon::Warning, owner);
    return kPasswordNotChecked;
  }
  std::string password(join_password(request));
  station = request.stationMac;
  const int added = add_station(ops, owner, nullptr, password, &station);
  // The request is rebuilt around the variant add_station left in `password`, and keeps its joined
  // flag.
  request = [&] {
    JoinRequest updated = make_join_request(password, request.stationMac);
    updated.joined = request.joined;
    return updated;
  }();
  return added != 0 ? kPasswordAccepted : kPasswordRefused;
}

}  // namespace zv
