// zv350-wire: the only program of the package that holds CAP_NET_RAW. Its unprivileged
// client (the window or zv350ctl) starts it with one end of a SOCK_SEQPACKET socket pair
// at descriptor 3 and asks it, in the messages of wire/wire_protocol.h, to list, open and
// close interfaces and to send frames; it hands over the management frames that arrive.
// It sends and delivers only the two management EtherTypes, takes nothing from its
// environment, and ends when the client closes the socket or dies.

#include "privileges.h"
#include "wire/wire_protocol.h"
#include "wire_service.h"

int main(int argc, char**) {
  using namespace zv::helper;
  if (argc > 1) return kBadStart;  // it takes no arguments: nothing can steer it
  if (!shed_inheritance(zv::wire::kHelperSocketDescriptor)) return kBadStart;
  const Privileges privileges = drop_privileges();
  if (privileges == Privileges::Failed) return kBadStart;
  return WireService(zv::wire::kHelperSocketDescriptor, privileges == Privileges::NetRawPermitted).run();
}
