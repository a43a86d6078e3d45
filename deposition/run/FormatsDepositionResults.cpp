/*
 * Keeps one format object per result quantity and finds a column's format in two steps: the output
 * options turn the column index into an option, and a switch turns the option into its format. Two
 * columns showing the same option therefore share one format. Streaming goes by quantity and not
 * by column, so formats of columns not shown are stored too. The dialog is reached through a
 * single program-wide editor function, guarded by a mutex.
 */
#include "deposition/run/FormatsDepositionResults.h"

#include <mutex>

namespace FormatsDepositionResults {

std::mutex& EditorLock() {
  // A function-local static is made on first use, so an editor can be installed even while other
  // units are still initialising their globals.
  static std::mutex lock;
  return lock;
}

TDepositionResultFormatsEditor& Editor() {
  static TDepositionResultFormatsEditor editor;
  return editor;
}

}  // namespace FormatsDepositionResults

TDepositionResultFormats::TDepositionResultFormats() { CreateFormats(); }

// Replaces every format object, which destroys the ones before: a pointer or reference got earlier
// from an accessor or FormatOf dangles afterwards.
void TDepositionResultFormats::CreateFormats() {
  FDate = std::make_unique<TDateTimeFormat>(QStringLiteral("yyyy/mm/dd"));
  FMaxElevation = std::make_unique<TElevationFormat>(true);
  FMinElevation = std::make_unique<TElevationFormat>(true);
  FMaxDepositionElevation = std::make_unique<TElevationFormat>(true);
  FFillTime = std::make_unique<TTimeFormat>(true);
  FPlanArea = std::make_unique<TAreaFormat>(true);
  FSubAerialVolume = std::make_unique<TVolumeFormat>(true);
  FSubAqueousVolume = std::make_unique<TVolumeFormat>(true);
  FLiftVolume = std::make_unique<TVolumeFormat>(true);
  FCumulativeVolume = std::make_unique<TVolumeFormat>(true);
  FSubAerialTonnage = std::make_unique<TTonnageFormat>(true);
  FSubAqueousTonnage = std::make_unique<TTonnageFormat>(true);
  FLiftTonnage = std::make_unique<TTonnageFormat>(true);
  FCumulativeTonnage = std::make_unique<TTonnageFormat>(true);
  FRateOfRise = std::make_unique<TGeneralDoubleFormat>(true);
  FMinBeachhead = std::make_unique<TElevationFormat>(true);
  FMaxBeachhead = std::make_unique<TElevationFormat>(true);
  FCycloneBeachhead = std::make_unique<TElevationFormat>(true);
  FSubAerialBeachhead = std::make_unique<TElevationFormat>(true);
  FSubAqueousBeachhead = std::make_unique<TElevationFormat>(true);
  FCycloneBeachLength = std::make_unique<TLengthFormat>(true);
  FSubAerialBeachLength = std::make_unique<TLengthFormat>(true);
  FSubAqeousBeachLength = std::make_unique<TLengthFormat>(true);
  FCycloneVolume = std::make_unique<TVolumeFormat>(true);
  FCycloneTonnage = std::make_unique<TTonnageFormat>(true);
  FPercentUnderflow = std::make_unique<TGeneralDoubleFormat>(true);
  FPondElevation = std::make_unique<TElevationFormat>(true);
  FPondAreaPlan = std::make_unique<TAreaFormat>(true);
  FPondAreaSlope = std::make_unique<TAreaFormat>(true);
  FPondVolume = std::make_unique<TVolumeFormat>(true);
}

// Attaching options, even the same ones again or null, resets formats that were read or edited, so
// it has to come before StreamData when the stored formats are to last.
void TDepositionResultFormats::SetOutputOptions(TDepositionOutputOptions* Value) {
  FOutputOptions = Value;
  CreateFormats();
}

int TDepositionResultFormats::Count() const { return FOutputOptions ? FOutputOptions->Count() : 0; }

void TDepositionResultFormats::Edit() {
  // The editor is copied under the lock and called after its release, so a dialog can stay open
  // without blocking other threads, and the editor may itself install another one without
  // deadlocking on the non-recursive mutex.
  TDepositionResultFormatsEditor editor;
  {
    const std::lock_guard lock(FormatsDepositionResults::EditorLock());
    editor = FormatsDepositionResults::Editor();
  }
  if (editor) editor(*this);
}

TOutputOption TDepositionResultFormats::ColumnOption(int DataIndex) const {
  // Checked against the current count on each call, since the choice of columns can change while
  // attached: with 5 options, indices 0 to 4 are answered and 5 gives ooNone.
  if (!FOutputOptions || DataIndex < 0 || DataIndex >= FOutputOptions->Count()) return ooNone;
  return FOutputOptions->Options[static_cast<size_t>(DataIndex)];
}

TDateTimeFormat* TDepositionResultFormats::GetFormatDateTime(int DataIndex) {
  return ColumnOption(DataIndex) == ooDate ? FDate.get() : TFormatData::GetFormatDateTime(DataIndex);
}

TDoubleFormat* TDepositionResultFormats::GetFormatDouble(int DataIndex) {
  // For example, when column 2 shows ooLiftArea, the answer is FPlanArea; a date column gives null
  // here and falls back to the base class.
  TDoubleFormat* format = FormatOf(ColumnOption(DataIndex));
  return format ? format : TFormatData::GetFormatDouble(DataIndex);
}

// The pointer leads to the live format, so a change made through it shows in every column with
// that option and in what is stored next.
TDoubleFormat* TDepositionResultFormats::FormatOf(TOutputOption Option) const {
  switch (Option) {
    case ooMinElevation:
      return FMinElevation.get();
    case ooMaxElevation:
      return FMaxElevation.get();
    case ooMinBeachHeadElevation:
      return FMinBeachhead.get();
    case ooMaxBeachHeadElevation:
      return FMaxBeachhead.get();
    case ooMaxDepElevation:
      return FMaxDepositionElevation.get();
    case ooFillTime:
      return FFillTime.get();
    case ooLiftArea:
      return FPlanArea.get();
    case ooSubAerialVolume:
      return FSubAerialVolume.get();
    case ooSubAqueousVolume:
      return FSubAqueousVolume.get();
    // The ooTotal options are served by the lift formats, and the cumulative ones have their own.
    case ooTotalVolume:
      return FLiftVolume.get();
    case ooCumulativeVolume:
      return FCumulativeVolume.get();
    case ooSubAerialTonnage:
      return FSubAerialTonnage.get();
    case ooSubAqueousTonnage:
      return FSubAqueousTonnage.get();
    case ooTotalTonnage:
      return FLiftTonnage.get();
    case ooCumulativeTons:
      return FCumulativeTonnage.get();
    case ooRateOfRise:
      return FRateOfRise.get();
    case ooCycloneBeachHead:
      return FCycloneBeachhead.get();
    case ooSubAerialBeachHead:
      return FSubAerialBeachhead.get();
    case ooSubAqueousBeachHead:
      return FSubAqueousBeachhead.get();
    case ooCycloneBeachLength:
      return FCycloneBeachLength.get();
    case ooSubAerialBeachLength:
      return FSubAerialBeachLength.get();
    case ooSubAqueousBeachLength:
      return FSubAqeousBeachLength.get();
    case ooCycloneVolume:
      return FCycloneVolume.get();
    case ooCycloneTonnage:
      return FCycloneTonnage.get();
    case ooPercentUnderflow:
      return FPercentUnderflow.get();
    case ooPondElevation:
      return FPondElevation.get();
    case ooPondPlanArea:
      return FPondAreaPlan.get();
    case ooPondBasinSlopeArea:
      return FPondAreaSlope.get();
    case ooPondVolume:
      return FPondVolume.get();
    case ooDate:
    case ooNone:
    default:
      return nullptr;
  }
}

// The sequence of these calls is the file layout, for reading and writing alike: moving one, or
// adding one anywhere but at the end behind a new version check, would misread existing files.
void TDepositionResultFormats::StreamData(TModeRW Action, TFileVersion Version, TStream& Stream) {
  const auto stream = [&](TDataFormatBase& Format) { Format.StreamData(Action, Version, Stream); };
  stream(*FDate);
  stream(*FMaxElevation);
  stream(*FMinElevation);
  stream(*FMaxDepositionElevation);
  stream(*FFillTime);
  stream(*FPlanArea);
  stream(*FSubAerialVolume);
  stream(*FSubAqueousVolume);
  stream(*FLiftVolume);
  stream(*FCumulativeVolume);
  stream(*FSubAerialTonnage);
  stream(*FSubAqueousTonnage);
  stream(*FLiftTonnage);
  stream(*FCumulativeTonnage);
  stream(*FRateOfRise);
  stream(*FMinBeachhead);
  stream(*FMaxBeachhead);
  // The minor version compares as a whole number, so 1.9 comes before 1.20. A 1.12 file passes
  // this check and stops at the next, holding 26 formats: the first 17 and these nine. On reading,
  // the formats skipped keep what they hold at that moment.
  if (Version < TFileVersion::Create(1, 9)) return;
  stream(*FCycloneBeachhead);
  stream(*FSubAerialBeachhead);
  stream(*FSubAqueousBeachhead);
  stream(*FCycloneBeachLength);
  stream(*FSubAerialBeachLength);
  stream(*FSubAqeousBeachLength);
  stream(*FCycloneVolume);
  stream(*FCycloneTonnage);
  stream(*FPercentUnderflow);
  if (Version < TFileVersion::Create(1, 20)) return;
  stream(*FPondElevation);
  stream(*FPondAreaPlan);
  stream(*FPondAreaSlope);
  stream(*FPondVolume);
}

TDepositionResultFormatsEditor SetDepositionResultFormatsEditor(TDepositionResultFormatsEditor Editor) {
  const std::lock_guard lock(FormatsDepositionResults::EditorLock());
  // After the swap the parameter holds the editor installed before, possibly an empty one, which
  // Edit takes as none. The qualified name is needed because the parameter hides the function
  // Editor.
  std::swap(FormatsDepositionResults::Editor(), Editor);
  return Editor;
}
