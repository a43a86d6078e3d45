// Any bytes read as a settings file: every section, key and value. Check:
// each value written into a new settings file reads back as it was read,
// whatever the code page or byte-order mark of the input.
#include <QFile>
#include <QStringList>
#include <cstdint>
#include <tuple>
#include <vector>

#include "core/VeskIniFile.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  const QString fileName = FuzzWriteFile("in.ini", Data, Size);
  std::vector<std::tuple<QString, QString, QString>> values;
  {
    TVeskIniFile ini(fileName);
    for (const QString& section : ini.ReadSections()) {
      for (const QString& key : ini.ReadSection(section)) {
        if (values.size() >= 40) break;
        values.emplace_back(section, key, ini.ReadString(section, key, QStringLiteral("\x01missing")));
      }
    }
  }
  const QString written = FuzzFileName("out.ini");
  QFile::remove(written);
  try {
    TVeskIniFile out(written);
    for (const auto& [section, key, value] : values) out.WriteString(section, key, value);
  } catch (const EVesk&) {
    return 0;
  }
  // A key repeated in the input reads as its first value in both files.
  TVeskIniFile back(written);
  for (const auto& [section, key, value] : values) {
    const QString read = back.ReadString(section, key, QStringLiteral("\x01missing"));
    if (read != value)
      FuzzFailure("a value reads back changed",
                  section + QLatin1Char('/') + key + QLatin1Char('=') + value + QStringLiteral(" -> ") + read);
  }
  return 0;
}
