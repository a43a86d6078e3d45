// Undo of schedule rows: grid edits and pastes undone and redone through the
// undo manager, and the items dropped with the row or the material.
#include <gtest/gtest.h>

#include <memory>

#include "core/Undo.h"
#include "deposition/inputs/Material.h"
#include "deposition/inputs/MaterialUndo.h"

namespace MaterialUndoTest {

TEST(MaterialUndo, RowEditsUndoAndRedo) {
  TMaterial material(nullptr);
  auto* row = static_cast<TThroughput*>(material.Add());
  row->StartDate = 45000;
  row->Throughput = 5000;
  int refreshed = 0;
  const TOnUndo onUndo = [&refreshed] { ++refreshed; };
  EXPECT_EQ(row->GetUndo(2, onUndo), nullptr);

  TUndoRedo undoRedo;
  // Each edit as the grid makes it: the item first, then the new value.
  undoRedo.Add(row->GetUndo(1, onUndo));
  row->Throughput = 7500;
  undoRedo.Add(row->GetUndo(0, onUndo));
  row->StartDate = 45100;
  undoRedo.DoUndo();
  EXPECT_EQ(row->StartDate, 45000);
  EXPECT_EQ(row->Throughput, 7500);
  undoRedo.DoUndo();
  EXPECT_EQ(row->Throughput, 5000);
  undoRedo.DoRedo();
  EXPECT_EQ(row->Throughput, 7500);
  EXPECT_EQ(refreshed, 3);

  // A paste restores both fields.
  undoRedo.Add(row->GetUndoPaste(onUndo));
  row->StartDate = 1;
  row->Throughput = 2;
  undoRedo.DoUndo();
  EXPECT_EQ(row->StartDate, 45000);
  EXPECT_EQ(row->Throughput, 7500);
  undoRedo.DoRedo();
  EXPECT_EQ(row->StartDate, 1);
  EXPECT_EQ(row->Throughput, 2);
}

TEST(MaterialUndo, ItemsGoWithTheirRowOrMaterial) {
  TMaterial material(nullptr);
  auto* first = static_cast<TThroughput*>(material.Add());
  auto* second = static_cast<TThroughput*>(material.Add());
  TMaterial other(nullptr);
  auto* elsewhere = static_cast<TThroughput*>(other.Add());

  TUndoRedo undoRedo;
  undoRedo.Add(first->GetUndo(0, nullptr));
  undoRedo.Add(second->GetUndo(1, nullptr));
  undoRedo.Add(second->GetUndoPaste(nullptr));
  undoRedo.Add(elsewhere->GetUndo(1, nullptr));
  undoRedo.DisposeItem(second);
  EXPECT_EQ(undoRedo.UndoStack().Count(), 2);
  undoRedo.DisposeItem(&material);
  ASSERT_EQ(undoRedo.UndoStack().Count(), 1);
  EXPECT_EQ(std::dynamic_pointer_cast<TMaterialUndo>(undoRedo.UndoStack().Item(0))->DepositionData(), elsewhere);
}

}  // namespace MaterialUndoTest
