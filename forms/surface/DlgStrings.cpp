/*
 * Dialogs for work on terrain strings: joining two strings, interpolating nodes along one,
 * generating toe points against a surface, and entering an offset distance. The helpers in
 * string_dialogs build the combos, spacing group and button row they share. The interpolation and
 * toe dialogs work in two stages: accept checks the entries and turns them into ready objects, and
 * a later call of InterpolateNodes or GenerateToePoints on the same dialog changes the surface.
 * Entries to be offered again are kept in globals, so they last for the run, and some are shared
 * between dialogs.
 */
#include "forms/surface/DlgStrings.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QEvent>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <cmath>
#include <limits>

#include "core/Platform.h"
#include "core/SysUtils.h"
#include "core/ui/DialogButtons.h"
#include "core/ui/NumberBox.h"
#include "surface/ArraySurface.h"
#include "surface/LineInterpolate.h"
#include "surface/ToePointData.h"

// Zero-based index of the surface that receives nodes, shared by the interpolation and toe dialogs
// and stored when either is accepted.
int32_t AddNodesSurfaceIndex = 0;
// Horizontal run for one unit of rise, as typed; the reciprocal is what goes to the toe
// calculation.
double ToeSideSlope = 3;
bool ToeSlopeUp = false;
bool ToeConsiderAbove = true;
bool ToeConsiderBelow = true;
bool ToeDialogShown = false;

namespace string_dialogs {

// The position of String in the array's combo; -1 when it is not there.
int StringPosition(TArrayDTMString* Strings, const TDTMString* String) {
  if (!Strings || !String) return -1;
  for (int i = 0; i < Strings->Count(); ++i)
    if (Strings->GetDataArray(i) == String) return i;
  return -1;
}

TDTMString* StringAt(TArrayDTMString* Strings, int Index) {
  // An empty combo selection (-1), a stale index and a missing array all come out as nullptr, so
  // callers can pass currentIndex() unchecked.
  return Strings && Index >= 0 && Index < Strings->Count() ? Strings->GetDataArray(Index) : nullptr;
}

// The combo's rows stand for positions in the array and StringAt maps them back, so strings must
// not be added, removed or reordered while the dialog is open. A Selected that is not in the array
// leaves nothing chosen.
QComboBox* StringCombo(TArrayDTMString* Strings, const TDTMString* Selected, QWidget* Parent) {
  auto* box = new QComboBox(Parent);
  if (Strings) box->addItems(Strings->GetStrings());
  box->setCurrentIndex(StringPosition(Strings, Selected));
  return box;
}

int ActiveSurfaceIndex(TArraySurface* Surfaces) { return Surfaces ? Surfaces->ActiveIndex() : -1; }

// The surfaces, then (for an add combo) the item standing for a new one;
// Remembered is selected when it names a surface, else the active surface.
QComboBox* SurfaceCombo(TArraySurface* Surfaces, bool WithNew, int Remembered, QWidget* Parent) {
  auto* box = new QComboBox(Parent);
  const int count = Surfaces ? Surfaces->Count() : 0;
  if (Surfaces) box->addItems(Surfaces->GetStrings());
  // With three surfaces this adds "4" at index 3. An index equal to Count() is how the accepting
  // code recognises that a surface has to be created.
  if (WithNew) box->addItem(QString::number(count + 1));
  // The "new" item is not picked from memory: a remembered index equal to the count falls back to
  // the active surface. Once that surface has been created, the same index names it and is
  // selected.
  box->setCurrentIndex(Remembered >= 0 && Remembered < count ? Remembered : ActiveSurfaceIndex(Surfaces));
  return box;
}

TNumberBox* Box(QWidget* Parent, int Decimals, double Value) {
  auto* box = new TNumberBox(Parent);
  box->SetDecimals(Decimals);
  box->SetValue(Value);
  return box;
}

// Entering a box selects its radio button; clicking the button focuses the
// box.
class TSelectOnFocus : public QObject {
 public:
  // Being a child of the box, the filter is deleted with it, which is why callers create it and
  // keep no pointer.
  TSelectOnFocus(QWidget* Box, QRadioButton* Button) : QObject(Box), FButton(Button) {
    Box->installEventFilter(this);
    // Only a click moves the focus. The setChecked call in eventFilter does not send clicked, so
    // the two directions cannot set each other off.
    QObject::connect(Button, &QRadioButton::clicked, Box, [Box] {
      if (Box->isVisible() && Box->isEnabled()) Box->setFocus();
    });
  }
  bool eventFilter(QObject* Watched, QEvent* Event) override {
    // The event is only observed and then passed on, so the box still gets its focus as usual.
    if (Event->type() == QEvent::FocusIn) FButton->setChecked(true);
    return QObject::eventFilter(Watched, Event);
  }

 private:
  QRadioButton* FButton;
};

// Fills C with the three radio buttons and their boxes, preset from the remembered values. The
// grid uses rows 0 to 2; the interpolation dialog puts its own check box in row 3.
QGroupBox* SpacingGroup(TSpacingChoice& C, const QString& SpacingCaption, QWidget* Parent) {
  auto* group = new QGroupBox(QStringLiteral("Node Spacing"), Parent);
  auto* grid = new QGridLayout(group);
  C.rbNodeSpacing = new QRadioButton(SpacingCaption, group);
  C.rbTotalNodeCount = new QRadioButton(QStringLiteral("Total Number of Nodes"), group);
  C.rbSegmentNodeCount = new QRadioButton(QStringLiteral("Nodes per Segment"), group);
  C.edtNodeSpacing = Box(group, 1, NodeSpacing);
  C.edtTotalNodeCount = Box(group, 0, TotalNodeCount);
  C.edtNodeSegmentCount = Box(group, 0, NodeSegmentCount);
  // The choice between the three ways is not remembered, only their numbers; a new dialog starts
  // with the spacing.
  C.rbNodeSpacing->setChecked(true);
  const std::pair<QRadioButton*, TNumberBox*> rows[] = {{C.rbNodeSpacing, C.edtNodeSpacing},
                                                        {C.rbTotalNodeCount, C.edtTotalNodeCount},
                                                        {C.rbSegmentNodeCount, C.edtNodeSegmentCount}};
  int row = 0;
  for (const auto& [button, box] : rows) {
    grid->addWidget(button, row, 0);
    grid->addWidget(box, row++, 1);
    new TSelectOnFocus(box, button);
  }
  return group;
}

// The spacing and counts kept for the next dialog (counts rounded).
void RememberSpacing(const TSpacingChoice& C) {
  const double spacing = C.edtNodeSpacing->Value();
  const double total = C.edtTotalNodeCount->Value();
  const double segment = C.edtNodeSegmentCount->Value();
  // Each number is judged by itself, so an empty or unreadable box that yields a non-finite value
  // keeps the former one without blocking the others. Nothing here tests for positive values;
  // CreateLineInterpolate does that on OK.
  if (std::isfinite(spacing)) NodeSpacing = static_cast<float>(spacing);
  if (std::isfinite(total)) TotalNodeCount = static_cast<int32_t>(Round(total));
  if (std::isfinite(segment)) NodeSegmentCount = static_cast<int32_t>(Round(segment));
}

// OK, Cancel and Help at the right; OK accepts, Cancel rejects.
QHBoxLayout* ButtonRow(QDialog* Owner, QPushButton*& Ok, QPushButton*& Cancel, QPushButton** Help = nullptr) {
  const TDialogButtons buttons = CreateDialogButtons(Owner, QStringLiteral("OK"), QStringLiteral("Cancel"));
  Ok = buttons.Ok;
  Cancel = buttons.Cancel;
  // The Help button goes into the row in either case; the pointer is only for callers that want to
  // keep it.
  if (Help) *Help = buttons.Help;
  QObject::connect(Ok, &QPushButton::clicked, Owner, &QDialog::accept);
  QObject::connect(Cancel, &QPushButton::clicked, Owner, &QDialog::reject);
  auto* row = new QHBoxLayout;
  row->addStretch(1);
  row->addWidget(Ok);
  row->addWidget(Cancel);
  row->addWidget(buttons.Help);
  return row;
}

}  // namespace string_dialogs

using namespace string_dialogs;

// Picks the interpolation class by the checked radio button and gives it the matching box's value.
// Returns nullptr for a refused value, with that box focused and selected, and the accept methods
// then leave the dialog open. The caller owns the result and still has to set its Line.
std::unique_ptr<TLineInterpolate> CreateLineInterpolate(const TSpacingChoice& C) {
  std::unique_ptr<TLineInterpolate> data;
  TNumberBox* box;
  bool valid;
  // Counts are judged after rounding too: 0.3 is positive but rounds to 0 and is refused, while
  // 2.7 passes. The finite test comes first so that Round never sees NaN or infinity.
  const auto countValid = [](double v) { return std::isfinite(v) && v > 0 && Round(v) >= 1; };
  if (C.rbTotalNodeCount->isChecked()) {
    data = std::make_unique<TSITotalNodeCount>();
    box = C.edtTotalNodeCount;
    valid = countValid(box->Value());
  } else if (C.rbSegmentNodeCount->isChecked()) {
    data = std::make_unique<TSISegmentCount>();
    box = C.edtNodeSegmentCount;
    valid = countValid(box->Value());
  } else {
    data = std::make_unique<TSINodeSpacing>();
    box = C.edtNodeSpacing;
    // A spacing is a length, so fractions such as 0.5 are fine and only zero, negative and
    // non-finite values are refused.
    valid = std::isfinite(box->Value()) && box->Value() > 0;
  }
  // SetSpacing says why a value is refused, and would keep its default:
  // the dialog stays open on the box instead.
  data->SetSpacing(box->Value());
  if (!valid) {
    box->setFocus();
    box->selectAll();
    return nullptr;
  }
  return data;
}

// ======== TDTMStringJoin

bool TDTMStringJoin::DoJoin() const {
  if (!JoinFrom || !JoinTo) return false;
  // JoinTo is the string that gets changed and JoinFrom is the argument, so the graphics data is
  // reset on JoinTo alone.
  JoinTo->JoinString(JoinMode, *JoinFrom);
  JoinTo->glResetData();
  return true;
}

// ======== TDlgGetStrings

TDlgGetStrings::TDlgGetStrings(QWidget* AOwner, TArrayDTMString* AStrings, TDTMString* String1, TDTMString* String2)
    : QDialog(AOwner), Strings(AStrings) {
  setWindowTitle(QStringLiteral("Select Strings"));
  setWindowFlag(Qt::MSWindowsFixedSizeDialogHint);
  auto* layout = new QVBoxLayout(this);
  auto* form = new QFormLayout;
  lblString1 = new QLabel(QStringLiteral("String 1"), this);
  lblString2 = new QLabel(QStringLiteral("String 2"), this);
  cbxString1 = StringCombo(Strings, String1, this);
  cbxString2 = StringCombo(Strings, String2, this);
  form->addRow(lblString1, cbxString1);
  form->addRow(lblString2, cbxString2);
  layout->addLayout(form);
  layout->addLayout(ButtonRow(this, btnOk, btnCancel, &btnHelp));
}

TDTMString* TDlgGetStrings::String1() const { return StringAt(Strings, cbxString1->currentIndex()); }
TDTMString* TDlgGetStrings::String2() const { return StringAt(Strings, cbxString2->currentIndex()); }

// ======== TDlgStringJoin

TDlgStringJoin::TDlgStringJoin(QWidget* AOwner, TArrayDTMString* AStrings, TDTMString* String1, TDTMString* String2)
    : TDlgGetStrings(AOwner, AStrings, String1, String2) {
  setWindowTitle(QStringLiteral("Join Strings"));
  lblString1->setText(QStringLiteral("Join String"));
  lblString2->setText(QStringLiteral("To String"));
  // Relies on the base constructor having added the form as the first item of a vertical layout;
  // changing that order there would break these casts.
  auto* form = static_cast<QFormLayout*>(static_cast<QVBoxLayout*>(layout())->itemAt(0)->layout());
  // Each pair gets a group box of its own because radio buttons exclude each other within one
  // parent; in a common parent the four would allow a single choice.
  const auto ends = [this](QRadioButton*& First, QRadioButton*& Last, bool LastDefault) {
    auto* group = new QGroupBox(this);
    group->setFlat(true);
    auto* row = new QHBoxLayout(group);
    First = new QRadioButton(QStringLiteral("First Node"), group);
    Last = new QRadioButton(QStringLiteral("Last Node"), group);
    (LastDefault ? Last : First)->setChecked(true);
    row->addWidget(First);
    row->addWidget(Last);
    return group;
  };
  // Row 1 lies between the two combos, so each pair of ends stands under its string. The defaults
  // attach the last node of the joined string to the first node of the destination.
  form->insertRow(1, QString(), ends(FirstJoinStringRadioButton, LastJoinStringRadioButton, true));
  form->addRow(QString(), ends(FirstDestinationStringRadioButton, LastDestinationStringRadioButton, false));
}

// The mode names the destination's end first and the joined string's end second: the default
// choice, destination first and joined last, gives jmFirstToLast. Either string may be nullptr,
// which DoJoin answers with False.
TDTMStringJoin TDlgStringJoin::Join() const {
  TDTMStringJoin join;
  join.JoinFrom = String1();
  join.JoinTo = String2();
  const bool toFirst = FirstDestinationStringRadioButton->isChecked();
  const bool fromFirst = FirstJoinStringRadioButton->isChecked();
  if (toFirst && fromFirst) join.JoinMode = jmFirstToFirst;
  else if (toFirst) join.JoinMode = jmFirstToLast;
  else if (fromFirst) join.JoinMode = jmLastToFirst;
  else join.JoinMode = jmLastToLast;
  return join;
}

// ======== TDlgStringInterpolateNodes

TDlgStringInterpolateNodes::TDlgStringInterpolateNodes(QWidget* AOwner, TDTMString* AString, TArrayDTMString* AStrings,
                                                       TArraySurface* ASurfaces)
    : QDialog(AOwner), Strings(AStrings), Surfaces(ASurfaces) {
  setWindowTitle(QStringLiteral("String - Interpolate Nodes"));
  auto* layout = new QVBoxLayout(this);
  auto* form = new QFormLayout;
  cbxSurfaceAdd = SurfaceCombo(Surfaces, true, AddNodesSurfaceIndex, this);
  cbxSurfaceBase = SurfaceCombo(Surfaces, false, BaseSurfaceIndex, this);
  cbString = StringCombo(Strings, AString, this);
  form->addRow(QStringLiteral("String Number"), cbString);
  form->addRow(QStringLiteral("Add Nodes to Surface No. "), cbxSurfaceAdd);
  layout->addLayout(form);
  QGroupBox* spacing = SpacingGroup(Spacing, QStringLiteral("Node Spacing"), this);
  chkAddVertices = new QCheckBox(QStringLiteral("Add String Vertices"), spacing);
  chkAddVertices->setChecked(AddStringVertices);
  static_cast<QGridLayout*>(spacing->layout())->addWidget(chkAddVertices, 3, 0, 1, 2);
  // Stored at the click, so the choice is kept even when the dialog is cancelled.
  connect(chkAddVertices, &QCheckBox::clicked, this, [](bool Checked) { AddStringVertices = Checked; });
  layout->addWidget(spacing);
  auto* elevation = new QGroupBox(QStringLiteral("Node Elevation"), this);
  auto* grid = new QGridLayout(elevation);
  rbStringElevation = new QRadioButton(QStringLiteral("From String"), elevation);
  rbDefinedElevation = new QRadioButton(QStringLiteral("Defined"), elevation);
  rbSurfaceElevation = new QRadioButton(QStringLiteral("From Surface"), elevation);
  rbStringElevation->setChecked(true);
  edtElevation = Box(elevation, 0, 0);
  // Moved into the group so that it belongs to the same parent as the other elevation controls.
  cbxSurfaceBase->setParent(elevation);
  grid->addWidget(rbStringElevation, 0, 0);
  grid->addWidget(rbDefinedElevation, 1, 0);
  grid->addWidget(edtElevation, 1, 1);
  grid->addWidget(rbSurfaceElevation, 2, 0);
  grid->addWidget(cbxSurfaceBase, 2, 1);
  new TSelectOnFocus(edtElevation, rbDefinedElevation);
  new TSelectOnFocus(cbxSurfaceBase, rbSurfaceElevation);
  layout->addWidget(elevation);
  layout->addLayout(ButtonRow(this, btnOk, btnCancel));
}

// Runs after Cancel as well as OK, so typed spacings are kept either way. The boxes are still
// alive here, as Qt deletes children in the base destructor.
TDlgStringInterpolateNodes::~TDlgStringInterpolateNodes() { RememberSpacing(Spacing); }

// A refused spacing returns before anything is stored and without calling the base accept, which
// keeps the dialog open. After success the entries wait in DTMString and InterpolateNodeData for
// InterpolateNodes.
void TDlgStringInterpolateNodes::accept() {
  std::unique_ptr<TLineInterpolate> data = CreateLineInterpolate(Spacing);
  if (!data) return;
  DTMString = StringAt(Strings, cbString->currentIndex());
  // NaN stands for "no fixed elevation". With "From String" neither a number nor an ElevationModel
  // is given.
  data->Elevation = rbDefinedElevation->isChecked() ? edtElevation->Value() : std::numeric_limits<double>::quiet_NaN();
  if (rbSurfaceElevation->isChecked()) {
    // The base surface is read when the function runs.
    data->ElevationModel = [this](const TCoOrd& CoOrd) {
      const ISurfacePtr surface = Surfaces ? Surfaces->GetSurface(cbxSurfaceBase->currentIndex()) : nullptr;
      return surface ? surface->Elevation(CoOrd) : std::numeric_limits<double>::quiet_NaN();
    };
  }
  data->AddVertices = chkAddVertices->isChecked();
  InterpolateNodeData = std::move(data);
  // Kept whichever elevation source was chosen, so the next dialog offers the same base surface.
  BaseSurfaceIndex = cbxSurfaceBase->currentIndex();
  AddNodesSurfaceIndex = cbxSurfaceAdd->currentIndex();
  QDialog::accept();
}

// Creates the surface when the "new" item is chosen: with two surfaces that item has index 2, so
// one Add is made and GetSurface(2) returns it. A second call adds nothing, as the index then
// exists.
ISurfacePtr TDlgStringInterpolateNodes::SurfaceModel() {
  const int index = cbxSurfaceAdd->currentIndex();
  if (!Surfaces || index < 0) return nullptr;
  while (Surfaces->Count() <= index) Surfaces->Add();
  return Surfaces->GetSurface(index);
}

void TDlgStringInterpolateNodes::InterpolateNodes() {
  // Does nothing unless the dialog was accepted with a string selected. The test stands before
  // SurfaceModel so that no empty surface is created for nothing.
  if (!DTMString || !InterpolateNodeData) return;
  const ISurfacePtr surface = SurfaceModel();
  if (!surface) return;
  // The line has to be set before GetCoOrds, which works out the points along it; accept leaves it
  // unset.
  InterpolateNodeData->Line = DTMString;
  const std::vector<TCoOrd> coords = InterpolateNodeData->GetCoOrds();
  surface->AddCoOrdsLine(false, coords);
  // Reset after the nodes are in, so that the surface's graphics data is renewed with them.
  surface->glResetData();
}

// ======== TDlgStringToePoint

TDlgStringToePoint::TDlgStringToePoint(QWidget* AOwner, TDTMString* AString, TArrayDTMString* AStrings,
                                       TArraySurface* ASurfaces)
    : QDialog(AOwner),
      ToePointOptions(std::make_unique<TToePointOptions>()),
      Strings(AStrings),
      Surfaces(ASurfaces),
      ToePointData(std::make_unique<TToePointData>()) {
  setWindowTitle(QStringLiteral("String - Toe Points"));
  // The data only points at the options; the dialog owns both, so the check results stored by
  // accept are seen without copying them over.
  ToePointData->Options = ToePointOptions.get();
  auto* layout = new QVBoxLayout(this);
  chkBelowSurface = new QCheckBox(QStringLiteral("Consider String Points Below Surface"), this);
  chkAboveSurface = new QCheckBox(QStringLiteral("Consider String Points Above Surface"), this);
  chkBelowSurface->setChecked(true);
  chkAboveSurface->setChecked(true);
  layout->addWidget(chkBelowSurface);
  layout->addWidget(chkAboveSurface);
  layout->addWidget(SpacingGroup(Spacing, QStringLiteral("Set Spacing"), this));
  auto* slope = new QGroupBox(QStringLiteral("Slope"), this);
  auto* slopeRow = new QHBoxLayout(slope);
  rbDown = new QRadioButton(QStringLiteral("Down"), slope);
  rbDown->setToolTip(QStringLiteral("Slope decreasing"));
  rbUp = new QRadioButton(QStringLiteral("Up"), slope);
  rbUp->setToolTip(QStringLiteral("Slope increasing"));
  // A remembered value of zero or less is not offered again; the box then starts at 3, that is 1V
  // in 3H.
  edtSideSlope = Box(slope, 3, ToeSideSlope > 0 ? ToeSideSlope : 3);
  (ToeSlopeUp ? rbUp : rbDown)->setChecked(true);
  slopeRow->addWidget(rbDown);
  slopeRow->addWidget(rbUp);
  slopeRow->addWidget(new QLabel(QStringLiteral("1V in ...H"), slope));
  slopeRow->addWidget(edtSideSlope);
  for (QRadioButton* button : {rbDown, rbUp})
    connect(button, &QRadioButton::clicked, this, [this] {
      if (isVisible() && edtSideSlope->isEnabled()) edtSideSlope->setFocus();
    });
  layout->addWidget(slope);
  auto* intersection = new QGroupBox(QStringLiteral("Intersection"), this);
  auto* form = new QFormLayout(intersection);
  // Without a given string the active one of the array is preselected.
  cbxString = StringCombo(Strings, AString ? AString : (Strings ? Strings->ActiveData() : nullptr), intersection);
  cbxSurfaceAdd = SurfaceCombo(Surfaces, true, AddNodesSurfaceIndex, intersection);
  cbxSurfaceBase = SurfaceCombo(Surfaces, false, BaseSurfaceIndex, intersection);
  form->addRow(QStringLiteral("String No."), cbxString);
  form->addRow(QStringLiteral("Add Nodes to Surface No."), cbxSurfaceAdd);
  form->addRow(QStringLiteral("Intersection Surface  No."), cbxSurfaceBase);
  layout->addWidget(intersection);
  // The first showing in a run keeps both boxes on.
  if (ToeDialogShown) {
    chkAboveSurface->setChecked(ToeConsiderAbove);
    chkBelowSurface->setChecked(ToeConsiderBelow);
  }
  // Set as soon as one dialog has been built, even if it is cancelled; later ones then take the
  // remembered check boxes.
  ToeDialogShown = true;
  layout->addLayout(ButtonRow(this, btnOk, btnCancel));
}

// Like the interpolation dialog, keeps the spacings after Cancel too.
TDlgStringToePoint::~TDlgStringToePoint() { RememberSpacing(Spacing); }

void TDlgStringToePoint::accept() {
  // Checked first: a refused entry leaves nothing half stored.
  std::unique_ptr<TLineInterpolate> interpolate = CreateLineInterpolate(Spacing);
  if (!interpolate) return;
  const int addIndex = cbxSurfaceAdd->currentIndex();
  const int baseIndex = cbxSurfaceBase->currentIndex();
  AddNodesSurfaceIndex = addIndex;
  BaseSurfaceIndex = baseIndex;
  ToePointOptions->AboveSurface.Consider = chkAboveSurface->isChecked();
  ToePointOptions->BelowSurface.Consider = chkBelowSurface->isChecked();
  DTMString = StringAt(Strings, cbxString->currentIndex());
  if (Surfaces) {
    // The "new" item has an index equal to Count(), so a surface is added already on OK, before
    // any toe point is generated.
    Surface = addIndex >= Surfaces->Count() ? Surfaces->Add() : Surfaces->GetSurface(addIndex);
    BaseModel = Surfaces->GetSurface(baseIndex);
  }
  const float v = static_cast<float>(edtSideSlope->Value());
  // Stored as typed, with its sign and before the reciprocal is taken, so that the next dialog
  // shows the run again.
  ToeSideSlope = v;
  // Turns the run per unit of rise into rise over run: 3 becomes 0.3333, and 0 becomes infinity, a
  // vertical face, instead of a division by zero. The sign typed is dropped; Down and Up alone
  // decide it, so Down with 3 gives -0.3333.
  float slope = std::fabs(v) <= 1e-12f ? std::numeric_limits<float>::infinity() : std::fabs(1 / v);
  if (rbDown->isChecked()) {
    slope = -slope;
    ToePointOptions->Direction = sdDown;
  } else {
    ToePointOptions->Direction = sdUp;
  }
  ToePointData->Slope = slope;
  ToeConsiderAbove = chkAboveSurface->isChecked();
  ToeConsiderBelow = chkBelowSurface->isChecked();
  ToeSlopeUp = rbUp->isChecked();
  // The dialog keeps ownership and the toe data gets a plain pointer, so the pointer must be set
  // again whenever the object is replaced, as on the next line.
  FInterpolate = std::move(interpolate);
  ToePointData->InterpolateData = FInterpolate.get();
  QDialog::accept();
}

// Needs a successful accept first and does nothing when a surface, the string or the interpolation
// is missing. The side is given per call, so one accepted dialog can serve several calls with
// different sides.
void TDlgStringToePoint::GenerateToePoints(TWhichSide Side) {
  if (!Surface || !BaseModel || !DTMString || !ToePointData->InterpolateData) return;
  ToePointData->Side = Side;
  ToePointData->Line = DTMString;
  Surface->AddToeNodes(*ToePointData, *BaseModel);
}

// ======== TDlgOffset

TDlgOffset::TDlgOffset(QWidget* AOwner, std::function<void()> AOnDone)
    : QDialog(AOwner, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint), OnDone(std::move(AOnDone)) {
  setWindowTitle(QStringLiteral("Offset Distance"));
  setModal(false);
  auto* layout = new QHBoxLayout(this);
  layout->addWidget(new QLabel(QStringLiteral("Distance"), this));
  edtOffset = Box(this, 2, 10);
  // The part after the semicolon is for negative numbers: 10 shows as 10.00 and -2.5 as (2.50).
  edtOffset->SetDisplayFormat(QStringLiteral("0.00;(0.00)"));
  edtOffset->SetValue(10);
  layout->addWidget(edtOffset);
  btnDone = new QPushButton(QStringLiteral("Done"), this);
  btnHelp = new QPushButton(QStringLiteral("Help"), this);
  btnHelp->setEnabled(false);
  layout->addWidget(btnDone);
  layout->addWidget(btnHelp);
  connect(btnDone, &QPushButton::clicked, this, [this] {
    if (OnDone) OnDone();
  });
  // Focus given to the window goes to the distance box, so the user can type at once.
  setFocusProxy(edtOffset);
}

double TDlgOffset::Offset() const { return edtOffset->Value(); }

// Blocks the Done button only; closing the window still calls OnDone.
void TDlgOffset::SetBusy(bool Value) { btnDone->setEnabled(!Value); }

// Closing counts as finishing, so OnDone runs here as well as from the button and must cope with
// being called more than once. It must not delete the dialog directly, because the base handler
// still runs afterwards.
void TDlgOffset::closeEvent(QCloseEvent* Event) {
  if (OnDone) OnDone();
  QDialog::closeEvent(Event);
}
