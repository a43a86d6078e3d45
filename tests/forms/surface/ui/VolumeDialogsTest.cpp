// "Cut/Fill" (the values shown and what reaches the clipboard) and the
// "Errors" window (frees itself when closed).
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTreeWidget>

#include "forms/surface/ui/DlgVolume.h"
#include "surface/FillData.h"
#include "tests/core/ui/WidgetTesting.h"
#include "tests/forms/surface/ui/DialogTestSupport.h"

using namespace SurfaceFormDialogTests;

namespace {

// Checks the window that shows cut and fill results and the window that lists errors. Result()
// builds the figures, TDlgVolume turns them into label texts, and the tests read those labels, the
// scripted clipboard and the title of the last balloon. The error window is followed from creation
// to its deferred deletion. The fixture adds nothing to DialogTest.
class VolumeDialogs : public DialogTest {};

// Area comes before volume and cut before fill; all four are doubles, so swapped arguments still
// compile. Anything else in TFillData stays as constructed.
TFillData Result(double CutArea, double CutVolume, double FillArea, double FillVolume) {
  TFillData data;
  data.Cut.AreaPlan = CutArea;
  data.Cut.Volume = CutVolume;
  data.Fill.AreaPlan = FillArea;
  data.Fill.Volume = FillVolume;
  return data;
}

}  // namespace

// Values with separators and two decimals in the user's format; the cut
// volume as its size, whichever sign the producer gave it.
TEST_F(VolumeDialogs, ValuesInTheUsersNumberFormat) {
  struct TCase {
    const char* Name;
    QChar Decimal, Thousand;
    // The rows differ in sign but expect the same size: -1234.5 gives 1,234.50 and 1234.5 gives
    // 1.234,50.
    double CutVolume;
    const char* CutArea;
    const char* CutVolumeText;
    const char* FillVolumeText;
  };
  const TCase cases[] = {
      {"point, comma, negative cut", QLatin1Char('.'), QLatin1Char(','), -1234.5, "800.00", "1,234.50", "100,000.00"},
      {"comma, point, positive cut", QLatin1Char(','), QLatin1Char('.'), 1234.5, "800,00", "1.234,50", "100.000,00"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    // Made before the dialog, because the labels are read straight after construction, without
    // showing it. Being declared first, it also outlives the dialog.
    TLocaleScope locale(c.Decimal, c.Thousand);
    TDlgVolume dialog(nullptr, Result(800, c.CutVolume, 10000, 100000));
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Cut/Fill"));
    EXPECT_EQ(dialog.lblCutAreaValue->text(), QLatin1String(c.CutArea));
    EXPECT_EQ(dialog.lblCutVolumeValue->text(), QLatin1String(c.CutVolumeText));
    EXPECT_EQ(dialog.lblFillVolumeValue->text(), QLatin1String(c.FillVolumeText));
    EXPECT_EQ(dialog.lblFillVolumeValue->toolTip(), QStringLiteral("Click to copy to clipboard"));
    EXPECT_EQ(dialog.lblFillVolumeValue->cursor().shape(), Qt::PointingHandCursor);
  }
  TDlgVolume dialog(nullptr, Result(800, -1234.5, 10000, 100000));
  SaveDialogScreenshot(dialog, QStringLiteral("cut-fill"));
}

// A click on a value copies that text alone; "Copy" copies four lines with
// CR LF between them and none after the last.
TEST_F(VolumeDialogs, Clipboard) {
  TDlgVolume dialog(nullptr, Result(0, 0, 10000, 100000));
  ASSERT_TRUE(ShowActive(dialog));
  struct TCase {
    // Points at a label owned by the dialog, so the cases are valid only while the dialog lives.
    QLabel* Value;
    const char* Text;
    const char* Title;
  };
  for (const TCase& c : {TCase{dialog.lblCutAreaValue, "0.00", "Cut area copied to clipboard."},
                         TCase{dialog.lblCutVolumeValue, "0.00", "Cut volume copied to clipboard."},
                         TCase{dialog.lblFillAreaValue, "10,000.00", "Fill area copied to clipboard."},
                         TCase{dialog.lblFillVolumeValue, "100,000.00", "Fill volume copied to clipboard."}}) {
    SCOPED_TRACE(c.Title);
    // Both cut values read 0.00, so without emptying the clipboard the second case would pass on
    // the text left by the first.
    Scripted().SetClipboardText(QString());
    QTest::mouseClick(c.Value, Qt::LeftButton);
    EXPECT_EQ(Scripted().ClipboardText(), QLatin1String(c.Text));
    EXPECT_EQ(dialog.LastBalloonTitle(), QLatin1String(c.Title));
  }
  dialog.btnCopy->click();
  // A tab parts each name from its value, and the values keep their thousands separators, exactly
  // as the labels show them.
  EXPECT_EQ(Scripted().ClipboardText(), QStringLiteral("Cut Area\t0.00\r\nCut Volume\t0.00\r\nFill Area\t10,000.00\r\n"
                                                       "Fill Volume\t100,000.00"));
  EXPECT_EQ(dialog.LastBalloonTitle(), QStringLiteral("Data copied to clipboard"));
  EXPECT_EQ(dialog.btnCopy->toolTip(), QStringLiteral("Copy to Clipboard"));
  QTest::qWait(300);  // the balloon comes up and goes with the dialog
  dialog.btnOk->click();
  EXPECT_EQ(dialog.result(), QDialog::Accepted);

  bool shown = false;
  // Must be set up before ShowVolume. The handler presses OK on the dialog that call opens, and
  // shown is tested directly after the call returns.
  WhenShown<TDlgVolume>(
      [](TDlgVolume& d) {
        EXPECT_EQ(d.lblFillAreaValue->text(), QStringLiteral("10,000.00"));
        d.btnOk->click();
      },
      &shown);
  TDlgVolume::ShowVolume(Result(0, 0, 10000, 100000));
  EXPECT_TRUE(shown);
}

// Closing by OK or by the frame frees the window.
TEST_F(VolumeDialogs, ErrorWindowFreesItselfWhenClosed) {
  for (const bool byOk : {true, false}) {
    // Made on the heap with no parent and never deleted here, since the window has to free itself.
    // QPointer turns null when the object is destroyed, which is what the last check relies on.
    QPointer<TDlgError> errors = new TDlgError(nullptr);
    EXPECT_EQ(errors->windowTitle(), QStringLiteral("Errors"));
    EXPECT_TRUE(errors->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_FALSE(errors->pcErrors->tabBar()->isVisible());
    EXPECT_EQ(errors->pcErrors->tabText(0), QStringLiteral("Errors"));
    // The tree owns the root item and the root owns its child, so both go with the window.
    auto* root = new QTreeWidgetItem(errors->tvError, {QStringLiteral("Embankment")});
    new QTreeWidgetItem(root, {QStringLiteral("The crest line does not close.")});
    errors->show();
    errors->tvError->expandAll();
    EXPECT_FALSE(errors->isModal());
    // Taken before the close, as the window does not survive it; one of the two passes is enough.
    if (byOk) SaveDialogScreenshot(*errors, QStringLiteral("errors"));
    if (byOk)
      errors->btnOk->click();
    else
      errors->close();
    // Deferred deletions wait for an event loop, and none runs here after the close. Sending them
    // by hand, for all receivers, lets the pointer be tested at once.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(errors.isNull()) << (byOk ? "OK" : "frame");
  }
}
