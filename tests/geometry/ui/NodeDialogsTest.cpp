// The node format dialogs and the "Coincident Coordinates" chooser: what
// they show, what OK and Cancel leave behind, and the chooser as the node
// list's coincident search meets it.
#include <gtest/gtest.h>

#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTimer>
#include <memory>
#include <vector>

#include "geometry/ListNode.h"
#include "geometry/NodeFormats.h"
#include "geometry/ui/DlgFormatNode.h"
#include "geometry/ui/FrmCoOrdCoincident.h"
#include "tests/core/ui/WidgetTesting.h"

namespace {

// Nodes at one plan position with the given elevations.
class TCoincidentGroup {
 public:
  // Nodes keep the order of the elevations, so {5, 3, 3} puts z = 5 at index 0 and the two equal
  // nodes at 1 and 2.
  explicit TCoincidentGroup(std::initializer_list<double> Elevations) {
    // The raw pointer is the heap address of the node, so it stays valid when FOwned grows and
    // moves its unique_ptrs.
    for (double z : Elevations) Nodes.push_back(FOwned.emplace_back(std::make_unique<TNode>(TCoOrd(1234.5, 987.654, z))).get());
  }
  // Borrowed pointers: they are valid only while the group lives, so a form built on them must not
  // outlive it.
  std::vector<TNode*> Nodes;

 private:
  std::vector<std::unique_ptr<TNode>> FOwned;
};

}  // namespace

TEST(DlgFormatNode, ShowsTheDecimalsAndStoresThemOnOk) {
  T3DNodeDataFormats formats;
  EXPECT_EQ(formats.Count(), 3);
  // Indexes run from 0 to Count() - 1; the first one past the end answers null.
  EXPECT_EQ(formats.GetFormatDouble(3), nullptr);
  formats.XCoOrd().SetDecimals(2);
  formats.YCoOrd().SetDecimals(3);
  formats.ZCoOrd().SetDecimals(1);
  {
    // The scope destroys the dialog before the formats are checked, so a write during its
    // destruction would be caught as well.
    TDlgFormatNode3D dialog(nullptr, &formats);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Data Formats"));
    EXPECT_EQ(dialog.FmeFormatNode3D->lblZCoOrd->text(), QStringLiteral("Z Coordinate"));
    EXPECT_EQ(dialog.FmeFormatNode3D->edtXCoOrd->value(), 2);
    EXPECT_EQ(dialog.FmeFormatNode3D->edtYCoOrd->value(), 3);
    EXPECT_EQ(dialog.FmeFormatNode3D->edtZCoOrd->value(), 1);
    SaveDialogScreenshot(dialog, QStringLiteral("DlgFormatNode3D"));
    dialog.FmeFormatNode3D->edtXCoOrd->setValue(5);
    dialog.FmeFormatNode3D->edtZCoOrd->setValue(4);
    // The edits to 5 and 4 are dropped here: the formats must still hold 2 and 1 afterwards.
    dialog.btnCancel->click();
  }
  EXPECT_EQ(formats.XCoOrd().Decimals(), 2);
  EXPECT_EQ(formats.ZCoOrd().Decimals(), 1);
  {
    TDlgFormatNode3D dialog(nullptr, &formats);
    dialog.FmeFormatNode3D->edtXCoOrd->setValue(5);
    dialog.FmeFormatNode3D->edtZCoOrd->setValue(4);
    dialog.btnOk->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
  }
  EXPECT_EQ(formats.XCoOrd().Decimals(), 5);
  // Y was not edited, so OK leaves it at the 3 it had when the dialog opened.
  EXPECT_EQ(formats.YCoOrd().Decimals(), 3);
  EXPECT_EQ(formats.ZCoOrd().Decimals(), 4);

  T2DNodeDataFormats plan;
  EXPECT_EQ(plan.Count(), 2);
  EXPECT_EQ(plan.GetFormatDouble(2), nullptr);
  TDlgFormatNode2D dialog(nullptr, &plan);
  EXPECT_EQ(dialog.FmeFormatNode2D->lblXCoOrd->text(), QStringLiteral("X Coordinate"));
  SaveDialogScreenshot(dialog, QStringLiteral("DlgFormatNode2D"));
  dialog.FmeFormatNode2D->edtYCoOrd->setValue(0);
  dialog.btnOk->click();
  EXPECT_EQ(plan.YCoOrd().Decimals(), 0);
}

TEST(FrmCoOrdCoincident, ShowsTheGroup) {
  TCoincidentGroup group{5, 3, 3};
  TFrmCoOrdCoincident form(nullptr, group.Nodes, snLowest);
  EXPECT_EQ(form.windowTitle(), QStringLiteral("Coincident Coordinates"));
  EXPECT_EQ(form.lblInfo->text(), QStringLiteral("Coincident nodes were found:"));
  EXPECT_EQ(form.lblXCoOrd->text(), QStringLiteral("1,234.50"));
  EXPECT_EQ(form.lblYCoOrd->text(), QStringLiteral("987.65"));
  ASSERT_EQ(form.lbElevation->count(), 3);
  // Rows follow the order of the nodes passed in, not their height: row 0 is z = 5 although the
  // checked rule is the lowest elevation.
  EXPECT_EQ(form.lbElevation->item(0)->text(), QStringLiteral("z: 5.00"));
  EXPECT_EQ(form.lbElevation->currentRow(), 0);
  EXPECT_EQ(form.grpSelectNode->title(), QStringLiteral("Node Selection"));
  EXPECT_TRUE(form.rbLowestElevation->isChecked());
  EXPECT_TRUE(form.btnOk->isDefault());
  SaveDialogScreenshot(form, QStringLiteral("FrmCoOrdCoincident"));
}

TEST(FrmCoOrdCoincident, AnswerOfEachRule) {
  struct TCase {
    TSelectNode Rule;
    int Index;
  };
  // z 5, 3, 3: lowest the first 3, highest the 5; the average keeps the
  // first node (its elevation is written by the caller, once).
  for (const TCase& c : {TCase{snLowest, 1}, TCase{snHigest, 0}, TCase{snAverage, 0}, TCase{snUser, 0}}) {
    // A fresh group for each rule keeps one case from affecting the elevations of the next.
    TCoincidentGroup group{5, 3, 3};
    TFrmCoOrdCoincident form(nullptr, group.Nodes, c.Rule);
    EXPECT_EQ(form.SelectNode(), c.Rule);
    EXPECT_EQ(form.NodeIndex(), c.Index) << c.Rule;
    EXPECT_EQ(form.NodeIndex(), c.Index) << c.Rule;
    // Reading the answer changes no elevation.
    EXPECT_EQ(group.Nodes[0]->CoOrd.z, 5);
    EXPECT_EQ(form.Node(), group.Nodes[static_cast<size_t>(c.Index)]);
  }
  TCoincidentGroup group{5, 3, 3};
  TFrmCoOrdCoincident form(nullptr, group.Nodes, snUser);
  // Under snUser the current row of the list is the answer, so row 2 gives index 2.
  form.lbElevation->setCurrentRow(2);
  EXPECT_EQ(form.NodeIndex(), 2);
  // The highest node is index 0, so the -1 and the null node below can come only from Cancel,
  // which overrides the chosen rule.
  form.rbHighestElevation->setChecked(true);
  form.btnCancel->click();
  EXPECT_EQ(form.NodeIndex(), -1);
  EXPECT_EQ(form.Node(), nullptr);
}

// The chooser as installed at start-up, shown by the coincident search:
// the user picks "Average Elevation" and OK, so this group and the next
// keep one node each at their mean.
TEST(FrmCoOrdCoincident, InstalledChooserDrivesTheSearch) {
  // The chooser is shared by the whole program. Setting one returns the one it replaces, which is
  // put back after the search so other tests are unaffected.
  const TCoincidentNodeChooser saved = SetCoincidentNodeChooser(nullptr);
  InstallCoincidentNodeChooser();
  TListNode list;
  list.Add(0, 0, 2);
  list.Add(0, 0, 4);
  list.Add(9, 9, 10);
  list.Add(9, 9, 20);
  int shown = 0;
  // Must be queued before the search, which blocks in the modal form: the form's own event loop
  // runs this and closes it. Without it the test would hang.
  QTimer::singleShot(0, [&] {
    auto* form = dynamic_cast<TFrmCoOrdCoincident*>(QApplication::activeModalWidget());
    ASSERT_NE(form, nullptr);
    ++shown;
    form->rbAverageElevation->setChecked(true);
    form->btnOk->click();
  });
  // The rule is passed in and out. It starts as snUser, so the first group asks; it comes back as
  // snAverage, which settles the second group without a question, hence one form shown.
  TSelectNode rule = snUser;
  const TArrayBoolean flags = list.GetCoincidentNodes(rule, nullptr);
  SetCoincidentNodeChooser(saved);
  EXPECT_EQ(shown, 1);
  EXPECT_EQ(rule, snAverage);
  // The flags mark the surplus nodes, so four nodes become two. The survivors already hold the
  // means: (2 + 4) / 2 = 3 and (10 + 20) / 2 = 15.
  list.DisposeChecked(flags);
  ASSERT_EQ(list.Count(), 2);
  EXPECT_EQ(list.Node(0)->CoOrd.z, 3);
  EXPECT_EQ(list.Node(1)->CoOrd.z, 15);
}
