// Any bytes read as the main window's environment file and as the program's
// settings file, through the settings classes the windows read them with:
// the environment options of the deposition window (and so of the terrain
// and view windows, the legend, value bar and lighting defaults), the default
// number formats and the recent files. Checks: every number taken lies in
// the range its window offers (a processor count the parallel loops cannot
// take crashes every project open), and what was read, written to a new file
// and read again is the same.
#include <QFile>
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <numbers>
#include <tuple>

#include "app/ui/TDEnvironmentSettings.h"
#include "core/DataFormat.h"
#include "core/FilesMenu.h"
#include "core/Parallel.h"
#include "core/SpecialFolders.h"
#include "core/VeskIniFile.h"
#include "fuzz/FuzzSupport.h"
#include "render/GLUniformLighting.h"
#include "render/Legend.h"
#include "render/ValueBar.h"

namespace {

// Everything one read of the environment file takes, settings object and
// shared defaults alike.
auto Taken(const TTDEnvironmentSettings& S) {
  const TValueBarDefaults& bar = ValueBarDefaults();
  const TLegendDefaults& legend = TLegendDefaults::Current();
  return std::tuple(S.AskBeforeDeleteList, S.ConfirmSaveOverExistingFile, S.CPU.Auto, S.CPU.FCount, S.ColourView,
                    S.AutoUpdateView, S.AutoUpdateLegend, S.AutoUpdateAxesArrows, S.AutoShadePonds,
                    S.AutoUpdateLighting, S.GridVisible, S.ConfirmBeforeRegenerateVectors, S.ShowResultSummaryOnRun,
                    S.AutoShowResultView, bar.Height, bar.Width, bar.LineColour, bar.LineWidth, legend.Colour,
                    legend.Transparency, legend.Visible, TLegendValueBar::DefaultVisible(),
                    TGLUniformLighting::DefaultHorizontalAngle, TGLUniformLighting::DefaultVerticalAngle,
                    TGLUniformLighting::DefaultDiffuseIntensity, TGLUniformLighting::DefaultAmbientIntensity);
}

void CheckRange(const char* What, double Value, double Min, double Max) {
  if (!(Value >= Min && Value <= Max)) FuzzFailure(What, QString::number(Value));
}

void CheckRanges(const TTDEnvironmentSettings& S) {
  CheckRange("a processor count outside the dialog's", S.CPU.FCount, 1, TCPU::MaxCount);
  CheckRange("processors used", S.CPU.Count(), 1, TCPU::MaxCount);
  CheckRange("processors of the parallel loops", CPUCount(), 1, TCPU::MaxCount);
  const TValueBarDefaults& bar = ValueBarDefaults();
  CheckRange("value bar height", bar.Height, TValueBarDefaults::MinHeight, TValueBarDefaults::MaxHeight);
  CheckRange("value bar width", bar.Width, TValueBarDefaults::MinWidth, TValueBarDefaults::MaxWidth);
  CheckRange("value bar line width", bar.LineWidth, TValueBarDefaults::MinLineWidth, TValueBarDefaults::MaxLineWidth);
  CheckRange("legend transparency", TLegendDefaults::Current().Transparency, 0, 1);
  const double degrees = 180 / std::numbers::pi;
  CheckRange("horizontal light angle", std::round(TGLUniformLighting::DefaultHorizontalAngle * degrees), 0, 360);
  CheckRange("vertical light angle", std::round(TGLUniformLighting::DefaultVerticalAngle * degrees), 0, 90);
  CheckRange("diffuse intensity", TGLUniformLighting::DefaultDiffuseIntensity, 0, 1);
  CheckRange("ambient intensity", TGLUniformLighting::DefaultAmbientIntensity, 0, 1);
}

void CheckDecimals(const TDefaultDoubleFormats& Formats) {
  const std::initializer_list<const TDoubleFormat*> formats = {
      &Formats.Area,   &Formats.CoOrd,  &Formats.Elevation, &Formats.General, &Formats.Time,  &Formats.Tonnage,
      &Formats.TonnageRate, &Formats.Volume, &Formats.XCoOrd, &Formats.YCoOrd, &Formats.ZCoOrd};
  for (const TDoubleFormat* format : formats)
    CheckRange("default decimals", format->Decimals(), 0, TDoubleFormat::MaxSettingDecimals);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  // The settings folder of this process, not the user's.
  static const bool folder = [] {
    AppDataFolder = FuzzFileName("home") + QLatin1Char('/');
    return ForceDirectories(IniFolder());
  }();
  if (!folder) return 0;

  // The environment file.
  const QString input = FuzzWriteFile("environment.ini", Data, Size);
  TTDEnvironmentSettings read;
  {
    TVeskIniFile ini(input);
    read.ReadData(&ini);
  }
  CheckRanges(read);
  const auto first = Taken(read);
  const QString written = FuzzFileName("written.ini");
  QFile::remove(written);
  try {
    TVeskIniFile ini(written);
    read.WriteData(&ini);
  } catch (const EVesk&) {
    return 0;
  }
  TTDEnvironmentSettings again;
  {
    TVeskIniFile ini(written);
    again.ReadData(&ini);
  }
  if (Taken(again) != first) FuzzFailure("the environment options read back changed");

  // The program's settings file: default number formats and recent files.
  const QString settings = IniFolder() + DefaultIniName();
  QFile::remove(settings);
  QFile::copy(input, settings);
  TDefaultDoubleFormats formats;
  formats.ReadFormats();
  CheckDecimals(formats);
  TFilesMenu files(nullptr);
  files.ReadIniData(settings, nullptr);
  return 0;
}
