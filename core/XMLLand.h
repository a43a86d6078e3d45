// The LandXML 1.2 document: opened for writing it puts the declaration, the
// LandXML root, the metric units, the project and the application that made
// the file, and closes the root at the end; the exporting objects write their
// own elements in between. Opened for reading it is the plain tag reader.
#pragma once

#include <QDateTime>
#include <QString>
#include <functional>

#include "core/XMLVesk.h"

class TXMLLand : public TXMLVesk {
 public:
  // ADataFile is the model's data file, written as the project name.
  TXMLLand(TModeRW AMode, const QString& FileName, const QString& ADataFile, IUpdateUIPtr AUpdateUI);

  void WriteIni() override;
  // Closes the element opened last, normally the LandXML root.
  void WriteFin() override;

  // The clock the date and time attributes are read from; tests fix it.
  void SetClock(std::function<QDateTime()> AClock) { FClock = std::move(AClock); }

 private:
  std::vector<TXMLAttribute> RootAttributes() const;
  QString DateText() const;
  QString TimeText() const;

  QString FDataFile;
  std::function<QDateTime()> FClock;
};

// Attribute texts of the envelope.
namespace LandXML {
inline constexpr const char* Namespace = "http://www.landxml.org/schema/LandXML-1.2";
inline constexpr const char* SchemaNamespace = "http://www.w3.org/2001/XMLSchema";
inline constexpr const char* ApplicationName = "Vesk TD";
inline constexpr const char* Manufacturer = "Vesk Software";
inline constexpr const char* ManufacturerURL = "https://www.vesk-td.com";
}  // namespace LandXML
