// "Output Options": what it shows, the order in which "Ok" takes the boxes,
// "Cancel", and the dialog reached through TVectorFillOutput::Edit.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QPushButton>
#include <QStringList>
#include <QTest>
#include <QTimer>
#include <functional>

#include "deposition/geometry/ui/DlgFormatVectorFillOutput.h"
#include "tests/core/SettingsFixture.h"
#include "tests/core/ui/WidgetTesting.h"

namespace VectorFillOutputDialogTest {

// Skipping empty parts drops the piece that a leading or trailing separator would leave: "x|z|"
// gives just x and z.
QStringList Headers(const TVectorFillOutput& Output) {
  return Output.ColHeaderText(QLatin1Char('|')).split(QLatin1Char('|'), Qt::SkipEmptyParts);
}

// The zero timer fires in the modal dialog's event loop, so this must be called before Edit, and
// Drive must close the dialog for Edit to return.
void WhenShown(std::function<void(TDlgFormatVectorFillOutput&)> Drive) {
  QTimer::singleShot(0, [Drive] {
    auto* dialog = dynamic_cast<TDlgFormatVectorFillOutput*>(QApplication::activeModalWidget());
    ASSERT_NE(dialog, nullptr);
    Drive(*dialog);
  });
}

// Adds nothing to the fixture; it gives these tests their own suite name.
class VectorFillOutputDialog : public SettingsFolderTest {};

}  // namespace VectorFillOutputDialogTest

using namespace VectorFillOutputDialogTest;

TEST_F(VectorFillOutputDialog, ShowsTheColumnsChosen) {
  TVectorFillOutput output;  // the default columns
  // An option without a box in the table below. It must not disturb the ticks, which are those of
  // the default columns.
  output.AddOption(vfooEmbankmentIndex);
  TDlgFormatVectorFillOutput dialog(nullptr, &output);
  EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Output Options"));
  const std::pair<QGroupBox*, const char*> groups[] = {{dialog.gbxVolume, "Volume"},
                                                       {dialog.gbxTonnage, "Tonnage"},
                                                       {dialog.gbxTime, "Time"},
                                                       {dialog.gbxCoOrds, "Coodinates"},
                                                       {dialog.gbxElevation, "Elevation"}};
  for (const auto& [group, caption] : groups) EXPECT_EQ(group->title(), QString::fromLatin1(caption));
  struct TBox {
    QCheckBox* Box;
    const char* Caption;
    QGroupBox* Group;
    bool Checked;
  };
  // Twelve of the fifteen boxes start ticked. The three that do not are the two cyclone boxes and
  // the percent underflow, and the next test ticks two of those.
  const TBox boxes[] = {
      {dialog.cbxCycloneVolume, "Cyclone Volume", dialog.gbxVolume, false},
      {dialog.cbxSubAerialVolume, "Sub-Aerial Volume", dialog.gbxVolume, true},
      {dialog.cbxSubAqueousVolume, "Sub-Aqueous Volume", dialog.gbxVolume, true},
      {dialog.cbxVolume, "Total Volume", dialog.gbxVolume, true},
      {dialog.cbxCycloneTonnage, "Cyclone Tonnage", dialog.gbxTonnage, false},
      {dialog.cbxSubAerialTonnage, "Sub-Aerial Tonnage", dialog.gbxTonnage, true},
      {dialog.cbxSubAqueousTonnage, "Sub-Aqueous Tonnage", dialog.gbxTonnage, true},
      {dialog.cbxTonnage, "Total Tonnage", dialog.gbxTonnage, true},
      {dialog.cbxPercentUnderflow, "Percent Underflow", dialog.gbxTonnage, false},
      {dialog.cbxFillTime, "Fill Time", dialog.gbxTime, true},
      {dialog.cbxX, "X- Coordinate", dialog.gbxCoOrds, true},
      {dialog.cbxY, "Y-Coordinate", dialog.gbxCoOrds, true},
      {dialog.cbxZ, "Z-Coordinate", dialog.gbxCoOrds, true},
      {dialog.cbxElevRaise, "Elevation Raise", dialog.gbxElevation, true},
      {dialog.cbxBeachHeadElevation, "Beachhead Elevation", dialog.gbxElevation, true},
  };
  for (const TBox& b : boxes) {
    SCOPED_TRACE(b.Caption);
    EXPECT_EQ(b.Box->text(), QString::fromLatin1(b.Caption));
    // Each box must sit directly in its group, not in a widget nested inside it.
    EXPECT_EQ(b.Box->parentWidget(), b.Group);
    EXPECT_EQ(b.Box->isChecked(), b.Checked);
  }
  EXPECT_EQ(dialog.btnOk->text(), QStringLiteral("Ok"));
  EXPECT_TRUE(dialog.btnOk->isDefault());
  EXPECT_EQ(dialog.btnCancel->text(), QStringLiteral("Cancel"));
  SaveDialogScreenshot(dialog, QStringLiteral("vector-fill-output-options"));
}

TEST_F(VectorFillOutputDialog, OkTakesTheBoxesInItsOwnOrder) {
  TVectorFillOutput output;
  // Its place in the list matters later: it follows the default columns, so columns added by the
  // dialog must come after it.
  output.AddOption(vfooMaterial);  // no box: left as it is
  const TVectorFillOutputEditor saved = SetVectorFillOutputEditor(nullptr);
  InstallVectorFillOutputDialog();

  WhenShown([](TDlgFormatVectorFillOutput& D) {
    ASSERT_TRUE(ShowActive(D));
    // Ticked in the reverse of the order expected in the output, so a dialog that merely followed
    // the clicks would fail. Y starts ticked, so its click clears it.
    QTest::mouseClick(D.cbxPercentUnderflow, Qt::LeftButton);
    QTest::mouseClick(D.cbxCycloneVolume, Qt::LeftButton);
    QTest::mouseClick(D.cbxY, Qt::LeftButton);
    D.btnCancel->click();
  });
  // Taken after the material column is added and before the dialog opens, so it is the list that
  // Cancel has to leave as it was.
  const QStringList before = Headers(output);
  EXPECT_FALSE(output.Edit());
  EXPECT_EQ(Headers(output), before) << "Cancel changes nothing";

  WhenShown([](TDlgFormatVectorFillOutput& D) {
    ASSERT_TRUE(ShowActive(D));
    // The same three clicks give the same result only if the cancelled dialog left no trace: had
    // its ticks been kept, these clicks would undo them.
    QTest::mouseClick(D.cbxPercentUnderflow, Qt::LeftButton);
    QTest::mouseClick(D.cbxCycloneVolume, Qt::LeftButton);
    QTest::mouseClick(D.cbxY, Qt::LeftButton);
    // Sent to the dialog itself and not to a box, so it presses the default button.
    QTest::keyClick(&D, Qt::Key_Return);  // the default button
  });
  EXPECT_TRUE(output.Edit());
  // Volumes come before percent underflow in the dialog's order, whatever
  // order they were ticked in.
  EXPECT_EQ(Headers(output), (QStringList{"x", "z", "Fill Time", "Elevation Raise", "Beachhead Elev",
                                          "Sub-Aerial Volume", "Sub-Aqueous Volume", "Raise Volume",
                                          "Sub-Aerial Tonnage", "Sub-Aqueous Tonnage", "Raise Tonnage", "Material",
                                          "Cyclone Volume", "Percent Underflow"}));
  // The installed editor is global, so the one found at the start is put back for later tests.
  SetVectorFillOutputEditor(saved);
}
