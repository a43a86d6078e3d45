// Undo items of the material page's controls: the density and underflow
// number boxes, the cyclone check boxes and the beach-profile combo boxes.
// The page makes one in a control's change handler, before it stores the
// new value, and pushes it. Each Undo makes its inverse first (capturing
// the material as it is now), then restores, and answers the inverse.
//
// An item depends on its material only, so deleting the material drops it;
// a profile combo-box item also depends on every beach profile, so deleting
// any profile drops it.
#pragma once

#include "core/ui/UndoControls.h"

class TMaterial;
class QCheckBox;
class QComboBox;
class QWidget;

// A number box of a material: the value captured at creation is written
// back into the material, then shown in the box (a TNumberBox).
class TUndoMaterialEdit : public TUndoValueEdit {
 public:
  TUndoMaterialEdit(QWidget* AEdit, TMaterial* AMaterial, double AValue)
      : TUndoValueEdit(AEdit, AValue), Material(AMaterial) {}

  bool Dependent(const TObject* Item) override;
  bool DependentObjects(TIdentitySet& Objects) override;

  TMaterial* Material;

 protected:
  // The object the item restores into.
  TMaterial* Object() const { return Material; }
};

class TUndoMaterialCycloneDensity : public TUndoValueEditOf<TUndoMaterialCycloneDensity, TUndoMaterialEdit> {
 public:
  TUndoMaterialCycloneDensity(QWidget* AEdit, TMaterial* AMaterial);

 protected:
  void Restore() const override;
};

class TUndoMaterialSubAqueousDensity : public TUndoValueEditOf<TUndoMaterialSubAqueousDensity, TUndoMaterialEdit> {
 public:
  TUndoMaterialSubAqueousDensity(QWidget* AEdit, TMaterial* AMaterial);

 protected:
  void Restore() const override;
};

class TUndoMaterialSubAerialDensity : public TUndoValueEditOf<TUndoMaterialSubAerialDensity, TUndoMaterialEdit> {
 public:
  TUndoMaterialSubAerialDensity(QWidget* AEdit, TMaterial* AMaterial);

 protected:
  void Restore() const override;
};

// The stored underflow percentage, also while cyclone deposition is off (the
// percentage the material reads is 0 then, and undoing must not store that).
class TUndoMaterialPercentUnderflow : public TUndoValueEditOf<TUndoMaterialPercentUnderflow, TUndoMaterialEdit> {
 public:
  TUndoMaterialPercentUnderflow(QWidget* AEdit, TMaterial* AMaterial);

 protected:
  void Restore() const override;
};

// The cyclone deposition and cyclone embankment boxes: undo toggles the box,
// whose click handler writes the flag into the material.
class TUndoMaterialCheckBox : public TUndoCheckBox {
 public:
  TUndoMaterialCheckBox(QCheckBox* ACheckBox, TMaterial* AMaterial) : TUndoCheckBox(ACheckBox), Material(AMaterial) {}

  bool Dependent(const TObject* Item) override;
  bool DependentObjects(TIdentitySet& Objects) override;
  IUndoPtr Undo() override;

  TMaterial* Material;
};

// The cyclone, sub-aerial and sub-aqueous profile boxes: undo selects the
// item index the page passed (the one before the change) when the box still
// has it; the box's change handler applies the profile.
class TUndoMaterialProfileComboBox : public TUndoComboBox {
 public:
  TUndoMaterialProfileComboBox(int AIndex, QComboBox* AComboBox, TMaterial* AMaterial)
      : TUndoComboBox(AIndex, AComboBox), Material(AMaterial) {}

  // The material, or any beach profile.
  bool Dependent(const TObject* Item) override;
  IUndoPtr Undo() override;

  TMaterial* Material;
};
