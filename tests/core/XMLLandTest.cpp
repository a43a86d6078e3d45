/*
 * Writes LandXML documents into a temporary folder through TXMLLand and checks them byte for byte,
 * by reading them back, or with the external xmllint. A writer goes through WriteIni, any content
 * and WriteFin, and is closed or leaves its scope before the file is opened again. TPointsExport
 * plays the exporting object: it gets the open document and adds its element between those two
 * calls.
 */
#include <gtest/gtest.h>

#include <QFile>

#include "core/IXMLLand.h"
#include "core/SysUtils.h"
#include "core/XMLLand.h"
#include "tests/support/ExternalProgram.h"
#include "tests/support/TempDir.h"

namespace {

// Month, day, hour, minute and second have one digit each, so missing zero padding would show:
// 2026-03-05 and 09:07:03.
QDateTime MorningOfFifthMarch() { return QDateTime(QDate(2026, 3, 5), QTime(9, 7, 3)); }

// Splitting at '\n' leaves the '\r' on each line but the last, whose line end is chopped first;
// otherwise the list would end with an empty entry.
QList<QByteArray> Lines(const QString& FileName) {
  QFile file(FileName);
  EXPECT_TRUE(file.open(QIODevice::ReadOnly));
  QByteArray all = file.readAll();
  EXPECT_TRUE(all.endsWith("\r\n"));
  all.chop(2);
  return all.split('\n');
}

// An exporting object with one element of its own.
class TPointsExport : public IXMLLand {
 public:
  // wsAll writes start tag, text and end tag in one call, so the element stack is left as it was
  // found.
  void XMLWrite(TXMLVesk& XML) override {
    TXMLNode node = TXMLNode::Create(QStringLiteral("CgPoint"), QStringLiteral("1000.5 2000.25 30"));
    node.AttributeAdd(QStringLiteral("name"), QStringLiteral("P1"));
    XML.NodeWrite(wsAll, node);
  }
};

}  // namespace

TEST(LandXML, EnvelopeWrittenAndClosedAtOnce) {
  TTempDir dir;
  const QString file = dir.File(QStringLiteral("env.xml"));
  {
    // The date and time do not follow the user's locale.
    TDecimalSeparatorScope comma(QLatin1Char(','));
    TXMLLand doc(rwWrite, file, QStringLiteral("C:/Data/Pond & Dam.vsk"), nullptr);
    // The clock must be set before WriteIni, because the root tag already carries the date and
    // time.
    doc.SetClock(MorningOfFifthMarch);
    doc.WriteIni();
    doc.WriteFin();
    doc.Close();
  }
  const QList<QByteArray> lines = Lines(file);
  // The whole list is compared, so an extra, missing or reordered line fails as well. The '&' of
  // the project name must come out as &amp;amp;.
  const QList<QByteArray> expected = {
      "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r",
      "<LandXML xmlns=\"http://www.landxml.org/schema/LandXML-1.2\" xmlns:xs=\"http://www.w3.org/2001/XMLSchema\" "
      "targetNamespace=\"http://www.landxml.org/schema/LandXML-1.2\" version=\"1.2\" date=\"2026-03-05\" "
      "time=\"09:07:03\" readOnly=\"false\">\r",
      "  <Units>\r",
      "    <Metric linearUnit=\"meter\" areaUnit=\"squareMeter\" volumeUnit=\"cubicMeter\" angularUnit=\"radians\" "
      "directionUnit=\"radians\">\r",
      "    </Metric>\r",
      "  </Units>\r",
      "  <Project name=\"C:/Data/Pond &amp; Dam.vsk\">\r",
      "  </Project>\r",
      QByteArray("  <Application name=\"Vesk TD\" manufacturer=\"Vesk Software\" manufacturerURL=\"") +
          LandXML::ManufacturerURL + "\" timeStamp=\"2026-03-05T09:07:03\">\r",
      "  </Application>\r",
      "</LandXML>",
  };
  EXPECT_EQ(lines, expected);
}

TEST(LandXML, DocumentWithContentIsWellFormedAndReadsBack) {
  TTempDir dir;
  const QString file = dir.File(QStringLiteral("points.xml"));
  {
    TXMLLand doc(rwWrite, file, QStringLiteral("Pond.vsk"), nullptr);
    doc.WriteIni();
    TPointsExport points;
    points.XMLWrite(doc);
    // There is no Close here: leaving the scope has to complete the file.
    doc.WriteFin();
  }
  // Without xmllint only this check is dropped; reading back still runs.
  if (!FindProgram(QStringLiteral("xmllint")).isEmpty()) {
    const TProgramResult lint = RunProgram(QStringLiteral("xmllint"), {QStringLiteral("--noout"), file});
    EXPECT_EQ(lint.ExitCode, 0) << lint.Errors.toStdString();
  }
  TXMLLand doc(rwRead, file, QString(), nullptr);
  const TXMLNode root = doc.GetNode(QStringLiteral("LandXML"));
  EXPECT_EQ(root.GetAttribute(QStringLiteral("version")), QStringLiteral("1.2"));
  TXMLNode point = doc.GetNode(QStringLiteral("CgPoint"));
  EXPECT_EQ(point.GetAttribute(QStringLiteral("name")), QStringLiteral("P1"));
  // GetNode delivers the tag and its attributes only; the text has to be fetched next and stored
  // in the node.
  point.Data = doc.ReadData();
  EXPECT_EQ(point.DataArray(), QStringList({"1000.5", "2000.25", "30"}));
}

TEST(LandXML, RootAttributesAreValidSchemaValues) {
  SKIP_WITHOUT_PROGRAM("xmllint");
  // readOnly is an xs:boolean and date/time xs:date and xs:time: check them
  // against a schema fragment of just those types.
  TTempDir dir;
  const QString file = dir.File(QStringLiteral("env.xml"));
  {
    // No clock is set, so the attributes must be valid for whatever time the test runs at.
    TXMLLand doc(rwWrite, file, QStringLiteral("Pond.vsk"), nullptr);
    doc.WriteIni();
    doc.WriteFin();
  }
  const QString schema = dir.File(QStringLiteral("root.xsd"));
  QFile xsd(schema);
  ASSERT_TRUE(xsd.open(QIODevice::WriteOnly));
  // The wildcards accept child elements and further root attributes unchecked, so only the
  // declared attributes can fail.
  xsd.write(R"(<?xml version="1.0"?>
<xs:schema xmlns:xs="http://www.w3.org/2001/XMLSchema" targetNamespace="http://www.landxml.org/schema/LandXML-1.2"
           elementFormDefault="qualified">
  <xs:element name="LandXML">
    <xs:complexType>
      <xs:sequence><xs:any processContents="skip" minOccurs="0" maxOccurs="unbounded"/></xs:sequence>
      <xs:attribute name="version" type="xs:string" use="required"/>
      <xs:attribute name="date" type="xs:date" use="required"/>
      <xs:attribute name="time" type="xs:time" use="required"/>
      <xs:attribute name="readOnly" type="xs:boolean"/>
      <xs:anyAttribute processContents="skip"/>
    </xs:complexType>
  </xs:element>
</xs:schema>
)");
  // Closing flushes the schema to disk before xmllint, a separate process, opens it.
  xsd.close();
  const TProgramResult lint =
      RunProgram(QStringLiteral("xmllint"), {QStringLiteral("--noout"), QStringLiteral("--schema"), schema, file});
  EXPECT_EQ(lint.ExitCode, 0) << lint.Errors.toStdString();
}
