#pragma once
// Starting the wire helper zv350-wire as a child of this process, with one end of a
// SOCK_SEQPACKET socket pair at its descriptor 3, and telling exactly why it could not be
// started: not installed, not ours to run (the group), or broken.

#include <sys/types.h>

#include <filesystem>
#include <span>
#include <string>

#include "base/file_descriptor.h"
#include "transport/capture_backend.h"

namespace zv {

// The group whose members may run the helper.
inline constexpr const char* kWireGroup = "zv350";

struct HelperChild {
  FileDescriptor socket;  // our end; close-on-exec
  pid_t pid = -1;
};

struct LaunchOutcome {
  OpenFailure failure = OpenFailure::None;  // None: started
  std::filesystem::path helper;             // the file started, or where it was expected
  std::string detail;                       // the system's words for other failures
};

// Starts the first of `candidates` that exists, with an empty environment, standard input
// and output on /dev/null, in a process group of its own (a Ctrl-C meant for us must not
// end it). Does not wait for its greeting.
LaunchOutcome launch_helper(std::span<const std::filesystem::path> candidates, HelperChild& child);

// Why the helper may not be run by this process (the exec was refused): not a member of
// the group, a member whose login predates joining, or HelperFailed when the group is
// not the reason.
OpenFailure helper_refusal_reason();

}  // namespace zv
