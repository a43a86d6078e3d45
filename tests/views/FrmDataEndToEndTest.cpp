// The data form over a plain list of points, driven as a user drives it:
// buttons, typing in the grid, the keyboard shortcuts, the menus' commands,
// undo, save and reopen; pictures of the window and of a view are saved
// when VESK_SCREENSHOT_DIR names a folder.
#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QMenuBar>

#include "core/FilesMenu.h"
#include "tests/support/TempDir.h"
#include "tests/support/UserDriver.h"
#include "tests/views/ViewsTestSupport.h"

namespace {

class FrmDataEndToEndTest : public TFormTest {
 protected:
  void TypeCell(int Record, int Field, const QString& Text) {
    ASSERT_TRUE(User::TypeCell(*Form->DataGrid, Record, Field, Text));
  }
};

TEST_F(FrmDataEndToEndTest, EditUndoSaveAndReopenAList) {
  TTempDir dir;
  Form->SetDataArray(&Points);
  Form->resize(900, 560);
  ASSERT_TRUE(ShowActive(*Form));
  ASSERT_TRUE(Form->btnDataListAdd->isVisible()) << "an empty array offers the large add button";
  QTest::mouseClick(Form->btnDataListAdd, Qt::LeftButton);
  ASSERT_EQ(Points.GetListCount(), 1);
  ASSERT_TRUE(Form->DataGrid->isVisible());
  TPointList* list = PointsList(0);

  // Two points typed in.
  TypeCell(1, 0, QStringLiteral("12.5"));
  TypeCell(1, 1, QStringLiteral("7"));
  TypeCell(2, 0, QStringLiteral("3"));
  TypeCell(2, 2, QStringLiteral("-4"));
  EXPECT_EQ(list->Rows(), (TRows{{12.5, 7, 0}, {3, 0, -4}}));
  EXPECT_TRUE(Form->GetDataChanged());

  // A row inserted with the keyboard, taken back with Ctrl+Z.
  Form->DataGrid->SetActiveRecord(2);
  QTest::keyClick(GridKeys(), Qt::Key_Insert, Qt::ShiftModifier);
  EXPECT_EQ(list->Count(), 3);
  QTest::keyClick(Form.get(), Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(list->Rows(), (TRows{{12.5, 7, 0}, {3, 0, -4}}));

  // "Delete All Data" from its command, undone.
  Form->actDataListDeleteAllData->trigger();
  EXPECT_FALSE(list->HasData());
  QTest::keyClick(Form.get(), Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(list->Count(), 2);

  // A description, a second list, and back.
  QTest::keyClicks(Form->edtListDescription, QStringLiteral("Crest"));
  QTest::keyClick(GridKeys(), Qt::Key_Insert, Qt::ShiftModifier | Qt::ControlModifier);
  EXPECT_EQ(Points.GetListCount(), 2);
  EXPECT_EQ(Form->cbxList->itemText(0), QStringLiteral("1: Crest"));
  EXPECT_EQ(Form->DataList(), PointsList(1));
  QTest::keyClick(GridKeys(), Qt::Key_Left, Qt::ShiftModifier | Qt::ControlModifier);
  EXPECT_EQ(Form->DataList(), list);
  Form->DataGrid->SetActiveRecord(1);
  Form->actDataListMarkData->trigger();
  SaveWindowScreenshot(*Form, QStringLiteral("FrmDataPoints"));

  // Ctrl+S asks for a name (no data file yet) and writes the list.
  const QString file = dir.File(QStringLiteral("crest.txt"));
  Scripted().AnswerSave(file);
  QTest::keyClick(Form.get(), Qt::Key_S, Qt::ControlModifier);
  EXPECT_EQ(ReadFileBytes(file), QByteArray("12.5 7 0\r\n3 0 -4\r\n"));
  EXPECT_FALSE(Form->GetDataChanged());
  EXPECT_EQ(Form->windowTitle(), QStringLiteral(" - crest.txt"));

  // Reopened from the recent-files menu into the other list.
  Form->SelectNextDataList();
  ASSERT_EQ(Form->mnuRecentFiles->actions().size(), 1);
  Form->mnuRecentFiles->actions().first()->trigger();
  EXPECT_EQ(PointsList(1)->Rows(), (TRows{{12.5, 7, 0}, {3, 0, -4}}));
  EXPECT_EQ(Form->FilesMenu()->DataFileName(), file);
}

// A view in a window as a graph form places it, drawn and pictured.
TEST(ViewEndToEnd, ViewInAWindow) {
  QWidget window;
  window.setWindowTitle(QStringLiteral("Vesk TD view"));
  window.resize(420, 300);
  auto* view = new TViewGL(&window, clWhite, nullptr);
  view->setGeometry(10, 10, 400, 280);
  window.show();
  ASSERT_TRUE(User::WaitExposed(&window));
  view->OpenGLInit();
  ASSERT_TRUE(view->MakeCurrent());
  TTest2DHost setup;
  std::shared_ptr<TGLRender2D> host = setup.Make(0xF0F0F0);
  view->SetRenderData(host);
  view->SetGLViewport();
  host->SetViews();
  auto red = std::make_shared<TTestRectangle>(10, 10, 60, 40, clRed);
  auto blue = std::make_shared<TTestRectangle>(40, 30, 90, 90, clBlue);
  view->AddGraphData(red);
  view->AddGraphData(blue);
  view->Render();
  const QImage picture = view->CopyToBitmap();
  EXPECT_EQ(picture.pixelColor(400 * 25 / 100, 280 - 280 * 20 / 100), QColor(255, 0, 0));
  EXPECT_EQ(picture.pixelColor(400 * 70 / 100, 280 - 280 * 70 / 100), QColor(0, 0, 255));
  EXPECT_EQ(picture.pixelColor(400 * 95 / 100, 280 * 5 / 100), QColor(240, 240, 240));
  SaveWindowScreenshot(window, QStringLiteral("ViewGL"));
  const QString folder = qEnvironmentVariable("VESK_SCREENSHOT_DIR");
  if (!folder.isEmpty()) {
    EXPECT_TRUE(view->SaveImageToFile(QDir(folder).filePath(QStringLiteral("ViewGLCopy.png"))));
  }
  ASSERT_TRUE(view->MakeCurrent());
  red.reset();
  blue.reset();
  view->RemoveAllData();
  host.reset();
}

}  // namespace
