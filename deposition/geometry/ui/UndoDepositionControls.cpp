/*
 * Implements undo as a swap: an item puts its stored value back and answers an item holding the
 * value it replaced. For path boxes the base class Undo fixes the order of steps, and the
 * subclasses supply the capture, the write and the number to show. Line boxes swap inside the
 * generation settings they captured when made, while check boxes and radio buttons leave the work
 * to their base class helpers. Dependent and DependentObjects must name the same objects, so a
 * change to one needs the matching change to the other.
 */
#include "deposition/geometry/ui/UndoDepositionControls.h"

#include <QCheckBox>
#include <QRadioButton>
#include <memory>

#include "core/ui/NumberBox.h"
#include "deposition/geometry/DepositionLine.h"
#include "deposition/geometry/DepositionPath.h"
#include "deposition/inputs/Material.h"
#include "deposition/inputs/RaiseElev.h"

namespace UndoDepositionControlsText {
// Edit is held as a plain widget, so the cast finds the number box. For nullptr or another kind of
// widget nothing is shown, and the restored model value stands.
void ShowInBox(QWidget* Edit, double Value) {
  if (auto* box = dynamic_cast<TNumberBox*>(Edit)) box->SetValue(Value);
}
}  // namespace UndoDepositionControlsText

// --- Paths ----------------------------------------------------------------------------

bool TUndoDepositionPathEdit::Dependent(const TObject* Item) { return Item && (Item == Path || Item == Held()); }

// A path without a material or raise record gives a null Held(), which must not enter the set.
bool TUndoDepositionPathEdit::DependentObjects(TIdentitySet& Objects) {
  Objects.insert(Path);
  if (const TObject* held = Held()) Objects.insert(held);
  return true;
}

// CreateRedo has to come before Restore, because the new item's constructor reads the path;
// afterwards it would capture the restored value and redo would change nothing. With an offset of
// 5 in the path and 2 in the item, the redo item takes 5, then the path and the box get 2.
IUndoPtr TUndoDepositionPathEdit::Undo() {
  IUndoPtr redo = CreateRedo();
  Restore();
  Path->SetDataChanged(true);
  // Asked after Restore, since the material and raise items work out their number from what the
  // path now holds.
  UndoDepositionControlsText::ShowInBox(Edit, BoxValue());
  return redo;
}

// Keeps the pointer and not the number, so the same material comes back even if its position in
// the list has changed meanwhile.
TUndoDepositionPathMaterial::TUndoDepositionPathMaterial(QWidget* AEdit, TDepositionPath* APath)
    : TUndoDepositionPathEdit(AEdit, APath), Material(APath->Material) {}
IUndoPtr TUndoDepositionPathMaterial::CreateRedo() const {
  return std::make_shared<TUndoDepositionPathMaterial>(Edit, Path);
}
void TUndoDepositionPathMaterial::Restore() const { Path->Material = Material; }
// The index counts from 0 and the box from 1: index 2 shows 3, and -1 for no material shows 0.
double TUndoDepositionPathMaterial::BoxValue() const { return Path->MaterialIndex() + 1; }
const TObject* TUndoDepositionPathMaterial::Held() const { return Material; }

TUndoDepositionPathRaiseElev::TUndoDepositionPathRaiseElev(QWidget* AEdit, TDepositionPath* APath)
    : TUndoDepositionPathEdit(AEdit, APath), RaiseElev(APath->RaiseElev) {}
IUndoPtr TUndoDepositionPathRaiseElev::CreateRedo() const {
  return std::make_shared<TUndoDepositionPathRaiseElev>(Edit, Path);
}
void TUndoDepositionPathRaiseElev::Restore() const { Path->RaiseElev = RaiseElev; }
// This is already the number to show, so nothing is added as it is for the material.
double TUndoDepositionPathRaiseElev::BoxValue() const { return Path->RaiseElevNo(); }
const TObject* TUndoDepositionPathRaiseElev::Held() const { return RaiseElev; }

// Holds a plain number, so Held() stays nullptr and the item depends on the path alone. The same
// goes for the slope and order items below.
TUndoDepositionPathElevationOffset::TUndoDepositionPathElevationOffset(QWidget* AEdit, TDepositionPath* APath)
    : TUndoDepositionPathEdit(AEdit, APath), Offset(APath->ElevationOffset()) {}
IUndoPtr TUndoDepositionPathElevationOffset::CreateRedo() const {
  return std::make_shared<TUndoDepositionPathElevationOffset>(Edit, Path);
}
void TUndoDepositionPathElevationOffset::Restore() const { Path->SetElevationOffset(Offset); }

TUndoDepositionPathMinSlope::TUndoDepositionPathMinSlope(QWidget* AEdit, TDepositionPath* APath)
    : TUndoDepositionPathEdit(AEdit, APath), Slope(APath->MinSlope()) {}
IUndoPtr TUndoDepositionPathMinSlope::CreateRedo() const {
  return std::make_shared<TUndoDepositionPathMinSlope>(Edit, Path);
}
void TUndoDepositionPathMinSlope::Restore() const { Path->SetMinSlope(Slope); }

TUndoDepositionPathMaxSlope::TUndoDepositionPathMaxSlope(QWidget* AEdit, TDepositionPath* APath)
    : TUndoDepositionPathEdit(AEdit, APath), Slope(APath->MaxSlope()) {}
IUndoPtr TUndoDepositionPathMaxSlope::CreateRedo() const {
  return std::make_shared<TUndoDepositionPathMaxSlope>(Edit, Path);
}
void TUndoDepositionPathMaxSlope::Restore() const { Path->SetMaxSlope(Slope); }

TUndoDepositionPathOrder::TUndoDepositionPathOrder(QWidget* AEdit, TDepositionPath* APath)
    : TUndoDepositionPathEdit(AEdit, APath), Order(APath->DepositionOrder()) {}
IUndoPtr TUndoDepositionPathOrder::CreateRedo() const { return std::make_shared<TUndoDepositionPathOrder>(Edit, Path); }
// The item keeps the order as a double and the path takes a float. A value that came from a float,
// such as 2.5, survives the round trip unchanged.
void TUndoDepositionPathOrder::Restore() const { Path->SetDepositionOrder(static_cast<float>(Order)); }

bool TUndoDepositionPathCheckBox::Dependent(const TObject* Item) { return Item && Item == Path; }

bool TUndoDepositionPathCheckBox::DependentObjects(TIdentitySet& Objects) {
  Objects.insert(Path);
  return true;
}

// The path is not written here: toggling the box lets its own handler do that. The type argument
// keeps the inverse an item of this class, tied to the same path.
IUndoPtr TUndoDepositionPathCheckBox::Undo() { return ToggleAs<TUndoDepositionPathCheckBox>(Path); }

// --- Lines ----------------------------------------------------------------------------

bool TUndoDepositionLineCheckBox::Dependent(const TObject* Item) { return Item && Item == Line; }

bool TUndoDepositionLineCheckBox::DependentObjects(TIdentitySet& Objects) {
  Objects.insert(Line);
  return true;
}

IUndoPtr TUndoDepositionLineCheckBox::Undo() { return ToggleAs<TUndoDepositionLineCheckBox>(Line); }

bool TUndoDepositionLineRadioButton::Dependent(const TObject* Item) { return Item && Item == Line; }

bool TUndoDepositionLineRadioButton::DependentObjects(TIdentitySet& Objects) {
  Objects.insert(Line);
  return true;
}

// After a change from button A to button B, undo checks A and answers an item that will check B.
IUndoPtr TUndoDepositionLineRadioButton::Undo() { return SwapAs<TUndoDepositionLineRadioButton>(Line); }

// VectorGenData is initialised from the member Vectors, which works because Vectors is declared
// first; swapping the declarations would read it before it is set. Both are bare pointers that the
// item does not own.
TUndoDepositionLineEdit::TUndoDepositionLineEdit(QWidget* AEdit, TDepositionLine* ALine)
    : TUndoRaiseEdit(AEdit),
      Line(ALine),
      Vectors(ALine->DepositionVectors),
      VectorGenData(Vectors ? Vectors->VectorGenData.get() : nullptr) {}

bool TUndoDepositionLineEdit::Dependent(const TObject* Item) {
  return Item && (Item == Line || Item == static_cast<const TObject*>(Vectors));
}

// The list is named too because VectorGenData points to settings that the list owns and that go
// away with it.
bool TUndoDepositionLineEdit::DependentObjects(TIdentitySet& Objects) {
  Objects.insert(Line);
  if (Vectors) Objects.insert(Vectors);
  return true;
}

// Without settings the value is 0, and Undo then leaves the model's spacing alone.
TUndoDepositionLineVectorSpacing::TUndoDepositionLineVectorSpacing(QWidget* AEdit, TDepositionLine* ALine)
    : TUndoDepositionLineEdit(AEdit, ALine), VectorSpacing(VectorGenData ? VectorGenData->Spacing : 0) {}

IUndoPtr TUndoDepositionLineVectorSpacing::Undo() {
  // The inverse holds the same settings object, whatever the line holds now.
  auto redo = std::make_shared<TUndoDepositionLineVectorSpacing>(*this);
  // The present value is saved before it is overwritten: with 8 in the settings and 5 in the item,
  // redo takes 8 and the settings get 5. Without settings redo keeps the copied value.
  if (VectorGenData) {
    redo->VectorSpacing = VectorGenData->Spacing;
    VectorGenData->Spacing = VectorSpacing;
  }
  Line->SetDataChanged(true);
  UndoDepositionControlsText::ShowInBox(Edit, VectorSpacing);
  return redo;
}

TUndoDepositionLineVectorCount::TUndoDepositionLineVectorCount(QWidget* AEdit, TDepositionLine* ALine)
    : TUndoDepositionLineEdit(AEdit, ALine), VectorCount(VectorGenData ? VectorGenData->Count : 0) {}

// Copies this item instead of building one from Line, which would pick up whatever vector list the
// line holds now and so could redo into the wrong settings.
IUndoPtr TUndoDepositionLineVectorCount::Undo() {
  auto redo = std::make_shared<TUndoDepositionLineVectorCount>(*this);
  if (VectorGenData) {
    redo->VectorCount = VectorGenData->Count;
    VectorGenData->Count = VectorCount;
  }
  Line->SetDataChanged(true);
  UndoDepositionControlsText::ShowInBox(Edit, VectorCount);
  return redo;
}
