// Undo items of the beach profile page: its number boxes (slope, the
// variable-slope data, the master interpolation) and its two radio groups
// (profile model, master interpolation). The page makes one in a control's
// change handler before it stores the new value, and pushes it. Each Undo
// makes its inverse first (capturing the profile as it is now), restores,
// marks the profile changed and answers the inverse, so undo and redo
// alternate.
//
// Every item depends on its profile: deleting the profile drops them. The
// radio items are the profile's too (not the pond's), so no item is left
// pointing at a deleted profile.
#pragma once

#include "core/ui/UndoControls.h"

class QWidget;
class TProfileLinear;

// A number box of a profile: the value captured at creation is written back
// into the profile, which is marked changed, then shown in the box (a
// TNumberBox).
class TUndoProfileEdit : public TUndoValueEdit {
 public:
  TUndoProfileEdit(QWidget* AEdit, TProfileLinear* AProfile, double AValue)
      : TUndoValueEdit(AEdit, AValue), Profile(AProfile) {}

  bool Dependent(const TObject* Item) override;
  bool DependentObjects(TIdentitySet& Objects) override;

  TProfileLinear* Profile;

 protected:
  // The object the item restores into.
  TProfileLinear* Object() const { return Profile; }
  void Restored() const override;
};

// VariableSlopeData.Error.
class TUndoProfileConvergeError : public TUndoValueEditOf<TUndoProfileConvergeError, TUndoProfileEdit> {
 public:
  TUndoProfileConvergeError(QWidget* AEdit, TProfileLinear* AProfile);

 protected:
  void Restore() const override;
};

// VariableSlopeData.MaxIterations.
class TUndoProfileMaxIterations : public TUndoValueEditOf<TUndoProfileMaxIterations, TUndoProfileEdit> {
 public:
  TUndoProfileMaxIterations(QWidget* AEdit, TProfileLinear* AProfile);

 protected:
  void Restore() const override;
};

// VariableSlopeData.A.
class TUndoProfileParamA : public TUndoValueEditOf<TUndoProfileParamA, TUndoProfileEdit> {
 public:
  TUndoProfileParamA(QWidget* AEdit, TProfileLinear* AProfile);

 protected:
  void Restore() const override;
};

// VariableSlopeData.B.
class TUndoProfileParamB : public TUndoValueEditOf<TUndoProfileParamB, TUndoProfileEdit> {
 public:
  TUndoProfileParamB(QWidget* AEdit, TProfileLinear* AProfile);

 protected:
  void Restore() const override;
};

// MasterInterpolate.C.
class TUndoProfileParamC : public TUndoValueEditOf<TUndoProfileParamC, TUndoProfileEdit> {
 public:
  TUndoProfileParamC(QWidget* AEdit, TProfileLinear* AProfile);

 protected:
  void Restore() const override;
};

// MasterInterpolate.D.
class TUndoProfileParamD : public TUndoValueEditOf<TUndoProfileParamD, TUndoProfileEdit> {
 public:
  TUndoProfileParamD(QWidget* AEdit, TProfileLinear* AProfile);

 protected:
  void Restore() const override;
};

// MasterInterpolate.Fn.
class TUndoProfileShapeFactor : public TUndoValueEditOf<TUndoProfileShapeFactor, TUndoProfileEdit> {
 public:
  TUndoProfileShapeFactor(QWidget* AEdit, TProfileLinear* AProfile);

 protected:
  void Restore() const override;
};

// Slope, shown in the slope box and as its reciprocal in the "1 V in" box
// (+infinity for a slope of at most 1e-12).
class TUndoProfileSlope : public TUndoProfileEdit {
 public:
  TUndoProfileSlope(QWidget* AEdit, QWidget* AInvSlopeEdit, TProfileLinear* AProfile);

  QWidget* InvSlopeEdit;

 protected:
  IUndoPtr CreateRedo() const override;
  void Restore() const override;
  void ShowValue() const override;
};

// A radio button of the profile page (model or interpolation): undo checks
// UndoButton, whose handler stores the choice in the profile; the inverse
// has the two buttons swapped.
class TUndoProfileRadioButton : public TUndoRadioButton {
 public:
  TUndoProfileRadioButton(QRadioButton* AUndoButton, QRadioButton* ARedoButton, TProfileLinear* AProfile)
      : TUndoRadioButton(AUndoButton, ARedoButton), Profile(AProfile) {}

  bool Dependent(const TObject* Item) override;
  bool DependentObjects(TIdentitySet& Objects) override;
  IUndoPtr Undo() override;

  TProfileLinear* Profile;
};

// The reciprocal of a slope as the "1 V in" box shows it: +infinity for a
// slope of at most 1e-12 in size.
double InverseSlope(double Slope);
