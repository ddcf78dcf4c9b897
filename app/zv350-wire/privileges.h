#pragma once
// How the helper sheds what it was started with: descriptors, environment, signals and
// every capability but CAP_NET_RAW, which it keeps in its permitted set only and raises
// just around the creation of a packet socket.

namespace zv::helper {

// Closes every inherited descriptor but 0..2 and the client's socket, points missing
// standard descriptors at /dev/null, empties the environment, moves to "/", resets signal
// dispositions and mask (ignoring the terminal's and SIGPIPE), and ends the process when
// its parent dies. false when the client's socket is not the expected SOCK_SEQPACKET.
bool shed_inheritance(int clientSocket);

enum class Privileges { NetRawPermitted, NoNetRaw, Failed };

// Sets no_new_privs and makes the process non-dumpable, drops every capability from the
// bounding set (when it may), the ambient, inheritable and effective sets, and every one
// but CAP_NET_RAW from the permitted set. Failed when a step failed: the helper must end.
Privileges drop_privileges();

// CAP_NET_RAW in the effective set for the object's life (when permitted at all).
class NetRawRaised {
 public:
  NetRawRaised();
  ~NetRawRaised();
  NetRawRaised(const NetRawRaised&) = delete;
  NetRawRaised& operator=(const NetRawRaised&) = delete;
};

}  // namespace zv::helper
