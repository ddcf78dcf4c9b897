/*
 * Wraps a libmosquitto client whose network thread, started by mosquitto_loop_start, runs
 * message_callback and subscribe_callback. These append to messages_ and count confirmed_ under
 * mutex_, then notify changed_. The constructor connects, subscribes each filter at QoS 1, starts
 * the thread and waits until every subscription is confirmed. wait_until and wait_for block on
 * changed_ until a condition on the collected messages holds. retained_messages publishes to a
 * marker topic to know when the broker has sent everything it keeps.
 */
#include "support/mqtt_subscriber.h"

#include <mosquitto.h>

#include <algorithm>
#include <chrono>
#include <stdexcept>

namespace zv::test {

MqttSubscriber::MqttSubscriber(int port, const std::string& filter)
    : MqttSubscriber(port, std::vector<std::string>{filter}) {}

MqttSubscriber::MqttSubscriber(int port, const std::vector<std::string>& filters) {
  mosquitto_lib_init();
  // this is passed as the user data, which is how the static callbacks reach this object.
  client_ = mosquitto_new(nullptr, true, this);
  if (client_ == nullptr) throw std::runtime_error("mosquitto_new");
  mosquitto_message_callback_set(client_, &MqttSubscriber::message_callback);
  mosquitto_subscribe_callback_set(client_, &MqttSubscriber::subscribe_callback);
  // all_of stops at the first failing subscribe, and nothing is subscribed when connect fails.
  const bool subscribing =
      mosquitto_connect(client_, "127.0.0.1", port, 60) == MOSQ_ERR_SUCCESS &&
      std::all_of(filters.begin(), filters.end(), [this](const std::string& filter) {
        return mosquitto_subscribe(client_, nullptr, filter.c_str(), 1) == MOSQ_ERR_SUCCESS;
      });
  // The client is destroyed before the throw, because a constructor that throws never runs the
  // destructor.
  if (!subscribing || mosquitto_loop_start(client_) != MOSQ_ERR_SUCCESS) {
    mosquitto_destroy(client_);
    throw std::runtime_error("cannot subscribe at port " + std::to_string(port));
  }
  // Each acknowledgement raises confirmed_ by one, so all are in once it equals the number of
  // filters.
  const auto allConfirmed = [&] { return confirmed_ == static_cast<int>(filters.size()); };
  std::unique_lock lock(mutex_);
  // On timeout the lock is released first, since the network thread's callbacks take mutex_ and
  // loop_stop waits for that thread to end.
  if (!changed_.wait_for(lock, std::chrono::seconds(10), allConfirmed)) {
    lock.unlock();
    mosquitto_disconnect(client_);
    mosquitto_loop_stop(client_, false);
    mosquitto_destroy(client_);
    throw std::runtime_error("the subscription was not confirmed");
  }
}

MqttSubscriber::~MqttSubscriber() {
  // Disconnecting before loop_stop with force false lets the network thread end by itself.
  // lib_cleanup pairs with the lib_init in the constructor.
  mosquitto_disconnect(client_);
  mosquitto_loop_stop(client_, false);
  mosquitto_destroy(client_);
  mosquitto_lib_cleanup();
}

std::vector<ReceivedMessage> MqttSubscriber::messages() const {
  const std::lock_guard lock(mutex_);
  // Returns a copy, so the caller can read it while callbacks keep appending.
  return messages_;
}

std::optional<std::string> last_payload(const std::vector<ReceivedMessage>& messages, const std::string& topic) {
  // The search runs from the back, so the newest message on the topic wins; no match gives
  // nullopt.
  const auto at = std::find_if(messages.rbegin(), messages.rend(),
                               [&](const ReceivedMessage& m) { return m.topic == topic; });
  if (at == messages.rend()) return std::nullopt;
  return at->payload;
}

std::optional<std::string> MqttSubscriber::last(const std::string& topic) const {
  const std::lock_guard lock(mutex_);
  return last_payload(messages_, topic);
}

void MqttSubscriber::publish(const std::string& topic, const std::string& payload) {
  // Uses QoS 1 and retain false. Success means the message was queued for the network thread.
  if (mosquitto_publish(client_, nullptr, topic.c_str(), static_cast<int>(payload.size()), payload.data(), 1, false) !=
      MOSQ_ERR_SUCCESS)
    throw std::runtime_error("cannot publish on " + topic);
}

bool MqttSubscriber::wait_for(const std::string& topic, const std::string& payload, int timeoutMs) {
  // Comparing the optional with a string is false while no message on the topic has arrived.
  return wait_until([&](const std::vector<ReceivedMessage>& all) { return last_payload(all, topic) == payload; },
                    timeoutMs);
}

bool MqttSubscriber::wait_until(const std::function<bool(const std::vector<ReceivedMessage>&)>& holds,
                                int timeoutMs) {
  std::unique_lock lock(mutex_);
  // The predicate runs under mutex_ on every wake-up, so holds must not take the lock itself.
  return changed_.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return holds(messages_); });
}

void MqttSubscriber::message_callback(mosquitto*, void* self, const mosquitto_message* message) {
  auto* subscriber = static_cast<MqttSubscriber*>(self);
  // The payload is copied by its length, so binary bytes and embedded zeros are kept.
  ReceivedMessage received{message->topic,
                           std::string(static_cast<const char*>(message->payload),
                                       static_cast<std::size_t>(message->payloadlen)),
                           message->retain};
  {
    const std::lock_guard lock(subscriber->mutex_);
    subscriber->messages_.push_back(std::move(received));
  }
  // Notifying after the lock is released means a woken waiter does not block on the mutex at once.
  subscriber->changed_.notify_all();
}

void MqttSubscriber::subscribe_callback(mosquitto*, void* self, int, int, const int*) {
  auto* subscriber = static_cast<MqttSubscriber*>(self);
  {
    const std::lock_guard lock(subscriber->mutex_);
    ++subscriber->confirmed_;
  }
  subscriber->changed_.notify_all();
}

std::vector<ReceivedMessage> retained_messages(int port, const std::string& filter) {
  // The broker queues what it keeps for a subscription before it reads the subscriber's next
  // packet, so a message published once the subscriptions are confirmed comes after all of it.
  const std::string end = "zv350-test/end-of-retained";
  // The marker topic is subscribed alongside the filter, so its own message arrives whatever the
  // filter is.
  MqttSubscriber subscriber(port, std::vector<std::string>{filter, end});
  subscriber.publish(end, "end");
  if (!subscriber.wait_until([&](const auto& all) { return last_payload(all, end).has_value(); }, 30000))
    throw std::runtime_error("the broker's retained messages did not come");
  std::vector<ReceivedMessage> kept = subscriber.messages();
  // Keeps only messages the broker delivered as retained, and drops the marker, which is published
  // not retained.
  std::erase_if(kept, [&](const ReceivedMessage& m) { return !m.retained || m.topic == end; });
  return kept;
}

}  // namespace zv::test
