// The data array of the form: the chooser, navigation, reordering, adding
// and deleting lists, the description, the change of list as an undo step,
// and the actions each state allows.
#include <QAction>
#include <QLineEdit>
#include <QScrollBar>

#include "core/EnvironmentSettings.h"
#include "tests/views/ViewsTestSupport.h"

namespace {

class FrmDataListsTest : public TFormTest {
 protected:
  // Answers the "Delete Data List" question.
  void AnswerDelete(TModalResult Answer, bool KeepAsking) {
    TTaskDialogResult result;
    result.Result = Answer;
    result.VerificationChecked = KeepAsking;
    Scripted().AnswerTask(result);
  }
};

// A point list that cannot lose items.
class TFixedPointList : public TPointList {
 public:
  bool Supports(TDataListFunction Value) const override { return Value != dlfEditDelete && TPointList::Supports(Value); }
};

TEST_F(FrmDataListsTest, SettingTheArrayShowsItsActiveListAndRecordsNothing) {
  Points.SetActiveIndex(1);
  for (int i = 0; i < 3; ++i) dynamic_cast<TPointList*>(Points.AddNew(0))->AddPoint(i, 0, 0);
  Points.GetDataArray(1)->SetDescription(QStringLiteral("Toe"));
  Points.SetActiveIndex(1);
  Form->SetDataArray(&Points);
  EXPECT_EQ(Form->DataList(), Points.GetDataArray(1));
  EXPECT_EQ(ChooserTexts(), (QStringList{QStringLiteral("1"), QStringLiteral("2: Toe"), QStringLiteral("3")}));
  EXPECT_EQ(Form->cbxList->currentIndex(), 1);
  EXPECT_EQ(Form->edtListDescription->text(), QStringLiteral("Toe"));
  EXPECT_TRUE(Form->DataGrid->isVisibleTo(Form.get()));
  EXPECT_EQ(Form->DataGrid->ListGrid(), Points.GetDataArray(1));
  EXPECT_EQ(Form->UndoRedo->UndoStack().Count(), 0) << "changing the array is never an undo step";
  EXPECT_FALSE(Form->GetDataChanged());

  Form->SetDataArray(nullptr);
  EXPECT_EQ(Form->DataList(), nullptr);
  EXPECT_EQ(Form->DataGrid->ListGrid(), nullptr);
  EXPECT_FALSE(Form->cbxList->isEnabled());
  EXPECT_EQ(Form->cbxList->count(), 0);
}

// Which actions each state allows.
TEST_F(FrmDataListsTest, ActionRules) {
  ShowPoints({{1}});
  EXPECT_FALSE(Form->actDataListPrevious->isEnabled()) << "one list: nowhere to go";
  EXPECT_FALSE(Form->actDataListNext->isEnabled());
  EXPECT_FALSE(Form->cbxList->isEnabled());
  EXPECT_TRUE(Form->udListOrder->isEnabled());
  EXPECT_TRUE(Form->actDataListDelete->isEnabled());
  EXPECT_TRUE(Form->actDataListInsertRow->isEnabled());
  EXPECT_TRUE(Form->actDataListDeleteRow->isEnabled());
  EXPECT_TRUE(Form->actDataListDeleteAllData->isEnabled());

  Form->SetDataArrayList(&Points);
  EXPECT_TRUE(Form->actDataListPrevious->isEnabled());
  EXPECT_TRUE(Form->cbxList->isEnabled());

  // A list that cannot lose items: its rows cannot be deleted.
  TFixedPointList fixed;
  fixed.AddPoint(1, 1, 1);
  Form->SetDataArray(nullptr);
  Form->SetDataList(&fixed);
  EXPECT_TRUE(Form->actDataListInsertRow->isEnabled());
  EXPECT_FALSE(Form->actDataListDeleteRow->isEnabled());
  EXPECT_FALSE(Form->actDataListDeleteAllData->isEnabled());
  Form->SetDataList(nullptr);
}

TEST_F(FrmDataListsTest, NavigationAndUndoOfTheChangeOfList) {
  ShowPoints({{1}, {2}, {3}});
  Form->SelectNextDataList();
  Form->SelectNextDataList();
  EXPECT_EQ(Form->DataList(), Points.GetDataArray(2));
  Form->SelectNextDataList();
  EXPECT_EQ(Form->DataList(), Points.GetDataArray(2)) << "nothing after the last";
  Form->SelectPreviousDataList();
  EXPECT_EQ(Form->DataList(), Points.GetDataArray(1));
  EXPECT_EQ(Form->UndoRedo->UndoStack().Count(), 3);

  Form->actEditUndoExecute();
  EXPECT_EQ(Form->DataList(), Points.GetDataArray(2)) << "the list before the last change";
  EXPECT_EQ(Form->cbxList->currentIndex(), 2);
  EXPECT_EQ(Form->DataGrid->ListGrid(), Points.GetDataArray(2));
  Form->actEditRedoExecute();
  EXPECT_EQ(Form->DataList(), Points.GetDataArray(1));
  EXPECT_EQ(Form->cbxList->currentIndex(), 1);
}

TEST_F(FrmDataListsTest, AddingAListMarksTheProjectChanged) {
  ShowPoints({{1}});
  IListDataEdit* added = Form->SetDataArrayList(&Points);
  ASSERT_NE(added, nullptr);
  EXPECT_EQ(Points.GetListCount(), 2);
  EXPECT_EQ(Form->DataList(), added);
  EXPECT_EQ(ChooserTexts(), (QStringList{QStringLiteral("1"), QStringLiteral("2")}));
  EXPECT_TRUE(Form->GetDataChanged());
  EXPECT_EQ(Form->SetDataArrayList(nullptr), nullptr);
}

// The last entry deleted selects the one before it; the only list deleted
// leaves no list, hides the grid and shows the large add button.
TEST_F(FrmDataListsTest, DeletingLists) {
  ShowPoints({{1}, {2}, {3}});
  Form->show();
  Form->SelectNextDataList();
  Form->SelectNextDataList();
  Form->InsertRow();  // an undo item of the list about to go
  const int before = Form->UndoRedo->UndoStack().Count();
  AnswerDelete(mrOk, true);
  Form->DeleteDataList();
  EXPECT_EQ(Points.GetListCount(), 2);
  EXPECT_EQ(Form->DataList(), Points.GetDataArray(1));
  EXPECT_EQ(Form->cbxList->currentIndex(), 1);
  EXPECT_EQ(ChooserTexts(), (QStringList{QStringLiteral("1"), QStringLiteral("2")}));
  EXPECT_LT(Form->UndoRedo->UndoStack().Count(), before) << "the undo items of the deleted list went with it";
  ASSERT_EQ(Scripted().Asked().size(), 1u);
  EXPECT_EQ(Scripted().Asked()[0].Text, QStringLiteral("Do you want to permanently delete the Data List?"));

  // "No" keeps the list.
  AnswerDelete(mrCancel, true);
  Form->DeleteDataList();
  EXPECT_EQ(Points.GetListCount(), 2);

  // Cleared check box: the option goes off and nothing is asked after.
  AnswerDelete(mrOk, false);
  Form->DeleteDataList();
  EXPECT_FALSE(Form->EnvironmentOptions()->AskBeforeDeleteList);
  Form->DeleteDataList();
  EXPECT_EQ(Points.GetListCount(), 0);
  EXPECT_EQ(Form->DataList(), nullptr);
  EXPECT_FALSE(Form->DataGrid->isVisible());
  EXPECT_TRUE(Form->btnDataListAdd->isVisible());
  EXPECT_FALSE(Form->actDataListDelete->isEnabled());

  // The large button adds a list.
  QTest::mouseClick(Form->btnDataListAdd, Qt::LeftButton);
  EXPECT_EQ(Points.GetListCount(), 1);
  EXPECT_TRUE(Form->DataGrid->isVisible());
  EXPECT_FALSE(Form->btnDataListAdd->isVisible());
}

TEST_F(FrmDataListsTest, ReorderAndDescription) {
  ShowPoints({{1}, {2}, {3}});
  Form->SelectNextDataList();
  TPointList* moved = PointsList(1);
  Form->udListOrderClick(TUpDown::btPrev);  // changes places with the list after it
  EXPECT_EQ(PointsList(2), moved);
  EXPECT_EQ(Form->cbxList->currentIndex(), 2);
  Form->udListOrderClick(TUpDown::btNext);  // and back before it
  EXPECT_EQ(PointsList(1), moved);
  EXPECT_EQ(Form->cbxList->currentIndex(), 1);

  QTest::keyClicks(Form->edtListDescription, QStringLiteral("Crest"));
  EXPECT_EQ(moved->GetDescription(), QStringLiteral("Crest"));
  EXPECT_EQ(Form->cbxList->itemText(1), QStringLiteral("2: Crest"));
  EXPECT_TRUE(Form->GetDataChanged());
}

}  // namespace
