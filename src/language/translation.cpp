/*
 * Keeps the program's one language and its optional catalogue in a single static, which
 * use_language or use_catalogue set and both translate overloads read. use_language tries each
 * folder in order and keeps the first catalogue that loads. translate falls back to the original
 * whenever no catalogue is held or the catalogue has no entry for the text.
 */
#include "language/translation.h"

#include <optional>

namespace zv {
namespace {

// Set once at start by the front ends (and by tests between their cases).
struct Translations {
  Language language = Language::Chinese;
  std::optional<MessageCatalogue> catalogue;
};

Translations& translations() {
  // Built on first use, so a translate before any use_language sees Chinese with no catalogue and
  // returns every text unchanged.
  static Translations instance;
  return instance;
}

}  // namespace

std::vector<std::filesystem::path> catalogue_folders(const std::filesystem::path& programFolder) {
  std::vector<std::filesystem::path> folders;
  if (!programFolder.empty()) {
    folders.push_back(programFolder / "locale");
    folders.push_back(programFolder.parent_path() / "share" / "locale");
  }
  folders.push_back(std::filesystem::path(ZV_INSTALL_LOCALE_DIR));
  return folders;
}

bool use_language(Language language, const std::vector<std::filesystem::path>& folders) {
  Translations& t = translations();
  t.language = language;
  // Cleared first so that, even with an empty folder list, no catalogue of the earlier language
  // stays in use.
  t.catalogue.reset();
  for (const std::filesystem::path& folder : folders) {
    t.catalogue = MessageCatalogue::load(folder / catalogue_name(language) / "LC_MESSAGES" / "zv350.mo");
    if (t.catalogue) return true;
  }
  return false;
}

void use_catalogue(Language language, MessageCatalogue catalogue) {
  translations().language = language;
  translations().catalogue = std::move(catalogue);
}

Language current_language() { return translations().language; }

const char* translate(const char* original) {
  const Translations& t = translations();
  if (!t.catalogue || original == nullptr) return original;
  const char* translated = t.catalogue->find(original);
  return translated != nullptr ? translated : original;
}

std::string translate(const std::string& original) {
  const Translations& t = translations();
  if (!t.catalogue) return original;
  const char* translated = t.catalogue->find(original);
  return translated != nullptr ? std::string(translated) : original;
}

}  // namespace zv
