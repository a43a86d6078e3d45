/*
 * Shows a window onto a list of records as a table of texts with one current cell, edited in
 * place. The model holds only the rows on show; TransferDataIn fills them from the list, beginning
 * at FStartRecordNo, and the delegate paints them. Keystrokes go into the cell and set
 * DataChanged; TryCommitEdit later writes the cell back through TransferDataOut or, when the list
 * refuses it, shows the list's value again. Moves by key, wheel, mouse or scroll bar commit first,
 * close the editor and only then change the current cell or the first record. Between Hold and
 * Release the grid works from a saved count and saved colours.
 */
#include "core/ui/VirtualStringGrid.h"

#include <QAbstractTableModel>
#include <algorithm>
#include <QApplication>
#include <QFocusEvent>
#include <QHeaderView>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QWheelEvent>
#include <cmath>
#include <exception>
#include <tuple>

#include "core/Exceptions.h"
#include "core/FileData.h"
#include "core/Platform.h"
#include "core/SystemColors.h"
#include "core/ui/FormScale.h"

namespace VirtualStringGrid {

// The lowest byte is red, the next green and the third blue, so a resolved value of 0x0000FF
// becomes QColor(255, 0, 0).
QColor ToQColor(TColor Colour) {
  const auto rgb = static_cast<uint32_t>(ColorToRGB(Colour));
  return QColor(static_cast<int>(rgb & 0xFF), static_cast<int>((rgb >> 8) & 0xFF), static_cast<int>((rgb >> 16) & 0xFF));
}

// Odd records of a list without colours of its own.
const QColor OddRowColour(245, 239, 231);
const QColor FrameColour(192, 192, 192);

// Distributes Total pixels over Count cells of at least Size each, the
// remainder going out a pixel at a time as it accumulates.
std::vector<int> SpreadSizes(int Count, int Size, int Total) {
  std::vector<int> sizes(static_cast<size_t>(std::max(Count, 0)), Size);
  if (Count <= 0) return sizes;
  // Count 4, Size 20 and Total 82 leave half a pixel per cell. A cell grows only when more than 1
  // has gathered, so the third cell is the first to grow, at 1.5, and the sizes are 20, 20, 21,
  // 20; the pixel still missing goes to the last cell, making it 21. With Total below Count * Size
  // the spare is negative, no cell changes and the sizes add up to more than Total.
  const double spare = static_cast<double>(Total - Count * Size) / Count;
  double accumulated = spare;
  for (int& size : sizes) {
    if (accumulated > 1) {
      const int whole = static_cast<int>(std::trunc(accumulated));
      size += whole;
      accumulated -= whole;
    }
    accumulated += spare;
  }
  // What the fractions left over goes to the last cell, so the cells fill
  // the whole length.
  int used = 0;
  for (int size : sizes) used += size;
  if (used < Total) sizes.back() += Total - used;
  return sizes;
}

}  // namespace VirtualStringGrid

// The cells of the string grid: RowCount x ColCount texts, row 0 the
// headings and column 0 the record numbers.
class TVirtualStringGridModel : public QAbstractTableModel {
 public:
  explicit TVirtualStringGridModel(TVirtualStringGrid* Grid) : QAbstractTableModel(Grid), FGrid(Grid) {}

  int rowCount(const QModelIndex& Parent = QModelIndex()) const override { return Parent.isValid() ? 0 : FRows; }
  int columnCount(const QModelIndex& Parent = QModelIndex()) const override { return Parent.isValid() ? 0 : FCols; }

  QVariant data(const QModelIndex& Index, int Role) const override {
    if (!Index.isValid() || (Role != Qt::DisplayRole && Role != Qt::EditRole)) return {};
    return Cell(Index.column(), Index.row());
  }

  bool setData(const QModelIndex& Index, const QVariant& Value, int Role) override {
    if (!Index.isValid() || Role != Qt::EditRole) return false;
    SetCell(Index.column(), Index.row(), Value.toString());
    return true;
  }

  Qt::ItemFlags flags(const QModelIndex& Index) const override {
    if (!Index.isValid()) return Qt::NoItemFlags;
    // Without the editable flag the view opens no editor, so headings and record numbers stay
    // closed to typing even while cell editing is on.
    if (Index.row() < FGrid->DataStartRow() || Index.column() < FGrid->DataStartCol()) return Qt::ItemIsEnabled;
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (FGrid->CellEditing()) flags |= Qt::ItemIsEditable;
    return flags;
  }

  // Keeps the texts of the cells that remain.
  void SetSize(int Rows, int Cols) {
    if (Rows == FRows && Cols == FCols) return;
    // Texts are stored row by row, so a new column count moves them: going from 3 to 4 columns,
    // row 2 column 1 moves from index 2 * 3 + 1 = 7 to 2 * 4 + 1 = 9. Cells gained by growth start
    // empty.
    std::vector<QString> cells(static_cast<size_t>(Rows) * static_cast<size_t>(Cols));
    for (int r = 0; r < std::min(Rows, FRows); ++r)
      for (int c = 0; c < std::min(Cols, FCols); ++c)
        cells[static_cast<size_t>(r) * Cols + c] = std::move(FCells[static_cast<size_t>(r) * FCols + c]);
    // The reset makes the view forget its current index, which is why SetGridSize calls
    // PlaceCurrent after every SetSize.
    beginResetModel();
    FCells = std::move(cells);
    FRows = Rows;
    FCols = Cols;
    endResetModel();
  }

  // A cell outside the grid reads as empty, so callers need no range check. The reference points
  // into FCells and holds only until SetSize replaces them.
  const QString& Cell(int Col, int Row) const {
    static const QString empty;
    if (Col < 0 || Col >= FCols || Row < 0 || Row >= FRows) return empty;
    return FCells[static_cast<size_t>(Row) * FCols + Col];
  }

  // Quiet sets many cells; NotifyAll then repaints once.
  void SetCell(int Col, int Row, const QString& Text, bool Notify = true) {
    if (Col < 0 || Col >= FCols || Row < 0 || Row >= FRows) return;
    QString& cell = FCells[static_cast<size_t>(Row) * FCols + Col];
    if (cell == Text) return;
    cell = Text;
    if (Notify) Q_EMIT dataChanged(index(Row, Col), index(Row, Col));
  }

  void NotifyAll() {
    if (FRows > 0 && FCols > 0) Q_EMIT dataChanged(index(0, 0), index(FRows - 1, FCols - 1));
  }

 private:
  TVirtualStringGrid* FGrid;
  std::vector<QString> FCells;
  int FRows = 0;
  int FCols = 0;
};

// Draws every cell and provides the in-cell editor, whose keys reach the
// grid before the editor sees them.
class TVirtualStringGridDelegate : public QStyledItemDelegate {
 public:
  explicit TVirtualStringGridDelegate(TVirtualStringGrid* Grid) : QStyledItemDelegate(Grid), FGrid(Grid) {}

  QWidget* Editor() const { return FEditor; }
  void ForgetEditor() {
    FEditor = nullptr;
    FEditorObject = nullptr;
  }
  // The grid goes: its editor must not report to it while it is freed.
  void Detach() {
    if (FEditor) FEditor->removeEventFilter(this);
    ForgetEditor();
  }

  void paint(QPainter* Painter, const QStyleOptionViewItem& Option, const QModelIndex& Index) const override {
    const int row = Index.row();
    const int col = Index.column();
    QColor background = Qt::white;
    QColor text = Qt::black;
    const auto rowColours = [&] {
      const int record = FGrid->GetRecordIndex(row);
      bool coloured = false;
      // While held, the list must not be asked from the paint, so the colours saved by Hold are
      // used. They are indexed from the first data row: with data from row 1, row 3 takes entry 2.
      // A row beyond the saved ones falls back to the plain colours.
      if (FGrid->Held()) {
        const size_t held = static_cast<size_t>(row - FGrid->DataStartRow());
        if (row >= FGrid->DataStartRow() && held < FGrid->FHeldColours.size()) {
          std::tie(background, text) = FGrid->FHeldColours[held];
          coloured = true;
        }
      } else if (FGrid->GridColours && FGrid->FListGrid) {
        try {
          background = VirtualStringGrid::ToQColor(FGrid->GridColours->GridColourBrush(record));
          text = VirtualStringGrid::ToQColor(FGrid->GridColours->GridColourFont(record));
          coloured = true;
        } catch (const std::exception&) {
          // A list that cannot answer is drawn in the plain colours.
        }
      }
      // Sets both colours again, since a list may have answered the background and then failed on
      // the text colour.
      if (!coloured) {
        background = (record % 2 != 0) ? VirtualStringGrid::OddRowColour : QColor(Qt::white);
        text = Qt::black;
      }
    };
    // The order of the tests decides the look. Headings and numbers come first, then the rows that
    // are not current. In the current row, an editable grid marks just the current cell and gives
    // the others their record's colours; a grid that cannot be edited, or is working, marks the
    // whole row.
    if (col == 0 || row == 0) {
      background = VirtualStringGrid::ToQColor(clActiveCaption);
    } else if (row != FGrid->Row()) {
      rowColours();
    } else if (FGrid->CellEditing() && !FGrid->Working()) {
      if (col == FGrid->Col()) {
        background = VirtualStringGrid::ToQColor(clHighlight);
        text = Qt::white;
      } else {
        rowColours();
      }
    } else {
      background = VirtualStringGrid::ToQColor(clMenuHighlight);
      text = Qt::white;
    }
    const QRect rect = Option.rect;
    Painter->save();
    Painter->fillRect(rect, background);
    Painter->setPen(text);
    Painter->setFont(Option.font);
    Painter->drawText(rect, Qt::AlignCenter | Qt::TextSingleLine, Index.data(Qt::DisplayRole).toString());
    Painter->setPen(VirtualStringGrid::FrameColour);
    Painter->setBrush(Qt::NoBrush);
    // Moved one pixel up and left, so that the left and top lines fall on the last pixels of the
    // neighbouring cells and adjoining cells share one line instead of showing two.
    Painter->drawRect(rect.adjusted(-1, -1, 0, 0));
    Painter->restore();
  }

  QWidget* createEditor(QWidget* Parent, const QStyleOptionViewItem&, const QModelIndex&) const override {
    auto* editor = new QLineEdit(Parent);
    editor->setFrame(false);
    editor->setAlignment(Qt::AlignCenter);
    // textEdited is emitted for the user's typing but not for setText, so filling the editor in
    // setEditorData does not mark the cell as changed.
    QObject::connect(editor, &QLineEdit::textEdited, FGrid, [grid = FGrid](const QString& Text) {
      grid->EditorTextEdited(Text);
    });
    FEditor = editor;
    FEditorObject = editor;
    return editor;
  }

  void setEditorData(QWidget* Editor, const QModelIndex& Index) const override {
    if (auto* edit = qobject_cast<QLineEdit*>(Editor)) edit->setText(Index.data(Qt::EditRole).toString());
  }

  // The cell already holds every keystroke of the editor.
  void setModelData(QWidget*, QAbstractItemModel*, const QModelIndex&) const override {}

  void updateEditorGeometry(QWidget* Editor, const QStyleOptionViewItem& Option, const QModelIndex&) const override {
    Editor->setGeometry(Option.rect);
  }

 protected:
  // Replaces the delegate's own handling of Tab, Return and Escape: the grid
  // decides what those keys do.
  bool eventFilter(QObject* Object, QEvent* Event) override {
    // ForgetEditor clears both pointers, so the events of an editor being closed, its loss of
    // focus above all, are no longer taken for the user's actions.
    if (Object != FEditorObject || FEditor.isNull()) return false;
    switch (Event->type()) {
      case QEvent::KeyPress:
        // True swallows the key before the editor gets it; false lets the editor handle it as text
        // input.
        return FGrid->HandleKey(static_cast<QKeyEvent*>(Event), true);
      case QEvent::FocusOut: {
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(Event)->reason();
        // Another window coming to the front is no leaving of the cell.
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) FGrid->EditorFocusLost();
        return false;
      }
      default:
        return false;
    }
  }

 private:
  TVirtualStringGrid* FGrid;
  // Becomes null by itself when the view deletes the editor. Mutable because Qt declares
  // createEditor const.
  mutable QPointer<QWidget> FEditor;
  // The editor as the events name it, compared without touching it.
  mutable QObject* FEditorObject = nullptr;
};

TVirtualStringGrid::TVirtualStringGrid(QWidget* AParent, QScrollBar* AScrollBar)
    : QTableView(AParent), ScrollBar(AScrollBar) {
  FModel = new TVirtualStringGridModel(this);
  FDelegate = new TVirtualStringGridDelegate(this);
  setModel(FModel);
  setItemDelegate(FDelegate);
  horizontalHeader()->hide();
  verticalHeader()->hide();
  // Qt's own minimum for a section would otherwise widen narrow columns and upset the widths
  // SetColWidth has worked out.
  horizontalHeader()->setMinimumSectionSize(1);
  verticalHeader()->setMinimumSectionSize(1);
  horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  setShowGrid(false);
  // The current record is marked by the delegate's colours alone; the view's selection plays no
  // part.
  setSelectionMode(QAbstractItemView::NoSelection);
  // Columns wider together than the grid scroll sideways rather than cut
  // their texts; the records scroll with the host's bar.
  setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // The pointer over a column's edge in the heading row shows it can be
  // dragged.
  viewport()->setMouseTracking(true);
  setAutoScroll(false);
  setTabKeyNavigation(true);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setWordWrap(false);
  setCornerButtonEnabled(false);

  FDataOption = vsgdoTop;
  // Twenty pixels at scale 1, so 30 at a scale of 1.5.
  FRowHeight = FMinRowHeight = static_cast<int>(std::lround(20 * ScreenScale()));
  FColWidth = FMinColWidth = 80;
  FSizeOptions = TSizeOptions();
  FGridOptions = TGridOptions{goRecordNumberCol, goHeaderRow};
  // Needs FModel and FDelegate in place: it sizes the one and closes the editor of the other.
  SetGridSize(FRowCount, FColCount);
  WriteRecordNumbers();
  FStartRecordNo = 1;
  if (ScrollBar) {
    ScrollBar->setOrientation(Qt::Vertical);
    connect(ScrollBar, &QScrollBar::valueChanged, this, [this](int Value) { ScrollBarChanged(Value); });
  }
  Reset();
}

TVirtualStringGrid::~TVirtualStringGrid() {
  // The list may already be gone; nothing is asked of it from here on.
  FDelegate->Detach();
  FListGrid = nullptr;
  GridColours = nullptr;
}

double TVirtualStringGrid::ScreenScale() { return GridScreenScale(); }

void TVirtualStringGrid::SetListGrid(IListGrid* Value) {
  if (Held()) {
    // The new list is only noted here and not asked for anything; Release calls SetListGrid again
    // to bind it. GridColours is cleared because it pointed into the list just replaced.
    FListGrid = Value;
    GridColours = nullptr;
    FRebindOnRelease = true;
    return;
  }
  CloseCellEditor();
  // An edit still pending belongs to the old list. It is dropped before Reset, whose SetGridSize
  // could otherwise try to write it into the new one.
  DataChanged = false;
  NewData = false;
  FListGrid = Value;
  Reset();
  // Reset has placed the grid at the first record and set the column count; the bar and the cells
  // are then filled to match.
  SetScrollBar();
  TransferDataIn();
  setToolTip(FListGrid ? FListGrid->Descriptor() : QString());
  if (!FListGrid) return;
  // The widths again, now that the cells hold the list's texts.
  if (FSizeOptions.Contains(AutoSetColWidth)) SetColWidth();
  if (OnTextsCut && viewport()->width() > 0 && TextsWidth() > viewport()->width()) OnTextsCut(this);
}

void TVirtualStringGrid::Reset() {
  if (Held()) {
    FRebindOnRelease = true;
    return;
  }
  CloseCellEditor();
  if (!FListGrid) {
    GridColours = nullptr;
    FCellEditing = false;
    SetGridSize(FRowCount, 4);
    Clear();
    WriteHeadings();
    setEnabled(false);
    return;
  }
  setEnabled(true);
  // Widths dragged for another list's columns mean nothing to this one.
  FUserColWidths.clear();
  // One column per field after the leading ones: 5 fields with data starting at column 1 make 6
  // columns.
  SetGridSize(FRowCount, FListGrid->FieldCount() + DataStartCol());
  SetEditStatus();
  FStartRecordNo = 1;
  WriteRecordNumbers();
  // Keeps the current column where the new list still has it; PlaceCurrent brings it back into
  // range where it does not.
  PlaceCurrent(FCol, DataStartRow());
  // Null for a list that does not implement IGridColours; the rows are then banded in the plain
  // colours.
  GridColours = dynamic_cast<IGridColours*>(FListGrid);
  if (FSizeOptions.Contains(AutoSetColWidth))
    SetColWidth();
  else
    WriteHeadings();
}

void TVirtualStringGrid::ClearListData() {
  SetListGrid(nullptr);
  FCellEditing = false;
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setEnabled(false);
}

void TVirtualStringGrid::TransferDataIn() {
  // Calls back into the grid while the list is being read would start a second transfer; the flag
  // turns them away. The guard below clears it and repaints even when the list throws halfway.
  if (TransferringData || Held()) return;
  TransferringData = true;
  struct TGuard {
    TVirtualStringGrid* Grid;
    ~TGuard() {
      Grid->TransferringData = false;
      Grid->FModel->NotifyAll();
      // The list's own text of an entry just written back.
      if (Grid->FTextsChanged) Grid->FitColumnsToTexts();
    }
  } guard{this};
  for (int r = DataStartRow(); r < FRowCount; ++r)
    for (int c = DataStartCol(); c < FColCount; ++c) {
      // A changed cell keeps what the user typed until it is written back
      // or the edit is dropped.
      if (DataChanged && r == FRow && c == FCol) continue;
      // Row and column are turned into record and field: with FStartRecordNo 11 and data from row
      // 1 and column 1, the cell in row 3, column 2 shows record 13, field 1. Without a list the
      // cells are blanked.
      FModel->SetCell(c, r,
                      FListGrid ? FListGrid->DataToString(FStartRecordNo + r - DataStartRow(), c - DataStartCol())
                                : QString(),
                      false);
    }
}

void TVirtualStringGrid::SetDataChanged() {
  if (Held()) return;
  try {
    // The list may have shrunk. With record 12 active and 9 left, record 9 becomes active; with
    // none left, SetActiveRecord raises the 0 to 1.
    if (FListGrid && ActiveRecord() > Count()) SetActiveRecord(Count());
    TransferDataIn();
  } catch (const std::exception&) {
    SetActiveRecord(1);
  }
}

void TVirtualStringGrid::SetData(int ARow, int RecordNumber) {
  // A row whose data cells are all blank writes nothing to the list.
  if (!FListGrid || Held() || RowEmpty(ARow)) return;
  FListGrid->StringToData(RecordNumber, FCol - DataStartCol(), Cells(FCol, ARow));
}

// Writes the one changed cell between its two events. When StringToData throws, DataChanged stays
// set and OnDataChanged is not raised; TryCommitEdit catches the error and restores the cell. The
// index is taken beforehand, so both events name the same record even if a handler moves the grid.
void TVirtualStringGrid::TransferDataOut() {
  if (!DataChanged || Held()) return;
  const int field = FCol - DataStartCol();
  const int index = ActiveIndex();
  if (OnDataFieldChanging) OnDataFieldChanging(field, index);
  if (FListGrid) SetData(FRow, ActiveRecord());
  if (OnDataChanged) OnDataChanged(index);
  DataChanged = false;
}

void TVirtualStringGrid::CommitEdit() {
  // Only a record that was written is new: a key pressed in an empty row
  // without typing adds nothing.
  if (!DataChanged) {
    NewData = false;
    return;
  }
  // Kept aside because NewData is cleared before OnAddNewData runs: a handler that refreshes the
  // grid then finds no edit pending.
  const bool newRecord = NewData;
  const int index = ActiveIndex();
  TransferDataOut();
  NewData = false;
  // The texts shown now, as typed, and again as the list gives them back
  // at the next refresh.
  FTextsChanged = true;
  FitColumnsToTexts();
  // FitColumnsToTexts has just cleared the flag. Set again, it makes the next TransferDataIn
  // repeat the fit, as the list may give the entry back longer than it was typed.
  FTextsChanged = true;
  if (newRecord && OnAddNewData) OnAddNewData(index);
}

void TVirtualStringGrid::FitColumnsToTexts() {
  FTextsChanged = false;
  if (!FListGrid || Held() || !FSizeOptions.Contains(AutoSetColWidth)) return;
  bool cut = false;
  // One cut text is enough to lay all the columns out again. A column the user dragged is passed
  // over, since its width was chosen on purpose.
  for (int c = DataStartCol(); c < FColCount && !cut; ++c)
    cut = TextWidth(c) > columnWidth(c) && UserColWidth(c) == 0;
  if (!cut) return;
  SetColWidth();
  if (OnTextsCut && viewport()->width() > 0 && TextsWidth() > viewport()->width()) OnTextsCut(this);
}

// Answers 0 for a column the user has not dragged.
int TVirtualStringGrid::UserColWidth(int Col) const {
  for (const auto& [col, width] : FUserColWidths)
    if (col == Col) return width;
  return 0;
}

void TVirtualStringGrid::SetUserColWidth(int Col, int Width) {
  if (Col < DataStartCol() || Col >= FColCount) return;
  Width = std::max(Width, MinDragWidth);
  bool found = false;
  for (auto& [col, width] : FUserColWidths)
    if (col == Col) {
      width = Width;
      found = true;
    }
  if (!found) FUserColWidths.emplace_back(Col, Width);
  // With automatic widths the other columns share what the dragged one leaves; otherwise they keep
  // theirs and only this column changes.
  if (FSizeOptions.Contains(AutoSetColWidth)) {
    SetColWidth();
  } else {
    std::vector<int> widths = FColWidths;
    widths[static_cast<size_t>(Col)] = Width;
    ApplyColWidths(widths);
  }
}

// True when nothing was pending or the list took the entry, and the caller may move on. False
// means the current cell must stay where it is: the entry was refused, or a commit is already
// running further up the call chain.
bool TVirtualStringGrid::TryCommitEdit() {
  // The error box of a refused entry takes the focus, which must not try
  // the same entry again.
  if (FCommitting) return false;
  FCommitting = true;
  QString error;
  try {
    CommitEdit();
  } catch (const EVesk& e) {
    error = e.Message();
  } catch (const std::exception& e) {
    error = QString::fromLocal8Bit(e.what());
  }
  // Success is a null string, not an empty one, so an error whose text is empty but not null still
  // counts as a refusal.
  if (!error.isNull()) {
    // The list kept its value: the cell shows it again, so the grid never
    // shows a value the list does not hold. The cell stays current.
    DataChanged = false;
    NewData = false;
    CloseCellEditor();
    // TransferDataIn passes over a changed cell, so it brings the list's text back only because
    // DataChanged was cleared above.
    TransferDataIn();
    ShowError(error);
  }
  FCommitting = false;
  return error.isNull();
}

int TVirtualStringGrid::Count() {
  // The list may be in other hands while held, so the count saved by Hold answers for it. A list
  // that throws counts as empty.
  if (Held()) return FHeldCount;
  if (!FListGrid) return 0;
  try {
    return FListGrid->GetCount();
  } catch (const std::exception&) {
    return 0;
  }
}

bool TVirtualStringGrid::InsertData(int RecordNumber) {
  if (!FListGrid || Held()) return false;
  try {
    // Record numbers start at 1 and the list's index at 0: record 4 is passed as 3.
    return FListGrid->InsertRecord(RecordNumber - 1);
  } catch (const std::exception&) {
    return false;
  }
}

// Answers the first row without any text, not the last one with some: with rows 1 to 3 filled it
// gives 4. When no row is blank it gives FRowCount, which is one past the last row.
int TVirtualStringGrid::LastDataRow() const {
  for (int r = DataStartRow(); r < FRowCount; ++r)
    if (RowEmpty(r)) return r;
  return FRowCount;
}

// Judges by the texts on show, including what is being typed, and not by the list.
bool TVirtualStringGrid::RowEmpty(int ARow) const {
  for (int c = DataStartCol(); c < FColCount; ++c)
    if (!FModel->Cell(c, ARow).isEmpty()) return false;
  return true;
}

void TVirtualStringGrid::SetActiveRecord(int Value) {
  if (Value < 1) Value = 1;
  if (!FListGrid || Value == ActiveRecord()) return;
  // A refused entry cancels the move without a word to the caller; ScrollBarChanged compares
  // ActiveRecord afterwards to find out.
  if (!TryCommitEdit()) return;
  CloseCellEditor();
  int row = DataStartRow();
  if (FDataOption == vsgdoNone) {
    SetStartRecordNo(Value);
  } else {
    const int lastShown = FStartRecordNo + (FRowCount - DataStartRow()) - 1;
    // With 11 rows, data from row 1 and record 1 on top, lastShown is 10. Records 1 to 9 are
    // reached without scrolling. Record 20 lies beyond 11 + 1, so the page starts at 17 and the
    // record stands in row 4, with three earlier ones above it. Records 10 to 12 go to the top
    // row.
    if (FStartRecordNo <= Value && Value <= lastShown - 1) {
      row = DataStartRow() + Value - FStartRecordNo;
    } else if (FRowCount > 5 && Value > FRowCount + DataStartRow()) {
      SetStartRecordNo(Value - 3);
      row = DataStartRow() + 3;
    } else {
      SetStartRecordNo(Value);
    }
  }
  PlaceCurrent(FCol, row);
  if (ScrollBar && !ScrollBar->isHidden() && Count() > 0) {
    FSettingScrollBar = true;
    // The maximum is set before the value, which the scroll bar would otherwise cut down to the
    // old range. FSettingScrollBar keeps valueChanged from coming back here through
    // ScrollBarChanged.
    ScrollBar->setMaximum(std::max(Count(), Value));
    ScrollBar->setValue(Value);
    FSettingScrollBar = false;
  }
}

void TVirtualStringGrid::SetActiveIndex(int Value) {
  // Indexes count from 0 and records from 1, so index 0 is record 1.
  SetActiveRecord(Value + 1);
  if (OnChangeActiveIndex) OnChangeActiveIndex(Value);
}

// Scrolls the page but leaves the current row in place, so another record comes under it;
// StepRecord counts on this at the edges. Callers commit a pending edit first, because
// TransferDataIn keeps a changed cell and its text would then stand against the wrong record.
void TVirtualStringGrid::SetStartRecordNo(int Value) {
  if (Value < 1) Value = 1;
  FStartRecordNo = Value;
  WriteRecordNumbers();
  TransferDataIn();
}

void TVirtualStringGrid::WriteRecordNumbers() {
  if (!FGridOptions.Contains(goRecordNumberCol)) return;
  // With record 11 on top, row 1 shows 11 and row 2 shows 12.
  for (int r = 1; r < FRowCount; ++r) FModel->SetCell(0, r, QString::number(FStartRecordNo + r - 1), false);
  FModel->NotifyAll();
}

void TVirtualStringGrid::WriteHeadings() {
  if (!FGridOptions.Contains(goHeaderRow) || Held()) return;
  FModel->SetCell(0, 0, QStringLiteral("No"), false);
  const QStringList headings = FListGrid ? FListGrid->DataHeadings() : QStringList();
  // QStringList::value answers an empty string past the end, so a list with fewer headings than
  // columns leaves the rest blank.
  for (int c = DataStartCol(); c < FColCount; ++c) FModel->SetCell(c, 0, headings.value(c - DataStartCol()), false);
  FModel->NotifyAll();
}

void TVirtualStringGrid::AutoSetSizes() {
  // The counts come before the widths, because SetColWidth shares the space among the columns
  // there are by then.
  if (FSizeOptions.Contains(AutoNumberOfCols)) AutoSetNumberOfCols();
  if (FSizeOptions.Contains(AutoNumberOfRows)) AutoSetNumberOfRows();
  if (FSizeOptions.Contains(AutoSetColWidth)) SetColWidth();
}

void TVirtualStringGrid::AutoSetNumberOfRows() {
  const int height = viewport()->height();
  // Noted so that viewportEvent can tell a new height from the one the rows already fit.
  FRowsForHeight = height;
  // A grid line's pixel per row keeps the rows from growing by a whole row
  // height before another row is added.
  const int rows = std::max(height / (FRowHeight + 1), DataStartRow() + 1);
  SetGridSize(rows, FColCount);
  // At a height of 400 and a row height of 20 there are 400 / 21 = 19 rows. The 20 pixels left
  // over make eighteen rows of 21 and a last one of 22, which fill the height exactly.
  ApplyRowHeights(VirtualStringGrid::SpreadSizes(rows, FRowHeight, height));
  WriteRecordNumbers();
}

void TVirtualStringGrid::AutoSetNumberOfCols() {
  const int width = viewport()->width();
  if (width <= 0) return;
  // A width of 500 and columns of 80 give 497 / 81 = 6 columns; there is at least one data column
  // however narrow the grid.
  const int cols = std::max((width - 3) / (FColWidth + 1), DataStartCol() + 1);
  SetGridSize(FRowCount, cols);
  ApplyColWidths(VirtualStringGrid::SpreadSizes(cols, FColWidth, width));
}

void TVirtualStringGrid::SetColWidth() {
  // The headings are written on leaving, after the new widths have been applied.
  struct TGuard {
    TVirtualStringGrid* Grid;
    ~TGuard() { Grid->WriteHeadings(); }
  } guard{this};
  std::vector<int> widths = FColWidths;
  std::vector<bool> fixed(widths.size(), false);
  int n = 0, total = 0;
  // Registered widths go first and win over a dragged width for the same column. Entries for
  // columns the grid does not have at present are passed over.
  for (const TColWidthData& data : FixedColWidth)
    if (data.Col < FColCount && data.Col >= 0) {
      widths[static_cast<size_t>(data.Col)] = data.Width;
      fixed[static_cast<size_t>(data.Col)] = true;
      ++n;
      total += data.Width;
    }
  // The widths the user dragged stand like registered ones.
  for (const auto& [col, dragged] : FUserColWidths)
    if (col < FColCount && !fixed[static_cast<size_t>(col)]) {
      widths[static_cast<size_t>(col)] = dragged;
      fixed[static_cast<size_t>(col)] = true;
      ++n;
      total += dragged;
    }
  const int width = viewport()->width();
  // Before the grid has a width, or when no column is left to share, the widths taken so far are
  // applied as they are.
  if (width > 0 && FColCount - n > 0) {
    const int standard = std::max(1, (width - total) / (FColCount - n));
    for (size_t c = 0; c < widths.size(); ++c)
      if (!fixed[c]) widths[c] = standard;
    // Equal shares that would cut a heading or a shown value: where the
    // width holds them all, each column first gets the width of its widest
    // text and the rest is shared equally.
    int texts = 0;
    bool cut = false;
    for (size_t c = 0; c < widths.size(); ++c)
      if (!fixed[c]) {
        const int text = TextWidth(static_cast<int>(c));
        texts += text;
        cut = cut || text > standard;
      }
    if (cut && texts <= width - total) {
      const int columns = FColCount - n;
      // A width of 600 with one fixed column of 40 leaves 560 for four others, 140 each. Texts of
      // 201, 80, 80 and 80 would cut the first, but their sum of 441 fits. The spare 119 gives
      // each column 29 and the first three one pixel more: 231, 110, 110 and 109, again 560.
      const int spare = width - total - texts;
      int extra = spare % columns;
      for (size_t c = 0; c < widths.size(); ++c)
        if (!fixed[c]) widths[c] = TextWidth(static_cast<int>(c)) + spare / columns + (extra-- > 0 ? 1 : 0);
    } else if (cut) {
      // More than the width holds: each column as wide as its texts (a
      // column without any keeps the equal share) and the grid scrolls
      // sideways; a text cut short would read as another value.
      for (size_t c = 0; c < widths.size(); ++c)
        if (!fixed[c]) {
          const int text = TextWidth(static_cast<int>(c));
          widths[c] = text > 0 ? text : standard;
        }
    }
  }
  ApplyColWidths(widths);
}

// Measures only the rows on show, so the answer changes as the grid scrolls. A column without any
// text gives 0, without the margin, which lets SetColWidth tell it from one with a narrow text.
int TVirtualStringGrid::TextWidth(int Col) const {
  if (!FListGrid || Col < DataStartCol() || Col >= FColCount) return 0;
  const QFontMetrics metrics(font());
  int widest = 0;
  for (int r = FGridOptions.Contains(goHeaderRow) ? 0 : DataStartRow(); r < FRowCount; ++r)
    widest = std::max(widest, metrics.horizontalAdvance(Cells(Col, r)));
  if (widest == 0) return 0;
  constexpr int Room = 4;  // each side, as the cells' frames and a margin take it
  return widest + 2 * Room;
}

// The least width that shows all texts, set against the viewport to decide whether OnTextsCut is
// raised. Registered columns count at their fixed width, and a column without texts counts as one
// pixel.
int TVirtualStringGrid::TextsWidth() const {
  int width = 0;
  for (int c = 0; c < FColCount; ++c) {
    const auto fixed = std::find_if(FixedColWidth.begin(), FixedColWidth.end(),
                                    [c](const TColWidthData& Data) { return Data.Col == c; });
    width += fixed != FixedColWidth.end() ? fixed->Width : std::max(1, TextWidth(c));
  }
  return width;
}

void TVirtualStringGrid::SetFixedColWidth(int ACol, int Width) {
  // Width is meant for scale 1: 40 becomes 50 at a scale of 1.25.
  const int scaled = static_cast<int>(std::lround(Width * ScreenScale()));
  for (TColWidthData& data : FixedColWidth)
    if (data.Col == ACol) {
      data.Width = scaled;
      return;
    }
  FixedColWidth.push_back({ACol, scaled});
  SetColWidth();
}

void TVirtualStringGrid::SetColCount(int Value) {
  // Gives up the automatic count, or the next resize would replace the number set here.
  FSizeOptions.Exclude(AutoNumberOfCols);
  SetGridSize(FRowCount, Value);
  if (FSizeOptions.Contains(AutoSetColWidth)) SetColWidth();
}

void TVirtualStringGrid::SetRowCount(int Value) {
  // As with the columns, the automatic count would undo this at the next resize.
  FSizeOptions.Exclude(AutoNumberOfRows);
  SetGridSize(Value, FColCount);
}

void TVirtualStringGrid::Clear() {
  for (int r = DataStartRow(); r < FRowCount; ++r)
    for (int c = DataStartCol(); c < FColCount; ++c) FModel->SetCell(c, r, QString(), false);
  FModel->NotifyAll();
}

void TVirtualStringGrid::SetEditStatus() {
  // Editing needs a list that supports dlfEdit and a grid neither working nor held. Those states
  // must be up to date before this is called, as it only reads them.
  const bool editing = !FWorking && !Held() && FListGrid && FListGrid->Supports(dlfEdit);
  if (!editing) CloseCellEditor();
  FCellEditing = editing;
  setEditTriggers(editing ? QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                                QAbstractItemView::AnyKeyPressed
                          : QAbstractItemView::NoEditTriggers);
  // The current row is painted differently with and without editing, so the change has to show at
  // once.
  viewport()->update();
}

void TVirtualStringGrid::SetScrollBar() {
  // A disabled bar is left alone, as Hold leaves it; Release enables it before calling here.
  if (!FListGrid || !ScrollBar || !ScrollBar->isEnabled()) return;
  ScrollBar->setVisible(true);
  FSettingScrollBar = true;
  const int count = Count();
  const int active = ActiveRecord();
  const int lastRow = FRowCount - 1;
  if (count > 0) {
    // The bar's value is a record number. With 11 rows and 100 records the maximum is 101, one
    // past the last, so the empty record after the list can be reached. With 5 records it is 10,
    // the last row, unless the active record lies further down.
    int maximum = lastRow;
    if (count + 1 > active && count + 1 > lastRow)
      maximum = count + 1;
    else if (active > lastRow)
      maximum = active;
    ScrollBar->setRange(1, maximum);
    ScrollBar->setValue(active);
    // A page is one record less than the rows on show: 9 for 11 rows with data from row 1. A list
    // no longer than that steps by half its length, and by at least 1.
    const int page = FRowCount - DataStartRow() - 1;
    ScrollBar->setPageStep(count > page ? std::max(page, 1) : std::max(count / 2, 1));
  } else {
    // An empty list still gets a range, so that the bar can follow the active row.
    ScrollBar->setRange(DataStartRow(), active + 1 < lastRow ? active + 1 : lastRow);
    if (ScrollBar->value() != FRow) ScrollBar->setValue(active);
  }
  FSettingScrollBar = false;
}

void TVirtualStringGrid::SetMinColWidth(int Value) {
  if (Value == FMinColWidth) return;
  FMinColWidth = FColWidth = Value;
  if (FSizeOptions.Contains(AutoNumberOfCols)) AutoSetNumberOfCols();
}

void TVirtualStringGrid::SetMinRowHeight(int Value) {
  if (Value == FMinRowHeight) return;
  FMinRowHeight = FRowHeight = Value;
  if (FSizeOptions.Contains(AutoNumberOfRows)) AutoSetNumberOfRows();
}

void TVirtualStringGrid::SetSizeOptions(TSizeOptions Value) {
  FSizeOptions = Value;
  AutoSetSizes();
}

void TVirtualStringGrid::SetGridOptions(TGridOptions Value) {
  FGridOptions = Value;
  if (Value.Contains(goRecordNumberCol)) WriteRecordNumbers();
}

void TVirtualStringGrid::SetWorking(bool Value) {
  // Set first, because SetEditStatus below reads it to decide whether editing may come back.
  FWorking = Value;
  if (Value) {
    CloseCellEditor();
    FCellEditing = false;
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setCursor(Qt::WaitCursor);
    viewport()->update();
  } else {
    SetEditStatus();
    unsetCursor();
  }
}

void TVirtualStringGrid::Hold() {
  // Holds nest. The first one commits the edit, saves count and colours and disables the input;
  // later ones only count, and need one Release each.
  if (FHolds > 0) {
    ++FHolds;
    return;
  }
  // An edit still open is written back now, while the list is the UI
  // thread's alone.
  TryCommitEdit();
  CloseCellEditor();
  FHeldCount = Count();
  FHeldColours.clear();
  for (int r = DataStartRow(); r < FRowCount; ++r) {
    const int record = GetRecordIndex(r);
    QColor background = (record % 2 != 0) ? VirtualStringGrid::OddRowColour : QColor(Qt::white);
    QColor text = Qt::black;
    if (GridColours && FListGrid) {
      try {
        background = VirtualStringGrid::ToQColor(GridColours->GridColourBrush(record));
        text = VirtualStringGrid::ToQColor(GridColours->GridColourFont(record));
      } catch (const std::exception&) {
        // The plain colours, as the paint draws a list that cannot answer.
      }
    }
    FHeldColours.emplace_back(background, text);
  }
  FRebindOnRelease = false;
  // Raised only after the commit and the snapshot: once the grid counts as held, TransferDataOut
  // does nothing and Count answers from FHeldCount.
  FHolds = 1;
  // No key, click, wheel or scroll reaches the grid (each would read the
  // list to move): it and its scroll bar take no input.
  FHeldEnabled = isEnabled();
  setEnabled(false);
  FHeldScrollBarEnabled = ScrollBar && ScrollBar->isEnabled();
  if (ScrollBar) ScrollBar->setEnabled(false);
  viewport()->update();
}

void TVirtualStringGrid::Release() {
  // Only the Release matching the first Hold goes on; one without a Hold does nothing.
  if (FHolds == 0 || --FHolds > 0) return;
  FHeldColours.clear();
  // Must come before SetScrollBar, which passes over a disabled bar.
  if (ScrollBar) ScrollBar->setEnabled(FHeldScrollBarEnabled);
  if (FRebindOnRelease) {
    FRebindOnRelease = false;
    // A list set or a Reset asked for during the hold is carried out now. SetListGrid binds the
    // list afresh and so does the work of the steps below.
    SetListGrid(FListGrid);
    return;
  }
  setEnabled(FHeldEnabled && FListGrid != nullptr);
  SetEditStatus();
  WriteHeadings();
  SetScrollBar();
  // Reads the cells again, as the list may have changed during the hold, and moves the active
  // record back if the list became shorter.
  SetDataChanged();
  viewport()->update();
}

// The move for user actions: it commits and closes the editor first and answers false when the
// entry was refused. PlaceCurrent does neither.
bool TVirtualStringGrid::MoveCurrent(int ACol, int ARow) {
  if (ACol == FCol && ARow == FRow) return true;
  if (!TryCommitEdit()) return false;
  CloseCellEditor();
  PlaceCurrent(ACol, ARow);
  return true;
}

void TVirtualStringGrid::PlaceCurrent(int ACol, int ARow) {
  // Brings any position into the data area, so a stale FCol or FRow may be passed after the grid
  // has shrunk.
  FCol = std::clamp(ACol, DataStartCol(), std::max(DataStartCol(), FColCount - 1));
  FRow = std::clamp(ARow, DataStartRow(), std::max(DataStartRow(), FRowCount - 1));
  // Keeps the view's index in step with FRow and FCol, because edit(currentIndex()) opens the
  // editor there.
  if (selectionModel()) selectionModel()->setCurrentIndex(FModel->index(FRow, FCol), QItemSelectionModel::NoUpdate);
  viewport()->update();
}

QString TVirtualStringGrid::Cells(int ACol, int ARow) const { return FModel->Cell(ACol, ARow); }

void TVirtualStringGrid::SetCells(int ACol, int ARow, const QString& Text) { FModel->SetCell(ACol, ARow, Text); }

QWidget* TVirtualStringGrid::CellEditor() const {
  return state() == QAbstractItemView::EditingState ? FDelegate->Editor() : nullptr;
}

void TVirtualStringGrid::CloseCellEditor() {
  if (QWidget* editor = FDelegate->Editor()) {
    // Forgotten before it is closed: closing takes the focus from the editor, and the event filter
    // would otherwise report that as leaving the cell and start a commit. Nothing is written back
    // here, so callers commit or drop the edit themselves.
    FDelegate->ForgetEditor();
    closeEditor(editor, QAbstractItemDelegate::NoHint);
  }
}

void TVirtualStringGrid::RaiseChangeActiveIndex() {
  if (OnChangeActiveIndex) OnChangeActiveIndex(ActiveIndex());
}

// Moves by one record whatever the size of Delta; only its sign counts. Inside the page the
// current row moves; at its edge the page scrolls under it. Upwards it stops at record 1.
void TVirtualStringGrid::StepRecord(int Delta) {
  if (Delta > 0) {
    if (FRow >= FRowCount - 1)
      SetStartRecordNo(FStartRecordNo + 1);
    else
      PlaceCurrent(FCol, FRow + 1);
  } else if (ActiveRecord() != 1) {
    if (FRow <= DataStartRow())
      SetStartRecordNo(FStartRecordNo - 1);
    else
      PlaceCurrent(FCol, FRow - 1);
  }
}

void TVirtualStringGrid::FollowScrollBar() {
  if (ScrollBar) {
    FSettingScrollBar = true;
    // Makes room before setting the value, or the bar would stop at its old maximum.
    if (ActiveRecord() + 1 > ScrollBar->maximum()) ScrollBar->setMaximum(ActiveRecord() + 1);
    ScrollBar->setValue(ActiveRecord());
    FSettingScrollBar = false;
  }
  SetScrollBar();
}

// True means the key is used up, even if nothing moved; false passes it on to the editor or to the
// parent widget. FromEditor is set when the key arrives through the delegate's event filter.
bool TVirtualStringGrid::HandleKey(QKeyEvent* Event, bool FromEditor) {
  // Keypad arrows carry a modifier of their own, which would spoil the comparison for Ctrl.
  const Qt::KeyboardModifiers modifiers = Event->modifiers() & ~Qt::KeypadModifier;
  const bool ctrl = modifiers == Qt::ControlModifier;
  const int dataRows = FRowCount - DataStartRow();
  const int lastCol = FColCount - 1;
  switch (Event->key()) {
    case Qt::Key_Down:
    case Qt::Key_Up:
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown: {
      // A refused entry uses up the key, so the user stays in the cell to correct it.
      if (!TryCommitEdit()) return true;
      CloseCellEditor();
      switch (Event->key()) {
        case Qt::Key_PageUp:
          // Back by as many records as PageDown goes forward.
          if (ActiveRecord() != 1) {
            // With 10 data rows, record 15 on top and record 18 active, the page starts at 5 and
            // record 8 is active in the same row 4. Near the beginning both stop at 1. The row is
            // worked out after SetStartRecordNo, since it depends on the new first record.
            const int target = std::max(1, ActiveRecord() - dataRows);
            const int start = std::max(1, FStartRecordNo - dataRows);
            if (start != FStartRecordNo) SetStartRecordNo(start);
            PlaceCurrent(FCol, target - FStartRecordNo + DataStartRow());
          }
          break;
        case Qt::Key_PageDown:
          // The current row stays, so the active record goes forward by a page too.
          SetStartRecordNo(FStartRecordNo + dataRows);
          break;
        case Qt::Key_Up:
          if (ActiveRecord() != 1) {
            // Ctrl+Up from beyond the end goes to the last record first, and from there to record
            // 1.
            if (ctrl)
              SetActiveRecord(FListGrid && ActiveRecord() > Count() ? Count() : 1);
            else
              StepRecord(-1);
          }
          break;
        case Qt::Key_Down:
          if (ctrl) {
            if (FListGrid && ActiveRecord() < Count()) SetActiveRecord(Count());
          } else {
            StepRecord(1);
          }
          break;
        default:
          break;
      }
      TransferDataIn();
      // Return and Enter only commit and leave the current cell where it is, so no change of index
      // is reported.
      if (Event->key() != Qt::Key_Return && Event->key() != Qt::Key_Enter) RaiseChangeActiveIndex();
      FollowScrollBar();
      return true;
    }
    case Qt::Key_Tab:
    case Qt::Key_Backtab: {
      if (modifiers & (Qt::ControlModifier | Qt::AltModifier)) return false;
      if (!TryCommitEdit()) return true;
      CloseCellEditor();
      const bool back = Event->key() == Qt::Key_Backtab || (modifiers & Qt::ShiftModifier);
      if (!back) {
        if (FCol < lastCol)
          PlaceCurrent(FCol + 1, FRow);
        else if (FRow < FRowCount - 1)
          PlaceCurrent(DataStartCol(), FRow + 1);
        else {
          // From the last cell of the last row the page scrolls by one record, and typing goes on
          // at the start of the same row.
          SetStartRecordNo(FStartRecordNo + 1);
          PlaceCurrent(DataStartCol(), FRow);
        }
      } else {
        if (FCol > DataStartCol())
          PlaceCurrent(FCol - 1, FRow);
        else if (FRow > DataStartRow())
          PlaceCurrent(lastCol, FRow - 1);
        else if (FStartRecordNo > 1) {
          SetStartRecordNo(FStartRecordNo - 1);
          PlaceCurrent(lastCol, FRow);
        }
      }
      TransferDataIn();
      RaiseChangeActiveIndex();
      FollowScrollBar();
      return true;
    }
    case Qt::Key_Escape:
      if (!FromEditor && !DataChanged) return false;
      // Drops the edit: the list's own value shows again and nothing is
      // written back.
      DataChanged = false;
      NewData = false;
      CloseCellEditor();
      TransferDataIn();
      return true;
    case Qt::Key_Left:
    case Qt::Key_Right:
      // In the editor the plain arrows move the text cursor; only with Ctrl do they leave the
      // cell.
      if (FromEditor && !ctrl) return false;
      if (ctrl)
        MoveCurrent(Event->key() == Qt::Key_Left ? DataStartCol() : lastCol, FRow);
      else
        MoveCurrent(std::clamp(FCol + (Event->key() == Qt::Key_Left ? -1 : 1), DataStartCol(), lastCol), FRow);
      FollowScrollBar();
      return true;
    case Qt::Key_Home:
    case Qt::Key_End:
      if (FromEditor) return false;
      MoveCurrent(Event->key() == Qt::Key_Home ? DataStartCol() : lastCol, FRow);
      FollowScrollBar();
      return true;
    case Qt::Key_F2:
      if (FromEditor) return false;
      if (FCellEditing) edit(currentIndex(), QAbstractItemView::EditKeyPressed, Event);
      return true;
    default: {
      // Whether the row was empty counts when typing begins, before the
      // first character fills the cell.
      if (FCellEditing && !DataChanged) NewData = RowEmpty(FRow);
      if (FromEditor || !FCellEditing) return false;
      const QString text = Event->text();
      // Backspace or a printable character opens the editor and is passed on to it, so the first
      // key is not lost. Control characters, DEL and combinations with Ctrl, Alt or Meta go to the
      // parent widget instead.
      const bool typing = Event->key() == Qt::Key_Backspace ||
                          (!text.isEmpty() && text.at(0) >= QLatin1Char(' ') && text.at(0) != QChar(0x7F) &&
                           !(modifiers & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)));
      if (!typing) return false;
      edit(currentIndex(), QAbstractItemView::AnyKeyPressed, Event);
      return true;
    }
  }
}

// Each keystroke goes into the cell at once, which is why the delegate's setModelData has nothing
// to do. The list itself learns of it only at the commit.
void TVirtualStringGrid::EditorTextEdited(const QString& Text) {
  FModel->SetCell(FCol, FRow, Text);
  if (FListGrid && FListGrid->MonitorDataChanged()) ModelDataChanged = true;
  DataChanged = true;
}

void TVirtualStringGrid::EditorFocusLost() {
  const QWidget* focus = QApplication::focusWidget();
  // Focus passing to the grid or one of its children is no leaving, and the edit stays open.
  if (focus && (focus == this || isAncestorOf(focus))) return;
  TryCommitEdit();
}

void TVirtualStringGrid::keyPressEvent(QKeyEvent* Event) {
  if (HandleKey(Event, false))
    Event->accept();
  else
    Event->ignore();
}

// Finds the column whose right edge lies within reach of the pointer in the heading row, or -1. A
// column starting at 40 and 80 wide has its edge at 120 and answers from 117 to 123.
int TVirtualStringGrid::ColumnEdgeAt(const QPoint& At) const {
  if (FWorking || !FGridOptions.Contains(goHeaderRow) || rowAt(At.y()) != 0) return -1;
  constexpr int Reach = 3;  // pixels either side of the edge
  for (int c = DataStartCol(); c < FColCount; ++c) {
    const int edge = columnViewportPosition(c) + columnWidth(c);
    if (std::abs(At.x() - edge) <= Reach) return c;
  }
  return -1;
}

void TVirtualStringGrid::mouseMoveEvent(QMouseEvent* Event) {
  const QPoint at = Event->position().toPoint();
  if (FSizingCol >= 0) {
    // Measured from where the drag began, not from the last move: a column of 80 taken at 200 is
    // 110 wide with the pointer at 230. A stretch below the least width therefore does not shift
    // the edge away from the pointer for good.
    SetUserColWidth(FSizingCol, FSizingWidth + at.x() - FSizingFrom);
    Event->accept();
    return;
  }
  if (ColumnEdgeAt(at) >= 0)
    viewport()->setCursor(Qt::SplitHCursor);
  else
    viewport()->unsetCursor();
  QTableView::mouseMoveEvent(Event);
}

void TVirtualStringGrid::mouseReleaseEvent(QMouseEvent* Event) {
  if (FSizingCol >= 0 && Event->button() == Qt::LeftButton) {
    FSizingCol = -1;
    Event->accept();
    return;
  }
  QTableView::mouseReleaseEvent(Event);
}

bool TVirtualStringGrid::viewportEvent(QEvent* Event) {
  // The view handles the event first. AutoSetNumberOfRows then notes the height it worked for, so
  // a further resize event at the same height does nothing.
  const bool handled = QTableView::viewportEvent(Event);
  // The sideways scroll bar coming or going changes the height the rows
  // have without a resize of the grid itself.
  if (Event->type() == QEvent::Resize && FSizeOptions.Contains(AutoNumberOfRows) &&
      viewport()->height() != FRowsForHeight) {
    AutoSetNumberOfRows();
    TransferDataIn();
  }
  return handled;
}

void TVirtualStringGrid::mousePressEvent(QMouseEvent* Event) {
  if (Event->button() == Qt::LeftButton) {
    const int edge = ColumnEdgeAt(Event->position().toPoint());
    // A pending edit is committed before the widths change; if it is refused, no drag begins.
    if (edge >= 0 && TryCommitEdit()) {
      FSizingCol = edge;
      FSizingFrom = Event->position().toPoint().x();
      FSizingWidth = columnWidth(edge);
      Event->accept();
      return;
    }
  }
  setFocus(Qt::MouseFocusReason);
  const QModelIndex index = indexAt(Event->position().toPoint());
  if (!index.isValid() || index.row() < DataStartRow() || index.column() < DataStartCol()) return;
  MoveCurrent(index.column(), index.row());
  RaiseChangeActiveIndex();
}

void TVirtualStringGrid::mouseDoubleClickEvent(QMouseEvent* Event) {
  const QModelIndex index = indexAt(Event->position().toPoint());
  // Only the cell the first press made current is opened; where that move was refused, the double
  // click does nothing.
  if (!FCellEditing || !index.isValid() || index.row() != FRow || index.column() != FCol) return;
  edit(index, QAbstractItemView::DoubleClicked, Event);
}

void TVirtualStringGrid::wheelEvent(QWheelEvent* Event) {
  // A notch of the wheel is 120 units, and finer devices send parts of it that are saved up: three
  // events of 50 make 150, one step up, with 30 kept for the next.
  FWheelRemainder += Event->angleDelta().y();
  Event->accept();
  while (std::abs(FWheelRemainder) >= 120) {
    const int step = FWheelRemainder > 0 ? -1 : 1;
    FWheelRemainder += step * 120;
    // At the first record a turn upwards is used up without committing an open edit.
    if (step < 0 && ActiveRecord() == 1) continue;
    if (!TryCommitEdit()) {
      // After a refusal the rest of the turn is dropped, so the same entry is not tried again for
      // each notch.
      FWheelRemainder = 0;
      break;
    }
    CloseCellEditor();
    StepRecord(step);
    RaiseChangeActiveIndex();
    FollowScrollBar();
  }
}

void TVirtualStringGrid::focusInEvent(QFocusEvent* Event) {
  QTableView::focusInEvent(Event);
  SetScrollBar();
}

void TVirtualStringGrid::focusOutEvent(QFocusEvent* Event) {
  QTableView::focusOutEvent(Event);
  // Leaving the grid writes the changed cell back like any other move, with
  // its events; the focus going to the grid's own cell editor is no leaving.
  if (Event->reason() == Qt::ActiveWindowFocusReason || Event->reason() == Qt::PopupFocusReason) return;
  const QWidget* focus = QApplication::focusWidget();
  if (focus && (focus == this || isAncestorOf(focus))) return;
  TryCommitEdit();
}

void TVirtualStringGrid::resizeEvent(QResizeEvent* Event) {
  QTableView::resizeEvent(Event);
  AutoSetSizes();
  // Rows gained by the resize have numbers but no texts yet.
  TransferDataIn();
  if (OnGridResize) OnGridResize(this);
}

void TVirtualStringGrid::ScrollBarChanged(int Value) {
  // Leaves out changes the grid itself made to the bar and acts only on the user's.
  if (FSettingScrollBar || Value == ActiveRecord()) return;
  SetActiveRecord(Value);
  if (ActiveRecord() != Value) {
    // The changed cell was refused: the scroll bar goes back to it.
    FSettingScrollBar = true;
    ScrollBar->setValue(ActiveRecord());
    FSettingScrollBar = false;
    return;
  }
  RaiseChangeActiveIndex();
}

void TVirtualStringGrid::ApplyRowHeights(const std::vector<int>& Heights) {
  FRowHeights = Heights;
  FRowHeights.resize(static_cast<size_t>(FRowCount), FRowHeight);
  for (int r = 0; r < FRowCount; ++r) verticalHeader()->resizeSection(r, FRowHeights[static_cast<size_t>(r)]);
}

void TVirtualStringGrid::ApplyColWidths(const std::vector<int>& Widths) {
  // Widths may be FColWidths itself, as SetGridSize passes it, so only the member is read from
  // here on. It is cut or filled up with FColWidth to one entry per column, which SetColWidth
  // relies on.
  FColWidths = Widths;
  FColWidths.resize(static_cast<size_t>(FColCount), FColWidth);
  for (int c = 0; c < FColCount; ++c) horizontalHeader()->resizeSection(c, FColWidths[static_cast<size_t>(c)]);
}

void TVirtualStringGrid::SetGridSize(int Rows, int Cols) {
  Rows = std::max(Rows, DataStartRow() + 1);
  Cols = std::max(Cols, DataStartCol() + 1);
  // The model is compared too, because the constructor passes the counts the grid already has
  // while the model is still empty.
  if (Rows != FRowCount || Cols != FColCount || FModel->rowCount() != Rows || FModel->columnCount() != Cols) {
    // A changed cell that is about to leave the grid goes to its own record
    // first; one the list refuses is dropped rather than moved to another.
    if (DataChanged && (FRow >= Rows || FCol >= Cols)) TryCommitEdit();
    CloseCellEditor();
    FModel->SetSize(Rows, Cols);
    FRowCount = Rows;
    FColCount = Cols;
  }
  ApplyRowHeights(FRowHeights);
  ApplyColWidths(FColWidths);
  // Needed even at an unchanged size, as it sets the view's current index again and brings FRow
  // and FCol inside the new limits.
  PlaceCurrent(FCol, FRow);
}
