// "Ouput Options": the boxes and their groups, Set All and Clear All, the
// order OK stores, the warning of an empty choice, and Cancel.
#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QGroupBox>
#include <QPushButton>

#include "deposition/run/ui/FrmOutputOptionsVeskTD.h"
#include "tests/deposition/run/OutputOptionTesting.h"
#include "tests/deposition/run/ui/RunDialogTesting.h"

using namespace RunDialogTesting;

namespace OutputOptionsDialogTest {

// Runs the output options dialog against a TDepositionOutputOptions and checks what the user sees
// and what ends up in the Options list. The first test builds the dialog directly over default
// options and compares boxes, captions, groups and tooltips. The second goes through Edit(), which
// opens the dialog that SetUp installed as the editor; the clicks are handed to WhenShown
// beforehand and run while Edit() is waiting. The editor is shared state outside the fixture, so
// the previous one is kept in FSaved and put back after each test.
class OutputOptionsDialog : public RunDialogTest {
 protected:
  void SetUp() override {
    RunDialogTest::SetUp();
    // Setting an editor hands back the one before it. Passing nullptr fetches that value and
    // leaves the place empty for the install that follows.
    FSaved = SetDepositionOutputOptionsEditor(nullptr);
    InstallOutputOptionsDialog();
  }
  void TearDown() override {
    // Without this the dialog would stay installed for later tests in the same process.
    SetDepositionOutputOptionsEditor(FSaved);
    RunDialogTest::TearDown();
  }
  TDepositionOutputOptionsEditor FSaved;
};

}  // namespace OutputOptionsDialogTest

using namespace OutputOptionsDialogTest;

TEST_F(OutputOptionsDialog, BoxesStandInTheirGroupsCheckedByTheChoice) {
  TDepositionOutputOptions options(QStringLiteral("Detail"));  // the defaults
  TFrmOutputOptionsVeskTD dialog(&options);
  EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Ouput Options"));
  EXPECT_EQ(dialog.OKButton->text(), QStringLiteral("OK"));
  EXPECT_EQ(dialog.CancelButton->text(), QStringLiteral("Cancel"));
  TFmeOutputOptionsVeskTD& frame = *dialog.FmeOutputOptions;
  struct TCase {
    TOutputOption Option;
    const char* Caption;
    const char* Group;
    bool Shown, Checked;
  };
  // A selection of the options, not the whole list. By this table the defaults tick Date, Rate of
  // Rise, Cumulative Volume and Cumulative Tonnage. The two hidden elevations still have a box in
  // the Elevation group. Captions are compared exactly, so the two spaces in "Time to  Fill"
  // count.
  const TCase cases[] = {
      {ooDate, "Date", "Time", true, true},
      {ooFillTime, "Time to  Fill", "Time", true, false},
      {ooMinElevation, "Min Elevation", "Elevation", false, false},
      {ooMaxElevation, "Max Elevation", "Elevation", false, false},
      {ooMaxDepElevation, "Max Deposition Elevation", "Elevation", true, false},
      {ooRateOfRise, "Rate of Rise", "Elevation", true, true},
      {ooLiftArea, "Deposition Area", "Area", true, false},
      {ooTotalVolume, "Raise Volume", "Volume", true, false},
      {ooCumulativeVolume, "Cumulative Volume", "Volume", true, true},
      {ooCumulativeTons, "Cumulative Tonnage", "Tonnage", true, true},
      {ooPercentUnderflow, "Percent Underflow", "Tonnage", true, false},
      {ooSubAqueousBeachHead, "Sub-Aqueous Beachhead", "Beachhead", true, false},
      {ooCycloneBeachLength, "Cyclone Beach Length", "Beach Length", true, false},
      {ooPondElevation, "Elevation", "Pond", true, false},
      {ooPondPlanArea, "Plan Area", "Pond", true, false},
  };
  // Qt reports a widget as visible only when its window is shown too, so without this line every
  // row with Shown true would fail.
  dialog.show();
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Caption);
    QCheckBox* box = frame.Box(c.Option);
    EXPECT_EQ(box->text(), QString::fromLatin1(c.Caption));
    EXPECT_EQ(box->parentWidget(), frame.Group(QString::fromLatin1(c.Group)));
    EXPECT_EQ(box->isVisible(), c.Shown);
    EXPECT_EQ(box->isChecked(), c.Checked);
  }
  EXPECT_EQ(frame.Box(ooMinElevation)->toolTip(), QStringLiteral("Minimum Deposition Point Elevation"));
  EXPECT_EQ(frame.Box(ooMaxElevation)->toolTip(), QStringLiteral("Maximum Deposition Point Elevation"));
  SaveDialogScreenshot(dialog, QStringLiteral("output-options"));
}

TEST_F(OutputOptionsDialog, OkStoresTheBoxesCancelNothing) {
  struct TCase {
    const char* Name;
    std::function<void(TFmeOutputOptionsVeskTD&)> Click;
    // Compared as a vector, so the order of the options matters as well as their presence.
    std::vector<TOutputOption> Expected;
    bool Warned;
  };
  // Set All is expected in the dialog's own order, taken from the function that defines it rather
  // than repeated here.
  std::vector<TOutputOption> all(OutputOptionsDialogOrder().begin(), OutputOptionsDialogOrder().end());
  const TCase cases[] = {
      // All 30, the hidden elevations included, in the dialog's order.
      {"Set All", [](TFmeOutputOptionsVeskTD& F) { F.mnuSetAll->trigger(); }, all, false},
      {"Clear All", [](TFmeOutputOptionsVeskTD& F) { F.mnuClearAll->trigger(); }, {ooDate, ooRateOfRise}, true},
      // Ticked last, stored before the beachhead elevations.
      {"Max Deposition Elevation",
       [](TFmeOutputOptionsVeskTD& F) {
         F.mnuClearAll->trigger();
         F.Box(ooMaxBeachHeadElevation)->click();
         F.Box(ooMaxDepElevation)->click();
       },
       {ooMaxDepElevation, ooMaxBeachHeadElevation},
       false},
  };
  // Each case runs twice from the same starting choice: once ended by OK, which must store
  // Expected, and once by Cancel, which must store nothing.
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    Scripted().Reset();
    TDepositionOutputOptions options(QStringLiteral("Detail"));
    const std::vector<TOutputOption> before = options.Options;
    // The warning comes up inside the OK click, so its answer has to be waiting before Edit() is
    // called.
    if (c.Warned) Scripted().Answer(mrOk);
    bool checkedAfterWarning = false;
    // Registered before Edit(), which returns only once the dialog has been closed by the click in
    // here.
    WhenShown<TFrmOutputOptionsVeskTD>([&](TFrmOutputOptionsVeskTD& D) {
      c.Click(*D.FmeOutputOptions);
      D.OKButton->click();
      // Read inside the callback, while the dialog's boxes can still be reached. Only the Clear
      // All case looks at the result: after the warning both boxes must be ticked on screen, not
      // just stored.
      checkedAfterWarning =
          D.FmeOutputOptions->Box(ooDate)->isChecked() && D.FmeOutputOptions->Box(ooRateOfRise)->isChecked();
    });
    EXPECT_TRUE(options.Edit());
    EXPECT_EQ(options.Options, c.Expected);
    const std::vector<TAskedDialog> asked = Scripted().Asked();
    // An assertion that stops the test, because asked[0] below must not be read from an empty
    // list.
    ASSERT_EQ(asked.size(), c.Warned ? 1u : 0u);
    if (c.Warned) {
      EXPECT_EQ(asked[0].Text,
                "At least one output item must be selected; Date and Rate of Rise are being enabled.");
      EXPECT_EQ(asked[0].Type, mtWarning);
      EXPECT_TRUE(checkedAfterWarning);
    }

    // The same clicks and Cancel: the choice stays.
    options.Options = before;
    WhenShown<TFrmOutputOptionsVeskTD>([&](TFrmOutputOptionsVeskTD& D) {
      c.Click(*D.FmeOutputOptions);
      D.CancelButton->click();
    });
    EXPECT_FALSE(options.Edit());
    // The defaults differ from each Expected list above, so a Cancel that stored the clicks would
    // show up here.
    EXPECT_EQ(options.Options, before);
  }
}
