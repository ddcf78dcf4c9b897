#pragma once
// Which language the user reads: Chinese (the program's own texts) or English. Chosen as
// gettext chooses a catalogue, by the first of LANGUAGE, LC_ALL, LC_MESSAGES and LANG that
// is set and not empty, whether or not that locale is generated on the machine.

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace zv {

enum class Language { Chinese, English };

// Reads one environment variable; nullopt when it is not set.
using EnvironmentReader = std::function<std::optional<std::string>(const char* name)>;
// The process environment.
std::optional<std::string> process_environment(const char* name);

// Chinese for zh*, for C and POSIX (also with a codeset, "C.UTF-8") and when nothing is
// set; English for every other language. LANGUAGE may list several ("de:zh_CN"): the
// first that has a catalogue (Chinese or English) counts, and a list of languages without
// one reads English.
Language language_from_environment(const EnvironmentReader& read = process_environment);

// The language of a program started with `argv`: that of its --lang option ("--lang X" or
// "--lang=X") when it names one, else `saved` (the user's own choice, when the program
// keeps one), else the environment's. A --lang the parser will refuse is passed over here.
Language language_for_program(int argc, const char* const* argv, std::optional<Language> saved = std::nullopt,
                              const EnvironmentReader& read = process_environment);

// "zh" or "en" (also "zh_CN", "en_GB.UTF-8", any case); nullopt for anything else.
std::optional<Language> parse_language(std::string_view text);

// "zh_CN" or "en": the catalogue folder's name under share/locale.
const char* catalogue_name(Language language);
// "zh" or "en", as --lang takes it.
const char* language_code(Language language);

}  // namespace zv
