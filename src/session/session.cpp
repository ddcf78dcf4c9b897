/*
 * Builds every subsystem in member declaration order, and each later member receives references to
 * earlier ones. Moving members in the class would hand out references to unconstructed objects;
 * for example, systemWallClock must stay declared before history.
 */
#include "session/session.h"

#include "session/program_files.h"
#include "state/data_folder.h"

namespace zv {

Session::Session(CaptureBackend& backend, Clock& clock, UserNotice& notice, PeriodicTimer& timer,
                 DeviceListSeam& deviceList, SessionSetup sessionSetup)
    : setup(std::move(sessionSetup)),
      prefs(load_preferences(find_program_file(setup.programFolder, kPrefsFileName))),
      oui(load_oui_list(find_program_file(setup.programFolder, kOuiListFileName))),
      transport(backend, clock, notice),
      vendor(transport),
      logs(setup.dataFolder, kAppCaption),
      discovery(transport, vendor, logs),
      cycle(discovery, timer),
      stateContext{transport, discovery.state, deviceList, state_file_path(setup.dataFolder), {}},
      history(setup.dataFolder / kLinkHistoryFileName, setup.wallClock ? *setup.wallClock : systemWallClock) {
  // The cast keeps only the low 16 bits, so values outside 0..65535 wrap around.
  logs.diagnosticsLevel = static_cast<std::uint16_t>(prefs.diagnosticsLevel);
}

const StationBlock& Session::current_block() const {
  const std::int32_t nic = transport.currentNic;
  // An out-of-range current NIC, such as -1, reads block 0 instead of indexing outside the array.
  return discovery.state.stationBlocks[static_cast<std::size_t>(nic >= 0 && nic < kMaxNics ? nic : 0)];
}

}  // namespace zv
