// "Pond": the refusals of OK (a level below the picked ground, an interval
// that is not above zero) and when the ground test no longer applies, the
// seed pick (taken, cancelled), the result of a close, and the four choices
// in the settings file (read back by configparser), written on Cancel too.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QCloseEvent>
#include <QJsonObject>
#include <QPushButton>
#include <cmath>
#include <limits>

#include "core/SpecialFolders.h"
#include "core/VeskIniFile.h"
#include "forms/surface/ui/DlgPondVolElevData.h"
#include "tests/core/IniParser.h"
#include "tests/forms/surface/ui/DialogTestSupport.h"

namespace PondDataDialogTest {

using SurfaceFormDialogTests::Type;

// Drives TDlgPondVolElevData through its own widgets and handlers, with message boxes answered in
// advance through Scripted() and the pick in the drawing replaced by a callback. The dialog keeps
// its choices in a section of the settings file, so the fixture erases that section before and
// after each test; a leftover would change the defaults the next dialog opens with. Stored choices
// are checked by two routes: the file read by another parser, and a second dialog opened on it.
class PondDataDialog : public SurfaceFormDialogTests::DialogTest {
 protected:
  void SetUp() override {
    DialogTest::SetUp();
    Erase();
  }
  void TearDown() override {
    Erase();
    DialogTest::TearDown();
  }
  static void Erase() {
    TVeskIniFile ini(DefaultIniName());
    ini.EraseSection(TDlgPondVolElevData::Section);
  }
  // Goes round TVeskIniFile on purpose: a value it wrote wrongly but read back the same way would
  // otherwise pass. A missing section comes back as an empty object, so the lookups then give
  // empty strings.
  static QJsonObject Stored() {
    return ParseIniIndependently(IniFolder() + DefaultIniName())[TDlgPondVolElevData::Section].toObject();
  }
};

TEST_F(PondDataDialog, OkRefusesWhatCannotFloodAndAcceptsTheRest) {
  struct TCase {
    const char* Name;
    QString X, Elevation, Interval;
    QString Message;  // empty: accepted
    // The level the dialog holds after OK. A level refused for lying below the ground is replaced
    // by the ground (100 becomes 102.3), while a refused interval leaves the typed 110 alone.
    double ElevationAfter;
  };
  // Picked at (50, 60) on ground 102.3.
  const TCase cases[] = {
      {"level below the picked ground", "50", "100", "0.5", "The pond elevation must be above the surface", 102.3},
      {"the seed typed elsewhere: no ground test", "50.2", "100", "0.5", QString(), 100},
      {"within 0.1 of the pick is still the pick", "50.09", "100", "0.5",
       "The pond elevation must be above the surface", 102.3},
      {"interval of zero", "50", "110", "0", "The elevation interval must be greater than zero.", 110},
      {"negative interval", "50", "110", "-1", "The elevation interval must be greater than zero.", 110},
      {"level at the ground is allowed", "50", "102.3", "0.25", QString(), 102.3},
  };
  for (const TCase& c : cases) {
    TDlgPondVolElevData dialog(nullptr, TCoOrd(50, 60, 102.3), {});
    EXPECT_EQ(dialog.edtMaxElevation->text(), QStringLiteral("102.30")) << c.Name;
    // X alone decides whether the seed is still the picked one: 50.2 is 0.2 away, so 100 passes
    // although the ground was 102.3; 50.09 is 0.09 away and 100 is refused.
    Type(dialog.edtXCoOrd, c.X);
    Type(dialog.edtMaxElevation, c.Elevation);
    Type(dialog.edtInterval, c.Interval);
    // Queued before OK, because the message is asked inside btnOkClick.
    if (!c.Message.isEmpty()) Scripted().Answer(mrOk);
    dialog.btnOkClick();
    if (c.Message.isEmpty()) {
      EXPECT_EQ(dialog.result(), mrOk) << c.Name;
      EXPECT_NEAR(dialog.CoOrd().x, c.X.toDouble(), 1e-12) << c.Name;
      EXPECT_NEAR(dialog.CoOrd().z, c.ElevationAfter, 1e-12) << c.Name;
    } else {
      ASSERT_FALSE(Scripted().Asked().empty()) << c.Name;
      EXPECT_EQ(Scripted().Asked().back().Text, c.Message) << c.Name;
      EXPECT_EQ(dialog.result(), 0) << c.Name << ": the dialog stays";
      EXPECT_NEAR(dialog.MaxElevation(), c.ElevationAfter, 1e-9) << c.Name;
    }
    // Drops the recorded messages, so the next refusal cannot pass on this one's text.
    Scripted().Reset();
  }
}

TEST_F(PondDataDialog, SelectPointTakesAPickAndKeepsTheOldPointOnCancel) {
  // One entry for each click on the pick button; NaN coordinates stand for a cancelled pick. A
  // further click needs a further entry, as front() on an empty vector is undefined.
  std::vector<TCoOrd> answers{TCoOrd(7, 8, 9.5), TCoOrd(NAN, NAN, NAN)};
  QStringList prompts;
  // The callback holds answers and prompts by reference, so both are declared before the dialog
  // and outlive it.
  TDlgPondVolElevData dialog(nullptr, TCoOrd(1, 2, 3), [&](const QString& Prompt) {
    prompts << Prompt;
    const TCoOrd answer = answers.front();
    answers.erase(answers.begin());
    return answer;
  });
  dialog.show();
  dialog.btnSelectPointClick();
  EXPECT_TRUE(dialog.isVisible()) << "shown again after the pick";
  EXPECT_EQ(dialog.Point().x, 7);
  EXPECT_EQ(dialog.edtMaxElevation->text(), QStringLiteral("9.50"));
  dialog.btnSelectPointClick();  // cancelled
  EXPECT_EQ(dialog.Point().x, 7) << "a cancelled pick keeps the point";
  EXPECT_EQ(dialog.edtXCoOrd->text(), QStringLiteral("7.00"));
  // Two equal entries: the callback ran once for each click, the cancelled one included.
  EXPECT_EQ(prompts, QStringList(2, QStringLiteral("Select a point in the pond basin")));
  // A close without an answer is a Cancel, and only hides the dialog.
  dialog.close();
  EXPECT_EQ(dialog.result(), mrCancel);
  EXPECT_FALSE(dialog.isVisible());
}

TEST_F(PondDataDialog, ChoicesAreStoredAlsoOnCancel) {
  {
    TDlgPondVolElevData dialog(nullptr, TCoOrd(0, 0, 0), {});
    EXPECT_FALSE(dialog.chkViewCurve->isChecked());
    EXPECT_EQ(dialog.edtInterval->text(), QStringLiteral("0.500"));
    dialog.chkViewCurve->setChecked(true);
    dialog.chkGenerateBoundaryStrings->setChecked(true);
    Type(dialog.edtInterval, QStringLiteral("0.25"));
    dialog.btnCancel->click();
    EXPECT_EQ(dialog.result(), mrCancel);
  }
  // Read only after the block has destroyed the first dialog.
  const QJsonObject stored = Stored();
  EXPECT_EQ(stored[QStringLiteral("ViewGraph")].toString(), QStringLiteral("1"));
  EXPECT_EQ(stored[QStringLiteral("BoundaryStrings")].toString(), QStringLiteral("1"));
  // Not touched above: an unchanged choice is written too, with its default.
  EXPECT_EQ(stored[QStringLiteral("CopyToClipboard")].toString(), QStringLiteral("0"));
  // Compared as a number, so the count of decimals in the file is left open.
  EXPECT_DOUBLE_EQ(stored[QStringLiteral("ElevationInterval")].toString().toDouble(), 0.25);
  TDlgPondVolElevData again(nullptr, TCoOrd(0, 0, 0), {});
  EXPECT_TRUE(again.chkViewCurve->isChecked());
  EXPECT_TRUE(again.chkGenerateBoundaryStrings->isChecked());
  EXPECT_FALSE(again.chkCopyToClipboard->isChecked());
  EXPECT_EQ(again.edtInterval->text(), QStringLiteral("0.250"));
}

}  // namespace PondDataDialogTest
