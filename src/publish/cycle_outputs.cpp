/*
 * Drives the per-cycle outputs. Each publish merges the cycle into the roster, hands the resulting
 * MQTT messages to a background connection and rewrites the Prometheus textfile. Textfile errors
 * are told only when they change.
 */
#include "publish/cycle_outputs.h"

#include <cstring>

#include "publish/prometheus_text.h"

namespace zv {

CycleOutputs::CycleOutputs(CycleOutputSettings settings, Tell tell)
    : prometheusFile_(std::move(settings.prometheusFile)), tell_(std::move(tell)), messages_(settings.topics) {
  if (settings.mqtt) {
    // The connection's last will and goodbye use the same status topic the discovery configs use
    // for availability.
    settings.mqtt->statusTopic = status_topic(settings.topics);
    connection_ = std::make_unique<MqttConnection>(std::move(*settings.mqtt), [tell = tell_](const std::string& text) {
      if (tell) tell("MQTT: " + text);
    });
  }
}

void CycleOutputs::publish(CycleView cycle) {
  ++cycles_;
  const CycleView shown = roster_.merge(std::move(cycle));
  if (connection_) {
    const std::vector<MqttMessage>& messages = messages_.build(shown);
    // Retired topics are forgotten before publishing, so a reconnect does not resend their old
    // payloads.
    for (const std::string& topic : messages_.retired()) connection_->forget(topic);
    for (const MqttMessage& message : messages) connection_->publish_retained(message.topic, message.payload);
    lastMessages_ = messages.size();
  }
  if (!prometheusFile_.empty()) write_textfile(shown);
}

void CycleOutputs::close() {
  if (connection_) connection_->close();
}

void CycleOutputs::write_textfile(const CycleView& cycle) {
  const int error = write_prometheus_file(prometheusFile_, prometheus_text(cycle, cycles_));
  const std::string told = error == 0 ? std::string() : "cannot write " + prometheusFile_.string() + ": " +
                                                            std::strerror(error);
  // Only a change is told: a repeated error stays silent, and the first success after an error is
  // told once as writing again.
  if (told == toldTextfile_) return;
  toldTextfile_ = told;
  if (tell_) tell_("Prometheus textfile: " + (!told.empty() ? told : "writing " + prometheusFile_.string() + " again"));
}

}  // namespace zv
