/*
 * Checks how the interface language is chosen: from environment variables read through a lookup
 * function, from a language option text, and for a whole program from its arguments, a saved
 * choice and the environment. Each table case gives its environment as a map read through a
 * lambda, so the tests never read the real process environment. Chinese is the result when nothing
 * is set and for C and POSIX. English is the result for a language without a catalogue.
 */
#include "language/language_choice.h"

#include <gtest/gtest.h>

#include <map>
#include <vector>

namespace zv {
namespace {

// One table row: a label printed on failure, the variables that are set, and the language
// expected.
struct ChoiceCase {
  const char* what;
  std::map<std::string, std::string> environment;
  Language expected;
};

class LanguageChoice : public ::testing::TestWithParam<ChoiceCase> {};

TEST_P(LanguageChoice, FollowsTheFirstVariableSetInGettextsOrder) {
  const ChoiceCase& c = GetParam();
  // A name missing from the map reads as unset. A name mapped to an empty string is passed on as
  // empty, and the chooser must treat it as unset.
  const auto read = [&c](const char* name) -> std::optional<std::string> {
    const auto found = c.environment.find(name);
    if (found == c.environment.end()) return std::nullopt;
    return found->second;
  };
  EXPECT_EQ(language_from_environment(read), c.expected) << c.what;
}

// Test names are built from the row index, since the labels hold spaces that gtest does not allow
// in names.
INSTANTIATE_TEST_SUITE_P(
    Table, LanguageChoice,
    ::testing::Values(
        ChoiceCase{"nothing set", {}, Language::Chinese},
        ChoiceCase{"LANG alone", {{"LANG", "en_US.UTF-8"}}, Language::English},
        ChoiceCase{"LC_MESSAGES alone", {{"LC_MESSAGES", "en_GB"}}, Language::English},
        ChoiceCase{"LC_ALL alone", {{"LC_ALL", "en_US.UTF-8"}}, Language::English},
        ChoiceCase{"LANGUAGE alone", {{"LANGUAGE", "en"}}, Language::English},
        ChoiceCase{"zh locale", {{"LANG", "zh_CN.UTF-8"}}, Language::Chinese},
        ChoiceCase{"zh_TW is Chinese too", {{"LANG", "zh_TW.UTF-8"}}, Language::Chinese},
        ChoiceCase{"C", {{"LANG", "C"}}, Language::Chinese},
        ChoiceCase{"POSIX", {{"LC_ALL", "POSIX"}}, Language::Chinese},
        ChoiceCase{"C with a codeset", {{"LANG", "C.UTF-8"}}, Language::Chinese},
        ChoiceCase{"a language without a catalogue", {{"LANG", "de_DE.UTF-8"}}, Language::English},
        ChoiceCase{"LANGUAGE before LC_ALL", {{"LANGUAGE", "zh_CN"}, {"LC_ALL", "en_US.UTF-8"}}, Language::Chinese},
        ChoiceCase{"LC_ALL before LC_MESSAGES", {{"LC_ALL", "en_US.UTF-8"}, {"LC_MESSAGES", "zh_CN.UTF-8"}}, Language::English},
        ChoiceCase{"LC_MESSAGES before LANG", {{"LC_MESSAGES", "zh_CN.UTF-8"}, {"LANG", "en_US.UTF-8"}}, Language::Chinese},
        ChoiceCase{"an empty variable counts as unset", {{"LC_ALL", ""}, {"LANG", "en_US.UTF-8"}}, Language::English},
        ChoiceCase{"LANGUAGE's first language with a catalogue", {{"LANGUAGE", "de:zh_CN:en"}}, Language::Chinese},
        ChoiceCase{"LANGUAGE of languages without a catalogue", {{"LANGUAGE", "de:fr"}, {"LANG", "zh_CN.UTF-8"}}, Language::English},
        ChoiceCase{"LANGUAGE made of empty entries is passed over", {{"LANGUAGE", ":"}, {"LANG", "en_US.UTF-8"}}, Language::English},
        // C and POSIX in LANGUAGE mean the program's own language, as in the other variables.
        ChoiceCase{"LANGUAGE C", {{"LANGUAGE", "C"}, {"LANG", "en_US.UTF-8"}}, Language::Chinese},
        ChoiceCase{"LANGUAGE C alone", {{"LANGUAGE", "C"}}, Language::Chinese},
        ChoiceCase{"LANGUAGE POSIX after a language without a catalogue", {{"LANGUAGE", "de:POSIX:en"}}, Language::Chinese}),
    [](const ::testing::TestParamInfo<ChoiceCase>& param) { return "case" + std::to_string(param.index); });

// Parsing ignores case and takes a full locale name by its language part; any other text, the
// empty one included, gives nullopt.
TEST(LanguageOption, TakesZhAndEnOnly) {
  EXPECT_EQ(parse_language("zh"), Language::Chinese);
  EXPECT_EQ(parse_language("EN"), Language::English);
  EXPECT_EQ(parse_language("en_GB.UTF-8"), Language::English);
  EXPECT_EQ(parse_language("de"), std::nullopt);
  EXPECT_EQ(parse_language(""), std::nullopt);
  EXPECT_STREQ(language_code(Language::English), "en");
  EXPECT_STREQ(catalogue_name(Language::Chinese), "zh_CN");
}

// Only LANG is set, to English, so an English result without option or saved choice comes from the
// environment.
TEST(LanguageForProgram, LangBeforeTheSavedChoiceBeforeTheEnvironment) {
  const auto english = [](const char* name) -> std::optional<std::string> {
    return std::string(name) == "LANG" ? std::optional<std::string>("en_US.UTF-8") : std::nullopt;
  };
  struct Case {
    std::vector<const char*> argv;
    std::optional<Language> saved;
    Language expected;
  };
  // The --lang option, as a separate argument or with =, beats the saved choice, which beats LANG.
  // An unknown value or a missing one is passed over here, and nothing after -- is taken as an
  // option.
  const Case cases[] = {
      {{"zv350ctl", "scan"}, std::nullopt, Language::English},
      {{"zv350ctl", "scan"}, Language::Chinese, Language::Chinese},
      {{"zv350ctl", "--lang", "zh", "scan"}, std::nullopt, Language::Chinese},
      {{"zv350ctl", "scan", "--lang=zh"}, Language::English, Language::Chinese},
      {{"zv350", "--lang", "en"}, Language::Chinese, Language::English},
      {{"zv350ctl", "--lang", "de", "scan"}, std::nullopt, Language::English},  // refused later
      {{"zv350ctl", "--lang"}, Language::Chinese, Language::Chinese},
      {{"zv350ctl", "rename", "--", "--lang=zh"}, std::nullopt, Language::English},
  };
  // The last argument labels a failing case.
  for (const Case& c : cases)
    EXPECT_EQ(language_for_program(static_cast<int>(c.argv.size()), c.argv.data(), c.saved, english), c.expected)
        << c.argv.back();
}

}  // namespace
}  // namespace zv
