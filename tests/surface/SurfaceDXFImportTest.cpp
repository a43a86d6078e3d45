// DXF drawings into a surface: node interpolation, the layer and type
// choice, faces as triangles or nodes, coincident nodes, and the import
// actions with their undo. The drawings are made by ezdxf, as another CAD
// program would write them.
#include <gtest/gtest.h>

#include <QFile>
#include <cmath>
#include <memory>
#include <set>

#include "core/Undo.h"
#include "exchange/DXFEntities.h"
#include "exchange/DXFImport.h"
#include "exchange/ListDXFEntities.h"
#include "surface/DXFImportNodes.h"
#include "surface/ImportDXFSurface.h"
#include "surface/Surface.h"
#include "tests/support/ExternalProgram.h"
#include "tests/support/RecordingUpdateUI.h"
#include "tests/support/ScriptedPlatform.h"
#include "tests/support/TempDir.h"

namespace {

std::vector<TCoOrd> Interpolated(std::vector<TCoOrd> CoOrds, double Spacing) {
  return TDXFImportNodes::InterpolateCoOrds(CoOrds, Spacing);
}

}  // namespace

TEST(DXFImportNodes, InterpolationAlongSegments) {
  const struct {
    const char* Case;
    std::vector<TCoOrd> In;
    double Spacing;
    std::vector<TCoOrd> Out;
  } rows[] = {
      {"50 long at 20", {{0, 0, 0}, {50, 0, 0}}, 20, {{0, 0, 0}, {20, 0, 0}, {40, 0, 0}, {50, 0, 0}}},
      {"exactly the spacing", {{0, 0, 0}, {20, 0, 0}}, 20, {{0, 0, 0}, {20, 0, 0}}},
      {"shorter", {{0, 0, 0}, {0, 15, 0}}, 20, {{0, 0, 0}, {0, 15, 0}}},
      {"each segment once",
       {{0, 0, 0}, {30, 0, 0}, {30, 25, 0}},
       10,
       {{0, 0, 0}, {10, 0, 0}, {20, 0, 0}, {30, 0, 0}, {30, 10, 0}, {30, 20, 0}, {30, 25, 0}}},
      // The distance runs in space, its bound in plan: on a steep segment
      // (plan 30, length 50) the point 20 along the slope is the only one.
      {"steep", {{0, 0, 0}, {30, 0, 40}}, 20, {{0, 0, 0}, {12, 0, 16}, {30, 0, 40}}},
      {"one point", {{1, 2, 3}}, 20, {{1, 2, 3}}},
      {"none", {}, 20, {}},
      {"no usable spacing", {{0, 0, 0}, {50, 0, 0}}, 0, {{0, 0, 0}, {50, 0, 0}}},
      {"negative spacing", {{0, 0, 0}, {50, 0, 0}}, -5, {{0, 0, 0}, {50, 0, 0}}},
  };
  for (const auto& row : rows) {
    const std::vector<TCoOrd> out = Interpolated(row.In, row.Spacing);
    ASSERT_EQ(out.size(), row.Out.size()) << row.Case;
    for (std::size_t i = 0; i < out.size(); ++i)
      for (int axis = 0; axis < 3; ++axis) EXPECT_NEAR(out[i][axis], row.Out[i][axis], 1e-9) << row.Case << " " << i;
  }
  // A spacing far below the drawing's scale is refused, not run.
  EXPECT_THROW(Interpolated({{0, 0, 0}, {1e6, 0, 0}}, 1e-6), EVesk);
}

namespace {

// A drawing as ezdxf writes it (R2000, handles, subclass markers): on layer
// SURVEY a POINT at (0, 0, 10), a second POINT at the same place and one at
// (100, 0, 12), a LINE 50 long, a LWPOLYLINE of four vertices and a 3D
// POLYLINE of three; on layer FACES a quadrilateral 3DFACE and a triangular
// one (fourth corner repeating the third) sharing an edge with it; on layer
// IGNORE a LINE 100 long.
QString Drawing(const TTempDir& Dir) {
  const QString python = PythonWith("ezdxf");
  if (python.isEmpty()) return {};
  const QString file = Dir.File(QStringLiteral("survey.dxf"));
  const char* script = R"(
import sys, ezdxf
doc = ezdxf.new("R2000")
for name in ("SURVEY", "FACES", "IGNORE"):
    doc.layers.add(name)
msp = doc.modelspace()
msp.add_point((0, 0, 10), dxfattribs={"layer": "SURVEY"})
msp.add_point((0, 0, 11), dxfattribs={"layer": "SURVEY"})
msp.add_point((100, 0, 12), dxfattribs={"layer": "SURVEY"})
msp.add_line((0, 50, 0), (50, 50, 5), dxfattribs={"layer": "SURVEY"})
msp.add_lwpolyline([(0, 80), (10, 80), (10, 90), (0, 90)], dxfattribs={"layer": "SURVEY", "elevation": 7})
msp.add_polyline3d([(200, 0, 1), (230, 0, 2), (230, 25, 3)], dxfattribs={"layer": "SURVEY"})
msp.add_3dface([(300, 0, 1), (340, 0, 2), (340, 40, 3), (300, 40, 4)], dxfattribs={"layer": "FACES"})
msp.add_3dface([(340, 0, 2), (380, 0, 5), (340, 40, 3), (340, 40, 3)], dxfattribs={"layer": "FACES"})
msp.add_line((0, -100, 0), (100, -100, 0), dxfattribs={"layer": "IGNORE"})
doc.saveas(sys.argv[1])
)";
  const TProgramResult result = RunProgram(python, {QStringLiteral("-c"), QString::fromUtf8(script), file});
  EXPECT_EQ(result.ExitCode, 0) << result.Errors.toStdString();
  return file;
}

std::unique_ptr<TListDXFEntities> Read(const QString& File) { return TDXFImport(File).Import(nullptr); }

#define SKIP_WITHOUT_EZDXF() \
  if (PythonWith("ezdxf").isEmpty()) GTEST_SKIP() << "python3-ezdxf is not installed; scripts/install-deps.sh --test installs it"

int LinkCount(const TSurface& Surface) {
  int links = 0;
  for (int i = 0; i < Surface.Nodes()->Count(); ++i) links += static_cast<int>(Surface.Nodes()->GetNode(i)->Elements.size());
  return links;
}

}  // namespace

// What the choice of layers, types, face option and interpolation takes
// from one drawing.
TEST(ImportDXFSurface, WhatTheChoiceTakes) {
  SKIP_WITHOUT_EZDXF();
  TTempDir dir;
  const std::unique_ptr<TListDXFEntities> entities = Read(Drawing(dir));
  ASSERT_TRUE(entities);
  ASSERT_EQ(entities->Points.size(), 3u);
  ASSERT_EQ(entities->Lines.size(), 2u);
  ASSERT_EQ(entities->LWPolylines.size(), 1u);
  ASSERT_EQ(entities->PolyLines.size(), 1u);
  ASSERT_EQ(entities->Faces.size(), 2u);

  const struct {
    const char* Case;
    std::function<void(TDXFImportNodes&)> Choose;
    int Nodes;
    int Triangles;
  } rows[] = {
      // Points 2 (two at one place merge), LINE 2 + IGNORE LINE 2, LW 4,
      // POLYLINE 3, faces 4 + 4 corners of which 5 places are distinct.
      {"everything as nodes", [](TDXFImportNodes&) {}, 2 + 2 + 2 + 4 + 3 + 5, 0},
      {"faces as triangles: the quadrilateral gives two",
       [](TDXFImportNodes& s) { s.SetImportFaceOption(ifoElements); },
       2 + 2 + 2 + 4 + 3 + 5,
       3},
      {"a layer left out",
       [](TDXFImportNodes& s) { s.InvalidLayers << QStringLiteral("ignore"); },
       2 + 2 + 4 + 3 + 5,
       0},
      {"lines interpolated at 20: LINE 50 and POLYLINE 30 + 25 get 2 + 2",
       [](TDXFImportNodes& s) {
         s.InvalidLayers << QStringLiteral("IGNORE");
         s.LineInterpolate = true;
         s.LineInterpolateSpacing = 20;
       },
       2 + 4 + 4 + 5 + 5,
       0},
      {"interpolation honours the type choice",
       [](TDXFImportNodes& s) {
         s.InvalidLayers << QStringLiteral("IGNORE");
         s.LineInterpolate = true;
         s.SetImportLines(false);
         s.SetImportPolylines(false);
         s.SetImportLWPolylines(false);
       },
       2 + 5,
       0},
      {"faces as nodes interpolated at 15",
       [](TDXFImportNodes& s) {
         s.SetImportPoints(false);
         s.SetImportLines(false);
         s.SetImportPolylines(false);
         s.SetImportLWPolylines(false);
         s.FaceInterpolate = true;
         s.FaceInterpolateSpacing = 15;
       },
       // Quad edges 40, 40, 40 get 2 each; the triangle's 40 and 56.6 get 2
       // and 3 (its last corner repeats, the edge back to the first gets none).
       5 + 6 + 5,
       0},
      {"face interpolation left on for triangles does not reach them",
       [](TDXFImportNodes& s) {
         s.SetImportPoints(false);
         s.SetImportLines(false);
         s.SetImportPolylines(false);
         s.SetImportLWPolylines(false);
         s.SetImportFaceOption(ifoElements);
         s.FaceInterpolate = true;
         s.FaceInterpolateSpacing = 15;
       },
       5,
       3},
  };
  for (const auto& row : rows) {
    TSurface surface;
    TDXFImportNodes settings;
    row.Choose(settings);
    TImportDXFSurface(nullptr, entities.get(), &surface).ImportEntities(settings, nullptr);
    EXPECT_EQ(surface.Nodes()->Count(), row.Nodes) << row.Case;
    EXPECT_EQ(surface.Elements()->Count(), row.Triangles) << row.Case;
    EXPECT_EQ(LinkCount(surface), 3 * row.Triangles) << row.Case;
    for (int t = 0; t < surface.Elements()->Count(); ++t) {
      const TElementSurface* e = surface.Elements()->GetElement(t);
      EXPECT_EQ(e->Orientation(), eoAntiClockwise) << row.Case;
    }
    if (row.Triangles == 3) {
      // The two faces share an edge: one boundary loop of five edges.
      ASSERT_TRUE(surface.Elements()->BoundaryEdgeList);
      EXPECT_EQ(surface.Elements()->BoundaryEdgeList->Count(), 5) << row.Case;
      EXPECT_NEAR(surface.Elements()->Area2D(), 40 * 40 + 800, 1e-9) << row.Case;
    }
  }
}

namespace {

TCAD3DFace* Face(TListDXFEntities& Entities, std::vector<TCoOrd> Corners) {
  auto face = std::make_unique<TCAD3DFace>();
  face->Layer = QStringLiteral("0");
  face->CoOrds = std::move(Corners);
  Entities.Faces.push_back(std::move(face));
  return Entities.Faces.back().get();
}

TCADPoint* Point(TListDXFEntities& Entities, const TCoOrd& CoOrd) {
  auto point = std::make_unique<TCADPoint>();
  point->Layer = QStringLiteral("0");
  point->CoOrd = CoOrd;
  Entities.Points.push_back(std::move(point));
  return Entities.Points.back().get();
}

TDXFImportNodes AsTriangles() {
  TDXFImportNodes settings;
  settings.SetImportFaceOption(ifoElements);
  return settings;
}

}  // namespace

// Faces meeting nodes already there, a face imported twice, and a triangle
// whose corner is a duplicate node removed afterwards.
TEST(ImportDXFSurface, CornersFoundAndDuplicatesMerged) {
  {
    // Corners within 0.001 of a node use it; a face whose triangle the nodes
    // already form adds nothing.
    TListDXFEntities entities;
    Face(entities, {{0, 0, 1}, {10, 0, 1}, {0, 10, 1}, {0, 10, 1}});
    Face(entities, {{0.0009, -0.0009, 5}, {10, 0, 5}, {0, 10, 5}, {0, 10, 5}});
    TSurface surface;
    TDXFImportNodes settings = AsTriangles();
    TImportDXFSurface(nullptr, &entities, &surface).ImportEntities(settings, nullptr);
    EXPECT_EQ(surface.Nodes()->Count(), 3);
    EXPECT_EQ(surface.Elements()->Count(), 1);
    // Imported again into the same surface: nothing new.
    TImportDXFSurface(nullptr, &entities, &surface).ImportEntities(settings, nullptr);
    EXPECT_EQ(surface.Nodes()->Count(), 3);
    EXPECT_EQ(surface.Elements()->Count(), 1);
  }
  {
    // Point A, point B 0.00005 from it, and a face whose corner lies 0.00099
    // from B but 0.00104 from A: the corner is B, and B merges into A. The
    // triangle goes to A rather than away with B.
    TListDXFEntities entities;
    Point(entities, {0, 0, 10});
    Point(entities, {0.00005, 0, 20});
    Face(entities, {{0.00104, 0, 0}, {10, 0, 1}, {0, 10, 1}, {0, 10, 1}});
    TSurface surface;
    TDXFImportNodes settings = AsTriangles();
    TImportDXFSurface(nullptr, &entities, &surface).ImportEntities(settings, nullptr);
    ASSERT_EQ(surface.Nodes()->Count(), 3);
    ASSERT_EQ(surface.Elements()->Count(), 1);
    const TNode3D* a = surface.Nodes()->GetNode(0);
    EXPECT_EQ(a->CoOrd.x, 0);
    EXPECT_EQ(a->CoOrd.z, 15);  // the mean of the group
    EXPECT_TRUE(surface.Elements()->GetElement(0)->HasNode(a));
    EXPECT_EQ(LinkCount(surface), 3);
  }
  {
    // A corner 0.002 from a node (past the 0.001 of the look-up, short of
    // nothing else) is a node of its own, kept by the merge (1e-4).
    TListDXFEntities entities;
    Face(entities, {{0, 0, 1}, {10, 0, 1}, {0, 10, 1}, {0, 10, 1}});
    Face(entities, {{0.002, 0, 5}, {10, 0, 5}, {10, 10, 5}, {10, 10, 5}});
    TSurface surface;
    TDXFImportNodes settings = AsTriangles();
    TImportDXFSurface(nullptr, &entities, &surface).ImportEntities(settings, nullptr);
    ASSERT_EQ(surface.Nodes()->Count(), 5);
    EXPECT_EQ(surface.Nodes()->GetNode(3)->CoOrd, TCoOrd(0.002, 0, 5));
    EXPECT_EQ(surface.Elements()->Count(), 2);
    EXPECT_TRUE(surface.Elements()->GetElement(1)->HasNode(surface.Nodes()->GetNode(3)));
  }
  {
    // A face on an edge two faces share already would fold over it (and
    // leave the edge on the boundary): its corner is taken, its triangle
    // not.
    TListDXFEntities entities;
    Face(entities, {{0, 0, 1}, {10, 0, 1}, {0, 10, 1}, {0, 10, 1}});
    Face(entities, {{10, 0, 1}, {10, 10, 1}, {0, 10, 1}, {0, 10, 1}});
    Face(entities, {{0, 10, 1}, {10, 0, 1}, {-5, -5, 1}, {-5, -5, 1}});
    TSurface surface;
    TDXFImportNodes settings = AsTriangles();
    TImportDXFSurface(nullptr, &entities, &surface).ImportEntities(settings, nullptr);
    EXPECT_EQ(surface.Nodes()->Count(), 5);
    EXPECT_EQ(surface.Elements()->Count(), 2);
    EXPECT_EQ(LinkCount(surface), 6);
  }
  {
    // A face with two corners merging: no triangle with a node twice stays.
    TListDXFEntities entities;
    Face(entities, {{0, 0, 0}, {0.00002, 0, 0}, {0, 10, 0}, {0, 10, 0}});
    TSurface surface;
    TDXFImportNodes settings = AsTriangles();
    TImportDXFSurface(nullptr, &entities, &surface).ImportEntities(settings, nullptr);
    EXPECT_EQ(surface.Nodes()->Count(), 2);
    EXPECT_EQ(surface.Elements()->Count(), 0);
    EXPECT_EQ(LinkCount(surface), 0);
  }
}

namespace {

// Installs a dialog that takes the given choice (or cancels) for one test.
class TScriptedImportDialog {
 public:
  explicit TScriptedImportDialog(std::function<bool(TDXFImportNodes&)> Answer)
      : FPrevious(SetDXFImportNodesDialog([Answer, this](TListDXFEntities*, TDXFImportNodes& ImportNodes) {
          ++Shown;
          return Answer(ImportNodes);
        })) {}
  ~TScriptedImportDialog() { SetDXFImportNodesDialog(FPrevious); }
  int Shown = 0;

 private:
  TDXFImportNodesDialog FPrevious;
};

// A surface of four nodes and two triangles.
void TwoTriangles(TSurface& Surface) {
  for (const TCoOrd& p : {TCoOrd(0, 0, 0), TCoOrd(1, 0, 0), TCoOrd(1, 1, 0), TCoOrd(0, 1, 0)}) Surface.Nodes()->AddData(p);
  Surface.Triangulate(nullptr);
  ASSERT_EQ(Surface.Elements()->Count(), 2);
}

struct TImportShape {
  int Nodes;
  int Triangles;
  friend bool operator==(const TImportShape&, const TImportShape&) = default;
};
std::ostream& operator<<(std::ostream& Out, const TImportShape& S) {
  return Out << S.Nodes << " nodes, " << S.Triangles << " triangles";
}
TImportShape ImportShapeOf(const TSurface& Surface) { return {Surface.Nodes()->Count(), Surface.Elements()->Count()}; }

}  // namespace

// The surface's import by action code, a cancelled dialog, and the undo of
// what was imported (triangles with their nodes).
TEST(ImportDXFSurface, ActionsCancelAndUndo) {
  TListDXFEntities entities;
  Face(entities, {{10, 0, 0}, {11, 0, 0}, {11, 1, 0}, {10, 1, 0}});
  Point(entities, {20, 20, 0});
  {
    TSurface surface;
    EXPECT_EQ(surface.DXFImportAction(), ImportActionAppend);
    TwoTriangles(surface);
    Scripted().AnswerTask({static_cast<TModalResult>(ImportActionDeleteWithUndo)});
    EXPECT_EQ(surface.DXFImportAction(), ImportActionDeleteWithUndo);
    EXPECT_TRUE(Scripted().AllAnswered());
  }
  const struct {
    const char* Case;
    int Action;
    bool Confirm;
    TImportShape After;
    bool Undo;
  } rows[] = {
      {"append", ImportActionAppend, true, {4 + 5, 2 + 2}, true},
      {"into a new surface", ImportActionNewData, true, {4 + 5, 2 + 2}, true},
      {"delete with undo", ImportActionDeleteWithUndo, true, {5, 2}, true},
      {"delete without undo", ImportActionDeleteWithoutUndo, true, {5, 2}, false},
      {"cancelled append", ImportActionAppend, false, {4, 2}, false},
      {"cancelled delete", ImportActionDeleteWithUndo, false, {4, 2}, false},
      {"cancelled delete without undo", ImportActionDeleteWithoutUndo, false, {4, 2}, false},
      {"cancel code", ImportActionCancel, true, {4, 2}, false},
  };
  for (const auto& row : rows) {
    TScriptedImportDialog dialog([&](TDXFImportNodes& s) {
      s.SetImportFaceOption(ifoElements);
      return row.Confirm;
    });
    TSurface surface;
    TwoTriangles(surface);
    int undoCalls = 0;
    TUndoPtr undo = surface.DXFImport(row.Action, &entities, [&] { ++undoCalls; }, nullptr);
    EXPECT_EQ(ImportShapeOf(surface), row.After) << row.Case;
    EXPECT_EQ(LinkCount(surface), 3 * row.After.Triangles) << row.Case;
    EXPECT_EQ(undo != nullptr, row.Undo) << row.Case;
    EXPECT_EQ(dialog.Shown, row.Action == ImportActionCancel ? 0 : 1) << row.Case;
    if (!undo) continue;
    // Dropped unused instead, it frees what it holds, triangles first.
    if (row.Action == ImportActionDeleteWithUndo) {
      TSurface other;
      TwoTriangles(other);
      TUndoPtr dropped = other.DXFImport(row.Action, &entities, nullptr, nullptr);
      ASSERT_TRUE(dropped);
      dropped->FreeData();
    }
    // Like any list import, no redo: what the import added is freed.
    EXPECT_EQ(undo->Undo(), nullptr) << row.Case;
    EXPECT_EQ(ImportShapeOf(surface), (TImportShape{4, 2})) << row.Case;
    EXPECT_EQ(LinkCount(surface), 6) << row.Case;
    EXPECT_EQ(surface.Elements()->Area2D(), 1) << row.Case;
    EXPECT_EQ(undoCalls, 1) << row.Case;
  }
}

namespace {

TCADLine* Line(TListDXFEntities& Entities, const TCoOrd& A, const TCoOrd& B) {
  auto line = std::make_unique<TCADLine>();
  line->Layer = QStringLiteral("0");
  line->StartPoint = A;
  line->EndPoint = B;
  Entities.Lines.push_back(std::move(line));
  return Entities.Lines.back().get();
}

}  // namespace

// The status of each kind of entity as the import reaches it, in the order
// they are taken, and the coincident-node check after them; a kind with no
// entities shows none.
TEST(ImportDXFSurface, StatusTextsInOrder) {
  TListDXFEntities entities;
  Face(entities, {{0, 0, 1}, {10, 0, 1}, {0, 10, 1}, {0, 10, 1}});
  Line(entities, {20, 0, 0}, {30, 0, 0});
  Point(entities, {40, 0, 0});
  auto vertex = std::make_unique<TCADPoint>();
  vertex->Layer = QStringLiteral("0");
  vertex->CoOrd = {50, 0, 0};
  entities.Vertices.push_back(std::move(vertex));
  auto poly = std::make_unique<TCADPolyline>();
  poly->Layer = QStringLiteral("0");
  poly->Flags = 8;
  poly->CoOrds = {{60, 0, 0}, {70, 0, 0}};
  entities.PolyLines.push_back(std::move(poly));
  auto lw = std::make_unique<TCADLWPolyline>();
  lw->Layer = QStringLiteral("0");
  lw->CoOrds = {{80, 0, 0}, {90, 0, 0}};
  entities.LWPolylines.push_back(std::move(lw));
  auto ui = std::make_shared<TRecordingUpdateUI>();
  TSurface surface;
  TDXFImportNodes settings;
  TImportDXFSurface(ui, &entities, &surface).ImportEntities(settings, ui);
  // The face's last corner repeats its third: one node merged away at the
  // end, with the statuses of its removal.
  EXPECT_EQ(ui->Status.join(QLatin1Char('|')).toStdString(),
            "Importing Points...|Importing Vertices...|Importing Lines...|Importing Polylines...|"
            "Importing LWPolylines...|Importing Elements...|Coincident node check...|Deleting Elements...|"
            "Deleting nodes...");
  EXPECT_EQ(surface.Nodes()->Count(), 11);
  EXPECT_EQ(ui->Max, 6);
  EXPECT_EQ(ui->Steps, 6);
  // Lines alone: their status, then the check.
  TListDXFEntities lines;
  Line(lines, {0, 0, 0}, {1, 0, 0});
  auto only = std::make_shared<TRecordingUpdateUI>();
  TSurface other;
  TImportDXFSurface(only, &lines, &other).ImportEntities(settings, only);
  EXPECT_EQ(only->Status.join(QLatin1Char('|')).toStdString(), "Importing Lines...|Coincident node check...");
}

// What an import would make is checked before anything is: a coordinate out
// of range is refused naming it, and interpolation is bounded over the whole
// import (ten long lines at the default spacing asked for 10^8 nodes, each
// line below the bound of one segment). A refused import leaves the surface
// as it was, its triangles included.
TEST(ImportDXFSurface, RefusedBeforeAnythingIsMade) {
  {
    // Checked alone: run, a missing bound would make 10^8 nodes.
    TListDXFEntities entities;
    for (int i = 0; i < 10; ++i) Line(entities, {0, i * 10.0, 0}, {2e8, i * 10.0, 0});
    TDXFImportNodes settings;
    settings.LineInterpolate = true;
    try {
      settings.CheckImport(entities);
      ADD_FAILURE() << "ten long lines interpolated at 20 were taken";
    } catch (const EVesk& e) {
      EXPECT_EQ(e.Message(), QStringLiteral("Interpolating at the node spacing chosen would insert 99999990 nodes, more than the "
                                            "10000000 one import may insert; choose a larger spacing."));
    }
    settings.LineInterpolate = false;
    EXPECT_NO_THROW(settings.CheckImport(entities));
  }
  const struct {
    const char* Case;
    std::function<void(TListDXFEntities&)> Make;
    bool Interpolate;
    QString Message;
  } rows[] = {
      {"interpolated past the bound",
       [](TListDXFEntities& e) { Line(e, {0, 0, 0}, {2.1e8, 0, 0}); },
       true,
       QStringLiteral("Interpolating at the node spacing chosen would insert 10499999 nodes, more than the 10000000 one "
                      "import may insert; choose a larger spacing.")},
      {"a point far out",
       [](TListDXFEntities& e) {
         Point(e, {1, 2, 3});
         Point(e, {1e39, 2, 3});
       },
       false, CoOrdOutOfRangeText(1e39)},
      {"an elevation beyond the range",
       [](TListDXFEntities& e) { Face(e, {{0, 0, 0}, {1, 0, 0}, {0, 1, -5e12}, {0, 1, -5e12}}); },
       false, CoOrdOutOfRangeText(-5e12)},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.Case);
    TListDXFEntities entities;
    row.Make(entities);
    TScriptedImportDialog dialog([&](TDXFImportNodes& s) {
      s.SetImportFaceOption(ifoElements);
      s.LineInterpolate = row.Interpolate;
      return true;
    });
    for (const int action : {ImportActionAppend, ImportActionDeleteWithUndo}) {
      TSurface surface;
      TwoTriangles(surface);
      try {
        surface.DXFImport(action, &entities, nullptr, nullptr);
        ADD_FAILURE() << "imported";
      } catch (const EVesk& e) {
        EXPECT_EQ(e.Message(), row.Message);
      }
      EXPECT_EQ(ImportShapeOf(surface), (TImportShape{4, 2})) << action;
      EXPECT_EQ(LinkCount(surface), 6) << action;
    }
  }
  // At the bound itself the count is allowed.
  TListDXFEntities entities;
  Line(entities, {0, 0, 0}, {2e8, 0, 0});
  TDXFImportNodes settings;
  settings.LineInterpolate = true;
  EXPECT_NO_THROW(settings.CheckImport(entities));
  EXPECT_EQ(TDXFImportNodes::InsertedCount(std::vector<TCoOrd>{{0, 0, 0}, {2e8, 0, 0}}, 20), 9999999);
}
