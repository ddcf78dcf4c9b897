#pragma once
// The language the user chose on the about page, kept in the user's own settings
// (~/.config/zv350/zv350.conf), not in Prefs.dat, which the program never writes. It
// takes effect at the next start; --lang still overrides it.

#include <optional>

#include "language/language_choice.h"

namespace zv::ui {

// nullopt: none chosen, the environment decides.
std::optional<Language> saved_language();
void save_language(std::optional<Language> language);

}  // namespace zv::ui
