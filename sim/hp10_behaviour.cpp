/*
 * Answers hp10 requests on a simulated powerline segment for the local adapter and the stations it
 * can reach. handle parses the frame and sends each entry to a handler chosen by entry type
 * through kRoutes. Each handler builds its replies with hp10::FrameBuilder and queues them in
 * answers_ through answer or answer_key, and handle moves that list out at the end. Two pieces of
 * state carry over between requests: segment_.slot0Armed_ links a slot 0 set_key to the next slot
 * 1 set_key, and the local adapter's loader mode decides which entries are served. Keys, parameter
 * writes and loader writes are stored on the adapters.
 */
#include "sim/hp10_behaviour.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <iterator>

#include "base/bytes.h"
#include "sim/checksums.h"

namespace zv::sim {

namespace {

// Request types are the ones listed in kRoutes; key confirmation, statistics answer and Turbo
// query answer appear only in replies.
enum EntryType : std::uint8_t {
  kTurboRequest = 0x02,
  kKeyConfirmation = 0x06,
  kStatisticsRequest = 0x07,
  kStatisticsAnswer = 0x08,
  kSetKey = 0x04,
  kLoader = 0x10,
  kTurboQuery = 0x12,
  kTurboQueryAnswer = 0x13,
  kTurboRemoteSetKey = 0x14,
  kStatus = 0x19,
  kNetworkStatistics = 0x1A,
  kParameters = 0x1F,
};

// Turbo request selectors; a reply carries the same selector with kAnswerBit set. The codes on the
// next lines are loader commands read at frame offset 17.
constexpr std::uint8_t kIdentify = 0x10, kRates = 0x18, kAnswerBit = 0x80;
constexpr std::uint8_t kFirmwareText = 0x20, kKeyText = 0x21, kEnterLoader = 0x67;
constexpr std::uint8_t kWriteChunk = 0x81, kCommit = 0x82, kChecksum = 0x83, kVerify = 0x84,
                       kHardwareReset = 0x7F;
constexpr std::size_t kMaxStatisticsRecords = 15;
constexpr std::size_t kMaxRateRecords = 15;
constexpr std::size_t kMaxLoaderChunk = 1024;

// Big-endian 32-bit helpers, used only by the loader's module, offset and checksum fields.
std::uint32_t get_be32(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(p[0]) << 24 | static_cast<std::uint32_t>(p[1]) << 16 |
         static_cast<std::uint32_t>(p[2]) << 8 | p[3];
}
void put_be32(std::uint8_t* p, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<std::uint8_t>(v >> (24 - 8 * i));
}

// The value is clamped before rounding, so a negative or very large rate saturates at 0 or 65535
// instead of wrapping.
std::uint16_t clamp16(double value) {
  return static_cast<std::uint16_t>(std::lround(std::clamp(value, 0.0, 65535.0)));
}

// The statistics answer's rate unit: the program reads Mbps as raw / 42 × 1.14345 − 0.12979.
std::uint16_t hp10_rate_value(double mbps) {
  // Inverts the read formula. 100 Mbps: (100 + 0.12979) / 1.14345 ≈ 87.568, times 42 ≈ 3677.9,
  // which rounds to 3678.
  return clamp16((mbps + 0.12978912978912938) / 1.1434511434511434 * 42.0);
}

// The Turbo rate unit: y = raw / 42 on a piecewise scale up to 85 Mbps.
std::uint16_t turbo_rate_value(double mbps) {
  // Up to 6 Mbps y equals the rate. From 6 to 14 Mbps y runs linearly from 6 to 12.357, and above
  // 14 it runs linearly toward 66.952 at 85 Mbps. So 85 Mbps gives 66.952 × 42 = 2812, and higher
  // rates keep rising until the clamp.
  double y;
  if (mbps <= 6.0) y = mbps;
  else if (mbps <= 14.0) y = (mbps - 6.0) / 8.0 * 6.357142857142858 + 6.0;
  else y = (mbps - 14.0) / 71.0 * 54.59523809523809 + 12.357142857142858;
  return clamp16(y * 42.0);
}

// False when `a` has fewer than 8 bytes. Only the first 8 bytes of each side are compared.
bool same8(std::span<const std::uint8_t> a, const Key& b) {
  return a.size() >= 8 && std::equal(a.begin(), a.begin() + 8, b.begin());
}

// Reads exactly 8 bytes. Both callers make sure they exist first: set_key through its 9-byte check
// and turbo_remote_set_key through its frame-length check.
Key key8(std::span<const std::uint8_t> bytes) {
  Key key{};
  std::copy_n(bytes.begin(), 8, key.begin());
  return key;
}

// Writes one count byte, then at most 80 bytes of text. Longer text is cut, and the count gives
// the cut length.
void append_counted(std::vector<std::uint8_t>& out, const std::string& text) {
  const std::size_t n = std::min<std::size_t>(text.size(), 80);
  out.push_back(static_cast<std::uint8_t>(n));
  out.insert(out.end(), text.begin(), text.begin() + static_cast<std::ptrdiff_t>(n));
}

// "x.y" anywhere in a firmware text gives the identification's version numbers.
std::pair<std::uint8_t, std::uint8_t> version_numbers(const std::string& text) {
  // The first digit-dot-digit wins, using single digits only: "v2.10" gives {2, 1}. Text with no
  // such pattern gives {1, 8}.
  for (std::size_t i = 0; i + 2 < text.size(); ++i)
    if (std::isdigit(static_cast<unsigned char>(text[i])) && text[i + 1] == '.' &&
        std::isdigit(static_cast<unsigned char>(text[i + 2])))
      return {static_cast<std::uint8_t>(text[i] - '0'), static_cast<std::uint8_t>(text[i + 2] - '0')};
  return {1, 8};
}

}  // namespace

// handle searches this table in order. An entry whose type is not listed gets no reply.
const Hp10Behaviour::Route Hp10Behaviour::kRoutes[] = {
    {kNetworkStatistics, &Hp10Behaviour::network_statistics},
    {kStatus, &Hp10Behaviour::status},
    {kStatisticsRequest, &Hp10Behaviour::station_statistics},
    {kSetKey, &Hp10Behaviour::set_key},
    {kParameters, &Hp10Behaviour::parameters},
    {kTurboRequest, &Hp10Behaviour::turbo_request},
    {kTurboQuery, &Hp10Behaviour::turbo_query},
    {kTurboRemoteSetKey, &Hp10Behaviour::turbo_remote_set_key},
    {kLoader, &Hp10Behaviour::loader_command},
};

bool Hp10Behaviour::reachable(const SimulatedAdapter& station) const {
  const SimulatedAdapter* local = segment_.local();
  // Dereferences the local adapter without a check; every path here runs only after handle has
  // seen that it is non-null.
  return &station != local && !station.is_av() && !station.config().faults.silent &&
         station.same_network(*local);
}

// Broadcast selects every adapter, anything else only the one with that MAC. The local adapter is
// taken without the reachable test. With turboOnly it is still dropped when it is not Turbo.
std::vector<SimulatedAdapter*> Hp10Behaviour::addressed(const MacAddress& destination, bool turboOnly) {
  std::vector<SimulatedAdapter*> out;
  const bool broadcast = destination == kBroadcastMac;
  SimulatedAdapter* local = segment_.local();
  for (SimulatedAdapter& adapter : segment_.adapters()) {
    if (turboOnly && adapter.family() != Family::Turbo) continue;
    if (!broadcast && destination != adapter.mac()) continue;
    if (&adapter == local || reachable(adapter)) out.push_back(&adapter);
  }
  return out;
}

// The request is not used; every reply goes into the shared answers_ list.
void Hp10Behaviour::answer(SimulatedAdapter& from, const Frame&, std::vector<std::uint8_t> frame) {
  PowerlineSegment::answer(from, std::move(frame), answers_);
}

std::vector<Answer> Hp10Behaviour::handle(std::span<const std::uint8_t> bytes) {
  SimulatedAdapter* local = segment_.local();
  // Returns nothing when there is no local adapter, when it is an AV adapter or silenced, or when
  // the frame does not parse.
  if (local == nullptr || local->is_av() || local->silenced()) return {};
  const auto request = hp10::parse(bytes);
  if (!request) return {};
  for (const hp10::Entry& entry : request->entries) {
    // The loader speaks nothing but the upgrade entries, and only the loader speaks them.
    if (local->in_loader() != (entry.type == kLoader)) continue;
    const auto route = std::find_if(std::begin(kRoutes), std::end(kRoutes),
                                    [&](const Route& r) { return r.type == entry.type; });
    if (route != std::end(kRoutes)) (this->*route->handler)(*request, entry);
  }
  // Moving the vector out leaves answers_ empty, so the next call starts with no leftover replies.
  return std::move(answers_);
}

// Answer: 17 kind (bit 7 clear), 18-19 zero, 20-21 and 22-23 counters, from 24 up to 15
// records {MAC, rate (LE), two counters (LE)} of the stations in the local network.
void Hp10Behaviour::network_statistics(const Frame& request, const hp10::Entry& entry) {
  SimulatedAdapter& local = *segment_.local();
  // Only requests whose first data byte has bit 7 set are answered; empty data is ignored.
  if (entry.data.empty() || (entry.data[0] & kAnswerBit) == 0) return;
  if (request.destination != kBroadcastMac && request.destination != local.mac()) return;
  // Data offset is frame offset minus 17. The kind in byte 0 has bit 7 cleared, and bytes 1-2 stay
  // zero.
  std::vector<std::uint8_t> data(7, 0);
  data[0] = static_cast<std::uint8_t>(local.config().hp10Kind & 0x7F);
  put_le16(data.data() + 3, 0x0100);
  put_le16(data.data() + 5, 0x0100);
  std::size_t records = 0;
  for (SimulatedAdapter& station : segment_.adapters()) {
    if (&station == &local || station.is_av() || !station.same_network(local)) continue;
    // The count is checked before it is incremented, so 15 records are written and a 16th station
    // stops the loop.
    if (records++ == kMaxStatisticsRecords) break;
    std::uint8_t record[12] = {};
    std::copy(station.mac().begin(), station.mac().end(), record);
    put_le16(record + 6, hp10_rate_value(station.phy_rate_now()));
    put_le16(record + 8, 0x0100);
    put_le16(record + 10, 0x0100);
    data.insert(data.end(), std::begin(record), std::end(record));
  }
  answer(local, request, hp10::FrameBuilder(request.source, local.mac()).entry(kNetworkStatistics, data).finish());
}

// Answer: 16 length 0x33, 17 block kind (1 for selector 0, 2 for selector 16), 18..67 the
// block: 0-5 MAC, 6-13 key slot 0, 14-21 network key.
void Hp10Behaviour::status(const Frame& request, const hp10::Entry& entry) {
  SimulatedAdapter& local = *segment_.local();
  if (request.destination != kBroadcastMac && request.destination != local.mac()) return;
  // Selector 16 gives block kind 2. Any other selector, or no data at all, gives kind 1. The 51
  // data bytes match the length 0x33.
  const std::uint8_t selector = entry.data.empty() ? 0 : entry.data[0];
  std::vector<std::uint8_t> data(51, 0);
  data[0] = selector == 16 ? 2 : 1;
  std::uint8_t* block = data.data() + 1;
  std::copy(local.mac().begin(), local.mac().end(), block);
  std::copy_n(local.slot0_key().begin(), 8, block + 6);
  std::copy_n(local.network_key().begin(), 8, block + 14);
  answer(local, request, hp10::FrameBuilder(request.source, local.mac()).entry(kStatus, data).finish());
}

void Hp10Behaviour::station_statistics(const Frame& request, const hp10::Entry&) {
  // Replies with the same fixed payload from the local adapter and from each reachable addressed
  // station, whatever the entry holds.
  for (SimulatedAdapter* adapter : addressed(request.destination, false))
    answer(*adapter, request,
           hp10::FrameBuilder(request.source, adapter->mac())
               .entry(kStatisticsAnswer, {0x00, 0x10, 0x00, 0x10})
               .finish());
}

std::vector<std::uint8_t> Hp10Behaviour::confirm_key(const SimulatedAdapter& from, const Frame& request) {
  return hp10::FrameBuilder(request.source, from.mac()).entry(kKeyConfirmation, {kSetKey, 0x00}).finish();
}

void Hp10Behaviour::answer_key(SimulatedAdapter& from, const Frame& request) {
  // The confirmation is delayed by the answering station's setKeyLateMs fault setting.
  PowerlineSegment::answer(from, confirm_key(from, request), answers_, from.config().faults.setKeyLateMs);
}

// Entry data: key select, 8 key bytes. Slot 0 holds a station's device key; the next
// slot 1 key after it is handed on encrypted under it, to the station (or every station
// when sent to the broadcast address) holding that device key. A slot 1 key sent to the
// broadcast address or to the local adapter is also the local adapter's own.
void Hp10Behaviour::set_key(const Frame& request, const hp10::Entry& entry) {
  if (entry.data.size() < 9) return;
  SimulatedAdapter& local = *segment_.local();
  const Key key = key8(entry.data.subspan(1));
  const MacAddress& to = request.destination;
  // setKeySilent on the local adapter suppresses its confirmation. For slot 1 it also stops the
  // local network key from being set, since toLocal gates that write.
  const bool toLocal = (to == kBroadcastMac || to == local.mac()) && !local.config().faults.setKeySilent;
  // Slot 0 is stored and armed even when the request is not addressed to the local adapter; only
  // the confirmation depends on toLocal.
  if (entry.data[0] == 0) {
    local.set_slot0_key(key);
    segment_.slot0Armed_ = true;
    if (toLocal) answer_key(local, request);
    return;
  }
  // A key select other than 0 or 1 returns before the disarm at the end, so an earlier slot 0
  // stays armed.
  if (entry.data[0] != 1) return;
  if (toLocal) {
    local.set_network_key(key);
    answer_key(local, request);
  }
  // A key sent only to the local adapter is never handed on. Otherwise each non-silent HP station,
  // whatever its network, whose device key equals the local slot 0 key takes the network key and
  // confirms.
  if (segment_.slot0Armed_ && to != local.mac()) {
    for (SimulatedAdapter& station : segment_.adapters()) {
      if (&station == &local || station.is_av() || station.config().faults.silent ||
          station.config().faults.setKeySilent)
        continue;
      if (to != kBroadcastMac && to != station.mac()) continue;
      if (!same8(std::span<const std::uint8_t>(local.slot0_key()), station.device_key())) continue;
      station.set_network_key(key);
      answer_key(station, request);
    }
  }
  // Any slot 1 key disarms, so a second slot 1 key sent without a new slot 0 reaches the local
  // adapter only.
  segment_.slot0Armed_ = false;
}

void Hp10Behaviour::parameters(const Frame&, const hp10::Entry& entry) {
  if (entry.data.size() < 3) return;
  // Stores the three leading data bytes as they are; shorter entries are dropped.
  segment_.local()->writes().hp10Parameters.push_back({entry.data[0], entry.data[1], entry.data[2]});
}

// Turbo extension: data 00 04 87, selector, arguments. 0x10 identification (local adapter
// and Turbo stations), 0x18 rates (local adapter).
void Hp10Behaviour::turbo_request(const Frame& request, const hp10::Entry& entry) {
  const auto d = entry.data;
  // The data must start with the Turbo OUI. Entries whose selector has bit 7 set are answers and
  // are ignored.
  if (d.size() < 4 || !std::equal(d.begin(), d.begin() + 3, hp10::kTurboOui) || (d[3] & kAnswerBit))
    return;
  SimulatedAdapter& local = *segment_.local();
  const std::vector<std::uint8_t> oui(hp10::kTurboOui, hp10::kTurboOui + 3);
  if (d[3] == kIdentify) {
    for (SimulatedAdapter* adapter : addressed(request.destination, true)) {
      const auto [major, minor] = version_numbers(adapter->config().versionText);
      std::vector<std::uint8_t> data = oui;
      const std::uint8_t remote = adapter == &local ? 0 : 1;
      // Reply data: OUI, selector with bit 7, remote flag (0 for the local adapter, 1 otherwise),
      // two zeros, major, minor, then counted manufacturer and model texts.
      data.insert(data.end(), {static_cast<std::uint8_t>(kIdentify | kAnswerBit), remote, 0, 0, major, minor});
      append_counted(data, adapter->config().manufacturer);
      append_counted(data, adapter->config().model);
      answer(*adapter, request, hp10::FrameBuilder(request.source, adapter->mac()).entry(kTurboRequest, data).finish());
    }
  } else if (d[3] == kRates && local.family() == Family::Turbo &&
             (request.destination == local.mac() || request.destination == kBroadcastMac)) {
    std::vector<std::uint8_t> data = oui;
    data.push_back(static_cast<std::uint8_t>(kRates | kAnswerBit));
    std::size_t records = 0;
    for (SimulatedAdapter& station : segment_.adapters()) {
      if (&station == &local || station.is_av() || !station.same_network(local)) continue;
      if (records++ == kMaxRateRecords) break;
      // Each 14-byte record holds the MAC and the rate big-endian at bytes 6-7; the rest stays
      // zero. The statistics answer, in contrast, writes its rate little-endian.
      std::uint8_t record[14] = {};
      std::copy(station.mac().begin(), station.mac().end(), record);
      put_be16(record + 6, turbo_rate_value(station.phy_rate_now()));
      data.insert(data.end(), std::begin(record), std::end(record));
    }
    answer(local, request, hp10::FrameBuilder(request.source, local.mac()).entry(kTurboRequest, data).finish());
  }
}

// Turbo query, data: selector. 0x20 firmware text and 0x21 key (answered with 0x13),
// 0x67 restart into the loader (not answered).
void Hp10Behaviour::turbo_query(const Frame& request, const hp10::Entry& entry) {
  if (entry.data.empty()) return;
  const std::uint8_t selector = entry.data[0];
  for (SimulatedAdapter* adapter : addressed(request.destination, true)) {
    std::vector<std::uint8_t> data{selector};
    if (selector == kFirmwareText) {
      const std::string& text = adapter->config().versionText;
      // Up to 64 bytes of version text follow the selector, with no count byte.
      data.insert(data.end(), text.begin(), text.begin() + static_cast<std::ptrdiff_t>(std::min<std::size_t>(text.size(), 64)));
    } else if (selector == kKeyText) {
      data.push_back(1);
      data.insert(data.end(), adapter->network_key().begin(), adapter->network_key().begin() + 8);
    } else if (selector == kEnterLoader && adapter == segment_.local()) {
      adapter->set_in_loader(true);
      ++adapter->writes().loaderResets;
      continue;
    } else {
      continue;
    }
    answer(*adapter, request, hp10::FrameBuilder(request.source, adapter->mac()).entry(kTurboQueryAnswer, data).finish());
  }
}

// Entry 0x14: 01 00 and a device key; directly behind it an embedded 88 7B, count, set
// key entry (0x04, 9, key select 1, network key). Every Turbo station holding that device
// key takes the network key, whatever network it is in.
void Hp10Behaviour::turbo_remote_set_key(const Frame& request, const hp10::Entry& entry) {
  SimulatedAdapter& local = *segment_.local();
  // Needs a Turbo local adapter and at least 10 data bytes; the device key is read from data bytes
  // 2-9.
  if (local.family() != Family::Turbo || entry.data.size() < 10) return;
  // The embedded set key entry is read from the raw frame bytes directly after this entry ends.
  const std::size_t at = entry.offset + entry.length;
  const auto f = request.bytes;
  // At least 15 bytes must follow that position. They must hold the hp10 EtherType, the set key
  // type at +3, a length of 9 or more at +4 and key select 1 at +5; the key starts at +6.
  if (at + 15 > f.size() || get_be16(f.data() + at) != hp10::kEtherType || f[at + 3] != kSetKey ||
      f[at + 4] < 9 || f[at + 5] != 1)
    return;
  const auto deviceKey = entry.data.subspan(2, 8);
  const Key key = key8(f.subspan(at + 6, 8));
  for (SimulatedAdapter& station : segment_.adapters()) {
    if (&station == &local || station.family() != Family::Turbo || station.config().faults.silent ||
        station.config().faults.setKeySilent)
      continue;
    if (!same8(deviceKey, station.device_key())) continue;
    station.set_network_key(key);
    answer_key(station, request);
  }
}

// Loader entries (type 0x10, code at 17, big-endian fields): 0x81 write a chunk
// {18 length + 10, 20 module, 24 offset, 28 length, 30 data}, 0x82 commit {20 value},
// 0x84 verify, 0x83 checksum {20 module, 24 length}, 0x7F leave the loader.
// Reply to the request's source: 17 code, 18-19 length, 20 status, 21-24 module or
// value, 25-28 length, 29-32 checksum.
void Hp10Behaviour::loader_command(const Frame& request, const hp10::Entry& entry) {
  SimulatedAdapter& local = *segment_.local();
  // The loader address is always accepted. The local MAC is accepted only when loaderAddressOnly
  // is not set.
  const bool toLoader = request.destination == hp10::kLoaderMac ||
                        (request.destination == local.mac() && !local.config().loaderAddressOnly);
  const auto f = request.bytes;
  if (!toLoader || entry.offset != 17 || f.size() < 20) return;
  // When take_transfer_request refuses, the command is dropped without a reply.
  if (!take_transfer_request(local)) return;
  const std::uint8_t code = f[17];
  WriteRecord& writes = local.writes();
  // Reply data: the code, length 13 as bytes 0 and 13, then status (frame offset 20), module or
  // value, length or offset, and checksum.
  std::uint8_t reply[16] = {code, 0, 13};
  std::uint8_t& status = reply[3];
  switch (code) {
    case kWriteChunk: {
      if (f.size() < 30) return;
      const std::uint32_t module = get_be32(f.data() + 20), offset = get_be32(f.data() + 24);
      const std::uint16_t length = get_be16(f.data() + 28);
      put_be32(reply + 4, module);
      put_be32(reply + 8, offset);
      // Order of checks: an injected chunk failure takes its configured status first, then an
      // oversize or truncated chunk gets status 1 (length 2000 exceeds 1024), and only otherwise
      // is the chunk written.
      if (local.next_chunk_fails()) status = local.config().faults.errorStatus;
      else if (length > kMaxLoaderChunk || f.size() < 30u + length) status = 1;
      else sim::write_module(writes.loaderModules[module], offset, f.subspan(30, length));
      // Confirmed but stored wrong: only the checksum the loader computes shows it.
      if (status == 0 && length > 0 && local.transfer_requests() == local.config().faults.transfer.corruptWrite)
        writes.loaderModules[module][offset] ^= 0xFF;
      break;
    }
    case kCommit:
    case kVerify:
      if (f.size() < 24) return;
      put_be32(reply + 4, get_be32(f.data() + 20));
      // Verify only echoes the value with status 0. Commit records the value unless refuseFinal is
      // set, in which case it reports status 1.
      if (code == kCommit && local.config().faults.transfer.refuseFinal) status = 1;
      else if (code == kCommit) writes.loaderCommits.push_back(get_be32(f.data() + 20));
      break;
    case kChecksum: {
      if (f.size() < 28) return;
      const std::uint32_t module = get_be32(f.data() + 20), length = get_be32(f.data() + 24);
      put_be32(reply + 4, module);
      put_be32(reply + 8, length);
      const auto stored = writes.loaderModules.find(module);
      // An unknown module, or a length above 1 << 24 (16777216), gives status 1 and no checksum.
      if (stored == writes.loaderModules.end() || length > (1u << 24)) {
        status = 1;
        break;
      }
      std::vector<std::uint8_t> bytes = stored->second;
      // The checksum covers exactly `length` bytes: 100 stored bytes with length 128 get 28 zero
      // bytes appended, and a shorter length cuts the copy.
      bytes.resize(length, 0);
      put_be32(reply + 12, loader_checksum(bytes));
      break;
    }
    // Leaves the loader with no reply; only the reset counter records it.
    case kHardwareReset:
      ++writes.hardwareResets;
      local.set_in_loader(false);
      return;
    default:
      return;
  }
  answer(local, request,
         hp10::FrameBuilder(request.source, request.destination).entry(kLoader, reply).finish());
  // Runs after the reply has been queued, so that reply is already in answers_ when the transfer
  // faults are applied.
  apply_transfer_faults(segment_, local, {}, answers_);
}

}  // namespace zv::sim
