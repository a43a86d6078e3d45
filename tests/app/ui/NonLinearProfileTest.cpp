// The non-linear beach profile dialog: the curve's points (worked values and
// numpy's F (1 - t)^S over the same summed chainages), the refusals of OK,
// the profile type buttons, and the one undo item of what the dialog changed.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QRadioButton>
#include <QString>
#include <QStringList>
#include <cmath>
#include <random>

#include "app/ui/DlgBeachProfileNonLinear.h"
#include "core/Undo.h"
#include "deposition/inputs/ProfileLinear.h"
#include "tests/support/ExternalProgram.h"
#include "tests/support/ScriptedPlatform.h"

namespace NonLinearProfileTest {

// Checks the dialog that replaces a beach profile's nodes with a power curve, first through the
// static CurvePoints alone and then through the dialog's boxes and buttons. The curve is held
// against worked values and against a numpy script run as a separate process. The fixture gives
// the dialog tests a fresh two-node profile; they type into the boxes, call accept or reject, and
// read the profile back as plain x and y pairs through Nodes. What the dialog changed is taken
// from it with TakeUndoItem after it has closed and handed to a local TUndoRedo, which then steps
// back and forth.
std::vector<T2DCoOrd> Nodes(TProfileLinear& Profile) {
  std::vector<T2DCoOrd> nodes;
  for (int i = 0; i < Profile.Count(); ++i) {
    const TCoOrd c = Profile.Node(i)->CoOrd;
    nodes.push_back({c.x, c.y});
  }
  return nodes;
}

TEST(NonLinearProfile, CurvePointsOfWorkedCases) {
  // N counts steps, so N 4 expects five points. With S 2 the point at 0.25 is (1 - 0.25)^2 =
  // 0.5625. With S 0 the last point is 0 to the power 0, which pow gives as 1, so the full fall of
  // 10 remains at x 200.
  struct TCase {
    const char* Name;
    int N;
    double S, L, F;
    std::vector<T2DCoOrd> Expected;
  } cases[] = {
      {"N 4, S 2, master", 4, 2, 1, 1, {{0, 1}, {0.25, 0.5625}, {0.5, 0.25}, {0.75, 0.0625}, {1, 0}}},
      {"N 1 gives the two ends", 1, 1.5, 200, 10, {{0, 10}, {200, 0}}},
      {"S 0 keeps the fall at both ends", 1, 0, 200, 10, {{0, 10}, {200, 10}}},
      {"defined, N 2, S 1", 2, 1, 100, 4, {{0, 4}, {50, 2}, {100, 0}}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const std::vector<T2DCoOrd> points = TDlgBeachProfileNonLinear::CurvePoints(c.N, c.S, c.L, c.F);
    // The loop below indexes Expected by the position in points, so a differing size must end the
    // test here.
    ASSERT_EQ(points.size(), c.Expected.size());
    for (size_t i = 0; i < points.size(); ++i) {
      // Exact comparison works because the steps used, 0.25, 0.5 and 1, and the values built from
      // them have exact binary forms.
      EXPECT_EQ(points[i].x, c.Expected[i].x) << i;
      EXPECT_EQ(points[i].y, c.Expected[i].y) << i;
    }
  }
}

TEST(NonLinearProfile, CurvePointsAgreeWithNumpy) {
  const QString python = PythonWith("numpy");
  if (python.isEmpty()) GTEST_SKIP() << "python3-numpy is not installed";
  // The fixed seed repeats the same cases on each run with a given standard library, so a failure
  // can be reproduced.
  std::mt19937 random(57);
  std::uniform_int_distribution<int> count(1, 60);
  // Sizes start at 0.5, which keeps L and F positive; the tolerance for y further down is a
  // multiple of F and would vanish with it.
  std::uniform_real_distribution<double> shape(0, 4), size(0.5, 500);
  struct TCase {
    int N;
    double S, L, F;
  };
  std::vector<TCase> cases;
  for (int i = 0; i < 40; ++i) cases.push_back({count(random), shape(random), size(random), size(random)});
  // Step 1/3 and 1/7 leave the summed last chainage just off 1.
  cases.push_back({3, 2.5, 1, 1});
  // A shape below 1 magnifies rounding at the far end: a gap of 1e-16 to 1 becomes 1e-8 under the
  // square root. The two sides therefore agree only if both sum the step in the same way.
  cases.push_back({7, 0.5, 10, 2});
  QString input;
  // Seventeen significant digits carry a double through text unchanged, so both sides compute from
  // identical inputs.
  for (const TCase& c : cases)
    input += QStringLiteral("%1 %2 %3 %4\n").arg(c.N).arg(c.S, 0, 'g', 17).arg(c.L, 0, 'g', 17).arg(c.F, 0, 'g', 17);
  // The script adds d to t step by step instead of using i / n, because the rounding of that sum
  // is part of what is compared. A t above 1 gives 0, since a negative base with a fractional
  // power would be nan. The %r form prints digits that read back as the same double.
  const TProgramResult result = RunProgram(python, {QStringLiteral("-c"), QStringLiteral(R"(
import sys
import numpy as np
for line in sys.stdin:
    n, s, l, f = line.split()
    n = int(n); s, l, f = float(s), float(l), float(f)
    t = np.float64(0.0)
    d = np.float64(1.0) / n
    out = []
    for i in range(n + 1):
        y = 0.0 if t > 1.0 else f * np.power(1.0 - t, s)
        out.append('%r %r' % (float(t * l), float(y)))
        t = t + d
    print(' '.join(out))
)")},
                                           input.toUtf8());
  // Checked before the output is parsed, so a script failure shows Python's own error text and not
  // a confusing count mismatch.
  ASSERT_EQ(result.ExitCode, 0) << result.Errors.toStdString();
  const QStringList lines = result.Output.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
  ASSERT_EQ(lines.size(), static_cast<qsizetype>(cases.size()));
  for (size_t k = 0; k < cases.size(); ++k) {
    const TCase& c = cases[k];
    SCOPED_TRACE(lines[static_cast<qsizetype>(k)].left(60).toStdString());
    const std::vector<T2DCoOrd> points = TDlgBeachProfileNonLinear::CurvePoints(c.N, c.S, c.L, c.F);
    const QStringList values = lines[static_cast<qsizetype>(k)].split(QLatin1Char(' '));
    // Each point is printed as x then y, so N 4 gives five points and ten values, with point i at
    // positions 2i and 2i + 1.
    ASSERT_EQ(values.size(), static_cast<qsizetype>(2 * points.size()));
    for (size_t i = 0; i < points.size(); ++i) {
      EXPECT_DOUBLE_EQ(points[i].x, values[static_cast<qsizetype>(2 * i)].toDouble()) << i;
      // The tolerance scales with the fall and not with y, which shrinks towards 0 at the far end,
      // where a tolerance relative to y would leave no room for last-digit differences between two
      // power functions.
      EXPECT_NEAR(points[i].y, values[static_cast<qsizetype>(2 * i + 1)].toDouble(), 1e-13 * c.F) << i;
    }
  }
}

class NonLinearProfileDialog : public ::testing::Test {
 protected:
  // The changed flag is cleared after the nodes are added, so a flag found set later comes from
  // the test's own steps. The starting nodes (0, 5) and (100, 0) are what the undo checks expect
  // back.
  void SetUp() override {
    Scripted().Reset();
    Profile.Add(TCoOrd(0, 5, 0));
    Profile.Add(TCoOrd(100, 0, 0));
    Profile.SetDataChanged(false);
  }
  // An answer that was scripted but never asked for fails the test, so a message that did not
  // appear cannot go unnoticed.
  void TearDown() override { EXPECT_TRUE(Scripted().AllAnswered()); }

  TProfileLinear Profile;
};

TEST_F(NonLinearProfileDialog, RefusesBadEntriesWithTheirMessage) {
  // Each row breaks one box and keeps the boxes before it valid, so the expected message belongs
  // to that box alone. "0" and "-3" pass the whole-number check and fail the range check after it.
  struct TCase {
    const char* Points;
    const char* Shape;
    bool Defined;
    const char* Length;
    const char* Fall;
    const char* Message;
    int Focused;  // 0 points, 1 shape, 2 length, 3 fall
  } cases[] = {
      {"", "2", false, "", "", "An integer value is required for the number of points.", 0},
      {"2.5", "2", false, "", "", "An integer value is required for the number of points.", 0},
      {"0", "2", false, "", "", "The number of interpolation points must be greater than zero.", 0},
      {"-3", "2", false, "", "", "The number of interpolation points must be greater than zero.", 0},
      {"4", "x", false, "", "", "A real number is required for the Shape Factor.", 1},
      {"4", "-0.5", false, "", "", "The Shape Factor must be positive.", 1},
      {"4", "2", true, "abc", "1", "A real number is required for the Beach Length.", 2},
      {"4", "2", true, "0", "1", "The Beach Length must be greater than zero.", 2},
      {"4", "2", true, "10", "", "A real number is required for the Beach Fall.", 3},
      {"4", "2", true, "10", "-1", "The Beach Fall must be greater than zero.", 3},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Message);
    // The length and fall rows need the defined model, since a master profile ignores both boxes.
    Profile.ProfileModel = c.Defined ? pmDefined : pmMaster;
    TDlgBeachProfileNonLinear dialog(nullptr, &Profile);
    // The dialog has to be shown first: isVisible would be false for one never opened, and the
    // check that it stays open would mean nothing.
    dialog.show();
    dialog.edtPointCount->setText(QString::fromLatin1(c.Points));
    dialog.edtShapeFactor->setText(QString::fromLatin1(c.Shape));
    dialog.edtBeachLength->setText(QString::fromLatin1(c.Length));
    dialog.edtBeachFall->setText(QString::fromLatin1(c.Fall));
    // The reset limits the count of questions to this row, and the answer must be queued before
    // accept, which asks for it while it runs.
    Scripted().Reset();
    Scripted().Answer(mrOk);
    dialog.accept();
    ASSERT_EQ(Scripted().Asked().size(), 1u);
    EXPECT_EQ(Scripted().Asked()[0].Text, QString::fromLatin1(c.Message));
    EXPECT_EQ(Scripted().Asked()[0].Type, mtWarning);
    EXPECT_TRUE(dialog.isVisible()) << "the dialog stays open";
    // The order of this array is the meaning of Focused: 0 points, 1 shape, 2 length, 3 fall.
    QLineEdit* boxes[] = {dialog.edtPointCount, dialog.edtShapeFactor, dialog.edtBeachLength, dialog.edtBeachFall};
    EXPECT_EQ(dialog.focusWidget(), boxes[c.Focused]);
    EXPECT_EQ(Profile.Count(), 2) << "nothing replaced";
    EXPECT_EQ(dialog.TakeUndoItem(), nullptr);
  }
}

TEST_F(NonLinearProfileDialog, MasterIgnoresLengthAndFallAndOkIsOneUndoStep) {
  Profile.ProfileModel = pmMaster;
  TDlgBeachProfileNonLinear dialog(nullptr, &Profile);
  EXPECT_TRUE(dialog.rbtnMaster->isChecked());
  EXPECT_FALSE(dialog.edtBeachLength->isEnabled());
  dialog.edtPointCount->setText(QStringLiteral("4"));
  dialog.edtShapeFactor->setText(QStringLiteral("2"));
  // A defined profile would refuse both of these texts. setText works on a disabled box too, so
  // the entries are really there when accept runs.
  dialog.edtBeachLength->setText(QStringLiteral("not a number"));
  dialog.edtBeachFall->setText(QStringLiteral("-7"));
  dialog.accept();
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  const std::vector<T2DCoOrd> curve = {{0, 1}, {0.25, 0.5625}, {0.5, 0.25}, {0.75, 0.0625}, {1, 0}};
  // Sizes are compared first, so the loop never reads B past its end. Exact equality is fine for
  // these values, which are sums of powers of two.
  const auto same = [](const std::vector<T2DCoOrd>& A, const std::vector<T2DCoOrd>& B) {
    if (A.size() != B.size()) return false;
    for (size_t i = 0; i < A.size(); ++i)
      if (A[i].x != B[i].x || A[i].y != B[i].y) return false;
    return true;
  };
  EXPECT_TRUE(same(Nodes(Profile), curve));
  EXPECT_TRUE(Profile.GetDataChanged());

  // The old points are kept by the undo item, not freed: an item of the
  // grid that names one of them stays good.
  TUndoRedo undoRedo;
  undoRedo.Add(dialog.TakeUndoItem());
  EXPECT_EQ(undoRedo.UndoStack().Count(), 1);
  undoRedo.DoUndo();
  EXPECT_TRUE(same(Nodes(Profile), {{0, 5}, {100, 0}}));
  undoRedo.DoRedo();
  EXPECT_TRUE(same(Nodes(Profile), curve));
  // The second undo shows that the redo left the item able to restore the old nodes again.
  undoRedo.DoUndo();
  EXPECT_TRUE(same(Nodes(Profile), {{0, 5}, {100, 0}}));
}

TEST_F(NonLinearProfileDialog, LinearAndVariableProfilesAreWrittenAsMasterKeepingTheirModel) {
  // Neither model has a button, so both stay unchecked. The second pass starts from the three
  // nodes written by the first; only the model is set anew.
  for (TProfileModel model : {pmLinear, pmMasterVariable}) {
    SCOPED_TRACE(static_cast<int>(model));
    Profile.ProfileModel = model;
    TDlgBeachProfileNonLinear dialog(nullptr, &Profile);
    EXPECT_FALSE(dialog.rbtnMaster->isChecked());
    EXPECT_FALSE(dialog.rbtnDefined->isChecked());
    dialog.edtPointCount->setText(QStringLiteral("2"));
    dialog.edtShapeFactor->setText(QStringLiteral("1"));
    // Length 50 and fall 3 must have no effect: the curve still ends at x 1 and starts at y 1.
    dialog.edtBeachLength->setText(QStringLiteral("50"));
    dialog.edtBeachFall->setText(QStringLiteral("3"));
    dialog.accept();
    const std::vector<T2DCoOrd> nodes = Nodes(Profile);
    ASSERT_EQ(nodes.size(), 3u);
    EXPECT_EQ(nodes[2].x, 1.0);
    EXPECT_EQ(nodes[0].y, 1.0);
    EXPECT_EQ(Profile.ProfileModel, model);
  }
}

TEST_F(NonLinearProfileDialog, TypeButtonsChangeTheModelAtOnceAndCancelKeepsItUndoably) {
  Profile.ProfileModel = pmMaster;
  TDlgBeachProfileNonLinear dialog(nullptr, &Profile);
  dialog.rbtnDefined->click();
  EXPECT_EQ(Profile.ProfileModel, pmDefined);
  EXPECT_TRUE(dialog.edtBeachLength->isEnabled());
  EXPECT_TRUE(dialog.edtBeachFall->isEnabled());
  dialog.reject();
  EXPECT_EQ(Profile.ProfileModel, pmDefined) << "the choice stays after a cancel";
  EXPECT_EQ(Profile.Count(), 2) << "points untouched";
  EXPECT_TRUE(Profile.GetDataChanged());
  TUndoRedo undoRedo;
  // The click changed the model before the cancel, so the dialog still hands out an item for it
  // even though no points were replaced.
  undoRedo.Add(dialog.TakeUndoItem());
  undoRedo.DoUndo();
  EXPECT_EQ(Profile.ProfileModel, pmMaster);
  undoRedo.DoRedo();
  EXPECT_EQ(Profile.ProfileModel, pmDefined);
}

TEST_F(NonLinearProfileDialog, DefinedProfileScalesToLengthAndFallAndUndoRestoresTheModel) {
  Profile.ProfileModel = pmMaster;
  TDlgBeachProfileNonLinear dialog(nullptr, &Profile);
  dialog.rbtnDefined->click();
  dialog.edtPointCount->setText(QStringLiteral("2"));
  dialog.edtShapeFactor->setText(QStringLiteral("1"));
  dialog.edtBeachLength->setText(QStringLiteral("100"));
  dialog.edtBeachFall->setText(QStringLiteral("4"));
  dialog.accept();
  const std::vector<T2DCoOrd> nodes = Nodes(Profile);
  ASSERT_EQ(nodes.size(), 3u);
  // N 2 puts the middle point at half the length, 50, and S 1 makes the fall linear, so y is 4 *
  // (1 - 0.5) = 2.
  EXPECT_EQ(nodes[1].x, 50);
  EXPECT_EQ(nodes[1].y, 2);
  TUndoRedo undoRedo;
  undoRedo.Add(dialog.TakeUndoItem());
  // The model changed at the click and the points at accept, yet one undo takes back both.
  undoRedo.DoUndo();
  EXPECT_EQ(Profile.ProfileModel, pmMaster);
  EXPECT_EQ(Profile.Count(), 2);
}

}  // namespace NonLinearProfileTest
