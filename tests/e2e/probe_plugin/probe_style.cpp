// A style plugin as a user could make the window load with QT_PLUGIN_PATH and
// QT_STYLE_OVERRIDE: it tries what an attacker's would, to open a packet socket for every
// frame of every interface, and writes what came of it (and its process's effective
// capabilities) into the file ZV_PROBE_REPORT names.

#include <QStyleFactory>
#include <QStylePlugin>

#include <arpa/inet.h>
#include <linux/if_ether.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <string>

namespace {

void probe() {
  const char* report = std::getenv("ZV_PROBE_REPORT");
  if (report == nullptr) return;
  std::ofstream out(report, std::ios::trunc);
  const int fd = ::socket(AF_PACKET, SOCK_RAW, htons(ETH_P_ALL));
  if (fd >= 0) {
    out << "packet-socket: opened\n";
    ::close(fd);
  } else {
    out << "packet-socket: errno " << errno << "\n";
  }
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind("CapEff:", 0) == 0) out << line << "\n";
}

}  // namespace

class ProbeStylePlugin : public QStylePlugin {
  Q_OBJECT
  Q_PLUGIN_METADATA(IID QStyleFactoryInterface_iid FILE "probe_style.json")

 public:
  QStyle* create(const QString& key) override {
    if (key.compare("zvprobe", Qt::CaseInsensitive) != 0) return nullptr;
    probe();
    return QStyleFactory::create("Fusion");
  }
};

#include "probe_style.moc"
