/*
 * Implements undo for the controls of the pond pages. A number-box item reads the pond's present
 * value in its constructor and passes it to its base, and its Restore writes that value back.
 * Radio button and check box items keep no value and leave the swap or toggle to their base
 * classes. All of them answer dependency questions through IsPond and AddPond, so these two must
 * name the same objects.
 */
#include "deposition/run/ui/UndoDepositionPond.h"

#include <QCheckBox>
#include <QRadioButton>
#include <memory>

#include "core/ui/NumberBox.h"
#include "deposition/run/DepositionPond.h"

namespace UndoDepositionPondText {
// The pond is a surface, not a data item: its two tables, which go with it,
// stand for it when the undo manager asks.
bool IsPond(const TDepositionPond* Pond, const TObject* Item) {
  // Without the test on Item, a null item would match a table pointer that is empty.
  return Item && Pond && (Item == Pond->DefinedElev.get() || Item == Pond->DefinedVol.get());
}
void AddPond(const TDepositionPond* Pond, TIdentitySet& Objects) {
  Objects.insert(Pond->DefinedElev.get());
  Objects.insert(Pond->DefinedVol.get());
}
}  // namespace UndoDepositionPondText

bool TUndoDepositionPondEdit::Dependent(const TObject* Item) { return UndoDepositionPondText::IsPond(Pond, Item); }

bool TUndoDepositionPondEdit::DependentObjects(TIdentitySet& Objects) {
  UndoDepositionPondText::AddPond(Pond, Objects);
  return true;
}

TUndoDepositionPondFreeboard::TUndoDepositionPondFreeboard(QWidget* AEdit, TDepositionPond* APond)
    : TUndoValueEditOf(AEdit, APond, APond->MinFreeboard()) {}
void TUndoDepositionPondFreeboard::Restore() const { Pond->SetMinFreeboard(Value); }

TUndoDepositionPondVolIterations::TUndoDepositionPondVolIterations(QWidget* AEdit, TDepositionPond* APond)
    : TUndoValueEditOf(AEdit, APond, APond->DefinedVol->MaxIterations()) {}
void TUndoDepositionPondVolIterations::Restore() const {
  // The base keeps the value as a double; whole numbers of int size survive that exactly, so the
  // cast restores the same count.
  Pond->DefinedVol->SetMaxIterations(static_cast<int>(Value));
}

// The group is chosen with the parameter ARaise because the member Raise is not yet set while the
// base is being constructed.
TUndoDepositionPondSeqInterval::TUndoDepositionPondSeqInterval(QWidget* AEdit, TDepositionPond* APond, bool ARaise)
    : TUndoDepositionPondEdit(AEdit, APond, ARaise ? APond->RaisePond.Interval : APond->SeqPond.Interval),
      Raise(ARaise) {}
// The inverse needs the Raise flag as well, or it would capture and restore the other group's
// interval.
IUndoPtr TUndoDepositionPondSeqInterval::CreateRedo() const {
  return std::make_shared<TUndoDepositionPondSeqInterval>(Edit, Pond, Raise);
}
void TUndoDepositionPondSeqInterval::Restore() const { Group().Interval = Value; }
// Answers a reference, so that Restore assigns to the pond's own group and not to a copy.
TPondGenData& TUndoDepositionPondSeqInterval::Group() const { return Raise ? Pond->RaisePond : Pond->SeqPond; }

TUndoDepositionPondVolTolerance::TUndoDepositionPondVolTolerance(QWidget* AEdit, TDepositionPond* APond)
    : TUndoValueEditOf(AEdit, APond, APond->DefinedVol->ToleranceVol()) {}
void TUndoDepositionPondVolTolerance::Restore() const { Pond->DefinedVol->SetToleranceVol(Value); }

TUndoDepositionPondElevTolerance::TUndoDepositionPondElevTolerance(QWidget* AEdit, TDepositionPond* APond)
    : TUndoValueEditOf(AEdit, APond, APond->DefinedVol->ToleranceElev()) {}
void TUndoDepositionPondElevTolerance::Restore() const { Pond->DefinedVol->SetToleranceElev(Value); }

bool TUndoDepositionPondRadioButton::Dependent(const TObject* Item) { return UndoDepositionPondText::IsPond(Pond, Item); }

bool TUndoDepositionPondRadioButton::DependentObjects(TIdentitySet& Objects) {
  UndoDepositionPondText::AddPond(Pond, Objects);
  return true;
}

IUndoPtr TUndoDepositionPondRadioButton::Undo() { return SwapAs<TUndoDepositionPondRadioButton>(Pond); }

bool TUndoPondCheckBox::Dependent(const TObject* Item) { return UndoDepositionPondText::IsPond(Pond, Item); }

bool TUndoPondCheckBox::DependentObjects(TIdentitySet& Objects) {
  UndoDepositionPondText::AddPond(Pond, Objects);
  return true;
}

IUndoPtr TUndoPondCheckBox::Undo() { return ToggleAs<TUndoPondCheckBox>(Pond); }
