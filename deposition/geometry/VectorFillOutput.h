// The user's choice of the columns in which vector fill results are listed:
// which values appear and in which order. The deposition results form makes
// one when it is built (the choice is read from the user's settings file,
// section "VectorFillOptions") and frees it when it goes (the choice is
// written back); the results grid, the raise results' text exports and
// TVectorFill::GetText take their columns from it. Edit shows the "Output
// Options" dialog that the widgets install.
#pragma once

#include <QChar>
#include <QString>
#include <cstdint>
#include <functional>
#include <vector>

enum TVectorFillOutputOption : uint8_t {
  vfooEmbankmentIndex,
  vfooCycloneVolume,
  vfooSubAerialVolume,
  vfooSubAqueousVolume,
  vfooVolume,
  vfooCycloneTonnage,
  vfooSubAerialTonnage,
  vfooSubAqueousTonnage,
  vfooTonnage,
  vfooFillTime,
  vfooElevRaise,
  vfooXCoOrd,
  vfooYCoOrd,
  vfooZCoOrd,
  vfooBeachHeadElevation,
  vfooMaterial,
  vfooCycloneBeachHead,
  vfooSubAerialBeachHead,
  vfooSubAqueousBeachHead,
  vfooCycloneBeachLength,
  vfooSubAerialBeachLength,
  vfooSubAqueousBeachLength,
  vfooPercentUnderflow,
  vfooPondElevation,
  vfooPondArea,
  vfooPondBasinSlopeArea,
  vfooPondVolume
};

class TVectorFillOutput {
 public:
  // ReadOptions.
  TVectorFillOutput();
  // WriteOptions (a settings file that cannot be written keeps the old
  // choice).
  ~TVectorFillOutput();
  TVectorFillOutput(const TVectorFillOutput&) = delete;
  TVectorFillOutput& operator=(const TVectorFillOutput&) = delete;

  // Appended at the end unless already present.
  void AddOption(TVectorFillOutputOption Option);
  // Removed if present; the rest keep their order.
  void RemoveOption(TVectorFillOutputOption Option);
  bool HasOption(TVectorFillOutputOption Option) const;
  // The column heading of an option; empty for the pond options.
  static QString ColHeader(TVectorFillOutputOption Option);
  // The headings of Options in order, Separator between neighbours and none
  // after the last.
  QString ColHeaderText(QChar Separator) const;
  // Shows the "Output Options" dialog modally; True when the user closed it
  // with "Ok". False when no dialog is installed.
  bool Edit();
  // The choice from the settings file, in the fixed key order: "X", "Y",
  // "Z", "Material", "Fill Time", ... (an option per key that reads true;
  // defaults for missing keys).
  void ReadOptions();
  // Every key, in the same order, true when its option is present.
  void WriteOptions() const;

  // The chosen columns in display order, each at most once. The pond
  // options have no heading, key or dialog control; nothing adds them.
  std::vector<TVectorFillOutputOption> Options;
};

// How Edit shows the dialog; True when the user confirmed. Answers the
// editor it replaces, so that a caller (a test) can put it back.
using TVectorFillOutputEditor = std::function<bool(TVectorFillOutput& Output)>;
TVectorFillOutputEditor SetVectorFillOutputEditor(TVectorFillOutputEditor Editor);
