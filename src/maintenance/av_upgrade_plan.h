#pragma once
// The pre-flight of a HomePlug AV upgrade: both files read once and whole, every check
// that can refuse them made, the parameter block stamped with the adapter's address and
// sealed. Nothing is sent; a plan that passes is exactly what the transfer writes.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "maintenance/av_adapter_facts.h"

namespace zv {

// A firmware image file holds at least one header; more than this is no firmware.
inline constexpr std::size_t kMaxFirmwareFileSize = 16u << 20;

struct AvUpgradePlan {
  AvAdapterFacts adapter;
  std::uint32_t options = 0;         // av_upgrade_options of the adapter
  std::vector<std::uint8_t> image;   // the .NVM file as read
  std::vector<std::uint8_t> block;   // the .PIB file, the adapter's MAC at 12, sealed
  // What the transfer sends: its frames (chunks of both modules and the final request)
  // and the chunk bytes among them. On the memory path only the file's last image goes.
  std::uint32_t frames = 0;
  std::uint64_t bytes = 0;

  bool module_path() const;
};

struct PreflightOutcome {
  bool ok = false;
  const char* failure = nullptr;  // the text to show when not ok
  std::string detail;             // what exactly was wrong, for a log or the CLI
};

// Reads and checks the two files for `adapter` into `plan`. Failure texts, first match:
// the image file not a readable regular file of 44 bytes to 16 MiB → "无法打开文件!";
// its header chain broken anywhere (a header cut off, a checksum, a step that does not go
// forward, an image reaching past the file), a single image, or an empty last image on
// the memory path → "内部数据错误！"; the parameter block file not a readable regular
// file of 116 to 16384 bytes → "打开PIB文件错误！"; pib_validate other than 0 or 3, a
// length field that is not the file's size, the MAC not writable, sealing failed →
// "PIB文件内部操作错误!"; the adapter's address not a plain unicast address or the NIC's
// address zero → "升级失败！".
PreflightOutcome prepare_av_upgrade(const AvAdapterFacts& adapter,
                                    const std::filesystem::path& nvm,
                                    const std::filesystem::path& pib, AvUpgradePlan& plan);

}  // namespace zv
