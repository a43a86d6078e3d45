// What a TIN writes into a KML document for virtual globes and into an ASCII
// DXF drawing: its outline, its contours and its triangles.
#include <algorithm>
#include <exception>

#include "core/SysUtils.h"
#include "exchange/DXF.h"
#include "exchange/GoogleEarthKML.h"
#include "geometry/PolyLine.h"
#include "render/RenderOptions.h"
#include "surface/ListElementSurface.h"
#include "surface/Surface.h"

namespace SurfaceExport {

QString Word(const char* Name) { return QString::fromLatin1(Name); }

using TOpenElement = TXMLElementScope;

}  // namespace SurfaceExport

// --- One triangle ----------------------------------------------------------------

void TElement2D::ExportKML(const TKMLStyle& Style, TKMLDocument& KMLDoc) const {
  using SurfaceExport::TOpenElement;
  // The scopes end in reverse order of declaration (ring, outer, polygon), so they have to be
  // declared from the outermost element inwards for the XML to nest.
  TOpenElement polygon(KMLDoc, KMLText::Polygon);
  KMLDoc.WriteElement(KMLText::Extrude, QStringLiteral("0"));
  KMLDoc.WriteElement(KMLText::AltitudeMode, Style.AltitudeText());
  TOpenElement outer(KMLDoc, KMLText::OuterBoundaryIs);
  TOpenElement ring(KMLDoc, KMLText::LinearRing);
  // A KML LinearRing has to be closed, so the three corners take four positions, the first one
  // repeated at the end.
  KMLDoc.WriteCoOrdinates({NodeCoOrd(0), NodeCoOrd(1), NodeCoOrd(2), NodeCoOrd(0)});
}

void TElement2D::ExportDXF(TDXF& DXF) {
  TDataVisual::ExportDXF(DXF);
  ExportDXFElementBoundary(DXF);
}

void TElement2D::ExportDXFElementBoundary(TDXF& DXF) const {
  const auto* options = dynamic_cast<const TRenderOptionsElement*>(PaintOptions());
  // The cast also gives null when the options are missing or of another kind; the triangle then
  // writes no face, just as when element drawing is off or the triangle is not valid.
  if (!options || !options->Options.Contains(epElement) || !Valid()) return;
  DXF.Write3DFace(NodeCoOrd(0), NodeCoOrd(1), NodeCoOrd(2), QLatin1String(DXFLayers::Elements));
}

// The validity test here holds back the whole export of the triangle, including the base class
// part that ExportDXF writes before its own test.
void TElement2D::ExportDXFActiveValue(int ValueIndex, TDXF& DXF) {
  if (Valid() && ValueActive(ValueIndex)) ExportDXF(DXF);
}

// --- The triangle list -----------------------------------------------------------

void TListElementSurface::ExportKML(int ValueIndex, TKMLDocument& KMLDoc, const IUpdateUIPtr& UpdateUI) {
  // Boundary, contours and triangles follow in that order, each left out unless its own style asks
  // to be rendered.
  if (Count() == 0) return;
  if (KMLBoundaryStyle->GetRender()) {
    const std::unique_ptr<TListPolyLine> lines = GetValuePolyLines(ValueIndex);
    if (lines) lines->ExportKML(UpdateUI, SurfaceExport::Word(KMLText::ModelBoundary), *KMLBoundaryStyle, KMLDoc);
  }
  ExportKMLContours(ValueIndex, UpdateUI, KMLDoc);
  ExportKMLElements(ValueIndex, UpdateUI, KMLDoc);
}

// Each call contours the surface afresh at its own style's interval, unlike the DXF export, which
// picks the major lines out of a single set.
void TListElementSurface::ExportKMLContours(int ValueIndex, const IUpdateUIPtr& UpdateUI, TKMLDocument& KMLDoc) {
  ExportKMLContourLines(ValueIndex, UpdateUI, SurfaceExport::Word(DXFLayers::MinorContours),
                        *KMLContourStyle->MinorContour, KMLDoc);
  ExportKMLContourLines(ValueIndex, UpdateUI, SurfaceExport::Word(DXFLayers::MajorContours),
                        *KMLContourStyle->MajorContour, KMLDoc);
}

void TListElementSurface::ExportKMLContourLines(int ValueIndex, const IUpdateUIPtr& UpdateUI, const QString& Name,
                                                TKMLContourStyle& Style, TKMLDocument& KMLDoc) {
  if (!Style.GetRender()) return;
  const std::unique_ptr<TListPolyLine> lines = GetContourLines(-1, ValueIndex, Style.ContourInterval);
  lines->ExportKML(UpdateUI, Name, Style, KMLDoc);
}

void TListElementSurface::ExportKMLElements(int ValueIndex, const IUpdateUIPtr& UpdateUI, TKMLDocument& KMLDoc) {
  using SurfaceExport::TOpenElement;
  if (!KMLElementStyle->GetRender() || Count() == 0) return;
  if (UpdateUI) {
    UpdateUI->UpdateStatus(QStringLiteral("Exporting elements to KML (Google Earth)"));
    UpdateUI->SetProgress(0);
  }
  const QString name = SurfaceExport::Word(KMLText::Elements);
  // All triangles share this one placemark and its MultiGeometry, so they carry one name and one
  // style between them.
  TOpenElement placemark(KMLDoc, KMLText::Placemark);
  KMLDoc.WriteElement(KMLText::Name, name);
  KMLElementStyle->WriteKML(name, KMLDoc);
  KMLDoc.WriteElement(KMLText::StyleUrl, SurfaceExport::Word(KMLText::ElementsUrl));
  // No id here: the style above already carries "Elements", and ids are
  // unique in a KML document, so "#Elements" must name the style alone.
  TOpenElement geometry(KMLDoc, KMLText::MultiGeometry);
  const int count = Count();
  for (int i = 0; i < count; ++i) {
    const TElementSurface* element = GetElement(i);
    // A ValueIndex of -1 lets every valid triangle through; any other leaves the choice to
    // IsValueElement. Validity is tested here because the triangle's ExportKML does not test it.
    if (element->Valid() && (ValueIndex == -1 || IsValueElement(*element))) element->ExportKML(*KMLElementStyle, KMLDoc);
    // Skipped triangles count as progress too: of 4 triangles the reports are 0, 25, 50 and 75.
    // The 100.0 makes the product a double, which a large index could otherwise overflow as an
    // int.
    if (UpdateUI) UpdateUI->SetProgress(std::min<int64_t>(100, Round(i * 100.0 / count)));
  }
}

void TListElementSurface::DXFExportActiveValue(int ValueIndex, TDXF& DXF) {
  for (int i = 0; i < Count(); ++i) GetElement(i)->ExportDXFActiveValue(ValueIndex, DXF);
  DXFExportContours(ValueIndex, DXF);
}

void TListElementSurface::DXFExportContours(int ValueIndex, TDXF& DXF) {
  TRenderOptionsElement* options = ElementOptions();
  if (!options->Options.Contains(epContour) || !options->RenderContours(ValueIndex)) return;
  // One set of lines at the minor interval serves both layers, so a major contour appears only if
  // its elevation is among those lines.
  const std::unique_ptr<TListPolyLine> lines = GetContourLines(-1, ValueIndex, options->ContourData->MinorInterval());
  const QString minor = SurfaceExport::Word(DXFLayers::MinorContours);
  const QString major = SurfaceExport::Word(DXFLayers::MajorContours);
  for (const TPolyLine* line : *lines) {
    if (!line) continue;
    line->ExportDXF(minor, DXF);
    // A major contour is written a second time under the major name, so it stays in the minor set
    // as well and that set has no gaps.
    if (options->IsMajorContour(line->ElevationContour())) line->ExportDXF(major, DXF);
  }
}

// --- The surface -----------------------------------------------------------------

void TSurface::ExportDXFActiveValue(TDXF& DXF) {
  // A hidden list writes nothing. The nodes go out by their list's current value index, while the
  // triangles and their contours are given -1 instead.
  if (FNodes->GetVisible()) FNodes->ExportDXFActiveValue(FNodes->ValueIndex(), DXF);
  if (FElements->GetVisible()) FElements->DXFExportActiveValue(-1, DXF);
}
