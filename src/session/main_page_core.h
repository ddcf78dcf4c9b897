#pragma once
// The main page without its widgets: the scan and rescan rules, the refresh that turns new
// stations into device records and finishes an add-device operation, the choice of the
// current NIC and the page's texts. The GUI's page and the command-line front end both
// drive it; what must be drawn goes through MainPageView.

#include <string>

#include "discovery/main_page_seam.h"
#include "language/translation.h"
#include "session/device_rows.h"
#include "session/main_page_state.h"

namespace zv {

class Session;

// The texts of the page's four labels (UTF-8), in the program's language.
struct MainPageTexts {
  std::string status;       // "正在添加设备，请耐心等待...", " 正在扫描，请稍候...", ...
  std::string networkType;  // "网络类型: 公共网络" or "网络类型: 私有网络"
  std::string deviceCount;  // "3 台电力线以太网适配器:"
  std::string connection;   // "连接到 ..." or "未搜索到本地电力线以太网适配器"
  // No adapter on the current NIC (connection then reads kNoAdapterText, translated).
  bool noAdapter = false;
};

// What the page's widgets do for its logic. The command-line front end draws nothing.
class MainPageView {
 public:
  virtual ~MainPageView() = default;
  // The core's device rows (MainPageCore::rows) changed: show them. Nothing may be sent
  // or changed in the core from here.
  virtual void show_device_rows() = 0;
  virtual void show_texts(const MainPageTexts& texts) = 0;
  // One row per NIC with a present adapter and a non-zero MAC, row selectedLocalItem
  // selected; empty the list first.
  virtual void fill_local_list() = 0;
  virtual void clear_local_list() = 0;
  // The NIC of the local list's selected row; -1 when no row is selected.
  virtual int selected_local_nic() const = 0;
  // The add-device dialog, if one is open, ends (result 0).
  virtual void end_add_dialog() = 0;
  // The add-device dialog's progress text moves on by one step.
  virtual void advance_add_progress() = 0;
  virtual void enable_upgrade_button(bool enabled) = 0;
  virtual void enable_reset_button(bool enabled) = 0;
};

// The owner name of the page's message boxes.
inline constexpr const char* kMainPageWindow = "main page";
inline constexpr const char* kNoAdapterText = N_("未搜索到本地电力线以太网适配器");
inline constexpr const char* kNoAdapterRescanText =
    N_("未搜索到本地电力线以太网适配器，请检查连接是否正常.");
// A device button pressed with no device row selected (caption "注意!", warning icon).
inline constexpr const char* kSelectDeviceText = N_("请选中一个设备.");
// The status text once a scan has run, by the automatic scanning preference.
inline constexpr const char* kStatusAutoScanOn = N_(" 自动扫描已开启 ");
inline constexpr const char* kStatusAutoScanOff = N_(" 自动扫描已关闭 ");

class MainPageCore final : public MainPageSeam {
 public:
  // Installs itself as the discovery's main page; both must outlive it.
  MainPageCore(Session& session, MainPageView& view);
  ~MainPageCore() override;
  MainPageCore(const MainPageCore&) = delete;
  MainPageCore& operator=(const MainPageCore&) = delete;

  // --- the page's life ---
  // The first scan and what follows it at initialisation: begin_scan, the auto-scan token
  // of the preferences, select_local_adapter, refresh_main_page(5). The GUI calls it once
  // the window is shown; the state was loaded by the session before.
  void start();
  // The sheet shows the page: texts of phase 3, the cycle restarted, and a rescan when
  // automatic scanning is on, an adapter was seen at an earlier activation and the
  // private network page allows it.
  void activate();
  // The page is left or the sheet closes: the state is saved.
  void deactivate();

  // --- operations other pages and dialogs call ---
  // clear_station_table, then start_scan with the preferences' timer unit and auto-scan
  // flag and retry count 3. 1 when a local adapter was found.
  int begin_scan();
  // The scan button: refresh requested, begin_scan, the no-adapter message (owned by
  // `owner`, none when empty) unless suppressed, the connection text, the local list
  // refilled, the station table cleared. An exception shows "发生未知错误！". 1: found.
  int rescan(const std::string& owner);
  // The NIC of the selected local row (the first NIC with an adapter when none is
  // selected) becomes currentNic; nothing changes when there is no such NIC.
  void select_local_adapter();
  void update_status_texts(int phase);
  // The texts again with the phase of the last update (a flag they show has changed).
  void update_status_texts() { update_status_texts(lastPhase_); }

  // --- MainPageSeam (called by discovery) ---
  void enable_upgrade_button() override;
  void enable_reset_button() override;
  void station_table_cleared() override;
  // The page's refresh: device list, texts, new stations become device records, a
  // pending add-device operation finishes or counts a wait, a changed NIC table refills
  // the local list and clears the station table. After a cycle's full scan (phase 7) the
  // current NIC's stations go into the link history. Asked for inside a scan or inside
  // itself, it runs once that ends instead.
  void refresh_main_page(int phase) override;

  Session& session() { return s_; }
  int refreshes() const { return refreshes_; }
  // Refreshes that followed a scan cycle's full scan (phase 7).
  int full_scans() const { return fullScans_; }

  // --- the device rows ---
  const DeviceRows& rows() const { return rows_; }
  // The rows again from the station table and the records, without asking the stations.
  void update_device_rows();
  // A record was renamed or got a password text: the rows show it.
  void reread_device_records();
  void clear_device_rows();
  void remove_device_row(const MacAddress& mac);

 private:
  bool take_over_stations();
  bool note_nic_changes();
  void finish_add(bool endDialog);
  void run_refresh(int phase);

  Session& s_;
  MainPageView& view_;
  DeviceRows rows_;
  int lastPhase_ = 5;
  bool refreshing_ = false;
  int deferredPhase_ = -1;
  int refreshes_ = 0;
  int fullScans_ = 0;
};

// The page's four texts for a phase (what update_status_texts shows).
MainPageTexts main_page_texts(const Session& session, int phase);

}  // namespace zv
