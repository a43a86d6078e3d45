// The columns in which the raise results of a run are shown, copied and
// exported: an ordered choice of output options, read from a section of the
// user's default settings file when the object is made and written back when
// it goes. The raise result list keeps one under "FillOutputOptions", the
// result detail window another under "DetailedLiftOutputOptions"; the two
// choices are independent.
//
// Two column orders exist and Options keeps the one that produced it: reading
// the settings gives the settings order (ReadOptions), the "Ouput Options"
// dialog the dialog's order (StoreChoice), which puts "Max Deposition Elev"
// before the beachhead elevations and "Percent Underflow" just before the
// pond columns.
#pragma once

#include <QString>
#include <QStringList>
#include <array>
#include <bitset>
#include <cstdint>
#include <functional>
#include <vector>

#include "core/SysUtils.h"
#include "core/Vars.h"

// The ordinals are fixed: graph settings store them as one byte.
enum TOutputOption : uint8_t {
  ooDate,
  ooMinElevation,
  ooMaxElevation,
  ooMinBeachHeadElevation,
  ooMaxBeachHeadElevation,
  ooMaxDepElevation,
  ooFillTime,
  ooLiftArea,
  ooSubAerialVolume,
  ooSubAqueousVolume,
  ooTotalVolume,
  ooCumulativeVolume,
  ooSubAerialTonnage,
  ooSubAqueousTonnage,
  ooTotalTonnage,
  ooCumulativeTons,
  ooRateOfRise,
  ooCycloneBeachHead,
  ooSubAerialBeachHead,
  ooSubAqueousBeachHead,
  ooCycloneBeachLength,
  ooSubAerialBeachLength,
  ooSubAqueousBeachLength,
  ooCycloneVolume,
  ooCycloneTonnage,
  ooPercentUnderflow,
  ooPondElevation,
  ooPondPlanArea,
  ooPondBasinSlopeArea,
  ooPondVolume,
  // No column: no key, heading or dialog box.
  ooNone
};

// The number of options that are columns (all but ooNone).
constexpr int OutputOptionCount = ooNone;

// A set of options, one bit per option.
using TOutputOptionSet = std::bitset<OutputOptionCount>;

// The 30 column headings in option order (ooDate to ooPondVolume); the axis
// choices of the stage-capacity graph settings.
QStringList OutputOptionHeadings();
// The value kind of a graph axis bound to Option: vtDateTime for ooDate,
// vtFloat for every other option.
TValueType OutputOptionValueType(TOutputOption Option);
// The settings key of Option; empty for ooNone and values beyond it.
QString OutputOptionKey(TOutputOption Option);
// The options in the settings order and in the order of the options dialog.
const std::array<TOutputOption, OutputOptionCount>& OutputOptionsSettingsOrder();
const std::array<TOutputOption, OutputOptionCount>& OutputOptionsDialogOrder();

class TDepositionOutputOptions {
 public:
  // What the dialog shows when the user keeps no column.
  static const QString EmptyChoiceWarning;

  // Stores the section and reads the choice (ReadOptions).
  explicit TDepositionOutputOptions(const QString& AIniFileSection);
  // Writes the choice back (WriteOptions). A settings file that cannot be
  // written keeps the old choice: the owner's window must still close.
  ~TDepositionOutputOptions();
  TDepositionOutputOptions(const TDepositionOutputOptions&) = delete;
  TDepositionOutputOptions& operator=(const TDepositionOutputOptions&) = delete;

  // Empties Options, then key by key in the settings order appends each
  // option whose Boolean reads True (missing keys read as their defaults:
  // Date, Cumulative Volume, Cumulative Tonnage, Rate of Rise).
  void ReadOptions();
  // Writes all 30 keys, True where the option is in Options; raises
  // EFileError when the file cannot be written.
  void WriteOptions() const;
  // Appends Option, also when it is already there (a second column of the
  // same kind).
  void AddData(TOutputOption Option);
  int Count() const { return static_cast<int>(Options.size()); }
  bool InOptions(TOutputOption Option) const;
  // The options in Options as a set.
  TOutputOptionSet OptionSet() const;
  // The column heading of Option; for ooNone (or a value beyond the table)
  // Result as it was passed.
  static QString ColHeading(TOutputOption Option, const QString& Result = QString());
  // How the options dialog stores its boxes: Options becomes the checked
  // options in the dialog's order. An empty choice shows EmptyChoiceWarning
  // (a warning with OK and Help) and becomes Date and Rate of Rise; the
  // answer is then False, so that the dialog checks those two boxes.
  bool StoreChoice(const TOutputOptionSet& Checked);
  // Shows the "Ouput Options" dialog over the object; True when it closed
  // with OK. False when no dialog is installed.
  bool Edit();

  const QString& IniFileSection() const { return FIniFileSection; }
  bool Changed() const { return FChanged; }
  void SetChanged(bool Value) { FChanged = Value; }

  // The chosen columns in column order; duplicates are kept.
  std::vector<TOutputOption> Options;

  // Axis ranges of the stage-capacity graph: taken from the data while the
  // Auto flag is set, else fixed. Held in memory only.
  bool AutoMinArea = true;
  bool AutoMaxArea = true;
  bool AutoMinROR = true;
  bool AutoMaxROR = true;
  bool AutoMinTonnage = true;
  bool AutoMaxTonnage = true;
  bool AutoMinVolume = true;
  bool AutoMaxVolume = true;
  bool AutoStartDate = true;
  bool AutoEndDate = true;
  bool GraphDataChanged = false;
  double MinArea = 0;
  double MaxArea = 0;
  double MinROR = 0;
  double MaxROR = 0;
  double MinTonnage = 0;
  double MaxTonnage = 0;
  double MinVolume = 0;
  double MaxVolume = 0;
  TDateTime StartDate = 0;
  TDateTime EndDate = 0;

 private:
  bool FChanged = false;
  QString FIniFileSection;
};

// How Edit shows the options dialog; True when the user pressed OK. Answers
// the editor it replaces, so that a caller (a test) can put it back.
using TDepositionOutputOptionsEditor = std::function<bool(TDepositionOutputOptions& Options)>;
TDepositionOutputOptionsEditor SetDepositionOutputOptionsEditor(TDepositionOutputOptionsEditor Editor);
