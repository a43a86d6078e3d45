// The node, triangle and triangulation commands on small terrains: what an
// area takes at its boundary, the tolerances of "above" and "below", the
// identify modes, the deletes with their undo, coincident nodes, audits that
// cannot be undone, refinement refusals and the triangulation's checks.
#include "tests/forms/surface/SurfaceCommandFixture.h"

#include <cmath>

#include "core/CancelOp.h"
#include "core/UndoListData.h"
#include "geometry/CoOrdCoincident.h"
#include "geometry/ListNode3DLine.h"
#include "surface/BoundaryAuditData.h"
#include "surface/ElementSurface.h"
#include "surface/SurfaceDialogs.h"

namespace SurfaceCommandTest {
namespace {

std::unique_ptr<TListNode3DLine> Area(double X0, double Y0, double X1, double Y1) {
  auto line = std::make_unique<TListNode3DLine>();
  for (const TCoOrd& p : {TCoOrd(X0, Y0, 0), TCoOrd(X1, Y0, 0), TCoOrd(X1, Y1, 0), TCoOrd(X0, Y1, 0)})
    line->AddData(p);
  line->SetClosed(true);
  return line;
}

int MarkedCount(TListNodeSurface* Nodes) {
  int count = 0;
  for (int i = 0; i < Nodes->Count(); ++i) count += Nodes->GetNode(i)->Marked;
  return count;
}

int UndoCount(TFrmSurface& Form) { return Form.GetUndoRedo()->UndoStack().Count(); }

// Installs a chooser of coincident nodes for the life of a test.
class TChooser {
 public:
  explicit TChooser(int Answer)
      : FPrevious(SetCoincidentNodeChooser([Answer](const std::vector<TNode*>&, TSelectNode&) { return Answer; })) {}
  ~TChooser() { SetCoincidentNodeChooser(FPrevious); }

 private:
  TCoincidentNodeChooser FPrevious;
};

class SurfaceNodeElementCommands : public SurfaceCommandFixture {
 protected:
  // 121 nodes 10 m apart over 100 m by 100 m, triangulated.
  ISurfacePtr LoadLattice() { return Load(Lattice(100, 100, 10, [](double x, double y) { return x + y / 10; }), true); }
};

TEST_F(SurfaceNodeElementCommands, AreaBoundaryBelongsToNeitherDeleteButToInsideIdentify) {
  const ISurfacePtr surface = LoadLattice();
  TListNodeSurface* nodes = surface->GetNodesSurface();
  // 25 lattice nodes strictly inside, 24 on the boundary, 72 outside.
  const auto area = Area(20, 20, 80, 80);
  struct TCase {
    const char* Name;
    std::function<void()> Run;
    int NodesLeft, Marked;
  };
  const TCase cases[] = {
      {"delete inside", [&] { Form->DeleteNodesArea(*area, ieIn); Form->WaitForSurfaceTasks(); }, 121 - 25, 0},
      {"delete outside", [&] { Form->DeleteNodesArea(*area, ieOut); Form->WaitForSurfaceTasks(); }, 121 - 72, 0},
      {"identify inside", [&] { Form->IdentifyNodesArea(*area, true); }, 121, 25 + 24},
      {"identify outside", [&] { Form->IdentifyNodesArea(*area, false); }, 121, 72},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const int undo = UndoCount(*Form);
    c.Run();
    EXPECT_EQ(nodes->Count(), c.NodesLeft);
    EXPECT_EQ(MarkedCount(nodes), c.Marked);
    if (c.NodesLeft != 121) {
      // One undo item brings the nodes and their triangles back.
      ASSERT_EQ(UndoCount(*Form), undo + 1);
      Form->actEditUndoExecute();
      EXPECT_EQ(nodes->Count(), 121);
      EXPECT_EQ(surface->GetElements()->Count(), 200);
    }
    Form->actNodeIDClearExecute();
  }
}

TEST_F(SurfaceNodeElementCommands, AreaDeletesRunAsTasksACancelChangesNothingAFinishedOneUndoes) {
  const ISurfacePtr surface = LoadLattice();
  TListNodeSurface* nodes = surface->GetNodesSurface();
  TListElementSurface* elements = surface->GetElements();
  const auto area = Area(20, 20, 80, 80);
  struct TCase {
    const char* Name;
    std::function<bool()> Start;
    const char* Question;
    int Nodes, Triangles;  // left by a finished delete
  };
  // The 25 nodes strictly inside go with every triangle that has one of
  // them for a corner; the 72 triangles of the 36 squares of the area have
  // their centroid inside.
  int keptTriangles = 0;
  for (int i = 0; i < elements->Count(); ++i) {
    bool inner = false;
    for (int k = 0; k < 3; ++k) inner |= area->PointInArea(elements->GetElement(i)->GetNode(k)->CoOrd) == ieIn;
    keptTriangles += !inner;
  }
  const TCase cases[] = {
      {"nodes", [&] { return Form->DeleteNodesArea(*area, ieIn); }, "Do you want to cancel the node deletion?", 121 - 25,
       keptTriangles},
      {"triangles", [&] { return Form->DeleteElementsArea(*area, true); }, "Do you want to cancel the element deletion?",
       121, 200 - 72},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const int undo = UndoCount(*Form);
    // Esc, confirmed, while the task waits for its first call to the UI
    // thread: nothing is chosen, nothing deleted, nothing pushed.
    ASSERT_TRUE(c.Start());
    EXPECT_TRUE(Form->GetWorking());
    Scripted().Answer(mrYes);
    CancelOp.Confirm();
    Form->WaitForSurfaceTasks();
    EXPECT_EQ(Scripted().Asked().back().Text, QString::fromUtf8(c.Question));
    EXPECT_EQ(nodes->Count(), 121);
    EXPECT_EQ(elements->Count(), 200);
    EXPECT_EQ(UndoCount(*Form), undo);
    EXPECT_FALSE(Form->GetWorking());
    EXPECT_FALSE(CancelOp.IsInitialised());
    // Left to finish: one undo item, which brings everything back.
    ASSERT_TRUE(c.Start());
    Form->WaitForSurfaceTasks();
    EXPECT_EQ(nodes->Count(), c.Nodes);
    EXPECT_EQ(elements->Count(), c.Triangles);
    ASSERT_EQ(UndoCount(*Form), undo + 1);
    Form->actEditUndoExecute();
    EXPECT_EQ(nodes->Count(), 121);
    EXPECT_EQ(elements->Count(), 200);
    Form->actEditRedoExecute();
    EXPECT_EQ(nodes->Count(), c.Nodes);
    EXPECT_EQ(elements->Count(), c.Triangles);
    Form->actEditUndoExecute();
  }
}

TEST_F(SurfaceNodeElementCommands, TriangleWithItsCentroidOnTheAreaIsDeletedByInsideOnly) {
  const ISurfacePtr surface = LoadLattice();
  TListElementSurface* elements = surface->GetElements();
  ASSERT_EQ(elements->Count(), 200);
  // Centroids of the triangles of the column [20, 30] lie at x = 70 / 3 or 80 / 3.
  const double edge = 70.0 / 3;
  const auto onEdge = [&] {
    int count = 0;
    for (int i = 0; i < elements->Count(); ++i) {
      TElementSurface* e = elements->GetElement(i);
      double x = 0;
      for (int k = 0; k < 3; ++k) x += e->GetNode(k)->CoOrd.x;
      count += x / 3 == edge;
    }
    return count;
  };
  const int before = onEdge();
  ASSERT_GT(before, 0);
  const auto area = Area(edge, -5, 105, 105);
  Form->DeleteElementsArea(*area, false); Form->WaitForSurfaceTasks();
  EXPECT_EQ(onEdge(), before) << "outside keeps them";
  Form->actEditUndoExecute();
  ASSERT_EQ(elements->Count(), 200);
  Form->DeleteElementsArea(*area, true); Form->WaitForSurfaceTasks();
  EXPECT_EQ(onEdge(), 0) << "inside takes them";
  // Undo and redo of the delete.
  const int left = elements->Count();
  Form->actEditUndoExecute();
  EXPECT_EQ(elements->Count(), 200);
  Form->actEditRedoExecute();
  EXPECT_EQ(elements->Count(), left);
}

TEST_F(SurfaceNodeElementCommands, AboveAndBelowAnotherSurfaceWithTheirTolerances) {
  // The other surface is flat at 5 over [0, 100]^2.
  const ISurfacePtr surface = Load({TCoOrd(10, 50, 5.00005), TCoOrd(20, 50, 4.99995), TCoOrd(30, 50, 6),
                                    TCoOrd(40, 50, 5), TCoOrd(200, 50, 9)},
                                   false);
  const ISurfacePtr other = AddSurface(Lattice(100, 100, 50, [](double, double) { return 5.0; }), true);
  TListNodeSurface* nodes = surface->GetNodesSurface();
  const auto marks = [&] {
    std::vector<int> m;
    for (int i = 0; i < nodes->Count(); ++i) m.push_back(nodes->GetNode(i)->Marked);
    return m;
  };
  ASSERT_TRUE(Form->IdentifyNodesSurface(other, true));
  Form->WaitForSurfaceTasks();
  // 0.00005 above is within the tolerance; off the other surface nothing is tested.
  EXPECT_EQ(marks(), (std::vector<int>{0, 0, 1, 0, 0}));
  ASSERT_TRUE(Form->IdentifyNodesSurface(other, false));
  Form->WaitForSurfaceTasks();
  EXPECT_EQ(marks(), (std::vector<int>{0, 1, 1, 0, 0})) << "0.00005 below counts";
  // Under Exclude the same test clears the marks it selects.
  Form->SetIDMode(amExclude);
  ASSERT_TRUE(Form->IdentifyNodesSurface(other, true));
  Form->WaitForSurfaceTasks();
  EXPECT_EQ(marks(), (std::vector<int>{0, 1, 0, 0, 0}));
  // The active surface itself is refused.
  Scripted().Answer(mrOk);
  EXPECT_FALSE(Form->IdentifyNodesSurface(surface, true));
  EXPECT_EQ(Scripted().Asked().back().Text, QStringLiteral("The Surface must differ from the Active Surface."));
}

TEST_F(SurfaceNodeElementCommands, IdentifyModesAllInvertClearAndDeleteIdentified) {
  const ISurfacePtr surface = LoadLattice();
  TListNodeSurface* nodes = surface->GetNodesSurface();
  struct TCase {
    const char* Name;
    TAddMode Mode;
    std::function<void()> Run;
    int Marked;
  };
  const TCase cases[] = {
      {"all under include", amInclude, [&] { Form->actNodeIDAllExecute(); }, 121},
      {"all under exclude clears", amExclude, [&] { Form->actNodeIDAllExecute(); }, 0},
      {"invert whatever the mode", amExclude, [&] { Form->actNodeIDInvertExecute(); }, 121},
      {"elevation below 20 under include", amInclude,
       [&] { Form->IdentifyNodesElevation(TFrmSurface::etLess, 20, 0); }, 121},
      {"clear whatever the mode", amInclude, [&] { Form->actNodeIDClearExecute(); }, 0},
      {"elevation between 0 and 10", amInclude,
       [&] { Form->IdentifyNodesElevation(TFrmSurface::etBetween, 0, 10); }, 11 + 1},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    Form->SetIDMode(c.Mode);
    c.Run();
    EXPECT_EQ(MarkedCount(nodes), c.Marked);
  }
  EXPECT_TRUE(Form->Action(QStringLiteral("actNodeIDInclude"))->isChecked());
  EXPECT_FALSE(Form->Action(QStringLiteral("actNodeIDExclude"))->isChecked());

  // z = x + y / 10 <= 10: the column x = 0 (11 nodes) and x = 10, y = 0.
  const int undo = UndoCount(*Form);
  Form->actNodeIDDeleteExecute(); Form->WaitForSurfaceTasks();
  EXPECT_EQ(nodes->Count(), 121 - 12);
  ASSERT_EQ(UndoCount(*Form), undo + 1);
  Form->actEditUndoExecute();
  EXPECT_EQ(nodes->Count(), 121);
  EXPECT_EQ(surface->GetElements()->Count(), 200);

  // Nothing identified: nothing deleted, nothing pushed.
  Form->actNodeIDClearExecute();
  Form->actNodeIDDeleteExecute(); Form->WaitForSurfaceTasks();
  EXPECT_EQ(nodes->Count(), 121);
  EXPECT_EQ(UndoCount(*Form), undo);
}

TEST_F(SurfaceNodeElementCommands, CoincidentCheckPushesOneUndoItemOnlyWhenNodesGo) {
  std::vector<TCoOrd> points = Lattice(50, 50, 10, [](double, double) { return 1.0; });
  const ISurfacePtr surface = Load(points, false);
  TListNodeSurface* nodes = surface->GetNodesSurface();
  struct TCase {
    const char* Name;
    int Choice;  // the chooser's answer; -1 cancels
    bool AddTwins;
    int Left;
    int UndoItems;
  };
  const TCase cases[] = {
      {"none coincide", 0, false, 36, 0},
      {"the choice cancelled", -1, true, 38, 0},
      {"two twins dropped", 0, false, 36, 1},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    if (c.AddTwins) nodes->AddCoOrds(std::vector<TCoOrd>{TCoOrd(10, 10, 4), TCoOrd(20, 30, 5)});
    const TChooser chooser(c.Choice);
    const int undo = UndoCount(*Form);
    Form->actDuplicateNodeCheckExecute(); Form->WaitForSurfaceTasks();
    EXPECT_EQ(nodes->Count(), c.Left);
    EXPECT_EQ(UndoCount(*Form), undo + c.UndoItems);
  }
  Form->actEditUndoExecute();
  EXPECT_EQ(nodes->Count(), 38);
}

TEST_F(SurfaceNodeElementCommands, TriangulationChecksAskAndPurgeUndo) {
  const ISurfacePtr surface = Load({TCoOrd(0, 0, 0), TCoOrd(10, 0, 0)}, false);
  Scripted().Answer(mrOk);
  Form->actTriangleExecute();
  ASSERT_EQ(Scripted().Asked().size(), 1u);
  EXPECT_EQ(Scripted().Asked()[0].Text, QStringLiteral("There are insufficient nodes to triangulate."));
  EXPECT_EQ(Scripted().Asked()[0].Type, mtWarning);

  // A third node: the command goes on to the model, which keeps three nodes as they are.
  surface->GetNodesSurface()->Add(TCoOrd(0, 10, 0));
  Form->actTriangleExecute();
  Form->WaitForSurfaceTasks();
  EXPECT_EQ(Scripted().Asked().size(), 1u);

  surface->GetNodesSurface()->AddCoOrds(Lattice(100, 100, 10, [](double, double) { return 2.0; }));
  const TChooser chooser(0);
  Form->actTriangleExecute();
  Form->WaitForSurfaceTasks();
  TListElementSurface* elements = surface->GetElements();
  const int triangles = elements->Count();
  EXPECT_EQ(surface->GetNodesSurface()->Count(), 121) << "the three coincident nodes went first";
  EXPECT_EQ(triangles, 200);

  // Elements exist: asked; No keeps them; Yes triangulates again and no undo
  // item naming the surface survives.
  Form->DeleteElementsArea(*Area(0, 0, 30, 30), true); Form->WaitForSurfaceTasks();
  const int afterDelete = elements->Count();
  ASSERT_LT(afterDelete, triangles);
  ASSERT_GT(UndoCount(*Form), 0);
  Scripted().Answer(mrNo);
  Form->actTriangleExecute();
  EXPECT_EQ(elements->Count(), afterDelete);
  Scripted().Answer(mrYes);
  Form->actTriangleExecute();
  Form->WaitForSurfaceTasks();
  EXPECT_EQ(elements->Count(), 200);
  EXPECT_EQ(Scripted().Asked().back().Text,
            QStringLiteral("Elements already exist; continuing will delete them. Do you want to continue?"));
  EXPECT_TRUE(Form->GetUndoRedo()->UndoStack().GetDependentItems(elements).empty());
  EXPECT_TRUE(Form->GetUndoRedo()->UndoStack().GetDependentItems(surface->GetNodesSurface()).empty());
  EXPECT_EQ(Form->UpdatingCoOrds.load(), 0);
}

TEST_F(SurfaceNodeElementCommands, NodeAuditWithoutTrianglesAsksNothingAndDoesNotTriangulate) {
  // Pairs 1 m apart: an audit at 5 m keeps one of each.
  std::vector<TCoOrd> points = Lattice(40, 40, 20, [](double, double) { return 0.0; });
  for (const TCoOrd& p : Lattice(40, 40, 20, [](double, double) { return 0.0; })) points.push_back(TCoOrd(p.x + 1, p.y, 0));
  const ISurfacePtr surface = Load(points, false);
  int asked = 0;
  const TNodeSpacingAuditDialog previous =
      SetNodeSpacingAuditDialog([&](const QString&, const QString&, TNodeSpacingAuditAnswer& Answer) {
        ++asked;
        Answer.Spacing = 5;
        return true;
      });
  struct TRestore {
    TNodeSpacingAuditDialog Previous;
    ~TRestore() { SetNodeSpacingAuditDialog(Previous); }
  } restore{previous};
  Form->actNodeAuditAllExecute(); Form->WaitForSurfaceTasks();
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(surface->GetNodesSurface()->Count(), 9);
  EXPECT_EQ(surface->GetElements()->Count(), 0);
  EXPECT_TRUE(Scripted().Asked().empty()) << "no question without triangles";
}

TEST_F(SurfaceNodeElementCommands, BoundaryAuditRestoredOrDeletedWithoutUndo) {
  // A lattice with a node below its bottom edge: long thin triangles at the boundary.
  std::vector<TCoOrd> points = Lattice(100, 100, 10, [](double, double) { return 0.0; });
  points.push_back(TCoOrd(50, -1, 0));
  const ISurfacePtr surface = Load(points, true);
  TListElementSurface* elements = surface->GetElements();
  const int before = elements->Count();
  TBoundaryAuditData audit;
  audit.SetAuditMinLength(true);
  audit.MinLength = 15;
  // Some edit to show the undo stack stays as it is.
  Form->DeleteElementsArea(*Area(60, 60, 100, 100), true); Form->WaitForSurfaceTasks();
  const int edited = elements->Count();
  struct TCase {
    const char* Name;
    int Answer;
    bool Fewer;
  };
  const TCase cases[] = {{"restored", TFrmSurface::AuditAnswerRestore, false},
                         {"deleted", TFrmSurface::AuditAnswerDelete, true}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TTaskDialogResult answer;
    answer.Result = static_cast<TModalResult>(c.Answer);
    Scripted().AnswerTask(answer);
    const int undo = UndoCount(*Form);
    Form->AuditBoundaryElements(audit);
    EXPECT_EQ(elements->Count() < edited, c.Fewer);
    if (!c.Fewer) {
      EXPECT_EQ(elements->Count(), edited);
    }
    EXPECT_EQ(Scripted().Asked().back().Caption, QStringLiteral("Element Audit"));
    // The audit cannot be undone: the items naming the surface went first.
    EXPECT_LE(UndoCount(*Form), undo);
    EXPECT_TRUE(Form->GetUndoRedo()->UndoStack().GetDependentItems(elements).empty());
  }
  (void)before;
}

TEST_F(SurfaceNodeElementCommands, RefinementRefusesSpacingsThatAreNotPositiveOrTooSmall) {
  const ISurfacePtr surface = LoadLattice();
  TListNodeSurface* nodes = surface->GetNodesSurface();
  for (const double spacing : {0.0, -3.0, std::nan(""), std::numeric_limits<double>::infinity(), 1e-3}) {
    SCOPED_TRACE(spacing);
    Scripted().Answer(mrOk);
    EXPECT_FALSE(Form->RefineElementsInArea(nullptr, spacing));
    EXPECT_EQ(Form->SurfaceTasks(), 0);
    EXPECT_EQ(nodes->Count(), 121);
  }
  EXPECT_EQ(Scripted().Asked()[0].Text, QStringLiteral("The node spacing must be a number above 0."));
  EXPECT_TRUE(Scripted().Asked()[4].Text.contains(QStringLiteral("would insert about")));

  const int undo = UndoCount(*Form);
  ASSERT_TRUE(Form->RefineElementsInArea(Area(0, 0, 50, 50).get(), 4)) << "the task keeps its own copy of the area";
  Form->WaitForSurfaceTasks();
  EXPECT_GT(nodes->Count(), 121);
  EXPECT_EQ(UndoCount(*Form), undo) << "refinement pushes no undo item";
  // No triangle with a node in the area is left above the spacing.
  TListElementSurface* elements = surface->GetElements();
  for (int i = 0; i < elements->Count(); ++i) {
    TElementSurface* e = elements->GetElement(i);
    bool inside = false;
    double longest = 0;
    for (int k = 0; k < 3; ++k) {
      const TCoOrd a = e->GetNode(k)->CoOrd, b = e->GetNode((k + 1) % 3)->CoOrd;
      inside |= a.x <= 50 && a.y <= 50;
      longest = std::max(longest, std::hypot(a.x - b.x, a.y - b.y));
    }
    if (inside && longest > 10) ADD_FAILURE() << "a triangle in the area kept an edge of " << longest;
  }
}

TEST_F(SurfaceNodeElementCommands, DeleteAllElementsWithUndoAndCutByLine) {
  const ISurfacePtr surface = LoadLattice();
  TListElementSurface* elements = surface->GetElements();
  Form->actElementDeleteAllExecute();
  EXPECT_EQ(elements->Count(), 0);
  Form->actEditUndoExecute();
  EXPECT_EQ(elements->Count(), 200);

  // A line across the middle row of squares cuts 20 triangles.
  TListNode3DLine line;
  line.AddData(TCoOrd(-5, 55, 0));
  line.AddData(TCoOrd(105, 55, 0));
  Form->DeleteElementsCutByLine(line);
  EXPECT_EQ(elements->Count(), 180);
  Form->actEditUndoExecute();
  EXPECT_EQ(elements->Count(), 200);
}

}  // namespace
}  // namespace SurfaceCommandTest
