// The environment options of windows with an OpenGL view and of the terrain
// view, stored in the window's environment file beside the base options.
//
// TViewEnvironmentSettings: section "ViewEnvironmentOptions" ("ColView" as
// three colour keys, "AutoUpdateView", "AutoUpdateLegend",
// "AutoUpdateAxisArrows"). TDTMEnvironmentSettings adds "AutoShadePonds"
// (section "DTMEnvironmentOptions"), "AutoUpdateLighting" (section
// "Lighting") and "DTMGridVisible" (section "GridOptions"), then the view
// defaults the rendering layer keeps: the legend's, the value bars' lines,
// the value bars' size and visibility, and the lighting.
#pragma once

#include "core/EnvironmentSettings.h"
#include "core/Vars.h"

class TViewEnvironmentSettings : public TEnvironmentSettings {
 public:
  // Grey view, no automatic updates; coordinates of the terrain view take
  // their elevation from the active surface.
  TViewEnvironmentSettings() = default;

  // The base options, then the four view keys; missing keys give the
  // defaults above.
  void ReadData(TVeskIniFile* IniFile) override;
  void WriteData(TVeskIniFile* IniFile) override;

  void SetColourView(TColor Value) { ColourView = Value; }
  void SetAutoUpdateView(bool Value) { AutoUpdateView = Value; }
  void SetAutoUpdateLegend(bool Value) { AutoUpdateLegend = Value; }
  void SetAutoUpdateAxesArrows(bool Value) { AutoUpdateAxesArrows = Value; }

  bool AutoUpdateAxesArrows = false;
  bool AutoUpdateLegend = false;
  bool AutoUpdateView = false;
  // The view's background (red, green and blue 128).
  TColor ColourView = 0x808080;
  // Not stored: a choice of the running program.
  bool SurfaceElevation = true;
};

class TDTMEnvironmentSettings : public TViewEnvironmentSettings {
 public:
  TDTMEnvironmentSettings() = default;

  void ReadData(TVeskIniFile* IniFile) override;
  void WriteData(TVeskIniFile* IniFile) override;

  void SetAutoShadePonds(bool Value) { AutoShadePonds = Value; }
  void SetAutoUpdateLighting(bool Value) { AutoUpdateLighting = Value; }

  bool AutoShadePonds = true;
  bool AutoUpdateLighting = false;
  // The terrain grid is shown: the same when the settings are new and when
  // a file lacks the key.
  bool GridVisible = true;
};
