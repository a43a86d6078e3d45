// "Environment Settings" of the terrain editor: the base pages (Variables
// with "Auto Shade Ponds", CPU) and four pages for the 3-D terrain view:
// "View", "Legend", "Axis Arrows", "Lighting". They edit the stored DTM
// environment settings with the program-wide defaults of the legend, value
// bars, axis arrows and lighting, and the live terrain view. A page whose
// "Auto Update" is ticked applies each change at once; otherwise changes
// wait for OK. Cancel keeps what was already applied.
#pragma once

#include "views/DlgEnvironmentSettings.h"

class IGLUniformLighting;
class IView;
class QSlider;
class TColourBox;
class TDTMEnvironmentSettings;
class TGLRenderDTM;

class TDlgDTMEnvironmentSettings : public TDlgEnvironmentSettings {
 public:
  TDlgDTMEnvironmentSettings(QWidget* AOwner, TDTMEnvironmentSettings* ASettings, TGLRenderDTM* ARender, IView* AView,
                             IGLUniformLighting* ALighting);

  void SettingsToControls() override;
  void ShowActivePage() override;
  void ControlsToSettings() override;

  // What was changed by the user and is not applied yet.
  struct TAxisArrowsChanged {
    bool Colour = false, Visible = false;
    bool Changed() const { return Colour || Visible; }
    void Reset() { Colour = Visible = false; }
  } AxisArrowsChanged;
  struct TLegendChanged {
    bool Colour = false, Transparency = false, Visible = false;
  } LegendChanged;
  struct TLightingChanged {
    bool HorizontalAngle = false, VerticalAngle = false, AmbientIntensity = false, DiffuseIntensity = false;
  } LightingChanged;
  struct TValueBarChanged {
    bool Visible = false, Width = false, Height = false, LineWidth = false, LineColour = false;
  } ValueBarChanged;
  struct TViewChanged {
    bool Grid = false, BackgroundColour = false;
  } ViewChanged;
  // Any member of any record set.
  bool AnyChanged() const;

  void ApplyView();
  void ApplyLegend();
  void ApplyValueBar();
  void ApplyAxisArrows();
  void ApplyLighting();
  void btnResetViewClick();
  void btnResetLegendClick();
  void btnResetValueBarClick();
  void btnResetAxisArrowsClick();
  void btnResetLightClick();
  // OK: the base's store, the defaults, every pending change, the "Auto
  // Update" boxes; closes with OK.
  void btnOkDTMClick();

  TDTMEnvironmentSettings* DTMSettings = nullptr;
  TGLRenderDTM* Render;
  IView* View;
  IGLUniformLighting* Lighting;
  bool GettingData = false;
  bool SettingData = false;

  QAction* actView;
  QAction* actLegend;
  QAction* actAxisArrows;
  QAction* actLighting;
  QWidget* tsView;
  QWidget* tsLegend;
  QWidget* tsAxisArrows;
  QWidget* tsLighting;
  QCheckBox* chkAutoShadePonds;
  QCheckBox* chkAutoUpdateView;
  QCheckBox* chkAutoUpdateLegend;
  QCheckBox* chkAutoUpdateAxesArrows;
  QCheckBox* chkAutoUpdateLighting;
  TColourBox* clrBackground;
  QCheckBox* chkShowDTMGrid;
  QCheckBox* chkSurfaceElevation;
  QCheckBox* chkLegendVisible;
  TColourBox* clrLegend;
  QSpinBox* edtLegendTransparency;
  QCheckBox* chkValueBarVisible;
  QSpinBox* edtValueBarHeight;
  QSpinBox* edtValueBarWidth;
  QSpinBox* edtValueBarLineWidth;
  TColourBox* clrValueBarLine;
  QCheckBox* chkAxesArrowVisible;
  TColourBox* clrAxesArrow;
  QSpinBox* edtHorizontalAngle;
  QSpinBox* edtVerticalAngle;
  QSpinBox* edtAmbientIntensity;
  QSpinBox* edtDiffuseIntensity;
  QSlider* tbHorizontalAngle;
  QSlider* tbVerticalAngle;
  QSlider* tbAmbientIntensity;
  QSlider* tbDiffuseIntensity;

 private:
  void LoadView();
  void LoadLegend();
  void LoadValueBar();
  void LoadAxisArrows();
  void LoadLighting();
  void LoadAutoUpdate();
  void Refresh();
  void AutoUpdateView();
};
