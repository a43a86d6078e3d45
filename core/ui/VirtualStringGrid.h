// The table through which the program shows and edits any list of model
// data. It holds no data of its own: it is bound to a list through IListGrid
// and shows a movable window of the list's records, only as many rows as fit
// its height, each row showing the record whose number follows from the
// number of the first shown record. Cell text is fetched from the list on
// demand and an edited cell is written back as text, so the list parses and
// formats with its own field formats, and lists of any length show at the
// same cost.
//
// Row 0 is the heading row and column 0 the record-number column; data row
// r shows record StartRecordNo + r - 1 (records count from 1). A vertical
// scroll bar of the host stands for the grid's own.
//
// Writing back: typing into a cell marks it changed; moving to another cell,
// the keys Up, Down, Return, Tab, PageUp and PageDown, and leaving the grid
// write the changed cell back, raising OnDataFieldChanging (the data forms
// push an undo item there), then the list's StringToData, then
// OnDataChanged, and OnAddNewData when the row was empty. Escape shows the
// list's values again and drops the edit. An entry the list refuses is
// dropped the same way: its error is shown, the cell shows the list's value
// again and stays current.
#pragma once

#include <QColor>
#include <QTableView>
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

#include "core/IList.h"

class QScrollBar;
class TVirtualStringGridModel;
class TVirtualStringGridDelegate;

// How setting ActiveRecord moves the window of shown records.
enum TvsgDataOption : uint8_t { vsgdoNone, vsgdoTop };

enum TAutoOptions : uint8_t { AutoSetColWidth, AutoNumberOfCols, AutoNumberOfRows };

// Automatic layout on a size change.
class TSizeOptions {
 public:
  constexpr TSizeOptions() = default;
  constexpr TSizeOptions(std::initializer_list<TAutoOptions> Values) {
    for (TAutoOptions v : Values) FBits = static_cast<uint8_t>(FBits | (1u << v));
  }
  constexpr bool Contains(TAutoOptions v) const { return (FBits & (1u << v)) != 0; }
  constexpr void Exclude(TAutoOptions v) { FBits = static_cast<uint8_t>(FBits & ~(1u << v)); }
  friend constexpr bool operator==(TSizeOptions, TSizeOptions) = default;

 private:
  uint8_t FBits = 0;
};

enum TEGridOptions : uint8_t { goRecordNumberCol, goHeaderRow };

class TGridOptions {
 public:
  constexpr TGridOptions() = default;
  constexpr TGridOptions(std::initializer_list<TEGridOptions> Values) {
    for (TEGridOptions v : Values) FBits = static_cast<uint8_t>(FBits | (1u << v));
  }
  constexpr bool Contains(TEGridOptions v) const { return (FBits & (1u << v)) != 0; }
  friend constexpr bool operator==(TGridOptions, TGridOptions) = default;

 private:
  uint8_t FBits = 0;
};

// One column of fixed width.
struct TColWidthData {
  int32_t Col = 0;
  int32_t Width = 0;  // pixels
};

class TVirtualStringGrid : public QTableView {
 public:
  // AScrollBar is the host's vertical scroll bar (required; not owned).
  TVirtualStringGrid(QWidget* AParent, QScrollBar* AScrollBar);
  ~TVirtualStringGrid() override;

  // Binding.
  IListGrid* ListGrid() const { return FListGrid; }
  // Binds a list (nullptr unbinds): Reset, SetScrollBar, TransferDataIn; the
  // tool tip names the list's kind.
  void SetListGrid(IListGrid* Value);
  // Without a list: four empty columns, disabled. With one: its fields,
  // record 1 at the top and current.
  void Reset();
  // Unbinds the list, stops editing and disables the grid.
  void ClearListData();
  bool DataFunctionsSet() const { return FListGrid != nullptr; }

  // Refreshing and writing back.
  // Fills every data cell from the list. A refresh asked for while one runs
  // (by the list, say, while it answers) returns at once.
  void TransferDataIn();
  // For a list that may have shrunk: the active record is kept within the
  // list, then TransferDataIn; a failure selects record 1.
  void SetDataChanged();
  // Hands the text of the current column of Row to the list as record
  // RecordNumber; nothing for a row whose data cells are all empty.
  void SetData(int Row, int RecordNumber);
  // Writes the current cell back when it was changed since it was last
  // written: OnDataFieldChanging, StringToData, OnDataChanged. An error of the
  // list is raised and leaves DataChanged set.
  void TransferDataOut();

  // Record access.
  virtual int Count();
  virtual bool InsertData(int RecordNumber);
  int GetRecordIndex(int Row) const { return Row + FStartRecordNo - DataStartRow() - 1; }
  // The first row from DataStartRow whose data cells are all empty;
  // RowCount when there is none.
  int LastDataRow() const;

  // The record (from 1) of the current row, and its index (from 0).
  int ActiveRecord() const { return FStartRecordNo + FRow - DataStartRow(); }
  void SetActiveRecord(int Value);
  int ActiveIndex() const { return ActiveRecord() - 1; }
  void SetActiveIndex(int Value);
  int StartRecordNo() const { return FStartRecordNo; }

  // Layout.
  void AutoSetSizes();
  void AutoSetNumberOfCols();
  void AutoSetNumberOfRows();
  void SetColWidth();
  // The width column Col needs to show its heading and the texts of its
  // shown cells whole (the widest and a little room each side); 0 for a
  // column without text.
  int TextWidth(int Col) const;
  // The width of the grid's cells at which every column's texts read whole.
  int TextsWidth() const;
  // Registers a column of fixed width (scaled to the screen); a second call
  // for the same column takes effect at the next SetColWidth.
  void SetFixedColWidth(int Col, int Width);
  void SetColCount(int Value);
  void SetRowCount(int Value);
  // Empties every cell outside the heading row and record-number column.
  void Clear();
  // Cell editing when the grid is not working and the list can be edited,
  // else whole-row selection.
  void SetEditStatus();
  void SetScrollBar();

  int ColWidth() const { return FColWidth; }
  void SetColWidthValue(int Value) { FColWidth = Value; }
  int MinColWidth() const { return FMinColWidth; }
  void SetMinColWidth(int Value);
  int MinRowHeight() const { return FMinRowHeight; }
  void SetMinRowHeight(int Value);
  int RowHeight() const { return FRowHeight; }
  void SetRowHeightValue(int Value) { FRowHeight = Value; }
  TSizeOptions SizeOptions() const { return FSizeOptions; }
  void SetSizeOptions(TSizeOptions Value);
  TGridOptions GridOptions() const { return FGridOptions; }
  void SetGridOptions(TGridOptions Value);
  TvsgDataOption DataOption() const { return FDataOption; }
  void SetDataOption(TvsgDataOption Value) { FDataOption = Value; }
  int DataStartCol() const { return FGridOptions.Contains(goRecordNumberCol) ? 1 : 0; }
  int DataStartRow() const { return FGridOptions.Contains(goHeaderRow) ? 1 : 0; }
  // The host runs a long operation: no editing, an hourglass cursor.
  bool Working() const { return FWorking; }
  void SetWorking(bool Value);
  // While work on another thread changes the bound list, the grid asks the
  // list nothing, whatever paints it (its own paint, a grab) or moves it: it
  // shows the texts and row colours it had when held, takes no input and
  // keeps the list's count as it was. A binding asked for meanwhile waits.
  // Release reads the list again. Holds nest.
  void Hold();
  void Release();
  bool Held() const { return FHolds > 0; }

  // The string grid underneath: cells, current cell, sizes.
  int RowCount() const { return FRowCount; }
  int ColCount() const { return FColCount; }
  // The current cell.
  int Row() const { return FRow; }
  int Col() const { return FCol; }
  // Moves the current cell, writing a changed cell back first; False (with
  // the error shown) when the list refused the text.
  bool MoveCurrent(int ACol, int ARow);
  QString Cells(int ACol, int ARow) const;
  void SetCells(int ACol, int ARow, const QString& Text);
  // Cell editing is on (else whole rows are selected).
  bool CellEditing() const { return FCellEditing; }
  // The in-cell editor while one is open.
  QWidget* CellEditor() const;

  // The user typed into the current cell since it was last written back.
  bool DataChanged = false;
  // The current row was empty when the user began typing in it.
  bool NewData = false;
  TOnDataChange OnAddNewData;
  TOnDataChange OnChangeActiveIndex;
  TOnDataChange OnDataChanged;
  TOnDataFieldChange OnDataFieldChanging;
  std::function<void(TVirtualStringGrid* Sender)> OnGridResize;
  // Follows the binding of a list, and an entry written back, whose texts
  // need more width than the grid has (TextsWidth), so that the host may
  // make room.
  std::function<void(TVirtualStringGrid* Sender)> OnTextsCut;
  // A data column's width as the user dragged it in the heading row (0: not
  // dragged); it stays until another list is bound.
  int UserColWidth(int Col) const;
  void SetUserColWidth(int Col, int Width);
  // The narrowest a drag leaves a column.
  static constexpr int MinDragWidth = 8;
  QScrollBar* ScrollBar;

  // The screen scale of grid sizes: logical pixels per inch / 96.
  static double ScreenScale();

 protected:
  void keyPressEvent(QKeyEvent* Event) override;
  void mousePressEvent(QMouseEvent* Event) override;
  void mouseMoveEvent(QMouseEvent* Event) override;
  void mouseReleaseEvent(QMouseEvent* Event) override;
  void mouseDoubleClickEvent(QMouseEvent* Event) override;
  bool viewportEvent(QEvent* Event) override;
  void wheelEvent(QWheelEvent* Event) override;
  void focusInEvent(QFocusEvent* Event) override;
  void focusOutEvent(QFocusEvent* Event) override;
  void resizeEvent(QResizeEvent* Event) override;

 private:
  friend class TVirtualStringGridDelegate;

  // A key of the grid or of its cell editor; True when it was handled here.
  bool HandleKey(QKeyEvent* Event, bool FromEditor);
  // The editor's text changed through the user.
  void EditorTextEdited(const QString& Text);
  void EditorFocusLost();
  // Step B followed by the new-record event when a new row was written.
  void CommitEdit();
  // CommitEdit with a list error shown instead of raised; False on error,
  // the entry then dropped (the cell shows the list's value again).
  bool TryCommitEdit();
  void RaiseChangeActiveIndex();
  void SetStartRecordNo(int Value);
  void WriteRecordNumbers();
  void WriteHeadings();
  // Sets the current cell without writing back.
  void PlaceCurrent(int ACol, int ARow);
  void CloseCellEditor();
  bool RowEmpty(int ARow) const;
  // Moves the active record by Delta rows, scrolling at the window's ends.
  void StepRecord(int Delta);
  void ScrollBarChanged(int Value);
  void ApplyRowHeights(const std::vector<int>& Heights);
  void ApplyColWidths(const std::vector<int>& Widths);
  void SetGridSize(int Rows, int Cols);
  // Phase 3 of every key: the scroll bar follows the active record.
  void FollowScrollBar();
  // After an entry was written back: the columns laid out again when a
  // shown text no longer fits its column.
  void FitColumnsToTexts();
  // The data column whose right edge in the heading row lies under the
  // viewport point At; -1 for none.
  int ColumnEdgeAt(const QPoint& At) const;

  TvsgDataOption FDataOption = vsgdoTop;
  TGridOptions FGridOptions{goRecordNumberCol, goHeaderRow};
  std::vector<TColWidthData> FixedColWidth;
  IListGrid* FListGrid = nullptr;
  int FStartRecordNo = 1;
  bool FWorking = false;
  int FHolds = 0;
  // What the grid had when it was held: the count, each data row's
  // background and text colours (from the first data row), and whether
  // the grid and its scroll bar took input.
  int FHeldCount = 0;
  std::vector<std::pair<QColor, QColor>> FHeldColours;
  bool FHeldEnabled = false;
  bool FHeldScrollBarEnabled = false;
  bool FRebindOnRelease = false;
  IGridColours* GridColours = nullptr;
  bool TransferringData = false;
  int FColWidth = 80;
  int FMinColWidth = 80;
  int FMinRowHeight = 20;
  int FRowHeight = 20;
  TSizeOptions FSizeOptions;

  int FRowCount = 5;
  int FColCount = 5;
  int FRow = 1;
  int FCol = 1;
  bool FCellEditing = false;
  bool FCommitting = false;
  bool FSettingScrollBar = false;
  int FWheelRemainder = 0;
  std::vector<int> FRowHeights;
  std::vector<int> FColWidths;
  // Widths the user dragged, by column.
  std::vector<std::pair<int, int>> FUserColWidths;
  // The column whose edge is being dragged (-1: none), and where the drag
  // started.
  int FSizingCol = -1;
  int FSizingFrom = 0, FSizingWidth = 0;
  // The entry written back may have changed the texts' widths.
  bool FTextsChanged = false;
  // The viewport height the rows were counted for.
  int FRowsForHeight = -1;
  TVirtualStringGridModel* FModel;
  TVirtualStringGridDelegate* FDelegate;
};
