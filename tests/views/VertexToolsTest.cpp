// The vertex tools in a view over a 2D host (world 0..100 both ways in a
// 200 x 100 window): adding with the rubber band, inserting, deleting and
// dragging vertices of node lists and strings, and deleting a surface node
// with its triangles, each edit one undo item. Driven by the view's mouse
// handlers with window pixels; what is drawn is read back.
#include <QAction>

#include "geometry/ListNode3DLine.h"
#include "geometry/SnapGraph.h"
#include "surface/Surface.h"
#include "tests/views/ViewsTestSupport.h"
#include "views/MAListVertices.h"

namespace {

// A snapper that always answers one point.
class TFixedSnap : public TSnapGraph {
 public:
  explicit TFixedSnap(const TCoOrd& APoint) : Point(APoint) { Active = true; }
  TClosestData Snap(const TCoOrd&) override { return TClosestData::Create(Point, nullptr); }
  TCoOrd Point;
};

class VertexToolsTest : public TViewTest {
 protected:
  void SetUp() override {
    TViewTest::SetUp();
    Line = std::make_unique<TListNode3DLine>();
    Points = std::make_unique<TListNode3D>();
  }
  void TearDown() override {
    ASSERT_TRUE(View->MakeCurrent());
    Host->MouseActionsCancel({matZoom, matDataList, matSystem});
    View->SetMouseAction(nullptr);
    Host->RemoveAllData();
    Undo.Clear();
    Line.reset();
    Points.reset();
    TViewTest::TearDown();
  }
  // The list drawn by the host (buffers made now).
  template <class TList>
  void Show(TList& List) {
    ASSERT_TRUE(View->MakeCurrent());
    View->AddGraphData(std::shared_ptr<IRender>(std::shared_ptr<IRender>(), &List));
  }
  // A tool of class T on List, pushed as the data-list action.
  template <class T, class TList>
  std::shared_ptr<T> Tool(TList& List) {
    auto tool = std::make_shared<T>(TShiftState{ssLeft}, matDataList, &List, &Command);
    tool->GetWorldCoOrd = [this](int X, int Y) { return View->WorldCoOrd(X, Y); };
    tool->Undo = &Undo;
    View->MouseActionAdd(matDataList, tool);
    return tool;
  }
  TPoint Pixel(double X, double Y) { return View->ScreenLocation({float(X), float(Y), 0}); }
  void Press(double X, double Y) {
    const TPoint p = Pixel(X, Y);
    View->MouseDown(Qt::LeftButton, {ssLeft}, p.X, p.Y);
    View->MouseUp(Qt::LeftButton, {}, p.X, p.Y);
  }
  void Move(double X, double Y, TShiftState Shift = {}) {
    const TPoint p = Pixel(X, Y);
    View->MouseMove(Shift, p.X, p.Y);
  }
  // Whether anything but the white background is drawn near world (X, Y).
  bool DrawnNear(double X, double Y) {
    Draw();
    const QImage image = View->CopyToBitmap();
    const TPoint p = Pixel(X, Y);
    for (int dy = -1; dy <= 1; ++dy)
      for (int dx = -1; dx <= 1; ++dx) {
        const QPoint q(p.X + dx, p.Y + dy);
        if (image.rect().contains(q) && image.pixelColor(q) != QColor(Qt::white)) return true;
      }
    return false;
  }
  static std::vector<TCoOrd> CoOrdsOf(const TListNode3D& List) {
    std::vector<TCoOrd> coOrds;
    for (int i = 0; i < List.Count(); ++i) coOrds.push_back(List.GetNode(i)->CoOrd);
    return coOrds;
  }
  static void ExpectPlan(const TCoOrd& CoOrd, double X, double Y) {
    EXPECT_NEAR(CoOrd.x, X, 0.6);
    EXPECT_NEAR(CoOrd.y, Y, 1.1);
  }

  QAction Command{QStringLiteral("Tool")};
  TUndoRedo Undo;
  std::unique_ptr<TListNode3DLine> Line;
  std::unique_ptr<TListNode3D> Points;
};

// Adding to an empty string: each press appends (one undo item each); the
// rubber band from the last vertex follows the pointer and goes at the
// press.
TEST_F(VertexToolsTest, AddAppendsWithARubberBand) {
  Show(*Line);
  auto tool = Tool<TMAListAdd>(*Line);
  EXPECT_EQ(View->CurrentCursor(), crAdd);
  EXPECT_TRUE(Command.isChecked());
  Press(20, 50);
  Press(40, 50);
  ASSERT_EQ(Line->Count(), 2);
  ExpectPlan(Line->GetNode(1)->CoOrd, 40, 50);
  EXPECT_EQ(Undo.UndoStack().Count(), 2);
  EXPECT_TRUE(DrawnNear(30, 50)) << "the segment drawn";
  EXPECT_FALSE(DrawnNear(60, 50));
  Move(80, 50);
  EXPECT_TRUE(DrawnNear(60, 50)) << "the band to the pointer";
  Press(80, 50);
  Move(80, 90);
  EXPECT_TRUE(DrawnNear(80, 70)) << "the band starts at the new last vertex";
  EXPECT_FALSE(DrawnNear(60, 70));
  Undo.DoUndo();
  EXPECT_EQ(Line->Count(), 2);
  EXPECT_TRUE(Line->GetDataChanged());
}

// Plain points redraw at presses only: a move adds nothing to the drawing.
TEST_F(VertexToolsTest, PointsTakeNoRubberBand) {
  Show(*Points);
  Tool<TMAListAdd>(*Points);
  Press(20, 20);
  Move(70, 70);
  EXPECT_TRUE(DrawnNear(20, 20));
  EXPECT_FALSE(DrawnNear(45, 45));
  ASSERT_EQ(Points->Count(), 1);
  Undo.DoUndo();
  EXPECT_EQ(Points->Count(), 0);
}

TEST_F(VertexToolsTest, DeleteTakesTheNearestVertex) {
  for (double x : {10.0, 50.0, 90.0}) Points->Add({x, 50, 3});
  Show(*Points);
  Tool<TMAListDelete>(*Points);
  Press(46, 40);
  ASSERT_EQ(CoOrdsOf(*Points).size(), 2u);
  EXPECT_EQ(Points->GetNode(1)->CoOrd.x, 90);
  EXPECT_FALSE(DrawnNear(50, 50));
  Undo.DoUndo();
  ASSERT_EQ(Points->Count(), 3);
  EXPECT_EQ(Points->GetNode(1)->CoOrd.x, 50) << "back in its place";
  Points->RemoveAll(nullptr);
  Undo.Clear();
  Press(50, 50);
  EXPECT_EQ(Undo.UndoStack().Count(), 0) << "an empty list: nothing happens";
}

// A drag moves the vertex in plan only (its elevation stays); undo puts it
// back where the press found it. With snapping the vertex lands on the
// snapped point exactly; the press itself takes the vertex nearest the raw
// pointer.
TEST_F(VertexToolsTest, DragKeepsTheElevationAndSnaps) {
  Points->Add({20, 20, 12.5});
  Points->Add({80, 80, 1});
  Show(*Points);
  auto tool = Tool<TMAListDrag>(*Points);
  TPoint p = Pixel(22, 21);
  View->MouseDown(Qt::LeftButton, {ssLeft}, p.X, p.Y);
  Move(60, 30, {ssLeft});
  Move(50, 40, {ssLeft});
  p = Pixel(50, 40);
  View->MouseUp(Qt::LeftButton, {}, p.X, p.Y);
  ExpectPlan(Points->GetNode(0)->CoOrd, 50, 40);
  EXPECT_EQ(Points->GetNode(0)->CoOrd.z, 12.5);
  EXPECT_EQ(Undo.UndoStack().Count(), 1) << "one item for the whole drag";
  Undo.DoUndo();
  EXPECT_EQ(Points->GetNode(0)->CoOrd.x, 20);
  EXPECT_EQ(Points->GetNode(0)->CoOrd.y, 20);

  TFixedSnap snap({33.25, 66.5, 99});
  tool->Snap = &snap;
  p = Pixel(78, 78);  // the snapped point lies nearer the other vertex
  View->MouseDown(Qt::LeftButton, {ssLeft}, p.X, p.Y);
  Move(10, 10, {ssLeft});
  View->MouseUp(Qt::LeftButton, {}, p.X, p.Y);
  EXPECT_EQ(Points->GetNode(1)->CoOrd.x, 33.25);
  EXPECT_EQ(Points->GetNode(1)->CoOrd.y, 66.5);
  EXPECT_EQ(Points->GetNode(1)->CoOrd.z, 1);
  EXPECT_EQ(Points->GetNode(0)->CoOrd.x, 20) << "the press took the vertex under the pointer";
  // The search index knows where the vertex went.
  EXPECT_EQ(Points->GetClosest({34, 66, 0}), Points->GetNode(1));
}

// Two presses per vertex: the first inserts on the nearest segment, moves
// place it, the second leaves it. A string of one vertex gets it appended
// (undo code 1000); a press beyond both ends inserts nothing and the next
// press only ends that.
TEST_F(VertexToolsTest, InsertPlacesAVertexInTwoPresses) {
  Line->Add({10, 50, 0});
  Show(*Line);
  auto tool = std::make_shared<TMAListInsert>(TShiftState{ssLeft}, matDataList, Line.get(), &Command);
  tool->GetWorldCoOrd = [this](int X, int Y) { return View->WorldCoOrd(X, Y); };
  tool->Undo = &Undo;
  View->MouseActionAdd(matDataList, tool);
  Press(90, 50);
  ASSERT_EQ(Line->Count(), 2) << "appended";
  EXPECT_FALSE(tool->Initialised);
  Press(50, 52);
  ASSERT_EQ(Line->Count(), 3);
  EXPECT_TRUE(tool->Initialised);
  EXPECT_EQ(tool->Index, 1);
  Move(50, 80);
  EXPECT_TRUE(DrawnNear(30, 65)) << "the string runs through the vertex placed";
  Press(50, 80);
  EXPECT_FALSE(tool->Initialised);
  ExpectPlan(Line->GetNode(1)->CoOrd, 50, 80);
  EXPECT_EQ(Undo.UndoStack().Count(), 2);
  Undo.DoUndo();
  ASSERT_EQ(Line->Count(), 2);
  EXPECT_EQ(Line->GetNode(1)->CoOrd.x, 90);

  Press(99, 5);  // beyond both ends of the segment's reach
  EXPECT_TRUE(tool->Initialised);
  EXPECT_EQ(Line->Count(), 2);
  Press(50, 50);
  EXPECT_FALSE(tool->Initialised);
  EXPECT_EQ(Line->Count(), 2) << "the second press only ended the empty insertion";
}

// Switching the tool off between its presses takes the unfinished vertex
// out, and its undo item with it: a later undo takes out no other vertex.
TEST_F(VertexToolsTest, InsertToggledOffLeavesNoVertexAndNoUndo) {
  Line->Add({10, 50, 0});
  Line->Add({90, 50, 0});
  Show(*Line);
  Tool<TMAListAdd>(*Line);  // an earlier edit on the stack
  Press(95, 90);
  ASSERT_EQ(Line->Count(), 3);
  View->MouseActionDispose(&Command);
  auto tool = std::make_shared<TMAListInsert>(TShiftState{ssLeft}, matDataList, Line.get(), &Command);
  tool->GetWorldCoOrd = [this](int X, int Y) { return View->WorldCoOrd(X, Y); };
  tool->Undo = &Undo;
  View->MouseActionAdd(matDataList, tool);
  tool.reset();
  Press(50, 45);
  ASSERT_EQ(Line->Count(), 4);
  EXPECT_EQ(Undo.UndoStack().Count(), 2);
  EXPECT_TRUE(View->MouseActionDispose(&Command));
  ASSERT_EQ(Line->Count(), 3);
  EXPECT_EQ(Line->GetNode(1)->CoOrd.x, 90);
  EXPECT_EQ(Undo.UndoStack().Count(), 1) << "the insertion's item went with its vertex";
  Undo.DoUndo();
  EXPECT_EQ(CoOrdsOf(*Line).size(), 2u) << "the add undone, nothing else";
  EXPECT_EQ(Line->GetNode(1)->CoOrd.x, 90);
}

// Deleting a surface node takes the triangles that used it; one undo brings
// node and triangles back.
TEST_F(VertexToolsTest, SurfaceNodeDeleteTakesItsTriangles) {
  auto surface = std::make_shared<TSurface>();
  for (const TCoOrd& p : {TCoOrd{10, 10, 1}, TCoOrd{90, 10, 2}, TCoOrd{90, 90, 3}, TCoOrd{10, 90, 4}, TCoOrd{50, 50, 5}})
    surface->Nodes()->AddData(p);
  surface->Triangulate(nullptr);
  ASSERT_EQ(surface->Elements()->Count(), 4);
  ASSERT_TRUE(View->MakeCurrent());
  View->AddGraphData(surface);
  auto tool = std::make_shared<TMASurfaceDeleteNode>(TShiftState{ssLeft}, matDataList, &Command, surface);
  tool->GetWorldCoOrd = [this](int X, int Y) { return View->WorldCoOrd(X, Y); };
  tool->Undo = &Undo;
  View->MouseActionAdd(matDataList, tool);
  tool.reset();
  Press(52, 48);
  EXPECT_EQ(surface->Nodes()->Count(), 4);
  EXPECT_EQ(surface->Elements()->Count(), 0) << "every triangle used the middle node";
  EXPECT_EQ(Undo.UndoStack().Count(), 1);
  Undo.DoUndo();
  EXPECT_EQ(surface->Nodes()->Count(), 5);
  EXPECT_EQ(surface->Elements()->Count(), 4);
  EXPECT_TRUE(View->MouseActionDispose(&Command));
  Host->RemoveAllData();
  Undo.Clear();
}

}  // namespace
