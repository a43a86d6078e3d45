// "Material Data Format": what it shows, the date box that takes no typing,
// and a material's grid text after the user changed its formats.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QTimer>
#include <functional>

#include "core/SysUtils.h"
#include "deposition/inputs/FormatMaterial.h"
#include "deposition/inputs/Material.h"
#include "deposition/inputs/ui/DlgFormatMaterial.h"
#include "tests/core/LocaleScope.h"
#include "tests/core/ui/WidgetTesting.h"

namespace FormatMaterialDialogTest {

// Queues the drive for the next "Material Data Format" dialog. The timer fires inside the modal
// loop that EditDataFormats starts, when the dialog is the active modal widget, so this comes
// first and EditDataFormats second. A drive that leaves the dialog open would keep EditDataFormats
// from returning.
void WhenShown(std::function<void(TDlgFormatMaterial&)> Drive) {
  QTimer::singleShot(0, [Drive] {
    auto* dialog = dynamic_cast<TDlgFormatMaterial*>(QApplication::activeModalWidget());
    ASSERT_NE(dialog, nullptr);
    Drive(*dialog);
  });
}

// Only the two formats set here differ from a fresh object, and the boxes must show exactly those.
// The dialog is never accepted, so at the end the formats still hold the first date pattern
// although the box shows another.
TEST(MaterialFormatDialog, ShowsTheFormats) {
  TFormatMaterial formats;
  formats.StartDate().FormatString = QStringLiteral("dd/mm/yyyy");
  formats.Tonnage().SetDecimals(3);
  TDlgFormatMaterial dialog(nullptr, &formats);
  EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Material Data Format"));
  const TFmeFormatMaterial& frame = *dialog.FmeFormatMaterial;
  EXPECT_EQ(frame.lblDate->text(), QStringLiteral("Date"));
  EXPECT_EQ(frame.lblTonnage->text(), QStringLiteral("Tonnage"));
  EXPECT_EQ(frame.cbxDate->currentText(), QStringLiteral("dd/mm/yyyy"));
  EXPECT_EQ(frame.cbxDate->count(), 7);
  EXPECT_EQ(frame.cbxDate->itemText(2), QStringLiteral("dd mmm yyyy"));
  EXPECT_EQ(frame.edtTonnage->value(), 3);
  EXPECT_EQ(frame.edtTonnage->minimum(), 0);
  EXPECT_EQ(frame.edtTonnage->maximum(), 100);
  EXPECT_EQ(dialog.btnOk->text(), QStringLiteral("&Ok"));
  EXPECT_EQ(dialog.btnCancel->text(), QStringLiteral("&Cancel"));
  SaveDialogScreenshot(dialog, QStringLiteral("material-data-format"));

  // Typing into the date box changes nothing; choosing a pattern does.
  ASSERT_TRUE(ShowActive(dialog));
  frame.cbxDate->setFocus();
  QTest::keyClicks(frame.cbxDate, QStringLiteral("yy"));
  // The Down key would move an ordinary list box to the next entry, so it is tried along with the
  // letters.
  QTest::keyClick(frame.cbxDate, Qt::Key_Down);
  QTest::keyClick(frame.cbxDate, Qt::Key_Backspace);
  EXPECT_EQ(frame.cbxDate->currentText(), QStringLiteral("dd/mm/yyyy"));
  frame.cbxDate->setCurrentIndex(2);
  EXPECT_EQ(frame.cbxDate->currentText(), QStringLiteral("dd mmm yyyy"));
  EXPECT_EQ(formats.StartDate().FormatString, QStringLiteral("dd/mm/yyyy"));  // not before OK

  // Without formats behind it the frame has nothing to store to, and SetData returns false.
  TFmeFormatMaterial unbound;
  EXPECT_FALSE(unbound.SetData());
}

// Edits the formats of a material with one throughput row, first cancelling and then accepting the
// same choices. The two results differ only by the button, which shows that OK is what carries the
// boxes over to the formats.
TEST(MaterialFormatDialog, TheGridShowsTheChosenFormats) {
  // The separators are fixed because the expected tonnages contain both a comma and a point.
  const TLocaleScope locale(QLatin1Char('.'), QLatin1Char(','));
  // Keeps the editor in place before the test, to be restored on the last line.
  const TFormatMaterialEditor saved = SetFormatMaterialEditor(nullptr);
  InstallFormatMaterialDialog();
  TMaterial material(nullptr);
  // Add returns a more general type; the rows of a material are throughputs, and the date and
  // tonnage are set through that type.
  auto* row = static_cast<TThroughput*>(material.Add());
  row->StartDate = EncodeDate(2024, 3, 5);
  row->Throughput = 12345.678;
  material.Formats()->Tonnage().SetDecimals(1);

  WhenShown([](TDlgFormatMaterial& D) {
    D.FmeFormatMaterial->cbxDate->setCurrentIndex(2);
    D.FmeFormatMaterial->edtTonnage->setValue(2);
    D.btnCancel->click();
  });
  material.EditDataFormats();
  EXPECT_EQ(material.DataToString(1, 0), QStringLiteral("2024/03/05"));
  // The cancelled two decimals have no effect: 12345.678 still shows with one, as 12,345.7.
  EXPECT_EQ(material.DataToString(1, 1), QStringLiteral("12,345.7"));

  WhenShown([](TDlgFormatMaterial& D) {
    D.FmeFormatMaterial->cbxDate->setCurrentIndex(2);
    D.FmeFormatMaterial->edtTonnage->setValue(2);
    SaveDialogScreenshot(D, QStringLiteral("material-data-format-chosen"));
    QTest::mouseClick(D.btnOk, Qt::LeftButton);
  });
  material.EditDataFormats();
  EXPECT_EQ(material.DataToString(1, 0), QStringLiteral("05 Mar 2024"));
  // Now two decimals apply, so the same 12345.678 is rounded to 12,345.68.
  EXPECT_EQ(material.DataToString(1, 1), QStringLiteral("12,345.68"));
  SetFormatMaterialEditor(saved);
}

}  // namespace FormatMaterialDialogTest
