/*
 * Builds three dialogs that edit records owned by their callers. A volume type goes into the
 * record as soon as its radio button is toggled, while typed numbers wait for OK. The two dialogs
 * derived from TDlgSurfaces add their own fields to OK through ValidateSurfaces() and keep their
 * last entries in static members for the next dialog. The third overrides accept() and works from
 * its record alone.
 */
#include "forms/surface/ui/DlgDataVolElev.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "core/Platform.h"
#include "core/SysUtils.h"
#include "core/ui/DialogButtons.h"
#include "core/ui/NumberBox.h"
#include "surface/ArraySurface.h"

namespace {
const QString kIncrement = QStringLiteral("The elevation increments must be greater than zero");

// Not above zero, or zero within 1e-12 (a box without a number included).
bool BadIncrement(double Value) { return !(Value > 0) || IsZero(Value, 1e-12); }

TNumberBox* IncrementBox(QWidget* Parent) {
  auto* box = new TNumberBox(Parent);
  box->SetDecimals(3);
  box->SetDisplayFormat(QStringLiteral("#,##0.000"));
  return box;
}
}  // namespace

TDlgDataVolElev::TDlgDataVolElev(TDataVolElev* AData, TArraySurface* ASurfaces, QWidget* AOwner)
    : TDlgSurfaces(AData, {}, ASurfaces, AOwner), FDataVolElev(AData) {
  setWindowTitle(QStringLiteral("Volume/Elevation Data"));
  auto* surfaces = new QLabel(QStringLiteral("Surfaces"), this);
  auto* volume = new QLabel(QStringLiteral("Volume"), this);
  rbFinalVol = new QRadioButton(QStringLiteral("Final Volume"), this);
  rbIncrementalVol = new QRadioButton(QStringLiteral("Incremental Volume"), this);
  auto* increment = new QLabel(QStringLiteral("Elevation Incement"), this);
  edtElevIncrements = IncrementBox(this);
  increment->setBuddy(edtElevIncrements);
  FGrid->addWidget(surfaces, 2, 0);
  FGrid->addWidget(volume, 3, 0);
  FGrid->addWidget(rbFinalVol, 3, 1);
  FGrid->addWidget(rbIncrementalVol, 4, 1);
  FGrid->addWidget(increment, 5, 0);
  FGrid->addWidget(edtElevIncrements, 5, 1);
  // The remembered values replace whatever the caller's record held. This comes before the
  // connections below, so record and buttons agree from the start.
  FDataVolElev->FVolType = RememberedType;
  FDataVolElev->ElevIncrement = RememberedIncrement;
  edtElevIncrements->SetValue(RememberedIncrement);
  (RememberedType == vtFinal ? rbFinalVol : rbIncrementalVol)->setChecked(true);
  connect(rbFinalVol, &QRadioButton::toggled, this, [this](bool On) {
    if (On) FDataVolElev->FVolType = vtFinal;
  });
  connect(rbIncrementalVol, &QRadioButton::toggled, this, [this](bool On) {
    if (On) FDataVolElev->FVolType = vtIncremental;
  });
  rbFinalVol->installEventFilter(this);
  rbIncrementalVol->installEventFilter(this);
  cbxSurface1->setFocus();
}

bool TDlgDataVolElev::eventFilter(QObject* Watched, QEvent* Event) {
  if (Event->type() == QEvent::MouseButtonDblClick && (Watched == rbFinalVol || Watched == rbIncrementalVol)) {
    // Checking comes first, so that the toggled handler has put the type into the record before
    // accept() runs.
    static_cast<QRadioButton*>(Watched)->setChecked(true);
    accept();
    return true;
  }
  return TDlgSurfaces::eventFilter(Watched, Event);
}

TDlgDataVolElev::~TDlgDataVolElev() {
  // The record is read through the pointer here, so it must outlive the dialog. This runs after
  // Cancel too, and a type toggled before it is remembered. An increment that is not positive
  // makes VolType() remember a final run.
  RememberedIncrement = static_cast<float>(FDataVolElev->ElevIncrement);
  RememberedType = FDataVolElev->VolType();
}

QDialog::DialogCode TDlgDataVolElev::ValidateSurfaces() {
  // Both tests run, so one OK can show both messages.
  const bool pair = TDlgSurfaces::ValidateSurfaces() == QDialog::Accepted;
  const double value = edtElevIncrements->Value();
  bool increment = true;
  if (BadIncrement(value)) {
    MessageDlg(kIncrement, mtError, {mbOK});
    edtElevIncrements->setFocus();
    increment = false;
  } else {
    // An increment that passes is stored even when the pair was refused; only the returned code
    // joins the two results.
    FDataVolElev->ElevIncrement = value;
  }
  return pair && increment ? QDialog::Accepted : QDialog::Rejected;
}

// Unlike TDlgDataVolElev, this dialog starts from the record's own values and remembers nothing,
// so the record is the only memory between two openings.
TDlgVolElevData::TDlgVolElevData(TDataVolElev* AData, QWidget* AOwner) : QDialog(AOwner), FData(AData) {
  setWindowTitle(QStringLiteral("Volume Elevation Data"));
  auto* layout = new QVBoxLayout(this);
  auto* grid = new QGridLayout;
  rbFinalVol = new QRadioButton(QStringLiteral("Final Volume"), this);
  rbIncementalVol = new QRadioButton(QStringLiteral("Incemental Volume"), this);
  auto* increment = new QLabel(QStringLiteral("Elevation Incements"), this);
  edtElevIncrements = IncrementBox(this);
  grid->addWidget(rbFinalVol, 0, 0, 1, 2);
  grid->addWidget(rbIncementalVol, 1, 0, 1, 2);
  grid->addWidget(increment, 2, 0);
  grid->addWidget(edtElevIncrements, 2, 1);
  layout->addLayout(grid);
  AddOkCancelRow(this, layout, QStringLiteral("OK"), btnOk, btnCancel);
  edtElevIncrements->SetValue(FData->ElevIncrement);
  (FData->VolType() == vtFinal ? rbFinalVol : rbIncementalVol)->setChecked(true);
  connect(rbFinalVol, &QRadioButton::toggled, this, [this](bool On) {
    if (On) FData->FVolType = vtFinal;
  });
  connect(rbIncementalVol, &QRadioButton::toggled, this, [this](bool On) {
    if (On) FData->FVolType = vtIncremental;
  });
}

// Only a good increment reaches the record and closes the dialog: 0, -1 and a blank box stop here,
// 0.001 passes.
void TDlgVolElevData::accept() {
  const double value = edtElevIncrements->Value();
  if (BadIncrement(value)) {
    MessageDlg(kIncrement, mtError, {mbOK});
    edtElevIncrements->setFocus();
    return;
  }
  FData->ElevIncrement = value;
  QDialog::accept();
}

TDlgDataSurfaceIntersection::TDlgDataSurfaceIntersection(TOnAddSurface OnAddSurface, TDataSurfaces* AData,
                                                         TDataSurfaceIntersection* AIntersection,
                                                         TArraySurface* ASurfaces, QWidget* AOwner)
    : TDlgSurfaces(AData, {}, ASurfaces, AOwner), FOnAddSurface(std::move(OnAddSurface)), FIntersection(AIntersection) {
  setWindowTitle(QStringLiteral("Surface Intersection"));
  SetLabels({QStringLiteral("Surface 1"), QStringLiteral("Surface 2")});
  chkStringsAdd = new QCheckBox(QStringLiteral("Generate Strings"), this);
  chkSurfaceAdd = new QCheckBox(QStringLiteral("Add Nodes to Surface"), this);
  auto* offset = new QLabel(QStringLiteral("Minimum Node Offset"), this);
  edtMinOffset = new TNumberBox(this);
  edtMinOffset->SetDecimals(3);
  edtMinOffset->SetDisplayFormat(QStringLiteral("0.000"));
  auto* surface = new QLabel(QStringLiteral("Surface"), this);
  cbxSurfaceAdd = new QComboBox(this);
  FGrid->addWidget(chkStringsAdd, 2, 0, 1, 2);
  FGrid->addWidget(chkSurfaceAdd, 3, 0, 1, 2);
  FGrid->addWidget(surface, 4, 0);
  FGrid->addWidget(cbxSurfaceAdd, 4, 1);
  FGrid->addWidget(offset, 5, 0);
  FGrid->addWidget(edtMinOffset, 5, 1);
  // toggled fires only on a change, so this connection does not cover a box that starts unchecked;
  // LoadIntersection() sets the first enabled state itself.
  connect(chkSurfaceAdd, &QCheckBox::toggled, cbxSurfaceAdd, &QWidget::setEnabled);
  LoadIntersection();
}

// Fills the controls from the static remembered values, not from FIntersection, which is written
// only in ValidateSurfaces(). With two surfaces the list holds their two strings and then "3";
// without a surface array it holds just "1".
void TDlgDataSurfaceIntersection::LoadIntersection() {
  chkStringsAdd->setChecked(RememberedStringsAdd);
  chkSurfaceAdd->setChecked(RememberedSurfaceAdd);
  edtMinOffset->SetValue(RememberedMinOffset);
  cbxSurfaceAdd->clear();
  if (FSurfaces) cbxSurfaceAdd->addItems(FSurfaces->GetStrings());
  // The last entry stands for a new surface.
  cbxSurfaceAdd->addItem(QString::number(cbxSurfaceAdd->count() + 1));
  // Index 0 is the first existing surface, or the entry for a new one when there is none.
  cbxSurfaceAdd->setCurrentIndex(0);
  cbxSurfaceAdd->setEnabled(chkSurfaceAdd->isChecked());
}

// Stores and remembers the options before the pair is tested, so they are kept even if the base
// refuses the pair. The base's result alone is returned.
QDialog::DialogCode TDlgDataSurfaceIntersection::ValidateSurfaces() {
  FIntersection->StringsAdd = chkStringsAdd->isChecked();
  FIntersection->SurfaceAdd = chkSurfaceAdd->isChecked();
  if (FSurfaces) {
    const int index = cbxSurfaceAdd->currentIndex();
    // With two surfaces the entries are 0, 1 and 2, and index 2 asks for a new surface. Afterwards
    // there are three surfaces and entry 3 is the new last one, so the next OK with index 2 takes
    // the branch below.
    if (index == cbxSurfaceAdd->count() - 1) {
      // A new surface, once: the entry then names it, so a second OK after
      // a refused pair chooses it instead of making another.
      const ISurfacePtr added = FSurfaces->Add();
      if (FOnAddSurface) FOnAddSurface(added);
      // Count and text are read after the callback has run, so the entry shows what the array
      // holds by then.
      const int count = FSurfaces->SurfaceCount();
      cbxSurfaceAdd->setItemText(index, FSurfaces->GetStrings().value(count - 1));
      cbxSurfaceAdd->addItem(QString::number(count + 1));
      cbxSurfaceAdd->setCurrentIndex(index);
      FIntersection->Surface = added;
    } else if (index >= 0 && index < FSurfaces->SurfaceCount()) {
      FIntersection->Surface = FSurfaces->GetSurface(index);
    }
  }
  FIntersection->MinOffset = static_cast<float>(edtMinOffset->Value());
  RememberedMinOffset = FIntersection->MinOffset;
  RememberedStringsAdd = FIntersection->StringsAdd;
  RememberedSurfaceAdd = FIntersection->SurfaceAdd;
  return TDlgSurfaces::ValidateSurfaces();
}
