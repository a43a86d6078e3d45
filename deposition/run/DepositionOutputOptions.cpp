/*
 * Keeps the list of output columns chosen for one settings section, loading it on construction and
 * saving it on destruction. A constant table gives each option its settings key, default and
 * heading, and two order arrays decide the sequence in which the list is filled: one when reading
 * settings, the other when a dialog choice is stored. Only membership is saved, not sequence.
 * Editing goes through a callback that other code installs; it is shared by all objects and
 * guarded by a mutex.
 */
#include "deposition/run/DepositionOutputOptions.h"

#include <algorithm>
#include <mutex>

#include "core/Exceptions.h"
#include "core/Platform.h"
#include "core/VeskIniFile.h"

namespace DepositionOutputOptionsText {

// Rows are found by position, kOptions[option], so a moved row would give an option another one's
// key, default and heading. A row left out would still compile and leave the last entry with null
// texts.
struct TOptionText {
  const char* Key;
  bool Default;
  const char* Heading;
};

// In option order. Some keys are spelt as the settings files have always
// held them ("PondArea" without the prefix, the short forms).
constexpr std::array<TOptionText, OutputOptionCount> kOptions{{
    {"ooDate", true, "Date"},
    {"ooMinElevation", false, "Min Elev"},
    {"ooMaxElevation", false, "Max Elev"},
    {"ooMinBeachHeadElevation", false, "Min Beachhead"},
    {"ooMaxBeachHeadElevation", false, "Max Beachhead"},
    {"ooMaxDepElevation", false, "Max Deposition Elev"},
    {"ooFillTime", false, "Fill Time"},
    {"ooArea", false, "Area (Raise)"},
    {"ooSubAerialVol", false, "Sub-Aerial Volume"},
    {"ooSubAqueousVol", false, "Sub-Aqueous Volume"},
    {"ooTotalVol", false, "Raise Volume"},
    {"ooCumulativeVol", true, "Cumulative Volume"},
    {"ooSubAerialTons", false, "Sub-Aerial Tonnage"},
    {"ooSubAqueousTons", false, "Sub-Aqueous Tonnage"},
    {"ooTotalTons", false, "Raise Tonnage"},
    {"ooCumulativeTons", true, "Cumulative Tonnage"},
    {"ooROR", true, "Rate of Rise"},
    {"ooCycloneBeachHead", false, "Cyclone Beachhead"},
    {"ooSubAerialBeachHead", false, "Sub-Aerial Beachhead"},
    {"ooSubAqueousBeachHead", false, "Sub-Aqueous Beachhead"},
    {"ooCycloneBeachLength", false, "Cyclone Beach Length"},
    {"ooSubAerialBeachLength", false, "Sub-Aerial Beach Length"},
    {"ooSubAqueousBeachLength", false, "Sub-Aqueous Beach Length"},
    {"ooCycloneVol", false, "Cyclone Volume"},
    {"ooCycloneTons", false, "Cyclone Tonnage"},
    {"ooPercentUnderflow", false, "Percent Underflow"},
    {"ooPondElevation", false, "Pond Elevation"},
    {"PondArea", false, "Pond Plan Area"},
    {"ooPondBasinArea", false, "Pond Basin Slope Area"},
    {"ooPondVolume", false, "Pond Volume"},
}};

// Each option must stand here exactly once: one left out would be neither read nor saved, and one
// listed twice could enter Options twice.
constexpr std::array<TOutputOption, OutputOptionCount> kSettingsOrder{
    ooDate,
    ooMinElevation,
    ooMaxElevation,
    ooMinBeachHeadElevation,
    ooMaxBeachHeadElevation,
    ooMaxDepElevation,
    ooFillTime,
    ooLiftArea,
    ooCycloneVolume,
    ooSubAerialVolume,
    ooSubAqueousVolume,
    ooTotalVolume,
    ooCumulativeVolume,
    ooCycloneTonnage,
    ooSubAerialTonnage,
    ooSubAqueousTonnage,
    ooTotalTonnage,
    ooCumulativeTons,
    ooPercentUnderflow,
    ooRateOfRise,
    ooCycloneBeachHead,
    ooSubAerialBeachHead,
    ooSubAqueousBeachHead,
    ooCycloneBeachLength,
    ooSubAerialBeachLength,
    ooSubAqueousBeachLength,
    ooPondElevation,
    ooPondPlanArea,
    ooPondBasinSlopeArea,
    ooPondVolume,
};

// Differs from the settings order in two places: Max Deposition Elev comes before the beachhead
// elevations, and Percent Underflow after the beach lengths. A stored choice of both Rate of Rise
// and Percent Underflow therefore lists Rate of Rise first, but Percent Underflow first once it is
// read back.
constexpr std::array<TOutputOption, OutputOptionCount> kDialogOrder{
    ooDate,
    ooMinElevation,
    ooMaxElevation,
    ooMaxDepElevation,
    ooMinBeachHeadElevation,
    ooMaxBeachHeadElevation,
    ooFillTime,
    ooLiftArea,
    ooCycloneVolume,
    ooSubAerialVolume,
    ooSubAqueousVolume,
    ooTotalVolume,
    ooCumulativeVolume,
    ooCycloneTonnage,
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
    ooPercentUnderflow,
    ooPondElevation,
    ooPondPlanArea,
    ooPondBasinSlopeArea,
    ooPondVolume,
};

// Options from ooNone upwards have no row in kOptions, so this test must come before indexing with
// an option that a caller supplies.
bool IsColumn(TOutputOption Option) { return Option < ooNone; }

// A static inside a function is built on first use, so an editor can be installed even during the
// static initialisation of another source file.
std::mutex& EditorLock() {
  static std::mutex lock;
  return lock;
}

// The reference is to shared state: hold EditorLock while reading or replacing it.
TDepositionOutputOptionsEditor& Editor() {
  static TDepositionOutputOptionsEditor editor;
  return editor;
}

}  // namespace DepositionOutputOptionsText

// Headings come in table order, which is neither the settings order nor the dialog order.
QStringList OutputOptionHeadings() {
  QStringList headings;
  headings.reserve(OutputOptionCount);
  for (const DepositionOutputOptionsText::TOptionText& option : DepositionOutputOptionsText::kOptions)
    headings.append(QLatin1String(option.Heading));
  return headings;
}

TValueType OutputOptionValueType(TOutputOption Option) { return Option == ooDate ? vtDateTime : vtFloat; }

QString OutputOptionKey(TOutputOption Option) {
  return DepositionOutputOptionsText::IsColumn(Option)
             ? QLatin1String(DepositionOutputOptionsText::kOptions[Option].Key)
             : QString();
}

const std::array<TOutputOption, OutputOptionCount>& OutputOptionsSettingsOrder() {
  return DepositionOutputOptionsText::kSettingsOrder;
}

const std::array<TOutputOption, OutputOptionCount>& OutputOptionsDialogOrder() {
  return DepositionOutputOptionsText::kDialogOrder;
}

const QString TDepositionOutputOptions::EmptyChoiceWarning =
    QStringLiteral("At least one output item must be selected; Date and Rate of Rise are being enabled.");

TDepositionOutputOptions::TDepositionOutputOptions(const QString& AIniFileSection) : FIniFileSection(AIniFileSection) {
  ReadOptions();
}

TDepositionOutputOptions::~TDepositionOutputOptions() {
  // An exception that leaves a destructor ends the program, so an EVesk from saving is dropped
  // here and the choice is then not kept.
  try {
    WriteOptions();
  } catch (const EVesk&) {
  }
}

void TDepositionOutputOptions::ReadOptions() {
  Options.clear();
  TVeskIniFile ini(DefaultIniName());
  for (TOutputOption option : DepositionOutputOptionsText::kSettingsOrder) {
    const DepositionOutputOptionsText::TOptionText& text = DepositionOutputOptionsText::kOptions[option];
    // When the section has none of the keys, the defaults give Date, Cumulative Volume, Cumulative
    // Tonnage and Rate of Rise, in that order.
    if (ini.ReadBool(FIniFileSection, QLatin1String(text.Key), text.Default)) Options.push_back(option);
  }
}

void TDepositionOutputOptions::WriteOptions() const {
  const TOutputOptionSet chosen = OptionSet();
  TVeskIniFile ini(DefaultIniName());
  // Options not chosen are written too, as false. If Date were merely left out when unticked, its
  // default of true would bring it back on the next read.
  for (TOutputOption option : DepositionOutputOptionsText::kSettingsOrder)
    ini.WriteBool(FIniFileSection, QLatin1String(DepositionOutputOptionsText::kOptions[option].Key),
                  chosen.test(option));
}

// Repeats are not filtered: an option added twice stands twice in Options but counts once in
// OptionSet.
void TDepositionOutputOptions::AddData(TOutputOption Option) { Options.push_back(Option); }

bool TDepositionOutputOptions::InOptions(TOutputOption Option) const {
  return std::find(Options.begin(), Options.end(), Option) != Options.end();
}

TOutputOptionSet TDepositionOutputOptions::OptionSet() const {
  TOutputOptionSet set;
  for (TOutputOption option : Options)
    if (DepositionOutputOptionsText::IsColumn(option)) set.set(option);
  return set;
}

QString TDepositionOutputOptions::ColHeading(TOutputOption Option, const QString& Result) {
  return DepositionOutputOptionsText::IsColumn(Option)
             ? QLatin1String(DepositionOutputOptionsText::kOptions[Option].Heading)
             : Result;
}

// Options is replaced in either case. False means that nothing was ticked, and that the user was
// warned and given Date and Rate of Rise instead, so the list is not left empty.
bool TDepositionOutputOptions::StoreChoice(const TOutputOptionSet& Checked) {
  Options.clear();
  for (TOutputOption option : DepositionOutputOptionsText::kDialogOrder)
    if (Checked.test(option)) Options.push_back(option);
  if (!Options.empty()) return true;
  MessageDlg(EmptyChoiceWarning, mtWarning, {mbOK, mbHelp}, mbOK);
  Options = {ooDate, ooRateOfRise};
  return false;
}

bool TDepositionOutputOptions::Edit() {
  TDepositionOutputOptionsEditor editor;
  {
    // The editor is copied under the lock and called after it is released. The mutex is not
    // recursive, so an editor that installed another one while the lock was held would deadlock.
    const std::lock_guard lock(DepositionOutputOptionsText::EditorLock());
    editor = DepositionOutputOptionsText::Editor();
  }
  // With no editor installed the answer is false and the options stay untouched.
  return editor && editor(*this);
}

TDepositionOutputOptionsEditor SetDepositionOutputOptionsEditor(TDepositionOutputOptionsEditor Editor) {
  const std::lock_guard lock(DepositionOutputOptionsText::EditorLock());
  // After the swap the parameter holds the previous editor, which is returned so that the caller
  // can put it back later. The parameter hides the function of the same name, hence the qualified
  // call.
  std::swap(DepositionOutputOptionsText::Editor(), Editor);
  return Editor;
}
