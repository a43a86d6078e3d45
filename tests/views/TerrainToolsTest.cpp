// The triangle and break-line tools on a small terrain shown in plan in a
// view: deleting, adding and swapping triangles with their highlights and
// status texts, and appending, deleting, moving and inserting break-line
// nodes; every edit one undo item that brings the terrain back.
#include <QAction>
#include <algorithm>
#include <set>

#include "surface/BreakLine.h"
#include "surface/BreakLineList.h"
#include "surface/Surface.h"
#include "tests/views/ViewsTestSupport.h"
#include "views/MABreakLine.h"
#include "views/MAElement.h"

namespace {

using TTriangleSet = std::set<std::set<const TNode3D*>>;

class TerrainToolsTest : public TViewTest {
 protected:
  // Nodes on a grid of Size x Size from (10, 10), Spacing apart, each with
  // its own elevation, triangulated; more nodes may follow outside.
  void MakeSurface(int Size, double Spacing, const std::vector<TCoOrd>& Outside = {}) {
    Surface = std::make_shared<TSurface>();
    for (int j = 0; j < Size; ++j)
      for (int i = 0; i < Size; ++i) Surface->Nodes()->AddData({10 + i * Spacing, 10 + j * Spacing, double(i + j)});
    Surface->Triangulate(nullptr);
    for (const TCoOrd& p : Outside) Surface->Nodes()->AddData(p);
    ASSERT_TRUE(View->MakeCurrent());
    View->AddGraphData(Surface);
  }
  void TearDown() override {
    ASSERT_TRUE(View->MakeCurrent());
    Host->MouseActionsCancel({matZoom, matDataList, matSystem});
    View->SetMouseAction(nullptr);
    Host->RemoveAllData();
    Undo.Clear();
    Surface.reset();
    TViewTest::TearDown();
  }
  template <class T>
  std::shared_ptr<T> Push(std::shared_ptr<T> Tool) {
    View->MouseActionAdd(matDataList, Tool);
    return Tool;
  }
  template <class T>
  std::shared_ptr<T> ElementTool() {
    EXPECT_TRUE(View->MakeCurrent());
    std::shared_ptr<T> tool;
    if constexpr (std::is_same_v<T, TMAElementAdd>)
      tool = std::make_shared<T>(TShiftState{ssLeft}, matDataList, Surface->Nodes(), Surface->Elements(), &Undo, &Command);
    else
      tool = std::make_shared<T>(TShiftState{ssLeft}, matDataList, Surface->Elements(), &Undo, &Command);
    tool->WorldCoOrd = [this](int X, int Y) { return View->WorldCoOrd(X, Y); };
    tool->StatusUpdate = [this](const QString& Text) { Status << Text; };
    return Push(tool);
  }
  template <class T>
  std::shared_ptr<T> LineTool(TBreakLine* Line) {
    auto tool = std::make_shared<T>(TShiftState{ssLeft}, matDataList, &Command, Line);
    tool->GetWorldCoOrd = [this](int X, int Y) { return View->WorldCoOrd(X, Y); };
    tool->Undo = &Undo;
    return Push(tool);
  }
  TPoint Pixel(double X, double Y) { return View->ScreenLocation({float(X), float(Y), 0}); }
  TMouseActionStatus Down(double X, double Y) {
    const TPoint p = Pixel(X, Y);
    View->MouseDown(Qt::LeftButton, {ssLeft}, p.X, p.Y);
    return View->MouseAction() ? masWorking : masComplete;
  }
  void Up(double X, double Y) {
    const TPoint p = Pixel(X, Y);
    View->MouseUp(Qt::LeftButton, {}, p.X, p.Y);
  }
  void Press(double X, double Y) {
    Down(X, Y);
    Up(X, Y);
  }
  TMouseActionStatus Move(double X, double Y) {
    const TPoint p = Pixel(X, Y);
    return View->MouseAction()->MouseAction(maMouseMove, {}, p, {Width, Height});
  }
  TTriangleSet Triangles() const {
    TTriangleSet triangles;
    for (int i = 0; i < Surface->Elements()->Count(); ++i) {
      const TElementSurface* e = Surface->Elements()->GetElement(i);
      triangles.insert({e->GetNode(0), e->GetNode(1), e->GetNode(2)});
    }
    return triangles;
  }
  TNodeSurface* NodeAt(double X, double Y) const {
    return dynamic_cast<TNodeSurface*>(Surface->Nodes()->GetClosest({X, Y, 0}));
  }
  std::vector<TNodeSurface*> Entries(const TBreakLine& Line) const {
    std::vector<TNodeSurface*> entries;
    for (int i = 0; i < Line.Count(); ++i) entries.push_back(Line.Node(i));
    return entries;
  }

  QAction Command{QStringLiteral("Tool")};
  TUndoRedo Undo;
  std::shared_ptr<TSurface> Surface;
  QStringList Status;
};

// Each press deletes the triangle under the pointer (one undo item); the
// highlight follows the pointer and is drawn over the terrain.
TEST_F(TerrainToolsTest, DeleteTheTriangleUnderThePointer) {
  MakeSurface(3, 30);
  const TTriangleSet before = Triangles();
  auto tool = ElementTool<TMAElementDelete>();
  EXPECT_EQ(View->CurrentCursor(), crDeleteElement);
  Draw();
  const QColor plain = View->CopyToBitmap().pixelColor(Pixel(22, 15).X, Pixel(22, 15).Y);
  EXPECT_EQ(Move(22, 15), masWorkingRender);
  EXPECT_TRUE(tool->Initialised);
  EXPECT_EQ(Move(23, 15), masWorking) << "the same triangle";
  Draw();
  EXPECT_NE(View->CopyToBitmap().pixelColor(Pixel(22, 15).X, Pixel(22, 15).Y), plain) << "highlighted";
  Press(22, 15);
  EXPECT_EQ(Surface->Elements()->Count(), 7);
  EXPECT_TRUE(tool->Initialised) << "the highlight stays where the triangle was";
  EXPECT_EQ(Move(100, 100), masWorkingRender) << "off the model: the highlight goes";
  EXPECT_FALSE(tool->Initialised);
  Press(200, 200);
  EXPECT_EQ(Undo.UndoStack().Count(), 1) << "nothing under the pointer: nothing deleted";
  Undo.DoUndo();
  EXPECT_EQ(Triangles(), before);
}

// A triangle against an open edge: the first press near the edge picks its
// two nodes, the next a node outside the model; undo takes it out again.
TEST_F(TerrainToolsTest, AddATriangleAgainstAnOpenEdge) {
  MakeSurface(2, 50, {{90, 35, 7}});
  const TTriangleSet before = Triangles();
  auto tool = ElementTool<TMAElementAdd>();
  EXPECT_EQ(Move(55, 35), masWorking);
  EXPECT_EQ(tool->Status(), easValid);
  EXPECT_EQ(Status.last(), QStringLiteral("Valid Element"));
  Press(55, 35);
  ASSERT_EQ(tool->TriNodes.size(), 2u);
  EXPECT_EQ(Status.last(), QStringLiteral("Adding Element"));
  std::set<const TNode3D*> edge{tool->TriNodes[0], tool->TriNodes[1]};
  EXPECT_EQ(edge, (std::set<const TNode3D*>{NodeAt(60, 10), NodeAt(60, 60)}));
  EXPECT_EQ(Move(80, 40), masWorkingRender) << "the triangle to the pointer is drawn";
  Press(tool->TriNodes[0]->CoOrd.x, tool->TriNodes[0]->CoOrd.y);
  EXPECT_EQ(Surface->Elements()->Count(), 2) << "a picked node again does nothing";
  Press(88, 36);
  ASSERT_EQ(Surface->Elements()->Count(), 3);
  EXPECT_TRUE(tool->TriNodes.empty()) << "ready for the next triangle";
  EXPECT_EQ(Surface->Elements()->GetElement(2)->Area2D(), 0.5 * 50 * 30);
  EXPECT_EQ(Undo.UndoStack().Count(), 1);
  Undo.DoUndo();
  EXPECT_EQ(Triangles(), before);
}

// A first press inside the model away from open edges picks no node but
// says "Adding Element"; the next move shows the hover status again; a
// node inside the model is no first node.
TEST_F(TerrainToolsTest, AddPicksOnlyOpenEdgesOrOutsideNodes) {
  MakeSurface(4, 20, {{95, 95, 0}});
  auto tool = ElementTool<TMAElementAdd>();
  Move(40, 40);
  EXPECT_EQ(Status.last(), QStringLiteral("Invalid Element")) << "the middle triangles have no open edge";
  Press(40, 40);
  EXPECT_TRUE(tool->TriNodes.empty());
  EXPECT_EQ(Status.last(), QStringLiteral("Adding Element"));
  Move(41, 40);
  EXPECT_EQ(Status.last(), QStringLiteral("Invalid Element"));
  Press(96, 96);
  ASSERT_EQ(tool->TriNodes.size(), 1u) << "a node outside the model";
  Press(96, 96);
  EXPECT_EQ(tool->TriNodes.size(), 1u) << "the same node twice";
  Press(70, 70);
  EXPECT_EQ(tool->TriNodes.size(), 2u) << "a boundary node";
  Press(31, 31);
  EXPECT_EQ(Surface->Elements()->Count(), 18) << "the inner node would cross the model";
  EXPECT_EQ(tool->TriNodes.size(), 2u) << "the picked nodes stay";
}

// A swap on an interior convex pair is one undo item that swaps back;
// redo swaps again. The boundary gives its reason and swaps nothing; moves
// along one edge ask for no repaint after the first.
TEST_F(TerrainToolsTest, SwapDiagonalIsUndoable) {
  MakeSurface(2, 50);
  const TTriangleSet before = Triangles();
  auto tool = ElementTool<TElementSwapDiagonal>();
  EXPECT_EQ(View->CurrentCursor(), crSwapDiagonal);
  EXPECT_EQ(Move(35, 12), masWorkingRender);
  EXPECT_EQ(tool->EdgeStatus(), esModelEdge);
  EXPECT_EQ(Status.last(), QStringLiteral("Invalid Edge - Model Boundary"));
  EXPECT_EQ(Move(36, 12), masWorking) << "the same edge";
  Press(35, 12);
  EXPECT_EQ(Triangles(), before);
  EXPECT_EQ(Undo.UndoStack().Count(), 0);

  EXPECT_EQ(Move(36, 35), masWorkingRender);
  EXPECT_EQ(tool->EdgeStatus(), esConvex);
  EXPECT_EQ(tool->ElementCount, 2);
  Press(36, 35);
  const TTriangleSet swapped = Triangles();
  EXPECT_NE(swapped, before);
  EXPECT_EQ(tool->ElementCount, 2) << "the highlight moved to the new diagonal's triangles";
  ASSERT_EQ(Undo.UndoStack().Count(), 1);
  Undo.DoUndo();
  EXPECT_EQ(Triangles(), before);
  Undo.DoRedo();
  EXPECT_EQ(Triangles(), swapped);
  EXPECT_NE(Surface->Elements()->GetElementCoOrd({20, 55, 0}), nullptr) << "point location follows the swaps";
}

// --- Break lines

class BreakLineToolsTest : public TerrainToolsTest {
 protected:
  void SetUp() override {
    TerrainToolsTest::SetUp();
    MakeSurface(4, 20);
    Line = Surface->GetBreakLines()->AddNewLine();
  }
  TBreakLine* Line = nullptr;
};

// Each press appends the nearest node (one undo item); the same node twice
// in a row is not appended (no segment of length 0); the line is
// constrained and changed after every edit.
TEST_F(BreakLineToolsTest, AddAppendsNodesOnce) {
  auto tool = LineTool<TMABreakLineAdd>(Line);
  EXPECT_TRUE(Line->GetVisible());
  Press(11, 11);
  Press(12, 9);
  Press(49, 52);
  EXPECT_EQ(Entries(*Line), (std::vector<TNodeSurface*>{NodeAt(10, 10), NodeAt(50, 50)}));
  EXPECT_TRUE(Line->GetDataChanged());
  EXPECT_TRUE(Line->Constrain().empty()) << "the triangles follow the line";
  EXPECT_EQ(Undo.UndoStack().Count(), 2);
  Undo.DoUndo();
  EXPECT_EQ(Entries(*Line), (std::vector<TNodeSurface*>{NodeAt(10, 10)}));
}

// A delete press takes the line's node under the pointer; one nearest a
// node that is not on the line deletes nothing.
TEST_F(BreakLineToolsTest, DeleteTakesOnlyTheLinesNodes) {
  for (double x : {10.0, 30.0, 50.0}) Line->Add(NodeAt(x, 30));
  auto tool = LineTool<TMABreakLineDelete>(Line);
  Move(31, 29);
  EXPECT_EQ(Line->ActiveIndex(), 1) << "the node a press would delete";
  Press(70, 70);
  EXPECT_EQ(Line->Count(), 3);
  Press(31, 29);
  EXPECT_EQ(Entries(*Line), (std::vector<TNodeSurface*>{NodeAt(10, 30), NodeAt(50, 30)}));
  ASSERT_EQ(Undo.UndoStack().Count(), 1);
  Undo.DoUndo();
  EXPECT_EQ(Entries(*Line), (std::vector<TNodeSurface*>{NodeAt(10, 30), NodeAt(30, 30), NodeAt(50, 30)}));
}

// A drag jumps from node to node and constrains at the release, also when
// it ends where it started; undo puts the first node back.
TEST_F(BreakLineToolsTest, DragMovesANodeToAnother) {
  Line->Add(NodeAt(10, 10));
  Line->Add(NodeAt(70, 70));
  Line->SetDataChanged(false);
  auto tool = LineTool<TMABreakLineDrag>(Line);
  Down(70, 70);
  Up(70, 70);
  EXPECT_TRUE(Line->GetDataChanged()) << "a drag that moved nothing still constrains";
  Undo.Clear();
  Down(69, 71);
  Move(50, 30);
  EXPECT_EQ(Line->Node(1), NodeAt(50, 30));
  Move(30, 50);
  Up(30, 50);
  EXPECT_EQ(Line->Node(1), NodeAt(30, 50));
  EXPECT_EQ(tool->NodeIndex, -1);
  ASSERT_EQ(Undo.UndoStack().Count(), 1);
  Undo.DoUndo();
  EXPECT_EQ(Line->Node(1), NodeAt(70, 70));
}

// Two presses per node; an empty line has the node appended at once and
// the next press starts an insertion; switching off between the presses
// takes the unfinished node out, leaving no undo item for it.
TEST_F(BreakLineToolsTest, InsertTakesTwoPresses) {
  auto tool = LineTool<TMABreakLineInsert>(Line);
  Press(10, 10);
  EXPECT_EQ(Line->Count(), 1);
  EXPECT_EQ(tool->InsertIndex, -1);
  Press(70, 10);
  EXPECT_EQ(Line->Count(), 2);
  EXPECT_EQ(tool->InsertIndex, 0) << "a line of one node inserts before it";
  Move(70, 30);
  EXPECT_EQ(Line->Node(0), NodeAt(70, 30));
  Press(70, 50);
  EXPECT_EQ(tool->InsertIndex, -1);
  EXPECT_EQ(Entries(*Line), (std::vector<TNodeSurface*>{NodeAt(70, 50), NodeAt(10, 10)}));
  EXPECT_EQ(Undo.UndoStack().Count(), 2);

  Press(30, 30);
  EXPECT_EQ(Line->Count(), 3);
  tool.reset();
  EXPECT_TRUE(View->MouseActionDispose(&Command));
  EXPECT_EQ(Entries(*Line), (std::vector<TNodeSurface*>{NodeAt(70, 50), NodeAt(10, 10)}));
  EXPECT_EQ(Undo.UndoStack().Count(), 2);
  Undo.DoUndo();
  EXPECT_EQ(Entries(*Line), (std::vector<TNodeSurface*>{NodeAt(10, 10)}));
}

}  // namespace
