/*
 * Writes the frame of a KML document, its coordinate lists and the styles that placemarks refer
 * to. WriteIni leaves two elements open, styles and geometry go inside them, and WriteFin closes
 * them, so calls must come in that order. A style writes itself through the TKMLDocument passed to
 * it, using scope objects for nested elements and WriteElement for single values. The StreamData
 * methods store the same styles in binary form, where the order of the calls is the format.
 */
#include "exchange/GoogleEarthKML.h"

#include <algorithm>

#include "core/Exceptions.h"
#include "core/SysUtils.h"
#include "core/SystemColors.h"

namespace {

QString Text(const char* Word) { return QString::fromLatin1(Word); }

TXMLNode Element(const char* Name) { return TXMLNode::Create(Text(Name)); }

using TOpenElement = TXMLElementScope;

TXMLNode StyleElement(const QString& ID) {
  TXMLNode style = Element(KMLText::Style);
  style.AttributeAdd(Text(KMLText::Id), ID);
  return style;
}

}  // namespace

// --- TKMLDocument --------------------------------------------------------------

TKMLDocument::TKMLDocument(IMapProjectionPtr AUTM, const QString& FileName, IUpdateUIPtr AUpdateUI)
    : TXMLVesk(rwWrite, FileName, std::move(AUpdateUI)), UTM(std::move(AUTM)) {
  // Tests the member, not the parameter: AUTM has been moved from by now and is null.
  if (!UTM) throw EVesk(QStringLiteral("A KML file can only be written with a map projection."));
}

void TKMLDocument::WriteIni() {
  TXMLVesk::WriteIni();
  TXMLNode kml = Element(KMLText::Kml);
  kml.AttributeAdd(Text(KMLText::Xmlns), Text(KMLText::Namespace));
  NodeWrite(wsIni, kml);
  NodeWrite(wsIni, Element(KMLText::Document));
}

// One closing node for each element WriteIni leaves open, the inner one first; the two counts must
// change together.
void TKMLDocument::WriteFin() {
  NodeWrite(wsFin, TXMLNode());
  NodeWrite(wsFin, TXMLNode());
}

void TKMLDocument::WriteElement(const char* Name, const QString& Value) {
  NodeWrite(wsAll, TXMLNode::Create(Text(Name), Value));
}

void TKMLDocument::WriteCoOrdinates(const std::vector<TCoOrd>& CoOrd) {
  // KML numbers use "." whatever the user's locale.
  const TFormatSettings& invariant = InvariantFormatSettings();
  QString text;
  for (const TCoOrd& c : CoOrd) {
    // The model's local grid is first placed on the projection's grid, since the inverse
    // projection expects grid coordinates. The angles come back in radians, hence the factor
    // 180/pi: a longitude of 0.1 is written as about 5.7296. The elevation passes through
    // unchanged.
    const TMapLatLong ll = UTM->GetLatLong(UTM->LocalGridToUTM(c));
    text += FloatToStr(ll.Long * 57.29577951308232, invariant) + QLatin1Char(',') +
            FloatToStr(ll.Lat * 57.29577951308232, invariant) + QLatin1Char(',') + FloatToStr(c.z, invariant) +
            QLatin1Char(' ');
  }
  WriteElement(KMLText::Coordinates, text);
}

// --- Styles --------------------------------------------------------------------

TKMLStyle::TKMLStyle(TAltitudeMode AAltitudeMode, TColor AColour) : Colour(AColour), FAltitudeMode(AAltitudeMode) {}

void TKMLStyle::StreamData(TModeRW Action, TFileVersion, TStream& Stream) {
  // Streams the field, not GetRender(), which a polygon overrides to include its border.
  StreamValue(Action, Stream, FRender);
  StreamValue(Action, Stream, Colour);
  StreamValue(Action, Stream, Transparency);
}

void TKMLStyle::WriteKML(const QString&, TKMLDocument&) {}

QString TKMLStyle::AltitudeText() const {
  switch (FAltitudeMode) {
    case amClampToGround:
      return QStringLiteral("clampToGround");
    case amRelativeToGround:
      return QStringLiteral("relativeToGround");
    case amAbsolute:
      return QStringLiteral("absolute");
  }
  // Reached only by a value outside the enumeration, which is treated as clamped to the ground.
  return QStringLiteral("clampToGround");
}

// Transparency is turned into opacity: 25 gives 0.75 * 255 = 191.25, rounded to 191 or BF, so
// colour 0x00FF8000 becomes "BFFF8000". The platform value already has blue, green, red order, so
// no bytes are swapped. The mask keeps the top byte free for alpha, and zero padding keeps eight
// digits when alpha is small: transparency 100 gives "00FF8000".
QString TKMLStyle::ColourText() const {
  const int transparency = std::clamp(Transparency, 0, 100);
  const uint32_t alpha = static_cast<uint32_t>(Round((100 - transparency) / 100.0 * 255));
  const uint32_t rgb = static_cast<uint32_t>(ColorToRGB(Colour)) & 0x00FFFFFFu;
  return QStringLiteral("%1").arg((alpha << 24) | rgb, 8, 16, QLatin1Char('0')).toUpper();
}

void TKMLLineStyle::StreamData(TModeRW Action, TFileVersion Version, TStream& Stream) {
  TKMLStyle::StreamData(Action, Version, Stream);
  StreamValue(Action, Stream, Width);
}

void TKMLLineStyle::WriteLineStyle(TKMLDocument& KMLDoc) const {
  TOpenElement lineStyle(KMLDoc, Element(KMLText::LineStyle));
  KMLDoc.WriteElement(KMLText::Color, ColourText());
  KMLDoc.WriteElement(KMLText::ColorMode, Text(KMLText::Normal));
  KMLDoc.WriteElement(KMLText::Width, QString::number(Width));
}

TKMLPolygonStyle::TKMLPolygonStyle(TAltitudeMode AAltitudeMode, TColor BorderColour, TColor FillColour)
    : TKMLFillStyle(AAltitudeMode, FillColour), Border(std::make_shared<TKMLLineStyle>(AAltitudeMode, BorderColour)) {}

bool TKMLPolygonStyle::GetRender() const { return FRender || Border->GetRender(); }

// The border is a style of its own with its own mode, so both are set to keep them equal.
void TKMLPolygonStyle::SetAltitudeMode(TAltitudeMode Value) {
  TKMLFillStyle::SetAltitudeMode(Value);
  Border->SetAltitudeMode(Value);
}

// The border comes first in the stored bytes. Reading and writing share this path, so swapping the
// calls would misread settings already stored.
void TKMLPolygonStyle::StreamData(TModeRW Action, TFileVersion Version, TStream& Stream) {
  Border->StreamData(Action, Version, Stream);
  TKMLFillStyle::StreamData(Action, Version, Stream);
}

void TKMLPolygonStyle::WriteKML(const QString& ID, TKMLDocument& KMLDoc) {
  TOpenElement style(KMLDoc, StyleElement(ID));
  Border->WriteLineStyle(KMLDoc);
  // The border's LineStyle scope has ended inside WriteLineStyle, so PolyStyle becomes its
  // sibling. Locals are destroyed in reverse order, which ends this scope before the enclosing
  // Style.
  TOpenElement polyStyle(KMLDoc, Element(KMLText::PolyStyle));
  KMLDoc.WriteElement(KMLText::Color, ColourText());
  KMLDoc.WriteElement(KMLText::ColorMode, Text(KMLText::Normal));
  // Uses FRender because GetRender() is also true when only the border renders, which would fill a
  // polygon meant to show just its outline.
  KMLDoc.WriteElement(KMLText::Fill, Text(FRender ? KMLText::On : KMLText::Off));
  KMLDoc.WriteElement(KMLText::Outline, Text(Border->GetRender() ? KMLText::On : KMLText::Off));
}

void TKMLContourStyle::StreamData(TModeRW Action, TFileVersion Version, TStream& Stream) {
  TKMLLineStyle::StreamData(Action, Version, Stream);
  StreamValue(Action, Stream, ContourInterval);
}

void TKMLContourStyle::WriteKML(const QString& ID, TKMLDocument& KMLDoc) {
  TOpenElement style(KMLDoc, StyleElement(ID));
  WriteLineStyle(KMLDoc);
  TOpenElement polyStyle(KMLDoc, Element(KMLText::PolyStyle));
  // Fixed values, whatever the render flag: a contour drawn as a polygon shows its line and no
  // fill.
  KMLDoc.WriteElement(KMLText::Fill, Text(KMLText::Off));
  KMLDoc.WriteElement(KMLText::Outline, Text(KMLText::On));
}

// The parameters put minor before major, while the members are initialised major first, in their
// order of declaration.
TKMLContoursStyle::TKMLContoursStyle(TAltitudeMode AltitudeMode, TColor MinorColour, TColor MajorColour,
                                     double MinorInterval, double MajorInterval)
    : MajorContour(std::make_shared<TKMLContourStyle>(AltitudeMode, MajorColour, MajorInterval)),
      MinorContour(std::make_shared<TKMLContourStyle>(AltitudeMode, MinorColour, MinorInterval)) {}

void TKMLContoursStyle::StreamData(TModeRW Action, TFileVersion Version, TStream& Stream) {
  // Minor before major is the stored order, the reverse of the member order.
  MinorContour->StreamData(Action, Version, Stream);
  MajorContour->StreamData(Action, Version, Stream);
}
