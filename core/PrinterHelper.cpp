/*
 * Measures the cells first, for the column widths and one shared row height, and then draws them
 * row by row, since no column can be centred before its widest text is known. The overload without
 * a printer takes one from the platform and hands it on. Once BeginDoc has returned, EndDoc
 * follows whether the drawing ends or throws.
 */
#include "core/PrinterHelper.h"

#include <algorithm>

#include "core/Platform.h"

void TPrinterHelper::PrintTable(const TPrintTable& Table) {
  if (Table.empty()) return;
  const std::unique_ptr<IPrinter> printer = Platform().Printer();
  PrintTable(Table, *printer);
}

void TPrinterHelper::PrintTable(const TPrintTable& Table, IPrinter& Printer) {
  if (Table.empty()) return;
  qsizetype columns = 0;
  for (const QStringList& row : Table) columns = std::max(columns, row.size());
  std::vector<int> widths(static_cast<size_t>(columns), 0);
  int height = 0;
  for (const QStringList& row : Table)
    for (qsizetype c = 0; c < row.size(); ++c) {
      widths[static_cast<size_t>(c)] = std::max(widths[static_cast<size_t>(c)], Printer.TextWidth(row.at(c)));
      height = std::max(height, Printer.TextHeight(row.at(c)));
    }

  Printer.BeginDoc(QStringLiteral("Vesk TD"));
  try {
    int y = TopMargin;
    bool pageFull = false;
    for (const QStringList& row : Table) {
      if (row.isEmpty()) continue;
      // The next page starts only when a row goes on it: no blank last page.
      if (pageFull) {
        Printer.NewPage();
        y = TopMargin;
        pageFull = false;
      }
      int x = LeftMargin;
      for (qsizetype c = 0; c < row.size(); ++c) {
        const int width = widths[static_cast<size_t>(c)];
        Printer.TextOut(x + width / 2 - Printer.TextWidth(row.at(c)) / 2, y, row.at(c));
        x += width + ColumnGap;
      }
      // The next row would end at y + height + RowGap + height. On a page 1000 high with rows of
      // 40, a row at 790 still lets the next one end at 900; from 791 it moves on.
      if (Printer.PageHeight() - BottomMargin < 2 * height + y + RowGap)
        pageFull = true;
      else
        y += height + RowGap;
    }
  } catch (...) {
    Printer.EndDoc();
    throw;
  }
  Printer.EndDoc();
}
