/*
 * Builds one MemoryBackend interface and one PowerlineSegment per scenario NIC, by index in
 * scenario order. Each frame the program sends on an interface goes to on_frame, which passes it
 * to that segment and delivers the answers at once or schedules them on the VirtualClock. The
 * shared alive_ flag outlives this object, so callbacks still queued on the clock find it false
 * and do nothing. When a pcap writer is set, sent frames and answers are both recorded at delivery
 * time.
 */
#include "sim/simulated_network.h"

#include "sim/hostile.h"
#include "sim/pcap_writer.h"

namespace zv::sim {

SimulatedNetwork::SimulatedNetwork(MemoryBackend& backend, VirtualClock& clock, const Scenario& scenario)
    : backend_(backend), clock_(clock), alive_(std::make_shared<bool>(true)) {
  for (std::size_t i = 0; i < scenario.nics.size(); ++i) {
    const NicConfig& nic = scenario.nics[i];
    names_.push_back(nic.name);
    // Each segment's seed is offset by its index, so NICs with equal configurations still draw
    // different faults.
    segments_.push_back(std::make_unique<PowerlineSegment>(nic, scenario.seed + static_cast<std::uint32_t>(i)));
    backend_.add_interface(nic.name, nic.mac);
    backend_.attach(nic.name, [this, i](std::span<const std::uint8_t> frame) { on_frame(i, frame); });
    // Example: floodPerSecond 4 gives one flood frame every 250000 µs.
    if (nic.hostile.floodPerSecond != 0) flood(i, 1'000'000 / nic.hostile.floodPerSecond);
  }
}

void SimulatedNetwork::flood(std::size_t index, std::uint64_t periodUs) {
  // One frame a period for as long as the network lives: the clock only moves when the
  // program waits, so the flood costs nothing while nobody does.
  clock_.schedule_after_us(periodUs, [this, index, periodUs, alive = alive_] {
    if (!*alive) return;
    backend_.deliver(names_[index], flood_frame());
    flood(index, periodUs);
  });
}

SimulatedNetwork::~SimulatedNetwork() {
  *alive_ = false;
  for (const std::string& name : names_) backend_.attach(name, nullptr);
}

SimulatedAdapter* SimulatedNetwork::find(const MacAddress& mac) {
  // Returns the first match in scenario order when a MAC appears on several NICs.
  for (auto& segment : segments_)
    if (SimulatedAdapter* adapter = segment->find(mac)) return adapter;
  return nullptr;
}

// A second call replaces the earlier writer.
void SimulatedNetwork::write_pcap(const std::string& path) { pcap_ = std::make_unique<PcapWriter>(path); }

void SimulatedNetwork::on_frame(std::size_t index, std::span<const std::uint8_t> frame) {
  if (pcap_) pcap_->write(clock_.now_us(), frame);
  // The segment works in milliseconds, so the microsecond clock is divided by 1000.
  for (Answer& answer : segments_[index]->receive(frame, clock_.now_us() / 1000)) {
    if (answer.delayMs == 0) {
      // At once: the program may look for the answer without letting time pass.
      send_answer(index, std::move(answer.frame));
      continue;
    }
    clock_.schedule_after_us(std::uint64_t{answer.delayMs} * 1000,
                             [this, index, alive = alive_, frame = std::move(answer.frame)]() mutable {
                               if (*alive) send_answer(index, std::move(frame));
                             });
  }
}

void SimulatedNetwork::send_answer(std::size_t index, std::vector<std::uint8_t> frame) {
  if (pcap_) pcap_->write(clock_.now_us(), frame);
  backend_.deliver(names_[index], frame);
}

}  // namespace zv::sim
