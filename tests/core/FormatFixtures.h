// Format-set and default-format fixtures shared by the format tests.
#pragma once

#include <QStringList>
#include <memory>

#include "core/DataFormat.h"
#include "core/FormatData.h"

// The format set of a table of dated throughputs: a date, a tonnage rate and
// an integer field.
class TThroughputFormats final : public TFieldFormatData {
 public:
  TThroughputFormats() {
    Date = &AddField(std::make_unique<TDateTimeFormat>(QStringLiteral("yyyy/mm/dd")));
    Rate = &AddField(std::make_unique<TTonnageRateFormat>(true));
    AddField(std::make_unique<TIntegerFormat>());
  }
  static QStringList FieldNames() { return {QStringLiteral("Date"), QStringLiteral("Rate"), QStringLiteral("Raise")}; }
  void Edit() override { EditFormatData(*this, FieldNames()); }

  TDateTimeFormat* Date;
  TTonnageRateFormat* Rate;
};

// Restores the program-wide default formats (and the locale copy of the
// separators) a test changes.
class TDefaultFormatsScope {
 public:
  TDefaultFormatsScope()
      : FDoubles(DefaultDoubleFormats()), FDate(DefaultDateFormat().Format.FormatString), FLocale(LocaleFormatSettings()) {}
  ~TDefaultFormatsScope() {
    DefaultDoubleFormats() = FDoubles;
    DefaultDateFormat().Format.FormatString = FDate;
    LocaleFormatSettings() = FLocale;
  }
  TDefaultFormatsScope(const TDefaultFormatsScope&) = delete;
  TDefaultFormatsScope& operator=(const TDefaultFormatsScope&) = delete;

 private:
  TDefaultDoubleFormats FDoubles;
  QString FDate;
  TFormatSettings FLocale;
};
