/*
 * Turns scenario JSON into a Scenario of NICs and adapter configs, rejecting anything it does not
 * know. Each object is first checked for unknown keys. Its fields are then read through
 * scenario_field with defaults from default_adapter or the structs, and ranges are checked. Every
 * failure throws ScenarioError with a dotted path such as nics[0].remotes[1].faults. Across the
 * whole document the MACs of cards, local adapters and remotes must all differ. load_scenario_file
 * bounds the file read and puts the path in front of any error.
 */
#include "sim/scenario.h"

#include <nlohmann/json.hpp>

#include <set>

#include "base/bounded_file.h"
#include "sim/scenario_fields.h"
#include "sim/sim_keys.h"

namespace zv::sim {

namespace {

using Json = nlohmann::json;

struct FamilyName {
  Family family;
  const char* name;
};
constexpr FamilyName kFamilies[] = {
    {Family::HomePlugAv, "av"}, {Family::HomePlug10, "hp10"}, {Family::Turbo, "turbo"}};

// Version texts of the chip families, with the family prefix the program looks for.
std::string default_version_text(std::uint8_t chipCode) {
  // Chip code 4 gets its own text; codes 1, 2, 3 and 5 share the other.
  return chipCode == 4 ? "QA-2400-MAC-5-2-5214-02-20140301-FINAL"
                       : "QA-1000-MAC-3-3-3312-01-20110801-FINAL";
}

// Sixteen letters A..P from the MAC's nibbles and its sum, in four dashed groups.
std::string default_device_password(const MacAddress& mac) {
  // Each MAC byte gives two letters, one per nibble (0..15 maps to A..P). Then come two letters
  // from the byte sum's low and high nibbles, then "SM": 16 letters in all. For 00:11:22:33:44:55
  // the nibbles give AABBCCDDEEFF. The sum is 0xFF, which gives PP, so the result is
  // AABB-CCDD-EEFF-PPSM.
  std::string letters;
  unsigned sum = 0;
  for (std::uint8_t byte : mac) {
    letters += static_cast<char>('A' + (byte >> 4));
    letters += static_cast<char>('A' + (byte & 0x0F));
    sum += byte;
  }
  letters += static_cast<char>('A' + (sum & 0x0F));
  letters += static_cast<char>('A' + ((sum >> 4) & 0x0F));
  letters += "SM";
  return letters.substr(0, 4) + "-" + letters.substr(4, 4) + "-" + letters.substr(8, 4) + "-" +
         letters.substr(12, 4);
}

// Never returns, so callers can use it where a value would otherwise have to be returned.
[[noreturn]] void fail(const std::string& where, const std::string& what) {
  throw ScenarioError(where + ": " + what);
}

// A non-object fails outright. Keys must match exactly, case included.
void only_known_keys(const Json& object, const std::string& where, std::initializer_list<const char*> keys) {
  if (!object.is_object()) fail(where, "must be an object");
  const std::set<std::string> known(keys.begin(), keys.end());
  for (const auto& item : object.items())
    if (!known.count(item.key())) fail(where, "unknown field \"" + item.key() + "\"");
}

template <typename T>
T get(const Json& object, const char* key, const std::string& where, T fallback) {
  return scenario_field(object, key, where, fallback);
}

MacAddress get_mac(const Json& object, const char* key, const std::string& where) {
  const auto text = get<std::string>(object, key, where, "");
  const auto mac = parse_mac(text);
  if (!mac) fail(where + "." + key, "is not a MAC address: \"" + text + "\"");
  return *mac;
}

Key parse_key_hex(const std::string& text, std::size_t bytes, const std::string& where) {
  // The length check comes first, so every pair below exists. Bytes past `bytes` stay zero, which
  // gives the 8-byte-key-plus-8-zeros layout of Key.
  if (text.size() != bytes * 2) fail(where, "needs " + std::to_string(bytes * 2) + " hex digits");
  Key key{};
  for (std::size_t i = 0; i < bytes; ++i) {
    try {
      std::size_t used = 0;
      key[i] = static_cast<std::uint8_t>(std::stoul(text.substr(i * 2, 2), &used, 16));
      // stoul stops at the first non-hex character, so a pair like "3g" parses one digit; this
      // rejects it. A pair starting with a non-digit throws inside stoul and lands in the same
      // catch.
      if (used != 2) throw std::invalid_argument("hex");
    } catch (const std::exception&) {
      fail(where, "is not hexadecimal");
    }
  }
  return key;
}

// A key given as "<prefix>Password" (derived) or "<prefix>Key" (hex); `fallback` otherwise.
Key get_key(const Json& object, const std::string& prefix, Family family, const std::string& where,
            const Key& fallback) {
  const std::string passwordField = prefix + "Password", keyField = prefix + "Key";
  const bool hasPassword = object.contains(passwordField), hasKey = object.contains(keyField);
  // Both forms at once fail. A password goes through network_key_of for the family; hex needs 32
  // digits for AV and 16 otherwise.
  if (hasPassword && hasKey) fail(where, "give " + passwordField + " or " + keyField + ", not both");
  if (hasPassword)
    return network_key_of(family, get<std::string>(object, passwordField.c_str(), where, ""));
  if (hasKey)
    return parse_key_hex(get<std::string>(object, keyField.c_str(), where, ""),
                         family == Family::HomePlugAv ? 16 : 8, where + "." + keyField);
  return fallback;
}

Faults parse_faults(const Json& object, const std::string& where) {
  only_known_keys(object, where, {"silent", "dropShare", "delayMs", "lateShare", "lateMs", "garbageShare",
                                   "errorOnChunk", "errorRepeat", "errorStatus", "transfer", "keyDelayMs",
                                   "setKeySilent", "setKeyLateMs", "setKeyStatus", "readSilent"});
  Faults f;
  f.silent = get(object, "silent", where, f.silent);
  f.dropShare = get(object, "dropShare", where, f.dropShare);
  // Shares are probabilities; each is checked right after it is read.
  if (f.dropShare < 0.0 || f.dropShare > 1.0) fail(where + ".dropShare", "must be 0..1");
  f.delayMs = get(object, "delayMs", where, f.delayMs);
  f.lateShare = get(object, "lateShare", where, f.lateShare);
  if (f.lateShare < 0.0 || f.lateShare > 1.0) fail(where + ".lateShare", "must be 0..1");
  f.lateMs = get(object, "lateMs", where, f.lateMs);
  f.garbageShare = get(object, "garbageShare", where, f.garbageShare);
  if (f.garbageShare < 0.0 || f.garbageShare > 1.0) fail(where + ".garbageShare", "must be 0..1");
  f.errorOnChunk = get(object, "errorOnChunk", where, f.errorOnChunk);
  f.errorRepeat = get(object, "errorRepeat", where, f.errorRepeat);
  f.errorStatus = get(object, "errorStatus", where, f.errorStatus);
  f.keyDelayMs = get(object, "keyDelayMs", where, f.keyDelayMs);
  f.setKeySilent = get(object, "setKeySilent", where, f.setKeySilent);
  f.setKeyLateMs = get(object, "setKeyLateMs", where, f.setKeyLateMs);
  f.setKeyStatus = get(object, "setKeyStatus", where, f.setKeyStatus);
  f.readSilent = get(object, "readSilent", where, f.readSilent);
  // A chunk error needs a nonzero status byte.
  if (f.errorOnChunk != 0 && f.errorStatus == 0) fail(where + ".errorStatus", "must not be 0");
  // The transfer faults are parsed by their own function, under a path extended with ".transfer".
  if (object.contains("transfer")) f.transfer = parse_transfer_faults(object["transfer"], where + ".transfer");
  return f;
}

Hostile parse_hostile(const Json& object, const std::string& where) {
  only_known_keys(object, where, {"lateAnswers", "wrongSources", "groupMacsInLists", "floodPerSecond"});
  Hostile h;
  h.lateAnswers = get(object, "lateAnswers", where, h.lateAnswers);
  h.wrongSources = get(object, "wrongSources", where, h.wrongSources);
  h.groupMacsInLists = get(object, "groupMacsInLists", where, h.groupMacsInLists);
  h.floodPerSecond = get(object, "floodPerSecond", where, h.floodPerSecond);
  // The same bound plcsim puts on --flood.
  if (h.floodPerSecond > 100000) fail(where + ".floodPerSecond", "must be 0..100000");
  return h;
}

RateSwing parse_rate_swing(const Json& object, const std::string& where) {
  only_known_keys(object, where, {"swingMbps", "periodSeconds", "dropEverySeconds", "dropSeconds", "dropShare"});
  RateSwing r;
  r.swingMbps = get(object, "swingMbps", where, r.swingMbps);
  r.periodSeconds = get(object, "periodSeconds", where, r.periodSeconds);
  r.dropEverySeconds = get(object, "dropEverySeconds", where, r.dropEverySeconds);
  r.dropSeconds = get(object, "dropSeconds", where, r.dropSeconds);
  r.dropShare = get(object, "dropShare", where, r.dropShare);
  if (r.swingMbps < 0.0) fail(where + ".swingMbps", "must not be negative");
  if (r.dropShare < 0.0 || r.dropShare > 1.0) fail(where + ".dropShare", "must be 0..1");
  // With the defaults both are 0, which passes.
  if (r.dropSeconds > r.dropEverySeconds) fail(where + ".dropSeconds", "must not exceed dropEverySeconds");
  return r;
}

AdapterConfig parse_adapter(const Json& object, const std::string& where) {
  only_known_keys(object, where,
                  {"mac", "family", "chipCode", "version", "name", "devicePassword", "networkPassword",
                   "networkKey", "factoryNetworkPassword", "factoryNetworkKey", "phyRateMbps", "rateSwing", "answers",
                   "faults", "deviceBlockCode", "kind", "manufacturer", "model", "loaderAddressOnly"});
  // The family is read first because default_adapter fills every other default from it and the
  // MAC.
  const std::string familyText = get<std::string>(object, "family", where, "av");
  const auto family = std::find_if(std::begin(kFamilies), std::end(kFamilies),
                                   [&](const FamilyName& f) { return familyText == f.name; });
  if (family == std::end(kFamilies)) fail(where + ".family", "must be av, hp10 or turbo");
  AdapterConfig a = default_adapter(family->family, get_mac(object, "mac", where));
  a.chipCode = get(object, "chipCode", where, a.chipCode);
  // The check runs after reading, so any chip code outside 1..5 in the file is refused.
  if (a.chipCode < 1 || a.chipCode > 5) fail(where + ".chipCode", "must be 1..5");
  // For AV the default text is worked out again from the chip code just read. "chipCode": 4
  // without "version" thus gets the chip-4 text, not the chip-1 text default_adapter chose.
  a.versionText = get(object, "version", where,
                      a.family == Family::HomePlugAv ? default_version_text(a.chipCode) : a.versionText);
  a.name = get(object, "name", where, a.name);
  a.devicePassword = get(object, "devicePassword", where, a.devicePassword);
  a.factoryKey = get_key(object, "factoryNetwork", a.family, where, a.factoryKey);
  // Falls back to the factory key just parsed, so giving only a factory key makes it the current
  // key too.
  a.networkKey = get_key(object, "network", a.family, where, a.factoryKey);
  a.phyRateMbps = get(object, "phyRateMbps", where, a.phyRateMbps);
  if (object.contains("rateSwing")) a.rateSwing = parse_rate_swing(object["rateSwing"], where + ".rateSwing");
  if (object.contains("faults")) a.faults = parse_faults(object["faults"], where + ".faults");
  // "answers": false is a shortcut for faults.silent. It runs after the faults, so it wins over
  // "silent": false there; "answers": true changes nothing.
  if (!get(object, "answers", where, true)) a.faults.silent = true;
  a.deviceBlockCode = get(object, "deviceBlockCode", where, a.deviceBlockCode);
  a.hp10Kind = get(object, "kind", where, a.hp10Kind);
  a.manufacturer = get(object, "manufacturer", where, a.manufacturer);
  a.model = get(object, "model", where, a.model);
  a.loaderAddressOnly = get(object, "loaderAddressOnly", where, a.loaderAddressOnly);
  return a;
}

}  // namespace

const char* family_name(Family family) {
  for (const FamilyName& f : kFamilies)
    if (f.family == family) return f.name;
  // Reached only for a value not in kFamilies.
  return "?";
}

// Other fields keep their declared defaults, e.g. chip code 1 and kind 3 for AV.
AdapterConfig default_adapter(Family family, const MacAddress& mac) {
  AdapterConfig a;
  a.mac = mac;
  a.family = family;
  a.devicePassword = default_device_password(mac);
  a.factoryKey = default_network_key(family);
  a.networkKey = a.factoryKey;
  switch (family) {
    case Family::HomePlugAv:
      a.versionText = default_version_text(a.chipCode);
      a.phyRateMbps = 150;
      break;
    case Family::HomePlug10:
      a.phyRateMbps = 12;
      a.hp10Kind = 3;
      break;
    case Family::Turbo:
      // The firmware version sits at index 14..16, where the program reads it.
      a.versionText = "PLT-TURBO-FW  1.8.0";
      a.phyRateMbps = 60;
      a.hp10Kind = 2;
      break;
  }
  return a;
}

// The field whose value is the number `literal` that no field can hold (1e400): the last
// key written before the literal's first appearance; empty when none is found.
std::string field_of_literal(std::string_view text, std::string_view literal) {
  // For {"seed": 1e400} and literal "1e400", the literal is found first. The colon before it comes
  // next, then the closing quote before that colon, then the opening quote before that, giving
  // "seed".
  const std::size_t at = text.find(literal);
  if (at == std::string_view::npos) return "";
  const std::size_t colon = text.rfind(':', at);
  if (colon == std::string_view::npos) return "";
  const std::size_t close = text.rfind('"', colon);
  // close == 0 would make close - 1 wrap, so it stops here.
  if (close == std::string_view::npos || close == 0) return "";
  const std::size_t open = text.rfind('"', close - 1);
  if (open == std::string_view::npos) return "";
  return std::string(text.substr(open + 1, close - open - 1));
}

Scenario parse_scenario(std::string_view text) {
  Json document;
  try {
    document = Json::parse(text);
  } catch (const Json::out_of_range& e) {
    // A number beyond every field's range: name the field it was given for.
    std::string what = e.what();
    // The offending literal is taken from between the first pair of single quotes in the library's
    // message. If there is no such pair, the error names only the scenario.
    const std::size_t quote = what.find('\'');
    const std::size_t end = quote == std::string::npos ? quote : what.find('\'', quote + 1);
    const std::string field =
        end == std::string::npos ? "" : field_of_literal(text, std::string_view(what).substr(quote + 1, end - quote - 1));
    throw ScenarioError((field.empty() ? std::string("scenario") : "\"" + field + "\"") +
                        ": number out of range (" + what + ")");
  } catch (const Json::exception& e) {
    throw ScenarioError(std::string("not JSON: ") + e.what());
  }
  only_known_keys(document, "scenario", {"description", "seed", "nics"});
  Scenario scenario;
  scenario.description = get<std::string>(document, "description", "scenario", "");
  scenario.seed = get(document, "seed", "scenario", scenario.seed);
  // A missing "nics" reads as an empty array, so a document with no NICs parses to a Scenario with
  // none.
  const Json nics = document.value("nics", Json::array());
  if (!nics.is_array()) fail("scenario.nics", "must be an array");
  std::set<MacAddress> macs;
  for (std::size_t i = 0; i < nics.size(); ++i) {
    const std::string where = "nics[" + std::to_string(i) + "]";
    only_known_keys(nics[i], where, {"name", "mac", "local", "remotes", "hostile"});
    NicConfig nic;
    // An unnamed NIC is called "sim" plus its index, e.g. sim0.
    nic.name = get<std::string>(nics[i], "name", where, "sim" + std::to_string(i));
    nic.mac = get_mac(nics[i], "mac", where);
    if (nics[i].contains("local")) nic.local = parse_adapter(nics[i]["local"], where + ".local");
    if (nics[i].contains("hostile")) nic.hostile = parse_hostile(nics[i]["hostile"], where + ".hostile");
    const Json remotes = nics[i].value("remotes", Json::array());
    if (!remotes.is_array()) fail(where + ".remotes", "must be an array");
    // Remote stations are reached only through a local adapter, so they need one.
    if (!remotes.empty() && !nic.local) fail(where + ".remotes", "need a local adapter");
    for (std::size_t r = 0; r < remotes.size(); ++r)
      nic.remotes.push_back(parse_adapter(remotes[r], where + ".remotes[" + std::to_string(r) + "]"));
    // Collects the card's MAC, the local adapter's and every remote's. `macs` spans all NICs, so a
    // MAC reused across two NICs also fails.
    for (const MacAddress& mac : [&] {
           std::vector<MacAddress> all{nic.mac};
           if (nic.local) all.push_back(nic.local->mac);
           for (const auto& remote : nic.remotes) all.push_back(remote.mac);
           return all;
         }())
      if (!macs.insert(mac).second) fail(where, "MAC " + format_mac(mac) + " is used twice");
    scenario.nics.push_back(std::move(nic));
  }
  return scenario;
}

Scenario load_scenario_file(const std::string& path) {
  // An empty file is refused along with oversized or non-regular ones; the reason comes from
  // file_problem_text.
  const BoundedFile file = read_bounded_file(path, 1, kMaxScenarioFileSize);
  if (!file.ok())
    throw ScenarioError("cannot read scenario " + path + ": it " + file_problem_text(file, 1, kMaxScenarioFileSize));
  try {
    return parse_scenario(std::string_view(reinterpret_cast<const char*>(file.bytes.data()), file.bytes.size()));
  } catch (const ScenarioError& e) {
    // Puts the path in front of the field path from parse_scenario.
    throw ScenarioError(path + ": " + e.what());
  }
}

}  // namespace zv::sim
