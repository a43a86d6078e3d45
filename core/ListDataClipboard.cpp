// The text exchange of data lists: clipboard copy and paste, ASCII and
// comma-separated export, printing and the row colours of grids.
#include <algorithm>
#include <memory>

#include "core/HelperVCL.h"
#include "core/ListData.h"
#include "core/ListTextHelpers.h"
#include "core/PercentProgress.h"
#include "core/Platform.h"
#include "core/TextFile.h"
#include "core/TextHelpers.h"
#include "core/UndoDataList.h"
#include "core/UndoListData.h"

namespace ListDataClipboard {

const QString LineEnd = QStringLiteral("\r\n");
// The light background of odd grid rows: red 245, green 239, blue 231.
constexpr TColor OddRowColour = 245 | (239 << 8) | (231 << 16);

}  // namespace ListDataClipboard

QString TListData::ClipboardHeading() { return DataHeadings().join(QLatin1Char('\t')); }

QString TListData::ClipboardLine(int Index) {
  QString line = Items(Index)->GetText();
  for (IListGridExtend* extend : FListExtend)
    if (extend && extend->GetGridDataActive()) line += extend->DataString(Index);
  return line;
}

QString TListData::ClipboardString() {
  QString text = ClipboardHeading() + ListDataClipboard::LineEnd;
  for (int i = 0; i < Count(); ++i) text += ClipboardLine(i) + ListDataClipboard::LineEnd;
  return text;
}

void TListData::ClipboardCopyText(const QString& Text) {
  if (Text.isEmpty()) return;
  Platform().SetClipboardText(Text);
}

void TListData::ClipboardCopy() { ClipboardCopyText(ClipboardString()); }

void TListData::CopyMarked() {
  QString text;
  for (int i = 0; i < Count(); ++i)
    if (FItems[static_cast<size_t>(i)]->Marked) text += ClipboardLine(i) + ListDataClipboard::LineEnd;
  ClipboardCopyText(text);
}

void TListData::ClipboardPasteAdd(const QString& Text, TUndoList& UndoList) {
  TData* item = Add();
  UndoList.Push(GetUndoAdd(nullptr));
  QString text = Text;
  item->ClipboardPaste(false, text, nullptr);
}

TUndoPtr TListData::ClipboardPaste(int Index, const QString& Text, const TOnUndo& OnUndo) {
  if (!HasDigit(Text)) return nullptr;
  Index = std::max(Index, 0);
  if (!ConfirmPaste(Index)) return nullptr;
  return ClipboardPasteRows(Index, Text, OnUndo, nullptr, nullptr);
}

bool TListData::ConfirmPaste(int Index) {
  return std::max(Index, 0) > Count() - 1 ||
         MessageDlg(QStringLiteral("Overwrite existing data?"), mtConfirmation, {mbOK, mbCancel}, mbOK) == mrOk;
}

TUndoPtr TListData::ClipboardPasteRows(int Index, const QString& Text, const TOnUndo& OnUndo,
                                       const IUpdateUIPtr& UpdateUI, const std::atomic<bool>* Cancel) {
  if (!HasDigit(Text)) return nullptr;
  Index = std::max(Index, 0);
  auto undo = std::make_shared<TUndoListData>(true, OnUndo, this);
  try {
    while (Count() < Index) {
      Add();
      undo->Push(GetUndoAdd(nullptr));
    }
    const QStringList lines = ClipboardTextLines(Text);
    const int64_t total = lines.size();
    if (UpdateUI) UpdateUI->InitialiseProgress(1, 0, static_cast<int>(std::min<int64_t>(total, INT32_MAX)));
    TPercentProgress progress(UpdateUI, total, Cancel);
    for (int64_t i = 0; i < total; ++i) {
      progress.CheckCancel();
      const QString& line = lines[i];
      // Lines without a number (a heading line, a blank line) are passed over.
      if (HasDigit(line)) {
        if (Index == Count()) {
          ClipboardPasteAdd(line, *undo);
        } else {
          QString text = line;
          undo->Push(Items(Index)->ClipboardPaste(true, text, nullptr));
        }
        ++Index;
      }
      progress.Report(i + 1);
    }
  } catch (...) {
    // Nothing is left half pasted: what was done is undone and the items
    // appended so far are freed with the unused redo. Quietly: the paste
    // may run on a task's thread, and its caller refreshes what shows the
    // list.
    undo->OnUndo = nullptr;
    undo->ListData = nullptr;
    if (IUndoPtr redo = undo->Undo()) redo->FreeData();
    throw;
  }
  return undo;
}

void TListData::ExportASCII(const QString& FileName) {
  TTextFile file;
  if (!OpenExportFile(file, FileName)) return;
  for (auto& item : FItems) file.WriteLine(item->ASCIIText());
  file.Close();
}

void TListData::ExportCSV(const QString& FileName) {
  TTextFile file;
  if (!OpenExportFile(file, FileName)) return;
  for (auto& item : FItems) file.WriteLine(item->CSVText());
  file.Close();
}

TPrintTable TListData::PrintStrings() {
  TPrintTable table;
  table.reserve(FItems.size() + 1);
  table.push_back(DataHeadings());
  for (auto& item : FItems) table.push_back(item->PrintText());
  return table;
}

void TListData::Print() { TPrinterHelper::PrintTable(PrintStrings()); }

TColor TListData::GridColourBrush(int Index) {
  return Index % 2 != 0 ? ListDataClipboard::OddRowColour : clWhite;
}

TColor TListData::GridColourFont(int Index) { return GetMarked(Index) ? clRed : clBlack; }
