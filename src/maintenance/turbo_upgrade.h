#pragma once
// The firmware upgrade of a HomePlug Turbo local adapter: the adapter is put into its
// secondary loader, the image (.IMG) is written in 1024-byte chunks and up to three
// sections of the configuration file (.CFG), the modules are committed and verified, each
// written part is checked against the checksum the adapter computes, and the adapter is
// reset. Runs on the calling thread (about 11 ms per chunk plus 10 s of fixed waits).
//
// Both files are read once, whole, before the first frame; what is written and verified
// is exactly those bytes. Each command waits for the reply to that command: stale frames
// are drained before it is sent, and its reply must carry its code and come from the
// address it went to (or the loader's), within the Part's pause plus a bounded wait.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>

#include "discovery/scan_cycle.h"
#include "maintenance/turbo_loader_frames.h"
#include "transport/transport.h"

namespace zv {

// Image files: at least one loader chunk (1024 bytes), at most 16 MiB. The loader takes the
// image in 1024-byte chunks and an adapter's MAC firmware is code for its processor, far
// more than one chunk: anything shorter is a wrong file (a text, a truncated download),
// never an image. The upper bound is beyond the flash of any such adapter.
inline constexpr std::size_t kMinTurboImageSize = 1024;
inline constexpr std::size_t kMaxTurboImageSize = 16u << 20;
// Configuration files: the identity and parameter sections (bytes 0-383) must be there;
// the file is read as at most 1024 bytes, so a longer one is no configuration file.
inline constexpr std::size_t kMinTurboConfigSize = 384;
inline constexpr std::size_t kMaxTurboConfigSize = 1024;
// The configuration size that also carries the option section (bytes 448-959).
inline constexpr std::size_t kTurboConfigWithOptions = 960;
// How long a reply may come after the Part's pause.
inline constexpr std::uint32_t kLoaderReplyWaitMs = 1000;
// Pauses of the Part: after the loader reset, after a chunk, for commit and verify, for a
// checksum, after the hardware reset.
inline constexpr std::uint32_t kLoaderResetPauseMs = 1000;
inline constexpr std::uint32_t kChunkReplyPauseMs = 5;
inline constexpr std::uint32_t kCommandReplyPauseMs = 4200;
inline constexpr std::uint32_t kChecksumReplyPauseMs = 500;
inline constexpr std::uint32_t kHardwareResetPauseMs = 500;

// Where the upgrade's frames go: NIC `nic`, from its address to the local adapter (or,
// once the adapter stopped answering there, to the secondary loader's address).
struct LoaderLink {
  Transport& transport;
  int nic = 0;
  MacAddress source{};
  MacAddress destination{};
};

struct TurboProgress {
  std::uint32_t chunk = 0;   // module writes confirmed (image chunks, then sections)
  std::uint32_t chunks = 0;
  std::uint64_t bytes = 0;   // data bytes confirmed
  std::uint64_t totalBytes = 0;
};
using TurboProgressCallback = std::function<void(const TurboProgress&)>;

// Takes every waiting frame and drops it (at most a bounded number, so a flood cannot hold
// it): what arrived before a command cannot be its reply.
void drain_stale_frames(Transport& transport);

// hp10_wait_reply: pauses `delayMs` + 5 ms, then takes frames for up to
// kLoaderReplyWaitMs until the reply to `code` arrives (to the NIC's address, from the
// link's destination or the loader's address, long enough to hold its fields; a verify
// command is also answered by code 4). 1 when that reply has status 0 (and, with `value`,
// its checksum is stored there); 0 for a failure status, no reply, or a zero NIC address.
int hp10_wait_reply(LoaderLink& link, std::uint32_t delayMs, LoaderCode code,
                    std::uint32_t* value);

// hp10_module_command: sends commit (0x82) or verify (0x84) with `value` and waits 4200 ms
// for the reply. 0 after "Packet Sending Failure" or "Packet sent but no response".
int hp10_module_command(LoaderLink& link, LoaderCode code, std::uint32_t value);

// hp10_checksum_query: asks the adapter for the checksum of `length` bytes of `module` and
// compares it with the checksum of `data`. 1 when they are equal; 0 for a zero NIC
// address, after "Packet Sending Failure" or "Packet sent but no response", or when they
// differ.
int hp10_checksum_query(LoaderLink& link, std::uint32_t module, std::uint32_t length,
                        std::span<const std::uint8_t> data);

// run_hp10_upgrade on NIC `nic` (its local adapter as the NIC record has it): non-zero on
// success ("软件升级成功。" shown), 0 on failure with the Part's messages (caption "错误",
// owner the "Config & Image" dialog). An empty configuration path means none. A bad file
// (not a readable regular file, an image shorter than kMinTurboImageSize, a configuration
// of other than 384-1024 bytes) or a zero address is refused before the first frame. `progress` is called after
// every confirmed module write, on this thread.
int run_hp10_upgrade(Transport& transport, int nic, const std::filesystem::path& image,
                     const std::filesystem::path& config,
                     const TurboProgressCallback& progress = {});

// The Turbo upgrade dialog: it acts on the NIC current when it opened and holds the scan
// cycle while it is open. OK runs the upgrade and then releases the cycle (the adapter
// must be found again: the front end rescans); Cancel (destruction) releases it too.
class TurboUpgrade {
 public:
  TurboUpgrade(Discovery& d, ScanCycle& cycle);
  TurboUpgrade(const TurboUpgrade&) = delete;
  TurboUpgrade& operator=(const TurboUpgrade&) = delete;

  int nic() const { return nic_; }
  // Whether the NIC's local adapter is a HomePlug Turbo adapter (sends nothing). When it
  // is not, run() shows "此类设备无法进行升级。" ("Stop") and sends nothing.
  bool possible() const;
  // OK: run_hp10_upgrade, then the cycle is released. Non-zero on success.
  int run(const std::filesystem::path& image, const std::filesystem::path& config,
          const TurboProgressCallback& progress = {});

 private:
  Discovery& d_;
  std::optional<ScanHold> hold_;
  int nic_;
};

}  // namespace zv
