// "Projections": the table of ellipsoids in the projection database (ID,
// name, semi-major axis, inverse flattening), edited in a grid with a
// record navigator.
//
// The rows are read when the form opens. An edit is held on its row until
// it is posted (the navigator's post, Return, or moving to another row) or
// cancelled; posting writes that one row to the database at once. Deleting
// asks first and deletes at once. The database is opened for each read and
// write only, so other programs can use it while the form is open.
#pragma once

#include <QAbstractTableModel>
#include <QDialog>
#include <vector>

#include "exchange/ProjectionDatabase.h"

class QAction;
class QTableView;
class QToolBar;

// The rows of the form and the one row being edited or inserted.
class TProjectionTable : public QAbstractTableModel {
 public:
  enum TState { dsBrowse, dsEdit, dsInsert };
  enum TColumn { colID, colName, colA, colF, ColumnCount };

  explicit TProjectionTable(QString AFileName);

  int rowCount(const QModelIndex& Parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& Parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& Index, int Role) const override;
  QVariant headerData(int Section, Qt::Orientation Orientation, int Role) const override;
  Qt::ItemFlags flags(const QModelIndex& Index) const override;
  // A typed cell: the row goes into edit (another row in edit is posted
  // first; when that fails nothing changes and False is answered). Text
  // that is no number leaves the cell as it was, with a message.
  bool setData(const QModelIndex& Index, const QVariant& Value, int Role) override;

  // Reads every row again; an edit in progress is dropped.
  void Refresh();
  // An empty row before Row (at the end for Row past the last), in insert;
  // another row in edit is posted first. False when that post failed.
  bool Insert(int Row);
  // Puts Row into edit; another row in edit is posted first.
  bool Edit(int Row);
  // Writes the row in edit or insert to the database: a name, a semi-major
  // axis above 0 and an inverse flattening of 0 or more are required, and
  // the database refuses a name it holds already. True when nothing was
  // pending or the row was written; otherwise the row stays in edit and the
  // user was told why.
  bool Post();
  // The row in edit gets its stored values back; an inserted row goes.
  void Cancel();
  // Deletes Row from the database (an inserted row that was never posted
  // only from the table). True when it is gone.
  bool Delete(int Row);

  TState State() const { return FState; }
  int EditRow() const { return FEditRow; }
  // The row as shown (the edit buffer for the row in edit).
  TProjectionRow Row(int Index) const;
  const QString& FileName() const { return FFileName; }

 private:
  QString FFileName;
  std::vector<TProjectionRow> FRows;
  TState FState = dsBrowse;
  int FEditRow = -1;
  TProjectionRow FBuffer;
};

class TFrmProjections : public QDialog {
 public:
  static constexpr int HelpContext = 357;

  // Opens the database file and reads its table: an error there is raised
  // and the form is not made.
  TFrmProjections(QWidget* AOwner, const QString& ProjectionFileName);

  // The navigator's commands, on the current row.
  void First();
  void Prior();
  void Next();
  void Last();
  void InsertRow();
  // Asks "Delete record?" first.
  void DeleteRow();
  void EditRow();
  bool PostRow();
  void CancelRow();
  void RefreshRows();

  int CurrentRow() const;
  void SetCurrentRow(int Row);
  TProjectionTable* Table() const { return FTable; }

  // Closing posts an edit in progress; when that fails the form stays open.
  void done(int Result) override;

  QWidget* pnlNavigation;
  QToolBar* DBNavigator;
  QTableView* grdProjections;
  QAction* actFirst;
  QAction* actPrior;
  QAction* actNext;
  QAction* actLast;
  QAction* actInsert;
  QAction* actDelete;
  QAction* actEdit;
  QAction* actPost;
  QAction* actCancel;
  QAction* actRefresh;

 private:
  // The navigator's buttons follow the table's state and the current row.
  void UpdateNavigator();

  TProjectionTable* FTable;
};
