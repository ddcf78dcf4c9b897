// With the English catalogue of the build the diagnostics report, the about page's texts
// and the security check read in English: no Chinese character is left but in the values
// they show (the names of the devices, kept as stored). The golden tests read the same
// states in Chinese, without a catalogue.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "audit/network_audit.h"
#include "language/translation.h"
#include "records/fixed_text.h"
#include "report/about_page.h"
#include "report/report_states.h"
#include "session/program_files.h"
#include "state/cp936_text.h"

namespace zv {
namespace {

using test::ReportState;

// The first Chinese (or full-width) character of `text` as "U+XXXX at N"; nullopt when
// there is none. The ranges are those the catalogue checker looks for.
std::optional<std::string> first_chinese(std::string_view text) {
  for (std::size_t i = 0; i < text.size();) {
    const auto byte = static_cast<unsigned char>(text[i]);
    const std::size_t length = byte < 0x80 ? 1 : byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : 2;
    if (length == 3 && i + 2 < text.size()) {
      const unsigned point = (byte & 0x0Fu) << 12 | (static_cast<unsigned char>(text[i + 1]) & 0x3Fu) << 6 |
                             (static_cast<unsigned char>(text[i + 2]) & 0x3Fu);
      if ((point >= 0x3000 && point <= 0x303F) || (point >= 0x3400 && point <= 0x9FFF) ||
          (point >= 0xFF00 && point <= 0xFFEF)) {
        char where[48];
        std::snprintf(where, sizeof where, "U+%04X at %zu", point, i);
        return where;
      }
    }
    i += length;
  }
  return std::nullopt;
}

// The device names a state holds (UTF-8): the user's data, shown as they are.
std::vector<std::string> device_names(const DiscoveryState& s) {
  std::vector<std::string> names;
  for (const DeviceRecord& record : s.deviceRecords)
    if (const std::string name = cp936_to_utf8(fixed_text(record.name)); !name.empty()) names.push_back(name);
  return names;
}

class InEnglish : public testing::Test {
 protected:
  void SetUp() override {
    // The build compiles po/en.po beside the tests (the zv_catalogues target).
    const auto file = program_folder().parent_path() / "po" / "en" / "zv350.mo";
    std::optional<MessageCatalogue> catalogue = MessageCatalogue::load(file);
    ASSERT_TRUE(catalogue) << file << " is missing: build the target zv_catalogues";
    use_catalogue(Language::English, std::move(*catalogue));
  }
  // Back to Chinese, without a catalogue, for the tests that follow in this process.
  void TearDown() override { use_language(Language::Chinese, {}); }

  // `text` without the `names` in it is all English.
  static void expect_english(std::string text, const std::vector<std::string>& names, const std::string& what) {
    for (const std::string& name : names)
      for (std::size_t at = text.find(name); at != std::string::npos; at = text.find(name, at))
        text.erase(at, name.size());
    const std::optional<std::string> chinese = first_chinese(text);
    EXPECT_FALSE(chinese) << what << ": " << *chinese << " in\n" << text;
  }
};

TEST_F(InEnglish, ReportOfEachFamilyPlainAndRedacted) {
  for (ReportState (*state)() : {test::av_state, test::hp10_state, test::turbo_state}) {
    const ReportState s = state();
    const std::vector<std::string> names = device_names(*s.discovery);
    for (const bool redact : {false, true}) {
      const DiagnosticsReport report = s.build(redact);
      const std::string what = report.technical.front() + (redact ? ", redacted" : "");
      expect_english(report.text, names, what);
      for (const std::string& row : report.technical) expect_english(row, names, what);
      for (const HistoryRow& row : report.history)
        for (const std::string& cell : row.cells) expect_english(cell, names, what);
    }
    const AboutTexts about = about_texts(s.prefs, test::kReportBuildDate);
    expect_english(about.caption + about.versionText + about.noticeText, names, "about page");
  }
  expect_english(translate(kTechnicalColumn.title), {}, "technical column");
}

// Networks that between them raise every finding.
struct AuditCase {
  const char* what;
  ReportState (*state)();
  int nic;
  const char* networkName;  // nullptr: the state's own
  bool av, turbo;
};

TEST_F(InEnglish, EverySecurityFinding) {
  const AuditCase cases[] = {
      {"av, public", test::av_state, 0, "HomePlugAV", true, false},
      {"av, short and common name, unknown passwords", test::av_state, 0, "home1", true, false},
      {"hp10, public", test::hp10_state, 2, nullptr, false, false},
      {"turbo, firmware 1.6", test::turbo_state, 0, nullptr, false, true},
  };
  std::vector<std::string> seen;
  for (const AuditCase& c : cases) {
    ReportState s = c.state();
    DiscoveryState& d = *s.discovery;
    d.local_adapter_is_av = c.av;
    d.local_adapter_is_turbo = c.turbo;
    if (c.networkName != nullptr) set_fixed_text(s.block(c.nic).networkName, c.networkName);
    const std::vector<AuditFinding> findings = audit_network(d, c.nic);
    const std::vector<std::string> names = device_names(d);
    expect_english(audit_status_line(true, findings), names, c.what);
    for (const AuditFinding& f : findings) {
      expect_english(f.title + "\n" + f.reason + "\n" + f.action, names, std::string(c.what) + ": " + f.id);
      if (std::find(seen.begin(), seen.end(), f.id) == seen.end()) seen.push_back(f.id);
    }
  }
  EXPECT_THAT(seen, testing::UnorderedElementsAre("public-network", "short-network-name", "common-network-name",
                                                  "unknown-device-passwords", "weak-keys", "old-firmware"));
  expect_english(audit_status_line(true, {}), {}, "nothing found");
}

}  // namespace
}  // namespace zv
