#pragma once
// The machine's Ethernet interfaces as the kernel lists them, without any privilege: what
// the wire helper answers List with, and what its client shows when the helper cannot run.

#include <string>
#include <vector>

#include "base/mac.h"

namespace zv::wire {

struct EthernetInterface {
  std::string name;
  std::string description;  // the interface's alias, when one is set (cut at 64 bytes)
  MacAddress mac{};
};

// Interfaces that are up, not loopback, and have a 6-byte Ethernet hardware address, in
// the kernel's index order (at most 16). false when the kernel could not be asked.
bool list_ethernet_interfaces(std::vector<EthernetInterface>& out);

// The current hardware address of interface `name`; false when it has none or is not
// Ethernet.
bool read_hardware_address(const std::string& name, MacAddress& mac);

enum class InterfaceState { Up, Down, Absent };
// Whether interface `name` exists and is up now; needs no privilege.
InterfaceState read_interface_state(const std::string& name);

}  // namespace zv::wire
