#pragma once
// Printing the diagnostics report from memory: no file is written for the printer, so no
// report (with its passwords) is left behind in a shared folder.

#include <QString>

#include <functional>

#include "language/translation.h"

class QPrinter;
class QWidget;

namespace zv::ui {

struct ReportPrinting {
  // Whether the system has a printer; null: asks Qt (QPrinterInfo).
  std::function<bool()> hasPrinter{};
  // Lets the user choose the printer and its settings into `printer`; false when the user
  // cancels. Null: the print dialog.
  std::function<bool(QPrinter& printer, QWidget* owner)> choose{};
};

// What the page says when there is no printer at all (caption "注意!", warning).
inline constexpr const char* kNoPrinterText = N_("只有安装打印机后才能执行打印相关的操作.");

enum class PrintResult { Printed, Cancelled, NoPrinter, Failed };

// Prints `text` (plain text, tabs kept as tab stops) on the printer the user chooses.
PrintResult print_report(const QString& text, const ReportPrinting& printing, QWidget* owner);

}  // namespace zv::ui
