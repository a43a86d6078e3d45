// The value dialogs and frames: "Enter Value" with its limits and
// expressions, the data-number frame with its corrections, and "Set Slope".
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <cmath>
#include <limits>

#include "core/ui/DlgSetSlope.h"
#include "core/ui/DlgValue.h"
#include "core/ui/FmeValue.h"
#include "core/ui/NumberBox.h"
#include "tests/core/LocaleScope.h"
#include "tests/core/ui/GridTestLists.h"
#include "tests/core/ui/WidgetTesting.h"
#include "tests/support/ScriptedPlatform.h"
#include "tests/support/UserDriver.h"

namespace ValueDialogsTest {

// Tests number entry from the bare expression parser up to whole dialogs, under fixed number
// locales where separators matter. Modal dialogs are worked by a timer queued before the blocking
// call, while error messages get their replies from the scripted platform, which must be set up
// before the message appears. The fixture clears that script around its cases and fails one that
// leaves a reply unused. Item lists built by FiveItems feed the data-number frame and the slope
// dialog, both of which count items from 1. An infinite limit means that the value is not bounded
// on that side.
constexpr double Infinity = std::numeric_limits<double>::infinity();

class ValueDialogs : public ::testing::Test {
 protected:
  void SetUp() override { Scripted().Reset(); }
  void TearDown() override {
    // Checked before the reset, which would otherwise throw away the evidence of a message that
    // was expected but never came.
    EXPECT_TRUE(Scripted().AllAnswered());
    Scripted().Reset();
  }
};

// Fills the caller's list in place and returns the same list, so the caller has to keep it alive.
TItemList& FiveItems(TItemList& List) {
  for (int i = 0; i < 5; ++i) List.Add();
  return List;
}


TEST(NumberBox, EvaluatesNumbersAndArithmetic) {
  struct TCase {
    const char* Text;
    bool Valid;
    double Value;
  };
  // Multiplication binds before addition, so "2+3*4" is 14 and not 20, and grouping marks are
  // skipped. Empty text, an unfinished expression, an open bracket and two numbers side by side
  // are all refused.
  const TCase cases[] = {{"2*3", true, 6},      {"(10 - 4) / 3", true, 2}, {"-2.5e1", true, -25},
                         {"1,234.5", true, 1234.5}, {" 7 ", true, 7},      {"2+3*4", true, 14},
                         {"-(1+1)", true, -2},   {"", false, 0},           {"2*", false, 0},
                         {"abc", false, 0},      {"(1", false, 0},         {"1 2", false, 0}};
  TLocaleScope scope(QLatin1Char('.'), QLatin1Char(','));
  for (const TCase& c : cases) {
    double value = 0;
    EXPECT_EQ(EvaluateNumberText(QLatin1String(c.Text), value), c.Valid) << c.Text;
    // The number is compared only for valid text; what a refused text leaves in it is not part of
    // the check.
    if (c.Valid) {
      EXPECT_DOUBLE_EQ(value, c.Value) << c.Text;
    }
  }
  // With the separators swapped, the point groups and the comma is the decimal mark: 1000.5 times
  // 2 is 2001.
  TLocaleScope german(QLatin1Char(','), QLatin1Char('.'));
  double value = 0;
  EXPECT_TRUE(EvaluateNumberText(QStringLiteral("1.000,5*2"), value));
  EXPECT_DOUBLE_EQ(value, 2001);
}

// The box shows its values rounded to its decimals, but gives them back as
// they were set or typed: leaving the box (a click on OK takes the focus)
// changes what it shows, never the value. An edit of the shown text counts.
TEST(NumberBox, DisplayRoundsTheValueDoesNot) {
  TLocaleScope scope(QLatin1Char('.'), QLatin1Char(','));
  QWidget window;
  auto* box = new TNumberBox(&window);
  auto* other = new QLineEdit(&window);
  other->move(0, 40);
  box->SetDecimals(2);
  box->SetValue(1150.123456789);
  // The display has no grouping mark even though the locale defines one.
  EXPECT_EQ(box->text(), QStringLiteral("1150.12"));
  EXPECT_EQ(box->Value(), 1150.123456789);

  window.show();
  ASSERT_TRUE(User::WaitExposed(&window));
  box->setFocus();
  box->clear();
  QTest::keyClicks(box, QStringLiteral("1/3"));
  // The focus leaves as it does for a click elsewhere.
  QFocusEvent out(QEvent::FocusOut, Qt::MouseFocusReason);
  // The event is sent straight to the box, so it formats its text as on a real loss of focus, and
  // the test can go on typing into it.
  QApplication::sendEvent(box, &out);
  EXPECT_EQ(box->text(), QStringLiteral("0.33"));
  // Compared exactly: the full result of the division must be kept, not the 0.33 on display.
  EXPECT_EQ(box->Value(), 1.0 / 3);

  // Removing the last digit and typing it again gives the same text, but it is now an edit, so the
  // value drops from 1/3 to 0.33.
  QTest::keyClick(box, Qt::Key_Backspace);
  QTest::keyClicks(box, QStringLiteral("3"));
  EXPECT_EQ(box->text(), QStringLiteral("0.33"));
  EXPECT_EQ(box->Value(), 0.33) << "typed again, the text is the value";
  // NaN stands for no value, shown as an empty box, and reads back as NaN.
  box->SetValue(std::nan(""));
  EXPECT_TRUE(box->text().isEmpty());
  EXPECT_TRUE(std::isnan(box->Value()));
}

TEST_F(ValueDialogs, EnterValueLimitsTheEntryAndAnswersNaNOnCancel) {
  struct TCase {
    const char* Typed;
    double Expected;
  };
  // The limits are 0 and 100: 150 is brought down to 100 and -3 up to 0 without a message, and an
  // expression is worked out first.
  const TCase cases[] = {{"150", 100}, {"-3", 0}, {"2*3", 6}, {"42.125", 42.125}};
  for (const TCase& c : cases) {
    // Runs inside the dialog's own event loop, since GetValue returns only once the dialog is
    // closed. The reference to the case stays valid for the same reason.
    QTimer::singleShot(0, [&c] {
      auto* dialog = dynamic_cast<TDlgValue*>(QApplication::activeModalWidget());
      ASSERT_NE(dialog, nullptr);
      dialog->edtValue->clear();
      QTest::keyClicks(dialog->edtValue, QLatin1String(c.Typed));
      dialog->btnOk->click();
    });
    EXPECT_DOUBLE_EQ(TDlgValue::GetValue(QStringLiteral("Node Spacing"), QStringLiteral("Spacing"), 10, 0, 100),
                     c.Expected)
        << c.Typed;
  }
  // An entry that is not a number keeps the dialog open with an error; the
  // corrected entry is answered.
  for (const char* typed : {"abc", ""}) {
    SCOPED_TRACE(typed);
    // Reset in each round so that the count of messages below covers this entry alone.
    Scripted().Reset();
    Scripted().Answer(mrOk);
    bool stayedOpen = false;
    QTimer::singleShot(0, [typed, &stayedOpen] {
      auto* dialog = dynamic_cast<TDlgValue*>(QApplication::activeModalWidget());
      ASSERT_NE(dialog, nullptr);
      dialog->edtValue->clear();
      QTest::keyClicks(dialog->edtValue, QLatin1String(typed));
      QTest::keyClick(dialog->edtValue, Qt::Key_Return);
      // Recorded here and checked after GetValue returns, because by then the corrected entry has
      // closed the dialog.
      stayedOpen = dialog->isVisible() && dialog->focusWidget() == dialog->edtValue;
      dialog->edtValue->clear();
      QTest::keyClicks(dialog->edtValue, QStringLiteral("7"));
      QTest::keyClick(dialog->edtValue, Qt::Key_Return);
    });
    EXPECT_DOUBLE_EQ(TDlgValue::GetValue(QStringLiteral("Slope"), QStringLiteral("Slope"), 1, -Infinity, Infinity), 7);
    EXPECT_TRUE(stayedOpen);
    ASSERT_EQ(Scripted().Asked().size(), 1u);
    EXPECT_EQ(Scripted().Asked()[0].Type, mtError);
    // An empty box gets its own message, since there is no text to quote.
    EXPECT_EQ(Scripted().Asked()[0].Text, *typed ? QStringLiteral("'abc' is not a valid number.")
                                                  : QStringLiteral("A number is required."));
  }
  QTimer::singleShot(0, [] {
    auto* dialog = dynamic_cast<TDlgValue*>(QApplication::activeModalWidget());
    ASSERT_NE(dialog, nullptr);
    QTest::keyClick(dialog->edtValue, Qt::Key_Escape);
  });
  // Cancelling answers NaN, which no accepted entry gives, so callers have to test for it before
  // using the value.
  EXPECT_TRUE(std::isnan(TDlgValue::GetValue(QStringLiteral("a"), QStringLiteral("b"), 1, -Infinity, Infinity)));

  TDlgValue dialog(nullptr, QStringLiteral("Pond Elevation"), QStringLiteral("Elevation"), 1234.5, -Infinity, Infinity);
  EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Pond Elevation"));
  EXPECT_EQ(dialog.lblValue->text(), QStringLiteral("Elevation"));
  EXPECT_EQ(dialog.edtValue->text(), QStringLiteral("1234.500"));
  EXPECT_TRUE(dialog.btnOk->isDefault());
  EXPECT_EQ(dialog.btnCancel->text(), QStringLiteral("Cancel"));
  SaveDialogScreenshot(dialog, QStringLiteral("enter-value"));
}

TEST_F(ValueDialogs, DataNumberIsCorrectedWithAMessage) {
  struct TCase {
    const char* Text;
    int Expected;
    const char* Message;  // nullptr: no message
    const char* TextAfter;
  };
  // Zero is accepted silently and means no item. Numbers outside 1 to 5 are moved to the nearest
  // end and the text is rewritten, 7 to 5 and -2 to 1, while text that is no number gives 0 and
  // stays as typed.
  const TCase cases[] = {
      {"3", 3, nullptr, "3"},
      {"0", 0, nullptr, "0"},
      {"7", 5, "The selected data value exceeds the available data.\r\nData No. 5 is being selected.", "5"},
      {"-2", 1, "A positive value is required.\r\nData No. 1 is being selected.", "1"},
      {"two", 0, "An invalid data number was selected.", "two"},
  };
  TItemList list;
  FiveItems(list);
  TFmeDataIndex frame;
  frame.SetDataList(&list);
  EXPECT_EQ(frame.cbxData->count(), 5);
  EXPECT_EQ(frame.cbxData->currentText(), QStringLiteral("1"));
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Text);
    Scripted().Reset();
    frame.cbxData->setEditText(QLatin1String(c.Text));
    // A reply is queued just for the cases that should ask; one queued for a silent case would
    // remain and fail the check at the end of the round.
    if (c.Message) Scripted().Answer(mrOk);
    EXPECT_EQ(frame.DataNo(), c.Expected);
    EXPECT_EQ(frame.cbxData->currentText(), QLatin1String(c.TextAfter));
    if (c.Message) {
      ASSERT_EQ(Scripted().Asked().size(), 1u);
      EXPECT_EQ(Scripted().Asked()[0].Text, QLatin1String(c.Message));
      EXPECT_EQ(Scripted().Asked()[0].Type, mtError);
      // The corrected text reads again without a message.
      if (c.Expected > 0) {
        EXPECT_EQ(frame.DataNo(), c.Expected);
      }
    } else {
      EXPECT_TRUE(Scripted().Asked().empty());
    }
    EXPECT_TRUE(Scripted().AllAnswered());
  }
  frame.cbxData->setEditText(QStringLiteral("0"));
  EXPECT_EQ(frame.Data(), nullptr);
  frame.cbxData->setEditText(QStringLiteral("4"));
  // Numbers in the box and positions in the list both start at 1, so "4" is Get(4).
  EXPECT_EQ(frame.Data(), list.Get(4));

  TItemList empty;
  // An empty list is valid and gives number 0 without a message, and a null list empties the box.
  frame.SetDataList(&empty);
  EXPECT_EQ(frame.cbxData->currentText(), QString());
  EXPECT_EQ(frame.DataNo(), 0);
  frame.SetDataList(nullptr);
  EXPECT_EQ(frame.cbxData->count(), 0);
}

TEST_F(ValueDialogs, SetSlopeClosesOnlyWithANodeAndASlope) {
  TItemList list;
  FiveItems(list);
  TDlgSetSlope dialog(&list, nullptr);
  EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Set Slope"));
  EXPECT_EQ(dialog.DataFme->lblData->text(), QStringLiteral("From Node No."));
  EXPECT_EQ(dialog.SlopeFme->ValueLabel->text(), QStringLiteral("Slope"));
  SaveDialogScreenshot(dialog, QStringLiteral("set-slope"));
  dialog.open();
  dialog.SlopeFme->edtValue->clear();
  dialog.OkButton->click();  // no slope
  EXPECT_TRUE(dialog.isVisible());
  // A missing slope reads as NaN, which is what keeps the dialog open although a node is selected.
  EXPECT_TRUE(std::isnan(dialog.Slope()));
  QTest::keyClicks(dialog.SlopeFme->edtValue, QStringLiteral("1/3"));
  // The slope is now valid and the number is 0, so this click tests the missing node alone.
  dialog.DataFme->cbxData->setEditText(QStringLiteral("0"));
  dialog.OkButton->click();  // no node
  EXPECT_TRUE(dialog.isVisible());
  // The combo box counts from 0 and the list from 1, so entry 2 is item 3.
  dialog.DataFme->cbxData->setCurrentIndex(2);
  EXPECT_EQ(dialog.Node(), list.Get(3));
  dialog.OkButton->click();
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  EXPECT_DOUBLE_EQ(dialog.Slope(), 1.0 / 3);

  // Items that are no nodes are never the node.
  TItemList plain;
  plain.Located = false;
  FiveItems(plain);
  TDlgSetSlope other(&plain, nullptr);
  // The slope is valid and the list has five entries, so the refusal can come only from the kind
  // of item.
  other.SlopeFme->edtValue->setText(QStringLiteral("0.5"));
  EXPECT_EQ(other.Node(), nullptr);
  EXPECT_FALSE(other.Verify());
  // The extra condition accepts the fifth item alone. The box starts on number 1, so Verify
  // refuses until 5 is entered.
  TDlgSetSlope picky(&list, nullptr, [&list](const TData* Data) { return Data == list.Get(5); });
  picky.SlopeFme->edtValue->setText(QStringLiteral("0.5"));
  EXPECT_FALSE(picky.Verify());
  picky.DataFme->cbxData->setEditText(QStringLiteral("5"));
  EXPECT_TRUE(picky.Verify());

  TItemList empty;
  TDlgSetSlope none(&empty, nullptr);
  none.SlopeFme->edtValue->setText(QStringLiteral("1"));
  // With nothing in the list there is no node to start from, and a valid slope does not make up
  // for it.
  EXPECT_FALSE(none.Verify());
}

}  // namespace ValueDialogsTest
