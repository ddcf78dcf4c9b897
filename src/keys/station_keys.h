#pragma once
// Writing network keys into single adapters: the local adapter, and one remote station
// reached under its device key. The family is that of the current NIC's local adapter:
// HomePlug AV (vendor SET_KEY to the local adapter), Turbo (0x887B with the Turbo
// handover), plain HomePlug 1.0 (0x887B set-key and parameter entries).
//
// Keys are 16-byte buffers of which key_length bytes count (16 AV, 8 otherwise).

#include <cstdint>

#include "base/mac.h"
#include "keys/hp10_key_frames.h"
#include "keys/key_operations.h"
#include "security/key_derivation.h"

namespace zv {

// What a remote key handover ended with.
enum StationResult : int {
  kStationSilent = 0,      // no answer at all
  kStationPresent = 1,     // answered the presence probe but confirmed no key
  kStationHp10Key = 2,     // a HomePlug 1.0 or Turbo station confirmed (entry 0x06)
  kStationAvKey = 4,       // the local AV adapter confirmed the SET_KEY
};

// The network key of a network password in the local adapter's family: the NMK for
// HomePlug AV, the HomePlug 1.0 key (bytes 8..15 zero) otherwise.
KeyBuffer network_key_of(const KeyOperations& ops, std::string_view password);
// The device key of a device password: the DAK for HomePlug AV, the DEK otherwise.
KeyBuffer device_key_of(const KeyOperations& ops, std::string_view password);

// Sets `key` into the local adapter. With `nicAddress`, the NIC whose own MAC it is
// becomes the current NIC first (local_adapter_is_turbo follows its adapter kind). 4
// (AV), 2 (Turbo) or 1 (HomePlug 1.0) when the adapter confirmed, 0 otherwise (no
// source address, no confirmation, a HomePlug 1.0 key that did not verify). A fault on
// the HomePlug 1.0 road shows "未知错误，请稍后重试！" and gives 0.
int set_local_key(KeyOperations& ops, const MacAddress* nicAddress, const KeyBuffer& key);

// Hands `networkKey` to the station `stationMac` under `deviceKey`. `addressStation`
// addresses the HomePlug 1.0 slot-0 frame to the station instead of the broadcast
// address. With `learnAddress` (AV, Turbo), `stationMac` takes the address that
// answered. Returns a StationResult.
int set_remote_key(KeyOperations& ops, const KeyBuffer& deviceKey, const KeyBuffer& networkKey,
                   MacAddress& stationMac, bool learnAddress, bool addressStation);

// The AV SET_KEY with selector 0 (through the local adapter) or the Turbo handover frame,
// then the answer wait and, without an answer, the presence probe. A StationResult;
// 0 for a plain HomePlug 1.0 adapter.
int send_remote_set_key(KeyOperations& ops, MacAddress& stationMac, const KeyBuffer& networkKey,
                        const KeyBuffer& deviceKey);

// Waits up to 7.4 s for the key confirmation: AV, the local adapter's SET_KEY
// confirmation (the vendor decoder's accept rule, on each frame as it is taken);
// HomePlug 1.0 and Turbo, a 0x887B frame whose first entry is 0x06, from `stationMac`
// or, when that is the broadcast address, from anyone but the local adapter. Sleeps
// between looks. On an answer `stationMac` takes its source and `code` its StationResult.
bool wait_set_key_answer(KeyOperations& ops, MacAddress& stationMac, int& code);

// The presence probe: a statistics request (Turbo to the broadcast address, plain
// HomePlug 1.0 to `stationMac`) or GET_VERSION to the broadcast address (AV), then up to
// 200 ms for a 0x887B 0x08 answer from `stationMac` (or, with `learnAddress`, from anyone
// but the local adapter, whose address `stationMac` then takes). True with code 1.
bool probe_station(KeyOperations& ops, MacAddress& stationMac, int& code, bool learnAddress);

// One HomePlug 1.0 set-key frame on NIC `nic` (nothing for Turbo: 0). A key set to the
// broadcast address with keySelect not 0 becomes the network key of the remembered
// status block (bytes 14..21) and, when the NIC's status is valid, is verified: up to
// three status requests with 500 ms each for an answer whose network key field equals
// `key8`; a block that differs goes to the dump log as "**SETNEK**". 1 when verified.
// Not `oneOff`: the parameter bytes sent are remembered in hp10Parameters.
int send_hp10_set_key(KeyOperations& ops, int nic, const std::uint8_t* source,
                      const std::uint8_t* destination, std::uint8_t keySelect,
                      const std::uint8_t* key8, std::uint8_t third, bool withParameters,
                      bool oneOff);

// One HomePlug 1.0 parameter entry (nothing for Turbo). The result of send_frame; 1 for Turbo.
int send_hp10_parameters(KeyOperations& ops, int nic, const std::uint8_t* source,
                         const std::uint8_t* destination, const Hp10Parameters& bytes);

}  // namespace zv
