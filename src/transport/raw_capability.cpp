/*
 * Asks the kernel with capget for this process's capability sets and reports whether CAP_NET_RAW,
 * a bit of the first word, is effective.
 */
#include "transport/raw_capability.h"

#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace zv {

bool can_capture_directly() {
  __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
  __user_cap_data_struct data[2] = {};
  if (syscall(SYS_capget, &header, data) != 0) return false;
  static_assert(CAP_NET_RAW < 32);
  return (data[0].effective & (1u << CAP_NET_RAW)) != 0;
}

}  // namespace zv
