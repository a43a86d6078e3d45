/*
 * Moves the view and terrain options between memory and an environment file. Each override runs
 * its base class's version first, so one call on the terrain settings handles the base options,
 * the view keys and the terrain keys in turn. The terrain level then passes the same file to
 * rendering classes that hold their defaults outside these objects. Reading and writing must keep
 * the same sections, keys and order of levels.
 */
#include "views/ViewEnvironmentSettings.h"

#include "core/VeskIniFile.h"
#include "render/GLUniformLighting.h"
#include "render/Legend.h"
#include "render/ValueBar.h"

namespace ViewEnvironmentKeys {
const QString View = QStringLiteral("ViewEnvironmentOptions");
const QString DTM = QStringLiteral("DTMEnvironmentOptions");
const QString Lighting = QStringLiteral("Lighting");
const QString Grid = QStringLiteral("GridOptions");
}  // namespace ViewEnvironmentKeys

void TViewEnvironmentSettings::ReadData(TVeskIniFile* IniFile) {
  TEnvironmentSettings::ReadData(IniFile);
  // The base has already had its call; with a null file the fields of this class keep their
  // values.
  if (!IniFile) return;
  using ViewEnvironmentKeys::View;
  // The fallbacks repeat the member initialisers in the header; change both together, or new
  // settings and a file without the key will differ.
  SetColourView(IniFile->ReadColour(View, QStringLiteral("ColView"), 0x808080));
  SetAutoUpdateView(IniFile->ReadBool(View, QStringLiteral("AutoUpdateView"), false));
  SetAutoUpdateLegend(IniFile->ReadBool(View, QStringLiteral("AutoUpdateLegend"), false));
  SetAutoUpdateAxesArrows(IniFile->ReadBool(View, QStringLiteral("AutoUpdateAxisArrows"), false));
}

void TViewEnvironmentSettings::WriteData(TVeskIniFile* IniFile) {
  TEnvironmentSettings::WriteData(IniFile);
  if (!IniFile) return;
  using ViewEnvironmentKeys::View;
  IniFile->WriteColour(View, QStringLiteral("ColView"), ColourView);
  IniFile->WriteBool(View, QStringLiteral("AutoUpdateView"), AutoUpdateView);
  IniFile->WriteBool(View, QStringLiteral("AutoUpdateLegend"), AutoUpdateLegend);
  // The key says Axis where the field says Axes; ReadData looks for this exact spelling.
  IniFile->WriteBool(View, QStringLiteral("AutoUpdateAxisArrows"), AutoUpdateAxesArrows);
}

void TDTMEnvironmentSettings::ReadData(TVeskIniFile* IniFile) {
  TViewEnvironmentSettings::ReadData(IniFile);
  // The base's own null check ends only the base's call, and the file is dereferenced below.
  if (!IniFile) return;
  using namespace ViewEnvironmentKeys;
  SetAutoShadePonds(IniFile->ReadBool(DTM, QStringLiteral("AutoShadePonds"), true));
  SetAutoUpdateLighting(IniFile->ReadBool(Lighting, QStringLiteral("AutoUpdateLighting"), false));
  GridVisible = IniFile->ReadBool(Grid, QStringLiteral("DTMGridVisible"), true);
  TLegendDefaults::ReadDefaultData(*IniFile);
  TValueBarLines::ReadDefaultData(*IniFile);
  TValueBar::ReadDefaultData(*IniFile);
  TLegendValueBar::ReadDefaultData(*IniFile);
  TGLUniformLighting::ReadIniData(*IniFile);
}

void TDTMEnvironmentSettings::WriteData(TVeskIniFile* IniFile) {
  TViewEnvironmentSettings::WriteData(IniFile);
  if (!IniFile) return;
  using namespace ViewEnvironmentKeys;
  IniFile->WriteBool(DTM, QStringLiteral("AutoShadePonds"), AutoShadePonds);
  IniFile->WriteBool(Lighting, QStringLiteral("AutoUpdateLighting"), AutoUpdateLighting);
  IniFile->WriteBool(Grid, QStringLiteral("DTMGridVisible"), GridVisible);
  TLegendDefaults::WriteDefaultData(*IniFile);
  TValueBarLines::WriteDefaultData(*IniFile);
  TValueBar::WriteDefaultData(*IniFile);
  TLegendValueBar::WriteDefaultData(*IniFile);
  TGLUniformLighting::WriteIniData(*IniFile);
}
