// Undo items of the deposition path and deposition line pages: their number
// boxes, check boxes and radio buttons. The page's change handler makes the
// item on the path or line before it applies the control's value and pushes
// it; each Undo makes its inverse first (capturing the value now present),
// restores, and answers the inverse, so undo and redo alternate.
//
// Number boxes: the data are restored first and then the box is set, so the
// box's change handler finds them equal and records nothing. Check boxes
// and radio buttons: undo toggles the box or checks the other button; the
// control's own handler applies the state to the path or line (the undo
// manager is disabled meanwhile, so it records nothing).
//
// Every item depends on its path or line; the path's material and raise
// items also on the material or record they hold (undoing after its
// deletion would write a freed object into the path), and a line's spacing
// and count items on the vector list whose generation settings they hold.
#pragma once

#include <QtGlobal>

#include "core/ui/UndoControls.h"

class TDepositionLine;
class TDepositionPath;
class TListDepositionVectorSlope;
class TMaterial;
class TRaiseElev;
struct TDepositionVectorData;

// --- Paths ----------------------------------------------------------------------------

class TUndoDepositionPathEdit : public TUndoRaiseEdit {
 public:
  TUndoDepositionPathEdit(QWidget* AEdit, TDepositionPath* APath) : TUndoRaiseEdit(AEdit), Path(APath) {}

  bool Dependent(const TObject* Item) override;
  bool DependentObjects(TIdentitySet& Objects) override;
  TObjectArray GetDisposeData() override { return {}; }
  IUndoPtr Undo() override;

 protected:
  // The inverse item over the same box and path.
  virtual IUndoPtr CreateRedo() const = 0;
  // Writes the stored value into the path.
  virtual void Restore() const = 0;
  // The number the box shows after the restore.
  virtual double BoxValue() const = 0;
  // The model object the item holds besides the path; nullptr for values.
  virtual const TObject* Held() const { return nullptr; }

  TDepositionPath* Path;
};

// The material number box: shows the material's number, 0 for none.
class TUndoDepositionPathMaterial : public TUndoDepositionPathEdit {
 public:
  TUndoDepositionPathMaterial(QWidget* AEdit, TDepositionPath* APath);
  TMaterial* Material;

 protected:
  IUndoPtr CreateRedo() const override;
  void Restore() const override;
  double BoxValue() const override;
  const TObject* Held() const override;
};

// The raise elevation number box: shows the record's number, 0 for none.
class TUndoDepositionPathRaiseElev : public TUndoDepositionPathEdit {
 public:
  TUndoDepositionPathRaiseElev(QWidget* AEdit, TDepositionPath* APath);
  TRaiseElev* RaiseElev;

 protected:
  IUndoPtr CreateRedo() const override;
  void Restore() const override;
  double BoxValue() const override;
  const TObject* Held() const override;
};

class TUndoDepositionPathElevationOffset : public TUndoDepositionPathEdit {
 public:
  TUndoDepositionPathElevationOffset(QWidget* AEdit, TDepositionPath* APath);
  double Offset;

 protected:
  IUndoPtr CreateRedo() const override;
  void Restore() const override;
  double BoxValue() const override { return Offset; }
};

// The minimum and maximum slopes are stored as their absolute values.
class TUndoDepositionPathMinSlope : public TUndoDepositionPathEdit {
 public:
  TUndoDepositionPathMinSlope(QWidget* AEdit, TDepositionPath* APath);
  double Slope;

 protected:
  IUndoPtr CreateRedo() const override;
  void Restore() const override;
  double BoxValue() const override { return Slope; }
};

class TUndoDepositionPathMaxSlope : public TUndoDepositionPathEdit {
 public:
  TUndoDepositionPathMaxSlope(QWidget* AEdit, TDepositionPath* APath);
  double Slope;

 protected:
  IUndoPtr CreateRedo() const override;
  void Restore() const override;
  double BoxValue() const override { return Slope; }
};

class TUndoDepositionPathOrder : public TUndoDepositionPathEdit {
 public:
  TUndoDepositionPathOrder(QWidget* AEdit, TDepositionPath* APath);
  double Order;

 protected:
  IUndoPtr CreateRedo() const override;
  void Restore() const override;
  double BoxValue() const override { return Order; }
};

// "Start Elevation", "End Elevation", "Minimum Slope", "Maximum Slope".
class TUndoDepositionPathCheckBox : public TUndoCheckBox {
 public:
  TUndoDepositionPathCheckBox(QCheckBox* CheckBox, TDepositionPath* APath) : TUndoCheckBox(CheckBox), Path(APath) {}

  bool Dependent(const TObject* Item) override;
  bool DependentObjects(TIdentitySet& Objects) override;
  IUndoPtr Undo() override;

  TDepositionPath* Path;
};

// --- Lines ----------------------------------------------------------------------------

// "Boundary Closed", "Deposition Direction", "Vector Direction".
class TUndoDepositionLineCheckBox : public TUndoCheckBox {
 public:
  TUndoDepositionLineCheckBox(QCheckBox* ACheckBox, TDepositionLine* ALine) : TUndoCheckBox(ACheckBox), Line(ALine) {}

  bool Dependent(const TObject* Item) override;
  bool DependentObjects(TIdentitySet& Objects) override;
  IUndoPtr Undo() override;

  TDepositionLine* Line;
};

// The deposition side, vector direction and vector generation buttons:
// AUndoButton is the button of the line's setting before the change,
// ARedoButton the one clicked. The inverse swaps them.
class TUndoDepositionLineRadioButton : public TUndoRadioButton {
 public:
  TUndoDepositionLineRadioButton(QRadioButton* AUndoButton, QRadioButton* ARedoButton, TDepositionLine* ALine)
      : TUndoRadioButton(AUndoButton, ARedoButton), Line(ALine) {}

  bool Dependent(const TObject* Item) override;
  bool DependentObjects(TIdentitySet& Objects) override;
  IUndoPtr Undo() override;

  TDepositionLine* Line;
};

class TUndoDepositionLineEdit : public TUndoRaiseEdit {
 public:
  TUndoDepositionLineEdit(QWidget* AEdit, TDepositionLine* ALine);

  // The line, or the vector list whose generation settings the item holds.
  bool Dependent(const TObject* Item) override;
  bool DependentObjects(TIdentitySet& Objects) override;
  TObjectArray GetDisposeData() override { return {}; }

 protected:
  TDepositionLine* Line;
  // The line's vector list when the item was made, and its generation
  // settings, into which the item restores (not the line's present ones).
  TListDepositionVectorSlope* Vectors;
  TDepositionVectorData* VectorGenData;
};

class TUndoDepositionLineVectorSpacing : public TUndoDepositionLineEdit {
 public:
  TUndoDepositionLineVectorSpacing(QWidget* AEdit, TDepositionLine* ALine);
  IUndoPtr Undo() override;

  double VectorSpacing;
};

class TUndoDepositionLineVectorCount : public TUndoDepositionLineEdit {
 public:
  TUndoDepositionLineVectorCount(QWidget* AEdit, TDepositionLine* ALine);
  IUndoPtr Undo() override;

  int VectorCount;
};
