// The deposition line, path and point pages in the main window as a user
// drives them: a terrain imported, a closed deposition line and a path drawn
// on it with the add tool, sides, directions and spacing set on the line's
// page, the path's material, offset and extension on its page, a point
// switched off from the grid's pop-up, undo and redo, the embankment dialog
// opened from the page; saved, reopened, and the pages show what was set.
// Node elevations set on each deposition kind.
#include <QCheckBox>
#include <QGroupBox>
#include <QMenu>
#include <QTabWidget>
#include <QTimer>

#include "app/ui/DlgDepositionLineEmbankment.h"
#include "app/ui/PageDepositionLine.h"
#include "app/ui/PageDepositionPath.h"
#include "core/ui/NumberBox.h"
#include "deposition/geometry/DepositionLine.h"
#include "deposition/geometry/DepositionLineArray.h"
#include "deposition/geometry/DepositionNodePoint.h"
#include "deposition/geometry/DepositionPath.h"
#include "deposition/inputs/ArrayMaterial.h"
#include "deposition/inputs/EmbankmentCyclone.h"
#include "deposition/run/SurfaceDeposition.h"
#include "surface/ArraySurface.h"
#include "forms/surface/ui/DlgNodeElevation.h"
#include "tests/app/MainWindowFixture.h"
#include "tests/app/TDBasinProject.h"
#include "tests/support/BasinLandXML.h"
#include "core/XMLLand.h"
#include "views/View.h"

namespace MainWindowLinesTest {

class MainWindowLines : public MainWindowFixture {
 protected:
  TModelDataVeskTD& Model() { return *Form->ModelTD(); }
  // A press of the add tool at world (X, Y).
  void Press(double X, double Y) {
    const TPoint p = Form->GLView->ScreenLocation({float(X), float(Y), 0});
    TShiftState down;
    down.Include(ssLeft);
    Form->GLView->MouseDown(Qt::LeftButton, down, p.X, p.Y);
    Form->GLView->MouseUp(Qt::LeftButton, {}, p.X, p.Y);
    QApplication::processEvents();
  }
  void Draw(std::initializer_list<std::pair<double, double>> Points) {
    Form->actGraphAdd->trigger();
    ASSERT_TRUE(Form->actGraphAdd->isChecked());
    for (const auto& [x, y] : Points) Press(x, y);
    Form->actGraphAdd->trigger();
  }
  // Typed into a box and finished with Enter.
  static void Type(TNumberBox* Box, const QString& Text) {
    Box->setFocus();
    Box->selectAll();
    QTest::keyClicks(Box, Text);
    QTest::keyClick(Box, Qt::Key_Return);
  }
  // A click on a check box's or radio button's indicator (a wide button
  // takes clicks on its indicator and caption only).
  static void ClickButton(QAbstractButton* Button) {
    QTest::mouseClick(Button, Qt::LeftButton, {}, QPoint(8, Button->height() / 2));
  }
  QString Project() const { return Dir.File(QStringLiteral("lines.vsk")); }
};

TEST_F(MainWindowLines, DrawSetUndoSaveReopen) {
  Open();
  // The terrain: a bowl 200 m across read from LandXML, the deposition
  // surface.
  const QString xml = Dir.File(QStringLiteral("basin.xml"));
  WriteBasinLandXML(xml);
  {
    TXMLLand land(rwRead, xml, QString(), nullptr);
    ASSERT_EQ(Model().XMLImport(land, nullptr).size(), 1u);
  }
  TArraySurfaceDeposition* surfaces = Model().SurfaceModelArray();
  surfaces->SurfaceTDIndex = surfaces->Count() - 1;
  Form->FinaliseDataLoad();
  ASSERT_NE(Form->SurfaceModel(), nullptr);
  ASSERT_GT(Form->SurfaceModel()->Elements()->Count(), 0);
  Form->RDDTM->ZoomExtents();
  Form->GLView->Render();

  // "Deposition Lines/Boundaries": the model's line, drawn round the middle.
  Form->TDAction(QStringLiteral("actDepositionLine"))->trigger();
  auto* line = dynamic_cast<TDepositionLine*>(Form->DataList());
  ASSERT_NE(line, nullptr);
  Draw({{60, 60}, {140, 60}, {140, 140}, {60, 140}});
  ASSERT_EQ(line->Count(), 4);
  EXPECT_NEAR(line->Node(2)->CoOrd.x, 140, 3);
  EXPECT_NEAR(line->Node(2)->CoOrd.y, 140, 3);
  TPageDepositionLine* page = Form->tsDepositionLine;
  ASSERT_GE(Form->pcData->indexOf(page), 0) << "the line's page has its tab";
  EXPECT_EQ(Form->pcData->tabText(Form->pcData->indexOf(page)), QStringLiteral("Deposition Line Data"));
  // Ctrl+E: from the grid to the page and back.
  Form->TDAction(QStringLiteral("actEditData"))->trigger();
  EXPECT_EQ(Form->pcData->currentWidget(), page);
  EXPECT_EQ(page->rbLeft->text(), QStringLiteral("Left of Line"));

  // Closed: the sides become inside and outside of the boundary.
  Form->SetDataChanged(false);
  ClickButton(page->chkClosedBoundary);
  EXPECT_TRUE(line->Closed());
  EXPECT_TRUE(Form->GetDataChanged());
  EXPECT_EQ(page->rbLeft->text(), QStringLiteral("Inside Boundary"));
  EXPECT_EQ(page->rbOutsideBoundary->text(), QStringLiteral("Outside Boundary"));
  EXPECT_FALSE(page->gbDepositionDirection->isEnabled()) << "the side is found from the boundary";
  // The side chosen: deposition outside, vectors inside.
  ClickButton(page->chkAutoDepositionDirection);
  ClickButton(page->chkAutoVectorDirection);
  ASSERT_TRUE(page->rbRight->isEnabled());
  ClickButton(page->rbRight);
  EXPECT_EQ(line->StoredDepositionSide(), wsRight);
  EXPECT_EQ(page->lblDepositionType->text(), QStringLiteral("DOWNSTREAM DEPOSITION"));
  // Undo and redo through the window's commands.
  Form->actUndo->trigger();
  EXPECT_EQ(line->StoredDepositionSide(), wsLeft);
  EXPECT_TRUE(page->rbLeft->isChecked());
  EXPECT_EQ(page->lblDepositionType->text(), QStringLiteral("UPSTREAM DEPOSITION"));
  Form->actRedo->trigger();
  EXPECT_EQ(line->StoredDepositionSide(), wsRight);
  EXPECT_TRUE(page->rbRight->isChecked());
  EXPECT_EQ(page->lblDepositionType->text(), QStringLiteral("DOWNSTREAM DEPOSITION"));

  // Four vectors a segment, then one every 25 m instead.
  TDepositionVectorData& gen = *line->DepositionVectors->VectorGenData;
  ClickButton(page->rbFixedNoVectors);
  ASSERT_TRUE(page->edtVectorCount->isEnabled());
  Type(page->edtVectorCount, QStringLiteral("4"));
  EXPECT_EQ(gen.GenType, vgtNoPoints);
  EXPECT_EQ(gen.Count, 4);
  ClickButton(page->rbFixedDistance);
  ASSERT_TRUE(page->edtVectorSpacing->isEnabled());
  EXPECT_FALSE(page->edtVectorCount->isEnabled());
  Type(page->edtVectorSpacing, QStringLiteral("25"));
  EXPECT_EQ(gen.GenType, vgtInterval);
  EXPECT_EQ(gen.Spacing, 25);
  Form->actUndo->trigger();
  EXPECT_EQ(gen.Spacing, 100);
  EXPECT_DOUBLE_EQ(page->edtVectorSpacing->Value(), 100);
  Form->actUndo->trigger();
  EXPECT_EQ(gen.GenType, vgtNoPoints);
  EXPECT_TRUE(page->rbFixedNoVectors->isChecked());
  EXPECT_TRUE(page->edtVectorCount->isEnabled());
  Form->actRedo->trigger();
  EXPECT_EQ(gen.GenType, vgtInterval);
  EXPECT_TRUE(page->rbFixedDistance->isChecked());
  Type(page->edtVectorSpacing, QStringLiteral("25"));
  EXPECT_EQ(gen.Spacing, 25);

  // "Embankment": the dialog over the line, generated with a 12 m crest.
  bool shown = false;
  QTimer::singleShot(0, [&shown] {
    auto* dialog = dynamic_cast<TDlgCycloneEmbankment*>(QApplication::activeModalWidget());
    ASSERT_NE(dialog, nullptr);
    shown = true;
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Deposition Embankment"));
    SaveWindowScreenshot(*dialog, QStringLiteral("line-embankment-dialog"));
    dialog->chkRunEmbankment->click();
    dialog->edtCrestWidth->setText(QStringLiteral("12"));
    dialog->btnOk->click();
  });
  QTest::mouseClick(page->btnEmbankment, Qt::LeftButton);
  EXPECT_TRUE(shown);
  EXPECT_TRUE(line->CycloneEmbankment->RunEmbankment);
  EXPECT_EQ(page->lblDepositionType->text(), QStringLiteral("DOWNSTREAM DEPOSITION (EMBANKMENT)"));
  SaveWindowScreenshot(*Form, QStringLiteral("deposition-line-page"));

  // "Deposition Paths": a new path down the slope.
  Form->TDAction(QStringLiteral("actDepositionPath"))->trigger();
  if (!Form->DataList()) Form->actDataListNew->trigger();
  const int paths = Model().DepositionPaths->Count();
  auto* path = dynamic_cast<TDepositionPath*>(Form->DataList());
  ASSERT_NE(path, nullptr);
  Draw({{20, 100}, {50, 100}, {80, 100}});
  ASSERT_EQ(path->Count(), 3);
  TPageDepositionPath* pathPage = Form->tsDepositionPath;
  ASSERT_GE(Form->pcData->indexOf(pathPage), 0);
  EXPECT_TRUE(pathPage->edtFlowPathMaterial->isEnabled());
  Form->pcData->setCurrentWidget(pathPage);
  const int materials = Model().Materials->Count();
  Type(pathPage->edtFlowPathMaterial, QString::number(materials + 1));
  EXPECT_EQ(Model().Materials->Count(), materials + 1);
  EXPECT_EQ(path->MaterialIndex(), materials);
  Type(pathPage->edtElevationOffset, QStringLiteral("1.5"));
  ClickButton(pathPage->chkExtendStartNode);
  EXPECT_TRUE(path->ExtendStartElevation());
  Form->actUndo->trigger();
  EXPECT_FALSE(path->ExtendStartElevation());
  EXPECT_FALSE(pathPage->chkExtendStartNode->isChecked());
  Form->actRedo->trigger();
  EXPECT_TRUE(path->ExtendStartElevation());
  EXPECT_EQ(path->ElevationOffset(), 1.5);

  // "Deposition Nodes": a point, switched off from the grid's pop-up.
  Form->TDAction(QStringLiteral("actDepositionNodes"))->trigger();
  Draw({{100, 30}});
  TListDepositionNodePoint& points = *Model().DepositionNodes;
  ASSERT_EQ(points.Count(), 1);
  points.SetActiveIndex(0);
  QAction* enabled = Form->TDAction(QStringLiteral("actDepositionEnabled"));
  Q_EMIT Form->pmDataGrid->aboutToShow();
  EXPECT_TRUE(enabled->isVisible());
  EXPECT_TRUE(enabled->isEnabled());
  EXPECT_TRUE(enabled->isChecked());
  enabled->trigger();
  EXPECT_FALSE(points.Point(0)->Enabled());
  EXPECT_FALSE(enabled->isChecked());

  // Saved and reopened: the pages show what was set.
  ASSERT_TRUE(Form->FileSave(TFileVersion::Create(), Project()));
  Form.reset();
  Open(Project());
  TModelDataVeskTD& model = Model();
  TDepositionLine* read = model.DepositionLines->Line(0);
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(read->Count(), 4);
  EXPECT_TRUE(read->Closed());
  EXPECT_EQ(read->StoredDepositionSide(), wsRight);
  EXPECT_EQ(read->DepositionVectors->VectorGenData->Spacing, 25);
  EXPECT_EQ(read->DepositionVectors->VectorGenData->Count, 4);
  EXPECT_TRUE(read->CycloneEmbankment->RunEmbankment);
  EXPECT_EQ(read->CycloneEmbankment->CrestWidth, 12);
  ASSERT_EQ(model.DepositionPaths->Count(), paths);
  TDepositionPath* readPath = model.DepositionPaths->Path(paths - 1);
  EXPECT_EQ(readPath->MaterialIndex(), materials);
  EXPECT_EQ(readPath->ElevationOffset(), 1.5);
  EXPECT_TRUE(readPath->ExtendStartElevation());
  ASSERT_EQ(model.DepositionNodes->Count(), 1);
  EXPECT_FALSE(model.DepositionNodes->Point(0)->Enabled());

  Form->TDAction(QStringLiteral("actDepositionLineEditDef"))->trigger();
  page = Form->tsDepositionLine;
  EXPECT_EQ(Form->pcData->currentWidget(), page);
  EXPECT_TRUE(page->chkClosedBoundary->isChecked());
  EXPECT_TRUE(page->rbRight->isChecked());
  EXPECT_EQ(page->rbRight->text(), QStringLiteral("Outside Boundary"));
  EXPECT_TRUE(page->rbFixedDistance->isChecked());
  EXPECT_DOUBLE_EQ(page->edtVectorSpacing->Value(), 25);
  EXPECT_EQ(page->lblDepositionType->text(), QStringLiteral("DOWNSTREAM DEPOSITION (EMBANKMENT)"));
  Form->RDDTM->ZoomExtents();
  SaveWindowScreenshot(*Form, QStringLiteral("deposition-line-page-reopened"));
  Form->TDAction(QStringLiteral("actDepositionPathEditDef"))->trigger();
  EXPECT_EQ(Form->pcData->currentWidget(), Form->tsDepositionPath);
  EXPECT_TRUE(Form->tsDepositionPath->chkExtendStartNode->isChecked());
  EXPECT_DOUBLE_EQ(Form->tsDepositionPath->edtElevationOffset->Value(), 1.5);
}

// "Set Node Elevations" from the grid's pop-up on each deposition kind: the
// nodes of the active line, of the active path, or the points, take the
// elevation asked for; the line's vectors are made again over them; one
// undo step puts the old elevations back.
TEST_F(MainWindowLines, SetNodeElevationsOnLinesPathsAndPoints) {
  Open();
  ASSERT_TRUE(TDBasinProject::Build(Model(), Dir.File(QStringLiteral("basin.xml"))));
  Form->FinaliseDataLoad();
  TDepositionLine* line = Model().DepositionLines->Line(0);
  ASSERT_TRUE(line->HasVectors());
  auto* path = dynamic_cast<TDepositionPath*>(Model().DepositionPaths->AddNew(0));
  path->Add(TCoOrd(20, 100, 104));
  path->Add(TCoOrd(50, 100, 103));
  TListDepositionNodePoint& points = *Model().DepositionNodes;
  points.Add(TCoOrd(100, 30, 104));

  struct TCase {
    const char* Kind;
    TListNode3D* Nodes;
  };
  const TCase cases[] = {
      {"actDepositionLine", line}, {"actDepositionPath", path}, {"actDepositionNodes", &points}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Kind);
    Form->TDAction(QString::fromLatin1(c.Kind))->trigger();
    Model().DepositionPaths->SetActiveIndex(Model().DepositionPaths->Count() - 1);
    const double before = c.Nodes->GetNode(0)->CoOrd.z;
    bool asked = false;
    QTimer::singleShot(0, [&asked] {
      auto* dialog = dynamic_cast<TDlgNodeElevation*>(QApplication::activeModalWidget());
      ASSERT_NE(dialog, nullptr);
      asked = true;
      dialog->rbElevConst->click();
      dialog->edtElevConst->setText(QStringLiteral("107.5"));
      dialog->btnOk->click();
    });
    Form->mnpSetNodeElevationsClick();
    ASSERT_TRUE(asked);
    for (int i = 0; i < c.Nodes->Count(); ++i) EXPECT_FLOAT_EQ(c.Nodes->GetNode(i)->CoOrd.z, 107.5f) << i;
    if (c.Nodes == line) {
      // Its vectors were made again over the new nodes.
      EXPECT_TRUE(line->HasVectors());
      EXPECT_FALSE(line->VectorDataChanged());
    }
    Form->actUndo->trigger();
    EXPECT_EQ(c.Nodes->GetNode(0)->CoOrd.z, before);
  }
}

}  // namespace MainWindowLinesTest
