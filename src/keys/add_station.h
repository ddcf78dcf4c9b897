#pragma once
// Adding an adapter to the network by the device password printed on it, with or
// without its MAC address, and checking a listed adapter's device password.

#include <array>
#include <string>

#include "keys/key_operations.h"
#include "language/translation.h"

namespace zv {

// Passes of the HomePlug AV road (a random network that more than one station joined
// starts it again); then it gives up with "发生未知错误！". Two adapters sharing a
// device password never join alone, so without a bound it would loop for ever.
inline constexpr int kAddPassLimit = 3;

// Adds the station whose device password is `password` (CP936). Without `stationMac`
// its address is unknown and is learned. HomePlug AV: a throw-away network with a random
// key between the local adapter and the station, whose address the local adapter then
// lists; the local adapter back on its NMK; the real key handed over under the DAK.
// HomePlug 1.0 and Turbo: the password test (a random key on both sides), retried with
// the password in upper case and then with dashes, then the join; the local adapter ends
// back on the key it held. On success the main page state gets the new station's name
// (`userName`, when given) and the typed password as its password text, and `password`
// takes the variant that worked. Failures clear addingDevice and show their text; every
// exit gives the scan cycle back. Returns 1 when the station joined, else 0.
int add_station(KeyOperations& ops, const std::string& owner, const std::string* userName,
                std::string& password, const MacAddress* stationMac);

// What check_device_password found.
inline constexpr int kPasswordAccepted = 1;
inline constexpr int kPasswordRefused = 0;
inline constexpr int kPasswordNoSource = -1;    // no source address on the NIC: nothing sent
inline constexpr int kPasswordNotChecked = -2;  // the check could not be made: no key sent

// Why a check was not made (caption "注意!", warning icon).
inline constexpr const char* kLocalKeyUnreadText =
    N_("无法读取本地设备的网络密钥，未检查密码。请稍后重试.");
inline constexpr const char* kStationSilentText = N_("设备没有响应，未检查密码。请检查设备连接后重试.");

// The device password dialog's check of `request` (typed password, station MAC). First
// the station must answer a probe (AV GET_VERSION, else a statistics request): a silent
// station is not checked (kStationSilentText). HomePlug AV: the key the local adapter
// holds is read now (not checked when it cannot be read: kLocalKeyUnreadText, no key
// sent) and handed to the station under the DAK; the confirmation is the proof
// ("密码错误，请重新输入." otherwise). HomePlug 1.0 and Turbo: add_station, whose variant
// that worked replaces the request's password. One of the results above.
int check_device_password(KeyOperations& ops, const std::string& owner, JoinRequest& request);

// Puts "-" at positions 4, 9 and 14 of a password text (at most 24 characters), moving
// the rest up; a position that already holds "-" or lies at or past the text's end is
// left alone, and a dash that would make the text longer than 24 characters is not put.
// A 16-character text becomes four dashed groups of four; a dashed text stays as it is.
std::string insert_password_dashes(std::string_view text);

// ASCII letters of `text` in upper case.
std::string password_upper_case(std::string_view text);

}  // namespace zv
