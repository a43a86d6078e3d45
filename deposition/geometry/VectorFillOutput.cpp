/*
 * Keeps the ordered list of chosen result columns in step with the user's settings file. One table
 * pairs options with settings keys and drives both reading and writing, so an option without a row
 * there is neither loaded nor saved. The file holds a yes or no per key and no positions, so an
 * order built up in a session returns to table order at the next read. Edit reaches its dialog
 * through one process-wide callback behind a mutex, which keeps this code free of any widget
 * dependency.
 */
#include "deposition/geometry/VectorFillOutput.h"

#include <QStringList>
#include <algorithm>
#include <array>
#include <mutex>

#include "core/Exceptions.h"
#include "core/VeskIniFile.h"

namespace VectorFillOutputText {

// Renaming the section would make the keys of existing settings files read as missing, and users
// would fall back to the defaults.
const QString kSection = QStringLiteral("VectorFillOptions");

// Default is what a missing key reads as. Key must stay plain Latin-1, because it is wrapped in
// QLatin1String for reading and writing.
struct TKey {
  TVectorFillOutputOption Option;
  const char* Key;
  bool Default;
};

// The settings keys in the order they are read and written; the columns read
// stand in this order. Some keys are spelt as the settings files have always
// held them.
constexpr std::array<TKey, 23> kKeys{{
    {vfooXCoOrd, "X", true},
    {vfooYCoOrd, "Y", true},
    {vfooZCoOrd, "Z", true},
    {vfooMaterial, "Material", false},
    {vfooFillTime, "Fill Time", true},
    {vfooElevRaise, "Elevation Raise", true},
    {vfooBeachHeadElevation, "Beachhead Elev", true},
    {vfooEmbankmentIndex, "Embankment Index", false},
    {vfooCycloneVolume, "Cyclone Volume", false},
    {vfooSubAerialVolume, "Sub-Aerial Volume", true},
    {vfooSubAqueousVolume, "Sub-Aqueous Volume", true},
    {vfooVolume, "Raise Volume", true},
    {vfooCycloneTonnage, "Cyclone Tonnage", false},
    {vfooSubAerialTonnage, "Sub-Aerial Tonnage", true},
    {vfooSubAqueousTonnage, "Sub-Aqueous Tonnage", true},
    {vfooTonnage, "Raise Tonnage", true},
    {vfooPercentUnderflow, "PercentUnderflow", false},
    {vfooCycloneBeachHead, "CycloneBeachHead", false},
    {vfooSubAerialBeachHead, "SubAerialBeachHead", false},
    {vfooSubAqueousBeachHead, "SubAqeousBeachHead", false},
    {vfooCycloneBeachLength, "CycloneBeachLength", false},
    {vfooSubAerialBeachLength, "SubAerialBeachLength", false},
    {vfooSubAqueousBeachLength, "SubAqeousBeachLength", false},
}};

// A function-local static is built on first use, so an installer may run during start-up without
// depending on initialisation order.
std::mutex& EditorLock() {
  static std::mutex lock;
  return lock;
}

// Holds an empty function until a dialog is installed. The reference is to shared state, so
// callers hold EditorLock while they copy or swap it.
TVectorFillOutputEditor& Editor() {
  static TVectorFillOutputEditor editor;
  return editor;
}

}  // namespace VectorFillOutputText

TVectorFillOutput::TVectorFillOutput() { ReadOptions(); }

TVectorFillOutput::~TVectorFillOutput() {
  // The choice is the user's preference: a settings file that cannot be
  // written (a read-only folder) must not take the closing form down.
  try {
    // Only EVesk and types derived from it are caught: a destructor is noexcept, so any other
    // exception leaving it would end the program.
    WriteOptions();
  } catch (const EVesk&) {
  }
}

// An option already present keeps its place: adding X to X, Y changes nothing, while removing X
// and adding it again gives Y, X.
void TVectorFillOutput::AddOption(TVectorFillOutputOption Option) {
  if (!HasOption(Option)) Options.push_back(Option);
}

// Erasing the first match is enough because AddOption and ReadOptions never enter an option twice.
void TVectorFillOutput::RemoveOption(TVectorFillOutputOption Option) {
  const auto found = std::find(Options.begin(), Options.end(), Option);
  if (found != Options.end()) Options.erase(found);
}

bool TVectorFillOutput::HasOption(TVectorFillOutputOption Option) const {
  return std::find(Options.begin(), Options.end(), Option) != Options.end();
}

QString TVectorFillOutput::ColHeader(TVectorFillOutputOption Option) {
  switch (Option) {
    case vfooEmbankmentIndex:
      return QStringLiteral("Embankment Index");
    case vfooCycloneVolume:
      return QStringLiteral("Cyclone Volume");
    case vfooSubAerialVolume:
      return QStringLiteral("Sub-Aerial Volume");
    case vfooSubAqueousVolume:
      return QStringLiteral("Sub-Aqueous Volume");
    case vfooVolume:
      return QStringLiteral("Raise Volume");
    case vfooCycloneTonnage:
      return QStringLiteral("Cyclone Tonnage");
    case vfooSubAerialTonnage:
      return QStringLiteral("Sub-Aerial Tonnage");
    case vfooSubAqueousTonnage:
      return QStringLiteral("Sub-Aqueous Tonnage");
    case vfooTonnage:
      return QStringLiteral("Raise Tonnage");
    case vfooFillTime:
      return QStringLiteral("Fill Time");
    case vfooElevRaise:
      return QStringLiteral("Elevation Raise");
    case vfooXCoOrd:
      return QStringLiteral("x");
    case vfooYCoOrd:
      return QStringLiteral("y");
    case vfooZCoOrd:
      return QStringLiteral("z");
    case vfooBeachHeadElevation:
      return QStringLiteral("Beachhead Elev");
    case vfooMaterial:
      return QStringLiteral("Material");
    case vfooCycloneBeachHead:
      return QStringLiteral("Cyclone Beachhead");
    case vfooSubAerialBeachHead:
      return QStringLiteral("Sub-Aerial Beachhead");
    case vfooSubAqueousBeachHead:
      return QStringLiteral("Sub-Aqueous Beachhead");
    case vfooCycloneBeachLength:
      return QStringLiteral("Cyclone Beach Length");
    case vfooSubAerialBeachLength:
      return QStringLiteral("Sub-Aerial Beach Length");
    case vfooSubAqueousBeachLength:
      return QStringLiteral("Sub-Aqueous Beach Length");
    case vfooPercentUnderflow:
      return QStringLiteral("Percent Underflow");
    default:
      return QString();
  }
}

// An option with an empty heading still takes its place between separators, so headings stay
// aligned with the columns. X and Fill Time with ';' give "x;Fill Time".
QString TVectorFillOutput::ColHeaderText(QChar Separator) const {
  QStringList headers;
  headers.reserve(static_cast<qsizetype>(Options.size()));
  for (TVectorFillOutputOption option : Options) headers.append(ColHeader(option));
  return headers.join(Separator);
}

bool TVectorFillOutput::Edit() {
  TVectorFillOutputEditor editor;
  {
    // The lock covers only the copy. The dialog is modal and may stay open long, and an editor
    // that installed another one while the lock was held would deadlock on this non-recursive
    // mutex.
    const std::lock_guard lock(VectorFillOutputText::EditorLock());
    editor = VectorFillOutputText::Editor();
  }
  return editor && editor(*this);
}

void TVectorFillOutput::ReadOptions() {
  using namespace VectorFillOutputText;
  // Clearing first lets a repeated call replace the choice; the push_back below makes no check for
  // duplicates and relies on each option having one row in kKeys.
  Options.clear();
  TVeskIniFile ini(DefaultIniName());
  for (const TKey& key : kKeys)
    if (ini.ReadBool(kSection, QLatin1String(key.Key), key.Default)) Options.push_back(key.Option);
}

void TVectorFillOutput::WriteOptions() const {
  using namespace VectorFillOutputText;
  TVeskIniFile ini(DefaultIniName());
  // False is written out too; otherwise a column that defaults to true would reappear after the
  // user switched it off.
  for (const TKey& key : kKeys) ini.WriteBool(kSection, QLatin1String(key.Key), HasOption(key.Option));
}

// The swap leaves the previous editor in the by-value parameter, which is then returned. Passing
// an empty function uninstalls the dialog, and Edit answers false again.
TVectorFillOutputEditor SetVectorFillOutputEditor(TVectorFillOutputEditor Editor) {
  const std::lock_guard lock(VectorFillOutputText::EditorLock());
  std::swap(VectorFillOutputText::Editor(), Editor);
  return Editor;
}
