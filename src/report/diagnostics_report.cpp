#include "report/diagnostics_report.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

#include "base/filled_pattern.h"
#include "base/printable_text.h"
#include "language/translation.h"
#include "records/device_records.h"
#include "records/fixed_text.h"
#include "report/release_texts.h"
#include "report/report_redaction.h"
#include "session/session.h"
#include "state/cp936_text.h"

namespace zv {
namespace {

constexpr ReportColumn kHistoryColumns[] = {
    {N_("设备"), 100},     {N_("MAC地址"), 120}, {N_("密码"), 110},     {N_("速率 (Mbps)"), 70},
    {N_("网络"), 70},      {N_("最后一次连接时间"), 120},             {N_("版本"), 100},
    {N_("发包"), 45},      {N_("丢失"), 45},     {N_("丢弃"), 45},      {N_("失败"), 45},
    {N_("最高速率"), 70},  {N_("最低速率"), 60}};
constexpr std::size_t kBasicHistoryColumns = 7;

const std::string kDashLine(142, '-');
constexpr const char* kUnknown = "?";
// A record whose station was never seen: no time, rather than the first second of 1970.
constexpr const char* kNeverSeen = N_("无");

// The text's title row: the history list's column titles, one per value of a row, so a
// spreadsheet or a reader lines them up the same way.
std::string history_titles(std::int16_t diagnosticsLevel) {
  std::string titles;
  for (const ReportColumn& column : history_columns(diagnosticsLevel))
    titles += (titles.empty() ? "" : "\t") + std::string(translate(column.title));
  return titles + "\n";
}

// "%.2f" of a rate; "?" when it is not a number.
std::string rate_decimal(double rate) { return std::isfinite(rate) ? fill_pattern("%.2f", rate) : kUnknown; }

// The history's rate cell: the whole Mbps with at least two digits; "?" for no rate (0)
// and for one that is no number or beyond any link.
std::string rate_cell(double rate) {
  if (!std::isfinite(rate) || rate == 0.0 || std::fabs(rate) >= 2147483647.0) return kUnknown;
  return fill_pattern("%.2d", static_cast<int>(rate));
}

bool is_av_kind(std::int32_t kind) { return kind == kAdapterAvFirstFamily || kind == kAdapterAv2400; }

class ReportBuilder {
 public:
  ReportBuilder(const ReportSources& sources, const ReportSetting& setting)
      : src_(sources), set_(setting), red_(setting.redact), level_(sources.prefs.diagnosticsLevel) {}

  DiagnosticsReport build() {
    note_secrets();
    for (int n = 0; n < std::min<int>(src_.nicCount, kMaxNics); ++n) {
      const MacAddress nicMac = src_.discovery.stationBlocks[static_cast<std::size_t>(n)].nicMac;
      if (is_zero_mac(nicMac.data())) continue;
      nic_entries(n, nicMac);
    }
    host_entries();
    history_rows();
    if (red_.on()) {
      for (std::string& row : out_.technical) red_.scrub(row);
      for (HistoryRow& row : out_.history)
        for (std::string& cell : row.cells) red_.scrub(cell);
    }
    out_.text = file_text();
    return std::move(out_);
  }

 private:
  void line(std::string text) { out_.technical.push_back(std::move(text)); }

  // Every secret of the state, also those of rows not shown, so none survives anywhere.
  void note_secrets() {
    if (!red_.on()) return;
    const DiscoveryState& s = src_.discovery;
    for (const StationBlock& block : s.stationBlocks) {
      red_.note_secret(field_text(block.networkName));
      red_.note_secret(format_mac(MacAddress(block.nicMac)));
      red_.note_secret(format_mac(MacAddress(block.localMac)));
      for (const StationEntry& entry : block.stations) {
        red_.note_secret(format_mac(MacAddress(entry.mac)));
        red_.note_secret(field_text(entry.networkName));
      }
    }
    for (int i = 0; i < std::clamp(s.deviceCount, 0, kMaxDeviceRecords); ++i) {
      const DeviceRecord& record = s.deviceRecords[static_cast<std::size_t>(i)];
      red_.note_secret(field_text(record.passwordText));
      red_.note_secret(field_text(record.name));
      red_.note_secret(field_text(record.networkName));
      red_.note_secret(format_mac(MacAddress(record.mac)));
    }
    red_.note_secret(field_text(s.avNetwork.name));
    red_.note_secret(field_text(s.hp10Network.name));
    red_.note_secret(printable(set_.host.hostName));
    red_.note_secret(printable(set_.host.userName));
  }

  // NIC `n` under the number the command line and the scan log give it.
  void nic_entries(int n, const MacAddress& nicMac) {
    const StationBlock& block = src_.discovery.stationBlocks[static_cast<std::size_t>(n)];
    line(fill_pattern("On NIC #%d MAC = ", n) + red_.mac(nicMac));
    const MacAddress localMac = block.localMac;
    if (block.localPresent == 0 || is_zero_mac(localMac.data())) {
      line(translate("   无电力适配器连接"));
      line("");
      return;
    }
    const std::int32_t kind = block.localKind;
    const TurboAdapterTexts& turbo = src_.discovery.turboAdapters[static_cast<std::size_t>(n)];
    line(translate("   电力线以太网适配器 #1 MAC = ") + red_.mac(localMac));
    line(translate("   网络名称: ") + red_.network_name(field_text(block.networkName)));
    if (level_ > 1 && kind == kAdapterTurbo)
      line(fill_pattern(translate("   生产商: %s, 机型: %s."), field_text(turbo.manufacturer).c_str(),
                  field_text(turbo.model).c_str()));
    else
      line(translate("   生产商: ") +
           printable(cp936_to_utf8(lookup_vendor(src_.oui, src_.prefs, localMac.data()))));
    if (kind == kAdapterTurbo)
      line(fill_pattern(translate("   版本: %s   ( %s )"), field_text(turbo.versionText).c_str(),
                  field_text(turbo.firmwareText).c_str()));
    else if (is_av_kind(kind))
      line(fill_pattern(translate("   版本: %s "), field_text(block.firmwareVersion).c_str()));
    else
      line(translate("   版本: HP 1.0"));
    if (level_ > 1) {
      const NicRecord& nic = src_.nicRecords[static_cast<std::size_t>(n)];
      line(fill_pattern(translate("   读数据: %u (%u KB), 写数据: %u (%u KB)"), nic.framesReceived,
                  nic.bytesReceived >> 10, nic.framesSent, nic.bytesSent >> 10));
      const RateRecord rate = block.nicRate;
      line(fill_pattern(translate("   丢弃 = %u, 失败 = %u, 最高速率 = %s Mbps. 最低速率 = %s Mbps"), rate.counterB,
                  rate.counterA, rate_decimal(rate.highest).c_str(), rate_decimal(rate.lowest).c_str()));
    }
    line("");
  }

  void host_entries() {
    const HostFacts& host = set_.host;
    line(translate("计算机网络名称: ") + red_.secret(printable(host.hostName)));
    line(translate("用户名: ") + red_.secret(printable(host.userName)));
    line(fill_pattern(translate("微处理器: %d"), host.processorType) +
         (host.processorName.empty() ? "" : " (" + printable(host.processorName) + ")"));
    line(fill_pattern(translate("OS 平台: %s   V%d.%d, Build %d"), printable(host.osName).c_str(), host.osMajor,
                host.osMinor, host.osBuild));
    line(" ");
    // The caption as the program names itself in the user's language.
    line(printable(translate(std::string(fixed_text(src_.prefs.appCaption)))) + "    " + version_text(set_.buildDate));
    line(fill_pattern(translate("库文件: %-14s"), printable(host.captureLibrary).c_str()));
  }

  std::string last_seen(std::int64_t seconds) const {
    if (seconds == 0) return translate(kNeverSeen);
    std::tm t{};
    if (set_.clock.toLocal == nullptr || !set_.clock.toLocal(seconds, t)) return kUnknown;
    return last_seen_text(t, src_.prefs.twelveHourTime != 0, red_.on());
  }

  // The cells every history row starts with: what the record itself holds.
  std::vector<std::string> record_cells(const DeviceRecord& record, const std::string& rate) const {
    const std::string password = field_text(record.passwordText);
    const MacAddress mac = record.mac;
    // A name the user typed may say whose it is or where it stands: withheld, numbered so
    // that the rows stay apart.
    return {red_.on() ? std::string(kWithheld) + " " + std::to_string(out_.history.size() + 1) : field_text(record.name),
            red_.mac(mac),
            password.empty() ? translate("无") : red_.secret(password),
            rate,
            red_.network_name(field_text(record.networkName)),
            last_seen(record.lastSeen)};
  }

  // The current NIC's stations with a record, in table order (dropped ones too, not the
  // local adapter), then every other record, so that any record can be found and deleted.
  void history_rows() {
    const DiscoveryState& s = src_.discovery;
    const int nic = src_.currentNic >= 0 && src_.currentNic < kMaxNics ? src_.currentNic : 0;
    const StationBlock& block = s.stationBlocks[static_cast<std::size_t>(nic)];
    const MacAddress localMac = block.localMac;
    std::vector<bool> listed(kMaxDeviceRecords, false);
    for (const StationEntry& entry : block.stations) {
      const MacAddress mac = entry.mac;
      if (is_zero_mac(mac.data()) || mac == localMac) continue;
      const int index = find_device_by_mac(s, mac.data());
      if (index == 0 || listed[static_cast<std::size_t>(index - 1)]) continue;
      listed[static_cast<std::size_t>(index - 1)] = true;
      const DeviceRecord& record = s.deviceRecords[static_cast<std::size_t>(index - 1)];
      const std::string firmware = field_text(entry.firmwareVersion);
      const std::int32_t type = entry.deviceType;
      HistoryRow row{mac, record_cells(record, rate_cell(entry.rate.current))};
      row.cells.push_back(type == kDeviceTurbo ? "MAC " + firmware : (is_av_kind(type) ? firmware : "HP 1.0"));
      if (level_ > 1) {
        const RateRecord rate = entry.rate;
        const std::int32_t sightings = entry.sightings, dropCredit = entry.dropCredit;
        row.cells.insert(row.cells.end(), {fill_pattern("%d", sightings), fill_pattern("%d", dropCredit),
                                           fill_pattern("%u", rate.counterB), fill_pattern("%u", rate.counterA),
                                           rate_decimal(rate.highest), rate_decimal(rate.lowest)});
      }
      out_.history.push_back(std::move(row));
    }
    const int records = std::clamp(s.deviceCount, 0, kMaxDeviceRecords);
    for (int i = 0; i < records; ++i) {
      const DeviceRecord& record = s.deviceRecords[static_cast<std::size_t>(i)];
      const MacAddress mac = record.mac;
      if (listed[static_cast<std::size_t>(i)] || mac == localMac || is_zero_mac(mac.data())) continue;
      // Not in the station table: no rate, version or counters to show.
      HistoryRow row{mac, record_cells(record, kUnknown)};
      row.cells.resize(history_columns(level_).size(), kUnknown);
      out_.history.push_back(std::move(row));
    }
  }

  std::string file_text() const {
    std::tm now{};
    const bool known = set_.clock.toLocal != nullptr && set_.clock.toLocal(set_.clock.now, now);
    // The standard time text ends with its own line break, so an empty line follows.
    std::string text = translate("诊断信息报告:\t\t\t\t\t") +
                       (known ? standard_time_text(now, red_.on()) : kUnknown) + "\n\n";
    text += translate("应用程序") + release_date_text(set_.buildDate) + "\n";
    text += printable(std::string(fixed_text(src_.prefs.noticeText))) + "\n\n";
    text += translate("主机信息:\n") + kDashLine;
    for (const std::string& row : out_.technical) text += "\n" + row;
    text += translate("\n\n\n远程电力线以太网适配器:\n");
    text += kDashLine + "\n" + history_titles(level_) + kDashLine;
    for (const HistoryRow& row : out_.history) {
      text += "\n" + row.cells.front();
      for (std::size_t i = 1; i < row.cells.size(); ++i) text += "\t" + row.cells[i];
      text += "\n";
    }
    // A text file ends with a line end, so the last line reaches every tool.
    if (text.back() != '\n') text += "\n";
    red_.scrub(text);
    return text;
  }

  // A stored or received text made safe for one cell: no value starts a line or a cell of
  // its own, nor steers a terminal.
  std::string printable(std::string_view text) const {
    return set_.shown == ShownText::Pictures ? control_pictures(text) : escape_for_terminal(text);
  }

  // A text field of a record, in the records' code page.
  std::string field_text(std::span<const char> field) const { return printable(cp936_to_utf8(fixed_text(field))); }

  const ReportSources& src_;
  const ReportSetting& set_;
  ReportRedaction red_;
  std::int16_t level_;
  DiagnosticsReport out_;
};

}  // namespace

std::span<const ReportColumn> history_columns(std::int16_t diagnosticsLevel) {
  return std::span<const ReportColumn>(kHistoryColumns).first(diagnosticsLevel > 1 ? std::size(kHistoryColumns)
                                                                                  : kBasicHistoryColumns);
}

ReportSources report_sources(const Session& session) {
  return ReportSources{session.prefs,
                       session.oui,
                       session.records(),
                       session.transport.nicRecords,
                       session.transport.nicCount,
                       session.transport.currentNic};
}

DiagnosticsReport build_diagnostics_report(const ReportSources& sources, const ReportSetting& setting) {
  return ReportBuilder(sources, setting).build();
}

}  // namespace zv
