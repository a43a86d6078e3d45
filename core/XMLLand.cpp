/*
 * Puts the LandXML envelope around a document. WriteIni writes the declaration, opens the root and
 * adds the units, the project and the application; WriteFin closes the root. Callers write their
 * elements between these two calls through the inherited NodeWrite, and must close each one they
 * open, since end tags are matched by a stack alone. The date and time texts come from a
 * replaceable clock.
 */
#include "core/XMLLand.h"

// Until SetClock is called the clock gives the system's local time; the texts made from it carry
// no zone.
TXMLLand::TXMLLand(TModeRW AMode, const QString& FileName, const QString& ADataFile, IUpdateUIPtr AUpdateUI)
    : TXMLVesk(AMode, FileName, std::move(AUpdateUI)),
      FDataFile(ADataFile),
      FClock([] { return QDateTime::currentDateTime(); }) {}

// Dates and times are written as xs:date and xs:time whatever the user's
// locale: year-month-day and 24-hour time, each taken anew where written.
QString TXMLLand::DateText() const { return FClock().date().toString(QStringLiteral("yyyy-MM-dd")); }

QString TXMLLand::TimeText() const { return FClock().time().toString(QStringLiteral("HH:mm:ss")); }

// Attributes are written in the order listed here.
std::vector<TXMLAttribute> TXMLLand::RootAttributes() const {
  return {
      TXMLAttribute::Create(QStringLiteral("xmlns"), QLatin1String(LandXML::Namespace)),
      TXMLAttribute::Create(QStringLiteral("xmlns:xs"), QLatin1String(LandXML::SchemaNamespace)),
      TXMLAttribute::Create(QStringLiteral("targetNamespace"), QLatin1String(LandXML::Namespace)),
      TXMLAttribute::Create(QStringLiteral("version"), QStringLiteral("1.2")),
      TXMLAttribute::Create(QStringLiteral("date"), DateText()),
      TXMLAttribute::Create(QStringLiteral("time"), TimeText()),
      // An xs:boolean: "true" or "false" (or 1/0), lower case.
      TXMLAttribute::Create(QStringLiteral("readOnly"), QStringLiteral("false")),
  };
}

void TXMLLand::WriteIni() {
  // Comes first because an XML declaration may stand only at the very start of a document.
  TXMLVesk::WriteIni();
  NodeWrite(wsIni, TXMLNode::Create(QStringLiteral("LandXML"), RootAttributes()));

  // Opened and closed by separate calls because Metric goes inside it; wsAll opens and closes an
  // element in one call.
  NodeWrite(wsIni, TXMLNode::Create(QStringLiteral("Units")));
  try {
    NodeWrite(wsAll, TXMLNode::Create(QStringLiteral("Metric"),
                                      {
                                          TXMLAttribute::Create(QStringLiteral("linearUnit"), QStringLiteral("meter")),
                                          TXMLAttribute::Create(QStringLiteral("areaUnit"), QStringLiteral("squareMeter")),
                                          TXMLAttribute::Create(QStringLiteral("volumeUnit"), QStringLiteral("cubicMeter")),
                                          TXMLAttribute::Create(QStringLiteral("angularUnit"), QStringLiteral("radians")),
                                          TXMLAttribute::Create(QStringLiteral("directionUnit"), QStringLiteral("radians")),
                                      }));
  } catch (...) {
    NodeWrite(wsFin, TXMLNode());
    throw;
  }
  // wsFin does not look at the node it is given, so an empty one will do.
  NodeWrite(wsFin, TXMLNode());

  NodeWrite(wsAll, TXMLNode::Create(QStringLiteral("Project"), {TXMLAttribute::Create(QStringLiteral("name"), FDataFile)}));
  NodeWrite(wsAll, TXMLNode::Create(QStringLiteral("Application"),
                                    {
                                        TXMLAttribute::Create(QStringLiteral("name"), QLatin1String(LandXML::ApplicationName)),
                                        TXMLAttribute::Create(QStringLiteral("manufacturer"), QLatin1String(LandXML::Manufacturer)),
                                        TXMLAttribute::Create(QStringLiteral("manufacturerURL"),
                                                              QLatin1String(LandXML::ManufacturerURL)),
                                        TXMLAttribute::Create(QStringLiteral("timeStamp"),
                                                              DateText() + QLatin1Char('T') + TimeText()),
                                    }));
}

// The name and attributes passed here are not used: the end tag takes its name from the stack of
// open elements.
void TXMLLand::WriteFin() { NodeWrite(wsFin, TXMLNode::Create(QStringLiteral("LandXML"), RootAttributes())); }
