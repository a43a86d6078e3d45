// The vector-sequence "Data Formats" dialog: the page of each run mode (the
// raise modes as their sequence modes), what OK stores, and the cancel
// modes, in which OK stores nothing.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <functional>

#include "deposition/geometry/RunData.h"
#include "deposition/geometry/VectorDataFormats.h"
#include "deposition/geometry/ui/DlgVectorDataFormats.h"
#include "tests/core/ui/WidgetTesting.h"

namespace VectorDataFormatsDialogTest {

// Points the global run data at a local one while the scope lives. The initializer reads the old
// pointer before the body replaces it, and the destructor's body puts it back before Run is
// destroyed, so the global is not left pointing at a dead object.
struct TModeScope {
  TModeScope() : Saved(GlobalRunData) { GlobalRunData = &Run; }
  ~TModeScope() { GlobalRunData = Saved; }
  TRunData Run;
  TRunData* Saved;
};

// Call this before the dialog is opened. The timer cannot fire until an event loop runs, and that
// is the modal dialog's own loop, so Drive works on the open dialog while Edit is still waiting.
// Drive has to close the dialog, or Edit does not return.
void WhenShown(std::function<void(TVectorSequenceDataFormatsDlg&)> Drive) {
  QTimer::singleShot(0, [Drive] {
    auto* dialog = dynamic_cast<TVectorSequenceDataFormatsDlg*>(QApplication::activeModalWidget());
    ASSERT_NE(dialog, nullptr);
    Drive(*dialog);
  });
}

TEST(VectorDataFormatsDialog, PagesAndFrames) {
  TModeScope scope;
  TVectorDataFormats formats;
  // Three different values, so a box wired to the wrong format would show the wrong number.
  formats.ElevationManual().SetDecimals(2);
  formats.XCoOrdAuto().SetDecimals(3);
  formats.YCoOrdAuto().SetDecimals(4);
  struct TCase {
    TDepositionRunMode Mode;
    const char* Page;
  };
  const TCase cases[] = {
      {drmManual, "Manual"},
      {drmManualLift, "Manual"},
      {drmAutomatic, "Automatic"},
      {drmAutomaticLift, "Automatic"},
      {drmAutomaticCancel, "Manual"},  // the page of the form's design
  };
  for (const TCase& c : cases) {
    // The mode is set before the dialog is built, because the page is checked without the dialog
    // having been shown.
    scope.Run.SetRunMode(c.Mode);
    TVectorSequenceDataFormatsDlg dialog(nullptr, &formats);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Data Formats"));
    EXPECT_EQ(dialog.PageControl->tabText(dialog.PageControl->currentIndex()), QString::fromLatin1(c.Page)) << int(c.Mode);
    if (c.Mode == drmManualLift) SaveDialogScreenshot(dialog, QStringLiteral("vector-sequence-formats-manual"));
    if (c.Mode == drmAutomatic) SaveDialogScreenshot(dialog, QStringLiteral("vector-sequence-formats-automatic"));
  }
  // The mode is still drmAutomaticCancel from the last case, yet both frames are filled from the
  // formats, whichever page is in front.
  TVectorSequenceDataFormatsDlg dialog(nullptr, &formats);
  EXPECT_EQ(dialog.VectorManualSequenceDataFormatFme->ElevationLabel->text(), QStringLiteral("Elevation"));
  EXPECT_EQ(dialog.VectorManualSequenceDataFormatFme->ElevationEdit->value(), 2);
  EXPECT_EQ(dialog.VectorAutomaticSequenceDataFormatsFme->XLabel->text(), QStringLiteral("X"));
  EXPECT_EQ(dialog.VectorAutomaticSequenceDataFormatsFme->XEdit->value(), 3);
  EXPECT_EQ(dialog.VectorAutomaticSequenceDataFormatsFme->YEdit->value(), 4);

  // A disabled frame shows nothing and stores nothing.
  TFmeFormatVectorSequenceAutomatic frame;
  frame.SetFormats(&formats);
  // Disabled after the formats are set, so what follows is due to the disabled state and not to a
  // missing format object.
  frame.setEnabled(false);
  frame.GetData();
  EXPECT_EQ(frame.XEdit->text(), QString());
  EXPECT_FALSE(frame.SetData());
  // A frame never given any formats has nowhere to store to, and SetData reports that with false.
  TFmeFormatVectorSequenceManual unbound;
  EXPECT_FALSE(unbound.SetData());
}

TEST(VectorDataFormatsDialog, OkStoresThePageOfTheRunMode) {
  TModeScope scope;
  // Passing null is a way to read the editor now installed. It is put back at the end, since the
  // setting outlives this test.
  const TVectorDataFormatsEditor saved = SetVectorDataFormatsEditor(nullptr);
  InstallVectorDataFormatsDialog();
  SetVectorFormatsGrid(1);
  TVectorDataFormats formats;
  formats.ElevationManual().SetDecimals(2);
  formats.XCoOrdAuto().SetDecimals(3);

  // The manual raise mode edits the manual page, as the manual mode does.
  scope.Run.SetRunMode(drmManualLift);
  WhenShown([](TVectorSequenceDataFormatsDlg& D) {
    // Key presses need an active window, so the test gives up here if the dialog cannot be made
    // active.
    ASSERT_TRUE(ShowActive(D));
    // Selecting the old 2 makes the typed 5 replace it instead of joining it.
    D.VectorManualSequenceDataFormatFme->ElevationEdit->selectAll();
    QTest::keyClicks(D.VectorManualSequenceDataFormatFme->ElevationEdit, QStringLiteral("5"));
    // Changes the page that is not in use, so that the check for 3 below can show OK left it
    // alone.
    D.VectorAutomaticSequenceDataFormatsFme->XEdit->setValue(9);
    QTest::mouseClick(D.btnOk, Qt::LeftButton);
  });
  formats.Edit();
  EXPECT_EQ(formats.ElevationManual().Decimals(), 5);
  EXPECT_EQ(formats.XCoOrdAuto().Decimals(), 3) << "the other page is not stored";
  EXPECT_EQ(formats.GetFormatDouble(1)->Decimals(), 5) << "the grid's elevation column";

  // The same check for the other page: 1 and 6 replace the 3 set at the start and the default.
  scope.Run.SetRunMode(drmAutomaticLift);
  WhenShown([](TVectorSequenceDataFormatsDlg& D) {
    D.VectorAutomaticSequenceDataFormatsFme->XEdit->setValue(1);
    D.VectorAutomaticSequenceDataFormatsFme->YEdit->setValue(6);
    QTest::mouseClick(D.btnOk, Qt::LeftButton);
  });
  formats.Edit();
  EXPECT_EQ(formats.XCoOrdAuto().Decimals(), 1);
  EXPECT_EQ(formats.YCoOrdAuto().Decimals(), 6);

  // In a cancel mode OK stores nothing and leaves the dialog open.
  scope.Run.SetRunMode(drmManualCancel);
  WhenShown([](TVectorSequenceDataFormatsDlg& D) {
    // The 8 must not reach the formats, which still hold the 5 stored by the first dialog.
    D.VectorManualSequenceDataFormatFme->ElevationEdit->setValue(8);
    QTest::mouseClick(D.btnOk, Qt::LeftButton);
    EXPECT_TRUE(D.isVisible());
    // OK has left the dialog open, so Cancel is what ends the modal loop and lets Edit return.
    D.btnCancel->click();
  });
  formats.Edit();
  EXPECT_EQ(formats.ElevationManual().Decimals(), 5);
  SetVectorFormatsGrid(0);
  SetVectorDataFormatsEditor(saved);
}

}  // namespace VectorDataFormatsDialogTest
