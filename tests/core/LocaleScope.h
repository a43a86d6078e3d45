// Sets the process-wide separators (and the locale copy of them) for a test
// and restores them afterwards.
#pragma once

#include "core/DataFormat.h"
#include "core/SysUtils.h"

class TLocaleScope {
 public:
  TLocaleScope(QChar Decimal, QChar Thousand) : FSaved(FormatSettings()), FSavedLocale(LocaleFormatSettings()) {
    FormatSettings().DecimalSeparator = Decimal;
    FormatSettings().ThousandSeparator = Thousand;
    LocaleFormatSettings() = FormatSettings();
  }
  ~TLocaleScope() {
    FormatSettings() = FSaved;
    LocaleFormatSettings() = FSavedLocale;
  }
  TLocaleScope(const TLocaleScope&) = delete;
  TLocaleScope& operator=(const TLocaleScope&) = delete;

 private:
  TFormatSettings FSaved, FSavedLocale;
};

// The two locales most tests run in.
struct TLocaleCase {
  const char* Name;
  QChar Decimal, Thousand;
};
inline const TLocaleCase kEnglish{"English", QLatin1Char('.'), QLatin1Char(',')};
inline const TLocaleCase kGerman{"German", QLatin1Char(','), QLatin1Char('.')};
