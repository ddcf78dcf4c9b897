/*
 * Prints the report text from memory. It checks for a printer through the hook or Qt's list of
 * installed printers, then lets the user choose one through the hook or the print dialog. It then
 * lays the text out in a QTextDocument in the system's fixed font and prints it, giving one
 * PrintResult.
 */
#include "ui/report_printing.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QTextDocument>
#include <QTextOption>

#include "ui/translated_text.h"

namespace zv::ui {
namespace {

// The report's columns are separated by tabs; eight average characters per stop, as a
// text editor shows them.
constexpr int kTabStopCharacters = 8;

bool system_has_printer() { return !QPrinterInfo::availablePrinterNames().isEmpty(); }

bool choose_in_dialog(QPrinter& printer, QWidget* owner) {
  QPrintDialog dialog(&printer, owner);
  dialog.setObjectName("printReportDialog");
  return dialog.exec() == QDialog::Accepted;
}

}  // namespace

PrintResult print_report(const QString& text, const ReportPrinting& printing, QWidget* owner) {
  // A null hook falls back to the system check. With no printer at all it returns NoPrinter before
  // any printer object or dialog exists.
  if (!(printing.hasPrinter ? printing.hasPrinter() : system_has_printer())) return PrintResult::NoPrinter;
  QPrinter printer(QPrinter::HighResolution);
  printer.setDocName(qtr("诊断信息报告"));
  if (!(printing.choose ? printing.choose(printer, owner) : choose_in_dialog(printer, owner)))
    return PrintResult::Cancelled;

  QTextDocument document;
  document.setDefaultFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
  QTextOption option = document.defaultTextOption();
  // Tab stops are eight advances of 'x' in the fixed font. An advance of 10 px gives a stop every
  // 80 px, so tab-separated columns line up.
  option.setTabStopDistance(QFontMetricsF(document.defaultFont()).horizontalAdvance(QLatin1Char('x')) *
                            kTabStopCharacters);
  // A line wider than the page wraps at a word boundary, or inside a word too wide on its own, so
  // nothing is cut at the margin.
  option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  document.setDefaultTextOption(option);
  document.setPlainText(text);
  document.print(&printer);
  // Only an error state left on the printer after print() counts as Failed.
  return printer.printerState() == QPrinter::Error ? PrintResult::Failed : PrintResult::Printed;
}

}  // namespace zv::ui
