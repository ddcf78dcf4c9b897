/*
 * Collects the user-facing texts of the factory reset, HomePlug AV upgrade and Turbo upgrade as
 * constant string pointers, grouped by the flow that shows them. Texts wrapped in N_ are marked
 * for the translation catalogue; the Turbo failure texts and the Stop caption are bare English
 * literals.
 */
#pragma once
// The texts of the maintenance roads as written (their spelling included). They reach the
// user through translate(): notices and progress lines are translated where they are
// shown, so the roads pass and compare them as they stand.

#include "language/translation.h"

namespace zv::texts {

// --- factory reset ---
inline constexpr const char* kResetDialogCaption = N_("恢复出厂设置");
inline constexpr const char* kResetPrompt = N_("点击确认按钮恢复本地设备到出厂默认模式。");
// confirm shows this before it checks the adapter, then replaces it with the success or failure
// text.
inline constexpr const char* kResetRunning = N_("正在恢复出厂设置......");
inline constexpr const char* kResetSucceeded = N_("恢复出厂设置成功!");
// Also shown at once when possible() fails and nothing is sent.
inline constexpr const char* kResetFailed = N_("恢复出厂设置失败!");

// --- HomePlug AV upgrade ---
inline constexpr const char* kNoSoftwareType = N_("无法获取本地设备的软件类型。");
inline constexpr const char* kDataError = N_("数据错误");
// TurboUpgrade::run shows this under the Stop caption when the NIC has no present Turbo adapter.
inline constexpr const char* kCannotUpgrade = N_("此类设备无法进行升级。");
inline constexpr const char* kChooseFilesPrompt = N_("请选择合适的PIB和NVM文件.");
inline constexpr const char* kChooseBothFiles = N_("请选择PIB和NVM文件。");
inline constexpr const char* kConfirmFiles = N_("确定您选择了正确的升级文件。");
inline constexpr const char* kFileDialogUnknownError = N_("未知错误。");
inline constexpr const char* kFileDialogException = N_("打开文件时有未知错误，请得新尝试!!");
inline constexpr const char* kUpgrading = N_("正在升级......");
inline constexpr const char* kPleaseWait = N_("请耐心等待............");
inline constexpr const char* kCancelWarning = N_("此操作可能会对设备造成损坏，点击OK继续?");
// prepare_av_upgrade refuses with this when the .NVM file cannot be read within its size bounds.
inline constexpr const char* kCannotOpenFile = N_("无法打开文件!");
// Used for every header chain problem found in the image file, with the detail naming which one.
inline constexpr const char* kInternalDataError = N_("内部数据错误！");
// For a .PIB file that cannot be read within its size bounds.
inline constexpr const char* kCannotOpenPib = N_("打开PIB文件错误！");
// Shared by the validation, length, stamping and sealing refusals; the detail tells them apart.
inline constexpr const char* kPibInternalError = N_("PIB文件内部操作错误!");
// For an adapter address that is not plain unicast, or a NIC address that is zero.
inline constexpr const char* kUpgradeFailed = N_("升级失败！");
inline constexpr const char* kFileDialogCaption = N_("输入 PIB & NVM 文件");
inline constexpr const char* kProgressDialogCaption = N_("本地设备升级");

// --- Turbo upgrade ---
inline constexpr const char* kTurboDialogCaption = "Config & Image";
// run_hp10_upgrade shows this when it is given an empty image path.
inline constexpr const char* kNoImageFile = "No Image File is selected";
// Shown when the loader reset frame could not be sent.
inline constexpr const char* kLoaderResetFailed = "Reset Device to Secondary Loader Failed";
inline constexpr const char* kImageSendingFailed = "MAC Image Sending Failed";
inline constexpr const char* kCommitFailed = "Commit Module Failed";
inline constexpr const char* kVerifyFailed = "Verify Module Failed";
inline constexpr const char* kHardwareResetFailed = "Hardware Reset Failed";
inline constexpr const char* kTurboUpgradeSucceeded = N_("软件升级成功。");
inline constexpr const char* kCannotOpenImage = "Can not open Image file";
inline constexpr const char* kCannotOpenConfig = "Can not open Config file";
inline constexpr const char* kPacketSendingFailure = "Packet Sending Failure";
// Shown when a frame was sent but no matching reply came before the deadline.
inline constexpr const char* kNoResponse = "Packet sent but no response";
inline constexpr const char* kImageVerificationFailed = "Mac Image Verification Failed";
// The three section texts are chosen through kSections when that section's checksum differs.
inline constexpr const char* kIdentityVerificationFailed = "Identy Section Verification Failed";
inline constexpr const char* kOptionVerificationFailed = "Option section Verification Failed";
inline constexpr const char* kParameterVerificationFailed = "Param Module Verification Failed";

// --- captions ---
inline constexpr const char* kErrorCaption = N_("错误");
// The Ok notices for the Turbo steps use kErrorCaption for failures and kSuccessCaption for the
// final notice.
inline constexpr const char* kInformationCaption = N_("提示信息");
inline constexpr const char* kPromptCaption = N_("提示");
inline constexpr const char* kWarningCaption = N_("警告");
inline constexpr const char* kSuccessCaption = N_("成功");
// Caption of the cannot-upgrade notice; unlike the other captions, it is not marked with N_.
inline constexpr const char* kStopCaption = "Stop";

}  // namespace zv::texts
