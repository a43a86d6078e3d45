// The root data form: what construction leaves, the working state, closing,
// the window list, status and progress, the project's changed flag and the
// keys of the grid.
#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QProgressBar>
#include <QScrollBar>
#include <thread>

#include "core/CancelOp.h"
#include "core/EnvironmentSettings.h"
#include "core/FilesMenu.h"
#include "core/UIControls.h"
#include "core/VersionData.h"
#include "core/VeskIniFile.h"
#include "tests/views/ViewsTestSupport.h"

namespace {

class FrmDataTest : public TFormTest {};

TEST_F(FrmDataTest, ConstructionLeavesUndoOnAndTheProjectUnchanged) {
  EXPECT_TRUE(Form->UndoRedo->Enabled());
  EXPECT_EQ(Form->UndoRedo->UndoStack().Count(), 0);
  EXPECT_FALSE(Form->GetDataChanged());
  EXPECT_FALSE(Form->GetWorking());
  EXPECT_EQ(Form->FileVerify()->Version, TFileVersion::Create(1, 27));
  EXPECT_EQ(GlobalStatusPanel->Text(), QString());
  Form->SetStatusMessage(QStringLiteral("Loading"));
  EXPECT_EQ(GlobalStatusPanel->Text(), QStringLiteral("Loading")) << "status-bar panel 0 is the program's panel";
  EXPECT_FALSE(Form->btnDataListAdd->isVisible());
  EXPECT_FALSE(Form->actDataListNew->isEnabled()) << "no data array yet";
}

// The recent files are read once at start; a file remembered twice shows
// once.
TEST_F(FrmDataTest, RecentFilesShowOnceAfterStart) {
  {
    TVeskIniFile ini(DefaultIniName());
    ini.WriteInteger(QStringLiteral("FileNames"), QStringLiteral("Count"), 3);
    ini.WriteString(QStringLiteral("FileNames"), QStringLiteral("1"), QStringLiteral("/data/a.txt"));
    ini.WriteString(QStringLiteral("FileNames"), QStringLiteral("2"), QStringLiteral("/data/b.txt"));
    ini.WriteString(QStringLiteral("FileNames"), QStringLiteral("3"), QStringLiteral("/data/a.txt"));
  }
  Form.reset(TFrmData::Create<TFrmTestData>());
  ASSERT_EQ(Form->FilesMenu()->Count(), 2);
  EXPECT_EQ(Form->FilesMenu()->Entry(0).Name, QStringLiteral("/data/a.txt"));
  EXPECT_EQ(Form->mnuRecentFiles->actions().size(), 2);
  EXPECT_TRUE(Form->mnuRecentFiles->isEnabled());
}

// Working nests: the actions come back only when every SetWorking(True) has
// had its SetWorking(False).
TEST_F(FrmDataTest, WorkingNests) {
  ShowPoints({{1, 2}});
  ASSERT_TRUE(Form->actFileSave->isEnabled());
  Form->SetWorking(true);
  Form->SetWorking(true);
  Form->SetWorking(false);
  EXPECT_TRUE(Form->GetWorking());
  for (QAction* action : {Form->actFileSave, Form->actDataListInsertRow, Form->actDataListNew, Form->actImportASCII})
    EXPECT_FALSE(action->isEnabled()) << action->text().toStdString();
  EXPECT_TRUE(Form->DataGrid->Working());
  Form->SetWorking(false);
  EXPECT_FALSE(Form->GetWorking());
  for (QAction* action : {Form->actFileSave, Form->actDataListInsertRow, Form->actDataListNew, Form->actImportASCII})
    EXPECT_TRUE(action->isEnabled()) << action->text().toStdString();
  EXPECT_FALSE(Form->DataGrid->Working());

  // Balanced from other threads too.
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&] {
      for (int i = 0; i < 1000; ++i) Form->WorkingCount.fetch_add(1), Form->WorkingCount.fetch_sub(1);
    });
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(Form->WorkingCount.load(), 0);
}

// A form that works refuses to close, the main one and a secondary one
// alike: its work would lose the data it works on.
TEST_F(FrmDataTest, CloseIsRefusedWhileWorking) {
  std::unique_ptr<TFrmTestData> child(TFrmData::Create<TFrmTestData>(Form.get()));
  for (TFrmData* form : {static_cast<TFrmData*>(Form.get()), static_cast<TFrmData*>(child.get())}) {
    Scripted().Reset();
    form->SetWorking(true);
    Scripted().Answer(mrOk);
    EXPECT_FALSE(form->FormClose());
    ASSERT_EQ(Scripted().Asked().size(), 1u);
    EXPECT_EQ(Scripted().Asked()[0].Caption, QStringLiteral("Working"));
    EXPECT_EQ(Scripted().Asked()[0].Text, QStringLiteral("Vesk TD is working. Please wait for the current operation to finish."));
    form->SetWorking(false);
    EXPECT_TRUE(form->FormClose());
  }
}

// Owner and child list each other once; a window goes from the list with
// its menu item.
TEST_F(FrmDataTest, WindowList) {
  std::unique_ptr<TFrmTestData> child(TFrmData::Create<TFrmTestData>(Form.get()));
  child->setWindowTitle(QStringLiteral("Child"));
  EXPECT_EQ(Form->Windows().size(), 1u);
  EXPECT_EQ(child->Windows().size(), 1u);
  Form->AddWindow(child.get());
  EXPECT_EQ(Form->Windows().size(), 1u) << "a window already listed is not added again";
  EXPECT_EQ(Form->mnuWindow->actions().size(), 1);
  EXPECT_TRUE(Form->mnuWindow->isEnabled());
  QWidget other;
  other.setWindowTitle(QStringLiteral("Other"));
  Form->AddWindow(&other);
  EXPECT_EQ(Form->mnuWindow->actions().at(1)->text(), QStringLiteral("Other"));
  Form->ShowWindow(1);
  EXPECT_TRUE(other.isVisible());
  Form->RemoveWindow(&other);
  EXPECT_EQ(Form->mnuWindow->actions().size(), 1);
  child.reset();
  EXPECT_TRUE(Form->Windows().empty()) << "a child that goes leaves its owner's list";
  EXPECT_FALSE(Form->mnuWindow->isEnabled());
}

TEST_F(FrmDataTest, StatusAndProgress) {
  Form->show();
  Form->InitialiseProgress(QStringLiteral("Reading"));
  EXPECT_EQ(Form->StatusMessage(), QStringLiteral("Reading"));
  EXPECT_TRUE(Form->ProgressBar->isVisible());
  Form->SetProgressPosition(40);
  EXPECT_EQ(Form->ProgressBar->value(), 40);
  Form->FinaliseProgress();
  EXPECT_EQ(Form->StatusMessage(), QString());
  EXPECT_FALSE(Form->ProgressBar->isVisible());
  Form->SetProgressPosition(70);
  EXPECT_EQ(Form->ProgressBar->value(), 0) << "the bar moves only while it shows";

  // A reporter for work on another thread changes the display on this one.
  IUpdateUIPtr update = Form->GetUpdateUI(true, nullptr);
  Scripted().RunOnWorker([&] {
    update->Initialise(QStringLiteral("Working away"), 0, 10);
    update->SetProgress(5);
  });
  Scripted().ProcessMessages();
  EXPECT_EQ(Form->StatusMessage(), QStringLiteral("Working away"));
  EXPECT_EQ(Form->ProgressBar->value(), 50);
  update->Finalise();

  // The callbacks that forward status and progress to the form, also from a
  // worker.
  Scripted().RunOnWorker([&] { Form->UIStatusProgress()->SetStatus(QStringLiteral("From a run")); });
  EXPECT_EQ(Form->StatusMessage(), QStringLiteral("From a run"));
  Form->UIStatusProgress()->SetWorking(true);
  EXPECT_TRUE(Form->GetWorking());
  Form->UIStatusProgress()->SetWorking(false);
}

// True is kept only while undo is on: data loaded or built while it is off
// never marks the project changed. False is always kept.
TEST_F(FrmDataTest, DataChangedFollowsUndo) {
  Form->UndoRedo->Disable();
  Form->SetDataChanged(true);
  EXPECT_FALSE(Form->GetDataChanged());
  Form->UndoRedo->Enable();
  Form->SetDataChanged(true);
  EXPECT_TRUE(Form->GetDataChanged());
  Form->UndoRedo->Disable();
  Form->SetDataChanged(false);
  EXPECT_FALSE(Form->GetDataChanged());
  Form->UndoRedo->Enable();
}

TEST_F(FrmDataTest, TitleProductAndCaptions) {
  const QString version = TVersionData::Running().Query(vqFileVersion);
  EXPECT_EQ(Form->GetTitleVersion(), QStringLiteral(" Version ") + version) << "a form without a title";
  EXPECT_EQ(Form->GetProductInfo(), QStringLiteral(" Version =") + version);
  EXPECT_EQ(Form->GetDataCaption(), QStringLiteral("Data"));
  ShowPoints({{1}});
  EXPECT_EQ(Form->GetDataCaption(), QStringLiteral("Data Data"));
  EXPECT_EQ(Form->GetTimeIntervalsCaption(), QStringLiteral("Data - Valid Time Intervals"));
  Form->SetCaptionFileName(QStringLiteral("/no/such/file.txt"));
  EXPECT_EQ(Form->windowTitle(), QString());
}

TEST_F(FrmDataTest, DataDimensions) {
  ShowPoints({{1}});
  const int columns = Form->DataGrid->ColCount();
  Form->SetDataDimensions(Form->DataDimensions());
  EXPECT_EQ(Form->DataGrid->ColCount(), columns) << "the same value changes nothing";
  Form->SetDataDimensions(7);
  EXPECT_GE(Form->DataGrid->ColCount() - Form->DataGrid->DataStartCol(), 7);
}

// Shift with Ctrl moves between lists; Shift alone inserts and deletes rows;
// the keys work while the grid or its scroll bar has the focus.
TEST_F(FrmDataTest, GridKeys) {
  ShowPoints({{1, 2, 3}, {4}});
  ASSERT_TRUE(ShowActive(*Form));
  Form->DataGrid->setFocus();
  QTest::keyClick(Form->DataGrid, Qt::Key_Right, Qt::ShiftModifier | Qt::ControlModifier);
  EXPECT_EQ(Form->DataList(), Points.GetDataArray(1));
  QTest::keyClick(Form->sbData, Qt::Key_Left, Qt::ShiftModifier | Qt::ControlModifier);
  EXPECT_EQ(Form->DataList(), Points.GetDataArray(0));

  Form->DataGrid->SetActiveRecord(2);
  QTest::keyClick(Form->DataGrid, Qt::Key_Insert, Qt::ShiftModifier);
  EXPECT_EQ(PointsList(0)->Xs(), (std::vector<double>{1, 0, 2, 3}));
  Form->DataGrid->SetActiveRecord(1);
  QTest::keyClick(Form->DataGrid, Qt::Key_Delete, Qt::ShiftModifier);
  EXPECT_EQ(PointsList(0)->Xs(), (std::vector<double>{0, 2, 3}));
  EXPECT_EQ(Form->UndoRedo->UndoStack().Count(), 4) << "two changes of list, two row edits";
}

// Escape asks a registered long operation whether to stop.
TEST_F(FrmDataTest, EscapeAsksToCancelARegisteredOperation) {
  std::atomic<bool> cancel{false};
  {
    TCancelOpScope scope(CancelOp, &cancel, QStringLiteral("Stop the import?"),
                         QStringLiteral("The import had already finished."));
    EXPECT_EQ(Form->GetCancelFlag(), &cancel);
    Scripted().Answer(mrYes);
    EXPECT_TRUE(Form->FormKeyDown(Qt::Key_Escape, Qt::NoModifier));
    EXPECT_TRUE(cancel.load());
    ASSERT_EQ(Scripted().Asked().size(), 1u);
    EXPECT_EQ(Scripted().Asked()[0].Text, QStringLiteral("Stop the import?"));
  }
  EXPECT_FALSE(Form->FormKeyDown(Qt::Key_Escape, Qt::NoModifier)) << "nothing registered: the key goes on";
}

TEST_F(FrmDataTest, HintWindowGoesWithItsTimer) {
  Form->show();
  Form->ShowHintWindow(10, 20, 200, 30, QStringLiteral("Pick the first node"));
  ASSERT_NE(Form->HintWindow(), nullptr);
  EXPECT_EQ(Form->HintWindow()->text(), QStringLiteral("Pick the first node"));
  EXPECT_TRUE(QTest::qWaitFor([&] { return Form->HintWindow() == nullptr; }, 30000));
}

TEST_F(FrmDataTest, ConfirmAndCancelEvents) {
  EXPECT_FALSE(Form->evtConfirm.IsSet());
  std::thread signaller([&] { Form->evtConfirm.Set(); });
  EXPECT_TRUE(Form->evtConfirm.WaitFor(60000));  // a thread start can take seconds on a loaded machine
  signaller.join();
  EXPECT_TRUE(Form->evtConfirm.IsSet()) << "manual reset: it stays set";
  Form->evtConfirm.Reset();
  EXPECT_FALSE(Form->evtCancel.WaitFor(1));
}

}  // namespace
