/*
 * Runs the Turbo (HomePlug 1.0) firmware upgrade over one NIC. run_hp10_upgrade reads the image
 * and an optional configuration file whole, then resets the adapter into its loader. ModuleWriter
 * next sends the image in 1024-byte chunks, followed by the configuration sections, and waits for
 * each reply. The module flags gathered while writing go into the commit; a verify command
 * follows, and verify then compares the checksums of the written modules with the adapter's before
 * a hardware reset. Every step stops the run at its first failure with an error notice.
 * TurboUpgrade holds the scan cycle until run returns.
 */
#include "maintenance/turbo_upgrade.h"

#include <algorithm>
#include <array>
#include <vector>

#include "base/bytes.h"
#include "maintenance/firmware_file.h"
#include "maintenance/maintenance_texts.h"
#include "transport/frame_helpers.h"
#include "transport/management_filter.h"

namespace zv {

namespace {

// Frames a drain takes at most before the command goes out anyway.
constexpr int kMaxStaleFrames = 256;
// Verify replies may carry 4 in the code byte instead of 0x84, and replies_to accepts either.
constexpr std::uint8_t kVerifyReplyShortCode = 4;
// Reply offsets of the status byte and of the big-endian checksum word.
constexpr std::size_t kStatusAt = 20;
constexpr std::size_t kChecksumAt = 29;
constexpr std::uint32_t kVerifyValue = 64;

// A section of the configuration file: its module code, where it starts and how long it is.
struct ConfigSection {
  LoaderModule module;
  std::size_t at;
  std::size_t length;
  // Shown when this section's checksum differs from the adapter's.
  const char* verificationFailure;
};
// In the order they are written.
constexpr ConfigSection kSections[] = {
    {kModuleIdentity, 0, 128, texts::kIdentityVerificationFailed},
    {kModuleParameters, 128, 256, texts::kParameterVerificationFailed},
    {kModuleOptions, 448, 512, texts::kOptionVerificationFailed},
};
// In the order they are verified.
constexpr LoaderModule kVerifyOrder[] = {kModuleIdentity, kModuleOptions, kModuleParameters};

// Only called with modules from kVerifyOrder, and all of them are in kSections, so the search
// always finds one.
const ConfigSection& section(LoaderModule module) {
  return *std::find_if(std::begin(kSections), std::end(kSections),
                       [&](const ConfigSection& s) { return s.module == module; });
}

// Identity and parameters are always present; options are present only in a config file of exactly
// kTurboConfigWithOptions bytes.
bool has_section(std::size_t configSize, const ConfigSection& s) {
  return s.module != kModuleOptions || configSize == kTurboConfigWithOptions;
}

void error(Transport& transport, const char* text) {
  // Each error is an Ok notice with the error icon under the Turbo dialog caption.
  transport.notice().show(Notice{text, texts::kErrorCaption, NoticeIcon::Error, NoticeButtons::Ok,
                                 texts::kTurboDialogCaption});
}

bool replies_to(const LoaderLink& link, std::span<const std::uint8_t> frame, LoaderCode code,
                bool wantsValue) {
  // A checksum reply must be at least 29 + 4 = 33 bytes long; any other reply must reach the
  // status byte, 21 bytes.
  const std::size_t needed = wantsValue ? kChecksumAt + 4 : kStatusAt + 1;
  if (frame.size() < needed || get_be16(frame.data() + 12) != kEtherTypeHomePlug10) return false;
  if (frame[15] != kLoaderEntry) return false;
  // The reply must be addressed to this NIC's address and come from the adapter or from its loader
  // address.
  if (mac_at(frame.data()) != link.source) return false;
  const MacAddress from = mac_at(frame.data() + 6);
  if (from != link.destination && from != kSecondaryLoaderMac) return false;
  const std::uint8_t replyCode = frame[17];
  return replyCode == code || (code == kLoaderVerify && replyCode == kVerifyReplyShortCode);
}

bool send(LoaderLink& link, const LoaderFrame& frame, std::size_t length) {
  // Frames already waiting are discarded before each send, so an old reply is not taken for this
  // request's reply.
  drain_stale_frames(link.transport);
  return link.transport.send_frame(link.nic, frame.data(), length) != 0;
}

// The two files, read before anything is sent.
struct TurboFiles {
  std::vector<std::uint8_t> image;
  std::vector<std::uint8_t> config;  // empty: none
  bool withConfig = false;
};

// Sends one module write and waits for its reply.
bool write_chunk(LoaderLink& link, std::uint32_t module, std::uint32_t offset,
                 std::span<const std::uint8_t> data, bool& sent) {
  LoaderFrame frame;
  const std::size_t length =
      build_module_write(frame, link.source, link.destination, module, offset, data);
  sent = send(link, frame, length);
  // There is no wait when the send failed; `sent` lets the caller tell a failed send from a
  // missing reply.
  return sent && hp10_wait_reply(link, kChunkReplyPauseMs, kLoaderWrite, nullptr) != 0;
}

class ModuleWriter {
 public:
  ModuleWriter(LoaderLink& link, const TurboFiles& files, const TurboProgressCallback& progress)
      : link_(link), files_(files), report_(progress) {
    // Progress counts one step per image chunk plus one per section. A 2500-byte image with a full
    // config gives 3 + 3 = 6 steps and 2500 + 128 + 256 + 512 = 3396 bytes.
    const std::size_t imageChunks = (files.image.size() + kLoaderChunkSize - 1) / kLoaderChunkSize;
    progress_.chunks = static_cast<std::uint32_t>(imageChunks);
    progress_.totalBytes = files.image.size();
    if (files.withConfig)
      for (const ConfigSection& s : kSections)
        if (has_section(files.config.size(), s)) {
          progress_.chunks += 1;
          progress_.totalBytes += s.length;
        }
  }

  // Module writing; the module flags written so far in `flags`.
  bool write(std::uint32_t& flags) {
    if (!write_image()) return false;
    flags |= kModuleImage;
    if (!files_.withConfig) return true;
    // The sections are cut from a zero-filled buffer of the largest config size, so each one keeps
    // its full length.
    std::array<std::uint8_t, kMaxTurboConfigSize> buffer{};
    std::copy(files_.config.begin(), files_.config.end(), buffer.begin());
    for (const ConfigSection& s : kSections) {
      if (!has_section(files_.config.size(), s)) continue;
      bool sent = false;
      // Each section goes as a single write at offset 0; at 128 to 512 bytes, it fits one chunk.
      if (!write_chunk(link_, s.module, 0, std::span(buffer).subspan(s.at, s.length), sent)) {
        error(link_.transport, texts::kNoResponse);
        return false;
      }
      // Flags collect only modules whose write was answered; the commit and the verification rely
      // on them.
      flags |= s.module;
      confirmed(s.length);
    }
    return true;
  }

 private:
  bool write_image() {
    const std::span<const std::uint8_t> image(files_.image);
    for (std::size_t offset = 0; offset < image.size();) {
      const auto chunk = image.subspan(offset, std::min(kLoaderChunkSize, image.size() - offset));
      bool sent = false;
      bool replied = write_chunk(link_, kModuleImage, static_cast<std::uint32_t>(offset), chunk, sent);
      if (!sent) {
        error(link_.transport, texts::kPacketSendingFailure);
        return false;
      }
      if (!replied && !switchedToLoader_) {
        // The adapter may answer only at its loader's address now: once, that address
        // becomes the local adapter's until the next scan, and the chunk goes again.
        switchedToLoader_ = true;
        link_.destination = kSecondaryLoaderMac;
        link_.transport.nicRecords[link_.nic].localMac = kSecondaryLoaderMac;
        replied = write_chunk(link_, kModuleImage, static_cast<std::uint32_t>(offset), chunk, sent);
        if (!sent) {
          error(link_.transport, texts::kPacketSendingFailure);
          return false;
        }
      }
      if (!replied) {
        error(link_.transport, texts::kNoResponse);
        return false;
      }
      // Advancing by the chunk's own size makes the last chunk end at the image size: 2500 bytes
      // go at offsets 0, 1024 and 2048, as 1024, 1024 and 452 bytes.
      offset += chunk.size();
      confirmed(chunk.size());
    }
    return true;
  }

  void confirmed(std::size_t bytes) {
    progress_.chunk += 1;
    progress_.bytes += bytes;
    if (report_) report_(progress_);
  }

  LoaderLink& link_;
  const TurboFiles& files_;
  const TurboProgressCallback& report_;
  TurboProgress progress_;
  // Limits the switch to the loader address to once per writer.
  bool switchedToLoader_ = false;
};

bool verify(LoaderLink& link, const TurboFiles& files, std::uint32_t flags) {
  // The image is queried with its whole length and compared with the local checksum of all its
  // bytes.
  if (!hp10_checksum_query(link, kModuleImage, static_cast<std::uint32_t>(files.image.size()),
                           files.image)) {
    error(link.transport, texts::kImageVerificationFailed);
    return false;
  }
  if (!files.withConfig) return true;
  for (LoaderModule module : kVerifyOrder) {
    // Sections that were not written, such as options in a short file, are skipped.
    if ((flags & module) == 0) continue;
    const ConfigSection& s = section(module);
    const auto bytes = std::span(files.config).subspan(s.at, s.length);
    if (!hp10_checksum_query(link, module, static_cast<std::uint32_t>(s.length), bytes)) {
      error(link.transport, s.verificationFailure);
      return false;
    }
  }
  return true;
}

// Reads both files; shows the Part's texts for a file that cannot be used.
bool read_files(Transport& transport, const std::filesystem::path& image,
                const std::filesystem::path& config, TurboFiles& files) {
  FirmwareFile read = read_firmware_file(image, kMinTurboImageSize, kMaxTurboImageSize);
  if (!read.ok()) {
    error(transport, texts::kCannotOpenImage);
    return false;
  }
  files.image = std::move(read.bytes);
  // An empty config path means the image alone, so the flags end as kModuleImage only.
  if (config.empty()) return true;
  read = read_firmware_file(config, kMinTurboConfigSize, kMaxTurboConfigSize);
  if (!read.ok()) {
    error(transport, texts::kCannotOpenConfig);
    return false;
  }
  files.config = std::move(read.bytes);
  files.withConfig = true;
  return true;
}

}  // namespace

void drain_stale_frames(Transport& transport) { transport.discard_waiting_frames(kMaxStaleFrames); }

int hp10_wait_reply(LoaderLink& link, std::uint32_t delayMs, LoaderCode code,
                    std::uint32_t* value) {
  Transport& t = link.transport;
  // The pause gives the adapter time to answer before listening starts; 5 ms are added to every
  // caller's pause.
  t.delay_ms(delayMs + 5);
  if (is_zero_mac(link.source.data())) return 0;
  Clock& clock = t.clock();
  const std::uint64_t deadline = clock.deadline_after_ms(kLoaderReplyWaitMs);
  std::array<std::uint8_t, kMaxFrameLength> frame;
  for (;;) {
    int length = 0;
    // With no frame waiting, it pauses and looks again until the deadline passes.
    if (!t.poll_management_frame(frame, length)) {
      if (clock.reached(deadline)) return 0;
      t.pause(deadline, link.nic);
      continue;
    }
    const auto reply = std::span<const std::uint8_t>(frame.data(), static_cast<std::size_t>(length));
    // Frames that do not match are skipped. A matching reply with a nonzero status ends the wait
    // as a failure rather than waiting for another reply.
    if (replies_to(link, reply, code, value != nullptr)) {
      if (reply[kStatusAt] != 0) return 0;
      if (value != nullptr) *value = get_be32(reply.data() + kChecksumAt);
      return 1;
    }
    // The deadline is checked after each skipped frame too, so a steady flow of other frames
    // cannot hold the loop.
    if (clock.reached(deadline)) return 0;
  }
}

int hp10_module_command(LoaderLink& link, LoaderCode code, std::uint32_t value) {
  LoaderFrame frame;
  const std::size_t length = build_module_command(frame, link.source, link.destination, code, value);
  if (!send(link, frame, length)) {
    error(link.transport, texts::kPacketSendingFailure);
    return 0;
  }
  if (!hp10_wait_reply(link, kCommandReplyPauseMs, code, nullptr)) {
    error(link.transport, texts::kNoResponse);
    return 0;
  }
  return 1;
}

int hp10_checksum_query(LoaderLink& link, std::uint32_t module, std::uint32_t length,
                        std::span<const std::uint8_t> data) {
  const std::uint32_t local = loader_checksum(data);
  if (is_zero_mac(link.source.data())) return 0;
  LoaderFrame frame;
  const std::size_t size = build_checksum_query(frame, link.source, link.destination, module, length);
  if (!send(link, frame, size)) {
    error(link.transport, texts::kPacketSendingFailure);
    return 0;
  }
  std::uint32_t remote = 0;
  if (!hp10_wait_reply(link, kChecksumReplyPauseMs, kLoaderChecksum, &remote)) {
    error(link.transport, texts::kNoResponse);
    return 0;
  }
  // A mismatch returns 0 without a notice of its own; verify shows the module's text.
  return remote == local ? 1 : 0;
}

int run_hp10_upgrade(Transport& transport, int nic, const std::filesystem::path& image,
                     const std::filesystem::path& config, const TurboProgressCallback& progress) {
  if (image.empty()) {
    error(transport, texts::kNoImageFile);
    return 0;
  }
  // An out-of-range NIC fails without any notice.
  if (nic < 0 || nic >= kMaxNics) return 0;
  // The source is the NIC's captured address, and the destination is its local adapter's address.
  LoaderLink link{transport, nic, transport.captureSlots[nic].mac, transport.nicRecords[nic].localMac};
  TurboFiles files;
  // A file that cannot be read shows its own text first, then the image sending failure as well.
  if (!read_files(transport, image, config, files) || is_zero_mac(link.source.data()) ||
      is_zero_mac(link.destination.data())) {
    error(transport, texts::kImageSendingFailed);
    return 0;
  }

  LoaderFrame frame;
  const std::size_t resetLength = build_loader_reset(frame, link.source, link.destination);
  const bool reset = send(link, frame, resetLength);
  // The pause after the loader reset comes even when the send failed.
  transport.delay_ms(kLoaderResetPauseMs);
  if (!reset) {
    error(transport, texts::kLoaderResetFailed);
    return 0;
  }
  std::uint32_t flags = 0;
  if (!ModuleWriter(link, files, progress).write(flags)) {
    error(transport, texts::kImageSendingFailed);
    return 0;
  }
  // The commit value is the collected flags; the image plus all three sections give 0x100 | 0x10 |
  // 0x20 | 0x80 = 0x1B0.
  if (!hp10_module_command(link, kLoaderCommit, flags)) {
    error(transport, texts::kCommitFailed);
    return 0;
  }
  if (!hp10_module_command(link, kLoaderVerify, kVerifyValue)) {
    error(transport, texts::kVerifyFailed);
    return 0;
  }
  if (!verify(link, files, flags)) return 0;
  // The frame is rebuilt from scratch, because begin clears what the loader reset left in the
  // shared buffer.
  const std::size_t hardwareLength = build_hardware_reset(frame, link.source, link.destination);
  const bool restarted = send(link, frame, hardwareLength);
  transport.delay_ms(kHardwareResetPauseMs);
  if (!restarted) {
    error(transport, texts::kHardwareResetFailed);
    return 0;
  }
  transport.notice().show(Notice{texts::kTurboUpgradeSucceeded, texts::kSuccessCaption,
                                 NoticeIcon::Information, NoticeButtons::Ok,
                                 texts::kTurboDialogCaption});
  return 1;
}

TurboUpgrade::TurboUpgrade(Discovery& d, ScanCycle& cycle)
    : d_(d), nic_(d.transport.currentNic) {
  // The hold is kept in an optional, so run can release the scan cycle before the dialog itself
  // goes away.
  hold_.emplace(cycle);
}

bool TurboUpgrade::possible() const {
  const Transport& t = d_.transport;
  // The same index checks that the transport's arrays need, made before nicRecords is read.
  if (nic_ < 0 || nic_ >= kMaxNics || nic_ >= t.nicCount) return false;
  const NicRecord& record = t.nicRecords[nic_];
  return record.present != 0 && record.adapterKind == kAdapterTurbo;
}

int TurboUpgrade::run(const std::filesystem::path& image, const std::filesystem::path& config,
                      const TurboProgressCallback& progress) {
  int result = 0;
  if (!possible())
    d_.transport.notice().show(Notice{texts::kCannotUpgrade, texts::kStopCaption,
                                      NoticeIcon::Information, NoticeButtons::Ok, kMainPageOwner});
  else
    result = run_hp10_upgrade(d_.transport, nic_, image, config, progress);
  // The scan cycle is released after every run, whether it succeeded, failed or was refused.
  hold_.reset();
  return result;
}

}  // namespace zv
