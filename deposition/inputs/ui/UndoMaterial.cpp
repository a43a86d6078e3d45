/*
 * Captures one setting of a material before it changes and puts it back on undo. The number-box
 * items read the material in their constructors, so each must be made before the new value is
 * stored; their Restore writes the same member back. The check-box and combo-box items act on the
 * control instead and leave the material to the control's handler.
 */
#include "deposition/inputs/ui/UndoMaterial.h"

#include <QComboBox>
#include <memory>

#include "core/ui/NumberBox.h"
#include "deposition/inputs/Material.h"
#include "deposition/inputs/ProfileLinear.h"

// The null test keeps a null Item from matching an item whose Material is null.
bool TUndoMaterialEdit::Dependent(const TObject* Item) { return Item && Item == Material; }

bool TUndoMaterialEdit::DependentObjects(TIdentitySet& Objects) {
  Objects.insert(Material);
  return true;
}

TUndoMaterialCycloneDensity::TUndoMaterialCycloneDensity(QWidget* AEdit, TMaterial* AMaterial)
    : TUndoValueEditOf(AEdit, AMaterial, AMaterial->CycloneDensity) {}

void TUndoMaterialCycloneDensity::Restore() const { Material->CycloneDensity = Value; }

TUndoMaterialSubAqueousDensity::TUndoMaterialSubAqueousDensity(QWidget* AEdit, TMaterial* AMaterial)
    : TUndoValueEditOf(AEdit, AMaterial, AMaterial->SubAqueousDensity) {}

void TUndoMaterialSubAqueousDensity::Restore() const { Material->SubAqueousDensity = Value; }

TUndoMaterialSubAerialDensity::TUndoMaterialSubAerialDensity(QWidget* AEdit, TMaterial* AMaterial)
    : TUndoValueEditOf(AEdit, AMaterial, AMaterial->SubAerialDensity) {}

void TUndoMaterialSubAerialDensity::Restore() const { Material->SubAerialDensity = Value; }

// PercentUnderflow() is the stored number; UnderflowPercent() reads 0 while cyclone deposition is
// off.
TUndoMaterialPercentUnderflow::TUndoMaterialPercentUnderflow(QWidget* AEdit, TMaterial* AMaterial)
    : TUndoValueEditOf(AEdit, AMaterial, AMaterial->PercentUnderflow()) {}

void TUndoMaterialPercentUnderflow::Restore() const { Material->SetUnderflowPercent(Value); }

bool TUndoMaterialCheckBox::Dependent(const TObject* Item) { return Item && Item == Material; }

bool TUndoMaterialCheckBox::DependentObjects(TIdentitySet& Objects) {
  Objects.insert(Material);
  return true;
}

IUndoPtr TUndoMaterialCheckBox::Undo() { return ToggleAs<TUndoMaterialCheckBox>(Material); }

// The item keeps an index, not a profile: once a profile is deleted, index 3 could select what
// used to be entry 4.
bool TUndoMaterialProfileComboBox::Dependent(const TObject* Item) {
  return Item && (Item == Material || dynamic_cast<const TProfileLinear*>(Item));
}

IUndoPtr TUndoMaterialProfileComboBox::Undo() {
  // The inverse takes the current index before the box moves. With 2 saved and 5 showing, redo
  // gets 5 and the box returns to 2; restoring first would give redo 2 as well. Without a box the
  // index is -1, Qt's value for no selection.
  auto redo = std::make_shared<TUndoMaterialProfileComboBox>(ComboBox ? ComboBox->currentIndex() : -1, ComboBox,
                                                              Material);
  RestoreItemIndex();
  return redo;
}
