// The raise table's commands of the main window: the increments strip above
// the data grid (one lift count per pair of neighbouring columns), the
// column count through the deposition settings dialog, the elevation bands
// of one raise, the manual deposition elevations of the vector sequence, and
// the deposition "Settings" command itself.
#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <algorithm>
#include <cmath>
#include <limits>

#include "app/FrmVeskTD.h"
#include "app/ui/DlgTDModelSettings.h"
#include "app/ui/FrmValueList.h"
#include "core/IList.h"
#include "core/Platform.h"
#include "core/ui/DlgValue.h"
#include "core/ui/VirtualStringGrid.h"
#include "deposition/geometry/ArrayDepositionVector.h"
#include "deposition/geometry/DepositionVectorsList.h"
#include "deposition/geometry/RunData.h"
#include "deposition/inputs/RaiseElev.h"
#include "deposition/run/FileResultVeskTD.h"
#include "deposition/run/ModelDataVeskTD.h"

namespace FrmVeskTDRaises {

// Keys that type text: only digits reach a cell; Tab, Enter and Escape keep
// their work. Keys without text (arrows, page keys) are not typing.
bool KeyRefused(const QKeyEvent& Event) {
  // The decision rests on the text the key produces, not on its key code, so digits from the main
  // row and from the keypad are treated alike.
  const QString text = Event.text();
  if (text.isEmpty()) return false;
  if (Event.key() == Qt::Key_Tab || Event.key() == Qt::Key_Backtab || Event.key() == Qt::Key_Return ||
      Event.key() == Qt::Key_Enter || Event.key() == Qt::Key_Escape)
    return false;
  // The limit of 128 is needed because isDigit also accepts the digits of other scripts. So "7"
  // passes, while "-", "a" and an Arabic-Indic digit are refused.
  return !(text.size() == 1 && text.at(0).isDigit() && text.at(0).unicode() < 128);
}

// The strip's grid: the key filter, Enter and Tab commit the current cell,
// and so does leaving the grid.
class TRaiseIncrementsGrid : public QTableWidget {
 public:
  // Row 0 holds the headings and row 1 the lift counts. The single column is a starting value;
  // SetRaiseIncrementsLayout sets the real number.
  TRaiseIncrementsGrid(QWidget* AParent, std::function<void(int)> ACommit, std::function<void()> AResized)
      : QTableWidget(2, 1, AParent), FCommit(std::move(ACommit)), FResized(std::move(AResized)) {}

 // state() is protected in the Qt base class, so the delegate needs this public way to ask.
 bool Editing() const { return state() == EditingState; }
  // Leaving the grid commits nothing any more (the window goes).
  void Release() {
    // Both callbacks reach back into the form. They are tested before each call, so late focus or
    // resize events after this do nothing.
    FCommit = nullptr;
    FResized = nullptr;
  }

 protected:
  void keyPressEvent(QKeyEvent* Event) override {
    // Accepting the event stops Qt from passing the refused key on to the parent widget.
    if (KeyRefused(*Event)) {
      Event->accept();
      return;
    }
    const bool commit = Event->key() == Qt::Key_Return || Event->key() == Qt::Key_Enter ||
                        Event->key() == Qt::Key_Tab;
    // With no editor open, the key commits the current cell and goes no further, so the current
    // cell does not move. While a cell is being edited, the new text arrives through the
    // itemChanged signal instead.
    if (commit && state() != EditingState) {
      if (currentColumn() >= 0 && FCommit) FCommit(currentColumn());
      Event->accept();
      return;
    }
    QTableWidget::keyPressEvent(Event);
  }
  void resizeEvent(QResizeEvent* Event) override {
    QTableWidget::resizeEvent(Event);
    // Called after the base has handled the resize, so the column widths are worked out for the
    // new size.
    if (FResized) FResized();
  }
  void focusOutEvent(QFocusEvent* Event) override {
    QTableWidget::focusOutEvent(Event);
    // Opening a cell's editor also takes the focus from the grid. The state is then EditingState,
    // and the unfinished text is not committed.
    if (state() != EditingState && currentColumn() >= 0 && FCommit) FCommit(currentColumn());
  }

 private:
  std::function<void(int)> FCommit;
  std::function<void()> FResized;
};

// The cells: the heading row grey with white text, the count row white with
// black text; the selected row highlighted while the grid is not editing (or
// the window works), else its current column silver. Text centred on one
// line.
class TRaiseIncrementsDelegate : public QStyledItemDelegate {
 public:
  TRaiseIncrementsDelegate(TRaiseIncrementsGrid* AGrid, std::function<bool()> AWorking)
      : QStyledItemDelegate(AGrid), FGrid(AGrid), FWorking(std::move(AWorking)) {}

  void paint(QPainter* Painter, const QStyleOptionViewItem& Option, const QModelIndex& Index) const override {
    // The colours follow the grid's current cell and focus; the selection state in Option is not
    // used.
    QColor brush = Qt::white, font = Qt::black;
    if (Index.row() == 0) {
      brush = QColor(128, 128, 128);
      font = Qt::white;
    } else if (Index.row() == FGrid->currentRow() && FGrid->hasFocus()) {
      // Without an open editor the whole count row is highlighted. During editing only the current
      // column turns silver and the other cells stay white, unless the window is working.
      if (!FGrid->Editing() || FWorking()) {
        brush = QApplication::palette().color(QPalette::Highlight);
        font = Qt::white;
      } else if (Index.column() == FGrid->currentColumn()) {
        brush = QColor(192, 192, 192);
      }
    }
    Painter->save();
    Painter->fillRect(Option.rect, brush);
    Painter->setPen(font);
    // Keeps the text of a narrow column from running into its neighbours; restore() below removes
    // the clip for the next cell.
    Painter->setClipRect(Option.rect);
    Painter->drawText(Option.rect, Qt::AlignCenter | Qt::TextSingleLine, Index.data().toString());
    Painter->restore();
  }

  QWidget* createEditor(QWidget* Parent, const QStyleOptionViewItem& Option, const QModelIndex& Index) const override {
    // The base picks the editor from the type of the cell's data. The cast leaves any editor other
    // than a line edit as it is.
    QWidget* editor = QStyledItemDelegate::createEditor(Parent, Option, Index);
    if (auto* edit = qobject_cast<QLineEdit*>(editor)) edit->setAlignment(Qt::AlignCenter);
    return editor;
  }

 protected:
  bool eventFilter(QObject* Object, QEvent* Event) override {
    // While a cell is edited the keys go to the editor, not to the grid, so the same filter is
    // needed here. Returning true swallows the key.
    if (Event->type() == QEvent::KeyPress && KeyRefused(*static_cast<QKeyEvent*>(Event))) return true;
    return QStyledItemDelegate::eventFilter(Object, Event);
  }

 private:
  TRaiseIncrementsGrid* FGrid;
  std::function<bool()> FWorking;
};

bool RaiseKind(const TFrmVeskTD& Form) {
  // A missing action counts as the raise kind not being shown, so callers need no test of their
  // own.
  QAction* raise = Form.TDAction(QStringLiteral("actRaiseElev"));
  return raise && raise->isChecked();
}

constexpr int IncrementsRowHeight = 22;

}  // namespace FrmVeskTDRaises

using namespace FrmVeskTDRaises;

// ======== Construction

void TFrmVeskTD::ReleaseRaiseIncrements() {
  // A null pointer or a grid of another type gives null, so the call then does nothing.
  if (auto* grid = dynamic_cast<FrmVeskTDRaises::TRaiseIncrementsGrid*>(grdRaiseIncrements)) grid->Release();
}

void TFrmVeskTD::CreateRaiseCommands() {
  // Command is a pointer to a member function, called on this window inside RunCommand after
  // BeforeCommand. Each action is also entered in FTDActions under its object name.
  const auto make = [this](QAction*& Action, const QString& Name, const QString& Caption, auto Command) {
    Action = new QAction(Caption, this);
    Action->setObjectName(Name);
    FTDActions.insert(Name, Action);
    connect(Action, &QAction::triggered, this, [this, Command] {
      RunCommand([this, Command] {
        BeforeCommand();
        (this->*Command)();
      });
    });
  };
  make(actRaiseElevCount, QStringLiteral("actRaiseElevCount"), QStringLiteral("Number of Raise Elevations"),
       &TFrmVeskTD::actRaiseElevCountExecute);
  make(actRaiseElevSet, QStringLiteral("actRaiseElevSet"), QStringLiteral("Set Deposition Elevations"),
       &TFrmVeskTD::actRaiseElevSetExecute);
  make(actRaiseElevAdjust, QStringLiteral("actRaiseElevAdjust"), QStringLiteral("Adjust Deposition Elevations"),
       &TFrmVeskTD::actRaiseElevAdjustExecute);
  make(mnuRaiseElevations, QStringLiteral("mnuRaiseElevations"), QStringLiteral("Set Raise Elevations (Manual Mode)"),
       &TFrmVeskTD::mnuRaiseElevationsClick);

  // The deposition "Settings".
  QObject::disconnect(actTDSettings, &QAction::triggered, this, nullptr);
  // The old handlers are removed above first; otherwise one click would open the settings more
  // than once.
  connect(actTDSettings, &QAction::triggered, this, [this] {
    RunCommand([this] {
      BeforeCommand();
      actTDSettingsExecute();
    });
  });
  actTDSettings->setVisible(true);
  actTDSettings->setEnabled(true);
  FTDActions.insert(QStringLiteral("actTDSettings"), actTDSettings);

  // The strip above the data grid: tsData's grid and scroll bar move into a
  // row below it.
  pnlRaiseIncrements = new QWidget(tsData);
  pnlRaiseIncrements->setObjectName(QStringLiteral("pnlRaiseIncrements"));
  auto* strip = new QHBoxLayout(pnlRaiseIncrements);
  strip->setContentsMargins(4, 2, 0, 2);
  lblRaiseIncrements = new QLabel(QStringLiteral("Increments"), pnlRaiseIncrements);
  strip->addWidget(lblRaiseIncrements);
  // The callbacks give the grid its link to the form. A commit passes only the column, and
  // CommitRaiseIncrement reads the text from the cell itself.
  grdRaiseIncrements = new TRaiseIncrementsGrid(
      pnlRaiseIncrements, [this](int Col) { RunCommand([this, Col] { CommitRaiseIncrement(Col); }); },
      [this] { LayoutRaiseIncrements(); });
  grdRaiseIncrements->setObjectName(QStringLiteral("grdRaiseIncrements"));
  grdRaiseIncrements->setToolTip(QStringLiteral("Set raise increments"));
  grdRaiseIncrements->horizontalHeader()->hide();
  grdRaiseIncrements->verticalHeader()->hide();
  grdRaiseIncrements->verticalHeader()->setDefaultSectionSize(IncrementsRowHeight);
  grdRaiseIncrements->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  grdRaiseIncrements->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // Room for exactly the two rows and the frame, as both scroll bars are off: with a frame width
  // of 1 this is 2 * 22 + 2 * 1 = 46 pixels.
  grdRaiseIncrements->setFixedHeight(2 * IncrementsRowHeight + 2 * grdRaiseIncrements->frameWidth());
  grdRaiseIncrements->setShowGrid(true);
  grdRaiseIncrements->setEditTriggers(QAbstractItemView::AnyKeyPressed | QAbstractItemView::DoubleClicked |
                                      QAbstractItemView::EditKeyPressed);
  // The static cast holds because the grid was created as this type just above. GetWorking is
  // asked at each paint, so the colours follow the window's present state.
  grdRaiseIncrements->setItemDelegate(new TRaiseIncrementsDelegate(
      static_cast<TRaiseIncrementsGrid*>(grdRaiseIncrements), [this] { return GetWorking(); }));
  strip->addWidget(grdRaiseIncrements, 1);
  // The signal also comes for heading cells, so only row 1 commits. It comes for text set by code
  // too, which is why the methods that fill the strip block the grid's signals.
  connect(grdRaiseIncrements, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* Item) {
    if (Item->row() == 1)
      RunCommand([this, column = Item->column()] { CommitRaiseIncrement(column); });
  });
  pmRaiseElev = new QMenu(this);
  pmRaiseElev->addAction(actRaiseElevCount);
  grdRaiseIncrements->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(grdRaiseIncrements, &QWidget::customContextMenuRequested, this, [this](const QPoint& Position) {
    pmRaiseElev->popup(grdRaiseIncrements->viewport()->mapToGlobal(Position));
  });
  {
    // The cast needs tsData to have a box layout. Deleting the layout items taken from it does not
    // delete their widgets, so DataGrid and sbData live on and are placed again below.
    auto* sheet = static_cast<QBoxLayout*>(tsData->layout());
    while (QLayoutItem* item = sheet->takeAt(0)) delete item;
    auto* column = new QVBoxLayout;
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(pnlRaiseIncrements);
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addWidget(DataGrid, 1);
    row->addWidget(sbData);
    column->addLayout(row, 1);
    sheet->addLayout(column, 1);
  }
  pnlRaiseIncrements->hide();

  // The strip follows the raise kind: laid out whenever the kind is shown
  // (by a click, an undo of the page, or again over a new document), hidden
  // with any other kind.
  QAction* raiseKind = TDAction(QStringLiteral("actRaiseElev"));
  // Both signals are needed: triggered comes with a click even if the check mark stays the same,
  // and toggled comes when code changes the mark. A click that does both lays the strip out twice
  // with the same result.
  connect(raiseKind, &QAction::triggered, this, [this] { RunCommand([this] { SetRaiseIncrementsLayout(); }); });
  connect(raiseKind, &QAction::toggled, this, [this](bool Checked) {
    if (Checked)
      RunCommand([this] { SetRaiseIncrementsLayout(); });
    else
      pnlRaiseIncrements->hide();
  });

  // The data grid's pop-up: "Valid Elevations" on the raise kind, the
  // manual elevation commands on the vector sequence in a manual mode.
  QAction* editData = TDAction(QStringLiteral("actEditData"));
  pmDataGrid->addAction(actRaiseElevSet);
  pmDataGrid->addAction(actRaiseElevAdjust);
  // The pop-up's entries are set each time it opens, because they depend on the kind shown, the
  // run mode and the active row.
  connect(pmDataGrid, &QMenu::aboutToShow, this, [this, editData] {
    TModelDataVeskTD* model = ModelTD();
    // The action is used without a test, so actVectorSequence must be registered before this menu
    // can open.
    const bool sequence = TDAction(QStringLiteral("actVectorSequence"))->isChecked();
    const bool manual = RunData() && RunData()->ManualRun();
    actRaiseElevSet->setVisible(sequence && manual);
    actRaiseElevAdjust->setVisible(sequence && manual);
    // The raise kind being checked is not enough: the grid must also be showing the raise list,
    // since the row below is used as an index into it.
    if (editData && model && RaiseKind(*this) && DataList() == model->RaiseElevs.get()) {
      editData->setText(QStringLiteral("Valid Elevations"));
      editData->setVisible(true);
      const int row = DataGrid->ActiveIndex();
      // Only a row that holds a raise can be opened. With 4 raises, rows 0 to 3 enable the
      // command, while -1 and 4 do not.
      editData->setEnabled(row >= 0 && row < model->RaiseElevs->Count());
    }
  });
  // The edit-data command's raise branch.
  if (editData)
    connect(editData, &QAction::triggered, this, [this] {
      // The edit-data action serves other kinds as well, so the test is made again at the click
      // and other kinds fall through.
      if (RaiseKind(*this) && ModelTD() && DataList() == ModelTD()->RaiseElevs.get())
        RunCommand([this] { actRaiseElevValuesExecute(); });
    });

  // The deposition menu: "Settings" and the manual elevations, both only
  // while the window is not working.
  if (mnuDeposition) {
    mnuDeposition->addSeparator();
    mnuDeposition->addAction(mnuRaiseElevations);
    mnuDeposition->addAction(actTDSettings);
    connect(mnuDeposition, &QMenu::aboutToShow, this, [this] {
      mnuRaiseElevations->setEnabled(!GetWorking());
      // The settings are also held back during a run, while the manual elevations above depend
      // only on the window not working.
      actTDSettings->setEnabled(!GetWorking() && !Running());
    });
  }
}

// ======== The increments strip

void TFrmVeskTD::SetRaiseIncrementsLayout() {
  TModelDataVeskTD* model = ModelTD();
  // Without a model the strip is hidden even if the raise kind is checked, so the lines below can
  // use the model freely.
  const bool shown = RaiseKind(*this) && model;
  pnlRaiseIncrements->setVisible(shown);
  if (!shown) return;
  // Filling the strip must not leave undo steps. The small struct enables undo again when the
  // method is left, also by an exception.
  UndoRedo->Disable();
  struct TEnable {
    TUndoRedo* Undo;
    ~TEnable() { Undo->Enable(); }
  } enable{UndoRedo.get()};
  // Setting cell text would otherwise raise itemChanged and commit the values that are just being
  // loaded.
  const QSignalBlocker block(grdRaiseIncrements);
  // One column per pair of neighbours: an interval count of 5 gives 4 columns. An interval count
  // of 0 would give -1, which the limit turns into 0.
  grdRaiseIncrements->setColumnCount(std::max(0, model->RaiseElevs->IntervalCount() - 1));
  // Headings and widths need the new column count, so the count is set first; the lift counts are
  // filled in last.
  LayoutRaiseIncrements();
  GetDataRaiseElev();
}

void TFrmVeskTD::LayoutRaiseIncrements() {
  const int count = grdRaiseIncrements->columnCount();
  if (count <= 0) return;
  // Leaves 2 pixels per column and 2 more for the lines, then divides in whole numbers. A viewport
  // 422 wide with 4 columns gives (422 - 8 - 2) / 4 = 103.
  const int w = (grdRaiseIncrements->viewport()->width() - 2 * count - 2) / count;
  const QSignalBlocker block(grdRaiseIncrements);
  for (int i = 0; i < count; ++i) {
    // The table owns its items and deletes the old heading when a new one is set, so repeated
    // layouts do not pile up. Column 0 reads "El. 1 to El. 2".
    auto* heading = new QTableWidgetItem(QStringLiteral("El. %1 to El. %2").arg(i + 1).arg(i + 2));
    // Without the editable and selectable flags a heading cannot be typed over or selected.
    heading->setFlags(Qt::ItemIsEnabled);
    grdRaiseIncrements->setItem(0, i, heading);
    // The lower limit matters in a very narrow strip: 10 pixels with 6 columns gives a w of 0, and
    // each column is still 1 wide.
    grdRaiseIncrements->setColumnWidth(i, std::max(1, w * (i + 1) - w * i));
  }
}

void TFrmVeskTD::GetDataRaiseElev() {
  TModelDataVeskTD* model = ModelTD();
  // Fewer than two intervals have no neighbouring pair, so there is nothing to show.
  if (!model || model->RaiseElevs->IntervalCount() < 2) return;
  const TRaiseIntervals& intervals = *model->RaiseElevs->Intervals;
  const QSignalBlocker block(grdRaiseIncrements);
  for (int i = 0; i < model->RaiseElevs->IntervalCount() - 1 && i < grdRaiseIncrements->columnCount(); ++i) {
    // A pair with no stored lift count yet gets an empty cell; reading past the end of the
    // intervals is avoided.
    const QString text = i < intervals.Count() ? QString::number(intervals.Items(i)) : QString();
    // An existing cell is reused, and one is created only for a column that has none, as after the
    // column count has grown.
    if (QTableWidgetItem* item = grdRaiseIncrements->item(1, i))
      item->setText(text);
    else
      grdRaiseIncrements->setItem(1, i, new QTableWidgetItem(text));
  }
}

bool TFrmVeskTD::CommitRaiseIncrement(int Col) {
  TModelDataVeskTD* model = ModelTD();
  QTableWidgetItem* item = grdRaiseIncrements->item(1, Col);
  // A column outside the grid, or one never filled, has no item, so the call ends here without a
  // message.
  if (!model || !item) return false;
  TRaiseIntervals& intervals = *model->RaiseElevs->Intervals;
  // The grid can have more columns than there are stored counts, so the column is checked against
  // the intervals as well.
  if (Col < 0 || Col >= intervals.Count()) return false;
  const QString text = item->text().trimmed();
  bool valid = false;
  // Empty text, letters and numbers too large for an int all leave valid false. "-3" converts but
  // is refused by the sign test below.
  int value = text.toInt(&valid);
  if (!valid || value < 0) {
    // The cell shows the stored count again, so leaving the grid does not
    // ask twice.
    {
      // Blocked so that putting the old text back does not raise itemChanged and start another
      // commit inside this one.
      const QSignalBlocker block(grdRaiseIncrements);
      item->setText(QString::number(intervals.Items(Col)));
    }
    MessageDlg(QStringLiteral("'%1' is not a valid integer value").arg(text), mtError, {mbOK});
    return false;
  }
  // A lift count is at least 1. Typing 0 over a stored 3 shows 1 in the cell, stores 1 and marks
  // the data changed.
  if (value == 0) {
    value = 1;
    const QSignalBlocker block(grdRaiseIncrements);
    item->setText(QStringLiteral("1"));
  }
  // The same cell can be committed more than once, by Enter, by the end of editing and by loss of
  // focus. Comparing first means a repeat does not mark the project changed.
  if (value != intervals.Items(Col)) {
    intervals.Items(Col) = value;
    intervals.SetDataChanged(true);
    SetDataChanged(true);
  }
  return true;
}

void TFrmVeskTD::UpdateRaiseGridColumns() {
  TModelDataVeskTD* model = ModelTD();
  if (!model || !RaiseKind(*this) || !DataGrid) return;
  // The data grid has one column more than the interval count, while the strip has one fewer: an
  // interval count of 5 gives 6 grid columns and 4 strip columns.
  const int columns = model->RaiseElevs->IntervalCount() + 1;
  // With an unchanged column count nothing is rebuilt. Lift counts that changed on their own are
  // reloaded by ShowTDOptions.
  if (DataGrid->ColCount() == columns) return;
  SetRaiseIncrementsLayout();
  GetDataRaiseElev();
  // The column count is set before the widths, which are for the new columns, and the cells are
  // refreshed last.
  DataGrid->SetColCount(columns);
  DataGrid->SetColWidth();
  RefreshDataGrid();
}

// ======== What "Delete All Data" keeps

bool TFrmVeskTD::DataUsed(int Index) {
  TModelDataVeskTD* model = ModelTD();
  // Index refers to the list shown, so it is used on the raises only when that list is the raise
  // list; other lists go to the base.
  if (model && RaiseKind(*this) && DataList() == model->RaiseElevs.get())
    return model->RaiseElevUsed(model->RaiseElevs->Record(Index));
  return TFrmSurface::DataUsed(Index);
}

void TFrmVeskTD::RemoveListData(const TIndexValid& Valid) {
  TModelDataVeskTD* model = ModelTD();
  // Undo items that refer to the records are dropped before the base call, while Record(i) can
  // still be reached. An empty Valid means every record; otherwise only those it accepts.
  if (model && UndoRedo && RaiseKind(*this) && DataList() == model->RaiseElevs.get())
    for (int i = model->RaiseElevs->Count() - 1; i >= 0; --i)
      if (!Valid || Valid(i)) UndoRedo->DisposeItem(model->RaiseElevs->Record(i));
  TFrmSurface::RemoveListData(Valid);
}

// ======== Settings

void TFrmVeskTD::ShowTDOptions(QAction* TDlgOptionsTD::*Page) {
  std::unique_ptr<TDlgOptionsTD> dialog = TDlgOptions::Create<TDlgOptionsTD>(this, FileResultTD(), ModelTD());
  // Page is a pointer to a member action of the dialog. Triggering it before exec brings the
  // dialog up with that page chosen; null leaves the dialog as it was created.
  if (Page) (dialog.get()->*Page)->trigger();
  dialog->exec();
  // The dialog is destroyed before the grid is updated, so anything its destructor does comes
  // before the counts are read. The result of exec is not looked at, so the update also follows a
  // cancel.
  dialog.reset();
  UpdateRaiseGridColumns();
  // The default lift count and the column count show in the strip.
  if (RaiseKind(*this)) GetDataRaiseElev();
}

void TFrmVeskTD::actTDSettingsExecute() { ShowTDOptions(); }

void TFrmVeskTD::actRaiseElevCountExecute() { ShowTDOptions(&TDlgOptionsTD::actNavRaiseElev); }

// ======== The bands of one raise

void TFrmVeskTD::actRaiseElevValuesExecute() {
  TModelDataVeskTD* model = ModelTD();
  if (!model || !DataGrid) return;
  const int row = DataGrid->ActiveIndex();
  // The active row can be -1 or lie past the last raise, and it is used as an index below.
  if (row < 0 || row >= model->RaiseElevs->Count()) return;
  // A reference, not a copy, so the form works on the raise's own bands. The record must stay in
  // place until exec returns.
  TElevationsMinMax& bands = model->RaiseElevs->Record(row)->ElevationsMinMax;
  // Declared before the form, so it is destroyed after it: the form holds a plain pointer to this
  // clipboard.
  const std::unique_ptr<IListClipboard> clipboard = MakeListEditClipboard(bands);
  TFrmValues form(this, QStringLiteral("Raise Elevation No. %1").arg(row + 1), &bands, clipboard.get());
  form.exec();
}

// ======== Manual deposition elevations

void TFrmVeskTD::SetSequenceElevations(const std::function<double(double)>& Elevation) {
  TModelDataVeskTD* model = ModelTD();
  if (!model || !model->DepositionVectorArray) return;
  TDepositionVectorsList* sequence = model->DepositionVectorArray->VectorSequence.get();
  if (!sequence) return;
  bool changed = false;
  // Walks the linked list from its base entry to the end; entries without a vector are skipped
  // because they have no range to limit the value.
  for (TDepositionVectorListData* entry = sequence->BaseData(); entry; entry = entry->Next()) {
    const TDepositionVector* vector = entry->Vector();
    if (!vector) continue;
    const double low = vector->MinElevation();
    const double high = vector->MaxElevation();
    // The callback gets the entry's present elevation: a set command ignores it, an adjust command
    // adds to it. A NaN result leaves the entry untouched.
    double value = Elevation(entry->Elevation());
    if (std::isnan(value)) continue;
    // A vector whose range is upside down keeps its minimum.
    value = std::max(low, std::min(value, high));
    // Compared after the limits are applied. With a range of 100 to 110, asking for 120 on an
    // entry already at 110 gives 110 and is no change.
    if (value != entry->Elevation()) changed = true;
    entry->SetElevation(value);
  }
  // The manual elevations are stored with the project.
  if (changed) SetDataChanged(true);
  // The grid and the view are refreshed even if no entry changed.
  RefreshDataGrid();
  Repaint();
}

void TFrmVeskTD::actRaiseElevSetExecute() {
  // The infinite bounds set no limit in the dialog; each vector's own range limits the value
  // later. NaN stands for no value given and ends the command.
  const double value = TDlgValue::GetValue(QStringLiteral("Deposition Elevation"), QStringLiteral("Elevation"), 0,
                                           -std::numeric_limits<double>::infinity(),
                                           std::numeric_limits<double>::infinity());
  if (std::isnan(value)) return;
  SetSequenceElevations([value](double) { return value; });
}

void TFrmVeskTD::actRaiseElevAdjustExecute() {
  const double increment = TDlgValue::GetValue(QStringLiteral("Deposition Elevation"),
                                               QStringLiteral("Elevation Increment"), 0,
                                               -std::numeric_limits<double>::infinity(),
                                               std::numeric_limits<double>::infinity());
  if (std::isnan(increment)) return;
  // Each entry moves from its own elevation and is then limited. In a range up to 110, 109 + 2.5
  // becomes 110, and a following -2.5 gives 107.5, not 109.
  SetSequenceElevations([increment](double Old) { return Old + increment; });
}

void TFrmVeskTD::mnuRaiseElevationsClick() {
  TDlgValue dialog(this, QStringLiteral("Deposition Elevation"), QStringLiteral("Raise Elevation"), 0,
                   -std::numeric_limits<double>::infinity(), std::numeric_limits<double>::infinity());
  if (dialog.exec() == QDialog::Accepted) {
    const double value = dialog.Value();
    if (!std::isnan(value)) {
      // SetSequenceElevations refreshes the grid itself, so the command returns here. The refresh
      // at the end serves a cancelled dialog or a NaN value.
      SetSequenceElevations([value](double) { return value; });
      return;
    }
  }
  RefreshDataGrid();
}
