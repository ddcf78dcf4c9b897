#pragma once
// Home Assistant's MQTT discovery configs of an adapter: one device per adapter
// (identified by its MAC, named after its device record) with a rate sensor and a
// connectivity binary sensor. The rate sensor is unavailable while the adapter is out of
// the table or monitor is not running; the link sensor stays available while monitor
// runs, so that it can say the adapter is gone (OFF).

#include <string>

#include "base/mac.h"
#include "publish/adapter_view.h"
#include "publish/mqtt_topics.h"

namespace zv {

// JSON of the rate sensor's config. `via`: the local adapter a remote station is reached
// through (its device is linked to that one); null for the local adapter itself.
std::string rate_sensor_config(const MqttTopics& topics, const AdapterView& adapter, const MacAddress* via);
// JSON of the connectivity binary sensor's config.
std::string link_sensor_config(const MqttTopics& topics, const AdapterView& adapter, const MacAddress* via);

}  // namespace zv
