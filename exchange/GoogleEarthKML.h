// KML 2.2 export for virtual globes: the document, which turns every model
// coordinate into longitude, latitude and elevation through the model's map
// projection, and the styles of surface elements, the model boundary and
// contours, which the user sets in the KML export form and which are stored
// with the surface's display settings.
#pragma once

#include <QString>
#include <memory>
#include <vector>

#include "core/StreamData.h"
#include "core/Vars.h"
#include "core/XMLVesk.h"
#include "exchange/IMapProjection.h"

enum TAltitudeMode : uint8_t { amClampToGround, amRelativeToGround, amAbsolute };

// The words of KML documents: the document and style writers use the first
// group, the placemark and geometry writers of the model the rest.
namespace KMLText {
inline constexpr const char* Namespace = "http://www.opengis.net/kml/2.2";
inline constexpr const char* Kml = "kml";
inline constexpr const char* Xmlns = "xmlns";
inline constexpr const char* Document = "Document";
inline constexpr const char* Coordinates = "coordinates";
inline constexpr const char* Style = "Style";
inline constexpr const char* Id = "id";
inline constexpr const char* LineStyle = "LineStyle";
inline constexpr const char* PolyStyle = "PolyStyle";
inline constexpr const char* Color = "color";
inline constexpr const char* ColorMode = "colorMode";
inline constexpr const char* Normal = "normal";
inline constexpr const char* Width = "width";
inline constexpr const char* Fill = "fill";
inline constexpr const char* Outline = "outline";
inline constexpr const char* On = "1";
inline constexpr const char* Off = "0";

inline constexpr const char* Placemark = "Placemark";
inline constexpr const char* MultiGeometry = "MultiGeometry";
inline constexpr const char* Name = "name";
inline constexpr const char* StyleUrl = "styleUrl";
inline constexpr const char* Polygon = "Polygon";
inline constexpr const char* OuterBoundaryIs = "outerBoundaryIs";
inline constexpr const char* InnerBoundaryIs = "innerBoundaryIs";
inline constexpr const char* LinearRing = "LinearRing";
inline constexpr const char* AltitudeMode = "altitudeMode";
inline constexpr const char* Extrude = "extrude";
inline constexpr const char* Elements = "Elements";
inline constexpr const char* ElementsUrl = "#Elements";
inline constexpr const char* ModelBoundary = "Model-Boundary";
}  // namespace KMLText

class TKMLDocument : public TXMLVesk {
 public:
  // Creates the file; the projection must be present (EVesk otherwise).
  TKMLDocument(IMapProjectionPtr AUTM, const QString& FileName, IUpdateUIPtr AUpdateUI);

  // The XML declaration, then opens "kml" (with the KML 2.2 namespace) and
  // "Document".
  void WriteIni() override;
  // Closes "Document" and "kml".
  void WriteFin() override;
  // One "coordinates" element: for each coordinate its longitude, latitude
  // (degrees, through the projection's local grid and inverse) and the
  // model elevation, joined by commas, each tuple followed by a blank; "."
  // as the decimal separator whatever the user's locale.
  void WriteCoOrdinates(const std::vector<TCoOrd>& CoOrd);
  // A complete element with a text.
  void WriteElement(const char* Name, const QString& Text);

 protected:
  IMapProjectionPtr UTM;
};

class TKMLStyle {
 public:
  // Not rendered, opaque.
  TKMLStyle(TAltitudeMode AAltitudeMode, TColor AColour);
  virtual ~TKMLStyle() = default;

  virtual bool GetRender() const { return FRender; }
  virtual void SetRender(bool Value) { FRender = Value; }
  TAltitudeMode AltitudeMode() const { return FAltitudeMode; }
  virtual void SetAltitudeMode(TAltitudeMode Value) { FAltitudeMode = Value; }
  // Render flag (1 byte), colour (4), transparency (4); the altitude mode is
  // not stored.
  virtual void StreamData(TModeRW Action, TFileVersion Version, TStream& Stream);
  // The style element under the identifier placemarks refer to as "#" + ID;
  // nothing for a plain style.
  virtual void WriteKML(const QString& ID, TKMLDocument& KMLDoc);

  // "clampToGround", "relativeToGround" or "absolute".
  QString AltitudeText() const;
  // The colour with its opacity as KML writes it: eight upper-case hex digits
  // alpha, blue, green, red; system colours resolved.
  QString ColourText() const;
  QString RenderText() const { return GetRender() ? QStringLiteral("1") : QStringLiteral("0"); }

  // The platform colour value (0x00BBGGRR or a system colour).
  TColor Colour;
  // 0 (opaque) to 100 (invisible).
  int32_t Transparency = 0;

 protected:
  TAltitudeMode FAltitudeMode;
  bool FRender = false;
};

class TKMLLineStyle : public TKMLStyle {
 public:
  TKMLLineStyle(TAltitudeMode AAltitudeMode, TColor AColour) : TKMLStyle(AAltitudeMode, AColour) {}
  // The style's bytes, then the width (4).
  void StreamData(TModeRW Action, TFileVersion Version, TStream& Stream) override;
  // The "LineStyle" element: colour, colour mode and width.
  void WriteLineStyle(TKMLDocument& KMLDoc) const;

  int32_t Width = 2;
};

class TKMLFillStyle : public TKMLStyle {
 public:
  using TKMLStyle::TKMLStyle;
};

// A filled polygon with its own border line.
class TKMLPolygonStyle : public TKMLFillStyle {
 public:
  // The fill in FillColour; the border in BorderColour, not rendered.
  TKMLPolygonStyle(TAltitudeMode AAltitudeMode, TColor BorderColour, TColor FillColour);

  // True when the fill or the border renders.
  bool GetRender() const override;
  // Sets the polygon's and its border's mode.
  void SetAltitudeMode(TAltitudeMode Value) override;
  // The border (13 bytes), then the fill's own style bytes (9).
  void StreamData(TModeRW Action, TFileVersion Version, TStream& Stream) override;
  void WriteKML(const QString& ID, TKMLDocument& KMLDoc) override;
  // Whether the polygon itself (its fill) renders, whatever the border does.
  bool FillRender() const { return FRender; }
  // Turns the fill off.
  void InitialiseBorder() { FRender = false; }
  // Turns the border off.
  void InitialiseFill() { Border->SetRender(false); }

  std::shared_ptr<TKMLLineStyle> Border;
};

class TKMLContourStyle : public TKMLLineStyle {
 public:
  TKMLContourStyle(TAltitudeMode AAltitudeMode, TColor AColour, double AContourInterval)
      : TKMLLineStyle(AAltitudeMode, AColour), ContourInterval(AContourInterval) {}
  // The line-style bytes (13), then the interval (8).
  void StreamData(TModeRW Action, TFileVersion Version, TStream& Stream) override;
  void WriteKML(const QString& ID, TKMLDocument& KMLDoc) override;

  double ContourInterval;
};

class TKMLContoursStyle {
 public:
  TKMLContoursStyle(TAltitudeMode AltitudeMode, TColor MinorColour, TColor MajorColour, double MinorInterval,
                    double MajorInterval);
  // True when either contour style renders.
  bool Render() const { return MinorContour->GetRender() || MajorContour->GetRender(); }
  // The minor contour style (21 bytes), then the major (21).
  void StreamData(TModeRW Action, TFileVersion Version, TStream& Stream);

  std::shared_ptr<TKMLContourStyle> MajorContour;
  std::shared_ptr<TKMLContourStyle> MinorContour;
};
