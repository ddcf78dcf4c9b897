#pragma once
// The rows of the device list, decided once by the core for both front ends: one row per
// remote station of the current NIC that is in use and answers, with its record's name
// and password text, its rate and quality band. The window shows them through a table
// model, the command line prints them.
//
// A refresh asks every station in use (not the local adapter) once whether it is alive:
// on a HomePlug AV network a GET_VERSION it must answer within 100 ms; HomePlug 1.0 and
// Turbo stations never answer it, so there an entry in use is alive. Between refreshes
// the rows are brought in step with the station table and the records using what the
// last refresh learnt, without asking again.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "base/mac.h"
#include "language/marked_text.h"

namespace zv {

struct Discovery;
struct StationEntry;

struct DeviceRow {
  MacAddress mac{};
  int station = 0;              // its entry in the current NIC's station block, 0..31
  std::int32_t deviceType = 0;  // as when the row's icon was last set
  bool hasRecord = false;
  std::string name;          // CP936, the record's name; empty without a record
  std::string passwordText;  // CP936, the record's password text; empty without a record
  // Without a record the row is named "设备 N" after its position when it was added.
  int defaultNumber = 0;
  // The rate shown (Mbps) and its band: taken when the station's rate changed, not on
  // every drift of the measurement.
  double rate = 0;
  std::string_view band = "-";
};

// The image of a row by its station's device type: 2 -> 1, 4 -> 2, 5 -> 3, else 0.
int row_icon(std::int32_t deviceType);

class DeviceRows {
 public:
  // `now`: seconds since 1970, for the records' lastSeen. `rateColumnShown`: the rate
  // column of the window is shown, so a rate taken into a row clears the station's
  // rate-changed flag (without it the flag stays for the next reader).
  DeviceRows(Discovery& d, std::function<std::int64_t()> now, bool rateColumnShown);

  // Asks every station once whether it is alive (see above), then update().
  void refresh();
  // Brings the rows in step with the current NIC's station table and the records: adds a
  // row for each alive station in use without one (not the local adapter), refreshes the
  // others' record texts, type and rate, removes the rows of stations no longer alive or
  // in use, notes on each shown station's record when and on which network it was seen,
  // and writes the NIC's station count. Nothing changes while the current NIC has no
  // local adapter.
  void update();
  // The rows' record texts again (a record was renamed, deleted or got a password).
  void reread_records();
  void clear();
  void remove(const MacAddress& mac);

  const std::vector<DeviceRow>& rows() const { return rows_; }
  const DeviceRow* find(const MacAddress& mac) const;
  // Each row's password text as written (CP936; "无" without a record), in row order: what
  // a new device password is compared with.
  std::vector<std::string> password_texts() const;
  // The rows in the order a sort by column `column` (as if all five columns existed) in
  // `direction` puts them: indices into rows().
  std::vector<std::size_t> sorted(int column, int direction) const;
  // GET_VERSION probes the refreshes sent, and the virtual or real milliseconds they
  // waited, since the start.
  std::int64_t probes_sent() const { return probesSent_; }
  std::int64_t probe_wait_ms() const { return probeWaitUs_ / 1000; }

 private:
  bool alive(const MacAddress& mac) const;
  void take_record(DeviceRow& row);

  Discovery& d_;
  std::function<std::int64_t()> now_;
  bool rateColumnShown_;
  std::vector<DeviceRow> rows_;
  std::vector<MacAddress> alive_;  // what the last refresh found alive
  std::int64_t probesSent_ = 0;
  std::int64_t probeWaitUs_ = 0;
};

// The texts of a row as the user reads them, in the program's language (UTF-8).
std::string row_name_text(const DeviceRow& row);
std::string row_password_text(const DeviceRow& row);
std::string row_rate_text(const DeviceRow& row);  // "%.2f", "?" for 0

// The password text a row without a record shows.
inline constexpr const char* kNoPasswordText = N_("无");

}  // namespace zv
