// The beach profile page over a bare model: the number boxes' rules and
// their undo, the reciprocal slope, the model and interpolation choices with
// the grid page they need, the items dropped with a deleted profile, and a
// fill that records nothing.
#include <gtest/gtest.h>

#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>
#include <QStackedWidget>
#include <cmath>
#include <functional>
#include <limits>

#include "app/ui/PageBeachProfile.h"
#include "core/ui/NumberBox.h"
#include "deposition/inputs/ArrayBeachProfile.h"
#include "deposition/inputs/ProfileLinear.h"
#include "tests/app/ui/PagesTestHost.h"

namespace BeachProfilePageTest {

// The user types Text into Box and finishes the entry.
void Type(TNumberBox* Box, const QString& Text) {
  Box->setText(Text);
  // Setting the text from code does not count as a finished entry in Qt, so the signal that Enter
  // or leaving the box would send is emitted by hand.
  Q_EMIT Box->editingFinished();
}

// Each test starts with the model's active profile shown on the page and its changed flag cleared,
// so a flag found set later comes from the test's own edits.
class BeachProfilePage : public ::testing::Test {
 protected:
  void SetUp() override {
    Profile = Host.Model->Profiles->ActiveData();
    // The page fills from the host's list, so this must be set before the fill; with a null list
    // it shows no profile.
    Host.List = Profile;
    Page.FillBeachProfilePage();
    Profile->SetDataChanged(false);
  }

  // Page is built on Host, so Host must stay declared before it: members are constructed in this
  // order and destroyed in reverse.
  TPagesTestHost Host;
  TProfileLinear* Profile = nullptr;
  TPageBeachProfile Page{Host};
};

TEST_F(BeachProfilePage, NumberBoxesStoreTheirRuleAndUndoToModelAndBox) {
  struct TCase {
    const char* Name;
    std::function<TNumberBox*(TPageBeachProfile&)> Box;
    const char* Typed;
    double Stored;
    // Read as double so that the whole-number iteration limit and the real-valued fields share one
    // comparison.
    std::function<double(const TProfileLinear&)> Field;
  };
  const auto slope = [](const TProfileLinear& P) { return P.Slope; };
  const auto iterations = [](const TProfileLinear& P) { return double(P.VariableSlopeData.MaxIterations); };
  // The slope loses its sign (-0.25 is stored as 0.25) but may be 0; the iteration limit loses its
  // sign too, and 0 is raised to 1. Parameter b keeps its minus.
  const TCase cases[] = {
      {"slope", [](TPageBeachProfile& P) { return P.edtSlope; }, "0.5", 0.5, slope},
      {"negative slope", [](TPageBeachProfile& P) { return P.edtSlope; }, "-0.25", 0.25, slope},
      {"zero slope", [](TPageBeachProfile& P) { return P.edtSlope; }, "0", 0, slope},
      {"iterations 0", [](TPageBeachProfile& P) { return P.edtMaxIterations; }, "0", 1, iterations},
      {"iterations -5", [](TPageBeachProfile& P) { return P.edtMaxIterations; }, "-5", 5, iterations},
      {"convergence", [](TPageBeachProfile& P) { return P.edtConvergence; }, "2.5", 2.5,
       [](const TProfileLinear& P) { return P.VariableSlopeData.Error; }},
      {"a", [](TPageBeachProfile& P) { return P.edtParamA; }, "150", 150,
       [](const TProfileLinear& P) { return P.VariableSlopeData.A; }},
      {"b", [](TPageBeachProfile& P) { return P.edtParamB; }, "-0.2", -0.2,
       [](const TProfileLinear& P) { return P.VariableSlopeData.B; }},
      {"c", [](TPageBeachProfile& P) { return P.edtCParam; }, "2", 2,
       [](const TProfileLinear& P) { return P.MasterInterpolate.C; }},
      {"d", [](TPageBeachProfile& P) { return P.edtDParam; }, "0.001", 0.001,
       [](const TProfileLinear& P) { return P.MasterInterpolate.D; }},
      {"shape factor", [](TPageBeachProfile& P) { return P.edtShapeFactor; }, "1.5", 1.5,
       [](const TProfileLinear& P) { return P.MasterInterpolate.Fn; }},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    // An empty history for each row, so the single item counted below belongs to this entry.
    Host.UndoRedo.Clear();
    Page.FillBeachProfilePage();
    Profile->SetDataChanged(false);
    TNumberBox* box = c.Box(Page);
    const double before = c.Field(*Profile);
    Type(box, QString::fromLatin1(c.Typed));
    EXPECT_EQ(c.Field(*Profile), c.Stored);
    EXPECT_TRUE(Profile->GetDataChanged());
    ASSERT_EQ(Host.UndoRedo.UndoStack().Count(), 1);
    // Cleared again after the entry, otherwise the check after the undo would pass on the mark the
    // entry itself left.
    Profile->SetDataChanged(false);
    Host.UndoRedo.DoUndo();
    EXPECT_EQ(c.Field(*Profile), before);
    EXPECT_DOUBLE_EQ(box->Value(), before);
    EXPECT_TRUE(Profile->GetDataChanged()) << "an undone edit counts as a change";
    Host.UndoRedo.DoRedo();
    EXPECT_EQ(c.Field(*Profile), c.Stored);
    // Puts the starting value back for the next row. Without it the row typing -0.25 would begin
    // at 0.5 instead of the profile's own slope.
    Host.UndoRedo.DoUndo();
  }
}

TEST_F(BeachProfilePage, TheSameValueAgainRecordsAndMarksNothing) {
  Type(Page.edtSlope, Page.edtSlope->text());
  // Equality goes by number: the shape factor starts at 1, so typing 1.0 is no edit.
  Type(Page.edtShapeFactor, QStringLiteral("1.0"));
  EXPECT_EQ(Host.UndoRedo.UndoStack().Count(), 0);
  EXPECT_FALSE(Profile->GetDataChanged());
  EXPECT_FALSE(Host.ProjectChanged);
}

TEST_F(BeachProfilePage, SlopeAndOneVerticalInStayReciprocal) {
  Type(Page.edtSlope, QStringLiteral("0"));
  EXPECT_EQ(Page.edtInvSlope->text(), QStringLiteral("INF"));
  Host.UndoRedo.DoUndo();
  // The slope is back at its starting 0.01, and the box must leave the INF text for the number
  // 100.
  EXPECT_DOUBLE_EQ(Page.edtInvSlope->Value(), 1 / 0.01);

  Type(Page.edtInvSlope, QStringLiteral("4"));
  EXPECT_EQ(Profile->Slope, 0.25);
  EXPECT_DOUBLE_EQ(Page.edtSlope->Value(), 0.25);
  // 0 in "1 V in" is an infinite slope.
  Type(Page.edtInvSlope, QStringLiteral("0"));
  EXPECT_EQ(Profile->Slope, std::numeric_limits<double>::infinity());
  // Both entries went through the slope box: one step back to the start.
  Host.UndoRedo.DoUndo();
  // The entries 4 and 0 took the slope from 0.01 to 0.25 and then to infinity, but share one undo
  // item that keeps the first old value, so the undo skips 0.25.
  EXPECT_EQ(Profile->Slope, 0.01);
  EXPECT_DOUBLE_EQ(Page.edtInvSlope->Value(), 100);
  // A slope of 0 undone after another edit shows an infinite "1 V in".
  Type(Page.edtSlope, QStringLiteral("0"));
  Host.UndoRedo.DoUndo();
  // The redo sets the slope to 0 with nothing typed, so the INF checked below shows that the redo
  // refreshes the reciprocal box as well.
  Host.UndoRedo.DoRedo();
  EXPECT_EQ(Profile->Slope, 0);
  EXPECT_EQ(Page.edtInvSlope->text(), QStringLiteral("INF"));
}

TEST_F(BeachProfilePage, ModelAndInterpolationChoicesShowTheGridPageTheyNeed) {
  // A click on the model already set records nothing.
  Page.rbLinearProfile->click();
  EXPECT_EQ(Host.UndoRedo.UndoStack().Count(), 0);
  EXPECT_FALSE(Host.ProjectChanged);

  // What one click must lead to: the model stored, whether the host shows its grid page, and the
  // sheet on top. Linear needs no grid, yet the constant sheet is expected for it.
  struct TStep {
    QRadioButton* Button;
    TProfileModel Model;
    bool Grid;
    QWidget* Sheet;
  } steps[] = {
      {Page.rbDefinedProfile, pmDefined, true, Page.tsDefined},
      {Page.rbMasterProfile, pmMaster, true, Page.tsMasterConstant},
      {Page.rbVariableMasterProfile, pmMasterVariable, true, Page.tsMasterVariable},
      {Page.rbLinearProfile, pmLinear, false, Page.tsMasterConstant},
  };
  // The order matters: the profile starts linear and every step picks a different model from the
  // one before, so each click records an item.
  for (const TStep& s : steps) {
    SCOPED_TRACE(static_cast<int>(s.Model));
    s.Button->click();
    EXPECT_EQ(Profile->ProfileModel, s.Model);
    EXPECT_EQ(Host.GridPage, s.Grid);
    EXPECT_EQ(Page.pcProfileData->currentWidget(), s.Sheet);
    // The page itself is never shown here, so isVisible would be false throughout; isVisibleTo
    // tells whether the group would appear along with the page.
    EXPECT_EQ(Page.grpInterpolation->isVisibleTo(&Page), Profile->IsMasterProfile());
  }
  // Unlike repeated entries in one number box, successive model choices are not merged, so each
  // can be undone by itself.
  EXPECT_EQ(Host.UndoRedo.UndoStack().Count(), 4);
  EXPECT_TRUE(Host.ProjectChanged);
  // Undone one by one back to linear.
  for (TProfileModel expected : {pmMasterVariable, pmMaster, pmDefined, pmLinear}) {
    Host.UndoRedo.DoUndo();
    EXPECT_EQ(Profile->ProfileModel, expected);
    EXPECT_TRUE(Page.ProfileModelButton(expected)->isChecked());
  }
  Host.UndoRedo.DoRedo();
  // All four clicks were undone, so one redo brings back the first of them, linear to defined.
  EXPECT_EQ(Profile->ProfileModel, pmDefined);

  // A master profile interpolated by a function keeps no grid.
  Page.rbMasterProfile->click();
  Page.rbFunctionConstant->click();
  EXPECT_EQ(Profile->MasterInterpolate.InterpolateType, piConstant);
  // The model alone does not decide on the grid: a master profile showed it in the steps above,
  // while its interpolation read from the data grid.
  EXPECT_FALSE(Host.GridPage);
  Host.UndoRedo.DoUndo();
  EXPECT_EQ(Profile->MasterInterpolate.InterpolateType, piDataGrid);
  EXPECT_TRUE(Page.rbDataGrid->isChecked());
}

// The four edits mix model, interpolation and number box items, so the drop is checked for each
// kind.
TEST_F(BeachProfilePage, DeletingTheProfileDropsEveryItemNamingIt) {
  Page.rbDefinedProfile->click();
  Page.rbMasterProfile->click();
  Page.rbFunctionVariable->click();
  Type(Page.edtShapeFactor, QStringLiteral("3"));
  ASSERT_EQ(Host.UndoRedo.UndoStack().Count(), 4);
  // The radio items belong to the profile, so none is left pointing at it.
  Host.UndoRedo.DisposeItem(Profile);
  // Only the history is told to let go; the profile itself stays in the model during this test.
  EXPECT_EQ(Host.UndoRedo.UndoStack().Count(), 0);
}

TEST_F(BeachProfilePage, FillingShowsTheProfileAndRecordsNothing) {
  auto* defined = dynamic_cast<TProfileLinear*>(Host.Model->Profiles->AddNew(bplSubAerial));
  // These settings differ from those of the profile already shown, so the fill has to switch radio
  // buttons and sheet, which must not be taken for user choices.
  defined->ProfileModel = pmMasterVariable;
  defined->MasterInterpolate.InterpolateType = piVariable;
  defined->Slope = 0.02;
  Host.List = defined;
  Host.ProjectChanged = false;
  Page.FillBeachProfilePage();
  EXPECT_EQ(Page.lblProfileType->text(), QStringLiteral("Profile Type: Subaerial"));
  EXPECT_TRUE(Page.rbVariableMasterProfile->isChecked());
  EXPECT_TRUE(Page.rbFunctionVariable->isChecked());
  EXPECT_EQ(Page.pcProfileData->currentWidget(), Page.tsMasterVariable);
  // The reciprocal is worked out during the fill too: 1 / 0.02 = 50.
  EXPECT_DOUBLE_EQ(Page.edtInvSlope->Value(), 50);
  // A fill that let its button changes write back could alter the model here.
  EXPECT_EQ(defined->ProfileModel, pmMasterVariable);
  EXPECT_EQ(Host.UndoRedo.UndoStack().Count(), 0);
  EXPECT_FALSE(Host.ProjectChanged);
  // With no profile to show, the fill must still run and replace the type shown before.
  Host.List = nullptr;
  Page.FillBeachProfilePage();
  EXPECT_EQ(Page.lblProfileType->text(), QStringLiteral("Profile Type: N/A"));
}

}  // namespace BeachProfilePageTest
