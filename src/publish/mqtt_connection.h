#pragma once
// A connection to an MQTT broker through libmosquitto that looks after itself on a thread
// of its own: it connects in the background, says "online" on a status topic once
// connected (with "offline" as its last will, and again on close), and when the broker is
// away or goes away it tries again after growing, bounded pauses. What was published is
// kept per topic (the newest message) and sent again after each reconnect, because a
// restarted broker may have lost its retained messages. Publishing never blocks on the
// network.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <unordered_map>

#include "publish/mqtt_url.h"

struct mosquitto;

namespace zv {

struct MqttSettings {
  MqttUrl url;
  std::optional<std::string> password;  // sent with url.user
  std::string caFile;                   // mqtts: the CA certificates; empty: the system's
  std::string clientId;
  std::string statusTopic;              // "online" / "offline", retained
  int keepaliveSeconds = 60;
  std::chrono::milliseconds firstPause{1000};
  std::chrono::milliseconds longestPause{60000};
};

class MqttConnection {
 public:
  // Tells what happened to the connection, once per change of state ("connected to ...",
  // "cannot connect to ...: reason", "lost the connection ..."); called on the
  // connection's own thread.
  using Tell = std::function<void(const std::string&)>;

  // Sets the client up and starts connecting in the background. Throws
  // std::runtime_error, saying why, when the client cannot be made (a CA file that cannot
  // be read, an id or topic the library refuses).
  MqttConnection(MqttSettings settings, Tell tell);
  ~MqttConnection();
  MqttConnection(const MqttConnection&) = delete;
  MqttConnection& operator=(const MqttConnection&) = delete;

  // Queues `payload` on `topic`, retained, when connected, and keeps it to be sent again
  // after a reconnect (replacing what the topic had). Never blocks on the network.
  void publish_retained(const std::string& topic, const std::string& payload);
  // Stops keeping the topic's message (it is not sent again after a reconnect).
  void forget(const std::string& topic);

  // Says "offline" on the status topic and disconnects cleanly, waiting at most
  // `wait` for that to leave; then stops the thread. Done by the destructor too.
  void close(std::chrono::milliseconds wait = std::chrono::milliseconds(3000));

  bool connected() const;
  // Connections made so far.
  std::uint64_t connections() const;

 private:
  struct Client;  // the libmosquitto handle and the library's lifetime

  void run(std::stop_token stop);
  bool pause(std::stop_token& stop, std::chrono::milliseconds length);
  void on_connect(int result);
  void on_disconnect();
  void on_log(int level, const char* text);
  // What was told last: a state is told when it differs from that, whatever its reason,
  // so that a broker that stays away is told once however often it is tried.
  enum class Told { Nothing, Connected, Lost, CannotConnect };
  void tell_once(Told what, const std::string& text);
  static void connect_callback(mosquitto*, void* self, int result);
  static void disconnect_callback(mosquitto*, void* self, int result);
  static void log_callback(mosquitto*, void* self, int level, const char* text);

  const MqttSettings settings_;
  const Tell tell_;
  std::unique_ptr<Client> client_;

  mutable std::mutex mutex_;  // guards everything below
  std::condition_variable_any wake_;
  std::unordered_map<std::string, std::string> kept_;
  bool connected_ = false;
  bool closing_ = false;
  bool finished_ = false;  // the thread has left its loop
  std::uint64_t connections_ = 0;
  std::string refusal_;    // why the broker refused the last attempt
  std::string lastError_;  // the library's last error line during an attempt
  Told told_ = Told::Nothing;

  std::jthread thread_;  // last: it starts after everything it uses is made
};

}  // namespace zv
