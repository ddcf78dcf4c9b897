#pragma once
// What monitor feeds after every scan cycle for other programs: an MQTT broker (Home
// Assistant discovery and plain state topics) and a Prometheus textfile, either or both.
// The adapters a run has shown stay in both, marked gone, after they left.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "publish/adapter_roster.h"
#include "publish/adapter_view.h"
#include "publish/mqtt_connection.h"
#include "publish/mqtt_cycle_messages.h"
#include "publish/mqtt_topics.h"

namespace zv {

struct CycleOutputSettings {
  std::optional<MqttSettings> mqtt;  // none: no broker (statusTopic is set from `topics`)
  MqttTopics topics;
  std::filesystem::path prometheusFile;  // empty: no textfile
};

class CycleOutputs {
 public:
  // Tells what happened to an output, once per change (the broker's connection, a textfile
  // that cannot be written); may be called on the MQTT connection's thread.
  using Tell = std::function<void(const std::string&)>;

  // Starts connecting to the broker in the background. Throws std::runtime_error when
  // the MQTT client cannot be made (see MqttConnection).
  CycleOutputs(CycleOutputSettings settings, Tell tell);

  // Publishes the cycle to every output: the broker gets what changed and every state
  // (whether it is reachable or not: what it misses it gets after reconnecting); the
  // textfile is replaced whole.
  void publish(CycleView cycle);
  // Says goodbye to the broker (offline) and disconnects.
  void close();

  std::uint64_t cycles() const { return cycles_; }
  // Messages handed to the broker's connection by the last publish.
  std::size_t last_message_count() const { return lastMessages_; }
  const MqttConnection* connection() const { return connection_.get(); }

 private:
  void write_textfile(const CycleView& cycle);

  const std::filesystem::path prometheusFile_;
  const Tell tell_;
  AdapterRoster roster_;
  MqttCycleMessages messages_;
  std::unique_ptr<MqttConnection> connection_;
  std::uint64_t cycles_ = 0;
  std::size_t lastMessages_ = 0;
  std::string toldTextfile_;
};

}  // namespace zv
