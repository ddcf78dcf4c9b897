/*
 * Prepares the helper before it serves anyone. shed_inheritance resets signals, ties the process's
 * life to its parent, empties the environment and descriptors, and checks the client's socket.
 * drop_privileges then narrows the capabilities to CAP_NET_RAW in the permitted set only, and
 * records in gNetRawPermitted whether that capability survived. NetRawRaised reads that flag to
 * move CAP_NET_RAW into the effective set for its own scope and back out again, so drop_privileges
 * has to run before any NetRawRaised is made.
 */
#include "privileges.h"

#include <fcntl.h>
#include <linux/capability.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <initializer_list>

namespace zv::helper {
namespace {

// Recorded once at start; the signal handler and the check after arming compare getppid() against
// it.
pid_t gParent = 0;
bool gNetRawPermitted = false;

// The kernel sends it when the thread that started us ends; the process may live on.
void on_parent_death(int) {
  // Only async-signal-safe calls here; a SIGUSR2 from any other sender, while the parent lives,
  // leaves the process running.
  if (getppid() != gParent) _exit(0);
}

struct CapabilitySets {
  std::uint64_t effective = 0, permitted = 0, inheritable = 0;
};

constexpr std::uint64_t bit(int capability) { return std::uint64_t{1} << capability; }

bool get_capabilities(CapabilitySets& sets) {
  __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
  __user_cap_data_struct data[2] = {};
  if (syscall(SYS_capget, &header, data) != 0) return false;
  // Version 3 splits each 64-bit set into two 32-bit words: for example, data[0].permitted 0x2000
  // with data[1].permitted 0 joins to 0x2000, which is bit 13, CAP_NET_RAW.
  auto join = [](std::uint32_t low, std::uint32_t high) { return std::uint64_t{high} << 32 | low; };
  sets.effective = join(data[0].effective, data[1].effective);
  sets.permitted = join(data[0].permitted, data[1].permitted);
  sets.inheritable = join(data[0].inheritable, data[1].inheritable);
  return true;
}

bool set_capabilities(const CapabilitySets& sets) {
  __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
  __user_cap_data_struct data[2] = {};
  for (int i = 0; i < 2; ++i) {
    // Word i takes bits 32*i to 32*i+31, and the cast keeps only those low 32 bits.
    data[i].effective = static_cast<std::uint32_t>(sets.effective >> (32 * i));
    data[i].permitted = static_cast<std::uint32_t>(sets.permitted >> (32 * i));
    data[i].inheritable = static_cast<std::uint32_t>(sets.inheritable >> (32 * i));
  }
  return syscall(SYS_capset, &header, data) == 0;
}

void close_inherited(int keep) {
  // Everything above `keep` at once; below it, what is not a standard descriptor.
  if (syscall(SYS_close_range, keep + 1, ~0U, 0) != 0) {
    // This runs only when close_range is unavailable; without a usable limit, descriptors up to
    // 1024 are closed.
    const long limit = sysconf(_SC_OPEN_MAX);
    for (long fd = keep + 1; fd < (limit > 0 ? limit : 1024); ++fd) close(static_cast<int>(fd));
  }
  for (int fd = 3; fd < keep; ++fd) close(fd);
  for (int fd = 0; fd < 3; ++fd) {
    // F_GETFD fails only for a closed descriptor, and open returns the lowest free number, so it
    // usually lands on fd itself and needs no dup2.
    if (fcntl(fd, F_GETFD) != -1) continue;
    const int null = open("/dev/null", O_RDWR);
    if (null >= 0 && null != fd) {
      dup2(null, fd);
      close(null);
    }
  }
}

bool is_seqpacket_socket(int fd) {
  int domain = 0, type = 0;
  socklen_t length = sizeof domain;
  if (getsockopt(fd, SOL_SOCKET, SO_DOMAIN, &domain, &length) != 0 || domain != AF_UNIX) return false;
  length = sizeof type;
  return getsockopt(fd, SOL_SOCKET, SO_TYPE, &type, &length) == 0 && type == SOCK_SEQPACKET;
}

}  // namespace

bool shed_inheritance(int clientSocket) {
  gParent = getppid();
  struct sigaction action{};
  sigemptyset(&action.sa_mask);
  action.sa_handler = SIG_DFL;
  // Signals that cannot be changed, such as SIGKILL, make sigaction fail, which does no harm here.
  for (int s = 1; s < NSIG; ++s) sigaction(s, &action, nullptr);
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
  // The client decides when we end (it closes the socket or dies): a Ctrl-C meant for it
  // must not cut off the frames it still has to send.
  action.sa_handler = SIG_IGN;
  for (int s : {SIGINT, SIGQUIT, SIGHUP, SIGPIPE, SIGTSTP, SIGTTIN, SIGTTOU}) sigaction(s, &action, nullptr);
  action.sa_handler = on_parent_death;
  sigaction(SIGUSR2, &action, nullptr);
  prctl(PR_SET_PDEATHSIG, SIGUSR2);
  // PR_SET_PDEATHSIG fires only for a death after it is set, so a parent already gone is caught
  // here.
  if (getppid() != gParent) _exit(0);

  clearenv();
  if (chdir("/") != 0) return false;
  close_inherited(clientSocket);
  // This check comes after the closing, which spares clientSocket, and it also fails for a
  // descriptor that is not a socket.
  return is_seqpacket_socket(clientSocket);
}

Privileges drop_privileges() {
  constexpr Privileges kFailed = Privileges::Failed;
  if (prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0 || prctl(PR_SET_DUMPABLE, 0, 0, 0, 0) != 0) return kFailed;
  CapabilitySets sets;
  if (!get_capabilities(sets)) return kFailed;
  // The bounding set can shrink only while CAP_SETPCAP is effective (started by root).
  if ((sets.effective & bit(CAP_SETPCAP)) != 0) {
    // EINVAL marks a number beyond the kernel's last capability and is passed over.
    for (int c = 0; c <= 63; ++c)
      if (c != CAP_NET_RAW && prctl(PR_CAPBSET_DROP, c, 0, 0, 0) != 0 && errno != EINVAL) return kFailed;
  }
  // EINVAL comes from a kernel without ambient capabilities.
  if (prctl(PR_CAP_AMBIENT, PR_CAP_AMBIENT_CLEAR_ALL, 0, 0, 0) != 0 && errno != EINVAL) return kFailed;
  // When CAP_NET_RAW was not permitted, every set becomes empty.
  const CapabilitySets kept{0, sets.permitted & bit(CAP_NET_RAW), 0};
  if (!set_capabilities(kept)) return kFailed;
  CapabilitySets now;
  // The sets are read back so that a capset that silently kept more counts as a failure.
  if (!get_capabilities(now) || now.effective != 0 || (now.permitted & ~bit(CAP_NET_RAW)) != 0 || now.inheritable != 0)
    return kFailed;
  gNetRawPermitted = (now.permitted & bit(CAP_NET_RAW)) != 0;
  return gNetRawPermitted ? Privileges::NetRawPermitted : Privileges::NoNetRaw;
}

NetRawRaised::NetRawRaised() {
  // The effective set must stay a subset of the permitted one, so the permitted bit is kept in
  // both calls.
  if (gNetRawPermitted) set_capabilities({bit(CAP_NET_RAW), bit(CAP_NET_RAW), 0});
}

NetRawRaised::~NetRawRaised() {
  if (gNetRawPermitted) set_capabilities({0, bit(CAP_NET_RAW), 0});
}

}  // namespace zv::helper
