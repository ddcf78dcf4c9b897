// The 0x887B answer handlers and the receive snoop: frames arrive on the NIC and are
// drained the way the scan cycle drains them (every frame passes the snoop first), or are
// handed to the handler directly; the status probe the snoop may start is answered from
// the input too. Input: frames (a choice byte and a piece each), then the probe's answers.

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "discovery/hp10_answers.h"
#include "fuzz_discovery.h"
#include "station_table_checks.h"

namespace {

enum FrameChoice : std::uint8_t {
  kHomePlug10Type = 0x01,  // EtherType forced to 0x887B
  kToPc = 0x02,            // addressed to the PC's NIC
  kHandleDirect = 0x04,    // handle_hp10_answer on the bytes, no wire, no snoop
  kCurrentNicAv = 0x08,    // the NIC's local adapter counts as HomePlug AV
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  zv::fuzz::FuzzInput input({data, size});
  zv::fuzz::FuzzDiscovery world(input);
  zv::Discovery& d = world.d;
  std::string text;
  for (int frames = 0; frames < 32 && !input.empty(); ++frames) {
    const std::uint8_t choice = input.byte();
    const auto piece = input.piece();
    std::vector<std::uint8_t> frame(piece.begin(), piece.end());
    if (frame.size() < 14) frame.resize(14, 0);
    if (choice & kHomePlug10Type) {
      frame[12] = 0x88;
      frame[13] = 0x7B;
    }
    if (choice & kToPc) std::copy(zv::fuzz::kPcMac.begin(), zv::fuzz::kPcMac.end(), frame.begin());
    d.state.local_adapter_is_av = (choice & kCurrentNicAv) ? 1 : 0;
    if (choice & kHandleDirect) {
      zv::handle_hp10_answer(d, frame, &text);
    } else {
      world.wire.arrive(frame);
      zv::process_hp10_answers(d, &text);
    }
    zv::fuzz::check_station_table(d);
  }
  return 0;
}
