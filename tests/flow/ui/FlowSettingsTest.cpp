// The flow model's settings dialog and the flow frames: what they show,
// that nothing reaches the model before "Ok", the friction laws, the
// initial values, the boundary picker and the result summary.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <cmath>

#include "core/FileData.h"
#include "core/ui/NumberBox.h"
#include "flow/FDBoundary.h"
#include "flow/FDBoundaryLine.h"
#include "flow/FVSW.h"
#include "flow/SWBoundary.h"
#include "flow/ui/DlgFDInitialCondition.h"
#include "flow/ui/DlgOptionsFD.h"
#include "flow/ui/FmeResultSummaryFD.h"
#include "flow/ui/FmeRunControl.h"
#include "flow/ui/FmeSWBoundary.h"
#include "flow/ui/FmeSWFriction.h"
#include "tests/core/LocaleScope.h"
#include "tests/core/ui/WidgetTesting.h"
#include "tests/flow/FlowDocumentSupport.h"
#include "tests/support/ScriptedPlatform.h"

namespace FlowSettingsTest {

using namespace FlowTest;

// Two surfaces: the first without values, the second with two values.
class FlowSettings : public ::testing::Test {
 protected:
  // Plain becomes combo index 0 and Valued index 1. The model starts on Plain with no value, one
  // boundary list and one boundary line, and the tests below count on exactly this state.
  void SetUp() override {
    Scripted().Reset();
    // This flag is shared by the whole program, so it is cleared before and after each test to
    // keep one test's "Ok" from showing up in the next.
    ModelDataChanged = false;
    Plain = AddGridSurface(Surfaces, 2, 2, 1, FlatBed());
    Valued = AddGridSurface(Surfaces, 3, 2, 1, FlatBed(5));
    // Each call adds one named value to the surface, so "Start" gets value index 0 and "Flood"
    // index 1.
    Valued->GetNodesSurface()->ElevationsToValues(QStringLiteral("Start"));
    Valued->GetNodesSurface()->ElevationsToValues(QStringLiteral("Flood"));
    Model = TNumericalMethodDynamic::Create<TFVSW>(FileVerifier, &Surfaces, nullptr);
    auto manning = std::make_shared<TSf2DManning>();
    manning->n = 0.05f;
    Model->ModelData->SetSf(manning);
    // A boundary line on the model's surface, which a change of surface
    // would empty.
    Model->ModelData->Boundaries()->AddNew(swbHead);
    TFDBoundaryLine* line = Model->ModelData->BoundaryLines()->AddNewLine();
    line->Add(static_cast<TNodeSurface*>(Plain->GetNodesSurface()->GetNode(0)));
  }
  void TearDown() override {
    ModelDataChanged = false;
    // The script is checked before Reset, which would wipe the state being checked.
    EXPECT_TRUE(Scripted().AllAnswered());
    Scripted().Reset();
  }
  // Every call builds a new dialog on the same model, so a test can cancel one, confirm the next
  // and open a third to see what was stored.
  std::unique_ptr<TDlgOptionsFD> Dialog() {
    return TDlgOptions::Create<TDlgOptionsFD>(nullptr, Model->ResultFile(), Model.get());
  }
  int LineCount() const { return Model->ModelData->BoundaryLines()->Count(); }

  // Fixes the decimal point and the thousands separator, so typed and shown numbers such as "0.05"
  // do not depend on the machine's settings.
  TLocaleScope Locale{QLatin1Char('.'), QLatin1Char(',')};
  TArraySurface Surfaces;
  ISurfacePtr Plain, Valued;
  // Declared after Surfaces, whose address it was created with: members are destroyed in reverse
  // order, so the model goes before the surfaces.
  std::unique_ptr<TFVSW> Model;
};

QStringList Items(const QComboBox& Box) {
  QStringList items;
  for (int i = 0; i < Box.count(); ++i) items += Box.itemText(i);
  return items;
}

}  // namespace FlowSettingsTest

using namespace FlowSettingsTest;

// A surface without values: the value list is off. Choosing the surface
// with values lists them and offers the one the surface suggests; the model
// changes only on "Ok" (its boundary lines are kept on "Cancel").
TEST_F(FlowSettings, SurfaceAndValueApplyOnOk) {
  // Cancel runs first because it must leave the model as SetUp made it; the Ok pass then starts
  // from that same state.
  for (const bool confirm : {false, true}) {
    SCOPED_TRACE(confirm ? "Ok" : "Cancel");
    auto dialog = Dialog();
    ASSERT_TRUE(ShowActive(*dialog));
    EXPECT_EQ(dialog->PageIndex(), dialog->tsModelData);
    EXPECT_EQ(dialog->cbxSurfaceFD->currentIndex(), 0);
    EXPECT_FALSE(dialog->cbxValues->isEnabled());
    EXPECT_EQ(Model->ModelData->ValueIndex(), TModelDataSW::NoValue);
    dialog->cbxSurfaceFD->setCurrentIndex(1);
    EXPECT_TRUE(dialog->cbxValues->isEnabled());
    EXPECT_EQ(Items(*dialog->cbxValues),
              (QStringList{QStringLiteral("None"), QStringLiteral("Start"), QStringLiteral("Flood")}));
    // The new surface's values are not shown: the first is offered.
    EXPECT_EQ(dialog->cbxValues->currentIndex(), 1);
    // The list starts with "None", so its index is one ahead of the model's: entry 2, "Flood", is
    // stored as value index 1.
    dialog->cbxValues->setCurrentIndex(2);
    EXPECT_EQ(Model->ModelData->Surface(), Plain) << "nothing before Ok";
    EXPECT_EQ(LineCount(), 1);
    SaveDialogScreenshot(*dialog, QStringLiteral("FlowSettingsModelData"));
    QTest::mouseClick(confirm ? dialog->btnOk : dialog->btnCancel, Qt::LeftButton);
    EXPECT_EQ(Model->ModelData->Surface(), confirm ? Valued : Plain);
    EXPECT_EQ(Model->ModelData->ValueIndex(), confirm ? 1 : TModelDataSW::NoValue);
    // The node data keeps a value index of its own, which has to follow the model's.
    EXPECT_EQ(Model->ModelData->UNode.ValueIndex(), confirm ? 1 : TModelDataSW::NoValue);
    // Moving to another surface empties the boundary lines, so the count drops from 1 to 0 on
    // "Ok". A count still at 1 after "Cancel" shows that the surface was never switched behind the
    // dialog.
    EXPECT_EQ(LineCount(), confirm ? 0 : 1);
    EXPECT_EQ(ModelDataChanged.load(), confirm);
  }
  // Opened again on the chosen surface: "None" stores no value.
  auto dialog = Dialog();
  EXPECT_EQ(dialog->cbxSurfaceFD->currentIndex(), 1);
  EXPECT_EQ(dialog->cbxValues->currentIndex(), 2);
  // Entry 0 is "None". It must turn the stored index 1 back into NoValue and not into index 0,
  // which would mean "Start".
  dialog->cbxValues->setCurrentIndex(0);
  dialog->btnOk->click();
  EXPECT_EQ(Model->ModelData->ValueIndex(), TModelDataSW::NoValue);
}

// Friction: the dialog edits a copy; a change of model carries n over to a
// new Bingham law with its own defaults; "Cancel" keeps the model's law.
TEST_F(FlowSettings, FrictionLawIsACopyUntilOk) {
  // Holding the pointer lets the Cancel pass check that the model still has the very same law
  // object, not merely one with equal numbers.
  const ISf2DPtr original = Model->ModelData->Sf();
  for (const bool confirm : {false, true}) {
    SCOPED_TRACE(confirm ? "Ok" : "Cancel");
    auto dialog = Dialog();
    ASSERT_TRUE(ShowActive(*dialog));
    // The friction page has to be the current one, because isVisible is false for a box on a
    // hidden page whatever the law is.
    dialog->NavigationAction(dialog->tsFriction)->trigger();
    TFmeSWFriction& frame = *dialog->fmeFriction;
    EXPECT_EQ(dialog->cbxFrictionModel->currentIndex(), 0);
    EXPECT_FALSE(frame.edtDensity->isVisible());
    // The law holds n in single precision; the box gives back that value
    // and shows the number the user typed.
    EXPECT_EQ(frame.edtManning->Value(), 0.05f);
    EXPECT_EQ(frame.edtManning->text(), QStringLiteral("0.05"));
    // Entry 1 makes the dialog replace its law with a new Bingham one. Only n, 0.05, comes from
    // the old law; yield stress, viscosity and density are the new law's defaults.
    dialog->cbxFrictionModel->setCurrentIndex(1);
    // A plain pointer into the law the dialog holds. It does not keep the law alive, so the model
    // combo must not be changed again while it is in use.
    auto* bingham = dynamic_cast<TSf2DBingham*>(dialog->Friction().get());
    ASSERT_NE(bingham, nullptr);
    EXPECT_TRUE(frame.edtDensity->isVisible());
    EXPECT_EQ(frame.edtManning->Value(), 0.05f);
    EXPECT_EQ(frame.edtYieldStress->Value(), 10000);
    // A value this small is compared with a tolerance, here a millionth of the value itself, since
    // 0.000001 has no exact binary form.
    EXPECT_NEAR(frame.edtViscosity->Value(), 0.000001, 1e-12);
    EXPECT_EQ(frame.edtDensity->Value(), 1500);
    // Clearing first makes the typed digits replace the default 1500 instead of being added to it.
    frame.edtDensity->clear();
    QTest::keyClicks(frame.edtDensity, QStringLiteral("1800"));
    EXPECT_EQ(bingham->rho, 1800) << "the box writes into the law as it changes";
    SaveDialogScreenshot(*dialog, QStringLiteral("FlowSettingsFriction"));
    QTest::mouseClick(confirm ? dialog->btnOk : dialog->btnCancel, Qt::LeftButton);
    if (!confirm) {
      EXPECT_EQ(Model->ModelData->Sf(), original);
      EXPECT_EQ(Model->ModelData->Sf()->FrictionModel(), 0);
    } else {
      // The stored law is looked up again through the model, so the check covers what "Ok" handed
      // over and not just the dialog's own object.
      auto* stored = dynamic_cast<TSf2DBingham*>(Model->ModelData->Sf().get());
      ASSERT_NE(stored, nullptr);
      EXPECT_EQ(stored->n, 0.05f);
      EXPECT_EQ(stored->rho, 1800);
    }
  }
}

// The scheme, the default boundary and the run control's value reach the
// model on "Ok"; a value the control cannot take keeps the dialog open.
TEST_F(FlowSettings, SchemeBoundaryAndRunControl) {
  auto dialog = Dialog();
  ASSERT_TRUE(ShowActive(*dialog));
  EXPECT_EQ(dialog->cbxUnsteady->currentIndex(), Model->ModelData->UnsteadyModel());
  EXPECT_EQ(dialog->cbxDefaultBoundaryType->currentIndex(), 0);
  // These two choices are made before the run control's value is refused, so the test can see
  // whether a refused "Ok" applies part of the dialog.
  dialog->cbxUnsteady->setCurrentIndex(2);
  dialog->cbxDefaultBoundaryType->setCurrentIndex(1);
  dialog->NavigationAction(dialog->tsRunControl)->trigger();
  TNumberBox* value = dialog->FmeRunControl->edtValue;
  value->clear();
  QTest::keyClicks(value, QStringLiteral("-5"));
  // Queues the reply to the message that refuses -5. It must be in place before the click, because
  // the message comes up while the click is being handled.
  Scripted().Answer(mrOk);
  QTest::mouseClick(dialog->btnOk, Qt::LeftButton);
  // A QDialog that has not been closed reports result 0; Accepted would mean that the refused
  // value had gone through.
  EXPECT_EQ(dialog->result(), 0) << "refused, the dialog stays";
  EXPECT_EQ(dialog->PageIndex(), dialog->tsRunControl);
  // The scheme was set to 2 on another page, yet the model still has 0: one refused entry holds
  // back all of these changes.
  EXPECT_EQ(Model->ModelData->UnsteadyModel(), 0);
  value->clear();
  QTest::keyClicks(value, QStringLiteral("90"));
  QTest::mouseClick(dialog->btnOk, Qt::LeftButton);
  EXPECT_EQ(dialog->result(), QDialog::Accepted);
  EXPECT_EQ(Model->ModelData->UnsteadyModel(), 2);
  // Entry 1 of the default boundary combo stands for swbOutfall.
  EXPECT_EQ(Model->ModelData->UElement.Edges.BoundaryDefaultType(), int(swbOutfall));
  // The cast is to a reference, so a control that holds no value throws std::bad_cast instead of
  // giving a null pointer.
  EXPECT_EQ(dynamic_cast<TNMRunControlValue&>(*Model->GetRunControl()).GetValue().toDouble(), 90);
}

// Each row opens a new dialog, sets it up and reads IC() without closing it. A quantity whose box
// is not ticked must come back as NaN, which tells "not given" apart from a real 0.
TEST_F(FlowSettings, InitialCondition) {
  struct TCase {
    bool Marked;
    const char* Target;  // the radio button chosen, none for as opened
    bool Head, VelX;
    const char* HeadText;
    TMarkedCondition MC;
    float h, u;  // NaN: not given
  };
  const float none = std::nanf("");
  // In the second row a head of -2 comes back as 0, so a negative head is raised to zero. In the
  // last row no nodes are identified, so the "Identified Nodes" button is disabled, its click does
  // nothing, and the condition stays mcDontCare.
  for (const TCase& c : {TCase{true, nullptr, false, false, "", mcMarked, none, none},
                         TCase{true, "Non-identified Nodes", true, true, "-2", mcNotMarked, 0, 1.5f},
                         TCase{true, "All Nodes", true, false, "2.25", mcDontCare, 2.25f, none},
                         TCase{false, "Identified Nodes", true, false, "1", mcDontCare, 1, none}}) {
    SCOPED_TRACE(testing::Message() << c.Marked << (c.Target ? c.Target : ""));
    TDlgFDInitialCondition dialog(c.Marked, nullptr);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Set Initial Values"));
    EXPECT_EQ(dialog.rbIdentifiedNodes->isEnabled(), c.Marked);
    // The button is found by its caption, so changing a caption without changing the table leaves
    // the dialog as it opened.
    if (c.Target)
      for (QRadioButton* b : dialog.findChildren<QRadioButton*>())
        if (b->text() == QLatin1String(c.Target)) b->click();
    dialog.chkHead->setChecked(c.Head);
    dialog.chkVelX->setChecked(c.VelX);
    dialog.edtHead->clear();
    QTest::keyClicks(dialog.edtHead, QLatin1String(c.HeadText));
    // The velocity box holds 1.5 in every row, but only the second row ticks it. The others show
    // that the tick decides, not the number in the box.
    dialog.edtVelX->SetValue(1.5);
    const TInitialCondition ic = dialog.IC();
    EXPECT_EQ(ic.MC, c.MC);
    // NaN is not equal even to itself, so EXPECT_EQ could never pass for a value that is not
    // given.
    if (std::isnan(c.h))
      EXPECT_TRUE(std::isnan(ic.HUV.h));
    else
      EXPECT_EQ(ic.HUV.h, c.h);
    if (std::isnan(c.u))
      EXPECT_TRUE(std::isnan(ic.HUV.u));
    else
      EXPECT_EQ(ic.HUV.u, c.u);
    // No row ticks the other velocity, so it has to stay NaN throughout.
    EXPECT_TRUE(std::isnan(ic.HUV.v));
  }
}

TEST_F(FlowSettings, BoundaryPicker) {
  TFmeSWBoundary frame;
  EXPECT_FALSE(frame.cbxBoundaries->isEnabled());
  EXPECT_EQ(frame.Boundary(), nullptr);
  TFDArrayListBoundary& lists = *Model->ModelData->Boundaries();
  // SetUp already added a head list, so this one is the second: the count is 2 and the flux list
  // has index 1.
  lists.AddNew(swbFlux);
  frame.SetBoundaries(&lists);
  EXPECT_TRUE(frame.cbxBoundaries->isEnabled());
  EXPECT_EQ(frame.cbxBoundaries->count(), 2);
  // Filling the picker must not choose a boundary by itself; the caller does that with
  // SetBoundary.
  EXPECT_EQ(frame.Boundary(), nullptr);
  frame.SetBoundary(lists.GetDataArray(1));
  EXPECT_EQ(frame.Boundary(), lists.GetDataArray(1));
  EXPECT_EQ(frame.lblBoundaryType->text(), lists.GetDataArray(1)->Descriptor());
  // Passing null takes the choice back: the type label is emptied and the combo goes to -1, while
  // the lists stay in the picker.
  frame.SetBoundary(nullptr);
  EXPECT_TRUE(frame.lblBoundaryType->text().isEmpty());
  EXPECT_EQ(frame.cbxBoundaries->currentIndex(), -1);
}

TEST_F(FlowSettings, SummaryTimeTextAndCopy) {
  struct TCase {
    double Seconds;
    const char* Text;
  };
  // The unit is chosen before rounding: 59.96 is below 60, so it stays in seconds although it
  // prints as 60.0. 3599 / 60 gives 59.98 minutes, and 90000 / 3600 gives 25.00 hours, as there is
  // no unit above hours.
  for (const TCase& c : {TCase{0, "0.0 sec"}, TCase{59.96, "60.0 sec"}, TCase{60, "1.00 min"},
                         TCase{3599, "59.98 min"}, TCase{7200, "2.00 hr"}, TCase{90000, "25.00 hr"}})
    EXPECT_EQ(TFmeResultSummaryFD::TimeText(c.Seconds), QLatin1String(c.Text)) << c.Seconds;

  // Declared before the summary so that it is destroyed after it. In the other order the parent
  // would try to delete a child that lives on the stack.
  QWidget owner;
  TFmeResultSummaryFD summary(Model.get(), &owner);
  // A mark set by hand: Clear resets the other values but must leave the release volume alone.
  summary.lblReleaseVolumeValue->setText(QStringLiteral("1,234"));
  summary.Clear();
  EXPECT_EQ(summary.lblTimeValue->text(), QStringLiteral("0.0"));
  EXPECT_EQ(summary.lblMaxFluxValue->text(), QStringLiteral("0.00"));
  EXPECT_EQ(summary.lblReleaseVolumeValue->text(), QStringLiteral("1,234"));
  // The copy has one line per value, with a tab after the name, CRLF between lines and none at the
  // end. The release volume is left out although its label still holds a number.
  summary.CopyToClipboard();
  EXPECT_EQ(Scripted().ClipboardText(), QStringLiteral("Time:\t0.0\r\nMaximum Flow Depth:\t0.00\r\nAverage Velocity:\t0.00\r\n"
                                                   "Maximum Flux:\t0.00"));
}
