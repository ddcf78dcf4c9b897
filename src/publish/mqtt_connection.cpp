/*
 * Wraps a libmosquitto client in a background thread that connects, reconnects with growing pauses
 * and republishes kept retained messages. The constructor configures the client and starts the
 * thread last. publish_retained and forget update the kept map under the mutex from any thread.
 * The library's callbacks, run on the loop thread, mark the connection state, record refusals and
 * errors, and resend everything kept on each connect. close sets closing_, waits for the loop to
 * say offline and finish, then stops and joins the thread.
 */
#include "publish/mqtt_connection.h"

#include <mosquitto.h>
#include <pthread.h>
#include <signal.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

#include "publish/mqtt_topics.h"
#include "publish/reconnect_backoff.h"

namespace zv {
namespace {

// Messages go at most once: what a dropped connection lost is sent again, newest first
// and only that, after the reconnect. The last will is kept by the broker: at least once.
constexpr int kQos = 0;
constexpr int kWillQos = 1;

int length_of(const char* text) { return static_cast<int>(std::strlen(text)); }

// The library's texts end with a full stop; ours go inside a sentence.
std::string without_full_stop(std::string text) {
  while (!text.empty() && (text.back() == '.' || text.back() == '\n')) text.pop_back();
  return text;
}

std::string library_error(int result, int savedErrno) {
  // MOSQ_ERR_ERRNO means the cause is in errno, so callers pass errno saved right after the
  // failing call.
  return without_full_stop(result == MOSQ_ERR_ERRNO ? std::strerror(savedErrno) : mosquitto_strerror(result));
}

void check(int result, const std::string& what) {
  if (result != MOSQ_ERR_SUCCESS)
    throw std::runtime_error(what + ": " + library_error(result, errno));
}

}  // namespace

struct MqttConnection::Client {
  // Each client pairs library init with cleanup, so the library stays initialised while the handle
  // lives; the handle is destroyed before cleanup.
  Client() { mosquitto_lib_init(); }
  ~Client() {
    if (handle != nullptr) mosquitto_destroy(handle);
    mosquitto_lib_cleanup();
  }
  Client(const Client&) = delete;
  Client& operator=(const Client&) = delete;
  mosquitto* handle = nullptr;
};

MqttConnection::MqttConnection(MqttSettings settings, Tell tell)
    : settings_(std::move(settings)), tell_(std::move(tell)), client_(std::make_unique<Client>()) {
  // this is passed as the user data that the static callbacks cast back.
  mosquitto* m = client_->handle = mosquitto_new(settings_.clientId.c_str(), true, this);
  if (m == nullptr) throw std::runtime_error(std::string("cannot make an MQTT client: ") + std::strerror(errno));
  // Tells the library the client is used from more than one thread: callers publish while run
  // drives the loop.
  check(mosquitto_threaded_set(m, true), "MQTT client");
  check(mosquitto_int_option(m, MOSQ_OPT_PROTOCOL_VERSION, MQTT_PROTOCOL_V311), "MQTT protocol version");
  mosquitto_connect_callback_set(m, &MqttConnection::connect_callback);
  mosquitto_disconnect_callback_set(m, &MqttConnection::disconnect_callback);
  mosquitto_log_callback_set(m, &MqttConnection::log_callback);
  // Set before connecting so that the broker publishes offline, retained, if the connection drops
  // without a goodbye.
  check(mosquitto_will_set(m, settings_.statusTopic.c_str(), length_of(kOffline), kOffline, kWillQos, true),
        "MQTT last will on " + settings_.statusTopic);
  if (!settings_.url.user.empty())
    check(mosquitto_username_pw_set(m, settings_.url.user.c_str(),
                                    settings_.password ? settings_.password->c_str() : nullptr),
          "MQTT user name");
  if (settings_.url.tls) {
    if (settings_.caFile.empty())
      check(mosquitto_int_option(m, MOSQ_OPT_TLS_USE_OS_CERTS, 1), "the system's CA certificates");
    else
      check(mosquitto_tls_set(m, settings_.caFile.c_str(), nullptr, nullptr, nullptr, nullptr),
            "the CA certificates in " + settings_.caFile);
  }
  thread_ = std::jthread([this](std::stop_token stop) { run(stop); });
}

MqttConnection::~MqttConnection() { close(); }

void MqttConnection::publish_retained(const std::string& topic, const std::string& payload) {
  const std::lock_guard lock(mutex_);
  kept_[topic] = payload;
  // While disconnected or closing, the payload is only kept; on_connect sends it later.
  if (connected_ && !closing_)
    mosquitto_publish(client_->handle, nullptr, topic.c_str(), static_cast<int>(payload.size()), payload.data(), kQos,
                      true);
}

void MqttConnection::forget(const std::string& topic) {
  const std::lock_guard lock(mutex_);
  kept_.erase(topic);
}

bool MqttConnection::connected() const {
  const std::lock_guard lock(mutex_);
  return connected_;
}

std::uint64_t MqttConnection::connections() const {
  const std::lock_guard lock(mutex_);
  return connections_;
}

void MqttConnection::close(std::chrono::milliseconds wait) {
  // A second call, such as the destructor's after an explicit close, returns at once because the
  // thread is no longer joinable.
  if (!thread_.joinable()) return;
  {
    std::unique_lock lock(mutex_);
    closing_ = true;
    wake_.notify_all();
    // Waits up to `wait` for run to send offline, disconnect and leave its loop; afterwards the
    // stop request ends the thread regardless.
    wake_.wait_for(lock, wait, [this] { return finished_; });
  }
  thread_.request_stop();
  thread_.join();
}

void MqttConnection::run(std::stop_token stop) {
  // Ctrl-C and SIGTERM are the main thread's to take: it stops monitor cleanly.
  sigset_t mask;
  sigemptyset(&mask);
  for (const int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) sigaddset(&mask, signal);
  pthread_sigmask(SIG_BLOCK, &mask, nullptr);
  mosquitto* m = client_->handle;
  ReconnectBackoff backoff(settings_.firstPause, settings_.longestPause);
  const std::string where = mqtt_url_text(settings_.url);
  bool addressKept = false;  // the library holds host and port for reconnecting
  while (!stop.stop_requested()) {
    std::uint64_t before = 0;
    {
      const std::lock_guard lock(mutex_);
      if (closing_) break;
      refusal_.clear();
      lastError_.clear();
      // Saving the connection count before the attempt lets the end of the attempt tell a lost
      // connection (the count rose) from a failed one.
      before = connections_;
    }
    int result = addressKept ? mosquitto_reconnect_async(m)
                             : mosquitto_connect_async(m, settings_.url.host.c_str(), settings_.url.port,
                                                       settings_.keepaliveSeconds);
    int savedErrno = errno;
    // MOSQ_ERR_INVAL means the address was refused outright; any other result leaves host and port
    // with the library, so later attempts use reconnect.
    if (result != MOSQ_ERR_INVAL) addressKept = true;
    bool goodbyeSent = false;
    while (result == MOSQ_ERR_SUCCESS && !stop.stop_requested()) {
      {
        const std::lock_guard lock(mutex_);
        // The goodbye is sent once, from the loop thread under the mutex; the loop keeps running
        // so that the offline message and the disconnect are written out.
        if (closing_ && !goodbyeSent) {
          if (!connected_) break;  // still connecting: nothing to say goodbye to
          mosquitto_publish(m, nullptr, settings_.statusTopic.c_str(), length_of(kOffline), kOffline, kQos,
                            true);
          mosquitto_disconnect(m);
          goodbyeSent = true;
        }
      }
      // Waits at most 100 ms for network activity, so closing_ and the stop request are checked
      // about ten times a second.
      result = mosquitto_loop(m, 100, 1);
      savedErrno = errno;
    }
    std::string reason;
    bool lost = false;
    {
      const std::lock_guard lock(mutex_);
      connected_ = false;
      if (closing_) break;
      lost = connections_ != before;
      // A broker refusal is preferred as the reason, then the library's logged error, then the
      // result code.
      reason = !refusal_.empty() ? refusal_ : !lastError_.empty() ? lastError_ : library_error(result, savedErrno);
    }
    if (stop.stop_requested()) break;
    if (lost) {
      // After a lost connection the backoff restarts from the first pause; repeated failures to
      // connect keep growing it.
      backoff.reset();
      tell_once(Told::Lost, "lost the connection to " + where + " (" + reason + "); connecting again");
    } else {
      tell_once(Told::CannotConnect, "cannot connect to " + where + ": " + reason + "; trying again, at most every " +
                                         std::to_string(settings_.longestPause.count() / 1000) + " s");
    }
    if (!pause(stop, backoff.next())) break;
  }
  const std::lock_guard lock(mutex_);
  connected_ = false;
  // finished_ wakes close, which waits for it before requesting the stop.
  finished_ = true;
  wake_.notify_all();
}

bool MqttConnection::pause(std::stop_token& stop, std::chrono::milliseconds length) {
  std::unique_lock lock(mutex_);
  // Wakes early on close or a stop request; either makes the caller leave its loop.
  wake_.wait_for(lock, stop, length, [this] { return closing_; });
  return !closing_ && !stop.stop_requested();
}

void MqttConnection::on_connect(int result) {
  {
    const std::lock_guard lock(mutex_);
    if (result != 0) {
      // A refusal leaves connected_ false and becomes the reason reported when the attempt ends.
      refusal_ = "refused: " + without_full_stop(mosquitto_connack_string(result));
      return;
    }
    connected_ = true;
    ++connections_;
    mosquitto* m = client_->handle;
    // Runs on the loop thread; holding the mutex keeps kept_ from changing while it is resent.
    mosquitto_publish(m, nullptr, settings_.statusTopic.c_str(), length_of(kOnline), kOnline, kQos, true);
    for (const auto& [topic, payload] : kept_)
      mosquitto_publish(m, nullptr, topic.c_str(), static_cast<int>(payload.size()), payload.data(), kQos, true);
  }
  tell_once(Told::Connected, "connected to " + mqtt_url_text(settings_.url));
}

void MqttConnection::on_disconnect() {
  const std::lock_guard lock(mutex_);
  connected_ = false;
}

void MqttConnection::on_log(int level, const char* text) {
  if ((level & (MOSQ_LOG_ERR | MOSQ_LOG_WARNING)) == 0 || text == nullptr) return;
  const std::lock_guard lock(mutex_);
  lastError_ = without_full_stop(text);
}

void MqttConnection::tell_once(Told what, const std::string& text) {
  {
    const std::lock_guard lock(mutex_);
    // A repeated state is dropped whatever its text, so a changed reason alone is not told again.
    if (what == told_) return;
    told_ = what;
  }
  if (tell_) tell_(text);
}

void MqttConnection::connect_callback(mosquitto*, void* self, int result) {
  static_cast<MqttConnection*>(self)->on_connect(result);
}

void MqttConnection::disconnect_callback(mosquitto*, void* self, int) {
  static_cast<MqttConnection*>(self)->on_disconnect();
}

void MqttConnection::log_callback(mosquitto*, void* self, int level, const char* text) {
  static_cast<MqttConnection*>(self)->on_log(level, text);
}

}  // namespace zv
