/*
 * Turns values into shown text and typed text back into values, and carries the default decimals
 * and date pattern between runs in the settings file. A number format holds a decimal count and
 * the pattern built from it, and the two change together. A new format finds its default through
 * the kQuantities table, which matches the object's class to a member of the one
 * TDefaultDoubleFormats object. InitialiseDefaultFormats has to run before any format that should
 * follow the user's settings is made, because a format copies its count and is not updated later.
 */
#include "core/DataFormat.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/Exceptions.h"
#include "core/Stream.h"
#include "core/TextHelpers.h"
#include "core/VeskIniFile.h"

namespace {

const QString kDoubleSection = QStringLiteral("Double Format");
const QString kDateSection = QStringLiteral("Date Format");
const QString kDateKey = QStringLiteral("Format String");

// Files before this version hold no formats, so StreamData must not take a single byte from them.
constexpr TFileVersion kFormatsStored = TFileVersion::Create(1, 8);
constexpr TFileVersion kInt32Decimals = TFileVersion::Create(1, 27);

QString ThousandSeparatorsRemoved(const QString& Text) {
  return RemoveChars(Text, QString(LocaleFormatSettings().ThousandSeparator));
}

}  // namespace

TFormatSettings& LocaleFormatSettings() {
  static TFormatSettings settings;
  return settings;
}

// ---------------------------------------------------------------------------
// TDoubleFormat

TDoubleFormat::TDoubleFormat(bool Initialise) {
  // During this constructor the object is still a plain TDoubleFormat, so no row of kQuantities
  // matches and the count becomes kOtherDecimals. That is why the quantity classes call
  // InitialiseDecimals in their own constructors.
  if (Initialise) InitialiseDecimals();
}

void TDoubleFormat::InitialiseDecimals() { SetDecimals(DefaultDoubleFormats().Decimals(*this)); }

void TDoubleFormat::SetDecimals(int Value) {
  Value = std::max(Value, 0);
  // An unchanged count already has its pattern: a new object starts with 0 decimals and "#,##0".
  if (Value == FDecimals) return;
  FDecimals = Value;
  UpdateFormatString();
}

void TDoubleFormat::UpdateFormatString() {
  // A count of 40 gives 30 zeros in the pattern, while FDecimals stays 40 and is stored as 40.
  const int decimals = std::clamp(FDecimals, 0, MaxPatternDecimals);
  FFormatString = QStringLiteral("#,##0");
  if (decimals > 0) FFormatString += QLatin1Char('.') + QString(decimals, QLatin1Char('0'));
}

QString TDoubleFormat::GetString(double Value) const {
  try {
    return FormatFloat(FFormatString, Value);
  } catch (const EConvertError&) {
    return QStringLiteral("0");
  } catch (...) {
    return QString();
  }
}

double TDoubleFormat::GetValue(const QString& Text) const { return StrToFloat(ThousandSeparatorsRemoved(Text)); }

void TDoubleFormat::StreamData(TModeRW Action, TFileVersion FileVersion, TStream& Stream) {
  if (FileVersion < kFormatsStored) return;
  if (Action == rwRead) {
    // A kind or a count of decimals that no format can have means a damaged
    // file: it is refused rather than kept and written back.
    const uint8_t kind = Stream.ReadAs<uint8_t>();
    // This test relies on dfTime being the last enumerator.
    if (kind > dfTime)
      throw EReadError(QStringLiteral("The number format is damaged: its kind %1 is unknown.").arg(kind));
    // The width read must match the width written below for the same version, or everything after
    // it in the stream shifts.
    const int64_t decimals =
        FileVersion < kInt32Decimals ? Stream.ReadAs<int64_t>() : int64_t{Stream.ReadAs<int32_t>()};
    if (decimals < 0 || decimals > std::numeric_limits<int32_t>::max())
      throw EReadError(QStringLiteral("The number format is damaged: %1 decimals.").arg(decimals));
    // Both values have passed their checks here, so a refused read leaves the format unchanged.
    // The count bypasses SetDecimals, hence the explicit rebuild of the pattern.
    FFormat = static_cast<TDoubleFormatType>(kind);
    FDecimals = static_cast<int32_t>(decimals);
    UpdateFormatString();
  } else {
    Stream.WriteValue(static_cast<uint8_t>(FFormat));
    if (FileVersion < kInt32Decimals)
      Stream.WriteValue(static_cast<int64_t>(FDecimals));
    else
      Stream.WriteValue(FDecimals);
  }
}

int TDoubleFormat::GetDecimals(float Value) {
  // Zero must leave here, since multiplying it by 10 would never end the loop below.
  if (std::isnan(Value) || std::isinf(Value) || Value == 0) return 0;
  Value = std::fabs(Value);
  const auto fractionZero = [](float v) {
    const double d = v;
    return std::fabs(d - std::trunc(d)) <= 1e-12;
  };
  if (Value < 1) {
    // Ends: a positive finite Single reaches 1 within 46 steps.
    int count = 0;
    while (Value < 1) {
      // Rounding back to single precision at each step drops the error of the stored value: 0.1
      // becomes exactly 1, not 1.0000000149, whose fraction would cost a second decimal.
      Value = static_cast<float>(static_cast<double>(Value) * 10.0);
      ++count;
    }
    // The steps bring the first digit before the point, and a remaining fraction adds one more
    // decimal: 0.25 becomes 2.5 after one step and gives 2.
    return count + (fractionZero(Value) ? 0 : 1);
  }
  // Any fraction between 1 and 10 gets one decimal, so 2.25 gives 1 as 2.5 does.
  if (Value <= 10) return fractionZero(Value) ? 0 : 1;
  return 0;
}

// ---------------------------------------------------------------------------
// Boolean, integer and date formats

QString TBooleanFormat::GetString(bool Value) const { return Value ? QStringLiteral("True") : QStringLiteral("False"); }

bool TBooleanFormat::GetValue(const QString& Text) const { return Text == QLatin1String("True"); }

QString TIntegerFormat::GetString(int32_t Value) const { return QString::number(Value); }

int32_t TIntegerFormat::GetValue(const QString& Text) const { return StrToInt(ThousandSeparatorsRemoved(Text)); }

QString TDateTimeFormat::GetString(TDateTime Value) const {
  if (std::isnan(Value)) return QString();
  return FormatDateTime(FormatString, Value);
}

TDateTime TDateTimeFormat::GetValue(const QString& Text) const {
  if (Text.isEmpty() || Text == QLatin1String("N/A")) return std::numeric_limits<double>::quiet_NaN();
  TDateTime value = 0;
  if (!TryStrToDateTime(Text, value))
    throw EConvertError(QStringLiteral("The date is in an invalid format.\r\nPlease enter the date in yyyy/mm/dd format."));
  return value;
}

void TDateTimeFormat::StreamData(TModeRW Action, TFileVersion FileVersion, TStream& Stream) {
  if (FileVersion < kFormatsStored) return;
  StreamString(Action, FileVersion, Stream, FormatString);
}

void TDateTimeFormat::PopulateStrings(QStringList& Strings) {
  Strings << QStringLiteral("yyyy/mm/dd") << QStringLiteral("dd/mm/yyyy") << QStringLiteral("dd mmm yyyy")
          << QStringLiteral("dd mmm yy") << QStringLiteral("dd mmmm yyyy") << QStringLiteral("mmm dd, yy")
          << QStringLiteral("mmmm dd, yyyy");
}

// ---------------------------------------------------------------------------
// Defaults

namespace {

// The quantities in the order their classes are tested, with their keys and
// initial decimals.
struct TQuantity {
  // The first matching row wins, so a class derived from another listed class would need its row
  // above that one.
  bool (*Is)(const TDoubleFormat&);
  TDoubleFormat& (*Of)(TDefaultDoubleFormats&);
  // Changing a key makes the value a user has stored under the old one unreachable, and Initial is
  // used instead.
  const char* Key;
  int Initial;
};

template <class T>
bool IsA(const TDoubleFormat& Format) {
  return dynamic_cast<const T*>(&Format) != nullptr;
}

#define VESK_QUANTITY(Class, Field, Key, Initial) \
  {IsA<Class>, [](TDefaultDoubleFormats& d) -> TDoubleFormat& { return d.Field; }, Key, Initial}

const TQuantity kQuantities[] = {
    VESK_QUANTITY(TGeneralDoubleFormat, General, "General", 3),
    VESK_QUANTITY(TCoOrdFormat, CoOrd, "CoOrd", 3),
    VESK_QUANTITY(TXCoOrdFormat, XCoOrd, "XCoOrd", 3),
    VESK_QUANTITY(TYCoOrdFormat, YCoOrd, "YCoOrd", 3),
    VESK_QUANTITY(TZCoOrdFormat, ZCoOrd, "ZCoOrd", 3),
    VESK_QUANTITY(TElevationFormat, Elevation, "Elevation", 3),
    // The stored key is spelt so in every settings file.
    VESK_QUANTITY(TAreaFormat, Area, "Arera", 2),
    VESK_QUANTITY(TVolumeFormat, Volume, "Volume", 2),
    VESK_QUANTITY(TTonnageFormat, Tonnage, "Tonnage", 2),
    VESK_QUANTITY(TTonnageRateFormat, TonnageRate, "Tonnage Rate", 2),
    VESK_QUANTITY(TTimeFormat, Time, "Time", 2),
};

#undef VESK_QUANTITY

// Serves classes without a row, such as TLengthFormat.
constexpr int kOtherDecimals = 3;

}  // namespace

int TDefaultDoubleFormats::Decimals(const TDoubleFormat& Format) const {
  for (const TQuantity& q : kQuantities)
    if (q.Is(Format)) return q.Of(const_cast<TDefaultDoubleFormats&>(*this)).Decimals();
  return kOtherDecimals;
}

int TDefaultDoubleFormats::InitialDecimals(const TDoubleFormat& Format) {
  for (const TQuantity& q : kQuantities)
    if (q.Is(Format)) return q.Initial;
  return kOtherDecimals;
}

void TDefaultDoubleFormats::ReadFormats() {
  TVeskIniFile ini(DefaultIniName());
  for (const TQuantity& q : kQuantities)
    q.Of(*this).SetDecimals(
        ini.ReadInteger(kDoubleSection, QString::fromLatin1(q.Key), q.Initial, 0, TDoubleFormat::MaxSettingDecimals));
}

void TDefaultDoubleFormats::WriteFormats() const {
  TVeskIniFile ini(DefaultIniName());
  for (const TQuantity& q : kQuantities)
    ini.WriteInteger(kDoubleSection, QString::fromLatin1(q.Key), q.Of(const_cast<TDefaultDoubleFormats&>(*this)).Decimals());
}

const QString TDefaultDateFormat::InitialPattern = QStringLiteral("yyyy/mm/dd");

void TDefaultDateFormat::ReadFormats() {
  TVeskIniFile ini(DefaultIniName());
  const QString pattern = ini.ReadString(kDateSection, kDateKey, InitialPattern);
  // A pattern of spaces counts as empty; any other pattern is kept untrimmed.
  Format.FormatString = pattern.trimmed().isEmpty() ? InitialPattern : pattern;
}

void TDefaultDateFormat::WriteFormats() const {
  TVeskIniFile ini(DefaultIniName());
  ini.WriteString(kDateSection, kDateKey, Format.FormatString);
}

TDefaultDoubleFormats& DefaultDoubleFormats() {
  // The members are built without Initialise, and must be: InitialiseDecimals calls this function,
  // which would re-enter the initialisation of its own static object. The table's initial decimals
  // are set afterwards instead.
  static TDefaultDoubleFormats formats = [] {
    TDefaultDoubleFormats initial;
    for (const TQuantity& q : kQuantities) q.Of(initial).SetDecimals(q.Initial);
    return initial;
  }();
  return formats;
}

TDefaultDateFormat& DefaultDateFormat() {
  static TDefaultDateFormat format;
  return format;
}

void InitialiseDefaultFormats() {
  LocaleFormatSettings() = TFormatSettings::FromLocale();
  DefaultDoubleFormats().ReadFormats();
  DefaultDateFormat().ReadFormats();
}

void FinaliseDefaultFormats() {
  DefaultDateFormat().WriteFormats();
  DefaultDoubleFormats().WriteFormats();
}
