/*
 * Makes a temporary folder holding copied programs and a copy of the built wire helper, set up
 * with root ownership, a fresh group, mode 0750 and optionally a raw-network capability. It also
 * builds setpriv prefixes that run a command as an unprivileged user either inside or outside that
 * group. The destructor removes the folder and everything in it, ignoring errors.
 */
#include "support/wire_helper_copies.h"

#include <grp.h>
#include <unistd.h>

#include <cstdlib>
#include <stdexcept>

#include "support/veth_network.h"

namespace zv::test {
namespace fs = std::filesystem;

namespace {

gid_t unused_group() {
  // Scans ids 64500 to 64999 and takes the first one the group database does not know; throws when
  // all of them are taken.
  for (gid_t gid = 64500; gid < 65000; ++gid)
    if (getgrgid(gid) == nullptr) return gid;
  throw std::runtime_error("no unused group id");
}

}  // namespace

fs::path built_wire_helper() { return fs::path(ZV_BINARY_DIR) / "app" / "zv350-wire" / "zv350-wire"; }

std::string WireHelperCopies::unavailable_reason() {
  if (geteuid() != 0) return "needs root to give the wire helper its group and capability";
  if (std::system("command -v setcap >/dev/null && command -v setpriv >/dev/null") != 0)
    return "needs setcap (libcap2-bin) and setpriv (util-linux)";
  return "";
}

WireHelperCopies::WireHelperCopies(const std::vector<std::string>& programs, Helper helper) {
  group = unused_group();
  // mkdtemp replaces the six X's in place, so afterwards pattern holds the new folder's name.
  char pattern[] = "/tmp/zv-wire-XXXXXX";
  if (mkdtemp(pattern) == nullptr) throw std::runtime_error("cannot make a folder for the copies");
  folder = pattern;
  data = folder / "data";
  fs::create_directories(data);
  // Mode 0755 lets the test user enter the folder and run the copies; data gets 0777 so the
  // programs can write state there.
  fs::permissions(folder, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                              fs::perms::others_read | fs::perms::others_exec);
  fs::permissions(data, fs::perms::all);
  for (const std::string& path : programs) fs::copy_file(path, folder / fs::path(path).filename());
  // With Missing only the programs are copied, so runs find no helper beside them.
  if (helper == Helper::Missing) return;
  const fs::path copy = folder / "zv350-wire";
  fs::copy_file(built_wire_helper(), copy);
  // The group first: a change of owner takes a file's capabilities away.
  if (chown(copy.c_str(), 0, group) != 0) throw std::runtime_error("cannot chown the helper");
  // Mode 0750 lets root and members of the group run the helper, and not outsiders.
  fs::permissions(copy, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec);
  // WithoutCapability stops here: the same file, owner and mode, with no capability.
  if (helper == Helper::Installed) run_or_throw("setcap cap_net_raw+ep " + copy.string());
}

WireHelperCopies::~WireHelperCopies() {
  std::error_code ignored;
  fs::remove_all(folder, ignored);
}

// kUser becomes both the real and effective uid and gid, with group as the only supplementary
// group; the trailing space lets the command follow directly.
std::string WireHelperCopies::as_member() const {
  return "setpriv --reuid=" + std::to_string(kUser) + " --regid=" + std::to_string(kUser) +
         " --groups=" + std::to_string(group) + " ";
}

std::string WireHelperCopies::as_outsider() const {
  return "setpriv --reuid=" + std::to_string(kUser) + " --regid=" + std::to_string(kUser) + " --clear-groups ";
}

}  // namespace zv::test
