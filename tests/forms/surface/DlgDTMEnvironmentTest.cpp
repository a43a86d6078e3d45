// The terrain editor's environment dialog: loading records nothing, changes
// wait for OK unless their page updates at once, Reset on the Lighting page
// waits too, the lighting bars and boxes follow each other, and what OK
// stores is written where other tools read it (configparser).
#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QTemporaryDir>
#include <cmath>
#include <numbers>

#include "core/VeskIniFile.h"
#include "core/ui/ColourBox.h"
#include "forms/surface/DlgDTMEnvironmentSettings.h"
#include "render/GLUniformLighting.h"
#include "render/IView.h"
#include "render/Legend.h"
#include "render/ValueBar.h"
#include "tests/support/ExternalProgram.h"
#include "tests/support/ScriptedPlatform.h"
#include "views/ViewEnvironmentSettings.h"

namespace dtm_environment_test {

class TRecordingView : public IView {
 public:
  TColor GetColour() const override { return Colour; }
  void Render() override { ++Renders; }
  void SetColour(TColor Value) override { Colour = Value; }
  void SetView() override {}
  TCoOrd WorldCoOrd(int, int) override { return {}; }
  void ZoomExtents() override {}
  TColor Colour = 0x808080;
  int Renders = 0;
};

class DTMEnvironmentDialog : public ::testing::Test {
 protected:
  void SetUp() override {
    Scripted().Reset();
    // The default is static and outlives a test, and the lighting test moves it to 45 degrees. It
    // is put back to pi / 36, which is 5 degrees, so that no test depends on the one before.
    TGLUniformLighting::DefaultHorizontalAngle = static_cast<float>(std::numbers::pi / 36);
    // With automatic updating off, a change stays in the dialog until OK; a test that wants it
    // applied at once ticks the page's box itself.
    Settings.AutoUpdateView = Settings.AutoUpdateLegend = Settings.AutoUpdateAxesArrows = false;
    Settings.AutoUpdateLighting = false;
  }
  // The dialog works on pointers to the fixture's own settings, view and lighting, so it must be
  // destroyed before the fixture. A second dialog opened in the same test starts from what the
  // first one left there.
  std::unique_ptr<TDlgDTMEnvironmentSettings> Open() {
    return std::make_unique<TDlgDTMEnvironmentSettings>(nullptr, &Settings, nullptr, &View, &Lighting);
  }
  TDTMEnvironmentSettings Settings;
  TRecordingView View;
  TGLUniformLighting Lighting;
};

}  // namespace dtm_environment_test

using namespace dtm_environment_test;

// The three blocks share one view and one settings object, so their order counts: Cancel must
// leave grey for the second block, and the third picks a colour other than the one OK has just
// stored, or its immediate update could not be seen.
TEST_F(DTMEnvironmentDialog, ChangesWaitForOkUnlessTheirPageUpdatesAtOnce) {
  {
    auto dialog = Open();
    EXPECT_FALSE(dialog->AnyChanged()) << "loading records no change";
    // Pictures are taken only when the variable names a folder. Turning to the two pages and
    // showing them must record no change either, hence the repeated check at the end.
    if (const QString folder = qEnvironmentVariable("VESK_SCREENSHOT_DIR"); !folder.isEmpty()) {
      QDir().mkpath(folder);
      dialog->actLegend->trigger();
      dialog->show();
      dialog->grab().save(QDir(folder).filePath(QStringLiteral("dtm-environment-legend.png")));
      dialog->actLighting->trigger();
      dialog->grab().save(QDir(folder).filePath(QStringLiteral("dtm-environment-lighting.png")));
      EXPECT_FALSE(dialog->AnyChanged());
    }
    EXPECT_EQ(dialog->edtValueBarLineWidth->maximum(), 15);
    dialog->clrBackground->SetSelected(0x0000FF);
    EXPECT_TRUE(dialog->ViewChanged.BackgroundColour);
    dialog->btnCancel->click();
    EXPECT_EQ(View.Colour, TColor(0x808080));
    EXPECT_EQ(Settings.ColourView, TColor(0x808080));
  }
  {
    auto dialog = Open();
    dialog->clrBackground->SetSelected(0x0000FF);
    dialog->btnOk->click();
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    EXPECT_EQ(View.Colour, TColor(0x0000FF));
    EXPECT_EQ(Settings.ColourView, TColor(0x0000FF));
  }
  {
    auto dialog = Open();
    // Ticked before the colour is chosen, so the choice itself goes straight to the view without
    // OK.
    dialog->chkAutoUpdateView->setChecked(true);
    dialog->clrBackground->SetSelected(0x00FF00);
    EXPECT_EQ(View.Colour, TColor(0x00FF00)) << "applied at once";
    dialog->btnCancel->click();
    EXPECT_EQ(View.Colour, TColor(0x00FF00)) << "Cancel keeps what was applied";
  }
}

TEST_F(DTMEnvironmentDialog, LightingBoxesAndBarsFollowEachOtherAndResetWaitsForOk) {
  auto dialog = Open();
  const double before = Lighting.GetHorizontalAngle();
  // Moving the bar has to carry the box along and raise the changed flag, while the lighting
  // object keeps its old angle.
  dialog->tbHorizontalAngle->setValue(45);
  EXPECT_EQ(dialog->edtHorizontalAngle->value(), 45);
  EXPECT_TRUE(dialog->LightingChanged.HorizontalAngle);
  EXPECT_EQ(Lighting.GetHorizontalAngle(), before) << "no Auto Update: nothing applied yet";
  // Ticking the box applies the change that was already waiting: 45 degrees arrives as pi / 4,
  // about 0.785 radians.
  dialog->chkAutoUpdateLighting->setChecked(true);
  EXPECT_NEAR(Lighting.GetHorizontalAngle(), 45 * std::numbers::pi / 180, 1e-6);
  // The static default is moved along with the lighting object, which is why SetUp has to restore
  // it.
  EXPECT_NEAR(TGLUniformLighting::DefaultHorizontalAngle, 45 * std::numbers::pi / 180, 1e-6);

  dialog->chkAutoUpdateLighting->setChecked(false);
  dialog->tbVerticalAngle->setValue(60);
  dialog->chkAutoUpdateLighting->setChecked(false);
  // Read after the bar went to 60, but this is still the applied angle, as updating is off again.
  // Reset must leave it alone until OK.
  const double vertical = Lighting.GetVerticalAngle();
  QPushButton* reset = nullptr;
  // The loop keeps the last push button found on the page, so another button placed after Reset
  // would be clicked in its stead.
  for (QPushButton* b : dialog->tsLighting->findChildren<QPushButton*>()) reset = b;
  ASSERT_TRUE(reset);
  reset->click();
  // Reset shows 5 although the shared default was moved to 45 degrees above, so the box does not
  // simply repeat that default.
  EXPECT_EQ(dialog->edtHorizontalAngle->value(), 5);
  EXPECT_EQ(dialog->edtAmbientIntensity->value(), 60);
  EXPECT_EQ(Lighting.GetVerticalAngle(), vertical) << "Reset waits for OK";
  dialog->btnOk->click();
  // OK applies the reset values, not the 60 degrees set before them: 10 degrees in radians, and 60
  // percent as 0.6.
  EXPECT_NEAR(Lighting.GetVerticalAngle(), 10 * std::numbers::pi / 180, 1e-6);
  EXPECT_NEAR(Lighting.GetAmbientIntensity(), 0.6, 1e-6);
}

TEST_F(DTMEnvironmentDialog, OkStoresWhatOtherToolsReadUnderTheirSections) {
  const QString python = PythonWith("configparser");
  if (python.isEmpty()) GTEST_SKIP() << "python3 is not installed";
  auto dialog = Open();
  dialog->chkAutoUpdateLegend->setChecked(true);
  dialog->edtValueBarHeight->setValue(300);
  dialog->edtHorizontalAngle->setValue(30);
  dialog->chkAutoShadePonds->setChecked(false);
  dialog->btnOk->click();
  EXPECT_FALSE(Settings.AutoShadePonds);
  EXPECT_TRUE(Settings.AutoUpdateLegend);
  QTemporaryDir dir;
  const QString file = dir.filePath(QStringLiteral("dtm.ini"));
  {
    // The block ends the ini object's life before Python opens the file, so the reader meets a
    // finished file.
    TVeskIniFile ini(file);
    Settings.WriteData(&ini);
  }
  // configparser lowers the case of keys unless optionxform is replaced, and it matches section
  // names exactly, the leading space of ' ValueBar' included. The first line printed holds the
  // height and the two switches as 1 and 0; the second turns the stored radians back into degrees.
  const char* script = R"(
import configparser, sys
c = configparser.ConfigParser()
c.optionxform = str
c.read(sys.argv[1])
print(c[' ValueBar']['Height'], c['ViewEnvironmentOptions']['AutoUpdateLegend'], c['DTMEnvironmentOptions']['AutoShadePonds'])
print(round(float(c['Ligting']['AngleHorizontal']) * 180 / 3.141592653589793, 6))
)";
  const TProgramResult run = RunProgram(python, {QStringLiteral("-c"), QLatin1String(script), file});
  // A missing section or key makes the script end with an error, so the test stops here and shows
  // Python's own message.
  ASSERT_EQ(run.ExitCode, 0) << run.Errors.toStdString();
  const QStringList lines = run.Output.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
  ASSERT_EQ(lines.size(), 2);
  EXPECT_EQ(lines[0], QStringLiteral("300 1 0"));
  EXPECT_NEAR(lines[1].toDouble(), 30, 1e-4) << "stored in radians, single precision";
}
