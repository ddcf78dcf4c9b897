#pragma once
// An MQTT client for tests that subscribes to a topic filter on a broker at 127.0.0.1 and
// keeps every message it receives, with its retain flag.

#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

struct mosquitto;
struct mosquitto_message;

namespace zv::test {

struct ReceivedMessage {
  std::string topic;
  std::string payload;
  bool retained = false;  // delivered because the broker kept it, not as it was published
};

class MqttSubscriber {
 public:
  // Connects and subscribes; throws std::runtime_error when that fails within 10 s.
  explicit MqttSubscriber(int port, const std::string& filter = "#");
  MqttSubscriber(int port, const std::vector<std::string>& filters);
  ~MqttSubscriber();
  MqttSubscriber(const MqttSubscriber&) = delete;
  MqttSubscriber& operator=(const MqttSubscriber&) = delete;

  std::vector<ReceivedMessage> messages() const;
  // The payload of the last message on `topic`.
  std::optional<std::string> last(const std::string& topic) const;
  // True once `holds` is true of the messages so far, false when it is not within `timeoutMs`.
  bool wait_until(const std::function<bool(const std::vector<ReceivedMessage>&)>& holds, int timeoutMs);
  // True once the last message on `topic` is `payload`, false when not within `timeoutMs`.
  bool wait_for(const std::string& topic, const std::string& payload, int timeoutMs);
  // Publishes at QoS 1, not retained.
  void publish(const std::string& topic, const std::string& payload);

 private:
  static void message_callback(mosquitto*, void* self, const mosquitto_message* message);
  static void subscribe_callback(mosquitto*, void* self, int, int, const int*);

  mosquitto* client_ = nullptr;
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<ReceivedMessage> messages_;
  int confirmed_ = 0;  // subscriptions the broker acknowledged
};

// The payload of the last of `messages` on `topic`.
std::optional<std::string> last_payload(const std::vector<ReceivedMessage>& messages, const std::string& topic);

// The messages the broker keeps under `filter`, as a new subscriber gets them: all of them,
// however slowly they come (throws std::runtime_error when they do not come within 30 s).
std::vector<ReceivedMessage> retained_messages(int port, const std::string& filter = "#");

}  // namespace zv::test
