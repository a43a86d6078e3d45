/*
 * Shows one raise of a deposition run: date, volumes and tonnages in labels, and a grid with a row
 * for each vector fill. SetListRaiseFill fills the raise and material lists; a choice there
 * changes FRaiseFill or FMaterial, which the labels, the grid and the exported texts all read. A
 * null FMaterial makes the labels show the raise's total. The grid's columns follow
 * FVectorOutputOptions, option c - 1 filling column c, so the column count must be set before
 * cells are written. The copy and export commands build their text from the model objects, not
 * from the grid's cells.
 */
#include "deposition/run/ui/FmeDepositionResults.h"

#include <QAction>
#include <QComboBox>
#include <QFontMetrics>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <exception>

#include "core/ListTextHelpers.h"
#include "core/Platform.h"
#include "core/SysUtils.h"
#include "core/TextFile.h"
#include "deposition/geometry/VectorFill.h"
#include "deposition/geometry/VectorFillOutput.h"
#include "deposition/inputs/ArrayMaterial.h"
#include "deposition/run/DepositionOutputOptions.h"
#include "deposition/run/ListRaiseFill.h"
#include "deposition/run/RaiseFill.h"

namespace FmeDepositionResultsText {

const QString kRaiseDate = QStringLiteral("dd mmm yyyy");
constexpr int kVectorColWidth = 100;
// What the other columns leave of the grid's width.
constexpr int kWidthMargin = 70;
// Beside a column's widest text, on each side.
constexpr int kTextRoom = 4;
// The colour of a window's active title bar, under the fixed cells.
const QColor kFixedColour(153, 180, 209);

// Fixed cells on the title-bar colour, the current row highlighted, the
// rest white; every text centred.
class TCellDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  void paint(QPainter* Painter, const QStyleOptionViewItem& Option, const QModelIndex& Index) const override {
    // The delegate's parent must be the grid itself, as the cast is not checked.
    const auto* grid = static_cast<const QTableWidget*>(parent());
    QColor fill = Qt::white;
    QColor ink = Qt::black;
    // The real headers are hidden, so row 0 and column 0 are ordinary cells given a header's look
    // here. They are tested first, which keeps that look even in the current row.
    if (Index.row() == 0 || Index.column() == 0) {
      fill = kFixedColour;
    } else if (Index.row() == grid->currentRow()) {
      // The Active group is named outright, so the highlight keeps its colour when the window
      // loses the focus.
      fill = grid->palette().color(QPalette::Active, QPalette::Highlight);
      ink = Qt::white;
    }
    // The view draws its other cells with the same painter, so pen and font must be put back.
    Painter->save();
    Painter->fillRect(Option.rect, fill);
    Painter->setPen(ink);
    Painter->setFont(Option.font);
    Painter->drawText(Option.rect, Qt::AlignCenter, Index.data().toString());
    Painter->restore();
  }
};

// "0" and "NAN" stand for no value: an empty cell.
QString CellText(const QString& Text) {
  // The match is on the exact text: "0" gives an empty cell while "0.00" stays.
  return Text == QLatin1String("0") || Text == QLatin1String("NAN") ? QString() : Text;
}

// Row and Col must lie inside the grid. An existing item is reused, so a refresh changes texts
// without making new items; a new one belongs to the grid once set.
void SetCell(QTableWidget& Grid, int Row, int Col, const QString& Text) {
  QTableWidgetItem* item = Grid.item(Row, Col);
  if (!item) {
    item = new QTableWidgetItem;
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    Grid.setItem(Row, Col, item);
  }
  item->setText(Text);
}

QAction* NewAction(QObject* Owner, const char* Caption, const char* Hint, const QKeySequence& Shortcut) {
  auto* action = new QAction(QString::fromLatin1(Caption), Owner);
  action->setToolTip(QString::fromLatin1(Hint));
  action->setStatusTip(QString::fromLatin1(Hint));
  action->setShortcut(Shortcut);
  // The shortcut works wherever the focus is in the window, not just on the action's owner.
  action->setShortcutContext(Qt::WindowShortcut);
  return action;
}

}  // namespace FmeDepositionResultsText

TFmeDepositionResults::TFmeDepositionResults(QWidget* Parent) : QWidget(Parent) {
  using namespace FmeDepositionResultsText;
  gpData = new QGroupBox(this);
  cbRaiseElev = new QComboBox(gpData);
  cbMaterial = new QComboBox(gpData);
  // A drop-down list: typed keys do not pick a material.
  cbMaterial->installEventFilter(this);
  lblDateValue = new QLabel(gpData);
  lblVolumeValue = new QLabel(gpData);
  lblVolumeCumulativeValue = new QLabel(gpData);
  lblTonnageValue = new QLabel(gpData);
  lblTonnageCumulativeValue = new QLabel(gpData);
  auto* form = new QFormLayout(gpData);
  form->addRow(QStringLiteral("Raise No."), cbRaiseElev);
  form->addRow(QStringLiteral("Material No."), cbMaterial);
  form->addRow(QStringLiteral("Date:"), lblDateValue);
  form->addRow(QStringLiteral("Volume:"), lblVolumeValue);
  form->addRow(QStringLiteral("Cumulative Volume:"), lblVolumeCumulativeValue);
  form->addRow(QStringLiteral("Tonnage:"), lblTonnageValue);
  form->addRow(QStringLiteral("CumulativeTonnage:"), lblTonnageCumulativeValue);
  // The activated signal comes from the user's choice alone, so the setCurrentIndex calls in
  // SetListRaiseFill do not run these handlers halfway through filling the lists.
  connect(cbRaiseElev, &QComboBox::activated, this, [this] { cbRaiseElevChange(); });
  connect(cbMaterial, &QComboBox::activated, this, [this] { cbMaterialChange(); });

  // One heading cell to begin with; SetVectorOutputOptions adds the columns and RefreshGrid the
  // rows.
  sgVectorData = new QTableWidget(1, 1, this);
  sgVectorData->horizontalHeader()->hide();
  sgVectorData->verticalHeader()->hide();
  sgVectorData->setSelectionBehavior(QAbstractItemView::SelectRows);
  sgVectorData->setSelectionMode(QAbstractItemView::SingleSelection);
  sgVectorData->setEditTriggers(QAbstractItemView::NoEditTriggers);
  sgVectorData->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  sgVectorData->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  sgVectorData->setItemDelegate(new TCellDelegate(sgVectorData));
  // The delegate colours a row by the grid's current row, so the whole viewport is redrawn for
  // both the row left and the row entered to change in all their cells.
  connect(sgVectorData, &QTableWidget::currentCellChanged, sgVectorData->viewport(),
          [this] { sgVectorData->viewport()->update(); });

  actCopyActiveRaiseElev = NewAction(this, "Active Raise Data", "Copy active raise data to clipboard",
                                     QKeySequence(Qt::CTRL | Qt::Key_C));
  actCopyAllRaiseElev = NewAction(this, "All Raise Data", "Copy All Raise Data to Clipboard",
                                  QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_C));
  actExportCSVActiveRaiseElev =
      NewAction(this, "Active Raise Data", "Export active raise data to comma delimited file", QKeySequence());
  actExportCSVAllRaiseElev =
      NewAction(this, "All Raise Data", "Export all raise data to comma delimited file", QKeySequence());
  actExportTextActiveRaiseElev =
      NewAction(this, "Active Raise Data", "Export active raise data to text file", QKeySequence());
  actExportTextAllRaiseElev = NewAction(this, "All Raise Data", "Export all raise data to text file", QKeySequence());
  const std::pair<QAction*, void (TFmeDepositionResults::*)()> commands[] = {
      {actCopyActiveRaiseElev, &TFmeDepositionResults::CopyActiveRaise},
      {actCopyAllRaiseElev, &TFmeDepositionResults::CopyAllRaises},
      {actExportCSVActiveRaiseElev, &TFmeDepositionResults::ExportCSVActiveRaise},
      {actExportCSVAllRaiseElev, &TFmeDepositionResults::ExportCSVAllRaises},
      {actExportTextActiveRaiseElev, &TFmeDepositionResults::ExportTextActiveRaise},
      {actExportTextAllRaiseElev, &TFmeDepositionResults::ExportTextAllRaises}};
  for (const auto& [action, command] : commands) {
    // Adding the actions to this widget keeps their shortcuts working while the menu bar is
    // hidden.
    addAction(action);
    // The member pointer is copied into the lambda because the table of commands ends with the
    // constructor.
    connect(action, &QAction::triggered, this, [this, command = command] { Run([this, command] { (this->*command)(); }); });
  }

  MainMenu = new QMenuBar(this);
  MainMenu->hide();  // the window shows it
  QMenu* file = MainMenu->addMenu(QStringLiteral("File"));
  QMenu* exportText = file->addMenu(QStringLiteral("Export Text"));
  exportText->addAction(actExportTextActiveRaiseElev);
  exportText->addAction(actExportTextAllRaiseElev);
  QMenu* exportCSV = file->addMenu(QStringLiteral("Export Comma Delimited (csv)"));
  exportCSV->addAction(actExportCSVActiveRaiseElev);
  exportCSV->addAction(actExportCSVAllRaiseElev);
  QMenu* edit = MainMenu->addMenu(QStringLiteral("Edit"));
  QMenu* copy = edit->addMenu(QStringLiteral("Copy"));
  copy->addAction(actCopyActiveRaiseElev);
  copy->addAction(actCopyAllRaiseElev);

  pmGrid = new QMenu(this);
  mnuEditVectorOptions = pmGrid->addAction(QStringLiteral("Options"));
  connect(mnuEditVectorOptions, &QAction::triggered, this, [this] { Run([this] { mnuEditVectorOptionsClick(); }); });
  pmGrid->addAction(actCopyActiveRaiseElev);
  sgVectorData->setContextMenuPolicy(Qt::CustomContextMenu);
  // The position arrives in the viewport's coordinates, so it is mapped from there and not from
  // the grid's frame.
  connect(sgVectorData, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& Position) { pmGrid->popup(sgVectorData->viewport()->mapToGlobal(Position)); });

  auto* left = new QVBoxLayout;
  left->addWidget(gpData);
  left->addStretch();
  auto* layout = new QHBoxLayout(this);
  layout->addLayout(left);
  layout->addWidget(sgVectorData, 1);
}

bool TFmeDepositionResults::eventFilter(QObject* Watched, QEvent* Event) {
  // Arrow keys carry no text and pass on to the list; a letter does carry text, and answering true
  // ends its event here.
  if (Watched == cbMaterial && Event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(Event)->key();
    // Keys that open or move the list still work; typed characters do not.
    if (!static_cast<QKeyEvent*>(Event)->text().isEmpty() && key != Qt::Key_Space && key != Qt::Key_Return &&
        key != Qt::Key_Enter && key != Qt::Key_Escape)
      return true;
  }
  return QWidget::eventFilter(Watched, Event);
}

void TFmeDepositionResults::SetListRaiseFill(TListRaiseFill* Value) {
  using FmeDepositionResultsText::kRaiseDate;
  FListRaiseFill = Value;
  // The options must already be held when the list is set; without them the lists are emptied as
  // if there were no run.
  if (FListRaiseFill && FLiftOutputOptions) {
    QStringList materials;
    if (FListRaiseFill->Materials()) FListRaiseFill->Materials()->SetStrings(&materials);
    cbMaterial->clear();
    cbMaterial->addItems(materials);
    cbMaterial->setCurrentIndex(materials.isEmpty() ? -1 : 0);
    // Set directly, not through SetMaterial, which would redraw the grid from the raise shown
    // before; SetRaiseFill below refreshes everything once.
    FMaterial = nullptr;
    QStringList raises;
    for (int i = 0; i < FListRaiseFill->Count(); ++i)
      raises.append(QString::number(i + 1) + QStringLiteral(" - ") +
                    FormatDateTime(kRaiseDate, FListRaiseFill->Raise(i)->EndDate));
    cbRaiseElev->clear();
    cbRaiseElev->addItems(raises);
    cbRaiseElev->setCurrentIndex(raises.isEmpty() ? -1 : 0);
    SetRaiseFill(FListRaiseFill->BaseRaise());
  } else {
    cbMaterial->clear();
    cbRaiseElev->clear();
    // Both pointers are cleared before the refreshes, which would otherwise read a raise of the
    // list just given up.
    FMaterial = nullptr;
    FRaiseFill = nullptr;
    RefreshLabels();
    RefreshGrid();
  }
}

void TFmeDepositionResults::SetVectorOutputOptions(TVectorFillOutput* Value) {
  FVectorOutputOptions = Value;
  if (FVectorOutputOptions) {
    // One column more than the options, for the vector number: 5 options give 6 columns.
    // RefreshGrid and WriteHeadings index the options by column, so a count left over from a
    // longer set would read past their end.
    sgVectorData->setColumnCount(static_cast<int>(FVectorOutputOptions->Options.size()) + 1);
    RefreshGrid();
    WriteHeadings();
    // RefreshGrid sized the columns while the old headings were still in place, so they are
    // measured again with the new ones.
    pnlSequenceResize();
  } else {
    sgVectorData->clearContents();
    sgVectorData->setRowCount(1);
    sgVectorData->setColumnCount(1);
  }
}

void TFmeDepositionResults::SetRaiseFill(TRaiseFill* Value) {
  FRaiseFill = Value;
  RefreshLabels();
  RefreshGrid();
}

void TFmeDepositionResults::SetMaterial(TMaterial* Value) {
  FMaterial = Value;
  // Only the grid is redrawn here; cbMaterialChange brings the labels up to date after it.
  RefreshGrid();
}

void TFmeDepositionResults::cbRaiseElevChange() {
  if (!FListRaiseFill) return;
  const int line = cbRaiseElev->currentIndex();
  // An empty list has index -1, which gives a null raise and so blank labels.
  SetRaiseFill(line >= 0 && line < FListRaiseFill->Count() ? FListRaiseFill->Raise(line) : nullptr);
}

void TFmeDepositionResults::cbMaterialChange() {
  const int line = cbMaterial->currentIndex();
  TArrayMaterial* materials = FListRaiseFill ? FListRaiseFill->Materials() : nullptr;
  SetMaterial(line > 0 && materials ? materials->GetDataArray(line - 1) : nullptr);
  RefreshLabels();
}

void TFmeDepositionResults::mnuEditVectorOptionsClick() {
  // Edit changes the options in place, so the same pointer is set again to rebuild columns, values
  // and headings.
  if (FVectorOutputOptions && FVectorOutputOptions->Edit()) SetVectorOutputOptions(FVectorOutputOptions);
}

void TFmeDepositionResults::RefreshLabels() {
  QLabel* const labels[] = {lblDateValue, lblVolumeValue, lblVolumeCumulativeValue, lblTonnageValue,
                            lblTonnageCumulativeValue};
  if (!FRaiseFill) {
    for (QLabel* label : labels) label->clear();
    return;
  }
  const TFillRecord* record = FMaterial ? FRaiseFill->GetMaterialFillRecord(FMaterial) : nullptr;
  // With no material chosen, or none of it recorded in this raise, the labels show the raise's
  // total.
  if (!record) record = &FRaiseFill->TotalFill;
  // In the order of the labels above; the two arrays are matched by index and must stay the same
  // length.
  const TOutputOption options[] = {ooDate, ooTotalVolume, ooCumulativeVolume, ooTotalTonnage, ooCumulativeTons};
  for (int i = 0; i < 5; ++i) labels[i]->setText(FRaiseFill->GetDataString(*record, options[i]));
}

void TFmeDepositionResults::RefreshGrid() {
  using namespace FmeDepositionResultsText;
  QTableWidget& grid = *sgVectorData;
  const int cols = grid.columnCount();
  // With no raise or no options the rows stay but their values are blanked; headings and vector
  // numbers are not touched.
  if (!FRaiseFill || !FVectorOutputOptions) {
    for (int r = 1; r < grid.rowCount(); ++r)
      for (int c = 1; c < cols; ++c) SetCell(grid, r, c, QString());
    return;
  }
  // The count must cover the fills of all sequences together, since row runs on from one sequence
  // to the next; the extra row holds the headings.
  grid.setRowCount(FRaiseFill->MaterialFillCount() + 1);
  int row = 1;
  for (const auto& sequence : FRaiseFill->SequenceFillArray)
    for (int i = 0; i < sequence->Count(); ++i) {
      const TVectorFill& fill = *sequence->Items(i);
      // Vector numbers are shown from 1, so ID 4 reads 5; a fill without a vector takes its row
      // number instead.
      SetCell(grid, row, 0, QString::number(fill.VectorAssigned() ? fill.VectorID + 1 : row));
      for (int c = 1; c < cols; ++c)
        SetCell(grid, row, c,
                CellText(fill.DataString(FVectorOutputOptions->Options[static_cast<size_t>(c - 1)], FMaterial)));
      ++row;
    }
  // Other values may need other widths.
  pnlSequenceResize();
}

void TFmeDepositionResults::WriteHeadings() {
  using FmeDepositionResultsText::SetCell;
  // Written even without options, as the first column does not depend on them.
  SetCell(*sgVectorData, 0, 0, QStringLiteral("Vector No."));
  if (!FVectorOutputOptions) return;
  for (int c = 1; c < sgVectorData->columnCount(); ++c)
    SetCell(*sgVectorData, 0, c,
            TVectorFillOutput::ColHeader(FVectorOutputOptions->Options[static_cast<size_t>(c - 1)]));
}

void TFmeDepositionResults::pnlSequenceResize() {
  using namespace FmeDepositionResultsText;
  QTableWidget& grid = *sgVectorData;
  const int cols = grid.columnCount();
  // The widest text of a column, heading and values, with a little room on
  // each side: a centred text wider than its cell loses both its ends.
  const QFontMetrics metrics(grid.font());
  // Measures every row of the column, so each call, including one for each resize of the window,
  // costs time in proportion to the grid's cells.
  const auto textWidth = [&](int Col) {
    int widest = 0;
    for (int r = 0; r < grid.rowCount(); ++r)
      if (const QTableWidgetItem* item = grid.item(r, Col)) widest = std::max(widest, metrics.horizontalAdvance(item->text()));
    // An empty column asks for no width, leaving it to the share.
    return widest > 0 ? widest + 2 * kTextRoom : 0;
  };
  grid.setColumnWidth(0, std::max(kVectorColWidth, textWidth(0)));
  // A grid of the vector number alone has no other column to share out.
  if (cols <= 1) return;
  // The window's width shared out, but never less than a column's texts
  // need: the grid scrolls sideways rather than cut a heading or a value.
  const int share = std::max(1, (grid.viewport()->width() - kWidthMargin) / (cols - 1));
  for (int c = 1; c < cols; ++c) grid.setColumnWidth(c, std::max(share, textWidth(c)));
}

void TFmeDepositionResults::resizeEvent(QResizeEvent* Event) {
  QWidget::resizeEvent(Event);
  // The shares depend on the viewport's width, so they are worked out anew.
  pnlSequenceResize();
}

QString TFmeDepositionResults::ActiveRaiseText(QChar Separator) const {
  if (!FVectorOutputOptions || !FRaiseFill || !FListRaiseFill) return QString();
  // The raise's number in the text counts from 1, like the lines of the raise list, while IndexOf
  // counts from 0.
  return TRaiseFill::Headings(Separator, *FVectorOutputOptions) +
         FRaiseFill->GetSequenceFillText(Separator, FListRaiseFill->IndexOf(FRaiseFill) + 1, *FVectorOutputOptions,
                                         FMaterial);
}

QString TFmeDepositionResults::AllRaisesText(QChar Separator) const {
  if (!FVectorOutputOptions || !FListRaiseFill) return QString();
  return TRaiseFill::Headings(Separator, *FVectorOutputOptions) +
         FListRaiseFill->GetSequenceFillText(Separator, *FVectorOutputOptions, FMaterial);
}

void TFmeDepositionResults::CopyActiveRaise() {
  // Without a raise the clipboard keeps what it holds.
  if (FRaiseFill) Platform().SetClipboardText(ActiveRaiseText(QLatin1Char('\t')));
}

void TFmeDepositionResults::CopyAllRaises() { Platform().SetClipboardText(AllRaisesText(QLatin1Char('\t'))); }

void TFmeDepositionResults::ExportTextActiveRaise() { Export(false, false); }
void TFmeDepositionResults::ExportTextAllRaises() { Export(false, true); }
void TFmeDepositionResults::ExportCSVActiveRaise() { Export(true, false); }
void TFmeDepositionResults::ExportCSVAllRaises() { Export(true, true); }

void TFmeDepositionResults::Export(bool CSV, bool All) {
  // Leaves before the dialog opens, since there would be nothing to write to the chosen file.
  if (!All && !FRaiseFill) return;
  TFileDialogParams params;
  params.OverwritePrompt = false;
  if (CSV) {
    params.DefaultExt = QStringLiteral("csv");
    params.Filter =
        QStringLiteral("csv|*.csv|xyz File (comma delimited)|*.xyz|Text File (comma delimited)|*.txt|All Files|*.*");
  } else {
    params.DefaultExt = QStringLiteral("txt");
    params.Filter = QStringLiteral("Text File|*.txt|xyz File|*.xyz|All Files|*.*");
  }
  QString fileName;
  if (!Platform().SaveDialog(params, fileName)) return;
  // Comma-separated text takes the list separator, so a decimal comma never
  // splits a field.
  const QChar separator = CSV ? CSVSeparator() : QLatin1Char('\t');
  // Built before the file is opened, so an exception while making the text leaves the chosen file
  // untouched.
  const QString text = All ? AllRaisesText(separator) : ActiveRaiseText(separator);
  TTextFile file;
  if (!OpenExportFile(file, fileName)) return;
  file.Write(text);
  file.Close();
}

// Menu commands go through here because Qt does not support exceptions leaving a slot. What
// derives from std::exception is shown to the user and the window stays usable; anything else
// passes on.
void TFmeDepositionResults::Run(const std::function<void()>& Command) {
  try {
    Command();
  } catch (const std::exception& error) {
    ShowError(QString::fromUtf8(error.what()));
  }
}
