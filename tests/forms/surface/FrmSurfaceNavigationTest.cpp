// Navigation to a data item or a validation record's page, list and row;
// the result summary outside the flow module; a cancelled "Grid Volume".
#include "tests/forms/surface/SurfaceCommandFixture.h"

#include "geometry/DataNavigate.h"
#include "render/RenderOptions.h"
#include "surface/BreakLine.h"
#include "surface/BreakLineList.h"

namespace SurfaceCommandTest {
namespace {

using SurfaceNavigation = SurfaceCommandFixture;

// The three records run in sequence on one form, so page and active surface carry over from case
// to case. The row case stands last because it makes the second surface active, and the two before
// it expect index 0.
TEST_F(SurfaceNavigation, RecordsOpenThePageThenTheListAndTheRow) {
  const ISurfacePtr first = Load(Lattice(20, 20, 10, [](double, double) { return 1.0; }), true);
  const ISurfacePtr second = AddSurface(Lattice(20, 20, 10, [](double, double) { return 2.0; }), true);
  Form->SetSurfaceLists();
  TListElementSurface* elements = second->GetElements();
  // Edges and nodes of the second surface are switched off here so that the closing checks can
  // pass only if navigating to a row turns them on again.
  elements->ElementOptions()->Options.Set(epElement, false);
  second->GetNodesSurface()->SetVisible(false);
  // Starting from the strings page lets the unknown code prove that it left the page alone.
  Form->Action(QStringLiteral("actStrings"))->trigger();
  struct TCase {
    const char* Name;
    TDataNavigate Record;
    bool NodesPage;
    // Both count from 0, so surface 2 is index 1. An ActiveRow of -1 skips the list and row
    // checks.
    int ActiveSurface, ActiveRow;
  };
  // A record holds row, list and page code. TDataNavigate(4, 1, PageNodes) means node 4 of the
  // surface at index 1, whose 3 x 3 lattice has nodes 0 to 8; list 7 lies beyond the two surfaces.
  const TCase cases[] = {
      {"an unknown code opens nothing", TDataNavigate(4, 1, 999), false, 0, -1},
      // A list beyond the array's: the page opens, nothing else changes.
      {"list beyond the lists", TDataNavigate(4, 7, TFrmSurface::PageNodes), true, 0, -1},
      {"row 4 of surface 2", TDataNavigate(4, 1, TFrmSurface::PageNodes), true, 1, 4},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    Form->NavigateData(c.Record);
    EXPECT_EQ(Form->Action(QStringLiteral("actNodes"))->isChecked(), c.NodesPage);
    EXPECT_EQ(Form->SurfaceIndex(), c.ActiveSurface);
    if (c.ActiveRow >= 0) {
      // The cast gives null for a list of another type, so this also fails when the form still
      // shows the strings.
      EXPECT_EQ(dynamic_cast<TListNodeSurface*>(Form->DataList()), second->GetNodesSurface());
      EXPECT_EQ(second->GetNodesSurface()->ActiveIndex(), c.ActiveRow);
    }
  }
  // The node row shown: nodes visible, triangle edges drawn.
  EXPECT_TRUE(second->GetNodesSurface()->GetVisible());
  EXPECT_TRUE(elements->ElementOptions()->Options.Contains(epElement));
}

// Each step starts where the one before ended: the break line must bring up the second surface,
// and the first surface's nodes must then switch back from it.
TEST_F(SurfaceNavigation, ItemsLeadToTheirPages) {
  const ISurfacePtr first = Load(Lattice(20, 20, 10, [](double, double) { return 1.0; }), true);
  const ISurfacePtr second = AddSurface(Lattice(20, 20, 10, [](double, double) { return 2.0; }), true);
  TDTMString* string = AddString({TCoOrd(0, 0, 0), TCoOrd(5, 5, 0)});
  AddString({TCoOrd(1, 0, 0), TCoOrd(6, 5, 0)});
  TBreakLine* line = second->AddBreakLine(bltCrest, false);
  line->Add(second->GetNodesSurface()->GetNodeSurface(0));
  line->Add(second->GetNodesSurface()->GetNodeSurface(1));

  EXPECT_TRUE(Form->NavigateToData(string));
  EXPECT_TRUE(Form->Action(QStringLiteral("actStrings"))->isChecked());
  EXPECT_EQ(Form->StringArray->ActiveIndex(), 0);

  EXPECT_TRUE(Form->NavigateToData(line));
  EXPECT_TRUE(Form->Action(QStringLiteral("actBreakLines"))->isChecked());
  EXPECT_EQ(Form->GetActiveSurface(), second);

  EXPECT_TRUE(Form->NavigateToData(first->GetNodesSurface()));
  EXPECT_TRUE(Form->Action(QStringLiteral("actNodes"))->isChecked());
  EXPECT_EQ(Form->GetActiveSurface(), first);

  // A break line that no surface holds: False and nothing changes.
  TBreakLines others(nullptr, nullptr);
  TBreakLine* stray = others.AddNewLine();
  // Leaves the nodes page first, so a failed navigation that still changed the page would be
  // noticed.
  Form->Action(QStringLiteral("actStrings"))->trigger();
  EXPECT_FALSE(Form->NavigateToData(stray));
  EXPECT_TRUE(Form->Action(QStringLiteral("actStrings"))->isChecked());
}

TEST_F(SurfaceNavigation, SummaryOutsideTheFlowModuleAndACancelledGridVolume) {
  Load(Lattice(20, 20, 10, [](double, double) { return 1.0; }), true);
  AddSurface(Lattice(20, 20, 10, [](double, double) { return 2.0; }), true);
  Form->actResultSummaryViewExecute();
  EXPECT_EQ(Form->FmeResultSummary(), nullptr);
  EXPECT_FALSE(Form->Action(QStringLiteral("actResultSummaryView"))->isChecked());

  // "Grid Volume" cancelled: no task, the form idle.
  CloseModalWhenShown([](QDialog* Dialog) { Dialog->reject(); });
  // The closer is set up before this call, because the modal dialog holds the call until it is
  // dismissed.
  Form->GetGridVolume(std::function<bool(const TCoOrd&)>());
  EXPECT_EQ(Form->SurfaceTasks(), 0);
  EXPECT_FALSE(Form->GetWorking());
  EXPECT_EQ(Form->LastGridVolume(), nullptr);
}

}  // namespace
}  // namespace SurfaceCommandTest
