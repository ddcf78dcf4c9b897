#pragma once
// The about page without its widgets: its texts and the automatic scanning switch, the one
// preference a user changes while the program runs.

#include <string>
#include <string_view>

#include "state/preferences.h"

namespace zv {

class ScanCycle;

// In the program's language, but for the address and the notice, which read as stored.
struct AboutTexts {
  std::string caption;      // the application caption, "ZV350 应用软件"
  std::string versionText;  // "v1.0    发布日期:  110919" (release_texts.h)
  std::string webAddress;   // what the link button shows and opens
  std::string noticeText;   // the rights notice
};

// The page's texts for a build date (normally build_date()).
AboutTexts about_texts(const PrefsRecord& prefs, std::string_view buildDate);

// Whether the switch shows on: the preference autoScan is non-zero.
bool auto_scan_on(const PrefsRecord& prefs);

// The main page's status text for the switch: " 自动扫描已开启 " or " 自动扫描已关闭 ".
const char* auto_scan_status_text(bool on);

// Sets the preference autoScan (1 or 0) and lets the scan cycle run or holds it with that
// value as token, at once. Only for this run: Prefs.dat is never written, so the next
// start reads it again. Returns the status text the main page shows now.
const char* set_auto_scan(PrefsRecord& prefs, ScanCycle& cycle, bool on);

// The switch clicked: on becomes off and off becomes on.
const char* toggle_auto_scan(PrefsRecord& prefs, ScanCycle& cycle);

}  // namespace zv
