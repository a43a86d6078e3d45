// The terrain view bundle's SetView, the undo item that runs commands, and
// the list view settings dialog over a drawn node list (as the hosts' Edit
// shows it).
#include <QAction>
#include <QCheckBox>
#include <QPushButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTimer>

#include "geometry/ListNode3D.h"
#include "render/RenderOptions.h"
#include "render/Sphere.h"
#include "render/UniformModel.h"
#include "render/UniformView.h"
#include "render/ui/DlgEditPen.h"
#include "render/ui/DlgListViewSettings.h"
#include "render/ui/ViewSettingsDialogs.h"
#include "render/ViewEditors.h"
#include "tests/views/ViewsTestSupport.h"
#include "views/DataViewDTM.h"
#include "views/UndoAction.h"

namespace {

bool SameMatrix(const TMatrix3D& A, const TMatrix3D& B) {
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j)
      if (A.m[i][j] != B.m[i][j]) return false;
  return true;
}

// SetView runs OnSetView first, then makes the three matrices again; without
// OnSetView it still makes them.
TEST(DataViewDTM, SetViewRemakesTheMatrices) {
  auto sphere = std::make_shared<TSphere>();
  sphere->SetCentroid({0, 0, 0});
  sphere->SetRadius(10);
  double base = 0;
  TDataViewDTM data;
  data.UniformModel = std::make_shared<TGLUniformModel>(2.0f, [&base] { return TCoOrd{0, 0, base}; });
  data.UniformViewPlan = std::make_shared<TGLUniformViewPlan>(sphere);
  data.UniformViewPerspective = std::make_shared<TGLUniformViewPerspective>(sphere, sphere);
  data.SetView();
  const TMatrix3D model = data.UniformModel->GetMatrix(), plan = data.UniformViewPlan->GetMatrix(),
                  perspective = data.UniformViewPerspective->GetMatrix();
  int calls = 0;
  data.OnSetView = [&] {
    ++calls;
    base = 5;
    // Eyes moved without making the matrices: SetView makes them after.
    data.UniformViewPlan->SetViewFrom({3, 4, 50});
    data.UniformViewPerspective->SetViewFrom({30, 40, 50});
  };
  data.SetView();
  EXPECT_EQ(calls, 1);
  EXPECT_NE(data.UniformModel->GetMatrix().m[3][2], model.m[3][2]) << "made after OnSetView moved the base";
  EXPECT_FALSE(SameMatrix(data.UniformViewPlan->GetMatrix(), plan));
  EXPECT_FALSE(SameMatrix(data.UniformViewPerspective->GetMatrix(), perspective));
  data.OnSetView = nullptr;
  base = 0;
  data.SetView();
  EXPECT_TRUE(SameMatrix(data.UniformModel->GetMatrix(), model));
  TDataViewDTM empty;
  empty.SetView();  // nothing set: nothing to do
}

// The undo runs the undo command and answers the item that runs the redo
// command (the two swapped); without a redo command it answers nothing.
TEST(UndoAction, UndoAndRedoGoBackAndForth) {
  QAction undo, redo;
  QStringList ran;
  QObject::connect(&undo, &QAction::triggered, [&] { ran << QStringLiteral("undo"); });
  QObject::connect(&redo, &QAction::triggered, [&] { ran << QStringLiteral("redo"); });
  TUndoAction item(&undo, &redo);
  EXPECT_FALSE(item.Dependent(nullptr));
  EXPECT_TRUE(item.GetDisposeData().empty());
  const IUndoPtr inverse = item.Undo();
  auto* swapped = dynamic_cast<TUndoAction*>(inverse.get());
  ASSERT_NE(swapped, nullptr);
  EXPECT_EQ(swapped->UndoAction, &redo);
  EXPECT_EQ(swapped->RedoAction, &undo);
  const IUndoPtr again = swapped->Undo();
  auto* back = dynamic_cast<TUndoAction*>(again.get());
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->UndoAction, &undo);
  EXPECT_EQ(back->RedoAction, &redo);
  EXPECT_EQ(ran, (QStringList{QStringLiteral("undo"), QStringLiteral("redo")}));
  TUndoAction oneWay(&undo, nullptr);
  EXPECT_EQ(oneWay.Undo(), nullptr);
  EXPECT_EQ(ran.size(), 3);

  // Through the manager: undo, redo, undo again.
  TUndoRedo manager;
  manager.Add(std::make_shared<TUndoAction>(&undo, &redo));
  manager.DoUndo();
  manager.DoRedo();
  manager.DoUndo();
  EXPECT_EQ(ran.mid(3), (QStringList{QStringLiteral("undo"), QStringLiteral("redo"), QStringLiteral("undo")}));
}

// --- The list view settings dialog

class ListViewSettingsTest : public TViewTest {
 protected:
  void SetUp() override {
    TViewTest::SetUp();
    ASSERT_TRUE(View->MakeCurrent());
    for (double x : {20.0, 80.0}) List.Add({x, 50, 0});
    View->AddGraphData(std::shared_ptr<IRender>(std::shared_ptr<IRender>(), &List));
  }
  void TearDown() override {
    ASSERT_TRUE(View->MakeCurrent());
    Host->RemoveAllData();
    SetListViewSettingsEditor(nullptr);
    TViewTest::TearDown();
  }
  TRenderOptionsNode* Options() { return dynamic_cast<TRenderOptionsNode*>(List.PaintOptions()); }
  TListNode3D List;
};

// The host's Edit shows it for its first list: "Visible", "Point Size" and
// "Pen..." act on the list at once and the view redraws.
TEST_F(ListViewSettingsTest, StyleActsOnTheListAtOnce) {
  InstallViewSettingsDialogs();
  ASSERT_NE(Options(), nullptr);
  const int renders = View->RenderCount();
  QTimer::singleShot(0, [this] {
    auto* dialog = dynamic_cast<TDlgListViewSettings*>(QApplication::activeModalWidget());
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->List(), static_cast<IRender*>(&List));
    EXPECT_EQ(dialog->spnSize->value(), Options()->Size);
    dialog->actStyle->trigger();
    EXPECT_EQ(dialog->pcOptions->currentWidget(), dialog->tsStyle);
    SaveDialogScreenshot(*dialog, QStringLiteral("list-view-settings-style"));
    dialog->chkVisibleList->click();
    EXPECT_FALSE(List.GetVisible());
    dialog->spnSize->setValue(12);
    EXPECT_EQ(Options()->Size, 12);
    dialog->spnSize->setValue(80);
    EXPECT_EQ(Options()->Size, 50) << "the spin refuses sizes above 50";
    dialog->spnSize->setValue(0);
    EXPECT_EQ(Options()->Size, 1);
    QTimer::singleShot(0, [] {
      auto* pen = dynamic_cast<TDlgEditPen*>(QApplication::activeModalWidget());
      ASSERT_NE(pen, nullptr);
      EXPECT_EQ(pen->windowTitle(), QStringLiteral("Line Colour/Style"));
      pen->reject();
    });
    dialog->btnStringPen->click();
    dialog->accept();
  });
  Host->Edit(View);
  QApplication::processEvents();
  EXPECT_GT(View->RenderCount(), renders);
}

// A view without lists: the style page is off.
TEST_F(ListViewSettingsTest, NoListNoStyle) {
  TDlgListViewSettings dialog(nullptr, View, {Host->GetGrid()}, nullptr);
  EXPECT_FALSE(dialog.actStyle->isEnabled());
  EXPECT_FALSE(dialog.spnSize->isEnabled());
  EXPECT_FALSE(dialog.btnStringPen->isEnabled());
  dialog.chkVisibleListClick();  // nothing to act on
}

}  // namespace
