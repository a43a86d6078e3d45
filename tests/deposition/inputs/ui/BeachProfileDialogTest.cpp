// The "Profile Type" dialog: what it shows, the code it answers for each way
// of closing it, the kind it remembers, and the profile array asking it for
// a new profile.
#include <gtest/gtest.h>

#include <QApplication>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <functional>

#include "deposition/inputs/ArrayBeachProfile.h"
#include "deposition/inputs/ProfileMinElev.h"
#include "deposition/inputs/ui/DlgBeachProfile.h"
#include "tests/core/ui/WidgetTesting.h"
#include "tests/deposition/inputs/InputsTestSupport.h"

namespace BeachProfileDialogTest {

// Drives the dialog that the next Execute shows.
void WhenShown(std::function<void(TBeachProfileDialog&)> Drive) {
  // The zero timer only queues the drive. It fires once an event loop runs, which is the modal
  // loop inside Execute, and by then the active modal widget is the dialog. So this must be called
  // before Execute, once for each dialog. The drive is captured by copy because this function has
  // returned long before the timer fires.
  QTimer::singleShot(0, [Drive] {
    auto* dialog = dynamic_cast<TBeachProfileDialog*>(QApplication::activeModalWidget());
    // A failed assertion leaves only this lambda, not the test. The drive itself must close the
    // dialog, or Execute does not return.
    ASSERT_NE(dialog, nullptr);
    Drive(*dialog);
  });
}

// The dialog remembers the last kind for the program run: each test starts
// as the program does, with the sub-aqueous kind, and leaves it so.
class ProfileTypeDialog : public ::testing::Test {
 protected:
  void SetUp() override { Forget(); }
  // Besides resetting the kind, this clears the hook, so that a dialog installed by one test does
  // not answer for the profile array in another.
  void TearDown() override {
    Forget();
    SetBeachProfileTypeDialog(nullptr);
  }
  // Selecting the button on a dialog that is never shown is enough to change the remembered kind;
  // no OK is needed.
  static void Forget() {
    TBeachProfileDialog dialog(nullptr);
    dialog.rbSubAqueous->setChecked(true);
  }
};

TEST_F(ProfileTypeDialog, ShowsTheThreeKinds) {
  TBeachProfileDialog dialog(nullptr);
  EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Profile Type"));
  EXPECT_EQ(dialog.rbCyclone->text(), QStringLiteral("Cyclone"));
  EXPECT_EQ(dialog.rbSubAerial->text(), QStringLiteral("Sub-Aerial"));
  EXPECT_EQ(dialog.rbSubAqueous->text(), QStringLiteral("Sub-Aqueous (General)"));
  EXPECT_TRUE(dialog.rbSubAqueous->isChecked());
  EXPECT_FALSE(dialog.rbCyclone->isChecked());
  EXPECT_EQ(dialog.btnOk->text(), QStringLiteral("OK"));
  EXPECT_TRUE(dialog.btnOk->isDefault());
  EXPECT_EQ(dialog.btnCancel->text(), QStringLiteral("Cancel"));
  EXPECT_EQ(dialog.btnHelp->text(), QStringLiteral("&Help"));
  EXPECT_EQ(TBeachProfileDialog::HelpContext, 29);
  // Tab order: the kinds from top to bottom, then the buttons.
  EXPECT_EQ(dialog.rbCyclone->nextInFocusChain(), dialog.rbSubAerial);
  EXPECT_EQ(dialog.rbSubAqueous->nextInFocusChain(), dialog.btnOk);
  SaveDialogScreenshot(dialog, QStringLiteral("beach-profile-type"));
}

// The selection carries over from case to case, as all run in one test. "OK as it opens" must stay
// first: it relies on the sub-aqueous kind that SetUp left selected. The later accepting cases
// click their own kind.
TEST_F(ProfileTypeDialog, AnswersTheChosenKindsCode) {
  struct TCase {
    const char* Name;
    std::function<void(TBeachProfileDialog&)> Drive;
    // What Execute must return. Both ways of cancelling give bplAsk, even with another kind
    // selected.
    int Code;
  };
  const TCase cases[] = {
      {"OK as it opens", [](TBeachProfileDialog& D) { QTest::mouseClick(D.btnOk, Qt::LeftButton); }, bplGeneral},
      {"Cyclone", [](TBeachProfileDialog& D) { D.rbCyclone->click(), D.btnOk->click(); }, bplCyclone},
      {"Sub-Aerial with Return",
       [](TBeachProfileDialog& D) {
         D.rbSubAerial->click();
         // The key goes to the dialog itself, not to a button, so it is the default button that
         // QDialog clicks on Return.
         QTest::keyClick(&D, Qt::Key_Return);
       },
       bplSubAerial},
      {"Cancel", [](TBeachProfileDialog& D) { D.rbCyclone->click(), D.btnCancel->click(); }, bplAsk},
      {"Escape", [](TBeachProfileDialog& D) { QTest::keyClick(&D, Qt::Key_Escape); }, bplAsk},
  };
  for (const TCase& c : cases) {
    WhenShown(c.Drive);
    EXPECT_EQ(TBeachProfileDialog::Execute(), c.Code) << c.Name;
  }
}

TEST_F(ProfileTypeDialog, RemembersTheKindLeftSelectedEvenWhenCancelled) {
  WhenShown([](TBeachProfileDialog& D) { D.rbCyclone->click(), D.btnCancel->click(); });
  EXPECT_EQ(TBeachProfileDialog::Execute(), bplAsk);
  WhenShown([](TBeachProfileDialog& D) {
    // The first dialog was cancelled with Cyclone selected, and this second one opens on Cyclone.
    EXPECT_TRUE(D.rbCyclone->isChecked());
    D.rbSubAerial->click();
    D.btnOk->click();
  });
  EXPECT_EQ(TBeachProfileDialog::Execute(), bplSubAerial);
  TBeachProfileDialog dialog(nullptr);
  EXPECT_TRUE(dialog.rbSubAerial->isChecked());
}

// With bplAsk the array shows the dialog itself. Cancelling gives a null profile and leaves the
// array empty; accepting adds one entry.
TEST_F(ProfileTypeDialog, TheArrayAddsAProfileOfTheChosenKind) {
  InstallBeachProfileDialog();
  auto pond = std::make_shared<TTestPond>(100);
  TArrayBeachProfile profiles(pond);
  WhenShown([](TBeachProfileDialog& D) { D.btnCancel->click(); });
  EXPECT_EQ(profiles.AddNew(bplAsk), nullptr);
  EXPECT_EQ(profiles.Count(), 0);
  // One drive covers both calls on the next line, so the dialog must appear only once between
  // them.
  WhenShown([](TBeachProfileDialog& D) { D.rbSubAerial->click(), D.btnOk->click(); });
  ASSERT_NE(profiles.AddNew(profiles.DetermineNewDataType()), nullptr);
  ASSERT_EQ(profiles.Count(), 1);
  auto* profile = dynamic_cast<TProfileDeposition*>(profiles.GetDataArray(0));
  ASSERT_NE(profile, nullptr);
  // The new profile shares the pond that the array was built with.
  EXPECT_EQ(profile->Pond(), pond);
}

}  // namespace BeachProfileDialogTest
