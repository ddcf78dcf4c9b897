#pragma once
// Why no network card can be opened, in words that say what is missing and the command
// that fixes it, instead of "no adapter found". Raw frames go through the wire helper
// zv350-wire, which only members of the group zv350 may run; it may be missing, the user
// may be outside the group (or joined it after logging in), or the helper may lack its
// capability. Both front ends take these texts from here, and only from here.

#include <string>

#include "transport/capture_backend.h"

namespace zv {

class Transport;

struct WireAccessText {
  std::string sentence;  // what is missing and how to fix it; empty: not such a failure
  std::string command;   // the command that fixes it, as the sentence names it; may be empty
};

// The words for an open failure the user can fix: NoPermission and the helper's failures
// (missing, not in the group, a login older than the membership, without its capability,
// broken off). `detail` is the slot's detail: the helper's path for its failures. Empty
// for any other failure.
WireAccessText wire_access_text(OpenFailure failure, const std::string& detail);

// The failure every listed NIC was refused for, when all share one that wire_access_text
// has words for; None when a NIC opened, failed otherwise, or none is listed. `detail`
// receives the first NIC's detail.
OpenFailure access_denied_everywhere(const Transport& transport, std::string& detail);

// The sentence when access_denied_everywhere finds a failure; empty otherwise.
std::string access_denied_text(const Transport& transport);

}  // namespace zv
