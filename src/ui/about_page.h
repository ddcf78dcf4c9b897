#pragma once
// The about page (version, automatic scanning on and off). A placeholder until that
// page is built; the sheet only knows its constructor.

#include <QWidget>

namespace zv::ui {

class AboutPage final : public QWidget {
 public:
  explicit AboutPage(QWidget* parent = nullptr) : QWidget(parent) { setObjectName("aboutPage"); }
};

}  // namespace zv::ui
