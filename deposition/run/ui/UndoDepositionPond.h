// Undo items of the pond control and pond generation pages: the number boxes
// (freeboard, the volume convergence settings, the two elevation increments),
// the radio groups (pond control, elevation control) and the generation
// check boxes. The page makes one in a control's change handler before it
// stores the new value, and pushes it; each Undo makes its inverse first
// (capturing the pond as it is now), restores and answers the inverse.
//
// Number boxes write the pond first and then the box, so the box's handler
// finds them equal. Radio buttons and check boxes only change the control:
// its handler stores the choice (the undo manager records nothing while it
// undoes). Every item depends on its pond (the pond's two tables stand for
// it: the pond is a surface, not a data item).
#pragma once

#include "core/ui/UndoControls.h"

class QWidget;
class TDepositionPond;
struct TPondGenData;

// A number box of the pond: the value captured at creation is written back
// into the pond, then shown in the box (a TNumberBox).
class TUndoDepositionPondEdit : public TUndoValueEdit {
 public:
  TUndoDepositionPondEdit(QWidget* AEdit, TDepositionPond* APond, double AValue)
      : TUndoValueEdit(AEdit, AValue), Pond(APond) {}

  bool Dependent(const TObject* Item) override;
  bool DependentObjects(TIdentitySet& Objects) override;

  TDepositionPond* Pond;

 protected:
  // The object the item restores into.
  TDepositionPond* Object() const { return Pond; }
};

// The freeboard (the pond's Value).
class TUndoDepositionPondFreeboard : public TUndoValueEditOf<TUndoDepositionPondFreeboard, TUndoDepositionPondEdit> {
 public:
  TUndoDepositionPondFreeboard(QWidget* AEdit, TDepositionPond* APond);

 protected:
  void Restore() const override;
};

// DefinedVol's maximum iterations.
class TUndoDepositionPondVolIterations
    : public TUndoValueEditOf<TUndoDepositionPondVolIterations, TUndoDepositionPondEdit> {
 public:
  TUndoDepositionPondVolIterations(QWidget* AEdit, TDepositionPond* APond);

 protected:
  void Restore() const override;
};

// The elevation increment of one generated-pond group: RaisePond for the
// raise increment box, SeqPond for the sequence box.
class TUndoDepositionPondSeqInterval : public TUndoDepositionPondEdit {
 public:
  TUndoDepositionPondSeqInterval(QWidget* AEdit, TDepositionPond* APond, bool ARaise);

  // The raise group (else the sequence group).
  bool Raise;

 protected:
  IUndoPtr CreateRedo() const override;
  void Restore() const override;
  TPondGenData& Group() const;
};

// DefinedVol's volume tolerance.
class TUndoDepositionPondVolTolerance
    : public TUndoValueEditOf<TUndoDepositionPondVolTolerance, TUndoDepositionPondEdit> {
 public:
  TUndoDepositionPondVolTolerance(QWidget* AEdit, TDepositionPond* APond);

 protected:
  void Restore() const override;
};

// DefinedVol's elevation tolerance.
class TUndoDepositionPondElevTolerance
    : public TUndoValueEditOf<TUndoDepositionPondElevTolerance, TUndoDepositionPondEdit> {
 public:
  TUndoDepositionPondElevTolerance(QWidget* AEdit, TDepositionPond* APond);

 protected:
  void Restore() const override;
};

// A radio button of the pond pages: undo checks UndoButton; the inverse has
// the two buttons swapped.
class TUndoDepositionPondRadioButton : public TUndoRadioButton {
 public:
  TUndoDepositionPondRadioButton(QRadioButton* AUndoButton, QRadioButton* ARedoButton, TDepositionPond* APond)
      : TUndoRadioButton(AUndoButton, ARedoButton), Pond(APond) {}

  bool Dependent(const TObject* Item) override;
  bool DependentObjects(TIdentitySet& Objects) override;
  IUndoPtr Undo() override;

  TDepositionPond* Pond;
};

// A generation check box: undo toggles the box.
class TUndoPondCheckBox : public TUndoCheckBox {
 public:
  TUndoPondCheckBox(QCheckBox* ACheckBox, TDepositionPond* APond) : TUndoCheckBox(ACheckBox), Pond(APond) {}

  bool Dependent(const TObject* Item) override;
  bool DependentObjects(TIdentitySet& Objects) override;
  IUndoPtr Undo() override;

  TDepositionPond* Pond;
};
