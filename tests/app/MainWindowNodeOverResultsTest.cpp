// A node added on the Nodes page over a run's results, as a user adds one:
// the view tool bar's Add and a click inside the deposit. The node shows
// the deposit's elevation where it was clicked; it stands on the ground the
// results were deposited on (the ground's triangle there, worked out here
// from the basin's elevations before the run) when the raise box shows the
// ground, when the results are cleared, and in the project saved over the
// results and opened again.
#include <QComboBox>
#include <QFile>
#include <QTest>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "render/GLRenderSphere.h"
#include "render/ValueBar.h"
#include "surface/ListElementSurface.h"
#include "tests/app/MainWindowRunFixture.h"
#include "tests/support/UserDriver.h"

namespace {

// The basin's ground before any run: each triangle's corners.
using TTriangles = std::vector<std::array<TCoOrd, 3>>;

TTriangles GroundTriangles(const TListElementSurface& Elements) {
  TTriangles triangles;
  for (int t = 0; t < Elements.Count(); ++t) {
    const TElementSurface* e = Elements.GetElement(t);
    if (e->Valid()) triangles.push_back({e->Node(0)->CoOrd, e->Node(1)->CoOrd, e->Node(2)->CoOrd});
  }
  return triangles;
}

// The ground at (X, Y): the corners' elevations weighted by the point's
// barycentric coordinates in the triangle that holds it; NaN off them all.
double GroundAt(const TTriangles& Triangles, double X, double Y) {
  for (const auto& [a, b, c] : Triangles) {
    const double d = (b.y - c.y) * (a.x - c.x) + (c.x - b.x) * (a.y - c.y);
    if (d == 0) continue;
    const double wa = ((b.y - c.y) * (X - c.x) + (c.x - b.x) * (Y - c.y)) / d;
    const double wb = ((c.y - a.y) * (X - c.x) + (a.x - c.x) * (Y - c.y)) / d;
    const double wc = 1 - wa - wb;
    if (wa < -1e-12 || wb < -1e-12 || wc < -1e-12) continue;
    return wa * a.z + wb * b.z + wc * c.z;
  }
  return std::nan("");
}

class MainWindowNodeOverResults : public MainWindowRun::MainWindowRunTest {
 protected:
  TListNodeSurface& Nodes() const { return *Form->SurfaceModel()->Nodes(); }
  // An automatic run chosen and the project saved, the basin's ground
  // noted, the run to its end from the Run button.
  void SaveAndRun() {
    ASSERT_TRUE(User::ToolButtonMenu(*Form, QStringLiteral("Run"), QStringLiteral("Automatic - Sequence")));
    ASSERT_TRUE(User::Menu(*Form, {QStringLiteral("File"), QStringLiteral("Save")}));
    Ground = GroundTriangles(*Form->SurfaceModel()->Elements());
    Before = Nodes().Count();
    MainWindowRun::PressRunAndWait(*Form, [this] { ASSERT_TRUE(User::ToolButton(*Form, QStringLiteral("Run"))); });
    ASSERT_EQ(Results().Count(), TDBasinProject::FullRunRaises);
    ASSERT_EQ(Nodes().Count(), Before) << "the run added no node";
  }
  // Nodes page, Add on the view's tool bar, a click at (X, Y) on the
  // terrain shown, Add off again: the node added.
  TNode3D* AddInView(double X, double Y) {
    EXPECT_TRUE(User::Menu(*Form, {QStringLiteral("Edit"), QStringLiteral("Nodes")}));
    EXPECT_TRUE(User::ToolButton(*Form, QStringLiteral("Add")));
    const double z = Form->SurfaceModel()->Elevation(TCoOrd(X, Y, 0));
    const TPoint p = Form->GLView->ScreenLocation(TPoint3D{float(X), float(Y), float(z)});
    QTest::mouseClick(Form->GLView, Qt::LeftButton, {}, QPoint(p.X, p.Y));
    QApplication::processEvents();
    EXPECT_TRUE(User::ToolButton(*Form, QStringLiteral("Add")));
    EXPECT_EQ(Nodes().Count(), Before + 1);
    return Nodes().Count() == Before + 1 ? Nodes().GetNode(Before) : nullptr;
  }
  // The node at (X, Y) in the project open now.
  TNode3D* NodeAt(double X, double Y) const {
    for (int i = 0; i < Nodes().Count(); ++i)
      if (Nodes().GetNode(i)->CoOrd.x == X && Nodes().GetNode(i)->CoOrd.y == Y) return Nodes().GetNode(i);
    return nullptr;
  }
  // Every node of the basin (all but Added) stands at its ground.
  void ExpectBasinOnTheGround(const TNode3D* Added, const std::string& Where) const {
    for (int i = 0; i < Nodes().Count(); ++i) {
      const TCoOrd c = Nodes().GetNode(i)->CoOrd;
      const double ground = GroundAt(Ground, c.x, c.y);
      if (Nodes().GetNode(i) == Added || std::isnan(ground)) continue;
      ASSERT_NEAR(c.z, ground, 1e-9) << Where << ": node " << i + 1;
    }
  }

  TTriangles Ground;
  int Before = 0;
};

}  // namespace

// Inside the deposit, away from the basin's nodes: shown at the deposit's
// elevation, on the ground when the raise box shows "0" and when the results
// are cleared.
TEST_F(MainWindowNodeOverResults, ItStandsOnTheGroundWhenTheGroundIsShownOrTheResultsCleared) {
  SaveAndRun();
  TNode3D* node = AddInView(101.37, 96.83);
  ASSERT_NE(node, nullptr);
  const TCoOrd added = node->CoOrd;
  EXPECT_NEAR(added.x, 101.37, 1);
  EXPECT_NEAR(added.y, 96.83, 1);
  const double ground = GroundAt(Ground, added.x, added.y);
  ASSERT_FALSE(std::isnan(ground));
  EXPECT_GT(added.z, ground + 1) << "shown on the deposit where it was clicked";

  ASSERT_TRUE(User::Choose(*Form->cbxRaise, QStringLiteral("0")));
  EXPECT_NEAR(node->CoOrd.z, ground, 1e-9) << "the ground shown";
  ExpectBasinOnTheGround(node, "the ground shown");
  ASSERT_TRUE(User::Choose(*Form->cbxRaise, Form->cbxRaise->itemText(Form->cbxRaise->count() - 1)));
  // The last raise shown again: on its terrain (the node in none of its
  // triangles, at the plane of the one it lies in).
  EXPECT_NEAR(node->CoOrd.z, Form->SurfaceModel()->Elevation(TCoOrd(added.x, added.y, 0)), 1e-9);
  EXPECT_GT(node->CoOrd.z, ground + 1);

  ASSERT_TRUE(User::Menu(
      *Form, {QStringLiteral("Deposition"), QStringLiteral("Results"), QStringLiteral("Clear Deposition Results")}));
  EXPECT_EQ(Results().Count(), 0);
  EXPECT_NEAR(node->CoOrd.z, ground, 1e-9) << "the results cleared";
  ExpectBasinOnTheGround(node, "the results cleared");
}

// Ctrl+S after the run: Save asks where the project goes; the project's own
// name typed and "File Exists" answered Yes. The node stays shown on the
// deposit; the project opened again (without the results, which its run
// made without the node) has it on the ground among the basin's nodes, and
// shows the ground by elevation, with no depth in its legend.
TEST_F(MainWindowNodeOverResults, TheProjectSavedOverTheResultsKeepsItOnTheGround) {
  SaveAndRun();
  TNode3D* node = AddInView(101.37, 96.83);
  ASSERT_NE(node, nullptr);
  const TCoOrd added = node->CoOrd;
  const double ground = GroundAt(Ground, added.x, added.y);
  ASSERT_FALSE(std::isnan(ground));

  Scripted().AnswerSave(Project());
  Scripted().Answer(mrYes);
  User::Keys(*Form, Qt::Key_S, Qt::ControlModifier);
  ASSERT_TRUE(Scripted().AllAnswered());
  EXPECT_EQ(Form->windowTitle(), QStringLiteral("Vesk TD - basin.vsk"));
  EXPECT_EQ(node->CoOrd, added) << "still shown on the deposit";

  Scripted().Reset();
  Scripted().AnswerOpen({Project()});
  Scripted().Answer(mrOk);
  ASSERT_TRUE(User::Menu(*Form, {QStringLiteral("File"), QStringLiteral("Open")}));
  ASSERT_EQ(Scripted().Asked().size(), 1u);
  EXPECT_EQ(Scripted().Asked()[0].Text,
            QStringLiteral("The result file \"basin.res\" beside the project was computed from a different version of "
                           "the project. The project is opened without its results."));
  EXPECT_EQ(Results().Count(), 0);
  ASSERT_EQ(Nodes().Count(), Before + 1);
  const TNode3D* reopened = NodeAt(added.x, added.y);
  ASSERT_NE(reopened, nullptr);
  EXPECT_NEAR(reopened->CoOrd.z, ground, 1e-9);
  ExpectBasinOnTheGround(reopened, "reopened");

  Form->GLView->repaint();
  QApplication::processEvents();
  EXPECT_EQ(Nodes().ValueIndex(), -1) << "shaded by elevation";
  EXPECT_NE(Form->RDDTM->ElevationBar->GLInterval(), nullptr);
  EXPECT_EQ(Form->RDDTM->DepthBar->GLInterval(), nullptr) << "no depth is drawn";
}
