#pragma once
// A real Mosquitto broker for a test, on 127.0.0.1 at a free port, with its config, log and
// files in a folder of its own. It can be stopped and started again on the same port.

#include <filesystem>
#include <string>

#include "support/temp_dir.h"

namespace zv::test {

// A TCP port on 127.0.0.1 that nobody listens on now.
int free_tcp_port();

class MosquittoBroker {
 public:
  // The broker program, or empty when Mosquitto is not installed (the test skips then).
  static std::string program();

  // Starts the broker; `listenerLines` go under its listener (TLS files, a password file).
  // Throws std::runtime_error when it does not take connections within 10 s.
  explicit MosquittoBroker(const std::string& listenerLines = "allow_anonymous true");
  ~MosquittoBroker();
  MosquittoBroker(const MosquittoBroker&) = delete;
  MosquittoBroker& operator=(const MosquittoBroker&) = delete;

  int port() const { return port_; }
  const std::filesystem::path& folder() const { return folder_.path(); }
  // Ends the broker (SIGTERM) and waits for it; its retained messages are gone with it.
  void stop();
  // Starts it again on the same port.
  void start();

 private:
  TempDir folder_;
  int port_ = 0;
  int pid_ = -1;
};

}  // namespace zv::test
