// Snapping to the terrain: which candidate the terrain snapper answers
// (graph, strings, surface nodes; the nearest in plan, earlier on ties, no
// distance limit), the switch the actions test, and the two "Snap Settings"
// dialogs with their shared page.
#include <QAction>
#include <QCheckBox>
#include <QStackedWidget>

#include "surface/ArraySurface.h"
#include "surface/DTMStrings.h"
#include "tests/views/ViewsTestSupport.h"
#include "views/DlgSnap.h"
#include "views/MAListVertices.h"
#include "views/MAZoom.h"
#include "views/SnapDTM.h"

namespace {

// A snapper over one string and one surface whose nodes are given.
class SnapDTMTest : public ::testing::Test {
 protected:
  void Use(const std::vector<TCoOrd>& String, const std::vector<TCoOrd>& SurfaceNodes) {
    if (!String.empty()) Strings.AddFromCoOrds(String);
    const ISurfacePtr surface = Surfaces.Add();
    for (const TCoOrd& p : SurfaceNodes) surface->GetNodesSurface()->AddData(p);
    Snap.DTMStrings = &Strings;
    Snap.Surfaces = &Surfaces;
  }
  TArrayDTMString Strings;
  TArraySurface Surfaces;
  TSnapDTM Snap;
};

TEST_F(SnapDTMTest, TheNearestCandidateInPlanWins) {
  struct TCase {
    const char* Name;
    std::vector<TCoOrd> String, SurfaceNodes;
    bool Normal;
    TCoOrd Expected;
  };
  const TCoOrd pointer{0, 0, 0};
  const TCase cases[] = {
      // Equal plan distances: the string (asked before the surfaces) stays.
      {"tie keeps the string", {{3, 4, 7}, {30, 40, 7}}, {{-4, 3, 9}}, false, {3, 4, 7}},
      // Only plan distance counts: 1 away but 50 higher beats 1.5 away.
      {"height does not count", {{1.5, 0, 0}, {15, 0, 0}}, {{0, 1, 50}}, false, {0, 1, 50}},
      // The foot of the perpendicular on a segment, when lines are asked for.
      {"foot on the segment", {{-10, 2, 5}, {10, 2, 5}}, {{0, 9, 0}}, true, {0, 2, 5}},
      // No distance limit: a far node still wins when it is all there is.
      {"no limit", {}, {{5000, -7000, 3}}, false, {5000, -7000, 3}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    Strings.RemoveAll();
    Surfaces.RemoveAll();
    Use(c.String, c.SurfaceNodes);
    Snap.SnapString->SetSearchNormal(c.Normal);
    const TClosestData answer = Snap.Snap(pointer);
    ASSERT_TRUE(answer.Initialised);
    EXPECT_NEAR(answer.CoOrd.x, c.Expected.x, 1e-9);
    EXPECT_NEAR(answer.CoOrd.y, c.Expected.y, 1e-9);
    EXPECT_NEAR(answer.CoOrd.z, c.Expected.z, 1e-9);
  }
}

TEST_F(SnapDTMTest, NothingToSnapToAnswersUnset) {
  EXPECT_FALSE(Snap.Snap({1, 2, 3}).Initialised) << "no strings, no surfaces";
  Use({}, {});
  const TClosestData answer = Snap.Snap({1, 2, 3});
  EXPECT_FALSE(answer.Initialised);
  EXPECT_FALSE(answer.CoOrd.Valid());
}

// With Active off no action snaps, whatever the flags; on, the vertex tools
// take the answer and the zooms take it only while window zooms may snap.
TEST_F(SnapDTMTest, TheActionsTestTheSwitch) {
  Use({}, {{10, 10, 1}});
  const TCoOrd raw{12, 9, 0};
  EXPECT_EQ(SnappedCoOrd(&Snap, raw).x, 12) << "off";
  Snap.Active = true;
  EXPECT_EQ(SnappedCoOrd(&Snap, raw).x, 10);
  EXPECT_EQ(SnappedCoOrd(nullptr, raw).x, 12);

  TLocationLimits limits = TLocationLimits::Create({0, 0, 0}, {100, 100, 0}), previous;
  TMAZoomLimitsIn zoom({ssLeft}, matZoom, &previous, &limits, nullptr);
  zoom.GetWorldCoOrd = [raw](int, int) { return raw; };
  zoom.Snap = &Snap;
  EXPECT_FALSE(zoom.SnapActive());
  EXPECT_EQ(zoom.WorldCoOrd(0, 0).x, 12) << "window zooms may not snap";
  Snap.View->Zoom = true;
  EXPECT_TRUE(zoom.SnapActive());
  EXPECT_EQ(zoom.WorldCoOrd(0, 0).x, 10);
  EXPECT_FALSE(zoom.SnapZoom()) << "the zoom-in flag is only reported";
  Snap.View->ZoomIn = true;
  EXPECT_TRUE(zoom.SnapZoom());
  Snap.Active = false;
  EXPECT_EQ(zoom.WorldCoOrd(0, 0).x, 12);
}

// --- The dialogs

class DlgSnapTest : public ::testing::Test {
 protected:
  void SetUp() override { TDlgSnap::RememberedPage() = 0; }
  void TearDown() override { TDlgSnap::RememberedPage() = 0; }
};

// Every box shows its setting; OK writes the boxes back, Cancel does not.
TEST_F(DlgSnapTest, BoxesFollowTheSettingsOnOkOnly) {
  TSnapDTM snap;
  snap.Snap2DLine->SetSearchNormal(false);
  snap.SnapString->SetSearchNodes(false);
  snap.View->ZoomOut = true;
  {
    TDlgSnapDTM dialog(nullptr, &snap);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Snap Settings"));
    EXPECT_TRUE(dialog.chkTwoDLineNodes->isChecked());
    EXPECT_FALSE(dialog.chkTwoDLineNormal->isChecked());
    EXPECT_FALSE(dialog.chkStringNode->isChecked());
    EXPECT_TRUE(dialog.chkStringNormal->isChecked());
    EXPECT_TRUE(dialog.chkZoomOut->isChecked());
    EXPECT_FALSE(dialog.chkZoomWindow->isChecked());
    dialog.chkZoomWindow->setChecked(true);
    dialog.chkSurfaceNodesNode->setChecked(false);
    dialog.btnCancel->click();
  }
  EXPECT_FALSE(snap.View->Zoom);
  EXPECT_TRUE(snap.SnapSurface->SearchNodes());
  {
    TDlgSnapDTM dialog(nullptr, &snap);
    const std::vector<std::pair<QCheckBox*, std::function<bool()>>> boxes = {
        {dialog.chkGeneralNodes, [&] { return snap.SnapNode->SearchNodes(); }},
        {dialog.chkThreeDLineNodes, [&] { return snap.Snap3DLine->SearchNodes(); }},
        {dialog.chkThreeDLineNormal, [&] { return snap.Snap3DLine->SearchNormal(); }},
        {dialog.chkZoomIn, [&] { return snap.View->ZoomIn; }},
        {dialog.chkZoomWindow, [&] { return snap.View->Zoom; }},
        {dialog.chkStringNode, [&] { return snap.SnapString->SearchNodes(); }},
        {dialog.chkSurfaceNodesNode, [&] { return snap.SnapSurface->SearchNodes(); }}};
    for (const auto& [box, setting] : boxes) box->setChecked(!setting());
    const std::vector<bool> flipped = [&] {
      std::vector<bool> values;
      for (const auto& [box, setting] : boxes) values.push_back(box->isChecked());
      return values;
    }();
    dialog.btnOK->click();
    for (std::size_t i = 0; i < boxes.size(); ++i) EXPECT_EQ(boxes[i].second(), flipped[i]) << i;
  }
}

// One page index for both dialogs: the terrain dialog closed on its DTM
// page (1) opens the graph dialog on its View page (1), and the View page
// of the graph dialog (1) opens the terrain dialog on DTM.
TEST_F(DlgSnapTest, ThePageIsSharedByBothDialogs) {
  TSnapDTM snap;
  {
    TDlgSnapDTM dialog(nullptr, &snap);
    EXPECT_EQ(dialog.pcSnap->currentWidget(), dialog.tsGeneral);
    EXPECT_EQ(dialog.pcSnap->indexOf(dialog.tsDTM), 1);
    dialog.actDTM->trigger();
    SaveDialogScreenshot(dialog, QStringLiteral("snap-settings-dtm"));
    dialog.btnCancel->click();
  }
  {
    TDlgSnap dialog(nullptr, &snap);
    EXPECT_EQ(dialog.pcSnap->currentWidget(), dialog.tsView);
    dialog.actGeneral->trigger();
    dialog.btnOK->click();
  }
  TDlgSnapDTM dialog(nullptr, &snap);
  EXPECT_EQ(dialog.pcSnap->currentWidget(), dialog.tsGeneral);
  dialog.actView->trigger();
  dialog.btnOK->click();
  EXPECT_EQ(TDlgSnap::RememberedPage(), 2);
  TDlgSnapDTM again(nullptr, &snap);
  EXPECT_EQ(again.pcSnap->currentWidget(), again.tsView);
}

}  // namespace
