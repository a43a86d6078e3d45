// Rows that leave a deposition page of the main window over the basin
// project, as a user makes them leave: an import on the raise page while
// the line names its sets, a line's row deleted before a new project drops
// the undo, "Delete All Data" on the raise page while an undo item of a node
// holds a set that goes. Freed memory read on the way fails the case under
// the sanitizers.
#include <QFile>
#include <QMenu>
#include <QToolBar>
#include <QToolButton>

#include "core/EnvironmentSettings.h"
#include "core/ui/VirtualStringGrid.h"
#include "deposition/geometry/DepositionLineArray.h"
#include "deposition/geometry/DepositionNodeLine.h"
#include "deposition/geometry/DepositionNodePoint.h"
#include "deposition/geometry/DepositionPath.h"
#include "deposition/inputs/RaiseElev.h"
#include "tests/app/MainWindowFixture.h"
#include "tests/app/MainWindowRunFixture.h"

namespace {

class MainWindowListReplace : public MainWindowRun::MainWindowRunTest {
 protected:
  TListRaiseElev& Raises() const { return *Form->ModelTD()->RaiseElevs; }
  TDepositionLine& Line() const { return *Form->ModelTD()->DepositionLines->Line(0); }
  // A tool bar's button pressed as a user presses it.
  static void Press(QToolBar& Bar, QAction& Action) {
    auto* button = qobject_cast<QToolButton*>(Bar.widgetForAction(&Action));
    ASSERT_NE(button, nullptr);
    ASSERT_TRUE(button->isVisible() && button->isEnabled());
    QTest::mouseClick(button, Qt::LeftButton);
    QApplication::processEvents();
  }
  // Every cell of the grid read, as painting it does.
  void ReadGrid() {
    IListDataEdit* list = Form->DataList();
    ASSERT_NE(list, nullptr);
    for (int record = 1; record <= list->GetCount(); ++record)
      for (int field = 0; field < list->FieldCount(); ++field) (void)list->DataToString(record, field);
    Form->DataGrid->repaint();
  }
};

// File | Import | ASCII on the raise page: replacing the sets the line uses
// is refused with the page's warning before anything changes; keeping them
// appends.
TEST_F(MainWindowListReplace, ImportOnTheRaisePageKeepsTheSetsInUse) {
  Form->TDAction(QStringLiteral("actRaiseElev"))->trigger();
  ASSERT_EQ(Form->DataList(), &Raises());
  const QString file = Dir.File(QStringLiteral("raises.txt"));
  QFile text(file);
  ASSERT_TRUE(text.open(QIODevice::WriteOnly));
  text.write("104 110\n");
  text.close();
  TRaiseElev* used = Raises().Record(0);
  ASSERT_TRUE(Form->ModelTD()->RaiseElevUsed(used));
  for (const int answer : {ImportActionDeleteWithoutUndo, ImportActionDeleteWithUndo}) {
    SCOPED_TRACE(answer);
    QAction* import = MenuPath(*Form, {"File", "Import", "ASCII"});
    ASSERT_NE(import, nullptr);
    Scripted().AnswerOpen({file});
    Scripted().AnswerTask({static_cast<TModalResult>(answer)});
    Scripted().Answer(mrOk);
    import->trigger();
    const std::vector<TAskedDialog> asked = Scripted().Asked();
    ASSERT_FALSE(asked.empty());
    EXPECT_EQ(asked.back().Text, TListRaiseElev::UsedRaisesText);
    EXPECT_EQ(asked.back().Type, mtWarning);
    Scripted().Reset();
    ASSERT_EQ(Raises().Count(), 1);
    EXPECT_EQ(Raises().Record(0), used);
    ReadGrid();
  }
  Scripted().AnswerOpen({file});
  Scripted().AnswerTask({static_cast<TModalResult>(ImportActionAppend)});
  MenuPath(*Form, {"File", "Import", "ASCII"})->trigger();
  ASSERT_EQ(Raises().Count(), 2);
  EXPECT_EQ(Raises().Record(0), used);
  EXPECT_EQ(Raises().Record(1)->Elevations, (std::vector<double>{104, 110}));
  ReadGrid();
}

// "Delete Row" on the line page, then a new project: the undo (holding the
// node) is dropped before the old project is cleared; the line's edges no
// longer point at the node by then.
TEST_F(MainWindowListReplace, LineRowDeletedThenANewProject) {
  Form->TDAction(QStringLiteral("actDepositionLine"))->trigger();
  ASSERT_EQ(Form->DataList(), static_cast<IListDataEdit*>(&Line()));
  ASSERT_TRUE(Line().HasVectors());
  MainWindowRun::SaveScreenshot(*Form, QStringLiteral("line-before-row-deleted"));
  Form->DataGrid->SetActiveRecord(2);
  Press(*Form->tbData, *Form->actDataListDeleteRow);
  EXPECT_EQ(Line().Count(), 3);
  EXPECT_FALSE(Line().HasVectors());
  ReadGrid();
  MainWindowRun::SaveScreenshot(*Form, QStringLiteral("line-row-deleted"));
  Scripted().Answer(mrYes);
  Press(*Form->tbFile, *Form->actNewProject);
  EXPECT_EQ(Form->ModelTD()->DepositionLines->Count(), 1);
}

// The line's nodes are given a second raise set through the grid; "Delete
// All Data" without undo on the raise page then frees the first: the grid
// edits that would put it back go with it, so Undo cannot.
TEST_F(MainWindowListReplace, DeleteAllRaisesDropsTheEditsHoldingThem) {
  TModelDataVeskTD& model = *Form->ModelTD();
  Raises().Add();
  TRaiseElev* second = Raises().Record(1);
  Form->TDAction(QStringLiteral("actDepositionLine"))->trigger();
  for (int record = 1; record <= Line().Count(); ++record) {
    Form->DataGrid->SetActiveRecord(record);
    Form->UndoRedo->Add(Line().Node(record - 1)->GetUndo(DepositionFieldRaiseElev, nullptr));
    Line().StringToData(record, DepositionFieldRaiseElev, QStringLiteral("2"));
  }
  ASSERT_EQ(Line().Node(0)->RaiseElev(), second);
  // The paths and points let go of the first set too.
  for (int i = 0; i < model.DepositionNodes->Count(); ++i) model.DepositionNodes->Point(i)->SetRaiseElev(second);
  for (int i = 0; i < model.DepositionPaths->Count(); ++i) model.DepositionPaths->Path(i)->RaiseElev = second;
  ASSERT_FALSE(model.RaiseElevUsed(Raises().Record(0)));

  Form->TDAction(QStringLiteral("actRaiseElev"))->trigger();
  Form->EnvironmentOptions()->UndoRedoOptions().SetDeleteCountLimit(0);
  Scripted().AnswerTask({static_cast<TModalResult>(TFrmData::DeleteAnswerWithoutUndo)});
  Form->DeleteAllData(false);
  ASSERT_EQ(Raises().Count(), 1);
  EXPECT_EQ(Raises().Record(0), second);

  // Undo finds nothing that names the freed set.
  Form->TDAction(QStringLiteral("actDepositionLine"))->trigger();
  for (int i = 0; i < 8; ++i) MenuPath(*Form, {"Edit", "Undo"})->trigger();
  for (int i = 0; i < Line().Count(); ++i) EXPECT_EQ(Line().Node(i)->RaiseElev(), second);
  ReadGrid();
}

}  // namespace
