// The "Boundary Type" dialog: what it shows, the code it answers for each
// way of closing it, and the boundary array asking it for a new list.
#include <gtest/gtest.h>

#include <QApplication>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <functional>

#include "flow/FDBoundary.h"
#include "flow/ui/DlgSWBoundaryType.h"
#include "tests/core/ui/WidgetTesting.h"

namespace BoundaryTypeDialogTest {

// Drives the dialog that the next BoundaryType shows.
void WhenShown(std::function<void(TDlgSWBoundaryType&)> Drive) {
  // The zero timer fires once events are processed again, so Drive runs inside the modal loop that
  // the next BoundaryType call starts. WhenShown must therefore come before that call, which
  // blocks until the dialog closes. Drive is captured by copy because it runs after this function
  // has returned.
  QTimer::singleShot(0, [Drive] {
    auto* dialog = dynamic_cast<TDlgSWBoundaryType*>(QApplication::activeModalWidget());
    // A failed ASSERT returns from the lambda only. It keeps Drive from using a null dialog but
    // does not end the test that queued it.
    ASSERT_NE(dialog, nullptr);
    Drive(*dialog);
  });
}

TEST(BoundaryTypeDialog, ShowsTheSixTypesWithFluxChosen) {
  TDlgSWBoundaryType dialog(nullptr);
  EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Boundary Type"));
  const QRadioButton* buttons[] = {dialog.rbFlux,    dialog.rbHead,   dialog.rbVelocity,
                                   dialog.rbSuperCritical, dialog.rbNoFlow, dialog.rbOutfall};
  const char* captions[] = {"Flux Boundary",          "Head Boundary",    "Velocity Boundary",
                            "Supercritical Boundary", "No Flow Boundary", "Outfall Boundary"};
  // Index 0 is rbFlux, so the second check also proves that the other five start unchecked.
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(buttons[i]->text(), QString::fromLatin1(captions[i]));
    EXPECT_EQ(buttons[i]->isChecked(), i == 0);
  }
  EXPECT_EQ(dialog.btnOk->text(), QStringLiteral("Ok"));
  EXPECT_TRUE(dialog.btnOk->isDefault());
  EXPECT_EQ(dialog.btnCancel->text(), QStringLiteral("Cancel"));
  // Tab order: the types from top to bottom, then the buttons.
  EXPECT_EQ(dialog.rbFlux->nextInFocusChain(), dialog.rbHead);
  // The ends of the chain are checked: Flux leads to Head, and the last type leads on to Ok.
  EXPECT_EQ(dialog.rbOutfall->nextInFocusChain(), dialog.btnOk);
  SaveDialogScreenshot(dialog, QStringLiteral("flow-boundary-type"));
}

TEST(BoundaryTypeDialog, AnswersTheChosenTypesCode) {
  // Each row pairs a way of closing the dialog with the code BoundaryType must return; 0 stands
  // for no type.
  struct TCase {
    const char* Name;
    std::function<void(TDlgSWBoundaryType&)> Drive;
    int Code;
  };
  const TCase cases[] = {
      {"Ok as it opens", [](TDlgSWBoundaryType& D) { QTest::mouseClick(D.btnOk, Qt::LeftButton); }, swbFlux},
      {"Head", [](TDlgSWBoundaryType& D) { D.rbHead->click(), D.btnOk->click(); }, swbHead},
      {"Velocity", [](TDlgSWBoundaryType& D) { D.rbVelocity->click(), D.btnOk->click(); }, swbVelocity},
      {"Supercritical", [](TDlgSWBoundaryType& D) { D.rbSuperCritical->click(), D.btnOk->click(); },
       swbSuperCritical},
      {"No Flow", [](TDlgSWBoundaryType& D) { D.rbNoFlow->click(), D.btnOk->click(); }, swbNoFlow},
      {"Return takes the default button", [](TDlgSWBoundaryType& D) {
         D.rbOutfall->click();
         // The key goes to the dialog itself and not to a button, so the answer depends on Ok
         // being the default button.
         QTest::keyClick(&D, Qt::Key_Return);
       },
       swbOutfall},
      {"double click on Outfall", [](TDlgSWBoundaryType& D) { QTest::mouseDClick(D.rbOutfall, Qt::LeftButton); },
       swbOutfall},
      {"Cancel", [](TDlgSWBoundaryType& D) { D.rbHead->click(), D.btnCancel->click(); }, 0},
      {"Escape", [](TDlgSWBoundaryType& D) { QTest::keyClick(&D, Qt::Key_Escape); }, 0},
      {"nothing chosen", [](TDlgSWBoundaryType& D) {
         // Qt refuses to uncheck the checked button of an auto-exclusive group. Without this line
         // setChecked(false) would do nothing and Ok would answer swbFlux instead of 0.
         D.rbFlux->setAutoExclusive(false);
         D.rbFlux->setChecked(false);
         D.btnOk->click();
       },
       0},
  };
  for (const TCase& c : cases) {
    WhenShown(c.Drive);
    EXPECT_EQ(TDlgSWBoundaryType::BoundaryType(), c.Code) << c.Name;
  }
}

TEST(BoundaryTypeDialog, TheArrayAddsAListOfTheChosenType) {
  // The installed dialog is global state, which is why the test ends by setting it back to null;
  // otherwise later tests would inherit it.
  InstallBoundaryTypeDialog();
  TFDArrayListBoundary array;
  WhenShown([](TDlgSWBoundaryType& D) { QTest::mouseDClick(D.rbVelocity, Qt::LeftButton); });
  const int type = array.DetermineNewDataType();
  EXPECT_EQ(type, swbVelocity);
  array.AddNew(type);
  WhenShown([](TDlgSWBoundaryType& D) { D.btnCancel->click(); });
  // Cancel makes DetermineNewDataType answer no type, and AddNew must then add nothing: the count
  // stays at 1 and the only list is still the velocity one.
  array.AddNew(array.DetermineNewDataType());
  ASSERT_EQ(array.Count(), 1);
  EXPECT_EQ(array.GetDataArray(0)->BoundaryType(), swbVelocity);
  SetBoundaryTypeDialog(nullptr);
}

}  // namespace BoundaryTypeDialogTest
