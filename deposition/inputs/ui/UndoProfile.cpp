/*
 * Captures one setting of a beach profile before it changes and puts it back on undo. Constructors
 * read the profile as it stands, so an inverse must be made before Restore overwrites the value.
 * Number-box items write the profile's members directly and then mark it changed through a shared
 * hook, while the radio items work through their buttons.
 */
#include "deposition/inputs/ui/UndoProfile.h"

#include <QRadioButton>
#include <cmath>
#include <limits>
#include <memory>

#include "core/ui/NumberBox.h"
#include "deposition/inputs/ProfileLinear.h"

// A slope of 0.02 gives 50 and -0.01 gives -100. Near zero the sign is dropped, so -1e-13 also
// gives plus infinity.
double InverseSlope(double Slope) {
  return std::fabs(Slope) <= 1e-12 ? std::numeric_limits<double>::infinity() : 1.0 / Slope;
}

bool TUndoProfileEdit::Dependent(const TObject* Item) { return Item && Item == Profile; }

bool TUndoProfileEdit::DependentObjects(TIdentitySet& Objects) {
  Objects.insert(Profile);
  return true;
}

// The Restore methods of the number-box items only assign members, so this shared hook is where
// the profile is told that its data changed. A new item derived from TUndoProfileEdit gets this
// without any code of its own.
void TUndoProfileEdit::Restored() const { Profile->SetDataChanged(true); }

TUndoProfileConvergeError::TUndoProfileConvergeError(QWidget* AEdit, TProfileLinear* AProfile)
    : TUndoValueEditOf(AEdit, AProfile, AProfile->VariableSlopeData.Error) {}
void TUndoProfileConvergeError::Restore() const { Profile->VariableSlopeData.Error = Value; }

TUndoProfileMaxIterations::TUndoProfileMaxIterations(QWidget* AEdit, TProfileLinear* AProfile)
    : TUndoValueEditOf(AEdit, AProfile, AProfile->VariableSlopeData.MaxIterations) {}
void TUndoProfileMaxIterations::Restore() const {
  // The value travels as a double, which holds every 32-bit integer exactly, so the cast gives
  // back the captured count.
  Profile->VariableSlopeData.MaxIterations = static_cast<int32_t>(Value);
}

TUndoProfileParamA::TUndoProfileParamA(QWidget* AEdit, TProfileLinear* AProfile)
    : TUndoValueEditOf(AEdit, AProfile, AProfile->VariableSlopeData.A) {}
void TUndoProfileParamA::Restore() const { Profile->VariableSlopeData.A = Value; }

TUndoProfileParamB::TUndoProfileParamB(QWidget* AEdit, TProfileLinear* AProfile)
    : TUndoValueEditOf(AEdit, AProfile, AProfile->VariableSlopeData.B) {}
void TUndoProfileParamB::Restore() const { Profile->VariableSlopeData.B = Value; }

TUndoProfileParamC::TUndoProfileParamC(QWidget* AEdit, TProfileLinear* AProfile)
    : TUndoValueEditOf(AEdit, AProfile, AProfile->MasterInterpolate.C) {}
void TUndoProfileParamC::Restore() const { Profile->MasterInterpolate.C = Value; }

TUndoProfileParamD::TUndoProfileParamD(QWidget* AEdit, TProfileLinear* AProfile)
    : TUndoValueEditOf(AEdit, AProfile, AProfile->MasterInterpolate.D) {}
void TUndoProfileParamD::Restore() const { Profile->MasterInterpolate.D = Value; }

TUndoProfileShapeFactor::TUndoProfileShapeFactor(QWidget* AEdit, TProfileLinear* AProfile)
    : TUndoValueEditOf(AEdit, AProfile, AProfile->MasterInterpolate.Fn) {}
void TUndoProfileShapeFactor::Restore() const { Profile->MasterInterpolate.Fn = Value; }

// The second box needs an extra constructor argument, so this item derives from TUndoProfileEdit
// directly and supplies its own CreateRedo.
TUndoProfileSlope::TUndoProfileSlope(QWidget* AEdit, QWidget* AInvSlopeEdit, TProfileLinear* AProfile)
    : TUndoProfileEdit(AEdit, AProfile, AProfile->Slope), InvSlopeEdit(AInvSlopeEdit) {}
// The new item reads Profile->Slope in its constructor. If this item holds 0.02 and the profile
// 0.05, the redo captures 0.05, provided Restore has not run yet.
IUndoPtr TUndoProfileSlope::CreateRedo() const {
  return std::make_shared<TUndoProfileSlope>(Edit, InvSlopeEdit, Profile);
}
void TUndoProfileSlope::Restore() const { Profile->Slope = Value; }
void TUndoProfileSlope::ShowValue() const {
  TUndoValueEdit::ShowValue();
  if (auto* box = dynamic_cast<TNumberBox*>(InvSlopeEdit)) box->SetValue(InverseSlope(Value));
}

bool TUndoProfileRadioButton::Dependent(const TObject* Item) { return Item && Item == Profile; }

bool TUndoProfileRadioButton::DependentObjects(TIdentitySet& Objects) {
  Objects.insert(Profile);
  return true;
}

// Profile is passed on so that the swapped item depends on the same profile.
IUndoPtr TUndoProfileRadioButton::Undo() { return SwapAs<TUndoProfileRadioButton>(Profile); }
