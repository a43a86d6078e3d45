// Picks, snapping, scale and translate of the deposition data: the snapper
// over a bare document (terrain, paths and lines, ties, the request it
// uses), picks started from the results view, clicks snapped onto a
// deposition line and path in the window, the snap settings, the snapper
// after a project is opened, and the kinds each transform moves.
#include <QAction>
#include <QCheckBox>
#include <QPushButton>
#include <QTimer>
#include <cmath>

#include "app/SnapVeskTD.h"
#include "deposition/geometry/DepositionLineArray.h"
#include "deposition/geometry/DepositionNodePoint.h"
#include "deposition/geometry/DepositionPath.h"
#include "render/GLRenderArray.h"
#include "surface/ArraySurface.h"
#include "surface/DTMStrings.h"
#include "surface/ListElementSurface.h"
#include "views/DlgSnap.h"
#include "tests/app/MainWindowFixture.h"
#include "tests/app/MainWindowRunFixture.h"

namespace MainWindowRun {
namespace {

// A terrain string along y = 0 at z = 3, a deposition path along y = 50 at
// z = 7, a deposition line along y = 100 at z = 9 (all from x = 0 to 100)
// and a deposition node at (50, 75).
class SnapVeskTDTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto string = std::make_unique<TDTMString>();
    string->AddCoOrds(std::vector<TCoOrd>{TCoOrd(0, 0, 3), TCoOrd(100, 0, 3)});
    Doc->StringArray()->Add(std::move(string));
    TDepositionPath* path = Doc->DepositionPaths->Path(0);
    path->Add(TCoOrd(0, 50, 7));
    path->Add(TCoOrd(100, 50, 7));
    TDepositionLine* line = Doc->DepositionLines->Line(0);
    line->Add(TCoOrd(0, 100, 9));
    line->Add(TCoOrd(100, 100, 9));
    Doc->DepositionNodes->Add(TCoOrd(50, 75, 8));
    Snap.DTMStrings = Doc->StringArray();
    Snap.Surfaces = Doc->SurfaceModelArray();
    Snap.Attach(Doc.get());
  }

  std::shared_ptr<TModelDataVeskTD> Doc = TModelData::Create<TModelDataVeskTD>(TGetProjectionParams());
  TSnapVeskTD Snap;
};

TEST_F(SnapVeskTDTest, NearestOfTerrainPathsAndLinesTerrainFirstOnTies) {
  ASSERT_EQ(Snap.DepositionNodes, Doc->DepositionNodes.get());
  struct TCase {
    const char* Name;
    TCoOrd Query;
    TCoOrd Expected;
  };
  const TCase cases[] = {
      {"near the string", TCoOrd(30, 10, 0), TCoOrd(30, 0, 3)},
      {"near the path", TCoOrd(30, 45, 0), TCoOrd(30, 50, 7)},
      {"near the line", TCoOrd(30, 96, 0), TCoOrd(30, 100, 9)},
      {"the deposition node offers nothing", TCoOrd(50, 74, 0), TCoOrd(50, 50, 7)},
      {"string and path equally far: the string", TCoOrd(30, 25, 0), TCoOrd(30, 0, 3)},
      {"path and line equally far: the path", TCoOrd(30, 75, 0), TCoOrd(30, 50, 7)},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const TClosestData snapped = Snap.Snap(c.Query);
    ASSERT_TRUE(snapped.Initialised);
    EXPECT_NEAR(snapped.CoOrd.x, c.Expected.x, 1e-9);
    EXPECT_NEAR(snapped.CoOrd.y, c.Expected.y, 1e-9);
    EXPECT_NEAR(snapped.CoOrd.z, c.Expected.z, 1e-9);
  }
}

// Without deposition lists the terrain answers; the deposition lists answer
// through the 3-D line request, not the string request.
TEST_F(SnapVeskTDTest, DepositionListsAnswerThroughTheLineRequestOnly) {
  const TCoOrd nearLine(30, 96, 0);
  Snap.Attach(nullptr);
  EXPECT_EQ(Snap.Snap(nearLine).CoOrd.y, 0) << "no document: the terrain snap";
  Snap.Attach(Doc.get());
  Snap.Snap3DLine->Clear();
  EXPECT_EQ(Snap.Snap(nearLine).CoOrd.y, 0) << "the 3-D line request accepts nothing";
  Snap.Snap3DLine->Initialise();
  Snap.SnapString->Clear();
  EXPECT_EQ(Snap.Snap(TCoOrd(30, 10, 0)).CoOrd.y, 50) << "strings off: the path is nearest";
  // Nodes only: the line's end node, not the foot on it.
  Snap.Snap3DLine->SetSearchNormal(false);
  const TClosestData node = Snap.Snap(nearLine);
  EXPECT_EQ(node.CoOrd.x, 0);
  EXPECT_EQ(node.CoOrd.y, 100);
}

class MainWindowPicks : public MainWindowRunTest {
 protected:
  void SetUp() override {
    MainWindowRunTest::SetUp();
    // A path across the north of the basin; deposition nodes beside it.
    TDepositionPath* path = Form->ModelTD()->DepositionPaths->Path(0);
    path->Add(TCoOrd(70, 80, 106));
    path->Add(TCoOrd(130, 80, 106));
    Form->ModelTD()->DepositionNodes->Add(TCoOrd(90, 90, 105));
    Form->Action(QStringLiteral("actViewPlan"))->trigger();
    Form->ZoomExtentsKeepDistance();
  }
  void Click(const TCoOrd& Near) {
    const TPoint p = Form->GLView->ScreenLocation(TPoint3D{float(Near.x), float(Near.y), float(Near.z)});
    Form->GLView->MouseDown(Qt::LeftButton, {ssLeft}, p.X, p.Y);
    Form->GLView->MouseUp(Qt::LeftButton, {}, p.X, p.Y);
  }
  bool TerrainShown() const {
    return Form->actViewDTM->isChecked() && Form->GLView->HasRenderData(Form->RDView.get());
  }
};

// Started from the results view, every pick first shows the terrain and
// waits there; Esc gives its empty answer.
TEST_F(MainWindowPicks, PicksStartedOnTheResultsViewWaitOnTheTerrain) {
  auto* string = new TDTMString();
  string->AddCoOrds(std::vector<TCoOrd>{TCoOrd(50, 50, 104), TCoOrd(150, 50, 104)});
  Form->StringArray->Add(std::unique_ptr<TDTMString>(string));
  auto* other = new TDTMString();
  other->AddCoOrds(std::vector<TCoOrd>{TCoOrd(50, 150, 104), TCoOrd(150, 150, 104)});
  Form->StringArray->Add(std::unique_ptr<TDTMString>(other));
  struct TCase {
    const char* Name;
    std::function<bool()> Pick;  // True when the answer is the empty one
  };
  const TCase cases[] = {
      {"a point", [&] { return std::isnan(Form->GetCoOrd(QStringLiteral("Point")).x); }},
      {"a string", [&] { return Form->SelectString(QPoint(), false, QStringLiteral("String")) == nullptr; }},
      {"a side", [&] { return Form->SelectStringSide(QPoint(), string, QStringLiteral("Side")) == wsNone; }},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    Form->actViewResultsExecute();
    ASSERT_FALSE(TerrainShown());
    bool terrainWhileWaiting = false;
    QTimer::singleShot(0, [&] {
      terrainWhileWaiting = TerrainShown() && Form->Picking();
      QTest::keyClick(Form->GLView, Qt::Key_Escape);
    });
    EXPECT_TRUE(c.Pick());
    EXPECT_TRUE(terrainWhileWaiting);
    EXPECT_FALSE(Form->Picking());
  }
}

// "Snap" on: a click beside the deposition line or path takes the foot on
// it, with its elevation; off, the click stays where it was, on the
// terrain. The pick starts from the results view.
TEST_F(MainWindowPicks, ClickSnapsOntoTheDepositionLineAndPath) {
  ASSERT_FALSE(Form->SnapDTM()->Active);
  struct TCase {
    const char* Name;
    TCoOrd Click;  // beside the line or path, 1.5 m off it
    double X, Y, Z;  // the foot
  };
  const TCase cases[] = {
      {"the line", TCoOrd(95, 61.5, 104), 95, 60, 104},
      {"the path", TCoOrd(85, 78.5, 106), 85, 80, 106},
  };
  for (bool snap : {false, true}) {
    if (Form->actGraphSnap->isChecked() != snap) Form->actGraphSnap->trigger();
    ASSERT_EQ(Form->SnapDTM()->Active, snap);
    for (const TCase& c : cases) {
      SCOPED_TRACE(std::string(c.Name) + (snap ? " snapped" : " free"));
      Form->actViewResultsExecute();
      QTimer::singleShot(0, [&] { Click(c.Click); });
      const TCoOrd p = Form->GetCoOrd(QStringLiteral("Point"));
      ASSERT_TRUE(p.Valid());
      EXPECT_NEAR(p.x, c.X, 3);
      if (snap) {
        EXPECT_NEAR(p.y, c.Y, 1e-6);
        EXPECT_NEAR(p.z, c.Z, 1e-6);
      } else {
        EXPECT_GT(std::fabs(p.y - c.Y), 0.5) << "the clicked point itself";
        EXPECT_NEAR(p.z, 100 + ((p.x - 100) * (p.x - 100) + (p.y - 100) * (p.y - 100)) / 400, 0.2)
            << "on the basin's surface";
      }
    }
  }
  Form->actGraphSnap->trigger();
  EXPECT_FALSE(Form->SnapDTM()->Active);
}

// "Snap Settings" edits the requests the deposition lists answer to: with
// the 3-D line's perpendicular off, the line offers only its nodes.
TEST_F(MainWindowPicks, SnapSettingsReachTheDepositionLines) {
  ASSERT_TRUE(Form->actGraphSnapSettings->isEnabled());
  const TCoOrd beside(95, 61, 0);
  EXPECT_NEAR(Form->SnapVeskTD()->Snap(beside).CoOrd.y, 60, 1e-9);
  auto* timer = new QTimer;
  QObject::connect(timer, &QTimer::timeout, [timer] {
    if (auto* dialog = dynamic_cast<TDlgSnapDTM*>(QApplication::activeModalWidget())) {
      timer->stop();
      timer->deleteLater();
      dialog->chkThreeDLineNormal->setChecked(false);
      dialog->btnOK->click();
    }
  });
  timer->start(20);
  Form->actGraphSnapSettings->trigger();
  EXPECT_FALSE(Form->SnapVeskTD()->Snap3DLine->SearchNormal());
  const TClosestData node = Form->SnapVeskTD()->Snap(TCoOrd(62, 61, 0));
  EXPECT_EQ(node.CoOrd.x, 60);
  EXPECT_EQ(node.CoOrd.y, 60) << "the line's corner node";
}

// Each kind of the set moves, nothing else: member 2 the deposition lines,
// 4 the paths, 3 the deposition nodes, 0 the strings, 1 the surfaces. Moved
// lines are marked for new vectors; unmoved ones keep theirs.
TEST_F(MainWindowPicks, ScaleMovesOnlyTheChosenKinds) {
  TModelDataVeskTD& doc = *Form->ModelTD();
  auto* string = new TDTMString();
  string->AddCoOrds(std::vector<TCoOrd>{TCoOrd(10, 10, 1), TCoOrd(20, 10, 1)});
  Form->StringArray->Add(std::unique_ptr<TDTMString>(string));
  TDepositionLine* line = doc.DepositionLines->Line(0);
  TDepositionPath* path = doc.DepositionPaths->Path(0);
  TListNode3D* nodes = doc.DepositionNodes.get();
  TListNodeSurface* surfaceNodes = Form->GetActiveNodes();
  ASSERT_FALSE(line->VectorDataChanged());
  const auto first = [](TListNode* List) { return List->Node(0)->CoOrd; };
  const TCoOrd line0 = first(line), path0 = first(path), node0 = first(nodes), string0 = first(string),
               surface0 = first(surfaceNodes);
  // Every list's co-ordinates, to put back before each case.
  const std::vector<TListNode*> lists{line, path, nodes, string, surfaceNodes};
  std::vector<std::vector<TCoOrd>> saved;
  for (TListNode* list : lists) {
    saved.emplace_back();
    for (int i = 0; i < list->Count(); ++i) saved.back().push_back(list->Node(i)->CoOrd);
  }
  const TCoOrd f(2, 3, 0.5);
  const auto scaled = [&](const TCoOrd& c) { return TCoOrd(c.x * f.x, c.y * f.y, c.z * f.z); };
  const auto same = [](const TCoOrd& a, const TCoOrd& b) { return a.Dist3D(b) < 1e-9; };

  struct TCase {
    const char* Name;
    std::bitset<256> Kinds;
    bool Line, Path, Nodes, String, Surface;
  };
  const TCase cases[] = {
      {"member 3 alone", std::bitset<256>(0b01000), false, false, true, false, false},
      {"member 2 alone", std::bitset<256>(0b00100), true, false, false, false, false},
      {"member 4 alone", std::bitset<256>(0b10000), false, true, false, false, false},
      {"the terrain kinds", std::bitset<256>(0b00011), false, false, false, true, true},
      {"every kind", Form->AllDataTypes(), true, true, true, true, true},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    // Back where they were, the lines' vectors current again.
    for (size_t l = 0; l < lists.size(); ++l)
      for (int i = 0; i < lists[l]->Count(); ++i) lists[l]->Node(i)->CoOrd = saved[l][static_cast<size_t>(i)];
    Form->GetActiveSurface()->CoOrdsChanged();
    doc.GenerateDepositionVectors();
    ASSERT_FALSE(line->VectorDataChanged());
    Form->SetDataChanged(false);

    Form->ScaleData(c.Kinds, f);
    EXPECT_TRUE(same(first(line), c.Line ? scaled(line0) : line0));
    EXPECT_TRUE(same(first(path), c.Path ? scaled(path0) : path0));
    EXPECT_TRUE(same(first(nodes), c.Nodes ? scaled(node0) : node0));
    EXPECT_TRUE(same(first(string), c.String ? scaled(string0) : string0));
    EXPECT_TRUE(same(first(surfaceNodes), c.Surface ? scaled(surface0) : surface0));
    EXPECT_EQ(line->VectorDataChanged(), c.Line) << "the run makes the vectors again only for moved lines";
    EXPECT_TRUE(Form->GetDataChanged());
  }
}

// Translate moves the same kinds by the offset, marks the moved path and
// nodes for new vectors and fits the view to where the data are now.
TEST_F(MainWindowPicks, TranslateMovesTheDepositionDataAndRefitsTheView) {
  TModelDataVeskTD& doc = *Form->ModelTD();
  TDepositionPath* path = doc.DepositionPaths->Path(0);
  const TCoOrd line0 = doc.DepositionLines->Line(0)->Node(0)->CoOrd, path0 = path->Node(0)->CoOrd,
               node0 = doc.DepositionNodes->Node(0)->CoOrd;
  path->SetDataChanged(false);
  doc.DepositionNodes->SetDataChanged(false);
  const TCoOrd offset(1000, -500, 2);
  std::bitset<256> kinds;
  kinds.set(TFrmVeskTD::DataTypeDepositionPaths).set(TFrmVeskTD::DataTypeDepositionNodes);
  Form->TranslateData(kinds, offset);
  EXPECT_EQ(doc.DepositionLines->Line(0)->Node(0)->CoOrd.x, line0.x);
  EXPECT_EQ(path->Node(0)->CoOrd.x, path0.x + 1000);
  EXPECT_EQ(path->Node(0)->CoOrd.y, path0.y - 500);
  EXPECT_EQ(path->Node(0)->CoOrd.z, path0.z + 2);
  EXPECT_EQ(doc.DepositionNodes->Node(0)->CoOrd.x, node0.x + 1000);
  EXPECT_TRUE(path->VectorDataChanged());
  EXPECT_TRUE(doc.DepositionNodes->GetDataChanged());
  // The view spans the basin and the moved path 1 km east.
  const TCoOrd west = Form->GLView->WorldCoOrd(0, Form->GLView->height() / 2);
  const TCoOrd east = Form->GLView->WorldCoOrd(Form->GLView->width() - 1, Form->GLView->height() / 2);
  ASSERT_TRUE(west.Valid() && east.Valid());
  EXPECT_GT(std::fabs(east.x - west.x), 500);
}

}  // namespace
}  // namespace MainWindowRun

namespace {

// Opening a project replaces the document: the snapper follows it, so it
// snaps onto the line read from the file (the old lists are gone).
class MainWindowSnapOpen : public MainWindowFixture {};

TEST_F(MainWindowSnapOpen, SnapperFollowsTheOpenedProject) {
  Open();
  TDepositionLine* line = Form->ModelTD()->DepositionLines->Line(0);
  line->Add(TCoOrd(0, 70, 9));
  line->Add(TCoOrd(100, 70, 9));
  const QString project = Dir.File(QStringLiteral("line.vsk"));
  ASSERT_TRUE(Form->FileSave(TFileVersion::Create(), project));
  ASSERT_TRUE(Form->OpenProjectFile(project));
  TSnapVeskTD* snap = Form->SnapVeskTD();
  ASSERT_NE(snap, nullptr);
  EXPECT_NE(Form->ModelTD()->DepositionLines->Line(0), line) << "a new document";
  EXPECT_EQ(snap->DepositionLines, Form->ModelTD()->DepositionLines.get());
  EXPECT_EQ(snap->DepositionPaths, Form->ModelTD()->DepositionPaths.get());
  EXPECT_EQ(snap->DepositionNodes, Form->ModelTD()->DepositionNodes.get());
  EXPECT_EQ(snap->Surfaces, Form->Surfaces);
  EXPECT_EQ(snap->DTMStrings, Form->StringArray);
  const TClosestData snapped = snap->Snap(TCoOrd(95, 71, 0));
  EXPECT_NEAR(snapped.CoOrd.y, 70, 1e-9) << "the line as read";
  EXPECT_NEAR(snapped.CoOrd.z, 9, 1e-9);
}

}  // namespace
