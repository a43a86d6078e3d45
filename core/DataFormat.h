// Number and date formats: how each quantity is shown in grids, labels and
// reports and how typed text becomes a value again. Number formats keep a
// count of decimals per quantity; new formats take their decimals from the
// program-wide defaults kept in the user's settings file.
#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>

#include "core/StreamData.h"
#include "core/SysUtils.h"

// The separators of the user's locale as the program found them at
// start-up. Typed numbers lose its thousand separator before they are read
// with the process-wide FormatSettings() (which the DXF code may change).
TFormatSettings& LocaleFormatSettings();

// What every format shares: it can be stored.
class TDataFormatBase {
 public:
  virtual ~TDataFormatBase() = default;
  virtual void StreamData(TModeRW Action, TFileVersion FileVersion, TStream& Stream) = 0;
};

template <class T>
class TDataFormat : public TDataFormatBase {
 public:
  // The text shown for a value.
  virtual QString GetString(T Value) const = 0;
  // The value of typed text.
  virtual T GetValue(const QString& Text) const = 0;
};

// The quantity a stored number format was made for (one byte).
enum TDoubleFormatType : uint8_t {
  dfNone,
  dfGeneral,
  dfCoOrd,
  dfXCoOrd,
  dfYCoOrd,
  dfZCoOrd,
  dfElevation,
  dfArea,
  dfVolume,
  dfTonnage,
  dfTime
};

class TDoubleFormat : public TDataFormat<double> {
 public:
  // Decimals shown at most, whatever count is set or stored.
  static constexpr int MaxPatternDecimals = 30;
  // Decimals the format dialogs offer, and so the most a default in the
  // settings file may hold.
  static constexpr int MaxSettingDecimals = 10;

  // Initialise: take the default decimals of the format's quantity (its
  // class); otherwise 0 decimals.
  explicit TDoubleFormat(bool Initialise = false);

  int Decimals() const { return FDecimals; }
  // A negative count becomes 0.
  void SetDecimals(int Value);
  // "#,##0" for 0 decimals, else "#,##0." and one "0" per decimal.
  const QString& FormatString() const { return FFormatString; }
  TDoubleFormatType Format() const { return FFormat; }

  // The value with the format's decimals and the process-wide separators;
  // NaN shows as "NAN".
  QString GetString(double Value) const override;
  // Typed text without the locale's thousand separators; raises
  // EConvertError when it is no number (also when it is empty).
  double GetValue(const QString& Text) const override;
  // From file version 1.8: the quantity (1 byte), then the decimals (Int64
  // before version 1.27, Int32 from then on). The decimals read are kept as
  // they are stored.
  void StreamData(TModeRW Action, TFileVersion FileVersion, TStream& Stream) override;

  // The decimals that show a step of size Value: 0.25 needs 2, 0.5 and 0.1
  // need 1, 2.5 needs 1, 5 and 50 need none. The size is taken in single
  // precision, so 0.01 (9.999999 after two steps) needs 4. Zero, NaN and
  // infinities need none; a negative step is taken by its size.
  static int GetDecimals(float Value);

 protected:
  // Sets the decimals to the default of the format's quantity. A quantity's
  // constructor calls it, where the object already is of that class.
  void InitialiseDecimals();

 private:
  void UpdateFormatString();

  TDoubleFormatType FFormat = dfNone;
  QString FFormatString = QStringLiteral("#,##0");
  int32_t FDecimals = 0;
};

// One class per quantity; the class picks the default decimals.
class TGeneralDoubleFormat : public TDoubleFormat {
 public:
  explicit TGeneralDoubleFormat(bool Initialise = false) {
    if (Initialise) InitialiseDecimals();
  }
};
class TCoOrdFormat : public TDoubleFormat {
 public:
  // Initialise gives 2 decimals (not the coordinate default).
  explicit TCoOrdFormat(bool Initialise = false) {
    if (Initialise) SetDecimals(2);
  }
};
class TXCoOrdFormat : public TDoubleFormat {
 public:
  explicit TXCoOrdFormat(bool Initialise = false) {
    if (Initialise) InitialiseDecimals();
  }
};
class TYCoOrdFormat : public TDoubleFormat {
 public:
  explicit TYCoOrdFormat(bool Initialise = false) {
    if (Initialise) InitialiseDecimals();
  }
};
class TZCoOrdFormat : public TDoubleFormat {
 public:
  explicit TZCoOrdFormat(bool Initialise = false) {
    if (Initialise) InitialiseDecimals();
  }
};
class TElevationFormat : public TDoubleFormat {
 public:
  explicit TElevationFormat(bool Initialise = false) {
    if (Initialise) InitialiseDecimals();
  }
};
class TAreaFormat : public TDoubleFormat {
 public:
  explicit TAreaFormat(bool Initialise = false) {
    if (Initialise) InitialiseDecimals();
  }
};
class TVolumeFormat : public TDoubleFormat {
 public:
  explicit TVolumeFormat(bool Initialise = false) {
    if (Initialise) InitialiseDecimals();
  }
};
class TTonnageFormat : public TDoubleFormat {
 public:
  explicit TTonnageFormat(bool Initialise = false) {
    if (Initialise) InitialiseDecimals();
  }
};
class TTonnageRateFormat : public TDoubleFormat {
 public:
  explicit TTonnageRateFormat(bool Initialise = false) {
    if (Initialise) InitialiseDecimals();
  }
};
class TTimeFormat : public TDoubleFormat {
 public:
  explicit TTimeFormat(bool Initialise = false) {
    if (Initialise) InitialiseDecimals();
  }
};
class TLengthFormat : public TDoubleFormat {
 public:
  explicit TLengthFormat(bool Initialise = false) {
    if (Initialise) InitialiseDecimals();
  }
};

// "True" and "False"; only the exact text "True" reads as True. Not stored.
class TBooleanFormat : public TDataFormat<bool> {
 public:
  QString GetString(bool Value) const override;
  bool GetValue(const QString& Text) const override;
  void StreamData(TModeRW, TFileVersion, TStream&) override {}
};

// Plain decimal text; typed text loses the locale's thousand separators and
// raises EConvertError when it is no integer. Stores nothing.
class TIntegerFormat : public TDataFormat<int32_t> {
 public:
  QString GetString(int32_t Value) const override;
  int32_t GetValue(const QString& Text) const override;
  void StreamData(TModeRW, TFileVersion, TStream&) override {}
};

// Text as it is. Not stored.
class TStringFormat : public TDataFormat<QString> {
 public:
  QString GetString(QString Value) const override { return Value; }
  QString GetValue(const QString& Text) const override { return Text; }
  void StreamData(TModeRW, TFileVersion, TStream&) override {}
};

// Dates shown with a pattern of FormatDateTime ("yyyy/mm/dd").
class TDateTimeFormat : public TDataFormat<TDateTime> {
 public:
  explicit TDateTimeFormat(const QString& AFormatString = QStringLiteral("yyyy/mm/dd"))
      : FormatString(AFormatString) {}

  // Empty for NaN (no date).
  QString GetString(TDateTime Value) const override;
  // The empty text and "N/A" are no date (NaN). Other text is read as the
  // user's locale reads dates; text that is no date raises EConvertError
  // with the message users see, so the value it was meant to replace stays.
  TDateTime GetValue(const QString& Text) const override;
  // From file version 1.8: the pattern as a stored string.
  void StreamData(TModeRW Action, TFileVersion FileVersion, TStream& Stream) override;
  // Appends the patterns users choose from.
  static void PopulateStrings(QStringList& Strings);

  QString FormatString;
};

// The program-wide default decimals of the quantities, kept in the user's
// default settings file (section "Double Format").
class TDefaultDoubleFormats {
 public:
  TDefaultDoubleFormats() = default;

  // The current default of the format's quantity, found by its class (a
  // descendant counts as its ancestor); 3 for any other format.
  int Decimals(const TDoubleFormat& Format) const;
  // The default of the quantity before the user changed anything.
  static int InitialDecimals(const TDoubleFormat& Format);
  // Missing or unreadable keys give the initial defaults.
  void ReadFormats();
  void WriteFormats() const;

  TAreaFormat Area;
  TCoOrdFormat CoOrd;
  TElevationFormat Elevation;
  TGeneralDoubleFormat General;
  TTimeFormat Time;
  TTonnageFormat Tonnage;
  TTonnageRateFormat TonnageRate;
  TVolumeFormat Volume;
  TXCoOrdFormat XCoOrd;
  TYCoOrdFormat YCoOrd;
  TZCoOrdFormat ZCoOrd;
};

// The default date pattern (section "Date Format", key "Format String").
class TDefaultDateFormat {
 public:
  static const QString InitialPattern;  // "yyyy/mm/dd"

  TDateTimeFormat Format{InitialPattern};

  // A missing or empty pattern gives the initial one.
  void ReadFormats();
  void WriteFormats() const;
};

// The two program-wide defaults. They hold the initial defaults until
// InitialiseDefaultFormats reads the settings file.
TDefaultDoubleFormats& DefaultDoubleFormats();
TDefaultDateFormat& DefaultDateFormat();
// Start-up (after the settings folder is known): takes the locale copy of
// the separators and reads the default decimals, then the date pattern.
void InitialiseDefaultFormats();
// Shut-down: writes the date pattern, then the default decimals; raises
// EFileError when the settings file cannot be written.
void FinaliseDefaultFormats();
