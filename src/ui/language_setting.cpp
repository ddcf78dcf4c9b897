/*
 * Reads and writes the chosen language under the key "language" in the native-format, user-scope
 * QSettings for organisation and application zv350; having no choice removes the key.
 */
#include "ui/language_setting.h"

#include <QSettings>

namespace zv::ui {
namespace {

constexpr const char* kKey = "language";

QSettings user_settings() { return QSettings(QSettings::NativeFormat, QSettings::UserScope, "zv350", "zv350"); }

}  // namespace

std::optional<Language> saved_language() {
  return parse_language(user_settings().value(kKey).toString().toStdString());
}

void save_language(std::optional<Language> language) {
  QSettings settings = user_settings();
  // The stored value is language_code's text for the language, which saved_language reads back
  // through parse_language.
  if (language)
    settings.setValue(kKey, QString::fromLatin1(language_code(*language)));
  else
    settings.remove(kKey);
}

}  // namespace zv::ui
