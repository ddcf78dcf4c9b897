/*
 * Checks the reader of gettext-style binary catalogues against images built in memory, in both
 * byte orders, and checks the translation layer that uses it. mo_file lays out a header, two
 * tables of length/offset pairs and NUL-terminated texts. parse must accept such images and refuse
 * any truncated or inconsistent one. find returns only plain, non-empty translations. translate
 * falls back to the text as written.
 */
#include "language/message_catalogue.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "language/translation.h"

namespace zv {
namespace {

using Bytes = std::vector<std::uint8_t>;
using Entries = std::vector<std::pair<std::string, std::string>>;

// Writes value as four bytes at `at`, most significant first when bigEndian. For example,
// 0x11223344 becomes 11 22 33 44, or 44 33 22 11 for little-endian. The caller must have sized
// bytes so that at + 4 fits.
void put32(Bytes& bytes, std::size_t at, std::uint32_t value, bool bigEndian) {
  for (int i = 0; i < 4; ++i)
    bytes[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(value >> (bigEndian ? 24 - 8 * i : 8 * i));
}

// A catalogue laid out as msgfmt lays it out: header, the two tables, then the texts.
Bytes mo_file(const Entries& entries, bool bigEndian = false) {
  const std::size_t n = entries.size();
  // With the 28-byte header, n = 5 entries put the originals table at 28, the translations table
  // at 68 and the first text at 108. Header words 4, 20 and 24 stay zero.
  const std::size_t originals = 28, translations = originals + 8 * n;
  Bytes bytes(translations + 8 * n, 0);
  put32(bytes, 0, 0x950412de, bigEndian);
  put32(bytes, 8, static_cast<std::uint32_t>(n), bigEndian);
  put32(bytes, 12, static_cast<std::uint32_t>(originals), bigEndian);
  put32(bytes, 16, static_cast<std::uint32_t>(translations), bigEndian);
  const auto add_text = [&bytes, bigEndian](std::size_t entry, const std::string& text) {
    put32(bytes, entry, static_cast<std::uint32_t>(text.size()), bigEndian);
    // The offset is taken before the insert, so it points at this text's first byte. The length
    // excludes the NUL appended after it.
    put32(bytes, entry + 4, static_cast<std::uint32_t>(bytes.size()), bigEndian);
    bytes.insert(bytes.end(), text.begin(), text.end());
    bytes.push_back(0);
  };
  for (std::size_t i = 0; i < n; ++i) add_text(originals + 8 * i, entries[i].first);
  for (std::size_t i = 0; i < n; ++i) add_text(translations + 8 * i, entries[i].second);
  return bytes;
}

// Besides one plain pair, these entries are a header with an empty key, an empty translation, a
// plural pair and a context-qualified key. The test expects none of these to be findable.
const Entries kEntries = {
    {"", "Content-Type: text/plain; charset=UTF-8\n"},
    {"扫描", "Scan"},
    {"关闭", ""},  // not translated yet
    {std::string("设备\0设备", 13), std::string("Device\0Devices", 14)},
    {"menu\x04" "扫描", "Scan now"},
};

TEST(MessageCatalogue, FindsTranslationsInEitherByteOrder) {
  for (const bool bigEndian : {false, true}) {
    const auto catalogue = MessageCatalogue::parse(mo_file(kEntries, bigEndian));
    ASSERT_TRUE(catalogue) << bigEndian;
    EXPECT_STREQ(catalogue->find("扫描"), "Scan");
    EXPECT_EQ(catalogue->find("关闭"), nullptr) << "an empty translation is none";
    EXPECT_EQ(catalogue->find("设备"), nullptr) << "plural entries do not match a plain text";
    EXPECT_EQ(catalogue->find(""), nullptr) << "the header is no translation";
    // Of the five entries, only the one plain, non-empty translation counts.
    EXPECT_EQ(catalogue->size(), 1u);
  }
}

TEST(MessageCatalogue, RefusesWhatIsNotAWholeCatalogue) {
  const Bytes good = mo_file(kEntries);
  std::vector<std::pair<const char*, Bytes>> bad;
  bad.emplace_back("empty", Bytes{});
  bad.emplace_back("cut header", Bytes(good.begin(), good.begin() + 20));
  // Dropping 3 bytes cuts into the last translation's text, so its table entry runs past the end.
  bad.emplace_back("cut text", Bytes(good.begin(), good.end() - 3));
  Bytes magic = good;
  magic[0] ^= 0xFF;
  bad.emplace_back("wrong magic", magic);
  Bytes count = good;
  // The image is little-endian, so these patches write little-endian too.
  put32(count, 8, 0x7FFFFFFF, false);
  bad.emplace_back("count beyond the file", count);
  Bytes offset = good;
  // This is the first original's offset field: the table starts at 28 and each entry's offset
  // follows its 4-byte length.
  put32(offset, 28 + 4, 0xFFFFFFF0, false);
  bad.emplace_back("text offset beyond the file", offset);
  Bytes nul = good;
  nul.back() = 'x';
  bad.emplace_back("last text without its NUL", nul);
  Bytes revision = good;
  // A revision word of 0x00020000 carries 2 in its upper 16 bits.
  put32(revision, 4, 0x00020000, false);
  bad.emplace_back("unknown major revision", revision);
  for (const auto& [what, bytes] : bad) EXPECT_FALSE(MessageCatalogue::parse(bytes)) << what;
}

TEST(Translation, UsesTheCatalogueAndKeepsUntranslatedTextsAsWritten) {
  // The parse result is dereferenced directly; the other test proves these bytes parse.
  use_catalogue(Language::English, *MessageCatalogue::parse(mo_file(kEntries)));
  EXPECT_STREQ(translate("扫描"), "Scan");
  EXPECT_STREQ(translate("关闭"), "关闭");
  EXPECT_EQ(translate(std::string("扫描")), "Scan");
  EXPECT_EQ(current_language(), Language::English);
  // A language whose catalogue is nowhere: every text as written.
  EXPECT_FALSE(use_language(Language::Chinese, {"/nonexistent"}));
  EXPECT_STREQ(translate("扫描"), "扫描");
  EXPECT_EQ(current_language(), Language::Chinese);
}

}  // namespace
}  // namespace zv
