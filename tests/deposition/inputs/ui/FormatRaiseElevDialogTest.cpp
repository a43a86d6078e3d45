// "Raise Data Formats": what it shows, and the raise grid's text after the
// user changed the decimals (OK) or thought better of it (Cancel).
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QTimer>
#include <functional>

#include "deposition/inputs/FormatRaiseElev.h"
#include "deposition/inputs/RaiseElev.h"
#include "deposition/inputs/ui/DlgFormatRaiseElev.h"
#include "tests/core/LocaleScope.h"
#include "tests/core/ui/WidgetTesting.h"

namespace FormatRaiseElevDialogTest {

// Queues the drive for the next "Raise Data Formats" dialog. It runs from the modal loop that
// EditDataFormats starts, so it has to be queued before that call, and it must end by clicking a
// button to let the call return.
void WhenShown(std::function<void(TDlgFormatRaiseElev&)> Drive) {
  QTimer::singleShot(0, [Drive] {
    auto* dialog = dynamic_cast<TDlgFormatRaiseElev*>(QApplication::activeModalWidget());
    ASSERT_NE(dialog, nullptr);
    Drive(*dialog);
  });
}

TEST(RaiseFormatDialog, ShowsTheDecimals) {
  TFormatRaiseElev formats;
  formats.RaiseElev().SetDecimals(4);
  TDlgFormatRaiseElev dialog(nullptr, &formats);
  EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Raise Data Formats"));
  const TFrmRaiseElevFormats& frame = *dialog.FmeRaiseElevFormats;
  EXPECT_EQ(frame.lblElevation->text(), QStringLiteral("Elevation"));
  EXPECT_EQ(frame.edtElevation->value(), 4);
  EXPECT_EQ(frame.edtElevation->minimum(), 0);
  EXPECT_EQ(frame.edtElevation->maximum(), 100);
  EXPECT_EQ(dialog.btnOk->text(), QStringLiteral("&Ok"));
  EXPECT_EQ(dialog.btnCancel->text(), QStringLiteral("&Cancel"));
  SaveDialogScreenshot(dialog, QStringLiteral("raise-data-formats"));
  // A frame with no formats behind it refuses to store, and SetData returns false.
  TFrmRaiseElevFormats unbound;
  EXPECT_FALSE(unbound.SetData());
}

// The elevation is entered once as text and never changed again; only the decimals used to show it
// vary. The previous editor is kept and restored, since the installed one would otherwise remain
// for later tests.
TEST(RaiseFormatDialog, TheGridShowsTheChosenDecimals) {
  const TLocaleScope locale(QLatin1Char('.'), QLatin1Char(','));
  const TFormatRaiseElevEditor saved = SetFormatRaiseElevEditor(nullptr);
  InstallFormatRaiseElevDialog();
  TListRaiseElev table;
  table.StringToField(1, 1, QStringLiteral("1234.5678"));
  table.Formats()->RaiseElev().SetDecimals(1);

  WhenShown([](TDlgFormatRaiseElev& D) {
    D.FmeRaiseElevFormats->edtElevation->setValue(3);
    D.btnCancel->click();
  });
  table.EditDataFormats();
  // Cancel keeps the one decimal set above, so 1234.5678 shows as 1,234.6.
  EXPECT_EQ(table.DataToString(1, 1), QStringLiteral("1,234.6"));

  WhenShown([](TDlgFormatRaiseElev& D) {
    ASSERT_TRUE(ShowActive(D));
    // The typed digit must replace the old 1. Without the selection it would join it, giving 13 or
    // 31, both of which the box's range of 0 to 100 accepts.
    D.FmeRaiseElevFormats->edtElevation->selectAll();
    QTest::keyClicks(D.FmeRaiseElevFormats->edtElevation, QStringLiteral("3"));
    SaveDialogScreenshot(D, QStringLiteral("raise-data-formats-chosen"));
    QTest::mouseClick(D.btnOk, Qt::LeftButton);
  });
  table.EditDataFormats();
  // The typed 3 has reached the formats: 1234.5678 is rounded to 1,234.568.
  EXPECT_EQ(table.DataToString(1, 1), QStringLiteral("1,234.568"));
  SetFormatRaiseElevEditor(saved);
}

}  // namespace FormatRaiseElevDialogTest
