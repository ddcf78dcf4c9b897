#pragma once
// The texts the user reads, in the chosen language. The texts in the code are the
// originals (the program's Chinese, and the command line's own English); a catalogue per
// language, made from po/<language>.po, holds what each original reads in that language.
// The program chooses its language once at start, before it shows or prints anything;
// from then on translate() only reads.

#include <filesystem>
#include <string>
#include <vector>

#include "language/language_choice.h"
#include "language/marked_text.h"
#include "language/message_catalogue.h"

namespace zv {

// The folders a program looks for "<language>/LC_MESSAGES/zv350.mo" in: beside itself
// (the build tree), the tree it is installed in (<program>/../share/locale) and the
// configured prefix.
std::vector<std::filesystem::path> catalogue_folders(const std::filesystem::path& programFolder);

// Makes `language` the program's language with the first catalogue found in `folders`.
// Without a catalogue every text stays as written. Returns whether one was loaded.
bool use_language(Language language, const std::vector<std::filesystem::path>& folders);
// Makes `catalogue` the program's translations (tests).
void use_catalogue(Language language, MessageCatalogue catalogue);

Language current_language();

// `original` in the program's language: its translation, or `original` itself. The
// result lives as long as the program (or `original`).
const char* translate(const char* original);
std::string translate(const std::string& original);

}  // namespace zv
