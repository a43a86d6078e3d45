// "Video Parameters": the frame range chosen from the caller's lines, the
// three boxes with their bounds, and the refusal of an end before the start.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QTimer>

#include "core/Video.h"
#include "core/ui/DlgVideoParams.h"
#include "core/ui/FmeVideoParams.h"
#include "tests/core/ui/WidgetTesting.h"
#include "tests/support/ScriptedPlatform.h"

namespace {

// Drives the video parameters dialog over four raises, first built directly and then through
// TVideo::GetVideoParams. Each test sets the boxes, confirms or cancels, and reads the outcome
// from the TVideoParamsIndex or from the dialog's state. Messages go to the shared scripted
// platform, which is reset around each test, so an answer must be queued before the click that
// raises the message.
class VideoParamsDialog : public ::testing::Test {
 protected:
  void SetUp() override { Scripted().Reset(); }
  void TearDown() override {
    EXPECT_TRUE(Scripted().AllAnswered());
    Scripted().Reset();
  }
  const QStringList Raises{QStringLiteral("Raise 1"), QStringLiteral("Raise 2"), QStringLiteral("Raise 3"),
                           QStringLiteral("Raise 4")};
};

}  // namespace

TEST_F(VideoParamsDialog, OpensOnTheWholeRangeAndStoresWhatIsChosen) {
  TVideoParamsIndex params;
  params.Loops = 2;
  // The dialog writes through this pointer when OK is clicked, so params must outlive it.
  TDlgVideoParams dialog(nullptr, Raises, &params);
  EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Video Parameters"));
  EXPECT_EQ(dialog.cbxStartIndex->count(), 4);
  EXPECT_EQ(dialog.cbxStartIndex->currentIndex(), 0);
  EXPECT_EQ(dialog.cbxEndIndex->currentIndex(), 3);
  EXPECT_EQ(dialog.FmeParams->edtIterations->value(), 2);
  // Only Loops was set above, so 50 and 500 are what an otherwise untouched TVideoParamsIndex
  // gives.
  EXPECT_EQ(dialog.FmeParams->edtFrameLength->value(), 50);
  EXPECT_EQ(dialog.FmeParams->edtFinalFrameLength->value(), 500);
  // The boxes keep to their ranges.
  struct TBound {
    QSpinBox* Box;
    int Min, Max;
  } bounds[] = {{dialog.FmeParams->edtIterations, 0, 65500},
                {dialog.FmeParams->edtFrameLength, 5, 10000},
                {dialog.FmeParams->edtFinalFrameLength, 5, 10000}};
  for (const TBound& b : bounds) {
    EXPECT_EQ(b.Box->minimum(), b.Min);
    EXPECT_EQ(b.Box->maximum(), b.Max);
  }
  SaveDialogScreenshot(dialog, QStringLiteral("DlgVideoParams"));

  // Both choices differ from the opening range 0 to 3, so a stored 1 and 1 can only come from the
  // boxes.
  dialog.cbxStartIndex->setCurrentIndex(1);
  dialog.cbxEndIndex->setCurrentIndex(1);  // one frame is a video too
  dialog.FmeParams->edtFrameLength->setValue(120);
  EXPECT_TRUE(dialog.FmeParams->DataChanged);
  QTest::mouseClick(dialog.btnOk, Qt::LeftButton);
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  EXPECT_EQ(params.Index.StartIndex, 1);
  EXPECT_EQ(params.Index.EndIndex, 1);
  EXPECT_EQ(params.Value, 120);
  EXPECT_EQ(params.ValueFinal, 500);
  EXPECT_EQ(params.Loops, 2);
}

TEST_F(VideoParamsDialog, EndBeforeStartKeepsTheDialogOpen) {
  TVideoParamsIndex params;
  TDlgVideoParams dialog(nullptr, Raises, &params);
  // Shown first, since the visibility check below would fail for a dialog that was never opened.
  ASSERT_TRUE(ShowActive(dialog));
  dialog.cbxStartIndex->setCurrentIndex(3);
  dialog.cbxEndIndex->setCurrentIndex(1);
  Scripted().Answer(mrOk);
  QTest::mouseClick(dialog.btnOk, Qt::LeftButton);
  ASSERT_EQ(Scripted().Asked().size(), 1u);
  EXPECT_EQ(Scripted().Asked()[0].Text, QStringLiteral("The End Index must be greater than the Start Index"));
  EXPECT_EQ(Scripted().Asked()[0].Type, mtError);
  EXPECT_TRUE(dialog.isVisible());
  // Rejected is also the result of a dialog that has not finished, so it is the visibility check
  // that tells staying open from being cancelled.
  EXPECT_EQ(dialog.result(), QDialog::Rejected);
}

TEST_F(VideoParamsDialog, InstalledDialogAnswersTheParameters) {
  InstallVideoParamsDialog();
  // The user picks raises 2 to 3 and confirms.
  QTimer::singleShot(0, [] {
    // Runs inside the dialog's own modal event loop, which is why the timer is started before the
    // blocking call below.
    auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    ASSERT_NE(dialog, nullptr);
    auto* video = static_cast<TDlgVideoParams*>(dialog);
    video->cbxStartIndex->setCurrentIndex(1);
    video->cbxEndIndex->setCurrentIndex(2);
    video->btnOk->click();
  });
  const std::unique_ptr<TVideoParamsIndex> params = TVideo::GetVideoParams(Raises);
  ASSERT_NE(params, nullptr);
  // Indexes count from 0, so "Raise 2" to "Raise 3" is 1 to 2.
  EXPECT_EQ(params->Index.StartIndex, 1);
  EXPECT_EQ(params->Index.EndIndex, 2);
  // Cancelling must yield a null pointer, not default parameters.
  QTimer::singleShot(0, [] {
    if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) dialog->reject();
  });
  EXPECT_EQ(TVideo::GetVideoParams(Raises), nullptr);
  // The installed dialog is not held by the fixture, so it would otherwise stay in place for later
  // tests.
  SetVideoParamsDialog(nullptr);
}
