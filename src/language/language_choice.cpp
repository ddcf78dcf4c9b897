/*
 * Picks the interface language, Chinese or English. A --lang option on the command line wins, then
 * a saved choice, then the locale environment variables in priority order. The chosen language
 * then maps to a catalogue name and a short code. Environment lookups go through a passed-in
 * reader, with process_environment reading the real environment.
 */
#include "language/language_choice.h"

#include <cctype>
#include <cstdlib>

namespace zv {
namespace {

std::string lower(std::string_view text) {
  std::string result(text);
  // The cast to unsigned char keeps bytes above 0x7F valid input for std::tolower.
  for (char& c : result) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return result;
}

// The language part of a locale name: "zh_CN.UTF-8@x" -> "zh".
std::string language_part(std::string_view locale) {
  // With none of the separators present, the whole name is taken: "EN" gives "en".
  const std::size_t end = locale.find_first_of("_.@");
  return lower(locale.substr(0, end));
}

bool is_c_locale(std::string_view locale) {
  // Only the part before '.' or '@' is compared, so "C.UTF-8" and "POSIX" count as the C locale.
  const std::string base = lower(locale.substr(0, locale.find_first_of(".@")));
  return base == "c" || base == "posix";
}

}  // namespace

std::optional<std::string> process_environment(const char* name) {
  const char* value = std::getenv(name);
  // An unset variable gives no value, unlike a set but empty one, which gives an empty string.
  if (value == nullptr) return std::nullopt;
  return std::string(value);
}

std::optional<Language> parse_language(std::string_view text) {
  const std::string language = language_part(text);
  // Only the language part is compared, so "zh_TW" also gives Chinese.
  if (language == "zh") return Language::Chinese;
  if (language == "en") return Language::English;
  return std::nullopt;
}

Language language_from_environment(const EnvironmentReader& read) {
  for (const char* name : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"}) {
    const std::optional<std::string> value = read(name);
    // An unset or empty variable falls through to the next name in the list.
    if (!value || value->empty()) continue;
    if (std::string_view(name) != "LANGUAGE") {
      if (is_c_locale(*value)) return Language::Chinese;
      // A set variable decides at once: a C locale gives Chinese, an unrecognized language such as
      // "fr_FR" gives English.
      return parse_language(*value).value_or(Language::English);
    }
    // A list of languages in order of preference.
    std::string_view list = *value;
    bool anyLanguage = false;
    while (!list.empty()) {
      const std::size_t colon = list.find(':');
      const std::string_view entry = list.substr(0, colon);
      list = colon == std::string_view::npos ? std::string_view{} : list.substr(colon + 1);
      // Empty entries are skipped: "fr::en" tries "fr", then "en", and gives English.
      if (entry.empty()) continue;
      if (is_c_locale(entry)) return Language::Chinese;
      if (const auto language = parse_language(entry)) return *language;
      anyLanguage = true;
    }
    // Only when every entry was empty does the search go on to LC_ALL and the rest.
    if (anyLanguage) return Language::English;
  }
  // With nothing usable set, Chinese is the default.
  return Language::Chinese;
}

Language language_for_program(int argc, const char* const* argv, std::optional<Language> saved,
                              const EnvironmentReader& read) {
  for (int i = 1; i < argc && argv[i] != nullptr; ++i) {
    const std::string_view word = argv[i];
    if (word == "--") break;
    std::optional<Language> chosen;
    // An unrecognized --lang value does not stop the scan, so a later --lang can still decide.
    if (word == "--lang" && i + 1 < argc && argv[i + 1] != nullptr)
      chosen = parse_language(argv[i + 1]);
    else if (word.starts_with("--lang="))
      chosen = parse_language(word.substr(7));
    if (chosen) return *chosen;
  }
  // The saved choice takes precedence over the environment only when no option decided.
  return saved ? *saved : language_from_environment(read);
}

const char* catalogue_name(Language language) { return language == Language::Chinese ? "zh_CN" : "en"; }

const char* language_code(Language language) { return language == Language::Chinese ? "zh" : "en"; }

}  // namespace zv
