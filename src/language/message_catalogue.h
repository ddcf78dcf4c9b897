#pragma once
// A message catalogue in the GNU gettext binary format (.mo, made by msgfmt from a .po
// file): the translation of each original text. Only singular entries without context
// are looked up; others are kept but never match a plain text.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>

namespace zv {

class MessageCatalogue {
 public:
  // Decodes `bytes` (either byte order). nullopt when they are not a whole catalogue: a
  // wrong magic number, a table or text outside the bytes, or a text without its NUL.
  static std::optional<MessageCatalogue> parse(std::span<const std::uint8_t> bytes);
  // Reads and decodes a file of at most 8 MiB; nullopt when it cannot be read or decoded.
  static std::optional<MessageCatalogue> load(const std::filesystem::path& file);

  // The translation of `original`, or nullptr when the catalogue has none (an empty
  // translation counts as none, as with gettext).
  const char* find(std::string_view original) const;
  std::size_t size() const { return translations_.size(); }

 private:
  // The file; the map points into it, so it stays where it is when the catalogue moves.
  std::shared_ptr<const std::string> bytes_;
  std::unordered_map<std::string_view, const char*> translations_;
};

}  // namespace zv
