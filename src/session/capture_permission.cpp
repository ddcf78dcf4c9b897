/*
 * Maps a capture slot's open failure to a translated sentence and the command that fixes it, with
 * the group, the helper path and commands filled in through fill_pattern. access_denied_everywhere
 * reports a failure only when every listed NIC failed with the same fixable kind.
 * access_denied_text chains the two.
 */
#include "session/capture_permission.h"

#include "base/filled_pattern.h"
#include "language/translation.h"
#include "transport/helper_launch.h"
#include "transport/transport.h"

namespace zv {
namespace {

const std::string kGroup = kWireGroup;
const std::string kJoinCommand = "sudo usermod -aG " + kGroup + " $USER";
const std::string kReinstallCommand = "sudo apt install --reinstall zv350";

}  // namespace

WireAccessText wire_access_text(OpenFailure failure, const std::string& detail) {
  // Whole sentences are translated, the group, paths and commands filled in afterwards.
  const char* group = kGroup.c_str();
  const char* path = detail.c_str();
  switch (failure) {
    case OpenFailure::NoPermission:
      return {translate("没有收发原始以太网帧的权限 (CAP_NET_RAW)，无法打开网卡。"), ""};
    case OpenFailure::HelperNotInGroup:
      return {fill_pattern(translate("无法打开网卡：本用户不在 %s 组中，不能运行收发原始以太网帧的助手程序 %s。请在终端执行一次: %s ，然后注销并重新登录。"),
                           group, path, kJoinCommand.c_str()),
              kJoinCommand};
    case OpenFailure::HelperNeedsNewLogin:
      return {fill_pattern(translate("无法打开网卡：本用户已加入 %s 组，但当前的登录早于加入，组权限尚未生效。请注销并重新登录。"),
                           group),
              ""};
    case OpenFailure::HelperMissing:
      return {fill_pattern(translate("无法打开网卡：找不到收发原始以太网帧的助手程序 zv350-wire (应在 %s)。请重新安装软件包: %s"),
                           path, kReinstallCommand.c_str()),
              kReinstallCommand};
    case OpenFailure::HelperWithoutCapability: {
      // The setcap command names the helper path taken from the slot's detail.
      const std::string command = "sudo setcap cap_net_raw+ep " + detail;
      return {fill_pattern(translate("无法打开网卡：收发原始以太网帧的助手程序 %s 没有 CAP_NET_RAW 权限。请在终端执行一次: %s"),
                           path, command.c_str()),
              command};
    }
    case OpenFailure::HelperFailed:
      return {fill_pattern(translate("无法打开网卡：收发原始以太网帧的助手程序意外中止 (%s)。请重新扫描；若仍如此，请重新安装软件包: %s"),
                           path, kReinstallCommand.c_str()),
              kReinstallCommand};
    // These failures get an empty sentence, which access_denied_everywhere reads as not fixable by
    // the user.
    case OpenFailure::None:
    case OpenFailure::NotListed:
    case OpenFailure::NoSuchDevice:
    case OpenFailure::FilterRejected:
    case OpenFailure::Other:
    case OpenFailure::InterfaceDown:
      break;
  }
  return {};
}

OpenFailure access_denied_everywhere(const Transport& transport, std::string& detail) {
  // With no NIC listed there is nothing to explain.
  if (transport.nicCount <= 0) return OpenFailure::None;
  const CaptureSlot& first = transport.captureSlots[0];
  // When the first slot opened, or failed in a way that has no sentence, the answer is None.
  if (first.handle || wire_access_text(first.openFailure, first.openDetail).sentence.empty()) return OpenFailure::None;
  // The kMaxNics bound keeps the index inside captureSlots even if nicCount is larger.
  for (int n = 1; n < transport.nicCount && n < kMaxNics; ++n) {
    const CaptureSlot& slot = transport.captureSlots[static_cast<std::size_t>(n)];
    // One slot that opened or failed differently ends the search: HelperMissing on one NIC and
    // NoSuchDevice on another gives None.
    if (slot.handle || slot.openFailure != first.openFailure) return OpenFailure::None;
  }
  // `detail` is written only when a shared failure is found.
  detail = first.openDetail;
  return first.openFailure;
}

std::string access_denied_text(const Transport& transport) {
  std::string detail;
  const OpenFailure failure = access_denied_everywhere(transport, detail);
  return failure == OpenFailure::None ? "" : wire_access_text(failure, detail).sentence;
}

}  // namespace zv
