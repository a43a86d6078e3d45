/*
 * Builds four terrain pages on top of the base dialog and carries their edits to the stored
 * settings, the program-wide defaults and the live 3-D view. A control's handler raises a flag in
 * the matching Changed record; the Apply methods push flagged values to the live objects and clear
 * the record, at once under "Auto Update" or else when OK runs. The Load methods fill the controls
 * with GettingData set, so loading raises no flags. The Reset buttons put back standard values and
 * mostly go the same way, while the axis arrows are set directly.
 */
#include "forms/surface/DlgDTMEnvironmentSettings.h"

#include <QAction>
#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <cmath>
#include <numbers>

#include "core/SysUtils.h"
#include "core/ui/ColourBox.h"
#include "render/AxesArrow.h"
#include "render/GLGrid.h"
#include "render/GLRenderSphere.h"
#include "render/GLUniformLighting.h"
#include "render/IGLUniformLighting.h"
#include "render/IView.h"
#include "render/Legend.h"
#include "render/ValueBar.h"
#include "views/ViewEnvironmentSettings.h"

namespace dtm_environment {

// Multiply radians by this to get degrees, divide degrees by it to get radians: 90 / 57.2958 is
// about 1.5708. The controls show whole degrees, the lighting works in radians.
constexpr double Degrees = 180 / std::numbers::pi;
// The three channels are equal in both greys here, so the byte order of TColor does not matter for
// them.
constexpr TColor Gray = 0x808080;
constexpr TColor White = 0xFFFFFF;

// QSpinBox clamps setValue to this range, so a loaded value outside it shows as the nearest limit.
QSpinBox* Spin(int Min, int Max, QWidget* Parent) {
  auto* box = new QSpinBox(Parent);
  box->setRange(Min, Max);
  return box;
}

QSlider* Bar(int Max, int Tick, QWidget* Parent) {
  auto* bar = new QSlider(Qt::Horizontal, Parent);
  bar->setRange(0, Max);
  bar->setTickInterval(Tick);
  bar->setTickPosition(QSlider::TicksBelow);
  return bar;
}

// A page: its groups, then "Auto Update" and "Reset" at its foot.
QVBoxLayout* Page(QWidget* PageWidget) {
  // Gives back an empty layout already attached to the page; the groups and the foot are added by
  // the caller, from top to bottom.
  auto* layout = new QVBoxLayout(PageWidget);
  return layout;
}

}  // namespace dtm_environment

using namespace dtm_environment;

// The steps depend on their order: controls are created first, then the pages are added, then the
// signals are connected, and only then are values loaded. The Load calls read DTMSettings, which
// SettingsToControls sets, so they stay behind Initialise.
TDlgDTMEnvironmentSettings::TDlgDTMEnvironmentSettings(QWidget* AOwner, TDTMEnvironmentSettings* ASettings,
                                                       TGLRenderDTM* ARender, IView* AView,
                                                       IGLUniformLighting* ALighting)
    : TDlgEnvironmentSettings(AOwner, ASettings, false), Render(ARender), View(AView), Lighting(ALighting) {
  // Stays set until the last Load call, so the change handlers connected below ignore the values
  // filled in by the constructor.
  GettingData = true;
  // "Auto Shade Ponds" joins the base's Variables page.
  chkAutoShadePonds = new QCheckBox(QStringLiteral("Auto Shade Ponds"), tsVariables);
  // The cast relies on the base giving tsVariables a QVBoxLayout. Index 2 makes the box the third
  // item of that page.
  static_cast<QVBoxLayout*>(tsVariables->layout())->insertWidget(2, chkAutoShadePonds);

  // View
  tsView = new QWidget(pcOptions);
  {
    QVBoxLayout* layout = Page(tsView);
    auto* visual = new QGroupBox(QStringLiteral("Visual Elements"), tsView);
    auto* form = new QFormLayout(visual);
    clrBackground = new TColourBox(visual);
    form->addRow(QStringLiteral("Background Colour"), clrBackground);
    chkShowDTMGrid = new QCheckBox(QStringLiteral("Show DTM Grid"), visual);
    form->addRow(chkShowDTMGrid);
    layout->addWidget(visual);
    auto* data = new QGroupBox(QStringLiteral("Data Elements"), tsView);
    auto* dataForm = new QVBoxLayout(data);
    chkSurfaceElevation = new QCheckBox(QStringLiteral("Elevation from Active Surface"), data);
    dataForm->addWidget(chkSurfaceElevation);
    layout->addWidget(data);
    auto* foot = new QHBoxLayout;
    chkAutoUpdateView = new QCheckBox(QStringLiteral("Auto Update"), tsView);
    auto* reset = new QPushButton(QStringLiteral("Reset"), tsView);
    foot->addWidget(chkAutoUpdateView);
    foot->addStretch(1);
    foot->addWidget(reset);
    layout->addStretch(1);
    layout->addLayout(foot);
    connect(reset, &QPushButton::clicked, this, [this] { btnResetViewClick(); });
  }
  // Legend and value bar
  tsLegend = new QWidget(pcOptions);
  {
    QVBoxLayout* layout = Page(tsLegend);
    auto* legend = new QGroupBox(QStringLiteral("Legend"), tsLegend);
    auto* form = new QFormLayout(legend);
    chkLegendVisible = new QCheckBox(QStringLiteral("Visible"), legend);
    clrLegend = new TColourBox(legend);
    // Edited in whole percent, while the legend takes a fraction: 30 here becomes 0.3 in
    // ApplyLegend.
    edtLegendTransparency = Spin(0, 100, legend);
    edtLegendTransparency->setSuffix(QStringLiteral("%"));
    edtLegendTransparency->setSingleStep(5);
    auto* resetLegend = new QPushButton(QStringLiteral("Reset"), legend);
    form->addRow(chkLegendVisible);
    form->addRow(QStringLiteral("Colour"), clrLegend);
    form->addRow(QStringLiteral("Transparency"), edtLegendTransparency);
    form->addRow(resetLegend);
    layout->addWidget(legend);
    auto* bar = new QGroupBox(QStringLiteral("Value Bar"), tsLegend);
    auto* barForm = new QFormLayout(bar);
    chkValueBarVisible = new QCheckBox(QStringLiteral("Visible"), bar);
    edtValueBarHeight = Spin(TValueBarDefaults::MinHeight, TValueBarDefaults::MaxHeight, bar);
    edtValueBarWidth = Spin(TValueBarDefaults::MinWidth, TValueBarDefaults::MaxWidth, bar);
    // The value-bar frame's own range of line widths.
    edtValueBarLineWidth = Spin(TValueBarDefaults::MinLineWidth, TValueBarDefaults::MaxLineWidth, bar);
    clrValueBarLine = new TColourBox(bar);
    auto* resetBar = new QPushButton(QStringLiteral("Reset"), bar);
    barForm->addRow(chkValueBarVisible);
    barForm->addRow(QStringLiteral("Height"), edtValueBarHeight);
    barForm->addRow(QStringLiteral("Width"), edtValueBarWidth);
    barForm->addRow(QStringLiteral("Line Width"), edtValueBarLineWidth);
    barForm->addRow(QStringLiteral("Line Colour"), clrValueBarLine);
    barForm->addRow(resetBar);
    layout->addWidget(bar);
    // One box serves both groups of this page: legendAuto applies the legend and the value bar
    // together.
    chkAutoUpdateLegend = new QCheckBox(QStringLiteral("Auto Update"), tsLegend);
    layout->addStretch(1);
    layout->addWidget(chkAutoUpdateLegend);
    connect(resetLegend, &QPushButton::clicked, this, [this] { btnResetLegendClick(); });
    connect(resetBar, &QPushButton::clicked, this, [this] { btnResetValueBarClick(); });
  }
  // Axis arrows
  tsAxisArrows = new QWidget(pcOptions);
  {
    QVBoxLayout* layout = Page(tsAxisArrows);
    auto* group = new QGroupBox(QStringLiteral("Axes Arrows"), tsAxisArrows);
    auto* form = new QFormLayout(group);
    chkAxesArrowVisible = new QCheckBox(QStringLiteral("Visible"), group);
    clrAxesArrow = new TColourBox(group);
    form->addRow(chkAxesArrowVisible);
    form->addRow(QStringLiteral("Colour"), clrAxesArrow);
    layout->addWidget(group);
    auto* foot = new QHBoxLayout;
    chkAutoUpdateAxesArrows = new QCheckBox(QStringLiteral("Auto Update"), tsAxisArrows);
    auto* reset = new QPushButton(QStringLiteral("Reset"), tsAxisArrows);
    foot->addWidget(chkAutoUpdateAxesArrows);
    foot->addStretch(1);
    foot->addWidget(reset);
    layout->addStretch(1);
    layout->addLayout(foot);
    connect(reset, &QPushButton::clicked, this, [this] { btnResetAxisArrowsClick(); });
  }
  // Lighting
  tsLighting = new QWidget(pcOptions);
  {
    QVBoxLayout* layout = Page(tsLighting);
    auto* group = new QGroupBox(QStringLiteral("Lighting"), tsLighting);
    auto* form = new QFormLayout(group);
    // Box and Slider are references to the member pointers, so the call also stores the new
    // controls in the dialog. Both get the range 0 to Max, so a value passes between them without
    // being clamped.
    const auto row = [&](const QString& Caption, QSpinBox*& Box, QSlider*& Slider, int Max, int Tick) {
      Box = Spin(0, Max, group);
      Box->setSingleStep(1);
      Slider = Bar(Max, Tick, group);
      auto* line = new QHBoxLayout;
      line->addWidget(Box);
      line->addWidget(Slider, 1);
      form->addRow(Caption, line);
    };
    // Angles are in degrees and intensities in percent; ApplyLighting converts them to radians and
    // fractions.
    row(QStringLiteral("Horizontal Angle"), edtHorizontalAngle, tbHorizontalAngle, 360, 10);
    row(QStringLiteral("Vertical Angle"), edtVerticalAngle, tbVerticalAngle, 90, 5);
    row(QStringLiteral("Ambient Intensity"), edtAmbientIntensity, tbAmbientIntensity, 100, 5);
    row(QStringLiteral("Diffuse Intensity"), edtDiffuseIntensity, tbDiffuseIntensity, 100, 5);
    layout->addWidget(group);
    auto* foot = new QHBoxLayout;
    chkAutoUpdateLighting = new QCheckBox(QStringLiteral("Auto Update"), tsLighting);
    auto* reset = new QPushButton(QStringLiteral("Reset"), tsLighting);
    foot->addWidget(chkAutoUpdateLighting);
    foot->addStretch(1);
    foot->addWidget(reset);
    layout->addStretch(1);
    layout->addLayout(foot);
    connect(reset, &QPushButton::clicked, this, [this] { btnResetLightClick(); });
  }
  AddPage(actView, QStringLiteral("View"), tsView);
  AddPage(actLegend, QStringLiteral("Legend"), tsLegend);
  AddPage(actAxisArrows, QStringLiteral("Axis Arrows"), tsAxisArrows);
  AddPage(actLighting, QStringLiteral("Lighting"), tsLighting);

  // Control events record their change unless the dialog is loading.
  const auto colour = [this](TColourBox* Box, std::function<void()> Changed) {
    connect(Box, &QComboBox::currentIndexChanged, this, [this, Changed] {
      if (!GettingData) Changed();
    });
  };
  const auto check = [this](QCheckBox* Box, std::function<void()> Changed) {
    connect(Box, &QCheckBox::toggled, this, [this, Changed] {
      if (!GettingData) Changed();
    });
  };
  const auto spin = [this](QSpinBox* Box, std::function<void()> Changed) {
    connect(Box, &QSpinBox::valueChanged, this, [this, Changed] {
      if (!GettingData) Changed();
    });
  };
  // The flag is raised before AutoUpdateView runs, since ApplyView passes on just what is flagged.
  // The handlers below keep the same order.
  check(chkShowDTMGrid, [this] { ViewChanged.Grid = true, AutoUpdateView(); });
  colour(clrBackground, [this] { ViewChanged.BackgroundColour = true, AutoUpdateView(); });
  // Ticking the box applies whatever was already waiting; unticking does nothing, as
  // AutoUpdateView tests the box itself.
  check(chkAutoUpdateView, [this] { AutoUpdateView(); });
  // Goes straight into the settings when toggled. It has no pending flag and does not depend on
  // "Auto Update" or OK.
  check(chkSurfaceElevation, [this] {
    if (DTMSettings) DTMSettings->SurfaceElevation = chkSurfaceElevation->isChecked();
  });
  // Applies both records and then draws once. Neither Apply method redraws by itself, so the
  // Refresh is needed here.
  const auto legendAuto = [this] {
    if (!chkAutoUpdateLegend->isChecked()) return;
    ApplyLegend();
    ApplyValueBar();
    Refresh();
  };
  check(chkLegendVisible, [this, legendAuto] { LegendChanged.Visible = true, legendAuto(); });
  colour(clrLegend, [this, legendAuto] { LegendChanged.Colour = true, legendAuto(); });
  spin(edtLegendTransparency, [this, legendAuto] { LegendChanged.Transparency = true, legendAuto(); });
  check(chkValueBarVisible, [this, legendAuto] { ValueBarChanged.Visible = true, legendAuto(); });
  spin(edtValueBarHeight, [this, legendAuto] { ValueBarChanged.Height = true, legendAuto(); });
  spin(edtValueBarWidth, [this, legendAuto] { ValueBarChanged.Width = true, legendAuto(); });
  spin(edtValueBarLineWidth, [this, legendAuto] { ValueBarChanged.LineWidth = true, legendAuto(); });
  colour(clrValueBarLine, [this, legendAuto] { ValueBarChanged.LineColour = true, legendAuto(); });
  check(chkAutoUpdateLegend, legendAuto);
  // No Refresh here: ApplyAxisArrows redraws by itself and returns at once when nothing is
  // pending.
  const auto arrowsAuto = [this] {
    if (chkAutoUpdateAxesArrows->isChecked()) ApplyAxisArrows();
  };
  check(chkAxesArrowVisible, [this, arrowsAuto] { AxisArrowsChanged.Visible = true, arrowsAuto(); });
  colour(clrAxesArrow, [this, arrowsAuto] { AxisArrowsChanged.Colour = true, arrowsAuto(); });
  check(chkAutoUpdateAxesArrows, arrowsAuto);
  const auto lightingAuto = [this] {
    if (!chkAutoUpdateLighting->isChecked()) return;
    ApplyLighting();
    Refresh();
  };
  // Ties a spin box to its slider, with the box in charge. The member pointer picks the flag to
  // raise, so the four rows share one handler. Dragging the slider to 45 sets the box to 45, and
  // the box's handler then raises the flag and applies the value.
  const auto lightRow = [this, lightingAuto](QSpinBox* Box, QSlider* Slider, bool TLightingChanged::*Member) {
    connect(Box, &QSpinBox::valueChanged, this, [this, Box, Slider, Member, lightingAuto] {
      // Tells the slider's handler that the move comes from the box, so it does not send the value
      // back.
      SettingData = true;
      // While loading, the flag stays down but the slider still follows. That is how LoadLighting
      // moves the sliders although it sets the boxes alone.
      if (!GettingData) LightingChanged.*Member = true;
      Slider->setValue(Box->value());
      SettingData = false;
      if (!GettingData) lightingAuto();
    });
    connect(Slider, &QSlider::valueChanged, this, [this, Box, Slider] {
      if (!SettingData) Box->setValue(Slider->value());
    });
  };
  lightRow(edtHorizontalAngle, tbHorizontalAngle, &TLightingChanged::HorizontalAngle);
  lightRow(edtVerticalAngle, tbVerticalAngle, &TLightingChanged::VerticalAngle);
  lightRow(edtAmbientIntensity, tbAmbientIntensity, &TLightingChanged::AmbientIntensity);
  lightRow(edtDiffuseIntensity, tbDiffuseIntensity, &TLightingChanged::DiffuseIntensity);
  check(chkAutoUpdateLighting, lightingAuto);

  // OK is this dialog's own.
  disconnect(btnOk, &QPushButton::clicked, nullptr, nullptr);
  // The line above dropped every receiver of the click, so btnOkDTMClick has to store the base's
  // settings and close the dialog itself.
  connect(btnOk, &QPushButton::clicked, this, [this] { btnOkDTMClick(); });

  // The base's pages and the remembered page, then this dialog's pages.
  Initialise(ASettings);
  // These come after Initialise so that the DTM settings are known; without them LoadView and
  // LoadAutoUpdate leave their controls as they are.
  LoadView();
  LoadLegend();
  LoadAxisArrows();
  LoadValueBar();
  LoadLighting();
  LoadAutoUpdate();
  GettingData = false;
}

// Covers the flags of the four terrain pages. Controls without a flag, such as "Auto Shade Ponds"
// and the "Auto Update" boxes, do not count.
bool TDlgDTMEnvironmentSettings::AnyChanged() const {
  const TLegendChanged& l = LegendChanged;
  const TLightingChanged& g = LightingChanged;
  const TValueBarChanged& v = ValueBarChanged;
  return AxisArrowsChanged.Changed() || l.Colour || l.Transparency || l.Visible || g.HorizontalAngle ||
         g.VerticalAngle || g.AmbientIntensity || g.DiffuseIntensity || v.Visible || v.Width || v.Height ||
         v.LineWidth || v.LineColour || ViewChanged.Grid || ViewChanged.BackgroundColour;
}

// The cast gives null when the settings are absent or of another type; the code that uses
// DTMSettings tests it and then skips the stored part.
void TDlgDTMEnvironmentSettings::SettingsToControls() {
  TDlgEnvironmentSettings::SettingsToControls();
  DTMSettings = dynamic_cast<TDTMEnvironmentSettings*>(FSettings);
  if (DTMSettings) chkAutoShadePonds->setChecked(DTMSettings->AutoShadePonds);
}

void TDlgDTMEnvironmentSettings::ControlsToSettings() {
  TDlgEnvironmentSettings::ControlsToSettings();
  if (DTMSettings) DTMSettings->AutoShadePonds = chkAutoShadePonds->isChecked();
}

// Looks for the remembered page among this dialog's own and triggers its action, as a click on the
// button would. An index that belongs to none of them is left to the base.
void TDlgDTMEnvironmentSettings::ShowActivePage() {
  const int page = LastPage();
  for (const auto& [widget, action] : {std::pair{tsView, actView}, std::pair{tsLighting, actLighting},
                                       std::pair{tsAxisArrows, actAxisArrows}, std::pair{tsLegend, actLegend}})
    if (widget && page == pcOptions->indexOf(widget)) {
      action->trigger();
      return;
    }
  TDlgEnvironmentSettings::ShowActivePage();
}

// ======== Loading

void TDlgDTMEnvironmentSettings::LoadView() {
  // The old value is put back at the end instead of false. Called from the constructor, the method
  // thus leaves GettingData set for the loads that follow. The other Load methods do the same.
  const bool getting = std::exchange(GettingData, true);
  if (DTMSettings) {
    clrBackground->SetSelected(DTMSettings->ColourView);
    chkSurfaceElevation->setChecked(DTMSettings->SurfaceElevation);
    chkShowDTMGrid->setChecked(DTMSettings->GridVisible);
  }
  GettingData = getting;
}

// Shows the program-wide defaults, not the state of the legend in the view.
void TDlgDTMEnvironmentSettings::LoadLegend() {
  const bool getting = std::exchange(GettingData, true);
  const TLegendDefaults& d = TLegendDefaults::Current();
  chkLegendVisible->setChecked(d.Visible);
  clrLegend->SetSelected(d.Colour);
  // The float product may land just beside a whole number and a bare cast would cut it off, so it
  // is rounded first: 0.3 gives 30.
  edtLegendTransparency->setValue(static_cast<int>(Round(d.Transparency * 100)));
  GettingData = getting;
}

void TDlgDTMEnvironmentSettings::LoadValueBar() {
  const bool getting = std::exchange(GettingData, true);
  const TValueBarDefaults& d = ValueBarDefaults();
  // Visibility is kept apart from the other value bar defaults, in TLegendValueBar.
  chkValueBarVisible->setChecked(TLegendValueBar::DefaultVisible());
  edtValueBarHeight->setValue(d.Height);
  edtValueBarWidth->setValue(d.Width);
  edtValueBarLineWidth->setValue(d.LineWidth);
  clrValueBarLine->SetSelected(d.LineColour);
  GettingData = getting;
}

void TDlgDTMEnvironmentSettings::LoadAxisArrows() {
  const bool getting = std::exchange(GettingData, true);
  chkAxesArrowVisible->setChecked(TAxesArrowParams::DefaultVisible);
  clrAxesArrow->SetSelected(TAxesArrowParams::DefaultColour);
  GettingData = getting;
}

void TDlgDTMEnvironmentSettings::LoadLighting() {
  const bool getting = std::exchange(GettingData, true);
  edtHorizontalAngle->setValue(static_cast<int>(Round(TGLUniformLighting::DefaultHorizontalAngle * Degrees)));
  edtVerticalAngle->setValue(static_cast<int>(Round(TGLUniformLighting::DefaultVerticalAngle * Degrees)));
  edtAmbientIntensity->setValue(static_cast<int>(Round(TGLUniformLighting::DefaultAmbientIntensity * 100)));
  edtDiffuseIntensity->setValue(static_cast<int>(Round(TGLUniformLighting::DefaultDiffuseIntensity * 100)));
  GettingData = getting;
}

void TDlgDTMEnvironmentSettings::LoadAutoUpdate() {
  // With GettingData set, ticking an "Auto Update" box here does not apply anything.
  const bool getting = std::exchange(GettingData, true);
  if (DTMSettings) {
    chkAutoUpdateView->setChecked(DTMSettings->AutoUpdateView);
    chkAutoUpdateLegend->setChecked(DTMSettings->AutoUpdateLegend);
    chkAutoUpdateAxesArrows->setChecked(DTMSettings->AutoUpdateAxesArrows);
    chkAutoUpdateLighting->setChecked(DTMSettings->AutoUpdateLighting);
  }
  GettingData = getting;
}

// ======== Applying

void TDlgDTMEnvironmentSettings::Refresh() {
  // The legend is invalidated before the view renders, so the redraw finds it already marked. A
  // missing legend or view just leaves out its step.
  if (Render && Render->GetLegend()) Render->GetLegend()->Invalidate();
  if (View) View->Render();
}

void TDlgDTMEnvironmentSettings::AutoUpdateView() {
  if (GettingData || !chkAutoUpdateView->isChecked()) return;
  ApplyView();
  if (View) View->Render();
}

// The stored settings take both values whether flagged or not, while the live grid and view get
// the flagged ones. The closing call also applies axis arrow changes that are still pending.
void TDlgDTMEnvironmentSettings::ApplyView() {
  if (DTMSettings) {
    DTMSettings->GridVisible = chkShowDTMGrid->isChecked();
    DTMSettings->ColourView = clrBackground->Selected();
  }
  if (ViewChanged.Grid && Render && Render->GetGrid()) Render->GetGrid()->SetGridVisible(chkShowDTMGrid->isChecked());
  if (ViewChanged.BackgroundColour && View) View->SetColour(clrBackground->Selected());
  ViewChanged = {};
  ApplyAxisArrows();
}

// Reaches the live legend alone; the defaults are written by OK and by the Reset button. The
// record is cleared even when there is no legend to change.
void TDlgDTMEnvironmentSettings::ApplyLegend() {
  TLegend* legend = Render ? Render->GetLegend() : nullptr;
  if (legend && LegendChanged.Visible) legend->SetVisible(chkLegendVisible->isChecked());
  if (legend && LegendChanged.Colour) legend->SetColour(clrLegend->Selected());
  if (legend && LegendChanged.Transparency) legend->SetTransparency(edtLegendTransparency->value() / 100.0f);
  LegendChanged = {};
}

// Like ApplyLegend, this changes the live bars and not the defaults, and leaves the redraw to its
// caller.
void TDlgDTMEnvironmentSettings::ApplyValueBar() {
  if (Render) {
    if (ValueBarChanged.Visible) Render->SetValueBarVisible(chkValueBarVisible->isChecked());
    if (ValueBarChanged.Width) Render->SetValueBarWidth(edtValueBarWidth->value());
    if (ValueBarChanged.Height) Render->SetValueBarHeight(edtValueBarHeight->value());
    if (ValueBarChanged.LineWidth) Render->SetValueBarLineWidth(edtValueBarLineWidth->value());
    if (ValueBarChanged.LineColour) Render->SetValueBarLineColour(clrValueBarLine->Selected());
  }
  ValueBarChanged = {};
}

// Returns early when nothing is pending, so ApplyView and OK can call it freely without an extra
// redraw. The defaults take both values; the live arrows take the flagged ones.
void TDlgDTMEnvironmentSettings::ApplyAxisArrows() {
  if (!AxisArrowsChanged.Changed()) return;
  TAxesArrowParams::DefaultVisible = chkAxesArrowVisible->isChecked();
  TAxesArrowParams::DefaultColour = clrAxesArrow->Selected();
  if (Render && Render->AxesArrow) {
    if (AxisArrowsChanged.Visible) Render->AxesArrow->SetVisible(chkAxesArrowVisible->isChecked());
    if (AxisArrowsChanged.Colour) Render->AxesArrow->SetColour(clrAxesArrow->Selected());
  }
  Refresh();
  AxisArrowsChanged.Reset();
}

// For each flagged value, writes the default and then the live lighting if there is one: 45
// degrees become about 0.7854 radians, 60 percent becomes 0.6. Does not redraw.
void TDlgDTMEnvironmentSettings::ApplyLighting() {
  TLightingChanged& c = LightingChanged;
  if (c.HorizontalAngle) {
    TGLUniformLighting::DefaultHorizontalAngle = static_cast<float>(edtHorizontalAngle->value() / Degrees);
    if (Lighting) Lighting->SetHorizontalAngle(edtHorizontalAngle->value() / Degrees);
  }
  if (c.VerticalAngle) {
    TGLUniformLighting::DefaultVerticalAngle = static_cast<float>(edtVerticalAngle->value() / Degrees);
    if (Lighting) Lighting->SetVerticalAngle(edtVerticalAngle->value() / Degrees);
  }
  if (c.AmbientIntensity) {
    TGLUniformLighting::DefaultAmbientIntensity = edtAmbientIntensity->value() / 100.0f;
    if (Lighting) Lighting->SetAmbientIntensity(edtAmbientIntensity->value() / 100.0f);
  }
  if (c.DiffuseIntensity) {
    TGLUniformLighting::DefaultDiffuseIntensity = edtDiffuseIntensity->value() / 100.0f;
    if (Lighting) Lighting->SetDiffuseIntensity(edtDiffuseIntensity->value() / 100.0f);
  }
  // c is a reference, so this clears LightingChanged itself.
  c = {};
}

// ======== Reset buttons

void TDlgDTMEnvironmentSettings::btnResetViewClick() {
  // Holds back the handlers so that the two controls change without two separate updates. The
  // flags are raised by hand below, and the reset is applied even when "Auto Update" is off.
  GettingData = true;
  chkShowDTMGrid->setChecked(true);
  clrBackground->SetSelected(Gray);
  GettingData = false;
  // Raised even if the controls already showed these values, because the live view may still show
  // others.
  ViewChanged.Grid = ViewChanged.BackgroundColour = true;
  ApplyView();
  Refresh();
}

void TDlgDTMEnvironmentSettings::btnResetLegendClick() {
  TLegendDefaults::Current().Visible = true;
  TLegendDefaults::Current().Colour = White;
  TLegendDefaults::Current().Transparency = 0.3f;
  // Raised before ApplyLegend, which would otherwise leave the live legend unchanged. LoadLegend
  // shows the defaults set above, and ApplyLegend then reads the controls.
  LegendChanged = {true, true, true};
  LoadLegend();
  ApplyLegend();
  Refresh();
}

void TDlgDTMEnvironmentSettings::btnResetValueBarClick() {
  TLegendValueBar::DefaultVisible() = true;
  // Silver lines 2 wide; 400 by 40 at the screen's pixel density.
  TValueBarLines::Reset();
  TValueBar::Reset();
  // The five flags make ApplyValueBar push the whole set that LoadValueBar has just read from the
  // defaults.
  ValueBarChanged = {true, true, true, true, true};
  LoadValueBar();
  ApplyValueBar();
  Refresh();
}

void TDlgDTMEnvironmentSettings::btnResetAxisArrowsClick() {
  // Both values go straight from the defaults to the live arrows, so no flags are needed for this.
  TAxesArrowParams::Reset();
  LoadAxisArrows();
  if (Render && Render->AxesArrow) {
    Render->AxesArrow->SetVisible(TAxesArrowParams::DefaultVisible);
    Render->AxesArrow->SetColour(TAxesArrowParams::DefaultColour);
  }
  Refresh();
}

void TDlgDTMEnvironmentSettings::btnResetLightClick() {
  TGLUniformLighting::DefaultAmbientIntensity = 0.6f;
  TGLUniformLighting::DefaultDiffuseIntensity = 1;
  // Given in degrees and stored in radians, so that LoadLighting shows 5 and 10 again.
  TGLUniformLighting::DefaultHorizontalAngle = static_cast<float>(5 / Degrees);
  TGLUniformLighting::DefaultVerticalAngle = static_cast<float>(10 / Degrees);
  // With "Auto Update" off, these stay raised and the live lighting waits for OK or for the box to
  // be ticked; the defaults above have already changed.
  LightingChanged = {true, true, true, true};
  LoadLighting();
  if (chkAutoUpdateLighting->isChecked()) {
    ApplyLighting();
    Refresh();
  }
}

// ======== OK

void TDlgDTMEnvironmentSettings::btnOkDTMClick() {
  if (FSettings) {
    ControlsToSettings();
    // The first entry of the combo means automatic.
    FSettings->CPU.Auto = cbxCPUOption->currentIndex() == 0;
    // Kept between 1 and the machine's count: with a count of 8, an entry of 12 becomes 8 and 0
    // becomes 1.
    FSettings->CPU.FCount = std::max(1, std::min(edtCPUCount->value(), TCPU::MachineCount()));
  }
  // The legend and value bar defaults take the controls' values whether flagged or not. The Apply
  // calls after them use the flags for the live objects.
  TLegendDefaults& legend = TLegendDefaults::Current();
  legend.Visible = chkLegendVisible->isChecked();
  legend.Colour = clrLegend->Selected();
  legend.Transparency = edtLegendTransparency->value() / 100.0f;
  TLegendValueBar::DefaultVisible() = chkValueBarVisible->isChecked();
  TValueBarDefaults& bar = ValueBarDefaults();
  bar.Height = edtValueBarHeight->value();
  bar.Width = edtValueBarWidth->value();
  bar.LineWidth = edtValueBarLineWidth->value();
  bar.LineColour = clrValueBarLine->Selected();
  ApplyLegend();
  ApplyValueBar();
  ApplyAxisArrows();
  ApplyView();
  ApplyLighting();
  if (DTMSettings) {
    // Stored here and nowhere else in this dialog, so a changed "Auto Update" box is remembered
    // only after OK.
    DTMSettings->AutoUpdateView = chkAutoUpdateView->isChecked();
    DTMSettings->AutoUpdateLegend = chkAutoUpdateLegend->isChecked();
    DTMSettings->AutoUpdateAxesArrows = chkAutoUpdateAxesArrows->isChecked();
    DTMSettings->AutoUpdateLighting = chkAutoUpdateLighting->isChecked();
  }
  // Needed for the legend, value bars and lighting, whose Apply methods do not redraw.
  Refresh();
  accept();
}
