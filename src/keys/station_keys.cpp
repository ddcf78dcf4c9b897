/*
 * Writes network keys into the local powerline adapter and into remote stations, taking one of
 * three paths per call according to the local adapter's family: AV vendor SET_KEY frames, Turbo
 * handover frames, or plain HomePlug 1.0 set-key entries. set_local_key and set_remote_key are the
 * entry points. Each sends its request, then wait_set_key_answer polls management frames until a
 * matching confirmation arrives or the deadline passes. When a remote set goes unconfirmed,
 * probe_station checks whether the station is present at all. Queued frames are dropped before
 * most requests, so only later frames can answer them, and the remembered HomePlug 1.0 parameter
 * bytes and the status block in the discovery state are read and updated across calls.
 */
#include "keys/station_keys.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <exception>

#include "base/bytes.h"
#include "discovery/hp10_frames.h"
#include "discovery/vendor_request.h"
#include "hpav/vendor_requests.h"
#include "language/translation.h"
#include "transport/frame_helpers.h"
#include "transport/management_filter.h"

namespace zv {

namespace {

constexpr const char* kBuildFailure = "something wrong in BHAPI_GETVERSION \n";
// Remote confirmations may take up to 7.4 s; the local AV confirmation below gets only 100 ms.
constexpr std::uint32_t kAnswerWaitMs = 7400;
constexpr std::uint32_t kLocalAnswerWaitMs = 100;
// More than any adapter leaves queued between two requests.
constexpr int kMaxStaleFrames = 256;
// The probe waits 200 ms in all, sleeping at most 10 ms at a time between empty polls.
constexpr std::uint32_t kProbeWaitMs = 200;
constexpr std::uint32_t kProbePauseMs = 10;
constexpr std::uint32_t kVerifyDelayMs = 100;
constexpr std::uint32_t kVerifyRoundMs = 500;
constexpr int kVerifyRounds = 3;
// Both flags are ORed into the remembered parameter bytes, never stored back on their own.
constexpr std::uint8_t kParameterFlag = 0x40;
constexpr std::uint8_t kOneOffFlag = 0x01;
// Bytes 16 and 17 of a status answer must hold these two values before its block is read.
constexpr std::uint8_t kStatusAnswerLength = 0x33;
constexpr std::uint8_t kStatusKindValid = 1;
// Status answer: the 50-byte block at frame offset 18; its network key at block 14..21.
constexpr std::size_t kStatusBlockAt = 18;
constexpr std::size_t kBlockNetworkKeyAt = 14;
// With the 50-byte block this is 18 + 50 = 68, the shortest status answer whose block can be
// compared.
constexpr std::size_t kStatusAnswerLengthBytes = kStatusBlockAt + kStatusBlockSize;

using FrameBuffer = std::array<std::uint8_t, kReceiveBufferSize>;

// A zero address means the NIC has none to send from; every caller then gives 0 without sending.
MacAddress source_mac(KeyOperations& ops) {
  MacAddress source{};
  ops.transport().nic_source_mac(source.data());
  return source;
}

MacAddress local_mac(KeyOperations& ops) {
  MacAddress mac{};
  ops.transport().local_adapter_mac(mac.data());
  return mac;
}

// At least 16 bytes are needed because the first entry type is read at offset 15; the EtherType
// sits big-endian at offsets 12..13.
bool is_hp10_frame(std::span<const std::uint8_t> frame) {
  return frame.size() >= 16 && get_be16(frame.data() + 12) == kEtherTypeHomePlug10;
}

// First entry type of a 0x887B frame; 0 for anything else.
std::uint8_t first_entry(std::span<const std::uint8_t> frame) {
  return is_hp10_frame(frame) ? frame[15] : 0;
}

// Frames that came in before a request are answers to earlier ones (late past their
// wait): dropped, so that only what comes after the request can answer it.
void drop_stale_answers(KeyOperations& ops) { ops.transport().discard_waiting_frames(kMaxStaleFrames); }

// SET_KEY through the local adapter (as the station table records it).
bool send_av_set_key(KeyOperations& ops, const MacAddress& source, const KeyBuffer& networkKey,
                     std::uint8_t selector, const MacAddress& target, const KeyBuffer& deviceKey) {
  // The target station and device key go in the payload, while the frame itself is always
  // addressed to the local adapter's MAC from the current station block.
  SetKeyParameters key;
  key.networkMembershipKey = networkKey;
  key.keySelector = selector;
  key.targetStation = target;
  key.deviceAccessKey = deviceKey;
  const MacAddress destination = ops.d.current_block().localMac;
  std::array<std::uint8_t, kRequestCapacity> frame{};
  const std::size_t length =
      build_set_key_request(source.data(), destination.data(), frame.size(), frame.data(), key);
  // A zero length means the request could not be built; only the trace is written and nothing is
  // sent.
  if (length == 0) {
    ops.d.print_trace(kBuildFailure);
    return false;
  }
  drop_stale_answers(ops);
  return ops.transport().send_frame(ops.transport().currentNic, frame.data(), length) != 0;
}

// The AV answer wait's test of one frame: the confirmation of the SET_KEY in flight, from
// the adapter it went to, decoded, of that type alone, with status 0. (A failure status
// does not end the wait: the request in flight may still be confirmed.)
bool answers_set_key(KeyOperations& ops, std::span<const std::uint8_t> frame) {
  VendorLayer& vendor = ops.d.vendor;
  // Frames that do not match the vendor layer's record of the last request and the NIC they came
  // in on are skipped before any decoding.
  if (!VendorLayer::comes_from(vendor.last_request_source(), frame, ops.transport().lastFrameNic))
    return false;
  VendorResult result;
  const int decoded = vendor.decode_confirmation(frame.size(), frame.data(), result, 0);
  return decoded == 0 && result.status == 0 && result.mmtype == mmtype::confirmation(mmtype::SET_KEY);
}

// Frames until the SET_KEY in flight is confirmed or `deadline` passes; the confirming
// frame's source goes to `from`.
bool wait_av_set_key(KeyOperations& ops, std::uint64_t deadline, MacAddress& from) {
  Transport& t = ops.transport();
  FrameBuffer buffer;
  while (!t.clock().reached(deadline)) {
    int length = 0;
    if (!t.poll_management_frame(buffer, length)) {
      // Nothing queued: the loop sleeps toward the deadline and looks again.
      t.pause(deadline);
      continue;
    }
    const std::span<const std::uint8_t> frame(buffer.data(), static_cast<std::size_t>(length));
    if (!answers_set_key(ops, frame)) continue;
    // The confirming source is the Ethernet source address at offset 6.
    from = mac_at(frame.data() + 6);
    return true;
  }
  return false;
}

int local_av_set(KeyOperations& ops, const KeyBuffer& key) {
  const MacAddress source = source_mac(ops);
  if (is_zero_mac(source.data())) return 0;
  const MacAddress localMac = ops.d.current_block().localMac;
  // The key selector is self, the target is the local adapter itself, and the device key is left
  // all zero.
  if (!send_av_set_key(ops, source, key, kKeySelectorSelf, localMac, KeyBuffer{})) return 0;
  MacAddress from{};
  const bool confirmed = wait_av_set_key(ops, ops.transport().clock().deadline_after_ms(kLocalAnswerWaitMs), from);
  // After a confirmation there is a 1 ms pause before returning; none happens on a timeout.
  if (confirmed) ops.transport().delay_ms(1);
  return confirmed ? kStationAvKey : 0;
}

int local_turbo_set(KeyOperations& ops, const KeyBuffer& key) {
  const MacAddress source = source_mac(ops);
  if (is_zero_mac(source.data())) return 0;
  MacAddress localMac = local_mac(ops);
  Hp10KeyFrame frame;
  const std::size_t length =
      build_set_key_frame(frame, source.data(), localMac.data(), 1, key.data(), nullptr);
  drop_stale_answers(ops);
  ops.transport().send_frame(ops.transport().currentNic, frame.data(), length);
  int code = 0;
  // Waiting with the local adapter's own address means only its 0x06 answer counts; the code
  // written by the wait is not used.
  return wait_set_key_answer(ops, localMac, code) ? kStationHp10Key : 0;
}

int local_hp10_set(KeyOperations& ops, const KeyBuffer& key) {
  const MacAddress source = source_mac(ops);
  if (is_zero_mac(source.data())) return 0;
  drop_stale_answers(ops);
  // Broadcast, slot 1, parameters included and remembered (not one-off), so the result is 1 only
  // when the status block verifies the key.
  try {
    return send_hp10_set_key(ops, ops.transport().currentNic, source.data(), kBroadcastMac.data(),
                             1, key.data(), 1, true, false);
  } catch (const std::exception&) {
    ops.tell(N_("未知错误，请稍后重试！"), N_("错误"), NoticeIcon::None);
    return 0;
  }
}

void select_nic_by_address(KeyOperations& ops, const MacAddress& address) {
  Transport& t = ops.transport();
  // Bounded by both the NIC count and the table size; an address that matches no NIC leaves the
  // current NIC and the Turbo flag unchanged.
  for (int i = 0; i < t.nicCount && i < kMaxNics; ++i) {
    if (t.captureSlots[static_cast<std::size_t>(i)].mac != address) continue;
    t.currentNic = i;
    // The Turbo flag comes from the station block at the same index as the matched NIC.
    ops.state().local_adapter_is_turbo =
        ops.d.state.stationBlocks[static_cast<std::size_t>(i)].localKind == kAdapterTurbo ? 1 : 0;
    return;
  }
}

}  // namespace

KeyBuffer network_key_of(const KeyOperations& ops, std::string_view password) {
  if (ops.is_av()) return derive_nmk(password);
  // The 8-byte HomePlug 1.0 key fills the front of the buffer, and the remaining bytes stay zero.
  KeyBuffer key{};
  const Hp10Key hp10 = derive_hp10_key(password);
  std::copy(hp10.begin(), hp10.end(), key.begin());
  return key;
}

KeyBuffer device_key_of(const KeyOperations& ops, std::string_view password) {
  if (ops.is_av()) return derive_dak(password);
  // Outside AV the device key comes from the same derivation as the network key.
  return network_key_of(ops, password);
}

int set_local_key(KeyOperations& ops, const MacAddress* nicAddress, const KeyBuffer& key) {
  if (nicAddress != nullptr) select_nic_by_address(ops, *nicAddress);
  // Turbo is tested before AV, so an adapter that reports both goes the Turbo way.
  if (ops.is_turbo()) return local_turbo_set(ops, key);
  if (ops.is_av()) return local_av_set(ops, key);
  return local_hp10_set(ops, key);
}

int set_remote_key(KeyOperations& ops, const KeyBuffer& deviceKey, const KeyBuffer& networkKey,
                   MacAddress& stationMac, bool learnAddress, bool addressStation) {
  const MacAddress source = source_mac(ops);
  if (is_zero_mac(source.data())) return 0;
  MacAddress target = addressStation ? stationMac : kBroadcastMac;
  if (ops.is_av() || ops.is_turbo()) {
    // Without learning, the request goes straight to `stationMac`, and `addressStation` plays no
    // part.
    if (!learnAddress) return send_remote_set_key(ops, stationMac, networkKey, deviceKey);
    // `target` is passed by reference, so a confirmed answer writes the responder's address into
    // it; that address is copied to `stationMac` only for a non-zero code.
    const int code = send_remote_set_key(ops, target, networkKey, deviceKey);
    if (ops.is_turbo()) ops.page.pendingMac = target;
    if (code != 0) stationMac = target;
    return code;
  }
  const int nic = ops.transport().currentNic;
  const Hp10Parameters& remembered = ops.keys.hp10Parameters;
  drop_stale_answers(ops);
  // HomePlug 1.0 sends three frames in order: the device key in slot 0 to `target`, the network
  // key in slot 1 to the station, then a parameter entry with both flags set. All three are
  // one-off, so the remembered parameters stay unchanged.
  send_hp10_set_key(ops, nic, source.data(), target.data(), 0, deviceKey.data(), 0, true, true);
  send_hp10_set_key(ops, nic, source.data(), stationMac.data(), 1, networkKey.data(), 1, false, true);
  send_hp10_parameters(ops, nic, source.data(), target.data(),
                       {static_cast<std::uint8_t>(remembered[0] | kParameterFlag),
                        static_cast<std::uint8_t>(remembered[1] | kOneOffFlag), 0x01});
  int code = 0;
  // The probe runs only when no confirmation came; it can raise the code to 1, otherwise the code
  // stays 0.
  if (!wait_set_key_answer(ops, stationMac, code)) probe_station(ops, stationMac, code, learnAddress);
  return code;
}

int send_remote_set_key(KeyOperations& ops, MacAddress& stationMac, const KeyBuffer& networkKey,
                        const KeyBuffer& deviceKey) {
  const MacAddress source = source_mac(ops);
  if (is_zero_mac(source.data())) return 0;
  Transport& t = ops.transport();
  if (ops.is_av()) {
    // The send result is not checked; the answer wait decides the code.
    send_av_set_key(ops, source, networkKey, kKeySelectorTarget, stationMac, deviceKey);
  } else if (ops.is_turbo()) {
    Hp10KeyFrame frame;
    const std::size_t length =
        build_turbo_remote_set_key_frame(frame, source.data(), deviceKey.data(), networkKey.data());
    drop_stale_answers(ops);
    t.send_frame(t.currentNic, frame.data(), length);
  } else {
    return 0;
  }
  t.delay_ms(1);
  int code = 0;
  // A broadcast `stationMac` means any responder except the local adapter is taken and its address
  // learned.
  const bool learn = stationMac == kBroadcastMac;
  if (!wait_set_key_answer(ops, stationMac, code)) probe_station(ops, stationMac, code, learn);
  return code;
}

bool wait_set_key_answer(KeyOperations& ops, MacAddress& stationMac, int& code) {
  code = 0;
  Transport& t = ops.transport();
  const std::uint64_t deadline = t.clock().deadline_after_ms(kAnswerWaitMs);
  if (ops.is_av()) {
    // For AV the confirmation comes from the local adapter, so `stationMac` takes that adapter's
    // address.
    if (!wait_av_set_key(ops, deadline, stationMac)) return false;
    code = kStationAvKey;
    return true;
  }
  const MacAddress localMac = local_mac(ops);
  FrameBuffer buffer;
  while (!t.clock().reached(deadline)) {
    int length = 0;
    if (!t.poll_management_frame(buffer, length)) {
      t.pause(deadline);
      continue;
    }
    const std::span<const std::uint8_t> frame(buffer.data(), static_cast<std::size_t>(length));
    if (first_entry(frame) != kEntryAccepted06) {
      t.pause(deadline);
      continue;
    }
    const MacAddress from = mac_at(frame.data() + 6);
    // With `stationMac` broadcast, any 0x06 sender but the local adapter is accepted; otherwise
    // only that exact address is.
    const bool accepted = stationMac == kBroadcastMac ? from != localMac : from == stationMac;
    if (!accepted) continue;
    stationMac = from;
    code = kStationHp10Key;
    return true;
  }
  return false;
}

bool probe_station(KeyOperations& ops, MacAddress& stationMac, int& code, bool learnAddress) {
  const MacAddress source = source_mac(ops);
  if (is_zero_mac(source.data())) return false;
  Transport& t = ops.transport();
  const int nic = t.currentNic;
  // An answer to an earlier statistics request (the scan cycle's) is no sign of life now.
  drop_stale_answers(ops);
  if (ops.is_turbo())
    send_statistics_request(t, nic, source.data(), kBroadcastMac.data());
  else if (ops.is_av())
    send_vendor_request(ops.d, kBroadcastMac.data(), mmtype::GET_VERSION);
  else
    send_statistics_request(t, nic, source.data(), stationMac.data());

  const MacAddress localMac = local_mac(ops);
  const std::uint64_t deadline = t.clock().deadline_after_ms(kProbeWaitMs);
  FrameBuffer buffer;
  while (!t.clock().reached(deadline)) {
    int length = 0;
    if (!t.poll_management_frame(buffer, length)) {
      // The sleep is capped at kProbePauseMs × 1000 of the clock's unit and divided by 1000
      // rounding up, so a remainder of 2500 sleeps 3 ms.
      const std::uint64_t left = t.clock().left_until(deadline, std::uint64_t{kProbePauseMs} * 1000);
      t.delay_ms(static_cast<std::uint32_t>((left + 999) / 1000));
      continue;
    }
    const std::span<const std::uint8_t> frame(buffer.data(), static_cast<std::size_t>(length));
    if (first_entry(frame) != kEntryStatisticsAnswer) continue;
    const MacAddress from = mac_at(frame.data() + 6);
    // When learning, the local adapter's own answer is skipped; otherwise only an answer from
    // `stationMac` is taken.
    if (learnAddress ? from == localMac : from != stationMac) continue;
    if (learnAddress) stationMac = from;
    code = kStationPresent;
    return true;
  }
  return false;
}

int send_hp10_set_key(KeyOperations& ops, int nic, const std::uint8_t* source,
                      const std::uint8_t* destination, std::uint8_t keySelect,
                      const std::uint8_t* key8, std::uint8_t third, bool withParameters,
                      bool oneOff) {
  if (ops.is_turbo()) return 0;
  ScanHold hold(ops.cycle);
  Transport& t = ops.transport();
  const Hp10Parameters& remembered = ops.keys.hp10Parameters;
  // The 0x01 flag is set in the second byte only for a one-off frame, which also keeps these bytes
  // out of hp10Parameters.
  const Hp10Parameters parameters{
      static_cast<std::uint8_t>(remembered[0] | kParameterFlag),
      static_cast<std::uint8_t>(oneOff ? remembered[1] | kOneOffFlag : remembered[1]), third};
  Hp10KeyFrame frame;
  const std::size_t length = build_set_key_frame(frame, source, destination, keySelect, key8,
                                                 withParameters ? &parameters : nullptr);
  t.send_frame(nic, frame.data(), length);
  if (!oneOff) ops.keys.hp10Parameters = parameters;

  const bool toAll = std::memcmp(destination, kBroadcastMac.data(), 6) == 0;
  // Only a non-zero slot sent to the broadcast address is verified; any other send gives 0 even
  // when it went out.
  if (keySelect == 0 || !toAll) return 0;
  // The remembered block takes the new key before verification; the old 8 bytes are kept in case
  // verification fails.
  auto& statusBlock = ops.state().statusBlock50;
  Hp10Key before{};
  std::copy_n(statusBlock.begin() + kBlockNetworkKeyAt, kHp10KeySize, before.begin());
  std::copy_n(key8, kHp10KeySize, statusBlock.begin() + kBlockNetworkKeyAt);
  // An out-of-range NIC or one without a valid status gives 0 and leaves the new key in the
  // remembered block.
  if (nic < 0 || nic >= kMaxNics || t.nicRecords[static_cast<std::size_t>(nic)].statusValid == 0)
    return 0;

  t.delay_ms(kVerifyDelayMs);
  FrameBuffer buffer;
  for (int round = 0; round < kVerifyRounds; ++round) {
    // Each round sends a fresh status request and waits up to 500 ms for matching answers.
    send_status_request(t, nic, source, kBroadcastMac.data(), kStatusSelectorValid);
    const std::uint64_t deadline = t.clock().deadline_after_ms(kVerifyRoundMs);
    while (!t.clock().reached(deadline)) {
      int received = 0;
      if (!t.poll_management_frame(buffer, received)) {
        t.pause(deadline);
        continue;
      }
      const std::span<const std::uint8_t> answer(buffer.data(), static_cast<std::size_t>(received));
      if (answer.size() < kStatusAnswerLengthBytes || first_entry(answer) != kEntryStatus ||
          answer[16] != kStatusAnswerLength || answer[17] != kStatusKindValid)
        continue;
      const std::uint8_t* block = answer.data() + kStatusBlockAt;
      if (std::memcmp(block + kBlockNetworkKeyAt, key8, kHp10KeySize) == 0) return 1;
      // A valid status block that holds a different key is dumped, and the wait continues for
      // another answer.
      ops.d.logs.write_dump(DumpKind::SetKey, block, kStatusBlockSize);
    }
  }
  // The adapter never reported the key: the remembered block describes what it holds.
  std::copy(before.begin(), before.end(), statusBlock.begin() + kBlockNetworkKeyAt);
  return 0;
}

int send_hp10_parameters(KeyOperations& ops, int nic, const std::uint8_t* source,
                         const std::uint8_t* destination, const Hp10Parameters& bytes) {
  // Turbo sends no parameter entry and counts as success.
  if (ops.is_turbo()) return 1;
  Hp10KeyFrame frame;
  const std::size_t length = build_parameters_frame(frame, source, destination, bytes);
  return ops.transport().send_frame(nic, frame.data(), length);
}

}  // namespace zv
