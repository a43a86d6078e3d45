// "Data Formats" of the raise result columns: which format each box edits,
// OK without changes, and a changed format reaching the result grid.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QGroupBox>
#include <QPushButton>
#include <QSpinBox>

#include "core/Stream.h"
#include "deposition/run/ListRaiseFill.h"
#include "deposition/run/ui/FormatTDResult.h"
#include "tests/deposition/run/RaiseFillTestSupport.h"
#include "tests/deposition/run/ui/RunDialogTesting.h"

using namespace RunDialogTesting;

namespace ResultFormatsDialogTest {

// Checks that the data formats dialog moves decimal counts and the date pattern between its
// controls and a TDepositionResultFormats. One test builds the dialog directly and sends distinct
// numbers both ways through each listed box; the other two open it through Edit(), with the clicks
// registered in WhenShown first. The last test uses the formats owned by a raise list, so a change
// made in the dialog can be read in the list's cell text. As the installed editor is shared state,
// SetUp saves the previous one and TearDown restores it.
class ResultFormatsDialog : public RunDialogTest {
 protected:
  void SetUp() override {
    RunDialogTest::SetUp();
    // The call returns the editor in place until now, which TearDown needs; nullptr leaves none
    // until the dialog is installed.
    FSaved = SetDepositionResultFormatsEditor(nullptr);
    InstallResultDataFormatsDialog();
  }
  void TearDown() override {
    SetDepositionResultFormatsEditor(FSaved);
    RunDialogTest::TearDown();
  }
  TDepositionResultFormatsEditor FSaved;
};

// Writes the formats to bytes through their own StreamData, so two states can be compared in
// everything that is stored without naming each format.
QByteArray Stored(TDepositionResultFormats& Formats) {
  return RaiseFillTesting::Bytes([&](TStream& S) { Formats.StreamData(rwWrite, TFileVersion::Create(), S); });
}

}  // namespace ResultFormatsDialogTest

using namespace ResultFormatsDialogTest;

TEST_F(ResultFormatsDialog, EachBoxEditsItsFormat) {
  // Declared before the formats that receive its address, so it is destroyed after them.
  TDepositionOutputOptions columns(QStringLiteral("Detail"));
  TDepositionResultFormats formats;
  formats.SetOutputOptions(&columns);
  TResultDataFormatDlg dialog(nullptr, &formats);
  TResultDataFormatsFme& frame = *dialog.ResultDataFormatsFme;
  EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Data Formats"));
  using F = TDepositionResultFormats;
  struct TCase {
    QSpinBox* Box;
    const char* Group;
    // Returns a reference, so one accessor serves both to set the count before the dialog is
    // filled and to read it after OK. The lambdas capture nothing, which lets them convert to this
    // plain function pointer.
    TDoubleFormat& (*Format)(F&);
  };
  const TCase cases[] = {
      {frame.seTimeToFill, "Time", [](F& f) -> TDoubleFormat& { return f.FillTime(); }},
      {frame.seRateOfRise, "Elevation", [](F& f) -> TDoubleFormat& { return f.RateOfRise(); }},
      {frame.seMaxDepositionElevation, "Elevation", [](F& f) -> TDoubleFormat& { return f.MaxDepositionElevation(); }},
      {frame.seMinBeachHead, "Elevation", [](F& f) -> TDoubleFormat& { return f.MinBeachhead(); }},
      {frame.seMaxBeachHead, "Elevation", [](F& f) -> TDoubleFormat& { return f.MaxBeachhead(); }},
      {frame.seMinElevation, "Elevation", [](F& f) -> TDoubleFormat& { return f.MinElevation(); }},
      {frame.seMaxElevation, "Elevation", [](F& f) -> TDoubleFormat& { return f.MaxElevation(); }},
      {frame.seDepositionArea, "Deposition Area", [](F& f) -> TDoubleFormat& { return f.PlanArea(); }},
      {frame.seSubAerialVolume, "Deposition Volume", [](F& f) -> TDoubleFormat& { return f.SubAerialVolume(); }},
      {frame.seSubAqueousVolume, "Deposition Volume", [](F& f) -> TDoubleFormat& { return f.SubAqueousVolume(); }},
      {frame.seTotalVolume, "Deposition Volume", [](F& f) -> TDoubleFormat& { return f.LiftVolume(); }},
      {frame.seCumulativeVolume, "Deposition Volume", [](F& f) -> TDoubleFormat& { return f.CumulativeVolume(); }},
      {frame.seSubAerialTonnage, "Deposition Tonnage", [](F& f) -> TDoubleFormat& { return f.SubAerialTonnage(); }},
      {frame.seSubAqueousTonnage, "Deposition Tonnage", [](F& f) -> TDoubleFormat& { return f.SubAqueousTonnage(); }},
      {frame.seTotalTonnage, "Deposition Tonnage", [](F& f) -> TDoubleFormat& { return f.LiftTonnage(); }},
      {frame.seCumulativeTonnage, "Deposition Tonnage", [](F& f) -> TDoubleFormat& { return f.CumulativeTonnage(); }},
  };
  // Distinct counts in, shown in the right boxes; other counts typed, stored
  // into the right formats.
  int n = 0;
  // The 16 rows get the counts 1 to 16. As no two are equal, a box tied to the wrong format shows
  // a wrong number.
  for (const TCase& c : cases) c.Format(formats).SetDecimals(++n);
  // The dialog was built before these counts were set, so the boxes are filled again from the
  // formats.
  frame.SetFormats(&formats);
  n = 0;
  for (const TCase& c : cases) {
    SCOPED_TRACE(n);
    EXPECT_EQ(c.Box->value(), ++n);
    EXPECT_EQ(c.Box->maximum(), 100);
    // Any depth of nesting inside the group is accepted, not only a direct child.
    EXPECT_TRUE(frame.Group(QString::fromLatin1(c.Group))->isAncestorOf(c.Box));
    // Typed values run from 41 to 56: within the maximum of 100 and clear of the 1 to 16 loaded
    // before, so a count that was not stored cannot pass for a new one.
    c.Box->setValue(40 + n);
  }
  EXPECT_EQ(frame.cbbDate->currentText(), QStringLiteral("yyyy/mm/dd"));
  EXPECT_TRUE(frame.cbbDate->isEditable());
  frame.cbbDate->setEditText(QStringLiteral("dd.mm.yy hh:nn"));
  SaveDialogScreenshot(dialog, QStringLiteral("result-data-formats"));
  dialog.btnOk->click();
  n = 0;
  // The rows are walked in the same order as before, so row 1 must hold 41 and row 16 must hold
  // 56.
  for (const TCase& c : cases) EXPECT_EQ(c.Format(formats).Decimals(), 40 + ++n);
  EXPECT_EQ(formats.Date().FormatString, QStringLiteral("dd.mm.yy hh:nn"));
  // No control: untouched.
  EXPECT_EQ(formats.PondVolume().Decimals(), TDepositionResultFormats().PondVolume().Decimals());
}

TEST_F(ResultFormatsDialog, OkWithoutChangesKeepsEveryFormat) {
  TDepositionOutputOptions columns(QStringLiteral("Detail"));
  TDepositionResultFormats formats;
  formats.SetOutputOptions(&columns);
  // A pattern that is not offered, a count beyond the boxes' range.
  formats.Date().FormatString = QStringLiteral("d mmmm yyyy");
  // A spin box with a maximum of 100 cannot hold 150. If OK wrote back each box's value
  // regardless, this count would come back changed and the bytes would differ.
  formats.LiftVolume().SetDecimals(150);
  formats.PondElevation().SetDecimals(7);
  // Taken after the unusual values are set, so it is exactly the state the dialog opens with.
  const QByteArray before = Stored(formats);
  WhenShown<TResultDataFormatDlg>([](TResultDataFormatDlg& D) { D.btnOk->click(); });
  formats.Edit();
  EXPECT_EQ(Stored(formats), before);
}

TEST_F(ResultFormatsDialog, TotalVolumeDecimalsChangeTheRaiseVolumeColumn) {
  RaiseFillTesting::TRaiseModel model;
  TListRaiseFill list(&model.Embankments, &model.Materials);
  auto* raise = static_cast<TRaiseFill*>(list.Add());
  // Set directly, without running the fill. The digits give a different text for each count used:
  // 1,234.6 with one decimal and 1,234.568 with three.
  raise->TotalFill.SubAerialVolume = 1234.5678;
  // The date takes column 0, which puts the raise volume in column 1, the one read below.
  list.OutputOptions->Options = {ooDate, ooTotalVolume};
  // These are the list's own formats, not a separate set, so what the dialog stores reaches
  // DataToString without being handed back.
  auto* formats = dynamic_cast<TDepositionResultFormats*>(list.GetDataFormats());
  ASSERT_NE(formats, nullptr);
  // A known starting count, so the three decimals seen later can only come from the dialog.
  formats->LiftVolume().SetDecimals(1);
  EXPECT_EQ(list.DataToString(1, 1), QStringLiteral("1,234.6"));
  WhenShown<TResultDataFormatDlg>([](TResultDataFormatDlg& D) {
    D.ResultDataFormatsFme->seTotalVolume->setValue(3);
    D.btnOk->click();
  });
  formats->Edit();
  EXPECT_EQ(list.DataToString(1, 1), QStringLiteral("1,234.568"));

  // Cancel keeps what the formats hold.
  WhenShown<TResultDataFormatDlg>([](TResultDataFormatDlg& D) {
    // With no decimals the cell would read 1,235, so the unchanged text shows that Cancel dropped
    // the value.
    D.ResultDataFormatsFme->seTotalVolume->setValue(0);
    D.btnCancel->click();
  });
  formats->Edit();
  EXPECT_EQ(list.DataToString(1, 1), QStringLiteral("1,234.568"));
}
