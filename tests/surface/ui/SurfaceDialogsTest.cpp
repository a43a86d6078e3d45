// "Lower/Upper Bounds" and "Node Spacing": what they show, what OK stores
// or refuses with which message, and the audit's dialog reached through the
// surface's node audit.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <cmath>

#include "core/ui/NumberBox.h"
#include "surface/Surface.h"
#include "surface/SurfaceDialogs.h"
#include "surface/ui/DlgLowerUpperBound.h"
#include "surface/ui/DlgNodeSpacing.h"
#include "tests/core/LocaleScope.h"
#include "tests/core/ui/WidgetTesting.h"
#include "tests/support/ScriptedPlatform.h"

namespace SurfaceDialogsTests {

// Drives the bound and spacing dialogs with simulated keys and clicks, then compares their
// widgets, results and stored values with what is expected. Message boxes take their answers from
// a queue filled beforehand on the shared Scripted() platform, which also records what was asked,
// so an answer has to be queued before the click that raises the message. The last test goes the
// other way round: the surface opens the dialog itself, and a timer callback fills it in while the
// audit waits.
class SurfaceDialogs : public ::testing::Test {
 protected:
  void SetUp() override { Scripted().Reset(); }
  // An answer still queued here means that an expected message never came, which fails the test.
  // The reset then keeps leftovers away from the next test, since the script is shared.
  void TearDown() override {
    EXPECT_TRUE(Scripted().AllAnswered());
    Scripted().Reset();
  }
  // Fixes the separators, so that typed texts such as "0.1" and "2.5" read the same whatever the
  // machine's regional settings.
  TLocaleScope Locale{QLatin1Char('.'), QLatin1Char(',')};
};

// Clears first because key clicks add to the text already there. Real key events are sent so that
// the box handles them as it would a user's typing.
void Type(TNumberBox* Box, const QString& Text) {
  Box->clear();
  QTest::keyClicks(Box, Text);
}

}  // namespace SurfaceDialogsTests

using namespace SurfaceDialogsTests;

TEST_F(SurfaceDialogs, LowerUpperBoundsShowAndStoreTheRange) {
  TDlgLowerUpperBound dialog(nullptr);
  EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Lower/Upper Bounds"));
  EXPECT_EQ(dialog.grpLowerBound->title(), QStringLiteral("Lower Bound"));
  EXPECT_EQ(dialog.grpUpperBound->title(), QStringLiteral("Upper Bound"));
  EXPECT_EQ(dialog.rbLBGreater->text(), QStringLiteral(">"));
  EXPECT_EQ(dialog.rbLBGreaterEqual->text(), QStringLiteral(">="));
  EXPECT_EQ(dialog.rbUBLess->text(), QStringLiteral("<"));
  EXPECT_EQ(dialog.rbUBLessEqual->text(), QStringLiteral("<="));
  // The defaults: lower closed, upper open, both 0.
  EXPECT_TRUE(dialog.rbLBGreaterEqual->isChecked());
  EXPECT_TRUE(dialog.rbUBLess->isChecked());
  EXPECT_EQ(dialog.edtLowerBound->text(), QStringLiteral("0"));
  EXPECT_EQ(dialog.btnOk->text(), QStringLiteral("&Ok"));
  EXPECT_TRUE(dialog.btnOk->isDefault());
  SaveDialogScreenshot(dialog, QStringLiteral("lower-upper-bounds"));

  // Both choices are moved off their defaults, so the stored types can only match if OK copied
  // them from the buttons.
  dialog.rbLBGreater->setChecked(true);
  dialog.rbUBLessEqual->setChecked(true);
  Type(dialog.edtLowerBound, QStringLiteral("0.1"));
  Type(dialog.edtUpperBound, QStringLiteral("0.5"));
  dialog.btnOk->click();
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  EXPECT_EQ(dialog.BoundData->LowerBoundType, btGreaterThan);
  EXPECT_EQ(dialog.BoundData->UpperBoundType, btLessThanEqual);
  EXPECT_EQ(dialog.BoundData->LowerBound, 0.1);
  EXPECT_EQ(dialog.BoundData->UpperBound, 0.5);
  // Shown again from the data.
  dialog.rbLBGreaterEqual->setChecked(true);
  // The button was switched without OK, so BoundData still says btGreaterThan and reloading has to
  // undo the switch.
  dialog.GetData();
  EXPECT_TRUE(dialog.rbLBGreater->isChecked());
  EXPECT_EQ(dialog.edtUpperBound->text(), QStringLiteral("0.5"));
}

TEST_F(SurfaceDialogs, LowerUpperBoundsRefuseWhatMakesNoRange) {
  // Answers are used up in order, one for each entry in Messages. StoredUpper is checked after a
  // refusal too.
  struct TCase {
    const char* Name;
    const char* Lower;
    const char* Upper;
    std::vector<TModalResult> Answers;
    std::vector<QString> Messages;
    bool Accepted;
    double StoredUpper;
    const char* UpperShown;
  };
  // A refusal can still leave a value stored. With "-3" and "2", Yes turns the lower bound into 3,
  // the check 3 <= 2 then fails, and the upper bound is 2 in the data although the dialog was not
  // accepted. A kept "-5" or an unreadable "x" leaves the upper bound at its default 0.
  const TCase cases[] = {
      {"a negative upper bound made positive", "1", "-5", {mrYes},
       {QStringLiteral("The upper bound must be a positive value. \nConvert to positive?")}, true, 5, "5"},
      {"a negative upper bound kept", "1", "-5", {mrNo},
       {QStringLiteral("The upper bound must be a positive value. \nConvert to positive?")}, false, 0, "-5"},
      {"a negative lower bound made positive, above the upper", "-3", "2", {mrYes, mrOk},
       {QStringLiteral("The lower bound must be a positive value. \nConvert to positive?"),
        QStringLiteral("The lower bound must be less than or equal to the upper bound. ")},
       false, 2, "2"},
      {"the lower bound above the upper", "2", "1", {mrOk},
       {QStringLiteral("The lower bound must be less than or equal to the upper bound. ")}, false, 1, "1"},
      {"no number", "1", "x", {mrOk}, {QStringLiteral("An invalid upper bound value was entered.")}, false, 0, "x"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    // Clears the record of earlier cases, as the count of messages below is for this case alone.
    Scripted().Reset();
    for (TModalResult answer : c.Answers) Scripted().Answer(answer);
    TDlgLowerUpperBound dialog(nullptr);
    Type(dialog.edtLowerBound, QLatin1String(c.Lower));
    Type(dialog.edtUpperBound, QLatin1String(c.Upper));
    dialog.btnOk->click();
    EXPECT_EQ(dialog.result() == QDialog::Accepted, c.Accepted);
    const std::vector<TAskedDialog> asked = Scripted().Asked();
    // Has to stop the test on a mismatch, because the loop below indexes Messages by the number of
    // messages asked.
    ASSERT_EQ(asked.size(), c.Messages.size());
    for (std::size_t i = 0; i < asked.size(); ++i) EXPECT_EQ(asked[i].Text, c.Messages[i]);
    EXPECT_EQ(dialog.BoundData->UpperBound, c.StoredUpper);
    EXPECT_EQ(dialog.edtUpperBound->text(), QLatin1String(c.UpperShown));
  }
  TDlgLowerUpperBoundClipBrd slope(nullptr);
  EXPECT_EQ(slope.chkCopyToClipboard->text(), QStringLiteral("Copy Result to Clipboard"));
  SaveDialogScreenshot(slope, QStringLiteral("lower-upper-bounds-clipboard"));
}

TEST_F(SurfaceDialogs, NodeSpacing) {
  TDlgNodeSpacing dialog(QStringLiteral("Node Spacing"), nullptr);
  dialog.setWindowTitle(QStringLiteral("Refine elements"));
  EXPECT_EQ(dialog.NodeSpacingLabel->text(), QStringLiteral("Node Spacing"));
  EXPECT_EQ(dialog.btnOk->text(), QStringLiteral("OK"));
  EXPECT_FALSE(dialog.btnHelp->isEnabled());
  Type(dialog.edtSpacing, QStringLiteral("2.5"));
  EXPECT_EQ(dialog.Spacing(), 2.5);
  EXPECT_EQ(dialog.SqrSpacing(), 6.25);
  SaveDialogScreenshot(dialog, QStringLiteral("node-spacing"));
  // OK with no number keeps the dialog open.
  Scripted().Answer(mrOk);
  Type(dialog.edtSpacing, QStringLiteral("abc"));
  dialog.btnOk->click();
  EXPECT_NE(dialog.result(), QDialog::Accepted);
  // NaN stands for text that is no number; it compares unequal even to itself, hence isnan.
  EXPECT_TRUE(std::isnan(dialog.Spacing()));
  // The same dialog recovers after the refusal, and no answer is queued because no message is
  // expected.
  Type(dialog.edtSpacing, QStringLiteral("3"));
  dialog.btnOk->click();
  EXPECT_EQ(dialog.result(), QDialog::Accepted);

  TDlgNodeSpacingAudit audit(QStringLiteral("Node Spacing"), nullptr);
  EXPECT_EQ(audit.windowTitle(), QStringLiteral("Node Spacing (Node Audit)"));
  EXPECT_EQ(audit.chkExcludeIDNodes->text(), QStringLiteral("Exclude Identified Nodes"));
  SaveDialogScreenshot(audit, QStringLiteral("node-spacing-audit"));
}

TEST_F(SurfaceDialogs, TheNodeAuditAsksThroughItsDialog) {
  InstallSurfaceDialogs();
  // A 1 m grid with a node 0.28 m from one of its nodes, identified.
  auto surface = std::make_shared<TSurface>();
  // Nodes are added row by row, so node (i, j) has index 5 * j + i and the grid takes 0 to 24. The
  // extra node below therefore gets index 25.
  for (int j = 0; j <= 4; ++j)
    for (int i = 0; i <= 4; ++i) surface->Nodes()->AddData({double(i), double(j), 0});
  surface->Nodes()->AddData({1.25, 1.125, 0});
  surface->Nodes()->GetNode(25)->Marked = true;
  surface->Triangulate(nullptr);
  // The order matters because both rounds use one surface: excluding identified nodes keeps all
  // 26, then including them removes the extra one and leaves 25.
  for (const bool exclude : {true, false}) {
    QString title;
    // Has to be scheduled before AuditNodes, which blocks in the modal dialog; the callback runs
    // from that dialog's event loop. Capturing title by reference works because the callback runs
    // before the audit returns.
    QTimer::singleShot(0, [&title, exclude] {
      auto* dialog = dynamic_cast<TDlgNodeSpacingAudit*>(QApplication::activeModalWidget());
      ASSERT_NE(dialog, nullptr);
      title = dialog->windowTitle();
      dialog->edtSpacing->clear();
      // 0.5 lies between the extra node's distance of about 0.28 and the grid's spacing of 1, so
      // no two grid nodes are too close to each other.
      QTest::keyClicks(dialog->edtSpacing, QStringLiteral("0.5"));
      dialog->chkExcludeIDNodes->setChecked(exclude);
      dialog->btnOk->click();
    });
    surface->AuditNodes(nullptr, nullptr, nullptr);
    EXPECT_EQ(title, QStringLiteral("Audit Nodes"));
    EXPECT_EQ(surface->Nodes()->Count(), exclude ? 26 : 25);
    EXPECT_GT(surface->Elements()->Count(), 0);
  }
  // Takes the installed dialog out again, so that it does not outlast this test.
  SetNodeSpacingAuditDialog(nullptr);
}
