/*
 * Reads a "transfer" fault object and applies its faults around each transfer request.
 * take_transfer_request must run before the request is handled: it counts the request and may
 * silence the adapter. apply_transfer_faults runs after the answers are built and reads that same
 * count to delay or repeat them, then puts the forged confirmations of other flagged stations on
 * the wire in front.
 */
#include "sim/transfer_faults.h"

#include <nlohmann/json.hpp>

#include <algorithm>

#include "base/bytes.h"
#include "sim/av_wire.h"
#include "sim/powerline_segment.h"
#include "sim/scenario.h"
#include "sim/scenario_fields.h"

namespace zv::sim {

namespace {


// A confirmation of `request` from `station` that no real adapter would send: status 0,
// the fields of the request, and a length that would take the transfer to its end.
std::vector<std::uint8_t> forged_confirmation(const SimulatedAdapter& station, const av::Request& request) {
  auto frame = av::make_confirmation(request.source, station.mac(), request.mmtype, false, 9);
  const auto p = request.payload;
  // A payload shorter than 8 bytes, or another message type, gets the plain confirmation with no
  // fields copied. The all-ones values at 23 (16 bits) and 25 (32 bits) are the length that
  // reaches the end of the transfer.
  if (request.mmtype == av::kWriteModule && p.size() >= 8) {
    frame[21] = p[0];
    put_le16(frame.data() + 23, 0xFFFF);
    std::copy_n(p.begin() + 4, 4, frame.begin() + 25);
  } else if (request.mmtype == av::kWriteMemory && p.size() >= 8) {
    std::copy_n(p.begin(), 4, frame.begin() + 21);
    put_le32(frame.data() + 25, 0xFFFFFFFF);
  }
  return frame;
}

void add_strays(PowerlineSegment& segment, const SimulatedAdapter& addressed,
                std::span<const std::uint8_t> frame, std::vector<Answer>& answers) {
  const auto request = av::parse_request(frame);
  // A frame that does not parse as a request draws no strays.
  if (!request) return;
  std::vector<Answer> strays;
  // Each flagged station other than the addressed one adds three answers with no delay; two such
  // stations add six.
  for (const SimulatedAdapter& station : segment.adapters()) {
    if (&station == &addressed || !station.config().faults.transfer.strayConfirmations) continue;
    strays.push_back({forged_confirmation(station, *request), 0});
    strays.push_back({av::make_confirmation(request->source, station.mac(), av::kCommitModules, false, 1), 0});
    strays.push_back({av::make_confirmation(request->source, station.mac(), av::kRestoreDefaults, false, 1), 0});
  }
  // Inserted in front, so the program meets the strays before the real answers.
  answers.insert(answers.begin(), strays.begin(), strays.end());
}

}  // namespace

TransferFaults parse_transfer_faults(const nlohmann::json& object, const std::string& where) {
  if (!object.is_object()) throw ScenarioError(where + ": must be an object");
  // Unknown keys are refused before any value is read; absent keys keep the struct defaults.
  for (const auto& item : object.items())
    if (item.key() != "lateRequest" && item.key() != "repeatRequest" && item.key() != "lateMs" &&
        item.key() != "silentAfter" && item.key() != "strayConfirmations" && item.key() != "refuseFinal" &&
        item.key() != "corruptWrite")
      throw ScenarioError(where + ": unknown field \"" + item.key() + "\"");
  TransferFaults f;
  f.lateRequest = scenario_field(object, "lateRequest", where, f.lateRequest);
  f.repeatRequest = scenario_field(object, "repeatRequest", where, f.repeatRequest);
  f.lateMs = scenario_field(object, "lateMs", where, f.lateMs);
  f.silentAfter = scenario_field(object, "silentAfter", where, f.silentAfter);
  f.strayConfirmations = scenario_field(object, "strayConfirmations", where, f.strayConfirmations);
  f.refuseFinal = scenario_field(object, "refuseFinal", where, f.refuseFinal);
  f.corruptWrite = scenario_field(object, "corruptWrite", where, f.corruptWrite);
  return f;
}

bool take_transfer_request(SimulatedAdapter& adapter) {
  const TransferFaults& f = adapter.config().faults.transfer;
  // The count rises even once silent. With silentAfter 5, requests 1 to 5 are taken and request 6
  // silences the adapter.
  const std::uint32_t n = adapter.count_transfer_request();
  if (f.silentAfter != 0 && n > f.silentAfter) adapter.go_silent();
  return !adapter.silenced();
}

void apply_transfer_faults(PowerlineSegment& segment, SimulatedAdapter& adapter,
                           std::span<const std::uint8_t> request, std::vector<Answer>& answers) {
  const TransferFaults& f = adapter.config().faults.transfer;
  const std::uint32_t n = adapter.transfer_requests();
  // Counting starts at 1, so a value of 0 never matches; only the answers present before the loop
  // are copied.
  if (n == f.repeatRequest) {
    const std::size_t taken = answers.size();
    for (std::size_t i = 0; i < taken; ++i) answers.push_back({answers[i].frame, answers[i].delayMs + f.lateMs});
  }
  // Applied after the repeat, so when both name the same request with lateMs 300, the originals
  // arrive at 300 ms and the copies at 600 ms.
  if (n == f.lateRequest)
    for (Answer& answer : answers) answer.delayMs += f.lateMs;
  // Strays are added after the delays and so keep no delay.
  if (!request.empty()) add_strays(segment, adapter, request, answers);
}

}  // namespace zv::sim
