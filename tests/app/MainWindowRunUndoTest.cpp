// Undo never reaches back across a deposition run: the run raises the
// terrain in place and stores the project as it stood, so a terrain node
// deleted before it and undone after would come back at its ground
// elevation inside the deposit, the terrain then other than the raises
// say. A run ends the undo history, and so does Deposition | Results |
// Clear Deposition Results, which puts the terrain back on its ground
// without undo: Edit | Undo is off afterwards and Ctrl+Z changes nothing.
#include <QTest>
#include <cmath>
#include <functional>
#include <limits>
#include <vector>

#include "core/ui/VirtualStringGrid.h"
#include "deposition/geometry/RunData.h"
#include "surface/NodeSurface.h"
#include "tests/app/MainWindowRunFixture.h"
#include "tests/support/UserDriver.h"

using namespace MainWindowRun;

namespace MainWindowRunUndoTest {

class MainWindowRunUndo : public MainWindowRunTest {
 protected:
  void SetUp() override {
    MainWindowRunTest::SetUp();
    SetMode(drmAutomatic);
  }
  TListNodeSurface& Nodes() const { return *Form->SurfaceModel()->Nodes(); }
  std::vector<double> Terrain() const {
    std::vector<double> z;
    for (int i = 0; i < Nodes().Count(); ++i) z.push_back(Nodes().GetNode(i)->CoOrd.z);
    return z;
  }
  // The terrain node nearest the basin's middle, where the deposit lies,
  // deleted on the Nodes page: its row clicked, then "Delete Row".
  void DeleteNodeInTheDeposit() {
    int nearest = -1;
    double best = std::numeric_limits<double>::infinity();
    for (int i = 0; i < Nodes().Count(); ++i) {
      const TCoOrd& c = Nodes().GetNode(i)->CoOrd;
      const double d = std::hypot(c.x - 100, c.y - 100);
      if (d < best) best = d, nearest = i;
    }
    ASSERT_GE(nearest, 0);
    const int count = Nodes().Count();
    ASSERT_TRUE(User::Menu(*Form, {QStringLiteral("Edit"), QStringLiteral("Nodes")}));
    // A row shown clicked, then Page Down or Page Up until the node's row
    // shows.
    TVirtualStringGrid& grid = *Form->DataGrid;
    const auto shown = [&grid](int Record) {
      const QModelIndex cell = grid.model()->index(Record - grid.StartRecordNo() + grid.DataStartRow(), grid.DataStartCol());
      return cell.isValid() && grid.viewport()->rect().contains(grid.visualRect(cell).center());
    };
    const int target = nearest + 1;
    int first = 1;
    while (first <= Nodes().Count() && !shown(first)) ++first;
    ASSERT_LE(first, Nodes().Count()) << "no row is shown";
    ASSERT_TRUE(User::ClickCell(grid, first, 0));
    for (int page = 0; page < 100 && !shown(target); ++page)
      User::Keys(*Form, first < target ? Qt::Key_PageDown : Qt::Key_PageUp);
    ASSERT_TRUE(User::ClickCell(grid, target, 0));
    ASSERT_TRUE(User::ToolButton(*Form, QStringLiteral("Delete Row")));
    ASSERT_EQ(Nodes().Count(), count - 1);
  }
};

// Rows, one after the other in one window: a node deleted, then what ends
// the history (the first row's run leaves the results the second clears).
TEST_F(MainWindowRunUndo, ARunAndClearingTheResultsEndTheUndoHistory) {
  struct TCase {
    const char* Name;
    std::function<void()> End;
    // What the Undo command says then: why there is nothing to undo.
    QString Undo;
  };
  const TCase cases[] = {
      {"a run",
       [&] {
         PressRunAndWait(*Form, [&] { ASSERT_TRUE(User::Menu(*Form, {QStringLiteral("Deposition"), QStringLiteral("Run")})); });
         ASSERT_EQ(Results().Count(), TDBasinProject::FullRunRaises);
       },
       QStringLiteral("Undo (history ended by the deposition run)")},
      {"Clear Deposition Results",
       [&] {
         ASSERT_GT(Results().Count(), 0);
         ASSERT_TRUE(User::Menu(*Form, {QStringLiteral("Deposition"), QStringLiteral("Results"),
                                        QStringLiteral("Clear Deposition Results")}));
         ASSERT_EQ(Results().Count(), 0);
       },
       QStringLiteral("Undo (history ended by Clear Deposition Results)")},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    DeleteNodeInTheDeposit();
    ASSERT_TRUE(User::MenuState(*Form, {QStringLiteral("Edit"), QStringLiteral("Undo")}).Enabled);
    c.End();
    const std::vector<double> terrain = Terrain();
    // Ctrl+Z, the shortcut of an Undo that was on before: nothing comes back.
    User::Keys(*Form, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(Terrain(), terrain);
    const User::TItemState undo = User::MenuState(*Form, {QStringLiteral("Edit"), c.Undo});
    EXPECT_TRUE(undo.Found) << undo.Why.toStdString();
    EXPECT_FALSE(undo.Enabled);
    EXPECT_FALSE(User::MenuState(*Form, {QStringLiteral("Edit"), QStringLiteral("Redo")}).Enabled);
  }
}

}  // namespace MainWindowRunUndoTest
