/*
 * Asks for the rules that give nodes a new elevation, for an elevation range, and for a single
 * coordinate. The node rules live in a TNodeElev record: its dialog loads the record into the
 * controls and writes it back on OK, and ElevationOperation() turns it into a function to apply to
 * a node. The range and coordinate dialogs return their answer from a static Execute(), empty
 * after Cancel. Each accept() tests the boxes it needs before it stores a value, so a refused OK
 * leaves the earlier values in place.
 */
#include "forms/surface/ui/DlgNodeElevation.h"

#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <limits>

#include "core/Platform.h"
#include "core/ui/DialogButtons.h"
#include "core/ui/NumberBox.h"
#include "geometry/Node.h"
#include "surface/ArraySurface.h"

// --- The record

namespace {

// The disjoint rule for a node off the surface; Add adds the defined
// elevation instead of setting it.
void ApplyDisjoint(const TNodeElev& Data, TNode& Node, bool Add) {
  // Add matters only for the defined elevation: with z 10 and a defined 2, setting gives 2 and
  // adding gives 12. Retain and NaN act the same either way.
  switch (Data.SurfaceDisjoint) {
    case neosdRetain:
      break;
    case neosdNAN:
      Node.CoOrd.z = std::numeric_limits<double>::quiet_NaN();
      break;
    case neosdValue:
      Node.CoOrd.z = Add ? Node.CoOrd.z + Data.ElevDisjointDefined : Data.ElevDisjointDefined;
      break;
  }
}

TNumberBox* ElevationBox(QWidget* Parent) {
  auto* box = new TNumberBox(Parent);
  box->SetDecimals(3);
  box->setMinimumWidth(110);
  return box;
}

}  // namespace

// A NaN Value marks a node that the surface does not cover and leaves it to the disjoint rule; a
// number replaces z.
void TNodeElev::SetElev(float Value, TNode& Node) const {
  if (std::isnan(Value))
    ApplyDisjoint(*this, Node, false);
  else
    Node.CoOrd.z = Value;
}

// With z 10 and Value 2.5 the node ends at 12.5. A z that is already NaN stays NaN, since adding
// to it cannot give a number.
void TNodeElev::SetDelta(float Value, TNode& Node) const {
  if (std::isnan(Value))
    ApplyDisjoint(*this, Node, true);
  else
    Node.CoOrd.z += Value;
}

TElevationOperation TNodeElev::ElevationOperation() const {
  // The returned function holds its own copy of the rules, so it stays valid after this record is
  // edited or gone. Elevations are narrowed to float on the way; a NaN survives that, which the
  // disjoint test relies on.
  const TNodeElev rules = *this;
  if (SurfaceOption == neosElev)
    return [rules](double Elevation, TNode3D* Node) { rules.SetElev(float(Elevation), *Node); };
  return [rules](double Elevation, TNode3D* Node) { rules.SetDelta(float(Elevation), *Node); };
}

// One record for the whole program, made on the first call and handed out by reference, so what
// one caller changes the next one sees.
TNodeElev& NodeElevData() {
  static TNodeElev data;
  return data;
}

// --- "Node Elevation"

TDlgNodeElevation::TDlgNodeElevation(QWidget* AOwner, TNodeElev* ANodeElev, TArraySurface* ASurfaces)
    : QDialog(AOwner), FNodeElev(ANodeElev), FSurfaces(ASurfaces) {
  setWindowTitle(QStringLiteral("Node Elevation"));
  auto* layout = new QVBoxLayout(this);

  grpElevationSource = new QGroupBox(QStringLiteral("Elevation Source"), this);
  auto* source = new QGridLayout(grpElevationSource);
  rbElevConst = new QRadioButton(QStringLiteral("Constant Elevation"), grpElevationSource);
  edtElevConst = ElevationBox(grpElevationSource);
  rbElevSurface = new QRadioButton(QStringLiteral("Surface Elevation"), grpElevationSource);
  cbxSurface = new QComboBox(grpElevationSource);
  cbxSurface->setMinimumWidth(160);
  rbElevDelta = new QRadioButton(QStringLiteral("Adjust Elevation"), grpElevationSource);
  edtElevDelta = ElevationBox(grpElevationSource);
  source->addWidget(rbElevConst, 0, 0);
  source->addWidget(edtElevConst, 0, 1);
  source->addWidget(rbElevSurface, 1, 0);
  source->addWidget(cbxSurface, 1, 1);

  auto* inner = new QHBoxLayout;
  // Qt treats radio buttons with the same parent as one exclusive set, so the two inner choices
  // need group boxes of their own to be made independently.
  grpSurfaceOperation = new QGroupBox(QStringLiteral("Surface Elevation Operation"), grpElevationSource);
  auto* operation = new QVBoxLayout(grpSurfaceOperation);
  rbSurfaceElev = new QRadioButton(QStringLiteral("Set to Surface Elevation"), grpSurfaceOperation);
  rbSurfaceDelta = new QRadioButton(QStringLiteral("Adjust Using Surface Elevation"), grpSurfaceOperation);
  operation->addWidget(rbSurfaceElev);
  operation->addWidget(rbSurfaceDelta);
  operation->addStretch(1);
  grpDisjoint = new QGroupBox(QStringLiteral("Nodes not overlying surface"), grpElevationSource);
  auto* disjoint = new QGridLayout(grpDisjoint);
  rbDisjointRetain = new QRadioButton(QStringLiteral("Retain existing elevation"), grpDisjoint);
  rbDisjointNaN = new QRadioButton(QStringLiteral("Set to NaN"), grpDisjoint);
  rbDisjointValue = new QRadioButton(QStringLiteral("Defined Elevation"), grpDisjoint);
  edtElevDisjointDefined = ElevationBox(grpDisjoint);
  disjoint->addWidget(rbDisjointRetain, 0, 0, 1, 2);
  disjoint->addWidget(rbDisjointNaN, 1, 0, 1, 2);
  disjoint->addWidget(rbDisjointValue, 2, 0);
  disjoint->addWidget(edtElevDisjointDefined, 2, 1);
  inner->addWidget(grpSurfaceOperation);
  inner->addWidget(grpDisjoint);
  source->addLayout(inner, 2, 0, 1, 2);
  source->addWidget(rbElevDelta, 3, 0);
  source->addWidget(edtElevDelta, 3, 1);
  layout->addWidget(grpElevationSource);

  // Each group of radio buttons is exclusive on its own (the source buttons
  // share a group box with the inner groups).
  auto* sourceGroup = new QButtonGroup(this);
  for (QRadioButton* button : {rbElevConst, rbElevSurface, rbElevDelta}) sourceGroup->addButton(button);

  AddOkCancelRow(this, layout, QStringLiteral("OK"), btnOk, btnCancel);

  // clicked fires for the user but not for setChecked(), so LoadData() can check buttons without
  // moving the focus, and has to call UpdateControls() itself.
  connect(rbElevConst, &QRadioButton::clicked, this, [this] { SourceClicked(edtElevConst); });
  connect(rbElevSurface, &QRadioButton::clicked, this, [this] { SourceClicked(cbxSurface); });
  connect(rbElevDelta, &QRadioButton::clicked, this, [this] { SourceClicked(edtElevDelta); });
  for (QRadioButton* button : {rbDisjointRetain, rbDisjointNaN, rbDisjointValue})
    connect(button, &QRadioButton::clicked, this, [this] { UpdateControls(); });
  LoadData();
}

bool TDlgNodeElevation::Execute(QWidget* AOwner, TNodeElev& NodeElev, TArraySurface* Surfaces) {
  TDlgNodeElevation dialog(AOwner ? AOwner : QApplication::activeWindow(), &NodeElev, Surfaces);
  return dialog.exec() == QDialog::Accepted;
}

void TDlgNodeElevation::LoadData() {
  const TNodeElev& data = *FNodeElev;
  (data.Option == neoDelta ? rbElevDelta : data.Option == neoValue ? rbElevConst : rbElevSurface)->setChecked(true);
  (data.SurfaceOption == neosElev ? rbSurfaceElev : rbSurfaceDelta)->setChecked(true);
  (data.SurfaceDisjoint == neosdRetain  ? rbDisjointRetain
   : data.SurfaceDisjoint == neosdNAN ? rbDisjointNaN
                                      : rbDisjointValue)
      ->setChecked(true);

  cbxSurface->clear();
  const int count = FSurfaces ? FSurfaces->SurfaceCount() : 0;
  // When the record asks for a surface and there is none, the surface button is disabled but stays
  // checked; accept() catches that case.
  if (count == 0) {
    rbElevSurface->setEnabled(false);
    cbxSurface->setEnabled(false);
  } else {
    rbElevSurface->setEnabled(true);
    cbxSurface->addItems(FSurfaces->GetStrings());
    // An index of -1 offers the active surface. A stored index beyond the list is cut back: 5 with
    // three surfaces becomes 2. The clamp on the next line also turns an active index of -1 into
    // 0. Both clamps need a count above zero, which this branch ensures, because std::clamp
    // requires a lower bound that is not above the upper one.
    const int index = data.SurfaceIndex == -1 ? FSurfaces->ActiveIndex() : std::clamp(data.SurfaceIndex, 0, count - 1);
    cbxSurface->setCurrentIndex(std::clamp(index, 0, count - 1));
  }
  edtElevDelta->SetValue(data.ElevDelta);
  edtElevConst->SetValue(data.ElevValue);
  edtElevDisjointDefined->SetValue(data.ElevDisjointDefined);
  UpdateControls();
}

void TDlgNodeElevation::UpdateControls() {
  const bool surface = rbElevSurface->isChecked();
  edtElevDelta->setEnabled(rbElevDelta->isChecked());
  edtElevConst->setEnabled(rbElevConst->isChecked());
  // The count is tested again because this call would otherwise enable the empty list that
  // LoadData() has just disabled.
  cbxSurface->setEnabled(surface && cbxSurface->count() > 0);
  for (QRadioButton* button : {rbSurfaceElev, rbSurfaceDelta, rbDisjointRetain, rbDisjointNaN, rbDisjointValue})
    button->setEnabled(surface);
  edtElevDisjointDefined->setEnabled(surface && rbDisjointValue->isChecked());
}

// The update comes first: the control of a newly chosen source is disabled until then, and a
// disabled widget does not take the focus. An empty surface list stays disabled and is skipped.
void TDlgNodeElevation::SourceClicked(QWidget* Control) {
  UpdateControls();
  if (Control->isEnabled()) Control->setFocus();
}

void TDlgNodeElevation::accept() {
  // A surface elevation needs a surface: without one the index would be -1
  // and the command would look for a surface that is not there.
  if (rbElevSurface->isChecked() && cbxSurface->currentIndex() < 0) {
    ShowError(QStringLiteral("There is no surface to take the elevations from: choose another elevation source."));
    (rbElevConst->isEnabled() ? rbElevConst : rbElevDelta)->setFocus();
    return;
  }
  // Only the box that the choice reads must hold a number: a blank box would
  // set every node to NaN.
  TNumberBox* needed = rbElevDelta->isChecked()   ? edtElevDelta
                       : rbElevConst->isChecked() ? edtElevConst
                       : rbDisjointValue->isChecked() ? edtElevDisjointDefined
                                                      : nullptr;
  // The order of the choice above matters: Defined Elevation can stay checked while another source
  // is chosen, and its box is then not tested.
  if (needed && !VerifyNumberBox(*needed)) return;

  TNodeElev& data = *FNodeElev;
  // An empty list leaves the stored index alone. Otherwise the index is kept even when the
  // elevations come from another source, ready for the next opening.
  if (cbxSurface->currentIndex() >= 0) data.SurfaceIndex = cbxSurface->currentIndex();
  // A box that the choice does not read may be blank and then keeps its former value: a blank box
  // over a stored 12.5 leaves 12.5.
  auto stored = [](const TNumberBox* Box, float Old) {
    const double value = Box->Value();
    return std::isnan(value) ? Old : float(value);
  };
  data.ElevDelta = stored(edtElevDelta, data.ElevDelta);
  data.ElevValue = stored(edtElevConst, data.ElevValue);
  data.ElevDisjointDefined = stored(edtElevDisjointDefined, data.ElevDisjointDefined);
  data.Option = rbElevDelta->isChecked() ? neoDelta : rbElevConst->isChecked() ? neoValue : neoSurface;
  data.SurfaceOption = rbSurfaceElev->isChecked() ? neosElev : neosDelta;
  data.SurfaceDisjoint = rbDisjointRetain->isChecked() ? neosdRetain
                         : rbDisjointNaN->isChecked()  ? neosdNAN
                                                       : neosdValue;
  QDialog::accept();
}

// --- The elevation range

namespace {

TNumberBox* RangeBox(QWidget* Parent) {
  auto* box = new TNumberBox(Parent);
  box->SetDecimals(3);
  box->SetDisplayFormat(QStringLiteral("#,##0.000"));
  box->setMinimumWidth(110);
  box->SetValue(0);
  return box;
}

}  // namespace

TDlgNodeSelectElev::TDlgNodeSelectElev(QWidget* AOwner) : QDialog(AOwner) {
  setWindowTitle(QStringLiteral("Node Elevation"));
  auto* layout = new QVBoxLayout(this);
  auto* group = new QGroupBox(this);
  auto* grid = new QGridLayout(group);
  rbElevationLess = new QRadioButton(QStringLiteral("Elevation less than"), group);
  edtElevationLess = RangeBox(group);
  rbElevationBetween = new QRadioButton(QStringLiteral("Elevation between"), group);
  edtElevationBetweenMin = RangeBox(group);
  lblAnd = new QLabel(QStringLiteral("and"), group);
  edtElevationBetweenMax = RangeBox(group);
  rbElevationGreater = new QRadioButton(QStringLiteral("Elevation greater than"), group);
  edtElevationGreater = RangeBox(group);
  grid->addWidget(rbElevationLess, 0, 0);
  grid->addWidget(edtElevationLess, 0, 1);
  grid->addWidget(rbElevationBetween, 1, 0);
  grid->addWidget(edtElevationBetweenMin, 1, 1);
  grid->addWidget(lblAnd, 1, 2);
  grid->addWidget(edtElevationBetweenMax, 1, 3);
  grid->addWidget(rbElevationGreater, 2, 0);
  grid->addWidget(edtElevationGreater, 2, 1);
  layout->addWidget(group);
  rbElevationBetween->setChecked(true);
  AddOkCancelRow(this, layout, QStringLiteral("OK"), btnOk, btnCancel);

  // Focus and buttons are tied both ways: clicking a button moves the focus to its box, and
  // entering a box checks its button. This does not loop, because setChecked() does not emit
  // clicked.
  for (TNumberBox* box : {edtElevationLess, edtElevationBetweenMin, edtElevationBetweenMax, edtElevationGreater})
    box->installEventFilter(this);
  connect(rbElevationLess, &QRadioButton::clicked, this, [this] { edtElevationLess->setFocus(); });
  connect(rbElevationBetween, &QRadioButton::clicked, this, [this] { edtElevationBetweenMin->setFocus(); });
  connect(rbElevationGreater, &QRadioButton::clicked, this, [this] { edtElevationGreater->setFocus(); });
}

// The limits must be read together with the range: accept() fills only MinElevation for nserLess,
// so "less than 50" arrives as a minimum of 50, only MaxElevation for nserGreater, and both for
// nserBetween.
std::optional<TDlgNodeSelectElev::TResult> TDlgNodeSelectElev::Execute(QWidget* AOwner) {
  TDlgNodeSelectElev dialog(AOwner ? AOwner : QApplication::activeWindow());
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  return TResult{dialog.Range(), dialog.MinElevation, dialog.MaxElevation};
}

bool TDlgNodeSelectElev::eventFilter(QObject* Watched, QEvent* Event) {
  // Entering a box selects its radio button.
  if (Event->type() == QEvent::FocusIn) {
    if (Watched == edtElevationLess)
      rbElevationLess->setChecked(true);
    else if (Watched == edtElevationBetweenMin || Watched == edtElevationBetweenMax)
      rbElevationBetween->setChecked(true);
    else if (Watched == edtElevationGreater)
      rbElevationGreater->setChecked(true);
  }
  // The focus event is only watched here; it goes on to the base filter so that the box can still
  // handle it.
  return QDialog::eventFilter(Watched, Event);
}

void TDlgNodeSelectElev::showEvent(QShowEvent* Event) {
  QDialog::showEvent(Event);
  // If another range's box got the focus on opening, the filter would check that box's button and
  // undo the "between" chosen in the constructor.
  if (edtElevationBetweenMin->isEnabled()) edtElevationBetweenMin->setFocus();
}

// Between is the answer whenever neither of the other buttons is checked, so there is a range for
// any state of the buttons.
TNodeSelectElevRange TDlgNodeSelectElev::Range() const {
  if (rbElevationLess->isChecked()) return nserLess;
  if (rbElevationGreater->isChecked()) return nserGreater;
  return nserBetween;
}

void TDlgNodeSelectElev::accept() {
  // A range given backwards is passed on as typed.
  switch (Range()) {
    case nserLess:
      if (!VerifyNumberBox(*edtElevationLess)) return;
      MinElevation = edtElevationLess->Value();
      break;
    case nserBetween:
      // Both limits must pass before either is stored. The test stops at the first box that fails,
      // so the second is then not looked at.
      if (!VerifyNumberBox(*edtElevationBetweenMin) || !VerifyNumberBox(*edtElevationBetweenMax)) return;
      MinElevation = edtElevationBetweenMin->Value();
      MaxElevation = edtElevationBetweenMax->Value();
      break;
    case nserGreater:
      if (!VerifyNumberBox(*edtElevationGreater)) return;
      MaxElevation = edtElevationGreater->Value();
      break;
  }
  QDialog::accept();
}

// --- "Coordinate"

TDlgCoOrd::TDlgCoOrd(QWidget* AOwner, const TCoOrd& ACoOrd, const QString& ACaption, const QString& XLabel,
                     const QString& YLabel, const QString& ZLabel)
    : QDialog(AOwner), CoOrd(ACoOrd) {
  setWindowTitle(QStringLiteral("Coordinate"));
  auto* layout = new QVBoxLayout(this);
  auto* grid = new QGridLayout;
  XCoOrdLabel = new QLabel(QStringLiteral("X Co-Cordinate"), this);
  YCoOrdLabel = new QLabel(QStringLiteral("Y Co-Cordinate"), this);
  ZCoOrdLabel = new QLabel(QStringLiteral("Z Co-Cordinate"), this);
  int row = 0;
  // Each pair holds a label and the address of the member that will point to its box, so the loop
  // can create the box and set the member in one step. The SetValue() calls below depend on that.
  for (auto [label, edit] : {std::pair{XCoOrdLabel, &XCoOrdEdit}, std::pair{YCoOrdLabel, &YCoOrdEdit},
                             std::pair{ZCoOrdLabel, &ZCoOrdEdit}}) {
    *edit = new TNumberBox(this);
    (*edit)->SetDecimals(2);
    (*edit)->setMinimumWidth(140);
    label->setBuddy(*edit);
    grid->addWidget(label, row, 0);
    grid->addWidget(*edit, row, 1);
    ++row;
  }
  layout->addLayout(grid);
  AddOkCancelRow(this, layout, QStringLiteral("OK"), btnOk, btnCancel);
  setWindowTitle(ACaption);
  XCoOrdLabel->setText(XLabel);
  YCoOrdLabel->setText(YLabel);
  ZCoOrdLabel->setText(ZLabel);
  XCoOrdEdit->SetValue(CoOrd.x);
  YCoOrdEdit->SetValue(CoOrd.y);
  ZCoOrdEdit->SetValue(CoOrd.z);
}

// The coordinate comes in as const and goes out as a new value, so the caller's own changes only
// if it takes the result.
std::optional<TCoOrd> TDlgCoOrd::Execute(QWidget* AOwner, const TCoOrd& CoOrd, const QString& Caption,
                                         const QString& XLabel, const QString& YLabel, const QString& ZLabel) {
  TDlgCoOrd dialog(AOwner ? AOwner : QApplication::activeWindow(), CoOrd, Caption, XLabel, YLabel, ZLabel);
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  return dialog.CoOrd;
}

void TDlgCoOrd::accept() {
  // The first box that fails ends the OK. CoOrd is assigned as a whole once all three have passed,
  // so it does not mix old and new numbers.
  for (TNumberBox* box : {XCoOrdEdit, YCoOrdEdit, ZCoOrdEdit})
    if (!VerifyNumberBox(*box)) return;
  CoOrd = TCoOrd(XCoOrdEdit->Value(), YCoOrdEdit->Value(), ZCoOrdEdit->Value());
  QDialog::accept();
}
