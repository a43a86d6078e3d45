// An editable list of Double values for a one-column grid: typed cells,
// inserted and deleted rows, clipboard copy and paste, an ascending sort.
// Edits of the list are not undoable (GetUndo answers nothing). It stores
// nothing itself; the target tonnages (TargetTonnage.h) add the stored form.
#pragma once

#include <QString>
#include <vector>

#include "core/IList.h"
#include "core/ListEdit.h"

class TListDouble : public TListEdit<double> {
 public:
  TListDouble();
  ~TListDouble() override;
  TListDouble(const TListDouble&) = delete;
  TListDouble& operator=(const TListDouble&) = delete;

  // Removes every value.
  virtual void Initialise();

  // "Value": one column.
  QString Descriptor() const override { return QStringLiteral("Value"); }
  int FieldCount() const override { return 1; }
  QString GetDataHeading(int Col) const override;
  bool MonitorDataChanged() const override { return true; }
  // No undo item for any action.
  IUndoPtr GetUndo(int Action, int Index, const TOnUndo& OnUndo) override;
  // Inserts 0.0 before the value at Index (from 0); at the end when Index is
  // the count. False, with nothing inserted, outside 0 .. Count.
  bool Insert(int Index) override;
  using TListEdit<double>::Insert;
  // Inserts 0.0 before the value at Index (from 0) when Index is below the
  // count; False otherwise (also at the count).
  bool InsertRecord(int Index) override;
  // Value Record (from 1) as "#,##0"; empty past the last value. A record
  // number below 1 raises EArgumentOutOfRange.
  QString EdtToString(int Record, int Field) override;
  // Grows the list with 0.0 to Record values, then reads Text with the
  // user's separators (thousand separators dropped) into value Record. Text
  // that is no number raises EConvertError ("Invalid data was entered.")
  // and the value keeps what it held (the list has grown all the same).
  void EdtToValue(int Record, int Field, const QString& Text) override;
  // The value as "#,##0.000" followed by CR LF.
  QString ClipboardLineText(QChar Separator, int Index) override;

  // --- Clipboard of the value list (the target tonnage dialog's Copy and
  // Paste): every value as "#,##0.000" with CR LF after each, and the paste
  // below. The grid's paste and copy take the same way.

  QString ClipboardCopyText() const;
  // From value Index (from 0) on, the first number of each line of Text that
  // holds one overwrites a value, or is appended once Index reaches the
  // count. Lines end at CR LF, CR or LF; lines without a readable number are
  // skipped. No question, no undo. Index beyond the count raises
  // EArgumentOutOfRange before anything changes.
  void ClipboardPaste(int Index, const QString& Text);
  // Puts ClipboardCopyText on the clipboard.
  void ClipboardCopy() override;
  // The paste above; answers no undo item.
  TUndoPtr ClipboardPaste(int Index, const QString& Text, const TOnUndo& OnUndo) override;
  // The list as the value-list clipboard contract of the dialogs.
  IListClipboard& ListClipboard() { return FClipboard; }

  // Sorts ascending; values that are not numbers go last.
  void SortAscending();
  // A new array of the values in list order.
  std::vector<double> VaueArray() const;

 private:
  class TClipboard : public IListClipboard {
   public:
    explicit TClipboard(TListDouble& AList) : FList(AList) {}
    QString ClipboardCopy() override { return FList.ClipboardCopyText(); }
    void ClipboardPaste(int Index, const QString& Text) override { FList.ClipboardPaste(Index, Text); }

   private:
    TListDouble& FList;
  };
  TClipboard FClipboard{*this};
};
