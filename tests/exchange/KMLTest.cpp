/*
 * Checks the KML writer against literal expectations, line by line for files and byte by byte for
 * stored styles. The document tests open a TKMLDocument on a file in a temporary folder, call
 * WriteIni, write styles or coordinates, call WriteFin, and read the file back once the document
 * has gone out of scope. The style tests look at colour text, render flags and the layout that
 * StreamData writes and reads. The last test hands a finished file to xmllint and ogrinfo, so that
 * programs outside the project judge it too.
 */
#include <gtest/gtest.h>

#include <QFile>

#include "core/Exceptions.h"
#include "core/Stream.h"
#include "core/SysUtils.h"
#include "core/SystemColors.h"
#include "exchange/GoogleEarthKML.h"
#include "exchange/UTM.h"
#include "tests/support/ExternalProgram.h"
#include "tests/support/TempDir.h"

namespace {

// TColor keeps red in its lowest byte, so 0x0000FF is red and 0x00FFFF, red plus green, is yellow.
constexpr TColor Red = 0x0000FF;
constexpr TColor Gray = 0x808080;
constexpr TColor Yellow = 0x00FFFF;

// Zone 31 has its central meridian at 3 degrees east, at easting 500000. The grid point (500000,
// 0) is therefore longitude 3, latitude 0, which lets the tests state expected coordinates by
// hand. LocalGrid, when given, maps local coordinates to the projection grid first.
IMapProjectionPtr Zone31(TTransformCoOrd LocalGrid = nullptr) {
  auto utm = std::make_shared<TUTM>(std::move(LocalGrid), TProjectionParameters{6378137.0, 298.257223563});
  utm->SetZone(31);
  return utm;
}

// Splits a file into its lines and requires CR LF after the last one too. A file that does not
// open records a failure and gives an empty list.
QStringList Lines(const QString& FileName) {
  QFile file(FileName);
  EXPECT_TRUE(file.open(QIODevice::ReadOnly));
  QString all = QString::fromUtf8(file.readAll());
  EXPECT_TRUE(all.endsWith(QStringLiteral("\r\n")));
  QStringList lines = all.split(QStringLiteral("\r\n"));
  // The final CR LF leaves an empty piece at the end of the split, which is not a line of the
  // file.
  lines.removeLast();
  return lines;
}

std::vector<uint8_t> Stored(const std::function<void(TStream&)>& Write) {
  TMemoryStream stream;
  Write(stream);
  return stream.Bytes();
}

}  // namespace

TEST(KMLDocument, EmptyDocument) {
  TTempDir dir;
  const QString file = dir.File(QStringLiteral("empty.kml"));
  {
    // The block ends the document's life before Lines opens the file, so the comparison sees the
    // file as the document leaves it.
    TKMLDocument doc(Zone31(), file, nullptr);
    doc.WriteIni();
    doc.WriteFin();
  }
  EXPECT_EQ(Lines(file), QStringList({"<?xml version=\"1.0\" encoding=\"utf-8\"?>",
                                      "<kml xmlns=\"http://www.opengis.net/kml/2.2\">", "  <Document>", "  </Document>",
                                      "</kml>"}));
}

TEST(KMLDocument, CoordinatesAsLongitudeLatitudeElevation) {
  // With a comma as separator, 1234.5 could come out as 1234,5, which a KML reader takes for two
  // values. The writer has to use a point whatever the setting is, and leave the setting as it
  // was.
  TDecimalSeparatorScope comma(QLatin1Char(','));
  TTempDir dir;
  const QString file = dir.File(QStringLiteral("coords.kml"));
  {
    // The local grid sits 1000 east of the projection grid.
    TKMLDocument doc(Zone31([](const TCoOrd& c) { return TCoOrd(c.x + 1000, c.y, c.z); }), file, nullptr);
    doc.WriteIni();
    // 499000 + 1000 = 500000, the central meridian, so the longitude is 3, and northing 0 is the
    // equator. Every point is followed by a space, the last one included.
    doc.WriteCoOrdinates({TCoOrd(499000, 0, 1234.5), TCoOrd(499000, 0, -2)});
    // An empty list still writes the opening and closing tags, with no line between them.
    doc.WriteCoOrdinates({});
    doc.WriteFin();
  }
  EXPECT_EQ(FormatSettings().DecimalSeparator, QLatin1Char(','));
  const QStringList lines = Lines(file);
  // The first three lines are the XML declaration, kml and Document, so the content starts at
  // index 3.
  EXPECT_EQ(lines.mid(3, 5), QStringList({"    <coordinates>", "      3,0,1234.5 3,0,-2 ", "    </coordinates>",
                                          "    <coordinates>", "    </coordinates>"}));
}

TEST(KMLDocument, NeedsAProjection) {
  TTempDir dir;
  EXPECT_THROW(TKMLDocument(nullptr, dir.File(QStringLiteral("x.kml")), nullptr), EVesk);
}

TEST(KMLStyle, ColourTextIsAlphaBlueGreenRed) {
  // Alpha is the opaque share of 255, rounded: transparency 50 gives 127.5, written as 80 (128),
  // and 25 gives 191.25, written as BF (191). The other six digits are those of the TColor itself,
  // already in the order blue, green, red, so 0x123456 stays 123456.
  struct Case {
    TColor colour;
    int32_t transparency;
    const char* text;
  } cases[] = {
      {Red, 0, "FF0000FF"}, {Red, 100, "000000FF"}, {Red, 50, "800000FF"},
      {0x123456, 0, "FF123456"}, {Yellow, 25, "BF00FFFF"},
  };
  for (const Case& c : cases) {
    TKMLStyle style(amAbsolute, c.colour);
    style.Transparency = c.transparency;
    EXPECT_EQ(style.ColourText(), QLatin1String(c.text)) << c.colour << " " << c.transparency;
  }
  // A system colour is written as the colour it stands for.
  TKMLStyle system(amAbsolute, clScrollBar);
  // The expected text is computed because the value behind a system colour is not a constant of
  // this test. It is padded to six digits and put in upper case, as arg writes hex letters in
  // lower case.
  EXPECT_EQ(system.ColourText(), QStringLiteral("FF%1").arg(ColorToRGB(clScrollBar), 6, 16, QLatin1Char('0')).toUpper());

  // A new style is not rendered and fully opaque, and a new line style is 2 wide.
  TKMLStyle style(amRelativeToGround, Red);
  EXPECT_FALSE(style.GetRender());
  EXPECT_EQ(style.Transparency, 0);
  EXPECT_EQ(style.AltitudeText(), QStringLiteral("relativeToGround"));
  EXPECT_EQ(TKMLLineStyle(amAbsolute, Red).Width, 2);
}

TEST(KMLStyle, PolygonAndContourStyleElements) {
  TTempDir dir;
  const QString file = dir.File(QStringLiteral("styles.kml"));
  {
    TKMLDocument doc(Zone31(), file, nullptr);
    doc.WriteIni();
    TKMLPolygonStyle polygon(amClampToGround, Gray, Red);
    // Turns on the fill but not the border. The expected text has fill 1 and outline 0, while the
    // LineStyle with the border's colour and width is written all the same.
    polygon.SetRender(true);
    polygon.Border->Width = 3;
    polygon.WriteKML(QStringLiteral("Elements"), doc);
    TKMLContourStyle contour(amAbsolute, Yellow, 2.5);
    // Full transparency changes the alpha digits alone: yellow becomes 0000FFFF and keeps its
    // colour.
    contour.Transparency = 100;
    // A contour is a line without an area, so its PolyStyle has fill 0 and outline 1, although its
    // render flag was not set here.
    contour.WriteKML(QStringLiteral("Minor"), doc);
    doc.WriteFin();
  }
  const QStringList lines = Lines(file);
  const QStringList expected = {
      "    <Style id=\"Elements\">",
      "      <LineStyle>", "        <color>", "          FF808080", "        </color>",
      "        <colorMode>", "          normal", "        </colorMode>",
      "        <width>", "          3", "        </width>",
      "      </LineStyle>",
      "      <PolyStyle>", "        <color>", "          FF0000FF", "        </color>",
      "        <colorMode>", "          normal", "        </colorMode>",
      "        <fill>", "          1", "        </fill>",
      "        <outline>", "          0", "        </outline>",
      "      </PolyStyle>",
      "    </Style>",
      "    <Style id=\"Minor\">",
      "      <LineStyle>", "        <color>", "          0000FFFF", "        </color>",
      "        <colorMode>", "          normal", "        </colorMode>",
      "        <width>", "          2", "        </width>",
      "      </LineStyle>",
      "      <PolyStyle>", "        <fill>", "          0", "        </fill>",
      "        <outline>", "          1", "        </outline>",
      "      </PolyStyle>",
      "    </Style>",
  };
  EXPECT_EQ(lines.mid(3, expected.size()), expected);
}

TEST(KMLStyle, RenderAndAltitudeOfPolygonStyles) {
  TKMLPolygonStyle polygon(amClampToGround, Gray, Red);
  EXPECT_FALSE(polygon.GetRender());
  EXPECT_FALSE(polygon.Border->GetRender());
  // Either part makes the polygon count as rendered: here the border does, while the fill stays
  // off.
  polygon.Border->SetRender(true);
  EXPECT_TRUE(polygon.GetRender());
  EXPECT_FALSE(polygon.FillRender());
  // Leaves neither part rendered, so the border switched on above is off again.
  polygon.InitialiseFill();
  EXPECT_FALSE(polygon.GetRender());
  polygon.SetRender(true);
  // Switches off the fill that SetRender has just turned on.
  polygon.InitialiseBorder();
  EXPECT_FALSE(polygon.FillRender());
  // The mode set on the polygon has to reach its border, which holds a mode of its own to ask for.
  polygon.SetAltitudeMode(amAbsolute);
  EXPECT_EQ(polygon.AltitudeMode(), amAbsolute);
  EXPECT_EQ(polygon.Border->AltitudeMode(), amAbsolute);

  TKMLContoursStyle contours(amAbsolute, Gray, Red, 1, 5);
  EXPECT_FALSE(contours.Render());
  // One rendered contour of the two is enough for the pair.
  contours.MajorContour->SetRender(true);
  EXPECT_TRUE(contours.Render());
}

TEST(KMLStyle, StoredLayouts) {
  TKMLPolygonStyle polygon(amAbsolute, Gray, Red);
  polygon.SetRender(true);
  polygon.Transparency = 40;
  polygon.Border->Width = 7;
  const std::vector<uint8_t> polygonBytes =
      Stored([&](TStream& s) { polygon.StreamData(rwWrite, TFileVersion::Create(), s); });
  // The border takes 13 bytes: 1 for the flag and 4 each for colour, transparency and width. The
  // fill has no width and takes 9. Integers are little-endian, so Red is stored as FF 00 00 00.
  ASSERT_EQ(polygonBytes.size(), 22u);
  // The border first (not rendered, gray, 0, width 7), then the fill.
  const std::vector<uint8_t> expected = {0, 0x80, 0x80, 0x80, 0, 0, 0, 0, 0, 7, 0, 0, 0,
                                         1, 0xFF, 0, 0, 0, 40, 0, 0, 0};
  EXPECT_EQ(polygonBytes, expected);

  TKMLContoursStyle contours(amAbsolute, Gray, Red, 0.5, 5);
  contours.MinorContour->SetRender(true);
  const std::vector<uint8_t> contourBytes =
      Stored([&](TStream& s) { contours.StreamData(rwWrite, TFileVersion::Create(), s); });
  // Each contour takes 21 bytes, the 13 of a line style plus 8 for the interval as a double, so
  // the major contour starts at offset 21.
  ASSERT_EQ(contourBytes.size(), 42u);
  EXPECT_EQ(contourBytes[0], 1);  // the minor contour comes first
  EXPECT_EQ(contourBytes[21], 0);

  // Built with values that differ from the stored ones, so a field left unread would show.
  TKMLContoursStyle read(amClampToGround, 0, 0, 0, 0);
  TMemoryStream stream(contourBytes);
  read.StreamData(rwRead, TFileVersion::Create(), stream);
  EXPECT_TRUE(read.MinorContour->GetRender());
  EXPECT_EQ(read.MinorContour->ContourInterval, 0.5);
  EXPECT_EQ(read.MinorContour->Colour, Gray);
  EXPECT_EQ(read.MajorContour->ContourInterval, 5);
  EXPECT_EQ(read.MajorContour->Colour, Red);

  // 30 bytes hold the whole minor contour and 9 of the 21 bytes of the major one, so reading fails
  // partway through the pair.
  TMemoryStream truncated(std::vector<uint8_t>(contourBytes.begin(), contourBytes.begin() + 30));
  EXPECT_THROW(read.StreamData(rwRead, TFileVersion::Create(), truncated), EReadError);
}

// xmllint finds the file well formed; GDAL reads its placemark and places it
// where the projection says.
TEST(KMLDocument, ReadByOutsideTools) {
  TTempDir dir;
  const QString file = dir.File(QStringLiteral("boundary.kml"));
  // The northing comes from the projection itself, with latitude first and both angles in radians.
  // The corner at easting 500000 must then come back from GDAL as longitude 3, latitude 45.
  const double north45 = Zone31()->GetCoOrd({45 * DegToRad, 3 * DegToRad}).y;
  {
    TKMLDocument doc(Zone31(), file, nullptr);
    doc.WriteIni();
    TKMLPolygonStyle style(amAbsolute, Gray, Yellow);
    style.SetRender(true);
    style.WriteKML(QLatin1String(KMLText::ModelBoundary), doc);
    doc.NodeWrite(wsIni, TXMLNode::Create(QLatin1String(KMLText::Placemark)));
    // The ampersand and angle brackets have to be escaped in the file, and the reader must get the
    // plain text back.
    doc.WriteElement(KMLText::Name, QStringLiteral("Pond & <dam>"));
    doc.WriteElement(KMLText::StyleUrl, QStringLiteral("#") + QLatin1String(KMLText::ModelBoundary));
    doc.NodeWrite(wsIni, TXMLNode::Create(QLatin1String(KMLText::Polygon)));
    doc.WriteElement(KMLText::AltitudeMode, style.AltitudeText());
    doc.NodeWrite(wsIni, TXMLNode::Create(QLatin1String(KMLText::OuterBoundaryIs)));
    doc.NodeWrite(wsIni, TXMLNode::Create(QLatin1String(KMLText::LinearRing)));
    // A LinearRing has to be closed, so the first point is repeated as the last.
    doc.WriteCoOrdinates({TCoOrd(500000, north45, 10), TCoOrd(501000, north45, 11), TCoOrd(501000, north45 + 1000, 12),
                          TCoOrd(500000, north45, 10)});
    // Closes LinearRing, OuterBoundaryIs, Polygon and Placemark, innermost first. The count must
    // match the four wsIni calls above.
    for (int i = 0; i < 4; ++i) doc.NodeWrite(wsFin, TXMLNode());
    doc.WriteFin();
  }
  // Without xmllint just this check is left out, while a missing ogrinfo skips the rest of the
  // test.
  if (!FindProgram(QStringLiteral("xmllint")).isEmpty()) {
    const TProgramResult lint = RunProgram(QStringLiteral("xmllint"), {QStringLiteral("--noout"), file});
    EXPECT_EQ(lint.ExitCode, 0) << lint.Errors.toStdString();
  }
  SKIP_WITHOUT_PROGRAM("ogrinfo");
  const TProgramResult info = RunProgram(QStringLiteral("ogrinfo"), {QStringLiteral("-ro"), QStringLiteral("-al"), file});
  ASSERT_EQ(info.ExitCode, 0) << info.Errors.toStdString();
  EXPECT_TRUE(info.Output.contains(QStringLiteral("Feature Count: 1"))) << info.Output.toStdString();
  EXPECT_TRUE(info.Output.contains(QStringLiteral("Pond & <dam>"))) << info.Output.toStdString();
  // The first corner: zone 31's central meridian at 45 degrees north.
  EXPECT_TRUE(info.Output.contains(QStringLiteral("POLYGON Z ((3 45 10,"))) << info.Output.toStdString();
}
