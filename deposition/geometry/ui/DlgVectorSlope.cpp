/*
 * Runs a modal picker over an array of slope templates that the dialog does not own; row i of the
 * grid stands for element i. The constructor builds the widgets, then sizes the grid, fills it and
 * selects a row, in that order. Both menu commands write straight into the array and then call
 * SizeGrid and FillSlopes to bring the rows back in step. After exec the answer is read from the
 * current row, so Cancel only changes which pointer GetSlope answers and takes no edit back.
 */
#include "deposition/geometry/ui/DlgVectorSlope.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>
#include <cmath>
#include <limits>

#include "core/ui/DialogButtons.h"
#include "core/ui/DlgValue.h"
#include "deposition/geometry/DepositionLine.h"
#include "deposition/inputs/VectorSlope.h"

namespace DlgVectorSlopeText {
// Used only when the dialog opens on an empty array; the menu command asks for its slope instead.
constexpr double kNewSlope = 0.4;

// The infinite bounds leave the range open, so negative slopes can be entered. Both callers take
// NaN as a cancelled question and must test for it before they store the value.
double AskSlope() {
  const double infinity = std::numeric_limits<double>::infinity();
  return TDlgValue::GetValue(QStringLiteral("Slope"), QStringLiteral("Slope"), 0, -infinity, infinity);
}
}  // namespace DlgVectorSlopeText

TDlgVectorSlope::TDlgVectorSlope(QWidget* Owner, TVectorSlope* AVectorSlope, TVectorSlopeArray* ASideSlopes)
    : QDialog(Owner) {
  setWindowTitle(QStringLiteral("Vector Slope"));
  grdVectorSlope = new QTableWidget(this);
  grdVectorSlope->setColumnCount(3);
  grdVectorSlope->verticalHeader()->hide();
  grdVectorSlope->setSelectionBehavior(QAbstractItemView::SelectRows);
  grdVectorSlope->setSelectionMode(QAbstractItemView::SingleSelection);
  grdVectorSlope->setEditTriggers(QAbstractItemView::NoEditTriggers);
  // With the bar always shown, the width that SizeGrid sets aside for it is right whatever the
  // number of rows.
  grdVectorSlope->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  grdVectorSlope->setHorizontalHeaderLabels(
      {QStringLiteral("Vector Slope"), QStringLiteral("Description"), QStringLiteral("Slope")});
  // SizeGrid derives the column widths from this minimum width, so it has to be set before
  // SetVectorSlopes runs below.
  grdVectorSlope->setMinimumSize(360, 220);
  grdVectorSlope->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // The last column takes the pixels left over by the division in SizeGrid.
  grdVectorSlope->horizontalHeader()->setStretchLastSection(true);
  // Without this policy the grid would not emit customContextMenuRequested, and the menu would
  // never open.
  grdVectorSlope->setContextMenuPolicy(Qt::CustomContextMenu);

  pmVectorSlope = new QMenu(this);
  mniSetSlope = pmVectorSlope->addAction(QStringLiteral("Set Slope"));
  mniNewSlope = pmVectorSlope->addAction(QStringLiteral("New Vector Slope"));
  connect(mniSetSlope, &QAction::triggered, this, [this] { mniSetSlopeClick(); });
  connect(mniNewSlope, &QAction::triggered, this, [this] { mniNewSlopeClick(); });
  // A scroll area reports the position in its viewport's coordinates, so it is mapped through the
  // viewport; mapping through the grid would shift the menu by the header and frame.
  connect(grdVectorSlope, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& At) { pmVectorSlope->popup(grdVectorSlope->viewport()->mapToGlobal(At)); });

  // With its tab bar hidden, the single page looks like a plain column of buttons.
  pgcButtons = new QTabWidget(this);
  pgcButtons->tabBar()->hide();
  tsButtons = new QWidget;
  pgcButtons->addTab(tsButtons, QStringLiteral("Side Slope"));
  const TDialogButtons buttons = CreateDialogButtons(tsButtons, QStringLiteral("OK"), QStringLiteral("Cancel"));
  btnOk = buttons.Ok;
  btnCancel = buttons.Cancel;
  btnHelp = buttons.Help;
  auto* column = new QVBoxLayout(tsButtons);
  column->addWidget(btnOk);
  column->addWidget(btnCancel);
  column->addWidget(btnHelp);
  column->addStretch();
  btnOk->setDefault(true);
  connect(btnOk, &QPushButton::clicked, this, &QDialog::accept);
  connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);

  auto* layout = new QHBoxLayout(this);
  layout->addWidget(grdVectorSlope, 1);
  layout->addWidget(pgcButtons);
  layout->setSizeConstraint(QLayout::SetFixedSize);

  // Done before the grid is sized, so that there is a row to select. The added template stays in
  // the array after Cancel.
  if (ASideSlopes && ASideSlopes->Count() == 0) {
    if (auto* added = dynamic_cast<TVectorSlope*>(ASideSlopes->AddNew(-1))) added->SetSlope(DlgVectorSlopeText::kNewSlope);
  }
  SetVectorSlopes(ASideSlopes);
  const int position = ASideSlopes && AVectorSlope ? ASideSlopes->Position(AVectorSlope) : -1;
  FillSlopes();
  // selectRow also makes the row current, and the current row is what SelectedSlope reads. The
  // rows must therefore exist by now.
  if (grdVectorSlope->rowCount() > 0) grdVectorSlope->selectRow(position >= 0 ? position : 0);
}

// Sizes the grid but leaves the cell texts alone; FillSlopes has to follow to show the new array.
void TDlgVectorSlope::SetVectorSlopes(TVectorSlopeArray* Value) {
  FVectorSlopes = Value;
  SizeGrid();
}

// Sets the row count that FillSlopes relies on. With a minimum width of 360, a bar of 16 and a
// frame of 1, each column gets (360 - 16 - 2) / 3 = 114 pixels.
void TDlgVectorSlope::SizeGrid() {
  // The heading row is the grid's header; the rows are the templates.
  if (FVectorSlopes) grdVectorSlope->setRowCount(FVectorSlopes->Count());
  // A third each of the width beside the vertical scroll bar.
  const int width = (grdVectorSlope->minimumWidth() - grdVectorSlope->verticalScrollBar()->sizeHint().width() -
                     2 * grdVectorSlope->frameWidth()) /
                    3;
  for (int col = 0; col < 3; ++col) grdVectorSlope->setColumnWidth(col, width);
}

// Writes a fresh item into each cell; the table owns its items and deletes the one replaced.
// Slopes are rounded for display only, so 0.4 reads "0.4000" while the template keeps its full
// value.
void TDlgVectorSlope::FillSlopes() {
  if (!FVectorSlopes) return;
  for (int i = 0; i < FVectorSlopes->Count(); ++i) {
    const TVectorSlope* slope = FVectorSlopes->GetDataArray(i);
    const QStringList cells = {QString::number(i + 1), slope->GetDescription(),
                               QString::asprintf("%.4f", slope->Slope())};
    for (int col = 0; col < 3; ++col) {
      auto* item = new QTableWidgetItem(cells[col]);
      if (col != 1) item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
      grdVectorSlope->setItem(i, col, item);
    }
  }
}

// Uses the row number directly as the array index, so the grid must keep the array's order and
// must not be sorted.
TVectorSlope* TDlgVectorSlope::SelectedSlope() const {
  if (!FVectorSlopes || grdVectorSlope->rowCount() == 0) return nullptr;
  return FVectorSlopes->GetDataArray(grdVectorSlope->currentRow());
}

// Changes the template itself at once, not a copy held until OK. The row count stays the same, so
// the edited row remains current.
void TDlgVectorSlope::mniSetSlopeClick() {
  TVectorSlope* slope = SelectedSlope();
  if (!slope) return;
  const double value = DlgVectorSlopeText::AskSlope();
  if (std::isnan(value)) return;
  slope->SetSlope(value);
  SizeGrid();
  FillSlopes();
}

// The selected template only serves as a condition here; it also ensures that FVectorSlopes is set
// before AddNew is called. The new template goes to the end, not next to the selected one.
void TDlgVectorSlope::mniNewSlopeClick() {
  if (!SelectedSlope()) return;
  const double value = DlgVectorSlopeText::AskSlope();
  if (std::isnan(value)) return;
  auto* added = dynamic_cast<TVectorSlope*>(FVectorSlopes->AddNew(-1));
  if (!added) return;
  added->SetSlope(value);
  SizeGrid();
  FillSlopes();
  // Makes the new template current, so that pressing OK straight away picks it. With three
  // templates before, it is row 3.
  grdVectorSlope->selectRow(grdVectorSlope->rowCount() - 1);
}

// The pointer answered on OK belongs to VectorSlopes and outlives the dialog, which is destroyed
// on return.
TVectorSlope* TDlgVectorSlope::GetSlope(TVectorSlope* VectorSlope, TVectorSlopeArray* VectorSlopes) {
  TDlgVectorSlope dialog(QApplication::activeWindow(), VectorSlope, VectorSlopes);
  if (dialog.exec() != QDialog::Accepted) return VectorSlope;
  return dialog.SelectedSlope();
}

// The lambda captures nothing, so it can stay installed without keeping any dialog alive.
void InstallVectorSlopeDialog() {
  SetVectorSlopePicker(
      [](TVectorSlope* Current, TVectorSlopeArray* Slopes) { return TDlgVectorSlope::GetSlope(Current, Slopes); });
}
