// A survey made into a TIN as a user does it under the virtual display:
// survey points imported from CSV, coincident points dropped, nodes deleted
// in a drawn area, the TIN made, triangles deleted in a drawn area, undone
// and redone, the boundary audited through its form, grid nodes added
// through "Generate Node Grid" and a grid volume chosen in "Grid Volume" and
// shown in "Cut/Fill". Every step goes through the menu commands.
#include "tests/forms/surface/SurfaceCommandFixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>

#include "core/ui/NumberBox.h"
#include "forms/surface/ui/DlgSurfaces.h"
#include "forms/surface/ui/DlgVolume.h"
#include "forms/surface/ui/FrmBoundaryAudit.h"
#include "forms/surface/ui/FrmGridSurface.h"
#include "geometry/CoOrdCoincident.h"
#include "surface/FillData.h"

namespace SurfaceCommandTest {
namespace {

using SurfaceCommandsEndToEnd = SurfaceCommandFixture;

void Type(TNumberBox* Box, const QString& Text) {
  Box->clear();
  QTest::keyClicks(Box, Text);
}

TEST_F(SurfaceCommandsEndToEnd, SurveyToTinToGridVolume) {
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  // 121 survey points 10 m apart, z = 0, three of them measured twice, and
  // one a metre off the south edge.
  QByteArray csv = "x,y,z\r\n";
  for (int i = 0; i <= 10; ++i)
    for (int j = 0; j <= 10; ++j) csv += QByteArray::number(i * 10) + ',' + QByteArray::number(j * 10) + ",0\r\n";
  csv += "50,50,0.2\r\n60,50,0.1\r\n70,70,0.05\r\n50,-1,0\r\n";
  QFile file(folder.filePath("survey.csv"));
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(csv);
  file.close();
  const ISurfacePtr ground = Form->GetActiveSurface();
  TListNodeSurface* nodes = ground->GetNodesSurface();
  TListElementSurface* elements = ground->GetElements();

  Scripted().AnswerOpen({file.fileName()});
  Form->actImportCSV->trigger();
  Form->WaitForSurfaceTasks();
  ASSERT_EQ(nodes->Count(), 125);
  Fit();

  // The coincident points: the chooser keeps the first of each pair.
  const TCoincidentNodeChooser previous =
      SetCoincidentNodeChooser([](const std::vector<TNode*>&, TSelectNode&) { return 0; });
  struct TRestore {
    TCoincidentNodeChooser Previous;
    ~TRestore() { SetCoincidentNodeChooser(Previous); }
  } restore{previous};
  ASSERT_TRUE(Form->Action(QStringLiteral("actDuplicateNodeCheck"))->isVisible());
  Form->Action(QStringLiteral("actDuplicateNodeCheck"))->trigger();
  Form->WaitForSurfaceTasks();
  EXPECT_EQ(nodes->Count(), 122);

  // Nodes inside a drawn square go: (20, 20), (20, 30), (30, 20), (30, 30).
  WhilePicking([&] { Digitise({TCoOrd(15, 15, 0), TCoOrd(35, 15, 0), TCoOrd(35, 35, 0), TCoOrd(15, 35, 0)}); });
  Form->Action(QStringLiteral("actNodeDeleteInsideArea"))->trigger();
  Form->WaitForSurfaceTasks();
  EXPECT_EQ(nodes->Count(), 118);
  EXPECT_TRUE(Form->Action(QStringLiteral("actNodes"))->isChecked());

  Form->Action(QStringLiteral("actTriangulate"))->trigger();
  Form->WaitForSurfaceTasks();
  const int made = elements->Count();
  // 200 triangles of the lattice less those of the hole's four nodes, filled
  // again by the hole's own triangles.
  EXPECT_GT(made, 180);
  SaveWindowScreenshot(QStringLiteral("commands-1-tin"));

  // Triangles with their centroid in a drawn square go; undo and redo.
  WhilePicking([&] { Digitise({TCoOrd(50, 50, 0), TCoOrd(90, 50, 0), TCoOrd(90, 90, 0), TCoOrd(50, 90, 0)}); });
  Form->Action(QStringLiteral("actElementDeleteAreaInside"))->trigger();
  Form->WaitForSurfaceTasks();
  const int holed = elements->Count();
  EXPECT_EQ(holed, made - 32) << "a 40 m square holds 16 squares of two triangles";
  Form->actUndo->trigger();
  EXPECT_EQ(elements->Count(), made);
  Form->actRedo->trigger();
  EXPECT_EQ(elements->Count(), holed);
  SaveWindowScreenshot(QStringLiteral("commands-2-holed"));

  // The boundary audit: triangles with a boundary edge over 12 m go for good.
  CloseModalWhenShown([](QDialog* Dialog) {
    auto* form = dynamic_cast<TFrmBoundaryAudit*>(Dialog);
    ASSERT_TRUE(form);
    form->chkLength->setChecked(true);
    Type(form->edtLength, QStringLiteral("12"));
    form->chkAngle->setChecked(false);
    form->btnOk->click();
  });
  TTaskDialogResult keep;
  keep.Result = static_cast<TModalResult>(TFrmSurface::AuditAnswerDelete);
  Scripted().AnswerTask(keep);
  Form->Action(QStringLiteral("actElementAuditBoundary"))->trigger();
  // Eight of the ten slivers to the point off the south edge have an outer
  // edge over 12 m (up to 50 m) and go; the two beside it (10.05 m) and the
  // lattice's 10 m edges laid bare stay.
  EXPECT_EQ(elements->Count(), holed - 8);
  EXPECT_EQ(Scripted().Asked().back().Caption, QStringLiteral("Element Audit"));
  EXPECT_TRUE(Form->GetUndoRedo()->UndoStack().GetDependentItems(elements).empty());

  // Grid nodes at z = 10 inside a string round the site, into a new surface.
  AddString({TCoOrd(0, 0, 0), TCoOrd(100, 0, 0), TCoOrd(100, 100, 0), TCoOrd(0, 100, 0)}, true);
  CloseModalWhenShown([this](QDialog* Dialog) {
    auto* form = dynamic_cast<TFrmGridSurface*>(Dialog);
    ASSERT_TRUE(form);
    form->rbRectangular->setChecked(true);
    Type(form->edtDeltaX, QStringLiteral("10"));
    Type(form->edtDeltaY, QStringLiteral("10"));
    form->rbBoundaryString->setChecked(true);
    form->rbElevationDefined->setChecked(true);
    Type(form->edtElevation, QStringLiteral("10"));
    form->rbAddNewSurface->setChecked(true);
    form->btnOk->click();
  });
  Form->GenerateNodeGrid();
  Form->WaitForSurfaceTasks();
  ASSERT_EQ(Form->Surfaces->Count(), 2);
  const ISurfacePtr top = Form->Surfaces->GetSurface(1);
  EXPECT_EQ(top->GetNodesSurface()->Count(), 11 * 11);
  Form->SetSurfaceIndex(1);
  Form->Action(QStringLiteral("actTriangulate"))->trigger();
  Form->WaitForSurfaceTasks();
  EXPECT_EQ(top->GetElements()->Count(), 200);

  // The grid volume of the new surface over the ground: fill only.
  CloseModalWhenShown([](QDialog* Dialog) {
    auto* dialog = dynamic_cast<TDlgSurfaceGrid*>(Dialog);
    ASSERT_TRUE(dialog);
    dialog->cbxSurface1->setCurrentIndex(1);
    dialog->cbxSurface2->setCurrentIndex(0);
    Type(dialog->edtGridSpacing, QStringLiteral("5"));
    dialog->btnOk->click();
    CloseModalWhenShown([](QDialog* Shown) {
      auto* volume = dynamic_cast<TDlgVolume*>(Shown);
      ASSERT_TRUE(volume);
      EXPECT_EQ(volume->lblCutVolumeValue->text(), QStringLiteral("0.00"));
      volume->btnOk->click();
    });
  });
  Form->GetGridVolume(std::function<bool(const TCoOrd&)>());
  Form->WaitForSurfaceTasks();
  ASSERT_TRUE(Form->LastGridVolume());
  // Ten metres over what the ground still covers, which is less than the
  // whole square after the hole and the audit.
  EXPECT_GT(Form->LastGridVolume()->Fill.Volume, 50000);
  EXPECT_LT(Form->LastGridVolume()->Fill.Volume, 100000);
  EXPECT_NEAR(Form->LastGridVolume()->Fill.Volume, 10 * Form->LastGridVolume()->Fill.AreaPlan, 1e-6);
  SaveWindowScreenshot(QStringLiteral("commands-3-grid"));
}

}  // namespace
}  // namespace SurfaceCommandTest
