/*
 * Collects the settings of a regular node grid and writes them into the caller's definition when
 * OK is accepted. The base dialog handles spacing, seed and node pattern; the derived one adds the
 * boundary, the source of elevations and the surface that receives the nodes. Both load their
 * controls from the settings file at the end of construction and save them on destruction, with
 * each derived step calling the base step first. On OK, accept runs the checks of both levels
 * before SetData, because SetData may add a surface to the document.
 */
#include "forms/surface/ui/FrmGridSurface.h"

#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "core/Platform.h"
#include "core/Vars.h"
#include "core/VeskIniFile.h"
#include "core/ui/DialogButtons.h"
#include "core/ui/NumberBox.h"
#include "surface/ArraySurface.h"
#include "surface/DTMStrings.h"
#include "surface/ListEdge2D.h"
#include "surface/ListElementSurface.h"
#include "views/GridData.h"

namespace {

const QString kGeneral = QStringLiteral("General");

TNumberBox* GridBox(QWidget* Parent, int Decimals) {
  auto* box = new TNumberBox(Parent);
  box->SetDecimals(Decimals);
  box->setMinimumWidth(110);
  return box;
}

// An "X" and a "Y" box in a group.
QGroupBox* XYGroup(const QString& Title, TNumberBox*& X, TNumberBox*& Y, QWidget* Parent) {
  auto* group = new QGroupBox(Title, Parent);
  auto* grid = new QGridLayout(group);
  // X and Y are references to the caller's pointers, so the boxes made here land directly in
  // members such as edtDeltaX.
  X = GridBox(group, 3);
  Y = GridBox(group, 3);
  grid->addWidget(new QLabel(QStringLiteral("X"), group), 0, 0);
  grid->addWidget(X, 0, 1);
  grid->addWidget(new QLabel(QStringLiteral("Y"), group), 1, 0);
  grid->addWidget(Y, 1, 1);
  return group;
}

// "GridBoundary" and "NodeAdd" codes.
enum : int { kBoundarySurface = 0, kBoundaryString = 1, kBoundaryDefined = 2 };
// These numbers are written to the settings file, so renumbering them would change the meaning of
// files already saved. They do not follow the order of the buttons: "Active Surface" is shown
// first but has code 1.
enum : int { kAddNew = 0, kAddActive = 1, kAddDefined = 2 };

}  // namespace

// --- "Grid Data"

TFrmGridData::TFrmGridData(TGridData* AGridData, QWidget* AOwner) : TFrmGridData(AGridData, AOwner, false) {
  // Runs once the delegated constructor has made the controls that the settings are read into.
  FormCreate();
}

// The unnamed bool just selects this overload, which builds the controls but reads no settings. A
// derived form uses it because it must add its own controls first, and a read from here would
// reach just the base version of ReadIniData.
TFrmGridData::TFrmGridData(TGridData* AGridData, QWidget* AOwner, bool) : QDialog(AOwner), FGridData(AGridData) {
  setWindowTitle(QStringLiteral("Grid Data"));
  auto* layout = new QVBoxLayout(this);
  FGroups = new QGridLayout;
  grpGridSpacing = XYGroup(QStringLiteral("Grid Spacing"), edtDeltaX, edtDeltaY, this);
  grpGridSeed = XYGroup(QStringLiteral("Grid Seed"), edtSeedX, edtSeedY, this);
  grpNodePattern = new QGroupBox(QStringLiteral("Node Pattern"), this);
  auto* pattern = new QVBoxLayout(grpNodePattern);
  rbRectangular = new QRadioButton(QStringLiteral("Rectangular"), grpNodePattern);
  rbTriangular = new QRadioButton(QStringLiteral("Triangular"), grpNodePattern);
  pattern->addWidget(rbRectangular);
  pattern->addWidget(rbTriangular);
  pattern->addStretch(1);
  FGroups->addWidget(grpGridSpacing, 0, 0);
  FGroups->addWidget(grpGridSeed, 0, 1);
  FGroups->addWidget(grpNodePattern, 0, 2);
  layout->addLayout(FGroups);

  const TDialogButtons buttons = CreateDialogButtons(this, QStringLiteral("Ok"), QStringLiteral("Cancel"));
  btnOk = buttons.Ok;
  btnCancel = buttons.Cancel;
  btnHelp = buttons.Help;
  auto* row = new QHBoxLayout;
  row->addStretch(1);
  row->addWidget(btnOk);
  row->addWidget(btnCancel);
  row->addWidget(btnHelp);
  layout->addLayout(row);
  // The size follows the contents, so the window also grows for the groups that the derived form
  // puts into FGroups later.
  layout->setSizeConstraint(QLayout::SetFixedSize);
  connect(btnOk, &QPushButton::clicked, this, &QDialog::accept);
  connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);

  rbTriangular->setChecked(true);
}

// Does the saving for a plain grid data form. For the derived form, FWritten is already set by
// then and the call does nothing.
TFrmGridData::~TFrmGridData() { FormDestroy(); }

void TFrmGridData::FormCreate() {
  TVeskIniFile ini(IniFileName());
  ReadIniData(ini);
}

void TFrmGridData::FormDestroy() {
  if (FWritten) return;
  // Set before the attempt, so a write that fails in the derived destructor is not tried again by
  // the base one.
  FWritten = true;
  // A settings folder that cannot be written loses the entries, not the form.
  try {
    TVeskIniFile ini(IniFileName());
    WriteIniData(ini);
  } catch (const std::exception&) {
  }
}

// Missing entries give a triangular pattern, a spacing of 10 both ways and a seed of 0, 0. The
// derived version calls this before it reads its own entries.
void TFrmGridData::ReadIniData(TVeskIniFile& IniFile) {
  // Any value but 0 reads as triangular.
  (IniFile.ReadInteger(kGeneral, QStringLiteral("Shape"), 1) == 0 ? rbRectangular : rbTriangular)->setChecked(true);
  // What the form would take on OK, else the default.
  edtDeltaX->SetValue(IniFile.ReadFloat(kGeneral, QStringLiteral("DeltaX"), 10, MinSpacing, MaxSpacing));
  edtDeltaY->SetValue(IniFile.ReadFloat(kGeneral, QStringLiteral("DeltaY"), 10, MinSpacing, MaxSpacing));
  edtSeedX->SetValue(IniFile.ReadFloat(kGeneral, QStringLiteral("SeedX"), 0, -MaxCoOrdValue, MaxCoOrdValue));
  edtSeedY->SetValue(IniFile.ReadFloat(kGeneral, QStringLiteral("SeedY"), 0, -MaxCoOrdValue, MaxCoOrdValue));
}

void TFrmGridData::WriteIniData(TVeskIniFile& IniFile) {
  IniFile.WriteInteger(kGeneral, QStringLiteral("Shape"), rbRectangular->isChecked() ? 0 : 1);
  // A box that holds no number keeps the value stored before.
  auto write = [&IniFile](const char* Key, const TNumberBox* Box, double Blank) {
    // Three cases: a blank box stores its substitute (BlankSpacing for the spacings, 0 for the
    // seeds), a number stores itself, and NaN stores nothing.
    double value = Box->text().trimmed().isEmpty() ? Blank : Box->Value();
    if (!std::isnan(value)) IniFile.WriteFloat(kGeneral, QLatin1String(Key), value);
  };
  write("DeltaX", edtDeltaX, BlankSpacing);
  write("DeltaY", edtDeltaY, BlankSpacing);
  write("SeedX", edtSeedX, 0);
  write("SeedY", edtSeedY, 0);
}

namespace {

// DeltaX, DeltaY and accept share this rule, so the spacing that is range-checked is the same one
// that goes into the grid definition.
double SpacingValue(const TNumberBox* Box) {
  return Box->text().trimmed().isEmpty() ? TFrmGridData::BlankSpacing : Box->Value();
}

}  // namespace

double TFrmGridData::DeltaX() const { return SpacingValue(edtDeltaX); }

double TFrmGridData::DeltaY() const { return SpacingValue(edtDeltaY); }

// The first failed check returns with the dialog still open and the grid definition untouched.
void TFrmGridData::accept() {
  for (TNumberBox* box : {edtDeltaX, edtDeltaY}) {
    const double value = SpacingValue(box);
    // The negated range test also refuses NaN, which compares false with both limits. A blank box
    // is tested as BlankSpacing.
    if (!(value >= MinSpacing && value <= MaxSpacing)) {
      ShowError(QStringLiteral("The grid spacing must lie between 0.001 and 1E30."));
      box->setFocus();
      box->selectAll();
      return;
    }
  }
  // A blank seed passes without a check because it is taken as 0.
  for (TNumberBox* box : {edtSeedX, edtSeedY})
    if (!box->text().trimmed().isEmpty() && !VerifyNumberBox(*box)) return;
  // Has to come before SetData, which for "New Surface" adds a surface to the list; a refusal
  // after that would leave the added surface behind.
  if (!VerifyData()) return;
  SetData();
  QDialog::accept();
}

// --- "Generate Node Grid"

TFrmGridSurface::TFrmGridSurface(TGridDataSurface* AGridData, TArraySurface* ASurfaces, TArrayDTMString* AStrings,
                                 QWidget* AOwner)
    : TFrmGridData(AGridData, AOwner, false), FGridSurface(AGridData), FSurfaces(ASurfaces), FStrings(AStrings) {
  setWindowTitle(QStringLiteral("Generate Node Grid"));

  grpGridBoundary = new QGroupBox(QStringLiteral("Grid Boundary"), this);
  auto* boundary = new QGridLayout(grpGridBoundary);
  // Radio buttons with the same parent exclude one another, so making the group box the parent
  // keeps this choice independent of those in the other groups.
  rbBoundarySurface = new QRadioButton(QStringLiteral("Surface"), grpGridBoundary);
  cbBoundaryModel = new QComboBox(grpGridBoundary);
  rbBoundaryString = new QRadioButton(QStringLiteral("String"), grpGridBoundary);
  cbBoundaryStrings = new QComboBox(grpGridBoundary);
  rbBoundaryDefined = new QRadioButton(QStringLiteral("Defined"), grpGridBoundary);
  boundary->addWidget(rbBoundarySurface, 0, 0);
  boundary->addWidget(cbBoundaryModel, 0, 1);
  boundary->addWidget(rbBoundaryString, 1, 0);
  boundary->addWidget(cbBoundaryStrings, 1, 1);
  boundary->addWidget(rbBoundaryDefined, 2, 0);

  grpNodeElevations = new QGroupBox(QStringLiteral("Node Elevations"), this);
  auto* elevations = new QGridLayout(grpNodeElevations);
  rbElevationSurface = new QRadioButton(QStringLiteral("Surface"), grpNodeElevations);
  cbxElevationModel = new QComboBox(grpNodeElevations);
  rbElevationDefined = new QRadioButton(QStringLiteral("Defined"), grpNodeElevations);
  edtElevation = GridBox(grpNodeElevations, 2);
  elevations->addWidget(rbElevationSurface, 0, 0);
  elevations->addWidget(cbxElevationModel, 0, 1);
  elevations->addWidget(rbElevationDefined, 1, 0);
  elevations->addWidget(edtElevation, 1, 1);
  elevations->setRowStretch(2, 1);

  grpAddNodesTo = new QGroupBox(QStringLiteral("Add Nodes To"), this);
  auto* add = new QGridLayout(grpAddNodesTo);
  rbAddActiveSurface = new QRadioButton(QStringLiteral("Active Surface"), grpAddNodesTo);
  rbAddNewSurface = new QRadioButton(QStringLiteral("New Surface"), grpAddNodesTo);
  rbAddDefinedSurface = new QRadioButton(QStringLiteral("Defined Surface"), grpAddNodesTo);
  cbAddDefinedSurface = new QComboBox(grpAddNodesTo);
  add->addWidget(rbAddActiveSurface, 0, 0);
  add->addWidget(rbAddNewSurface, 1, 0);
  add->addWidget(rbAddDefinedSurface, 2, 0);
  add->addWidget(cbAddDefinedSurface, 2, 1);

  for (QComboBox* combo : {cbBoundaryModel, cbBoundaryStrings, cbxElevationModel, cbAddDefinedSurface})
    combo->setMinimumWidth(80);
  // These three groups form a second row below the base dialog's spacing, seed and pattern groups.
  FGroups->addWidget(grpGridBoundary, 1, 0);
  FGroups->addWidget(grpNodeElevations, 1, 1);
  FGroups->addWidget(grpAddNodesTo, 1, 2);

  // The lists are filled before the settings are read: SetSurfaces and SetStrings decide which
  // choices are enabled, and ReadIniData relies on that to replace a stored choice that is not
  // available.
  SetSurfaces();
  SetStrings();
  FormCreate();
}

// Saving has to start here, while the object is still a TFrmGridSurface. From the base destructor
// the call would reach just the base version of WriteIniData, and the boundary, elevation and
// destination entries would be lost.
TFrmGridSurface::~TFrmGridSurface() { FormDestroy(); }

bool TFrmGridSurface::Execute(TGridDataSurface& Grid, TArraySurface* Surfaces, TArrayDTMString* Strings,
                              const TOnAddSurface& OnAddSurface, QWidget* AOwner) {
  TFrmGridSurface form(&Grid, Surfaces, Strings, AOwner ? AOwner : QApplication::activeWindow());
  // Set before exec because SetData calls it while OK is being handled, inside exec.
  form.OnAddSurface = OnAddSurface;
  return form.exec() == QDialog::Accepted;
}

// The item text carries the surface's number counted from 1, since a row does not identify a
// surface in the triangulated lists. If surfaces 1 and 3 of three have elements, those lists hold
// "1" and "3", and row 1 means surface 3. ComboSurface therefore goes by the text.
void TFrmGridSurface::SetSurfaces() {
  QStringList triangulated, all;
  const int count = FSurfaces ? FSurfaces->SurfaceCount() : 0;
  for (int i = 0; i < count; ++i) {
    all << QString::number(i + 1);
    if (FSurfaces->GetSurface(i)->HasElements()) triangulated << QString::number(i + 1);
  }
  for (QComboBox* combo : {cbBoundaryModel, cbxElevationModel}) {
    combo->clear();
    combo->addItems(triangulated);
    combo->setCurrentIndex(triangulated.isEmpty() ? -1 : 0);
  }
  // Without a triangulated surface neither the boundary nor the elevations can come from one, so
  // both choices are disabled together with their lists.
  const bool any = !triangulated.isEmpty();
  for (QWidget* control : {static_cast<QWidget*>(rbBoundarySurface), static_cast<QWidget*>(cbBoundaryModel),
                           static_cast<QWidget*>(rbElevationSurface), static_cast<QWidget*>(cbxElevationModel)})
    control->setEnabled(any);
  cbAddDefinedSurface->clear();
  cbAddDefinedSurface->addItems(all);
  // Preselects the active surface and keeps the row within the list: with three surfaces an index
  // of -1 gives row 0 and 5 gives row 2.
  if (count > 0) cbAddDefinedSurface->setCurrentIndex(std::clamp(FSurfaces->ActiveIndex(), 0, count - 1));
}

void TFrmGridSurface::SetStrings() {
  QStringList numbers;
  const int count = FStrings ? FStrings->Count() : 0;
  // Each string is listed, so unlike in the triangulated lists the row equals the string's index,
  // and SetData uses the row directly.
  for (int i = 1; i <= count; ++i) numbers << QString::number(i);
  cbBoundaryStrings->clear();
  cbBoundaryStrings->addItems(numbers);
  cbBoundaryStrings->setCurrentIndex(numbers.isEmpty() ? -1 : 0);
  // The list may hold strings and still be disabled: the choice depends on HasBoundary, not on the
  // count.
  const bool closed = FStrings && FStrings->HasBoundary();
  rbBoundaryString->setEnabled(closed);
  cbBoundaryStrings->setEnabled(closed);
}

void TFrmGridSurface::ReadIniData(TVeskIniFile& IniFile) {
  TFrmGridData::ReadIniData(IniFile);
  // A code other than 0 or 1 selects "Defined", so a 7 in the file does the same as a missing
  // entry.
  const int boundary = IniFile.ReadInteger(kGeneral, QStringLiteral("GridBoundary"), kBoundaryDefined);
  (boundary == kBoundarySurface  ? rbBoundarySurface
   : boundary == kBoundaryString ? rbBoundaryString
                                 : rbBoundaryDefined)
      ->setChecked(true);
  (IniFile.ReadInteger(kGeneral, QStringLiteral("NodeElevations"), 1) == 0 ? rbElevationSurface : rbElevationDefined)
      ->setChecked(true);
  edtElevation->SetValue(IniFile.ReadFloat(kGeneral, QStringLiteral("Elevation"), 0, -MaxCoOrdValue, MaxCoOrdValue));
  // Here an unknown code selects "New Surface", the destination that needs no existing surface.
  const int add = IniFile.ReadInteger(kGeneral, QStringLiteral("NodeAdd"), kAddNew);
  (add == kAddActive ? rbAddActiveSurface : add == kAddDefined ? rbAddDefinedSurface : rbAddNewSurface)
      ->setChecked(true);

  // What the document cannot offer falls back to "Defined".
  if (!rbBoundarySurface->isEnabled() && rbBoundarySurface->isChecked()) {
    rbBoundaryDefined->setChecked(true);
  } else if (!rbBoundaryString->isEnabled() && rbBoundaryString->isChecked()) {
    rbBoundaryDefined->setChecked(true);
  }
  // No test for the checked state is needed: where "Defined" is already chosen, this changes
  // nothing.
  if (!rbElevationSurface->isEnabled()) rbElevationDefined->setChecked(true);
}

// Stores the buttons as they stand at closing. A stored "Surface" or "String" that ReadIniData
// replaced because the document could not offer it is therefore saved as "Defined", unless the
// user picks something else.
void TFrmGridSurface::WriteIniData(TVeskIniFile& IniFile) {
  TFrmGridData::WriteIniData(IniFile);
  IniFile.WriteInteger(kGeneral, QStringLiteral("GridBoundary"),
                       rbBoundarySurface->isChecked()  ? kBoundarySurface
                       : rbBoundaryString->isChecked() ? kBoundaryString
                                                       : kBoundaryDefined);
  IniFile.WriteInteger(kGeneral, QStringLiteral("NodeElevations"), rbElevationSurface->isChecked() ? 0 : 1);
  // A blank elevation is stored as 0, and NaN leaves the earlier entry in the file.
  const double elevation = edtElevation->text().trimmed().isEmpty() ? 0 : edtElevation->Value();
  if (!std::isnan(elevation)) IniFile.WriteFloat(kGeneral, QStringLiteral("Elevation"), elevation);
  IniFile.WriteInteger(kGeneral, QStringLiteral("NodeAdd"),
                       rbAddActiveSurface->isChecked()    ? kAddActive
                       : rbAddDefinedSurface->isChecked() ? kAddDefined
                                                          : kAddNew);
}

// Turns the number shown in the list into a surface: "3" gives GetSurface(2). An empty list has an
// empty text, which fails to convert and gives null, as does a number beyond the present surface
// count.
ISurfacePtr TFrmGridSurface::ComboSurface(const QComboBox* Combo) const {
  bool ok = false;
  const int number = Combo->currentText().toInt(&ok);
  if (!ok || !FSurfaces || number < 1 || number > FSurfaces->SurfaceCount()) return nullptr;
  return FSurfaces->GetSurface(number - 1);
}

// Checks what SetData relies on. A blank elevation passes because it is taken as 0, and the box is
// ignored when the elevations come from a surface.
bool TFrmGridSurface::VerifyData() {
  if (rbElevationDefined->isChecked() && !edtElevation->text().trimmed().isEmpty() &&
      !VerifyNumberBox(*edtElevation))
    return false;
  // The surface list is required for "New Surface" as well, since that is where SetData adds the
  // surface. The other two destinations must also resolve to an existing one.
  const bool destination = FSurfaces && (rbAddNewSurface->isChecked() ||
                                         (rbAddActiveSurface->isChecked() && FSurfaces->ActiveSurface()) ||
                                         (rbAddDefinedSurface->isChecked() && ComboSurface(cbAddDefinedSurface)));
  if (!destination) {
    ShowError(QStringLiteral("There is no surface to add the nodes to: choose \"New Surface\"."));
    rbAddNewSurface->setFocus();
    return false;
  }
  return true;
}

// Call it after VerifyData has succeeded: the destination branches use FSurfaces without testing
// it. It is not a repeatable step, as each call with "New Surface" chosen adds another surface.
void TFrmGridSurface::SetData() {
  TGridDataSurface& grid = *FGridSurface;
  grid.DeltaX = DeltaX();
  grid.DeltaY = DeltaY();
  grid.SeedX = edtSeedX->text().trimmed().isEmpty() ? 0 : edtSeedX->Value();
  grid.SeedY = edtSeedY->text().trimmed().isEmpty() ? 0 : edtSeedY->Value();
  grid.Shape = rbTriangular->isChecked() ? gsTriangular : gsRectangular;

  // Just the field that belongs to the chosen source is written, so the other one keeps its
  // earlier content. Readers of the definition must look at ElevationSource first.
  if (rbElevationSurface->isChecked()) {
    grid.ElevationSource = gdeModel;
    grid.ElevationModel = ComboSurface(cbxElevationModel);
  } else {
    grid.ElevationSource = gdeDefined;
    grid.Elevation = edtElevation->text().trimmed().isEmpty() ? 0 : edtElevation->Value();
  }

  // Cleared first, so the pointer stays null for "Defined" and also when the chosen surface or
  // string cannot be found. Otherwise it points to a list that the surface's elements or the
  // string array hold, and is valid just as long as that list exists.
  grid.Boundary = nullptr;
  if (rbBoundarySurface->isChecked()) {
    if (const ISurfacePtr surface = ComboSurface(cbBoundaryModel))
      if (TListElementSurface* elements = surface->GetElements()) {
        // The triangle list's own boundary, made only when it has none: a
        // boundary made again would free the one the definition holds.
        if (!elements->BoundaryEdgeList || elements->BoundaryEdgeList->Count() == 0) elements->GenerateBoundary();
        grid.Boundary = elements->BoundaryEdgeList.get();
      }
  } else if (rbBoundaryString->isChecked()) {
    // The row is used as the index. It is -1 for an empty list, which the test below rejects along
    // with a row past the present count.
    const int index = cbBoundaryStrings->currentIndex();
    if (FStrings && index >= 0 && index < FStrings->Count()) grid.Boundary = FStrings->GetDataArray(index);
  }

  if (rbAddActiveSurface->isChecked()) {
    grid.NodeDestination = gdaActiveSurface;
    grid.DestinationModel = FSurfaces->ActiveSurface();
  } else if (rbAddNewSurface->isChecked()) {
    grid.NodeDestination = gdaNewSurface;
    // The surface is already in the list when the callback receives it, and the definition already
    // refers to it.
    grid.DestinationModel = FSurfaces->Add();
    if (OnAddSurface) OnAddSurface(grid.DestinationModel);
  } else {
    grid.NodeDestination = gdaDefinedSurface;
    // Not null here, because VerifyData resolved the same entry before accept called this method.
    grid.DestinationModel = ComboSurface(cbAddDefinedSurface);
  }
}
