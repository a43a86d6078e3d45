// Comma-separated import into an editable list, as one undo step: whatever
// the file holds, the import stores only whole rows, and undoing it gives
// back the list as it was. The first byte picks the locale (decimal point or
// decimal comma); the rest is the file.
#include <QFile>
#include <QString>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <unistd.h>

#include "core/Exceptions.h"
#include "core/ListDataEdit.h"
#include "core/SysUtils.h"
#include "core/Undo.h"
#include "exchange/FileImportCSV.h"

namespace {

class TFuzzPoint : public TData {
 public:
  double Values[3] = {0, 0, 0};
};

class TFuzzPointList : public TListDataEdit {
 public:
  std::unique_ptr<TListData> NewList() const override { return std::make_unique<TFuzzPointList>(); }
  std::unique_ptr<TData> NewData() override { return std::make_unique<TFuzzPoint>(); }
  int FieldCount() const override { return 3; }
  void StringToField(int RecordNumber, int DataIndex, const QString& Text) override {
    const double value = StrToFloat(Text);
    if (value == -1) throw EConvertError(QStringLiteral("-1 is out of range"));
    static_cast<TFuzzPoint*>(GetAdd(RecordNumber))->Values[DataIndex] = value;
  }
};

const QString& FuzzFileName() {
  static const QString name = QStringLiteral("/tmp/vesk-csv-import-fuzz-%1.csv").arg(getpid());
  return name;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  if (Size == 0) return 0;
  const bool decimalComma = (Data[0] & 1) != 0;
  FormatSettings().DecimalSeparator = decimalComma ? QLatin1Char(',') : QLatin1Char('.');
  FormatSettings().ThousandSeparator = decimalComma ? QLatin1Char('.') : QLatin1Char(',');
  FormatSettings().ListSeparator = decimalComma ? QLatin1Char(';') : QLatin1Char(',');
  {
    QFile file(FuzzFileName());
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) std::abort();
    file.write(reinterpret_cast<const char*>(Data + 1), static_cast<qint64>(Size - 1));
  }

  TFuzzPointList list;
  for (int i = 0; i < 2; ++i) static_cast<TFuzzPoint*>(list.Add())->Values[0] = i + 0.5;
  TUndoRedo undo;
  TFileImportCSV importer(FuzzFileName(), &list, nullptr);
  undo.Add(list.ImportData(ImportActionDeleteWithUndo, importer, nullptr, nullptr, &undo));
  for (int i = 0; i < list.Count(); ++i)
    if (list.Items(i)->DataIndex() != i) std::abort();
  undo.DoUndo();
  if (list.Count() != 2 || static_cast<TFuzzPoint*>(list.Items(1))->Values[0] != 1.5) std::abort();
  return 0;
}
