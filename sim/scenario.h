#pragma once
// What a simulated network is made of: NICs of the PC, the local adapter wired to each,
// and the remote stations on the same mains wiring behind it. Loaded from JSON files
// (sim/scenarios/*.json) or built in code by tests.

#include <array>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "base/mac.h"
#include "sim/transfer_faults.h"

namespace zv::sim {

enum class Family { HomePlugAv, HomePlug10, Turbo };

// "av", "hp10" or "turbo".
const char* family_name(Family family);

// 16 bytes: an AV NMK, or an 8-byte HomePlug 1.0 / Turbo key followed by 8 zero bytes.
using Key = std::array<std::uint8_t, 16>;

// Misbehaviour on demand, per adapter. Key and state changes still happen when an
// answer is dropped; only `silent` makes the adapter ignore everything.
struct Faults {
  bool silent = false;              // takes no request, answers nothing
  double dropShare = 0.0;           // share (0..1) of answers lost, reproducible per seed
  std::uint32_t delayMs = 0;        // every answer leaves this much later
  double lateShare = 0.0;           // share (0..1) of the answers not lost that leave
  std::uint32_t lateMs = 0;         //   lateMs later still, reproducible per seed
  double garbageShare = 0.0;        // share (0..1) of answers whose bytes behind the header
                                    // are random, at a random length (60..1514): their
                                    // status, counts and lengths lie
  std::uint32_t errorOnChunk = 0;   // 1-based transfer chunk request answered with an error
  std::uint32_t errorRepeat = 1;    // that many chunk requests in a row from there
  std::uint8_t errorStatus = 1;     // the status byte of those answers
  TransferFaults transfer;          // late, repeated and stray transfer answers; silence
  std::uint32_t keyDelayMs = 0;     // a new network key takes effect this much later
  // Set-key requests only (AV SET_KEY; HomePlug 1.0 and Turbo set-key entries):
  bool setKeySilent = false;        // taken by nobody: no answer, no key changes
  std::uint32_t setKeyLateMs = 0;   // every set-key answer leaves this much later still
  std::uint8_t setKeyStatus = 0;    // AV: answered with this status, nothing taken (0: none)
  bool readSilent = false;          // AV: READ_MODULE unanswered (its blocks cannot be read)
};

// A link rate that moves with the time of the simulated clock, for graphs worth looking
// at: a slow swing below the nominal rate and short regular drops. Off by default.
struct RateSwing {
  double swingMbps = 0.0;              // the rate moves between nominal - swing and nominal
  std::uint32_t periodSeconds = 0;     // of the swing; 0: no swing
  std::uint32_t dropEverySeconds = 0;  // a drop starts this often; 0: no drops
  std::uint32_t dropSeconds = 0;       // and lasts this long
  double dropShare = 0.25;             // of the rate it would have, during a drop
};

struct AdapterConfig {
  MacAddress mac{};
  Family family = Family::HomePlugAv;
  std::uint8_t chipCode = 1;        // AV: device id of GET_VERSION (1..5; 4 = long header)
  std::string versionText;          // AV: GET_VERSION text; Turbo: 0x13 firmware text
  std::string name;                 // device name kept in the parameter block (AV)
  std::string devicePassword;       // printed on the adapter; gives its DAK or DEK
  Key networkKey{};                 // the key it holds now
  Key factoryKey{};                 // what RESTORE_DEFAULTS returns to
  double phyRateMbps = 100.0;       // link rate it reports, in Mbps
  RateSwing rateSwing;              // how that rate moves with time
  Faults faults;
  std::uint8_t deviceBlockCode = 0; // READ_DEVICE_BLOCK answer code (0 flash, 16 none, 1 fail)
  std::uint8_t hp10Kind = 3;        // kind in the 0x1A answer (3 HomePlug 1.0, 2 Turbo, 1 USB)
  std::string manufacturer = "Simulated";  // Turbo identification texts
  std::string model = "PLT-85";
  bool loaderAddressOnly = false;   // Turbo loader answers only at 00:04:87:FE:11:00
};

// A network that misbehaves on purpose, for the demo and for tests of what the program
// accepts. Off by default; set per NIC with "hostile" in a scenario file.
struct Hostile {
  bool lateAnswers = false;        // a GET_VERSION to a remote station first brings another
                                   // station's answer, as if late for an earlier request
  bool wrongSources = false;       // every answer is preceded by copies from a group and the
                                   // zero source address
  bool groupMacsInLists = false;   // NETWORK_INFO also lists the broadcast, a multicast, the
                                   // zero and the asking NIC's own address
  std::uint32_t floodPerSecond = 0;  // unrelated 0x88E1 frames to the broadcast address
};

struct NicConfig {
  std::string name;                 // interface name, e.g. "sim0"
  MacAddress mac{};                 // the PC's card
  std::optional<AdapterConfig> local;   // none: nothing is wired to this card
  std::vector<AdapterConfig> remotes;   // stations behind the local adapter
  Hostile hostile;
};

struct Scenario {
  std::string description;
  std::uint32_t seed = 1;           // for dropped answers
  std::vector<NicConfig> nics;
};

class ScenarioError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Parses a scenario document; throws ScenarioError naming the field on any bad or
// unknown entry. Missing fields take the defaults above, the keys those of the family's
// default network password, and the version text one that fits the chip code.
Scenario parse_scenario(std::string_view json);
// The largest scenario file read: the shipped ones are a few KiB; a bound keeps a wrong
// path (a log, a disk image) from being read whole.
inline constexpr std::size_t kMaxScenarioFileSize = 1u << 20;
// Reads and parses a regular file of 1 byte to kMaxScenarioFileSize (a device, a FIFO or a
// folder is refused unread); throws ScenarioError saying why it cannot be used.
Scenario load_scenario_file(const std::string& path);

// Defaults of a fresh adapter of `family` at `mac`: factory key = current key = the key of
// the standard's default network password, a version text for chip code 1, rate by family.
AdapterConfig default_adapter(Family family, const MacAddress& mac);

}  // namespace zv::sim
