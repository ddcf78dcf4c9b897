#pragma once
// Faults of the firmware transfers, on demand per adapter. "Transfer requests" are the
// requests that write or finish an upgrade: WRITE_MODULE, WRITE_MEMORY, COMMIT_MODULES,
// START_IMAGE (HomePlug AV) and every Turbo loader command; they are counted from 1 per
// adapter.
//
//   "transfer": {"lateRequest": 3, "lateMs": 300}     request 3 is answered 300 ms late
//   "transfer": {"repeatRequest": 3, "lateMs": 300}   request 3 is answered at once and
//                                                     once more 300 ms later
//   "transfer": {"silentAfter": 5}                    after request 5 the adapter takes
//                                                     nothing at all any more
//   "transfer": {"strayConfirmations": true}          (on a station) every transfer request
//                                                     to another adapter of the wire draws a
//                                                     forged confirmation from this station:
//                                                     status 0, the request's fields with a
//                                                     length reaching the end, and a
//                                                     COMMIT_MODULES and a RESTORE_DEFAULTS
//                                                     confirmation besides
//   "transfer": {"refuseFinal": true}                 COMMIT_MODULES and START_IMAGE (and
//                                                     the Turbo loader's commit) are
//                                                     answered with status 1 (failed) and
//                                                     change nothing
//   "transfer": {"corruptWrite": 2}                   (Turbo loader) the module write of
//                                                     request 2 is confirmed, but its first
//                                                     byte is stored inverted

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace zv::sim {

struct TransferFaults {
  std::uint32_t lateRequest = 0;
  std::uint32_t repeatRequest = 0;
  std::uint32_t lateMs = 0;
  std::uint32_t silentAfter = 0;
  bool strayConfirmations = false;
  bool refuseFinal = false;
  std::uint32_t corruptWrite = 0;
};

// Throws ScenarioError naming the field for an unknown field or a bad value.
TransferFaults parse_transfer_faults(const nlohmann::json& object, const std::string& where);

class PowerlineSegment;
class SimulatedAdapter;
struct Answer;

// Whether `adapter` takes transfer request number n (counted here): false once it went
// silent. Call before the request is handled.
bool take_transfer_request(SimulatedAdapter& adapter);

// Applies the answering adapter's late and repeated answers to the answers of the transfer
// request it just took, and adds the stray confirmations of the other stations of the wire
// in front of them. `request` is the whole request frame (HomePlug AV), or empty for a
// Turbo loader command (which draws no strays).
void apply_transfer_faults(PowerlineSegment& segment, SimulatedAdapter& adapter,
                           std::span<const std::uint8_t> request, std::vector<Answer>& answers);

}  // namespace zv::sim
