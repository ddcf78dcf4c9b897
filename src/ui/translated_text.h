#pragma once
// The window's texts in the program's language (see language/translation.h): qtr() marks
// a text for the catalogues and gives it translated, as Qt wants it. Not QObject::tr,
// which reads Qt's own translation files and would pass our catalogues by.

#include <QString>

#include <string>

#include "language/translation.h"

namespace zv::ui {

inline QString qtr(const char* original) { return QString::fromUtf8(translate(original)); }
inline QString qtr(const std::string& original) { return QString::fromStdString(translate(original)); }

}  // namespace zv::ui
