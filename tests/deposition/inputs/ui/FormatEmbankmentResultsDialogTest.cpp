// "Data Format" of the embankment fill stages: what it shows, the date boxes
// that take no typing, and a stage list's grid text after the user changed
// its formats (Cancel changes nothing, OK applies).
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QTimer>
#include <functional>

#include "core/SysUtils.h"
#include "deposition/inputs/EmbankmentDataFormats.h"
#include "deposition/inputs/FillEmbankment.h"
#include "deposition/inputs/ui/DlgFormatEmbankmentResults.h"
#include "tests/core/LocaleScope.h"
#include "tests/core/ui/WidgetTesting.h"

namespace FormatEmbankmentResultsDialogTest {

// Queues the drive for the next "Data Format" dialog. The zero timer waits for an event loop,
// which starts when EditDataFormats opens the dialog modally, so the call must come before
// EditDataFormats. The drive is copied into the lambda, as it runs after this function has
// returned, and it must close the dialog itself by clicking a button.
void WhenShown(std::function<void(TDlgFormatEmbankmentResults&)> Drive) {
  QTimer::singleShot(0, [Drive] {
    auto* dialog = dynamic_cast<TDlgFormatEmbankmentResults*>(QApplication::activeModalWidget());
    ASSERT_NE(dialog, nullptr);
    Drive(*dialog);
  });
}

// Sets some formats away from their defaults before the dialog is built, so that the boxes prove
// they were filled from the formats object. The end date is left alone and shows the default
// pattern. The second half checks that the boxes hold the user's choice apart from the formats
// until OK.
TEST(EmbankmentResultsFormatDialog, ShowsTheFormats) {
  TEmbankmentDataFormats formats;
  formats.StartDate().FormatString = QStringLiteral("dd/mm/yyyy");
  formats.MaxElevation().SetDecimals(3);
  formats.Volume().SetDecimals(0);
  TDlgFormatEmbankmentResults dialog(nullptr, &formats);
  EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Data Format"));
  const TFmeFormatEmbankmentResults& frame = *dialog.FmeFormatEmbankmentResults;
  struct TCaption {
    const QWidget* Widget;
    const char* Text;
  };
  // The captions are kept as plain QWidget pointers. The static_cast holds because this list has
  // only group boxes and the next one only labels.
  for (const auto& [widget, text] : {TCaption{frame.grpDate, "Date"}, TCaption{frame.grpElevation, "Elevation"},
                                     TCaption{frame.grpFillResults, "Fill Results"}})
    EXPECT_EQ(static_cast<const QGroupBox*>(widget)->title(), QString::fromLatin1(text));
  for (const auto& [widget, text] :
       {TCaption{frame.lblStartDate, "Start Date"}, TCaption{frame.lblEndDate, "End Date"},
        TCaption{frame.lblMinElevation, "Min Elevation"}, TCaption{frame.lblMaxElevation, "Max Elevation"},
        TCaption{frame.lblArea, "Area"}, TCaption{frame.lblVolume, "Volume"}})
    EXPECT_EQ(static_cast<const QLabel*>(widget)->text(), QString::fromLatin1(text));
  EXPECT_EQ(frame.cbxStartDate->currentText(), QStringLiteral("dd/mm/yyyy"));
  EXPECT_EQ(frame.cbxEndDate->currentText(), QStringLiteral("yyyy/mm/dd"));
  EXPECT_EQ(frame.cbxEndDate->count(), 7);
  EXPECT_EQ(frame.edtMaxElevation->value(), 3);
  EXPECT_EQ(frame.edtVolume->value(), 0);
  for (const QSpinBox* box : {frame.edtMinElevation, frame.edtMaxElevation, frame.edtArea, frame.edtVolume}) {
    EXPECT_EQ(box->minimum(), 0);
    EXPECT_EQ(box->maximum(), 100);
  }
  SaveDialogScreenshot(dialog, QStringLiteral("embankment-results-data-format"));

  // Typing into a date box changes nothing; choosing a pattern does.
  ASSERT_TRUE(ShowActive(dialog));
  // A list box that cannot be edited normally jumps to the entry starting with the typed letters.
  // "yy" would take the start date from dd/mm/yyyy to a pattern beginning with the year, so an
  // unchanged text shows that the keys are swallowed. The dialog has to be active first for the
  // focus to take effect.
  for (QComboBox* box : {frame.cbxStartDate, frame.cbxEndDate}) {
    const QString before = box->currentText();
    box->setFocus();
    QTest::keyClicks(box, QStringLiteral("yy"));
    QTest::keyClick(box, Qt::Key_Backspace);
    EXPECT_EQ(box->currentText(), before);
  }
  frame.cbxEndDate->setCurrentIndex(2);
  EXPECT_EQ(frame.cbxEndDate->currentText(), QStringLiteral("dd mmm yyyy"));
  EXPECT_EQ(formats.EndDate().FormatString, QStringLiteral("yyyy/mm/dd"));  // not before OK

  // A frame that was given no formats has nowhere to write, and SetData says so by returning
  // false.
  TFmeFormatEmbankmentResults unbound;
  EXPECT_FALSE(unbound.SetData());
}

// Runs the whole path: the list calls the installed editor, the dialog changes the list's formats,
// and DataToString renders with them. Row 1 is the single stage; column 0 is its end date, column
// 1 the maximum elevation and column 3 the volume.
TEST(EmbankmentResultsFormatDialog, TheGridShowsTheChosenFormats) {
  // Fixes the decimal point and the thousands comma, so that the expected texts do not depend on
  // the machine's settings.
  const TLocaleScope locale(QLatin1Char('.'), QLatin1Char(','));
  // The setter returns the editor that was there before. It is kept and put back at the end,
  // because the editor outlives this test.
  const TEmbankmentFormatEditor saved = SetEmbankmentFormatEditor(nullptr);
  InstallFormatEmbankmentResultsDialog();
  TListFillEmbankment list(0);
  TEmbankmentFillData* stage = list.Add();
  stage->Fill->EndDate = EncodeDate(2024, 3, 5);
  stage->MaxElevation = 101.25;
  stage->Fill->Fill.Volume = 12345.678;
  list.Formats()->Volume().SetDecimals(1);
  list.Formats()->MaxElevation().SetDecimals(1);

  // Changes both boxes and then cancels, so the checks below would fail if a box wrote straight
  // through to the formats.
  WhenShown([](TDlgFormatEmbankmentResults& D) {
    D.FmeFormatEmbankmentResults->cbxEndDate->setCurrentIndex(2);
    D.FmeFormatEmbankmentResults->edtVolume->setValue(3);
    D.btnCancel->click();
  });
  list.EditDataFormats();
  EXPECT_EQ(list.DataToString(1, 0), QStringLiteral("2024/03/05"));
  // Still one decimal: 12345.678 is rounded to 12,345.7, not shown with the three decimals set in
  // the cancelled dialog.
  EXPECT_EQ(list.DataToString(1, 3), QStringLiteral("12,345.7"));

  WhenShown([](TDlgFormatEmbankmentResults& D) {
    D.FmeFormatEmbankmentResults->cbxEndDate->setCurrentIndex(2);
    D.FmeFormatEmbankmentResults->edtVolume->setValue(3);
    D.FmeFormatEmbankmentResults->edtMaxElevation->setValue(3);
    // The picture has to be taken before the click on OK closes the dialog.
    SaveDialogScreenshot(D, QStringLiteral("embankment-results-data-format-chosen"));
    QTest::mouseClick(D.btnOk, Qt::LeftButton);
  });
  list.EditDataFormats();
  EXPECT_EQ(list.DataToString(1, 0), QStringLiteral("05 Mar 2024"));
  // Three decimals pad 101.25 with a zero; the stored value is the same as before.
  EXPECT_EQ(list.DataToString(1, 1), QStringLiteral("101.250"));
  EXPECT_EQ(list.DataToString(1, 3), QStringLiteral("12,345.678"));
  SetEmbankmentFormatEditor(saved);
}

}  // namespace FormatEmbankmentResultsDialogTest
