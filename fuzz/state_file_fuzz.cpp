// The state file decoder on any bytes. A file taken whole must hold values the program
// can use as they are (a second safety pass changes nothing), must write back as a file
// that reads as the same state, and its texts must convert for the window.

#include <cstdint>
#include <cstring>
#include <memory>

#include "base/printable_text.h"
#include "records/fixed_text.h"
#include "state/cp936_text.h"
#include "state/loaded_values.h"
#include "state/state_file_format.h"
#include "violated.h"

using zv::fuzz::violated;

namespace {

bool same(const zv::StateFile& a, const zv::StateFile& b) {
  return a.currentNic == b.currentNic && a.deviceCount == b.deviceCount &&
         std::memcmp(&a.stationBlocks, &b.stationBlocks, sizeof a.stationBlocks) == 0 &&
         std::memcmp(&a.deviceRecords, &b.deviceRecords, sizeof a.deviceRecords) == 0 &&
         a.layout.columnOrder == b.layout.columnOrder &&
         a.layout.columnWidths == b.layout.columnWidths &&
         a.layout.sortDirection == b.layout.sortDirection && a.layout.sortColumn == b.layout.sortColumn;
}

void show_texts(const zv::StateFile& state) {
  for (std::int32_t i = 0; i < state.deviceCount; ++i) {
    const zv::DeviceRecord& record = state.deviceRecords[static_cast<std::size_t>(i)];
    for (std::string_view text : {zv::fixed_text(record.name), zv::fixed_text(record.passwordText),
                                  zv::fixed_text(record.networkName)}) {
      const std::string utf8 = zv::cp936_to_utf8(text);
      zv::control_pictures(utf8);
      zv::escape_for_terminal(utf8);
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto state = std::make_unique<zv::StateFile>();
  if (zv::decode_state_file({data, size}, *state) != zv::StateFileFault::None) return 0;
  if (state->currentNic < 0 || state->currentNic >= zv::kMaxNics) violated("currentNic out of range");
  if (state->deviceCount < 1 || state->deviceCount > zv::kMaxDeviceRecords)
    violated("deviceCount out of range");

  auto again = std::make_unique<zv::StateFile>(*state);
  zv::make_loaded_values_safe(*again);
  if (!same(*state, *again)) violated("loaded values were not made safe in one pass");

  const std::vector<std::uint8_t> written = zv::encode_state_file(*state);
  if (written.size() != zv::state_file_size(state->deviceCount)) violated("written size");
  auto reread = std::make_unique<zv::StateFile>();
  if (zv::decode_state_file(written, *reread) != zv::StateFileFault::None)
    violated("a written file does not read back");
  if (!same(*state, *reread)) violated("a written file reads back as another state");
  show_texts(*state);
  return 0;
}
