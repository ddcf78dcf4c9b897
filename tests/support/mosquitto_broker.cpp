/*
 * Runs a Mosquitto broker for tests. The constructor takes a free loopback port, writes a config
 * into the broker's own folder and starts it. start forks and execs the broker with that config,
 * then polls the port until it accepts a connection; stop sends SIGTERM and reaps the broker. pid_
 * at -1 means not running, so start and stop can be called again, and a restart reuses port_.
 */
#include "support/mosquitto_broker.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <stdexcept>
#include <thread>

#include "base/file_descriptor.h"

namespace zv::test {
namespace {

sockaddr_in loopback(int port) {
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<std::uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  return address;
}

}  // namespace

// The kernel's choice for a socket bound to port 0.
int free_tcp_port() {
  // Binding to port 0 makes the kernel choose a port, which getsockname then reads back.
  FileDescriptor fd(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
  sockaddr_in address = loopback(0);
  socklen_t length = sizeof address;
  if (fd.get() < 0 || ::bind(fd.get(), reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      ::getsockname(fd.get(), reinterpret_cast<sockaddr*>(&address), &length) != 0)
    throw std::runtime_error("no free port");
  return ntohs(address.sin_port);
}

namespace {

bool accepts(int port) {
  FileDescriptor fd(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
  const sockaddr_in address = loopback(port);
  // A successful connect means the broker is listening; the probe socket closes on return.
  return fd.get() >= 0 && ::connect(fd.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
}

}  // namespace

std::string MosquittoBroker::program() {
  // The first of these fixed locations that is executable is used; when none is, the result is an
  // empty string.
  for (const char* path : {"/usr/sbin/mosquitto", "/usr/bin/mosquitto", "/usr/local/sbin/mosquitto"})
    if (::access(path, X_OK) == 0) return path;
  return {};
}

MosquittoBroker::MosquittoBroker(const std::string& listenerLines) : port_(free_tcp_port()) {
  // per_listener_settings makes listenerLines apply to this listener alone. persistence false
  // keeps nothing across a stop, which is why retained messages are gone after a restart.
  std::ofstream config(folder() / "mosquitto.conf");
  config << "per_listener_settings true\n"
         << "persistence false\n"
         << "log_dest file " << (folder() / "broker.log").string() << "\n"
         << "log_type all\n"
         // Run as root, the broker would switch to its own user, who cannot read the test's files.
         << (::geteuid() == 0 ? "user root\n" : "")
         << "listener " << port_ << " 127.0.0.1\n"
         << listenerLines << "\n";
  // The file is closed before start, so the broker reads all of it.
  config.close();
  start();
}

MosquittoBroker::~MosquittoBroker() { stop(); }

void MosquittoBroker::start() {
  if (pid_ > 0) return;
  const std::string broker = program();
  const std::string config = (folder() / "mosquitto.conf").string();
  const std::string said = (folder() / "broker.out").string();  // made before fork: the child only execs
  pid_ = ::fork();
  if (pid_ < 0) throw std::runtime_error("cannot fork");
  if (pid_ == 0) {
    // What it says before its log file is open (a warning about running as root) goes there too.
    const int output = ::open(said.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (output >= 0) {
      ::dup2(output, STDOUT_FILENO);
      ::dup2(output, STDERR_FILENO);
    }
    ::execl(broker.c_str(), broker.c_str(), "-c", config.c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  // Waits up to 10 s, checking every 20 ms. A child that exits meanwhile is reaped with WNOHANG
  // and reported along with the log path.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!accepts(port_)) {
    int status = 0;
    if (::waitpid(pid_, &status, WNOHANG) == pid_) {
      pid_ = -1;
      throw std::runtime_error("mosquitto ended at once; see " + (folder() / "broker.log").string());
    }
    if (std::chrono::steady_clock::now() > deadline) throw std::runtime_error("mosquitto takes no connection");
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

void MosquittoBroker::stop() {
  // Nothing happens when the broker is not running, so the destructor after an explicit stop does
  // no harm.
  if (pid_ <= 0) return;
  ::kill(pid_, SIGTERM);
  int status = 0;
  ::waitpid(pid_, &status, 0);
  pid_ = -1;
}

}  // namespace zv::test
