// Undo of the material page's controls on real widgets: the number boxes
// (the underflow box keeps the stored percentage while cyclone deposition is
// off), the cyclone check boxes, the profile boxes, and the items dropped
// with the material or with any beach profile.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QWidget>
#include <functional>
#include <memory>

#include "core/Undo.h"
#include "core/ui/NumberBox.h"
#include "deposition/inputs/Material.h"
#include "deposition/inputs/ProfileLinear.h"
#include "deposition/inputs/ui/UndoMaterial.h"

namespace MaterialUndoControlsTest {

// Runs the same edit, undo and redo on each density. The undo item is made before the value
// changes, so it can keep the old one, and both the material and its box must follow each step.
TEST(MaterialUndoControls, NumberBoxesRestoreTheMaterialAndTheBox) {
  struct TCase {
    const char* Name;
    std::function<IUndoPtr(QWidget*, TMaterial*)> Make;
    // Returns a reference, so that one accessor both sets the field and reads it back. The lambdas
    // spell out double& because a deduced return type would be a copy.
    std::function<double&(TMaterial&)> Field;
  };
  const TCase cases[] = {
      {"cyclone density",
       [](QWidget* B, TMaterial* M) { return std::make_shared<TUndoMaterialCycloneDensity>(B, M); },
       [](TMaterial& M) -> double& { return M.CycloneDensity; }},
      {"sub-aqueous density",
       [](QWidget* B, TMaterial* M) { return std::make_shared<TUndoMaterialSubAqueousDensity>(B, M); },
       [](TMaterial& M) -> double& { return M.SubAqueousDensity; }},
      {"sub-aerial density",
       [](QWidget* B, TMaterial* M) { return std::make_shared<TUndoMaterialSubAerialDensity>(B, M); },
       [](TMaterial& M) -> double& { return M.SubAerialDensity; }},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    QWidget page;
    // The page owns the box and deletes it when it goes out of scope at the end of each case.
    auto* box = new TNumberBox(&page);
    TMaterial material(nullptr);
    c.Field(material) = 1.5;
    TUndoRedo undoRedo;
    // A series of edits of one box is one step.
    for (double typed : {1.6, 1.7}) {
      // The second item, made at 1.6, is merged into the first, which keeps 1.5 as the value to go
      // back to. The 1.7 is written after the last Add, so the value for redo has to be picked up
      // later, when the step is undone.
      undoRedo.Add(c.Make(box, &material));
      c.Field(material) = typed;
      box->SetValue(typed);
    }
    EXPECT_EQ(undoRedo.UndoStack().Count(), 1);
    undoRedo.DoUndo();
    EXPECT_EQ(c.Field(material), 1.5);
    EXPECT_EQ(box->Value(), 1.5);
    undoRedo.DoRedo();
    EXPECT_EQ(c.Field(material), 1.7);
    EXPECT_EQ(box->Value(), 1.7);
  }
}

// Goes through the same change from 20 to 30 percent with cyclone deposition on and then off. The
// stored percentage and the box must come back to 20 either way, so the item may not depend on the
// flag.
TEST(MaterialUndoControls, UnderflowKeepsTheStoredPercentage) {
  QWidget page;
  auto* box = new TNumberBox(&page);
  TMaterial material(nullptr);
  material.SetUnderflowPercent(20);
  for (bool cyclone : {true, false}) {
    SCOPED_TRACE(cyclone);
    material.CycloneDeposition = cyclone;
    TUndoRedo undoRedo;
    undoRedo.Add(std::make_shared<TUndoMaterialPercentUnderflow>(box, &material));
    material.SetUnderflowPercent(30);
    box->SetValue(30);
    undoRedo.DoUndo();
    EXPECT_EQ(material.PercentUnderflow(), 20);
    EXPECT_EQ(box->Value(), 20);
    undoRedo.DoRedo();
    EXPECT_EQ(material.PercentUnderflow(), 30);
    // Puts the material and the box back to 20 for the next pass, which expects to start from
    // there.
    undoRedo.DoUndo();
  }
}

TEST(MaterialUndoControls, CheckAndProfileBoxes) {
  QWidget page;
  auto* cyclone = new QCheckBox(&page);
  auto* profileBox = new QComboBox(&page);
  profileBox->addItems({QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")});
  TMaterial material(nullptr);
  // The page's click handler writes the flag.
  QObject::connect(cyclone, &QCheckBox::toggled, [&material](bool On) { material.CycloneDeposition = On; });

  TUndoRedo undoRedo;
  // Added while the box is still unchecked, so that this is the state undo returns to. The handler
  // connected above also runs when undo or redo toggles the box, as it does for a click.
  undoRedo.Add(std::make_shared<TUndoMaterialCheckBox>(cyclone, &material));
  cyclone->setChecked(true);
  undoRedo.DoUndo();
  EXPECT_FALSE(material.CycloneDeposition);
  undoRedo.DoRedo();
  EXPECT_TRUE(material.CycloneDeposition);

  profileBox->setCurrentIndex(0);
  // The index to go back to is handed over by the caller, here 0. The later index 2 is never
  // passed in, yet redo must return to it.
  undoRedo.Add(std::make_shared<TUndoMaterialProfileComboBox>(0, profileBox, &material));
  profileBox->setCurrentIndex(2);
  undoRedo.DoUndo();
  EXPECT_EQ(profileBox->currentIndex(), 0);
  undoRedo.DoRedo();
  EXPECT_EQ(profileBox->currentIndex(), 2);

  // An index the box no longer has restores nothing.
  TUndoMaterialProfileComboBox gone(5, profileBox, &material);
  // Called directly, without the undo stack. The box has entries 0 to 2, and setting index 5 on a
  // QComboBox would clear the selection, so the item has to check the range first.
  gone.Undo();
  EXPECT_EQ(profileBox->currentIndex(), 2);
}

// Items hold plain pointers to the material, so they must leave the stack when it is disposed of.
TEST(MaterialUndoControls, ItemsGoWithTheMaterialOrAnyProfile) {
  QWidget page;
  auto* box = new TNumberBox(&page);
  auto* check = new QCheckBox(&page);
  auto* combo = new QComboBox(&page);
  TMaterial material(nullptr);
  TMaterial other(nullptr);
  // No item refers to this profile, yet disposing of it must drop the profile box item: that item
  // stores a position in the list, and any removed profile may shift it.
  TProfileLinear profile;

  TUndoRedo undoRedo;
  // Refills the stack before each disposal with three items of one material and a check box item
  // of another.
  auto fill = [&] {
    undoRedo.Clear();
    undoRedo.Add(std::make_shared<TUndoMaterialSubAerialDensity>(box, &material));
    undoRedo.Add(std::make_shared<TUndoMaterialCheckBox>(check, &material));
    undoRedo.Add(std::make_shared<TUndoMaterialProfileComboBox>(0, combo, &material));
    undoRedo.Add(std::make_shared<TUndoMaterialCheckBox>(check, &other));
  };
  fill();
  undoRedo.DisposeItem(&profile);
  // Of the four items only the one for the profile box is gone; the density and both check box
  // items stay.
  EXPECT_EQ(undoRedo.UndoStack().Count(), 3);
  EXPECT_EQ(std::dynamic_pointer_cast<TUndoMaterialProfileComboBox>(undoRedo.UndoStack().Item(0)), nullptr);
  fill();
  undoRedo.DisposeItem(&material);
  ASSERT_EQ(undoRedo.UndoStack().Count(), 1);
  // The survivor uses the same check box as a dropped item, so it is the material that decides,
  // not the widget.
  EXPECT_EQ(std::dynamic_pointer_cast<TUndoMaterialCheckBox>(undoRedo.UndoStack().Item(0))->Material, &other);
}

}  // namespace MaterialUndoControlsTest
