// Undo items of the deposition path and line pages, driven through the undo
// manager as the main window's pages drive them: each control's handler
// records an item and applies the control, undo and redo alternate, the
// box's handler records nothing while undo sets it, and deleting what an
// item refers to drops it.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QRadioButton>
#include <QTest>
#include <functional>

#include "core/Undo.h"
#include "core/ui/NumberBox.h"
#include "deposition/geometry/ArrayDepositionVector.h"
#include "deposition/geometry/DepositionLineArray.h"
#include "deposition/geometry/DepositionPath.h"
#include "deposition/geometry/ui/UndoDepositionControls.h"
#include "deposition/inputs/ArrayBeachProfile.h"
#include "deposition/inputs/ArrayMaterial.h"
#include "deposition/inputs/Material.h"
#include "deposition/inputs/RaiseElev.h"
#include "deposition/inputs/VectorSlope.h"

namespace DepositionPageUndoTest {

// Three materials and three raise records.
struct TModel {
  // The members are built in the order they are declared, before this body runs: Profiles before
  // the material array that takes its address, and the materials, raises and slopes before Params.
  // A member moved above one it points at would be handed the address of an object not yet built.
  TModel() {
    for (int i = 0; i < 3; ++i) Materials.AddNew(0);
    Raises.Intervals->Items(0) = 10;
    for (int i = 0; i < 3; ++i) {
      Raises.Add();
      // Indexing by i works because each pass adds one record to a list that starts empty. The
      // pairs come out as {100, 150}, {101, 150} and {102, 150}, so no two records are alike.
      Raises.Record(i)->Elevations = {100.0 + i, 150};
    }
  }
  TArrayBeachProfile Profiles;
  TArrayMaterial Materials{&Profiles};
  TVectorSlopeArray Slopes;
  TListRaiseElev Raises;
  TVecParams Params{&Materials, &Raises, &Slopes};
  TArrayDepositionVector VectorArray{&Raises};
};

using TMakeEditItem = std::function<IUndoPtr(QWidget*, TDepositionPath*)>;

// A path number box and its page handler: nothing when the box shows the
// path's value, otherwise an item recorded and the value applied.
struct TPathBox {
  // The handler holds this, Undo and Path by address, so the manager and the path must outlive the
  // box, and a TPathBox must stay where it was built. Make and Apply are copied into the handler.
  TPathBox(TUndoRedo& Undo, TDepositionPath& Path, TMakeEditItem Make, std::function<double(TDepositionPath&)> Read,
           std::function<void(TDepositionPath&, double)> Apply)
      : Read(std::move(Read)) {
    Box.SetDecimals(3);
    // this->Read is needed here: the parameter of the same name has been moved from by now, and
    // calling it would call an empty function. The box is filled before the handler is connected,
    // so the first value records nothing.
    Box.SetValue(this->Read(Path));
    QObject::connect(&Box, &QLineEdit::textChanged, [this, &Undo, &Path, Make, Apply] {
      const double value = Box.Value();
      // The handler never asks the manager whether it is enabled, so this comparison is what keeps
      // undo from recording. It works as long as the path already holds the restored value when
      // the box's text changes.
      if (value == this->Read(Path)) return;
      ++Recorded;
      // The item is made before the value is applied, because it takes the old value from the path
      // as it is built. In the other order undo would bring back the new value.
      Undo.Add(Make(&Box, &Path));
      Apply(Path, value);
    });
  }
  TNumberBox Box;
  std::function<double(TDepositionPath&)> Read;
  // Counts the items the handler made, so a test can tell a recorded edit from a box set by undo.
  int Recorded = 0;
};

TEST(DepositionPageUndo, PathNumberBoxes) {
  struct TCase {
    const char* Name;
    TMakeEditItem Make;
    std::function<double(TDepositionPath&)> Read;  // what the box shows
    std::function<void(TDepositionPath&, double)> Apply;
    // Old and New must differ, or the handler sees an unchanged value and records nothing.
    double Old;
    double New;
  };
  // The box counts from one and shows 0 for no material. The third material has index 2 and reads
  // as 3; a path without one has index -1 and reads as 0.
  const auto material = [](TDepositionPath& P) { return double(P.MaterialIndex() + 1); };
  // The inverse of the reader above: 3 picks element 2, and a value below 1 clears the pointer,
  // which is how the "no material" case sets up its start.
  const auto setMaterial = [](TDepositionPath& P, double V) {
    P.Material = V < 1 ? nullptr : P.Materials()->GetDataArray(int(V) - 1);
  };
  // This number already counts from one, so nothing is added, yet the setter still subtracts one
  // to index the records.
  const auto raise = [](TDepositionPath& P) { return double(P.RaiseElevNo()); };
  const auto setRaise = [](TDepositionPath& P, double V) {
    P.RaiseElev = V < 1 ? nullptr : P.RaiseElevations()->Record(int(V) - 1);
  };
  // Old and new values are picked to survive the round trip through the box and its three
  // decimals. The order also passes through a float, and 2.5 is exact there; a value such as 0.1
  // would come back as a slightly different double and fail the comparison.
  const TCase cases[] = {
      {"material 1 to 3", [](QWidget* E, TDepositionPath* P) { return std::make_shared<TUndoDepositionPathMaterial>(E, P); },
       material, setMaterial, 1, 3},
      {"no material to 2", [](QWidget* E, TDepositionPath* P) { return std::make_shared<TUndoDepositionPathMaterial>(E, P); },
       material, setMaterial, 0, 2},
      {"raise 2 to 3", [](QWidget* E, TDepositionPath* P) { return std::make_shared<TUndoDepositionPathRaiseElev>(E, P); },
       raise, setRaise, 2, 3},
      {"offset", [](QWidget* E, TDepositionPath* P) { return std::make_shared<TUndoDepositionPathElevationOffset>(E, P); },
       [](TDepositionPath& P) { return P.ElevationOffset(); }, [](TDepositionPath& P, double V) { P.SetElevationOffset(V); },
       0, 2.5},
      {"min slope", [](QWidget* E, TDepositionPath* P) { return std::make_shared<TUndoDepositionPathMinSlope>(E, P); },
       [](TDepositionPath& P) { return P.MinSlope(); }, [](TDepositionPath& P, double V) { P.SetMinSlope(V); }, 0.01, 0.05},
      {"max slope", [](QWidget* E, TDepositionPath* P) { return std::make_shared<TUndoDepositionPathMaxSlope>(E, P); },
       [](TDepositionPath& P) { return P.MaxSlope(); }, [](TDepositionPath& P, double V) { P.SetMaxSlope(V); }, 0.1, 0.2},
      {"order", [](QWidget* E, TDepositionPath* P) { return std::make_shared<TUndoDepositionPathOrder>(E, P); },
       [](TDepositionPath& P) { return double(P.DepositionOrder()); },
       [](TDepositionPath& P, double V) { P.SetDepositionOrder(float(V)); }, 1, 2.5},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TModel m;
    TDepositionPath path(&m.Params);
    // The old value goes in before the page is built, so the box opens on it and no item is
    // recorded for it.
    c.Apply(path, c.Old);
    TUndoRedo undo;
    TPathBox page(undo, path, c.Make, c.Read, c.Apply);
    // setText emits textChanged once and synchronously, so the handler has finished before the
    // next line. Typing the number key by key would run the handler for each partial text.
    page.Box.setText(QString::number(c.New));
    ASSERT_EQ(page.Recorded, 1);
    EXPECT_DOUBLE_EQ(c.Read(path), c.New);
    // The second round shows that the item can be used again: after a redo, undo must still find
    // the old value, and after that undo, redo must still find the new one.
    for (int round = 0; round < 2; ++round) {
      undo.DoUndo();
      EXPECT_DOUBLE_EQ(c.Read(path), c.Old);
      EXPECT_DOUBLE_EQ(page.Box.Value(), c.Old);
      undo.DoRedo();
      EXPECT_DOUBLE_EQ(c.Read(path), c.New);
      EXPECT_DOUBLE_EQ(page.Box.Value(), c.New);
    }
    EXPECT_EQ(page.Recorded, 1) << "undo and redo set the box without recording";
    // The last step was a redo, so the single item is back on the undo stack.
    EXPECT_EQ(undo.UndoStack().Count(), 1);
  }
}

// The slopes are held as their absolute values.
TEST(DepositionPageUndo, PathSlopesRestoreTheirMagnitude) {
  TModel m;
  TDepositionPath path(&m.Params);
  path.SetMinSlope(-0.02);
  // The item is made without a box, so Undo has to restore the path with no control to show the
  // value in. It reads the slope as the path holds it: -0.02 went in and 0.02 is kept.
  TUndoDepositionPathMinSlope item(nullptr, &path);
  EXPECT_DOUBLE_EQ(item.Slope, 0.02);
  path.SetMinSlope(0.3);
  item.Undo();
  EXPECT_DOUBLE_EQ(path.MinSlope(), 0.02);
}

// Deleting the path drops every item; deleting the material or record a
// path item holds drops that item, so undo never writes a freed object.
TEST(DepositionPageUndo, PathItemsDependOnWhatTheyHold) {
  TModel m;
  TDepositionPath path(&m.Params);
  // A second path whose item must outlive the disposal of the first.
  TDepositionPath other(&m.Params);
  path.Material = m.Materials.GetDataArray(0);
  path.RaiseElev = m.Raises.Record(1);
  // One box each: successive edits of one box merge into one item.
  TNumberBox materialBox, raiseBox, orderBox, otherBox;
  QCheckBox check;
  TUndoRedo undo;
  undo.Add(std::make_shared<TUndoDepositionPathMaterial>(&materialBox, &path));
  undo.Add(std::make_shared<TUndoDepositionPathRaiseElev>(&raiseBox, &path));
  undo.Add(std::make_shared<TUndoDepositionPathOrder>(&orderBox, &path));
  undo.Add(std::make_shared<TUndoDepositionPathCheckBox>(&check, &path));
  undo.Add(std::make_shared<TUndoDepositionPathOrder>(&otherBox, &other));
  // Five items are recorded. The first material takes its item with it and leaves 4, then the
  // second raise record leaves 3. DisposeItem is told about objects that still exist, and it must
  // not delete them: the path, for one, is a local variable.
  undo.DisposeItem(m.Materials.GetDataArray(0));
  EXPECT_EQ(undo.UndoStack().Count(), 4);
  undo.DisposeItem(m.Raises.Record(1));
  EXPECT_EQ(undo.UndoStack().Count(), 3);
  // No item holds this material, so the count stays at 3.
  undo.DisposeItem(m.Materials.GetDataArray(1));
  EXPECT_EQ(undo.UndoStack().Count(), 3);
  // The path's order and check box items go, leaving the order item of the other path.
  undo.DisposeItem(&path);
  EXPECT_EQ(undo.UndoStack().Count(), 1);
}

// Check boxes of paths and lines: the box's handler records while the
// manager is enabled and applies the state; undo toggles the box back and
// the handler applies it without recording.
TEST(DepositionPageUndo, CheckBoxes) {
  struct TCase {
    const char* Caption;
    // Chooses the item class to record and the object to dispose of at the end.
    bool OnLine;
    std::function<bool(TDepositionPath&, TDepositionLine&)> Read;
    std::function<void(TDepositionPath&, TDepositionLine&, bool)> Apply;
  };
  const TCase cases[] = {
      {"Start Elevation", false, [](TDepositionPath& P, TDepositionLine&) { return P.ExtendStartElevation(); },
       [](TDepositionPath& P, TDepositionLine&, bool V) { P.SetExtendStartElevation(V); }},
      {"End Elevation", false, [](TDepositionPath& P, TDepositionLine&) { return P.ExtendEndElevation(); },
       [](TDepositionPath& P, TDepositionLine&, bool V) { P.SetExtendEndElevation(V); }},
      {"Minimum Slope", false, [](TDepositionPath& P, TDepositionLine&) { return P.UseMinSlope(); },
       [](TDepositionPath& P, TDepositionLine&, bool V) { P.SetUseMinSlope(V); }},
      {"Boundary Closed", true, [](TDepositionPath&, TDepositionLine& L) { return L.Closed(); },
       [](TDepositionPath&, TDepositionLine& L, bool V) { L.SetClosed(V); }},
      {"Deposition Direction", true, [](TDepositionPath&, TDepositionLine& L) { return L.AutoDepositionSide; },
       [](TDepositionPath&, TDepositionLine& L, bool V) { L.AutoDepositionSide = V; }},
      {"Vector Direction", true, [](TDepositionPath&, TDepositionLine& L) { return L.AutoVectorDirection; },
       [](TDepositionPath&, TDepositionLine& L, bool V) { L.AutoVectorDirection = V; }},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Caption);
    TModel m;
    TDepositionPath path(&m.Params);
    TDepositionLine line(vtVectorBoundary, &m.Params);
    TUndoRedo undo;
    QCheckBox box(QString::fromLatin1(c.Caption));
    // Set before the handler is connected, so matching the box to the model records nothing.
    box.setChecked(c.Read(path, line));
    int recorded = 0;
    QObject::connect(&box, &QCheckBox::toggled, [&](bool Checked) {
      // When toggled arrives the box already has its new state while the path or line still has
      // the old one, so the item is made before Apply. Unlike the number boxes, this handler needs
      // the manager's flag to tell a user's click from a toggle made by undo.
      if (undo.Enabled()) {
        ++recorded;
        if (c.OnLine)
          undo.Add(std::make_shared<TUndoDepositionLineCheckBox>(&box, &line));
        else
          undo.Add(std::make_shared<TUndoDepositionPathCheckBox>(&box, &path));
      }
      // This stays outside the test for Enabled. Inside it, undo would move the box and leave the
      // model behind.
      c.Apply(path, line, Checked);
    });
    // Taken from the model rather than written in the table, so the test holds whichever way a
    // setting starts.
    const bool before = c.Read(path, line);
    box.click();
    EXPECT_EQ(c.Read(path, line), !before);
    undo.DoUndo();
    EXPECT_EQ(c.Read(path, line), before);
    EXPECT_EQ(box.isChecked(), before);
    undo.DoRedo();
    EXPECT_EQ(c.Read(path, line), !before);
    undo.DoUndo();
    EXPECT_EQ(c.Read(path, line), before);
    EXPECT_EQ(recorded, 1);
    // Puts the item back on the undo stack. Without this the count below would be 0 even if
    // disposing dropped nothing.
    undo.DoRedo();
    undo.DisposeItem(c.OnLine ? static_cast<TObject*>(&line) : static_cast<TObject*>(&path));
    EXPECT_EQ(undo.UndoStack().Count(), 0);
  }
}

// Radio buttons of a line: the item is made with the button of the line's
// present setting and the one clicked; undo and redo alternate between them.
TEST(DepositionPageUndo, LineRadioButtons) {
  TModel m;
  TDepositionLine line(vtVectorBoundary, &m.Params);
  line.AutoDepositionSide = false;
  line.SetDepositionSide(wsLeft);
  TUndoRedo undo;
  QWidget group;
  auto* rbLeft = new QRadioButton(QStringLiteral("Left of Line"), &group);
  auto* rbRight = new QRadioButton(QStringLiteral("Right of Line"), &group);
  auto* rbOn = new QRadioButton(QStringLiteral("360 Degrees"), &group);
  const std::pair<QRadioButton*, TWhichSide> buttons[] = {{rbLeft, wsLeft}, {rbRight, wsRight}, {rbOn, wsOn}};
  rbLeft->setChecked(true);
  int recorded = 0;
  for (const auto& [button, side] : buttons) {
    // The structured bindings are copied into named captures because C++17 does not let a lambda
    // capture them directly. Everything else is held by reference and lives until the test ends.
    QObject::connect(button, &QRadioButton::toggled, [&, button = button, side = side](bool Checked) {
      // One click in an exclusive group emits toggled for the button switched off as well as the
      // one switched on. Acting on both would record two items and set the side back to the old
      // button's.
      if (!Checked) return;
      if (undo.Enabled()) {
        QRadioButton* present = nullptr;
        // Looks up the button of the side still stored, so it has to run before SetDepositionSide.
        // On the first click the line holds wsLeft and present becomes rbLeft.
        for (const auto& [b, s] : buttons)
          if (s == line.StoredDepositionSide()) present = b;
        ++recorded;
        undo.Add(std::make_shared<TUndoDepositionLineRadioButton>(present, button, &line));
      }
      // Runs during undo too, as that is how a button checked by the manager reaches the line.
      line.SetDepositionSide(side);
    });
  }
  rbRight->click();
  EXPECT_EQ(line.StoredDepositionSide(), wsRight);
  for (int round = 0; round < 2; ++round) {
    undo.DoUndo();
    EXPECT_TRUE(rbLeft->isChecked());
    EXPECT_EQ(line.StoredDepositionSide(), wsLeft);
    undo.DoRedo();
    EXPECT_TRUE(rbRight->isChecked());
    EXPECT_EQ(line.StoredDepositionSide(), wsRight);
  }
  EXPECT_EQ(recorded, 1);
  undo.DisposeItem(&line);
  EXPECT_EQ(undo.UndoStack().Count(), 0);
}

// Vector spacing and count restore into the settings object current when
// the item was made, and show the value in the box.
TEST(DepositionPageUndo, LineVectorSpacingAndCount) {
  TModel m;
  TDepositionLine line(vtVectorBoundary, &m.Params);
  // A reference to the settings object itself, so the checks below read the very object the items
  // were made on.
  TDepositionVectorData& settings = *line.DepositionVectors->VectorGenData;
  settings.Spacing = 50;
  settings.Count = 4;
  TNumberBox spacingBox;
  TNumberBox countBox;
  TUndoRedo undo;
  // Recorded by hand in the order a page handler uses: the item first, while the spacing is 50,
  // then the new value.
  undo.Add(std::make_shared<TUndoDepositionLineVectorSpacing>(&spacingBox, &line));
  settings.Spacing = 20;
  undo.Add(std::make_shared<TUndoDepositionLineVectorCount>(&countBox, &line));
  settings.Count = 9;

  undo.DoUndo();
  EXPECT_EQ(settings.Count, 4);
  EXPECT_DOUBLE_EQ(countBox.Value(), 4);
  undo.DoRedo();
  EXPECT_EQ(settings.Count, 9);
  EXPECT_DOUBLE_EQ(countBox.Value(), 9);
  // The first of these undoes the count again and the second reaches the spacing item beneath it.
  undo.DoUndo();
  undo.DoUndo();
  EXPECT_DOUBLE_EQ(settings.Spacing, 50);
  EXPECT_DOUBLE_EQ(spacingBox.Value(), 50);
  undo.DoRedo();
  EXPECT_DOUBLE_EQ(settings.Spacing, 20);

  // Puts a count item beside the spacing item, so that disposing has one of each kind to drop.
  undo.Add(std::make_shared<TUndoDepositionLineVectorCount>(&countBox, &line));
  undo.DisposeItem(line.DepositionVectors);
  EXPECT_EQ(undo.UndoStack().Count(), 0) << "the items hold the settings of that vector list";
}

}  // namespace DepositionPageUndoTest
