/*
 * Gives the about page its texts from the preferences and runs its scanning switch, which stores
 * the new value and hands it to the scan cycle in one step.
 */
#include "report/about_page.h"

#include "discovery/scan_cycle.h"
#include "language/translation.h"
#include "records/fixed_text.h"
#include "report/release_texts.h"
#include "session/main_page_core.h"

namespace zv {

AboutTexts about_texts(const PrefsRecord& prefs, std::string_view buildDate) {
  return AboutTexts{translate(std::string(fixed_text(prefs.appCaption))), version_text(buildDate),
                    std::string(fixed_text(prefs.webAddress)), std::string(fixed_text(prefs.noticeText))};
}

bool auto_scan_on(const PrefsRecord& prefs) { return prefs.autoScan != 0; }

const char* auto_scan_status_text(bool on) { return on ? kStatusAutoScanOn : kStatusAutoScanOff; }

const char* set_auto_scan(PrefsRecord& prefs, ScanCycle& cycle, bool on) {
  // Stored first, as 1 or 0, so auto_scan_on and the value passed to the cycle agree.
  prefs.autoScan = on ? 1 : 0;
  cycle.suspend_auto_scan(prefs.autoScan);
  return auto_scan_status_text(on);
}

const char* toggle_auto_scan(PrefsRecord& prefs, ScanCycle& cycle) {
  return set_auto_scan(prefs, cycle, !auto_scan_on(prefs));
}

}  // namespace zv
