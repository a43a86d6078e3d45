// Any bytes imported as a text file of blank-separated numbers into a list
// of three number fields. Checks: every value stored is a finite number that
// reads back from its text, and no line gives more records than lines.
#include <QStringList>
#include <cmath>
#include <cstdint>
#include <vector>

#include "core/FileImportText.h"
#include "core/IList.h"
#include "core/SysUtils.h"
#include "fuzz/FuzzSupport.h"

namespace {

// Records of three fields kept as the texts the import stores.
class TFuzzRecordList final : public IListEdit {
 public:
  // One inner vector per record, with three texts from the moment it is added. Positions here
  // start at 0, while StringToData counts records from 1.
  std::vector<std::vector<QString>> Records;

  // Called once per field: Index is the record from 1, DataIndex the column from 0, used
  // unchecked, so it must stay within 0 to 2.
  void StringToData(int Index, int DataIndex, const QString& DataString) override {
    // With two records held, 1 to 3 pass and 0 or 4 fail. An index already held must pass, since
    // the later fields of a record arrive under the same one.
    if (Index < 1 || Index > GetCount() + 1) FuzzFailure("a record was skipped or repeated out of order");
    // The first field of a new record adds its whole row; fields never delivered stay empty texts
    // and are not checked.
    if (Index == GetCount() + 1) Records.emplace_back(3);
    double value = 0;
    // Parsing alone is not enough: a text that parses to infinity or NaN is refused too.
    if (!TryStrToFloat(DataString, value) || !std::isfinite(value)) FuzzFailure("stored a text that is no number",
                                                                                DataString);
    Records[static_cast<size_t>(Index - 1)][static_cast<size_t>(DataIndex)] = DataString;
  }
  int FieldCount() const override { return 3; }
  int GetCount() const override { return static_cast<int>(Records.size()); }
  void RemoveAll(const TIndexValid& Valid) override {
    // Runs backwards so that an erase shifts only records already visited. An empty Valid removes
    // everything.
    for (int i = GetCount() - 1; i >= 0; --i)
      if (!Valid || Valid(i)) Records.erase(Records.begin() + i);
  }

  // The rest is not used by an import.
  void Delete(int64_t) override {}
  QString Descriptor() const override { return QStringLiteral("Records"); }
  TObject* GetObject() override { return nullptr; }
  bool HasData() const override { return !Records.empty(); }
  bool Insert(int) override { return false; }
  bool Supports(TDataListFunction) const override { return true; }
  QStringList DataHeadings() const override { return {}; }
  QString DataToString(int, int) override { return {}; }
  QString GetDataHeading(int) const override { return {}; }
  bool InsertRecord(int) override { return false; }
  bool MonitorDataChanged() const override { return false; }
  void ClipboardCopy() override {}
  TUndoPtr ClipboardPaste(int, const QString&, const TOnUndo&) override { return nullptr; }
  QString ClipboardString() override { return {}; }
  int DataImportAction() override { return ImportActionAppend; }
  void EditDataFormats() override {}
  void ExportASCII(const QString&) override {}
  void ExportCSV(const QString&) override {}
  bool GetDataChanged() const override { return false; }
  QString GetDescription() const override { return {}; }
  IUndoPtr GetUndo(int, int, const TOnUndo&) override { return nullptr; }
  TUndoPtr GetUndoDeleteAll(bool, const TOnUndo&, const TIndexValid&) override { return nullptr; }
  TUndoPtr ImportData(int, IImportData&, const TOnUndo&, const IUpdateUIPtr&, TUndoRedo*) override { return nullptr; }
  void Print() override {}
  void SetDataChanged(bool) override {}
  void SetDescription(const QString&) override {}
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  const QString fileName = FuzzWriteFile("points.txt", Data, Size);
  TFuzzRecordList list;
  TFileImportText import(fileName, &list, nullptr);
  // An EVesk is an accepted outcome for malformed text; records stored before it stay in the list
  // and are still counted below.
  try {
    if (!import.Import(nullptr)) FuzzFailure("an existing file could not be opened");
  } catch (const EVesk&) {
  }
  // Starts at 1 because the last line may lack a terminator. A CR LF pair counts twice, so this is
  // an upper bound: "1 2 3\r\n4 5 6" gives 3 for two lines.
  size_t lines = 1;
  for (size_t i = 0; i < Size; ++i)
    if (Data[i] == '\n' || Data[i] == '\r') ++lines;
  if (list.Records.size() > lines) FuzzFailure("more records than lines");
  return 0;
}
