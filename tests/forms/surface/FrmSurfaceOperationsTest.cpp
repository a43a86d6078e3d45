// The surface operations the commands share: grid nodes into a surface
// (with one undo item over the new nodes of the destination), the grid
// volume as a task, node elevations by a choice, pond planes from a seed,
// and the strings of an intersection.
#include "tests/forms/surface/SurfaceCommandFixture.h"

#include <cmath>
#include <set>

#include "core/Undo.h"
#include "forms/surface/ui/DlgNodeElevation.h"
#include "forms/surface/ui/DlgVolume.h"
#include "geometry/ListNode3DLine.h"
#include "surface/FillData.h"
#include "views/GridData.h"
#include "waterplanes/ArraySurfacePlaneVol.h"
#include "waterplanes/SurfacePlaneVol.h"

namespace SurfaceCommandTest {
namespace {

// Drives one operation of Form per test over small surfaces whose answers can be worked out by
// hand, and reads the result back from node counts, elevations, volumes and the undo stack. Grid
// nodes and the grid volume run as tasks, so those tests call WaitForSurfaceTasks before they read
// a result; the other operations are checked as soon as they return. Replies to message boxes, and
// the handler that closes a modal dialog, must be in place before the call that shows them. Square
// supplies the closed boundary of the grid tests.
std::unique_ptr<TListNode3DLine> Square(double X0, double Y0, double X1, double Y1) {
  auto line = std::make_unique<TListNode3DLine>();
  for (const TCoOrd& p : {TCoOrd(X0, Y0, 0), TCoOrd(X1, Y0, 0), TCoOrd(X1, Y1, 0), TCoOrd(X0, Y1, 0)})
    line->AddData(p);
  // The flag supplies the fourth side, so the first corner is not added again at the end.
  line->SetClosed(true);
  return line;
}

using SurfaceOperations = SurfaceCommandFixture;

TEST_F(SurfaceOperations, GridNodesGoToTheDestinationAsOneUndoItem) {
  const ISurfacePtr active = Load(Lattice(100, 100, 10, [](double, double) { return 0.0; }), true);
  const ISurfacePtr other = AddSurface({}, false);
  const auto boundary = Square(0, 0, 60, 40);
  struct TCase {
    const char* Name;
    ISurfacePtr Destination;
    TGridShape Shape;
    double Dx, Dy;
    int Expected;
  };
  // For the square of 60 by 40: 60 / 5 + 1 = 13 by 40 / 4 + 1 = 11 gives 143, and 7 by 5 gives 35.
  // Nodes on both edges count, and the full 143 is expected although the active surface already
  // has nodes over that area.
  const TCase cases[] = {
      // (W / dx + 1)(H / dy + 1)
      {"rectangular into the active surface", active, gsRectangular, 5, 4, 13 * 11},
      // The undo range is the destination's own: a second surface with fewer
      // nodes than the active one gets its new nodes, and only those, back.
      {"rectangular into another surface", other, gsRectangular, 10, 10, 7 * 5},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TGridDataSurface grid;
    // The grid holds a plain pointer; boundary keeps ownership and outlives the tasks of both
    // cases.
    grid.Boundary = boundary.get();
    grid.DeltaX = c.Dx;
    grid.DeltaY = c.Dy;
    grid.Shape = c.Shape;
    grid.ElevationSource = gdeDefined;
    grid.Elevation = 3;
    grid.DestinationModel = c.Destination;
    const int activeBefore = active->GetNodesSurface()->Count();
    const int before = c.Destination->GetNodesSurface()->Count();
    const int undoBefore = Form->GetUndoRedo()->UndoStack().Count();
    Form->GenerateGridNodes(grid);
    EXPECT_TRUE(Form->GetWorking()) << "the generation runs as a task";
    Form->WaitForSurfaceTasks();
    EXPECT_FALSE(Form->GetWorking());
    EXPECT_EQ(c.Destination->GetNodesSurface()->Count(), before + c.Expected);
    // When the destination is the active surface its count has just grown, so this check holds
    // only for the other one.
    if (c.Destination != active) {
      EXPECT_EQ(active->GetNodesSurface()->Count(), activeBefore);
    }
    // Stops the test here if the item is missing, since the undo below would then take back
    // something else.
    ASSERT_EQ(Form->GetUndoRedo()->UndoStack().Count(), undoBefore + 1);
    Form->actEditUndoExecute();
    EXPECT_EQ(c.Destination->GetNodesSurface()->Count(), before);
    EXPECT_EQ(active->GetNodesSurface()->Count(), activeBefore);
  }

  // Without a boundary nothing happens, not even a status text.
  TGridDataSurface none;
  none.DestinationModel = active;
  Form->GenerateGridNodes(none);
  EXPECT_EQ(Form->SurfaceTasks(), 0);
  EXPECT_TRUE(Form->StatusMessage().isEmpty());
}

// Gathers the distinct x values of the generated nodes and checks each gap between neighbours,
// which is 10 * cos 30 = 8.660 for a DeltaX of 10.
TEST_F(SurfaceOperations, TriangularGridColumnsAreDxCos30Apart) {
  const ISurfacePtr active = Load({}, false);
  const auto boundary = Square(0, 0, 40, 40);
  TGridDataSurface grid;
  grid.Boundary = boundary.get();
  grid.DeltaX = 10;
  grid.Shape = gsTriangular;
  grid.ElevationSource = gdeDefined;
  grid.DestinationModel = active;
  Form->GenerateGridNodes(grid);
  Form->WaitForSurfaceTasks();
  TListNodeSurface* nodes = active->GetNodesSurface();
  ASSERT_GT(nodes->Count(), 0);
  // The set drops repeats and sorts, so consecutive entries are neighbouring columns.
  std::set<double> columns;
  // Without rounding, noise in the last digits could split one column into two with a gap near
  // zero. Rounding to six decimals moves a gap by at most 1e-6, the tolerance used below.
  for (int i = 0; i < nodes->Count(); ++i) columns.insert(std::round(nodes->GetNode(i)->CoOrd.x * 1e6) / 1e6);
  std::vector<double> xs(columns.begin(), columns.end());
  // Three columns give two gaps, so the loop cannot pass by having nothing to compare.
  ASSERT_GE(xs.size(), 3u);
  for (size_t i = 1; i < xs.size(); ++i) EXPECT_NEAR(xs[i] - xs[i - 1], 10 * std::cos(M_PI / 6), 1e-6);
}

// The surfaces lie 10 apart over 100 by 100, so the fill is 100 * 100 * 10 = 100000; the top is
// nowhere below the base, so the cut is exactly 0.
TEST_F(SurfaceOperations, GridVolumeOfTenOverZeroIsAHundredThousand) {
  const ISurfacePtr base = Load(Lattice(100, 100, 10, [](double, double) { return 0.0; }), true);
  const ISurfacePtr top = AddSurface(Lattice(100, 100, 20, [](double, double) { return 10.0; }), true);
  // The result is shown in "Cut/Fill".
  QString shown;
  CloseModalWhenShown([&](QDialog* Dialog) {
    shown = Dialog->windowTitle();
    Dialog->accept();
  });
  Form->GetGridVolume(top, base, 10);
  // Both surfaces are marked as working while the task runs, so this has to be read before the
  // wait.
  EXPECT_TRUE(top->WorkState().Working());
  EXPECT_TRUE(base->WorkState().Working());
  Form->WaitForSurfaceTasks();
  EXPECT_FALSE(base->WorkState().Working());
  ASSERT_TRUE(Form->LastGridVolume());
  EXPECT_NEAR(Form->LastGridVolume()->Fill.Volume, 100000, 1e-6);
  EXPECT_EQ(Form->LastGridVolume()->Cut.Volume, 0);
  EXPECT_EQ(shown, QStringLiteral("Cut/Fill"));
}

TEST_F(SurfaceOperations, NodeElevationsFollowTheChoiceWithOneUndoItem) {
  // The other surface: z = 100 over [0, 50] x [0, 100]; node (80, 50) lies off it.
  const ISurfacePtr active = Load({TCoOrd(10, 50, 1), TCoOrd(80, 50, 2)}, false);
  // This is the second surface, the one that SurfaceIndex = 1 selects below.
  AddSurface(Lattice(50, 100, 25, [](double, double) { return 100.0; }), true);
  using C = TNodeElev;
  struct TCase {
    const char* Name;
    C Choice;
    double Z0, Z1;  // NaN: NaN expected
  };
  // Fills in every value whatever the option, and keeps the values different, so a case that reads
  // the wrong one gives a wrong elevation.
  const auto choice = [](TNodeElevOption Option, TNodeElevSurface SurfaceOption, TNodeElevSurfaceDisjoint Disjoint) {
    C c;
    c.Option = Option;
    c.SurfaceOption = SurfaceOption;
    c.SurfaceDisjoint = Disjoint;
    c.ElevDelta = 0.75;
    c.ElevValue = 12;
    c.ElevDisjointDefined = 12.5;
    c.SurfaceIndex = 1;
    return c;
  };
  const double nan = std::nan("");
  // The nodes start at 1 and 2. The added case gives 1 + 100 = 101 on the surface and 2 + 12.5 =
  // 14.5 off it.
  const TCase cases[] = {
      {"adjust", choice(neoDelta, neosElev, neosdRetain), 1.75, 2.75},
      {"constant", choice(neoValue, neosElev, neosdRetain), 12, 12},
      {"surface, off it kept", choice(neoSurface, neosElev, neosdRetain), 100, 2},
      {"surface, off it NaN", choice(neoSurface, neosElev, neosdNAN), 100, nan},
      {"surface, off it defined", choice(neoSurface, neosElev, neosdValue), 100, 12.5},
      {"surface added, off it defined added", choice(neoSurface, neosDelta, neosdValue), 101, 14.5},
  };
  TListNodeSurface* nodes = active->GetNodesSurface();
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const int undoBefore = Form->GetUndoRedo()->UndoStack().Count();
    ASSERT_TRUE(Form->ApplyNodeElevations(*nodes, c.Choice));
    for (const auto& [index, expected] : {std::pair{0, c.Z0}, std::pair{1, c.Z1}}) {
      const double z = nodes->GetNode(index)->CoOrd.z;
      // NaN differs from everything, itself included, so it needs its own check.
      if (std::isnan(expected))
        EXPECT_TRUE(std::isnan(z));
      else
        EXPECT_NEAR(z, expected, 1e-5);
    }
    EXPECT_EQ(Form->GetUndoRedo()->UndoStack().Count(), undoBefore + 1);
    // The undo also resets the nodes to 1 and 2, which the next case counts on.
    Form->actEditUndoExecute();
    EXPECT_EQ(nodes->GetNode(0)->CoOrd.z, 1);
    EXPECT_EQ(nodes->GetNode(1)->CoOrd.z, 2);
  }

  // A surface choice without a surface (none chosen, or one since deleted)
  // is refused: nothing changes and nothing is pushed.
  for (const int index : {-1, 2}) {
    // With neosdNAN, a choice that was wrongly applied could turn node 1 into NaN, which the check
    // for 2 would catch. Index 2 is one past the two surfaces present.
    C c = choice(neoSurface, neosElev, neosdNAN);
    c.SurfaceIndex = index;
    const int undoBefore = Form->GetUndoRedo()->UndoStack().Count();
    Scripted().Answer(mrOk);
    EXPECT_FALSE(Form->ApplyNodeElevations(*nodes, c));
    EXPECT_EQ(nodes->GetNode(1)->CoOrd.z, 2);
    EXPECT_EQ(Form->GetUndoRedo()->UndoStack().Count(), undoBefore);
  }

  // No nodes: the message, no dialog.
  Scripted().Answer(mrOk);
  // One reply for each of the two calls below; an empty list and a null one get the same message.
  Scripted().Answer(mrOk);
  TListNodeSurface empty;
  Form->SetNodeElevations(&empty);
  Form->SetNodeElevations(nullptr);
  const std::vector<TAskedDialog> asked = Scripted().Asked();
  // The two refusals above come first in the record, so the messages of these calls are entries 2
  // and 3.
  ASSERT_EQ(asked.size(), 4u);
  EXPECT_EQ(asked[2].Text, QStringLiteral("There are no nodes."));
  EXPECT_EQ(asked[3].Text, QStringLiteral("There are no nodes."));
}

TEST_F(SurfaceOperations, PondFromASeedInsideTheBasinOrTheMessageOutside) {
  // A bowl: z = distance from (50, 50) / 5.
  Load(Lattice(100, 100, 5, [](double x, double y) { return std::hypot(x - 50, y - 50) / 5; }), true);
  Scripted().Answer(mrOk);
  // The seed lies 50 beyond the east edge at x = 100, so no pond is made and none is stored.
  EXPECT_EQ(Form->GeneratePond(TCoOrd(150, 50, 0), 5, 0.5), nullptr);
  ASSERT_EQ(Scripted().Asked().size(), 1u);
  EXPECT_EQ(Scripted().Asked()[0].Text,
            QStringLiteral("The point that you have selected does not fall within the model area."));
  EXPECT_EQ(Form->PondArray->Count(), 0);

  // The seed is off the lowest point at (50, 50). The bowl reaches elevation 5 at 25 from the
  // centre, well short of the edges 50 away. The cone then holds about 3272, and the check allows
  // 3 percent, about 98.
  const std::shared_ptr<ISurfacePlaneVol> pond = Form->GeneratePond(TCoOrd(51, 49, 0), 5, 0.5);
  ASSERT_TRUE(pond);
  EXPECT_EQ(Form->PondArray->Count(), 1);
  EXPECT_EQ(Form->PondArray->ActiveIndex(), 0);
  // A cone of radius 25 and depth 5: pi r^2 h / 3, within the TIN's facets.
  EXPECT_NEAR(pond->MaxVolume(), M_PI * 25 * 25 * 5 / 3, 0.03 * M_PI * 25 * 25 * 5 / 3);
  EXPECT_GT(pond->GetVolumeElevation()->Count(), 5);
}

// The cases share one surface and one StringArray and build on each other, so their order matters:
// Nodes and Strings are totals after each case, not increases.
TEST_F(SurfaceOperations, IntersectionStringsAddNodesOnceAndStringsAsChosen) {
  const ISurfacePtr surface = Load({TCoOrd(0, 0, 0), TCoOrd(10, 0, 0), TCoOrd(0, 10, 0)}, false);
  // Builds new strings for each case, because the call takes over the ones it is given.
  const auto strings = [] {
    std::vector<std::unique_ptr<TDTMString>> made;
    // The strings share (0, 0) and end at (5, 2) and (5, 4), which takes the surface from 3 nodes
    // to 5.
    for (double y : {2.0, 4.0}) {
      auto s = std::make_unique<TDTMString>();
      s->AddCoOrds(std::vector<TCoOrd>{TCoOrd(0, 0, 0), TCoOrd(5, y, 1)});
      made.push_back(std::move(s));
    }
    return made;
  };
  struct TCase {
    const char* Name;
    bool SurfaceAdd, StringsAdd;
    int Nodes, Strings;
  };
  // (0, 0) is a node already; each string brings one new node.
  const TCase cases[] = {
      {"neither: the strings are freed", false, false, 3, 0},
      {"nodes only", true, false, 5, 0},
      {"nodes again: none twice", true, false, 5, 0},
      {"strings only", false, true, 5, 2},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    Form->AddIntersectionResult(c.SurfaceAdd, surface, c.StringsAdd, strings());
    EXPECT_EQ(surface->GetNodesSurface()->Count(), c.Nodes);
    EXPECT_EQ(Form->StringArray->Count(), c.Strings);
  }
}

}  // namespace
}  // namespace SurfaceCommandTest
