// Writes the harnesses' seed corpora from our own builders, simulator and writers:
//
//   make_fuzz_corpus SOURCE_DIR CORPUS_DIR
//
// Frames are those the simulated adapters send while the program scans the scenarios of
// sim/scenarios and runs both upgrades against them (taken from the simulator's pcap
// trace); files come from the encoders and the simulator's image and block builders.
// Each harness's seeds go to CORPUS_DIR/<harness>/seed-*; files of other names there
// (the regression inputs) are left alone.

#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QImage>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "base/bytes.h"
#include "base/virtual_clock.h"
#include "discovery/discovery.h"
#include "discovery/scan_cycle.h"
#include "discovery/scan_timer.h"
#include "fuzz_discovery.h"
#include "fuzz_input.h"
#include "fuzz_wire.h"
#include "history/history_record.h"
#include "history/history_thinning.h"
#include "history/link_history.h"
#include "hpav/vendor_layer.h"
#include "maintenance/av_transfer.h"
#include "maintenance/av_upgrade_plan.h"
#include "maintenance/pib_test_block.h"
#include "maintenance/turbo_upgrade.h"
#include "records/fixed_text.h"
#include "sim/firmware_image.h"
#include "sim/parameter_block.h"
#include "sim/simulated_network.h"
#include "state/cp936_text.h"
#include "state/preferences.h"
#include "state/state_file_format.h"
#include "support/firmware_images.h"
#include "wire/wire_protocol.h"

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;
using zv::fuzz::FuzzInputWriter;

namespace {

// --- writing seeds ---

class CorpusWriter {
 public:
  // root_ is CORPUS_DIR. counts_ tallies the seeds written per harness for report.
  explicit CorpusWriter(fs::path root) : root_(std::move(root)) {}

  // Empties the harness's seeds (not its regression inputs) before it is written again.
  void begin(const std::string& harness) {
    const fs::path folder = root_ / harness;
    fs::create_directories(folder);
    // rfind(..., 0) is a prefix test, so only seed-* files go. Regression inputs kept in the same
    // folder survive, while stale seeds from an earlier run do not.
    for (const auto& entry : fs::directory_iterator(folder))
      if (entry.path().filename().string().rfind("seed-", 0) == 0) fs::remove(entry.path());
  }
  void write(const std::string& harness, const std::string& name, const Bytes& bytes) {
    std::ofstream out(root_ / harness / ("seed-" + name), std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // The stream is checked after the write, so a file that failed to open and a failed write both
    // throw. main turns either into exit status 1.
    if (!out) throw std::runtime_error("cannot write a seed of " + harness);
    counts_[harness] += 1;
  }
  void report() const {
    // counts_ is a std::map, so lines come out sorted by harness name. A harness that was begun
    // but got no seed is not listed.
    for (const auto& [harness, count] : counts_) std::printf("%-24s %zu seeds\n", harness.c_str(), count);
  }

 private:
  fs::path root_;
  std::map<std::string, std::size_t> counts_;
};

Bytes file_bytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  // Reads the whole file as bytes; the stream's state is not checked here.
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

void write_file(const fs::path& path, const Bytes& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

Bytes pattern(std::size_t length, std::uint8_t seed) {
  Bytes bytes(length);
  // Byte i is (i*7 + seed) mod 256; seed 2 gives 2, 9, 16, … The same length and seed always give
  // the same bytes, so turbo_seeds rebuilds exactly the files turbo_upgrade wrote.
  for (std::size_t i = 0; i < length; ++i) bytes[i] = static_cast<std::uint8_t>(i * 7 + seed);
  return bytes;
}

// Little-endian MMTYPE at offset 15. Callers check is_vendor or is_hp10 first, which guarantee 17
// bytes.
std::uint16_t mmtype_of(const Bytes& frame) { return zv::get_le16(frame.data() + 15); }
// EtherType 0x88E1 at offsets 12–13, plus room for the MMTYPE read by mmtype_of.
bool is_vendor(const Bytes& frame) { return frame.size() >= 17 && frame[12] == 0x88 && frame[13] == 0xE1; }
// EtherType 0x887B, the frames hp10_answers_fuzz handles; frame[15] is the byte hp10_seeds keys
// on.
bool is_hp10(const Bytes& frame) { return frame.size() >= 17 && frame[12] == 0x88 && frame[13] == 0x7B; }

// --- what the simulated adapters send ---

// A classic pcap file's frames.
std::vector<Bytes> read_pcap(const fs::path& path) {
  const Bytes file = file_bytes(path);
  std::vector<Bytes> frames;
  // The 24-byte global header is skipped. Each record has a 16-byte header whose captured length
  // is at +8, read little-endian. A 60-byte frame in the first record is read from 40 to 100, and
  // the next record starts at 100.
  for (std::size_t at = 24; at + 16 <= file.size();) {
    const std::uint32_t length = zv::get_le32(file.data() + at + 8);
    at += 16;
    // A record cut short ends the list, keeping the frames before it.
    if (at + length > file.size()) break;
    frames.emplace_back(file.begin() + static_cast<std::ptrdiff_t>(at),
                        file.begin() + static_cast<std::ptrdiff_t>(at + length));
    at += length;
  }
  return frames;
}

// Lets a transfer run to its end: every send is allowed, no stop is asked for, and progress is
// ignored.
class NoStop final : public zv::AvTransferControl {
 public:
  bool may_send(bool) override { return true; }
  bool stop_requested() override { return false; }
  void progress(const zv::AvTransferProgress&) override {}
};

// The program scanning `scenario` (and running `after` once the scan found the adapters)
// on the simulator; the frames the adapters sent, in order.
struct Traffic {
  // Frames whose source is none of the scenario's NICs, i.e. what the simulated adapters sent, in
  // trace order.
  std::vector<Bytes> answers;
  // The discovery's table after the scan, the source of the state and history seeds.
  zv::StationTable stationBlocks{};
};

template <typename After>
Traffic record(const zv::sim::Scenario& scenario, const fs::path& scratch, After after) {
  // Every call builds its own clock, backend, transport and simulated network, so scans of
  // different scenarios share no state.
  zv::VirtualClock clock;
  zv::RecordingNotice notice;
  zv::MemoryBackend backend(clock);
  zv::Transport transport(backend, clock, notice);
  zv::sim::SimulatedNetwork simulated(backend, clock, scenario);
  // The same scratch path serves every call, so each trace is read back within its own call.
  const fs::path trace = scratch / "trace.pcap";
  // Set before the scan starts, so the trace holds every frame of the scan and of after.
  simulated.write_pcap(trace.string());
  zv::VendorLayer vendor(transport);
  zv::DiagnosticLogs logs(scratch, "corpus");
  zv::Discovery d(transport, vendor, logs);
  zv::ManualTimer timer;
  {
    zv::ScanCycle cycle(d, timer);
    cycle.start_scan(1, 3, 1);
    // Each tick gets 50 ms of virtual time, 2 s in all; after runs only once these ticks are done.
    for (int tick = 0; tick < 40; ++tick) {
      timer.tick();
      clock.sleep_us(50'000);
    }
    after(transport, vendor, d);
  }
  std::set<zv::MacAddress> ours;
  for (const zv::sim::NicConfig& nic : scenario.nics) ours.insert(nic.mac);
  Traffic traffic;
  for (Bytes& frame : read_pcap(trace)) {
    zv::MacAddress source;
    // Source address at bytes 6–11; frames from the scenario's own NICs are the program's requests
    // and are dropped.
    std::copy_n(frame.begin() + 6, 6, source.begin());
    if (!ours.contains(source)) traffic.answers.push_back(std::move(frame));
  }
  // Copied out because d ends with this call.
  traffic.stationBlocks = d.state.stationBlocks;
  return traffic;
}

Traffic scan_only(const zv::sim::Scenario& scenario, const fs::path& scratch) {
  return record(scenario, scratch, [](zv::Transport&, zv::VendorLayer&, zv::Discovery&) {});
}

Bytes stamped_block(const zv::MacAddress& mac) {
  // The same stamped block serves the AV upgrade and the pib and nvm seeds.
  Bytes block = zv::sim::pib::make_factory_block("Study");
  zv::sim::pib::stamp(block, mac, zv::sim::Key{}, "Study");
  return block;
}

// An AV upgrade of NIC 0's local adapter: module path with flash, memory path without.
Traffic av_upgrade(const zv::sim::Scenario& scenario, const fs::path& scratch, bool modulePath) {
  return record(scenario, scratch, [&](zv::Transport& transport, zv::VendorLayer& vendor, zv::Discovery&) {
    // The upgrade targets the local adapter of the scenario's first NIC; at throws if the scenario
    // has none.
    const zv::sim::NicConfig& nic = scenario.nics.at(0);
    write_file(scratch / "fw.nvm", zv::sim::make_firmware_image(7));
    write_file(scratch / "fw.pib", stamped_block(nic.local->mac));
    zv::AvAdapterFacts facts;
    facts.nicMac = nic.mac;
    facts.adapterMac = nic.local->mac;
    // modulePath sets the chip name and the flash flag together, so the two plans take different
    // paths.
    facts.chipName = modulePath ? "QA-1000" : "QC-5000";
    facts.hasFlash = modulePath;
    zv::AvUpgradePlan plan;
    // A refused plan throws, which ends the whole run through main's catch.
    if (!zv::prepare_av_upgrade(facts, scratch / "fw.nvm", scratch / "fw.pib", plan).ok)
      throw std::runtime_error("the corpus's upgrade files were refused");
    NoStop control;
    zv::run_av_upgrade(transport, vendor, plan, control);
  });
}

Traffic turbo_upgrade(const zv::sim::Scenario& scenario, const fs::path& scratch, std::size_t configSize) {
  return record(scenario, scratch, [&](zv::Transport& transport, zv::VendorLayer&, zv::Discovery&) {
    // The files are patterns, so turbo_seeds can rebuild the same bytes; only the config size
    // differs between upgrades.
    write_file(scratch / "fw.img", pattern(2500, 1));
    write_file(scratch / "fw.cfg", pattern(configSize, 2));
    zv::run_hp10_upgrade(transport, 0, scratch / "fw.img", scratch / "fw.cfg");
  });
}

// --- the harnesses' seeds ---

constexpr std::uint8_t kAsAnswer = zv::fuzz::kRealAddresses | zv::fuzz::kMatchingType;

void confirmation_seeds(CorpusWriter& out, const std::vector<Traffic>& scans, const Traffic& moduleWrite,
                        const Traffic& memoryWrite) {
  const std::string harness = "confirmation_decoder_fuzz";
  out.begin(harness);
  // One seed per distinct (MMTYPE, size) pair across all scans, so repeated answers are written
  // once.
  std::set<std::pair<std::uint16_t, std::size_t>> seen;
  for (const Traffic& traffic : scans)
    for (const Bytes& frame : traffic.answers) {
      if (!is_vendor(frame) || !seen.insert({mmtype_of(frame), frame.size()}).second) continue;
      const std::uint8_t mode = frame[14] == 1 ? 0x01 : 0x00;  // MMV 1: the long header
      FuzzInputWriter seed;
      // Mode byte, then per answer: byte 0x01, the request's MMTYPE (answer's minus one), and the
      // frame. A 60-byte 0xA001 answer becomes seed "A001-60" with request type 0xA000.
      seed.byte(mode).byte(0x01).le16(static_cast<std::uint16_t>(mmtype_of(frame) - 1)).piece(frame);
      char name[32];
      std::snprintf(name, sizeof name, "%04X-%zu", mmtype_of(frame), frame.size());
      out.write(harness, name, seed.bytes());
    }
  // Transfers: the confirmations in the order the adapter sent them.
  const auto transfer = [&](const char* name, std::uint8_t mode, const Traffic& traffic,
                            std::uint16_t wanted) {
    FuzzInputWriter seed;
    seed.byte(mode);
    int frames = 0;
    for (const Bytes& frame : traffic.answers)
      if (is_vendor(frame) && mmtype_of(frame) == wanted && frames++ < 12)
        seed.byte(0x01).le16(static_cast<std::uint16_t>(wanted - 1)).piece(frame);
    out.write(harness, name, seed.bytes());
  };
  transfer("write-module", 1 << 1, moduleWrite, 0xA021);
  transfer("write-memory", 2 << 1, memoryWrite, 0xA005);
  // Drawn from the first scan in scans, the home scenario in main.
  transfer("read-module", (3 << 1) | 0x08, scans.front(), 0xA025);
}

void hp10_seeds(CorpusWriter& out, const std::vector<Traffic>& scans) {
  const std::string harness = "hp10_answers_fuzz";
  out.begin(harness);
  std::set<std::pair<std::uint8_t, std::size_t>> seen;
  FuzzInputWriter all;
  for (const Traffic& traffic : scans)
    for (const Bytes& frame : traffic.answers) {
      if (!is_hp10(frame)) continue;
      // 0x02 is the harness's kToPc: the frame is addressed to the PC's NIC and goes over the wire
      // and through the snoop, not straight to the handler.
      all.byte(0x02).piece(frame);
      if (!seen.insert({frame[15], frame.size()}).second) continue;
      FuzzInputWriter seed;
      seed.byte(0x02).piece(frame);
      char name[32];
      std::snprintf(name, sizeof name, "type%02X-%zu", frame[15], frame.size());
      out.write(harness, name, seed.bytes());
    }
  // Every HP10 frame of both scans in one input; the harness reads at most 32 frames of it.
  out.write(harness, "whole-scan", all.bytes());
}

void network_info_seeds(CorpusWriter& out, const Traffic& shortForm, const Traffic& longForm) {
  const std::string harness = "network_info_fuzz";
  out.begin(harness);
  for (const auto& [name, traffic, mode] :
       {std::tuple{"short", &shortForm, std::uint8_t{0}}, std::tuple{"long", &longForm, std::uint8_t{1}}}) {
    const Bytes* list = nullptr;
    std::vector<const Bytes*> versions;
    for (const Bytes& frame : traffic->answers) {
      if (!is_vendor(frame)) continue;
      // Only the first 0xA039 answer is used, while every 0xA001 answer is appended after it.
      if (mmtype_of(frame) == 0xA039 && list == nullptr) list = &frame;
      if (mmtype_of(frame) == 0xA001) versions.push_back(&frame);
    }
    if (list == nullptr) throw std::runtime_error("no NETWORK_INFO answer in the trace");
    FuzzInputWriter wire;
    // kAsAnswer has dress_as_answer set real addresses and the request's type, so the frames are
    // accepted as answers to the program's own requests.
    wire.byte(mode).byte(kAsAnswer).piece(*list);
    for (const Bytes* version : versions) wire.byte(kAsAnswer).piece(*version);
    out.write(harness, std::string(name) + "-wire", wire.bytes());

    // The payload the decoder makes of the answer, registered directly.
    zv::fuzz::FuzzInput none({});
    zv::fuzz::FuzzWire scratch(none);
    zv::VendorLayer layer(scratch.transport);
    zv::VendorResult result;
    layer.decode_confirmation(list->size(), list->data(), result, mode ? 4 : 0);
    FuzzInputWriter direct;
    direct.byte(static_cast<std::uint8_t>(mode | 0x02))
        .piece(std::span(result.payload).first(static_cast<std::size_t>(std::max(result.payloadLength, 0))));
    for (const Bytes* version : versions) direct.byte(kAsAnswer).piece(*version);
    out.write(harness, std::string(name) + "-direct", direct.bytes());
  }
}

void turbo_seeds(CorpusWriter& out, const std::map<std::size_t, Traffic>& upgrades) {
  const std::string harness = "turbo_files_fuzz";
  out.begin(harness);
  // Must equal the image turbo_upgrade wrote, or the answered frames would belong to another
  // transfer.
  const Bytes image = pattern(2500, 1);
  out.write(harness, "simulated-no-config", FuzzInputWriter().byte(0).piece(image).piece({}).bytes());
  for (const auto& [size, traffic] : upgrades) {
    const Bytes config = pattern(size, 2);
    out.write(harness, "simulated-config-" + std::to_string(size),
              FuzzInputWriter().byte(0x02).piece(image).piece(config).bytes());
    FuzzInputWriter answered;
    answered.byte(0x03).piece(image).piece(config);
    for (const Bytes& frame : traffic.answers)
      if (is_hp10(frame)) answered.byte(kAsAnswer).piece(frame);
    out.write(harness, "answered-config-" + std::to_string(size), answered.bytes());
  }
}

void pib_seeds(CorpusWriter& out) {
  const std::string harness = "pib_checks_fuzz";
  out.begin(harness);
  // The block goes in through rest, taking the remainder of the input after the choice byte.
  out.write(harness, "factory", FuzzInputWriter().byte(0x11).rest(stamped_block({0x00, 0xB0, 0x52, 1, 2, 3})).bytes());
  out.write(harness, "every-check", FuzzInputWriter().byte(0x22).rest(zv::test::make_valid_pib()).bytes());
  Bytes old = zv::sim::pib::make_factory_block("old");
  old[0] = 1;  // an older version: no value checks
  old[1] = 3;
  out.write(harness, "old-version", FuzzInputWriter().byte(0x33).rest(old).bytes());
}

void nvm_seeds(CorpusWriter& out) {
  const std::string harness = "nvm_chain_fuzz";
  out.begin(harness);
  const Bytes block = stamped_block({0x00, 0xB0, 0x52, 1, 2, 3});
  // Two image files, of two and of three images, each written with choice bytes 0–3 and the same
  // stamped block.
  const Bytes small = zv::test::image_file({{0x1000, 300, 1, 2}, {0x01000000, 900, 3, 4}});
  const Bytes three = zv::test::image_file({{0x1000, 64, 1, 2}, {0x2000, 64, 5, 6}, {0x01000000, 200, 3, 4}});
  for (std::uint8_t choice = 0; choice < 4; ++choice) {
    out.write(harness, "two-images-" + std::to_string(choice),
              FuzzInputWriter().byte(choice).piece(small).rest(block).bytes());
    out.write(harness, "three-images-" + std::to_string(choice),
              FuzzInputWriter().byte(choice).piece(three).rest(block).bytes());
  }
  const Bytes simulated = zv::sim::make_firmware_image(3);
  // The simulator's image is added only when it is at most 0xFFFF bytes; otherwise that seed is
  // left out.
  if (simulated.size() <= 0xFFFF)
    out.write(harness, "simulator-image", FuzzInputWriter().byte(1).piece(simulated).rest(block).bytes());
}

std::string cp936(const char* utf8) { return zv::utf8_to_cp936(utf8); }

void state_seeds(CorpusWriter& out, const Traffic& scanned) {
  const std::string harness = "state_file_fuzz";
  out.begin(harness);
  // 32 records fill deviceRecords[0..31]; currentNic = count % kMaxNics stays a valid NIC index
  // for every count.
  for (const int count : {1, 3, 32}) {
    zv::StateFile state;
    state.stationBlocks = scanned.stationBlocks;
    state.deviceCount = count;
    for (int i = 0; i < count; ++i) {
      zv::DeviceRecord& record = state.deviceRecords[static_cast<std::size_t>(i)];
      // Names are CP936 text, "设备 1" and so on, so decoders see multibyte characters.
      zv::set_fixed_text(record.name, cp936("设备 ") + std::to_string(i + 1));
      record.mac = {0x00, 0xB0, 0x52, 0x0A, 0x00, static_cast<std::uint8_t>(i + 1)};
      zv::set_fixed_text(record.passwordText, std::string_view("QWER-TYUI-OPAS-DFGH"));
      zv::set_fixed_text(record.networkName, std::string_view("HomePlugAV"));
      // Differs per record, as does the MAC's last byte i+1.
      record.lastSeen = 1700000000 + i;
    }
    state.currentNic = count % zv::kMaxNics;
    out.write(harness, std::to_string(count) + "-devices", zv::encode_state_file(state));
  }
}

// History files of the scanned stations' cycles: recent ones, old ones that thinning
// merges, and one with a record cut short at its end.
void link_history_seeds(CorpusWriter& out, const Traffic& scanned) {
  const std::string harness = "link_history_fuzz";
  out.begin(harness);
  // The same now as the harness's kNowMs, so ages here are measured against the same instant.
  constexpr std::int64_t now = 1'700'000'000'000;
  Bytes file(zv::kHistoryFileHeader.begin(), zv::kHistoryFileHeader.end());
  for (int i = 0; i < 6; ++i) {
    // Six cycles of the first scanned station, 3 s apart going back from now; rates rise by i so
    // the cycles differ.
    zv::LinkCycle cycle = zv::cycle_of(scanned.stationBlocks[0], now - i * 3 * zv::kSecondMs);
    for (zv::LinkSample& sample : cycle.samples) sample.rateMbps = static_cast<std::uint16_t>(sample.rateMbps + i);
    zv::encode_cycle(cycle, file);
  }
  out.write(harness, "recent", file);
  Bytes old(zv::kHistoryFileHeader.begin(), zv::kHistoryFileHeader.end());
  // Ages of 2 h, 2 h 20 s, 3 days and 40 days.
  for (const std::int64_t age : {2 * zv::kHourMs, 2 * zv::kHourMs + 20 * zv::kSecondMs, 3 * zv::kDayMs, 40 * zv::kDayMs})
    zv::encode_cycle(zv::cycle_of(scanned.stationBlocks[0], now - age), old);
  out.write(harness, "old", old);
  // Dropping the last 7 bytes of the recent file leaves its final record cut short.
  file.resize(file.size() - 7);
  out.write(harness, "cut", file);
}

void preferences_seeds(CorpusWriter& out) {
  const std::string harness = "preferences_fuzz";
  out.begin(harness);
  const auto as_bytes = [](const zv::PrefsRecord& prefs) {
    const auto encoded = zv::encode_preferences(prefs);
    return Bytes(encoded.begin(), encoded.end());
  };
  zv::PrefsRecord prefs = zv::default_preferences();
  out.write(harness, "defaults", as_bytes(prefs));
  // Edge values for scanTick, iconSize and diagnosticsLevel, with a CP936 vendor name.
  prefs.scanTick = 65536;
  prefs.iconSize = 0;
  prefs.diagnosticsLevel = 20;
  prefs.ownOui = {0x00, 0xB0, 0x52};
  zv::set_fixed_text(prefs.ownVendorName, cp936("自己的厂商"));
  out.write(harness, "edges", as_bytes(prefs));
  Bytes cut = as_bytes(zv::default_preferences());
  // 30 bytes of an encoded record, cut short.
  cut.resize(30);
  out.write(harness, "cut", cut);
}

void oui_seeds(CorpusWriter& out) {
  const std::string harness = "oui_list_fuzz";
  out.begin(harness);
  const std::string list =
      "000000\tQuorvel\n00048A\tPlainco\n00B052\tLong_Vendor_Name_Here\n\n0A0B0C\tX\n";
  const Bytes text(list.begin(), list.end());
  // The MAC's first three bytes 00B052 are in the list; "unlisted" uses 123456, which is not. The
  // list also holds a blank line.
  out.write(harness, "listed", FuzzInputWriter().rest(Bytes{0x00, 0xB0, 0x52, 1, 2, 3}).rest(text).bytes());
  out.write(harness, "unlisted", FuzzInputWriter().rest(Bytes{0x12, 0x34, 0x56, 1, 2, 3}).rest(text).bytes());
  const std::string crlf = "00B052\tCarriage\r\n00B053\tNext\r\n";
  // CRLF line ends, with the MAC matching the second line, 00B053.
  out.write(harness, "crlf",
            FuzzInputWriter().rest(Bytes{0x00, 0xB0, 0x53, 0, 0, 0}).rest(Bytes(crlf.begin(), crlf.end())).bytes());
}

// The catalogues msgfmt makes of the project's own translations.
void catalogue_seeds(CorpusWriter& out, const fs::path& source, const fs::path& scratch) {
  const std::string harness = "message_catalogue_fuzz";
  out.begin(harness);
  for (const char* language : {"en", "zh_CN"}) {
    const fs::path mo = scratch / (std::string(language) + ".mo");
    const std::string command = "msgfmt -o '" + mo.string() + "' '" + (source / "po" / (std::string(language) + ".po")).string() + "'";
    // A non-zero status from msgfmt throws, ending the run.
    if (std::system(command.c_str()) != 0) throw std::runtime_error("msgfmt failed on the " + std::string(language) + " catalogue");
    std::ifstream in(mo, std::ios::binary);
    out.write(harness, language, Bytes(std::istreambuf_iterator<char>(in), {}));
  }
}

void bitmap_seeds(CorpusWriter& out) {
  const std::string harness = "bitmap_fuzz";
  out.begin(harness);
  const auto bmp = [](const QImage& image) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "BMP");
    return Bytes(bytes.begin(), bytes.end());
  };
  // A width of 13 gives 39-byte RGB rows, padded to 40 in a BMP, so decoders meet row padding.
  // Channels stay in range: at most 12*19 = 228 and 6*31 = 186.
  QImage colour(13, 7, QImage::Format_RGB888);
  for (int y = 0; y < colour.height(); ++y)
    for (int x = 0; x < colour.width(); ++x) colour.setPixelColor(x, y, QColor(x * 19, y * 31, 200));
  out.write(harness, "rgb24", bmp(colour));
  out.write(harness, "argb32", bmp(colour.convertToFormat(QImage::Format_ARGB32)));
  out.write(harness, "indexed8", bmp(colour.convertToFormat(QImage::Format_Indexed8)));
  out.write(harness, "mono", bmp(colour.convertToFormat(QImage::Format_Mono)));
}

void scenario_seeds(CorpusWriter& out, const fs::path& source) {
  const std::string harness = "scenario_fuzz";
  out.begin(harness);
  // Every .json file in sim/scenarios becomes a seed named by its stem.
  for (const auto& entry : fs::directory_iterator(source / "sim" / "scenarios"))
    if (entry.path().extension() == ".json")
      out.write(harness, entry.path().stem().string(), file_bytes(entry.path()));
}

void password_seeds(CorpusWriter& out) {
  const std::string harness = "passwords_fuzz";
  out.begin(harness);
  const std::vector<std::pair<std::string, std::string>> texts = {
      {"default-av", "HomePlugAV"},
      {"default-hp10", "HomePlug"},
      {"shortest", "abcd"},
      {"longest", "abcdefghijklmnopqrstuvwx"},
      {"device-password", "QWER-TYUI-OPAS-DFGH"},
      {"cp936", cp936("网络密码")},
      {"utf8", "网络密码"},
      {"controls", std::string("a\x1b[2Jb\r\x7f\x00z", 10)},
  };
  for (const auto& [name, text] : texts) out.write(harness, name, Bytes(text.begin(), text.end()));
}

void device_password_seeds(CorpusWriter& out) {
  const std::string harness = "device_password_fuzz";
  out.begin(harness);
  const std::vector<std::pair<std::string, std::string>> texts = {
      {"right", "QWER-TYUI-OPAS-DFGH"},
      {"lower-undashed", "qwertyuiopasdfgh"},
      {"wrong", "WRON-GPAS-SWOR-DXXX"},
      {"short", "abc"},
      {"network-name", "MyHome2026"},
  };
  // Family (AV, HomePlug 1.0, Turbo), then the road: password dialog, add device, name.
  for (std::uint8_t family = 0; family < 3; ++family)
    for (const std::uint8_t road : {std::uint8_t{0x00}, std::uint8_t{0x04}, std::uint8_t{0x08}})
      for (const auto& [name, text] : texts) {
        // "network-name" is kept only on road 0x08 and the other texts only off it, while "short"
        // goes on every road. That gives 4+4+2 = 10 seeds per family, 30 in all, plus rules-only.
        if ((road == 0x08) != (name == "network-name") && name != "short") continue;
        out.write(harness, name + "-" + std::to_string(family) + "-" + std::to_string(road),
                  FuzzInputWriter().byte(static_cast<std::uint8_t>(family | road)).rest(Bytes(text.begin(), text.end())).bytes());
      }
  out.write(harness, "rules-only", FuzzInputWriter().byte(3).rest(Bytes{'a', 'b', '-', 'c'}).bytes());
}

// Every message of the wire helper's protocol, as the client and the helper write them:
// the frames a scan sends, and ones the rules refuse (IPv4, a group source, too short).
void wire_request_seeds(CorpusWriter& out, const Traffic& scan) {
  namespace wire = zv::wire;
  const std::string harness = "wire_request_fuzz";
  out.begin(harness);
  auto message = [](const auto& value) {
    std::array<std::uint8_t, wire::kMaxMessage> bytes{};
    // encode returning 0 means the value broke a bound, and that throws.
    const std::size_t size = wire::encode(value, bytes);
    if (size == 0) throw std::runtime_error("a wire seed breaks a bound");
    return Bytes(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(size));
  };
  Bytes ipv4(60, 0);
  // Source first byte 0x02 is unicast; EtherType 0x08 0x00.
  ipv4[6] = 0x02;
  ipv4[12] = 0x08;
  Bytes groupSource(60, 0);
  // Source first byte 0x01 sets the group bit.
  groupSource[6] = 0x01;
  groupSource[12] = 0x88;
  groupSource[13] = 0xE1;
  out.write(harness, "list", message(wire::Request(wire::ListRequest{})));
  out.write(harness, "open", message(wire::Request(wire::OpenRequest{"enp0s31f6"})));
  out.write(harness, "close", message(wire::Request(wire::CloseRequest{7})));
  out.write(harness, "send-ipv4", message(wire::Request(wire::SendRequest{0, ipv4})));
  out.write(harness, "send-group-source", message(wire::Request(wire::SendRequest{1, groupSource})));
  out.write(harness, "send-short", message(wire::Request(wire::SendRequest{2, Bytes(20, 0x88)})));
  std::size_t n = 0;
  for (const Bytes& frame : scan.answers) {
    if (n == 6) break;
    // Up to six scan frames between 60 bytes and kMaxSentFrame, each written both as a send
    // request and as a frame event.
    if (frame.size() < 60 || frame.size() > wire::kMaxSentFrame) continue;
    out.write(harness, "send-" + std::to_string(n), message(wire::Request(wire::SendRequest{0, frame})));
    out.write(harness, "frame-" + std::to_string(n), message(wire::Reply(wire::FrameEvent{3, 1700000000000000000ull, frame})));
    ++n;
  }
  out.write(harness, "hello", message(wire::Reply(wire::HelloReply{wire::kProtocolVersion, true})));
  wire::InterfacesReply listing;
  listing.interfaces.push_back({"eth0", "", {0x02, 0, 0, 0, 0, 1}, wire::OpenStatus::Opened});
  listing.interfaces.push_back({"wlan-bridge.1", "uplink", {0x02, 0, 0, 0, 0, 2}, wire::OpenStatus::WithoutCapability});
  out.write(harness, "interfaces", message(wire::Reply(listing)));
  out.write(harness, "opened", message(wire::Reply(wire::OpenedReply{4, wire::OpenStatus::Opened, ""})));
  out.write(harness, "open-failed", message(wire::Reply(wire::OpenedReply{wire::kNoHandle, wire::OpenStatus::NoSuchDevice, "No such device"})));
  out.write(harness, "not-sent", message(wire::Reply(wire::NotSentReply{4, wire::SendResult::NotManagement})));
  out.write(harness, "not-sent-foreign-source", message(wire::Reply(wire::NotSentReply{2, wire::SendResult::ForeignSource})));
  out.write(harness, "open-down", message(wire::Reply(wire::OpenedReply{wire::kNoHandle, wire::OpenStatus::InterfaceDown, ""})));
  out.write(harness, "closed-down", message(wire::Reply(wire::ClosedEvent{0, wire::CloseReason::Down})));
  out.write(harness, "closed-gone", message(wire::Reply(wire::ClosedEvent{7, wire::CloseReason::Gone})));
  out.write(harness, "closed-failed", message(wire::Reply(wire::ClosedEvent{3, wire::CloseReason::Failed})));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s SOURCE_DIR CORPUS_DIR\n", argv[0]);
    // A wrong argument count exits with 2; any exception below exits with 1.
    return 2;
  }
  try {
    const fs::path source = argv[1];
    CorpusWriter out(argv[2]);
    // One scratch folder holds every trace and upgrade file; each record call rewrites them.
    const fs::path scratch = zv::fuzz::scratch_folder();
    const auto scenario = [&](const char* name) {
      return zv::sim::load_scenario_file((source / "sim" / "scenarios" / name).string());
    };
    const zv::sim::Scenario avHome = scenario("av-home.json");
    const Traffic home = scan_only(avHome, scratch);
    const Traffic longHeader = scan_only(scenario("av-long-header.json"), scratch);
    const Traffic hp10 = scan_only(scenario("hp10-network.json"), scratch);
    const zv::sim::Scenario turbo = scenario("turbo-network.json");
    const Traffic turboScan = scan_only(turbo, scratch);
    std::map<std::size_t, Traffic> turboUpgrades;
    // One turbo upgrade per config size; turbo_seeds writes a seed for each map entry.
    for (const std::size_t size : {384, 960, 1024}) turboUpgrades[size] = turbo_upgrade(turbo, scratch, size);

    // All traffic is recorded before any seeds are written, and each harness's old seeds are
    // cleared only by its own begin call.
    confirmation_seeds(out, {home, longHeader}, av_upgrade(avHome, scratch, true),
                       av_upgrade(avHome, scratch, false));
    hp10_seeds(out, {hp10, turboScan});
    network_info_seeds(out, home, longHeader);
    turbo_seeds(out, turboUpgrades);
    pib_seeds(out);
    nvm_seeds(out);
    state_seeds(out, home);
    link_history_seeds(out, home);
    preferences_seeds(out);
    oui_seeds(out);
    catalogue_seeds(out, source, scratch);
    bitmap_seeds(out);
    scenario_seeds(out, source);
    password_seeds(out);
    device_password_seeds(out);
    wire_request_seeds(out, home);
    // The summary of seed counts is printed only when every harness was written without an
    // exception.
    out.report();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "make_fuzz_corpus: %s\n", e.what());
    return 1;
  }
  return 0;
}
