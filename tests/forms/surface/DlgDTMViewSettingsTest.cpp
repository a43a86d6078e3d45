// The terrain view's settings dialog on a real surface editor: opened by
// the editor's view-settings command, "Show All" / "Hide All" on every data
// page (all ponds, not only the selected one), the two copy questions, a
// pond level above its basin, the view-distance floor, the lighting boxes,
// the contour intervals and the navigation of a document without data.
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTest>
#include <QTimer>
#include <cmath>
#include <numbers>

#include "core/ui/NumberBox.h"
#include "exchange/ProjectionDatabase.h"
#include "forms/surface/DlgDTMViewSettings.h"
#include "render/DataContour.h"
#include "render/IGLUniformLighting.h"
#include "render/RenderOptions.h"
#include "render/UniformView.h"
#include "render/ui/FmeAxesArrow.h"
#include "tests/forms/surface/SurfaceCommandFixture.h"
#include "views/DataViewDTM.h"
#include "waterplanes/ArraySurfacePlaneVol.h"

namespace SurfaceCommandTest {
namespace view_settings_test {

// A bowl: z = distance from (50, 50) / 5.
double Bowl(double X, double Y) { return std::hypot(X - 50, Y - 50) / 5; }

// Opens the dialog on a real editor form. Tests change a control and then read the form's
// surfaces, strings, ponds or view data, so they check the document itself and not only what the
// dialog shows.
class DTMViewSettings : public SurfaceCommandFixture {
 protected:
  void SetUp() override {
    SurfaceCommandFixture::SetUp();
    // LastPage is static and survives from one dialog to the next, so without this a test would
    // open on the page its predecessor closed on.
    TDlgDTMViewSettings::LastPage = TDlgDTMViewSettings::pgNodes;
  }
  // Two bowls, two strings and two ponds in the first bowl.
  void LoadDocument() {
    Load(Lattice(100, 100, 5, Bowl), true);
    // The second surface has a 10 m lattice against the first one's 5 m. Load uses the surface the
    // fixture starts with and this call adds one, which gives the two entries the surface lists
    // are checked for.
    AddSurface(Lattice(100, 100, 10, Bowl), true);
    AddString({TCoOrd(0, 0, 0), TCoOrd(50, 50, 0)});
    AddString({TCoOrd(0, 100, 0), TCoOrd(100, 0, 0)});
    // The seed point lies about 1.4 m from the centre, where the bowl is at about 0.28, below both
    // levels. Level 3 reaches 15 m out and level 5 reaches 25 m, both inside the 100 m square. A
    // failed ASSERT leaves only this helper; the calling test runs on.
    for (double elevation : {3.0, 5.0}) ASSERT_TRUE(Form->GeneratePond(TCoOrd(51, 49, 0), elevation, 0.5));
    Form->PondArray->SetActiveIndex(0);
  }
  // The dialog is given the form's live view and view data, so it must go before the form does. It
  // is built directly, without the modal loop, which lets a test work its controls step by step.
  std::unique_ptr<TDlgDTMViewSettings> Open() {
    return std::make_unique<TDlgDTMViewSettings>(nullptr, Form->GLView, std::vector<TGLGrid*>{nullptr},
                                                 Form->DTMViewData.get());
  }
  TRenderOptionsElement* ElementOptions(int Surface) {
    return Form->Surfaces->GetSurface(Surface)->GetElements()->ElementOptions();
  }
};

// Here the dialog is reached through the menu command, which blocks until the dialog closes. The
// steps inside it therefore have to be queued beforehand.
TEST_F(DTMViewSettings, OpensFromTheEditorsViewSettingsCommand) {
  LoadDocument();
  InstallDTMViewSettingsDialog();
  // Set only from within the timer's steps, so a command that opens no such dialog fails the test
  // at the end instead of passing unnoticed.
  bool seen = false;
  // Queued before the command is triggered, the call runs in the dialog's own event loop, when
  // activeModalWidget can find it.
  QTimer::singleShot(0, [&] {
    auto* dialog = dynamic_cast<TDlgDTMViewSettings*>(QApplication::activeModalWidget());
    ASSERT_TRUE(dialog) << "the terrain view's own dialog, not the plain one";
    seen = true;
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("View Settings"));
    EXPECT_EQ(dialog->pcOptions->count(), 8);
    EXPECT_EQ(dialog->cbxNodeSurface->count(), 2);
    EXPECT_EQ(dialog->cbxString->count(), 2);
    EXPECT_EQ(dialog->cbxPond->count(), 2);
    EXPECT_TRUE(dialog->FmeAxesArrow->Arrows()) << "bound to the view's arrows";
    if (const QString folder = qEnvironmentVariable("VESK_SCREENSHOT_DIR"); !folder.isEmpty()) {
      QDir().mkpath(folder);
      for (auto [action, name] : {std::pair{dialog->actElements, "dtm-view-elements.png"},
                                  std::pair{dialog->actPonds, "dtm-view-ponds.png"},
                                  std::pair{dialog->actView, "dtm-view-view.png"},
                                  std::pair{dialog->actLegend, "dtm-view-legend.png"}}) {
        action->trigger();
        // Lets the page just chosen be laid out and painted before it is grabbed.
        QApplication::processEvents();
        dialog->grab().save(QDir(folder).filePath(QString::fromLatin1(name)));
      }
    }
    // A page other than the one SetUp chose, so the check of LastPage after closing cannot pass by
    // accident.
    dialog->actLighting->trigger();
    dialog->btnOk->click();
  });
  Form->actGraphEditViewOptions->trigger();
  EXPECT_TRUE(seen);
  EXPECT_EQ(TDlgDTMViewSettings::LastPage, TDlgDTMViewSettings::pgLighting);
  // Closed on the Lighting page, it opens there again.
  auto dialog = Open();
  EXPECT_EQ(dialog->pcOptions->currentWidget(), dialog->tsLighting);
  EXPECT_TRUE(dialog->actLighting->isChecked());
}

TEST_F(DTMViewSettings, ShowAllAndHideAllActOnEveryItemOfTheirPage) {
  LoadDocument();
  auto dialog = Open();
  // One row for each data page: its two buttons, its Visible box and a function that reads the
  // visibility back from the document in index order, so the same steps serve the four pages.
  struct TCase {
    const char* Page;
    QPushButton* Show;
    QPushButton* Hide;
    QCheckBox* Visible;
    std::function<std::vector<bool>()> Shown;
  };
  auto surfaces = [this](bool Nodes) {
    std::vector<bool> shown;
    for (int i = 0; i < Form->Surfaces->SurfaceCount(); ++i) {
      const ISurfacePtr s = Form->Surfaces->GetSurface(i);
      shown.push_back(Nodes ? s->GetNodesSurface()->GetVisible() : s->GetElements()->GetVisible());
    }
    return shown;
  };
  const TCase cases[] = {
      {"nodes", dialog->btnNodesShowAll, dialog->btnNodesHideAll, dialog->chkNodesVisible,
       [&] { return surfaces(true); }},
      {"elements", dialog->btnElementsShowAll, dialog->btnElementsHideAll, dialog->chkElementsVisible,
       [&] { return surfaces(false); }},
      {"strings", dialog->btnStringsShowAll, dialog->btnStringsHideAll, dialog->chkStringVisible,
       [this] {
         return std::vector<bool>{Form->StringArray->GetDataArray(0)->GetVisible(),
                                  Form->StringArray->GetDataArray(1)->GetVisible()};
       }},
      // Showing all ponds once showed the selected pond alone.
      {"ponds", dialog->btnShowAll, dialog->btnHideAll, dialog->chkPondVisible,
       [this] {
         return std::vector<bool>{Form->PondArray->GetPlane(0)->GetVisible(), Form->PondArray->GetPlane(1)->GetVisible()};
       }},
  };
  // Hiding comes first so that Show All has something to change. The Visible box belongs to the
  // selected item and must follow both buttons.
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Page);
    c.Hide->click();
    EXPECT_EQ(c.Shown(), std::vector<bool>({false, false}));
    EXPECT_FALSE(c.Visible->isChecked());
    // Cleared after Hide All, so that finding it set below can only come from Show All.
    dialog->DataChanged = false;
    c.Show->click();
    EXPECT_EQ(c.Shown(), std::vector<bool>({true, true}));
    EXPECT_TRUE(c.Visible->isChecked());
    EXPECT_TRUE(dialog->DataChanged) << "the view was redrawn";
  }
}

// Surface 0 is the source and surface 1 the target. The same contour copy is refused and then
// accepted, so the answer alone makes the difference.
TEST_F(DTMViewSettings, EachCopyAsksItsOwnQuestionAndCopiesOnlyOnYes) {
  LoadDocument();
  auto dialog = Open();
  ASSERT_EQ(dialog->SurfaceIndex(), 0);
  TDataContour* contour = dialog->ContourData();
  ASSERT_TRUE(contour);
  // setText puts the text in the box as a whole; it is the Return key that applies it, and the box
  // needs the focus for that as it would with a user.
  dialog->edtMinorInterval->setFocus();
  dialog->edtMinorInterval->setText(QStringLiteral("0.25"));
  QTest::keyClick(dialog->edtMinorInterval, Qt::Key_Return);
  EXPECT_DOUBLE_EQ(contour->MinorInterval(), 0.25) << "Enter applies the interval";
  const double other = ElementOptions(1)->ContourData->MinorInterval();
  // If the other surface already had 0.25, neither the refused nor the accepted copy would prove
  // anything.
  ASSERT_NE(other, 0.25);

  // The answer has to be waiting before the click, since the question is asked and answered inside
  // it.
  Scripted().Answer(mrNo);
  dialog->btnSurrfaceContourCopy->click();
  EXPECT_EQ(ElementOptions(1)->ContourData->MinorInterval(), other) << "No copies nothing";
  Scripted().Answer(mrYes);
  dialog->btnSurrfaceContourCopy->click();
  EXPECT_DOUBLE_EQ(ElementOptions(1)->ContourData->MinorInterval(), 0.25);

  Scripted().Answer(mrYes);
  dialog->btnSurfaceShadingCopy->click();
  const std::vector<TAskedDialog> asked = Scripted().Asked();
  // Two contour copies and one shading copy give three questions, in that order; the ASSERT keeps
  // the indexing below within range.
  ASSERT_EQ(asked.size(), 3u);
  const QString contours =
      QStringLiteral("Are you sure that you want to copy the active model's contour settings to all other models?");
  const QString shading =
      QStringLiteral("Are you sure that you want to copy the active model's elevation shading to all other models?");
  EXPECT_EQ(asked[0].Text.toStdString(), contours.toStdString()) << "the contour copy once asked about shading";
  EXPECT_EQ(asked[1].Text.toStdString(), contours.toStdString());
  EXPECT_EQ(asked[2].Text.toStdString(), shading.toStdString());
  EXPECT_EQ(asked[2].Type, mtConfirmation);
}

// Follows one pond through the ways of ending an entry: Return, "=", Tab and Esc. Each step starts
// from the level the step before left.
TEST_F(DTMViewSettings, PondLevelAboveItsBasinIsCutToTheMaximum) {
  LoadDocument();
  auto dialog = Open();
  const auto pond = dialog->Pond();
  ASSERT_TRUE(pond);
  const double maximum = pond->GetElevationPlaneMax();
  dialog->actPonds->trigger();
  dialog->edtPondElevation->setFocus();
  dialog->edtPondElevation->selectAll();
  QTest::keyClicks(dialog->edtPondElevation, QString::number(maximum + 7));
  // Typing only marks the level as changed; the pond takes it when the entry is ended, and the
  // mark is then cleared.
  EXPECT_TRUE(dialog->PondElevChanged);
  QTest::keyClick(dialog->edtPondElevation, Qt::Key_Return);
  EXPECT_DOUBLE_EQ(pond->GetElevationPlane(), maximum);
  // The pond keeps the full maximum while the box shows two decimals: a maximum of 9.876 would be
  // shown as 9.88.
  EXPECT_DOUBLE_EQ(dialog->edtPondElevation->Value(), std::round(maximum * 100) / 100);
  EXPECT_FALSE(dialog->PondElevChanged);

  // "=" applies a lower level and is not typed; no lower limit applies.
  dialog->edtPondElevation->selectAll();
  // The bowl's lowest point is 0, so -1 lies below the whole basin and is still accepted.
  QTest::keyClicks(dialog->edtPondElevation, QStringLiteral("-1="));
  EXPECT_DOUBLE_EQ(pond->GetElevationPlane(), -1);
  EXPECT_EQ(dialog->edtPondElevation->text().toStdString(), "-1") << "\"=\" is not typed";

  dialog->edtPondElevation->selectAll();
  QTest::keyClicks(dialog->edtPondElevation, QString::number(maximum));
  // Leaving the box with Tab applies the level too. This makes the maximum, and not -1, the level
  // that Esc has to bring back.
  QTest::keyClick(dialog->edtPondElevation, Qt::Key_Tab);
  dialog->edtPondElevation->setFocus();
  dialog->edtPondElevation->selectAll();
  QTest::keyClicks(dialog->edtPondElevation, QStringLiteral("2"));
  QTest::keyClick(dialog->edtPondElevation, Qt::Key_Escape);
  EXPECT_DOUBLE_EQ(pond->GetElevationPlane(), maximum) << "Esc puts the level back";
  EXPECT_DOUBLE_EQ(dialog->edtPondElevation->Value(), std::round(maximum * 100) / 100);
}

// A value just under the limit, 9.5, must give one warning, and then both the view and the box
// must hold 10, not the typed value.
TEST_F(DTMViewSettings, ViewDistanceBelowTenWarnsAndUsesTen) {
  LoadDocument();
  auto dialog = Open();
  dialog->actView->trigger();
  Scripted().Answer(mrOk);
  dialog->edtViewDistance->setFocus();
  dialog->edtViewDistance->setText(QStringLiteral("9.5"));
  QTest::keyClick(dialog->edtViewDistance, Qt::Key_Return);
  ASSERT_EQ(Scripted().Asked().size(), 1u);
  EXPECT_EQ(Scripted().Asked()[0].Text, QStringLiteral("The view distance cannot be less than 10"));
  EXPECT_EQ(Scripted().Asked()[0].Type, mtWarning);
  EXPECT_NEAR(Form->ViewDataPerspective->GetDistance(), 10, 1e-6);
  EXPECT_DOUBLE_EQ(dialog->edtViewDistance->Value(), 10);
}

// Unlike the environment dialog, this one passes lighting changes on without OK, and Reset as
// well: the live lighting object is read straight after each step.
TEST_F(DTMViewSettings, LightingBoxesBarsAndReset) {
  LoadDocument();
  auto dialog = Open();
  IGLUniformLighting& lighting = *Form->DTMViewData->Lighting;
  // Taken before anything is moved, as it is what Reset must return to.
  const double defaultAngle = lighting.GetHorizontalAngle();
  dialog->tbHorizontalAngle->setValue(90);
  EXPECT_EQ(dialog->edtHorizontalAngle->value(), 90);
  // 90 degrees on the bar is pi / 2 in the lighting; below, 35 percent in the box becomes 0.35.
  EXPECT_NEAR(lighting.GetHorizontalAngle(), std::numbers::pi / 2, 1e-9);
  dialog->edtAmbientIntensity->setValue(35);
  EXPECT_EQ(dialog->tbAmbientIntensity->value(), 35);
  EXPECT_NEAR(lighting.GetAmbientIntensity(), 0.35, 1e-6);
  dialog->btnResetLighting->click();
  EXPECT_NEAR(lighting.GetHorizontalAngle(), defaultAngle, 1e-6);
  // The box holds whole degrees, so the angle is rounded for the comparison: 0.09 radians is 5.16
  // degrees and would show as 5.
  EXPECT_EQ(dialog->edtHorizontalAngle->value(), std::lround(defaultAngle * 180 / std::numbers::pi));
}

TEST_F(DTMViewSettings, SurfaceChoiceIsSharedAndRenderBoxesSetTheirBits) {
  LoadDocument();
  auto dialog = Open();
  dialog->cbxElementSurface->setCurrentIndex(1);
  // Qt sends activated only for a user's choice, not for setCurrentIndex, so the test sends the
  // signal itself.
  Q_EMIT dialog->cbxElementSurface->activated(1);
  EXPECT_EQ(dialog->cbxNodeSurface->currentIndex(), 1);
  EXPECT_EQ(dialog->Nodes(), Form->Surfaces->GetNodes(1));
  // A copy by value, so it keeps the old bits if the click changes surface 0 by mistake.
  const TElementDrawOptions before = ElementOptions(0)->Options;
  dialog->chkRenderBorder->click();
  EXPECT_EQ(ElementOptions(0)->Options, before) << "the other surface is untouched";
  // Compared with the box rather than with a fixed value, so the check holds whichever state the
  // click started from.
  EXPECT_EQ(ElementOptions(1)->Options.Contains(epElement), dialog->chkRenderBorder->isChecked());
}

TEST_F(DTMViewSettings, WithoutDataItsPagesAreOffAndItOpensOnTheFirstPage) {
  // The fixture's document has one empty surface: no triangles, strings or
  // ponds; removing it leaves no surface.
  Form->Surfaces->Remove(0);
  // The remembered page is one that cannot be used without strings, so the dialog has to fall back
  // to the first page.
  TDlgDTMViewSettings::LastPage = TDlgDTMViewSettings::pgStrings;
  auto dialog = Open();
  for (QAction* action : {dialog->actNodes, dialog->actElements, dialog->actStrings, dialog->actPonds})
    EXPECT_FALSE(action->isEnabled()) << action->text().toStdString();
  EXPECT_EQ(dialog->pcOptions->currentIndex(), 0);
  EXPECT_FALSE(dialog->btnSurfaceShadingCopy->isEnabled());
  EXPECT_FALSE(dialog->btnPondCopyShading->isEnabled());
  // With no surface or pond behind them, these clicks must get through without a crash and without
  // asking a question.
  dialog->btnNodesShowAll->click();
  dialog->chkRenderShading->click();
  dialog->btnShowAll->click();
  EXPECT_TRUE(Scripted().Asked().empty());
}

// A copy needs a second surface or pond to go to. With one of each the pages are usable but the
// copy buttons stay off; the check on actElements shows that it is not missing data that disables
// them.
TEST_F(DTMViewSettings, OneSurfaceOnePondLeaveTheCopyButtonsOff) {
  Load(Lattice(100, 100, 5, Bowl), true);
  ASSERT_TRUE(Form->GeneratePond(TCoOrd(51, 49, 0), 4, 0.5));
  auto dialog = Open();
  EXPECT_TRUE(dialog->actElements->isEnabled());
  EXPECT_FALSE(dialog->btnSurfaceShadingCopy->isEnabled());
  EXPECT_FALSE(dialog->btnSurrfaceContourCopy->isEnabled());
  EXPECT_FALSE(dialog->btnPondCopyShading->isEnabled());
}

}  // namespace view_settings_test
}  // namespace SurfaceCommandTest
