// "Node Elevation" (the record it edits and the per-node rules), the
// elevation range for selecting nodes, and "Coordinate".
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <cmath>
#include <limits>

#include "forms/surface/ui/DlgNodeElevation.h"
#include "geometry/Node.h"
#include "tests/core/ui/WidgetTesting.h"
#include "tests/forms/surface/ui/DialogTestSupport.h"

using namespace SurfaceFormDialogTests;

namespace {

constexpr double NaN = std::numeric_limits<double>::quiet_NaN();

}  // namespace

// The two per-node rules: a surface elevation sets or is added; off the
// surface (NaN) the disjoint rule keeps, clears or sets/adds the defined
// elevation.
TEST(NodeElevRules, SetAndAddBySurfaceAndDisjointRule) {
  struct TCase {
    const char* Name;
    TNodeElevSurfaceDisjoint Disjoint;
    bool Delta;
    float Surface;
    double Expected;  // from a node at 100; NaN expected as NaN
  };
  const TCase cases[] = {
      {"set over the surface", neosdValue, false, 37.25f, 37.25},
      {"add over the surface", neosdRetain, true, 0.75f, 100.75},
      {"set off the surface, retain", neosdRetain, false, float(NaN), 100},
      {"set off the surface, NaN", neosdNAN, false, float(NaN), NaN},
      {"set off the surface, defined", neosdValue, false, float(NaN), 12.5},
      {"add off the surface, retain", neosdRetain, true, float(NaN), 100},
      {"add off the surface, NaN", neosdNAN, true, float(NaN), NaN},
      {"add off the surface, defined", neosdValue, true, float(NaN), 112.5},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TNodeElev rules;
    rules.SurfaceDisjoint = c.Disjoint;
    rules.ElevDisjointDefined = 12.5f;
    rules.SurfaceOption = c.Delta ? neosDelta : neosElev;
    TNode node(TCoOrd(1, 2, 100));
    c.Delta ? rules.SetDelta(c.Surface, node) : rules.SetElev(c.Surface, node);
    if (std::isnan(c.Expected))
      EXPECT_TRUE(std::isnan(node.CoOrd.z));
    else
      EXPECT_DOUBLE_EQ(node.CoOrd.z, c.Expected);
    EXPECT_EQ(node.CoOrd.x, 1);
    // The operation handed to the surface follows the record's choice.
    TNode3D node3D(TCoOrd(1, 2, 100));
    rules.ElevationOperation()(c.Surface, &node3D);
    if (std::isnan(c.Expected))
      EXPECT_TRUE(std::isnan(node3D.CoOrd.z));
    else
      EXPECT_DOUBLE_EQ(node3D.CoOrd.z, c.Expected);
  }
}

// The surface sets the elevations of another list's nodes through the
// record: over the square they take its elevation (10), off it the defined 12.5.
TEST(NodeElevRules, ThroughTheSurface) {
  auto surface = std::make_shared<TSurface>();
  for (const TCoOrd& c : {TCoOrd(0, 0, 10), TCoOrd(10, 0, 10), TCoOrd(10, 10, 10), TCoOrd(0, 10, 10)})
    surface->Nodes()->AddData(c);
  surface->Triangulate(nullptr);
  TListNode3D nodes;
  nodes.AddData(TCoOrd(5, 5, 100));
  nodes.AddData(TCoOrd(50, 5, 100));
  TNodeElev rules;
  rules.SurfaceDisjoint = neosdValue;
  rules.ElevDisjointDefined = 12.5f;
  surface->NodeListElevationOperation(rules.ElevationOperation(), nodes);
  EXPECT_DOUBLE_EQ(nodes.GetNode(0)->CoOrd.z, 10);
  EXPECT_DOUBLE_EQ(nodes.GetNode(1)->CoOrd.z, 12.5);
}

class NodeElevationDialog : public DialogTest {};

// First use in a run: a constant 0, the surface operation and disjoint rule
// on their first buttons and disabled, the combo on the active surface.
TEST_F(NodeElevationDialog, FirstUse) {
  const auto surfaces = Document(3, 0b111);
  surfaces->SetActiveIndex(1);
  TNodeElev record;
  TDlgNodeElevation dialog(nullptr, &record, surfaces.get());
  EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Node Elevation"));
  EXPECT_EQ(dialog.grpElevationSource->title(), QStringLiteral("Elevation Source"));
  EXPECT_EQ(dialog.grpSurfaceOperation->title(), QStringLiteral("Surface Elevation Operation"));
  EXPECT_EQ(dialog.grpDisjoint->title(), QStringLiteral("Nodes not overlying surface"));
  EXPECT_TRUE(dialog.rbElevConst->isChecked());
  EXPECT_EQ(dialog.edtElevConst->Value(), 0);
  EXPECT_TRUE(dialog.edtElevConst->isEnabled());
  EXPECT_FALSE(dialog.edtElevDelta->isEnabled());
  EXPECT_FALSE(dialog.cbxSurface->isEnabled());
  EXPECT_TRUE(dialog.rbSurfaceElev->isChecked());
  EXPECT_TRUE(dialog.rbDisjointRetain->isChecked());
  for (QRadioButton* b : {dialog.rbSurfaceElev, dialog.rbSurfaceDelta, dialog.rbDisjointRetain, dialog.rbDisjointNaN,
                          dialog.rbDisjointValue})
    EXPECT_FALSE(b->isEnabled()) << b->text().toStdString();
  EXPECT_FALSE(dialog.edtElevDisjointDefined->isEnabled());
  EXPECT_EQ(dialog.cbxSurface->count(), 3);
  EXPECT_EQ(dialog.cbxSurface->currentIndex(), 1);
  EXPECT_TRUE(dialog.rbElevSurface->isEnabled());
  SaveDialogScreenshot(dialog, QStringLiteral("node-elevation"));
}

// Clicking the sources enables only their box or combo (and the inner
// groups with "Surface Elevation"); the defined elevation only with both
// "Surface Elevation" and "Defined Elevation".
TEST_F(NodeElevationDialog, EnabledStatesFollowTheChoice) {
  const auto surfaces = Document(2);
  TNodeElev record;
  TDlgNodeElevation dialog(nullptr, &record, surfaces.get());
  ASSERT_TRUE(ShowActive(dialog));
  dialog.rbElevSurface->click();
  EXPECT_TRUE(dialog.cbxSurface->isEnabled());
  EXPECT_FALSE(dialog.edtElevConst->isEnabled());
  EXPECT_TRUE(dialog.rbSurfaceDelta->isEnabled());
  EXPECT_TRUE(dialog.rbDisjointValue->isEnabled());
  EXPECT_FALSE(dialog.edtElevDisjointDefined->isEnabled());
  dialog.rbDisjointValue->click();
  EXPECT_TRUE(dialog.edtElevDisjointDefined->isEnabled());
  // The source stays "Surface Elevation" when an inner button is clicked.
  EXPECT_TRUE(dialog.rbElevSurface->isChecked());
  SaveDialogScreenshot(dialog, QStringLiteral("node-elevation-surface"));
  dialog.rbElevDelta->click();
  EXPECT_TRUE(dialog.edtElevDelta->isEnabled());
  EXPECT_FALSE(dialog.cbxSurface->isEnabled());
  EXPECT_FALSE(dialog.edtElevDisjointDefined->isEnabled());
  EXPECT_FALSE(dialog.rbDisjointValue->isEnabled());
  EXPECT_TRUE(dialog.rbDisjointValue->isChecked());
  EXPECT_TRUE(dialog.edtElevDelta->hasFocus());
}

// OK stores every choice in the record; the record is shown again by the
// next dialog, a remembered index beyond the surfaces taking the last one.
TEST_F(NodeElevationDialog, OkStoresTheChoicesForTheRun) {
  const auto surfaces = Document(3);
  TNodeElev record;
  {
    TDlgNodeElevation dialog(nullptr, &record, surfaces.get());
    Type(dialog.edtElevConst, QStringLiteral("0.1"));
    dialog.rbElevSurface->click();
    dialog.cbxSurface->setCurrentIndex(2);
    dialog.rbSurfaceDelta->click();
    dialog.rbDisjointValue->click();
    Type(dialog.edtElevDisjointDefined, QStringLiteral("12.5"));
    dialog.btnOk->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
  }
  EXPECT_EQ(record.Option, neoSurface);
  EXPECT_EQ(record.SurfaceOption, neosDelta);
  EXPECT_EQ(record.SurfaceDisjoint, neosdValue);
  EXPECT_EQ(record.SurfaceIndex, 2);
  EXPECT_EQ(record.ElevDisjointDefined, 12.5f);
  EXPECT_EQ(record.ElevValue, 0.1f);  // stored in single precision
  EXPECT_EQ(record.ElevDelta, 0.0f);

  record.SurfaceIndex = 4;  // surfaces were deleted down to two since
  const auto two = Document(2);
  TDlgNodeElevation again(nullptr, &record, two.get());
  EXPECT_TRUE(again.rbElevSurface->isChecked());
  EXPECT_TRUE(again.rbSurfaceDelta->isChecked());
  EXPECT_TRUE(again.rbDisjointValue->isChecked());
  EXPECT_EQ(again.edtElevDisjointDefined->Value(), 12.5);
  EXPECT_EQ(again.cbxSurface->currentIndex(), 1);
  // Cancel leaves the record alone.
  again.rbElevConst->click();
  again.btnCancel->click();
  EXPECT_EQ(record.Option, neoSurface);
  EXPECT_EQ(record.SurfaceIndex, 4);
}

// Without surfaces "Surface Elevation" cannot be chosen; a choice of it
// remembered from before is refused on OK rather than stored with no
// surface (the index would be -1), and another source is taken.
TEST_F(NodeElevationDialog, NoSurfaceToTakeElevationsFrom) {
  const auto none = Document(0);
  TNodeElev record;
  record.Option = neoSurface;
  TDlgNodeElevation dialog(nullptr, &record, none.get());
  EXPECT_FALSE(dialog.rbElevSurface->isEnabled());
  EXPECT_FALSE(dialog.cbxSurface->isEnabled());
  EXPECT_EQ(dialog.cbxSurface->count(), 0);
  Scripted().Answer(mrOk);
  dialog.btnOk->click();
  EXPECT_NE(dialog.result(), QDialog::Accepted);
  ASSERT_EQ(Scripted().Asked().size(), 1u);
  EXPECT_EQ(Scripted().Asked()[0].Type, mtError);
  EXPECT_EQ(Scripted().Asked()[0].Text,
            QStringLiteral("There is no surface to take the elevations from: choose another elevation source."));
  EXPECT_EQ(record.SurfaceIndex, -1);
  dialog.rbElevConst->click();
  Type(dialog.edtElevConst, QStringLiteral("250"));
  dialog.btnOk->click();
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  EXPECT_EQ(record.Option, neoValue);
  EXPECT_EQ(record.ElevValue, 250.0f);
}

// The box that the choice reads must hold a number: a blank constant would
// set every node to NaN. Boxes the choice does not read are not checked.
TEST_F(NodeElevationDialog, TheBoxTheChoiceReadsMustHoldANumber) {
  const auto surfaces = Document(1);
  TNodeElev record;
  TDlgNodeElevation dialog(nullptr, &record, surfaces.get());
  Type(dialog.edtElevConst, QString());
  Type(dialog.edtElevDelta, QStringLiteral("abc"));
  Scripted().Answer(mrOk);
  dialog.btnOk->click();
  EXPECT_NE(dialog.result(), QDialog::Accepted);
  EXPECT_EQ(Scripted().Asked().size(), 1u);
  Type(dialog.edtElevConst, QStringLiteral("3"));
  dialog.btnOk->click();
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  EXPECT_EQ(record.ElevValue, 3.0f);
  EXPECT_EQ(record.ElevDelta, 0.0f);  // the unread box kept the record's value
}

TEST_F(NodeElevationDialog, ExecuteEditsTheProcessWideRecord) {
  const auto surfaces = Document(2);
  TNodeElev saved = NodeElevData();
  WhenShown<TDlgNodeElevation>([](TDlgNodeElevation& d) {
    d.rbElevDelta->click();
    Type(d.edtElevDelta, QStringLiteral("-1.5"));
    d.btnOk->click();
  });
  EXPECT_TRUE(TDlgNodeElevation::Execute(nullptr, NodeElevData(), surfaces.get()));
  EXPECT_EQ(NodeElevData().Option, neoDelta);
  EXPECT_EQ(NodeElevData().ElevDelta, -1.5f);
  WhenShown<TDlgNodeElevation>([](TDlgNodeElevation& d) {
    EXPECT_TRUE(d.rbElevDelta->isChecked());
    d.btnCancel->click();
  });
  EXPECT_FALSE(TDlgNodeElevation::Execute(nullptr, NodeElevData(), surfaces.get()));
  NodeElevData() = saved;
}

// The range dialog stores what its selected range reads; entering a box
// selects its range; a range given backwards is passed on as typed.
TEST_F(NodeElevationDialog, ElevationRange) {
  struct TCase {
    const char* Name;
    std::function<TNumberBox*(TDlgNodeSelectElev&)> Box;  // the box entered first
    TNodeSelectElevRange Range;
    double Min, Max;
  };
  const TCase cases[] = {
      {"less", [](TDlgNodeSelectElev& d) { return d.edtElevationLess; }, nserLess, 10, 0},
      {"between", [](TDlgNodeSelectElev& d) { return d.edtElevationBetweenMin; }, nserBetween, 20, 30},
      {"between, backwards", [](TDlgNodeSelectElev& d) { return d.edtElevationBetweenMax; }, nserBetween, 20, 5},
      {"greater", [](TDlgNodeSelectElev& d) { return d.edtElevationGreater; }, nserGreater, 0, 40},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TDlgNodeSelectElev dialog(nullptr);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Node Elevation"));
    ASSERT_TRUE(ShowActive(dialog));
    EXPECT_TRUE(dialog.rbElevationBetween->isChecked());
    EXPECT_TRUE(dialog.edtElevationBetweenMin->hasFocus());
    Type(dialog.edtElevationLess, QStringLiteral("10"));
    Type(dialog.edtElevationBetweenMin, QStringLiteral("20"));
    Type(dialog.edtElevationBetweenMax, c.Max == 5 ? QStringLiteral("5") : QStringLiteral("30"));
    Type(dialog.edtElevationGreater, QStringLiteral("40"));
    c.Box(dialog)->setFocus();
    EXPECT_EQ(dialog.Range(), c.Range);
    dialog.btnOk->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.MinElevation, c.Min);
    EXPECT_EQ(dialog.MaxElevation, c.Max);
  }
  // Clicking a range puts the focus into its first box.
  TDlgNodeSelectElev dialog(nullptr);
  ASSERT_TRUE(ShowActive(dialog));
  dialog.rbElevationGreater->click();
  EXPECT_TRUE(dialog.edtElevationGreater->hasFocus());
  SaveDialogScreenshot(dialog, QStringLiteral("node-elevation-range"));

  WhenShown<TDlgNodeSelectElev>([](TDlgNodeSelectElev& d) {
    d.rbElevationLess->click();
    Type(d.edtElevationLess, QStringLiteral("1,234.5"));
    d.btnOk->click();
  });
  const auto chosen = TDlgNodeSelectElev::Execute(nullptr);
  ASSERT_TRUE(chosen.has_value());
  EXPECT_EQ(chosen->Range, nserLess);
  EXPECT_EQ(chosen->MinElevation, 1234.5);
  WhenShown<TDlgNodeSelectElev>([](TDlgNodeSelectElev& d) { d.btnCancel->click(); });
  EXPECT_FALSE(TDlgNodeSelectElev::Execute(nullptr).has_value());
}

// "Coordinate" takes the caller's caption, labels and start, and answers
// the three boxes; a box without a number is refused.
TEST_F(NodeElevationDialog, Coordinate) {
  TDlgCoOrd dialog(nullptr, TCoOrd(1.5, -2, 3), QStringLiteral("Coordinate Delta"), QStringLiteral("X Co-Ordinate"),
                   QStringLiteral("Y Co-Ordinate"), QStringLiteral("Z Co-Ordinate"));
  EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Coordinate Delta"));
  EXPECT_EQ(dialog.XCoOrdLabel->text(), QStringLiteral("X Co-Ordinate"));
  EXPECT_EQ(dialog.ZCoOrdLabel->text(), QStringLiteral("Z Co-Ordinate"));
  EXPECT_EQ(dialog.XCoOrdEdit->text(), QStringLiteral("1.50"));
  EXPECT_EQ(dialog.YCoOrdEdit->text(), QStringLiteral("-2.00"));
  SaveDialogScreenshot(dialog, QStringLiteral("coordinate"));
  Type(dialog.YCoOrdEdit, QStringLiteral("y"));
  Scripted().Answer(mrOk);
  dialog.btnOk->click();
  EXPECT_NE(dialog.result(), QDialog::Accepted);
  EXPECT_EQ(dialog.CoOrd.y, -2);
  Type(dialog.YCoOrdEdit, QStringLiteral("7.25"));
  dialog.btnOk->click();
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  EXPECT_EQ(dialog.CoOrd.x, 1.5);
  EXPECT_EQ(dialog.CoOrd.y, 7.25);
  EXPECT_EQ(dialog.CoOrd.z, 3);

  WhenShown<TDlgCoOrd>([](TDlgCoOrd& d) {
    EXPECT_EQ(d.windowTitle(), QStringLiteral("Translate Data"));
    Type(d.XCoOrdEdit, QStringLiteral("100"));
    d.btnOk->click();
  });
  const auto translation = TDlgCoOrd::Execute(nullptr, TCoOrd(), QStringLiteral("Translate Data"),
                                              QStringLiteral("x Translation"), QStringLiteral("y Translation"),
                                              QStringLiteral("z Translation"));
  ASSERT_TRUE(translation.has_value());
  EXPECT_EQ(translation->x, 100);
  EXPECT_EQ(translation->y, 0);
  WhenShown<TDlgCoOrd>([](TDlgCoOrd& d) { d.btnCancel->click(); });
  EXPECT_FALSE(TDlgCoOrd::Execute(nullptr, TCoOrd(), QStringLiteral("a"), QStringLiteral("x"), QStringLiteral("y"),
                                  QStringLiteral("z"))
                   .has_value());
}
