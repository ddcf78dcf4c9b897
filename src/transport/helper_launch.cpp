/*
 * Starts the wire helper as a child process and works out why a start failed. launch_helper takes
 * the first candidate path that exists, makes a close-on-exec socket pair, and spawns the helper
 * with the other end moved onto wire::kHelperSocketDescriptor, standard input and output on
 * /dev/null, every higher descriptor closed, default signals and a process group of its own. Only
 * a refused exec (EACCES) calls helper_refusal_reason, which reads the group and password
 * databases to tell a non-member from a member whose session started before joining.
 */
#include "transport/helper_launch.h"

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "wire/wire_protocol.h"

namespace zv {
namespace {

bool is_present(const std::filesystem::path& path) {
  // The error_code overload makes a path that cannot be checked count as absent instead of
  // throwing.
  std::error_code error;
  return std::filesystem::exists(path, error);
}

// RAII for posix_spawn's two attribute objects.
struct SpawnSetup {
  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attributes;
  SpawnSetup() {
    posix_spawn_file_actions_init(&actions);
    posix_spawnattr_init(&attributes);
  }
  ~SpawnSetup() {
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
  }
  SpawnSetup(const SpawnSetup&) = delete;
  SpawnSetup& operator=(const SpawnSetup&) = delete;
};

bool in_process_groups(gid_t gid) {
  // The effective and real group are checked first, since the supplementary list need not contain
  // them.
  if (getegid() == gid || getgid() == gid) return true;
  // A first call with size zero only returns the count; a count of zero or an error means there
  // are no supplementary groups to search.
  const int count = getgroups(0, nullptr);
  if (count <= 0) return false;
  std::vector<gid_t> groups(static_cast<std::size_t>(count));
  const int got = getgroups(count, groups.data());
  for (int i = 0; i < got; ++i)
    if (groups[static_cast<std::size_t>(i)] == gid) return true;
  return false;
}

}  // namespace

OpenFailure helper_refusal_reason() {
  std::vector<char> buffer(16384);
  group entry{};
  group* found = nullptr;
  if (getgrnam_r(kWireGroup, &entry, buffer.data(), buffer.size(), &found) != 0 || found == nullptr)
    return OpenFailure::HelperNotInGroup;
  const gid_t gid = found->gr_gid;
  // Already in the group, so the refusal has some other cause.
  if (in_process_groups(gid)) return OpenFailure::HelperFailed;
  // A member by the group file whose session started before joining.
  std::vector<char> userBuffer(16384);
  passwd user{};
  passwd* me = nullptr;
  if (getpwuid_r(getuid(), &user, userBuffer.data(), userBuffer.size(), &me) == 0 && me != nullptr) {
    // The primary group in the password entry makes the user a member even when gr_mem does not
    // list them.
    if (me->pw_gid == gid) return OpenFailure::HelperNeedsNewLogin;
    for (char** member = found->gr_mem; member != nullptr && *member != nullptr; ++member)
      if (std::strcmp(*member, me->pw_name) == 0) return OpenFailure::HelperNeedsNewLogin;
  }
  return OpenFailure::HelperNotInGroup;
}

LaunchOutcome launch_helper(std::span<const std::filesystem::path> candidates, HelperChild& child) {
  LaunchOutcome outcome;
  for (const std::filesystem::path& candidate : candidates) {
    if (!is_present(candidate)) continue;
    outcome.helper = candidate;
    break;
  }
  if (outcome.helper.empty()) {
    outcome.failure = OpenFailure::HelperMissing;
    // With no candidate present, the last one is reported as where the helper was expected.
    if (!candidates.empty()) outcome.helper = candidates.back();
    return outcome;
  }

  int ends[2];
  if (socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, ends) != 0) {
    outcome.failure = OpenFailure::HelperFailed;
    outcome.detail = std::strerror(errno);
    return outcome;
  }
  FileDescriptor ours(ends[0]);
  FileDescriptor theirs(ends[1]);
  if (theirs.get() == wire::kHelperSocketDescriptor) {
    // dup2 onto itself would leave close-on-exec set.
    theirs = FileDescriptor(fcntl(theirs.get(), F_DUPFD_CLOEXEC, 10));
  }

  SpawnSetup setup;
  posix_spawn_file_actions_addopen(&setup.actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&setup.actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_adddup2(&setup.actions, theirs.get(), wire::kHelperSocketDescriptor);
  // Only descriptors above the helper's socket are closed; standard error stays inherited.
  posix_spawn_file_actions_addclosefrom_np(&setup.actions, wire::kHelperSocketDescriptor + 1);
  sigset_t none, all;
  sigemptyset(&none);
  sigfillset(&all);
  posix_spawnattr_setsigmask(&setup.attributes, &none);
  posix_spawnattr_setsigdefault(&setup.attributes, &all);
  // Process group 0 puts the child in a new group led by itself.
  posix_spawnattr_setpgroup(&setup.attributes, 0);
  posix_spawnattr_setflags(&setup.attributes,
                           POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETPGROUP);
  const std::string path = outcome.helper.string();
  char name[] = "zv350-wire";
  char* argv[] = {name, nullptr};
  char* envp[] = {nullptr};
  pid_t pid = -1;
  const int error = posix_spawn(&pid, path.c_str(), &setup.actions, &setup.attributes, argv, envp);
  if (error != 0) {
    // posix_spawn returns its error instead of setting errno, so the detail comes from that value.
    outcome.failure = error == EACCES ? helper_refusal_reason() : OpenFailure::HelperFailed;
    outcome.detail = std::strerror(error);
    return outcome;
  }
  // Our end is handed over only on success; on every earlier return `child` is left as it was.
  child.socket = std::move(ours);
  child.pid = pid;
  return outcome;
}

}  // namespace zv
