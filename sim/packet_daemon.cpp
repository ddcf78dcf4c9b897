/*
 * Runs the simulated wire against a real packet socket. Each received frame is captured when a
 * pcap is open, then handed to the PowerlineSegment with a millisecond timestamp. Its answers are
 * sent at once, or held in later_ by send time and drained by send_due on later turns of the loop.
 * Answers go out through send, which captures them too, so the pcap holds both directions; flood
 * frames go straight to the socket and are left out of it. run counts received frames that caused
 * at least one answer, not answers sent.
 */
#include "sim/packet_daemon.h"

#include <algorithm>

#include "sim/hostile.h"

namespace zv::sim {

PacketDaemon::PacketDaemon(PacketSocket socket, const NicConfig& nic, std::uint32_t seed,
                           const std::string& pcapPath)
    : socket_(std::move(socket)), segment_(nic, seed) {
  if (!pcapPath.empty()) pcap_ = std::make_unique<PcapWriter>(pcapPath);
}

unsigned long PacketDaemon::run(const std::atomic<bool>& stop) {
  using namespace std::chrono;
  unsigned long answered = 0;
  std::vector<std::uint8_t> frame;
  // A hostile network's flood: unrelated frames on a fixed beat, not captured.
  const std::uint32_t perSecond = segment_.config().hostile.floodPerSecond;
  // One beat per frame, e.g. 1000 a second gives a 1 ms period. The zero period when the flood is
  // off is never stepped with, since the loop below is guarded by perSecond; stepping by zero
  // would never end.
  const auto floodPeriod = perSecond != 0 ? duration_cast<steady_clock::duration>(seconds{1}) / perSecond
                                          : steady_clock::duration::zero();
  const std::vector<std::uint8_t> unrelated = flood_frame();
  Time nextFlood = steady_clock::now();
  while (!stop.load()) {
    auto now = steady_clock::now();
    send_due(now);
    if (perSecond != 0) {
      // After a stall the beat resumes from now instead of sending the backlog at once.
      if (now - nextFlood > seconds{1}) nextFlood = now;
      for (; nextFlood <= now; nextFlood += floodPeriod) socket_.send(unrelated);
    }
    // The poll waits at most 50 ms, cut short below by the next held answer or flood beat so
    // neither leaves late. An already overdue time clamps to 0 rather than going negative.
    milliseconds wait{50};
    if (!later_.empty())
      wait = std::clamp(duration_cast<milliseconds>(later_.begin()->first - now), milliseconds{0}, wait);
    if (perSecond != 0)
      wait = std::clamp(duration_cast<milliseconds>(nextFlood - now), milliseconds{0}, wait);
    // A timeout returns false; the loop goes round to check stop and send whatever has come due.
    if (!socket_.receive(frame, static_cast<int>(wait.count()))) continue;
    capture(frame);
    // steady_clock's epoch is arbitrary but monotonic, which is all the segment's clock needs.
    const auto sinceStart = duration_cast<milliseconds>(steady_clock::now().time_since_epoch());
    auto answers = segment_.receive(frame, static_cast<std::uint64_t>(sinceStart.count()));
    if (!answers.empty()) ++answered;
    // Read again after the segment has worked, so an answer's delay counts from when it was
    // produced.
    now = steady_clock::now();
    for (Answer& answer : answers) {
      if (answer.delayMs == 0) send(answer.frame);
      else later_.emplace(now + milliseconds{answer.delayMs}, std::move(answer.frame));
    }
  }
  return answered;
}

void PacketDaemon::send_due(Time now) {
  while (!later_.empty() && later_.begin()->first <= now) {
    send(later_.begin()->second);
    later_.erase(later_.begin());
  }
}

void PacketDaemon::send(const std::vector<std::uint8_t>& frame) {
  capture(frame);
  socket_.send(frame);
}

void PacketDaemon::capture(std::span<const std::uint8_t> frame) {
  if (!pcap_) return;
  const auto since = std::chrono::system_clock::now().time_since_epoch();
  pcap_->write(static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::microseconds>(since).count()), frame);
}

}  // namespace zv::sim
