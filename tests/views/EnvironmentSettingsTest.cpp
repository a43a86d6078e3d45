// The environment options of view and terrain windows in the settings file
// (read back by Python's configparser), and the "Environment Settings"
// dialog over a form's options.
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTimer>
#include <array>

#include "core/EnvironmentSettings.h"
#include "core/Parallel.h"
#include "core/VeskIniFile.h"
#include "render/GLUniformLighting.h"
#include "render/Legend.h"
#include "render/ValueBar.h"
#include "tests/core/IniParser.h"
#include "tests/views/ViewsTestSupport.h"
#include "views/DlgEnvironmentSettings.h"
#include "views/ViewEnvironmentSettings.h"

namespace {

// A settings file of its own, and the program-wide view defaults that the
// terrain options read put back afterwards.
class ViewEnvironmentSettingsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    QDir().mkpath(IniFolder());
    QFile::remove(FilePath());
    Lighting = {TGLUniformLighting::DefaultAmbientIntensity, TGLUniformLighting::DefaultDiffuseIntensity,
                TGLUniformLighting::DefaultHorizontalAngle, TGLUniformLighting::DefaultVerticalAngle};
  }
  void TearDown() override {
    QFile::remove(FilePath());
    TLegendDefaults::Reset();
    TValueBarLines::Reset();
    TValueBar::Reset();
    TLegendValueBar::Reset();
    TGLUniformLighting::DefaultAmbientIntensity = Lighting[0];
    TGLUniformLighting::DefaultDiffuseIntensity = Lighting[1];
    TGLUniformLighting::DefaultHorizontalAngle = Lighting[2];
    TGLUniformLighting::DefaultVerticalAngle = Lighting[3];
  }
  static QString FileName() { return QStringLiteral("Vesk View Environment Test.ini"); }
  static QString FilePath() { return IniFolder() + FileName(); }
  std::array<float, 4> Lighting{};
};

// An empty file gives the defaults: grey view, no automatic updates, ponds
// shaded and the grid shown; a new object agrees with it on the grid.
TEST_F(ViewEnvironmentSettingsTest, EmptyFileGivesTheDefaults) {
  TDTMEnvironmentSettings fresh;
  EXPECT_TRUE(fresh.GridVisible) << "new and missing key agree";
  TDTMEnvironmentSettings settings;
  settings.GridVisible = false;
  settings.AutoShadePonds = false;
  settings.AutoUpdateView = true;
  settings.ColourView = 0x123456;
  TVeskIniFile ini(FileName());
  settings.ReadData(&ini);
  EXPECT_EQ(settings.ColourView, TColor(0x808080));
  EXPECT_FALSE(settings.AutoUpdateView);
  EXPECT_FALSE(settings.AutoUpdateLegend);
  EXPECT_FALSE(settings.AutoUpdateAxesArrows);
  EXPECT_FALSE(settings.AutoUpdateLighting);
  EXPECT_TRUE(settings.AutoShadePonds);
  EXPECT_TRUE(settings.GridVisible);
  EXPECT_TRUE(settings.SurfaceElevation);
}

// Writing then reading gives back every stored field; the keys stand in
// the sections they belong to (configparser's reading), the colour as three
// integer keys; SurfaceElevation is never stored.
TEST_F(ViewEnvironmentSettingsTest, WrittenFieldsReadBackAndOtherToolsSeeThem) {
  TDTMEnvironmentSettings written;
  written.ColourView = 0x0A141E;  // red 30, green 20, blue 10
  written.AutoUpdateView = true;
  written.AutoUpdateLegend = false;
  written.AutoUpdateAxesArrows = true;
  written.AutoShadePonds = false;
  written.AutoUpdateLighting = true;
  written.GridVisible = false;
  written.SurfaceElevation = false;
  {
    TVeskIniFile ini(FileName());
    written.WriteData(&ini);
  }
  const QJsonObject sections = ParseIniIndependently(FilePath());
  const QJsonObject view = sections.value(QStringLiteral("ViewEnvironmentOptions")).toObject();
  EXPECT_EQ(view.value(QStringLiteral("ColViewRed")).toString(), QStringLiteral("30"));
  EXPECT_EQ(view.value(QStringLiteral("ColViewGreen")).toString(), QStringLiteral("20"));
  EXPECT_EQ(view.value(QStringLiteral("ColViewBlue")).toString(), QStringLiteral("10"));
  EXPECT_TRUE(view.contains(QStringLiteral("AutoUpdateAxisArrows")));
  EXPECT_TRUE(sections.value(QStringLiteral("DTMEnvironmentOptions")).toObject().contains(QStringLiteral("AutoShadePonds")));
  EXPECT_TRUE(sections.value(QStringLiteral("Lighting")).toObject().contains(QStringLiteral("AutoUpdateLighting")));
  EXPECT_TRUE(sections.value(QStringLiteral("GridOptions")).toObject().contains(QStringLiteral("DTMGridVisible")));
  EXPECT_TRUE(sections.contains(QStringLiteral("Environment Options"))) << "the base options are written too";

  TDTMEnvironmentSettings read;
  read.SurfaceElevation = true;
  TVeskIniFile ini(FileName());
  read.ReadData(&ini);
  EXPECT_EQ(read.ColourView, written.ColourView);
  EXPECT_EQ(read.AutoUpdateView, written.AutoUpdateView);
  EXPECT_EQ(read.AutoUpdateLegend, written.AutoUpdateLegend);
  EXPECT_EQ(read.AutoUpdateAxesArrows, written.AutoUpdateAxesArrows);
  EXPECT_EQ(read.AutoShadePonds, written.AutoShadePonds);
  EXPECT_EQ(read.AutoUpdateLighting, written.AutoUpdateLighting);
  EXPECT_EQ(read.GridVisible, written.GridVisible);
  EXPECT_TRUE(read.SurfaceElevation) << "not stored: stays as it was";
}

// The view defaults of the rendering layer travel with the terrain options.
TEST_F(ViewEnvironmentSettingsTest, TerrainOptionsCarryTheViewDefaults) {
  WriteIniIndependently(FilePath(), QJsonObject{{QStringLiteral("ValueBarLine"),
                                                 QJsonObject{{QStringLiteral("Width"), QStringLiteral("5")}}}});
  TDTMEnvironmentSettings settings;
  TVeskIniFile ini(FileName());
  settings.ReadData(&ini);
  EXPECT_EQ(ValueBarDefaults().LineWidth, 5);
}

// --- The dialog

class DlgEnvironmentSettingsTest : public ::testing::Test {
 protected:
  void SetUp() override { TDlgEnvironmentSettings::LastPage() = 0; }
  void TearDown() override { TDlgEnvironmentSettings::LastPage() = 0; }
  TEnvironmentSettings Settings;
};

// OK stores the boxes and the processor choice; the count is bounded by the
// machine's processors above and refused below 1.
TEST_F(DlgEnvironmentSettingsTest, OkStoresTheControls) {
  const int machine = TCPU::MachineCount();
  struct TCase {
    int Typed;
    int Stored;
  };
  for (const TCase& c : {TCase{1, 1}, TCase{machine, machine}, TCase{machine + 7, machine}, TCase{0, 1}, TCase{-3, 1}}) {
    SCOPED_TRACE(c.Typed);
    Settings.CPU.Auto = true;
    TDlgEnvironmentSettings dialog(nullptr, &Settings);
    EXPECT_FALSE(dialog.edtCPUCount->isEnabled()) << "Auto keeps the count box off";
    dialog.chkAskDeleteList->setChecked(false);
    dialog.chkConfirmSaveOverExistingFile->setChecked(false);
    dialog.cbxCPUOption->setCurrentIndex(1);
    EXPECT_TRUE(dialog.edtCPUCount->isEnabled());
    dialog.edtCPUCount->setValue(c.Typed);
    dialog.btnOkClick();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_FALSE(Settings.AskBeforeDeleteList);
    EXPECT_FALSE(Settings.ConfirmSaveOverExistingFile);
    EXPECT_FALSE(Settings.CPU.Auto);
    EXPECT_EQ(Settings.CPU.FCount, c.Stored);
    Settings.AskBeforeDeleteList = Settings.ConfirmSaveOverExistingFile = true;
  }
}

// A stored count below 1 (a file written by hand) shows as 1 and stays 1.
TEST_F(DlgEnvironmentSettingsTest, StoredCountBelowOneComesBackAsOne) {
  Settings.CPU.Auto = false;
  Settings.CPU.FCount = 0;
  TDlgEnvironmentSettings dialog(nullptr, &Settings);
  EXPECT_EQ(dialog.cbxCPUOption->currentText(), QStringLiteral("User"));
  EXPECT_EQ(dialog.edtCPUCount->value(), 1);
  dialog.btnOkClick();
  EXPECT_EQ(Settings.CPU.FCount, 1);
}

// With "Auto" the stored count is whatever the (disabled) box held; Cancel
// touches nothing.
TEST_F(DlgEnvironmentSettingsTest, AutoKeepsTheBoxCountAndCancelKeepsAll) {
  Settings.CPU.Auto = false;
  Settings.CPU.FCount = 1;
  {
    TDlgEnvironmentSettings dialog(nullptr, &Settings);
    dialog.cbxCPUOption->setCurrentIndex(0);
    dialog.btnOkClick();
  }
  EXPECT_TRUE(Settings.CPU.Auto);
  EXPECT_EQ(Settings.CPU.FCount, 1);
  {
    TDlgEnvironmentSettings dialog(nullptr, &Settings);
    dialog.chkAskDeleteList->setChecked(false);
    dialog.cbxCPUOption->setCurrentIndex(1);
    dialog.btnCancel->click();
  }
  EXPECT_TRUE(Settings.AskBeforeDeleteList);
  EXPECT_TRUE(Settings.CPU.Auto);
}

// Closing the dialog on the CPU page opens the next one there.
TEST_F(DlgEnvironmentSettingsTest, TheLastPageComesBack) {
  {
    TDlgEnvironmentSettings dialog(nullptr, &Settings);
    EXPECT_EQ(dialog.pcOptions->currentWidget(), dialog.tsVariables);
    dialog.actCPUExecute();
    EXPECT_TRUE(dialog.actCPU->isChecked());
    EXPECT_FALSE(dialog.actVariables->isChecked());
    SaveDialogScreenshot(dialog, QStringLiteral("environment-settings-cpu"));
  }
  TDlgEnvironmentSettings dialog(nullptr, &Settings);
  EXPECT_EQ(dialog.pcOptions->currentWidget(), dialog.tsCPU);
}

// The form's "Environment Settings" command edits its own options; OK
// applies the processor choice at once.
TEST_F(DlgEnvironmentSettingsTest, TheFormsCommandEditsItsOptions) {
  Scripted().Reset();
  std::unique_ptr<TFrmTestData> form(TFrmData::Create<TFrmTestData>());
  QTimer::singleShot(0, [] {
    auto* dialog = dynamic_cast<TDlgEnvironmentSettings*>(QApplication::activeModalWidget());
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Environment Settings"));
    dialog->chkConfirmSaveOverExistingFile->setChecked(false);
    dialog->cbxCPUOption->setCurrentIndex(1);
    dialog->edtCPUCount->setValue(1);
    dialog->btnOk->click();
  });
  form->actEnvironmentSettings->trigger();
  EXPECT_FALSE(form->EnvironmentOptions()->ConfirmSaveOverExistingFile);
  EXPECT_EQ(form->EnvironmentOptions()->CPU.Count(), 1);
  EXPECT_EQ(CPUCount(), 1) << "the loops use one core from now on";
  form->EnvironmentOptions()->CPU.Auto = true;
  form->EnvironmentOptions()->ApplyCPU();
  form.reset();
  QFile::remove(IniFolder() + QStringLiteral("Vesk Data Form.ini"));
}

}  // namespace
