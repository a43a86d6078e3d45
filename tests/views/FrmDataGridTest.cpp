// Editing through the grid: cell edits, rows, "Delete All Data", marked
// rows, marking, the clipboard, the property editor, the node-string
// commands, and undo and redo of each.
#include <QAction>
#include <QLineEdit>
#include <QMenu>

#include "core/EnvironmentSettings.h"
#include "core/UndoListData.h"
#include "core/ui/FrmProperty.h"
#include "tests/views/ViewsTestSupport.h"

namespace {

// The fixture adds an array of node strings to the inherited form, so a test can show either a
// string through ShowString or a point list through ShowPoints. Grid records count from 1 while
// nodes and items count from 0: record 2 is node 1.
class FrmDataGridTest : public TFormTest {
 protected:
  // A string array with one string of nodes at the given plan points (z 0).
  TListNode3DLine* ShowString(const std::vector<std::pair<double, double>>& Points, bool Closed = false) {
    // If the array made another kind of list, the cast would give null and the calls below would
    // crash.
    auto* line = dynamic_cast<TListNode3DLine*>(Strings.AddNew(0));
    for (const auto& [x, y] : Points) static_cast<TNode3D*>(line->Add())->CoOrd = {x, y, 0};
    line->SetClosed(Closed);
    // The active index is set before the array goes to the form, because the form opens on the
    // array's active list. Index 0 is the new string only if the array was empty before.
    Strings.SetActiveIndex(0);
    Form->SetDataArray(&Strings);
    return line;
  }
  // Returns the coordinates by value, so a snapshot taken before an edit keeps the old numbers for
  // comparison.
  static std::vector<TCoOrd> CoOrds(const TListNode3DLine& Line) {
    std::vector<TCoOrd> coords;
    for (int i = 0; i < Line.Count(); ++i) coords.push_back(Line.GetNode(i)->CoOrd);
    return coords;
  }
  // C++ destroys Strings, a member of this class, before the members of the base class, the form
  // among them. Dropping the form here keeps it from outliving the array it was given.
  void TearDown() override {
    Form.reset();
    TFormTest::TearDown();
  }

  TStringArray Strings;
};

// Compares exactly, without a tolerance: undo has to restore the same numbers, not near ones. The
// sizes come first because the loop indexes B by A's length.
bool SameCoOrds(const std::vector<TCoOrd>& A, const std::vector<TCoOrd>& B) {
  if (A.size() != B.size()) return false;
  for (size_t i = 0; i < A.size(); ++i)
    if (A[i].x != B[i].x || A[i].y != B[i].y || A[i].z != B[i].z) return false;
  return true;
}

// A typed cell is one undo item; undo and redo put the value back and forth
// and mark the project changed (the lists cannot while the undo manager
// runs the item).
TEST_F(FrmDataGridTest, CellEditsUndoAndMarkTheProjectChanged) {
  TListNode3DLine* line = ShowString({{1, 2}, {3, 4}});
  ASSERT_TRUE(ShowActive(*Form));
  Form->DataGrid->setFocus();
  // Row 2 is the second node, the one at x 3, since the data rows start at 1.
  ASSERT_TRUE(Form->DataGrid->MoveCurrent(Form->DataGrid->DataStartCol(), 2));
  QTest::keyClicks(GridKeys(), QStringLiteral("9"));
  // Return ends the cell edit. The typed 9 replaces the 3 instead of extending it, and typing plus
  // Return make a single undo item.
  QTest::keyClick(GridKeys(), Qt::Key_Return);
  EXPECT_EQ(line->GetNode(1)->CoOrd.x, 9);
  ASSERT_EQ(Form->UndoRedo->UndoStack().Count(), 1);

  // The flag is cleared so that the true seen below can come only from the undo.
  Form->SetDataChanged(false);  // as after a save
  Form->actEditUndoExecute();
  EXPECT_EQ(line->GetNode(1)->CoOrd.x, 3);
  EXPECT_TRUE(Form->GetDataChanged()) << "an undo changes the data";
  // Cells takes column then row, DataToString record then field, so both name the x of the second
  // node.
  EXPECT_EQ(Form->DataGrid->Cells(Form->DataGrid->DataStartCol(), 2), Form->DataList()->DataToString(2, 0))
      << "the grid shows the value put back";
  Form->SetDataChanged(false);
  Form->actEditRedoExecute();
  EXPECT_EQ(line->GetNode(1)->CoOrd.x, 9);
  EXPECT_TRUE(Form->GetDataChanged());
  EXPECT_GE(Form->Undone, 2) << "every item the form made calls back after its undo or redo";
}

// The list goes {1, 2}, {1, 2, 0} after the insert, the same after the delete at record 4, then
// {2, 0}. Two undos lead back to {1, 2}, which also shows that the delete with no effect left no
// undo item: with one, the second undo would stop at {1, 2, 0}.
TEST_F(FrmDataGridTest, RowsAtTheEndOfTheList) {
  ShowPoints({{1, 2}});
  Form->DataGrid->SetActiveRecord(3);  // one past the last
  Form->InsertRow();
  EXPECT_EQ(PointsList(0)->Xs(), (std::vector<double>{1, 2, 0})) << "inserting at the count appends";
  Form->DataGrid->SetActiveRecord(4);
  Form->DeleteRow();
  EXPECT_EQ(PointsList(0)->Count(), 3) << "nothing to delete past the last";
  Form->DataGrid->SetActiveRecord(1);
  Form->DeleteRow();
  EXPECT_EQ(PointsList(0)->Xs(), (std::vector<double>{2, 0}));
  Form->actEditUndoExecute();
  Form->actEditUndoExecute();
  EXPECT_EQ(PointsList(0)->Xs(), (std::vector<double>{1, 2}));
  // DeleteDataIndex counts from 0, unlike the active record, so this removes the first item.
  EXPECT_TRUE(Form->DeleteDataIndex(0));
  EXPECT_EQ(PointsList(0)->Xs(), (std::vector<double>{2}));
}

// "Delete All Data": no question up to the environment's limit, the
// question beyond it; each answer does what it says; items other data use
// stay in every case.
TEST_F(FrmDataGridTest, DeleteAllData) {
  const int limit = Form->EnvironmentOptions()->UndoRedoOptions().DeleteCountLimit();
  std::vector<double> many(static_cast<size_t>(limit));
  // Each x equals its index, so the values left after a delete name the items that were kept. The
  // limit has to be above 5 for item 5 to exist.
  for (int i = 0; i < limit; ++i) many[static_cast<size_t>(i)] = i;
  ShowPoints({many});
  Form->Used = {0, 5};
  Form->DeleteAllData(true);
  EXPECT_TRUE(Scripted().Asked().empty()) << limit << " items: no question";
  EXPECT_EQ(PointsList(0)->Xs(), (std::vector<double>{0, 5}));
  // The restored items must go around the two that stayed: 1 to 4 between them and the others
  // after 5. Appending them would give the right count but the wrong order.
  Form->actEditUndoExecute();
  EXPECT_EQ(PointsList(0)->Xs(), many) << "every item back in its place";
  Form->actEditRedoExecute();
  EXPECT_EQ(PointsList(0)->Count(), 2);
  Form->actEditUndoExecute();

  // The undo above left exactly the limit's number of items; this one more is the smallest list
  // that brings up the question.
  PointsList(0)->AddPoint(limit, 0, 0);
  struct TCase {
    int Answer;
    int CountAfter;
    bool Undoable;
  };
  // The order matters because the cases share one list. Cancel leaves it whole, the delete with
  // undo is undone at the end of its turn, and the delete that cannot be undone comes last.
  for (const TCase& c : {TCase{mrCancel, limit + 1, false}, TCase{TFrmData::DeleteAnswerWithUndo, 2, true},
                         TCase{TFrmData::DeleteAnswerWithoutUndo, 2, false}}) {
    SCOPED_TRACE(c.Answer);
    Scripted().Reset();
    // An emptied undo stack lets the check below tell whether this case alone recorded anything.
    Form->UndoRedo->Clear();
    Scripted().Answer(static_cast<TModalResult>(c.Answer));
    Form->DeleteAllData(true);
    ASSERT_EQ(Scripted().Asked().size(), 1u);
    EXPECT_EQ(Scripted().Asked()[0].Caption, QStringLiteral("Delete Data"));
    // The number in the text is the whole count of the list, with the two items in use included,
    // although those stay.
    EXPECT_EQ(Scripted().Asked()[0].Text, QStringLiteral("This action will delete %1 Datas").arg(limit + 1));
    EXPECT_EQ(PointsList(0)->Count(), c.CountAfter);
    EXPECT_EQ(Form->UndoRedo->UndoStack().Count() > 0, c.Undoable);
    if (c.Undoable) {
      Form->actEditUndoExecute();
      EXPECT_EQ(PointsList(0)->Count(), limit + 1);
    }
  }
}

// Deleting without undo after an undone delete: the redo of the first
// delete names items that are then freed, so it must go with them.
TEST_F(FrmDataGridTest, DeleteWithoutUndoDropsTheRedoOfEarlierDeletes) {
  ShowPoints({{1, 2, 3, 4}});
  // The marks run parallel to the items, so 2 and 4 go. The delete has already happened when the
  // undo item comes back, and the caller has to add that item to the undo manager before it can be
  // undone.
  std::shared_ptr<TUndoListData> undo = Form->DeleteMarkedData({0, 1, 0, 1}, PointsList(0));
  ASSERT_TRUE(undo);
  Form->UndoRedo->Add(undo);
  EXPECT_EQ(PointsList(0)->Xs(), (std::vector<double>{1, 3}));
  Form->actEditUndoExecute();
  // This makes sure there is a redo to lose; without it the later check would pass for nothing.
  ASSERT_TRUE(Form->UndoRedo->Redo());
  Form->Used = {};
  // With a limit of 1 the four items bring up the question, the only way here to reach the answer
  // without undo.
  Form->EnvironmentOptions()->UndoRedoOptions().SetDeleteCountLimit(1);
  Scripted().Answer(static_cast<TModalResult>(TFrmData::DeleteAnswerWithoutUndo));
  Form->DeleteAllData(true);
  EXPECT_FALSE(PointsList(0)->HasData());
  EXPECT_FALSE(Form->UndoRedo->Redo());
  Form->actEditRedoExecute();  // nothing left to redo
  EXPECT_FALSE(PointsList(0)->HasData());
}

// A null result has three meanings here: nothing was marked, the user cancelled, or the items were
// deleted without undo. Only the list's contents tell them apart, so each call is followed by a
// look at the list or a further delete.
TEST_F(FrmDataGridTest, DeleteMarkedData) {
  ShowPoints({{1, 2, 3}});
  EXPECT_EQ(Form->DeleteMarkedData({0, 0, 0}, PointsList(0)), nullptr) << "nothing marked";
  std::shared_ptr<TUndoListData> undo = Form->DeleteMarkedData({1, 0, 1}, PointsList(0));
  ASSERT_TRUE(undo) << "under the limit: with undo, no question";
  EXPECT_EQ(PointsList(0)->Xs(), std::vector<double>{2});
  Form->UndoRedo->Add(undo);
  Form->actEditUndoExecute();
  EXPECT_EQ(PointsList(0)->Xs(), (std::vector<double>{1, 2, 3}));

  Form->EnvironmentOptions()->UndoRedoOptions().SetDeleteCountLimit(1);
  Scripted().Answer(mrCancel);
  EXPECT_EQ(Form->DeleteMarkedData({1, 0, 1}, PointsList(0)), nullptr);
  EXPECT_EQ(PointsList(0)->Count(), 3);
  Scripted().Answer(static_cast<TModalResult>(TFrmData::DeleteAnswerWithoutUndo));
  EXPECT_EQ(Form->DeleteMarkedData({1, 0, 1}, PointsList(0)), nullptr);
  EXPECT_EQ(PointsList(0)->Xs(), std::vector<double>{2});
}

// The popup handler brings the menu's state up to date, so it runs again after a change before the
// actions are read. Record 2 is active throughout, which is item 1 in GetMarked and ClipboardLine.
TEST_F(FrmDataGridTest, MarkingAndItsMenu) {
  ShowPoints({{1, 2, 3}});
  Form->DataGrid->SetActiveRecord(2);
  Form->pmDataGridPopup();
  EXPECT_TRUE(Form->actDataListMarkData->isVisible());
  EXPECT_FALSE(Form->actDataListMarkData->isChecked());
  EXPECT_FALSE(Form->actDataListUnmarkAll->isEnabled());
  Form->actDataListMarkDataExecute();
  EXPECT_TRUE(PointsList(0)->GetMarked(1));
  Form->pmDataGridPopup();
  EXPECT_TRUE(Form->actDataListMarkData->isChecked());
  EXPECT_TRUE(Form->actDataListUnmarkAll->isEnabled());
  EXPECT_TRUE(Form->actDataListCopyMarked->isEnabled());
  Form->actDataListCopyMarkedExecute();
  EXPECT_EQ(Scripted().ClipboardText(), PointsList(0)->ClipboardLine(1) + QStringLiteral("\r\n"));
  Form->actDataListMarkDataExecute();
  EXPECT_FALSE(PointsList(0)->GetMarked(1)) << "Mark toggles";
  Form->actDataListMarkAllExecute();
  EXPECT_TRUE(PointsList(0)->AllMarked());
  Form->pmDataGridPopup();
  EXPECT_FALSE(Form->actDataListMarkAll->isEnabled());
  Form->actDataListUnmarkAllExecute();
  EXPECT_FALSE(PointsList(0)->HasMarked());
  // Node strings show their commands; point lists do not.
  EXPECT_FALSE(Form->mniSetSlope->isVisible());
  EXPECT_FALSE(Form->mniLineSplitter->isVisible());
}

TEST_F(FrmDataGridTest, Clipboard) {
  ShowString({{1, 2}});
  Form->mniClipBrdCopyHeadingsClick();
  EXPECT_EQ(Scripted().ClipboardText(), QStringLiteral("X\tY\tZ")) << "three fields, two tabs";
  // The form lets go of the string array before the points are shown.
  Form->SetDataArray(nullptr);

  ShowPoints({{1, 2}});
  // A widget gets the keyboard focus only in an active window, and the focus decides where the
  // paste goes.
  ASSERT_TRUE(ShowActive(*Form));
  Form->actClipboardCopyDataListExecute();
  EXPECT_EQ(Scripted().ClipboardText(), PointsList(0)->ClipboardString());

  // Pasting while the grid has the focus pastes into the list, one undo
  // item; while an edit box has it, only the box changes.
  Scripted().SetClipboardText(QStringLiteral("7\t8\t9\r\n"));
  Form->DataGrid->setFocus();
  QApplication::processEvents();
  // Record 3 is one past the last of the two points, so the pasted row lands at the end.
  Form->DataGrid->SetActiveRecord(3);
  Form->actClipboardPasteExecute();
  EXPECT_EQ(PointsList(0)->Xs(), (std::vector<double>{1, 2, 7}));
  EXPECT_EQ(Form->UndoRedo->UndoStack().Count(), 1);
  Form->edtListDescription->setFocus();
  QApplication::processEvents();
  Form->actClipboardPasteExecute();
  EXPECT_TRUE(Form->edtListDescription->text().startsWith(QStringLiteral("7")));
  EXPECT_EQ(PointsList(0)->Count(), 3) << "the list is left alone";
  EXPECT_EQ(Form->UndoRedo->UndoStack().Count(), 1);
  Form->mnuEditClick();
  EXPECT_TRUE(Form->mnuPaste->isEnabled());
}

// FrmPropertyEdit is a global pointer that is null while no editor is open. It is checked before
// use, and the same command both opens and closes the editor.
TEST_F(FrmDataGridTest, PropertiesCommandTogglesTheEditor) {
  ShowString({{0, 0}, {10, 0}});
  Form->actViewPropertiesExecute();
  ASSERT_NE(FrmPropertyEdit, nullptr);
  EXPECT_TRUE(FrmPropertyEdit->isVisible());
  EXPECT_FALSE(FrmPropertyEdit->Properties().empty());
  Form->pmDataGridPopup();
  EXPECT_FALSE(Form->mniProperties->isEnabled()) << "open already";
  Form->actViewPropertiesExecute();
  EXPECT_EQ(FrmPropertyEdit, nullptr) << "the second time closes it";
}

// "Set Slope", "Reverse Node Order" and "Audit" are each one undo step.
TEST_F(FrmDataGridTest, NodeStringCommandsAreUndoable) {
  TListNode3DLine* line = ShowString({{0, 0}, {10, 0}, {20, 0}, {30, 0}});
  const std::vector<TCoOrd> start = CoOrds(*line);
  Form->pmDataGridPopup();
  EXPECT_TRUE(Form->mniSetSlope->isVisible());
  EXPECT_TRUE(Form->mniAudit->isVisible());
  EXPECT_TRUE(Form->mniReverseNodeOrder->isVisible());

  ASSERT_TRUE(Form->SetNodeStringSlope(0.1, line->GetNode(0)));
  // A slope of 0.1 over the 30 units from the first node to the last gives z 3. The tolerance is
  // needed because 0.1 has no exact binary form.
  EXPECT_NEAR(line->GetNode(3)->CoOrd.z, 3.0, 1e-12);
  // Comparing the pointer shows that reversing moves the node objects themselves and does not just
  // swap their coordinates.
  TNode3D* first = line->GetNode(0);
  ASSERT_TRUE(Form->ReverseNodeOrder());
  EXPECT_EQ(line->GetNode(3), first);
  ASSERT_TRUE(Form->AuditNodeString(15));  // takes out the middle nodes in line
  EXPECT_EQ(line->Count(), 2);
  EXPECT_EQ(Form->UndoRedo->UndoStack().Count(), 3);

  // The steps come off in reverse order: the audit (2 nodes back to 4), the reversal (first at
  // index 0 again), then the slope (z 0). The single redo that follows therefore brings back the
  // slope alone.
  Form->actEditUndoExecute();
  EXPECT_EQ(line->Count(), 4);
  Form->actEditUndoExecute();
  EXPECT_EQ(line->GetNode(0), first);
  Form->actEditUndoExecute();
  EXPECT_TRUE(SameCoOrds(CoOrds(*line), start));
  Form->actEditRedoExecute();
  EXPECT_NEAR(line->GetNode(3)->CoOrd.z, 3.0, 1e-12);
}

// The audit takes out the nodes the string's own thinning would, with undo;
// its spacing must be a number above 0.
TEST_F(FrmDataGridTest, AuditMatchesTheStringsThinning) {
  // The gaps are 1, 4, 3, 0.5, about 4.03 and 9, so 0.6 exceeds one gap, 2 exceeds two, 4.5
  // exceeds all but the last, and 50 is wider than the whole string.
  const std::vector<std::pair<double, double>> points{{0, 0}, {1, 0}, {5, 0}, {5, 3}, {5, 3.5}, {9, 4}, {0, 4}};
  struct TCase {
    double Spacing;
    bool Closed;
  };
  for (const TCase& c : {TCase{0.6, false}, TCase{2, false}, TCase{4.5, false}, TCase{2, true}, TCase{50, true}}) {
    SCOPED_TRACE(::testing::Message() << c.Spacing << (c.Closed ? " closed" : " open"));
    Strings.RemoveAll();
    TListNode3DLine* line = ShowString(points, c.Closed);
    TListNode3DLine reference;
    // The reference gets its own nodes, so thinning it leaves the shown string untouched.
    for (int i = 0; i < line->Count(); ++i) static_cast<TNode3D*>(reference.Add())->CoOrd = line->GetNode(i)->CoOrd;
    reference.SetClosed(c.Closed);
    reference.Simplify(c.Spacing);
    Form->AuditNodeString(c.Spacing);
    EXPECT_TRUE(SameCoOrds(CoOrds(*line), CoOrds(reference)));
    Form->actEditUndoExecute();
    EXPECT_EQ(line->Count(), static_cast<int>(points.size()));
    // The form and the undo items must let go of this string before the next turn removes it from
    // the array.
    Form->SetDataArray(nullptr);
    Form->UndoRedo->Clear();
  }
  TListNode3DLine* line = ShowString(points);
  // NaN is tried as well because it compares false with any number, so a check for "0 or less"
  // would let it through.
  for (double spacing : {0.0, -2.0, std::numeric_limits<double>::quiet_NaN()}) {
    Scripted().Reset();
    Scripted().Answer(mrOk);
    EXPECT_FALSE(Form->AuditNodeString(spacing));
    ASSERT_EQ(Scripted().Asked().size(), 1u);
    EXPECT_EQ(Scripted().Asked()[0].Text, QStringLiteral("The node spacing must be a number greater than 0."));
  }
  EXPECT_EQ(line->Count(), static_cast<int>(points.size()));
}

}  // namespace
