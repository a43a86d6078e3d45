/*
 * Builds the page that edits one beach profile and moves values between its controls and the
 * profile the host supplies. A fill goes from profile to controls with undo suspended. An edit
 * goes the other way: a checked button or finished number box is compared with the stored value,
 * recorded as an undo item if undo is enabled, stored, and then reported to the host. Methods that
 * need the profile fetch it from the host again instead of keeping a pointer, so a change of
 * active profile between calls does no harm. Handlers return early when the control already agrees
 * with the profile, which keeps a fill from turning into an edit.
 */
#include "app/ui/PageBeachProfile.h"

#include <algorithm>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <cmath>
#include <limits>

#include "app/ui/DepositionPageHost.h"
#include "core/IList.h"
#include "core/ui/NumberBox.h"
#include "deposition/inputs/ProfileLinear.h"
#include "deposition/inputs/ui/UndoProfile.h"

namespace PageBeachProfileLayout {
// The Qt parent owns the box, so the page keeps plain pointers and deletes nothing itself.
TNumberBox* NumberBox(QWidget* Parent, const QString& Format) {
  auto* box = new TNumberBox(Parent);
  box->SetDisplayFormat(Format);
  return box;
}
}  // namespace PageBeachProfileLayout

// Builds the widgets first, then their layouts, and connects signals last. The default buttons are
// therefore checked before any handler is listening, and no profile needs to exist while the page
// is constructed.
TPageBeachProfile::TPageBeachProfile(IDepositionPageHost& AHost, QWidget* AParent) : QWidget(AParent), FHost(AHost) {
  using PageBeachProfileLayout::NumberBox;
  setWindowTitle(QStringLiteral("Beach Profile Data"));
  lblProfileType = new QLabel(QStringLiteral("Profile Type: N/A"), this);
  // Radio buttons exclude each other among siblings of one parent. Giving the four model buttons
  // this box as parent keeps them independent of the interpolation buttons, which have their own.
  auto* gbModel = new QGroupBox(QStringLiteral("Profile"), this);
  rbLinearProfile = new QRadioButton(QStringLiteral("&Linear"), gbModel);
  rbDefinedProfile = new QRadioButton(QStringLiteral("&Defined"), gbModel);
  rbMasterProfile = new QRadioButton(QStringLiteral("Master (C&onstant Slope)"), gbModel);
  rbVariableMasterProfile = new QRadioButton(QStringLiteral("Master (&Variable Slope)"), gbModel);
  rbLinearProfile->setChecked(true);
  auto* modelLayout = new QVBoxLayout(gbModel);
  for (QRadioButton* rb : {rbLinearProfile, rbDefinedProfile, rbMasterProfile, rbVariableMasterProfile})
    modelLayout->addWidget(rb);

  // The stack has three sheets for four models: linear and constant-slope master both need just
  // the slope boxes and share tsMasterConstant.
  pcProfileData = new QStackedWidget(this);
  tsDefined = new QWidget(pcProfileData);
  tsMasterConstant = new QWidget(pcProfileData);
  tsMasterVariable = new QWidget(pcProfileData);
  edtSlope = NumberBox(tsMasterConstant, QStringLiteral(",0.00000;-,0.00000"));
  // Second view of the same slope, as horizontal distance per unit of height. Nothing separate is
  // stored for it: a slope of 0.05 reads here as 20.
  edtInvSlope = NumberBox(tsMasterConstant, QStringLiteral(",0.000;(,0.000)"));
  auto* slopeLayout = new QGridLayout(tsMasterConstant);
  slopeLayout->addWidget(new QLabel(QStringLiteral("Slope"), tsMasterConstant), 0, 0);
  slopeLayout->addWidget(edtSlope, 0, 1);
  slopeLayout->addWidget(new QLabel(QStringLiteral("H"), tsMasterConstant), 0, 2);
  slopeLayout->addWidget(new QLabel(QStringLiteral("1 V in"), tsMasterConstant), 1, 0);
  slopeLayout->addWidget(edtInvSlope, 1, 1);
  // The empty third row takes the spare height, so the two slope rows stay together at the top.
  slopeLayout->setRowStretch(2, 1);
  edtParamA = NumberBox(tsMasterVariable, QStringLiteral(",0.000;-,0.000"));
  edtParamB = NumberBox(tsMasterVariable, QStringLiteral(",0.000E-00;-,0.000E-00"));
  edtConvergence = NumberBox(tsMasterVariable, QStringLiteral(",0;(,0)"));
  edtMaxIterations = NumberBox(tsMasterVariable, QStringLiteral(",0;(,0)"));
  auto* variableLayout = new QFormLayout(tsMasterVariable);
  variableLayout->setRowWrapPolicy(QFormLayout::WrapLongRows);
  variableLayout->addRow(QStringLiteral("a"), edtParamA);
  variableLayout->addRow(QStringLiteral("b"), edtParamB);
  variableLayout->addRow(QStringLiteral("Convergence (%)"), edtConvergence);
  variableLayout->addRow(QStringLiteral("Max Iterations"), edtMaxIterations);
  pcProfileData->addWidget(tsDefined);
  pcProfileData->addWidget(tsMasterConstant);
  pcProfileData->addWidget(tsMasterVariable);

  grpInterpolation = new QGroupBox(QStringLiteral("Master Profile Interpolation"), this);
  rbDataGrid = new QRadioButton(QStringLiteral("Data Grid"), grpInterpolation);
  rbFunctionConstant = new QRadioButton(QStringLiteral("Function (Constant)"), grpInterpolation);
  rbFunctionVariable = new QRadioButton(QStringLiteral("Function (Variable)"), grpInterpolation);
  rbDataGrid->setChecked(true);
  pcProfileDataInterpolate = new QStackedWidget(grpInterpolation);
  auto* tsInterpolateDataGrid = new QWidget(pcProfileDataInterpolate);
  auto* tsInterpolateConstant = new QWidget(pcProfileDataInterpolate);
  auto* tsInterpolateVariable = new QWidget(pcProfileDataInterpolate);
  edtShapeFactor = NumberBox(tsInterpolateConstant, QStringLiteral(",0.00;-,0.00"));
  auto* constantLayout = new QFormLayout(tsInterpolateConstant);
  constantLayout->addRow(QStringLiteral("Shape Factor"), edtShapeFactor);
  edtCParam = NumberBox(tsInterpolateVariable, QStringLiteral(",0.000;-,0.000"));
  edtDParam = NumberBox(tsInterpolateVariable, QStringLiteral("0.000E-00;-0.000E-00"));
  auto* cdLayout = new QFormLayout(tsInterpolateVariable);
  cdLayout->addRow(QStringLiteral("c"), edtCParam);
  cdLayout->addRow(QStringLiteral("d"), edtDParam);
  // These sheets are selected by the integer value of TProfileInterpolateType, unlike the model
  // sheets, which are selected by pointer. The order of adding must therefore follow the enum's
  // values; reordering either one alone would show the wrong boxes.
  pcProfileDataInterpolate->addWidget(tsInterpolateDataGrid);
  pcProfileDataInterpolate->addWidget(tsInterpolateConstant);
  pcProfileDataInterpolate->addWidget(tsInterpolateVariable);
  auto* interpolationLayout = new QVBoxLayout(grpInterpolation);
  for (QRadioButton* rb : {rbDataGrid, rbFunctionConstant, rbFunctionVariable}) interpolationLayout->addWidget(rb);
  interpolationLayout->addWidget(pcProfileDataInterpolate);

  // One column: the data panel is narrow.
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(lblProfileType);
  layout->addWidget(gbModel);
  layout->addWidget(pcProfileData);
  layout->addWidget(grpInterpolation);
  layout->addStretch();

  // Pairs each button with the model it stands for. ProfileModelButton holds the same mapping in
  // the other direction, so a new model needs an entry in both.
  const std::pair<QRadioButton*, TProfileModel> models[] = {{rbLinearProfile, pmLinear},
                                                            {rbDefinedProfile, pmDefined},
                                                            {rbMasterProfile, pmMaster},
                                                            {rbVariableMasterProfile, pmMasterVariable}};
  for (const auto& [button, model] : models)
    connect(button, &QRadioButton::toggled, this, [this, model = model](bool Checked) {
      // A change of choice makes toggled fire twice, once for the button going off and once for
      // the one going on. Acting on the checked one alone gives one edit per change.
      if (Checked) ProfileModelClick(model);
    });
  const std::pair<QRadioButton*, TProfileInterpolateType> kinds[] = {
      {rbDataGrid, piDataGrid}, {rbFunctionConstant, piConstant}, {rbFunctionVariable, piVariable}};
  for (const auto& [button, kind] : kinds)
    connect(button, &QRadioButton::toggled, this, [this, kind = kind](bool Checked) {
      if (Checked) InterpolationClick(kind);
    });
  // editingFinished comes with Enter and with loss of focus, so it also arrives when nothing was
  // altered; the commits filter that out by comparing values. The two slope boxes go through
  // handlers of their own because each must also refresh the other.
  connect(edtSlope, &QLineEdit::editingFinished, this, [this] { edtSlopeChange(); });
  connect(edtInvSlope, &QLineEdit::editingFinished, this, [this] { edtInvSlopeChange(); });
  connect(edtConvergence, &QLineEdit::editingFinished, this, [this] { CommitConvergence(); });
  connect(edtMaxIterations, &QLineEdit::editingFinished, this, [this] { CommitMaxIterations(); });
  connect(edtParamA, &QLineEdit::editingFinished, this, [this] { CommitParamA(); });
  connect(edtParamB, &QLineEdit::editingFinished, this, [this] { CommitParamB(); });
  connect(edtCParam, &QLineEdit::editingFinished, this, [this] { CommitParamC(); });
  connect(edtDParam, &QLineEdit::editingFinished, this, [this] { CommitParamD(); });
  connect(edtShapeFactor, &QLineEdit::editingFinished, this, [this] { CommitShapeFactor(); });
}

// Yields null both when the host has no list and when the active list is of another type, so
// callers have one test for "nothing to edit here".
TProfileLinear* TPageBeachProfile::ActiveProfile() const {
  return dynamic_cast<TProfileLinear*>(FHost.PageDataList());
}

// A null profile has no grid. A constant-slope master with piDataGrid gives true, the same master
// with piConstant gives false, and a linear profile gives false whatever interpolation it still
// has stored.
bool TPageBeachProfile::DefineBeachProfile(const TProfileLinear* Profile) {
  if (!Profile) return false;
  if (Profile->ProfileModel == pmDefined) return true;
  return Profile->IsMasterProfile() && Profile->MasterInterpolate.InterpolateType == piDataGrid;
}

// --- Fill

void TPageBeachProfile::FillBeachProfilePage() {
  const TUndoSuspend suspend(FHost.PageUndoRedo());
  // Has to come first: ShowInterpolation decides whether its group is enabled from the model
  // buttons, which are set in this call.
  GetProfileTypeData();
  ShowInterpolation();
}

void TPageBeachProfile::GetProfileTypeData() {
  // Suspended here as well as in FillBeachProfilePage, so the method can also be called by itself
  // without recording anything.
  const TUndoSuspend suspend(FHost.PageUndoRedo());
  TProfileLinear* profile = ActiveProfile();
  if (!profile) {
    // Without a profile only the label is updated; the other controls keep what they last showed.
    lblProfileType->setText(QStringLiteral("Profile Type:") + QLatin1Char(' ') + QStringLiteral("N/A"));
    return;
  }
  lblProfileType->setText(QStringLiteral("Profile Type:") + QLatin1Char(' ') + profile->ProfileDescription());
  // The model button and sheet are set from the stored model, then the interpolation group, then
  // the numbers. All of them read the profile and none changes it.
  ShowProfileType(profile->ProfileModel);
  EnableInterpolation(profile->IsMasterProfile());
  ShowProfileConstants(*profile);
}

void TPageBeachProfile::ShowProfileType(TProfileModel Model) {
  // Checking a button that was off fires its toggled handler. ProfileModelClick then finds the
  // model already stored in the active profile and returns, so showing the model is not taken for
  // an edit.
  if (QRadioButton* button = ProfileModelButton(Model)) button->setChecked(true);
  switch (Model) {
    case pmDefined:
      pcProfileData->setCurrentWidget(tsDefined);
      break;
    case pmMaster:
    case pmLinear:
      pcProfileData->setCurrentWidget(tsMasterConstant);
      break;
    case pmMasterVariable:
      pcProfileData->setCurrentWidget(tsMasterVariable);
      break;
  }
}

// Fills the boxes of all the model sheets, not just the visible one, so switching the model later
// shows current numbers without another fill.
void TPageBeachProfile::ShowProfileConstants(const TProfileLinear& Profile) {
  edtSlope->SetValue(Profile.Slope);
  edtInvSlope->SetValue(InverseSlope(Profile.Slope));
  edtParamA->SetValue(Profile.VariableSlopeData.A);
  edtParamB->SetValue(Profile.VariableSlopeData.B);
  edtConvergence->SetValue(Profile.VariableSlopeData.Error);
  edtMaxIterations->SetValue(Profile.VariableSlopeData.MaxIterations);
}

void TPageBeachProfile::ShowInterpolation() {
  const TUndoSuspend suspend(FHost.PageUndoRedo());
  TProfileLinear* profile = ActiveProfile();
  if (!profile) return;
  const TMasterProfileInterpolate& interpolate = profile->MasterInterpolate;
  // The button is chosen from the stored type, so the handler this may fire sees no difference and
  // stops there.
  if (QRadioButton* button = InterpolationButton()) button->setChecked(true);
  pcProfileDataInterpolate->setCurrentIndex(static_cast<int>(interpolate.InterpolateType));
  edtCParam->SetValue(interpolate.C);
  edtDParam->SetValue(interpolate.D);
  edtShapeFactor->SetValue(interpolate.Fn);
  // Reads the buttons and not the profile's model, hence the need to set them beforehand. With
  // Linear or Defined checked the group is disabled.
  grpInterpolation->setEnabled(rbMasterProfile->isChecked() || rbVariableMasterProfile->isChecked());
}

// Hides the group as well as disabling it, so a profile that is no master leaves no greyed-out
// block in the narrow panel. Stored interpolation values are untouched and reappear when a master
// model is chosen again.
void TPageBeachProfile::EnableInterpolation(bool Enabled) {
  grpInterpolation->setVisible(Enabled);
  grpInterpolation->setEnabled(Enabled);
  for (QWidget* w : {static_cast<QWidget*>(rbDataGrid), static_cast<QWidget*>(rbFunctionConstant),
                     static_cast<QWidget*>(rbFunctionVariable), static_cast<QWidget*>(edtCParam),
                     static_cast<QWidget*>(edtDParam), static_cast<QWidget*>(edtShapeFactor)})
    w->setEnabled(Enabled);
}

QRadioButton* TPageBeachProfile::ProfileModelButton(TProfileModel Model) const {
  switch (Model) {
    case pmMaster:
      return rbMasterProfile;
    case pmDefined:
      return rbDefinedProfile;
    case pmLinear:
      return rbLinearProfile;
    case pmMasterVariable:
      return rbVariableMasterProfile;
  }
  // Reached only with a value outside the four models; ShowProfileType tests for this null before
  // using the button.
  return nullptr;
}

// Answers for the type stored at the moment of the call. InterpolationClick depends on that:
// called before the commit, it gives the button being left.
QRadioButton* TPageBeachProfile::InterpolationButton() const {
  const TProfileLinear* profile = ActiveProfile();
  if (!profile) return nullptr;
  switch (profile->MasterInterpolate.InterpolateType) {
    case piDataGrid:
      return rbDataGrid;
    case piConstant:
      return rbFunctionConstant;
    case piVariable:
      return rbFunctionVariable;
  }
  return nullptr;
}

// --- Radio buttons

void TPageBeachProfile::ShowModelSheets(TProfileModel Model) {
  // May be null. The linear and defined cases do not use it, and DefineBeachProfile accepts null
  // in the master case.
  TProfileLinear* profile = ActiveProfile();
  switch (Model) {
    case pmLinear:
      pcProfileData->setCurrentWidget(tsMasterConstant);
      EnableInterpolation(false);
      FHost.ShowDataGridPage(false);
      break;
    case pmDefined:
      pcProfileData->setCurrentWidget(tsDefined);
      EnableInterpolation(false);
      FHost.ShowDataGridPage(true);
      break;
    case pmMaster:
    case pmMasterVariable:
      pcProfileData->setCurrentWidget(Model == pmMaster ? tsMasterConstant : tsMasterVariable);
      EnableInterpolation(true);
      // A master needs the grid only when interpolated from it, so the answer comes from the
      // profile. Since DefineBeachProfile reads the stored model, the new one must be committed
      // before this runs.
      FHost.ShowDataGridPage(DefineBeachProfile(profile));
      break;
  }
}

// Runs for a user's click and for a button checked by code. The order is undo item, commit,
// sheets, notice to the host; the item needs the old model and the sheets need the new one.
void TPageBeachProfile::ProfileModelClick(TProfileModel Model) {
  TProfileLinear* profile = ActiveProfile();
  // Stops a fill, and any repeated check of the current model, from recording or marking anything.
  if (!profile || profile->ProfileModel == Model) return;
  TUndoRedo& undoRedo = FHost.PageUndoRedo();
  // Tested so that nothing is even built while undo is suspended, as when an undo item itself
  // checks the button.
  if (undoRedo.Enabled())
    undoRedo.Add(
        std::make_shared<TUndoProfileRadioButton>(ProfileModelButton(profile->ProfileModel), ProfileModelButton(Model), profile));
  CommitProfileModel(Model);
  ShowModelSheets(Model);
  FHost.ProfileChanged();
}

bool TPageBeachProfile::CommitProfileModel(TProfileModel Value) {
  TProfileLinear* profile = ActiveProfile();
  if (!profile) return false;
  const bool changed = profile->ProfileModel != Value;
  if (changed) {
    profile->ProfileModel = Value;
    profile->SetDataChanged(true);
    FHost.SetPageDataChanged();
  }
  // Passed on even when the model was already stored, while the change marks above are set only
  // for a real change. The wizard thus gets the profile's data after every call that finds a
  // profile.
  FHost.PassBeachProfileDataToWizard();
  return changed;
}

void TPageBeachProfile::InterpolationClick(TProfileInterpolateType Value) {
  TProfileLinear* profile = ActiveProfile();
  if (!profile || profile->MasterInterpolate.InterpolateType == Value) return;
  TUndoRedo& undoRedo = FHost.PageUndoRedo();
  // Must agree with the button and kind pairs in the constructor: anything other than data grid or
  // constant is taken as variable.
  QRadioButton* clicked = Value == piDataGrid ? rbDataGrid : Value == piConstant ? rbFunctionConstant : rbFunctionVariable;
  if (undoRedo.Enabled())
    undoRedo.Add(std::make_shared<TUndoProfileRadioButton>(InterpolationButton(), clicked, profile));
  CommitInterpolateType(Value);
  pcProfileDataInterpolate->setCurrentIndex(static_cast<int>(Value));
  // Follows the commit because the answer depends on the new type. Going from data grid to a
  // function on a master profile turns the grid page off; going back turns it on.
  FHost.ShowDataGridPage(DefineBeachProfile(profile));
  FHost.ProfileChanged();
}

bool TPageBeachProfile::CommitInterpolateType(TProfileInterpolateType Value) {
  TProfileLinear* profile = ActiveProfile();
  if (!profile || profile->MasterInterpolate.InterpolateType == Value) return false;
  profile->MasterInterpolate.InterpolateType = Value;
  // The interpolation changes how the profile falls: the profile counts as
  // changed, not only the project.
  profile->SetDataChanged(true);
  FHost.SetPageDataChanged();
  return true;
}

// --- Number boxes

bool TPageBeachProfile::CommitValue(double Stored, double Value,
                                    const std::function<IUndoPtr(TProfileLinear*)>& MakeUndo,
                                    const std::function<void(TProfileLinear&, double)>& Store) {
  TProfileLinear* profile = ActiveProfile();
  // NaN is treated as no usable number and leaves the profile as it was. Values that
  // PageValuesEqual accepts as equal are not stored again, so merely leaving a box adds no undo
  // item.
  if (!profile || std::isnan(Value) || PageValuesEqual(Stored, Value)) return false;
  TUndoRedo& undoRedo = FHost.PageUndoRedo();
  // MakeUndo runs before Store, while the profile still holds the old value. Swapping the two
  // would leave the item nothing old to read from it.
  if (undoRedo.Enabled()) undoRedo.Add(MakeUndo(profile));
  Store(*profile, Value);
  profile->SetDataChanged(true);
  FHost.SetPageDataChanged();
  // Sent after the value and both change marks are in place, so whatever the host refreshes sees
  // the finished edit.
  FHost.ProfileChanged();
  return true;
}

bool TPageBeachProfile::CommitSlope() { return CommitSlope(edtSlope->Value()); }

bool TPageBeachProfile::CommitSlope(double Value) {
  TProfileLinear* profile = ActiveProfile();
  if (!profile) return false;
  // The stored slope carries no sign: -0.05 and 0.05 both commit 0.05, and entering one over the
  // other changes nothing. NaN passes through fabs and is rejected in CommitValue.
  const double value = std::fabs(Value);
  return CommitValue(
      profile->Slope, value, [this](TProfileLinear* p) { return std::make_shared<TUndoProfileSlope>(edtSlope, edtInvSlope, p); },
      [](TProfileLinear& p, double v) { p.Slope = v; });
}

bool TPageBeachProfile::CommitConvergence() {
  TProfileLinear* profile = ActiveProfile();
  // Tested here although CommitValue tests again, because the stored value is read from the
  // profile to build the call. The other parameter commits do the same.
  if (!profile) return false;
  return CommitValue(
      profile->VariableSlopeData.Error, edtConvergence->Value(),
      [this](TProfileLinear* p) { return std::make_shared<TUndoProfileConvergeError>(edtConvergence, p); },
      [](TProfileLinear& p, double v) { p.VariableSlopeData.Error = v; });
}

// Unlike the other commits this one adjusts the entry to a whole number of at least 1 and writes
// the adjusted number back to the box.
bool TPageBeachProfile::CommitMaxIterations() {
  TProfileLinear* profile = ActiveProfile();
  const double typed = edtMaxIterations->Value();
  if (!profile || std::isnan(typed)) return false;
  // Whole iterations, at least one.
  const double value = std::max(1.0, std::fabs(std::trunc(std::clamp(typed, -2.0e9, 2.0e9))));
  const bool changed = CommitValue(
      profile->VariableSlopeData.MaxIterations, value,
      [this](TProfileLinear* p) { return std::make_shared<TUndoProfileMaxIterations>(edtMaxIterations, p); },
      [](TProfileLinear& p, double v) { p.VariableSlopeData.MaxIterations = static_cast<int32_t>(v); });
  // Done even when nothing was stored: with 12 stored and 12.9 typed the commit finds no change,
  // yet the box must return to 12.
  if (value != typed) edtMaxIterations->SetValue(value);
  return changed;
}

bool TPageBeachProfile::CommitParamA() {
  TProfileLinear* profile = ActiveProfile();
  if (!profile) return false;
  return CommitValue(
      profile->VariableSlopeData.A, edtParamA->Value(),
      [this](TProfileLinear* p) { return std::make_shared<TUndoProfileParamA>(edtParamA, p); },
      [](TProfileLinear& p, double v) { p.VariableSlopeData.A = v; });
}

bool TPageBeachProfile::CommitParamB() {
  TProfileLinear* profile = ActiveProfile();
  if (!profile) return false;
  return CommitValue(
      profile->VariableSlopeData.B, edtParamB->Value(),
      [this](TProfileLinear* p) { return std::make_shared<TUndoProfileParamB>(edtParamB, p); },
      [](TProfileLinear& p, double v) { p.VariableSlopeData.B = v; });
}

// C, D and Fn are stored whatever interpolation type is selected, so each function keeps its
// parameters while another one is in use.
bool TPageBeachProfile::CommitParamC() {
  TProfileLinear* profile = ActiveProfile();
  if (!profile) return false;
  return CommitValue(
      profile->MasterInterpolate.C, edtCParam->Value(),
      [this](TProfileLinear* p) { return std::make_shared<TUndoProfileParamC>(edtCParam, p); },
      [](TProfileLinear& p, double v) { p.MasterInterpolate.C = v; });
}

bool TPageBeachProfile::CommitParamD() {
  TProfileLinear* profile = ActiveProfile();
  if (!profile) return false;
  return CommitValue(
      profile->MasterInterpolate.D, edtDParam->Value(),
      [this](TProfileLinear* p) { return std::make_shared<TUndoProfileParamD>(edtDParam, p); },
      [](TProfileLinear& p, double v) { p.MasterInterpolate.D = v; });
}

bool TPageBeachProfile::CommitShapeFactor() {
  TProfileLinear* profile = ActiveProfile();
  if (!profile) return false;
  return CommitValue(
      profile->MasterInterpolate.Fn, edtShapeFactor->Value(),
      [this](TProfileLinear* p) { return std::make_shared<TUndoProfileShapeFactor>(edtShapeFactor, p); },
      [](TProfileLinear& p, double v) { p.MasterInterpolate.Fn = v; });
}

void TPageBeachProfile::edtSlopeChange() {
  const double typed = edtSlope->Value();
  // The reciprocal is refreshed only after a real change. Leaving the slope box untouched
  // therefore does not rewrite the other box.
  if (std::isnan(typed) || !CommitSlope()) return;
  edtInvSlope->SetValue(InverseSlope(typed));
}

// Converts the entry to a slope and commits that, so the undo item and the stored value are the
// same kind as for an entry in the slope box.
void TPageBeachProfile::edtInvSlopeChange() {
  const double inverse = edtInvSlope->Value();
  if (std::isnan(inverse) || !ActiveProfile()) return;
  // An entry of 20 gives 0.05, with the sign dropped. Zero horizontal distance means a vertical
  // face, so magnitudes up to 1e-12 give an infinite slope instead of a division by zero.
  const double slope =
      std::fabs(inverse) <= 1e-12 ? std::numeric_limits<double>::infinity() : 1.0 / std::fabs(inverse);
  // Compares with the slope box, so leaving this box after no real change ends here.
  if (PageValuesEqual(slope, edtSlope->Value())) return;
  edtSlope->SetValue(slope);
  CommitSlope(slope);
}
