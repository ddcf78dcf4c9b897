/*
 * Builds three hand-made report states, one per adapter family (HomePlug AV, HomePlug 1.0 and
 * Turbo), so the report tests know every byte they feed in. The helpers write straight into a
 * ReportState's discovery tables through its block, station and record accessors. Text that may
 * hold Chinese goes through set_text, which stores it in CP936 as the records do. Each state ends
 * with its secrets list: the texts a redacted report must leave out.
 */
#include "report/report_states.h"

#include <algorithm>

#include "base/mac.h"
#include "records/fixed_text.h"
#include "state/cp936_text.h"

namespace zv::test {
namespace {

// Every caller passes a colon-separated literal, and the parse result is dereferenced as it is.
MacAddress mac(const char* text) { return *parse_mac(text); }

// Converts UTF-8 to CP936 before storing, so a name like 客厅 lands in the code page the record
// fields hold. Pure-ASCII texts such as firmware strings go through set_fixed_text directly.
void set_text(std::span<char> field, const std::string& utf8) { set_fixed_text(field, utf8_to_cp936(utf8)); }

// nicCount only grows, to the highest NIC index plus one. In hp10_state it is set to 3 first;
// adding NIC 1 gives max(3, 2) = 3 and adding NIC 2 gives max(3, 3) = 3, so the count stays at 3.
void add_nic(ReportState& s, int nic, const char* nicMac) {
  s.block(nic).nicMac = mac(nicMac);
  s.nicCount = std::max(s.nicCount, nic + 1);
}

// Marks the NIC's block as having a local adapter of the given kind, with its MAC and network
// name.
void add_local(ReportState& s, int nic, const char* localMac, std::int32_t kind, const std::string& network) {
  StationBlock& b = s.block(nic);
  b.localPresent = 1;
  b.localKind = kind;
  b.localMac = mac(localMac);
  set_text(b.networkName, network);
}

// Fills the entry at a fixed slot, so gaps between slots stay empty. It returns the entry so the
// caller can add sightings and rates, or clear inUse, afterwards.
StationEntry& add_station(ReportState& s, int nic, int index, const char* stationMac, std::int32_t type,
                          double rate, const std::string& firmware) {
  StationEntry& e = s.station(nic, index);
  e.inUse = 1;
  e.mac = mac(stationMac);
  e.deviceType = type;
  e.rate.current = rate;
  set_text(e.firmwareVersion, firmware);
  return e;
}

void add_record(ReportState& s, const char* recordMac, const std::string& name, const std::string& password,
                const std::string& network, std::int64_t lastSeen) {
  // Records are appended at deviceCount, which is post-incremented. The first call fills index 0,
  // and the records keep call order.
  DeviceRecord& r = s.record(s.discovery->deviceCount++);
  r.mac = mac(recordMac);
  set_text(r.name, name);
  set_text(r.passwordText, password);
  set_text(r.networkName, network);
  r.lastSeen = lastSeen;
}

void set_rates(RateRecord& r, std::uint32_t counterA, std::uint32_t counterB, double highest, double lowest) {
  r.counterA = counterA;
  r.counterB = counterB;
  r.highest = highest;
  r.lowest = lowest;
}

// The same host facts go into every state so the report's host section stays fixed; hp10_state
// overrides only the host and user names.
HostFacts fixed_host() {
  HostFacts h;
  h.hostName = "study-pc";
  h.userName = "alice";
  h.processorType = 8664;
  h.processorName = "x86_64, Simulated CPU @ 2.00GHz";
  h.osName = "Debian GNU/Linux 12 (bookworm)";
  h.osMajor = 6;
  h.osMinor = 1;
  h.osBuild = 0;
  h.captureLibrary = "libpcap version 1.10.3 (with TPACKET_V3)";
  return h;
}

void set_turbo_texts(TurboAdapterTexts& t, const char* manufacturer, const char* model, const char* version,
                     const char* firmware) {
  set_fixed_text(t.manufacturer, manufacturer);
  set_fixed_text(t.model, model);
  set_fixed_text(t.versionText, version);
  set_fixed_text(t.firmwareText, firmware);
}

// vendorCount is kept equal to the single entry pushed into the table.
VendorTable one_vendor(Oui oui, const char* name) {
  VendorTable t;
  VendorEntry e;
  e.oui = oui;
  set_fixed_text(e.name, name);
  t.vendorTable.push_back(e);
  t.vendorCount = 1;
  return t;
}

}  // namespace

ReportState av_state() {
  ReportState s;
  s.prefs.diagnosticsLevel = 2;
  s.prefs.twelveHourTime = 1;
  // The OUI 00:B0:52 is the prefix of every adapter and station MAC in this state, so all of them
  // resolve to this vendor.
  s.oui = one_vendor({0x00, 0xB0, 0x52}, "Sim Chips");
  s.host = fixed_host();

  add_nic(s, 0, "02:5A:56:00:00:01");
  add_local(s, 0, "00:B0:52:0A:00:01", kAdapterAvFirstFamily, "Kitchen-Net-7");
  set_fixed_text(s.block(0).firmwareVersion, "QA-1000-MAC-3-3-3312-01-20110801-FINAL");
  // NIC 0's rates: counters 1 and 3, highest 150, lowest 85.
  set_rates(s.block(0).nicRate, 1, 3, 150, 85);
  // Only NIC 0's traffic counters are set; NIC 1's stay zero.
  s.nicRecords[0].framesReceived = 1234;
  s.nicRecords[0].bytesReceived = 2000000;
  s.nicRecords[0].framesSent = 567;
  s.nicRecords[0].bytesSent = 80000;

  add_nic(s, 1, "02:5A:56:00:00:02");
  add_local(s, 1, "00:B0:52:0B:00:01", kAdapterAv2400, "Kitchen-Net-7");
  // Each block keeps its own adapter's firmware text, while the discovery state holds only one
  // shared text.
  set_fixed_text(s.block(1).firmwareVersion, "QB-2400-MAC-5-2-5214-02-20140301-FINAL");
  // The last adapter identified was NIC 1's; NIC 0 still shows its own.
  set_fixed_text(s.discovery->firmwareText, "QB-2400-MAC-5-2-5214-02-20140301-FINAL");

  // Living-room station: 12 sightings, a drop credit of 2 and its own rate record, so this one
  // entry carries the detail fields.
  StationEntry& livingRoom =
      add_station(s, 0, 0, "00:B0:52:0A:00:02", kDeviceAv, 158, "QA-1400-MAC-3-4-3412-01-20120315-FINAL");
  livingRoom.sightings = 12;
  livingRoom.dropCredit = 2;
  set_rates(livingRoom.rate, 4, 5, 160.5, 120.25);
  // A station with current rate 0.
  add_station(s, 0, 1, "00:B0:52:0A:00:03", kDeviceAv2400, 0, "QB-2400-MAC-5-2-5214-02-20140301-FINAL");
  // This entry carries the local adapter's own MAC. Its firmware text states what the report is
  // expected to do with it.
  add_station(s, 0, 2, "00:B0:52:0A:00:01", kDeviceAv, 150, "the local adapter itself: not listed");
  // No device record is added for :09, so this station has no name to report.
  add_station(s, 0, 3, "00:B0:52:0A:00:09", kDeviceAv, 99, "no device record: not listed");
  // Slot 4 is left empty. Slot 5 is filled and then taken out of use, so its data exists but the
  // entry is inactive.
  StationEntry& dropped = add_station(s, 0, 5, "00:B0:52:0A:00:05", kDeviceAv, 7, "QA-1000-MAC-3-3-3312-01-20110801-FINAL");
  dropped.inUse = 0;

  // The first record is the local adapter, last seen at the report's own time.
  add_record(s, "00:B0:52:0A:00:01", "书房", "QWER-TYUI-OPAS-DFGH", "Kitchen-Net-7", kReportNow);
  add_record(s, "00:B0:52:0A:00:02", "客厅", "ZXCV-BNMA-SDFG-HJKL", "Kitchen-Net-7", 1316435400);  // 12:30
  // A record with an empty password.
  add_record(s, "00:B0:52:0A:00:03", "设备 3", "", "Kitchen-Net-7", 1316437500);                    // 13:05
  // This record belongs to the dropped station and names a different network than the others.
  add_record(s, "00:B0:52:0A:00:05", "车库", "MNBV-CXZL-KJHG-FDSA", "Old-Garage-Net", 1316304600);  // 00:10

  // With twelveHourTime set, the records' times 13:05 and 00:10 appear here as 01:05 and 12:10.
  s.secrets = {"Kitchen-Net-7",     "Old-Garage-Net",    "QWER-TYUI-OPAS-DFGH", "ZXCV-BNMA-SDFG-HJKL",
               "MNBV-CXZL-KJHG-FDSA", "study-pc",        "alice",               "02:5A:56:00:00:01",
               "02:5A:56:00:00:02", "00:B0:52:0A:00:01", "00:B0:52:0B:00:01",   "00:B0:52:0A:00:02",
               "00:B0:52:0A:00:03", "00:B0:52:0A:00:05", "14:03",               "12:30",
               "01:05",             "12:10"};
  return s;
}

ReportState hp10_state() {
  ReportState s;
  // Level 1 and a 24-hour clock, the opposite of av_state's settings.
  s.prefs.diagnosticsLevel = 1;
  s.prefs.twelveHourTime = 0;
  s.host = fixed_host();
  s.host.hostName = "den";
  s.host.userName = "bob.smith";

  s.nicCount = 3;  // NIC 0 has no address and is not listed
  add_nic(s, 1, "02:5A:56:00:00:02");
  add_nic(s, 2, "02:5A:56:00:00:03");
  add_local(s, 2, "02:48:50:0C:00:01", kAdapterHomePlug10, "HomePlug");
  // The current NIC is the only one with a local adapter. NIC 1 has an address but no adapter.
  s.currentNic = 2;

  // HomePlug 1.0 stations are given empty firmware texts.
  add_station(s, 2, 0, "02:48:50:0C:00:02", kDeviceHomePlug10, 11, "");
  // A fractional rate, 9.75.
  add_station(s, 2, 1, "02:48:50:0C:00:04", kDeviceHomePlug10, 9.75, "");
  add_station(s, 2, 2, "02:48:50:0C:00:05", kDeviceHomePlug10, 5, "");
  // The local adapter's record, last seen now.
  add_record(s, "02:48:50:0C:00:01", "设备 1", "", "HomePlug", kReportNow);
  // Last seen on an earlier day than the report, as the trailing note shows.
  add_record(s, "02:48:50:0C:00:02", "设备 2", "HP10STATIONPWD02", "HomePlug", 1315559220);  // 9th, 09:07
  // A record on another network, Neighbours.
  add_record(s, "02:48:50:0C:00:04", "邻居", "", "Neighbours", 1316303940);                  // 23:59
  // lastSeen 0 gives a record that was never seen.
  add_record(s, "02:48:50:0C:00:05", "Never seen", "", "HomePlug", 0);

  s.secrets = {"Neighbours",        "HP10STATIONPWD02",  "bob.smith",         "02:5A:56:00:00:02",
               "02:5A:56:00:00:03", "02:48:50:0C:00:01", "02:48:50:0C:00:02", "02:48:50:0C:00:04",
               "09:07",             "23:59",             "14:03"};
  return s;
}

ReportState turbo_state() {
  ReportState s;
  s.prefs.diagnosticsLevel = 2;
  s.prefs.twelveHourTime = 1;
  s.host = fixed_host();

  // Both NICs get an address, and each then gets its own Turbo adapter.
  for (int nic = 0; nic < 2; ++nic) add_nic(s, nic, nic == 0 ? "02:5A:56:00:00:01" : "02:5A:56:00:00:02");
  add_local(s, 0, "02:48:50:0D:00:01", kAdapterTurbo, "Garage-Turbo");
  add_local(s, 1, "02:48:50:0E:00:01", kAdapterTurbo, "Garage-Turbo");
  // Each Turbo adapter gets its own text set, indexed by NIC. The shared turbo* fields below
  // repeat NIC 1's set.
  set_turbo_texts(s.discovery->turboAdapters[0], "Simulated", "PLT-85 local", "Version 1.4", "PLT-TURBO-FW  1.8.0");
  set_turbo_texts(s.discovery->turboAdapters[1], "Other Works", "PLT-14", "Version 1.2", "PLT-TURBO-FW  1.6.1");
  // The last Turbo adapter that answered was NIC 1's.
  set_fixed_text(s.discovery->turboManufacturer, "Other Works");
  set_fixed_text(s.discovery->turboModel, "PLT-14");
  set_fixed_text(s.discovery->turboVersionText, "Version 1.2");
  set_fixed_text(s.discovery->turboFirmwareText, "PLT-TURBO-FW  1.6.1");
  // NIC 0's rates with both counters at zero.
  set_rates(s.block(0).nicRate, 0, 0, 85, 30);
  s.nicRecords[1].framesReceived = 4294967295u;  // counters are unsigned
  s.nicRecords[1].bytesReceived = 4294967295u;

  // This station's firmware text equals the version text of NIC 0's local adapter.
  StationEntry& turbo = add_station(s, 0, 0, "02:48:50:0D:00:02", kDeviceTurbo, 70, "Version 1.4");
  turbo.sightings = 40;
  set_rates(turbo.rate, 0, 1, 72, 64);
  // A HomePlug 1.0 station listed in a Turbo NIC's block, so the report sees mixed device types.
  add_station(s, 0, 1, "02:48:50:0D:00:04", kDeviceHomePlug10, 12, "");
  // The local adapter's record has its own password, unlike the other states' local records.
  add_record(s, "02:48:50:0D:00:01", "设备 1", "TURBOLOCALPASS01", "Garage-Turbo", kReportNow);
  add_record(s, "02:48:50:0D:00:02", "阁楼", "TURBOSTATIONPW02", "Garage-Turbo", 1316437500);
  add_record(s, "02:48:50:0D:00:04", "设备 3", "", "Garage-Turbo", 1316435400);

  s.secrets = {"Garage-Turbo",      "TURBOLOCALPASS01",  "TURBOSTATIONPW02",  "study-pc",
               "alice",             "02:5A:56:00:00:01", "02:5A:56:00:00:02", "02:48:50:0D:00:01",
               "02:48:50:0E:00:01", "02:48:50:0D:00:02", "02:48:50:0D:00:04", "14:03",
               "01:05",             "12:30"};
  return s;
}

}  // namespace zv::test
