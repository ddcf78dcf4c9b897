#include "language/message_catalogue.h"

#include <fstream>
#include <iterator>

namespace zv {
namespace {

constexpr std::uint32_t kMagic = 0x950412de;
constexpr std::size_t kHeaderSize = 28;
constexpr std::uintmax_t kMaxFileSize = 8u << 20;

// Reads 32-bit words in the file's byte order.
struct Words {
  std::string_view bytes;
  bool bigEndian = false;

  std::uint32_t at(std::size_t offset) const {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data() + offset);
    return bigEndian ? std::uint32_t{p[0]} << 24 | std::uint32_t{p[1]} << 16 | std::uint32_t{p[2]} << 8 | p[3]
                     : std::uint32_t{p[3]} << 24 | std::uint32_t{p[2]} << 16 | std::uint32_t{p[1]} << 8 | p[0];
  }
};

// String `index` of the table at `table`: its bytes, which must end in a NUL inside the
// file. nullopt when anything lies outside.
std::optional<std::string_view> string_at(const Words& words, std::uint32_t table, std::uint32_t index) {
  const std::uint64_t entry = table + std::uint64_t{index} * 8;
  if (entry + 8 > words.bytes.size()) return std::nullopt;
  const std::uint64_t length = words.at(static_cast<std::size_t>(entry));
  const std::uint64_t offset = words.at(static_cast<std::size_t>(entry + 4));
  if (offset + length + 1 > words.bytes.size() || words.bytes[offset + length] != '\0') return std::nullopt;
  return words.bytes.substr(static_cast<std::size_t>(offset), static_cast<std::size_t>(length));
}

}  // namespace

std::optional<MessageCatalogue> MessageCatalogue::parse(std::span<const std::uint8_t> bytes) {
  MessageCatalogue catalogue;
  catalogue.bytes_ = std::make_shared<const std::string>(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  Words words{*catalogue.bytes_};
  if (words.bytes.size() < kHeaderSize) return std::nullopt;
  if (words.at(0) != kMagic) {
    words.bigEndian = true;
    if (words.at(0) != kMagic) return std::nullopt;
  }
  if (words.at(4) >> 16 > 1) return std::nullopt;  // a major revision we do not know
  const std::uint32_t count = words.at(8);
  const std::uint32_t originals = words.at(12);
  const std::uint32_t translations = words.at(16);
  // Each entry takes 8 bytes of each table, so a count beyond the file is a lie.
  if (count > words.bytes.size() / 8) return std::nullopt;
  catalogue.translations_.reserve(count);
  for (std::uint32_t i = 0; i < count; ++i) {
    const auto original = string_at(words, originals, i);
    const auto translation = string_at(words, translations, i);
    if (!original || !translation) return std::nullopt;
    // The header (empty original), plural entries (a NUL inside) and entries with a
    // context (an EOT inside) never match a plain text.
    if (original->empty() || translation->empty()) continue;
    if (original->find('\0') != std::string_view::npos || original->find('\x04') != std::string_view::npos)
      continue;
    catalogue.translations_.emplace(*original, translation->data());
  }
  return catalogue;
}

std::optional<MessageCatalogue> MessageCatalogue::load(const std::filesystem::path& file) {
  std::error_code error;
  if (!std::filesystem::is_regular_file(file, error)) return std::nullopt;
  const std::uintmax_t size = std::filesystem::file_size(file, error);
  if (error || size > kMaxFileSize) return std::nullopt;
  std::ifstream in(file, std::ios::binary);
  std::string content;
  content.resize(static_cast<std::size_t>(size));
  if (!in.read(content.data(), static_cast<std::streamsize>(size))) return std::nullopt;
  return parse(std::span(reinterpret_cast<const std::uint8_t*>(content.data()), content.size()));
}

const char* MessageCatalogue::find(std::string_view original) const {
  const auto found = translations_.find(original);
  return found == translations_.end() ? nullptr : found->second;
}

}  // namespace zv
