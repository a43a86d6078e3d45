// Prints rows of texts as a table of centred columns on the system's current
// printer (the lists' print commands).
#pragma once

#include <QStringList>
#include <vector>

class IPrinter;

// Rows may differ in length; an empty row prints nothing and takes no room.
using TPrintTable = std::vector<QStringList>;

struct TPrinterHelper {
  // Layout in printer pixels.
  static constexpr int LeftMargin = 100;
  static constexpr int TopMargin = 100;
  static constexpr int BottomMargin = 100;
  static constexpr int ColumnGap = 100;
  static constexpr int RowGap = 30;

  // Nothing for an empty table. Each column is as wide as its widest text,
  // every row as high as the tallest text of the table; a new page starts
  // when the next row would come closer than the bottom margin.
  static void PrintTable(const TPrintTable& Table);
  static void PrintTable(const TPrintTable& Table, IPrinter& Printer);
};
