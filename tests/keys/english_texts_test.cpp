// Texts the key roads and the session put together from pieces read wholly in English with
// the English catalogue the build made, and as before once it is gone again.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include "keys/network_page.h"
#include "keys_fixture.h"
#include "language/translation.h"
#include "session/capture_permission.h"

namespace zv {
namespace {

using test::av_with_password;

// A Han character, a CJK sign or a full-width form in UTF-8 (U+3000..U+9FFF, U+FF00..).
bool has_chinese(std::string_view text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c >= 0xE3 && c <= 0xE9) return true;
    if (c == 0xEF && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) >= 0xBC) return true;
  }
  return false;
}

// The English catalogue as the build compiled it (this program sits in <build>/tests),
// loaded for the lifetime of this object; then the program speaks Chinese again.
class EnglishLoaded {
 public:
  EnglishLoaded() {
    const auto build = std::filesystem::read_symlink("/proc/self/exe").parent_path().parent_path();
    auto catalogue = MessageCatalogue::load(build / "po" / "en" / "zv350.mo");
    loaded = catalogue.has_value();
    if (catalogue) use_catalogue(Language::English, std::move(*catalogue));
  }
  ~EnglishLoaded() { use_language(Language::Chinese, {}); }
  EnglishLoaded(const EnglishLoaded&) = delete;
  EnglishLoaded& operator=(const EnglishLoaded&) = delete;

  bool loaded = false;
};

class ComposedText;

struct TextCase {
  const char* what;
  std::function<std::string(ComposedText&)> make;
  std::string english;
  std::string chinese;
};

// A local adapter with a station whose password is known, one that refuses it and one
// without a password (record "Garage").
class ComposedText : public test::KeysTest, public ::testing::WithParamInterface<TextCase> {
 protected:
  void SetUp() override {
    bring_up({nic(0, localAdapter, {known, wrong, unknown})});
    add_password_record(known.mac, known.devicePassword);
    add_password_record(wrong.mac, "WRON-GPAS-SWOR-D003");
    add_record("Garage", unknown.mac);
  }

 public:
  // The last notice of naming the network "MyHome2026" with `scope`.
  std::string notice_of_naming(NetworkScope scope) {
    apply_network_name(ops, "MyHome2026", scope);
    return net.notice.shown.empty() ? "" : net.notice.shown.back().text;
  }

  const sim::AdapterConfig localAdapter = av_with_password(1, "LOCA-LPAS-SWOR-DAAA");
  const sim::AdapterConfig known = av_with_password(2, "KNOW-NPAS-SWOR-D002");
  const sim::AdapterConfig wrong = av_with_password(3, "REAL-PASS-WORD-0003");
  const sim::AdapterConfig unknown = av_with_password(4, "UNKN-OWNP-ASSW-ORD4");
};

TEST_P(ComposedText, ReadsInEnglishWithTheCatalogueAndInChineseWithout) {
  const TextCase& c = GetParam();
  {
    const EnglishLoaded english;
    ASSERT_TRUE(english.loaded) << "the build's po/en/zv350.mo";
    const std::string text = c.make(*this);
    EXPECT_FALSE(has_chinese(text)) << c.what << ": " << text;
    EXPECT_EQ(text, c.english) << c.what;
  }
  EXPECT_EQ(c.make(*this), c.chinese) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Table, ComposedText,
    ::testing::Values(
        TextCase{"set-all naming the device it skipped",
                 [](ComposedText& fixture) { return fixture.notice_of_naming(NetworkScope::AllDevices); },
                 "Some devices could not be added to your network.\nThese devices have no device password "
                 "entered and did not get the new network name: Garage. Select each of them first and click "
                 "\"Enter Password\".",
                 "某些设备是被禁止添加到您的网络.\n以下设备没有输入设备密码，未设置新的网络名称: "
                 "Garage。请先选中设备并点击“输入密码”。"},
        TextCase{"the local adapter set alone, with the name filled in",
                 [](ComposedText& fixture) { return fixture.notice_of_naming(NetworkScope::LocalOnly); },
                 "Local network set to 'MyHome2026'", "本地网络设置 成 'MyHome2026'"},
        TextCase{"the wire helper refused for want of the group, path and command filled in",
                 [](ComposedText&) {
                   return wire_access_text(OpenFailure::HelperNotInGroup, "/usr/lib/zv350/zv350-wire").sentence;
                 },
                 "Cannot open the network card: this user is not in the group zv350 and so may not run "
                 "/usr/lib/zv350/zv350-wire, the helper that sends and receives raw Ethernet frames. Run this "
                 "once in a terminal: sudo usermod -aG zv350 $USER , then log out and log in again.",
                 "无法打开网卡：本用户不在 zv350 组中，不能运行收发原始以太网帧的助手程序 "
                 "/usr/lib/zv350/zv350-wire。请在终端执行一次: sudo usermod -aG zv350 $USER "
                 "，然后注销并重新登录。"}),
    [](const ::testing::TestParamInfo<TextCase>& param) { return "case" + std::to_string(param.index); });

}  // namespace
}  // namespace zv
