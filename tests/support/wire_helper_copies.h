#pragma once
// Programs of the build tree copied where an unprivileged test user can run them, beside
// the wire helper as the package installs it: owned by root and a group of its own,
// mode 0750, with cap_net_raw+ep. The user runs them through setpriv as a member of that
// group or as an outsider. Needs root (setcap, chown); the folder is removed at the end.

#include <sys/types.h>

#include <filesystem>
#include <string>
#include <vector>

namespace zv::test {

class WireHelperCopies {
 public:
  enum class Helper { Installed, WithoutCapability, Missing };

  // Empty when the copies can be made here; else why not.
  static std::string unavailable_reason();

  // Copies `programs` (paths in the build tree) and the helper into a new folder.
  explicit WireHelperCopies(const std::vector<std::string>& programs, Helper helper = Helper::Installed);
  ~WireHelperCopies();
  WireHelperCopies(const WireHelperCopies&) = delete;
  WireHelperCopies& operator=(const WireHelperCopies&) = delete;

  std::filesystem::path program(const std::string& name) const { return folder / name; }
  // "setpriv ..." that runs the rest of a command line as user `kUser` in the helper's
  // group, or in no group at all.
  std::string as_member() const;
  std::string as_outsider() const;

  static constexpr uid_t kUser = 65534;
  std::filesystem::path folder;  // the copies
  std::filesystem::path data;    // a folder the user may write, for the programs' state
  gid_t group = 0;               // a group id no one on the machine has
};

// The build tree's wire helper.
std::filesystem::path built_wire_helper();

}  // namespace zv::test
