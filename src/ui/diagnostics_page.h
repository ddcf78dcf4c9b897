#pragma once
// The diagnostics page (technical and history lists, the report). A placeholder until that
// page is built; the sheet only knows its constructor.

#include <QWidget>

namespace zv::ui {

class DiagnosticsPage final : public QWidget {
 public:
  explicit DiagnosticsPage(QWidget* parent = nullptr) : QWidget(parent) { setObjectName("diagnosticsPage"); }
};

}  // namespace zv::ui
