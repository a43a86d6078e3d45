/*
 * Runs modal dialogs that turn two combo selections into a pair of surfaces. SurfaceAt looks the
 * indexes up in the array that filled the combos, so that array must not change while a dialog is
 * open. In TDlgSurfaces and its descendants OK goes through accept to the virtual
 * ValidateSurfaces, which fills the caller's data object and closes the dialog only on Accepted;
 * the merge dialog checks in accept and is read after exec. Static members carry selections to the
 * next dialog: the first family stores them on destruction, even after Cancel, the merge only on a
 * passed OK.
 */
#include "forms/surface/ui/DlgSurfaces.h"

#include <QApplication>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <cmath>

#include "core/Platform.h"
#include "core/ui/DialogButtons.h"
#include "core/ui/NumberBox.h"
#include "surface/ArraySurface.h"

namespace {

const QString kSameSurfaces = QStringLiteral("The source and destination surfaces cannot be the same.");

// OK, Cancel and Help at the right of the end of Layout.
void AddButtonRow(QDialog* Owner, QBoxLayout* Layout, QPushButton*& Ok, QPushButton*& Cancel, QPushButton*& Help) {
  // The buttons come back through references, so the calling dialog's own members are set.
  const TDialogButtons buttons = CreateDialogButtons(Owner, QStringLiteral("OK"), QStringLiteral("Cancel"));
  Ok = buttons.Ok;
  Cancel = buttons.Cancel;
  Help = buttons.Help;
  auto* row = new QHBoxLayout;
  row->addStretch(1);
  row->addWidget(Ok);
  row->addWidget(Cancel);
  row->addWidget(Help);
  Layout->addLayout(row);
  // Ties the window to its size hint, so a row that a descendant adds to the grid later still
  // makes the dialog grow.
  Layout->setSizeConstraint(QLayout::SetFixedSize);
  // The call is virtual: OK runs the accept override of the dialog, and with it that dialog's
  // checks.
  QObject::connect(Ok, &QPushButton::clicked, Owner, &QDialog::accept);
  QObject::connect(Cancel, &QPushButton::clicked, Owner, &QDialog::reject);
}

QComboBox* SurfaceCombo(QWidget* Parent) {
  auto* combo = new QComboBox(Parent);
  combo->setMinimumWidth(200);
  return combo;
}

// Turns a combo index into a surface. A combo without a selection gives -1, which yields nullptr
// here, as do a missing array and an index past its end.
ISurfacePtr SurfaceAt(TArraySurface* Surfaces, int Index) {
  if (!Surfaces || Index < 0 || Index >= Surfaces->SurfaceCount()) return nullptr;
  return Surfaces->GetSurface(Index);
}

}  // namespace

// --- "Surfaces"

TDlgSurfaces::TDlgSurfaces(TDataSurfaces* AData, TSurfaceSelectOptionsSet AOptions, TArraySurface* ASurfaces,
                           QWidget* AOwner)
    : QDialog(AOwner), FData(AData), FOptions(AOptions), FSurfaces(ASurfaces) {
  setWindowTitle(QStringLiteral("Surfaces"));
  auto* layout = new QVBoxLayout(this);
  FGrid = new QGridLayout;
  lblSurface1 = new QLabel(QStringLiteral("Volume Surface"), this);
  cbxSurface1 = SurfaceCombo(this);
  lblSurface2 = new QLabel(QStringLiteral("Base Surface"), this);
  cbxSurface2 = SurfaceCombo(this);
  lblSurface1->setBuddy(cbxSurface1);
  lblSurface2->setBuddy(cbxSurface2);
  btnSwapSurfaces = new QPushButton(QStringLiteral("Swap Surfaces"), this);
  btnSwapSurfaces->setToolTip(QStringLiteral("Swap the surfaces"));
  // Push buttons in a QDialog are auto-default; switching that off keeps Enter from swapping when
  // the user means to confirm.
  btnSwapSurfaces->setAutoDefault(false);
  FGrid->addWidget(lblSurface1, 0, 0);
  FGrid->addWidget(cbxSurface1, 0, 1);
  FGrid->addWidget(lblSurface2, 1, 0);
  FGrid->addWidget(cbxSurface2, 1, 1);
  FGrid->addWidget(btnSwapSurfaces, 0, 2, 2, 1);
  layout->addLayout(FGrid);
  AddButtonRow(this, layout, btnOk, btnCancel, btnHelp);
  connect(btnSwapSurfaces, &QPushButton::clicked, this, [this] {
    // Kept aside because the next line overwrites the first selection.
    const int first = cbxSurface1->currentIndex();
    cbxSurface1->setCurrentIndex(cbxSurface2->currentIndex());
    cbxSurface2->setCurrentIndex(first);
  });
  // Virtual calls in a constructor do not reach a descendant, so the qualified name states which
  // version runs.
  TDlgSurfaces::LoadSurfaces();
}

// Runs before the base destructor deletes the combos. The selections are kept after Cancel too,
// and every descendant shares them.
TDlgSurfaces::~TDlgSurfaces() { RememberedIndex = {cbxSurface1->currentIndex(), cbxSurface2->currentIndex()}; }

void TDlgSurfaces::SetLabels(const QStringList& Labels) {
  // A shorter list leaves the remaining captions as the constructor set them.
  if (Labels.size() >= 1) lblSurface1->setText(Labels[0]);
  if (Labels.size() >= 2) lblSurface2->setText(Labels[1]);
}

// Each combo is judged by itself. With 3 surfaces and nothing remembered the first gets index 2
// and the second index 0; a remembered 4 no longer fits and falls back the same way. With a single
// surface both end on index 0.
void TDlgSurfaces::LoadSurfaces() {
  const QStringList names = FSurfaces ? FSurfaces->GetStrings() : QStringList();
  const int count = int(names.size());
  auto fill = [&](QComboBox* Combo, int Remembered, int Otherwise) {
    Combo->clear();
    Combo->addItems(names);
    Combo->setCurrentIndex(Remembered >= 0 && Remembered < count ? Remembered : Otherwise);
  };
  fill(cbxSurface1, RememberedIndex[0], count - 1);
  fill(cbxSurface2, RememberedIndex[1], 0);
}

QDialog::DialogCode TDlgSurfaces::ValidateSurfaces() {
  const int first = cbxSurface1->currentIndex(), second = cbxSurface2->currentIndex();
  // Compares indexes, so two empty combos, both at -1, count as the same surface.
  if (first != second || FOptions.Contains(soAllowDuplicate)) {
    FData->Surface[0] = SurfaceAt(FSurfaces, first);
    FData->Surface[1] = SurfaceAt(FSurfaces, second);
    return QDialog::Accepted;
  }
  MessageDlg(kSameSurfaces, mtError, {mbOK});
  cbxSurface2->setFocus();
  return QDialog::Rejected;
}

void TDlgSurfaces::accept() {
  // On a refusal the base accept is not called, so exec keeps running and the user can correct the
  // entry.
  if (ValidateSurfaces() == QDialog::Accepted) QDialog::accept();
}

std::unique_ptr<TDataSurfaces> TDlgSurfaces::Surfaces(const QStringList& Labels, TSurfaceSelectOptionsSet Options,
                                                      TArraySurface* Surfaces) {
  const int count = Surfaces ? Surfaces->SurfaceCount() : 0;
  if (count > 1) {
    // The data is created before the dialog, which holds a plain pointer to it, and so outlives
    // it.
    auto data = std::make_unique<TDataSurfaces>();
    TDlgSurfaces dialog(data.get(), Options, Surfaces, QApplication::activeWindow());
    dialog.SetLabels(Labels);
    if (dialog.exec() == QDialog::Accepted && data->Valid()) return data;
    return nullptr;
  }
  // There is nothing to choose among fewer than two surfaces. With none, both entries are null, so
  // a caller gets an object whose Valid() is false and has to test it.
  if (Options.Contains(soAllowDuplicate)) {
    auto data = std::make_unique<TDataSurfaces>();
    data->Surface[0] = data->Surface[1] = SurfaceAt(Surfaces, 0);
    return data;
  }
  return nullptr;
}

// --- "Grid Volume"

TDlgSurfaceGrid::TDlgSurfaceGrid(TDataSurfacesGrid* AData, TArraySurface* ASurfaces, QWidget* AOwner)
    : TDlgSurfaces(AData, {}, ASurfaces, AOwner), FDataGrid(AData) {
  // The base was given no options, so this dialog refuses one surface chosen twice.
  setWindowTitle(QStringLiteral("Grid Volume"));
  lblGridSpacing = new QLabel(QStringLiteral("Grid Spacing"), this);
  edtGridSpacing = new TNumberBox(this);
  edtGridSpacing->SetDecimals(2);
  edtGridSpacing->SetDisplayFormat(QStringLiteral("#,##0.00"));
  lblGridSpacing->setBuddy(edtGridSpacing);
  // Rows 0 and 1 of the grid belong to the base dialog.
  FGrid->addWidget(lblGridSpacing, 2, 0);
  FGrid->addWidget(edtGridSpacing, 2, 1);
  // A zero spacing shows 5 but leaves the data untouched until OK. Otherwise the data is preset as
  // well, because the destructor remembers the data's spacing and not the box: after Cancel the
  // earlier value survives and the typed one is dropped.
  if (IsZero(RememberedSpacing)) {
    edtGridSpacing->SetValue(5);
  } else {
    edtGridSpacing->SetValue(RememberedSpacing);
    FDataGrid->Spacing = RememberedSpacing;
  }
}

// Reads through FDataGrid, so the data object must still exist when the dialog is destroyed.
TDlgSurfaceGrid::~TDlgSurfaceGrid() { RememberedSpacing = FDataGrid->Spacing; }

QDialog::DialogCode TDlgSurfaceGrid::ValidateSurfaces() {
  // The base step stores the pair before the spacing is looked at, so a refused spacing leaves the
  // surfaces already set while the dialog stays open.
  if (TDlgSurfaces::ValidateSurfaces() != QDialog::Accepted) return QDialog::Rejected;
  const double spacing = edtGridSpacing->Value();
  // A box without a number is no spacing either.
  if (!(spacing > 0) || IsZero(spacing)) {
    MessageDlg(QStringLiteral("The grid spacing must be greater than zero"), mtError, {mbOK});
    edtGridSpacing->setFocus();
    edtGridSpacing->selectAll();
    return QDialog::Rejected;
  }
  FDataGrid->Spacing = std::fabs(spacing);
  return QDialog::Accepted;
}

// Unlike Surfaces(), this shows the dialog whatever the number of surfaces; with one or none both
// combos hold the same index and OK is refused. The data must outlive the dialog, whose destructor
// reads the spacing from it.
std::unique_ptr<TDataSurfacesGrid> TDlgSurfaceGrid::SurfacesGrid(TArraySurface* Surfaces, QWidget* AOwner) {
  auto data = std::make_unique<TDataSurfacesGrid>();
  TDlgSurfaceGrid dialog(data.get(), Surfaces, AOwner ? AOwner : QApplication::activeWindow());
  if (dialog.exec() == QDialog::Accepted && data->Valid()) return data;
  return nullptr;
}

// --- "Merge Surfaces"

TDlgSurfaceMerge::TDlgSurfaceMerge(QWidget* AOwner, TArraySurface* ASurfaces) : QDialog(AOwner), FSurfaces(ASurfaces) {
  setWindowTitle(QStringLiteral("Merge Surfaces"));
  auto* layout = new QVBoxLayout(this);
  auto* surfaces = new QGroupBox(QStringLiteral("Surfaces"), this);
  auto* grid = new QGridLayout(surfaces);
  auto* lblSource = new QLabel(QStringLiteral("Source Surface"), surfaces);
  auto* lblDestination = new QLabel(QStringLiteral("Destination Surface"), surfaces);
  cbxSource = SurfaceCombo(surfaces);
  cbxDestination = SurfaceCombo(surfaces);
  lblSource->setBuddy(cbxSource);
  lblDestination->setBuddy(cbxDestination);
  grid->addWidget(lblSource, 0, 0);
  grid->addWidget(cbxSource, 0, 1);
  grid->addWidget(lblDestination, 1, 0);
  grid->addWidget(cbxDestination, 1, 1);
  layout->addWidget(surfaces);
  auto* option = new QGroupBox(QStringLiteral("Merge Option"), this);
  auto* options = new QVBoxLayout(option);
  rbMergeAll = new QRadioButton(QStringLiteral("Merge All Nodes"), option);
  rbMergeGreater = new QRadioButton(QStringLiteral("Merge Elevation > Base Elevation"), option);
  rbMergeLess = new QRadioButton(QStringLiteral("Merge Elevation < Base Elevation"), option);
  // The three buttons share a parent, which makes them exclusive; with one checked from the start
  // there is always a rule selected.
  rbMergeAll->setChecked(true);
  options->addWidget(rbMergeAll);
  options->addWidget(rbMergeGreater);
  options->addWidget(rbMergeLess);
  layout->addWidget(option);
  AddButtonRow(this, layout, btnOk, btnCancel, btnHelp);

  const QStringList names = FSurfaces ? FSurfaces->GetStrings() : QStringList();
  const int count = int(names.size());
  cbxSource->addItems(names);
  cbxDestination->addItems(names);
  // Without a remembered source the active surface is used, unless it is the first or there is
  // none. With 4 surfaces, active index 2 gives source 2 and active index 0 gives source 3, which
  // keeps the source off index 0, the default destination.
  const int active = FSurfaces ? FSurfaces->ActiveIndex() : -1;
  cbxSource->setCurrentIndex(RememberedSource >= 0 && RememberedSource < count ? RememberedSource
                             : active < 1                                      ? count - 1
                                                                               : active);
  cbxDestination->setCurrentIndex(RememberedDestination >= 0 && RememberedDestination < count ? RememberedDestination
                                                                                              : 0);
  cbxSource->setFocus();
}

ISurfacePtr TDlgSurfaceMerge::Source() const { return SurfaceAt(FSurfaces, cbxSource->currentIndex()); }

ISurfacePtr TDlgSurfaceMerge::Destination() const { return SurfaceAt(FSurfaces, cbxDestination->currentIndex()); }

TMergeType TDlgSurfaceMerge::MergeType() const {
  if (rbMergeAll->isChecked()) return mtAll;
  if (rbMergeGreater->isChecked()) return mtGreater;
  // What remains once the other two are ruled out is rbMergeLess.
  return mtLess;
}

void TDlgSurfaceMerge::accept() {
  // Also refuses an empty list, where both indexes are -1.
  if (cbxSource->currentIndex() == cbxDestination->currentIndex()) {
    MessageDlg(kSameSurfaces, mtError, {mbOK});
    return;
  }
  // Stored only after the check, so a cancelled or refused choice does not alter what the next
  // merge starts from.
  RememberedSource = cbxSource->currentIndex();
  RememberedDestination = cbxDestination->currentIndex();
  QDialog::accept();
}

std::optional<TDlgSurfaceMerge::TChoice> TDlgSurfaceMerge::Execute(TArraySurface* Surfaces, QWidget* AOwner) {
  TDlgSurfaceMerge dialog(AOwner ? AOwner : QApplication::activeWindow(), Surfaces);
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  // exec only hides the dialog, so its combos and radio buttons can still be read here.
  TChoice choice{dialog.Source(), dialog.Destination(), dialog.MergeType()};
  if (!choice.Source || !choice.Destination) return std::nullopt;
  return choice;
}
