/*
 * Shows the rows of a projection file in a grid and edits them one at a time. The table model
 * holds the rows in memory plus one buffer for the row being inserted or edited; a cell's text
 * goes into that buffer, and only Post checks it and writes it to the file. The dialog's tool bar,
 * row changes and closing all lead to the model's Insert, Edit, Post, Cancel, Delete and Refresh.
 * While the state is dsBrowse no row is pending, and the buttons are switched by that state and
 * the current row.
 */
#include "views/FrmProjections.h"

#include <QAction>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLineEdit>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QToolBar>
#include <QValidator>
#include <QVBoxLayout>
#include <cmath>

#include "core/Platform.h"
#include "core/SysUtils.h"

namespace {

// The grid's cells, edited in Qt's line editors. Return (or Enter) in an
// editor takes its text (fixed up by its validator first) and closes it at
// once, as Tab does in Qt's own delegate. Qt's delegate queues that step
// instead, with the bare editor address: a cell closed in the meantime
// (moving to another cell, a post) lets the editor go first, and the step
// then hands the view an editor it no longer knows, or a freed one.
class TProjectionCellDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;

 protected:
  bool eventFilter(QObject* Object, QEvent* Event) override {
    auto* editor = qobject_cast<QWidget*>(Object);
    if (!editor || Event->type() != QEvent::KeyPress) return QStyledItemDelegate::eventFilter(Object, Event);
    const int key = static_cast<QKeyEvent*>(Event)->key();
    if (key != Qt::Key_Return && key != Qt::Key_Enter) return QStyledItemDelegate::eventFilter(Object, Event);
    // A line edit without a validator or input mask accepts any text, so the repair below concerns
    // only editors that restrict their input.
    if (auto* line = qobject_cast<QLineEdit*>(editor); line && !line->hasAcceptableInput()) {
      if (const QValidator* validator = line->validator()) {
        QString text = line->text();
        validator->fixup(text);
        line->setText(text);
      }
      // Text the editor cannot take keeps it open.
      if (!line->hasAcceptableInput()) return true;
    }
    // The order matters: commitData has the view write the text to the model, and closeEditor then
    // lets the editor go. The other way round the text would be lost.
    Q_EMIT commitData(editor);
    Q_EMIT closeEditor(editor, QAbstractItemDelegate::SubmitModelCache);
    // Reporting the key as handled keeps Return from going on to the dialog, where it could press
    // a default button.
    return true;
  }
};

}  // namespace

TProjectionTable::TProjectionTable(QString AFileName) : FFileName(std::move(AFileName)) {
  // A failed read is not caught here, so the exception leaves the constructor and the dialog does
  // not open.
  FRows = ReadProjectionRows(FFileName);
}

// A table has no child rows, so Qt's model rules ask for 0 under any valid parent.
int TProjectionTable::rowCount(const QModelIndex& Parent) const { return Parent.isValid() ? 0 : int(FRows.size()); }

int TProjectionTable::columnCount(const QModelIndex& Parent) const { return Parent.isValid() ? 0 : ColumnCount; }

// Reads the pending row from the buffer, so the grid shows unsaved values while FRows still holds
// the stored ones. An index out of range gives a blank row.
TProjectionRow TProjectionTable::Row(int Index) const {
  if (Index == FEditRow && FState != dsBrowse) return FBuffer;
  return Index >= 0 && Index < int(FRows.size()) ? FRows[size_t(Index)] : TProjectionRow{};
}

QVariant TProjectionTable::data(const QModelIndex& Index, int Role) const {
  if (!Index.isValid()) return {};
  if (Role == Qt::TextAlignmentRole)
    return QVariant::fromValue(Index.column() == colID     ? Qt::Alignment(Qt::AlignCenter)
                               : Index.column() == colName ? Qt::Alignment(Qt::AlignLeft | Qt::AlignVCenter)
                                                           : Qt::Alignment(Qt::AlignRight | Qt::AlignVCenter));
  if (Role != Qt::DisplayRole && Role != Qt::EditRole) return {};
  const TProjectionRow row = Row(Index.row());
  // A new row has no number until Post stores it, so its ID stays blank. Its zeros are blank too,
  // to look unfilled; in a stored row a 0 is shown.
  const bool inserted = FState == dsInsert && Index.row() == FEditRow;
  switch (Index.column()) {
    case colID: return inserted ? QString() : QString::number(row.ID);
    case colName: return row.Name;
    case colA: return inserted && row.A == 0 ? QString() : FloatToStr(row.A);
    case colF: return inserted && row.F == 0 ? QString() : FloatToStr(row.F);
    default: return {};
  }
}

QVariant TProjectionTable::headerData(int Section, Qt::Orientation Orientation, int Role) const {
  if (Orientation != Qt::Horizontal || Role != Qt::DisplayRole) return QAbstractTableModel::headerData(Section, Orientation, Role);
  switch (Section) {
    case colID: return QStringLiteral("ID");
    case colName: return QStringLiteral("Name");
    case colA: return QStringLiteral("Semi-Major Axis");
    case colF: return QStringLiteral("Inverse Flattening");
    default: return {};
  }
}

Qt::ItemFlags TProjectionTable::flags(const QModelIndex& Index) const {
  Qt::ItemFlags flags = QAbstractTableModel::flags(Index);
  // The number is the database's.
  if (Index.isValid() && Index.column() != colID) flags |= Qt::ItemIsEditable;
  return flags;
}

bool TProjectionTable::setData(const QModelIndex& Index, const QVariant& Value, int Role) {
  if (!Index.isValid() || Role != Qt::EditRole || Index.column() == colID) return false;
  // The first change to a row puts it into edit, which posts any other pending row. If that post
  // is refused, this change is refused too.
  if (FEditRow != Index.row() && !Edit(Index.row())) return false;
  const QString text = Value.toString().trimmed();
  if (Index.column() == colName) {
    FBuffer.Name = text;
  } else {
    double number = 0;
    // Text that is no number, or is infinite or NaN, is reported and leaves the buffer as it was.
    // Whether the number fits its column is checked later, in Post.
    if (!TryStrToFloat(text, number) || !std::isfinite(number)) {
      ShowError(QStringLiteral("'%1' is not a valid number.").arg(text));
      return false;
    }
    (Index.column() == colA ? FBuffer.A : FBuffer.F) = number;
  }
  // The whole row is announced, since Edit may just have switched it from the stored values to the
  // buffer.
  Q_EMIT dataChanged(index(Index.row(), 0), index(Index.row(), ColumnCount - 1));
  return true;
}

void TProjectionTable::Refresh() {
  // Read before the reset begins: if reading throws, the old rows, the state and the buffer are
  // untouched. On success a pending edit is dropped without being asked about.
  std::vector<TProjectionRow> rows = ReadProjectionRows(FFileName);
  beginResetModel();
  FRows = std::move(rows);
  FState = dsBrowse;
  FEditRow = -1;
  endResetModel();
}

bool TProjectionTable::Insert(int Row) {
  // Only one row can be pending, so the earlier one must be stored first. If it is refused,
  // nothing is inserted.
  if (!Post()) return false;
  // Clamped after Post to the rows present: with 4 rows, 9 becomes 4, which appends, and -1
  // becomes 0.
  Row = std::clamp(Row, 0, int(FRows.size()));
  beginInsertRows(QModelIndex(), Row, Row);
  // A blank row takes the place in FRows so that row numbers match the grid. State and buffer are
  // set before endInsertRows, because views read the new row as soon as that is announced.
  FRows.insert(FRows.begin() + Row, TProjectionRow{});
  FState = dsInsert;
  FEditRow = Row;
  FBuffer = TProjectionRow{};
  endInsertRows();
  return true;
}

// Asking again for the row already pending succeeds and keeps its buffer. Another row posts the
// pending one first and then starts from a copy of its stored values.
bool TProjectionTable::Edit(int Row) {
  if (Row == FEditRow && FState != dsBrowse) return true;
  if (!Post()) return false;
  if (Row < 0 || Row >= int(FRows.size())) return false;
  FState = dsEdit;
  FEditRow = Row;
  FBuffer = FRows[size_t(Row)];
  return true;
}

// Returns true when nothing is left pending, also when nothing was. On false the row stays pending
// with its buffer, so the user can correct it or cancel.
bool TProjectionTable::Post() {
  if (FState == dsBrowse) return true;
  QString refused;
  if (FBuffer.Name.trimmed().isEmpty())
    refused = QStringLiteral("The projection needs a name.");
  else if (!(FBuffer.A > 0))
    refused = QStringLiteral("The semi-major axis must be greater than 0.");
  else if (!(FBuffer.F >= 0))
    refused = QStringLiteral("The inverse flattening must not be negative.");
  if (!refused.isEmpty()) {
    ShowError(refused);
    return false;
  }
  try {
    // The file is written before the rows in memory. If writing throws, FRows and the state are
    // unchanged and the grid does not show a row that was not stored. An insertion also brings
    // back the ID the new row gets.
    if (FState == dsInsert)
      FBuffer.ID = InsertProjection(FFileName, FBuffer.Name, FBuffer.A, FBuffer.F);
    else
      UpdateProjection(FFileName, FBuffer);
  } catch (const EVesk& e) {
    ShowError(e.Message());
    return false;
  }
  // The row number is kept because FEditRow is cleared before the signal. Listeners such as
  // UpdateNavigator must already find the table browsing.
  const int row = FEditRow;
  FRows[size_t(row)] = FBuffer;
  FState = dsBrowse;
  FEditRow = -1;
  Q_EMIT dataChanged(index(row, 0), index(row, ColumnCount - 1));
  return true;
}

void TProjectionTable::Cancel() {
  if (FState == dsBrowse) return;
  const int row = FEditRow;
  const bool inserted = FState == dsInsert;
  // The state is reset before the signals below, since the dialog reacts to them and reads it.
  FState = dsBrowse;
  FEditRow = -1;
  if (inserted) {
    // A row that was being inserted exists only in memory, so it is simply taken out. An edited
    // row needs no restoring, as FRows was never changed; the signal makes the grid read it again.
    beginRemoveRows(QModelIndex(), row, row);
    FRows.erase(FRows.begin() + row);
    endRemoveRows();
  } else {
    Q_EMIT dataChanged(index(row, 0), index(row, ColumnCount - 1));
  }
}

bool TProjectionTable::Delete(int Row) {
  if (Row < 0 || Row >= int(FRows.size())) return false;
  // A row not yet posted is not in the file, so cancelling it is the whole deletion.
  if (FState == dsInsert && Row == FEditRow) {
    Cancel();
    return true;
  }
  if (FState == dsEdit && Row == FEditRow) Cancel();
  try {
    // Deleted from the file first, by ID. If that fails the row stays in the grid, though a
    // pending edit of it has already been dropped.
    DeleteProjection(FFileName, FRows[size_t(Row)].ID);
  } catch (const EVesk& e) {
    ShowError(e.Message());
    return false;
  }
  beginRemoveRows(QModelIndex(), Row, Row);
  FRows.erase(FRows.begin() + Row);
  // A pending row below the deleted one moves up: with row 5 in edit, deleting row 2 makes it row
  // 4. Left at 5, Post would write the buffer over the wrong row.
  if (FEditRow > Row) --FEditRow;
  endRemoveRows();
  return true;
}

TFrmProjections::TFrmProjections(QWidget* AOwner, const QString& ProjectionFileName)
    : QDialog(AOwner), FTable(new TProjectionTable(ProjectionFileName)) {
  // The table was made without a parent; from here on the dialog deletes it.
  FTable->setParent(this);
  setWindowTitle(QStringLiteral("Projections"));
  auto* layout = new QVBoxLayout(this);
  pnlNavigation = new QWidget(this);
  auto* navigation = new QVBoxLayout(pnlNavigation);
  navigation->setContentsMargins(0, 0, 0, 0);
  DBNavigator = new QToolBar(pnlNavigation);
  navigation->addWidget(DBNavigator);
  layout->addWidget(pnlNavigation);
  // Takes commands that return nothing. PostRow returns a bool and does not fit the pointer type,
  // so its action is connected by hand below.
  auto action = [this](QStyle::StandardPixmap Icon, const QString& Text, void (TFrmProjections::*Command)()) {
    QAction* a = DBNavigator->addAction(style()->standardIcon(Icon), Text);
    a->setToolTip(Text);
    connect(a, &QAction::triggered, this, [this, Command] { (this->*Command)(); });
    return a;
  };
  actFirst = action(QStyle::SP_MediaSkipBackward, QStringLiteral("First record"), &TFrmProjections::First);
  actPrior = action(QStyle::SP_MediaSeekBackward, QStringLiteral("Prior record"), &TFrmProjections::Prior);
  actNext = action(QStyle::SP_MediaSeekForward, QStringLiteral("Next record"), &TFrmProjections::Next);
  actLast = action(QStyle::SP_MediaSkipForward, QStringLiteral("Last record"), &TFrmProjections::Last);
  actInsert = action(QStyle::SP_FileDialogNewFolder, QStringLiteral("Insert record"), &TFrmProjections::InsertRow);
  actDelete = action(QStyle::SP_TrashIcon, QStringLiteral("Delete record"), &TFrmProjections::DeleteRow);
  actEdit = action(QStyle::SP_FileDialogDetailedView, QStringLiteral("Edit record"), &TFrmProjections::EditRow);
  actPost = DBNavigator->addAction(style()->standardIcon(QStyle::SP_DialogApplyButton), QStringLiteral("Post edit"));
  connect(actPost, &QAction::triggered, this, [this] { PostRow(); });
  actCancel = action(QStyle::SP_DialogCancelButton, QStringLiteral("Cancel edit"), &TFrmProjections::CancelRow);
  actRefresh = action(QStyle::SP_BrowserReload, QStringLiteral("Refresh data"), &TFrmProjections::RefreshRows);

  grdProjections = new QTableView(this);
  // setModel creates the selection model, so the connection to currentRowChanged further down must
  // come after it.
  grdProjections->setModel(FTable);
  // The view does not take ownership of a delegate, so the grid is made its parent.
  grdProjections->setItemDelegate(new TProjectionCellDelegate(grdProjections));
  grdProjections->setAlternatingRowColors(true);
  grdProjections->setSelectionBehavior(QAbstractItemView::SelectRows);
  grdProjections->setSelectionMode(QAbstractItemView::SingleSelection);
  grdProjections->verticalHeader()->hide();
  grdProjections->setColumnWidth(TProjectionTable::colID, 100);
  grdProjections->setColumnWidth(TProjectionTable::colName, 300);
  grdProjections->setColumnWidth(TProjectionTable::colA, 200);
  grdProjections->setColumnWidth(TProjectionTable::colF, 200);
  grdProjections->setMinimumSize(830, 400);
  layout->addWidget(grdProjections, 1);
  // Moving to another row posts the row in edit; when that fails the
  // grid stays on it.
  connect(grdProjections->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
          [this](const QModelIndex& Current, const QModelIndex&) {
            // Going back to the pending row raises this signal again, but then the current row
            // equals EditRow and no second post is tried.
            if (FTable->State() != TProjectionTable::dsBrowse && Current.row() != FTable->EditRow() && !FTable->Post())
              SetCurrentRow(FTable->EditRow());
            UpdateNavigator();
          });
  // The model's own signals keep the buttons right when a change starts in the grid, for example
  // when typing in a cell puts its row into edit. Inserted rows are not covered, so InsertRow
  // updates the buttons itself.
  connect(FTable, &QAbstractItemModel::dataChanged, this, [this] { UpdateNavigator(); });
  connect(FTable, &QAbstractItemModel::modelReset, this, [this] { UpdateNavigator(); });
  connect(FTable, &QAbstractItemModel::rowsRemoved, this, [this] { UpdateNavigator(); });
  if (FTable->rowCount() > 0) SetCurrentRow(0);
  UpdateNavigator();
}

// Gives -1 when no cell is current, as in an empty table.
int TFrmProjections::CurrentRow() const { return grdProjections->currentIndex().row(); }

void TFrmProjections::SetCurrentRow(int Row) {
  // Rows out of range are ignored, so the navigation commands need no checks: Prior on row 0 asks
  // for -1 and stays put, and Last in an empty table does the same.
  if (Row < 0 || Row >= FTable->rowCount()) return;
  // Keeps the column while moving between rows; with no current cell it starts at the first.
  const int column = std::max(0, grdProjections->currentIndex().column());
  grdProjections->setCurrentIndex(FTable->index(Row, column));
}

void TFrmProjections::First() { SetCurrentRow(0); }

void TFrmProjections::Prior() { SetCurrentRow(CurrentRow() - 1); }

void TFrmProjections::Next() { SetCurrentRow(CurrentRow() + 1); }

void TFrmProjections::Last() { SetCurrentRow(FTable->rowCount() - 1); }

void TFrmProjections::InsertRow() {
  // The new row goes above the current one, or to the top when there is none.
  const int row = std::max(0, CurrentRow());
  if (!FTable->Insert(row)) return;
  // The row is already the pending one, so making it current does not post it. The name cell is
  // then opened, as the ID cannot be edited.
  SetCurrentRow(row);
  grdProjections->edit(FTable->index(row, TProjectionTable::colName));
  UpdateNavigator();
}

void TFrmProjections::DeleteRow() {
  const int row = CurrentRow();
  if (row < 0) return;
  if (MessageDlg(QStringLiteral("Delete record?"), mtConfirmation, {mbOK, mbCancel}, mbCancel) != mrOk) return;
  // Stays at the same position, or on the new last row: deleting row 2 of 3 leads to row 1. When
  // the table is now empty the result is -1, which SetCurrentRow ignores.
  if (FTable->Delete(row)) SetCurrentRow(std::min(row, FTable->rowCount() - 1));
  UpdateNavigator();
}

void TFrmProjections::EditRow() {
  const int row = CurrentRow();
  if (row < 0 || !FTable->Edit(row)) return;
  // Column 0 is the ID, which is not editable, so from there the name is opened instead.
  grdProjections->edit(grdProjections->currentIndex().column() > 0 ? grdProjections->currentIndex()
                                                                   : FTable->index(row, TProjectionTable::colName));
  UpdateNavigator();
}

bool TFrmProjections::PostRow() {
  // A cell still open in its editor is taken first.
  grdProjections->setFocus();
  const bool posted = FTable->Post();
  UpdateNavigator();
  return posted;
}

// Drops the buffer: an inserted row vanishes and an edited one shows its stored values again.
void TFrmProjections::CancelRow() {
  FTable->Cancel();
  UpdateNavigator();
}

void TFrmProjections::RefreshRows() {
  // A successful refresh resets the model, which clears the current cell, so the row is remembered
  // first.
  const int row = CurrentRow();
  try {
    FTable->Refresh();
  } catch (const EVesk& e) {
    ShowError(e.Message());
  }
  // The file may now hold fewer rows: with row 7 remembered and 5 rows read, row 4 becomes
  // current. After a failed read the old rows are still there.
  SetCurrentRow(std::min(std::max(row, 0), FTable->rowCount() - 1));
  UpdateNavigator();
}

void TFrmProjections::done(int Result) {
  // QDialog's accept and reject both end here, so Escape also tries to store a pending row. If it
  // is refused the dialog stays open with the row still in edit.
  if (FTable->State() != TProjectionTable::dsBrowse && !PostRow()) return;
  QDialog::done(Result);
}

void TFrmProjections::UpdateNavigator() {
  // With 3 rows and row 0 current, First and Prior are off while Next and Last are on. With no
  // current row, -1, all four are off.
  const int row = CurrentRow(), count = FTable->rowCount();
  const bool browsing = FTable->State() == TProjectionTable::dsBrowse;
  actFirst->setEnabled(row > 0);
  actPrior->setEnabled(row > 0);
  actNext->setEnabled(row >= 0 && row < count - 1);
  actLast->setEnabled(row >= 0 && row < count - 1);
  // Possible even with a row pending, because Insert posts that one first.
  actInsert->setEnabled(true);
  actDelete->setEnabled(row >= 0);
  actEdit->setEnabled(browsing && row >= 0);
  actPost->setEnabled(!browsing);
  actCancel->setEnabled(!browsing);
  // Off while a row is pending, because Refresh would discard its buffer.
  actRefresh->setEnabled(browsing);
}
