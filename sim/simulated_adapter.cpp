/*
 * Implements the simulated adapter and the helpers that keep its write record. One mt19937 per
 * adapter, seeded from its MAC and the scenario seed, drives every fault draw (lost, late and
 * garbled answers), so the same seed replays the same faults. The network key can switch at once
 * or only after a delay; the pending key is taken in advance_to, which must run before each frame.
 * The parameter block is kept without its live fields and stamped on each read. write_memory and
 * read_memory keep WRITE_MEMORY data as runs keyed by start address.
 */
#include "sim/simulated_adapter.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "base/bytes.h"
#include "sim/firmware_image.h"
#include "sim/parameter_block.h"
#include "sim/sim_keys.h"

namespace zv::sim {

namespace {
// Mixes the seed with each MAC byte in unsigned arithmetic, which wraps by definition, so two
// adapters sharing a scenario seed still draw different streams.
std::uint32_t mac_seed(const MacAddress& mac, std::uint32_t seed) {
  std::uint32_t value = seed * 2654435761u;
  for (std::uint8_t byte : mac) value = value * 31 + byte;
  return value;
}
}  // namespace

// slot0_ copies deviceKey_; this works only because deviceKey_ is declared before slot0_ in the
// class.
SimulatedAdapter::SimulatedAdapter(const AdapterConfig& config, std::uint32_t seed)
    : config_(config),
      key_(config.networkKey),
      deviceKey_(device_key_of(config.family, config.devicePassword)),
      slot0_(deviceKey_),
      name_(config.name),
      random_(mac_seed(config.mac, seed)) {
  // Only HomePlug AV adapters get a factory parameter block and firmware image; HomePlug 1.0
  // adapters keep both empty.
  if (is_av()) {
    block_ = pib::make_factory_block(name_);
    // The fixed seed 7 makes the firmware image depend on the MAC alone, not on the scenario seed.
    firmware_ = make_firmware_image(mac_seed(config.mac, 7));
  }
}

void SimulatedAdapter::set_network_key(const Key& key) {
  Key taken = key;
  // HomePlug 1.0 keys are 8 bytes; the rest of the buffer means nothing.
  if (!is_av()) std::fill(taken.begin() + 8, taken.end(), 0);
  // Without a delay the key applies at once and cancels any key still pending; with one, a later
  // call replaces the pending key and restarts its timer. Example: at nowMs 1000 with keyDelayMs
  // 500, key_ changes at the first advance_to with nowMs >= 1500.
  if (config_.faults.keyDelayMs == 0) {
    key_ = taken;
    pendingKey_.reset();
    return;
  }
  pendingKey_ = taken;
  pendingAtMs_ = nowMs_ + config_.faults.keyDelayMs;
}

void SimulatedAdapter::advance_to(std::uint64_t nowMs) {
  nowMs_ = nowMs;
  if (pendingKey_ && nowMs_ >= pendingAtMs_) {
    key_ = *pendingKey_;
    pendingKey_.reset();
  }
}

double SimulatedAdapter::phy_rate_now() const {
  const RateSwing& swing = config_.rateSwing;
  double rate = config_.phyRateMbps;
  if (swing.periodSeconds != 0) {
    // turn is the position within the period, 0 to just under 1. The subtracted term is 0 at turn
    // 0 and the full swing at turn 0.5: nominal 100, swing 40, period 10 s, at 5000 ms gives 100 -
    // 40 = 60.
    const double turn = static_cast<double>(nowMs_ % (swing.periodSeconds * 1000ull)) / (swing.periodSeconds * 1000.0);
    rate -= swing.swingMbps * 0.5 * (1.0 - std::cos(2.0 * std::numbers::pi * turn));
  }
  // During the first dropSeconds of each dropEverySeconds window the rate is scaled by dropShare.
  if (swing.dropEverySeconds != 0 && nowMs_ % (swing.dropEverySeconds * 1000ull) < swing.dropSeconds * 1000ull)
    rate *= swing.dropShare;
  return std::max(rate, 0.0);
}

bool SimulatedAdapter::same_network(const SimulatedAdapter& other) const {
  // Adapters of different families never match; two AV adapters compare 16 key bytes, otherwise 8.
  const std::size_t width = is_av() && other.is_av() ? 16 : 8;
  return is_av() == other.is_av() && std::equal(key_.begin(), key_.begin() + static_cast<std::ptrdiff_t>(width),
                                                other.key_.begin());
}

std::vector<std::uint8_t> SimulatedAdapter::parameter_block() const {
  // Stamps a copy, so block_ never holds the live MAC, key or name.
  std::vector<std::uint8_t> block = block_;
  pib::stamp(block, config_.mac, key_, name_);
  return block;
}

void SimulatedAdapter::install_parameter_block(std::vector<std::uint8_t> block) {
  // A block too short for the NMK or the name leaves key_ or name_ unchanged but is still stored.
  if (block.size() >= pib::kNmk + key_.size())
    std::copy_n(block.begin() + pib::kNmk, key_.size(), key_.begin());
  if (block.size() >= pib::kDeviceNameText + pib::kTextSize) name_ = pib::device_name_of(block);
  block_ = std::move(block);
}

void SimulatedAdapter::restore_defaults() {
  // Goes through set_network_key, so the key delay fault and the 8-byte cut for HomePlug 1.0 apply
  // here too.
  set_network_key(config_.factoryKey);
  name_ = config_.name;
}

bool SimulatedAdapter::next_chunk_fails() {
  // Counted from 1: errorOnChunk 3 with errorRepeat 2 fails requests 3 and 4; errorRepeat 0 fails
  // none.
  ++chunkRequests_;
  const Faults& f = config_.faults;
  return f.errorOnChunk != 0 && chunkRequests_ >= f.errorOnChunk &&
         chunkRequests_ < f.errorOnChunk + f.errorRepeat;
}

namespace {

// One draw that comes true for `share` of the draws; no draw for 0 and 1, so that an
// adapter without the fault answers as it always did.
bool draw(std::mt19937& random, double share) {
  if (share <= 0.0) return false;
  if (share >= 1.0) return true;
  return std::uniform_real_distribution<double>(0.0, 1.0)(random) < share;
}

}  // namespace

bool SimulatedAdapter::drop_answer() { return draw(random_, config_.faults.dropShare); }

std::uint32_t SimulatedAdapter::answer_delay_ms() {
  const Faults& f = config_.faults;
  // Example: delayMs 20, lateMs 200 gives 20 or 220 ms.
  return f.delayMs + (draw(random_, f.lateShare) ? f.lateMs : 0);
}

void SimulatedAdapter::garble_answer(std::vector<std::uint8_t>& frame) {
  // The draw comes first, so a random number is used even for a frame under 14 bytes, which has no
  // EtherType to read and is left alone.
  if (!draw(random_, config_.faults.garbageShare) || frame.size() < 14) return;
  // HomePlug AV: Ethernet, MMV, MMTYPE and OUI; HomePlug 1.0: Ethernet, entry count and
  // the first entry's type (its length byte is the first that may lie).
  const std::size_t header = get_be16(frame.data() + 12) == 0x88E1 ? 20 : 16;
  // The new length is at least 60, so it never cuts into the 20 or 16 kept header bytes.
  frame.resize(std::uniform_int_distribution<std::size_t>(60, 1514)(random_), 0);
  for (std::size_t i = header; i < frame.size(); ++i)
    frame[i] = static_cast<std::uint8_t>(random_());
}

}  // namespace zv::sim

namespace zv::sim {

void write_module(std::vector<std::uint8_t>& module, std::size_t offset,
                  std::span<const std::uint8_t> bytes) {
  if (offset == 0) module.clear();
  if (module.size() < offset + bytes.size()) module.resize(offset + bytes.size(), 0);
  std::copy(bytes.begin(), bytes.end(), module.begin() + static_cast<std::ptrdiff_t>(offset));
}

void write_memory(WriteRecord& record, std::uint32_t address, std::span<const std::uint8_t> bytes) {
  auto run = record.memory.upper_bound(address);
  if (run != record.memory.begin()) {
    --run;
    const std::uint64_t end = static_cast<std::uint64_t>(run->first) + run->second.size();
    if (address <= end) {
      const std::size_t offset = address - run->first;
      auto& data = run->second;
      if (data.size() < offset + bytes.size()) data.resize(offset + bytes.size(), 0);
      std::copy(bytes.begin(), bytes.end(), data.begin() + static_cast<std::ptrdiff_t>(offset));
      return;
    }
  }
  record.memory[address].assign(bytes.begin(), bytes.end());
}

std::optional<std::vector<std::uint8_t>> read_memory(const WriteRecord& record,
                                                     std::uint32_t address, std::size_t length) {
  auto run = record.memory.upper_bound(address);
  if (run == record.memory.begin()) return std::nullopt;
  --run;
  const std::size_t offset = address - run->first;
  if (offset + length > run->second.size()) return std::nullopt;
  const auto begin = run->second.begin() + static_cast<std::ptrdiff_t>(offset);
  return std::vector<std::uint8_t>(begin, begin + static_cast<std::ptrdiff_t>(length));
}

}  // namespace zv::sim
